// Free-list rules: freeing, protecting, committing, coalescing and the two allocation walks.
#include "storage/Recycle.h"

#include <algorithm>
#include <climits>

namespace kestrow_qsf5 {

_CRecycle::_CRecycle(int nTagSize) : m_nTagSize(nTagSize) {}

bool _CRecycle::isRewritable(long long nPosition) const
{
    return m_setRewrite.count(_CExtent(nPosition, 0)) != 0;
}

void _CRecycle::reallocInsert(const _CExtent& xExtent)
{
    m_setRealloc.insert(xExtent);
    m_xFit.insert(xExtent);
    m_vUnmerged.push_back(xExtent.m_nPosition);
}

void _CRecycle::reallocErase(_CExtentSet::iterator it)
{
    m_xFit.erase(it->m_nPosition);
    m_setRealloc.erase(it);
}

bool _CRecycle::insert(const _CExtent& xExtent)
{
    if (!isValid(xExtent))
        return false;
    if (isRewritable(xExtent.m_nPosition)) {
        if (m_setRealloc.count(xExtent))
            return false;
        reallocInsert(xExtent);
    } else if (!m_setProtected.insert(xExtent).second) {
        return false;
    }
    m_bChanged = true;
    return true;
}

bool _CRecycle::remove(const _CExtent& xExtent)
{
    const auto it = m_setRealloc.find(xExtent);
    if (it == m_setRealloc.end())
        return false;
    reallocErase(it);
    m_setRewrite.erase(xExtent);
    m_bChanged = true;
    return true;
}

bool _CRecycle::protectExtent(const _CExtent& xExtent)
{
    const auto it = m_setRealloc.find(xExtent);
    if (it != m_setRealloc.end()) {
        // A longer free extent at that position (a table listed as free the extent it was
        // cut from) keeps its rest free: only the protected bytes leave the free list.
        const _CExtent xFree = *it;
        reallocErase(it);
        if (isValid(xExtent) && xFree.m_nLength > xExtent.m_nLength)
            reallocInsert(_CExtent(xExtent.getEnd(), xFree.m_nLength - xExtent.m_nLength));
    }
    return m_setProtected.insert(xExtent).second;
}

bool _CRecycle::commit()
{
    for (const _CExtent& x : m_setProtected) {
        if (m_setRealloc.count(x))
            return false;
    }
    for (const _CExtent& x : m_setProtected)
        reallocInsert(x);
    m_setProtected.clear();
    m_setRewrite.clear();
    m_bChanged = false;
    return true;
}

bool _CRecycle::_insertToRewrite(const _CExtent& xExtent)
{
    m_setRewrite.insert(xExtent);
    return true;
}

// Coalescing is a left-to-right walk that joins each extent into the previous one when
// they touch and the sum stays within kMergeLimit. After a walk no pair of neighbours can
// be joined any more, so only the neighbourhoods of extents inserted since (and of the
// last and current exclude) can change; the walk is redone there alone and stops at the
// first untouched extent that starts a new run. The result equals a walk over the whole set.
int _CRecycle::merge(const _CExtent& xExclude)
{
    if (m_setRealloc.size() < 2) {
        m_vUnmerged.clear();
        m_bAllUnmerged = false;
        m_xLastExclude = xExclude;
        return 0;
    }
    const long long nEx = xExclude.m_nPosition;
    std::vector<long long> vDirty;
    vDirty.swap(m_vUnmerged);
    vDirty.push_back(m_xLastExclude.m_nPosition);
    std::sort(vDirty.begin(), vDirty.end());
    vDirty.erase(std::unique(vDirty.begin(), vDirty.end()), vDirty.end());
    const bool bWhole = m_bAllUnmerged || vDirty.size() * 4 >= m_setRealloc.size();
    auto isDirty = [&vDirty](long long nPos) {
        return std::binary_search(vDirty.begin(), vDirty.end(), nPos);
    };

    int nCount = 0;
    // Walks from cur; with nAfter below LLONG_MAX it stops at the first clean extent past
    // nAfter that starts a new run. Returns where it stopped.
    auto walk = [&](_CExtentSet::iterator cur, long long nAfter) {
        auto last = m_setRealloc.end();
        while (cur != m_setRealloc.end()) {
            if (cur->m_nPosition == nEx) {
                ++cur;
                continue;
            }
            if (last != m_setRealloc.end() && cur->m_nPosition == last->getEnd() &&
                static_cast<long long>(last->m_nLength) + cur->m_nLength <= kMergeLimit) {
                // The set orders by position only, so growing an element in place is safe.
                _CExtent& xLast = const_cast<_CExtent&>(*last);
                xLast.m_nLength += cur->m_nLength;
                m_xFit.erase(cur->m_nPosition);
                m_xFit.insert(xLast);
                cur = m_setRealloc.erase(cur);
                ++nCount;
                continue;
            }
            if (cur->m_nPosition > nAfter && !isDirty(cur->m_nPosition))
                return cur;
            last = cur;
            ++cur;
        }
        return cur;
    };

    if (bWhole) {
        walk(m_setRealloc.begin(), LLONG_MAX);
    } else {
        long long nCovered = LLONG_MIN;
        for (long long d : vDirty) {
            if (d < nCovered || d == nEx)
                continue;
            auto it = m_setRealloc.find(_CExtent(d, 0));
            if (it == m_setRealloc.end())
                continue;
            auto start = it;
            if (it != m_setRealloc.begin()) {
                auto prev = std::prev(it);
                if (prev->m_nPosition != nEx && prev->getEnd() == it->m_nPosition)
                    start = prev;
            }
            const auto stop = walk(start, d);
            nCovered = stop == m_setRealloc.end() ? LLONG_MAX : stop->m_nPosition;
        }
    }

    if (nCount > 0) {
        const auto it = m_setRealloc.find(xExclude);
        if (it != m_setRealloc.end() && isValid(*it)) {
            const _CExtent xHeld = *it;
            reallocErase(it);
            m_setProtected.insert(xHeld);
        }
    }
    m_bAllUnmerged = false;
    m_xLastExclude = xExclude;
    return nCount;
}

bool _CRecycle::alloc(int nSize, _CExtent& xOut, const _CExtent& xExclude)
{
    if (nSize < 1)
        return false;
    const long long nNeed = static_cast<long long>(nSize) + 2 * m_nTagSize;
    bool bFirst = false, bBest = false, bRunnerUp = false;
    _CExtent xFirst, xBest, xRunnerUp, c;
    int nCandidates = 0;
    long long nFrom = 0;
    // Visits, in position order, only the extents long enough for the request.
    while (m_xFit.findFirst(nFrom, nNeed, c)) {
        nFrom = c.m_nPosition + 1;
        if (c.m_nPosition == xExclude.m_nPosition)
            continue;
        ++nCandidates;
        if (!bFirst) {
            xFirst = c;
            bFirst = true;
        }
        const long long nLeftover = c.m_nLength - nNeed;
        if (nLeftover > kFitLeftover)
            continue;
        if (!bBest) {
            xBest = c;
            bBest = true;
        } else if (c.m_nLength < xBest.m_nLength) {
            xRunnerUp = xBest;
            bRunnerUp = true;
            xBest = c;
        }
        if (c.m_nLength == nNeed || nLeftover <= kGoodLeftover || nCandidates >= kMaxCandidates)
            break;
    }
    if (!bFirst)
        return false;
    _CExtent xChosen = bBest ? xBest : xFirst;
    // Keep the last free extent of the container for growth when another fit exists.
    if (bRunnerUp && xChosen.m_nPosition == m_setRealloc.rbegin()->m_nPosition)
        xChosen = xRunnerUp;
    reallocErase(m_setRealloc.find(xChosen));
    // Split to size, as a chain allocation does. Handed out whole, the unused tail would
    // stay taken as long as the extent lives: a small table (the recycle table, the root's
    // table) written into a large hole would keep the hole from being reused, and from
    // being cut off the end when optimizing. A rest too short to carry payload goes along.
    const long long nRest = xChosen.m_nLength - nNeed;
    if (nRest > 2 * m_nTagSize) {
        const _CExtent xRemainder(xChosen.m_nPosition + nNeed, int(nRest));
        xChosen.m_nLength = int(nNeed);
        reallocInsert(xRemainder);
        _insertToRewrite(xRemainder);
    }
    _insertToRewrite(xChosen);
    m_bChanged = true;
    xOut = xChosen;
    return true;
}

long long _CRecycle::alloc(long long nSize, _CExtents& vOut, const _CExtent& xExclude)
{
    if (nSize <= 0)
        return 0;
    const long long nTags = 2 * m_nTagSize;
    long long nRemaining = nSize;
    long long nFrom = 0;
    bool bTouched = false;
    _CExtent xRemainder, c;
    // Extents of 2T bytes or less carry no payload and are passed over by the index.
    while (nRemaining > 0 && m_xFit.findFirst(nFrom, nTags + 1, c)) {
        nFrom = c.m_nPosition + 1;
        if (c.m_nPosition == xExclude.m_nPosition)
            continue;
        _CExtent xHead = c;
        if (c.m_nLength >= nRemaining + nTags) {
            xHead.m_nLength = int(nRemaining + nTags);
            const long long nRest = c.m_nLength - nRemaining - nTags;
            if (nRest > 0)
                xRemainder = _CExtent(c.m_nPosition + nRemaining + nTags, int(nRest));
            nRemaining = 0;
        } else {
            nRemaining -= c.m_nLength - nTags;
        }
        reallocErase(m_setRealloc.find(c));
        _insertToRewrite(c);
        bTouched = true;
        vOut.push_back(xHead);
    }
    if (bTouched)
        m_bChanged = true;
    if (isValid(xRemainder)) {
        reallocInsert(xRemainder);
        _insertToRewrite(xRemainder);
        m_bChanged = true;
    }
    return nSize - nRemaining;
}

void _CRecycle::saveToStream(_CStream& stream) const
{
    stream << static_cast<uint8_t>(1);
    stream << m_setRealloc;
    stream << m_setProtected;
}

bool _CRecycle::loadFromStream(_CStream& stream, long long nDataStart, long long nDataEnd)
{
    _CExtentSet setRealloc, setProtected;
    bool bComplete = false;
    try {
        uint8_t nVersion = 0;
        stream >> nVersion;
        if (nVersion == 1) {
            stream >> setRealloc;
            stream >> setProtected;
            bComplete = true;
        }
    } catch (const std::exception&) {
        // Keep what was read so far.
    }
    // Positions are checked before any end is computed, so no sum can overflow.
    const long long nEnd = std::min(nDataEnd, kMaxPosition);
    auto isInside = [&](const _CExtent& x) {
        return isValid(x) && x.m_nPosition >= nDataStart && x.m_nPosition <= nEnd &&
               x.m_nLength <= nEnd - x.m_nPosition;
    };
    for (const _CExtent& x : setRealloc) {
        if (isInside(x) && !m_setRealloc.count(x))
            reallocInsert(x);
    }
    for (const _CExtent& x : setProtected) {
        if (isInside(x))
            m_setProtected.insert(x);
    }
    m_bAllUnmerged = true;
    return bComplete;
}

} // namespace kestrow_qsf5
