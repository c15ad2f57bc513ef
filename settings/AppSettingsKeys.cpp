// The settings key tables: every key of the settings file with its member and default,
// and the exchange of each value type with the key=value entries.
#include "settings/SettingKey_p.h"

#include "core/IniValues.h"
#include "core/QueryItemRecord.h"
#include "settings/CredentialStore.h"
#include "settings/SettingsLists_p.h"

#include <QDebug>
#include <QDir>

// --- exchange of the value types ---

void ddxString(_CKeyValEntries& xEntries, bool bLoad, const QString& sKey, QString& sVal, const QString& sDef)
{
    // Both directions share one function so that a key is spelled in one place; bLoad alone
    // decides which side is overwritten: sVal when loading, the entry when saving. The default
    // plays no part in saving, so a value equal to it is still written.
    if (bLoad) {
        // sDef is a reference. If the caller passes the member as its own default, writing sVal
        // would change the default while it is still in use. The local copy keeps the earlier
        // text, and because QString shares its data the copy costs little. The bool and double
        // variants take their default by value and need no such copy.
        const QString sD(sDef); // sDef may be sVal itself
        iniGet(xEntries, sKey, sVal, sD);
    } else {
        iniPut(xEntries, sKey, sVal);
    }
}

// Exchanges one flag under sKey. The written text is "1" or "0", the same as the ddxSave overload
// for bool writes, so the two must change together or one setting type would have two spellings in
// the file.
void ddxBool(_CKeyValEntries& xEntries, bool bLoad, const QString& sKey, bool& bVal, bool bDef)
{
    if (bLoad)
        iniGet(xEntries, sKey, bVal, bDef);
    else
        iniPut(xEntries, sKey, bVal ? QStringLiteral("1") : QStringLiteral("0"));
}

// Exchanges one floating-point value. Loading hands the value and its default straight to iniGet;
// saving formats the text here, so the precision kept in the file is decided by this function and
// by the ddxSave overload for double, which uses the same format.
void ddxDouble(_CKeyValEntries& xEntries, bool bLoad, const QString& sKey, double& dVal, double dDef)
{
    // Saving keeps six significant digits, so a save followed by a load can change a value
    // slightly: 0.35 stays "0.35", but 0.123456789 becomes "0.123457" and 1234567 becomes
    // "1.23457e+06". QString::number ignores the user's locale, so the decimal sign is a point on
    // every system.
    if (bLoad)
        iniGet(xEntries, sKey, dVal, dDef);
    else
        iniPut(xEntries, sKey, QString::number(dVal, 'g', 6));
}

// Reads an unsigned number with two different fallbacks: a missing or blank entry gives nDef,
// while an entry with text that is not a valid decimal number gives 0. With nDef 2, a missing key
// and "  " both give 2, " 7 " gives 7, and "abc" gives 0.
void iniGetUInt(const _CKeyValEntries& xEntries, const QString& sKey, unsigned int& nVal, unsigned int nDef)
{
    // Set first, so that both early returns below leave the default in place and nVal is defined
    // on every path.
    nVal = nDef;
    QString s;
    // The entry is fetched as text rather than as a number, because only the text shows the
    // difference between a blank entry and a malformed one. A false result means there is nothing
    // to parse, and the default stands.
    if (!iniGet(xEntries, sKey, s, QString()))
        return;
    // Trimming comes before the empty test so that an entry of spaces alone counts as blank and
    // keeps the default; without it, such text would reach toUInt, fail there and give 0.
    s = s.trimmed();
    if (s.isEmpty())
        return;
    bool bOk = false;
    // Base 10 is fixed, so a prefix such as "0x" is not understood: "0x10" fails instead of giving
    // 16. Negative numbers and numbers beyond the range of unsigned int fail too, so on a platform
    // with 32-bit unsigned int both "-1" and "4294967296" end as 0.
    const unsigned int n = s.toUInt(&bOk, 10);
    nVal = bOk ? n : 0;
}

// The counterpart of iniGetUInt: plain decimal text without sign or grouping, which that function
// reads back to the same number over the whole unsigned range.
void iniPutUInt(_CKeyValEntries& xEntries, const QString& sKey, unsigned int nVal)
{
    iniPut(xEntries, sKey, QString::number(nVal));
}

