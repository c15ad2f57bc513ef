// The free list: the three sets and when each becomes reusable, the best-fit walk with its
// runner-up rule and split, chain allocation with splitting, coalescing limits and the stored table.
#include "storage/Recycle.h"
#include "testsupport/ContainerBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <utility>

using namespace kestrow_qsf5;

namespace {

using Pairs = std::vector<std::pair<long long, int>>;

Pairs pairsOf(const _CExtentSet& set)
{
    Pairs v;
    for (const _CExtent& x : set)
        v.emplace_back(x.m_nPosition, x.m_nLength);
    return v;
}

// A recycle whose reallocatable set holds exactly these extents.
void makeFree(_CRecycle& r, const Pairs& v)
{
    for (const auto& p : v) {
        r._insertToRewrite(_CExtent(p.first, p.second));
        ASSERT_TRUE(r.insert(_CExtent(p.first, p.second)));
    }
}

const _CExtent kNone;

} // namespace

TEST(Recycle, SetsAcrossACommit)
{
    _CRecycle r(14);
    EXPECT_FALSE(r.insert(_CExtent(-1, 10)));
    EXPECT_FALSE(r.insert(_CExtent(100, 0)));

    // Handed out since the last commit: reusable at once.
    r._insertToRewrite(_CExtent(1000, 100));
    EXPECT_TRUE(r.insert(_CExtent(1000, 100)));
    EXPECT_EQ(pairsOf(r.getReallocatable()), Pairs({{1000, 100}}));
    EXPECT_FALSE(r.insert(_CExtent(1000, 100))) << "a position is freed once";

    // Committed data: protected until the next commit.
    EXPECT_TRUE(r.insert(_CExtent(5000, 200)));
    EXPECT_EQ(pairsOf(r.getProtected()), Pairs({{5000, 200}}));
    EXPECT_TRUE(r.isChanged());
    _CExtent x;
    EXPECT_TRUE(r.alloc(72, x, kNone)); // 72 payload bytes and two tags
    EXPECT_EQ(x.m_nPosition, 1000);
    EXPECT_FALSE(r.alloc(72, x, kNone)) << "protected extents are never handed out";

    ASSERT_TRUE(r.commit());
    EXPECT_FALSE(r.isChanged());
    EXPECT_TRUE(r.getProtected().empty());
    EXPECT_TRUE(r.getRewritable().empty());
    EXPECT_EQ(pairsOf(r.getReallocatable()), Pairs({{5000, 200}}));

    // After the commit, an extent handed out before it counts as committed.
    EXPECT_TRUE(r.insert(_CExtent(1000, 100)));
    EXPECT_EQ(pairsOf(r.getProtected()), Pairs({{1000, 100}}));

    // remove and protectExtent.
    EXPECT_TRUE(r.remove(_CExtent(5000, 0)));
    EXPECT_FALSE(r.remove(_CExtent(5000, 0)));
    EXPECT_FALSE(r.protectExtent(_CExtent(1000, 100)));
    EXPECT_TRUE(r.protectExtent(_CExtent(9000, 50)));
}

TEST(Recycle, CommitRefusesAPositionInBothSets)
{
    _CRecycle r(0);
    makeFree(r, {{100, 50}});
    ASSERT_TRUE(r.protectExtent(_CExtent(300, 50)));
    ASSERT_TRUE(r.commit());
    // Force one position into both sets: protected, then freed as rewritable.
    ASSERT_TRUE(r.protectExtent(_CExtent(700, 10)));
    r._insertToRewrite(_CExtent(700, 10));
    ASSERT_TRUE(r.insert(_CExtent(700, 10)));
    EXPECT_FALSE(r.commit());
    EXPECT_EQ(pairsOf(r.getProtected()), Pairs({{700, 10}}));
    EXPECT_EQ(pairsOf(r.getReallocatable()), Pairs({{100, 50}, {300, 50}, {700, 10}}));
    EXPECT_FALSE(r.getRewritable().empty()) << "all three sets stay unchanged";
}

