// Bookmark table: ids from 300, replacing by name, reordering and the table reader and
// writer.
#include "model/BookmarkItems.h"

#include <QStringList>

#include <algorithm>
#include <vector>

_CBookmarkItem _CBookmarkItems::add(const _CBookmarkItem& xItem, bool bReplaceSameName,
                                    const QSet<qint64>& vReserved)
{
    _CBookmarkItem xNew = xItem;
    xNew.m_sName = cleanTableField(xNew.m_sName);
    xNew.m_sFileName = cleanTableField(xNew.m_sFileName);
    xNew.m_sAnchor = cleanTableField(xNew.m_sAnchor);
    if (bReplaceSameName) {
        auto it = std::find_if(m_vItems.cbegin(), m_vItems.cend(),
                               [&xNew](const _CBookmarkItem& x) { return x.m_sName == xNew.m_sName; });
        if (it != m_vItems.cend() && it->m_nID != -1)
            remove(it->m_nID);
    }
    xNew.m_nID = freeId(vReserved);
    m_vItems.push_back(xNew);
    m_bModified = true;
    return xNew;
}

bool _CBookmarkItems::remove(qint64 nID)
{
    const int nBefore = m_vItems.size();
    m_vItems.erase(std::remove_if(m_vItems.begin(), m_vItems.end(),
                                  [nID](const _CBookmarkItem& x) { return x.m_nID == nID; }),
                   m_vItems.end());
    if (m_vItems.size() == nBefore)
        return false;
    m_bModified = true;
    return true;
}

bool _CBookmarkItems::rename(qint64 nID, const QString& sName)
{
    const int i = indexOf(nID);
    const QString sClean = cleanTableField(sName);
    if (i < 0 || m_vItems.at(i).m_sName == sClean)
        return false;
    m_vItems[i].m_sName = sClean;
    m_bModified = true;
    return true;
}

bool _CBookmarkItems::moveUp(qint64 nID)
{
    const int i = indexOf(nID);
    if (i <= 0)
        return false;
    m_vItems[i].swap(m_vItems[i - 1]);
    m_bModified = true;
    return true;
}

bool _CBookmarkItems::moveDown(qint64 nID)
{
    const int i = indexOf(nID);
    if (i < 0 || i >= m_vItems.size() - 1)
        return false;
    m_vItems[i].swap(m_vItems[i + 1]);
    m_bModified = true;
    return true;
}

qint64 _CBookmarkItems::freeId(const QSet<qint64>& vReserved) const
{
    // One pass over the table: the table comes from the database, which may be someone
    // else's, and a search that looked the list through for every candidate id cost the
    // cube of its size on a list of colliding ids. Among the first size + reserved + 1 ids
    // from 300 one is free, so only those are marked.
    const qint64 nSpan = qint64(m_vItems.size()) + vReserved.size() + 1;
    std::vector<bool> vTaken(size_t(nSpan), false);
    const auto mark = [&](qint64 nID) {
        if (nID >= 300 && nID - 300 < nSpan)
            vTaken[size_t(nID - 300)] = true;
    };
    for (const _CBookmarkItem& x : m_vItems)
        mark(x.m_nID);
    for (const qint64 nID : vReserved)
        mark(nID);
    qint64 i = 0;
    while (vTaken[size_t(i)])
        ++i;
    return 300 + i;
}

int _CBookmarkItems::indexOf(qint64 nID) const
{
    for (int i = 0; i < m_vItems.size(); ++i) {
        if (m_vItems.at(i).m_nID == nID)
            return i;
    }
    return -1;
}

bool _CBookmarkItems::exists(const QString& sName) const
{
    for (const _CBookmarkItem& x : m_vItems) {
        if (x.m_sName == sName)
            return x.m_nID != -1;
    }
    return false;
}

bool _CBookmarkItems::select(qint64 nID, _CBookmarkItem& xItem) const
{
    const int i = indexOf(nID);
    if (i < 0)
        return false;
    xItem = m_vItems.at(i);
    return true;
}

int _CBookmarkItems::select(const QList<qint64>& vIDs, QList<_CBookmarkItem>& vItems) const
{
    int n = 0;
    for (qint64 nID : vIDs) {
        const int i = indexOf(nID);
        if (i >= 0) {
            vItems << m_vItems.at(i);
            ++n;
        }
    }
    return n;
}

