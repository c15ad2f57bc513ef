// The basic and filter streams through their C++ interface: file open modes, the memory,
// constant and limited streams, fan-out, counter, XOR and the deletion order of a chain.
#include "storage/DigestStreams.h"
#include "storage/FilterStreams.h"
#include "storage/Stream.h"
#include "testsupport/ContainerBytes.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

using namespace kestrow_qsf5;
using container_test::bytesOf;

namespace {

// Records writes; fails (returns fewer) once its room is used up.
class Sink : public _CSequentialWriteOnlyStream
{
public:
    // The default room of 1 << 30 is more than these tests write, so such a sink takes everything.
    // The log is borrowed and must outlive the sink, whose destructor still writes to it.
    explicit Sink(int nRoom = 1 << 30, std::vector<std::string>* pLog = nullptr, std::string sTag = "")
        : m_nRoom(nRoom), m_pLog(pLog), m_sTag(std::move(sTag))
    {
    }
    ~Sink() override
    {
        if (m_pLog)
            m_pLog->push_back("~" + m_sTag);
    }
    int write(const void* p, int n) override
    {
        // A sink with room 2 that is given "abc" keeps "ab", returns 2 and has no room left, so
        // the next write returns 0.
        const int k = std::min(n, m_nRoom);
        m_nRoom -= k;
        m_s.append(static_cast<const char*>(p), size_t(k));
        return k;
    }
    bool flush(int iMode) override
    {
        // Counted before the result is given, so a test can tell that a target which reports
        // failure was still reached.
        ++m_nFlushes;
        return m_bFlushOk;
    }
    std::string m_s;
    int m_nFlushes = 0;
    bool m_bFlushOk = true;

private:
    int m_nRoom;
    std::vector<std::string>* m_pLog;
    std::string m_sTag;
};

} // namespace

TEST(StreamInternal, FileOpenModes)
{
    tarnel_test::TempDir dir;
    const std::string sPath = dir.file("f.bin");
    _CFileStream f;
    EXPECT_FALSE(f.open(sPath.c_str(), _CFileStream::openWrite)); // must exist
    EXPECT_FALSE(f.open(sPath.c_str(), 0x10000));                 // no mode bit
    EXPECT_FALSE(f.open("", _CFileStream::openCreate));
    EXPECT_FALSE(f.isOpen());
    // A closed stream answers -1 for read and size, which keeps it apart from the 0 that an open
    // file gives at its end.
    EXPECT_EQ(f.read(nullptr, 1), -1);
    EXPECT_EQ(f.getSize(), -1);
    EXPECT_FALSE(f.flush(0));

    ASSERT_TRUE(f.open(sPath.c_str(), _CFileStream::openCreate | _CFileStream::openRead));
    EXPECT_STREQ(f.getName(), sPath.c_str());
    EXPECT_EQ(f.write("hello", 5), 5);
    EXPECT_EQ(f.write("x", 0), 0);
    // The file holds 5 bytes, so -2 from the end is position 3. The read of 8 below then gets only
    // "lo" and leaves the position at 5.
    EXPECT_TRUE(f.seek(-2, whenceEnd)); // the platform's meaning: size + offset
    EXPECT_EQ(f.getPosition(), 3);
    char a[8] = {};
    EXPECT_EQ(f.read(a, 8), 2);
    EXPECT_EQ(std::string(a, 2), "lo");
    // 3 is not a known origin. The call is refused and must leave the position alone.
    EXPECT_FALSE(f.seek(0, static_cast<_TWhence>(3)));
    EXPECT_EQ(f.getPosition(), 5);

    // A failed open keeps the previous handle and name.
    EXPECT_FALSE(f.open(dir.file("none").c_str(), _CFileStream::openRead));
    EXPECT_TRUE(f.isOpen());
    EXPECT_STREQ(f.getName(), sPath.c_str());
    // Cuts "hello" to "he", which is why the second stream below gets 2 bytes from its first read
    // and 0 from the next.
    EXPECT_TRUE(f.setSize(2));
    EXPECT_EQ(f.getSize(), 2);
    EXPECT_FALSE(f.setSize(-1));

    _CReadFileStream r;
    ASSERT_TRUE(r.open(sPath.c_str(), _CFileStream::openRead | _CFileStream::openIgnoredBits));
    EXPECT_EQ(r.read(a, 8), 2);
    EXPECT_EQ(r.read(a, 8), 0);
}

