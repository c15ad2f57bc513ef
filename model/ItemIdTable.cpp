// The id/path table: lookups, numbering, re-rooting and the two file readers.
#include "model/ItemIdTable.h"

#include "core/LocalFile.h"

#include <QDebug>

namespace {
// True for a path normalizeQsfPath returns unchanged: no backslash, no "//", no whole "."
// segment, and a trailing "/" (every path the table writes is so).
bool isNormalQsfPath(const QString& sPath)
{
    const int n = sPath.size();
    if (n == 0 || sPath.at(n - 1) != QLatin1Char('/'))
        return false;
    const QChar* p = sPath.constData();
    for (int i = 0; i < n; ++i) {
        if (p[i] == QLatin1Char('\\'))
            return false;
        if (p[i] == QLatin1Char('/') && i + 1 < n && p[i + 1] == QLatin1Char('/'))
            return false;
        // A "." segment: at the start or after a "/", followed by "/".
        if (p[i] == QLatin1Char('.') && (i == 0 || p[i - 1] == QLatin1Char('/')) && i + 1 < n &&
            p[i + 1] == QLatin1Char('/'))
            return false;
    }
    return true;
}
} // namespace

QString _CItemIdTable::normalizeQsfPath(const QString& sPath)
{
    if (isNormalQsfPath(sPath))
        return sPath;
    QString s = sPath;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only whole "." segments go: "a/./b" and a leading "./"; "x./b" keeps its dot.
    while (s.contains(QLatin1String("/./")))
        s.replace(QLatin1String("/./"), QLatin1String("/"));
    if (s.startsWith(QLatin1String("./")))
        s.remove(0, 1);
    while (s.contains(QLatin1String("//")))
        s.replace(QLatin1String("//"), QLatin1String("/"));
    if (s.endsWith(QLatin1String("/.")))
        s.chop(1);
    if (!s.isEmpty() && !s.endsWith(QLatin1Char('/')))
        s += QLatin1Char('/');
    return s;
}

QString _CItemIdTable::keyOf(const QString& sPath) const
{
    if (m_nKind != ItemIds)
        return cleanTableField(sPath);
    // Paths asked for one after another mostly continue the one before (an item, then its
    // children): when that one was a key as given, only the rest of the path is checked.
    // Whether a text is clean and normalised is a matter of the text alone.
    const int nKnown = m_sLastKey.size();
    if (nKnown > 0 && sPath.size() > nKnown && sPath.startsWith(m_sLastKey)) {
        const QString sRest = sPath.mid(nKnown);
        // The rest begins a segment: "/" there would make "//", and "./" a "." segment.
        if (!sRest.startsWith(QLatin1Char('/')) && !sRest.startsWith(QLatin1String("./")) &&
            cleanTableField(sRest) == sRest && normalizeQsfPath(sRest) == sRest) {
            m_sLastKey = sPath;
            return sPath;
        }
    }
    const QString sKey = normalizeQsfPath(cleanTableField(sPath));
    if (sKey == sPath)
        m_sLastKey = sPath;
    return sKey;
}

qint64 _CItemIdTable::idOfQsfPath(const QString& sPath) const
{
    if (sPath.isEmpty())
        return -1;
    // One row's display asks for its item's id several times in a row; the path is cleaned,
    // normalised and hashed (as long as the item is deep) only once for them.
    if (sPath == m_sLastAsked)
        return m_nLastAnswer;
    m_nLastAnswer = m_mPathToId.value(keyOf(sPath), -1);
    m_sLastAsked = sPath;
    return m_nLastAnswer;
}

QMap<qint64, QString>::const_iterator _CItemIdTable::findIdFrom(QMap<qint64, QString>::const_iterator it,
                                                                qint64 nId) const
{
    const auto itEnd = m_mIdToPath.cend();
    if (it != itEnd && it.key() <= nId) {
        for (int k = 0; k < 4 && it != itEnd && it.key() < nId; ++k)
            ++it;
        if (it != itEnd && it.key() == nId)
            return it;
    }
    return m_mIdToPath.constFind(nId);
}

bool _CItemIdTable::setPair(qint64 nId, const QString& sPath)
{
    const QString sKey = keyOf(sPath);
    if (nId < 0 || sKey.isEmpty())
        return false;
    remove(nId);
    forgetLastAsked();
    const qint64 nOld = m_mPathToId.value(sKey, -1);
    if (nOld >= 0)
        remove(nOld);
    m_mIdToPath.insert(nId, sKey);
    m_mPathToId.insert(sKey, nId);
    return true;
}

