// The check of every folder table at open, walked inside the storage: it must name the
// folder, mark the container damaged and load the folders exactly as listing every folder
// by its path, breadth first, does.
#include "storage/FolderTree.h"
#include "storage/Storage.h"
#include "testsupport/MemContainer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace kestrow_qsf5;
using container_test::MemContainer;
using container_test::noise;
using container_test::storeTable;

namespace tablecheck_test {

// What a walk ended with: 0 all read, 1 a folder could not be read (its path), -1 undecided.
struct _CWalkEnd
{
    int nResult = -2;
    std::string sFolder;
    bool bDamaged = false;
    std::vector<std::string> vLoaded; // every loaded folder, depth first
};

void collectLoaded(const _CFolderEntry& xFolder, const std::string& sPath, std::vector<std::string>& vOut)
{
    if (xFolder.isLoaded())
        vOut.push_back(sPath);
    for (const auto& p : xFolder.folders())
        collectLoaded(*p, sPath + '/' + p->getName(), vOut);
}

// Each folder listed by its path, breadth first, its sub-folders' names passed on as a C
// caller sees them (up to a zero byte), "", ".", ".." and names with separators left out.
void walkTreeByListings(_CFolderTree& xTree, _CWalkEnd& x)
{
    x.nResult = 0;
    std::vector<std::string> vQueue{std::string()};
    for (size_t i = 0; i < vQueue.size(); ++i) {
        const _CFolderEntry* p = xTree.getFolder(vQueue[i], false);
        if (!p) {
            x.nResult = 1;
            x.sFolder = vQueue[i];
            break;
        }
        for (const auto& pSub : p->folders()) {
            const std::string sName(pSub->getName().c_str());
            if (sName.empty() || sName == "." || sName == ".." ||
                sName.find_first_of("/\\") != std::string::npos)
                continue;
            vQueue.push_back(vQueue[i].empty() ? sName : vQueue[i] + '/' + sName);
        }
    }
}

_CWalkEnd walkByListings(const std::string& sBytes)
{
    MemContainer c(sBytes);
    EXPECT_EQ(c.iOpen, 0);
    _CWalkEnd x;
    walkTreeByListings(c.tree(), x);
    x.bDamaged = c.xStg.storage()->isDamaged();
    collectLoaded(c.tree().root(), std::string(), x.vLoaded);
    return x;
}

_CWalkEnd checkTables(const std::string& sBytes)
{
    MemContainer c(sBytes);
    EXPECT_EQ(c.iOpen, 0);
    _CWalkEnd x;
    x.nResult = c.tree()._checkFolderTables(x.sFolder);
    x.bDamaged = c.xStg.storage()->isDamaged();
    collectLoaded(c.tree().root(), std::string(), x.vLoaded);
    return x;
}

size_t countLoaded(const _CFolderEntry& xFolder)
{
    size_t n = xFolder.isLoaded() ? 1 : 0;
    for (const auto& p : xFolder.folders())
        n += countLoaded(*p);
    return n;
}

// The walk in steps of nTables: each step reads at most so many tables, and it ends as the
// one-go walk does.
_CWalkEnd checkTablesInSteps(const std::string& sBytes, int nTables)
{
    MemContainer c(sBytes);
    EXPECT_EQ(c.iOpen, 0);
    _CWalkEnd x;
    for (int nSteps = 0;; ++nSteps) {
        const size_t nBefore = countLoaded(c.tree().root());
        x.nResult = c.tree()._checkFolderTablesStep(nTables, x.sFolder);
        // A table that fails to read is not loaded: the count stays within the step.
        EXPECT_LE(countLoaded(c.tree().root()), nBefore + size_t(nTables));
        if (x.nResult != 2 || nSteps > 1000)
            break;
    }
    std::string sAgain;
    EXPECT_EQ(c.tree()._checkFolderTablesStep(nTables, sAgain), x.nResult) << "an ended walk answers alike";
    EXPECT_EQ(sAgain, x.sFolder);
    x.bDamaged = c.xStg.storage()->isDamaged();
    collectLoaded(c.tree().root(), std::string(), x.vLoaded);
    return x;
}

// A folder with its files and sub-folders (by their records), stored as a table: its record.
_CEntry storedFolder(MemContainer& c, const std::vector<std::string>& vFiles,
                     const std::vector<std::pair<std::string, const _CEntry*>>& vFolders)
{
    _CFolderEntry xScratch(nullptr, std::string());
    _CFolderEntry* pFolder = xScratch._newFolder("scratch");
    for (const std::string& s : vFiles)
        pFolder->_newFile(s);
    for (const auto& x : vFolders) {
        _CFolderEntry* pSub = pFolder->_newFolder(x.first);
        if (x.second)
            pSub->assignRecord(*x.second);
    }
    return storeTable(c, pFolder);
}

// Puts a stored folder under the root by its record.
void mount(MemContainer& c, const std::string& sName, const _CEntry& xRecord)
{
    _CFolderEntry* p = c.tree().getFolder(sName, true);
    ASSERT_NE(p, nullptr);
    p->assignRecord(xRecord);
    p->setLoaded(false);
}

std::string committed(MemContainer& c)
{
    EXPECT_EQ(c.xStg.commit(), 0);
    return c.bytes();
}

// Three levels; one folder has more sub-folders than a short scan handles, two of them
// named alike but for case, so a path reaches only the first in list order ("twin", not
// "Twin"; "Pair", not "pAIR").
std::string soundBranches()
{
    MemContainer c;
    EXPECT_EQ(c.iOpen, 0);
    EXPECT_GT(c.put("top.txt", std::string(400, 't')), 0);
    for (int i = 0; i < 20; ++i)
        EXPECT_GT(c.put("many/n" + std::to_string(i) + "/note.html", std::string(300, 'n')), 0);
    EXPECT_GT(c.put("many/Twin/a.txt", "a"), 0);
    EXPECT_GT(c.put("few/Pair/b.txt", "b"), 0);
    EXPECT_GT(c.put("few/deep/er/c.txt", std::string(900, 'c')), 0);
    const std::string sBytes = committed(c);
    // The twins' second names: a stored table may hold names a lookup cannot tell apart.
    MemContainer d(sBytes);
    EXPECT_NE(d.tree().getFolder("many/n3", false), nullptr);
    EXPECT_EQ(d.tree().getFolder("many/n3", false)->_setName("twin"), 0);
    EXPECT_EQ(d.tree().getFolder("few/deep", false)->_setName("pAIR"), 0);
    d.tree().getFolder("many", false)->_setDirtyUp();
    d.tree().getFolder("few", false)->_setDirtyUp();
    return committed(d);
}

// soundBranches() with the table of "few/Pair" damaged: eight bytes in the middle of its
// first extent flipped, as a bad sector leaves it.
std::string pairDamaged()
{
    std::string sBytes = soundBranches();
    MemContainer c(sBytes);
    EXPECT_EQ(c.iOpen, 0);
    const _CFolderEntry* p = c.tree().getFolder("few/Pair", false);
    if (!p || p->m_vExtents.empty()) {
        ADD_FAILURE() << "no table of few/Pair";
        return sBytes;
    }
    const long long nMid = p->m_vExtents.front().m_nPosition + p->m_vExtents.front().m_nLength / 2;
    for (long long i = nMid - 4; i < nMid + 4; ++i)
        sBytes[size_t(i)] = char(sBytes[size_t(i)] ^ 0x5A);
    return sBytes;
}

} // namespace tablecheck_test