TEST(StreamInternal, MemFileSeekOriginsAndGrowth)
{
    _CMemFile m;
    EXPECT_EQ(m.write("abcdef", 6), 6);
    // The sign is the opposite of the file stream's: here 6 - 2 gives 4, whereas the file stream
    // adds the offset to the size. Code that seeks from the end has to know which kind it holds.
    EXPECT_TRUE(m.seek(2, whenceEnd)); // size - offset
    EXPECT_EQ(m.getPosition(), 4);
    EXPECT_TRUE(m.seek(-1, whenceCurrent));
    EXPECT_EQ(m.getPosition(), 3);
    EXPECT_FALSE(m.seek(0, static_cast<_TWhence>(7)));
    EXPECT_EQ(m.getPosition(), 3);
    // Position 9 has to lie inside the file, so the size becomes 10, while the stored length stays
    // at the 6 bytes really written.
    EXPECT_TRUE(m.seek(9, whenceBegin)); // grows to 10
    EXPECT_EQ(m.getSize(), 10);
    EXPECT_EQ(m.getStoredLength(), 6);
    EXPECT_EQ(m.write("Z", 1), 1);
    // The write at 9 turns the gap at 6 to 8 into zero bytes. The explicit length 10 is needed
    // because a string built from the literal alone would end at the first zero.
    EXPECT_EQ(bytesOf(m), std::string("abcdef\0\0\0Z", 10));
    // Shrinking also pulls the position back to the new end, so the next write would continue at
    // 2.
    EXPECT_TRUE(m.setSize(2));
    EXPECT_EQ(bytesOf(m), "ab");
    EXPECT_EQ(m.getPosition(), 2);
    EXPECT_STREQ(m.getName(), "_CMemFile");

    // Growing in many small writes keeps every byte.
    _CMemFile g;
    std::string sAll;
    // The numbers 0 to 4999 come to 10 + 180 + 2700 + 16000 = 18890 bytes in pieces of 1 to 4, so
    // a byte lost or moved while the buffer grows shows up in the comparison.
    for (int i = 0; i < 5000; ++i) {
        const std::string s = std::to_string(i);
        ASSERT_EQ(g.write(s.data(), int(s.size())), int(s.size()));
        sAll += s;
    }
    EXPECT_EQ(bytesOf(g), sAll);
}

TEST(StreamInternal, ConstStream)
{
    _CConstReadStream c(5, 0xAA);
    unsigned char a[8] = {};
    EXPECT_EQ(c.read(a, 3), 3);
    EXPECT_EQ(a[2], 0xAA);
    // 5 - 3 leaves 2 bytes, so a request for 8 is cut to 2, and the end is then reported as 0.
    EXPECT_EQ(c.read(a, 8), 2);
    EXPECT_EQ(c.read(a, 8), 0);
    EXPECT_EQ(c.write(a, 1), -1);
    EXPECT_TRUE(c.flush(0));
    // The position may equal the size, meaning the end, but may not pass it. Both refused seeks
    // leave it at 5.
    EXPECT_TRUE(c.seek(5, whenceBegin));
    EXPECT_FALSE(c.seek(6, whenceBegin));
    EXPECT_FALSE(c.seek(-1, whenceBegin));
    EXPECT_EQ(c.getPosition(), 5);
    // Counts back from the end like the memory file: 5 - 1 = 4. The new size of 2 below then moves
    // the position from 4 to 2.
    EXPECT_TRUE(c.seek(1, whenceEnd));
    EXPECT_EQ(c.getPosition(), 4);
    EXPECT_TRUE(c.setSize(2));
    EXPECT_EQ(c.getPosition(), 2);
    EXPECT_FALSE(c.setSize(-1));
    EXPECT_STREQ(c.getName(), "_CStream");
}

