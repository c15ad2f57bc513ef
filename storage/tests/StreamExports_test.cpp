// The stream, filter, digest and SHA exports, driven through the built qsf5.so loaded by
// path and resolved by name, the way the program binds them.
#include "storage/qsf5.h"

#include "storage/Sha.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <dlfcn.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Callers allocate SHA contexts from the exported layout: it must be the one inside.
static_assert(sizeof(sha1_ctx) == 92, "sha1_ctx size");
// The sizes are fixed numbers because code built against the header reserves the contexts itself.
// A field added or widened on one side would make the library write past a caller's variable, so
// it has to stop the build here.
static_assert(sizeof(sha256_ctx) == 104, "sha256_ctx size");
static_assert(sizeof(sha512_ctx) == 208, "sha512_ctx size");
static_assert(sizeof(sha2_ctx) == 216, "sha2_ctx size");
// The digest length sits at offset 208, which is also the full size of sha512_ctx, so it starts
// where the largest member context ends.
static_assert(offsetof(sha2_ctx, sha2_len) == 208, "sha2_ctx digest size field");
// These checks compare total sizes, and for sha2 also the place of sha2_len. Two fields of equal
// size swapped inside a context would still pass, so a reordering needs its own check.
static_assert(sizeof(sha1_ctx) == sizeof(kestrow_qsf5::_TSha1Ctx), "sha1 layout");
static_assert(sizeof(sha256_ctx) == sizeof(kestrow_qsf5::_TSha256Ctx), "sha256 layout");
static_assert(sizeof(sha512_ctx) == sizeof(kestrow_qsf5::_TSha512Ctx), "sha512 layout");
static_assert(sizeof(sha2_ctx) == sizeof(kestrow_qsf5::_TSha2Ctx), "sha2 layout");
static_assert(offsetof(sha2_ctx, sha2_len) == offsetof(kestrow_qsf5::_TSha2Ctx, sha2_len), "sha2 layout");

