// Folder trees that a damaged or hostile container can describe: tables shared by many
// folders, stored names that paths resolve elsewhere, and very deep branches. None of
// them may make a walk endless, exhaust the stack or lose the sound parts.
#include "storage/FolderTree.h"
#include "storage/Storage.h"
#include "storage/StructStroage.h"
#include "testsupport/MemContainer.h"

#include <gtest/gtest.h>

#include <string>

using namespace kestrow_qsf5;

using container_test::bytesOf;
using container_test::MemContainer;
using container_test::storeTable;

namespace {

// Level i's table holds two sub-folders whose records both point at level i+1's table:
// 40 tables describe 2^40 folders under "a". Beside them keep.txt and freed space.
std::string sharedTablesContainer()
{
    MemContainer c;
    EXPECT_EQ(c.iOpen, 0);
    EXPECT_EQ(c.put("keep.txt", std::string(3000, 'k')), 3000);
    EXPECT_EQ(c.put("big.bin", std::string(8000, 'b')), 8000);
    _CFolderEntry xScratch(nullptr, std::string());
    _CEntry xBelow;
    bool bHaveBelow = false;
    for (int i = 40; i >= 1; --i) {
        _CFolderEntry* pLevel = xScratch._newFolder("level" + std::to_string(i));
        for (const char* pszName : {"x", "y"}) {
            _CFolderEntry* pSub = pLevel->_newFolder(pszName);
            if (bHaveBelow)
                pSub->assignRecord(xBelow);
        }
        xBelow = storeTable(c, pLevel);
        bHaveBelow = true;
    }
    _CFolderEntry* pA = c.tree().getFolder("a", true);
    EXPECT_NE(pA, nullptr);
    pA->assignRecord(xBelow);
    pA->setLoaded(false);
    EXPECT_EQ(c.xStg.commit(), 0);
    EXPECT_TRUE(c.tree().removeFile("big.bin")); // free space for the optimisation
    EXPECT_EQ(c.xStg.commit(), 0);
    return bytesOf(c.xStream);
}

} // namespace

// Loading a branch of the shared tables reads each table once; a table met a second time is
// refused, so removal, moves and optimisation end at once with a failure instead of walking
// forever, and the sound entries stay readable.
TEST(HostileTree, TablesSharedByManyFoldersAreReadOnce)
{
    const std::string sBytes = sharedTablesContainer();
    ASSERT_FALSE(sBytes.empty());
    {
        MemContainer c(sBytes);
        ASSERT_EQ(c.iOpen, 0);
        EXPECT_NE(c.tree().getFolder("a/x/x/x", false), nullptr); // one path: distinct tables
        EXPECT_EQ(c.tree().getFolder("a/y", false), nullptr);     // a/x read that table already
        EXPECT_FALSE(c.tree().removeFolder("a"));
        ASSERT_NE(c.tree().getFolder("b", true), nullptr);
        EXPECT_EQ(c.tree().moveEntry("a", "b", 0), nullptr); // its branch cannot be loaded
        EXPECT_EQ(c.tree().getFolder("b", false)->folders().size(), 0u);
        EXPECT_EQ(c.get("keep.txt"), std::string(3000, 'k'));
    }
    {
        MemContainer c(sBytes);
        ASSERT_EQ(c.iOpen, 0);
        EXPECT_GE(c.xStg.optimizeForSize(nullptr, nullptr), 0);
        EXPECT_EQ(c.get("keep.txt"), std::string(3000, 'k'));
    }
}

