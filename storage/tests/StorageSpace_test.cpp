// Allocation at the end with super blocks, trashing into the three sets, wiping, releasing
// the end of the stream, and the stored recycle table across commits and reloads.
#include "storage/FolderTree.h"
#include "storage/Storage.h"
#include "storage/StructStroage.h"
#include "testsupport/ContainerBytes.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>

using namespace kestrow_qsf5;
using namespace container_test;

namespace {

using P = _CStgDescriptor;

// A storage over the stream whose header is read back from it, as open does.
std::unique_ptr<_CStorage> reopen(_CMemFile& mem, long long nBase = 0)
{
    auto p = std::make_unique<_CStorage>(&mem, nBase, false);
    EXPECT_TRUE(mem.setPosition(nBase));
    _CLimitedReadStream limited(&mem, 512);
    EXPECT_TRUE(p->getHeader().loadFromStream(limited));
    p->setChanged(false);
    return p;
}

_CExtent allocWritten(_CStorage& stg, int nSize, char c)
{
    _CExtent x;
    EXPECT_TRUE(stg._alloc(nSize, x));
    const std::string s(size_t(nSize), c);
    _CMemFile src(s.data(), nSize);
    EXPECT_EQ(stg._writeDataAt(src, nSize, x, _CExtentTag()), nSize);
    return x;
}

} // namespace

TEST(StorageSpace, FirstAllocationLaysASuperBlockAt512)
{
    _CMemFile mem;
    _CStorage stg(&mem, 0, false);
    _CExtent x;
    ASSERT_TRUE(stg._alloc(100, x));
    EXPECT_EQ(x.m_nPosition, 556);
    EXPECT_EQ(x.m_nLength, 128);
    EXPECT_TRUE(stg._verifySuperBlock(_CExtent(512, 44)));
    const _CStgDescriptor& h = stg.getHeader();
    EXPECT_EQ(h.getParam(P::paramDataEnd), 684);
    EXPECT_EQ(h.getParam(P::paramExtentCount), 1);
    EXPECT_EQ(h.getParam(P::paramExtentSize), 128);
    EXPECT_EQ(h.getParam(P::paramSuperBlockCount), 1);
    EXPECT_EQ(stg._alloc(0, x), false);
}

TEST(StorageSpace, SuperBlockWheneverTheCountReachesAMultipleOf64)
{
    _CMemFile mem;
    _CStorage stg(&mem, 0, false);
    std::vector<_CExtent> v;
    for (int i = 0; i < 130; ++i) {
        _CExtent x;
        ASSERT_TRUE(stg._alloc(10, x));
        v.push_back(x);
    }
    // Extent i follows extent i - 1 directly, except after every 64th.
    for (int i = 1; i < 130; ++i) {
        const bool bSuper = i % 64 == 0;
        EXPECT_EQ(v[i].m_nPosition, v[i - 1].getEnd() + (bSuper ? 44 : 0)) << i;
        if (bSuper) {
            EXPECT_TRUE(stg._verifySuperBlock(_CExtent(v[i - 1].getEnd(), 44))) << i;
        }
    }
    EXPECT_EQ(stg.getHeader().getParam(P::paramSuperBlockCount), 3);

    // Extents from the free list never get one, even when the count is a multiple of 64.
    ASSERT_EQ(stg.trashExtents({v[5], v[6]}, false), 2);
    ASSERT_EQ(stg.getHeader().getParam(P::paramExtentCount), 128);
    _CExtent x;
    ASSERT_TRUE(stg._alloc(10, x));
    EXPECT_EQ(x.m_nPosition, v[5].m_nPosition);
    EXPECT_EQ(stg.getHeader().getParam(P::paramSuperBlockCount), 3);
}

