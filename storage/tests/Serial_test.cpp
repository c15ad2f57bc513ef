// Byte forms of the serialised primitives, their exceptions, and the bound on counts read
// from a damaged container.
#include "storage/Serial.h"
#include "testsupport/ContainerBytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

using namespace kestrow_qsf5;
using container_test::bytesOf;
using container_test::le;

namespace {

// A stream over fixed bytes that cannot tell its size (like a pipe or a callback device).
class SizelessStream : public _CSequentialReadOnlyStream
{
public:
    explicit SizelessStream(std::string s) : m_s(std::move(s)) {}
    int read(void* p, int n) override
    {
        // A negative n counts as zero, and m_i never passes m_s.size(), so the subtraction cannot
        // wrap. Near the end the read comes back short, and after the end it returns 0, so a
        // caller learns that the data has run out only from the returned count.
        const size_t k = std::min(size_t(n < 0 ? 0 : n), m_s.size() - m_i);
        std::memcpy(p, m_s.data() + m_i, k);
        m_i += k;
        return int(k);
    }
    int nLargestRead = 0;

private:
    std::string m_s;
    size_t m_i = 0;
};

} // namespace

TEST(Serial, ByteForms)
{
    struct Row
    {
        const char* pszName;
        std::function<void(_CStream&)> write;
        std::string sExpect;
    };
    // Literals that hold zero bytes are given an explicit length: without the 10, the expected
    // form of "ab" would stop after \x02. An extent takes 12 bytes, an 8-byte position and a
    // 4-byte length with the low byte first, so a length of 512 is stored as 00 02 00 00.
    const Row aRows[] = {
        {"empty string", [](_CStream& s) { s << std::string(); }, std::string(8, '\0')},
        {"string ab", [](_CStream& s) { s << std::string("ab"); }, std::string("\x02\0\0\0\0\0\0\0ab", 10)},
        {"extent 0x1000/512", [](_CStream& s) { s << _CExtent(0x1000, 512); },
         std::string("\0\x10\0\0\0\0\0\0\0\x02\0\0", 12)},
        {"set 300,100,200 in order",
         [](_CStream& s) {
             // The set is built out of order but is written by ascending position, 100, 200, 300,
             // so equal sets give equal bytes whatever the order of insertion. The form is 8 + 3 *
             // 12 = 44 bytes.
             s << _CExtentSet{_CExtent(300, 1), _CExtent(100, 2), _CExtent(200, 3)};
         },
         le(3, 8) + le(100, 8) + std::string("\x02\0\0\0", 4) + le(200, 8) + std::string("\x03\0\0\0", 4) +
             le(300, 8) + std::string("\x01\0\0\0", 4)},
        {"extents in list order",
         [](_CStream& s) {
             // Unlike the set, a list keeps its own order: 9 stays ahead of 5.
             s << _CExtents{_CExtent(9, 1), _CExtent(5, 2)};
         },
         le(2, 8) + le(9, 8) + std::string("\x01\0\0\0", 4) + le(5, 8) + std::string("\x02\0\0\0", 4)},
        {"byte vector",
         [](_CStream& s) {
             s << std::vector<uint8_t>{1, 2, 255};
         },
         le(3, 8) + "\x01\x02\xff"},
        {"empty byte vector", [](_CStream& s) { s << std::vector<uint8_t>(); }, le(0, 8)},
        {"vector of i64",
         [](_CStream& s) {
             s << std::vector<int64_t>{-1, 2};
         },
         le(2, 8) + le(~0ull, 8) + le(2, 8)},
        {"fixed widths",
         [](_CStream& s) {
             // Plain integers have no count or type tag in front, so the six values take exactly 1
             // + 2 + 4 + 4 + 8 + 8 = 27 bytes. The negative ones are stored in two's complement:
             // int8_t(-2) becomes fe.
             s << int8_t(-2) << int16_t(0x1234) << int32_t(-1) << uint32_t(0x01020304)
               << int64_t(0x0102030405060708) << uint64_t(1);
         },
         std::string("\xfe\x34\x12\xff\xff\xff\xff\x04\x03\x02\x01", 11) + le(0x0102030405060708, 8) +
             le(1, 8)},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.pszName);
        _CMemFile m;
        r.write(m);
        EXPECT_EQ(bytesOf(m), r.sExpect);
    }
}