namespace {

using S = _CAppSettings;

// Per-type load and save; xOpt gives the rows that depend on other settings.
void ddxLoad(const _CAppSettings&, const _CKeyValEntries& e, const QString& k, bool& v, const bool& d)
{
    iniGet(e, k, v, d);
}
// Overload resolution on the member type picks the loader. A type used in a row needs its ddxLoad
// and ddxSave overloads above _TSettingKey, because the template's ordinary name lookup sees only
// what is declared before it. The value is a non-const reference, so a member of an unsupported
// arithmetic type fails to compile instead of being converted silently.
void ddxLoad(const _CAppSettings&, const _CKeyValEntries& e, const QString& k, int& v, const int& d)
{
    iniGet(e, k, v, d);
}
void ddxLoad(const _CAppSettings&, const _CKeyValEntries& e, const QString& k, unsigned int& v,
             const unsigned int& d)
{
    // Unsigned members take their own reader, so its rule applies to them: blank keeps the
    // default, while malformed text becomes 0 and not the default.
    iniGetUInt(e, k, v, d);
}
void ddxLoad(const _CAppSettings&, const _CKeyValEntries& e, const QString& k, qint64& v, const qint64& d)
{
    // The number passes through a local long long in both directions, here and in ddxSave, so the
    // entry functions are called with one 64-bit type. The member is assigned only after the read
    // has finished.
    long long n = 0;
    iniGet(e, k, n, static_cast<long long>(d));
    v = n;
}
void ddxLoad(const _CAppSettings&, const _CKeyValEntries& e, const QString& k, double& v, const double& d)
{
    iniGet(e, k, v, d);
}
void ddxLoad(const _CAppSettings&, const _CKeyValEntries& e, const QString& k, QString& v, const QString& d)
{
    iniGet(e, k, v, d);
}
void ddxLoad(const _CAppSettings&, const _CKeyValEntries& e, const QString& k, QSize& v, const QSize& d)
{
    iniGet(e, k, v, d);
}
void ddxLoad(const _CAppSettings&, const _CKeyValEntries& e, const QString& k, QRect& v, const QRect& d)
{
    iniGet(e, k, v, d);
}
void ddxLoad(const _CAppSettings&, const _CKeyValEntries& e, const QString& k, QColor& v, const QColor& d)
{
    iniGet(e, k, v, d);
}
void ddxLoad(const _CAppSettings&, const _CKeyValEntries& e, const QString& k, QStringList& v,
             const QStringList&)
{
    // The row's default is not used: its parameter has no name, and the reader gets only the
    // entries, the key and the target list. Giving a row of this type a non-empty default would
    // therefore have no effect on loading.
    iniGetCappedList(e, k, v);
}
void ddxLoad(const _CAppSettings&, const _CKeyValEntries& e, const QString& k, _CWidgetDispAttr& v,
             const _CWidgetDispAttr& d)
{
    iniGet(e, k, v, d);
}
// The tree attributes need an overload of their own although they derive from the widget
// attributes. Without it the call would bind to the overload for the base class and exchange only
// the base part, with no error from the compiler.
void ddxLoad(const _CAppSettings&, const _CKeyValEntries& e, const QString& k, _CTreeViewDispAttr& v,
             const _CTreeViewDispAttr& d)
{
    iniGet(e, k, v, d);
}
void ddxLoad(const _CAppSettings&, const _CKeyValEntries& e, const QString& k, _CTextCharFormat& v,
             const _CTextCharFormat& d)
{
    iniGet(e, k, v, d);
}
void ddxLoad(const _CAppSettings&, const _CKeyValEntries& e, const QString& k, _CQueryItem& v,
             const _CQueryItem& d)
{
    // Here d is separate from v, because exchange copies the default before it calls the loader.
    // Assigning it first means that a key the record skips ends with the default rather than with
    // what an earlier load left in the member.
    v = d; // the record skips some keys and leaves the target's values there
    // The record's label list believes its count; a damaged count must not make loading
    // run for ever, so it is bounded by the number of entries, as for the other lists.
    const QString sLabels = k + QStringLiteral(".Labels");
    // The count is read ahead of the record, under the key that belongs to the label list; for the
    // row "Query.Item.Def" that list is "Query.Item.Def.Labels". The start value and default of -1
    // stand for no count and do not trigger the bounding below.
    int nCount = -1;
    iniGet(e, iniListCountKey(sLabels), nCount, -1);
    // A list cannot have more items than there are entries in total, so a larger count must be
    // wrong. With 400 entries, a count of 1000000 takes this branch, while 400 or less goes on to
    // the normal read unchanged.
    if (nCount > e.count()) {
        // The correction is made in a copy, because e is const and the other rows read from it
        // too. The copy costs time and memory for all entries, but it is made only for a damaged
        // count.
        _CKeyValEntries xBounded(e);
        iniPut(xBounded, iniListCountKey(sLabels), iniCappedCount(e, sLabels));
        // The whole record is read from the copy, so its own reading of the label count meets the
        // bounded number. The return keeps the unbounded read at the end from running afterwards.
        iniGet(xBounded, k, v, d);
        return;
    }
    iniGet(e, k, v, d);
}
void ddxLoad(const _CAppSettings&, const _CKeyValEntries& e, const QString& k, _CNamedTextStyles& v,
             const _CNamedTextStyles&)
{
    // No default is passed on: the styles are read from the entries alone, and the unnamed last
    // parameter exists so that the call in exchange has the same form for every type.
    iniGet(e, k, v);
}
void ddxLoad(const _CAppSettings& o, const _CKeyValEntries& e, const QString& k, QVector<_CMruDbEntry>& v,
             const QVector<_CMruDbEntry>&)
{
    // The limit is read from the settings object being loaded, not from the entries. If the file
    // sets the length to 128 and its row has already run, 128 is passed here; were this row to run
    // first, the limit would still be the value from before the load.
    iniGet(e, k, v, o.m_nMRUInfoItemsCacheListMaxLen);
}
void ddxLoad(const _CAppSettings&, const _CKeyValEntries& e, const QString& k, QMap<QString, QString>& v,
             const QMap<QString, QString>&)
{
    // As with the string list, the default is left out and the map is filled by the capped reader
    // from SettingsLists_p.h, so a default given in a row would not be seen.
    iniGetCappedMap(e, k, v);
}

void ddxSave(_CKeyValEntries& e, const QString& k, const bool& v)
{
    // The save overloads take no settings object, because what is written depends on nothing but
    // the value itself. The row order therefore matters to them only through the password row,
    // which has its own exchange.
    iniPut(e, k, v ? QStringLiteral("1") : QStringLiteral("0"));
}
void ddxSave(_CKeyValEntries& e, const QString& k, const int& v)
{
    iniPut(e, k, v);
}
void ddxSave(_CKeyValEntries& e, const QString& k, const unsigned int& v)
{
    // Uses the unsigned writer so that the text matches what iniGetUInt accepts; values above the
    // int range, such as 3000000000, are kept as they are.
    iniPutUInt(e, k, v);
}
void ddxSave(_CKeyValEntries& e, const QString& k, const qint64& v)
{
    iniPut(e, k, static_cast<long long>(v));
}
void ddxSave(_CKeyValEntries& e, const QString& k, const double& v)
{
    // The same six-digit format as in ddxDouble. Defaults such as 0.25 or 0.7 come back unchanged,
    // but a member that needs more digits is rounded in the file.
    iniPut(e, k, QString::number(v, 'g', 6));
}
void ddxSave(_CKeyValEntries& e, const QString& k, const QString& v)
{
    iniPut(e, k, v);
}
void ddxSave(_CKeyValEntries& e, const QString& k, const QSize& v)
{
    iniPut(e, k, v);
}
void ddxSave(_CKeyValEntries& e, const QString& k, const QRect& v)
{
    iniPut(e, k, v);
}
void ddxSave(_CKeyValEntries& e, const QString& k, const QColor& v)
{
    iniPut(e, k, v);
}
void ddxSave(_CKeyValEntries& e, const QString& k, const QStringList& v)
{
    iniPut(e, k, v);
}
void ddxSave(_CKeyValEntries& e, const QString& k, const _CWidgetDispAttr& v)
{
    iniPut(e, k, v);
}
void ddxSave(_CKeyValEntries& e, const QString& k, const _CTreeViewDispAttr& v)
{
    // Needed beside the widget overload for the same reason as on loading: a tree value would
    // otherwise convert to its base, and what the tree type adds would not be written.
    iniPut(e, k, v);
}
void ddxSave(_CKeyValEntries& e, const QString& k, const _CTextCharFormat& v)
{
    iniPut(e, k, v);
}
void ddxSave(_CKeyValEntries& e, const QString& k, const _CQueryItem& v)
{
    iniPut(e, k, v);
}
void ddxSave(_CKeyValEntries& e, const QString& k, const _CNamedTextStyles& v)
{
    iniPut(e, k, v);
}
void ddxSave(_CKeyValEntries& e, const QString& k, const QVector<_CMruDbEntry>& v)
{
    // The length limit is applied on loading only; here the list is handed over as it stands, so a
    // list longer than the limit is not shortened by this step.
    iniPut(e, k, v);
}
void ddxSave(_CKeyValEntries& e, const QString& k, const QMap<QString, QString>& v)
{
    iniPut(e, k, v);
}

// What a theme change takes back to its default: the whole value, but of display
// attributes only the look a theme gives (colours and background image), not the fonts
// the user chose.
template <typename T> void resetThemeLook(T& xTo, const T& xFrom)
{
    // The general case replaces the value as a whole. The overloads below win over this template
    // for the display attribute types, as a plain function is preferred when both match equally
    // well.
    xTo = xFrom;
}
void resetThemeLook(_CWidgetDispAttr& xTo, const _CWidgetDispAttr& xFrom)
{
    // Only these three members are taken from xFrom. Any other member of xTo, the font choice
    // included, keeps its present value, so a new member that belongs to the theme's look has to
    // be added here or a theme change would not reset it.
    xTo.m_clrForeground = xFrom.m_clrForeground;
    xTo.m_clrBackground = xFrom.m_clrBackground;
    xTo.m_sBackgroundImgFn = xFrom.m_sBackgroundImgFn;
}
// The tree type must have its own overload: for it the template above would be an exact match and
// beat the conversion to the base class, so the whole value would be copied and the user's fonts
// lost.
void resetThemeLook(_CTreeViewDispAttr& xTo, const _CTreeViewDispAttr& xFrom)
{
    // The casts select the widget overload. Without them the call would choose this very function
    // again and recurse without end. Members that the tree type adds to its base are left
    // untouched.
    resetThemeLook(static_cast<_CWidgetDispAttr&>(xTo), static_cast<const _CWidgetDispAttr&>(xFrom));
}

// One table row for a member of type T. It holds the key, which member it belongs to and how to
// get the default, but no settings value; the settings object comes in with each call. One row can
// thus serve any number of _CAppSettings objects, and its methods are const.
template <typename T> class _TSettingKey : public _CSettingKey
{
public:
    using _TDefault = std::function<T(const _CAppSettings&)>;
    // An empty fnDef makes the row "current": a missing key keeps the member's value.
    _TSettingKey(const char* pszKey, T _CAppSettings::*pMember, _TDefault fnDef)
        : _CSettingKey(pszKey), m_pMember(pMember), m_fnDef(std::move(fnDef))
    {
    }

    // Moves one value in the direction given by bLoad. On loading, the settings object is both
    // source and target: the default may be worked out from other members, which hold their loaded
    // values only if their rows have already run.
    void exchange(_CAppSettings& xOpt, _CKeyValEntries& xEntries, bool bLoad) const override
    {
        // Applying the member pointer to xOpt gives a reference to the real member, so a load
        // writes directly into the settings object.
        T& xVal = xOpt.*m_pMember;
        if (bLoad) {
            // The default is a copy taken before the loader runs. For a "current" row it holds the
            // member's own value, which the loader is about to overwrite, so a reference would not
            // do. The function is called on every load, whether or not the key is present, and
            // should have no side effects.
            const T xDef = m_fnDef ? m_fnDef(xOpt) : xVal;
            ddxLoad(xOpt, xEntries, key(), xVal, xDef);
        } else {
            // Saving writes the key even when the value equals the default. A later change of a
            // default in the tables therefore does not reach users whose file already contains the
            // key.
            ddxSave(xEntries, key(), xVal);
        }
    }
    void resetThemeValue(_CAppSettings& xTo, const _CAppSettings& xFrom) const override
    {
        // The type of the member decides how much is copied: a string or number is replaced, while
        // for widget and tree attributes only the colours and the background image move over. The
        // key and the default function play no part; xFrom supplies the values.
        resetThemeLook(xTo.*m_pMember, xFrom.*m_pMember);
    }

private:
    // A pointer to member names a member of the class and not one object's data, so the row keeps
    // no settings object alive and cannot dangle when one is destroyed.
    T _CAppSettings::*m_pMember;
    // An empty function is a valid state with a meaning of its own, and exchange tests for it
    // before calling; calling an empty std::function would throw std::bad_function_call.
    _TDefault m_fnDef;
};

// The proxy password never goes into the file: saving hands it to the credential store
// and writes an empty value; a value found in the file (an older packed or clear entry)
// is read once and moves to the store at the next save.
class _CProxyPasswdKey : public _CSettingKey
{
public:
    _CProxyPasswdKey(const char* pszKey, QString _CAppSettings::*pMember)
        : _CSettingKey(pszKey), m_pMember(pMember)
    {
    }

