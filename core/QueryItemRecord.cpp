// Keys, text forms and order of the stored search definition.
#include "core/QueryItemRecord.h"

#include "core/IniValues.h"

namespace {

// The form written under ".Labels.LogicOpr". An operator outside 0 to 2 becomes "?", which
// labelLogicOf does not know, so such a record reads back with the reader's default: 7 is written
// as "?" and read as 1 when the default query holds 1.
QString labelLogicText(int nOpr)
{
    switch (nOpr) {
    case 0:
        return QStringLiteral("AND");
    case 1:
        return QStringLiteral("OR");
    case 2:
        return QStringLiteral("NOT");
    default:
        return QStringLiteral("?");
    }
}

// Accepts more than labelLogicText writes: case and outer blanks are ignored, and synonyms and the
// bare digits count too, so " Any " gives 1. An empty or unknown text gives nDef, which is how a
// missing key gets its default.
int labelLogicOf(const QString& sText, int nDef)
{
    const QString s = sText.trimmed().toLower();
    if (s == QLatin1String("and") || s == QLatin1String("all") || s == QLatin1String("0"))
        return 0;
    if (s == QLatin1String("or") || s == QLatin1String("any") || s == QLatin1String("1"))
        return 1;
    if (s == QLatin1String("not") || s == QLatin1String("no") || s == QLatin1String("none") ||
        s == QLatin1String("2"))
        return 2;
    return nDef;
}

// Passes an int, so the entry is written as a number, 0 or 1.
void putFlag(_CKeyValEntries& x, const QString& sKey, bool b)
{
    iniPut(x, sKey, b ? 1 : 0);
}

// Times go through the unsigned 64-bit form here and come back through the same form in getTime,
// so the two casts must stay paired.
void putTime(_CKeyValEntries& x, const QString& sKey, qint64 t)
{
    iniPut(x, sKey, static_cast<unsigned long long>(t));
}

// The default makes the same round trip as a stored value: -1 becomes 2^64-1 on the way in and -1
// again on the way out.
void getTime(const _CKeyValEntries& x, const QString& sKey, qint64& t, qint64 tDef)
{
    unsigned long long n = 0;
    iniGet(x, sKey, n, static_cast<unsigned long long>(tDef));
    t = static_cast<qint64>(n);
}

// The plain on/off options, each stored as 0 or 1 under its key suffix, in stored order:
// the scope and match group after the phrase, and the group that closes the record.
struct _CFlagKey
{
    // Starts with the dot, since it is appended directly to the record's prefix: "Q" and
    // ".Match.Case" give "Q.Match.Case".
    const char* pszSuffix;
    // A pointer to member, so one table row serves both writing and reading and the two cannot
    // disagree on a key.
    bool _CQueryItem::*pFlag;
};

const _CFlagKey c_vScopeFlags[] = {
    {".Scope.Titles", &_CQueryItem::m_bScopeTitles},
    {".Scope.Notes", &_CQueryItem::m_bScopeNotes},
    {".Scope.Attachments", &_CQueryItem::m_bScopeAttachments},
    {".Match.PartialWords", &_CQueryItem::m_bMatchPartialWords},
    {".Match.RegExp", &_CQueryItem::m_bMatchRegExp},
    {".Match.Case", &_CQueryItem::m_bMatchCase},
};

// m_bRangeWithinResults has no row because it is not stored; reading a record therefore leaves
// that field of the target as it was.
const _CFlagKey c_vClosingFlags[] = {
    {".Range.AllDbs", &_CQueryItem::m_bRangeAllDbs},
    {".Range.CurBranch", &_CQueryItem::m_bRangeCurBranch},
    {".Tweak.DeepScan", &_CQueryItem::m_bTweakDeepScan},
    {".Tweak.MergeTitles", &_CQueryItem::m_bTweakMergeTitles},
};

template <size_t N>
void putFlags(_CKeyValEntries& x, const QString& p, const _CQueryItem& q, const _CFlagKey (&vKeys)[N])
{
    for (const _CFlagKey& k : vKeys)
        putFlag(x, p + QLatin1String(k.pszSuffix), q.*k.pFlag);
}

// q receives the values, while d supplies the same member as the default for a missing key.
template <size_t N>
void getFlags(const _CKeyValEntries& x, const QString& p, _CQueryItem& q, const _CQueryItem& d,
              const _CFlagKey (&vKeys)[N])
{
    for (const _CFlagKey& k : vKeys)
        iniGet(x, p + QLatin1String(k.pszSuffix), q.*k.pFlag, d.*k.pFlag);
}

} // namespace