TEST(Serial, RoundTrip)
{
    _CMemFile m;
    // The length 5 keeps the zero byte inside the string. It shows that the stored count, not a
    // terminator, decides where the string ends.
    const std::string sIn = std::string("na\0me", 5);
    m << sIn << std::vector<uint8_t>{7, 8} << std::vector<int64_t>{LLONG_MIN, 5} << _CExtents{_CExtent(1, 2)}
      << _CExtentSet{_CExtent(4, 5)} << int16_t(-3);
    // Writing leaves the position behind the last byte, so the stream has to be rewound before the
    // values can be read back.
    ASSERT_TRUE(m.setPosition(0));
    std::string s;
    std::vector<uint8_t> vb;
    std::vector<int64_t> vi;
    _CExtents ve;
    _CExtentSet se;
    int16_t n = 0;
    // Nothing in the stream says which type comes next, so the reads must follow the order of the
    // writes exactly.
    m >> s >> vb >> vi >> ve >> se >> n;
    EXPECT_EQ(s, sIn);
    EXPECT_EQ(vb, (std::vector<uint8_t>{7, 8}));
    EXPECT_EQ(vi, (std::vector<int64_t>{LLONG_MIN, 5}));
    ASSERT_EQ(ve.size(), 1u);
    EXPECT_EQ(ve[0].m_nPosition, 1);
    EXPECT_EQ(ve[0].m_nLength, 2);
    ASSERT_EQ(se.size(), 1u);
    EXPECT_EQ(se.begin()->m_nLength, 5);
    EXPECT_EQ(n, -3);
    // The readers must use up precisely what the writers produced. A reader that took too few
    // bytes for the last item would pass the value checks above but leave the position short of
    // the size.
    EXPECT_EQ(m.getPosition(), m.getSize());
}

TEST(Serial, ReadersAppendAndKeepWhatTheyHave)
{
    _CMemFile m;
    // The two zero counts are there to show that reading an empty item leaves the target's content
    // alone instead of clearing it.
    m << std::string() << std::vector<uint8_t>() << std::vector<int64_t>{3};
    m << _CExtentSet{_CExtent(10, 1)};
    ASSERT_TRUE(m.setPosition(0));
    std::string s = "kept";
    std::vector<uint8_t> vb{9};
    std::vector<int64_t> vi{1, 2};
    // Position 10 is also in the stream, with length 1. Extents are ordered by position alone, so
    // the incoming one counts as a duplicate of the held one and is dropped.
    _CExtentSet se{_CExtent(5, 5), _CExtent(10, 7)};
    m >> s >> vb >> vi >> se;
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(vb, std::vector<uint8_t>{9});
    EXPECT_EQ(vi, (std::vector<int64_t>{1, 2, 3}));
    ASSERT_EQ(se.size(), 2u);
    EXPECT_EQ(se.rbegin()->m_nLength, 7); // the held extent at 10 stays
}

TEST(Serial, SetKeepsTheFirstOfTwoEqualPositions)
{
    _CMemFile m;
    // The count and the items are written by hand because a _CExtentSet cannot hold position 50
    // twice. The stored count of 2 therefore ends up as a set of one.
    m << uint64_t(2) << _CExtent(50, 1) << _CExtent(50, 2);
    ASSERT_TRUE(m.setPosition(0));
    _CExtentSet se;
    m >> se;
    ASSERT_EQ(se.size(), 1u);
    EXPECT_EQ(se.begin()->m_nLength, 1);
}

TEST(Serial, ExceptionTexts)
{
    EXPECT_STREQ(
        _CExceptionBadStreamVersion("Error version number;  _CFolderEntry::_loadFromStream();").what(),
        "_CExceptionBadStreamVersion: Error version number;  "
        "_CFolderEntry::_loadFromStream();");
    EXPECT_STREQ(_CExceptionCommitFolder("docs").what(), "_CExceptionCommitFolder: docs");
    EXPECT_STREQ(_CExceptionLoadFolder("docs").what(), "_CExceptionLoadFolder: docs");
    EXPECT_STREQ(_CExceptionStreamWrite("int8_t").what(), "_CExceptionStreamWrite: int8_t");
    // Binding the temporary to a const reference keeps it alive to the end of the test. Through
    // the base type, what() must still begin with the name of the derived class.
    const _CException& e = _CExceptionOutOfLimit("Bad size for std::string");
    EXPECT_STREQ(e.what(), "_CExceptionOutOfLimit: Bad size for std::string");
}