TEST(StorageSpace, ChainsFillHolesThenGrowInFourMebibyteExtents)
{
    _CMemFile mem;
    _CStorage stg(&mem, 0, false);
    const _CExtent a = allocWritten(stg, 1000, 'a');
    allocWritten(stg, 100, 'z');
    ASSERT_EQ(stg.trashExtents({a}, false), 1);
    const long long nEnd = stg.getHeader().getParam(P::paramDataEnd);

    _CExtents v;
    ASSERT_EQ(stg._alloc(10ll * 1048576, v), 4);
    EXPECT_EQ(v[0].m_nPosition, a.m_nPosition);
    EXPECT_EQ(v[0].m_nLength, a.m_nLength);
    EXPECT_EQ(v[1].m_nPosition, nEnd);
    EXPECT_EQ(v[1].m_nLength, 4194304 + 28);
    EXPECT_EQ(v[2].m_nLength, 4194304 + 28);
    EXPECT_EQ(v[3].m_nLength, 10 * 1048576 - 1000 - 2 * 4194304 + 28);
    long long nPayload = 0, nBytes = 0;
    for (const _CExtent& x : v) {
        nPayload += x.m_nLength - 28;
        nBytes += x.m_nLength;
    }
    EXPECT_EQ(nPayload, 10ll * 1048576);
    EXPECT_EQ(stg.getHeader().getParam(P::paramExtentCount), 5);
    EXPECT_EQ(stg.getHeader().getParam(P::paramExtentSize), nBytes + 128);
    EXPECT_EQ(stg._alloc(-1ll, v), -1);
    EXPECT_EQ(stg._alloc(0ll, v), 0);
}

TEST(StorageSpace, SuperBlocksOnlyWithBothTagFlags)
{
    // A reservation of 28 or 16 bytes could not hold the 44-byte block: such containers
    // get none, and nothing is written past the reservation.
    const struct
    {
        long long nFlags;
        long long nFirst;
        long long nSuperBlocks;
    } aCases[] = {
        {31, 556, 1},
        {31 & ~P::flagWriteSuperBlock, 512, 0},
        {31 & ~P::flagWriteExtentTag, 512, 0},
    };
    for (const auto& c : aCases) {
        _CMemFile mem;
        _CStorage stg(&mem, 0, false);
        stg.getHeader().setParam(P::paramFlags, c.nFlags);
        _CExtent x;
        ASSERT_TRUE(stg._alloc(100, x)) << c.nFlags;
        EXPECT_EQ(x.m_nPosition, c.nFirst) << c.nFlags;
        EXPECT_EQ(stg.getHeader().getParam(P::paramSuperBlockCount), c.nSuperBlocks) << c.nFlags;
    }
    // Spacing 0 means never.
    _CMemFile mem;
    _CStorage stg(&mem, 0, false);
    stg.getHeader().setParam(P::paramSuperBlockSpacing, 0);
    _CExtent x;
    ASSERT_TRUE(stg._alloc(100, x));
    EXPECT_EQ(x.m_nPosition, 512);
}

TEST(StorageSpace, TrashedExtentsBecomeReusableByTheirSet)
{
    _CMemFile mem;
    _CStorage stg(&mem, 0, false);
    const _CExtent a = allocWritten(stg, 100, 'a');
    const _CExtent b = allocWritten(stg, 100, 'b');
    allocWritten(stg, 100, 'z'); // keeps the others off the end
    ASSERT_EQ(stg._commit(), 0);

    // Committed data is protected and is not wiped, even when wiping is asked for.
    ASSERT_EQ(stg.trashExtents({a}, true), 1);
    EXPECT_EQ(stg.getRecycle()->getProtected().count(a), 1u);
    EXPECT_EQ(bytesOf(mem, a.m_nPosition + 14, 100), std::string(100, 'a'));
    _CExtent x;
    ASSERT_TRUE(stg._alloc(100, x));
    EXPECT_NE(x.m_nPosition, a.m_nPosition) << "protected space is not handed out";

    // Space handed out since the commit is reallocatable at once, and wiped with '-'.
    const _CExtent c = allocWritten(stg, 100, 'c');
    allocWritten(stg, 100, 'y');
    ASSERT_EQ(stg.trashExtents({c}, true), 1);
    EXPECT_EQ(stg.getRecycle()->getReallocatable().count(c), 1u);
    EXPECT_EQ(bytesOf(mem, c.m_nPosition, c.m_nLength), std::string(size_t(c.m_nLength), '-'));
    EXPECT_EQ(stg.trashExtents({c}, true), 0) << "an extent is freed once";

    // The commit makes the protected extent reusable.
    ASSERT_EQ(stg._commit(), 0);
    EXPECT_TRUE(stg.getRecycle()->getProtected().count(a) == 0);
    EXPECT_EQ(stg.getRecycle()->getReallocatable().count(a), 1u);
    (void)b;

    _CStorage ro(&mem, 0, true);
    EXPECT_EQ(ro.trashExtents({b}, false), -1);
}

