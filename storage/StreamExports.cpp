// C exports of the streams, filters, digests and SHA functions. Each body runs inside
// apiGuard, so any exception becomes the export's failure value.
#include "storage/qsf5.h"

#include "storage/CApiGuard_p.h"
#include "storage/DigestStreams.h"
#include "storage/FilterStreams.h"
#include "storage/Sha.h"
#include "storage/Stream.h"

#include <cstddef>
#include <memory>

using namespace kestrow_qsf5;

// The exported context layouts are the ones the implementation works on.
static_assert(sizeof(sha1_ctx) == sizeof(_TSha1Ctx) && sizeof(sha1_ctx) == 92, "sha1_ctx");
// Callers provide the context memory and the exports only cast the pointer, so both declarations
// must agree byte for byte. The literal size also catches a change made to both sides at once,
// which would break programs already built against the old layout.
static_assert(sizeof(sha256_ctx) == sizeof(_TSha256Ctx) && sizeof(sha256_ctx) == 104, "sha256_ctx");
static_assert(sizeof(sha512_ctx) == sizeof(_TSha512Ctx) && sizeof(sha512_ctx) == 208, "sha512_ctx");
static_assert(sizeof(sha2_ctx) == sizeof(_TSha2Ctx) && sizeof(sha2_ctx) == 216, "sha2_ctx");
// Equal sizes would not reveal members that had changed places, so one offset in each context is
// compared as well.
static_assert(offsetof(sha1_ctx, wbuf) == offsetof(_TSha1Ctx, wbuf), "sha1_ctx");
static_assert(offsetof(sha256_ctx, wbuf) == offsetof(_TSha256Ctx, wbuf), "sha256_ctx");
static_assert(offsetof(sha512_ctx, wbuf) == offsetof(_TSha512Ctx, wbuf), "sha512_ctx");
static_assert(offsetof(sha2_ctx, sha2_len) == offsetof(_TSha2Ctx, sha2_len), "sha2_ctx");

namespace {

// The handle is the _CStream pointer itself under another type, so it is valid only from its
// create call until destroy_stream.
_CStream* S(qsf5_stream* p)
{
    return reinterpret_cast<_CStream*>(p);
}

// The parameter type matters: a derived pointer is converted to _CStream* at the call, before the
// cast, so S gets back exactly the pointer it expects.
qsf5_stream* H(_CStream* p)
{
    return reinterpret_cast<qsf5_stream*>(p);
}

// Ownership passes to the C caller, who ends it with destroy_stream.
template <typename T> qsf5_stream* release(std::unique_ptr<T> p)
{
    return H(p.release());
}

} // namespace

