// Extent tags and their checksums, super blocks, and positional reads, writes and rewrites
// over chains, on memory streams damaged at chosen bytes.
#include "storage/Storage.h"
#include "testsupport/ContainerBytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace kestrow_qsf5;
using namespace container_test;

namespace {

// A memory stream preset with n bytes of a filler.
void fill(_CMemFile& m, long long n, char c)
{
    const std::string s(size_t(n), c);
    ASSERT_EQ(m.write(s.data(), int(n)), int(n));
}

} // namespace

TEST(StorageExtents, ChecksumOfKnownValues)
{
    EXPECT_EQ(_CStorage::_checksumOfUint64(0), 0x19900301u);
    EXPECT_EQ(_CStorage::_checksumOfUint64(~0ull), 0x36400661u);
}

TEST(StorageExtents, TagVerificationChecksEveryField)
{
    const std::string sGood = tag('^', 4096);
    std::string sKindsDiffer = sGood;
    sKindsDiffer[13] = '$';
    std::string sBadSum = sGood;
    sBadSum[10] ^= 1;
    std::string sBadValue = sGood;
    sBadValue[1] ^= 1;
    const struct
    {
        const char* pszName;
        std::string sBytes;
        bool bOk;
    } aCases[] = {
        {"intact", sGood, true},
        {"kind bytes differ", sKindsDiffer, false},
        {"checksum damaged", sBadSum, false},
        {"value damaged", sBadValue, false},
        {"short", sGood.substr(0, 13), false},
    };
    for (const auto& c : aCases) {
        _CMemFile view(c.sBytes.data(), static_cast<long long>(c.sBytes.size()));
        EXPECT_EQ(_CStorage::_verifyExtentTag(view, '^', 4096), c.bOk) << c.pszName;
    }
    _CMemFile out;
    ASSERT_TRUE(_CStorage::_writeExtentTag(out, '^', 4096));
    EXPECT_EQ(bytesOf(out), sGood);
}

TEST(StorageExtents, SuperBlockLayoutAndVerification)
{
    _CMemFile mem;
    _CStorage stg(&mem, 0, false);
    ASSERT_TRUE(stg._writeSuperBlock(_CExtent(600, 44)));
    EXPECT_EQ(bytesOf(mem, 600, 44),
              tag('!', -1) + "\\SUP" + le(600, 8) + le(_CStorage::_checksumOfUint64(600), 4) + tag('~', -1));
    EXPECT_TRUE(stg._verifySuperBlock(_CExtent(600, 44)));
    EXPECT_FALSE(stg._writeSuperBlock(_CExtent(600, 0)));

    // The same bytes read at another position do not verify.
    _CMemFile moved;
    fill(moved, 700, 0);
    ASSERT_TRUE(moved.setPosition(700));
    const std::string sBlock = bytesOf(mem, 600, 44);
    ASSERT_EQ(moved.write(sBlock.data(), 44), 44);
    _CStorage stgMoved(&moved, 0, false);
    EXPECT_FALSE(stgMoved._verifySuperBlock(_CExtent(700, 44)));

    // A damaged magic byte fails too.
    _CMemFile damaged;
    fill(damaged, 600, 0);
    std::string sBad = sBlock;
    sBad[15] = 'X';
    ASSERT_EQ(damaged.write(sBad.data(), 44), 44);
    _CStorage stgDamaged(&damaged, 0, false);
    EXPECT_FALSE(stgDamaged._verifySuperBlock(_CExtent(600, 44)));
}