TEST(StorageSpace, WipingWithoutTheWipeFlagRewritesTheTags)
{
    _CMemFile mem;
    _CStorage stg(&mem, 0, false);
    stg.getHeader().setParam(P::paramFlags, 31 & ~P::flagWipeTrashData);
    const _CExtent a = allocWritten(stg, 100, 'a');
    allocWritten(stg, 100, 'z');
    ASSERT_EQ(stg.trashExtents({a}, true), 1);
    EXPECT_EQ(bytesOf(mem, a.m_nPosition, 14), tag('*', 0));
    EXPECT_EQ(bytesOf(mem, a.getEnd() - 14, 14), tag('*', -1));
    EXPECT_EQ(bytesOf(mem, a.m_nPosition + 14, 100), std::string(100, 'a'));

    // Neither flag: nothing can be wiped.
    stg.getHeader().setParam(P::paramFlags, 0);
    EXPECT_FALSE(stg._wipeExtentData(a));
}

TEST(StorageSpace, ShrinkReleasesFreeExtentsAndSuperBlocksAtTheEnd)
{
    _CMemFile mem;
    _CStorage stg(&mem, 0, false);
    const _CExtent a = allocWritten(stg, 100, 'a');
    const _CExtent b = allocWritten(stg, 100, 'b');
    ASSERT_EQ(mem.getSize(), b.getEnd());
    ASSERT_EQ(stg.trashExtents({b}, false), 1);
    EXPECT_EQ(stg.getHeader().getParam(P::paramDataEnd), b.m_nPosition);
    EXPECT_EQ(mem.getSize(), b.m_nPosition);
    EXPECT_TRUE(stg.getRecycle()->getReallocatable().empty());

    // The last extent goes, then the super block in front of it.
    ASSERT_EQ(stg.trashExtents({a}, false), 1);
    EXPECT_EQ(stg.getHeader().getParam(P::paramDataEnd), 512);
    EXPECT_EQ(stg.getHeader().getParam(P::paramSuperBlockCount), 0);
    EXPECT_EQ(mem.getSize(), 512);
    EXPECT_EQ(stg._shrinkToFit(), 0);
}

TEST(StorageSpace, ShrinkNeverCutsBelowTheRecordedDataEnd)
{
    // The stream ends inside the data: the last extent was allocated but never written.
    // The new size comes from the data end, so the written extent in front stays whole.
    _CMemFile mem;
    _CStorage stg(&mem, 100, false);
    const _CExtent a = allocWritten(stg, 100, 'a');
    _CExtent b;
    ASSERT_TRUE(stg._alloc(100, b));
    ASSERT_EQ(mem.getSize(), 100 + a.getEnd());
    ASSERT_EQ(stg.trashExtents({b}, false), 1);
    EXPECT_EQ(mem.getSize(), 100 + a.getEnd());
    EXPECT_EQ(bytesOf(mem, 100 + a.m_nPosition + 14, 100), std::string(100, 'a'));
    EXPECT_EQ(stg.getHeader().getParam(P::paramDataEnd), a.getEnd());
}