using namespace tablecheck_test;

TEST(FolderTableCheck, NamesTheFolderAndMarksDamageWhereTheListingWalkDoes)
{
    struct Case
    {
        const char* pszWhat;
        std::function<std::string()> fnBytes;
        int nExpected; // what the listing walk ends with
    };
    const Case vCases[] = {
        {"sound branches with names alike", soundBranches, 0},
        {"a table read by two folders",
         [] {
             MemContainer c;
             EXPECT_EQ(c.iOpen, 0);
             EXPECT_GT(c.put("keep.txt", std::string(2000, 'k')), 0);
             const _CEntry xLeaf = storedFolder(c, {"f.txt"}, {});
             const _CEntry xTwo = storedFolder(c, {}, {{"x", &xLeaf}, {"y", &xLeaf}});
             mount(c, "a", xTwo);
             return committed(c);
         },
         1},
        {"a file record outside the data",
         [] {
             MemContainer c;
             EXPECT_EQ(c.iOpen, 0);
             EXPECT_GT(c.put("keep.txt", std::string(2000, 'k')), 0);
             _CFolderEntry xScratch(nullptr, std::string());
             _CFolderEntry* p = xScratch._newFolder("scratch");
             _CFileEntry* pFile = p->_newFile("far.bin");
             pFile->m_vExtents.push_back(_CExtent{1LL << 40, 4096});
             pFile->m_nFileSize = pFile->m_nPackSize = 100;
             mount(c, "b", storeTable(c, p));
             return committed(c);
         },
         0},
        {"dot names and a name with a separator",
         [] {
             MemContainer c;
             EXPECT_EQ(c.iOpen, 0);
             const _CEntry xLeaf = storedFolder(c, {"f.txt"}, {});
             const _CEntry xSame = storedFolder(c, {"g.txt"}, {});
             const _CEntry xOther = storedFolder(c, {"h.txt"}, {});
             const _CEntry xDots = storedFolder(c, {}, {{".", &xLeaf}, {"..", &xSame}, {"s/t", &xOther}});
             mount(c, "d", xDots);
             return committed(c);
         },
         0},
    };
    for (const Case& x : vCases) {
        const std::string sBytes = x.fnBytes();
        const _CWalkEnd xWalk = walkByListings(sBytes);
        EXPECT_EQ(xWalk.nResult, x.nExpected) << x.pszWhat;
        const _CWalkEnd xCheck = checkTables(sBytes);
        EXPECT_EQ(xCheck.nResult, xWalk.nResult) << x.pszWhat;
        EXPECT_EQ(xCheck.sFolder, xWalk.sFolder) << x.pszWhat;
        EXPECT_EQ(xCheck.bDamaged, xWalk.bDamaged) << x.pszWhat;
        EXPECT_EQ(xCheck.vLoaded, xWalk.vLoaded) << x.pszWhat;
        for (const int nTables : {1, 3}) {
            const _CWalkEnd xSteps = checkTablesInSteps(sBytes, nTables);
            EXPECT_EQ(xSteps.nResult, xWalk.nResult) << x.pszWhat << ", steps of " << nTables;
            EXPECT_EQ(xSteps.sFolder, xWalk.sFolder) << x.pszWhat << ", steps of " << nTables;
            EXPECT_EQ(xSteps.bDamaged, xWalk.bDamaged) << x.pszWhat << ", steps of " << nTables;
            EXPECT_EQ(xSteps.vLoaded, xWalk.vLoaded) << x.pszWhat << ", steps of " << nTables;
        }
    }
    EXPECT_TRUE(walkByListings(vCases[2].fnBytes()).bDamaged);
    EXPECT_EQ(walkByListings(vCases[1].fnBytes()).sFolder, "a/y");
}

