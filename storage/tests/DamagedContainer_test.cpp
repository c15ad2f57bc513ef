// Headers and records whose data end disagrees with the bytes and the entries of the
// container. A commit must never write over bytes a live entry owns, nor grow the file by
// more than it stores; sound files, including one left with its end cut off before a
// commit, keep opening and keep their bytes.
#include "testsupport/MemContainer.h"

#include <gtest/gtest.h>

#include <string>

using namespace kestrow_qsf5;
using container_test::le;
using container_test::MemContainer;
using container_test::noise;
using container_test::overlap;

namespace {

// Offset of parameter 2 (the data end) in a header with its nine parameters.
constexpr size_t kDataEndOffset = 29 + 8 * 2;

long long dataEndOf(const std::string& sBytes)
{
    long long n = 0;
    for (int i = 7; i >= 0; --i)
        n = (n << 8) | static_cast<unsigned char>(sBytes[kDataEndOffset + size_t(i)]);
    return n;
}

std::string withDataEnd(std::string sBytes, long long nEnd)
{
    sBytes.replace(kDataEndOffset, 8, le(static_cast<unsigned long long>(nEnd), 8));
    return sBytes;
}

} // namespace

// A 512-byte container whose header says its data runs on for 64 MiB: the first store
// used to be placed there, so adding 3 KB and committing grew the stream to 64 MiB (a
// file became sparse, a memory stream allocated it all). New space now starts at the
// stream's end.
TEST(DamagedContainer, DataEndPastTheStreamEndNeverGrowsTheFileBeyondTheStore)
{
    std::string sBytes;
    {
        MemContainer c;
        ASSERT_EQ(c.iOpen, 0);
        ASSERT_EQ(c.xStg.commit(), 0);
        sBytes = c.bytes();
    }
    ASSERT_EQ(sBytes.size(), 512u);
    const std::string sData = noise(3000, 1);
    {
        MemContainer c(withDataEnd(sBytes, 1ll << 26));
        ASSERT_EQ(c.iOpen, 0);
        ASSERT_EQ(c.put("a.bin", sData), 3000);
        ASSERT_EQ(c.xStg.commit(), 0);
        EXPECT_LT(c.xStream.getSize(), 512 + 3000 + 1024);
        sBytes = c.bytes();
    }
    MemContainer c(sBytes);
    ASSERT_EQ(c.iOpen, 0);
    EXPECT_EQ(c.get("a.bin"), sData);
    EXPECT_EQ(dataEndOf(sBytes), (long long)sBytes.size());
}

// A data area that starts past the stream's end cannot come from the library; it is
// refused like any other bad header rather than allocated at.
TEST(DamagedContainer, DataStartPastTheStreamEndIsRefused)
{
    MemContainer xNew;
    ASSERT_EQ(xNew.xStg.commit(), 0);
    std::string sBytes = xNew.bytes();
    sBytes.replace(29 + 8, 8, le(1ull << 26, 8)); // data start
    sBytes = withDataEnd(sBytes, 1ll << 26);
    MemContainer c(sBytes);
    EXPECT_EQ(c.iOpen, -30);
}