    // Replaces the usual member-to-entry exchange by one with two sources. Loading prefers a
    // non-empty file entry and asks the credential store only when there is none; saving goes to
    // the store and blanks the entry. A load changes neither the store nor the file entries.
    void exchange(_CAppSettings& xOpt, _CKeyValEntries& xEntries, bool bLoad) const override
    {
        QString& sPasswd = xOpt.*m_pMember;
        // The store files the password under the user name held in the member at this moment. The
        // row for App.NetworkProxy.Username must therefore run before this one on loading, or the
        // lookup would use the name from before the load.
        const QString sAccount = xOpt.m_sAppNetworkProxyUsername;
        if (bLoad) {
            QString sStored;
            iniGet(xEntries, key(), sStored, QString());
            // A non-empty entry wins over the store, so a password left in an older file, or typed
            // into it by hand, takes effect at this load even if the store holds another for the
            // same account.
            if (!sStored.isEmpty()) {
                const QString sUnpacked = _CAppSettings::textDecodingPrivate(sStored);
                // An empty result of the decoding is taken as the sign that the entry was not
                // packed, and the stored text itself is then used as the password. Testing the
                // result this way lets both older forms be read without a marker in the file.
                sPasswd = sUnpacked.isEmpty() ? sStored : sUnpacked;
                // The message reports only that an entry was found; neither the password nor the
                // account goes into the log.
                qInfo() << "Proxy password found in the settings file; it is moved out of the file at the "
                           "next save.";
            } else {
                // The usual path once the settings have been saved by this class, since saving
                // leaves the entry empty.
                sPasswd = _CCredentialStore::instance().read(proxyService(), sAccount);
            }
        } else {
            // An empty password removes the stored credential instead of being skipped. Otherwise
            // a password the user has cleared would stay in the store and come back at the next
            // load.
            if (sPasswd.isEmpty())
                _CCredentialStore::instance().remove(proxyService(), sAccount);
            else
                _CCredentialStore::instance().store(proxyService(), sAccount, sPasswd);
            // The key is written with an empty value in both cases, so that a packed or clear
            // password already among the entries is overwritten and does not stay in the file.
            // Leaving this line out would also make the next load prefer that old entry to the
            // store.
            iniPut(xEntries, key(), QString());
        }
    }

    // Reading, storing and removing must use the same service name, so it comes from this one
    // function. After a change of the text, passwords stored under the former name would no longer
    // be found.
    static QString proxyService() { return QStringLiteral("Tarnel.NetworkProxy"); }

private:
    QString _CAppSettings::*m_pMember;
};

// Makes a row with a fixed default. The default has a type of its own, D, so that T is deduced
// from the member pointer alone and the default is then converted to it. With a single type
// parameter, a literal whose type differs from the member's would make the deduction fail.
template <typename T, typename D>
std::unique_ptr<_CSettingKey> key(const char* pszKey, T _CAppSettings::*pMember, const D& xDef)
{
    // The conversion to the member type happens once, when the table is built, and the lambda
    // keeps its own copy. The argument may therefore be a temporary, as it is in most rows;
    // capturing xDef by reference would leave the row with a dangling default.
    const T xDefVal(xDef);
    return std::make_unique<_TSettingKey<T>>(pszKey, pMember,
                                             [xDefVal](const _CAppSettings&) { return xDefVal; });
}

// Makes a row whose default is worked out at each load from the settings object as it stands then.
// The function must return exactly the member's type, because T is deduced from both arguments. A
// default that reads another setting requires that setting's row to come first in the table.
template <typename T>
std::unique_ptr<_CSettingKey> keyFn(const char* pszKey, T _CAppSettings::*pMember,
                                    T (*pfnDef)(const _CAppSettings&))
{
    return std::make_unique<_TSettingKey<T>>(pszKey, pMember, pfnDef);
}

template <typename T> std::unique_ptr<_CSettingKey> keyCur(const char* pszKey, T _CAppSettings::*pMember)
{
    // The nullptr becomes an empty std::function, the mark by which exchange recognises a
    // "current" row. If the key is missing, the result depends on what the settings object held
    // before the load, so such rows do not give a fixed outcome by themselves.
    return std::make_unique<_TSettingKey<T>>(pszKey, pMember, nullptr);
}

// Rows whose getter always starts from an empty container.
template <typename T> std::unique_ptr<_CSettingKey> keyEmpty(const char* pszKey, T _CAppSettings::*pMember)
{
    // A new empty value is made at each load, so nothing is carried over from the member as a
    // default. The loaders for the styles, database list and map types do not use the value, and
    // for them it only fills the parameter that the common call requires.
    return std::make_unique<_TSettingKey<T>>(pszKey, pMember, [](const _CAppSettings&) { return T(); });
}
// These thin wrappers fix the container type, so a row with a member of another type is refused at
// the table line itself rather than deep inside the templates.
auto keyStyles(const char* k, _CNamedTextStyles S::*pm)
{
    return keyEmpty(k, pm);
}
auto keyMru(const char* k, QVector<_CMruDbEntry> S::*pm)
{
    return keyEmpty(k, pm);
}
auto keyMap(const char* k, QMap<QString, QString> S::*pm)
{
    return keyEmpty(k, pm);
}

// Takes no default, since a missing file entry has a defined meaning here: the password is looked
// up in the credential store.
std::unique_ptr<_CSettingKey> keyProxyPasswd(const char* pszKey, QString _CAppSettings::*pMember)
{
    return std::make_unique<_CProxyPasswdKey>(pszKey, pMember);
}

// A function rather than a fixed value, so the home folder is asked for at each load and not
// frozen when the table is built. The settings parameter is unused but needed to fit the signature
// that keyFn expects.
QString homeFolder(const _CAppSettings&)
{
    return QDir::homePath();
}

_CQueryItem newQueryItem(const _CAppSettings& xOpt)
{
    // The policy is read from the member during the load. If the file sets Query.DeepScanPolicy to
    // 2 and that row has already run, the default query item is built with 2, and the loader
    // copies it into the target before reading the record's own keys.
    return _CQueryItem(QString(), xOpt.m_nQueryDeepScanPolicy);
}

// The rows go through an array rather than a fold over push_back: a fold of some hundred
// rows nests deeper than compilers allow by default.
template <typename... R> _TSettingKeyTable makeTable(R&&... vRows)
{
    // Elements in a braced list are initialised from left to right, so the array keeps the order
    // in which the rows are written, and loading depends on that order. The rows are moved, as a
    // unique_ptr cannot be copied. At least one row is needed, because an array of length zero is
    // not valid C++.
    std::unique_ptr<_CSettingKey> vRowArray[] = {std::forward<R>(vRows)...};
    _TSettingKeyTable vTable;
    // The number of rows is known at compile time, so one allocation is enough and the vector does
    // not grow while the rows are moved in.
    vTable.reserve(sizeof...(vRows));
    // Walking the array by reference lets each pointer be moved out; ownership passes to the
    // vector, and the emptied array elements are destroyed when the function returns.
    for (std::unique_ptr<_CSettingKey>& p : vRowArray)
        vTable.push_back(std::move(p));
    return vTable;
}

} // namespace

