// Item links (undirected, between two items) and symbolic links (a link item standing for
// its target) of a database, kept by item id in the two pair tables.
#include "model/DbItem.h"

#include <QDebug>

#include <set>

namespace {
// Ending of the debug lines written by the two make methods; the remove methods derive theirs from
// the number of deleted pairs.
const char* outcome(bool bOk)
{
    return bOk ? "[OK]" : "[Failed]";
}
} // namespace

// Both paths must name existing folders behind two different handles. Ids are ensured only after
// that check, so a call refused there leaves no new id behind. A negative id counts as failure.
bool _CDbItem::makeItemLink(const QString& sPath1, const QString& sPath2)
{
    bool bOk = false;
    if (!isReadonly() && !sPath1.isEmpty() && !sPath2.isEmpty()) {
        _CDbEntry h1 = getFolder(sPath1);
        _CDbEntry h2 = getFolder(sPath2);
        if (h1 && h2 && h1 != h2) {
            const qint64 a = idOfQsfPathEnsure(sPath1);
            const qint64 b = idOfQsfPathEnsure(sPath2);
            // The table's own rule refuses a == b and a pair present in either order.
            bOk = a >= 0 && b >= 0 && m_xItemLinks.addPair(a, b);
        }
    }
    qDebug() << "makeItemLink:" << sPath1 << "<-->" << sPath2 << outcome(bOk);
    return bOk;
}

// Returns the number of deleted pairs. Ids are only looked up here, never created: an item without
// an id cannot be in the table.
int _CDbItem::removeItemLink(const QString& sPath1, const QString& sPath2)
{
    if (isReadonly() || sPath1.isEmpty() || sPath2.isEmpty())
        return 0;
    const qint64 a = idOfQsfPathReadonly(sPath1);
    const qint64 b = idOfQsfPathReadonly(sPath2);
    if (a < 0 || b < 0)
        return 0;
    // The link has no direction, but the table stores its pair in one order, so both orders are
    // tried.
    const int n = m_xItemLinks.removeIdPairsIf({a, b, 3}) + m_xItemLinks.removeIdPairsIf({b, a, 3});
    qDebug() << "removeItemLink:" << sPath1 << "<-->" << sPath2 << (n > 0 ? "[OK]" : "[Failed]")
             << QStringLiteral("nDel=%1").arg(n);
    return n;
}

// Searches breadth first from sPath. With pairs 1-2 and 2-3 and a start at 1, the plain call gives
// 2 and the recursive call gives 2 and 3. The start itself is never reported, even when a ring of
// links leads back to it.
int _CDbItem::selectItemLinks(const QString& sPath, QList<qint64>& vIds, bool bRecursive) const
{
    vIds.clear();
    // Without links no id is needed (the first item shown asks).
    if (m_xItemLinks.count() == 0)
        return 0;
    const qint64 s = idOfQsfPathReadonly(sPath);
    if (s < 0)
        return 0;
    // The set drops ids reached over several links and hands them out in ascending order.
    std::set<qint64> vResult;
    QList<qint64> vFront{s};
    while (!vFront.isEmpty()) {
        QList<qint64> vNext;
        for (const qint64 f : vFront) {
            std::set<qint64> vOthers;
            for (const _CItemIdPairs::_TPair& x : m_xItemLinks.pairs()) {
                if (x.first != f && x.second != f)
                    continue;
                if (x.first != f)
                    vOthers.insert(x.first);
                if (x.second != f)
                    vOthers.insert(x.second);
            }
            for (const qint64 c : vOthers) {
                if (c == -1 || c == s)
                    continue;
                // Only an id seen for the first time joins the next round, which is what ends the
                // search on a ring of links.
                if (vResult.insert(c).second && bRecursive)
                    vNext.append(c);
            }
        }
        // Without bRecursive the next front stays empty, so the loop ends after the direct
        // neighbours.
        vFront = vNext;
    }
    for (const qint64 n : vResult)
        vIds.append(n);
    return vIds.size();
}