TEST(StorageSpace, RecycleTableIsStoredDeflatedBetweenItsTags)
{
    _CMemFile mem;
    auto stg = std::make_unique<_CStorage>(&mem, 0, false);
    std::vector<_CExtent> v;
    for (int i = 0; i < 6; ++i)
        v.push_back(allocWritten(*stg, 1000, char('0' + i)));
    ASSERT_EQ(stg->_commit(), 0);
    EXPECT_FALSE(stg->getHeader().m_xRecycleExtent.m_nPosition >= 0) << "nothing free yet";
    ASSERT_EQ(stg->trashExtents({v[1], v[3]}, true), 2);
    ASSERT_EQ(stg->_commit(), 0);

    const _CExtent xTable = stg->getHeader().m_xRecycleExtent;
    const long long nStored = stg->getHeader().getParam(P::paramRecycleSize);
    ASSERT_GE(xTable.m_nPosition, 0);
    ASSERT_GT(nStored, 0);
    EXPECT_EQ(bytesOf(mem, xTable.m_nPosition, 14), tag('@', 0));
    EXPECT_EQ(bytesOf(mem, xTable.m_nPosition + 14 + nStored, 14), tag('@', -1));
    // The stored bytes are a zlib stream of: version, reallocatable set, protected set.
    const std::string sStored = bytesOf(mem, xTable.m_nPosition + 14, nStored);
    std::string sPlain(200, '\0');
    uLongf nPlain = uLongf(sPlain.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&sPlain[0]), &nPlain,
                         reinterpret_cast<const Bytef*>(sStored.data()), uLong(sStored.size())),
              Z_OK);
    sPlain.resize(nPlain);
    const std::string sExpected = std::string(1, '\1') + le(0, 8) + le(2, 8) +
                                  le(static_cast<unsigned long long>(v[1].m_nPosition), 8) + le(1028, 4) +
                                  le(static_cast<unsigned long long>(v[3].m_nPosition), 8) + le(1028, 4);
    EXPECT_EQ(sPlain, sExpected);
    // The commit made the trashed extents reusable; the table itself is protected.
    EXPECT_EQ(stg->getRecycle()->getReallocatable().size(), 2u);
    EXPECT_EQ(stg->getRecycle()->getProtected().count(xTable), 1u);
    EXPECT_EQ(stg->getHeader().getParam(P::paramExtentCount), 5);

    // Reloaded: what was protected when the table was written is reusable, the table's
    // own extent is protected.
    stg = reopen(mem);
    ASSERT_TRUE(stg->_loadRecycle());
    EXPECT_EQ(stg->getRecycle()->getReallocatable().size(), 2u);
    EXPECT_EQ(stg->getRecycle()->getProtected().count(xTable), 1u);
    EXPECT_FALSE(stg->getRecycle()->isChanged());
    EXPECT_EQ(stg->_commit(), 1) << "nothing changed";

    // A change to the header alone leaves the stored table where it is.
    stg->setChanged(true);
    ASSERT_EQ(stg->_commit(), 0);
    EXPECT_EQ(stg->getHeader().m_xRecycleExtent.m_nPosition, xTable.m_nPosition);

    // A change to the free list writes a new table; the old one becomes free only after
    // the header that no longer points to it is written.
    _CExtent x;
    ASSERT_TRUE(stg->_alloc(1000, x));
    ASSERT_EQ(stg->_commit(), 0);
    const _CExtent xNew = stg->getHeader().m_xRecycleExtent;
    EXPECT_NE(xNew.m_nPosition, xTable.m_nPosition);
    EXPECT_EQ(stg->getRecycle()->getReallocatable().count(xTable), 1u);
    EXPECT_EQ(stg->getRecycle()->getProtected().count(xNew), 1u);
    stg = reopen(mem);
    ASSERT_TRUE(stg->_loadRecycle());
    EXPECT_EQ(stg->getRecycle()->getReallocatable().count(xTable), 1u);
    EXPECT_EQ(stg->getRecycle()->getProtected().count(xNew), 1u);
}