void iniPut(_CKeyValEntries& x, const QString& p, const _CQueryItem& q)
{
    iniPut(x, p + QLatin1String(".ID"), static_cast<long long>(q.m_nID));
    putTime(x, p + QLatin1String(".Time"), q.m_tTime);
    iniPut(x, p + QLatin1String(".Name"), q.m_sName);
    iniPut(x, p + QLatin1String(".Icon"), static_cast<long long>(q.m_nIcon));
    iniPut(x, p + QLatin1String(".Find.Phrase"), q.findPhrase(false));
    putFlags(x, p, q, c_vScopeFlags);
    // The flag and the list go under the same key, flag first. With the filter off the labels
    // themselves are not written, so they do not survive saving.
    putFlag(x, p + QLatin1String(".Labels"), q.m_bLabels);
    if (q.m_bLabels) {
        iniPut(x, p + QLatin1String(".Labels"), q.m_vLabels);
        putFlag(x, p + QLatin1String(".Labels.InclSub"), q.m_bLabelsInclSub);
        iniPut(x, p + QLatin1String(".Labels.LogicOpr"), labelLogicText(q.m_nLabelsLogicOpr));
    }
    putFlag(x, p + QLatin1String(".LastModified"), q.m_bLastModified);
    if (q.m_bLastModified) {
        putTime(x, p + QLatin1String(".LastModified.Start"), q.m_tLastModifiedStart);
        putTime(x, p + QLatin1String(".LastModified.End"), q.m_tLastModifiedEnd);
    }
    putFlag(x, p + QLatin1String(".Calendar"), q.m_bCalendar);
    if (q.m_bCalendar) {
        putTime(x, p + QLatin1String(".Calendar.Start"), q.m_tCalendarStart);
        putTime(x, p + QLatin1String(".Calendar.End"), q.m_tCalendarEnd);
    }
    putFlags(x, p, q, c_vClosingFlags);
}

void iniGet(const _CKeyValEntries& x, const QString& p, _CQueryItem& q, const _CQueryItem& d)
{
    long long nNum = 0;
    iniGet(x, p + QLatin1String(".ID"), nNum, static_cast<long long>(d.m_nID));
    q.m_nID = nNum;
    getTime(x, p + QLatin1String(".Time"), q.m_tTime, d.m_tTime);
    iniGet(x, p + QLatin1String(".Name"), q.m_sName, d.m_sName);
    iniGet(x, p + QLatin1String(".Icon"), nNum, static_cast<long long>(d.m_nIcon));
    q.m_nIcon = nNum;

    QString sPhrase;
    iniGet(x, p + QLatin1String(".Find.Phrase"), sPhrase, d.findPhrase(false));
    // Policy -1 keeps the deep scan flag untouched until ".Tweak.DeepScan" is read at the end.
    q.findPhrase(sPhrase, -1, false); // as stored: the flags below say how to match it

    getFlags(x, p, q, d, c_vScopeFlags);

    iniGet(x, p + QLatin1String(".Labels"), q.m_bLabels, d.m_bLabels);
    // No default is passed here: d.m_vLabels is not consulted, unlike the other label fields of d.
    iniGet(x, p + QLatin1String(".Labels"), q.m_vLabels);
    // A list with labels turns the filter on even when the flag was read as 0. The reverse does
    // not hold: a flag of 1 with an empty list stays on, and its options are still read.
    if (!q.m_vLabels.isEmpty())
        q.m_bLabels = true;
    if (q.m_bLabels) {
        iniGet(x, p + QLatin1String(".Labels.InclSub"), q.m_bLabelsInclSub, d.m_bLabelsInclSub);
        QString sOpr;
        iniGet(x, p + QLatin1String(".Labels.LogicOpr"), sOpr, QString());
        q.m_nLabelsLogicOpr = labelLogicOf(sOpr, d.m_nLabelsLogicOpr);
    }

    iniGet(x, p + QLatin1String(".LastModified"), q.m_bLastModified, d.m_bLastModified);
    // Tests the flag just read, so it must be read first. When the key is missing, a default query
    // with the range on opens this block too, and missing bounds then come from d.
    if (q.m_bLastModified) {
        getTime(x, p + QLatin1String(".LastModified.Start"), q.m_tLastModifiedStart, d.m_tLastModifiedStart);
        getTime(x, p + QLatin1String(".LastModified.End"), q.m_tLastModifiedEnd, d.m_tLastModifiedEnd);
    }
    iniGet(x, p + QLatin1String(".Calendar"), q.m_bCalendar, d.m_bCalendar);
    if (q.m_bCalendar) {
        getTime(x, p + QLatin1String(".Calendar.Start"), q.m_tCalendarStart, d.m_tCalendarStart);
        getTime(x, p + QLatin1String(".Calendar.End"), q.m_tCalendarEnd, d.m_tCalendarEnd);
    }

    getFlags(x, p, q, d, c_vClosingFlags);
}

void iniPut(_CKeyValEntries& x, const QString& sKey, const QList<_CQueryItem>& vQueries)
{
    iniPut(x, iniListCountKey(sKey), static_cast<int>(vQueries.size()));
    for (int i = 0; i < vQueries.size(); ++i)
        iniPut(x, iniListItemKey(sKey, i), vQueries.at(i));
}

void iniGet(const _CKeyValEntries& x, const QString& sKey, QList<_CQueryItem>& vQueries, int nDeepScanPolicy)
{
    vQueries.clear();
    const int nCount = iniListCount(x, sKey);
    for (int i = 0; i < nCount; ++i) {
        // Made anew for each record: the record reader skips the bounds of a range that is off,
        // and a reused object would carry over those of the query before it.
        _CQueryItem xQuery(QString(), nDeepScanPolicy);
        const _CQueryItem xDef(QString(), nDeepScanPolicy);
        iniGet(x, iniListItemKey(sKey, i), xQuery, xDef);
        vQueries.append(xQuery);
    }
}