// Ids without a path are left out, so the count can be lower than that of the id overload.
int _CDbItem::selectItemLinks(const QString& sPath, QStringList& vPaths, bool bRecursive) const
{
    vPaths.clear();
    QList<qint64> vIds;
    (void)selectItemLinks(sPath, vIds, bRecursive);
    for (const qint64 n : vIds) {
        const QString s = itemIds().pathOf(n);
        if (!s.isEmpty())
            vPaths.append(s);
    }
    return vPaths.size();
}

// With 5 --> 6 stored, a call for 6 --> 5 asks whether the chain from 5 reaches 6; it does, so the
// link is refused. Both ends must be existing folders.
bool _CDbItem::makeSymLink(const QString& sLink, const QString& sTarget)
{
    bool bOk = false;
    if (!isReadonly() && !sLink.isEmpty() && !sTarget.isEmpty()) {
        _CDbEntry hL = getFolder(sLink);
        _CDbEntry hT = getFolder(sTarget);
        if (hL && hT && hL != hT) {
            const qint64 l = idOfQsfPathEnsure(sLink);
            const qint64 t = idOfQsfPathEnsure(sTarget);
            // The table's own rule replaces a former target of l. A chain from t that passes
            // l anywhere would close a loop once l points at t.
            if (l >= 0 && t >= 0 && l != t && !m_xSymLinks.chainReaches(t, l))
                bOk = m_xSymLinks.addPair(l, t);
        }
    }
    qDebug() << "makeSymLink:" << sLink << "-->" << sTarget << outcome(bOk);
    return bOk;
}

int _CDbItem::removeSymLink(const QString& sLink, const QString& sTarget)
{
    if (isReadonly() || sLink.isEmpty() || sTarget.isEmpty())
        return 0;
    const qint64 l = idOfQsfPathReadonly(sLink);
    const qint64 t = idOfQsfPathReadonly(sTarget);
    if (l < 0 || t < 0)
        return 0;
    // Only this direction is deleted, and only if the link still points at sTarget.
    const int n = m_xSymLinks.removeIdPairsIf({l, t, 3});
    qDebug() << "removeSymLink:" << sLink << "-->" << sTarget << (n > 0 ? "[OK]" : "[Failed]")
             << QStringLiteral("nDel=%1").arg(n);
    return n;
}

// Asks the loop question of makeSymLink ahead of time, without creating ids. An item that has no
// id yet is in no chain, so the answer is true. Whether the folders exist is not checked.
bool _CDbItem::testSymLinkPath(const QString& sLink, const QString& sTarget) const
{
    if (m_xSymLinks.count() == 0)
        return true; // no chain to close
    const qint64 l = idOfQsfPathReadonly(sLink);
    const qint64 t = idOfQsfPathReadonly(sTarget);
    if (l < 0 || t < 0)
        return true;
    return !m_xSymLinks.chainReaches(t, l);
}

// Falls back to sPath when the item has no id or no target is found, so callers may pass ordinary
// items too.
QString _CDbItem::seekDstPath(const QString& sPath, bool bFollowChain) const
{
    // Without symbolic links every item is its own target, and no id is needed.
    if (m_xSymLinks.count() == 0)
        return sPath;
    const qint64 n = idOfQsfPathReadonly(sPath);
    if (n < 0)
        return sPath;
    const qint64 t = m_xSymLinks.seekDst(n, bFollowChain);
    return t < 0 ? sPath : itemIds().pathOf(t);
}

// Collects the links that point directly at sPath; links to those links are not followed. Unlike
// selectItemLinks this appends to vPaths without clearing it, and the result counts only the paths
// added by this call.
int _CDbItem::selectCloneItems(const QString& sPath, QStringList& vPaths) const
{
    if (m_xSymLinks.count() == 0)
        return 0;
    const qint64 n = idOfQsfPathReadonly(sPath);
    if (n < 0)
        return 0;
    std::set<qint64> vIds;
    for (const _CItemIdPairs::_TPair& x : m_xSymLinks.pairs())
        if (x.second == n)
            vIds.insert(x.first);
    int nAdded = 0;
    for (const qint64 c : vIds) {
        const QString s = itemIds().pathOf(c);
        if (!s.isEmpty()) {
            vPaths.append(s);
            ++nAdded;
        }
    }
    return nAdded;
}