TEST(StreamInternal, LimitedReadStream)
{
    const std::string s(100, 'q');
    _CMemFile src(s.data(), 100);
    _CLimitedReadStream l(&src, 512);
    char a[600];
    // Here the source ends before the limit does, so the read is short at 100 and every further
    // read gives 0, not an error.
    EXPECT_EQ(l.read(a, 512), 100);
    EXPECT_EQ(l.read(a, 512), 0);
    EXPECT_EQ(l.read(a, 512), 0);
    // The size is reported as unknown, although both the limit and the source's size are given.
    EXPECT_EQ(l.getSize(), -1);
    EXPECT_EQ(l.write(a, 1), -1);

    const std::string big(1000, 'b');
    _CMemFile src2(big.data(), 1000);
    _CLimitedReadStream l2(&src2, 512);
    EXPECT_EQ(l2.read(a, 300), 300);
    // 300 of the 512 are used, so 212 remain. The source still has 488 bytes, which stay there for
    // whoever reads it next.
    EXPECT_EQ(l2.read(a, 300), 212);
    EXPECT_EQ(src2.getPosition(), 512); // never reads past the limit
    EXPECT_EQ(l2.read(a, -5), 0);
}

TEST(StreamInternal, SeekTargetSaturatesInsteadOfOverflowing)
{
    // Position 5, size 10 in every row.
    struct Row
    {
        long long nOffset;
        _TWhence eOrigin;
        bool bOk;
        long long nTarget;
        bool bOverflow;
    };
    // From the end the offset is subtracted: 10 - 4 = 6. For LLONG_MIN that would be 10 + 2^63,
    // which does not fit and becomes LLONG_MAX with the overflow flag set. A negative target such
    // as -3 is still a success, so the range check is left to the caller.
    const Row aRows[] = {
        {-3, whenceBegin, true, -3, false},
        {4, whenceCurrent, true, 9, false},
        {4, whenceEnd, true, 6, false},
        {LLONG_MAX, whenceCurrent, true, LLONG_MAX, true},
        {LLONG_MIN, whenceCurrent, true, LLONG_MIN + 5, false},
        {LLONG_MIN, whenceEnd, true, LLONG_MAX, true},
        {LLONG_MAX, whenceEnd, true, 10 - LLONG_MAX, false},
        {0, static_cast<_TWhence>(3), false, 0, false},
    };
    for (const Row& r : aRows) {
        long long nTarget = 0;
        bool bOverflow = false;
        EXPECT_EQ(seekTarget(r.nOffset, r.eOrigin, 5, 10, &nTarget, &bOverflow), r.bOk) << r.nOffset;
        // With an unknown origin only the return value counts; the row's target and flag are not
        // compared.
        if (!r.bOk)
            continue;
        EXPECT_EQ(nTarget, r.nTarget) << r.nOffset << " origin " << r.eOrigin;
        EXPECT_EQ(bOverflow, r.bOverflow) << r.nOffset << " origin " << r.eOrigin;
    }

    // A clamping stream keeps clamping at the extremes; a bounded one refuses them.
    _CDigestAdler32Stream adler(1);
    ASSERT_TRUE(adler.seek(1, whenceBegin));
    ASSERT_TRUE(adler.seek(LLONG_MAX, whenceCurrent));
    EXPECT_EQ(adler.getPosition(), adler.getSize());
    // Subtracting LLONG_MIN goes upward, so this too ends at the size and not at 0.
    ASSERT_TRUE(adler.seek(LLONG_MIN, whenceEnd));
    EXPECT_EQ(adler.getPosition(), adler.getSize());
    _CConstReadStream c(10, 'c');
    ASSERT_TRUE(c.seek(5, whenceBegin));
    // 5 + LLONG_MAX saturates to LLONG_MAX, which is beyond size 10. Without saturation the sum
    // could wrap to a negative number.
    EXPECT_FALSE(c.seek(LLONG_MAX, whenceCurrent));
    EXPECT_EQ(c.getPosition(), 5);
}

