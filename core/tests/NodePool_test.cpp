// An ordered set whose nodes come from a pool of its own, put through what result sets go
// through (filled, copied, moved, swapped, thinned, cleared and refilled), checked against a
// plain set after each step with the sources gone first; the sanitized build sees any node
// used after its pool went.
#include "core/NodePool.h"
#include "core/PredCollectors.h"

#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using _CPooledSet = _CPredSet<QString, _CPoolAllocator<QString>>;

QString wordOf(int i)
{
    return QStringLiteral("item/%1/").arg(i, 6, 10, QLatin1Char('0'));
}

std::set<QString> plainOf(const _CPooledSet& v)
{
    return std::set<QString>(v.begin(), v.end());
}

std::set<QString> wordsIn(int nFrom, int nTo, int nStep = 1)
{
    std::set<QString> v;
    for (int i = nFrom; i < nTo; i += nStep)
        v.insert(wordOf(i));
    return v;
}

std::unique_ptr<_CPooledSet> filled(int n)
{
    auto p = std::make_unique<_CPooledSet>();
    for (int i = 0; i < n; ++i)
        p->emplace_hint(p->end(), wordOf(i));
    return p;
}

} // namespace

TEST(NodePool, PooledSetOutlivesWhatItWasMadeFrom)
{
    // A copy has its own nodes: the source thinned and gone leaves it whole.
    auto pSource = filled(3000);
    const _CPooledSet xCopy(*pSource);
    EXPECT_TRUE(xCopy.get_allocator() != pSource->get_allocator());
    for (int i = 0; i < 3000; i += 2)
        pSource->erase(wordOf(i));
    EXPECT_EQ(plainOf(*pSource), wordsIn(1, 3000, 2));
    pSource.reset();
    EXPECT_EQ(plainOf(xCopy), wordsIn(0, 3000));

    // A moved set takes its nodes along; the emptied source is filled anew on its own.
    auto pMoved = filled(2500);
    const auto xMovedPool = pMoved->get_allocator();
    _CPooledSet xTaken(std::move(*pMoved));
    EXPECT_TRUE(xTaken.get_allocator() == xMovedPool);
    EXPECT_TRUE(pMoved->empty());
    (*pMoved)(wordOf(7));
    EXPECT_TRUE(pMoved->get_allocator() != xMovedPool);
    pMoved.reset();
    EXPECT_EQ(plainOf(xTaken), wordsIn(0, 2500));

    // Move assignment and swap, the way a stage swaps its new rows in.
    _CPooledSet xTarget = xCopy;
    auto pOther = filled(40);
    const auto xOtherPool = pOther->get_allocator();
    xTarget = std::move(*pOther);
    EXPECT_TRUE(xTarget.get_allocator() == xOtherPool);
    pOther.reset();
    EXPECT_EQ(plainOf(xTarget), wordsIn(0, 40));
    auto pSwapped = filled(1000);
    xTarget.swap(*pSwapped);
    pSwapped.reset();
    EXPECT_EQ(plainOf(xTarget), wordsIn(0, 1000));

    // Copy assignment over a set that holds more: its own nodes are reused or given back.
    _CPooledSet xSmall;
    xSmall(wordOf(1));
    xTarget = xSmall;
    EXPECT_EQ(plainOf(xTarget), wordsIn(1, 2));
}

TEST(NodePool, NodesLieSideBySideInBlocksAndGivenBackOnesServeFirst)
{
    // A node's size is rounded up to its alignment, at least a pointer's.
    const _CNodePool xOdd(41, 1);
    EXPECT_EQ(xOdd.nodeBytes(), 48u);
    EXPECT_TRUE(xOdd.serves(48, 8));
    EXPECT_FALSE(xOdd.serves(49, 8));
    EXPECT_FALSE(xOdd.serves(8, 16));

    // A container's single nodes come from its pool, one after the other in a block;
    // arrays come from the heap.
    using _CNode = std::array<char, 41>;
    _CPoolAllocator<_CNode> xAlloc;
    std::vector<_CNode*> vNodes;
    for (int i = 0; i < 8; ++i)
        vNodes.push_back(xAlloc.allocate(1));
    for (size_t i = 1; i < vNodes.size(); ++i)
        EXPECT_EQ(reinterpret_cast<char*>(vNodes[i]) - reinterpret_cast<char*>(vNodes[i - 1]), 48);
    _CNode* pArray = xAlloc.allocate(3);
    xAlloc.deallocate(pArray, 3);
    xAlloc.deallocate(vNodes[3], 1);
    EXPECT_EQ(xAlloc.allocate(1), vNodes[3]);
    for (_CNode* p : vNodes)
        xAlloc.deallocate(p, 1);

    _CNodePool xPool(40, alignof(void*));
    EXPECT_EQ(xPool.nodeBytes(), 40u);
    std::set<void*> vTaken;
    std::vector<void*> vOrder;
    for (int i = 0; i < 5000; ++i) {
        void* p = xPool.take();
        EXPECT_EQ(reinterpret_cast<quintptr>(p) % alignof(void*), 0u);
        EXPECT_TRUE(vTaken.insert(p).second);
        vOrder.push_back(p);
    }
    // Nodes never overlap: each lies at least a node's size from the next one up.
    for (auto it = vTaken.begin(), itNext = std::next(it); itNext != vTaken.end(); ++it, ++itNext)
        EXPECT_GE(static_cast<char*>(*itNext) - static_cast<char*>(*it), 40);
    // Given back and taken again: no new node while given-back ones remain.
    xPool.give(vOrder[10]);
    xPool.give(vOrder[4000]);
    std::set<void*> vAgain{xPool.take(), xPool.take()};
    EXPECT_EQ(vAgain, (std::set<void*>{vOrder[10], vOrder[4000]}));

    // A set thinned and refilled over and over, its inserts taking the erased nodes.
    auto pSet = filled(4000);
    const std::set<QString> vAll = plainOf(*pSet);
    for (int nRound = 0; nRound < 3; ++nRound) {
        for (int i = nRound; i < 4000; i += 3)
            pSet->erase(wordOf(i));
        for (int i = nRound; i < 4000; i += 3)
            (*pSet)(wordOf(i));
    }
    EXPECT_EQ(plainOf(*pSet), vAll);
}