bool _CItemIdTable::remove(qint64 nId)
{
    auto it = m_mIdToPath.find(nId);
    if (it == m_mIdToPath.end())
        return false;
    forgetLastAsked();
    m_mPathToId.remove(it.value());
    m_mIdToPath.erase(it);
    return true;
}

void _CItemIdTable::clear()
{
    forgetLastAsked();
    m_mIdToPath.clear();
    m_mPathToId.clear();
}

qint64 _CItemIdTable::nextFreeId() const
{
    qint64 n = m_mIdToPath.size();
    while (m_mIdToPath.contains(n))
        ++n;
    return n;
}

qint64 _CItemIdTable::ensureIdOfQsfPath(const QString& sPath)
{
    const QString sKey = keyOf(sPath);
    if (sKey.isEmpty())
        return -1;
    const qint64 nId = m_mPathToId.value(sKey, -1);
    if (nId >= 0)
        return nId;
    const qint64 nNew = nextFreeId();
    forgetLastAsked();
    m_mIdToPath.insert(nNew, sKey);
    m_mPathToId.insert(sKey, nNew);
    setModified();
    return nNew;
}

qint64 _CItemIdTable::changePath(const QString& sOldPath, const QString& sNewPath)
{
    const qint64 nId = idOfQsfPath(sOldPath);
    if (nId < 0 || keyOf(sNewPath).isEmpty())
        return -1;
    remove(nId);
    setPair(nId, sNewPath);
    setModified();
    return nId;
}

int _CItemIdTable::changeRoot(const QString& sOldFolder, const QString& sNewFolder)
{
    if (sOldFolder.isEmpty() || _CLocalFile::isEquivalent(sOldFolder, sNewFolder))
        return 0;
    // A path inside the folder holds the folder's components, joined by "/", as text: a
    // cheap test that spares the component-wise comparison for almost every id.
    QString sInner = _CLocalFile::qualifyFilePath(sOldFolder, QLatin1Char('/'));
    while (sInner.startsWith(QLatin1Char('/')))
        sInner.remove(0, 1);
    while (sInner.endsWith(QLatin1Char('/')))
        sInner.chop(1);
    QVector<qint64> vIds;
    for (auto it = m_mIdToPath.cbegin(); it != m_mIdToPath.cend(); ++it)
        if (it.value().contains(sInner) && _CLocalFile::contains(sOldFolder, it.value()))
            vIds.append(it.key());
    for (qint64 nId : vIds) {
        if (sNewFolder.isEmpty()) {
            remove(nId);
        } else {
            const QString sOld = _CLocalFile::ensureTrailingSlash(pathOf(nId));
            const QString sNew = _CLocalFile::changeRoot(sOld, _CLocalFile::ensureTrailingSlash(sOldFolder),
                                                         _CLocalFile::ensureTrailingSlash(sNewFolder));
            if (!sNew.isEmpty())
                changePath(sOld, sNew);
        }
    }
    if (!vIds.isEmpty())
        setModified();
    return vIds.size();
}

QString _CItemIdTable::serialize() const
{
    QStringList v;
    for (auto it = m_mIdToPath.cbegin(); it != m_mIdToPath.cend(); ++it)
        v << QString::number(it.key()) + QLatin1Char('\t') + it.value();
    return v.join(QLatin1String("\r\n"));
}

void _CItemIdTable::unserialize(const QString& sText)
{
    _CReadPos xAt;
    (void)unserializePart(sText, xAt, -1);
}