// Stored names are not checked on load; "." and ".." as folder names would resolve, as a
// path, to the folder itself or its parent. Listing the data extents (optimisation) walks
// the entries themselves and ends.
TEST(HostileTree, DotNamesDoNotLoopTheExtentListing)
{
    std::string sBytes;
    {
        MemContainer c;
        ASSERT_EQ(c.iOpen, 0);
        ASSERT_EQ(c.put("keep.txt", std::string(5000, 'k')), 5000);
        ASSERT_EQ(c.put("dot/inner.txt", "inner"), 5);
        ASSERT_EQ(c.put("big.bin", std::string(9000, 'b')), 9000);
        ASSERT_NE(c.tree().getFolder("dotdot", true), nullptr);
        ASSERT_EQ(c.tree().getFolder("dot", false)->_setName("."), 0);
        ASSERT_EQ(c.tree().getFolder("dotdot", false)->_setName(".."), 0);
        c.tree().root()._setDirtyUp();
        ASSERT_EQ(c.xStg.commit(), 0);
        ASSERT_TRUE(c.tree().removeFile("big.bin"));
        ASSERT_EQ(c.xStg.commit(), 0);
        sBytes = bytesOf(c.xStream);
    }
    MemContainer c(sBytes);
    ASSERT_EQ(c.iOpen, 0);
    std::set<_CStructStroage::_CTaggedExtent> setExtents;
    EXPECT_GE(c.xStg._listDataExtents("", setExtents), 3); // root table, keep.txt, "."'s table, inner
    EXPECT_GE(c.xStg.optimizeForSize(nullptr, nullptr), 0);
    EXPECT_EQ(c.get("keep.txt"), std::string(5000, 'k'));
}

// A branch far deeper than the call stack could hold frames for: walks, dirty marking,
// branch sizes, listing and deletion all run without recursion.
TEST(HostileTree, VeryDeepBranchesAreWalkedAndDeletedWithoutRecursion)
{
    constexpr int kDepth = 400000;
    MemContainer c;
    ASSERT_EQ(c.iOpen, 0);
    _CFolderEntry* pTop = c.tree().root()._newFolder("deep");
    _CFolderEntry* p = pTop;
    for (int i = 0; i < kDepth; ++i) {
        p->setLoaded(true);
        p->m_nFileSize = 1;
        p = p->_newFolder("d");
    }
    p->setLoaded(true);
    p->m_nFileSize = 1;

    int nVisited = 0, nMaxDepth = 0;
    auto pre = [&](_CFolderEntry*, int iDepth) {
        ++nVisited;
        nMaxDepth = iDepth > nMaxDepth ? iDepth : nMaxDepth;
    };
    std::vector<_CFolderEntry*> vPost;
    auto post = [&](_CFolderEntry* pFolder, int) {
        if (vPost.size() < 2)
            vPost.push_back(pFolder);
    };
    pTop->_traverse_branch(0, pre, post);
    EXPECT_EQ(nVisited, kDepth + 1);
    EXPECT_EQ(nMaxDepth, kDepth);
    ASSERT_EQ(vPost.size(), 2u);
    EXPECT_EQ(vPost[0], p); // children before their parents
    EXPECT_EQ(vPost[1], p->getParent());

    pTop->_setDirtyRecursively(true);
    EXPECT_TRUE(p->isDirty());
    int64_t nSize = 0, nPacked = 0;
    pTop->_branchTableSizes(nSize, nPacked);
    EXPECT_EQ(nSize, kDepth + 1);

    // The listing tags each entry with its path, so its cost grows with depth squared;
    // a shallower branch (still beyond a recursion's reach under the sanitizers) does.
    _CFolderEntry* pListed = c.tree().root()._newFolder("listed");
    p = pListed;
    for (int i = 0; i < kDepth / 20; ++i) {
        p->setLoaded(true);
        p = p->_newFolder("d");
    }
    p->setLoaded(true);
    p->m_vExtents.push_back(_CExtent{1 << 20, 100}); // only listed, never read
    std::set<_CStructStroage::_CTaggedExtent> setExtents;
    EXPECT_EQ(c.xStg._listDataExtents("listed", setExtents), 1);
    ASSERT_EQ(setExtents.size(), 1u);
    EXPECT_EQ(setExtents.begin()->sPath.size(), std::string("listed").size() + 2 * size_t(kDepth / 20));

    EXPECT_TRUE(c.tree().root()._removeFolder(pTop)); // deletes the whole branch
    ASSERT_EQ(c.tree().root().folders().size(), 1u);
    EXPECT_EQ(c.tree().root().folders()[0]->getName(), "listed");
}

