// Text forms of the typed iniGet/iniPut members; every one reads through the string
// iniGet and writes through the string iniPut.
#include "core/IniValues.h"

namespace {

// The stored text, or an empty string when the key is missing.
QString textOf(const _CKeyValEntries& xEntries, const QString& sKey)
{
    QString sVal;
    // The empty default makes a missing key and a key with an empty value look the same to the
    // callers.
    iniGet(xEntries, sKey, sVal, QString());
    return sVal;
}

// Converts a present, non-empty value with conv(text, &ok); a failed conversion gives
// the type's zero (the conversion functions return 0 on failure).
template <typename T, typename Conv>
void getNumber(const _CKeyValEntries& xEntries, const QString& sKey, T& nVal, T nDef, Conv conv)
{
    // Set first, so a missing or empty value leaves the default. Malformed or out-of-range text
    // does not fall back to it: with a default of 5, "12x" or "3000000000" read as an int gives 0.
    nVal = nDef;
    const QString sText = textOf(xEntries, sKey);
    if (!sText.isEmpty()) {
        bool bOk = false;
        nVal = static_cast<T>(conv(sText, &bOk));
        // The explicit zero matters for doubles: "1e999" fails with infinity, not 0, as its
        // result.
        if (!bOk)
            nVal = T();
    }
}

// Returns exactly nParts numbers, so callers may index them unchecked. Missing or malformed parts
// become 0 and surplus ones are ignored: "10,,30" with four parts gives 10, 0, 30, 0.
QList<int> intParts(const QString& sText, int nParts)
{
    // Empty parts are kept so that later numbers hold their positions; otherwise the 30 of
    // "10,,30" would move to second place.
    const QStringList vParts = sText.split(QLatin1Char(','), Qt::KeepEmptyParts);
    QList<int> vNums;
    for (int i = 0; i < nParts; ++i)
        vNums.append(i < vParts.size() ? vParts.at(i).toInt(nullptr, 10) : 0);
    return vNums;
}

} // namespace

void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, int& nVal, int nDef)
{
    // The fixed base 10 reads "010" as 10; "0x10" fails and gives 0.
    getNumber(xEntries, sKey, nVal, nDef, [](const QString& s, bool* pOk) { return s.toInt(pOk, 10); });
}

void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, long& nVal, long nDef)
{
    // The range is that of the platform's long, so text that fits a 64-bit long gives 0 where long
    // has 32 bits.
    getNumber(xEntries, sKey, nVal, nDef, [](const QString& s, bool* pOk) { return s.toLong(pOk, 10); });
}

void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, long long& nVal, long long nDef)
{
    getNumber(xEntries, sKey, nVal, nDef, [](const QString& s, bool* pOk) { return s.toLongLong(pOk, 10); });
}

void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, unsigned long& nVal, unsigned long nDef)
{
    getNumber(xEntries, sKey, nVal, nDef, [](const QString& s, bool* pOk) { return s.toULong(pOk, 10); });
}

void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, unsigned long long& nVal,
            unsigned long long nDef)
{
    getNumber(xEntries, sKey, nVal, nDef, [](const QString& s, bool* pOk) { return s.toULongLong(pOk, 10); });
}

void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, bool& bVal, bool bDef)
{
    // Read as an int, so "2" or "-1" is true, while a word such as "true" fails to convert and
    // gives false even when bDef is true.
    int nVal = 0;
    iniGet(xEntries, sKey, nVal, bDef ? 1 : 0);
    bVal = nVal != 0;
}

void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, double& dVal, double dDef)
{
    getNumber(xEntries, sKey, dVal, dDef, [](const QString& s, bool* pOk) { return s.toDouble(pOk); });
}

void iniPut(_CKeyValEntries& xEntries, const QString& sKey, int nVal)
{
    iniPut(xEntries, sKey, QString::number(nVal));
}

void iniPut(_CKeyValEntries& xEntries, const QString& sKey, long nVal)
{
    iniPut(xEntries, sKey, QString::number(nVal));
}