TEST(StreamInternal, CopyThroughFilterChain)
{
    // Compress, count and checksum in one pass, then restore through inflate.
    const std::string sIn(200000, 'r');
    _CMemFile src(sIn.data(), static_cast<long long>(sIn.size()));
    _CMemFile packed;
    _CCountBytesWriteStream counter;
    _CDigestAdler32Stream adler(1);
    {
        // The inner block ends the compressor's life before its output is read back. The fan is
        // declared after it and so goes first, while its targets still exist.
        _CDeflateWriteStream def(&packed, 6, 65536);
        _CMultipleWriteStream fan(&def, &counter, &adler);
        // No separate flush follows, yet the zlib stream must have ended afterwards: the copy has
        // to finish the target itself.
        EXPECT_EQ(_CStream::copy(src, fan, -1, 4096, 0), 200000);
        EXPECT_TRUE(def.isStreamEnd());
        EXPECT_EQ(def.getAcceptedCount(), 200000);
    }
    EXPECT_EQ(counter.getCount(), 200000);
    // Writing left the position at the end, where the copy below would find nothing to read.
    ASSERT_TRUE(packed.setPosition(0));
    _CMemFile out;
    _CInflateWriteStream inf(&out);
    // The result counts the bytes taken from the source, so it is the packed size and not the
    // 200000 restored ones.
    EXPECT_EQ(_CStream::copy(packed, inf, -1, 0, 0), packed.getSize());
    EXPECT_TRUE(inf.isStreamEnd());
    EXPECT_EQ(inf.getConsumedCount(), packed.getSize());
    EXPECT_TRUE(bytesOf(out) == sIn);
}

TEST(StreamInternal, MultipleWriteStopsAtTheFirstShortTarget)
{
    Sink a, b(2), c;
    _CMultipleWriteStream m(&a, nullptr, &b, &c);
    // The second real target takes 2 of 3 bytes, which makes the whole write fail. What the first
    // one received is not taken back, so after -1 the targets differ.
    EXPECT_EQ(m.write("abc", 3), -1);
    EXPECT_EQ(a.m_s, "abc");
    EXPECT_EQ(c.m_s, ""); // never written
    b.m_bFlushOk = false;
    // Unlike write, flush goes on past a target that fails and only then reports false, hence the
    // sum of 3.
    EXPECT_FALSE(m.flush(0));
    EXPECT_EQ(a.m_nFlushes + b.m_nFlushes + c.m_nFlushes, 3); // all flushed
    _CMultipleWriteStream none(nullptr);
    // With no real target the data counts as accepted in full.
    EXPECT_EQ(none.write("x", 1), 1);
    EXPECT_STREQ(m.getName(), "_CMultipleWriteStream");
}

TEST(StreamInternal, XorAndCounter)
{
    Sink t;
    _CBitXorWriteStream x(&t, 0x5A);
    // Data passes through both filters, and XOR with the same key twice gives the input back: (b ^
    // 0x5A) ^ 0x5A = b.
    _CBitXorWriteStream back(&x, 0x5A);
    EXPECT_EQ(back.write("plain", 5), 5);
    EXPECT_EQ(t.m_s, "plain");
    Sink t0;
    _CBitXorWriteStream zero(&t0, 0);
    EXPECT_EQ(zero.write("same", 4), 4);
    EXPECT_EQ(t0.m_s, "same");
    // This filter treats an empty write as an error, where the file stream above answers 0.
    EXPECT_EQ(zero.write("x", 0), -1);
    EXPECT_EQ(zero.write(nullptr, 2), -1);
    EXPECT_TRUE(zero.flush(0));
    EXPECT_EQ(t0.m_nFlushes, 0); // not passed on
    Sink short1(1);
    _CBitXorWriteStream xs(&short1, 1);
    // The target took 1 of 2 bytes. The filter reports that as -1 and does not hand the short
    // count on.
    EXPECT_EQ(xs.write("ab", 2), -1);

    _CCountBytesWriteStream c;
    // The counter looks only at the length, so null data is accepted: 7 + 1 = 8.
    EXPECT_EQ(c.write(nullptr, 7), 7);
    EXPECT_EQ(c.write("x", 1), 1);
    EXPECT_EQ(c.getCount(), 8);
    EXPECT_STREQ(c.getName(), "_CStream");
}