// A damaged record whose extents name the header, or space beyond the data end, marks the
// container damaged as its table is read. Removing or rewriting the entry never puts that
// space into the free list (the next stores would take it, lowest positions first, and
// overwrite the header); stores and commits are refused, so the bytes stay as they are.
TEST(HostileTree, ExtentsOutsideTheDataAreaAreNeverFreed)
{
    std::string sBytes;
    {
        MemContainer c;
        ASSERT_EQ(c.iOpen, 0);
        ASSERT_EQ(c.put("keep.txt", std::string(4000, 'k')), 4000);
        ASSERT_EQ(c.put("victim", "v"), 1);
        ASSERT_EQ(c.put("rewritten", "r"), 1);
        ASSERT_EQ(c.xStg.commit(), 0);
        const long long nEnd = c.xStg.storage()->getHeader().getParam(_CStgDescriptor::paramDataEnd);
        const _CExtents vBad{_CExtent(0, 512), _CExtent(nEnd + 4096, 8192),
                             _CExtent((1LL << 62) + 5, 0x7FFFFFFF)};
        c.tree().getFile("victim", false)->m_vExtents = vBad;
        c.tree().getFile("rewritten", false)->m_vExtents = vBad;
        c.tree().root()._setDirtyUp();
        ASSERT_EQ(c.xStg.commit(), 0);
        sBytes = bytesOf(c.xStream);
    }
    MemContainer c(sBytes);
    ASSERT_EQ(c.iOpen, 0);
    EXPECT_TRUE(c.xStg.storage()->isDamaged());
    EXPECT_TRUE(c.tree().removeFile("victim"));
    EXPECT_LT(c.put("rewritten", std::string(300, 'n')), 0);
    if (const _CRecycle* pRecycle = c.xStg.storage()->getRecycle()) {
        for (const _CExtent& x : pRecycle->getReallocatable())
            EXPECT_GE(x.m_nPosition, 512) << x.m_nLength;
    }
    EXPECT_LT(c.put("new", std::string(200, 'a')), 0);
    EXPECT_EQ(c.xStg.commit(), -33);
    EXPECT_TRUE(bytesOf(c.xStream) == sBytes) << "the damaged container was written to";
    EXPECT_EQ(c.get("keep.txt"), std::string(4000, 'k'));
}

namespace {

// A committed container with a, a/deeper and b, freed space, and a byte of a's table
// flipped.
std::string flippedTableContainer()
{
    std::string sBytes;
    long long nTablePos = -1;
    {
        MemContainer c;
        EXPECT_EQ(c.iOpen, 0);
        EXPECT_TRUE(c.tree().setDefaultCompression(0, 0));
        EXPECT_EQ(c.put("a/x.txt", std::string(700, 'x')), 700);
        EXPECT_EQ(c.put("a/deeper/z.txt", "z"), 1);
        EXPECT_EQ(c.put("b/y.txt", std::string(800, 'y')), 800);
        EXPECT_EQ(c.put("gone.bin", std::string(6000, 'g')), 6000);
        EXPECT_EQ(c.xStg.commit(), 0);
        EXPECT_TRUE(c.tree().removeFile("gone.bin"));
        EXPECT_EQ(c.xStg.commit(), 0);
        nTablePos = c.tree().getFolder("a", false)->m_vExtents.at(0).m_nPosition;
        sBytes = bytesOf(c.xStream);
    }
    const size_t nAt = size_t(nTablePos) + 14 + 28 + 20;
    sBytes[nAt] = char(sBytes[nAt] ^ 0x5A);
    return sBytes;
}

} // namespace