// Every byte of three tables flipped in turn: a sub-folder's, one of its own sub-folders'
// and the one of a twin that a path cannot reach; each container is checked both ways.
TEST(FolderTableCheck, EveryByteFlipOfATableEndsBothWalksAlike)
{
    const std::string sSound = soundBranches();
    std::vector<_CExtent> vTables;
    {
        MemContainer c(sSound);
        ASSERT_EQ(c.iOpen, 0);
        for (const char* pszFolder : {"many", "many/n5"}) {
            const _CFolderEntry* p = c.tree().getFolder(pszFolder, false);
            ASSERT_NE(p, nullptr) << pszFolder;
            vTables.insert(vTables.end(), p->m_vExtents.begin(), p->m_vExtents.end());
        }
        // The twin no path reaches: its table is read by neither walk.
        for (const auto& p : c.tree().getFolder("many", false)->folders())
            if (p->getName() == "Twin")
                vTables.insert(vTables.end(), p->m_vExtents.begin(), p->m_vExtents.end());
    }
    int nFailed = 0;
    for (const _CExtent& x : vTables) {
        for (long long nPos = x.m_nPosition; nPos < x.getEnd(); ++nPos) {
            std::string sBytes = sSound;
            sBytes[size_t(nPos)] = char(sBytes[size_t(nPos)] ^ 0x5A);
            const _CWalkEnd xWalk = walkByListings(sBytes);
            const _CWalkEnd xCheck = checkTables(sBytes);
            ASSERT_EQ(xCheck.nResult, xWalk.nResult) << "byte " << nPos;
            ASSERT_EQ(xCheck.sFolder, xWalk.sFolder) << "byte " << nPos;
            ASSERT_EQ(xCheck.bDamaged, xWalk.bDamaged) << "byte " << nPos;
            ASSERT_EQ(xCheck.vLoaded, xWalk.vLoaded) << "byte " << nPos;
            nFailed += xWalk.nResult;
        }
    }
    EXPECT_GT(nFailed, 0);
}

