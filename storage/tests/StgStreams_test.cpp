// Streams over extent chains: batched appending, relinking, handing over or giving back the
// chain, and reading and rewriting it through an access stream.
#include "storage/StgAccessStream.h"
#include "storage/StgAppendStream.h"
#include "storage/Storage.h"
#include "testsupport/ContainerBytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace kestrow_qsf5;
using namespace container_test;

namespace {

using P = _CStgDescriptor;

// A fixed sequence: each step advances the 32-bit state and keeps its top byte, so one seed gives
// the same bytes on every run and two tests can use unlike contents. The unsigned arithmetic
// wraps, which is well defined.
std::string pattern(size_t n, uint32_t nSeed)
{
    std::string s(n, '\0');
    for (char& c : s)
        c = char((nSeed = nSeed * 1664525u + 1013904223u) >> 24);
    return s;
}

// A memory container that refuses writes once it would grow past a size.
class FullMemFile : public _CMemFile
{
public:
    // The limit is on the end of a write, not its length: one ending exactly at nCap passes, one
    // byte more is refused whole, with nothing stored.
    explicit FullMemFile(long long nCap) : m_nCap(nCap) {}
    int write(const void* p, int n) override
    {
        return getPosition() + n > m_nCap ? -1 : _CMemFile::write(p, n);
    }

private:
    long long m_nCap;
};

} // namespace

TEST(StgStreams, FiveMebibytesFlushAtEach2MiBAndReadBackIdentical)
{
    _CMemFile mem;
    _CStorage stg(&mem, 0, false);
    const int kChunk = 65536;
    // 80 writes of 65536 bytes make 5 MiB: two flushes of 2 MiB and a rest of 1 MiB that is left
    // for commit.
    const std::string sData = pattern(5 * 1048576, 1);
    _CExtents vChain;
    {
        _CStgAppendStream app(&stg);
        std::vector<int> vFlushedAt;
        // The data end moves when an extent is allocated, so a change across one write shows that
        // this write flushed.
        long long nEnd = stg.getHeader().getParam(P::paramDataEnd);
        for (int i = 0; i < 80; ++i) {
            ASSERT_EQ(app.write(sData.data() + size_t(i) * kChunk, kChunk), kChunk);
            if (stg.getHeader().getParam(P::paramDataEnd) != nEnd)
                vFlushedAt.push_back(i);
            nEnd = stg.getHeader().getParam(P::paramDataEnd);
        }
        // Before write 32 and write 64 the buffer holds 2 MiB: each flushes it first.
        EXPECT_EQ(vFlushedAt, std::vector<int>({32, 64}));
        ASSERT_EQ(app.getChain().size(), 2u);
        // commit writes the buffered rest as the third extent and returns the number of extents.
        // The chain passes to vChain and the stream keeps none, so its destructor has nothing to
        // give back.
        ASSERT_EQ(app.commit(vChain), 3);
        EXPECT_TRUE(app.getChain().empty());
    }
    ASSERT_EQ(vChain.size(), 3u);
    // 512 bytes of header, then a super block of 44.
    EXPECT_EQ(vChain[0].m_nPosition, 556);
    // The 28 bytes beyond the payload are the two 14-byte tags, one at each end of the extent.
    EXPECT_EQ(vChain[0].m_nLength, 2 * 1048576 + 28);
    EXPECT_EQ(vChain[2].m_nLength, 1048576 + 28);
    EXPECT_TRUE(stg.isChanged());
    // The whole chain is relinked at the end: every extent points at its neighbours.
    for (size_t i = 0; i < vChain.size(); ++i) {
        // -1 stands for no neighbour, at both ends of the chain.
        const long long nPrev = i == 0 ? -1 : vChain[i - 1].m_nPosition;
        const long long nNext = i + 1 == vChain.size() ? -1 : vChain[i + 1].m_nPosition;
        EXPECT_EQ(bytesOf(mem, vChain[i].m_nPosition, 14), tag('^', nPrev)) << i;
        EXPECT_EQ(bytesOf(mem, vChain[i].getEnd() - 14, 14), tag('$', nNext)) << i;
    }

    _CStgAccessStream in;
    in.open(&stg, vChain);
    ASSERT_EQ(in.getSize(), 5 * 1048576);
    std::string sBack;
    // A size that does not divide the extents, so reads meet their borders midway: after 20 full
    // reads the position is 2000060, and the next 100003 bytes span the border at 2097152.
    std::string sBuf(100003, '\0');
    for (;;) {
        const int r = in.read(&sBuf[0], int(sBuf.size()));
        ASSERT_GE(r, 0);
        if (r == 0)
            break;
        sBack.append(sBuf.data(), size_t(r));
    }
    // Compared as a bool so that a failure does not print 5 MiB.
    EXPECT_TRUE(sBack == sData);
    EXPECT_EQ(in.getPosition(), in.getSize());
}