TEST(Serial, FailuresRaiseTheSpecifiedException)
{
    struct Row
    {
        const char* pszName;
        std::string sStored;
        std::function<void(_CStream&)> read;
        std::string sWhat;
    };
    // Each integer fills 8 bytes, so this is 24 bytes long.
    const std::string sIntBytes = le(1, 8) + le(2, 8) + le(3, 8);
    const Row aRows[] = {
        {"short count", "\x01\x02",
         [](_CStream& s) {
             std::string v;
             s >> v;
         },
         "_CExceptionStreamRead: uint64_t"},
        {"short i32", "\x01\x02",
         [](_CStream& s) {
             int32_t v;
             s >> v;
         },
         "_CExceptionStreamRead: int32_t"},
        {"short u32", "\x01",
         [](_CStream& s) {
             uint32_t v;
             s >> v;
         },
         "_CExceptionStreamRead: uint32_t"},
        {"short i16", "",
         [](_CStream& s) {
             int16_t v;
             s >> v;
         },
         "_CExceptionStreamRead: int16_t"},
        {"short i8", "",
         [](_CStream& s) {
             int8_t v;
             s >> v;
         },
         "_CExceptionStreamRead: int8_t"},
        {"string longer than the stream", le(5, 8) + "abc",
         [](_CStream& s) {
             std::string v;
             s >> v;
         },
         "_CExceptionStreamRead: std::string"},
        {"string of 2^31 fails as a read", le(1ull << 31, 8),
         [](_CStream& s) {
             // 2^31 is one more than an int can hold, yet it is within the limit for strings. The
             // failure must come from the absent bytes, not from the size check.
             std::string v;
             s >> v;
         },
         "_CExceptionStreamRead: std::string"},
        {"string length past the limit", le(18446744073709551600ull, 8),
         [](_CStream& s) {
             // This count is 2^64 - 16. It has to be refused by the size check before any attempt
             // to read the characters.
             std::string v;
             s >> v;
         },
         "_CExceptionOutOfLimit: Bad size for std::string"},
        {"byte vector negative count", le(1ull << 63, 8),
         [](_CStream& s) {
             // Bit 63 alone is the smallest int64_t, so the count is negative when taken as
             // signed.
             std::vector<uint8_t> v;
             s >> v;
         },
         "_CExceptionOutOfLimit: Bad size for std::vector<uint8_t>"},
        {"byte vector of 2^31", le(1ull << 31, 8),
         [](_CStream& s) {
             std::vector<uint8_t> v;
             s >> v;
         },
         "_CExceptionStreamRead: _CReadBytes::vBuf"},
        {"byte vector longer than the stream", le(4000000000ull >> 1, 8) + "x",
         [](_CStream& s) {
             std::vector<uint8_t> v;
             s >> v;
         },
         "_CExceptionStreamRead: _CReadBytes::vBuf"},
        {"i64 vector past the limit", le(0x2000000000000000ull, 8),
         [](_CStream& s) {
             // 2^61 items of 8 bytes make 2^64 bytes, which wraps to 0 in 64 bits. The next
             // int64_t row uses one item less.
             std::vector<int64_t> v;
             s >> v;
         },
         "_CExceptionOutOfLimit: Bad size for std::vector<T>"},
        {"i64 vector just below the limit runs out", le(0x1FFFFFFFFFFFFFFFull, 8) + le(1, 8),
         [](_CStream& s) {
             // The count passes the limit, the first item reads as 1, and the second finds no
             // bytes. A reader that reserved the whole count up front would fail with a standard
             // library exception, which the catch below does not take.
             std::vector<int64_t> v;
             s >> v;
         },
         "_CExceptionStreamRead: int64_t"},
        {"extents past the limit", le(1ull << 60, 8),
         [](_CStream& s) {
             // The limit depends on the item type: 2^60 is too many extents, while the row above
             // accepts 2^61 - 1 integers. The message says std::vector<T> for both.
             _CExtents v;
             s >> v;
         },
         "_CExceptionOutOfLimit: Bad size for std::vector<T>"},
        {"extent with short length", le(1, 8) + le(7, 8) + "\x01",
         [](_CStream& s) {
             // The count and the position 7 are complete and only the length is cut, so the
             // exception names the field that failed, int32_t, and not the extent.
             _CExtents v;
             s >> v;
         },
         "_CExceptionStreamRead: int32_t"},
        {"extent with short position", le(1, 8) + "\x01",
         [](_CStream& s) {
             _CExtents v;
             s >> v;
         },
         "_CExceptionStreamRead: int64_t"},
        {"set past the limit", le(0x0555555555555556ull, 8),
         [](_CStream& s) {
             // This count and the one in the next row differ by one and enclose the limit for
             // sets: ...56 is refused by the size check, ...55 is let through and fails on the
             // first position.
             _CExtentSet v;
             s >> v;
         },
         "_CExceptionOutOfLimit: Bad size for std::set<T>"},
        {"huge set count runs out", le(0x0555555555555555ull, 8),
         [](_CStream& s) {
             _CExtentSet v;
             s >> v;
         },
         "_CExceptionStreamRead: int64_t"},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.pszName);
        _CMemFile m(r.sStored.data(), static_cast<long long>(r.sStored.size()));
        try {
            r.read(m);
            // Reached only when the read returns normally. ADD_FAILURE does not leave the
            // function, so the remaining rows still run.
            ADD_FAILURE() << "no exception";
        } catch (const _CException& e) {
            EXPECT_STREQ(e.what(), r.sWhat.c_str());
        }
    }
}