namespace {

// The library, loaded once; a missing export fails the test that needs it.
class Qsf5
{
public:
    // The library is loaded on the first call and stays loaded until the process ends, since the
    // class has no destructor that closes it. Function pointers from resolve therefore stay valid
    // across tests.
    static Qsf5& get()
    {
        static Qsf5 lib;
        return lib;
    }
    void* handle() const { return m_pHandle; }
    // Looks the name up anew on each call and keeps no cache. EXPECT_NE does not stop the test, so
    // after a missing name the caller still receives a null pointer.
    template <typename F> F resolve(const char* pszName) const
    {
        // The handle is checked first because on glibc a null handle equals RTLD_DEFAULT. dlsym
        // would then search the whole process and could find a symbol that is not from this
        // library.
        void* p = m_pHandle ? dlsym(m_pHandle, pszName) : nullptr;
        EXPECT_NE(p, nullptr) << "missing export " << pszName;
        return reinterpret_cast<F>(p);
    }

private:
    Qsf5()
    {
        // RTLD_NOW binds undefined functions at load time, so a missing dependency shows up here
        // and not in the middle of a test. RTLD_LOCAL keeps the library's symbols out of the
        // global scope, which leaves the lookup by name as the way to reach them.
        m_pHandle =
            dlopen(tarnel_test::buildPath("TARNEL_RUNTIME_DIR", "/qsf5.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    void* m_pHandle = nullptr;
};

// The header supplies the type and the lookup supplies the address. decltype does not evaluate its
// operand, so the test needs no link against the exports. dlsym knows nothing of types: a header
// declaration that differs from the built function is not noticed here.
#define QSF(name) (Qsf5::get().resolve<decltype(&::name)>(#name))

// Owns a stream handle from the library.
struct StreamDeleter
{
    // Handles go back to the library that made them. Locals are destroyed in reverse order, so a
    // filter must be declared after its target stream: the filter may still write to the target
    // while it is being destroyed, as DeflateFinishesOnDestruction shows.
    void operator()(qsf5_stream* p) const
    {
        if (p)
            QSF(destroy_stream)(p);
    }
};
using Stream = std::unique_ptr<qsf5_stream, StreamDeleter>;

std::string toHex(const std::string& s)
{
    static const char* hex = "0123456789abcdef";
    std::string r;
    // The loop variable is unsigned so that both shifts give 0 to 15. Byte 0xA9 yields index 10
    // and then 9, so "a9"; as a signed char it would be negative and index before the table.
    for (unsigned char c : s) {
        r += hex[c >> 4];
        r += hex[c & 15];
    }
    return r;
}

// A caller device behind create_stream_custom: serves bytes, records what it is asked.
struct Device
{
    std::string sData;
    size_t iPos = 0;
    // The default -1 matches no call, because call indexes start at 0.
    int nReadFailAt = -1;  // this read call (0-based) returns -1
    // A negative value means no limit; 0 would make the device accept nothing.
    int nAcceptLimit = -1; // a write takes at most this many bytes
    std::vector<int> vReadRequests;
    std::string sWritten;
    int nFlushes = 0;
    // Starts at -99, a mode no test passes, so an untouched value cannot be mistaken for a real
    // flush.
    int iLastFlushMode = -99;
    bool bFlushResult = true;

    // The callbacks are static so that they convert to plain function pointers. The device comes
    // back through u, the last argument given to create_stream_custom.
    static int read(void* p, int n, void* u)
    {
        Device& d = *static_cast<Device*>(u);
        d.vReadRequests.push_back(n);
        // The request is recorded before this check, so size minus one is the index of the current
        // call. With nReadFailAt = 2 two reads succeed and the third, when three requests are
        // held, returns -1. A failed read still counts as a request.
        if (int(d.vReadRequests.size()) - 1 == d.nReadFailAt)
            return -1;
        // iPos grows by k and so cannot pass the end, which keeps the unsigned subtraction from
        // wrapping. At the end k is 0, and the returned 0 signals the end of the data.
        const size_t k = std::min(size_t(n), d.sData.size() - d.iPos);
        std::memcpy(p, d.sData.data() + d.iPos, k);
        d.iPos += k;
        return int(k);
    }
    static int write(const void* p, int n, void* u)
    {
        Device& d = *static_cast<Device*>(u);
        // With a limit of 10 and an offer of 16, ten bytes are stored and 10 is returned: a short
        // write, not an error code. The caller has to notice the difference.
        const int k = d.nAcceptLimit >= 0 && n > d.nAcceptLimit ? d.nAcceptLimit : n;
        d.sWritten.append(static_cast<const char*>(p), size_t(k));
        return k;
    }
    static bool flush(int iMode, void* u)
    {
        Device& d = *static_cast<Device*>(u);
        // The call is counted before the result is chosen, so a flush told to fail is still
        // visible in nFlushes.
        ++d.nFlushes;
        d.iLastFlushMode = iMode;
        return d.bFlushResult;
    }
};

// The stream keeps a pointer to d, so the device must outlive it; the tests declare the device
// first. Switching a direction off passes a null callback, which gives a pure source or a pure
// target. The flush callback is set either way, and the remaining four callbacks are left null.
Stream customOver(Device& d, bool bRead = true, bool bWrite = true)
{
    return Stream(QSF(create_stream_custom)(bRead ? &Device::read : nullptr,
                                            bWrite ? &Device::write : nullptr, &Device::flush, nullptr,
                                            nullptr, nullptr, nullptr, &d));
}

// Reads what a memory stream holds from position 0.
std::string contentsOf(qsf5_stream* s)
{
    // The size is taken before the seek because a seek to the end can enlarge an owned memory
    // stream, as the 5 to 6 row in EdgeCaseTable shows. A failed size of -1 becomes an empty
    // string.
    const long long n = QSF(stream_get_size)(s);
    std::string r(size_t(n > 0 ? n : 0), '\0');
    EXPECT_TRUE(QSF(stream_set_position)(s, 0));
    // A read of 0 bytes returns -1 on a memory stream, so an empty stream must skip the call or a
    // correct result would be reported as a failure.
    if (n > 0) {
        EXPECT_EQ(QSF(stream_read)(s, &r[0], int(n)), n);
    }
    return r;
}

} // namespace

TEST(StreamExports, LibraryLoadsAndHasNoMangledStreamNames)
{
    // This has to be an ASSERT, since the lookups below mean nothing without a loaded library. The
    // dlerror text is fetched just when the check fails and then gives the loader's reason.
    ASSERT_NE(Qsf5::get().handle(), nullptr) << dlerror();
    // The names are looked up directly with dlsym and checked with EXPECT, so one run lists every
    // missing export. A function that lost its C linkage would be exported under a mangled name
    // and fail here too.
    for (const char* psz : {"create_stream_local_file_path",
                            "create_stream_local_file_handle",
                            "create_stream_memory_buffer",
                            "create_stream_custom",
                            "destroy_stream",
                            "copy_stream",
                            "stream_read",
                            "stream_write",
                            "stream_get_position",
                            "stream_set_position",
                            "stream_get_size",
                            "stream_set_size",
                            "stream_flush",
                            "stream_get_name",
                            "create_ostream_zlib_deflate",
                            "create_ostream_zlib_inflate",
                            "create_ostream_aes_encrypt",
                            "create_ostream_aes_decrypt",
                            "create_stream_digest_adler32",
                            "create_stream_digest_sha2",
                            "create_stream_digest_sha1",
                            "sha1_begin",
                            "sha1_hash",
                            "sha1_end",
                            "sha1",
                            "sha1_compile",
                            "sha224_begin",
                            "sha224_end",
                            "sha224",
                            "sha256_begin",
                            "sha256_hash",
                            "sha256_end",
                            "sha256",
                            "sha256_compile",
                            "sha384_begin",
                            "sha384_end",
                            "sha384",
                            "sha512_begin",
                            "sha512_hash",
                            "sha512_end",
                            "sha512",
                            "sha512_compile",
                            "sha2_begin",
                            "sha2_hash",
                            "sha2_end",
                            "sha2"})
        EXPECT_NE(dlsym(Qsf5::get().handle(), psz), nullptr) << psz;
}

// --- the stream edge cases, as one table of operation scripts ---

namespace {

// ReadZeros is a Read that also checks the bytes; the plain Read checks the returned count alone.
enum class Op { Read, Write, SetPos, GetPos, SetSize, GetSize, Flush, ReadZeros, Name };

struct Step
{
    Op eOp;
    // Its meaning follows the operation: a byte count for reads and writes, a position, a size, or
    // a flush mode. GetPos, GetSize and Name ignore it.
    long long nArg;
    // For SetPos, SetSize and Flush, which return bool, 0 stands for false and any other value for
    // true.
    long long nExpect; // result; for Name the index into the name list
};

// Name steps refer to these by index, so a new name belongs at the end.
const char* const g_apszNames[] = {"_CMemFile", "_CCustomStream"};

// Has static storage because a view reads the caller's memory in place, and that memory must live
// as long as the stream. There is no terminating zero, so the length 10 has to be passed along.
const unsigned char g_aTen[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

struct ScriptCase
{
    const char* pszName;
    // Returns a raw handle that the test loop owns from then on. It is a function so that the
    // stream is created when its row runs, not when the table is built.
    std::function<qsf5_stream*()> make;
    std::vector<Step> vSteps;
};

// Accepts whatever it is offered and ignores the user pointer, which is null in the row that uses
// it.
int writeOnly(const void*, int n, void*)
{
    return n;
}

} // namespace

// Runs each script on a fresh stream. Steps within a script share the stream's position and size,
// so an expected value depends on the steps before it, and inserting or reordering a step can
// change the later ones.
TEST(StreamExports, EdgeCaseTable)
{
    // In the view row the read at 4 leaves 10 - 4 = 6 bytes, and position 10 is refused because a
    // view cannot grow. In the owned rows a write that crosses the end extends the stream: 98 + 3
    // = 101. Resizing does not move the position unless it would lie beyond the new end: with 8
    // bytes and position 6, a cut to 4 leaves position 4.
    const ScriptCase aCases[] = {
        {"view of 10: read 16 at 4 gives 6; set position 10 fails and keeps the position; "
         "no write, no resize",
         [] { return QSF(create_stream_memory_buffer)(g_aTen, 10); },
         {{Op::Name, 0, 0},
          {Op::GetSize, 0, 10},
          {Op::SetPos, 4, 1},
          {Op::Read, 16, 6},
          {Op::SetPos, 2, 1},
          {Op::SetPos, 10, 0},
          {Op::GetPos, 0, 2},
          {Op::Read, 1, 1},
          {Op::Write, 3, -1},
          {Op::SetSize, 5, 0},
          {Op::GetSize, 0, 10}}},
        {"empty owned stream: size 100 reads as zeros; 3 bytes at 98 make it 101",
         [] { return QSF(create_stream_memory_buffer)(nullptr, 0); },
         {{Op::GetSize, 0, 0},
          {Op::SetSize, 100, 1},
          {Op::ReadZeros, 100, 100},
          {Op::SetPos, 98, 1},
          {Op::Write, 3, 3},
          {Op::GetSize, 0, 101},
          {Op::GetPos, 0, 101}}},
        {"owned stream of size 5: seek to 5 grows it to 6",
         [] {
             // A null buffer with length -1 gives an empty owned stream, just as length 0 does in
             // the other rows. EXPECT is used because ASSERT cannot return from a lambda that
             // yields a value.
             qsf5_stream* s = QSF(create_stream_memory_buffer)(nullptr, -1);
             EXPECT_EQ(QSF(stream_write)(s, "abcde", 5), 5);
             return s;
         },
         {{Op::GetSize, 0, 5}, {Op::SetPos, 5, 1}, {Op::GetSize, 0, 6}, {Op::GetPos, 0, 5}}},
        {"owned stream: negative position goes to 0, counts below 1 fail, shrink pulls back",
         [] { return QSF(create_stream_memory_buffer)(nullptr, 0); },
         {{Op::Write, 8, 8},
          {Op::SetPos, -3, 1},
          {Op::GetPos, 0, 0},
          {Op::Read, 0, -1},
          {Op::Write, 0, -1},
          {Op::SetPos, 6, 1},
          {Op::SetSize, 4, 1},
          {Op::GetPos, 0, 4},
          {Op::SetSize, -1, 0},
          {Op::Flush, 2, 1}}},
        {"custom stream with only a write callback",
         [] {
             // Missing callbacks have set results: reading, size and position give -1, resizing
             // and seeking give false, yet a flush with no callback still succeeds.
             return QSF(create_stream_custom)(nullptr, &writeOnly, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr);
         },
         {{Op::Name, 0, 1},
          {Op::Read, 4, -1},
          {Op::Write, 4, 4},
          {Op::Flush, 0, 1},
          {Op::GetSize, 0, -1},
          {Op::SetSize, 4, 0},
          {Op::GetPos, 0, -1},
          {Op::SetPos, 0, 0}}},
    };

    for (const ScriptCase& c : aCases) {
        SCOPED_TRACE(c.pszName);
        // Ownership is taken before the null check, so the handle is released even when a later
        // ASSERT leaves the test.
        Stream s(c.make());
        ASSERT_NE(s, nullptr);
        std::vector<unsigned char> vBuf;
        for (size_t i = 0; i < c.vSteps.size(); ++i) {
            const Step& st = c.vSteps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            // The buffer is refilled with 0xEE before each step, so zeros seen by ReadZeros must
            // have come from the stream. It holds at least one byte, because arguments such as 0
            // or -3 are passed too and the pointer should still be valid. Write steps send these
            // same 0xEE bytes.
            vBuf.assign(size_t(std::max<long long>(st.nArg, 1)), 0xEE);
            switch (st.eOp) {
            case Op::Read:
                EXPECT_EQ(QSF(stream_read)(s.get(), vBuf.data(), int(st.nArg)), st.nExpect);
                break;
            case Op::ReadZeros:
                // An ASSERT, because the loop below checks nExpect bytes and is pointless if fewer
                // were read.
                ASSERT_EQ(QSF(stream_read)(s.get(), vBuf.data(), int(st.nArg)), st.nExpect);
                for (long long k = 0; k < st.nExpect; ++k)
                    ASSERT_EQ(vBuf[size_t(k)], 0) << k;
                break;
            case Op::Write:
                EXPECT_EQ(QSF(stream_write)(s.get(), vBuf.data(), int(st.nArg)), st.nExpect);
                break;
            case Op::SetPos:
                EXPECT_EQ(QSF(stream_set_position)(s.get(), st.nArg), st.nExpect != 0);
                break;
            case Op::GetPos:
                EXPECT_EQ(QSF(stream_get_position)(s.get()), st.nExpect);
                break;
            case Op::SetSize:
                EXPECT_EQ(QSF(stream_set_size)(s.get(), st.nArg), st.nExpect != 0);
                break;
            case Op::GetSize:
                EXPECT_EQ(QSF(stream_get_size)(s.get()), st.nExpect);
                break;
            case Op::Flush:
                EXPECT_EQ(QSF(stream_flush)(s.get(), int(st.nArg)), st.nExpect != 0);
                break;
            case Op::Name:
                // Here nExpect picks the name: 0 is the memory stream, 1 the custom stream.
                EXPECT_STREQ(QSF(stream_get_name)(s.get()), g_apszNames[st.nExpect]);
                break;
            }
        }
    }
}

// The table above checks the counts of a view; this test checks that the six bytes from position 4
// are the right ones.
TEST(StreamExports, ViewReadsTheCallersBytes)
{
    Stream s(QSF(create_stream_memory_buffer)(g_aTen, 10));
    ASSERT_TRUE(QSF(stream_set_position)(s.get(), 4));
    char a[16] = {};
    ASSERT_EQ(QSF(stream_read)(s.get(), a, 16), 6);
    EXPECT_EQ(std::string(a, 6), "456789");
}

// A null handle is reported by return type: counts and positions give -1, bool results are false,
// pointers are null. destroy_stream follows the same pattern and returns false.
TEST(StreamExports, NullHandlesGiveFailureValues)
{
    char c = 0;
    EXPECT_EQ(QSF(stream_read)(nullptr, &c, 1), -1);
    EXPECT_EQ(QSF(stream_write)(nullptr, &c, 1), -1);
    EXPECT_EQ(QSF(stream_get_position)(nullptr), -1);
    EXPECT_FALSE(QSF(stream_set_position)(nullptr, 0));
    EXPECT_EQ(QSF(stream_get_size)(nullptr), -1);
    EXPECT_FALSE(QSF(stream_set_size)(nullptr, 0));
    EXPECT_FALSE(QSF(stream_flush)(nullptr, 0));
    EXPECT_EQ(QSF(stream_get_name)(nullptr), nullptr);
    EXPECT_FALSE(QSF(destroy_stream)(nullptr));
    // The count is 1 because a count of 0 copies nothing and returns 0, which would hide the
    // failure.
    EXPECT_EQ(QSF(copy_stream)(nullptr, nullptr, 1, 0, 0), -1);
    // A flush callback alone does not make a stream: with neither read nor write the creation is
    // refused.
    EXPECT_EQ(QSF(create_stream_custom)(nullptr, nullptr, &Device::flush, nullptr, nullptr, nullptr, nullptr,
                                        nullptr),
              nullptr);
    EXPECT_EQ(QSF(create_ostream_zlib_deflate)(nullptr, 6, 0), nullptr);
    EXPECT_EQ(QSF(create_ostream_zlib_inflate)(nullptr, 0), nullptr);
    EXPECT_EQ(QSF(create_stream_local_file_handle)(nullptr, "x"), nullptr);
}

TEST(StreamExports, LocalFiles)
{
    tarnel_test::TempDir dir;
    const std::string sMissing = dir.file("missing.bin");
    // The write stream opens existing files only: nothing is created.
    EXPECT_EQ(QSF(create_stream_local_file_path)(sMissing.c_str(), false), nullptr);
    // The second argument chooses the mode: true opens for reading, false for reading and writing
    // an existing file. An empty or null path fails like a missing file.
    EXPECT_EQ(QSF(create_stream_local_file_path)(sMissing.c_str(), true), nullptr);
    EXPECT_EQ(QSF(create_stream_local_file_path)("", true), nullptr);
    EXPECT_EQ(QSF(create_stream_local_file_path)(nullptr, true), nullptr);
    EXPECT_EQ(tarnel_test::readFileBytes(sMissing), "");

    const std::string sPath = dir.file("data.bin");
    // The ten known bytes let later steps be followed by offset.
    ASSERT_TRUE(tarnel_test::writeFileBytes(sPath, "0123456789"));
    {
        Stream w(QSF(create_stream_local_file_path)(sPath.c_str(), false));
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(QSF(stream_get_name)(w.get()), sPath.c_str());
        EXPECT_EQ(QSF(stream_get_size)(w.get()), 10);
        char a[4] = {};
        EXPECT_EQ(QSF(stream_read)(w.get(), a, 3), 3);
        // Switching from reading to writing on one handle works.
        EXPECT_EQ(QSF(stream_write)(w.get(), "xyz", 3), 3);
        // Three bytes read plus three written put the position at 6, and the file content is now
        // "012xyz6789".
        EXPECT_EQ(QSF(stream_get_position)(w.get()), 6);
        // Mode 3 is refused, while 2, 0, -1 and 1 below are accepted.
        EXPECT_FALSE(QSF(stream_flush)(w.get(), 3));
        EXPECT_TRUE(QSF(stream_flush)(w.get(), 2)); // to the medium
        EXPECT_TRUE(QSF(stream_flush)(w.get(), 0));
        EXPECT_TRUE(QSF(stream_flush)(w.get(), -1));
        EXPECT_TRUE(QSF(stream_flush)(w.get(), 1));
        // Unflushed bytes are pushed out before a truncation cuts the file.
        ASSERT_TRUE(QSF(stream_set_position)(w.get(), 8));
        // Writing "AB" at 8 gives "012xyz67AB"; the cut to 9 then removes the B. If buffered bytes
        // reached the file after the cut, it would be ten bytes long again.
        EXPECT_EQ(QSF(stream_write)(w.get(), "AB", 2), 2);
        EXPECT_TRUE(QSF(stream_set_size)(w.get(), 9));
        EXPECT_EQ(QSF(stream_get_size)(w.get()), 9);
    }
    // The inner scope has destroyed the write stream by now, so this checks what really reached
    // the disk.
    EXPECT_EQ(tarnel_test::readFileBytes(sPath), "012xyz67A");

    Stream r(QSF(create_stream_local_file_path)(sPath.c_str(), true));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(QSF(stream_write)(r.get(), "q", 1), 0); // stdio refuses; nothing moved
    EXPECT_EQ(tarnel_test::readFileBytes(sPath), "012xyz67A");

    FILE* f = std::fopen(sPath.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // A stream made from an open handle reports the name it was given, not the path of the file.
    Stream h(QSF(create_stream_local_file_handle)(f, "named"));
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(QSF(stream_get_name)(h.get()), "named");
    EXPECT_EQ(QSF(stream_get_size)(h.get()), 9);
}

// --- copy_stream ---

TEST(StreamExports, CopyCountsAndBufferSizes)
{
    struct Row
    {
        const char* pszName;
        size_t nSource;
        long long nCount;
        int nBuffer;
        int nReadFailAt;
        int nAcceptLimit;
        long long nExpect;
        // What the source must be asked for in the first read; -1 means it must not be asked at
        // all.
        int nExpectFirstRequest;
        int nExpectFlushes;
        // Bytes the target took, which can be above 0 even when the copy as a whole returns -1.
        size_t nExpectWritten;
    };
    // A read asks for the smaller of the buffer size and what is left of the count: with count 10
    // and buffer 16 the first request is 10. In the source error row two chunks of 16 arrive, the
    // third read fails, and so 32 bytes are written but the result is -1. In the short target row
    // 10 of the first 16 bytes are taken and the copy ends there.
    const Row aRows[] = {
        {"count 0 copies nothing and does not flush", 100, 0, 16, -1, -1, 0, -1, 0, 0},
        {"count -1 copies to the end", 100, -1, 16, -1, -1, 100, 16, 1, 100},
        {"a short read is the end", 100, -1, 64, -1, -1, 100, 64, 1, 100},
        {"count limits the copy", 100, 40, 16, -1, -1, 40, 16, 1, 40},
        {"a chunk never exceeds what is left", 100, 10, 16, -1, -1, 10, 10, 1, 10},
        {"buffer size 0 gives 1 MiB", 3 << 20, -1, 0, -1, -1, 3 << 20, 1048576, 1, 3 << 20},
        {"negative buffer size gives 1 MiB", 10, -1, -7, -1, -1, 10, 1048576, 1, 10},
        {"more than 1 GiB gives 1 MiB", 10, -1, 1073741825, -1, -1, 10, 1048576, 1, 10},
        {"1 GiB is taken as asked", 10, 20, 1073741824, -1, -1, 10, 20, 1, 10},
        {"a source error after earlier chunks gives -1 and no flush", 100, -1, 16, 2, -1, -1, 16, 0, 32},
        {"a target taking fewer bytes than offered gives -1", 100, -1, 16, -1, 10, -1, 16, 0, 10},
        {"an empty source gives 0 without a flush", 0, -1, 16, -1, -1, 0, 16, 0, 0},
    };
    for (const Row& row : aRows) {
        SCOPED_TRACE(row.pszName);
        // Both devices are new for each row, so the counters start at zero, and they are declared
        // before the streams that point to them.
        Device src;
        src.sData.assign(row.nSource, 'x');
        src.nReadFailAt = row.nReadFailAt;
        Device dst;
        dst.nAcceptLimit = row.nAcceptLimit;
        // The source has no write callback and the target no read callback, so a copy in the wrong
        // direction would fail.
        Stream s = customOver(src, true, false);
        Stream t = customOver(dst, false, true);
        // The last argument, 1, is the flush mode to hand to the target, checked below through
        // iLastFlushMode.
        EXPECT_EQ(QSF(copy_stream)(s.get(), t.get(), row.nCount, row.nBuffer, 1), row.nExpect);
        if (row.nExpectFirstRequest >= 0) {
            ASSERT_FALSE(src.vReadRequests.empty());
            EXPECT_EQ(src.vReadRequests[0], row.nExpectFirstRequest);
        } else {
            EXPECT_TRUE(src.vReadRequests.empty());
        }
        EXPECT_EQ(dst.nFlushes, row.nExpectFlushes);
        if (row.nExpectFlushes) {
            EXPECT_EQ(dst.iLastFlushMode, 1);
        }
        EXPECT_EQ(dst.sWritten.size(), row.nExpectWritten);
    }
}

// The data has already been delivered when the flush fails, so the target keeps "hello" although
// the copy reports -1. The result tells whether the whole operation succeeded, not whether bytes
// were moved.
TEST(StreamExports, CopyFailsWhenTheTargetFlushFails)
{
    Device src;
    src.sData = "hello";
    Device dst;
    dst.bFlushResult = false;
    Stream s = customOver(src, true, false);
    Stream t = customOver(dst, false, true);
    EXPECT_EQ(QSF(copy_stream)(s.get(), t.get(), -1, 0, 0), -1);
    EXPECT_EQ(dst.sWritten, "hello");
}

// --- SHA functions and digest streams ---

namespace {

struct ShaVector
{
    // The value 1 selects SHA-1; other values are the digest size in bits, so that divided by 8
    // they give its length in bytes.
    int nBits;
    const char* pszHex[3]; // "abc", the 448-bit message, one million 'a'
};

// The SHA-1 entry has to stay first, because DigestStreamEdges takes its expected value from index
// 0. The digits are lower case to match toHex.
const ShaVector g_aShaVectors[] = {
    {1,
     {"a9993e364706816aba3e25717850c26c9cd0d89d", "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
      "34aa973cd4c4daa4f61eeb2bdbad27316534016f"}},
    {224,
     {"23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7",
      "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525",
      "20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67"}},
    {256,
     {"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
      "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1",
      "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}},
    {384,
     {"cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca1"
      "34c825a7",
      "3391fdddfc8dc7393707a65b1b4709397cf8b1d162af05abfe8f450de5f36bc6b0455a8520bc4e6f5fe95b1f"
      "e3c8452b",
      "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd8"
      "7f3d8985"}},
    {512,
     {"ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23"
      "a3feebbd454d4423643ce80e2a9ac94fa54ca49f",
      "204a8fc6dda82f0a0ced7beb8e08a41657c16ef468b228a8279be331a703c33596fd15c13b1b07f9aa1d3bea"
      "57789ca031ad85c7a71dd70354ec631238ca3445",
      "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432c"
      "e577c31beb009c5c2c49aa2e4eadb217ad8cc09b"}},
};

std::vector<std::string> shaMessages()
{
    // The order matches pszHex. The second message has 56 bytes: with the 0x80 mark and an 8-byte
    // length it needs 65, one more than a 64-byte block, so SHA-1 and SHA-256 must pad into a
    // second block. Adler32EqualsZlib also uses it by index.
    return {"abc", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", std::string(1000000, 'a')};
}

const unsigned char* U(const std::string& s)
{
    // Borrows the string's memory. A temporary passed to it lives until the end of the full
    // expression, long enough for the call it is used in but not for a stored pointer.
    return reinterpret_cast<const unsigned char*>(s.data());
}

// One-shot through the named export.
std::string oneShot(int nBits, const std::string& m)
{
    // Has room for the largest digest, 64 bytes. The returned strings are built with an explicit
    // length, because a digest may contain zero bytes.
    unsigned char a[64] = {};
    switch (nBits) {
    case 1:
        QSF(sha1)(a, U(m), m.size());
        return std::string((char*)a, 20);
    case 224:
        QSF(sha224)(a, U(m), m.size());
        return std::string((char*)a, 28);
    case 256:
        QSF(sha256)(a, U(m), m.size());
        return std::string((char*)a, 32);
    case 384:
        QSF(sha384)(a, U(m), m.size());
        return std::string((char*)a, 48);
    default:
        QSF(sha512)(a, U(m), m.size());
        return std::string((char*)a, 64);
    }
}

// begin/hash/end with the data fed in chunks of the given odd sizes, cycling.
std::string chunked(int nBits, const std::string& m, const std::vector<size_t>& vSizes)
{
    unsigned char a[64] = {};
    // Left uninitialised on purpose of the API: the begin function sets up the one context that
    // the chosen size uses.
    sha1_ctx c1;
    sha256_ctx c256;
    sha512_ctx c512;
    // Shared by the three algorithms, with the hash call passed in as add. The sizes repeat from
    // the start when used up, and the last chunk is cut to what is left: 56 bytes with sizes 1, 63
    // are fed as 1 and 55. Sizes must be above 0 or the loop would not advance. An empty message
    // makes no call.
    auto feed = [&](auto&& add) {
        size_t i = 0, k = 0;
        while (i < m.size()) {
            const size_t n = std::min(vSizes[k++ % vSizes.size()], m.size() - i);
            add(U(m) + i, n);
            i += n;
        }
    };
    switch (nBits) {
    case 1:
        QSF(sha1_begin)(&c1);
        feed([&](const unsigned char* p, size_t n) { QSF(sha1_hash)(p, n, &c1); });
        QSF(sha1_end)(a, &c1);
        return std::string((char*)a, 20);
    case 224:
    case 256:
        (nBits == 224 ? QSF(sha224_begin) : QSF(sha256_begin))(&c256);
        // SHA-224 shares the hash function and context of SHA-256; begin and end differ, and the
        // two must be of the same kind.
        feed([&](const unsigned char* p, size_t n) { QSF(sha256_hash)(p, n, &c256); });
        (nBits == 224 ? QSF(sha224_end) : QSF(sha256_end))(a, &c256);
        return std::string((char*)a, nBits / 8);
    default:
        (nBits == 384 ? QSF(sha384_begin) : QSF(sha512_begin))(&c512);
        // SHA-384 stands to SHA-512 in the same way and shares its context and hash function.
        feed([&](const unsigned char* p, size_t n) { QSF(sha512_hash)(p, n, &c512); });
        (nBits == 384 ? QSF(sha384_end) : QSF(sha512_end))(a, &c512);
        return std::string((char*)a, nBits / 8);
    }
}

// Through a digest stream: write in chunks, flush 0, position 0, read the size.
std::string viaStream(int nBits, const std::string& m, int nChunk)
{
    Stream s(nBits == 1 ? QSF(create_stream_digest_sha1)() : QSF(create_stream_digest_sha2)(nBits));
    for (size_t i = 0; i < m.size(); i += size_t(nChunk)) {
        const int n = int(std::min(size_t(nChunk), m.size() - i));
        EXPECT_EQ(QSF(stream_write)(s.get(), m.data() + i, n), n);
    }
    // A flush with mode 0 is what finishes the digest. Read earlier, the stream does not yet hold
    // the result.
    EXPECT_TRUE(QSF(stream_flush)(s.get(), 0));
    EXPECT_TRUE(QSF(stream_set_position)(s.get(), 0));
    const long long nSize = QSF(stream_get_size)(s.get());
    std::string r(size_t(nSize), '\0');
    // Asks for more than a digest has; the stream must stop at its own size, 20 to 64 bytes here,
    // and return that number.
    EXPECT_EQ(QSF(stream_read)(s.get(), &r[0], 100), nSize);
    return r;
}

} // namespace

TEST(StreamExports, ShaNistVectors)
{
    const std::vector<std::string> vMessages = shaMessages();
    for (const ShaVector& v : g_aShaVectors) {
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("SHA-" + std::to_string(v.nBits) + " message " + std::to_string(i));
            const std::string& m = vMessages[size_t(i)];
            EXPECT_EQ(toHex(oneShot(v.nBits, m)), v.pszHex[i]);
            // The sizes 1 and 63 add up to exactly one 64-byte block, and 129 is one more than the
            // 128-byte block of SHA-384 and SHA-512, so chunks end on, before and across block
            // borders.
            EXPECT_EQ(toHex(chunked(v.nBits, m, {1, 63, 7, 129, 3, 1000})), v.pszHex[i]);
            // These lie around the padding limits: 55 + 1 + 8 = 64 still fits a small block and
            // 111 + 1 + 16 = 128 a large one, while one byte more needs another block.
            EXPECT_EQ(toHex(chunked(v.nBits, m, {55, 56, 57, 111, 112, 113})), v.pszHex[i]);
            EXPECT_EQ(toHex(viaStream(v.nBits, m, 333)), v.pszHex[i]);
            // The generic sha2 functions do not cover SHA-1, so its row skips them.
            if (v.nBits != 1) {
                unsigned char a[64] = {};
                // The size is given in bits here and in bytes to sha2_begin below, for example 256
                // and 32, so both forms are exercised. A result of 0 means success.
                EXPECT_EQ(QSF(sha2)(a, (unsigned long)v.nBits, U(m), m.size()), 0);
                EXPECT_EQ(toHex(std::string((char*)a, size_t(v.nBits / 8))), v.pszHex[i]);
                sha2_ctx c;
                ASSERT_EQ(QSF(sha2_begin)((unsigned long)v.nBits / 8, &c), 0);
                // The context stores the length in bytes, whichever unit was passed; sha2_end has
                // no size argument of its own.
                EXPECT_EQ(c.sha2_len, unsigned(v.nBits / 8));
                // Splits the message after 5 bytes. "abc" is shorter, so it goes in whole and the
                // second call is skipped.
                QSF(sha2_hash)(U(m), 5 < m.size() ? 5 : m.size(), &c);
                if (m.size() > 5)
                    QSF(sha2_hash)(U(m) + 5, m.size() - 5, &c);
                // Clears the digest left by the one-shot call, which would otherwise let sha2_end
                // pass without writing anything.
                std::memset(a, 0, sizeof(a));
                QSF(sha2_end)(a, &c);
                EXPECT_EQ(toHex(std::string((char*)a, size_t(v.nBits / 8))), v.pszHex[i]);
            }
        }
    }
}

TEST(StreamExports, Sha2RefusesOtherSizes)
{
    unsigned char a[64];
    // The fill value makes any write to the output visible, since a refused size must leave the
    // buffer alone.
    std::memset(a, 0xAB, sizeof(a));
    sha2_ctx c;
    // 100 is no supported digest size, neither as bits nor as bytes, and gives 1.
    EXPECT_EQ(QSF(sha2_begin)(100, &c), 1);
    EXPECT_EQ(QSF(sha2)(a, 100, U(std::string("abc")), 3), 1);
    for (unsigned char b : a)
        ASSERT_EQ(b, 0xAB); // nothing written
}

TEST(StreamExports, ShaCompileProcessesTheHeldBlock)
{
    // "abc" padded by hand into one block and compiled must give the standard digest words.
    sha256_ctx c;
    QSF(sha256_begin)(&c);
    // The block is filled as bytes, in message order, although wbuf is declared as words;
    // sha256_compile has to cope with the byte order of the host.
    unsigned char* b = reinterpret_cast<unsigned char*>(c.wbuf);
    std::memset(b, 0, 64);
    std::memcpy(b, "abc", 3);
    b[3] = 0x80;
    // The last eight bytes hold the message length in bits, highest byte first. Three bytes are 24
    // bits, so the last byte alone is set.
    b[63] = 24;
    QSF(sha256_compile)(&c);
    // The state holds plain 32-bit numbers, so they compare with the first and last eight hex
    // digits of the SHA-256 digest of "abc" without any byte swapping.
    EXPECT_EQ(c.hash[0], 0xba7816bfu);
    EXPECT_EQ(c.hash[7], 0xf20015adu);
}

TEST(StreamExports, DigestStreamEdges)
{
    // SHA-2 by bytes or bits gives the same digest; an unsupported size is not ready.
    EXPECT_EQ(viaStream(256, "abc", 1), viaStream(32, "abc", 2));
    Stream bad(QSF(create_stream_digest_sha2)(100));
    // An unsupported size still gives a handle; the failure shows in use, with size 0 and -1 for
    // reads and writes. Code that checks creation alone would miss it.
    ASSERT_NE(bad, nullptr);
    char a[64] = {};
    EXPECT_EQ(QSF(stream_get_size)(bad.get()), 0);
    EXPECT_EQ(QSF(stream_write)(bad.get(), "abc", 3), -1);
    EXPECT_EQ(QSF(stream_read)(bad.get(), a, 1), -1);
    EXPECT_STREQ(QSF(stream_get_name)(bad.get()), "_CDigestSha2Stream");

    // SHA-1 reads zeros before the finishing flush.
    Stream s1(QSF(create_stream_digest_sha1)());
    EXPECT_EQ(QSF(stream_write)(s1.get(), "abc", 3), 3);
    EXPECT_EQ(QSF(stream_read)(s1.get(), a, 20), 20);
    EXPECT_EQ(std::string(a, 20), std::string(20, '\0'));
    EXPECT_TRUE(QSF(stream_flush)(s1.get(), -1));
    // The earlier read left the position at 20, the end of the digest, so it must go back to 0
    // before the digest can be read again.
    EXPECT_TRUE(QSF(stream_set_position)(s1.get(), 0));
    EXPECT_EQ(QSF(stream_read)(s1.get(), a, 20), 20);
    EXPECT_EQ(std::string(a, 20), std::string(20, '\0')); // mode -1 does not finish
    EXPECT_TRUE(QSF(stream_flush)(s1.get(), 0));
    EXPECT_TRUE(QSF(stream_set_position)(s1.get(), 0));
    EXPECT_EQ(QSF(stream_read)(s1.get(), a, 20), 20);
    EXPECT_EQ(toHex(std::string(a, 20)), g_aShaVectors[0].pszHex[0]);
    // A null pointer with a count above 0, or a negative count, is refused.
    EXPECT_EQ(QSF(stream_write)(s1.get(), nullptr, 3), -1);
    EXPECT_EQ(QSF(stream_write)(s1.get(), "x", -1), -1);

    // Adler-32: empty input reads 01 00 00 00; positions clamp; reading at the end is -1.
    Stream ad(QSF(create_stream_digest_adler32)(1));
    EXPECT_STREQ(QSF(stream_get_name)(ad.get()), "_CDigestAdler32Stream");
    EXPECT_EQ(QSF(stream_get_size)(ad.get()), 4);
    EXPECT_EQ(QSF(stream_read)(ad.get(), a, 8), 4);
    // The length 4 is given explicitly, because the zeros inside the literal would otherwise end
    // the string after its first byte.
    EXPECT_EQ(std::string(a, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(QSF(stream_read)(ad.get(), a, 1), -1); // position 4
    // Seeking outside the range succeeds and lands on the nearest end, unlike a memory view, where
    // position 10 of 10 is refused.
    EXPECT_TRUE(QSF(stream_set_position)(ad.get(), 99));
    EXPECT_EQ(QSF(stream_get_position)(ad.get()), 4);
    EXPECT_TRUE(QSF(stream_set_position)(ad.get(), -5));
    EXPECT_EQ(QSF(stream_get_position)(ad.get()), 0);
    EXPECT_FALSE(QSF(stream_set_size)(ad.get(), 4));
}

TEST(StreamExports, Adler32EqualsZlib)
{
    // The empty input skips the write loop and leaves the start value. 100000 bytes of 0xff sum to
    // 25.5 million, far above the Adler modulus 65521, so the reduction is exercised too.
    const std::vector<std::string> vInputs = {"", "a", "Wikipedia", std::string(100000, '\xff'),
                                              shaMessages()[1]};
    for (const std::string& sIn : vInputs) {
        SCOPED_TRACE(sIn.size());
        Stream ad(QSF(create_stream_digest_adler32)(1));
        for (size_t i = 0; i < sIn.size(); i += 4093) {
            const int n = int(std::min<size_t>(4093, sIn.size() - i));
            ASSERT_EQ(QSF(stream_write)(ad.get(), sIn.data() + i, n), n);
        }
        EXPECT_TRUE(QSF(stream_flush)(ad.get(), 0));
        EXPECT_TRUE(QSF(stream_set_position)(ad.get(), 0));
        unsigned char a[4] = {};
        ASSERT_EQ(QSF(stream_read)(ad.get(), a, 4), 4);
        // zlib returns the start value 1 when called with a null buffer, which matches the 1 given
        // to the digest stream.
        const uLong nZ = adler32(adler32(0, nullptr, 0), U(sIn), uInt(sIn.size()));
        // The stream delivers the lowest byte first. The top byte is widened before its shift,
        // because 128 or more shifted by 24 would overflow an int.
        EXPECT_EQ(uLong(a[0] | a[1] << 8 | a[2] << 16 | uLong(a[3]) << 24), nZ);
    }
}

// --- deflate / inflate against zlib itself ---

namespace {

// Produces the same text on every run: the generator has a fixed seed and unsigned arithmetic
// wraps by definition. Repeated words make it compressible, and the occasional extra letter keeps
// it from being a mere cycle.
std::string sampleText(size_t n)
{
    std::string s;
    unsigned x = 12345;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        static const char* const apszWords[] = {"storage ", "extent ", "chain ",  "folder\n",
                                                "header ",  "tag ",    "digest ", "0x1F "};
        s += apszWords[(x >> 16) % 8];
        if ((x >> 8) % 7 == 0)
            s += char('A' + (x >> 20) % 26);
    }
    // The last word may run past n, so the text is cut to the exact length.
    s.resize(n);
    return s;
}

} // namespace

TEST(StreamExports, DeflateOutputRestoresWithUncompress)
{
    const std::string sIn = sampleText(3 << 20);
    // 0 leaves the buffer size to the library, while 7 forces the output through in tiny pieces.
    // The result must restore the same text each time.
    for (int nBuffer : {0, 1000, 7}) {
        SCOPED_TRACE(nBuffer);
        Stream mem(QSF(create_stream_memory_buffer)(nullptr, 0));
        Stream def(QSF(create_ostream_zlib_deflate)(mem.get(), 6, nBuffer));
        ASSERT_NE(def, nullptr);
        EXPECT_STREQ(QSF(stream_get_name)(def.get()), "_CDeflateWriteStream");
        // An empty write returns 0 here, where a memory stream returns -1.
        EXPECT_EQ(QSF(stream_write)(def.get(), sIn.data(), 0), 0); // stays usable
        for (size_t i = 0; i < sIn.size(); i += 65521) {
            const int n = int(std::min<size_t>(65521, sIn.size() - i));
            ASSERT_EQ(QSF(stream_write)(def.get(), sIn.data() + i, n), n);
        }
        // The tail exceeds a small buffer: one flush still ends the zlib stream.
        EXPECT_TRUE(QSF(stream_flush)(def.get(), 0));
        // The filter can be written to but not read; the compressed bytes are taken from mem.
        EXPECT_EQ(QSF(stream_read)(def.get(), nullptr, 1), -1);
        const std::string sZ = contentsOf(mem.get());
        std::string sOut(sIn.size(), '\0');
        // Holds the capacity going in and the number of restored bytes coming out.
        uLongf nOut = sOut.size();
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&sOut[0]), &nOut, U(sZ), sZ.size()), Z_OK);
        EXPECT_EQ(nOut, sIn.size());
        // Compared through a bool so that a mismatch does not print megabytes of text.
        EXPECT_TRUE(sOut == sIn);
    }
}

TEST(StreamExports, DeflateFinishesOnDestruction)
{
    const std::string sIn = sampleText(10000);
    Stream mem(QSF(create_stream_memory_buffer)(nullptr, 0));
    {
        // No flush is called in this scope. Destroying def at the closing brace must write the
        // rest of the zlib stream to mem, which is why mem is declared outside and read
        // afterwards.
        Stream def(QSF(create_ostream_zlib_deflate)(mem.get(), 9, 0));
        ASSERT_EQ(QSF(stream_write)(def.get(), sIn.data(), int(sIn.size())), int(sIn.size()));
    }
    const std::string sZ = contentsOf(mem.get());
    std::string sOut(sIn.size(), '\0');
    uLongf nOut = sOut.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&sOut[0]), &nOut, U(sZ), sZ.size()), Z_OK);
    EXPECT_TRUE(sOut == sIn);
}

TEST(StreamExports, ZlibOutputInflatesThroughTheStream)
{
    const std::string sIn = sampleText(1 << 20);
    // compressBound gives the worst case, so compress2 cannot run out of room; the string is
    // trimmed to the real length afterwards.
    std::string sZ(compressBound(sIn.size()), '\0');
    uLongf nZ = sZ.size();
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(&sZ[0]), &nZ, U(sIn), sIn.size(), 9), Z_OK);
    sZ.resize(nZ);
    // Ranges from single bytes to the whole input in one write, so the inflater has to resume at
    // any point of the compressed data.
    for (int nChunk : {1, 17, 4096, int(nZ)}) {
        SCOPED_TRACE(nChunk);
        Stream mem(QSF(create_stream_memory_buffer)(nullptr, 0));
        // The single-byte run also uses a 100-byte output buffer, so small input and small output
        // meet in one case.
        Stream inf(QSF(create_ostream_zlib_inflate)(mem.get(), nChunk == 1 ? 100 : 0));
        ASSERT_NE(inf, nullptr);
        for (size_t i = 0; i < sZ.size(); i += size_t(nChunk)) {
            const int n = int(std::min(size_t(nChunk), sZ.size() - i));
            ASSERT_EQ(QSF(stream_write)(inf.get(), sZ.data() + i, n), n);
        }
        EXPECT_TRUE(QSF(stream_flush)(inf.get(), 0));
        EXPECT_TRUE(contentsOf(mem.get()) == sIn);
    }
}