// Removing a file stored since the last commit frees its space and cuts the stream back
// through the free space below it, before any commit records the smaller end. A file
// closed then is sound: it opens, reads back, commits nothing when nothing changed, and
// new contents go at its end without a gap.
TEST(DamagedContainer, SoundFileCutBeforeACommitOpensAndKeepsItsBytes)
{
    std::string sBytes;
    {
        MemContainer c;
        ASSERT_GT(c.put("keep", noise(400, 9)), 0);
        ASSERT_GT(c.put("f1", noise(373, 1)), 0);
        ASSERT_GT(c.put("f0", noise(1420, 2)), 0);
        ASSERT_EQ(c.xStg.commit(), 0);
        ASSERT_TRUE(c.tree().removeFile("f1"));
        ASSERT_EQ(c.xStg.commit(), 0);
        ASSERT_GT(c.put("f0", noise(1645, 3)), 0);
        ASSERT_EQ(c.xStg.commit(), 0);
        ASSERT_TRUE(c.tree().removeFile("f0"));
        ASSERT_EQ(c.xStg.commit(), 0);
        ASSERT_GT(c.put("f0", noise(5200, 4)), 0);
        ASSERT_TRUE(c.tree().removeFile("f0"));
        sBytes = c.bytes(); // closed without a commit
    }
    ASSERT_GT(dataEndOf(sBytes), (long long)sBytes.size()) << "the case this test is about";
    {
        MemContainer c(sBytes);
        ASSERT_EQ(c.iOpen, 0);
        EXPECT_EQ(c.get("keep"), noise(400, 9));
        EXPECT_EQ(c.xStg.commit(), 1);
        EXPECT_TRUE(c.bytes() == sBytes) << "a commit with nothing to write changed the file";
        const long long nBefore = c.xStream.getSize();
        ASSERT_EQ(c.put("new", noise(3000, 5)), 3000);
        // No gap: the new contents start at the stream's end at the latest.
        EXPECT_LE(c.tree().getFile("new", false)->m_vExtents.front().m_nPosition, nBefore);
        ASSERT_EQ(c.xStg.commit(), 0);
        EXPECT_LT(c.xStream.getSize(), nBefore + 3000 + 1024);
        sBytes = c.bytes();
    }
    MemContainer c(sBytes);
    ASSERT_EQ(c.iOpen, 0);
    EXPECT_EQ(c.get("keep"), noise(400, 9));
    EXPECT_EQ(c.get("new"), noise(3000, 5));
}

// A header whose data end lies below a live file's extent: the commit used to take the
// space from that data end and wrote the new tables over the file, reporting success.
// The root table's records are checked as it is read, so the container opens damaged:
// everything reads, stores and commits are refused, and the bytes stay as they were.
TEST(DamagedContainer, DataEndBelowALiveExtentRefusesStoresAndCommits)
{
    std::string sBytes;
    long long nFirstEnd = -1;
    {
        MemContainer c;
        ASSERT_GT(c.put("first.bin", noise(2000, 1)), 0);
        ASSERT_GT(c.put("untouched.bin", noise(6000, 2)), 0);
        ASSERT_EQ(c.xStg.commit(), 0);
        nFirstEnd = c.tree().getFile("first.bin", false)->m_vExtents.back().getEnd();
        ASSERT_LE(nFirstEnd, c.tree().getFile("untouched.bin", false)->m_vExtents.front().m_nPosition);
        sBytes = c.bytes();
    }
    // Just past the first file: the second one now lies beyond the data end.
    const std::string sDamaged = withDataEnd(sBytes, nFirstEnd);
    MemContainer c(sDamaged);
    ASSERT_EQ(c.iOpen, 0);
    EXPECT_TRUE(c.xStg.storage()->isDamaged());
    EXPECT_EQ(c.get("first.bin"), noise(2000, 1));
    EXPECT_EQ(c.get("untouched.bin"), noise(6000, 2));
    EXPECT_LT(c.put("added.bin", noise(3000, 3)), 0);
    EXPECT_TRUE(c.tree().getFolder("more", true) != nullptr);
    EXPECT_EQ(c.xStg.commit(), -33);
    EXPECT_LT(c.xStg.optimizeForSize(nullptr, nullptr), 0);
    EXPECT_TRUE(c.bytes() == sDamaged) << "the damaged container was written to";
    EXPECT_EQ(c.get("untouched.bin"), noise(6000, 2));
}

// The tree is read lazily: a damaged record in a sub-folder's table shows when that table
// is first read. Before that the container commits normally; afterwards it is damaged.
TEST(DamagedContainer, DamagedRecordInALaterTableStopsCommitsOnceRead)
{
    std::string sBytes;
    {
        MemContainer c;
        ASSERT_GT(c.put("keep.txt", noise(1000, 1)), 0);
        ASSERT_GT(c.put("sub/deep.bin", noise(3000, 2)), 0);
        ASSERT_EQ(c.xStg.commit(), 0);
        // The stored record of deep.bin claims the space right past the data end, where
        // the next store would go.
        _CFileEntry* pDeep = c.tree().getFile("sub/deep.bin", false);
        ASSERT_NE(pDeep, nullptr);
        const long long nEnd = c.xStg.storage()->getHeader().getParam(_CStgDescriptor::paramDataEnd);
        pDeep->m_vExtents = _CExtents{_CExtent(nEnd, 3000 + 28)};
        pDeep->_setAncestorsDirty();
        ASSERT_EQ(c.xStg.commit(), 0);
        sBytes = c.bytes();
    }
    {
        MemContainer c(sBytes);
        ASSERT_EQ(c.iOpen, 0);
        EXPECT_FALSE(c.xStg.storage()->isDamaged());
        ASSERT_GT(c.put("other.txt", noise(100, 3)), 0);
        EXPECT_EQ(c.xStg.commit(), 0);
    }
    MemContainer c(sBytes);
    ASSERT_EQ(c.iOpen, 0);
    ASSERT_NE(c.tree().getFolder("sub", false), nullptr);
    EXPECT_TRUE(c.xStg.storage()->isDamaged());
    EXPECT_LT(c.put("other.txt", noise(3000, 3)), 0);
    EXPECT_EQ(c.xStg.commit(), -33);
    EXPECT_EQ(c.get("keep.txt"), noise(1000, 1));
}