void iniPut(_CKeyValEntries& xEntries, const QString& sKey, long long nVal)
{
    iniPut(xEntries, sKey, QString::number(nVal));
}

void iniPut(_CKeyValEntries& xEntries, const QString& sKey, unsigned long nVal)
{
    iniPut(xEntries, sKey, QString::number(nVal));
}

void iniPut(_CKeyValEntries& xEntries, const QString& sKey, unsigned long long nVal)
{
    iniPut(xEntries, sKey, QString::number(nVal));
}

QString iniListCountKey(const QString& sKey)
{
    return QStringLiteral("%1.Count").arg(sKey);
}

int iniListCount(const _CKeyValEntries& xEntries, const QString& sKey)
{
    // A damaged count (say 2000000000) must not make loading hang or run out of memory.
    // A list cannot hold more stored items than the entries hold; the small allowance
    // keeps a hand-edited list with a few missing items (read as empty) as long as its
    // count says.
    constexpr int c_nMissingAllowance = 256;
    // A missing count stays -1, which tells an absent list from a stored empty one (0). Both run
    // the reading loops zero times.
    int nCount = -1;
    iniGet(xEntries, iniListCountKey(sKey), nCount, -1);
    // Only the upper end is limited: with 10 entries, a count of 2000000000 becomes 266. A
    // negative count passes through, so callers must not use the result as a size unchecked.
    return qMin(nCount, xEntries.count() + c_nMissingAllowance);
}

QString iniListItemKey(const QString& sKey, int iIndex)
{
    // Indexes start at 0: key "Recent" gives "Recent.Item[0]" for the first item. Reading and
    // writing share this function and iniListCountKey, so the two sides cannot drift apart.
    return QStringLiteral("%1.Item[%2]").arg(sKey).arg(iIndex);
}

void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, QStringList& vVal)
{
    // There is no default here: previous contents are dropped and a missing list reads as empty. A
    // missing item inside the count is appended as an empty string, so later items keep their
    // indexes.
    vVal.clear();
    const int nCount = iniListCount(xEntries, sKey);
    for (int i = 0; i < nCount; ++i)
        vVal.append(textOf(xEntries, iniListItemKey(sKey, i)));
}

void iniPut(_CKeyValEntries& xEntries, const QString& sKey, const QStringList& vVal)
{
    // Written for an empty list too, as 0. Reading goes by this count alone, not by which item
    // keys exist.
    iniPut(xEntries, iniListCountKey(sKey), static_cast<int>(vVal.size()));
    for (int i = 0; i < vVal.size(); ++i)
        iniPut(xEntries, iniListItemKey(sKey, i), vVal.at(i));
}

// Only full transparency survives as text. Red with alpha 128 becomes "#ff0000" and reads back
// opaque; a colour with alpha 0 loses its red, green and blue.
QString iniColorText(const QColor& xColor)
{
    if (!xColor.isValid())
        return QString();
    if (xColor.alpha() == 0)
        return QStringLiteral("transparent");
    return xColor.name(QColor::HexRgb).toLower();
}

void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, QColor& xVal, const QColor& xDef)
{
    QString sText;
    // The default takes the same route through text as a stored value, so a partly transparent
    // xDef comes back opaque and an invalid one comes back invalid.
    iniGet(xEntries, sKey, sText, iniColorText(xDef));
    sText = sText.trimmed().toLower();
    if (sText.isEmpty())
        xVal = QColor();
    else if (sText == QLatin1String("transparent"))
        xVal = QColor(0, 0, 0, 0);
    else
        xVal = QColor(sText);
}

void iniPut(_CKeyValEntries& xEntries, const QString& sKey, const QColor& xVal)
{
    // An invalid colour writes nothing and leaves the entries as they were.
    if (xVal.isValid())
        iniPut(xEntries, sKey, iniColorText(xVal));
}

void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, QByteArray& xVal, const QByteArray& xDef)
{
    // An empty array is written as empty text, which counts as missing here, so it reads back as
    // xDef.
    xVal = xDef;
    const QString sText = textOf(xEntries, sKey);
    if (!sText.isEmpty())
        xVal = QByteArray::fromBase64(sText.toLatin1());
}