TEST(StreamExports, DeflateIntoInflateRestores)
{
    const std::string sIn = sampleText(500000);
    // Data runs from def through inf into mem. The declarations go from the far end back, so
    // destruction starts with the compressor while its targets still exist.
    Stream mem(QSF(create_stream_memory_buffer)(nullptr, 0));
    Stream inf(QSF(create_ostream_zlib_inflate)(mem.get(), 0));
    Stream def(QSF(create_ostream_zlib_deflate)(inf.get(), 6, 0));
    ASSERT_EQ(QSF(stream_write)(def.get(), sIn.data(), int(sIn.size())), int(sIn.size()));
    EXPECT_TRUE(QSF(stream_flush)(def.get(), 0)); // passes the flush on to the inflater
    EXPECT_TRUE(contentsOf(mem.get()) == sIn);
}

TEST(StreamExports, TruncatedZlibStreamFailsAtFlush)
{
    const std::string sIn = sampleText(200000);
    std::string sZ(compressBound(sIn.size()), '\0');
    uLongf nZ = sZ.size();
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(&sZ[0]), &nZ, U(sIn), sIn.size(), 6), Z_OK);
    // A zlib stream ends with a 4-byte checksum, so removing 9 bytes also cuts into the compressed
    // data before it.
    sZ.resize(nZ - 9);
    Stream mem(QSF(create_stream_memory_buffer)(nullptr, 0));
    Stream inf(QSF(create_ostream_zlib_inflate)(mem.get(), 0));
    for (size_t i = 0; i < sZ.size(); i += 1000) {
        const int n = int(std::min<size_t>(1000, sZ.size() - i));
        // The writes succeed, because a missing end cannot be told from data still to come. The
        // flush with mode 0 declares the input finished and has to report the loss.
        EXPECT_EQ(QSF(stream_write)(inf.get(), sZ.data() + i, n), n) << i;
    }
    EXPECT_FALSE(QSF(stream_flush)(inf.get(), 0));
}