// A free list of thousands of extents is deflated in pieces joined into one zlib stream:
// zlib's own inflate reads the whole table, a commit that frees one more extent deflates
// only the pieces around it, and a reload gives the same list.
TEST(StorageSpace, ALargeFreeListIsStoredAgainInPieces)
{
    _CMemFile mem;
    auto stg = std::make_unique<_CStorage>(&mem, 0, false);
    std::vector<_CExtent> v;
    for (int i = 0; i < 6000; ++i)
        v.push_back(allocWritten(*stg, 100, 'x'));
    ASSERT_EQ(stg->_commit(), 0);
    _CExtents vTrash;
    for (size_t i = 0; i < v.size(); i += 2)
        vTrash.push_back(v[i]);
    ASSERT_EQ(stg->trashExtents(vTrash, false), int(vTrash.size()));
    ASSERT_EQ(stg->_commit(), 0);
    const _CTablePacker& xPacker = stg->tablePacker();
    const size_t nPieces = xPacker.deflatedSoFar();
    EXPECT_GT(nPieces, 5u);

    auto fnStoredTable = [&]() {
        const _CExtent xTable = stg->getHeader().m_xRecycleExtent;
        const std::string sStored =
            bytesOf(mem, xTable.m_nPosition + 14, stg->getHeader().getParam(P::paramRecycleSize));
        return container_test::zlibInflated(sStored, 200000).value_or("<not a zlib stream>");
    };
    // Freed in this session, the extents are listed protected (the reallocatable set empty).
    const std::string sFirst = fnStoredTable();
    EXPECT_GT(sFirst.size(), _CTablePacker::kPiecesFrom);
    EXPECT_EQ(sFirst.substr(0, 17), std::string(1, '\1') + le(0, 8) + le(vTrash.size(), 8));

    // Stored again after the commit made them reusable, and once more after one was freed:
    // the second store deflates only around the change.
    ASSERT_EQ(stg->trashExtents({v[1]}, false), 1);
    ASSERT_EQ(stg->_commit(), 0);
    const size_t nDeflated = xPacker.deflatedSoFar(), nReused = xPacker.reusedSoFar();
    ASSERT_EQ(stg->trashExtents({v[3001]}, false), 1);
    ASSERT_EQ(stg->_commit(), 0);
    EXPECT_LE(xPacker.deflatedSoFar() - nDeflated, 4u);
    EXPECT_GE(xPacker.reusedSoFar() - nReused, nPieces - 4);
    const std::string sSecond = fnStoredTable();
    EXPECT_NE(sSecond, sFirst);

    const _CExtentSet setRealloc = stg->getRecycle()->getReallocatable();
    const _CExtentSet setProtected = stg->getRecycle()->getProtected();
    stg = reopen(mem);
    ASSERT_TRUE(stg->_loadRecycle());
    EXPECT_EQ(fnStoredTable(), sSecond);
    EXPECT_EQ(stg->getRecycle()->getReallocatable().size(), setRealloc.size());
    EXPECT_TRUE(std::equal(setRealloc.begin(), setRealloc.end(),
                           stg->getRecycle()->getReallocatable().begin(),
                           [](const _CExtent& a, const _CExtent& b) {
                               return a.m_nPosition == b.m_nPosition && a.m_nLength == b.m_nLength;
                           }));
}

