// The item-pair tables: reading, writing and the kinds' add rules.
#include "model/ItemIdPairs.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

// Keeps id pairs in a list whose order counts, because seekDst follows the first pair that starts
// with an id. Each kind sets its own rule by overriding addPair: the base takes every pair, item
// links refuse repeats in either order, and symbolic links replace the link item's former target.
// Reading a file goes round these rules, while restoring kept pairs goes through them.
// takeItemRefs writes an item's pairs as text and removes them; restoreItemRef and keptOtherItems
// read that text back through one shared check.
bool _CItemIdPairMatch::matches(const QPair<qint64, qint64>& x) const
{
    switch (nMode) {
    case 0:
        return x.first == nFirst;
    case 1:
        return x.second == nSecond;
    case 2:
        return x.first == nFirst || x.second == nSecond;
    case 3:
        return x.first == nFirst && x.second == nSecond;
    case 4:
        return x.first == -1 || x.second == -1;
    default:
        return false;
    }
}

_CItemIdPairs::_CItemIdPairs(const QString& sText) : m_sSeparator(QStringLiteral("\r\n"))
{
    unserialize(sText);
    // Reading adds the pairs through the base addPair, which marks the table modified; a table
    // just built from its text starts unmodified.
    m_bModified = false;
}

bool _CItemIdPairs::addPair(qint64 nFirst, qint64 nSecond)
{
    m_vPairs.append(qMakePair(nFirst, nSecond));
    setModified();
    return true;
}

int _CItemIdPairs::removeIdPairsIf(const _CItemIdPairMatch& xMatch)
{
    const int nBefore = m_vPairs.size();
    auto it =
        std::remove_if(m_vPairs.begin(), m_vPairs.end(), [&](const _TPair& x) { return xMatch.matches(x); });
    // remove_if only moves the pairs that stay to the front, in their order; this cuts off the
    // rest.
    m_vPairs.erase(it, m_vPairs.end());
    const int nRemoved = nBefore - m_vPairs.size();
    if (nRemoved > 0)
        setModified();
    return nRemoved;
}

namespace {
QString pairLine(const QPair<qint64, qint64>& x)
{
    return QString::number(x.first) + QLatin1Char('\t') + QString::number(x.second);
}

// A kept pair: two ids, different, neither -1, one of them nItemId.
bool readKeptPair(qint64 nItemId, const QString& sKept, QPair<qint64, qint64>& x)
{
    const QStringList v = sKept.split(QLatin1Char('\t'));
    bool bOk1 = false, bOk2 = false;
    if (v.size() != 2)
        return false;
    // x is filled even when the check below fails, so callers use it only after a true result.
    x = qMakePair(v[0].toLongLong(&bOk1), v[1].toLongLong(&bOk2));
    return bOk1 && bOk2 && x.first != x.second && x.first >= 0 && x.second >= 0 &&
           (x.first == nItemId || x.second == nItemId);
}
} // namespace

QStringList _CItemIdPairs::takeItemRefs(qint64 nItemId)
{
    QStringList v;
    if (nItemId < 0)
        return v;
    for (const _TPair& x : qAsConst(m_vPairs))
        if (x.first == nItemId || x.second == nItemId)
            v << pairLine(x);
    // Mode 2 takes the same pairs as the loop above, so what is removed is exactly what was
    // written to v.
    if (!v.isEmpty())
        removeIdPairsIf({nItemId, nItemId, 2});
    return v;
}

bool _CItemIdPairs::restoreItemRef(qint64 nItemId, const QString& sKept)
{
    _TPair x;
    return readKeptPair(nItemId, sKept, x) && addPair(x.first, x.second);
}

QList<qint64> _CItemIdPairs::keptOtherItems(qint64 nItemId, const QString& sKept) const
{
    _TPair x;
    if (!readKeptPair(nItemId, sKept, x))
        return {};
    return {x.first == nItemId ? x.second : x.first};
}