// A blank name is one a path cannot reach as itself: the check leaves it to the listings.
TEST(FolderTableCheck, ABlankOrZeroHoldingNameIsLeftToTheListings)
{
    for (const std::string& sName : {std::string(" "), std::string("a\0b", 3)}) {
        MemContainer c;
        ASSERT_EQ(c.iOpen, 0);
        const _CEntry xLeaf = storedFolder(c, {"f.txt"}, {});
        mount(c, "e", storedFolder(c, {}, {{sName, &xLeaf}}));
        EXPECT_EQ(checkTables(committed(c)).nResult, -1) << sName.size();
    }
}

// Between two steps the tree is used: a look-up that cannot read a table ends the walk with
// that folder at once, and folders removed, moved or renamed meanwhile make the walk begin
// again, so that it still reads every table and holds no folder that is gone.
TEST(FolderTableCheck, StepsMeetLookupsAndChangesOfTheTree)
{
    const std::string sSound = soundBranches();
    const std::string sDamaged = pairDamaged();
    ASSERT_EQ(checkTables(sDamaged).sFolder, "few/Pair");
    {
        // The look-up reads "few", then fails at "few/Pair": a step that reads nothing tells.
        MemContainer c(sDamaged);
        ASSERT_EQ(c.iOpen, 0);
        std::string sFolder;
        EXPECT_EQ(c.tree()._checkFolderTablesStep(0, sFolder), 2);
        EXPECT_EQ(c.tree().getFolder("few/Pair/b", false), nullptr);
        EXPECT_EQ(c.tree()._checkFolderTablesStep(0, sFolder), 1);
        EXPECT_EQ(sFolder, "few/Pair");
        EXPECT_EQ(countLoaded(c.tree().root()), 2u) << "the root, few and nothing else";
    }
    for (const std::string* pBytes : {&sSound, static_cast<const std::string*>(&sDamaged)}) {
        MemContainer c(*pBytes);
        ASSERT_EQ(c.iOpen, 0);
        std::string sFolder;
        ASSERT_EQ(c.tree()._checkFolderTablesStep(4, sFolder), 2);
        // A folder the walk has queued is removed, "many" with its other sub-folders goes
        // below "few", a folder of it is renamed and one goes to the top: every folder queued
        // has moved, and one is gone.
        ASSERT_TRUE(c.tree().removeFolder("many/n12"));
        ASSERT_NE(c.tree().moveEntry("many", "few", 0), nullptr);
        ASSERT_EQ(c.tree().setName("few/many/n7", "seven"), 0);
        ASSERT_NE(c.tree().moveEntry("few/many/n9", "", -1), nullptr);
        int nResult = 2;
        for (int i = 0; i < 1000 && nResult == 2; ++i)
            nResult = c.tree()._checkFolderTablesStep(4, sFolder);
        EXPECT_EQ(nResult, pBytes == &sSound ? 0 : 1);
        EXPECT_EQ(sFolder, pBytes == &sSound ? "" : "few/Pair");
        if (pBytes != &sSound)
            continue;
        // Every table a path reaches was read: listing every folder reads none.
        const size_t nLoaded = countLoaded(c.tree().root());
        _CWalkEnd xListed;
        walkTreeByListings(c.tree(), xListed);
        EXPECT_EQ(xListed.nResult, 0);
        EXPECT_EQ(countLoaded(c.tree().root()), nLoaded);
    }
}