TEST(StorageExtents, WriteDataAtFramesThePayload)
{
    _CMemFile mem;
    fill(mem, 1000, '.');
    _CStorage stg(&mem, 300, false); // positions are relative to the base offset
    const std::string sData(100, 'D');
    _CMemFile src(sData.data(), 100);
    _CExtentTag xTag;
    xTag.nHeadValue = -1;
    xTag.nTailValue = 4242;
    ASSERT_EQ(stg._writeDataAt(src, 100, _CExtent(0, 200), xTag), 100);
    EXPECT_EQ(bytesOf(mem, 300, 14), tag('^', -1));
    EXPECT_EQ(bytesOf(mem, 314, 100), sData);
    EXPECT_EQ(bytesOf(mem, 414, 14), tag('$', 4242));
    EXPECT_EQ(bytesOf(mem, 428, 72), std::string(72, '.')) << "bytes 128..199 are untouched";

    // Linking puts the tail tag at the very end instead.
    ASSERT_TRUE(stg._writeExtentBidiLinks({_CExtent(0, 200)}));
    EXPECT_EQ(bytesOf(mem, 486, 14), tag('$', -1));

    // Too little payload, no data, an invalid extent, a read-only storage.
    _CMemFile src2(sData.data(), 100);
    EXPECT_EQ(stg._writeDataAt(src2, 100, _CExtent(0, 127), xTag), -1);
    EXPECT_EQ(stg._writeDataAt(src2, 0, _CExtent(0, 200), xTag), -1);
    EXPECT_EQ(stg._writeDataAt(src2, 10, _CExtent(-1, 200), xTag), -1);
    _CStorage ro(&mem, 300, true);
    EXPECT_EQ(ro._writeDataAt(src2, 10, _CExtent(0, 200), xTag), -1);
}

TEST(StorageExtents, BidiLinksPointBothWays)
{
    _CMemFile mem;
    fill(mem, 4000, 0);
    _CStorage stg(&mem, 0, false);
    const _CExtents vChain{_CExtent(1000, 100), _CExtent(600, 100), _CExtent(2000, 100)};
    ASSERT_TRUE(stg._writeExtentBidiLinks(vChain));
    EXPECT_EQ(bytesOf(mem, 1000, 14), tag('^', -1));
    EXPECT_EQ(bytesOf(mem, 1086, 14), tag('$', 600));
    EXPECT_EQ(bytesOf(mem, 600, 14), tag('^', 1000));
    EXPECT_EQ(bytesOf(mem, 686, 14), tag('$', 2000));
    EXPECT_EQ(bytesOf(mem, 2000, 14), tag('^', 600));
    EXPECT_EQ(bytesOf(mem, 2086, 14), tag('$', -1));
    EXPECT_FALSE(stg._writeExtentBidiLinks({}));
}