extern "C" {

qsf5_stream* create_stream_local_file_path(const char* path, bool read_only)
{
    // The return type is spelled out because the body returns both nullptr and a stream pointer,
    // and a lambda cannot deduce one type from the two.
    return apiGuard<qsf5_stream*>(nullptr, [&]() -> qsf5_stream* {
        if (!path || !*path)
            return nullptr;
        // The unique_ptr holds the stream until the open has succeeded, so a failed open deletes
        // it on return.
        std::unique_ptr<_CFileStream> p;
        int iMode = _CFileStream::openIgnoredBits;
        if (read_only) {
            p.reset(new _CReadFileStream);
            iMode |= _CFileStream::openRead;
        } else {
            p.reset(new _CWriteFileStream);
            // open tests openWrite before openRead, so the pair selects "r+b": a missing file
            // makes the call fail and is not created.
            iMode |= _CFileStream::openRead | _CFileStream::openWrite;
        }
        if (!p->open(path, iMode))
            return nullptr;
        return release(std::move(p));
    });
}

qsf5_stream* create_stream_local_file_handle(FILE* file, const char* name)
{
    return apiGuard<qsf5_stream*>(nullptr, [&]() -> qsf5_stream* {
        // On a null return the handle has not been taken over and the caller must still close it.
        // After success only the stream may close it.
        if (!file || !name)
            return nullptr;
        return H(new _CFileStream(file, name));
    });
}

qsf5_stream* create_stream_memory_buffer(const void* data, long long size)
{
    // Null data is not refused: it gives a C caller an empty stream that can be written and grows.
    // A non-null pointer with a size of 0 or more gives a read-only view instead.
    return apiGuard<qsf5_stream*>(nullptr, [&] { return H(new _CMemFile(data, size)); });
}

qsf5_stream* create_stream_custom(qsf5_read_cb read, qsf5_write_cb write, qsf5_flush_cb flush,
                                  qsf5_seek_cb seek, qsf5_get_size_cb get_size, qsf5_set_size_cb set_size,
                                  qsf5_get_position_cb get_position, void* user)
{
    return apiGuard<qsf5_stream*>(nullptr, [&]() -> qsf5_stream* {
        // One data direction is enough, and the other callbacks may be null. The user pointer is
        // handed to them as it is, so what it points to must last as long as they need it.
        if (!read && !write)
            return nullptr;
        return H(new _CCustomStream(read, write, flush, seek, get_size, set_size, get_position, user));
    });
}

bool destroy_stream(qsf5_stream* stream)
{
    return apiGuard(false, [&] {
        if (!stream)
            return false;
        // The virtual destructor lets the concrete stream clean up, such as closing its file or
        // freeing its owned buffer.
        delete S(stream);
        return true;
    });
}

long long copy_stream(qsf5_stream* source, qsf5_stream* target, long long count, int buffer_size,
                      int flush_mode)
{
    return apiGuard(-1LL, [&]() -> long long {
        if (!source || !target)
            return -1;
        // Both streams are used from their current positions; nothing is rewound first.
        return _CStream::copy(*S(source), *S(target), count, buffer_size, flush_mode);
    });
}

int stream_read(qsf5_stream* stream, void* buffer, int count)
{
    // A null handle gives the same value as an exception, so a C caller has one failure result to
    // test for.
    return apiGuard(-1, [&] { return stream ? S(stream)->read(buffer, count) : -1; });
}

int stream_write(qsf5_stream* stream, const void* data, int count)
{
    return apiGuard(-1, [&] { return stream ? S(stream)->write(data, count) : -1; });
}

long long stream_get_position(qsf5_stream* stream)
{
    return apiGuard(-1LL, [&] { return stream ? S(stream)->getPosition() : -1LL; });
}

bool stream_set_position(qsf5_stream* stream, long long position)
{
    // The base class turns this into a seek from the beginning, so the stream's own range rules
    // apply: a read-only memory view refuses its end, while an owned buffer grows.
    return apiGuard(false, [&] { return stream ? S(stream)->setPosition(position) : false; });
}

long long stream_get_size(qsf5_stream* stream)
{
    return apiGuard(-1LL, [&] { return stream ? S(stream)->getSize() : -1LL; });
}

bool stream_set_size(qsf5_stream* stream, long long size)
{
    return apiGuard(false, [&] { return stream ? S(stream)->setSize(size) : false; });
}

bool stream_flush(qsf5_stream* stream, int mode)
{
    return apiGuard(false, [&] { return stream ? S(stream)->flush(mode) : false; });
}

const char* stream_get_name(qsf5_stream* stream)
{
    // The text must not be freed by the caller. A file stream's name lives inside the stream, so
    // it has to be copied if it is needed after destroy_stream.
    return apiGuard<const char*>(nullptr,
                                 [&]() -> const char* { return stream ? S(stream)->getName() : nullptr; });
}

qsf5_stream* create_ostream_zlib_deflate(qsf5_stream* target, int level, int buffer_size)
{
    return apiGuard<qsf5_stream*>(nullptr, [&]() -> qsf5_stream* {
        if (!target)
            return nullptr;
        // The filter does not own target: the caller destroys the filter first and target
        // afterwards.
        return H(new _CDeflateWriteStream(S(target), level, unsigned(buffer_size)));
    });
}

qsf5_stream* create_ostream_zlib_inflate(qsf5_stream* target, int buffer_size)
{
    return apiGuard<qsf5_stream*>(nullptr, [&]() -> qsf5_stream* {
        if (!target)
            return nullptr;
        return H(new _CInflateWriteStream(S(target), unsigned(buffer_size)));
    });
}

qsf5_stream* create_ostream_aes_encrypt(qsf5_stream*, const void*, int)
{
    return nullptr;
}

qsf5_stream* create_ostream_aes_decrypt(qsf5_stream*, const void*, int)
{
    return nullptr;
}

qsf5_stream* create_stream_digest_adler32(int initial)
{
    // The cast keeps the bit pattern, so an initial value of -1 is passed on as 4294967295.
    return apiGuard<qsf5_stream*>(
        nullptr, [&] { return H(new _CDigestAdler32Stream(static_cast<uint32_t>(initial))); });
}

qsf5_stream* create_stream_digest_sha2(int size)
{
    return apiGuard<qsf5_stream*>(nullptr, [&] { return H(new _CDigestSha2Stream(size)); });
}

qsf5_stream* create_stream_digest_sha1(void)
{
    return apiGuard<qsf5_stream*>(nullptr, [&] { return H(new _CDigestSha1Stream); });
}

// SHA functions work on caller memory only; they cannot throw.

void sha1_begin(sha1_ctx* ctx)
{
    // The using directive makes the namespace's functions visible beside these exports, so the
    // qualifier is what keeps a call from matching the export itself.
    kestrow_qsf5::sha1_begin(reinterpret_cast<_TSha1Ctx*>(ctx));
}
void sha1_hash(const unsigned char* data, unsigned long len, sha1_ctx* ctx)
{
    kestrow_qsf5::sha1_hash(data, len, reinterpret_cast<_TSha1Ctx*>(ctx));
}
void sha1_end(unsigned char hval[], sha1_ctx* ctx)
{
    // hval needs room for the 20 bytes of a SHA-1 digest; no length is passed that could be
    // checked.
    kestrow_qsf5::sha1_end(hval, reinterpret_cast<_TSha1Ctx*>(ctx));
}
void sha1(unsigned char hval[], const unsigned char* data, unsigned long len)
{
    kestrow_qsf5::sha1(hval, data, len);
}
void sha1_compile(sha1_ctx* ctx)
{
    kestrow_qsf5::sha1_compile(reinterpret_cast<_TSha1Ctx*>(ctx));
}

void sha224_begin(sha256_ctx* ctx)
{
    // SHA-224 works on the SHA-256 context: start here, feed the data through sha256_hash and
    // finish with sha224_end.
    kestrow_qsf5::sha224_begin(reinterpret_cast<_TSha256Ctx*>(ctx));
}
void sha224_end(unsigned char hval[], sha256_ctx* ctx)
{
    // The digest takes 28 bytes. Finishing with sha256_end instead would write 32 bytes and not a
    // SHA-224 result.
    kestrow_qsf5::sha224_end(hval, reinterpret_cast<_TSha256Ctx*>(ctx));
}
void sha224(unsigned char hval[], const unsigned char* data, unsigned long len)
{
    kestrow_qsf5::sha224(hval, data, len);
}
void sha256_begin(sha256_ctx* ctx)
{
    kestrow_qsf5::sha256_begin(reinterpret_cast<_TSha256Ctx*>(ctx));
}
void sha256_hash(const unsigned char* data, unsigned long len, sha256_ctx* ctx)
{
    kestrow_qsf5::sha256_hash(data, len, reinterpret_cast<_TSha256Ctx*>(ctx));
}
void sha256_end(unsigned char hval[], sha256_ctx* ctx)
{
    kestrow_qsf5::sha256_end(hval, reinterpret_cast<_TSha256Ctx*>(ctx));
}
void sha256(unsigned char hval[], const unsigned char* data, unsigned long len)
{
    kestrow_qsf5::sha256(hval, data, len);
}
void sha256_compile(sha256_ctx* ctx)
{
    kestrow_qsf5::sha256_compile(reinterpret_cast<_TSha256Ctx*>(ctx));
}

void sha384_begin(sha512_ctx* ctx)
{
    // SHA-384 shares the SHA-512 context in the same way: data goes through sha512_hash, and
    // sha384_end writes 48 bytes.
    kestrow_qsf5::sha384_begin(reinterpret_cast<_TSha512Ctx*>(ctx));
}
void sha384_end(unsigned char hval[], sha512_ctx* ctx)
{
    kestrow_qsf5::sha384_end(hval, reinterpret_cast<_TSha512Ctx*>(ctx));
}
void sha384(unsigned char hval[], const unsigned char* data, unsigned long len)
{
    kestrow_qsf5::sha384(hval, data, len);
}
void sha512_begin(sha512_ctx* ctx)
{
    kestrow_qsf5::sha512_begin(reinterpret_cast<_TSha512Ctx*>(ctx));
}
void sha512_hash(const unsigned char* data, unsigned long len, sha512_ctx* ctx)
{
    kestrow_qsf5::sha512_hash(data, len, reinterpret_cast<_TSha512Ctx*>(ctx));
}
void sha512_end(unsigned char hval[], sha512_ctx* ctx)
{
    kestrow_qsf5::sha512_end(hval, reinterpret_cast<_TSha512Ctx*>(ctx));
}
void sha512(unsigned char hval[], const unsigned char* data, unsigned long len)
{
    kestrow_qsf5::sha512(hval, data, len);
}
void sha512_compile(sha512_ctx* ctx)
{
    kestrow_qsf5::sha512_compile(reinterpret_cast<_TSha512Ctx*>(ctx));
}

int sha2_begin(unsigned long size, sha2_ctx* ctx)
{
    // The digest size is chosen at run time, so the result should be checked before hashing:
    // sha2_hash and sha2_end return nothing that could report a refused size.
    return kestrow_qsf5::sha2_begin(size, reinterpret_cast<_TSha2Ctx*>(ctx));
}
void sha2_hash(const unsigned char* data, unsigned long len, sha2_ctx* ctx)
{
    kestrow_qsf5::sha2_hash(data, len, reinterpret_cast<_TSha2Ctx*>(ctx));
}
void sha2_end(unsigned char hval[], sha2_ctx* ctx)
{
    kestrow_qsf5::sha2_end(hval, reinterpret_cast<_TSha2Ctx*>(ctx));
}
int sha2(unsigned char hval[], unsigned long size, const unsigned char* data, unsigned long len)
{
    return kestrow_qsf5::sha2(hval, size, data, len);
}

} // extern "C"