// Whoever holds the tree is told of the first table it cannot read at that moment, by
// whichever road meets it (a look-up, a listing, a change, the walk), once; one who asks
// later is told at once.
TEST(FolderTableCheck, TheFirstUnreadableTableIsToldWhereItIsMet)
{
    const std::string sSound = soundBranches();
    const std::string sDamaged = pairDamaged();
    struct _CTold
    {
        std::vector<std::string> vNames;
        static bool fn(const char* pszName, const char* pszHint, int64_t, void* pUser)
        {
            EXPECT_STREQ(pszHint, "folder");
            static_cast<_CTold*>(pUser)->vNames.push_back(pszName);
            return true;
        }
    };
    const std::vector<std::pair<const char*, std::function<void(_CFolderTree&)>>> vRoads = {
        {"a look-up", [](_CFolderTree& t) { EXPECT_EQ(t.getFolder("few/Pair/b", false), nullptr); }},
        {"a new file below it",
         [](_CFolderTree& t) { EXPECT_EQ(t.getFile("few/Pair/new.txt", true), nullptr); }},
        {"a removal above it", [](_CFolderTree& t) { EXPECT_FALSE(t.removeFolder("few")); }},
        {"a look into it that keeps nothing",
         [](_CFolderTree& t) {
             _CFolderEntry* pFew = t.getFolder("few", false);
             ASSERT_NE(pFew, nullptr);
             EXPECT_EQ(t._peekFolder(t.getStorage(), pFew->findFolder("Pair")), nullptr);
         }},
        {"the walk",
         [](_CFolderTree& t) {
             std::string s;
             EXPECT_EQ(t._checkFolderTablesStep(-1, s), 1);
         }},
    };
    for (const auto& xRoad : vRoads) {
        SCOPED_TRACE(xRoad.first);
        MemContainer c(sDamaged);
        ASSERT_EQ(c.iOpen, 0);
        _CTold xTold;
        c.tree().setUnreadableCallback(&_CTold::fn, &xTold);
        EXPECT_NE(c.tree().getFolder("many/n5", false), nullptr);
        EXPECT_TRUE(xTold.vNames.empty()) << "sound tables tell nothing";
        xRoad.second(c.tree());
        EXPECT_EQ(xTold.vNames, std::vector<std::string>{"few/Pair"});
        xRoad.second(c.tree()); // met again: told no more
        EXPECT_EQ(xTold.vNames.size(), 1u);
        _CTold xLater;
        c.tree().setUnreadableCallback(&_CTold::fn, &xLater);
        EXPECT_EQ(xLater.vNames, std::vector<std::string>{"few/Pair"});
        c.tree().setUnreadableCallback(nullptr, nullptr);
    }
    MemContainer c(sSound);
    ASSERT_EQ(c.iOpen, 0);
    _CTold xTold;
    c.tree().setUnreadableCallback(&_CTold::fn, &xTold);
    std::string s;
    EXPECT_EQ(c.tree()._checkFolderTablesStep(-1, s), 0);
    EXPECT_TRUE(xTold.vNames.empty());
}