// The application keys and the keys of views and editors. The recent-database list reads
// MRU.InfoItems.CacheList.MaxLen, so that key comes before MRU.DBs.
const _TSettingKeyTable& appSettingKeys()
{
    // The table is built at the first call and then shared; C++ guarantees that a local static is
    // initialised once, even with several threads calling. Two more pairs depend on the order of
    // rows: App.NetworkProxy.Username before the password, and Query.DeepScanPolicy before
    // Query.Item.Def. A new row whose default or loader reads another member belongs after that
    // member's row.
    static const _TSettingKeyTable s_vTable = makeTable(
        // application keys
        key("App.Path.Dll.Qsf5", &S::m_sAppPathDllQsf5, QString()),
        key("App.Path.Dll.Indexer", &S::m_sAppPathDllIndexer, QString()),
        key("App.Path.Dll.Gmp", &S::m_sAppPathDllGmp, QString()),
        key("App.Path.Dll.Zip", &S::m_sAppPathDllZip, QString()),
        key("App.Path.Languages", &S::m_sAppPathLanguages, QStringLiteral("./lang/")),
        key("App.Path.Themes", &S::m_sAppPathThemes, QStringLiteral("./themes/")),
        key("App.Path.Wallpapers", &S::m_sAppPathWallpapers, QStringLiteral("./wallpapers/")),
        key("App.Path.Icons.Def", &S::m_sAppPathIconsDef, QStringLiteral("./icons/defaults/")),
        key("App.Path.Icons.Extra", &S::m_sAppPathIconsExtra, QStringLiteral("./icons/")),
        key("App.Path.Scripts", &S::m_sAppPathScripts, QStringLiteral("./scripts/")),
        key("App.Path.Specs", &S::m_sAppPathSpecs, QStringLiteral("./specs/")),
        key("App.Path.NewFiles", &S::m_sAppPathNewFiles, QStringLiteral("./newfiles/")),
        key("App.Path.PluginFiles", &S::m_sAppPathPluginFiles, QStringLiteral("./plugins/")),
        key("App.Path.TempFiles", &S::m_sAppPathTempFiles, QString()),
        keyFn("App.Path.DbFiles", &S::m_sAppPathDbFiles, homeFolder),
        keyFn("App.Path.UserFiles", &S::m_sAppPathUserFiles, homeFolder),
        key("App.Path.Mathjax", &S::m_sAppPathMathjax, QString()),
        key("App.Prompt.OnDbIndexOutdated", &S::m_bAppPromptOnDbIndexOutdated, true),
        key("App.Prompt.OnAttachmentsDeletion", &S::m_bAppPromptOnAttachmentsDeletion, true),
        key("App.Prompt.OnCustomIconsDeletion", &S::m_bAppPromptOnCustomIconsDeletion, true),
        key("App.Prompt.OnSearchesDeletion", &S::m_bAppPromptOnSearchesDeletion, true),
        key("App.Prompt.OnBookmarksDeletion", &S::m_bAppPromptOnBookmarksDeletion, true),
        key("App.Prompt.OnDbMaintenance", &S::m_bAppPromptOnDbMaintenance, true),
        key("App.Prompt.OnDbBackup", &S::m_bAppPromptOnDbBackup, true),
        key("App.Prompt.OnInfoItemDeletion", &S::m_bAppPromptOnInfoItemDeletion, true),
        key("App.Prompt.OnLabelItemDeletion", &S::m_bAppPromptOnLabelItemDeletion, true),
        key("App.Prompt.OnInfoItemUnlabel", &S::m_bAppPromptOnInfoItemUnlabel, true),
        key("App.Prompt.OnInfoItemUncalendar", &S::m_bAppPromptOnInfoItemUncalendar, true),
        key("App.Prompt.OnInfoItemUnlink", &S::m_bAppPromptOnInfoItemUnlink, true),
        key("App.Prompt.OnCancelSymlink", &S::m_bAppPromptOnCancelSymlink, true),
        key("App.Prompt.OnCancelHyperlink", &S::m_bAppPromptOnCancelHyperlink, true),
        key("App.Prompt.OnBookmarkDeletion", &S::m_bAppPromptOnBookmarkDeletion, true),
        key("App.Prompt.OnClearMruList", &S::m_bAppPromptOnClearMruList, true),
        key("App.Prompt.OnOpenRandomFiles", &S::m_bAppPromptOnOpenRandomFiles, true),
        key("App.Prompt.OnOpenLegacyRtfNotes", &S::m_bAppPromptOnOpenLegacyRtfNotes, true),
        key("App.Prompt.OnSaveShortcut", &S::m_bAppPromptOnSaveShortcut, true),
        key("App.Prompt.OnOpenDocExternally", &S::m_bAppPromptOnOpenDocExternally, true),
        key("App.Prompt.OnStylesheetDeletion", &S::m_bAppPromptOnStylesheetDeletion, true),
        key("App.Prompt.OnQuickCalendar", &S::m_bAppPromptOnQuickCalendar, true),
        key("App.Prompt.OnQuickLabel", &S::m_bAppPromptOnQuickLabel, true),
        key("App.Prompt.OnDownloadImages", &S::m_bAppPromptOnDownloadImages, true),
        key("App.Prompt.OnDragImgDatToAttach", &S::m_bAppPromptOnDragImgDatToAttach, true),
        key("App.Prompt.OnLoadLargeKvxFiles", &S::m_bAppPromptOnLoadLargeKvxFiles, false),
        key("App.Prompt.OnPasteToApplyLabels", &S::m_bAppPromptOnPasteToApplyLabels, true),
        key("App.Prompt.OnPasteToReplicateInfoItems", &S::m_bAppPromptOnPasteToReplicateInfoItems, true),
        key("App.Prompt.OnPasteToNewAttachment", &S::m_bAppPromptOnPasteToNewAttachment, true),
        key("App.Prompt.OnPasteToNewImgFile", &S::m_bAppPromptOnPasteToNewImgFile, true),
        key("App.Tweak.IntervalAutoSave", &S::m_nAppTweakIntervalAutoSave, 0),
        key("App.Tweak.IntervalUpdateUI", &S::m_nAppTweakIntervalUpdateUI, 700),
        key("App.Tweak.IntervalTrackExternOpens", &S::m_nAppTweakIntervalTrackExternOpens, 2000),
        key("App.Tweak.IntervalReloadQss", &S::m_nAppTweakIntervalReloadQss, 0),
        key("App.Tweak.DelaySearchAsType", &S::m_nAppTweakDelaySearchAsType, 500),
        key("App.Tweak.DelayHighlightAsType", &S::m_nAppTweakDelayHighlightAsType, 500),
        key("App.Tweak.DelayRemindingAfterOpenDb", &S::m_nAppTweakDelayRemindingAfterOpenDb, 3000),
        key("App.Tweak.AdvanceAlarm", &S::m_nAppTweakAdvanceAlarm, 3),
        key("App.Tweak.ExpiredAlarm", &S::m_nAppTweakExpiredAlarm, 30),
        key("App.Tweak.UriSchemes", &S::m_sAppTweakUriSchemes,
            QStringLiteral("http://;https://;ftp://;sftp://;file://;mailto:;mms://;gopher://;ed2k://"
                           ";flashget://;thunder://;kvx://")),
        key("App.Tweak.LegacyRtfNotes", &S::m_bAppTweakLegacyRtfNotes, true),
        key("App.Tweak.CreateClipnestCacheDir", &S::m_bAppTweakCreateClipnestCacheDir, true),
        key("App.Tweak.RevealDefNoteFn", &S::m_bAppTweakRevealDefNoteFn, false),
        key("App.Tweak.PreferredFormatToSaveImage", &S::m_sAppTweakPreferredFormatToSaveImage,
            QStringLiteral("png")),
        key("App.Tweak.FnToSaveBase64Image", &S::m_sAppTweakFnToSaveBase64Image, QStringLiteral("image.png")),
        key("App.Tweak.TooltipTextMaxLen", &S::m_nAppTweakTooltipTextMaxLen, 800),
        key("App.Tweak.Charset", &S::m_sAppTweakCharset, QString()),
        key("App.Tweak.MaxImgSizeInTooltip", &S::m_nAppTweakMaxImgSizeInTooltip, 600),
        key("App.Tweak.TreeViewDragDropDefAction", &S::m_uAppTweakTreeViewDragDropDefAction, 0u),
        key("App.Tweak.SizeLimitOfDbFile", &S::m_nAppTweakSizeLimitOfDbFile, Q_INT64_C(524288000)),
        key("App.Tweak.FixedPitchFontFamily", &S::m_sAppTweakFixedPitchFontFamily, QString()),
        key("App.Tweak.ShowFullLocationInTitleBar", &S::m_bAppTweakShowFullLocationInTitleBar, true),
        key("App.Tweak.PasteImgIntoHtmlAs", &S::m_sAppTweakPasteImgIntoHtmlAs, QString()),
        key("App.Tweak.PasteImgIntoMdAs", &S::m_sAppTweakPasteImgIntoMdAs, QString()),
        key("App.Tweak.DumpAppQssToFile", &S::m_bAppTweakDumpAppQssToFile, false),
        key("App.UI.CurTheme", &S::m_sAppUICurTheme, QString()),
        key("App.UI.Language", &S::m_sAppUILanguage, QString()),
        key("App.UI.AutoDetectLang", &S::m_bAppUIAutoDetectLang, true),
        key("App.UI.TrayIcon", &S::m_bAppUITrayIcon, false),
        key("App.UI.ToolBars", &S::m_sAppUIToolBars,
            QStringLiteral("database|history|pane|edit|font|color|format|find")),
        key("App.UI.ShowMenuIcons", &S::m_bAppUIShowMenuIcons, false),
        key("App.UI.ShowTabIcons", &S::m_bAppUIShowTabIcons, false),
        key("App.UI.SetPaneDispAttrByToolBar", &S::m_bAppUISetPaneDispAttrByToolBar, false),
        key("App.UI.FullScreen", &S::m_bAppUIFullScreen, false),
        key("App.UI.FrameMaximized", &S::m_bAppUIFrameMaximized, true),
        key("App.UI.FrameMinSize", &S::m_szAppUIFrameMinSize, QSize(600, 400)),
        key("App.UI.FrameGeometry", &S::m_rcAppUIFrameGeometry, QRect(-1, -1, 0, 0)),
        key("App.UI.ScreenIndex", &S::m_nAppUIScreenIndex, -1),
        key("App.UI.SearchResPaneSize", &S::m_dAppUISearchResPaneSize, 0.25),
        key("App.UI.ColNumOfColorList", &S::m_nAppUIColNumOfColorList, 12),
        key("App.UI.SortColorList", &S::m_bAppUISortColorList, true),
        key("App.UI.MenuBar.Capture", &S::m_bAppUIMenuBarCapture, false),
        key("App.UI.MenuBar.Share", &S::m_bAppUIMenuBarShare, false),
        key("App.UI.MenuBar.Search", &S::m_bAppUIMenuBarSearch, true),
        key("App.UI.MenuBar.Attachments", &S::m_bAppUIMenuBarAttachments, false),
        key("App.UI.MenuBar.Paragraph", &S::m_bAppUIMenuBarParagraph, false),
        key("App.UI.MenuBar.Stylesheet", &S::m_bAppUIMenuBarStylesheet, false),
        key("App.UI.MenuBar.Bookmarks", &S::m_bAppUIMenuBarBookmarks, true),
        key("App.UI.MenuBar.Insert", &S::m_bAppUIMenuBarInsert, false),
        key("App.UI.MenuBar.Table", &S::m_bAppUIMenuBarTable, false),
        key("App.UI.MenuBar.History", &S::m_bAppUIMenuBarHistory, false),
        key("App.UI.PasscodeToUnlock", &S::m_sAppUIPasscodeToUnlock, QString()),
        key("App.UI.IdleMinutesToLock", &S::m_nAppUIIdleMinutesToLock, 0),
        key("App.UI.LockOnMinimized", &S::m_bAppUILockOnMinimized, false),
        key("App.NetworkProxy.Type", &S::m_sAppNetworkProxyType, QString()),
        key("App.NetworkProxy.Hostname", &S::m_sAppNetworkProxyHostname, QString()),
        key("App.NetworkProxy.Port", &S::m_nAppNetworkProxyPort, 0),
        key("App.NetworkProxy.Username", &S::m_sAppNetworkProxyUsername, QString()),
        keyProxyPasswd("App.NetworkProxy.Passwd", &S::m_sAppNetworkProxyPasswd),
        key("Backup.CustomPath", &S::m_sBackupCustomPath, QString()),
        key("Backup.OnDbOpen", &S::m_bBackupOnDbOpen, false),
        key("Backup.OnDbMaintenance", &S::m_bBackupOnDbMaintenance, true),
        key("Backup.OnceADay", &S::m_bBackupOnceADay, false),
        key("Backup.InsertDateStamp", &S::m_bBackupInsertDateStamp, false),
        key("Backup.KeepKvxExt", &S::m_bBackupKeepKvxExt, false),
        key("Index.Parse.MaxFileSize", &S::m_nIndexParseMaxFileSize, 52428800),
        key("Index.CacheSize.Path", &S::m_nIndexCacheSizePath, 16384),
        key("Index.CacheSize.Entry", &S::m_nIndexCacheSizeEntry, 32768),
        key("Index.AutoExec.OnSave", &S::m_bIndexAutoExecOnSave, true),
        key("Index.UseLegacyIndexPath", &S::m_bIndexUseLegacyIndexPath, false),
        key("Index.CustomPath", &S::m_sIndexCustomPath, QString()),
        key("Query.DeepScanPolicy", &S::m_nQueryDeepScanPolicy, 0),
        // after the policy, which a new query takes
        keyFn("Query.Item.Def", &S::m_xQueryItemDef, newQueryItem),
        key("Query.AutoDetectRegExp", &S::m_bQueryAutoDetectRegExp, true),
        key("Query.Menu.MaxSavedSearches", &S::m_nQueryMenuMaxSavedSearches, 32),
        key("FindText.CaseSensitive", &S::m_bFindTextCaseSensitive, false),
        key("FindText.HighlightAll", &S::m_bFindTextHighlightAll, true),
        key("Parser.CacheParsedDocuments", &S::m_bParserCacheParsedDocuments, true),
        key("MRU.InfoItems.CacheList.MaxLen", &S::m_nMRUInfoItemsCacheListMaxLen, 64),
        key("MRU.InfoItems.HistoryMenu.MaxLen", &S::m_nMRUInfoItemsHistoryMenuMaxLen, 64),
        key("MRU.InfoItems.GoBackMenu.MaxLen", &S::m_nMRUInfoItemsGoBackMenuMaxLen, 32),
        key("MRU.DBs.CacheList.MaxNum", &S::m_nMRUDBsCacheListMaxNum, 32),
        key("MRU.DBs.AutoLoad.MaxNum", &S::m_nMRUDBsAutoLoadMaxNum, 0),
        key("MRU.DBs.AutoLoad.Enabled", &S::m_bMRUDBsAutoLoadEnabled, true), keyMru("MRU.DBs", &S::m_vMRUDBs),
        key("Dlg.CustomTimeStamp.DatePicture", &S::m_nDlgCustomTimeStampDatePicture, 0),
        key("Dlg.CustomTimeStamp.TimePicture", &S::m_nDlgCustomTimeStampTimePicture, 0),
        key("Dlg.ReplaceFmt.Text", &S::m_sDlgReplaceFmtText, QString()),
        key("Dlg.ReplaceFmt.Format", &S::m_xDlgReplaceFmtFormat, _CTextCharFormat()),
        key("Dlg.PluginList.ShowDetails", &S::m_bDlgPluginListShowDetails, false),
        key("Dlg.TextBox.FontSize", &S::m_dDlgTextBoxFontSize, 0.0),
        key("Dlg.MsgBox.LineHeight", &S::m_sDlgMsgBoxLineHeight, QString()),
        key("Dlg.CBMonitor.PasteNewItem", &S::m_bDlgCBMonitorPasteNewItem, false),
        key("Dlg.CBMonitor.ContentType", &S::m_sDlgCBMonitorContentType, QString()), keyMap("p", &S::m_mP),
        key("App.Recovery.Files", &S::m_vAppRecoveryFiles, QStringList()),
        // views and editors
        key("View.NavigationPane.Visible", &S::m_bViewNavigationPaneVisible, true),
        key("View.NavigationPane.Tabs.Visible", &S::m_bViewNavigationPaneTabsVisible, true),
        key("View.NavigationPane.ToolBar.Visible", &S::m_bViewNavigationPaneToolBarVisible, true),
        key("View.SearchResPane.Visible", &S::m_bViewSearchResPaneVisible, false),
        key("View.StatusBar.Visible", &S::m_bViewStatusBarVisible, true),
        key("View.RelationPane.DisplayMode", &S::m_nViewRelationPaneDisplayMode, 2),
        key("View.RelationPane.ToolBar.Visible", &S::m_bViewRelationPaneToolBarVisible, true),
        key("View.EventLog.Filter", &S::m_sViewEventLogFilter, QStringLiteral("warning,critical,info,debug")),
        key("View.EventLog.Width", &S::m_dViewEventLogWidth, 0.7),
        key("View.EventLog.Height", &S::m_dViewEventLogHeight, 0.4),
        key("View.ReminderPane.Width", &S::m_dViewReminderPaneWidth, 0.35),
        key("View.ReminderPane.Height", &S::m_dViewReminderPaneHeight, 0.35),
        key("View.AdvSearchForm.Width", &S::m_dViewAdvSearchFormWidth, 0.35),
        key("View.AdvSearchForm.Height", &S::m_dViewAdvSearchFormHeight, 0.35),
        key("Nav.Outline.ItemTextMaxLen", &S::m_nNavOutlineItemTextMaxLen, 255),
        key("Nav.Outline.ShowCustomIcons", &S::m_bNavOutlineShowCustomIcons, true),
        key("Nav.Outline.DragDrop", &S::m_bNavOutlineDragDrop, true),
        key("Nav.Outline.IndicateItemLinks", &S::m_bNavOutlineIndicateItemLinks, true),
        key("Nav.Outline.IndicateAttachments", &S::m_bNavOutlineIndicateAttachments, true),
        key("Nav.Outline.IndicateNewItems", &S::m_bNavOutlineIndicateNewItems, false),
        key("Nav.Outline.JumpToRealItem", &S::m_bNavOutlineJumpToRealItem, false),
        key("Nav.Outline.MultiSelecting", &S::m_bNavOutlineMultiSelecting, true),
        key("Nav.Outline.CalDatePosition", &S::m_uNavOutlineCalDatePosition, 2u),
        key("Nav.Outline.FileSystemIcons", &S::m_bNavOutlineFileSystemIcons, true),
        key("Nav.Outline.TooltipDetailed", &S::m_bNavOutlineTooltipDetailed, true),
        key("Nav.Outline.SetItemStyleByToolBtns", &S::m_bNavOutlineSetItemStyleByToolBtns, false),
        key("Nav.Outline.ApplyIconOnLabelling", &S::m_bNavOutlineApplyIconOnLabelling, true),
        key("Nav.Outline.ItemPadding", &S::m_nNavOutlineItemPadding, 0),
        key("Nav.Outline.DblClickToExpand", &S::m_bNavOutlineDblClickToExpand, true),
        key("Nav.Outline.LinkCalendarWithNewItems", &S::m_bNavOutlineLinkCalendarWithNewItems, false),
        key("Nav.Outline.IconHueAsBackground", &S::m_bNavOutlineIconHueAsBackground, false),
        key("Nav.Outline.BackColorFromTitleText", &S::m_bNavOutlineBackColorFromTitleText, true),
        key("Nav.Label.SearchSubLabels", &S::m_bNavLabelSearchSubLabels, true),
        key("Nav.Label.ShowCustomIcons", &S::m_bNavLabelShowCustomIcons, true),
        key("Nav.Label.DragDrop", &S::m_bNavLabelDragDrop, true),
        key("Nav.Label.CountingItems", &S::m_bNavLabelCountingItems, true),
        key("Nav.Label.DblClickToExpand", &S::m_bNavLabelDblClickToExpand, true),
        key("Nav.Label.ItemPadding", &S::m_nNavLabelItemPadding, 1),
        key("Nav.Thread.CountingItems", &S::m_bNavThreadCountingItems, true),
        key("Nav.Calendar.DragDrop", &S::m_bNavCalendarDragDrop, true),
        key("Nav.Calendar.ViewMode", &S::m_uNavCalendarViewMode, 0u),
        key("Nav.Calendar.SundayFirst", &S::m_bNavCalendarSundayFirst, true),
        key("Nav.SavedSearches.ShowCustomIcons", &S::m_bNavSavedSearchesShowCustomIcons, true),
        key("Nav.SavedSearches.DragDrop", &S::m_bNavSavedSearchesDragDrop, true),
        key("Nav.Overview.ShowStgStats", &S::m_bNavOverviewShowStgStats, false),
        key("Nav.Overview.ShowIcons", &S::m_bNavOverviewShowIcons, false),
        key("Content.DefViewerForHtml", &S::m_nContentDefViewerForHtml, 1),
        key("Content.DefViewerForMarkdown", &S::m_nContentDefViewerForMarkdown, 1),
        key("Content.DefViewerForSourceCode", &S::m_nContentDefViewerForSourceCode, 1),
        key("Content.DefContentType", &S::m_sContentDefContentType, QString()),
        key("Content.StyleNameToHighlightOccurrences", &S::m_sContentStyleNameToHighlightOccurrences,
            QStringLiteral("found")),
        key("Content.DefDocumentMargin", &S::m_dContentDefDocumentMargin, 8.0),
        key("Content.CtrlWheelToZoom", &S::m_bContentCtrlWheelToZoom, false),
        key("Content.AutoSyntaxHighlight", &S::m_bContentAutoSyntaxHighlight, true),
        key("Content.OpenInEditMode.DefContents", &S::m_bContentOpenInEditModeDefContents, true),
        key("Content.OpenInEditMode.Attachments", &S::m_bContentOpenInEditModeAttachments, false),
        key("Content.OpenInEditMode.MarkdownDocs", &S::m_bContentOpenInEditModeMarkdownDocs, false),
        key("Content.Mathjax.Config", &S::m_sContentMathjaxConfig, QString()),
        key("Content.Mathjax.Scale", &S::m_nContentMathjaxScale, 100),
        key("Content.Math.Renderers", &S::m_sContentMathRenderers, QStringLiteral("katex")),
        key("Content.AutoDetectThreads", &S::m_bContentAutoDetectThreads, true),
        key("HtmlEdit.DefTxtFmt", &S::m_xHtmlEditDefTxtFmt, _CWidgetDispAttr()),
        key("HtmlEdit.DefLineSpacing", &S::m_sHtmlEditDefLineSpacing, QString()),
        key("HtmlEdit.DefMarginTop", &S::m_sHtmlEditDefMarginTop, QString()),
        key("HtmlEdit.DefMarginBottom", &S::m_sHtmlEditDefMarginBottom, QString()),
        key("HtmlEdit.DefStartIndent", &S::m_sHtmlEditDefStartIndent, QString()),
        key("HtmlEdit.DefMarginLeft", &S::m_sHtmlEditDefMarginLeft, QString()),
        key("HtmlEdit.DefMarginRight", &S::m_sHtmlEditDefMarginRight, QString()),
        key("HtmlEdit.EnableOnlineContents", &S::m_bHtmlEditEnableOnlineContents, true),
        key("HtmlEdit.ImageGallery", &S::m_bHtmlEditImageGallery, true),
        key("HtmlEdit.RenderMarkdown", &S::m_bHtmlEditRenderMarkdown, true),
        key("HtmlEdit.RenderRtf", &S::m_bHtmlEditRenderRtf, true),
        key("HtmlEdit.BeautifyHtmlSrc", &S::m_bHtmlEditBeautifyHtmlSrc, true),
        key("HtmlEdit.SyntaxHighlightStyleName", &S::m_sHtmlEditSyntaxHighlightStyleName,
            QStringLiteral("default")),
        key("HtmlEdit.TimeoutSyncRunJsMajor", &S::m_nHtmlEditTimeoutSyncRunJsMajor, 0),
        key("HtmlEdit.TimeoutSyncRunJsMinor", &S::m_nHtmlEditTimeoutSyncRunJsMinor, 0),
        key("HtmlEdit.DelayRunCppInWebChannel", &S::m_nHtmlEditDelayRunCppInWebChannel, 0),
        key("HtmlEdit.IntervalReplaceAll", &S::m_nHtmlEditIntervalReplaceAll, 0),
        key("HtmlEdit.TabWidth", &S::m_nHtmlEditTabWidth, 8),
        key("HtmlEdit.DragDrop", &S::m_bHtmlEditDragDrop, true),
        key("HtmlEdit.ZoomFactor", &S::m_dHtmlEditZoomFactor, 1.0),
        key("HtmlEdit.ExternalCssFile", &S::m_sHtmlEditExternalCssFile, QString()),
        key("HtmlEdit.WebsiteHostPattern", &S::m_sHtmlEditWebsiteHostPattern, QString()),
        key("HtmlEdit.ConstrainImgMaxWidth", &S::m_bHtmlEditConstrainImgMaxWidth, true),
        key("HtmlEdit.DblClickCodeToCopy", &S::m_bHtmlEditDblClickCodeToCopy, true),
        key("Markdown.UseTocJs", &S::m_bMarkdownUseTocJs, true),
        key("Markdown.UseMermaidJs", &S::m_bMarkdownUseMermaidJs, true),
        key("Markdown.UseFlowchartJs", &S::m_bMarkdownUseFlowchartJs, true),
        key("Markdown.UseHighlightJs", &S::m_bMarkdownUseHighlightJs, true),
        key("Markdown.UsePanguJs", &S::m_bMarkdownUsePanguJs, true), keyStyles("TextStyle", &S::m_xTextStyle),
        key("RichEdit.DefTxtFmt", &S::m_xRichEditDefTxtFmt, _CWidgetDispAttr()),
        key("RichEdit.WordWrappable", &S::m_bRichEditWordWrappable, true),
        key("RichEdit.TabStop.Width", &S::m_nRichEditTabStopWidth, 60),
        key("RichEdit.DetectUrls", &S::m_bRichEditDetectUrls, true),
        key("RichEdit.TrackUrls", &S::m_bRichEditTrackUrls, true),
        key("RichEdit.HighlightNumbers", &S::m_bRichEditHighlightNumbers, false),
        key("RichEdit.HighlightDatestamps", &S::m_bRichEditHighlightDatestamps, false),
        key("RichEdit.HighlightTimestamps", &S::m_bRichEditHighlightTimestamps, false),
        key("PlainEdit.DefTxtFmt", &S::m_xPlainEditDefTxtFmt, _CWidgetDispAttr()),
        key("PlainEdit.WordWrappable", &S::m_bPlainEditWordWrappable, true),
        key("PlainEdit.TabStop.Width", &S::m_nPlainEditTabStopWidth, 60),
        key("PlainEdit.DetectUrls", &S::m_bPlainEditDetectUrls, true),
        key("PlainEdit.TrackUrls", &S::m_bPlainEditTrackUrls, true),
        key("PlainEdit.HighlightNumbers", &S::m_bPlainEditHighlightNumbers, false),
        key("PlainEdit.HighlightDatestamps", &S::m_bPlainEditHighlightDatestamps, false),
        key("PlainEdit.HighlightTimestamps", &S::m_bPlainEditHighlightTimestamps, false),
        key("Relation.List.DragDrop", &S::m_bRelationListDragDrop, true),
        key("Relation.List.TooltipDetailed", &S::m_bRelationListTooltipDetailed, true),
        key("Relation.List.ShowIndirectLinks", &S::m_bRelationListShowIndirectLinks, true),
        key("Relation.List.DblClickToExpand", &S::m_bRelationListDblClickToExpand, false),
        key("Relation.List.AutoLoadLabelledItems", &S::m_bRelationListAutoLoadLabelledItems, false),
        key("Relation.List.AutoLoadThreadedItems", &S::m_bRelationListAutoLoadThreadedItems, false),
        key("Relation.List.ThreadTitlePicture", &S::m_sRelationListThreadTitlePicture, QString()),
        key("Relation.List.ColWidth", &S::m_sRelationListColWidth, QString()),
        key("Relation.List.ColPosition", &S::m_sRelationListColPosition, QString()),
        key("Relation.List.HiddenCols", &S::m_sRelationListHiddenCols, QString()),
        key("Relation.Attachment", &S::m_xRelationAttachment, _CTreeViewDispAttr()),
        key("Relation.Attachment.DragDrop", &S::m_bRelationAttachmentDragDrop, true),
        key("Relation.Attachment.TooltipDetailed", &S::m_bRelationAttachmentTooltipDetailed, true),
        key("Relation.Attachment.ColWidth", &S::m_sRelationAttachmentColWidth, QString()),
        key("Relation.Attachment.ColPosition", &S::m_sRelationAttachmentColPosition, QString()),
        key("Relation.Attachment.HiddenCols", &S::m_sRelationAttachmentHiddenCols, QString()),
        key("Relation.Attachment.OpenWith.Programs", &S::m_vRelationAttachmentOpenWithPrograms,
            QStringList()),
        key("Relation.Attachment.OpenWith.LastInvoked", &S::m_sRelationAttachmentOpenWithLastInvoked,
            QString()),
        key("Relation.ItemLink", &S::m_xRelationItemLink, _CTreeViewDispAttr()),
        key("Relation.SymLink", &S::m_xRelationSymLink, _CTreeViewDispAttr()),
        key("Relation.Category", &S::m_xRelationCategory, _CTreeViewDispAttr()),
        key("FileTypes.Content.AutoLoad", &S::m_sFileTypesContentAutoLoad,
            QStringLiteral("html;qrich;txt;md;rtf>htm;xhtml>png;jpg;jpeg;gif;bmp")),
        key("Results.List.DragDrop", &S::m_bResultsListDragDrop, true),
        key("Results.List.SingleClickToTrigger", &S::m_bResultsListSingleClickToTrigger, true),
        key("Results.List.ColWidth", &S::m_sResultsListColWidth, QString()),
        key("Results.List.ColPosition", &S::m_sResultsListColPosition, QString()),
        key("Results.List.HiddenCols", &S::m_sResultsListHiddenCols, QString()),
        key("Results.List.TooltipDetailed", &S::m_bResultsListTooltipDetailed, true),
        key("Results.History.MaxNum", &S::m_nResultsHistoryMaxNum, 32),
        key("TagResults.List.ColWidth", &S::m_sTagResultsListColWidth, QString()),
        key("TagResults.List.ColPosition", &S::m_sTagResultsListColPosition, QString()),
        key("TagResults.List.HiddenCols", &S::m_sTagResultsListHiddenCols, QString()),
        // keys that later parts read beyond the main tables
        key("Content.CountDocFormat.Html", &S::m_nContentCountDocFormatHtml, 0),
        key("Content.CountDocFormat.Rich", &S::m_nContentCountDocFormatRich, 0),
        key("Content.CountDocFormat.Text", &S::m_nContentCountDocFormatText, 0),
        key("Content.CountDocFormat.Md", &S::m_nContentCountDocFormatMd, 0),
        key("Stats.LaunchCount", &S::m_nLaunchCount, 0u));
    // Returned by const reference because the rows are held by unique_ptr and the table cannot be
    // copied. The reference stays valid until static objects are destroyed at program exit.
    return s_vTable;
}