TEST(Serial, ShortVectorReadKeepsTheItemsRead)
{
    const std::string s = le(5, 8) + le(1, 8) + le(2, 8) + le(3, 8);
    _CMemFile m(s.data(), static_cast<long long>(s.size()));
    std::vector<int64_t> v;
    EXPECT_THROW(m >> v, _CExceptionStreamRead);
    // Items are appended as they are read, so the three complete ones stay after the throw.
    // Callers must not take an exception to mean that the target is unchanged.
    EXPECT_EQ(v, (std::vector<int64_t>{1, 2, 3}));
}

TEST(Serial, ShortWritesThrowWithTheItemName)
{
    struct Row
    {
        int nRoom;
        std::function<void(_CStream&)> write;
        const char* pszWhat;
    };
    // The rooms cut each write at a chosen item. For "ab", 0 bytes stop the count itself, while 9
    // take the 8-byte count and one of the two characters. For the extent, 10 take the position
    // and two of the four length bytes.
    const Row aRows[] = {
        {0, [](_CStream& s) { s << std::string("ab"); }, "_CExceptionStreamWrite: uint64_t"},
        {9, [](_CStream& s) { s << std::string("ab"); }, "_CExceptionStreamWrite: std::string"},
        {9,
         [](_CStream& s) {
             s << std::vector<uint8_t>{1, 2};
         },
         "_CExceptionStreamWrite: _CWriteBytes::vBuf"},
        {12, [](_CStream& s) { s << std::vector<int64_t>{1}; }, "_CExceptionStreamWrite: int64_t"},
        {10, [](_CStream& s) { s << _CExtent(1, 1); }, "_CExceptionStreamWrite: int32_t"},
        {1, [](_CStream& s) { s << int16_t(1); }, "_CExceptionStreamWrite: int16_t"},
    };
    // A target that takes nRoom bytes in total, then nothing.
    class Limited : public _CSequentialWriteOnlyStream
    {
    public:
        explicit Limited(int n) : m_n(n) {}
        int write(const void*, int n) override
        {
            // The write reports a short count instead of failing, and m_n stops at 0. The
            // operators have to compare the returned count with the one they asked for to notice
            // the loss.
            const int k = std::min(n, m_n);
            m_n -= k;
            return k;
        }
        bool flush(int) override { return true; }

    private:
        int m_n;
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.pszWhat);
        Limited s(r.nRoom);
        try {
            r.write(s);
            ADD_FAILURE() << "no exception";
        } catch (const _CException& e) {
            EXPECT_STREQ(e.what(), r.pszWhat);
        }
    }
}

// A hostile count on a stream that cannot tell its size grows the buffer only with the
// bytes that actually arrive, and still ends in the read exception.
TEST(Serial, HostileCountOnSizelessStreamDoesNotAllocateItAll)
{
    SizelessStream s(le(2000000000ull, 8) + std::string(3000000, 'x'));
    std::vector<uint8_t> v;
    EXPECT_THROW(s >> v, _CExceptionStreamRead);
    // The 3000000 bytes that did arrive are not handed over: a byte vector gets its content only
    // after a complete read, unlike the int64_t vector, which keeps its partial items.
    EXPECT_TRUE(v.empty());

    const std::string sOk = std::string(3000000, 'y');
    // The same kind of stream with a truthful count must still deliver all of its bytes.
    SizelessStream s2(le(sOk.size(), 8) + sOk);
    std::string sOut;
    s2 >> sOut;
    // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of 3000000
    // characters, as EXPECT_EQ would try to do.
    EXPECT_TRUE(sOut == sOk);
}