// No walk reads every table after an open: a damaged table that nothing needs stays unread
// while the folders around it change. Whatever changes beside it or above it, and what the
// commits, a shrink at the end and a compaction then do, it keeps its bytes and its place:
// its parent's record still points at them, no free list holds a byte of it, and the space
// later stores take lies elsewhere. What would have to read it (a move of its branch to
// another folder, a removal above it) is refused.
TEST(FolderTableCheck, ATableNobodyReadsKeepsItsPlaceThroughTheChangesAroundIt)
{
    std::string sDamaged;
    _CExtents vTable;
    {
        MemContainer c;
        ASSERT_EQ(c.iOpen, 0);
        ASSERT_GT(c.put("top/mid/dmg/hidden.txt", noise(3000, 104)), 0);
        ASSERT_GT(c.put("top/mid/dmg/sub/deeper.txt", noise(2000, 100)), 0);
        ASSERT_GT(c.put("top/mid/side/s.txt", noise(5000, 115)), 0);
        ASSERT_GT(c.put("top/mid/m.txt", noise(4000, 109)), 0);
        ASSERT_GT(c.put("top/other/o.txt", noise(9000, 111)), 0);
        ASSERT_GT(c.put("else/e.txt", noise(100, 101)), 0);
        ASSERT_GT(c.put("last/l.bin", noise(3000, 76)), 0);
        sDamaged = committed(c);
        const _CFolderEntry* p = c.tree().getFolder("top/mid/dmg", false);
        ASSERT_NE(p, nullptr);
        vTable = p->m_vExtents;
        ASSERT_FALSE(vTable.empty());
    }
    const long long nMid = vTable.front().m_nPosition + vTable.front().m_nLength / 2;
    for (long long i = nMid - 4; i < nMid + 4; ++i)
        sDamaged[size_t(i)] = char(sDamaged[size_t(i)] ^ 0x5A);
    const auto fnTableBytes = [&](const std::string& sBytes) {
        std::string sOut;
        for (const _CExtent& x : vTable)
            sOut += sBytes.substr(size_t(x.m_nPosition), size_t(x.m_nLength));
        return sOut;
    };
    const auto fnOverTable = [&](const _CExtent& x) {
        for (const _CExtent& t : vTable)
            if (x.m_nPosition < t.m_nPosition + t.m_nLength && t.m_nPosition < x.m_nPosition + x.m_nLength)
                return true;
        return false;
    };
    const std::vector<std::pair<const char*, std::function<void(MemContainer&)>>> vRoads = {
        {"a file beside it rewritten",
         [](MemContainer& c) { EXPECT_GT(c.put("top/mid/side/s.txt", noise(7000, 83)), 0); }},
        {"a folder beside it removed",
         [](MemContainer& c) { EXPECT_TRUE(c.tree().removeFolder("top/mid/side")); }},
        {"a file of its parent removed",
         [](MemContainer& c) { EXPECT_TRUE(c.tree().removeFile("top/mid/m.txt")); }},
        {"its parent renamed", [](MemContainer& c) { EXPECT_EQ(c.tree().setName("top/mid", "mid2"), 0); }},
        {"its parent moved within its folder",
         [](MemContainer& c) { EXPECT_NE(c.tree().moveEntry("top/mid", "top", 1), nullptr); }},
        {"its parent moved to another folder",
         [](MemContainer& c) { EXPECT_EQ(c.tree().moveEntry("top/mid", "else", 0), nullptr); }},
        {"the top of its branch removed",
         [](MemContainer& c) { EXPECT_FALSE(c.tree().removeFolder("top")); }},
        {"the last folder of the file removed",
         [](MemContainer& c) { EXPECT_TRUE(c.tree().removeFolder("last")); }},
        {"a compaction",
         [](MemContainer& c) {
             EXPECT_TRUE(c.tree().removeFolder("top/other"));
             EXPECT_EQ(c.xStg.commit(), 0);
             const size_t nBefore = c.bytes().size();
             EXPECT_GE(c.xStg.optimizeForSize(nullptr, nullptr), 0);
             EXPECT_LT(c.bytes().size(), nBefore) << "nothing was compacted";
         }},
    };
    for (const auto& xRoad : vRoads) {
        SCOPED_TRACE(xRoad.first);
        std::string sAfter;
        {
            MemContainer c(sDamaged);
            ASSERT_EQ(c.iOpen, 0);
            xRoad.second(c);
            EXPECT_GE(c.xStg.commit(), 0);
            // New stores take the space the changes freed, or grow the file.
            for (int i = 0; i < 8; ++i)
                EXPECT_GT(c.put("fill/f" + std::to_string(i), noise(1500 + 700 * size_t(i), unsigned(i))), 0);
            EXPECT_GE(c.xStg.commit(), 0);
            if (const _CRecycle* pFree = c.xStg.storage()->getRecycle())
                for (const _CExtentSet* pSet :
                     {&pFree->getReallocatable(), &pFree->getProtected(), &pFree->getRewritable()})
                    for (const _CExtent& x : *pSet)
                        EXPECT_FALSE(fnOverTable(x)) << "free at " << x.m_nPosition << " +" << x.m_nLength;
            sAfter = c.bytes();
        }
        ASSERT_TRUE(fnTableBytes(sAfter) == fnTableBytes(sDamaged)) << "the unread table was written over";
        MemContainer c(sAfter);
        ASSERT_EQ(c.iOpen, 0);
        const _CFolderEntry* pParent = c.tree().getFolder("top/mid", false);
        if (!pParent)
            pParent = c.tree().getFolder("top/mid2", false);
        ASSERT_NE(pParent, nullptr);
        const _CFolderEntry* pTable = pParent->findFolder("dmg");
        ASSERT_NE(pTable, nullptr);
        EXPECT_EQ(pTable->m_vExtents.size(), vTable.size());
        for (size_t i = 0; i < vTable.size() && i < pTable->m_vExtents.size(); ++i)
            EXPECT_EQ(pTable->m_vExtents[i].m_nPosition, vTable[i].m_nPosition);
        EXPECT_EQ(c.tree().getFolder("top/mid/dmg", false), nullptr);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(c.get("fill/f" + std::to_string(i)), noise(1500 + 700 * size_t(i), unsigned(i)));
    }
}