TEST(StgStreams, UncommittedAppendGivesItsExtentsBack)
{
    _CMemFile mem;
    _CStorage stg(&mem, 0, false);
    _CExtent xFence;
    _CExtent xWritten;
    {
        _CStgAppendStream app(&stg);
        const std::string s = pattern(65536, 2);
        // The 33rd write flushes the 32 before it; its own 64 KiB stay in the buffer and never get
        // an extent.
        for (int i = 0; i < 33; ++i)
            ASSERT_EQ(app.write(s.data(), 65536), 65536);
        ASSERT_EQ(app.getChain().size(), 1u);
        // Copied, since the stream and its chain are gone when the extent is checked below.
        xWritten = app.getChain()[0];
        ASSERT_TRUE(stg._alloc(100, xFence)); // keeps the chain off the end
        EXPECT_EQ(stg.getHeader().getParam(P::paramExtentCount), 2);
    }
    // Only the fence is left; the destructor gave back the one extent written.
    EXPECT_EQ(stg.getHeader().getParam(P::paramExtentCount), 1);
    EXPECT_EQ(stg.getRecycle()->getReallocatable().count(xWritten), 1u);
    // Handed out since the last commit, so its bytes are overwritten.
    EXPECT_EQ(bytesOf(mem, xWritten.m_nPosition, xWritten.m_nLength),
              std::string(size_t(xWritten.m_nLength), '-'));

    // Without the fence the space is released at the end of the stream.
    ASSERT_EQ(stg.trashExtents({xFence}, true), 1);
    // With the fence gone, free space reaches the end and is cut, which leaves just the header.
    EXPECT_EQ(stg.getHeader().getParam(P::paramDataEnd), 512);
    EXPECT_EQ(mem.getSize(), 512);
}

TEST(StgStreams, EmptyAndReadOnlyAppends)
{
    _CMemFile mem;
    _CStorage stg(&mem, 0, false);
    {
        _CStgAppendStream app(&stg);
        _CExtents v;
        EXPECT_EQ(app.commit(v), 0);
        EXPECT_TRUE(v.empty());
        EXPECT_EQ(app.write(nullptr, 5), -1);
        EXPECT_EQ(app.write("x", 0), -1);
        EXPECT_EQ(app.read(nullptr, 1), -1);
        EXPECT_EQ(app.getSize(), -1);
        EXPECT_STREQ(app.getName(), "_CStgAppendStream");
    }
    EXPECT_EQ(mem.getSize(), 0) << "nothing was written";

    // On read-only storage commit gives -1 even with nothing appended, where the writable one
    // above gave 0.
    _CStorage ro(&mem, 0, true);
    _CStgAppendStream app(&ro);
    EXPECT_EQ(app.write("abc", 3), -1);
    _CExtents v;
    EXPECT_EQ(app.commit(v), -1);
}

TEST(StgStreams, SingleExtentModeWritesOnceAtTheEnd)
{
    _CMemFile mem;
    _CStorage stg(&mem, 0, false);
    // 3 MiB is past the 2 MiB threshold, so in the default mode the 33rd write would already have
    // flushed.
    const std::string s = pattern(3 * 1048576, 3);
    _CStgAppendStream app(&stg, _CStgAppendStream::kDefaultThreshold, true);
    for (size_t i = 0; i < s.size(); i += 65536)
        ASSERT_EQ(app.write(s.data() + i, 65536), 65536);
    EXPECT_EQ(mem.getSize(), 0) << "held in memory until the end";
    _CExtents v;
    ASSERT_EQ(app.commit(v), 1);
    EXPECT_EQ(v[0].m_nLength, 3 * 1048576 + 28);
    _CStgAccessStream in;
    in.open(&stg, v);
    std::string sBack(s.size(), '\0');
    ASSERT_EQ(in.read(&sBack[0], int(sBack.size())), int(s.size()));
    EXPECT_TRUE(sBack == s);
}

TEST(StgStreams, FailedContainerWritesFreeTheChain)
{
    // Half of the first flush: the 32 writes before it only fill the buffer and do not meet the
    // limit.
    FullMemFile mem(1048576);
    _CStorage stg(&mem, 0, false);
    _CStgAppendStream app(&stg);
    const std::string s = pattern(65536, 4);
    int nLast = 0;
    for (int i = 0; i < 33; ++i)
        nLast = app.write(s.data(), 65536);
    EXPECT_EQ(nLast, -1) << "the flush at 2 MiB fails";
    _CExtents v;
    // After a failed flush commit returns 0 and hands over no chain, not even a partial one.
    EXPECT_EQ(app.commit(v), 0);
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(stg.getHeader().getParam(P::paramExtentCount), 0);
}