namespace {

bool overlapsAny(const _CExtents& v, const _CExtent& x)
{
    for (const _CExtent& y : v)
        if (overlap(x, y))
            return true;
    return false;
}

// A committed container holding keep.txt at the top and the victim file at sVictim, whose
// stored free list then calls bytes of the victim's extent free, and no other record's.
// xFree receives the extent listed.
std::string freeListOverAFile(const std::string& sVictim, _CExtent& xFree)
{
    std::string sBytes;
    _CExtent xVictim;
    {
        MemContainer c;
        EXPECT_GT(c.put("keep.txt", noise(1000, 1)), 0);
        EXPECT_GT(c.put(sVictim, noise(1500, 2)), 0);
        EXPECT_GT(c.put("other/more.bin", noise(2000, 3)), 0);
        EXPECT_EQ(c.xStg.commit(), 0);
        xVictim = c.tree().getFile(sVictim, false)->m_vExtents.front();
        sBytes = c.bytes();
    }
    xFree = _CExtent(xVictim.m_nPosition + 20, xVictim.m_nLength - 20);
    return container_test::withStoredFreeList(sBytes, {xFree});
}

} // namespace

// A stored free list that calls a live file's bytes free: a store used to land there, the
// removal of the file's folder freed them a second time, and optimizing then cut the file so
// that it never read again. The overlap is damage, found before anything is stored into the
// listed space: at the first allocation when the file's record is known by then (it lies in
// the top table), else when its folder's table is read; until every table has been read the
// listed space is not handed out at all. Nothing is written to the file either way.
TEST(DamagedContainer, FreeListOverALiveFileIsFoundAndNeverUsed)
{
    {
        SCOPED_TRACE("the file's record is read at open");
        _CExtent xFree;
        const std::string sDamaged = freeListOverAFile("victim.bin", xFree);
        ASSERT_FALSE(sDamaged.empty());
        MemContainer c(sDamaged);
        ASSERT_EQ(c.iOpen, 0);
        EXPECT_LT(c.put("new.bin", noise(3210, 4)), 0);
        EXPECT_TRUE(c.xStg.storage()->isDamaged());
        EXPECT_EQ(c.xStg.commit(), -33);
        EXPECT_LT(c.xStg.optimizeForSize(nullptr, nullptr), 0);
        EXPECT_TRUE(c.bytes() == sDamaged) << "the damaged container was written to";
        EXPECT_EQ(c.get("victim.bin"), noise(1500, 2));
    }
    SCOPED_TRACE("the file's record lies in a table not read yet");
    _CExtent xFree;
    const std::string sDamaged = freeListOverAFile("d/victim.bin", xFree);
    ASSERT_FALSE(sDamaged.empty());
    {
        MemContainer c(sDamaged);
        ASSERT_EQ(c.iOpen, 0);
        EXPECT_FALSE(c.xStg.storage()->isDamaged());
        ASSERT_EQ(c.put("new.bin", noise(3210, 4)), 3210);
        EXPECT_FALSE(overlapsAny(c.tree().getFile("new.bin", false)->m_vExtents, xFree))
            << "stored into space the free list has not been proven to hold";
        EXPECT_TRUE(c.tree().removeFolder("d"));
        EXPECT_TRUE(c.xStg.storage()->isDamaged());
        EXPECT_EQ(c.xStg.commit(), -33);
        EXPECT_LT(c.xStg.optimizeForSize(nullptr, nullptr), 0);
        // The store went past the end; what the committed header reaches is untouched.
        EXPECT_TRUE(c.bytes().substr(0, sDamaged.size()) == sDamaged)
            << "the damaged container was written to";
    }
    // Committed before its folder was read, the new file lies past the listed space; the walk
    // that the store at the end made due finds the damage, and nothing more is committed.
    {
        MemContainer c(sDamaged);
        ASSERT_EQ(c.iOpen, 0);
        ASSERT_EQ(c.put("new.bin", noise(3210, 4)), 3210);
        ASSERT_EQ(c.xStg.commit(), 0);
        int n = 2;
        for (int i = 0; i < 100 && n == 2; ++i)
            n = c.tree()._proveFreeSpaceStep(1);
        EXPECT_EQ(n, -33);
        EXPECT_TRUE(c.xStg.storage()->isDamaged());
        ASSERT_GT(c.put("later.bin", noise(100, 5)), -2);
        EXPECT_EQ(c.xStg.commit(), -33);
        MemContainer again(c.bytes());
        ASSERT_EQ(again.iOpen, 0);
        EXPECT_EQ(again.get("d/victim.bin"), noise(1500, 2));
        EXPECT_EQ(again.get("new.bin"), noise(3210, 4));
    }
    // Read in another order, an optimisation finds it before it moves anything.
    {
        MemContainer c(sDamaged);
        ASSERT_EQ(c.iOpen, 0);
        EXPECT_LT(c.xStg.optimizeForSize(nullptr, nullptr), 0);
        EXPECT_TRUE(c.xStg.storage()->isDamaged());
        EXPECT_TRUE(c.bytes() == sDamaged);
    }
    MemContainer c(sDamaged);
    ASSERT_EQ(c.iOpen, 0);
    EXPECT_EQ(c.get("d/victim.bin"), noise(1500, 2));
    EXPECT_EQ(c.get("other/more.bin"), noise(2000, 3));
}