// The UI theme keys; "current" rows keep the member's value when a file omits the key.
const _TSettingKeyTable& themeSettingKeys()
{
    // Two kinds of row behave differently when a theme omits a key. With App.UI.Background.Opacity
    // missing, the member becomes 100 whatever it was; with App.UI.TreeLineWidth missing, a width
    // of 2 stays 2. A look set by an earlier theme thus survives in the "current" rows unless
    // resetThemeValue has put other values there before the load.
    static const _TSettingKeyTable s_vTable = makeTable(
        keyCur("App.UI", &S::m_xAppUI), key("App.UI.BaseTheme", &S::m_sAppUIBaseTheme, QString()),
        key("App.UI.Foreground.Opacity", &S::m_nAppUIForegroundOpacity, 255),
        key("App.UI.Background.Opacity", &S::m_nAppUIBackgroundOpacity, 100),
        key("App.UI.LighterColor.Factor1", &S::m_nAppUILighterColorFactor1, 33),
        key("App.UI.LighterColor.Factor2", &S::m_nAppUILighterColorFactor2, 67),
        key("App.UI.LighterColor.Factor3", &S::m_nAppUILighterColorFactor3, 75),
        key("App.UI.DarkerColor.Factor1", &S::m_nAppUIDarkerColorFactor1, 20),
        key("App.UI.DarkerColor.Factor2", &S::m_nAppUIDarkerColorFactor2, 30),
        key("App.UI.DarkerColor.Factor3", &S::m_nAppUIDarkerColorFactor3, 40),
        key("App.UI.Selection.ForeColor", &S::m_sAppUISelectionForeColor, QString()),
        key("App.UI.Selection.BackColor", &S::m_sAppUISelectionBackColor, QString()),
        key("App.UI.SvgIconColor", &S::m_sAppUISvgIconColor, QString()),
        key("App.UI.DocFmtPickerColor", &S::m_sAppUIDocFmtPickerColor, QString()),
        key("App.UI.ErrMsgColor", &S::m_sAppUIErrMsgColor, QString()),
        keyCur("App.UI.TreeLineColor", &S::m_sAppUITreeLineColor),
        keyCur("App.UI.TreeLineWidth", &S::m_nAppUITreeLineWidth),
        keyCur("App.UI.TreeLinePenStyle", &S::m_nAppUITreeLinePenStyle),
        key("App.UI.Tooltip.ForeColor", &S::m_sAppUITooltipForeColor, QString()),
        key("App.UI.Tooltip.BackColor", &S::m_sAppUITooltipBackColor, QString()),
        key("App.UI.Tooltip.Highlighted.ForeColor", &S::m_sAppUITooltipHighlightedForeColor, QString()),
        key("App.UI.Tooltip.Highlighted.BackColor", &S::m_sAppUITooltipHighlightedBackColor, QString()),
        keyCur("App.UI.TabNormal.Background", &S::m_sAppUITabNormalBackground),
        keyCur("App.UI.TabSelected.Background", &S::m_sAppUITabSelectedBackground),
        keyCur("App.UI.TabHover.Background", &S::m_sAppUITabHoverBackground),
        keyCur("App.UI.TabNormal.Foreground", &S::m_sAppUITabNormalForeground),
        keyCur("App.UI.TabSelected.Foreground", &S::m_sAppUITabSelectedForeground),
        keyCur("App.UI.TabHover.Foreground", &S::m_sAppUITabHoverForeground),
        keyCur("App.UI.IconSize.ZoomLevel", &S::m_nAppUIIconSizeZoomLevel),
        keyCur("App.UI.IconSize.Common", &S::m_nAppUIIconSizeCommon),
        keyCur("App.UI.IconSize.Button", &S::m_nAppUIIconSizeButton),
        keyCur("App.UI.IconSize.ListItem", &S::m_nAppUIIconSizeListItem),
        keyCur("App.UI.IconSize.MenuItem", &S::m_nAppUIIconSizeMenuItem),
        keyCur("App.UI.IconSize.Badge", &S::m_nAppUIIconSizeBadge), keyCur("Nav.Outline", &S::m_xNavOutline),
        keyCur("Nav.Label", &S::m_xNavLabel), keyCur("Nav.Thread", &S::m_xNavThread),
        keyCur("Nav.Calendar", &S::m_xNavCalendar), keyCur("Nav.SavedSearches", &S::m_xNavSavedSearches),
        keyCur("Nav.Overview", &S::m_xNavOverview),
        key("Nav.Label.ShowBackColor", &S::m_bNavLabelShowBackColor, true),
        key("Nav.Label.DefBackColor", &S::m_clrNavLabelDefBackColor, QColor(230, 230, 230)),
        keyCur("Nav.Calendar.Cell.ForeColor", &S::m_sNavCalendarCellForeColor),
        keyCur("Nav.Calendar.Cell.BackColor", &S::m_sNavCalendarCellBackColor),
        keyCur("Nav.Calendar.Today.ForeColor", &S::m_sNavCalendarTodayForeColor),
        keyCur("Nav.Calendar.Today.BackColor", &S::m_sNavCalendarTodayBackColor),
        keyCur("Relation.Pane", &S::m_xRelationPane), keyCur("Results.List", &S::m_xResultsList),
        key("Document.HyperlinkColor", &S::m_sDocumentHyperlinkColor, QString()),
        key("Document.MatchOccur.ForeColor", &S::m_sDocumentMatchOccurForeColor, QString()),
        key("Document.MatchOccur.BackColor", &S::m_sDocumentMatchOccurBackColor, QString()),
        key("Document.Highlighting.ForeColor", &S::m_sDocumentHighlightingForeColor, QString()),
        key("Document.Highlighting.BackColor", &S::m_sDocumentHighlightingBackColor, QString()));
    // As with the application table, callers share this one object. Its rows can run on any
    // settings object, which lets the same table serve for loading, saving and the reset between
    // two objects.
    return s_vTable;
}