TEST(StreamExports, InflateSurplusAfterTheEndFailsTheNextWrite)
{
    std::string sZ(64, '\0');
    uLongf nZ = sZ.size();
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(&sZ[0]), &nZ, U(std::string("abc")), 3, 6), Z_OK);
    sZ.resize(nZ);
    sZ += "surplus";
    Stream mem(QSF(create_stream_memory_buffer)(nullptr, 0));
    Stream inf(QSF(create_ostream_zlib_inflate)(mem.get(), 0));
    // The write that contains the end of the zlib data reports its full length, surplus included.
    // The ended state shows at the next write, yet the flush succeeds because the compressed data
    // itself was complete.
    EXPECT_EQ(QSF(stream_write)(inf.get(), sZ.data(), int(sZ.size())), int(sZ.size()));
    EXPECT_EQ(QSF(stream_write)(inf.get(), "x", 1), -1);
    EXPECT_TRUE(QSF(stream_flush)(inf.get(), 0));
    EXPECT_EQ(contentsOf(mem.get()), "abc");
}

TEST(StreamExports, InflateDataErrorIsReportedByFlush)
{
    const std::string sBad = "\x78\x9c\xff\xff\xff\xff garbage";
    Stream mem(QSF(create_stream_memory_buffer)(nullptr, 0));
    Stream inf(QSF(create_ostream_zlib_inflate)(mem.get(), 0));
    EXPECT_EQ(QSF(stream_write)(inf.get(), sBad.data(), 2), 2);
    const int r = QSF(stream_write)(inf.get(), sBad.data() + 2, int(sBad.size() - 2));
    // The error may surface in this write or later, so both results are accepted. What is required
    // is that the flush returns false.
    EXPECT_TRUE(r == -1 || r == int(sBad.size() - 2));
    EXPECT_FALSE(QSF(stream_flush)(inf.get(), 0));
}