TEST(StreamInternal, DeferredListDeletesLastFirst)
{
    std::vector<std::string> vLog;
    {
        _CDeferredObjsToDelete list;
        // The list owns what is appended. A target goes in before the filter that writes to it, so
        // that deleting from the back removes the filter while its target is still alive.
        list.append(new Sink(10, &vLog, "scrambler"));
        list.append(new Sink(10, &vLog, "compressor"));
        EXPECT_EQ(list.size(), 2u);
    }
    EXPECT_EQ(vLog, (std::vector<std::string>{"~compressor", "~scrambler"}));
}

TEST(StreamInternal, DeflateDestructorWritesThroughTheTarget)
{
    // The compressor is destroyed before its target and still delivers its tail there.
    _CMemFile out;
    {
        _CDeferredObjsToDelete list;
        // The XOR filter must be appended first, since the compressor writes to it even while
        // being deleted. Its own target is declared outside the block and outlives both.
        auto* xorStream = static_cast<_CBitXorWriteStream*>(list.append(new _CBitXorWriteStream(&out, 0x11)));
        auto* def = static_cast<_CDeflateWriteStream*>(list.append(new _CDeflateWriteStream(xorStream, 9)));
        // There is no flush here: the end of the zlib stream is written only when the list deletes
        // the compressor.
        ASSERT_EQ(def->write("compress me", 11), 11);
    }
    std::string s = bytesOf(out);
    // Undoes the XOR filter by hand, which leaves a plain zlib stream for the inflater.
    for (char& ch : s)
        ch ^= 0x11;
    _CMemFile restored;
    _CInflateWriteStream inf(&restored);
    EXPECT_EQ(inf.write(s.data(), int(s.size())), int(s.size()));
    EXPECT_TRUE(inf.flush(0));
    EXPECT_EQ(bytesOf(restored), "compress me");
}

TEST(StreamInternal, DeflateNullDataIsCountedAndSecondFlushKeepsEnd)
{
    Sink t;
    _CDeflateWriteStream d(&t, 6);
    // Null data raises the accepted count by 5 but is no error.
    EXPECT_EQ(d.write(nullptr, 5), 5);
    EXPECT_EQ(d.getAcceptedCount(), 5);
    // Mode -1 succeeds without reaching the target. The two flushes below are both passed on, the
    // second one although the zlib stream has already ended, which gives 2.
    EXPECT_TRUE(d.flush(-1));
    EXPECT_EQ(t.m_nFlushes, 0);
    EXPECT_TRUE(d.flush(0));
    EXPECT_TRUE(d.flush(1));
    EXPECT_EQ(t.m_nFlushes, 2);
    EXPECT_EQ(d.write("late", 4), -1); // the zlib stream has ended
}

namespace {

// Records the size of every write and refuses a write of 0 bytes, which a filter must
// never send on.
class ZeroRefusingSink : public _CSequentialWriteOnlyStream
{
public:
    int write(const void* p, int n) override
    {
        // Noted before the refusal, so an empty write is found later even if the filter ignores
        // the -1.
        m_vSizes.push_back(n);
        if (n <= 0)
            return -1;
        m_s.append(static_cast<const char*>(p), size_t(n));
        return n;
    }
    bool flush(int) override { return true; }
    std::string m_s;
    std::vector<int> m_vSizes;
};

} // namespace

