// SHA-1 and SHA-2 (FIPS 180-2) over caller-allocated contexts. The context layouts are
// part of the library's C interface (storage/qsf5.h declares the same layouts).
// Digests are written big-endian, as the standard gives them.
#pragma once

#include <cstdint>

namespace kestrow_qsf5 {

// Byte count (low, high), hash words, then the current 64-byte block as raw bytes.
struct _TSha1Ctx
{
    uint32_t count[2];
    uint32_t hash[5];
    uint32_t wbuf[16];
};

// Shared by SHA-224 and SHA-256.
struct _TSha256Ctx
{
    uint32_t count[2];
    uint32_t hash[8];
    uint32_t wbuf[16];
};

// Shared by SHA-384 and SHA-512; the current 128-byte block as raw bytes.
struct _TSha512Ctx
{
    uint64_t count[2];
    uint64_t hash[8];
    uint64_t wbuf[16];
};

// Any SHA-2 variant, selected by the digest size in bytes.
struct _TSha2Ctx
{
    union {
        _TSha256Ctx ctx256;
        _TSha512Ctx ctx512;
    } uu[1];
    uint32_t sha2_len;
};

static_assert(sizeof(_TSha1Ctx) == 92, "SHA-1 context layout");
static_assert(sizeof(_TSha256Ctx) == 104, "SHA-256 context layout");
static_assert(sizeof(_TSha512Ctx) == 208, "SHA-512 context layout");
static_assert(sizeof(_TSha2Ctx) == 216, "SHA-2 context layout");

void sha1_begin(_TSha1Ctx* ctx);
void sha1_hash(const unsigned char* data, unsigned long len, _TSha1Ctx* ctx);
void sha1_end(unsigned char* hval, _TSha1Ctx* ctx);
void sha1(unsigned char* hval, const unsigned char* data, unsigned long len);
// Processes the 64-byte block held in wbuf.
void sha1_compile(_TSha1Ctx* ctx);

void sha224_begin(_TSha256Ctx* ctx);
void sha224_end(unsigned char* hval, _TSha256Ctx* ctx);
void sha224(unsigned char* hval, const unsigned char* data, unsigned long len);
void sha256_begin(_TSha256Ctx* ctx);
void sha256_hash(const unsigned char* data, unsigned long len, _TSha256Ctx* ctx);
void sha256_end(unsigned char* hval, _TSha256Ctx* ctx);
void sha256(unsigned char* hval, const unsigned char* data, unsigned long len);
void sha256_compile(_TSha256Ctx* ctx);

void sha384_begin(_TSha512Ctx* ctx);
void sha384_end(unsigned char* hval, _TSha512Ctx* ctx);
void sha384(unsigned char* hval, const unsigned char* data, unsigned long len);
void sha512_begin(_TSha512Ctx* ctx);
void sha512_hash(const unsigned char* data, unsigned long len, _TSha512Ctx* ctx);
void sha512_end(unsigned char* hval, _TSha512Ctx* ctx);
void sha512(unsigned char* hval, const unsigned char* data, unsigned long len);
void sha512_compile(_TSha512Ctx* ctx);

// Size in bytes or bits (28/224, 32/256, 48/384, 64/512); 0 on success, 1 otherwise.
int sha2_begin(unsigned long size, _TSha2Ctx* ctx);
void sha2_hash(const unsigned char* data, unsigned long len, _TSha2Ctx* ctx);
void sha2_end(unsigned char* hval, _TSha2Ctx* ctx);
int sha2(unsigned char* hval, unsigned long size, const unsigned char* data, unsigned long len);

} // namespace kestrow_qsf5