bool _CItemIdTable::unserializePart(const QString& sText, _CReadPos& xAt, int nLines)
{
    // The table has a line per item: one pass over the text finds each line's end and tabs
    // and sees whether its path is normalised already; the id is read by hand when it is
    // plain digits. The lines come in ascending id order as the table writes them, so an id
    // above the last one is new, and goes in at the map's end.
    const QChar* p = sText.constData();
    const int n = sText.size();
    if (xAt.iPos == 0 && xAt.nLines == 0)
        m_mPathToId.reserve(m_mPathToId.size() + n / 32);
    qint64 nLastId = m_mIdToPath.isEmpty() ? -1 : m_mIdToPath.lastKey();
    forgetLastAsked();
    // The last path read that was kept as written (no tab in it, ending with "/"): a line
    // whose path goes on from it (a child after its parent) has only the rest scanned.
    int& iPrevPath = xAt.iPrevPath;
    int& nPrevPath = xAt.nPrevPath;
    int& i = xAt.iPos;
    for (int nRead = 0; i < n && (nLines < 0 || nRead < nLines); ++nRead, ++xAt.nLines) {
        while (i < n && (p[i] == QLatin1Char('\r') || p[i] == QLatin1Char('\n')))
            ++i;
        const int iLine = i;
        int nTab = -1;
        bool bThird = false; // a third field means a path that broke the format
        bool bDigits = true; // the id field is digits only
        // The path as the table writes it (no backslash, no "//", no whole "." segment):
        // kept as it is when it ends with "/", else normalised.
        bool bNormal = true;
        // The id, up to the first tab.
        for (; i < n; ++i) {
            const ushort c = p[i].unicode();
            if (c == '\t' || c == '\r' || c == '\n')
                break;
            bDigits = bDigits && c >= '0' && c <= '9';
        }
        if (i < n && p[i] == QLatin1Char('\t'))
            nTab = i++;
        if (nTab >= 0 && iPrevPath >= 0 && n - i > nPrevPath &&
            QStringView(p + i, nPrevPath) == QStringView(p + iPrevPath, nPrevPath))
            i += nPrevPath; // the checks below look back across this point as before
        // The path: letters and digits (above '/', the backslash aside) pass at once.
        for (; nTab >= 0 && i < n; ++i) {
            const ushort c = p[i].unicode();
            if (c > '/' && c != '\\')
                continue;
            if (c == '\r' || c == '\n')
                break;
            if (c == '\t')
                bThird = true;
            else if (c == '\\' ||
                     (c == '/' && i - 1 > nTab &&
                      (p[i - 1] == QLatin1Char('/') ||
                       (p[i - 1] == QLatin1Char('.') && (i - 2 == nTab || p[i - 2] == QLatin1Char('/'))))))
                bNormal = false;
        }
        const int nEnd = i;
        if (nEnd == iLine)
            break;
        if (nTab < 0)
            continue; // one field only
        bool bOk = false;
        qint64 nId = 0;
        const int nIdLen = nTab - iLine;
        if (bDigits && nIdLen > 0 && nIdLen <= 9) { // below 2^31 always
            for (int k = iLine; k < nTab; ++k)
                nId = nId * 10 + (p[k].unicode() - '0');
            bOk = true;
        } else {
            nId = sText.midRef(iLine, nIdLen).toInt(&bOk);
        }
        const int nPathLen = nEnd - nTab - 1;
        if (!bOk || nId < 0 || nPathLen == 0 || bThird) {
            qWarning() << "Invalid path-ref:" << sText.mid(iLine, nEnd - iLine);
            continue;
        }
        const QString sPath = sText.mid(nTab + 1, nPathLen);
        if (bNormal && p[nEnd - 1] == QLatin1Char('/')) {
            iPrevPath = nTab + 1;
            nPrevPath = nPathLen;
        }
        // The field holds no TAB, CR or LF.
        const QString sKey = bNormal && p[nEnd - 1] == QLatin1Char('/') ? sPath : normalizeQsfPath(sPath);
        const bool bAfterLast = nId > nLastId;
        if (!bAfterLast && hasId(nId)) {
            qWarning() << "Duplicate entry detected;" << nId << ":" << sPath;
            continue;
        }
        if (sKey.isEmpty())
            continue;
        // One look-up: an entry made here is new, one found was there already.
        const int nBefore = m_mPathToId.size();
        qint64& nPathId = m_mPathToId[sKey];
        if (m_mPathToId.size() == nBefore) {
            qWarning() << "Duplicate entry detected;" << nId << ":" << sPath;
            continue;
        }
        nPathId = nId;
        if (bAfterLast) {
            m_mIdToPath.insert(m_mIdToPath.cend(), nId, sKey);
            nLastId = nId;
        } else {
            m_mIdToPath.insert(nId, sKey);
        }
    }
    // Past the last line only line ends may be left.
    while (i < n && (p[i] == QLatin1Char('\r') || p[i] == QLatin1Char('\n')))
        ++i;
    return i >= n;
}

void _CItemIdTable::unserializeDbRefs(const QString& sText)
{
    const QStringList vLines = sText.split(QLatin1String("\r\n"));
    for (const QString& sLine : vLines) {
        const QStringList v = sLine.split(QLatin1Char('\t'));
        if (v.size() < 2)
            continue;
        bool bOk = false;
        const qint64 nId = v[0].toInt(&bOk);
        if (!bOk || nId < 0 || v[1].isEmpty() || v.size() > 2 || v[1].contains(QLatin1Char('\r')) ||
            v[1].contains(QLatin1Char('\n'))) {
            qWarning() << "Invalid db-ref: " << sLine;
            continue;
        }
        if (hasId(nId) || hasPath(v[1])) {
            qWarning() << "Duplicate entry detected; " << nId << ":" << v[1];
            continue;
        }
        setPair(nId, v[1]);
    }
}

void _CItemIdTable::readLinkEntryText(const QString& sText)
{
    if (m_nKind == ItemIds)
        unserialize(sText);
    else
        unserializeDbRefs(sText);
}