TEST(StorageExtents, ReadAndRewriteAcrossExtents)
{
    _CMemFile mem;
    fill(mem, 3000, 0);
    _CStorage stg(&mem, 0, false);
    // Payload bytes carry their logical position (mod 251).
    const _CExtents vChain{_CExtent(1200, 1028), _CExtent(512, 528)};
    long long nLogical = 0;
    for (const _CExtent& x : vChain) {
        std::string s;
        for (int i = 0; i < x.m_nLength - 28; ++i)
            s += char((nLogical++) % 251);
        ASSERT_TRUE(mem.setPosition(x.m_nPosition + 14));
        ASSERT_EQ(mem.write(s.data(), int(s.size())), int(s.size()));
    }
    unsigned char a[20];
    ASSERT_EQ(stg._readDataAt(a, 20, vChain, 990), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(a[i], (990 + i) % 251) << i;

    // Reads end at the chain's end; bad arguments give -1.
    EXPECT_EQ(stg._readDataAt(a, 20, vChain, 1490), 10);
    EXPECT_EQ(stg._readDataAt(a, 20, vChain, 1500), 0);
    EXPECT_EQ(stg._readDataAt(a, 0, vChain, 0), 0);
    EXPECT_EQ(stg._readDataAt(nullptr, 1, vChain, 0), -1);
    EXPECT_EQ(stg._readDataAt(a, 1, vChain, -1), -1);
    EXPECT_EQ(stg._readDataAt(a, 1, {}, 0), -1);

    // Rewriting in place across the boundary, and nothing past the payload.
    const std::string sNew(20, 'R');
    _CMemFile src(sNew.data(), 20);
    ASSERT_EQ(stg._rewriteDataAt(src, 20, vChain, 990), 20);
    EXPECT_EQ(bytesOf(mem, 1200 + 14 + 990, 10), std::string(10, 'R'));
    EXPECT_EQ(bytesOf(mem, 512 + 14, 10), std::string(10, 'R'));
    EXPECT_EQ(bytesOf(mem, 512 + 14 + 10, 1), std::string(1, char(1010 % 251)));
    _CMemFile src2(sNew.data(), 20);
    EXPECT_EQ(stg._rewriteDataAt(src2, 20, vChain, 5000), 0);
}

TEST(StorageExtents, ReadStopsWhereTheStreamEnds)
{
    // The second extent lies beyond the end of a view, so seeking to it fails.
    std::string s(2000, 'a');
    _CMemFile view(s.data(), 2000);
    _CStorage stg(&view, 0, true);
    const _CExtents vChain{_CExtent(100, 128), _CExtent(5000, 128)};
    char a[200];
    EXPECT_EQ(stg._readDataAt(a, 200, vChain, 0), 100);
}

namespace {

// A memory stream that counts the reads made of it.
struct _CCountedReads : _CMemFile
{
    int nReads = 0;
    int read(void* pBuffer, int nCount) override
    {
        ++nReads;
        return _CMemFile::read(pBuffer, nCount);
    }
};

} // namespace

// Reads through the read window give the bytes, counts and failures of direct reads:
// next to each other, backwards, across the end of a copy, past the stream's end, larger
// than any copy; and a run of small neighbouring reads costs far fewer reads of the stream.
TEST(StorageExtents, ReadsThroughTheWindowGiveWhatDirectReadsGive)
{
    constexpr long long kBase = 100;
    constexpr int kStream = 700 * 1024;
    _CCountedReads mem;
    std::string sAll(kStream, 0);
    for (int i = 0; i < kStream; ++i)
        sAll[size_t(i)] = char((i * 7) % 251);
    ASSERT_EQ(mem.write(sAll.data(), kStream), kStream);
    _CStorage stg(&mem, kBase, true);
    struct Read
    {
        _CExtents vChain;
        long long nPosition;
        int nCount;
    };
    std::vector<Read> vReads;
    for (int i = 0; i < 60; ++i) // neighbouring small chains, as a commit lays out tables
        vReads.push_back({{_CExtent(2000 + 300 * i, 300)}, 0, 272});
    vReads.push_back({{_CExtent(1000, 300)}, 10, 200});                                    // backwards
    vReads.push_back({{_CExtent(2000 + 300 * 59, 300), _CExtent(300000, 5000)}, 0, 5000}); // jump
    vReads.push_back({{_CExtent(kStream - kBase - 200, 400)}, 0, 372});                    // the stream ends
    vReads.push_back({{_CExtent(100, 128), _CExtent(kStream + 50, 128)}, 0, 200});         // second beyond
    vReads.push_back({{_CExtent(kStream - kBase, 100)}, 0, 10});                           // at the end
    vReads.push_back({{_CExtent(4096, 300 * 1024)}, 0, 300 * 1024 - 28}); // larger than a copy
    vReads.push_back({{_CExtent(4096, 1000)}, 0, 972});                   // after it
    vReads.push_back({{_CExtent((1ll << 62), 100)}, 0, 10});              // not addressable
    std::vector<std::pair<int, std::string>> vDirect;
    for (const Read& x : vReads) {
        std::string s(size_t(x.nCount), '?');
        const int n = stg._readDataAt(&s[0], x.nCount, x.vChain, x.nPosition);
        vDirect.emplace_back(n, s);
    }
    const int nDirectReads = mem.nReads;
    stg._openReadWindow();
    for (int nPass = 0; nPass < 2; ++nPass) {
        mem.nReads = 0;
        for (size_t i = 0; i < vReads.size(); ++i) {
            const Read& x = vReads[i];
            std::string s(size_t(x.nCount), '?');
            EXPECT_EQ(stg._readDataAt(&s[0], x.nCount, x.vChain, x.nPosition), vDirect[i].first) << i;
            EXPECT_TRUE(s == vDirect[i].second) << "read " << i << ", pass " << nPass;
        }
        EXPECT_LT(mem.nReads, nDirectReads / 3) << "pass " << nPass;
    }
    // A read that runs over the end of the copy just made (the smallest, 4 KiB).
    stg._closeReadWindow();
    stg._openReadWindow();
    const _CExtents vLong{_CExtent(50000, 9000)};
    for (const long long nPosition : {0ll, 4096ll - 4, 4096ll + 100}) {
        std::string sGot(8, '?');
        EXPECT_EQ(stg._readDataAt(&sGot[0], 8, vLong, nPosition), 8) << nPosition;
        EXPECT_TRUE(sGot == sAll.substr(size_t(kBase + 50000 + 14 + nPosition), 8)) << nPosition;
    }
    stg._closeReadWindow();
    mem.nReads = 0;
    std::string s(272, '?');
    EXPECT_EQ(stg._readDataAt(&s[0], 272, vReads[0].vChain, 0), 272);
    EXPECT_EQ(mem.nReads, 1);
}

TEST(StorageExtents, ReadsBeyondTwoGibibytes)
{
    // A sparse container whose bytes are derived from their stream offset; the chain's
    // second and third extents lie beyond 2^31 logical bytes.
    struct Sparse : _CRandomReadOnlyStream
    {
        long long nPos = 0;
        int read(void* p, int n) override
        {
            for (int i = 0; i < n; ++i)
                static_cast<unsigned char*>(p)[i] = static_cast<unsigned char>((nPos + i) % 253);
            nPos += n;
            return n;
        }
        bool seek(long long nOff, _TWhence w) override { return w == whenceBegin && (nPos = nOff) >= 0; }
        long long getSize() override { return 1ll << 34; }
        bool setSize(long long) override { return false; }
        long long getPosition() override { return nPos; }
    } sparse;
    _CStorage stg(&sparse, 0, true);
    const int L = 0x7FFFFFF0;
    const _CExtents vChain{_CExtent(512, L), _CExtent(512ll + L, L), _CExtent(512ll + 2ll * L, L)};
    const long long nLogical = 2ll * (L - 28) + 1000; // inside the third extent
    unsigned char a[16];
    ASSERT_EQ(stg._readDataAt(a, 16, vChain, nLogical), 16);
    const long long nStreamPos = 512ll + 2ll * L + 14 + 1000;
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(a[i], (nStreamPos + i) % 253) << i;
}

TEST(StorageExtents, WipeTagsMarkBothEnds)
{
    _CMemFile mem;
    fill(mem, 1000, '.');
    _CStorage stg(&mem, 0, false);
    ASSERT_TRUE(stg._wipeExtentTag(_CExtent(100, 200)));
    EXPECT_EQ(bytesOf(mem, 100, 14), tag('*', 0));
    EXPECT_EQ(bytesOf(mem, 286, 14), tag('*', -1));
    EXPECT_EQ(bytesOf(mem, 114, 172), std::string(172, '.'));
    EXPECT_FALSE(stg._wipeExtentTag(_CExtent(100, 28)));
}

TEST(StorageExtents, WipingAndLinkingRefuseExtentsWhoseEndOverflows)
{
    // Damaged records can name positions whose end cannot be computed; nothing is written
    // for them, not even the head tag.
    _CMemFile mem;
    fill(mem, 1000, '.');
    _CStorage stg(&mem, 0, false);
    const std::string sBefore = bytesOf(mem);
    for (const _CExtent& x :
         {_CExtent(LLONG_MAX - 10, 100), _CExtent((1ll << 62) - 50, 100), _CExtent(1ll << 62, 100)}) {
        SCOPED_TRACE(x.m_nPosition);
        EXPECT_FALSE(stg._wipeExtentTag(x));
        EXPECT_FALSE(stg._writeExtentBidiLinks({x}));
        EXPECT_EQ(mem.getSize(), 1000);
        EXPECT_EQ(bytesOf(mem), sBefore);
    }
    // A sound chain next to a damaged extent is still linked where it can be.
    EXPECT_FALSE(stg._writeExtentBidiLinks({_CExtent(100, 200), _CExtent(LLONG_MAX - 10, 100)}));
    EXPECT_EQ(bytesOf(mem, 100, 14), tag('^', -1));
    EXPECT_EQ(bytesOf(mem, 286, 14), tag('$', LLONG_MAX - 10));
}

// With the table copy held, a table read after this storage wrote into the stretch the copy
// holds gives what was written: every write drops the copy.
TEST(StorageExtents, HeldTableCopyGivesWhatWritesLeave)
{
    const int T = 14;
    const _CExtent xFirst(1000, 128), xNext(2000, 128);
    struct _CWrite
    {
        const char* pszName;
        std::function<bool(_CStorage&, const std::string&)> fn;
    };
    const _CWrite vWrites[] = {
        {"rewritten in place",
         [&](_CStorage& stg, const std::string& s) {
             _CMemFile src(s.data(), int(s.size()));
             return stg._rewriteDataAt(src, int(s.size()), _CExtents{xNext}, 0) == int(s.size());
         }},
        {"written with its tags",
         [&](_CStorage& stg, const std::string& s) {
             _CMemFile src(s.data(), int(s.size()));
             return stg._writeDataAt(src, int(s.size()), xNext, _CExtentTag()) == int(s.size());
         }},
    };
    for (const _CWrite& w : vWrites) {
        SCOPED_TRACE(w.pszName);
        _CMemFile mem;
        fill(mem, 40000, 'a');
        _CStorage stg(&mem, 0, false);
        stg._holdTableCopy(true);
        char a[16];
        bool bFromCopy = true;
        ASSERT_EQ(stg._readTableAt(a, 16, _CExtents{xFirst}, bFromCopy), 16);
        EXPECT_FALSE(bFromCopy);
        ASSERT_EQ(stg._readTableAt(a, 16, _CExtents{xNext}, bFromCopy), 16);
        EXPECT_TRUE(bFromCopy); // the stretch copied at the first read holds it
        const std::string sNew(16, 'W');
        ASSERT_TRUE(w.fn(stg, sNew));
        ASSERT_EQ(bytesOf(mem, xNext.m_nPosition + T, 16), sNew);
        ASSERT_EQ(stg._readTableAt(a, 16, _CExtents{xNext}, bFromCopy), 16);
        EXPECT_EQ(std::string(a, 16), sNew);
        EXPECT_FALSE(bFromCopy);
        stg._holdTableCopy(false);
    }
}

// Table copies of every length, one after the other: one near the container's end is
// shorter than the next, and a table just past a short copy's end is read from the
// container, not from what an earlier, longer copy left behind it.
TEST(StorageExtents, HeldTableCopyServesOnlyWhatItCopied)
{
    const int T = 14;
    _CMemFile mem;
    std::string sAll(40000, '\0');
    for (size_t i = 0; i < sAll.size(); ++i)
        sAll[i] = char('a' + (i * 7 + i / 251) % 26);
    ASSERT_EQ(mem.write(sAll.data(), int(sAll.size())), int(sAll.size()));
    _CStorage stg(&mem, 0, false);
    stg._holdTableCopy(true);
    struct _CRead
    {
        long long nPosition; // of the table's extent
        bool bFromCopy;
    };
    const _CRead vReads[] = {
        {20000, false},                 // a full copy from it on
        {20500, true},  {39000, false}, // near the end: a short copy
        {38000, false},                 // below it: a copy down to it
        {37000, true},  {1000, false},  // a copy down from it, its length cut at the container's start
        {500, true},    {1100, false},  // past that copy's end, inside the longer ones before it
    };
    for (const _CRead& x : vReads) {
        SCOPED_TRACE(x.nPosition);
        char a[16];
        bool bFromCopy = !x.bFromCopy;
        ASSERT_EQ(stg._readTableAt(a, 16, _CExtents{_CExtent(x.nPosition, 128)}, bFromCopy), 16);
        EXPECT_EQ(bFromCopy, x.bFromCopy);
        EXPECT_EQ(std::string(a, 16), sAll.substr(size_t(x.nPosition + T), 16));
    }
    stg._holdTableCopy(false);
}