// A sound free list read back while some folder tables are unread: new contents go to the
// end until every table's records have been checked, and then into the freed space. The
// check comes from reading every table into the tree, or from the walk that proves the
// list, which reads the tables a few at a time and keeps none of them. Everything reads back.
TEST(DamagedContainer, StoredFreeSpaceIsReusedOnceEveryTableIsChecked)
{
    std::string sBytes;
    long long nEnd = 0;
    {
        MemContainer c;
        for (int i = 0; i < 3; ++i)
            ASSERT_GT(c.put("a/" + std::to_string(i) + ".bin", noise(2000, 1)), 0);
        for (int i = 0; i < 6; ++i)
            ASSERT_GT(c.put("b/" + std::to_string(i) + "/small.bin", noise(500, 2)), 0);
        ASSERT_EQ(c.xStg.commit(), 0);
        ASSERT_TRUE(c.tree().removeFolder("a"));
        ASSERT_EQ(c.xStg.commit(), 0);
        nEnd = c.xStg.storage()->getHeader().getParam(_CStgDescriptor::paramDataEnd);
        sBytes = c.bytes();
    }
    for (const bool bWalk : {false, true}) {
        SCOPED_TRACE(bWalk ? "the proving walk" : "every table read");
        MemContainer c(sBytes);
        ASSERT_EQ(c.iOpen, 0);
        EXPECT_EQ(c.tree()._proveFreeSpaceStep(0), 0) << "no proof is due before a store needs one";
        // The free figures the overview shows are the same before and after the proof.
        auto fnFree = [&c]() {
            const _CRecycle& r = *c.xStg.storage()->getRecycle();
            return r.getReallocatable().size() + r.getUnproven().size();
        };
        ASSERT_EQ(c.put("first.bin", noise(3000, 3)), 3000);
        const size_t nFreeUnproven = fnFree();
        EXPECT_GE(c.tree().getFile("first.bin", false)->m_vExtents.front().m_nPosition, nEnd);
        if (bWalk) {
            EXPECT_EQ(c.tree()._proveFreeSpaceStep(0), 2);
            int nCalls = 0, n = 2;
            while (n == 2 && nCalls < 100) {
                n = c.tree()._proveFreeSpaceStep(2);
                ++nCalls;
            }
            EXPECT_EQ(n, 0);
            EXPECT_GT(nCalls, 1) << "the walk read more than it was let";
            // The walk keeps no table: the tree's folders are as unread as before.
            for (const auto& p : c.tree().root().folders())
                EXPECT_FALSE(p->isLoaded()) << p->getName();
        } else {
            std::string sUnread;
            ASSERT_EQ(c.tree()._checkFolderTables(sUnread), 0);
            EXPECT_EQ(c.tree()._proveFreeSpaceStep(0), 0);
        }
        EXPECT_EQ(fnFree(), nFreeUnproven);
        ASSERT_EQ(c.put("second.bin", noise(3000, 4)), 3000);
        EXPECT_LT(c.tree().getFile("second.bin", false)->m_vExtents.front().m_nPosition, nEnd);
        EXPECT_FALSE(c.xStg.storage()->isDamaged());
        ASSERT_EQ(c.xStg.commit(), 0);
        MemContainer again(c.bytes());
        ASSERT_EQ(again.iOpen, 0);
        EXPECT_EQ(again.get("first.bin"), noise(3000, 3));
        EXPECT_EQ(again.get("second.bin"), noise(3000, 4));
        EXPECT_EQ(again.get("b/5/small.bin"), noise(500, 2));
    }
}

