// Free-list rules: freeing, protecting, committing, coalescing and the two allocation walks.
#include "storage/Recycle.h"

#include <algorithm>
#include <climits>
#include <string>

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

void _CRecycle::saveToStream(_CStream& stream, std::vector<size_t>* pvBounds) const
{
    // The bytes operator<< would write for the version, each set's count and its extents
    // (little-endian), made in one buffer: a list of many extents costs one write.
    std::string sBytes;
    sBytes.reserve(17 + 12 * (m_setRealloc.size() + m_setUnproven.size() + m_setProtected.size()));
    const size_t nStart = pvBounds ? size_t(stream.getPosition()) : 0;
    auto fnLE = [&sBytes](unsigned long long n, int nWidth) {
        const size_t nAt = sBytes.size();
        sBytes.resize(nAt + size_t(nWidth));
        putLE(reinterpret_cast<unsigned char*>(&sBytes[nAt]), n, nWidth);
    };
    auto fnBound = [&]() {
        if (pvBounds)
            pvBounds->push_back(nStart + sBytes.size());
    };
    // A set with its count, in position order. Unproven extents are free as far as the
    // stored table is concerned: they are listed with the reallocatable ones as the table
    // listed them, for a later open to check (an extent in both is listed once).
    auto fnWrite = [&](const _CExtentSet& a, const _CExtentSet& b) {
        const size_t nCountAt = sBytes.size();
        fnLE(0, 8);
        fnBound();
        unsigned long long n = 0;
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end() || ib != b.end(); ++n) {
            const bool bA = ib == b.end() || (ia != a.end() && *ia < *ib);
            if (!bA && ia != a.end() && !(*ib < *ia))
                ++ia;
            const _CExtent& x = bA ? *ia++ : *ib++;
            fnLE(static_cast<unsigned long long>(static_cast<int64_t>(x.m_nPosition)), 8);
            fnLE(static_cast<unsigned long long>(static_cast<uint32_t>(static_cast<int32_t>(x.m_nLength))),
                 4);
            fnBound();
        }
        putLE(reinterpret_cast<unsigned char*>(&sBytes[nCountAt]), n, 8);
    };
    static const _CExtentSet s_xNone;
    sBytes += char(1);
    fnWrite(m_setRealloc, m_setUnproven);
    fnWrite(m_setProtected, s_xNone);
    if (sBytes.size() > size_t(INT_MAX) ||
        stream.write(sBytes.data(), int(sBytes.size())) != int(sBytes.size()))
        throw _CExceptionStreamWrite("recycle table");
}

bool _CRecycle::loadFromStream(_CStream& stream, long long nDataStart, long long nDataEnd,
                               long long nStoredEnd, _CLoadCheck* pCheck)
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
    _CLoadCheck xCheck;
    // Positions are checked before any end is computed, so no sum can overflow.
    const long long nEnd = std::min(nDataEnd, kMaxPosition);
    const long long nRecorded = std::min(std::max(nStoredEnd, nEnd), kMaxPosition);
    auto isInside = [&](const _CExtent& x, long long nTo) {
        return x.m_nPosition >= nDataStart && x.m_nPosition <= nTo && x.m_nLength <= nTo - x.m_nPosition;
    };
    auto isTaken = [&](const _CExtent& x) {
        if (x.m_nLength <= 0)
            return false;
        if (isInside(x, nEnd))
            return true;
        if (!isInside(x, nRecorded))
            xCheck.bOutside = true;
        return false;
    };
    for (const _CExtent& x : setRealloc) {
        if (isTaken(x) && !m_setRealloc.count(x))
            reallocInsert(x);
    }
    for (const _CExtent& x : setProtected) {
        if (isTaken(x))
            m_setProtected.insert(x);
    }
    // The two sets in one walk by position: each extent must start at or after the end of
    // all before it. An extent that both sets list alike names the same free space twice.
    auto a = m_setRealloc.begin(), b = m_setProtected.begin();
    long long nCovered = LLONG_MIN;
    _CExtent xLast(-1, 0);
    while (a != m_setRealloc.end() || b != m_setProtected.end()) {
        const bool bFromA =
            b == m_setProtected.end() || (a != m_setRealloc.end() && a->m_nPosition <= b->m_nPosition);
        const _CExtent x = bFromA ? *a++ : *b++;
        const bool bRepeat = x.m_nPosition == xLast.m_nPosition && x.m_nLength == xLast.m_nLength;
        if (x.m_nPosition < nCovered && !bRepeat)
            xCheck.bOverlap = true;
        nCovered = std::max(nCovered, x.getEnd());
        xLast = x;
    }
    m_bAllUnmerged = true;
    if (pCheck)
        *pCheck = xCheck;
    return bComplete;
}