// A look into a folder (a listing, a question whether it holds anything) reads its table but
// leaves the tree as it was: the folder stays unread, so the free list stays unproven and
// nothing below it is kept. The next look answers from the same reading; a load of the
// folder takes the lists over, and what is then changed inside it is committed with all
// that the table held. A change of the tree's folders in between makes the load read anew.
TEST(FolderTableCheck, ALookIntoAFolderLeavesTheTreeAsItWas)
{
    std::string sBytes;
    {
        MemContainer c;
        ASSERT_EQ(c.iOpen, 0);
        for (const char* psz : {"g1/n1/a.txt", "g1/n2/b.txt", "g2/n3/c.txt", "g3/n4/d.txt"})
            ASSERT_GT(c.put(psz, std::string(psz) + noise(2000, 7)), 0);
        ASSERT_GT(c.put("g3/gone.bin", noise(6000, 9)), 0);
        ASSERT_EQ(c.xStg.commit(), 0);
        // Space freed by a commit, so that a wrong proof would hand out bytes in use.
        ASSERT_TRUE(c.tree().removeFile("g3/gone.bin"));
        sBytes = committed(c);
    }
    const std::vector<std::pair<const char*, std::function<void(MemContainer&)>>> vBetween = {
        {"nothing", [](MemContainer&) {}},
        {"another folder removed", [](MemContainer& c) { EXPECT_TRUE(c.tree().removeFolder("g2")); }},
        {"the folder renamed", [](MemContainer& c) { EXPECT_EQ(c.tree().setName("g1", "G1x"), 0); }},
    };
    for (const auto& xBetween : vBetween) {
        SCOPED_TRACE(xBetween.first);
        std::string sAfter;
        {
            MemContainer c(sBytes);
            ASSERT_EQ(c.iOpen, 0);
            _CFolderEntry* pG1 = c.tree().root().findFolder("g1");
            ASSERT_NE(pG1, nullptr);
            for (const char* pszGroup : {"g3", "g2", "g1"}) {
                _CFolderEntry* pGroup = c.tree().root().findFolder(pszGroup);
                const _CFolderEntry* pSeen = c.tree()._peekFolder(c.xStg.storage(), pGroup);
                ASSERT_NE(pSeen, nullptr) << pszGroup;
                EXPECT_FALSE(pGroup->isLoaded()) << pszGroup;
                EXPECT_TRUE(pGroup->folders().empty()) << pszGroup;
            }
            const _CFolderEntry* pSeen = c.tree()._peekFolder(c.xStg.storage(), pG1);
            ASSERT_EQ(pSeen->folders().size(), 2u);
            EXPECT_EQ(pSeen->folders()[0]->getName(), "n1");
            EXPECT_EQ(pSeen->folders()[1]->getName(), "n2");
            EXPECT_FALSE(c.tree().allExtentsChecked()) << "looked-into tables count as unread";
            // Stores before the folder is loaded take no space its unread tables use.
            for (int i = 0; i < 6; ++i)
                ASSERT_GT(c.put("fill/f" + std::to_string(i), noise(1000 + 900 * size_t(i), unsigned(i))), 0);
            ASSERT_EQ(c.xStg.commit(), 0);
            xBetween.second(c);
            const std::string sG1 = c.tree().root().findFolder("g1") ? "g1" : "G1x";
            _CFolderEntry* pN2 = c.tree().getFolder(sG1 + "/n2", false);
            ASSERT_NE(pN2, nullptr);
            EXPECT_EQ(pN2->getParent(), pG1);
            EXPECT_TRUE(pG1->isLoaded());
            ASSERT_GT(c.put(sG1 + "/n2/new.txt", "new"), 0);
            ASSERT_EQ(c.xStg.commit(), 0);
            sAfter = c.bytes();
        }
        MemContainer c(sAfter);
        ASSERT_EQ(c.iOpen, 0);
        const std::string sG1 = c.tree().root().findFolder("g1") ? "g1" : "G1x";
        EXPECT_EQ(c.get(sG1 + "/n1/a.txt"), "g1/n1/a.txt" + noise(2000, 7));
        EXPECT_EQ(c.get(sG1 + "/n2/b.txt"), "g1/n2/b.txt" + noise(2000, 7));
        EXPECT_EQ(c.get(sG1 + "/n2/new.txt"), "new");
        EXPECT_EQ(c.get("g3/n4/d.txt"), "g3/n4/d.txt" + noise(2000, 7));
        if (c.tree().root().findFolder("g2"))
            EXPECT_EQ(c.get("g2/n3/c.txt"), "g2/n3/c.txt" + noise(2000, 7));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(c.get("fill/f" + std::to_string(i)), noise(1000 + 900 * size_t(i), unsigned(i)));
    }
}
