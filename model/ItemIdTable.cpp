// The id/path table: lookups, numbering, re-rooting and the two file readers.
#include "model/ItemIdTable.h"

#include "core/LocalFile.h"
#include "core/TextOrder.h"
#include "model/DbLayout.h"

#include <QDebug>
#include <QSet>

#include <algorithm>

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
    m_nLastAnswer = findId(keyOf(sPath));
    m_sLastAsked = sPath;
    return m_nLastAnswer;
}

QMap<qint64, QString> _CItemIdTable::idToPath() const
{
    QMap<qint64, QString> m;
    for (const _CEntry& x : m_vEntries)
        m.insert(m.cend(), x.nId, x.sPath);
    return m;
}

size_t _CItemIdTable::lowerPlaceOf(qint64 nId) const
{
    return size_t(std::lower_bound(m_vEntries.cbegin(), m_vEntries.cend(), nId,
                                   [](const _CEntry& x, qint64 n) { return x.nId < n; }) -
                  m_vEntries.cbegin());
}

int _CItemIdTable::placeOf(qint64 nId, int iNear) const
{
    const size_t n = m_vEntries.size();
    size_t iLow = 0, iHigh = n;
    if (iNear >= 0 && size_t(iNear) < n && m_vEntries[size_t(iNear)].nId <= nId) {
        // From iNear on: the few next entries, then steps of 8, 16, ... until one lies
        // past the id, and the last step searched by halves.
        size_t i = size_t(iNear);
        for (size_t k = 0; k < 4 && i < n && m_vEntries[i].nId < nId; ++k)
            ++i;
        if (i < n && m_vEntries[i].nId >= nId)
            return m_vEntries[i].nId == nId ? int(i) : -1;
        size_t nStep = 8;
        iLow = i;
        while (iLow + nStep < n && m_vEntries[iLow + nStep].nId < nId) {
            iLow += nStep;
            nStep *= 2;
        }
        iHigh = std::min(n, iLow + nStep + 1);
    }
    const auto it = std::lower_bound(m_vEntries.cbegin() + std::ptrdiff_t(iLow),
                                     m_vEntries.cbegin() + std::ptrdiff_t(iHigh), nId,
                                     [](const _CEntry& x, qint64 k) { return x.nId < k; });
    return it != m_vEntries.cend() && it->nId == nId ? int(it - m_vEntries.cbegin()) : -1;
}

QString _CItemIdTable::pathOf(qint64 nId) const
{
    const int i = placeOf(nId);
    return i >= 0 ? m_vEntries[size_t(i)].sPath : QString();
}

_CItemIdTable::_CEntry _CItemIdTable::makeEntry(qint64 nId, const QString& sKey) const
{
    // A path new to the entry is unranked until the table ranks its paths again. A path in
    // the recycle bin holds a "~" (".~." and a number): one without is looked at no further.
    return _CEntry{nId, sKey, kUnranked,
                   m_nKind == ItemIds && sKey.contains(QLatin1Char('~')) && isInRecycleBin(sKey)};
}

void _CItemIdTable::rankPaths()
{
    // By pointers: each path is read once, for its copy, a few entries after it was asked
    // for ahead.
    std::vector<const QString*> v;
    v.reserve(m_vEntries.size());
    for (const _CEntry& x : m_vEntries)
        v.push_back(&x.sPath);
    const std::vector<int> vOrder = orderOfTexts(v);
    for (size_t i = 0; i < vOrder.size(); ++i)
        m_vEntries[size_t(vOrder[i])].nRank = quint32(i);
    m_nRankSpan = quint32(vOrder.size());
    layOutPaths(vOrder);
}

void _CItemIdTable::layOutPaths(const std::vector<int>& vOrder)
{
    // A search makes its rows in the order of their paths, each row sharing its item's path:
    // with the texts one after the other in that order, it reads them front to back. As the
    // lines were read (a part at a time, between other work) each text took whatever room
    // the heap had, a page of its own for most of them in a large table. The entries hold
    // the only texts (the look-up by path holds ids), so each old text goes with its copy.
    for (int i : vOrder) {
        QString& s = m_vEntries[size_t(i)].sPath;
        s = QString(s.constData(), s.size());
    }
}