bool _CRecycle::scanStored(_CStream& stream, long long nDataStart, long long nDataEnd,
                           std::vector<_CExtent>& vFree)
{
    vFree.clear();
    const long long nEnd = std::min(nDataEnd, kMaxPosition);
    std::vector<_CExtent> vSets[2];
    try {
        uint8_t nVersion = 0;
        stream >> nVersion;
        if (nVersion != 1)
            return false;
        for (std::vector<_CExtent>& v : vSets) {
            uint64_t n = 0;
            stream >> n;
            // No more than the stream could hold (twelve bytes an extent).
            const long long nLeft = stream.getSize() - stream.getPosition();
            if (nLeft < 0 || n > static_cast<uint64_t>(nLeft) / 12)
                return false;
            v.reserve(size_t(n));
            for (uint64_t i = 0; i < n; ++i) {
                _CExtent x;
                stream >> x;
                if (x.m_nLength <= 0 || x.m_nPosition < nDataStart || x.m_nPosition > nEnd ||
                    x.m_nLength > nEnd - x.m_nPosition)
                    return false;
                if (!v.empty() && x.m_nPosition < v.back().getEnd())
                    return false;
                v.push_back(x);
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    vFree.resize(vSets[0].size() + vSets[1].size());
    std::merge(vSets[0].begin(), vSets[0].end(), vSets[1].begin(), vSets[1].end(), vFree.begin());
    for (size_t i = 1; i < vFree.size(); ++i)
        if (vFree[i].m_nPosition < vFree[i - 1].getEnd())
            return false;
    return true;
}

_CRecycle::_CFigures _CRecycle::mergedFigures(const std::vector<_CExtent>& vFree)
{
    _CFigures x;
    long long nRunEnd = -1, nRunLength = 0;
    for (const _CExtent& c : vFree) {
        x.nSize += c.m_nLength;
        if (x.nCount > 0 && c.m_nPosition == nRunEnd && nRunLength + c.m_nLength <= kMergeLimit) {
            nRunLength += c.m_nLength;
        } else {
            ++x.nCount;
            nRunLength = c.m_nLength;
        }
        nRunEnd = c.getEnd();
    }
    return x;
}

namespace {

// True when one of the extents from itBegin up to itAfter (the first that starts at or
// past x's end) shares a byte with x; with bSkipSameStart, one that starts where x starts
// does not count. The extents are in position order and do not overlap one another.
template <typename It> bool reachesInto(It itBegin, It itAfter, const _CExtent& x, bool bSkipSameStart)
{
    // Walked back from the last of them while they can still reach x: disjoint extents in
    // position order end in position order too.
    for (It it = itAfter; it != itBegin;) {
        --it;
        if (it->getEnd() <= x.m_nPosition)
            return false;
        if (it->m_nLength > 0 && !(bSkipSameStart && it->m_nPosition == x.m_nPosition))
            return true;
    }
    return false;
}

bool overlapsIn(const _CExtentSet& set, const _CExtent& x, bool bSkipSameStart)
{
    return isValid(x) &&
           reachesInto(set.begin(), set.lower_bound(_CExtent(x.getEnd(), 0)), x, bSkipSameStart);
}

} // namespace

bool _CRecycle::overlapsScanned(const std::vector<_CExtent>& vFree, const _CExtent& x)
{
    if (!isValid(x))
        return false;
    const auto itAfter = std::lower_bound(vFree.begin(), vFree.end(), x.getEnd(),
                                          [](const _CExtent& y, long long n) { return y.m_nPosition < n; });
    return reachesInto(vFree.begin(), itAfter, x, false);
}

bool _CRecycle::overlapsFree(const _CExtent& xExtent) const
{
    return overlapsIn(m_setRealloc, xExtent, false) || overlapsIn(m_setProtected, xExtent, false) ||
           overlapsIn(m_setUnproven, xExtent, false);
}

bool _CRecycle::overlapsFreeApartFrom(const _CExtent& xExtent) const
{
    return overlapsIn(m_setRealloc, xExtent, true) || overlapsIn(m_setProtected, xExtent, true);
}

void _CRecycle::holdUnproven()
{
    for (const _CExtent& x : m_setRealloc)
        if (m_setUnproven.insert(x).second)
            m_nUnprovenBytes += x.m_nLength;
    m_setRealloc.clear();
    m_xFit.clear();
    m_vUnmerged.clear();
    m_bAllUnmerged = false;
}

void _CRecycle::proveAll(const _CExtent& xExclude)
{
    if (m_setUnproven.empty())
        return;
    for (const _CExtent& x : m_setUnproven)
        if (!m_setRealloc.count(x))
            reallocInsert(x);
    m_setUnproven.clear();
    m_nUnprovenBytes = 0;
    m_bAllUnmerged = true;
    (void)merge(xExclude);
}

_CExtentSet _CRecycle::storedReallocatable() const
{
    if (m_setUnproven.empty())
        return m_setRealloc;
    _CExtentSet set = m_setUnproven;
    set.insert(m_setRealloc.begin(), m_setRealloc.end());
    return set;
}

} // namespace kestrow_qsf5