TEST(Recycle, SingleExtentBestFit)
{
    const int K = 1024;
    // size 100 with T = 14 needs 128 bytes.
    const struct
    {
        const char* pszName;
        Pairs vFree;
        long long nExpected;
    } aCases[] = {
        {"first candidate with at most 512 KiB leftover ends the walk", {{1000, 300}, {5000, 200}}, 1000},
        {"an exact fit ends the walk", {{1000, 128}, {5000, 128}}, 1000},
        {"a shorter fit replaces the best", {{1000, 128 + 600 * K}, {5000, 200}, {9000, 150}}, 5000},
        {"the last free extent yields to the runner-up", {{1000, 128 + 600 * K}, {5000, 200}}, 1000},
        {"extents too short are skipped", {{1000, 127}, {2000, 50}, {5000, 400}}, 5000},
        {"without a fit within 1 MiB the first candidate is taken",
         {{1000, 128 + 3 * 1024 * K}, {9000000, 128 + 2 * 1024 * K}},
         1000},
    };
    for (const auto& c : aCases) {
        _CRecycle r(14);
        makeFree(r, c.vFree);
        _CExtent x;
        ASSERT_TRUE(r.alloc(100, x, kNone)) << c.pszName;
        EXPECT_EQ(x.m_nPosition, c.nExpected) << c.pszName;
        EXPECT_EQ(r.getReallocatable().count(x), 0u) << c.pszName;
        EXPECT_TRUE(r.isRewritable(x.m_nPosition)) << c.pszName;
    }

    // Six candidates end the walk even when a better one follows.
    _CRecycle r(14);
    Pairs v;
    for (int i = 0; i < 8; ++i)
        v.emplace_back(1000000ll * (i + 1), 128 + (900 - 10 * i) * K);
    makeFree(r, v);
    _CExtent x;
    ASSERT_TRUE(r.alloc(100, x, kNone));
    EXPECT_EQ(x.m_nPosition, 6000000);
    // The exclude position is never handed out. The chosen extent is split to size: its
    // rest stays free (and rewritable, since the committed state does not reference it),
    // unless the rest is too short to carry payload (28 bytes or less with tags).
    _CRecycle r2(14);
    makeFree(r2, {{1000, 300}, {5000, 200}, {9000, 5000}});
    ASSERT_TRUE(r2.alloc(100, x, _CExtent(1000, 300)));
    EXPECT_EQ(std::make_pair(x.m_nPosition, x.m_nLength), std::make_pair(5000ll, 128));
    EXPECT_EQ(pairsOf(r2.getReallocatable()), Pairs({{1000, 300}, {5128, 72}, {9000, 5000}}));
    EXPECT_TRUE(r2.isRewritable(5128));
    ASSERT_TRUE(r2.alloc(30, x, _CExtent(1000, 300))); // needs 58 of the 72: a rest of 14
    EXPECT_EQ(std::make_pair(x.m_nPosition, x.m_nLength), std::make_pair(5128ll, 72));
    EXPECT_FALSE(r2.alloc(0, x, kNone));
}

TEST(Recycle, ChainAllocationSplitsInPositionOrder)
{
    _CRecycle r(14);
    makeFree(r, {{1000, 1000}});
    ASSERT_TRUE(r.commit()); // the remainder must be recorded as rewritable by the split itself
    _CExtents v;
    EXPECT_EQ(r.alloc(100ll, v, kNone), 100);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].m_nPosition, 1000);
    EXPECT_EQ(v[0].m_nLength, 128);
    EXPECT_EQ(pairsOf(r.getReallocatable()), Pairs({{1128, 872}}));
    EXPECT_TRUE(r.isRewritable(1128));
    EXPECT_TRUE(r.isRewritable(1000));

    // Holes near the start fill first; extents of 28 bytes or less are passed over.
    _CRecycle r2(14);
    makeFree(r2, {{100, 28}, {200, 128}, {400, 78}, {600, 1000}});
    _CExtents v2;
    EXPECT_EQ(r2.alloc(200ll, v2, _CExtent(400, 78)), 200);
    ASSERT_EQ(v2.size(), 2u);
    EXPECT_EQ(v2[0].m_nPosition, 200);
    EXPECT_EQ(v2[0].m_nLength, 128);
    EXPECT_EQ(v2[1].m_nPosition, 600);
    EXPECT_EQ(v2[1].m_nLength, 100 + 28);
    EXPECT_EQ(pairsOf(r2.getReallocatable()), Pairs({{100, 28}, {400, 78}, {728, 872}}));

    // What the free list cannot cover is reported as uncovered.
    _CExtents v3;
    EXPECT_EQ(r2.alloc(10000ll, v3, kNone), 872 - 28 + 78 - 28);
}