TEST(StorageSpace, DamagedTablesGiveAnEmptyOrPartialFreeList)
{
    _CMemFile good;
    {
        _CStorage stg(&good, 0, false);
        std::vector<_CExtent> v;
        for (int i = 0; i < 4; ++i)
            v.push_back(allocWritten(stg, 500, 'd'));
        ASSERT_EQ(stg._commit(), 0);
        ASSERT_EQ(stg.trashExtents({v[0], v[2]}, false), 2);
        ASSERT_EQ(stg._commit(), 0);
    }
    const std::string sImage = bytesOf(good);
    auto probe = [&](const std::function<void(std::string&, _CStgDescriptor&)>& damage) {
        _CMemFile mem;
        EXPECT_EQ(mem.write(sImage.data(), int(sImage.size())), int(sImage.size()));
        auto stg = reopen(mem);
        std::string s = sImage;
        damage(s, stg->getHeader());
        EXPECT_TRUE(mem.setPosition(0));
        EXPECT_EQ(mem.write(s.data(), int(s.size())), int(s.size()));
        EXPECT_TRUE(stg->_loadRecycle());
        return stg->getRecycle()->getReallocatable().size();
    };
    EXPECT_EQ(probe([](std::string&, _CStgDescriptor&) {}), 2u);
    // The deflated bytes damaged: nothing can be read, the list is empty.
    EXPECT_EQ(probe([](std::string& s, _CStgDescriptor& h) {
                  s[size_t(h.m_xRecycleExtent.m_nPosition + 14 + 4)] ^= 0x55;
              }),
              0u);
    // A stored size far beyond the stream is bounded by the extent.
    EXPECT_EQ(probe([](std::string&, _CStgDescriptor& h) { h.setParam(P::paramRecycleSize, 1ll << 40); }),
              2u);
    EXPECT_EQ(probe([](std::string&, _CStgDescriptor& h) { h.setParam(P::paramRecycleSize, -5); }), 0u);
    // A table extent that lies beyond the end of the stream.
    EXPECT_EQ(
        probe([](std::string&, _CStgDescriptor& h) { h.m_xRecycleExtent = _CExtent(1ll << 40, 100000); }),
        0u);
}

TEST(StorageSpace, ClosingWithoutCommitLeavesTheHeader)
{
    _CMemFile mem;
    {
        _CStorage stg(&mem, 0, false);
        allocWritten(stg, 100, 'a');
        ASSERT_EQ(stg._commit(), 0);
    }
    const std::string sHeader = bytesOf(mem, 0, 512);
    {
        auto stg = reopen(mem);
        allocWritten(*stg, 5000, 'n');
        _CExtent x;
        ASSERT_TRUE(stg->_alloc(10, x));
        ASSERT_EQ(stg->trashExtents({x}, true), 1);
    }
    EXPECT_EQ(bytesOf(mem, 0, 512), sHeader);
    auto stg = reopen(mem);
    EXPECT_EQ(stg->getHeader().getParam(P::paramExtentCount), 1);
}

TEST(StorageSpace, CommitStatuses)
{
    _CMemFile mem;
    _CStorage ro(&mem, 0, true);
    EXPECT_EQ(ro._commit(), -2);
    _CStorage none(nullptr, 0, false);
    EXPECT_EQ(none._commit(), -1);
    // A new container is written on its first commit, even without any extent.
    _CStorage stg(&mem, 0, false);
    ASSERT_EQ(stg._commit(), 0);
    EXPECT_EQ(mem.getSize(), 512);
    EXPECT_EQ(stg._commit(), 1);
}

TEST(StorageSpace, TrashingSkipsExtentsOutsideTheDataArea)
{
    _CMemFile mem;
    _CStorage stg(&mem, 0, false);
    const _CExtent a = allocWritten(stg, 100, 'a');
    allocWritten(stg, 100, 'z');
    ASSERT_EQ(stg._commit(), 0);
    const long long nEnd = stg.getHeader().getParam(P::paramDataEnd);
    const std::string sBefore = bytesOf(mem);
    const struct
    {
        const char* pszName;
        _CExtent x;
    } aCases[] = {
        {"the header", _CExtent(0, 512)},
        {"starts in the header", _CExtent(500, 100)},
        {"runs past the data end", _CExtent(nEnd - 10, 100)},
        {"starts at the data end", _CExtent(nEnd, 100)},
        {"at 2^62", _CExtent(1ll << 62, 100)},
        {"end would overflow", _CExtent(LLONG_MAX - 10, 100)},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(stg.trashExtents({c.x}, true), 0);
        ASSERT_NE(stg.getRecycle(), nullptr);
        EXPECT_TRUE(stg.getRecycle()->getReallocatable().empty());
        EXPECT_TRUE(stg.getRecycle()->getProtected().empty());
        EXPECT_EQ(stg.getHeader().getParam(P::paramExtentCount), 2);
        EXPECT_EQ(bytesOf(mem), sBefore) << "nothing wiped";
    }
    // Extents inside are freed as before, also next to a skipped one in the same call.
    EXPECT_EQ(stg.trashExtents({_CExtent(0, 512), a}, false), 1);
    EXPECT_EQ(stg.getRecycle()->getProtected().count(a), 1u);
    EXPECT_EQ(stg.getHeader().getParam(P::paramExtentCount), 1);
}