void _CItemIdTable::insertEntry(qint64 nId, const QString& sKey)
{
    // New ids mostly come after every other one.
    if (m_vEntries.empty() || m_vEntries.back().nId < nId)
        m_vEntries.push_back(makeEntry(nId, sKey));
    else
        m_vEntries.insert(m_vEntries.cbegin() + std::ptrdiff_t(lowerPlaceOf(nId)), makeEntry(nId, sKey));
    addId(nId, hashOf(sKey));
}

const QString* _CItemIdTable::heldPathOf(qint64 nId) const
{
    // Ids are mostly dense from 0: an id is first looked for at its own place.
    const size_t n = m_vEntries.size();
    if (nId >= 0 && size_t(nId) < n && m_vEntries[size_t(nId)].nId == nId)
        return &m_vEntries[size_t(nId)].sPath;
    const int i = placeOf(nId, nId >= 0 && size_t(nId) < n ? int(nId) : -1);
    return i >= 0 ? &m_vEntries[size_t(i)].sPath : nullptr;
}

qint64 _CItemIdTable::findId(QStringView sKey) const
{
    if (m_vSlotIds.empty() || sKey.isEmpty())
        return -1;
    const uint h = hashOf(sKey);
    const size_t nMask = m_vSlotIds.size() - 1;
    for (size_t k = h & nMask;; k = (k + 1) & nMask) {
        const qint64 nId = m_vSlotIds[k];
        if (nId == kNoSlotId)
            return -1;
        if (nId >= 0 && m_vSlotHashes[k] == h) {
            const QString* pPath = heldPathOf(nId);
            if (pPath && *pPath == sKey)
                return nId;
        }
    }
}

void _CItemIdTable::reserveIds(size_t nIds)
{
    // At most seven slots in ten taken, ids and gone ones together; gone ones are left out
    // when the slots are laid out again.
    size_t nSlots = 16;
    while (nSlots * 7 < (nIds + 1) * 10)
        nSlots *= 2;
    if (nSlots <= m_vSlotIds.size() && (m_nSlotsTaken + 1) * 10 <= m_vSlotIds.size() * 7)
        return;
    nSlots = std::max(nSlots, m_vSlotIds.size());
    std::vector<qint64> vIds(nSlots, kNoSlotId);
    std::vector<uint> vHashes(nSlots, 0);
    const size_t nMask = nSlots - 1;
    size_t nTaken = 0;
    for (size_t i = 0; i < m_vSlotIds.size(); ++i) {
        if (m_vSlotIds[i] < 0)
            continue;
        size_t k = m_vSlotHashes[i] & nMask;
        while (vIds[k] != kNoSlotId)
            k = (k + 1) & nMask;
        vIds[k] = m_vSlotIds[i];
        vHashes[k] = m_vSlotHashes[i];
        ++nTaken;
    }
    m_vSlotIds.swap(vIds);
    m_vSlotHashes.swap(vHashes);
    m_nSlotsTaken = nTaken;
}

void _CItemIdTable::addId(qint64 nId, uint h)
{
    if ((m_nSlotsTaken + 1) * 10 > m_vSlotIds.size() * 7)
        reserveIds(m_nSlotsTaken + 1);
    const size_t nMask = m_vSlotIds.size() - 1;
    size_t k = h & nMask;
    while (m_vSlotIds[k] >= 0)
        k = (k + 1) & nMask;
    if (m_vSlotIds[k] == kNoSlotId)
        ++m_nSlotsTaken;
    m_vSlotIds[k] = nId;
    m_vSlotHashes[k] = h;
}

void _CItemIdTable::dropId(qint64 nId, const QString& sPath)
{
    if (m_vSlotIds.empty())
        return;
    const uint h = hashOf(sPath);
    const size_t nMask = m_vSlotIds.size() - 1;
    for (size_t k = h & nMask; m_vSlotIds[k] != kNoSlotId; k = (k + 1) & nMask) {
        if (m_vSlotIds[k] == nId) {
            m_vSlotIds[k] = kGoneSlotId;
            return;
        }
    }
}