// A container whose every table is read at open (files at the top only) has its stored free
// list proven at once: the first store reuses it and no walk is due. Space freed and taken
// again within a session, and freed again, stays listed once: the file reopens sound and every
// file reads back.
TEST(DamagedContainer, FreeSpaceOfAContainerReadWholeAtOpenIsUsedAtOnce)
{
    std::string sBytes;
    long long nEnd = 0;
    {
        MemContainer c;
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(c.put("f" + std::to_string(i), noise(3000, unsigned(i))), 3000);
        ASSERT_EQ(c.xStg.commit(), 0);
        for (int i = 0; i < 6; i += 2)
            ASSERT_TRUE(c.tree().removeFile("f" + std::to_string(i)));
        ASSERT_EQ(c.xStg.commit(), 0);
        nEnd = c.xStg.storage()->getHeader().getParam(_CStgDescriptor::paramDataEnd);
        sBytes = c.bytes();
    }
    MemContainer c(sBytes);
    ASSERT_EQ(c.iOpen, 0);
    ASSERT_EQ(c.put("new0", noise(2500, 10)), 2500);
    EXPECT_LT(c.tree().getFile("new0", false)->m_vExtents.front().m_nPosition, nEnd);
    EXPECT_TRUE(c.xStg.storage()->getRecycle()->getUnproven().empty());
    EXPECT_EQ(c.tree()._proveFreeSpaceStep(0), 0);
    // Freed again before the commit, taken again, and a stored file freed in its place.
    ASSERT_TRUE(c.tree().removeFile("new0"));
    ASSERT_EQ(c.put("new1", noise(2500, 11)), 2500);
    ASSERT_TRUE(c.tree().removeFile("f1"));
    ASSERT_EQ(c.xStg.commit(), 0);
    ASSERT_EQ(c.put("new2", noise(2900, 12)), 2900);
    ASSERT_TRUE(c.tree().removeFile("new1"));
    ASSERT_EQ(c.xStg.commit(), 0);
    MemContainer again(c.bytes());
    ASSERT_EQ(again.iOpen, 0);
    ASSERT_TRUE(again.xStg.storage()->_loadRecycle());
    EXPECT_FALSE(again.xStg.storage()->isDamaged());
    EXPECT_EQ(again.get("new2"), noise(2900, 12));
    EXPECT_EQ(again.get("f3"), noise(3000, 3));
    EXPECT_EQ(again.get("f5"), noise(3000, 5));
    EXPECT_EQ(again.get("f1"), "<failed>");
}