// Opening reads the root table only; a damaged sub-folder table fails only the paths
// through that folder, loads no partial entries, and survives commits of its parent.
TEST(HostileTree, DamagedSubFolderTableFailsOnlyItsPaths)
{
    const std::string sBytes = flippedTableContainer();
    std::string sAfter;
    {
        MemContainer c(sBytes);
        ASSERT_EQ(c.iOpen, 0);
        const auto& vFolders = c.tree().root().folders();
        ASSERT_EQ(vFolders.size(), 2u);
        EXPECT_FALSE(vFolders[0]->isLoaded());
        EXPECT_FALSE(vFolders[1]->isLoaded());
        EXPECT_EQ(c.get("b/y.txt"), std::string(800, 'y'));
        EXPECT_EQ(c.tree().getFolder("a", false), nullptr);
        EXPECT_EQ(c.get("a/x.txt"), "<failed>");
        EXPECT_FALSE(vFolders[0]->isLoaded());
        EXPECT_TRUE(vFolders[0]->files().empty());
        EXPECT_TRUE(vFolders[0]->folders().empty());
        EXPECT_FALSE(c.tree().removeFolder("a"));
        EXPECT_EQ(c.tree().getFile("a/new.txt", true), nullptr);
        ASSERT_EQ(c.put("b/w.txt", "w"), 1);
        ASSERT_EQ(c.xStg.commit(), 0);
        sAfter = bytesOf(c.xStream);
    }
    MemContainer c(sAfter);
    ASSERT_EQ(c.iOpen, 0);
    ASSERT_EQ(c.tree().root().folders().size(), 2u);
    EXPECT_EQ(c.tree().root().folders()[0]->getName(), "a");
    EXPECT_EQ(c.get("b/w.txt"), "w");
    EXPECT_EQ(c.get("b/y.txt"), std::string(800, 'y'));
}

namespace {

bool countTold(const char* pszName, const char*, int64_t, void* pUser)
{
    static_cast<std::vector<std::string>*>(pUser)->push_back(pszName);
    return true;
}

} // namespace

// The walk that proves the stored free list reads every table not read yet. A table it
// cannot read (damaged bytes, or one the tree reaches twice) ends it within a few steps: the
// table is told once as a lookup would tell it, and the listed free space is never used in
// that session, by the stores after it either.
TEST(HostileTree, ProvingWalkEndsAtATableItCannotRead)
{
    const struct
    {
        const char* pszCase;
        std::string sBytes;
    } kCases[] = {{"tables shared by many folders", sharedTablesContainer()},
                  {"a damaged table", flippedTableContainer()}};
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.pszCase);
        ASSERT_FALSE(k.sBytes.empty());
        MemContainer c(k.sBytes);
        ASSERT_EQ(c.iOpen, 0);
        std::vector<std::string> vTold;
        c.tree().setUnreadableCallback(&countTold, &vTold);
        const long long nEnd = c.xStg.storage()->getHeader().getParam(_CStgDescriptor::paramDataEnd);
        ASSERT_EQ(c.put("new.bin", std::string(5000, 'n')), 5000);
        EXPECT_GE(c.tree().getFile("new.bin", false)->m_vExtents.front().m_nPosition, nEnd);
        ASSERT_EQ(c.xStg.commit(), 0);
        int n = 2, nCalls = 0;
        while (n == 2 && nCalls < 200) {
            n = c.tree()._proveFreeSpaceStep(4);
            ++nCalls;
        }
        EXPECT_EQ(n, 1);
        EXPECT_LT(nCalls, 30);
        EXPECT_EQ(vTold.size(), 1u);
        EXPECT_EQ(c.tree()._proveFreeSpaceStep(4), 1);
        EXPECT_FALSE(c.xStg.storage()->getRecycle()->getUnproven().empty());
        const _CExtentSet setUnproven = c.xStg.storage()->getRecycle()->getUnproven();
        ASSERT_EQ(c.put("later.bin", std::string(5000, 'l')), 5000);
        for (const _CExtent& x : c.tree().getFile("later.bin", false)->m_vExtents)
            for (const _CExtent& y : setUnproven)
                EXPECT_FALSE(x.m_nPosition < y.getEnd() && y.m_nPosition < x.getEnd())
                    << "stored into free space that was never proven";
        ASSERT_EQ(c.xStg.commit(), 0);
        EXPECT_EQ(vTold.size(), 1u);
        MemContainer again(c.bytes());
        ASSERT_EQ(again.iOpen, 0);
        EXPECT_EQ(again.get("later.bin"), std::string(5000, 'l'));
    }
}
