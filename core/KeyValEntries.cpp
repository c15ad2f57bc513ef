// Parsing, serialising and the string lookup/store of key=value entries.
#include "core/KeyValEntries.h"

#include <algorithm>

namespace {

// Turns key=value text into a sorted map and back, and reads and writes single strings in that
// map. Values sit in the map in their stored form: iniPut escapes a value that would not survive a
// trimmed, single line, iniGet undoes this, and parsing and serialising carry the stored form
// along without decoding it. The marker returned here tells escaped values from plain ones, so
// writer and reader must share it.
const QString& escapeMarker()
{
    static const QString s_sMarker = QStringLiteral("\\:");
    return s_sMarker;
}

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

QString escapeValue(const QString& sVal)
{
    QString sOut = escapeMarker();
    sOut.reserve(sOut.size() + sVal.size() + 8);
    for (int i = 0; i < sVal.size(); ++i) {
        const QChar c = sVal.at(i);
        if (i + 1 == sVal.size() && c.isSpace() && c != QLatin1Char('\n'))
            // Reading trims the line: a value's last white space is written as a code so
            // that the blanks before it stay inside the line.
            sOut += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else if (c == QLatin1Char('\\'))
            sOut += QLatin1String("\\\\");
        else if (c == QLatin1Char('\r'))
            sOut += QLatin1String("\\r");
        else if (c == QLatin1Char('\n'))
            sOut += QLatin1String("\\n");
        else
            sOut += c;
    }
    return sOut;
}

// Undoes escapeValue(); an unknown sequence after a backslash is kept as it is.
QString unescapeValue(const QString& sStored)
{
    QString sOut;
    const int nLen = sStored.size();
    sOut.reserve(nLen);
    for (int i = escapeMarker().size(); i < nLen; ++i) {
        const QChar c = sStored.at(i);
        if (c == QLatin1Char('\\') && i + 1 < nLen) {
            const QChar n = sStored.at(i + 1);
            if (n == QLatin1Char('\\')) {
                sOut += QLatin1Char('\\');
                ++i;
                continue;
            }
            if (n == QLatin1Char('r')) {
                sOut += QLatin1Char('\r');
                ++i;
                continue;
            }
            if (n == QLatin1Char('n')) {
                sOut += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (n == QLatin1Char('u') && i + 5 < nLen) {
                const QString sHex = sStored.mid(i + 2, 4);
                bool bOk = std::all_of(sHex.begin(), sHex.end(), [](QChar h) {
                    return h.isDigit() ||
                           (h.toLower() >= QLatin1Char('a') && h.toLower() <= QLatin1Char('f'));
                });
                // The digits are checked one by one first because toUShort alone would also accept
                // blanks around a shorter number.
                const ushort nCode = bOk ? sHex.toUShort(&bOk, 16) : 0;
                if (bOk) {
                    sOut += QChar(nCode);
                    i += 5;
                    continue;
                }
            }
        }
        sOut += c;
    }
    return sOut;
}

} // namespace

_CKeyValEntries::_CKeyValEntries(const QString& sText, const QString& sLineSep) : m_sLineSep(sLineSep)
{
    if (!sText.isEmpty())
        unserialize(sText);
}

int _CKeyValEntries::unserialize(const QString& sText)
{
    int nLines = 0;
    const int nLen = sText.size();
    int iPos = 0;
    while (iPos < nLen) {
        while (iPos < nLen && isLineBreak(sText.at(iPos)))
            ++iPos;
        int iEnd = iPos;
        while (iEnd < nLen && !isLineBreak(sText.at(iEnd)))
            ++iEnd;
        if (iEnd > iPos) {
            const QString sLine = sText.mid(iPos, iEnd - iPos).trimmed();
            const int iEq = sLine.indexOf(QLatin1Char('='));
            // The line is already trimmed, so an "=" beyond position 0 also guarantees a key that
            // is not empty; "=x" and lines without "=" are skipped.
            if (iEq > 0) {
                const QString sKey = sLine.left(iEq).trimmed();
                ++nLines;
                // QMap::insert would overwrite, so this test is what keeps the first value,
                // including one held before the call.
                if (!m_mEntries.contains(sKey))
                    m_mEntries.insert(sKey, sLine.mid(iEq + 1));
            }
        }
        iPos = iEnd;
    }
    return nLines;
}

QString _CKeyValEntries::serialize() const
{
    const QString sSep = m_sLineSep.isEmpty() ? QStringLiteral("\n") : m_sLineSep;
    QString sText;
    for (auto it = m_mEntries.cbegin(); it != m_mEntries.cend(); ++it) {
        // Works as the test for the first entry because each entry adds at least its "=".
        if (!sText.isEmpty())
            sText += sSep;
        sText += it.key();
        sText += QLatin1Char('=');
        sText += it.value();
    }
    return sText;
}

bool iniGet(const _CKeyValEntries& xEntries, const QString& sKey, QString& sVal, const QString& sDef)
{
    sVal = sDef;
    const QString sK = sKey.trimmed();
    if (sK.isEmpty())
        return false;
    auto it = xEntries.m_mEntries.constFind(sK);
    if (it == xEntries.m_mEntries.cend())
        return false;
    // Only marked values are decoded, so a plain value such as "C:\new" keeps its backslash and
    // does not gain a line break.
    sVal = it.value().startsWith(escapeMarker()) ? unescapeValue(it.value()) : it.value();
    return true;
}

bool iniPut(_CKeyValEntries& xEntries, const QString& sKey, const QString& sVal)
{
    const QString sK = sKey.trimmed();
    if (sK.isEmpty())
        return false;
    QString sV = sVal;
    while (sV.endsWith(QLatin1Char('\r')))
        sV.chop(1);
    // White space at the end needs the escape because unserialize() trims the line; leading blanks
    // do not, as they stand behind the "=".
    const bool bEscape = sV.startsWith(escapeMarker()) || sV.contains(QLatin1Char('\r')) ||
                         sV.contains(QLatin1Char('\n')) || (!sV.isEmpty() && sV.back().isSpace());
    xEntries.m_mEntries.insert(sK, bEscape ? escapeValue(sV) : sV);
    return true;
}