TEST(StreamInternal, ZlibStreamsSkipZeroLengthTargetWrites)
{
    // Fed one byte at a time, most zlib steps produce nothing (deflate buffers its input,
    // the inflater's first steps consume only the stream header); tiny output buffers make
    // steps that fill the buffer exactly. None of that may reach the target as a 0-byte write.
    std::string sPlain;
    for (int i = 0; i < 300; ++i)
        sPlain += "line " + std::to_string(i % 17) + "\n";
    for (unsigned nBuffer : {1u, 7u, 64u, 65536u}) {
        SCOPED_TRACE(nBuffer);
        ZeroRefusingSink packed;
        {
            _CDeflateWriteStream def(&packed, 9, nBuffer);
            EXPECT_EQ(def.write(sPlain.data(), 0), 0);
            // The result counts input taken, not output produced, so it must be 1 even when the
            // step only fills zlib's internal buffer.
            for (char c : sPlain)
                ASSERT_EQ(def.write(&c, 1), 1);
            EXPECT_TRUE(def.flush(kFlushComplete));
            EXPECT_TRUE(def.isStreamEnd());
        }
        ZeroRefusingSink restored;
        {
            _CInflateWriteStream inf(&restored, nBuffer);
            for (char c : packed.m_s)
                ASSERT_EQ(inf.write(&c, 1), 1);
            EXPECT_TRUE(inf.flush(kFlushComplete));
            EXPECT_TRUE(inf.isStreamEnd());
        }
        EXPECT_EQ(restored.m_s, sPlain);
        for (const ZeroRefusingSink* p : {&packed, &restored}) {
            // Without any write at all, the count of zeros below would pass and prove nothing.
            ASSERT_FALSE(p->m_vSizes.empty());
            EXPECT_EQ(std::count(p->m_vSizes.begin(), p->m_vSizes.end(), 0), 0);
        }
    }
}

TEST(StreamInternal, DeflaterFromTheCacheWritesWhatAFreshOneWrites)
{
    // A run of streams through one cache, as the tables of a commit are written: each must
    // give the bytes a stream of its own gives, also after one that failed mid-write (its
    // target full) or was never flushed, and after one of another level.
    struct Case
    {
        std::string sData;
        int iLevel;
        int nRoom; // the target's room; smaller than the output makes the stream fail
        bool bFlush;
    };
    std::string sText;
    for (int i = 0; i < 4000; ++i)
        sText += "folder " + std::to_string(i * 7919 % 1000) + ";";
    // The order matters. The 999-byte case follows the stream that ran out of room, level 1
    // follows the one never flushed, and level 9 then returns, so anything left over in the cached
    // state would change the next output.
    const Case aCases[] = {
        {sText, 9, 1 << 30, true},
        {"tiny table", 9, 1 << 30, true},
        {sText, 9, 20, true},
        {sText.substr(0, 999), 9, 1 << 30, true},
        {sText, 9, 1 << 30, false},
        {sText, 1, 1 << 30, true},
        {sText, 9, 1 << 30, true},
        {std::string(), 9, 1 << 30, true},
        {sText.substr(5, 3000), 9, 1 << 30, true},
    };
    _CDeflaterCache xCache;
    int i = 0;
    for (const Case& c : aCases) {
        SCOPED_TRACE(i++);
        Sink fresh(c.nRoom), cached(c.nRoom);
        int nFresh = 0, nCached = 0;
        bool bFresh = false, bCached = false;
        {
            _CDeflateWriteStream a(&fresh, c.iLevel, 512);
            // Only this stream borrows from the cache; its twin sets up its own state. Both end
            // with the block, so the comparison below includes what their destructors write.
            _CDeflateWriteStream b(&cached, c.iLevel, 512, &xCache);
            nFresh = a.write(c.sData.data(), int(c.sData.size()));
            nCached = b.write(c.sData.data(), int(c.sData.size()));
            if (c.bFlush) {
                bFresh = a.flush(kFlushComplete);
                bCached = b.flush(kFlushComplete);
            }
        }
        // Failing cases are not expected to succeed, only to fail in the same way with the same
        // bytes delivered.
        EXPECT_EQ(nCached, nFresh);
        EXPECT_EQ(bCached, bFresh);
        EXPECT_TRUE(cached.m_s == fresh.m_s);
        // Holds after the failed and the unflushed case too: the state is back in the cache once
        // the stream is gone.
        EXPECT_TRUE(xCache.holdsState());
    }
    // What a cached stream wrote inflates to the input.
    Sink packed;
    {
        _CDeflateWriteStream d(&packed, 9, 512, &xCache);
        ASSERT_EQ(d.write(sText.data(), int(sText.size())), int(sText.size()));
        ASSERT_TRUE(d.flush(kFlushComplete));
    }
    Sink restored;
    {
        _CInflateWriteStream inf(&restored);
        ASSERT_EQ(inf.write(packed.m_s.data(), int(packed.m_s.size())), int(packed.m_s.size()));
        EXPECT_TRUE(inf.flush(kFlushComplete));
    }
    EXPECT_TRUE(restored.m_s == sText);
    xCache.clear();
    EXPECT_FALSE(xCache.holdsState());
}