// The proving walk runs in idle steps while the user reads the tree: a folder opened between
// two steps reads tables the walk has read already, or tables below a folder the walk is in
// the middle of. Neither makes a sound table look unreadable (a chain the tree and the walk
// both hold, or the same tables' bytes counted twice against the file's size): the walk ends
// with the list proven, nobody is told of damage, and the freed space is used.
TEST(DamagedContainer, FoldersReadBetweenTheProvingStepsLeaveTheTablesSound)
{
    struct Case
    {
        const char* pszName;
        int nTops, nSubs;
        size_t nFileBytes;
        bool bLongNames;  // names of 80 characters that do not deflate: tables are most of the file
        int nStepsBefore; // tables the walk reads before the folders are opened
        int nOpenFrom;    // the folders t<nOpenFrom>... t<nTops - 1> are opened
        int nSubOpened;   // -1: every sub-folder of those, else only that one
    };
    const Case vCases[] = {
        // The walk has read "t2" and its first sub-folder when a later one is opened.
        {"in the middle of a branch", 3, 5, 3000, false, 2, 2, 3},
        // The walk has read every branch but the first, which are then opened, and it goes on
        // to the first.
        {"what the walk read, read again", 40, 20, 1, true, 39 * 21, 1, -1},
    };
    for (const Case& x : vCases) {
        SCOPED_TRACE(x.pszName);
        const auto fnName = [&x](const char* pszPrefix, int n) {
            std::string s = pszPrefix + std::to_string(n);
            if (x.bLongNames) {
                for (const char c : noise(40, unsigned(n))) {
                    const unsigned u = static_cast<unsigned char>(c);
                    s += "0123456789abcdef"[u >> 4];
                    s += "0123456789abcdef"[u & 15];
                }
            }
            return s;
        };
        const auto fnSub = [&](int t, int s) { return fnName("t", t) + "/" + fnName("s", t * 100 + s); };
        std::string sBytes;
        {
            MemContainer c;
            ASSERT_EQ(c.iOpen, 0);
            for (int t = 0; t < x.nTops; ++t)
                for (int s = 0; s < x.nSubs; ++s)
                    ASSERT_GT(
                        c.put(fnSub(t, s) + "/" + fnName("f", s), noise(x.nFileBytes, unsigned(t * 100 + s))),
                        0);
            // Free space inside the file, listed in its stored free list.
            ASSERT_GT(c.put("gone/g.bin", noise(20000, 7)), 0);
            ASSERT_EQ(c.xStg.commit(), 0);
            ASSERT_TRUE(c.tree().removeFolder("gone"));
            ASSERT_GT(c.put("tail.bin", noise(100, 8)), 0);
            ASSERT_EQ(c.xStg.commit(), 0);
            sBytes = c.bytes();
        }
        MemContainer c(sBytes);
        ASSERT_EQ(c.iOpen, 0);
        std::vector<std::string> vTold;
        c.tree().setUnreadableCallback(
            [](const char* pszName, const char*, int64_t, void* pUser) {
                static_cast<std::vector<std::string>*>(pUser)->push_back(pszName);
                return true;
            },
            &vTold);
        // Stored at the end while the free list is unproven: the proof is due.
        ASSERT_EQ(c.put("first.bin", noise(15000, 9)), 15000);
        ASSERT_EQ(c.tree()._proveFreeSpaceStep(0), 2);
        int n = 2;
        for (int i = 0; i < x.nStepsBefore && n == 2; ++i)
            n = c.tree()._proveFreeSpaceStep(1);
        ASSERT_EQ(n, 2) << "the walk ended before the folders were opened";
        for (int t = x.nOpenFrom; t < x.nTops; ++t)
            for (int s = 0; s < x.nSubs; ++s)
                if (x.nSubOpened < 0 || s == x.nSubOpened)
                    ASSERT_NE(c.tree().getFolder(fnSub(t, s), false), nullptr) << fnSub(t, s);
        for (int i = 0; i < 10000 && n == 2; ++i)
            n = c.tree()._proveFreeSpaceStep(4);
        EXPECT_EQ(n, 0);
        EXPECT_TRUE(vTold.empty()) << vTold.front();
        EXPECT_FALSE(c.xStg.storage()->isDamaged());
        const long long nEnd = c.xStg.storage()->getHeader().getParam(_CStgDescriptor::paramDataEnd);
        ASSERT_EQ(c.put("second.bin", noise(15000, 10)), 15000);
        EXPECT_LT(c.tree().getFile("second.bin", false)->m_vExtents.front().m_nPosition, nEnd)
            << "the proven space is not used";
        EXPECT_EQ(c.xStg.commit(), 0);
        c.tree().setUnreadableCallback(nullptr, nullptr);
    }
}
