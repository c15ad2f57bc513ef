// An index over free extents, ordered by position, that finds the lowest-positioned extent
// of at least a given length in logarithmic time (a treap keeping each subtree's longest
// length). The free list uses it so that its walks skip short extents without visiting them.
#pragma once

#include "storage/Serial.h"

#include <cstdint>
#include <vector>

namespace kestrow_qsf5 {

class _CExtentFitIndex
{
public:
    void clear();
    // Positions are unique: inserting a position already present replaces its length.
    void insert(const _CExtent& xExtent);
    void erase(long long nPosition);
    // The extent with the lowest position >= nFrom whose length is >= nNeed.
    [[nodiscard]] bool findFirst(long long nFrom, long long nNeed, _CExtent& xOut) const;
    size_t size() const { return m_nSize; }

private:
    struct _CNode
    {
        long long nPos;
        int nLen;
        int nMaxLen;
        uint32_t nPrio;
        int iLeft;
        int iRight;
    };

    int newNode(const _CExtent& xExtent);
    void update(int i);
    // Splits t into keys < nPos and keys >= nPos.
    void split(int t, long long nPos, int& iLess, int& iRest);
    int join(int a, int b);
    int findIn(int t, long long nFrom, long long nNeed) const;

    std::vector<_CNode> m_vNodes;
    std::vector<int> m_vFree;
    int m_iRoot = -1;
    size_t m_nSize = 0;
    uint32_t m_nSeed = 0x9e3779b9u;
};

} // namespace kestrow_qsf5