TEST(StreamInternal, InflaterFromTheCacheRestoresWhatAFreshOneRestores)
{
    // Tables read one after another through one cache, among them a damaged one, one cut
    // short and one followed by surplus bytes: each gives the result of an inflater of its own.
    auto fnPack = [](const std::string& s) {
        // The pack is never flushed, so the inner block is needed: the compressor's destructor
        // writes the rest before the bytes are returned.
        Sink packed;
        {
            _CDeflateWriteStream d(&packed, 9, 512);
            (void)d.write(s.data(), int(s.size()));
        }
        return packed.m_s;
    };
    std::string sText;
    for (int i = 0; i < 3000; ++i)
        sText += "entry " + std::to_string(i * 31 % 977) + "|";
    const std::string sPacked = fnPack(sText);
    std::string sDamaged = sPacked;
    // The changed byte is in the middle, so the header stays intact and the inflater has begun its
    // work before it meets the damage.
    sDamaged[sDamaged.size() / 2] ^= 0x5a;
    // A good input comes after the damaged, cut and surplus ones, so state that was not fully
    // reset would spoil a result that should be right.
    const std::string aInputs[] = {sPacked,
                                   fnPack("short"),
                                   sDamaged,
                                   sPacked.substr(0, sPacked.size() / 3),
                                   sPacked + "surplus",
                                   fnPack(sText.substr(100, 5000)),
                                   sPacked};
    _CInflaterCache xCache;
    int i = 0;
    for (const std::string& sIn : aInputs) {
        SCOPED_TRACE(i++);
        Sink fresh, cached;
        int nFresh = 0, nCached = 0;
        bool bFresh = false, bCached = false, bEndFresh = false, bEndCached = false;
        {
            _CInflateWriteStream a(&fresh, 512);
            _CInflateWriteStream b(&cached, 512, &xCache);
            nFresh = a.write(sIn.data(), int(sIn.size()));
            nCached = b.write(sIn.data(), int(sIn.size()));
            bFresh = a.flush(kFlushComplete);
            bCached = b.flush(kFlushComplete);
            bEndFresh = a.isStreamEnd();
            bEndCached = b.isStreamEnd();
            // Has to be asked inside the block, while both streams exist. For the input with
            // surplus bytes it also compares where each stopped.
            EXPECT_EQ(b.getConsumedCount(), a.getConsumedCount());
        }
        EXPECT_EQ(nCached, nFresh);
        EXPECT_EQ(bCached, bFresh);
        EXPECT_EQ(bEndCached, bEndFresh);
        EXPECT_TRUE(cached.m_s == fresh.m_s);
        EXPECT_TRUE(xCache.holdsState());
    }
}