TEST(StgStreams, StreamInRefusesWhatOneExtentCannotHold)
{
    _CMemFile mem;
    _CStorage stg(&mem, 0, false);
    // 2147483648 is one more than the largest int, the type of an extent's length.
    _CConstReadStream big(1ll << 31, 'b');
    _CExtents v;
    EXPECT_EQ(stg.streamIn(big, 1ll << 31, v, true), -1);
    EXPECT_EQ(stg.streamIn(big, 0, v, false), -1);
    EXPECT_TRUE(v.empty());
    // Both are refused before anything is written, the header included.
    EXPECT_EQ(mem.getSize(), 0);

    // A source that ends early: the chain is given back.
    _CConstReadStream shortSource(100, 's');
    EXPECT_EQ(stg.streamIn(shortSource, 1000, v, false), -1);
    EXPECT_EQ(stg.getHeader().getParam(P::paramExtentCount), 0);
    EXPECT_EQ(stg.getHeader().getParam(P::paramDataEnd), 512);

    _CConstReadStream good(1000, 'g');
    // streamIn returns the bytes taken, not the number of extents as commit does.
    ASSERT_EQ(stg.streamIn(good, 1000, v, true), 1000);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(bytesOf(mem, v[0].m_nPosition, 14), tag('^', -1));
    EXPECT_EQ(bytesOf(mem, v[0].getEnd() - 14, 14), tag('$', -1));
}

TEST(StgStreams, AccessStreamSeekWriteAndEdges)
{
    _CMemFile mem;
    _CStorage stg(&mem, 0, false);
    _CConstReadStream src(300, 'o');
    _CExtents v;
    ASSERT_EQ(stg.streamIn(src, 300, v, false), 300);

    _CStgAccessStream in;
    EXPECT_EQ(in.getSize(), -1);
    EXPECT_EQ(in.read(nullptr, 1), -1);
    in.open(&stg, v);
    EXPECT_STREQ(in.getName(), "_CStgAccessStream");
    // From the end, a positive offset counts backwards: 300 - 10 = 290. Targets outside 0 to 300
    // are clamped and the seek still succeeds.
    ASSERT_TRUE(in.seek(10, whenceEnd));
    EXPECT_EQ(in.getPosition(), 290);
    ASSERT_TRUE(in.seek(-1000, whenceCurrent));
    EXPECT_EQ(in.getPosition(), 0);
    ASSERT_TRUE(in.seek(1000, whenceBegin));
    EXPECT_EQ(in.getPosition(), 300);
    ASSERT_TRUE(in.seek(-5, whenceCurrent));
    ASSERT_TRUE(in.seek(LLONG_MAX, whenceCurrent)) << "a sum past the 64-bit range clamps";
    EXPECT_EQ(in.getPosition(), 300);
    // Subtracting LLONG_MIN from the size would overflow; the result clamps to the end.
    ASSERT_TRUE(in.seek(LLONG_MIN, whenceEnd));
    EXPECT_EQ(in.getPosition(), 300);
    EXPECT_FALSE(in.seek(0, static_cast<_TWhence>(3)));
    EXPECT_EQ(in.write("x", 1), -1) << "writing never extends the chain";
    EXPECT_FALSE(in.setSize(10));
    EXPECT_TRUE(in.flush(0));

    ASSERT_TRUE(in.setPosition(295));
    // Only 295 to 299 are left, so five of the ten bytes are written, over the old ones.
    EXPECT_EQ(in.write("0123456789", 10), 5);
    ASSERT_TRUE(in.setPosition(290));
    char a[16] = {};
    EXPECT_EQ(in.read(a, 16), 10);
    EXPECT_EQ(std::string(a, 10), "ooooo01234");

    // Extents without payload are dropped.
    _CStgAccessStream empty;
    // 28 bytes hold just the two tags, and 20 not even those.
    empty.open(&stg, {_CExtent(600, 28), _CExtent(700, 20)});
    EXPECT_EQ(empty.getSize(), 0);

    // Read-only storage: reads work, writes do not.
    _CStorage ro(&mem, 0, true);
    // stg has committed nothing, so ro takes the header straight from it.
    ro.getHeader() = stg.getHeader();
    _CStgAccessStream roIn;
    roIn.open(&ro, v);
    EXPECT_EQ(roIn.read(a, 5), 5);
    EXPECT_EQ(roIn.write("x", 1), -1);
}
