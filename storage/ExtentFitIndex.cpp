// Treap over free extents with the longest length of each subtree.
#include "storage/ExtentFitIndex.h"

#include <algorithm>

namespace kestrow_qsf5 {

// Keeps free extents in a binary tree ordered by position, while pseudo-random priorities in heap
// order keep it shallow. The nodes lie in one vector and link by index, -1 meaning none, so links
// survive when the vector grows. Insert and erase cut the tree with split and put it together with
// join; both call update after changing a link, which keeps nMaxLen right. The search relies on
// nMaxLen to pass over whole subtrees.
void _CExtentFitIndex::clear()
{
    m_vNodes.clear();
    m_vFree.clear();
    m_iRoot = -1;
    m_nSize = 0;
}

int _CExtentFitIndex::newNode(const _CExtent& xExtent)
{
    // xorshift: priorities only need to be well spread, not unpredictable.
    m_nSeed ^= m_nSeed << 13;
    m_nSeed ^= m_nSeed >> 17;
    m_nSeed ^= m_nSeed << 5;
    const _CNode node{xExtent.m_nPosition, xExtent.m_nLength, xExtent.m_nLength, m_nSeed, -1, -1};
    // Slots of erased nodes are used first, so the vector grows only when none is free.
    if (!m_vFree.empty()) {
        const int i = m_vFree.back();
        m_vFree.pop_back();
        m_vNodes[size_t(i)] = node;
        return i;
    }
    m_vNodes.push_back(node);
    return int(m_vNodes.size() - 1);
}

void _CExtentFitIndex::update(int i)
{
    // Reads the children's nMaxLen, so they must be up to date first: callers work from the bottom
    // up.
    _CNode& n = m_vNodes[size_t(i)];
    n.nMaxLen = n.nLen;
    if (n.iLeft >= 0)
        n.nMaxLen = std::max(n.nMaxLen, m_vNodes[size_t(n.iLeft)].nMaxLen);
    if (n.iRight >= 0)
        n.nMaxLen = std::max(n.nMaxLen, m_vNodes[size_t(n.iRight)].nMaxLen);
}

void _CExtentFitIndex::split(int t, long long nPos, int& iLess, int& iRest)
{
    if (t < 0) {
        iLess = iRest = -1;
        return;
    }
    // This node and its left subtree lie below nPos, so only the right subtree can need cutting.
    // Splitting 10, 20, 30 at 20 gives 10 and 20, 30.
    if (m_vNodes[size_t(t)].nPos < nPos) {
        int iL = -1, iR = -1;
        split(m_vNodes[size_t(t)].iRight, nPos, iL, iR);
        m_vNodes[size_t(t)].iRight = iL;
        update(t);
        iLess = t;
        iRest = iR;
    } else {
        int iL = -1, iR = -1;
        split(m_vNodes[size_t(t)].iLeft, nPos, iL, iR);
        m_vNodes[size_t(t)].iLeft = iR;
        update(t);
        iLess = iL;
        iRest = t;
    }
}

int _CExtentFitIndex::join(int a, int b)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    // Every position in a must be below every one in b; this is not checked. The higher priority
    // becomes the root, which keeps the heap order.
    if (m_vNodes[size_t(a)].nPrio > m_vNodes[size_t(b)].nPrio) {
        m_vNodes[size_t(a)].iRight = join(m_vNodes[size_t(a)].iRight, b);
        update(a);
        return a;
    }
    m_vNodes[size_t(b)].iLeft = join(a, m_vNodes[size_t(b)].iLeft);
    update(b);
    return b;
}

void _CExtentFitIndex::insert(const _CExtent& xExtent)
{
    // Removing the old extent first keeps positions unique and the count right.
    erase(xExtent.m_nPosition);
    int iLess = -1, iRest = -1;
    split(m_iRoot, xExtent.m_nPosition, iLess, iRest);
    m_iRoot = join(join(iLess, newNode(xExtent)), iRest);
    ++m_nSize;
}

void _CExtentFitIndex::erase(long long nPosition)
{
    int iLess = -1, iRest = -1;
    split(m_iRoot, nPosition, iLess, iRest);
    int iMid = -1, iGreater = -1;
    // nPosition + 1 cannot overflow for any position a container can hold.
    split(iRest, nPosition + 1, iMid, iGreater);
    // Unique positions make the middle part a single node, so one slot is freed. For an absent
    // position it is -1, and the join below restores the same set.
    if (iMid >= 0) {
        m_vFree.push_back(iMid);
        --m_nSize;
    }
    m_iRoot = join(iLess, iGreater);
}

int _CExtentFitIndex::findIn(int t, long long nFrom, long long nNeed) const
{
    while (t >= 0) {
        const _CNode& n = m_vNodes[size_t(t)];
        if (n.nMaxLen < nNeed)
            return -1;
        if (n.nPos < nFrom) {
            t = n.iRight;
            continue;
        }
        // The left side goes first because it holds lower positions. It can fail although its
        // nMaxLen suffices, when the long extent lies before nFrom.
        const int iLeft = findIn(n.iLeft, nFrom, nNeed);
        if (iLeft >= 0)
            return iLeft;
        // With lengths 4, 8, 16 at 10, 20, 30 and 20 as root, a need of 10 from 0 rejects the left
        // by nMaxLen 4, then 8 here, and finds 30.
        if (n.nLen >= nNeed)
            return t;
        t = n.iRight;
    }
    return -1;
}

bool _CExtentFitIndex::findFirst(long long nFrom, long long nNeed, _CExtent& xOut) const
{
    const int i = findIn(m_iRoot, nFrom, nNeed);
    if (i < 0)
        return false;
    xOut = _CExtent(m_vNodes[size_t(i)].nPos, m_vNodes[size_t(i)].nLen);
    return true;
}

} // namespace kestrow_qsf5