// A stored free list that names the header, space past the data end or bytes it lists twice
// is damage: nothing of it is handed out and the storage refuses stores. An entry that names
// no space (a length of 0 or less) is only dropped.
TEST(StorageSpace, StoredFreeExtentsOutsideTheDataAreaAreDamage)
{
    // A container whose recycle table is stored plain, so that its first reallocatable
    // entry can be damaged at a chosen byte.
    _CMemFile good;
    std::vector<_CExtent> v;
    {
        _CStorage stg(&good, 0, false);
        stg.getHeader().setParam(P::paramFlags, 31 & ~P::flagPackTableData);
        for (int i = 0; i < 4; ++i)
            v.push_back(allocWritten(stg, 500, 'd'));
        ASSERT_EQ(stg._commit(), 0);
        ASSERT_EQ(stg.trashExtents({v[0], v[2]}, false), 2);
        ASSERT_EQ(stg._commit(), 0);
    }
    const std::string sImage = bytesOf(good);
    // Where the table lists v[0] (the stored table was written while both freed extents
    // were still protected, so they follow an empty reallocatable set).
    auto probe = [&](long long nPosition, int nLength) {
        _CMemFile mem;
        EXPECT_EQ(mem.write(sImage.data(), int(sImage.size())), int(sImage.size()));
        auto stg = reopen(mem);
        const long long nTable = stg->getHeader().m_xRecycleExtent.m_nPosition;
        const long long nAt = nTable + 14 + 1 + 8 + 8;
        EXPECT_EQ(bytesOf(mem, nTable + 14, 9), std::string(1, '\1') + le(0, 8));
        EXPECT_EQ(bytesOf(mem, nAt, 12), le(static_cast<unsigned long long>(v[0].m_nPosition), 8) +
                                             le(static_cast<unsigned long long>(v[0].m_nLength), 4));
        if (nPosition >= 0 || nLength != 0) {
            const std::string s =
                le(static_cast<unsigned long long>(nPosition), 8) + le(static_cast<uint32_t>(nLength), 4);
            EXPECT_TRUE(mem.setPosition(nAt));
            EXPECT_EQ(mem.write(s.data(), 12), 12);
        }
        EXPECT_TRUE(stg->_loadRecycle());
        // Whatever is handed out lies inside the data area.
        const long long nEnd = stg->getHeader().getParam(P::paramDataEnd);
        for (const _CExtent& x : stg->getRecycle()->getReallocatable()) {
            EXPECT_GE(x.m_nPosition, 512);
            EXPECT_LE(x.getEnd(), nEnd);
        }
        if (stg->isDamaged()) {
            _CExtent x;
            EXPECT_FALSE(stg->_alloc(100, x)) << "a store into a damaged container";
            return -1;
        }
        return int(stg->getRecycle()->getReallocatable().size());
    };
    const struct
    {
        const char* pszCase;
        long long nPosition;
        int nLength;
        int nResult; // extents handed out, -1 damage
    } aCases[] = {
        {"the sound table", -1, 0, 2},
        {"the same entry", v[0].m_nPosition, v[0].m_nLength, 2},
        {"the header", 0, 512, -1},
        {"starts in the header", 100, 1028, -1},
        {"runs past the data end", static_cast<long long>(sImage.size()) - 100, 1028, -1},
        {"above 2^62", (1ll << 62) + 1, 1028, -1},
        {"end would overflow", LLONG_MAX - 10, 1028, -1},
        {"overlaps the other free extent", v[2].m_nPosition - 100, 1028, -1},
        {"length zero", v[0].m_nPosition, 0, 1},
        {"negative length", v[0].m_nPosition, -1028, 1},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(probe(c.nPosition, c.nLength), c.nResult) << c.pszCase;
}

TEST(StorageSpace, ATableExtentOutsideTheDataAreaIsNeverFreed)
{
    // A header whose recycle-table extent points at the header itself or past the data:
    // protecting it would make the header reallocatable after the next commit. It is damage:
    // never freed, and nothing more is stored.
    _CMemFile mem;
    {
        _CStorage stg(&mem, 0, false);
        allocWritten(stg, 100, 'a');
        ASSERT_EQ(stg._commit(), 0);
    }
    for (const _CExtent& xTable : {_CExtent(0, 512), _CExtent(1ll << 40, 100)}) {
        SCOPED_TRACE(xTable.m_nPosition);
        auto stg = reopen(mem);
        stg->getHeader().m_xRecycleExtent = xTable;
        ASSERT_TRUE(stg->_loadRecycle());
        EXPECT_TRUE(stg->isDamaged());
        for (int i = 0; i < 2; ++i) {
            stg->_commitRecycle();
            EXPECT_EQ(stg->getRecycle()->getReallocatable().count(xTable), 0u) << i;
            EXPECT_EQ(stg->getRecycle()->getProtected().count(xTable), 0u) << i;
        }
        _CExtent x;
        EXPECT_FALSE(stg->_alloc(100, x));
    }
}

// One-change commits, as a user saving one note after another makes them: each puts its
// writes on the medium before its header and the header after (a second header, flushed
// the same way, only when it released the file's end); nothing is left dirty, the file
// does not grow with them, and the container opened afresh holds the last text and
// nothing to commit.
TEST(StorageSpace, OneChangeCommitsFlushAroundTheirHeaderAndReuseTheirSpace)
{
    struct CountingMemFile : _CMemFile
    {
        int nToMedium = 0;
        bool flush(int iMode) override
        {
            nToMedium += iMode == kFlushMedium;
            return _CMemFile::flush(iMode);
        }
    } xStream;
    auto fnText = [](int i) { return std::string(size_t(300 + i % 7 * 40), char('a' + i % 26)); };
    std::string sBytes;
    {
        _CStructStroage xStg;
        ASSERT_EQ(xStg.open(&xStream, false, 0, nullptr, nullptr), 0);
        auto fnPut = [&](const std::string& sPath, const std::string& s) {
            _CMemFile xView(s.data(), (long long)s.size());
            return xStg.tree()->streamIn(sPath, &xView, -1);
        };
        for (int i = 0; i < 60; ++i)
            ASSERT_GT(fnPut("f" + std::to_string(i / 20) + "/n" + std::to_string(i), fnText(i)), 0);
        ASSERT_EQ(xStg.commit(), 0);
        long long nSize20 = 0;
        int nTwice = 0;
        for (int i = 0; i < 120; ++i) {
            ASSERT_GT(fnPut("f1/n27", fnText(i)), 0);
            const int nBefore = xStream.nToMedium;
            ASSERT_EQ(xStg.commit(), 0) << i;
            const int nFlushes = xStream.nToMedium - nBefore;
            EXPECT_TRUE(nFlushes == 2 || nFlushes == 4) << i << ": " << nFlushes;
            nTwice += nFlushes == 2;
            EXPECT_FALSE(xStg.isDirty()) << i;
            if (i == 19)
                nSize20 = xStream.getSize();
        }
        EXPECT_GT(nTwice, 60);
        EXPECT_LE(xStream.getSize(), nSize20 + 2048);
        sBytes = bytesOf(xStream);
    }
    _CMemFile xCopy;
    ASSERT_EQ(xCopy.write(sBytes.data(), int(sBytes.size())), int(sBytes.size()));
    ASSERT_TRUE(xCopy.setPosition(0));
    _CStructStroage xStg;
    ASSERT_EQ(xStg.open(&xCopy, false, 0, nullptr, nullptr), 0);
    _CMemFile xOut;
    ASSERT_EQ(xStg.tree()->streamOut("f1/n27", &xOut), (long long)fnText(119).size());
    EXPECT_EQ(bytesOf(xOut), fnText(119));
    EXPECT_EQ(xStg.commit(), 1);
}