TEST(Recycle, CoalescingLimit)
{
    const int K = 1024;
    const struct
    {
        const char* pszName;
        Pairs vFree;
        _CExtent xExclude;
        int nMerges;
        Pairs vAfter;
        Pairs vProtected;
    } aCases[] = {
        {"two of 500 KiB join", {{0, 500 * K}, {500 * K, 500 * K}}, kNone, 1, {{0, 1000 * K}}, {}},
        {"two of 600 KiB stay apart",
         {{0, 600 * K}, {600 * K, 600 * K}},
         kNone,
         0,
         {{0, 600 * K}, {600 * K, 600 * K}},
         {}},
        {"a gap keeps them apart", {{0, 100}, {101, 100}}, kNone, 0, {{0, 100}, {101, 100}}, {}},
        {"joins run left to right",
         {{0, 700 * K}, {700 * K, 300 * K}, {1000 * K, 300 * K}},
         kNone,
         1,
         {{0, 1000 * K}, {1000 * K, 300 * K}},
         {}},
        {"exactly 1 MiB + 64", {{0, 1048576}, {1048576, 64}}, kNone, 1, {{0, 1048640}}, {}},
        {"the exclude is held out and protected",
         {{0, 100}, {100, 100}, {200, 100}, {300, 100}},
         _CExtent(200, 100),
         1,
         {{0, 200}, {300, 100}},
         {{200, 100}}},
        {"an exclude stays when nothing joins",
         {{0, 100}, {100, 100}},
         _CExtent(100, 100),
         0,
         {{0, 100}, {100, 100}},
         {}},
    };
    for (const auto& c : aCases) {
        _CRecycle r(0);
        makeFree(r, c.vFree);
        EXPECT_EQ(r.merge(c.xExclude), c.nMerges) << c.pszName;
        EXPECT_EQ(pairsOf(r.getReallocatable()), c.vAfter) << c.pszName;
        EXPECT_EQ(pairsOf(r.getProtected()), c.vProtected) << c.pszName;
    }
}

namespace {

// The coalescing walk over the whole set, as the format defines it.
int referenceMerge(const _CExtentSet& setIn, const _CExtent& xExclude, Pairs& vOut, bool& bHeld)
{
    vOut.clear();
    bHeld = false;
    if (setIn.size() < 2) {
        vOut = pairsOf(setIn);
        return 0;
    }
    int n = 0;
    for (const _CExtent& x : setIn) {
        if (x.m_nPosition == xExclude.m_nPosition) {
            bHeld = true;
            continue;
        }
        if (!vOut.empty() && vOut.back().first + vOut.back().second == x.m_nPosition &&
            static_cast<long long>(vOut.back().second) + x.m_nLength <= _CRecycle::kMergeLimit) {
            vOut.back().second += x.m_nLength;
            ++n;
        } else {
            vOut.emplace_back(x.m_nPosition, x.m_nLength);
        }
    }
    if (n == 0) {
        vOut = pairsOf(setIn);
        bHeld = false;
    }
    return n;
}

} // namespace