qint64 _CItemIdPairs::seekDst(qint64 nId, bool bFollowChain) const
{
    qint64 nResult = -1;
    QSet<qint64> vVisited;
    for (qint64 a = nId;;) {
        auto it =
            std::find_if(m_vPairs.cbegin(), m_vPairs.cend(), [a](const _TPair& x) { return x.first == a; });
        if (it == m_vPairs.cend())
            return nResult;
        const qint64 t = it->second;
        vVisited.insert(a);
        // A target of -1 ends the chain, and the last real target found before it is the answer,
        // or -1 if there was none.
        if (t == -1)
            return nResult;
        if (!bFollowChain)
            return t;
        nResult = t;
        // With pairs (1,2) and (2,3) the walk from 1 ends at 3, which starts no pair. With (1,2)
        // and (2,1) it comes back to 1, already visited, and returns 1.
        if (vVisited.contains(t))
            return t;
        a = t;
    }
}

bool _CItemIdPairs::chainReaches(qint64 nStart, qint64 nId) const
{
    QSet<qint64> vVisited{nStart};
    for (qint64 t = seekDst(nStart, false); t >= 0; t = seekDst(t, false)) {
        // Tested before the visited check, so nStart itself counts when a loop leads back to it:
        // with (1,2) and (2,1), chainReaches(1, 1) is true.
        if (t == nId)
            return true;
        if (vVisited.contains(t))
            return false;
        vVisited.insert(t);
    }
    return false;
}

void _CItemIdPairs::unserialize(const QString& sText)
{
    m_vPairs.clear();
    const QStringList vLines = sText.split(m_sSeparator);
    for (const QString& sLine : vLines) {
        const QStringList v = sLine.split(QLatin1Char('\t'));
        if (v.size() != 2)
            continue;
        const qint64 a = v[0].toInt();
        const qint64 b = v[1].toInt();
        // The qualified call keeps a derived kind's addPair out, so repeated pairs in the text
        // stay in the table.
        if (a != b && a != -1 && b != -1)
            _CItemIdPairs::addPair(a, b);
    }
}

QString _CItemIdPairs::serialize() const
{
    QStringList v;
    for (const _TPair& x : m_vPairs)
        v << QString::number(x.first) + QLatin1Char('\t') + QString::number(x.second);
    return v.join(m_sSeparator);
}

void _CItemIdPairs::assignFrom(const _CItemIdPairs& xOther)
{
    m_vPairs = xOther.m_vPairs;
    m_sSeparator = xOther.m_sSeparator;
    m_bModified = xOther.m_bModified;
}

void _CItemIdPairs::readLinkEntryText(const QString& sText)
{
    // Read as a plain pair table: the file's pairs are taken as they stand.
    const _CItemIdPairs xRead(sText);
    // xRead is fresh from its constructor, so the table also takes over its CR LF separator and
    // its unmodified flag.
    assignFrom(xRead);
}

bool _CItemLinks::addPair(qint64 a, qint64 b)
{
    if (a == b)
        return false;
    for (const _TPair& x : m_vPairs)
        if ((x.first == a && x.second == b) || (x.first == b && x.second == a))
            return false;
    return _CItemIdPairs::addPair(a, b);
}

bool _CSymLinks::addPair(qint64 a, qint64 b)
{
    if (a == b)
        return false;
    // Mode 0 compares first ids only, so the -1 plays no part. With (5,8) stored, adding (5,9)
    // drops (5,8) and appends the new pair at the end.
    removeIdPairsIf({a, -1, 0});
    return _CItemIdPairs::addPair(a, b);
}

bool _CSymLinks::restoreItemRef(qint64 nItemId, const QString& sKept)
{
    _TPair x;
    // Both tests come before addPair, which would replace a present target and does not look for
    // loops. With (1,2) and (2,3) stored, a kept (3,1) is refused: the chain from 1 reaches 3.
    if (!readKeptPair(nItemId, sKept, x) || seekDst(x.first, false) >= 0 || chainReaches(x.second, x.first))
        return false;
    return addPair(x.first, x.second);
}