TEST(StreamExports, ShortTargetFailsTheCompressorAndItsFlush)
{
    const std::string sIn = sampleText(400000);
    Device dst;
    dst.nAcceptLimit = 100;
    Stream t = customOver(dst, false, true);
    Stream def(QSF(create_ostream_zlib_deflate)(t.get(), 0, 1024)); // level 0: output at once
    int r = 0;
    // The loop goes on until a write fails, and r keeps that result. The target takes at most 100
    // bytes at a time, so an output chunk larger than that counts as an error.
    for (size_t i = 0; i < sIn.size() && r >= 0; i += 4096)
        r = QSF(stream_write)(def.get(), sIn.data() + i, 4096);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(QSF(stream_write)(def.get(), sIn.data(), 10), -1); // stays failed
    EXPECT_FALSE(QSF(stream_flush)(def.get(), 0));

    Device dst2;
    dst2.nAcceptLimit = 100;
    Stream t2 = customOver(dst2, false, true);
    Stream inf(QSF(create_ostream_zlib_inflate)(t2.get(), 0));
    std::string sZ(compressBound(sIn.size()), '\0');
    uLongf nZ = sZ.size();
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(&sZ[0]), &nZ, U(sIn), sIn.size(), 6), Z_OK);
    // The inflater has to notice the short target within this one write, since its 400000 output
    // bytes far exceed the 100 accepted. The flush must then fail as well.
    EXPECT_EQ(QSF(stream_write)(inf.get(), sZ.data(), int(nZ)), -1);
    EXPECT_FALSE(QSF(stream_flush)(inf.get(), 0));
}

TEST(StreamExports, InvalidLevelFailsTheFirstWrite)
{
    Stream mem(QSF(create_stream_memory_buffer)(nullptr, 0));
    Stream def(QSF(create_ostream_zlib_deflate)(mem.get(), 42, 0));
    // zlib accepts levels -1 to 9, yet 42 still gives a handle. The bad level is reported by the
    // first write and by the flush, so a non-null stream does not prove the level valid.
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(QSF(stream_write)(def.get(), "abc", 3), -1);
    EXPECT_FALSE(QSF(stream_flush)(def.get(), 0));
}

TEST(StreamExports, AesFiltersAreAbsent)
{
    Stream mem(QSF(create_stream_memory_buffer)(nullptr, 0));
    // The exports exist and resolve, but they return null even for a valid target and key, so
    // callers must check the result before using it.
    EXPECT_EQ(QSF(create_ostream_aes_encrypt)(mem.get(), "key", 3), nullptr);
    EXPECT_EQ(QSF(create_ostream_aes_decrypt)(mem.get(), "key", 3), nullptr);
    EXPECT_EQ(QSF(create_ostream_aes_encrypt)(nullptr, nullptr, 0), nullptr);
}