TEST(Recycle, IncrementalCoalescingEqualsTheWholeWalk)
{
    // Random frees, allocations, commits and merges with changing excludes over a strip of
    // adjacent extents; every merge is checked against the walk over the whole set.
    std::mt19937 rng(7);
    for (int nRound = 0; nRound < 20; ++nRound) {
        _CRecycle r(14);
        std::map<long long, int> mapInUse;
        long long nPos = 512;
        for (int i = 0; i < 300; ++i) {
            const int nLen = (rng() % 4 == 0) ? int(30 + rng() % 2000) : int(30 + rng() % 700000);
            mapInUse[nPos] = nLen;
            r._insertToRewrite(_CExtent(nPos, nLen));
            nPos += nLen;
        }
        for (int nStep = 0; nStep < 400; ++nStep) {
            const unsigned nOp = rng() % 10;
            if (nOp < 5 && !mapInUse.empty()) {
                auto it = mapInUse.begin();
                std::advance(it, long(rng() % mapInUse.size()));
                r.insert(_CExtent(it->first, it->second));
                mapInUse.erase(it);
            } else if (nOp == 5) {
                _CExtent x;
                if (r.alloc(int(1 + rng() % 300000), x, kNone))
                    mapInUse[x.m_nPosition] = x.m_nLength;
            } else if (nOp == 6) {
                _CExtents v;
                r.alloc(static_cast<long long>(1 + rng() % 900000), v, kNone);
                for (const _CExtent& x : v)
                    mapInUse[x.m_nPosition] = x.m_nLength;
            } else if (nOp == 7) {
                (void)r.commit();
            }
            _CExtent xExclude;
            if (rng() % 3 == 0 && !r.getReallocatable().empty()) {
                auto it = r.getReallocatable().begin();
                std::advance(it, long(rng() % r.getReallocatable().size()));
                xExclude = *it;
            }
            Pairs vExpected;
            bool bHeld = false;
            const _CExtentSet setBefore = r.getReallocatable();
            const int nExpected = referenceMerge(setBefore, xExclude, vExpected, bHeld);
            ASSERT_EQ(r.merge(xExclude), nExpected) << nRound << "/" << nStep;
            ASSERT_EQ(pairsOf(r.getReallocatable()), vExpected) << nRound << "/" << nStep;
            if (bHeld) {
                ASSERT_EQ(r.getProtected().count(xExclude), 1u) << nRound << "/" << nStep;
            }
        }
    }
}

TEST(Recycle, StoredTableRoundTrip)
{
    _CRecycle r(14);
    makeFree(r, {{700, 100}, {1000, 200}});
    ASSERT_TRUE(r.protectExtent(_CExtent(3000, 50)));
    _CMemFile out;
    r.saveToStream(out);
    const std::string s(reinterpret_cast<const char*>(out.getData()), size_t(out.getStoredLength()));
    ASSERT_EQ(s.size(), 1u + 8 + 24 + 8 + 12);
    EXPECT_EQ(s[0], 1);
    EXPECT_EQ(s[1], 2);

    _CRecycle back(14);
    _CMemFile in(s.data(), static_cast<long long>(s.size()));
    ASSERT_TRUE(back.loadFromStream(in));
    EXPECT_EQ(pairsOf(back.getReallocatable()), Pairs({{700, 100}, {1000, 200}}));
    EXPECT_EQ(pairsOf(back.getProtected()), Pairs({{3000, 50}}));
    EXPECT_FALSE(back.isChanged());

    // Damaged tables: what could be read is kept; invalid extents are dropped.
    std::string sTruncated = s.substr(0, 1 + 8 + 12 + 5);
    std::string sBadVersion = s;
    sBadVersion[0] = 2;
    std::string sInvalid = s;
    sInvalid.replace(1 + 8 + 12 + 8, 4, std::string("\xff\xff\xff\xff", 4)); // length -1
    std::string sHugeCount = s;
    sHugeCount.replace(1, 8, std::string("\xff\xff\xff\xff\xff\xff\xff\x0f", 8));
    const struct
    {
        const char* pszName;
        std::string sBytes;
        bool bComplete;
        size_t nRealloc;
    } aCases[] = {
        {"truncated", sTruncated, false, 1},
        {"bad version", sBadVersion, false, 0},
        {"invalid extent", sInvalid, true, 1},
        {"count beyond the stream", sHugeCount, false, 0},
    };
    for (const auto& c : aCases) {
        _CRecycle d(14);
        _CMemFile view(c.sBytes.data(), static_cast<long long>(c.sBytes.size()));
        EXPECT_EQ(d.loadFromStream(view), c.bComplete) << c.pszName;
        EXPECT_EQ(d.getReallocatable().size(), c.nRealloc) << c.pszName;
    }
}