bool _CItemIdTable::setPair(qint64 nId, const QString& sPath)
{
    const QString sKey = keyOf(sPath);
    if (nId < 0 || sKey.isEmpty())
        return false;
    forgetLastAsked();
    const qint64 nOld = findId(sKey);
    if (nOld == nId)
        return true;
    if (nOld >= 0)
        remove(nOld);
    const int i = placeOf(nId);
    if (i >= 0) {
        // The id keeps its place with the new path.
        _CEntry& x = m_vEntries[size_t(i)];
        dropId(nId, x.sPath);
        x = makeEntry(nId, sKey);
        addId(nId, hashOf(sKey));
    } else {
        insertEntry(nId, sKey);
    }
    return true;
}

bool _CItemIdTable::remove(qint64 nId)
{
    const int i = placeOf(nId);
    if (i < 0)
        return false;
    forgetLastAsked();
    dropId(nId, m_vEntries[size_t(i)].sPath);
    m_vEntries.erase(m_vEntries.cbegin() + i);
    return true;
}

void _CItemIdTable::clear()
{
    forgetLastAsked();
    m_vEntries.clear();
    m_vEntries.shrink_to_fit();
    m_vSlotIds.clear();
    m_vSlotIds.shrink_to_fit();
    m_vSlotHashes.clear();
    m_vSlotHashes.shrink_to_fit();
    m_nSlotsTaken = 0;
    m_nRankSpan = 0;
}

qint64 _CItemIdTable::nextFreeId() const
{
    // The ids from the count on, in their order, up to the first one missing.
    qint64 n = count();
    for (size_t i = lowerPlaceOf(n); i < m_vEntries.size() && m_vEntries[i].nId == n; ++i)
        ++n;
    return n;
}

qint64 _CItemIdTable::ensureIdOfQsfPath(const QString& sPath)
{
    const QString sKey = keyOf(sPath);
    if (sKey.isEmpty())
        return -1;
    const qint64 nId = findId(sKey);
    if (nId >= 0)
        return nId;
    const qint64 nNew = nextFreeId();
    forgetLastAsked();
    insertEntry(nNew, sKey);
    setModified();
    return nNew;
}

qint64 _CItemIdTable::changePath(const QString& sOldPath, const QString& sNewPath)
{
    const qint64 nId = idOfQsfPath(sOldPath);
    if (nId < 0 || keyOf(sNewPath).isEmpty())
        return -1;
    setPair(nId, sNewPath);
    setModified();
    return nId;
}

_CItemIdTable::_CInside::_CInside(const QString& sFolder) : m_sFolder(sFolder)
{
    // A path inside the folder holds the folder's components, joined by "/", as text: a
    // cheap test that spares the component-wise comparison for almost every id.
    m_sInner = _CLocalFile::qualifyFilePath(sFolder, QLatin1Char('/'));
    while (m_sInner.startsWith(QLatin1Char('/')))
        m_sInner.remove(0, 1);
    while (m_sInner.endsWith(QLatin1Char('/')))
        m_sInner.chop(1);
}

bool _CItemIdTable::_CInside::operator()(const _CEntry& x) const
{
    return x.sPath.contains(m_sInner) && _CLocalFile::contains(m_sFolder, x.sPath);
}

QVector<qint64> _CItemIdTable::idsAtOrBelow(const QString& sFolder) const
{
    QVector<qint64> vIds;
    if (sFolder.isEmpty())
        return vIds;
    const _CInside fnInside(sFolder);
    for (const _CEntry& x : m_vEntries)
        if (fnInside(x))
            vIds.append(x.nId);
    return vIds;
}

int _CItemIdTable::changeRoot(const QString& sOldFolder, const QString& sNewFolder)
{
    if (sOldFolder.isEmpty() || _CLocalFile::isEquivalent(sOldFolder, sNewFolder))
        return 0;
    const _CInside fnInside(sOldFolder);
    int nChanged = 0;
    if (sNewFolder.isEmpty()) {
        // Dropped in one pass over the table, however many they are.
        forgetLastAsked();
        const auto itEnd = std::remove_if(m_vEntries.begin(), m_vEntries.end(), [&](const _CEntry& x) {
            if (!fnInside(x))
                return false;
            dropId(x.nId, x.sPath);
            return true;
        });
        nChanged = int(m_vEntries.end() - itEnd);
        m_vEntries.erase(itEnd, m_vEntries.end());
    } else {
        const QVector<qint64> vIds = idsAtOrBelow(sOldFolder);
        for (qint64 nId : vIds) {
            const QString sOld = _CLocalFile::ensureTrailingSlash(pathOf(nId));
            const QString sNew = _CLocalFile::changeRoot(sOld, _CLocalFile::ensureTrailingSlash(sOldFolder),
                                                         _CLocalFile::ensureTrailingSlash(sNewFolder));
            if (!sNew.isEmpty())
                changePath(sOld, sNew);
        }
        nChanged = vIds.size();
    }
    if (nChanged > 0)
        setModified();
    return nChanged;
}