void iniPut(_CKeyValEntries& xEntries, const QString& sKey, const QByteArray& xVal)
{
    // Base64 is pure ASCII, so the Latin-1 conversions lose nothing: the bytes 1, 2 are stored as
    // "AQI=".
    iniPut(xEntries, sKey, QString::fromLatin1(xVal.toBase64()));
}

void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, QPoint& xVal, const QPoint& xDef)
{
    xVal = xDef;
    const QString sText = textOf(xEntries, sKey);
    if (!sText.isEmpty()) {
        // The default applies only to the whole value, never to one coordinate: "40" gives (40,
        // 0), whatever xDef holds.
        const QList<int> v = intParts(sText, 2);
        xVal = QPoint(v.at(0), v.at(1));
    }
}

void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, QSize& xVal, const QSize& xDef)
{
    xVal = xDef;
    const QString sText = textOf(xEntries, sKey);
    if (!sText.isEmpty()) {
        const QList<int> v = intParts(sText, 2);
        xVal = QSize(v.at(0), v.at(1));
    }
}

void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, QRect& xVal, const QRect& xDef)
{
    xVal = xDef;
    const QString sText = textOf(xEntries, sKey);
    if (!sText.isEmpty()) {
        const QList<int> v = intParts(sText, 4);
        // The last two numbers are width and height, not the right and bottom edges, matching
        // iniPut: "10,20,300,200" has right() 309.
        xVal = QRect(v.at(0), v.at(1), v.at(2), v.at(3));
    }
}

void iniPut(_CKeyValEntries& xEntries, const QString& sKey, const QPoint& xVal)
{
    iniPut(xEntries, sKey, QStringLiteral("%1,%2").arg(xVal.x()).arg(xVal.y()));
}

void iniPut(_CKeyValEntries& xEntries, const QString& sKey, const QSize& xVal)
{
    iniPut(xEntries, sKey, QStringLiteral("%1,%2").arg(xVal.width()).arg(xVal.height()));
}

void iniPut(_CKeyValEntries& xEntries, const QString& sKey, const QRect& xVal)
{
    iniPut(
        xEntries, sKey,
        QStringLiteral("%1,%2,%3,%4").arg(xVal.left()).arg(xVal.top()).arg(xVal.width()).arg(xVal.height()));
}

void iniGet(const _CKeyValEntries& xEntries, const QString& sKey, QMap<QString, QString>& mVal)
{
    mVal.clear();
    const int nCount = iniListCount(xEntries, sKey);
    for (int i = 0; i < nCount; ++i) {
        const QString sItem = textOf(xEntries, iniListItemKey(sKey, i));
        const int iEq = sItem.indexOf(QLatin1Char('='));
        // Skips items without "=" or without a name, including the missing ones that iniListCount
        // allows for. The first "=" splits, so "a=b=c" gives "a" the value "b=c"; a name holding
        // "=" would not survive a round trip.
        if (iEq <= 0)
            continue;
        const QString sName = sItem.left(iEq);
        const QString sValue = sItem.mid(iEq + 1);
        // Names with an empty value are dropped on reading although iniPut writes and counts them,
        // so a map can come back smaller.
        if (sValue.isEmpty())
            continue;
        mVal.insert(sName, sValue); // a later item with the same name replaces the earlier one
    }
}

void iniPut(_CKeyValEntries& xEntries, const QString& sKey, const QMap<QString, QString>& mVal)
{
    iniPut(xEntries, iniListCountKey(sKey), static_cast<int>(mVal.size()));
    int i = 0;
    // Items are numbered in key order. The two-argument arg() fills both places in one pass, so a
    // "%2" inside a name is kept as text.
    for (auto it = mVal.cbegin(); it != mVal.cend(); ++it, ++i)
        iniPut(xEntries, iniListItemKey(sKey, i), QStringLiteral("%1=%2").arg(it.key(), it.value()));
}