namespace {

std::string setOf(const Pairs& v)
{
    std::string s = container_test::le(v.size(), 8);
    for (const auto& p : v)
        s += container_test::le(static_cast<unsigned long long>(p.first), 8) +
             container_test::le(static_cast<uint32_t>(p.second), 4);
    return s;
}

// A stored table (version 1) listing these reallocatable and protected extents.
std::string tableOf(const Pairs& vRealloc, const Pairs& vProtected = {})
{
    return std::string(1, '\1') + setOf(vRealloc) + setOf(vProtected);
}

} // namespace

TEST(Recycle, LoadingDropsExtentsOutsideTheDataArea)
{
    // Data area 512 .. 10000. A hostile extent that were kept would be coalesced (its end
    // computed) by the merge below, or handed out by the allocations after it.
    const long long kHuge = (1ll << 62) + 1;
    const struct
    {
        const char* pszName;
        long long nPosition;
        int nLength;
        long long nDataEnd;
    } aCases[] = {
        {"over the header", 0, 600, 10000},
        {"starts inside the header", 500, 100, 10000},
        {"runs past the data end", 9950, 100, 10000},
        {"starts past the data end", 10000, 100, 10000},
        {"length zero", 2000, 0, 10000},
        {"negative length", 2000, -8, 10000},
        {"above 2^62, with no data end given", kHuge, 100, LLONG_MAX},
        {"end would overflow, with no data end given", LLONG_MAX - 10, 100, LLONG_MAX},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        const Pairs vSound = {{1000, 100}, {1100, 100}};
        Pairs vStored = vSound;
        vStored.emplace_back(c.nPosition, c.nLength);
        std::sort(vStored.begin(), vStored.end());
        const std::string s = tableOf(vStored);
        _CMemFile in(s.data(), static_cast<long long>(s.size()));
        _CRecycle r(14);
        if (c.nDataEnd == LLONG_MAX)
            ASSERT_TRUE(r.loadFromStream(in));
        else
            ASSERT_TRUE(r.loadFromStream(in, 512, c.nDataEnd));
        EXPECT_EQ(pairsOf(r.getReallocatable()), vSound);
        EXPECT_EQ(r.merge(kNone), 1);
        EXPECT_EQ(pairsOf(r.getReallocatable()), Pairs({{1000, 200}}));
        _CExtent x;
        EXPECT_TRUE(r.alloc(200 - 28, x, kNone)); // the whole sound extent
        EXPECT_EQ(x.m_nPosition, 1000);
        EXPECT_FALSE(r.alloc(10, x, kNone)) << "nothing else may be handed out";
    }

    // Extents that touch both bounds exactly are kept; the protected set is filtered alike.
    const std::string s = tableOf({{512, 100}, {9900, 100}}, {{0, 600}, {3000, 50}, {9990, 20}});
    _CMemFile in(s.data(), static_cast<long long>(s.size()));
    _CRecycle r(14);
    ASSERT_TRUE(r.loadFromStream(in, 512, 10000));
    EXPECT_EQ(pairsOf(r.getReallocatable()), Pairs({{512, 100}, {9900, 100}}));
    EXPECT_EQ(pairsOf(r.getProtected()), Pairs({{3000, 50}}));
}