QString _CItemIdTable::serialize() const
{
    QStringList v;
    v.reserve(count());
    for (const _CEntry& x : m_vEntries)
        v << QString::number(x.nId) + QLatin1Char('\t') + x.sPath;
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
    // above the last one is new, and goes in at the table's end; the others (a file another
    // writer left out of order) are put in their places together at the end of the call.
    const QChar* p = sText.constData();
    const int n = sText.size();
    if (xAt.iPos == 0 && xAt.nLines == 0)
        reserveIds(m_vEntries.size() + size_t(n / 32));
    qint64 nLastId = m_vEntries.empty() ? -1 : m_vEntries.back().nId;
    std::vector<_CEntry> vLate;
    QSet<qint64> vLateIds;
    // The paths of those: they are in the look-up once they are entries.
    QSet<QString> vLatePaths;
    forgetLastAsked();
    // The last path read that was kept as written (no tab in it, ending with "/"): a line
    // whose path goes on from it (a child after its parent) has only the rest scanned.
    int& iPrevPath = xAt.iPrevPath;
    int& nPrevPath = xAt.nPrevPath;
    int& i = xAt.iPos;
    int nRead = 0;
    for (; i < n && (nLines < 0 || nRead < nLines); ++nRead, ++xAt.nLines) {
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
        if (!bAfterLast && (hasId(nId) || vLateIds.contains(nId))) {
            qWarning() << "Duplicate entry detected;" << nId << ":" << sPath;
            continue;
        }
        if (sKey.isEmpty())
            continue;
        const uint h = hashOf(sKey);
        if (findId(sKey) >= 0 || (!vLatePaths.isEmpty() && vLatePaths.contains(sKey))) {
            qWarning() << "Duplicate entry detected;" << nId << ":" << sPath;
            continue;
        }
        if (bAfterLast) {
            m_vEntries.push_back(makeEntry(nId, sKey));
            addId(nId, h);
            nLastId = nId;
        } else {
            vLate.push_back(makeEntry(nId, sKey));
            vLateIds.insert(nId);
            vLatePaths.insert(sKey);
        }
    }
    if (!vLate.empty()) {
        for (const _CEntry& x : vLate)
            addId(x.nId, hashOf(x.sPath));
        const auto fnById = [](const _CEntry& a, const _CEntry& b) { return a.nId < b.nId; };
        std::sort(vLate.begin(), vLate.end(), fnById);
        const std::ptrdiff_t nInOrder = std::ptrdiff_t(m_vEntries.size());
        m_vEntries.insert(m_vEntries.end(), std::make_move_iterator(vLate.begin()),
                          std::make_move_iterator(vLate.end()));
        std::inplace_merge(m_vEntries.begin(), m_vEntries.begin() + nInOrder, m_vEntries.end(), fnById);
    }
    // Past the last line only line ends may be left.
    while (i < n && (p[i] == QLatin1Char('\r') || p[i] == QLatin1Char('\n')))
        ++i;
    if (i < n)
        return false;
    // The entries grew as the lines came (the text's size says little of their number:
    // a deep tree's paths are long); what the growth left over goes once all are read.
    if (m_vEntries.capacity() - m_vEntries.size() > m_vEntries.size() / 8)
        m_vEntries.shrink_to_fit();
    // Storage paths are what searches order their hits by: ranked once all are read, in a
    // call of its own when the lines come a part at a time (a large table's ranking takes
    // as long as many parts). A deep tree's table, whose paths are far longer than its
    // items are many, is left unranked: ordering all its texts would take seconds, and its
    // searches order only their own hits' texts.
    constexpr int kRankedTextUnits = 4 << 20;
    if (m_nKind == ItemIds && n <= kRankedTextUnits) {
        if (nLines >= 0 && nRead > 0)
            return false;
        rankPaths();
    }
    return true;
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