int _CBookmarkItems::list(QList<_CBookmarkItem>& vItems) const
{
    int n = 0;
    for (const _CBookmarkItem& x : m_vItems) {
        if (x.m_nID != -1) {
            vItems << x;
            ++n;
        }
    }
    return n;
}

QStringList _CBookmarkItems::takeItemRefs(qint64 nItemId)
{
    return takeFileRefs(nItemId, QStringLiteral("*"));
}

QStringList _CBookmarkItems::takeFileRefs(qint64 nItemId, const QString& sFileName)
{
    const bool bAny = sFileName.compare(QLatin1String("*"), Qt::CaseInsensitive) == 0;
    QSet<qint64> vIDs;
    for (const _CBookmarkItem& x : qAsConst(m_vItems)) {
        if (x.m_nItemId == nItemId && (bAny || x.m_sFileName == sFileName))
            vIDs << x.m_nID;
    }
    // Every bookmark that goes, also one of another item sharing an id, is kept with its
    // place, so that the places put back in order give the list as it was.
    QStringList vKept;
    for (int i = 0; i < m_vItems.size(); ++i)
        if (vIDs.contains(m_vItems.at(i).m_nID))
            vKept << QString::number(i) + QLatin1Char('\t') + m_vItems.at(i).serialize();
    for (qint64 nID : qAsConst(vIDs))
        remove(nID);
    return vKept;
}

namespace {
// A kept line: its place and its bookmark.
bool readKeptBookmark(const QString& sKept, int& nPos, _CBookmarkItem& x)
{
    const int iTab = sKept.indexOf(QLatin1Char('\t'));
    bool bOk = false;
    nPos = iTab > 0 ? sKept.left(iTab).toInt(&bOk) : -1;
    if (!bOk)
        return false;
    x.unserialize(sKept.mid(iTab + 1));
    return x.m_nID >= 300;
}
} // namespace

bool _CBookmarkItems::restoreItemRef(qint64 nItemId, const QString& sKept)
{
    int nPos = -1;
    _CBookmarkItem x;
    if (!readKeptBookmark(sKept, nPos, x) || nItemId < 0)
        return false;
    x.m_sFileName = cleanTableField(x.m_sFileName);
    x.m_sAnchor = cleanTableField(x.m_sAnchor);
    x.m_sName = cleanTableField(x.m_sName);
    // Ids of kept bookmarks are not given to new ones; one taken all the same (by another
    // program) leaves the bookmark a new id rather than two bookmarks one id.
    if (indexOf(x.m_nID) >= 0)
        x.m_nID = freeId();
    m_vItems.insert(qBound(0, nPos, m_vItems.size()), x);
    m_bModified = true;
    return true;
}

QString _CBookmarkItems::renameKeptFile(const QString& sKept, const QString& sFileName) const
{
    int nPos = -1;
    _CBookmarkItem x;
    if (!readKeptBookmark(sKept, nPos, x))
        return sKept;
    x.m_sFileName = cleanTableField(sFileName);
    return QString::number(nPos) + QLatin1Char('\t') + x.serialize();
}

qint64 _CBookmarkItems::idOfKept(const QString& sKept)
{
    int nPos = -1;
    _CBookmarkItem x;
    return readKeptBookmark(sKept, nPos, x) ? x.m_nID : -1;
}

void _CBookmarkItems::unserialize(const QString& sText)
{
    m_vItems.clear();
    const QStringList vLines = sText.split(QStringLiteral("\r\n"));
    for (const QString& sLine : vLines) {
        if (sLine.trimmed().isEmpty())
            continue;
        // Not trimmed: the name is the last field, and its blanks are part of it.
        _CBookmarkItem x;
        x.unserialize(sLine);
        x.m_sFileName = cleanTableField(x.m_sFileName);
        x.m_sAnchor = cleanTableField(x.m_sAnchor);
        x.m_sName = cleanTableField(x.m_sName);
        m_vItems.push_back(x);
    }
}

QString _CBookmarkItems::serialize() const
{
    QStringList v;
    v.reserve(m_vItems.size());
    for (const _CBookmarkItem& x : m_vItems)
        v << x.serialize();
    return v.join(QStringLiteral("\r\n"));
}
