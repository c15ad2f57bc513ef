// SHA-1, SHA-224/256 and SHA-384/512 (FIPS 180-2). The context keeps the byte count, the
// hash words and the block being filled as raw bytes; compile reads it big-endian.
#include "storage/Sha.h"

#include <cstddef>
#include <cstring>

namespace kestrow_qsf5 {

namespace {

// Computes SHA-1 and SHA-2 digests over data given in one call or in pieces. A begin function sets
// the count and hash words, hash calls feed bytes through fillBlocks, which compiles each filled
// block into the hash words, and an end function pads, compiles the last block and writes the
// words big-endian. The byte count in the context doubles as the write position in the block, so
// nothing else records how full it is. Begin must come before the first hash call, and again after
// end, because padding changes the state. The sha2_ functions pick a variant at run time and
// forward to it.
inline uint32_t rotl32(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}
// The rotates need n from 1 to one less than the word width: at 0 the other shift would equal the
// full width, which is undefined in C++. The fixed amounts used here all lie in that range.
inline uint32_t rotr32(uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}
inline uint64_t rotr64(uint64_t x, int n)
{
    return (x >> n) | (x << (64 - n));
}

inline uint32_t loadBE32(const unsigned char* p)
{
    // The casts come before the shifts because a plain byte promotes to int, and a top byte of
    // 0x80 or more shifted by 24 would not fit a signed int. Assembling from bytes also gives the
    // same value on any host byte order and alignment.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

inline uint64_t loadBE64(const unsigned char* p)
{
    return (uint64_t(loadBE32(p)) << 32) | loadBE32(p + 4);
}

inline void storeBE32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

inline void storeBE64(unsigned char* p, uint64_t v)
{
    // High half first: the value 24 becomes seven zero bytes and then 0x18.
    storeBE32(p, uint32_t(v >> 32));
    storeBE32(p + 4, uint32_t(v));
}

// Entry i is added in round i, so the order is part of the algorithm; a changed entry alters every
// SHA-224 and SHA-256 digest.
const uint32_t k256[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// One constant for each of the 80 rounds. The upper halves of the first 64 equal the entries of
// k256.
const uint64_t k512[80] = {
    0x428a2f98d728ae22ull, 0x7137449123ef65cdull, 0xb5c0fbcfec4d3b2full, 0xe9b5dba58189dbbcull,
    0x3956c25bf348b538ull, 0x59f111f1b605d019ull, 0x923f82a4af194f9bull, 0xab1c5ed5da6d8118ull,
    0xd807aa98a3030242ull, 0x12835b0145706fbeull, 0x243185be4ee4b28cull, 0x550c7dc3d5ffb4e2ull,
    0x72be5d74f27b896full, 0x80deb1fe3b1696b1ull, 0x9bdc06a725c71235ull, 0xc19bf174cf692694ull,
    0xe49b69c19ef14ad2ull, 0xefbe4786384f25e3ull, 0x0fc19dc68b8cd5b5ull, 0x240ca1cc77ac9c65ull,
    0x2de92c6f592b0275ull, 0x4a7484aa6ea6e483ull, 0x5cb0a9dcbd41fbd4ull, 0x76f988da831153b5ull,
    0x983e5152ee66dfabull, 0xa831c66d2db43210ull, 0xb00327c898fb213full, 0xbf597fc7beef0ee4ull,
    0xc6e00bf33da88fc2ull, 0xd5a79147930aa725ull, 0x06ca6351e003826full, 0x142929670a0e6e70ull,
    0x27b70a8546d22ffcull, 0x2e1b21385c26c926ull, 0x4d2c6dfc5ac42aedull, 0x53380d139d95b3dfull,
    0x650a73548baf63deull, 0x766a0abb3c77b2a8ull, 0x81c2c92e47edaee6ull, 0x92722c851482353bull,
    0xa2bfe8a14cf10364ull, 0xa81a664bbc423001ull, 0xc24b8b70d0f89791ull, 0xc76c51a30654be30ull,
    0xd192e819d6ef5218ull, 0xd69906245565a910ull, 0xf40e35855771202aull, 0x106aa07032bbd1b8ull,
    0x19a4c116b8d2d0c8ull, 0x1e376c085141ab53ull, 0x2748774cdf8eeb99ull, 0x34b0bcb5e19b48a8ull,
    0x391c0cb3c5c95a63ull, 0x4ed8aa4ae3418acbull, 0x5b9cca4f7763e373ull, 0x682e6ff3d6b2b8a3ull,
    0x748f82ee5defb2fcull, 0x78a5636f43172f60ull, 0x84c87814a1f0ab72ull, 0x8cc702081a6439ecull,
    0x90befffa23631e28ull, 0xa4506cebde82bde9ull, 0xbef9a3f7b2c67915ull, 0xc67178f2e372532bull,
    0xca273eceea26619cull, 0xd186b8c721c0c207ull, 0xeada7dd6cde0eb1eull, 0xf57d4f7fee6ed178ull,
    0x06f067aa72176fbaull, 0x0a637dc5a2c898a6ull, 0x113f9804bef90daeull, 0x1b710b35131c471bull,
    0x28db77f523047d84ull, 0x32caab7b40c72493ull, 0x3c9ebe0a15c9bebcull, 0x431d67c49c100d4cull,
    0x4cc5d4becb3e42b6ull, 0x597f299cfc657e2aull, 0x5fcb6fab3ad6faecull, 0x6c44198c4a475817ull,
};

// Adds len bytes to a 64-bit count held as two 32-bit halves; returns the old low part.
uint32_t addCount32(uint32_t count[2], unsigned long len)
{
    // Joining the halves lets the carry pass from count[0] to count[1]: with count {0xfffffff0, 0}
    // and len 0x20 the new count is {0x10, 1}, and 0xfffffff0 is returned. The caller takes the
    // block position from that old value, here 48, since the new one would point behind data not
    // yet copied.
    const uint64_t nOld = (uint64_t(count[1]) << 32) | count[0];
    const uint64_t nNew = nOld + len;
    count[0] = uint32_t(nNew);
    count[1] = uint32_t(nNew >> 32);
    return uint32_t(nOld);
}

// Copies data into the block buffer from byte pos on, compiling each block that fills up.
template <unsigned nBlock, typename Ctx, void (*Compile)(Ctx*)>
void fillBlocks(const unsigned char* data, unsigned long len, unsigned pos, Ctx* ctx)
{
    // The words of wbuf are filled as plain bytes in message order; no byte swap happens here
    // because the compile functions load them big-endian.
    unsigned char* buf = reinterpret_cast<unsigned char*>(ctx->wbuf);
    while (len > 0) {
        // Needs pos below nBlock on entry, or the unsigned subtraction gives zero or wraps;
        // callers ensure it by masking the count. With nBlock 64, pos 60 and len 10, the first
        // pass copies 4 bytes and compiles, and the second leaves 6 bytes in the buffer. A len of
        // 0 copies nothing.
        const unsigned long n = len < nBlock - pos ? len : nBlock - pos;
        std::memcpy(buf + pos, data, n);
        pos += unsigned(n);
        data += n;
        len -= n;
        // Compiling as soon as a block is full means the buffer never stays full between calls, so
        // padding has room for its marker byte. The final pos is not stored: the next call derives
        // it from the count, as 70 & 63 = 6 in the example above.
        if (pos == nBlock) {
            Compile(ctx);
            pos = 0;
        }
    }
}

// Fills 64-byte blocks of a 32-bit-word context, compiling each full one.
template <typename Ctx, void (*Compile)(Ctx*)>
void hash64(const unsigned char* data, unsigned long len, Ctx* ctx)
{
    fillBlocks<64, Ctx, Compile>(data, len, addCount32(ctx->count, len) & 63, ctx);
}

// Appends the 0x80 end marker at pos and zeros up to the length field (the last nBlock/8
// bytes of the block), compiling an extra block when the field does not fit behind it.
template <unsigned nBlock, typename Ctx, void (*Compile)(Ctx*)>
unsigned char* padToLength(Ctx* ctx, unsigned pos)
{
    // 56 for a 64-byte block and 112 for a 128-byte block, leaving 8 or 16 bytes for the length.
    constexpr unsigned nField = nBlock - nBlock / 8;
    unsigned char* buf = reinterpret_cast<unsigned char*>(ctx->wbuf);
    buf[pos++] = 0x80;
    // The test runs after the marker is written. With 55 bytes held, pos becomes 56 and the field
    // still fits; with 56 held, pos becomes 57, so the rest is zeroed and compiled and the length
    // goes into a fresh block of zeros.
    if (pos > nField) {
        std::memset(buf + pos, 0, nBlock - pos);
        Compile(ctx);
        pos = 0;
    }
    std::memset(buf + pos, 0, nField - pos);
    // The caller must write the whole length field and compile once more; this block has not been
    // processed yet.
    return buf + nField;
}

// Pads a 64-byte-block context and appends the bit length, big-endian.
template <typename Ctx, void (*Compile)(Ctx*)> void pad64(Ctx* ctx)
{
    unsigned char* pField = padToLength<64, Ctx, Compile>(ctx, ctx->count[0] & 63);
    // The count is in bytes and the field in bits, hence the shift by 3: a message of 3 bytes
    // stores 24. Marker and zeros were never added to the count, so it still tells the message
    // length alone. Bits shifted out at the top are lost, which makes the length modulo 2^64.
    storeBE64(pField, ((uint64_t(ctx->count[1]) << 32) | ctx->count[0]) << 3);
    Compile(ctx);
}

// The two SHA-2 families share one compression; they differ in word size, round count,
// round constants and the rotation and shift amounts of the four mixing functions.
template <typename W, W (*Rotr)(W, int), int a, int b, int c> inline W sigmaShift(W x)
{
    // The last term is a plain shift, not a rotate, so bits drop out; this form serves the message
    // schedule, while sigmaRot serves the rounds.
    return Rotr(x, a) ^ Rotr(x, b) ^ (x >> c);
}
template <typename W, W (*Rotr)(W, int), int a, int b, int c> inline W sigmaRot(W x)
{
    return Rotr(x, a) ^ Rotr(x, b) ^ Rotr(x, c);
}

// Supplies sha2Compile with all that is particular to the 32-bit family: s0 and s1 expand the
// message schedule, S0 and S1 mix the working words in each round. nRounds must match the length
// of the table k points to.
struct Sha256Shape
{
    using Word = uint32_t;
    static constexpr int nRounds = 64;
    static constexpr const Word* k = k256;
    static Word load(const unsigned char* p) { return loadBE32(p); }
    static Word s0(Word x) { return sigmaShift<Word, rotr32, 7, 18, 3>(x); }
    static Word s1(Word x) { return sigmaShift<Word, rotr32, 17, 19, 10>(x); }
    static Word S0(Word x) { return sigmaRot<Word, rotr32, 2, 13, 22>(x); }
    static Word S1(Word x) { return sigmaRot<Word, rotr32, 6, 11, 25>(x); }
};

// The 64-bit counterpart of Sha256Shape, with the same member names so that sha2Compile can use
// either.
struct Sha512Shape
{
    using Word = uint64_t;
    static constexpr int nRounds = 80;
    static constexpr const Word* k = k512;
    static Word load(const unsigned char* p) { return loadBE64(p); }
    static Word s0(Word x) { return sigmaShift<Word, rotr64, 1, 8, 7>(x); }
    static Word s1(Word x) { return sigmaShift<Word, rotr64, 19, 61, 6>(x); }
    static Word S0(Word x) { return sigmaRot<Word, rotr64, 28, 34, 39>(x); }
    static Word S1(Word x) { return sigmaRot<Word, rotr64, 14, 18, 41>(x); }
};

// Processes the block held (as raw bytes) in wbuf into the eight hash words.
template <typename Shape> void sha2Compile(typename Shape::Word hash[8], const typename Shape::Word wbuf[16])
{
    using Word = typename Shape::Word;
    const unsigned char* buf = reinterpret_cast<const unsigned char*>(wbuf);
    // The schedule holds one word per round: the first 16 come from the block, and each later one
    // is built from four earlier ones, w[16] for example from w[0], w[1], w[9] and w[14]. Sums
    // wrap modulo the word size, as the algorithm requires, which unsigned words guarantee.
    Word w[Shape::nRounds];
    for (int i = 0; i < 16; ++i)
        w[i] = Shape::load(buf + sizeof(Word) * i);
    for (int i = 16; i < Shape::nRounds; ++i)
        w[i] = w[i - 16] + Shape::s0(w[i - 15]) + w[i - 7] + Shape::s1(w[i - 2]);
    // v[0] to v[7] are the working words usually called a to h. They are a copy because the old
    // hash words are needed again for the final addition.
    Word v[8];
    std::memcpy(v, hash, sizeof(v));
    for (int i = 0; i < Shape::nRounds; ++i) {
        // Each bit of v[4] chooses between the bit of v[5] (when 1) and that of v[6] (when 0); maj
        // below takes the value that at least two of its three words share.
        const Word ch = (v[4] & v[5]) ^ (~v[4] & v[6]);
        const Word t1 = v[7] + Shape::S1(v[4]) + ch + Shape::k[i] + w[i];
        const Word maj = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
        const Word t2 = Shape::S0(v[0]) + maj;
        // The words move down from the top, so each is read before it is overwritten. t1 and t2
        // are computed beforehand because they use the old values.
        v[7] = v[6];
        v[6] = v[5];
        v[5] = v[4];
        v[4] = v[3] + t1;
        v[3] = v[2];
        v[2] = v[1];
        v[1] = v[0];
        v[0] = t1 + t2;
    }
    // Adding to the previous hash words, not replacing them, chains this block to all those before
    // it.
    for (int i = 0; i < 8; ++i)
        hash[i] += v[i];
}

// Zero count and block, hash words from the variant's initial values.
template <typename Ctx, typename Word, size_t N> void initCtx(Ctx* ctx, const Word (&iv)[N])
{
    // Passing the array by reference keeps its size, so a table of the wrong length, such as eight
    // words for the five of SHA-1, fails to compile instead of misreading memory.
    static_assert(sizeof(iv) == sizeof(ctx->hash), "one initial value per hash word");
    ctx->count[0] = ctx->count[1] = 0;
    std::memcpy(ctx->hash, iv, sizeof(ctx->hash));
    std::memset(ctx->wbuf, 0, sizeof(ctx->wbuf));
}

// The one-call form of a variant: begin, hash everything, end.
template <typename Ctx, void (*Begin)(Ctx*), void (*Hash)(const unsigned char*, unsigned long, Ctx*),
          void (*End)(unsigned char*, Ctx*)>
void oneShot(unsigned char* hval, const unsigned char* data, unsigned long len)
{
    // The context lives on the stack, so separate calls share no state.
    Ctx ctx;
    Begin(&ctx);
    Hash(data, len, &ctx);
    End(hval, &ctx);
}

void sha256Out(unsigned char* hval, _TSha256Ctx* ctx, int nBytes)
{
    pad64<_TSha256Ctx, sha256_compile>(ctx);
    // The full 32 bytes are built locally and then cut to nBytes, so a SHA-224 caller needs room
    // for just 28. nBytes must not exceed 32.
    unsigned char full[32];
    for (int i = 0; i < 8; ++i)
        storeBE32(full + 4 * i, ctx->hash[i]);
    std::memcpy(hval, full, size_t(nBytes));
}

void sha512Out(unsigned char* hval, _TSha512Ctx* ctx, int nBytes)
{
    // The bit length takes 128 bits here: the byte count (two 64-bit halves) times 8.
    unsigned char* pField = padToLength<128, _TSha512Ctx, sha512_compile>(ctx, unsigned(ctx->count[0] & 127));
    // The upper word takes the three bits that the lower word loses when shifted left by 3: a
    // count of 2^61 bytes gives 1 here and 0 in the low word, which is 2^64 bits.
    storeBE64(pField, (ctx->count[1] << 3) | (ctx->count[0] >> 61));
    storeBE64(pField + 8, ctx->count[0] << 3);
    sha512_compile(ctx);
    unsigned char full[64];
    for (int i = 0; i < 8; ++i)
        storeBE64(full + 8 * i, ctx->hash[i]);
    std::memcpy(hval, full, size_t(nBytes));
}

// SHA-224 and SHA-256 run the same code and differ in these starting words and the output length,
// so a SHA-224 digest is not a shortened SHA-256 digest. The same holds for iv384 and iv512.
const uint32_t iv224[8] = {0xc1059ed8, 0x367cd507, 0x3070dd17, 0xf70e5939,
                           0xffc00b31, 0x68581511, 0x64f98fa7, 0xbefa4fa4};
const uint32_t iv256[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                           0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
const uint64_t iv384[8] = {0xcbbb9d5dc1059ed8ull, 0x629a292a367cd507ull, 0x9159015a3070dd17ull,
                           0x152fecd8f70e5939ull, 0x67332667ffc00b31ull, 0x8eb44a8768581511ull,
                           0xdb0c2e0d64f98fa7ull, 0x47b5481dbefa4fa4ull};
const uint64_t iv512[8] = {0x6a09e667f3bcc908ull, 0xbb67ae8584caa73bull, 0x3c6ef372fe94f82bull,
                           0xa54ff53a5f1d36f1ull, 0x510e527fade682d1ull, 0x9b05688c2b3e6c1full,
                           0x1f83d9abfb41bd6bull, 0x5be0cd19137e2179ull};

} // namespace

// --- SHA-1 ---

void sha1_compile(_TSha1Ctx* ctx)
{
    const unsigned char* buf = reinterpret_cast<const unsigned char*>(ctx->wbuf);
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = loadBE32(buf + 4 * i);
    // The rotation by 1 applies to the combined XOR of the four earlier words; w[16] uses w[13],
    // w[8], w[2] and w[0].
    for (int i = 16; i < 80; ++i)
        w[i] = rotl32(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = ctx->hash[0], b = ctx->hash[1], c = ctx->hash[2], d = ctx->hash[3], e = ctx->hash[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        // Four phases of 20 rounds, each with its own constant: b chooses between c and d, then
        // XOR, then the majority of the three, then XOR again.
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5a827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ed9eba1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8f1bbcdc;
        } else {
            f = b ^ c ^ d;
            k = 0xca62c1d6;
        }
        // t must be formed before the words shift along, since it reads the old a and e.
        const uint32_t t = rotl32(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotl32(b, 30);
        b = a;
        a = t;
    }
    ctx->hash[0] += a;
    ctx->hash[1] += b;
    ctx->hash[2] += c;
    ctx->hash[3] += d;
    ctx->hash[4] += e;
}

void sha1_begin(_TSha1Ctx* ctx)
{
    static const uint32_t iv[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
    initCtx(ctx, iv);
}

void sha1_hash(const unsigned char* data, unsigned long len, _TSha1Ctx* ctx)
{
    hash64<_TSha1Ctx, sha1_compile>(data, len, ctx);
}

void sha1_end(unsigned char* hval, _TSha1Ctx* ctx)
{
    // Padding compiles the last block, so the hash words are final only after this call. 20 bytes
    // are then written to hval.
    pad64<_TSha1Ctx, sha1_compile>(ctx);
    for (int i = 0; i < 5; ++i)
        storeBE32(hval + 4 * i, ctx->hash[i]);
}

void sha1(unsigned char* hval, const unsigned char* data, unsigned long len)
{
    oneShot<_TSha1Ctx, sha1_begin, sha1_hash, sha1_end>(hval, data, len);
}

// --- SHA-224 / SHA-256 ---

void sha256_compile(_TSha256Ctx* ctx)
{
    sha2Compile<Sha256Shape>(ctx->hash, ctx->wbuf);
}

void sha224_begin(_TSha256Ctx* ctx)
{
    initCtx(ctx, iv224);
}
void sha256_begin(_TSha256Ctx* ctx)
{
    initCtx(ctx, iv256);
}

void sha256_hash(const unsigned char* data, unsigned long len, _TSha256Ctx* ctx)
{
    hash64<_TSha256Ctx, sha256_compile>(data, len, ctx);
}

void sha224_end(unsigned char* hval, _TSha256Ctx* ctx)
{
    sha256Out(hval, ctx, 28);
}
void sha256_end(unsigned char* hval, _TSha256Ctx* ctx)
{
    sha256Out(hval, ctx, 32);
}

void sha224(unsigned char* hval, const unsigned char* data, unsigned long len)
{
    oneShot<_TSha256Ctx, sha224_begin, sha256_hash, sha224_end>(hval, data, len);
}

void sha256(unsigned char* hval, const unsigned char* data, unsigned long len)
{
    oneShot<_TSha256Ctx, sha256_begin, sha256_hash, sha256_end>(hval, data, len);
}

// --- SHA-384 / SHA-512 ---

void sha512_compile(_TSha512Ctx* ctx)
{
    sha2Compile<Sha512Shape>(ctx->hash, ctx->wbuf);
}

void sha384_begin(_TSha512Ctx* ctx)
{
    initCtx(ctx, iv384);
}
void sha512_begin(_TSha512Ctx* ctx)
{
    initCtx(ctx, iv512);
}

void sha512_hash(const unsigned char* data, unsigned long len, _TSha512Ctx* ctx)
{
    const uint64_t nOld = ctx->count[0];
    ctx->count[0] += len;
    // An unsigned sum smaller than what it started from has wrapped, so one is carried into the
    // upper half. The block position below comes from the count before the addition, for the same
    // reason as in hash64.
    if (ctx->count[0] < nOld)
        ++ctx->count[1];
    fillBlocks<128, _TSha512Ctx, sha512_compile>(data, len, unsigned(nOld & 127), ctx);
}

void sha384_end(unsigned char* hval, _TSha512Ctx* ctx)
{
    sha512Out(hval, ctx, 48);
}
void sha512_end(unsigned char* hval, _TSha512Ctx* ctx)
{
    sha512Out(hval, ctx, 64);
}

void sha384(unsigned char* hval, const unsigned char* data, unsigned long len)
{
    oneShot<_TSha512Ctx, sha384_begin, sha512_hash, sha384_end>(hval, data, len);
}

void sha512(unsigned char* hval, const unsigned char* data, unsigned long len)
{
    oneShot<_TSha512Ctx, sha512_begin, sha512_hash, sha512_end>(hval, data, len);
}

// --- SHA-2 by size ---

int sha2_begin(unsigned long size, _TSha2Ctx* ctx)
{
    // A size may be given in bytes or in bits, so 32 and 256 both select SHA-256. sha2_len stores
    // the byte form in either case, and sha2_hash and sha2_end dispatch on it. An unknown size
    // returns 1 and leaves the context untouched.
    switch (size) {
    case 28:
    case 224:
        sha224_begin(&ctx->uu->ctx256);
        ctx->sha2_len = 28;
        return 0;
    case 32:
    case 256:
        sha256_begin(&ctx->uu->ctx256);
        ctx->sha2_len = 32;
        return 0;
    case 48:
    case 384:
        sha384_begin(&ctx->uu->ctx512);
        ctx->sha2_len = 48;
        return 0;
    case 64:
    case 512:
        sha512_begin(&ctx->uu->ctx512);
        ctx->sha2_len = 64;
        return 0;
    default:
        return 1;
    }
}

void sha2_hash(const unsigned char* data, unsigned long len, _TSha2Ctx* ctx)
{
    // The lengths pair up because each family shares one context type and one hash function; the
    // shorter variant was already set apart by its initial words.
    switch (ctx->sha2_len) {
    case 28:
    case 32:
        sha256_hash(data, len, &ctx->uu->ctx256);
        break;
    case 48:
    case 64:
        sha512_hash(data, len, &ctx->uu->ctx512);
        break;
    default:
        break;
    }
}

void sha2_end(unsigned char* hval, _TSha2Ctx* ctx)
{
    // Unlike in sha2_hash, each length has its own case, as it decides how many bytes are written:
    // hval must have room for sha2_len bytes. Any other length writes nothing.
    switch (ctx->sha2_len) {
    case 28:
        sha224_end(hval, &ctx->uu->ctx256);
        break;
    case 32:
        sha256_end(hval, &ctx->uu->ctx256);
        break;
    case 48:
        sha384_end(hval, &ctx->uu->ctx512);
        break;
    case 64:
        sha512_end(hval, &ctx->uu->ctx512);
        break;
    default:
        break;
    }
}

int sha2(unsigned char* hval, unsigned long size, const unsigned char* data, unsigned long len)
{
    _TSha2Ctx ctx;
    // On an unknown size hval stays unwritten, so callers must check for the result 1 before using
    // the digest.
    if (sha2_begin(size, &ctx) != 0)
        return 1;
    sha2_hash(data, len, &ctx);
    sha2_end(hval, &ctx);
    return 0;
}

} // namespace kestrow_qsf5
