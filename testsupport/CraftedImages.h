// Image files that declare a size in their header and hold (almost) no pixels: what a shared
// database or a captured page can carry to make a decoder allocate gigabytes.
#pragma once

#include <cstdint>
#include <string>

namespace tarnel_test {
namespace crafted_detail {
inline void putBE(std::string& s, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        s += char((v >> (8 * i)) & 0xFF);
}
inline void putLE(std::string& s, uint32_t v, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}
inline uint32_t crc32(const std::string& s)
{
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}
} // namespace crafted_detail

// A PNG signature and a valid IHDR chunk (8-bit RGBA) of nW x nH, then empty IDAT and IEND.
inline std::string pngDeclaring(uint32_t nW, uint32_t nH)
{
    using namespace crafted_detail;
    std::string s("\x89PNG\r\n\x1A\n", 8);
    std::string xChunk("IHDR");
    putBE(xChunk, nW);
    putBE(xChunk, nH);
    xChunk += std::string("\x08\x06\x00\x00\x00", 5);
    putBE(s, 13);
    s += xChunk;
    putBE(s, crc32(xChunk));
    putBE(s, 0); // an empty IDAT: readers stop at its header
    s += "IDAT";
    putBE(s, crc32("IDAT"));
    putBE(s, 0);
    s += "IEND";
    putBE(s, crc32("IEND"));
    return s;
}

// A PNG that really decodes to nW x nH black pixels (8-bit grey) and is as small as
// deflate makes it, a byte for about 1,032 pixels: a 20000 x 20000 picture takes 389 KB on
// disk and 400 MB to 1.6 GB once decoded. The compressed data is written by hand: one
// block whose codes hold only a literal 0, copies of 258 bytes at distance 1 (one bit
// each) and the end of the block.
inline std::string pngOfZeros(uint32_t nW, uint32_t nH)
{
    using namespace crafted_detail;
    const uint64_t nRaw = uint64_t(nH) * (uint64_t(nW) + 1); // a filter byte before each row
    std::string xZ("\x78\x01", 2);
    uint32_t nBits = 0;
    int nFill = 0;
    auto bits = [&](uint32_t v, int n) { // values: least significant bit first
        for (int i = 0; i < n; ++i) {
            nBits |= ((v >> i) & 1u) << nFill;
            if (++nFill == 8) {
                xZ += char(nBits);
                nBits = 0;
                nFill = 0;
            }
        }
    };
    auto code = [&](uint32_t v, int n) { // Huffman codes: most significant bit first
        for (int i = n - 1; i >= 0; --i)
            bits((v >> i) & 1u, 1);
    };
    bits(1, 1);  // the last block
    bits(2, 2);  // its own codes
    bits(29, 5); // 286 literal and length codes
    bits(0, 5);  // one distance code
    bits(14, 4); // 18 lengths of the code-length code, in the order deflate lists them
    // 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1: only 18 (1 bit), 2 and 1 (2 bits) used.
    const uint32_t vLengths[18] = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2};
    for (uint32_t n : vLengths)
        bits(n, 3);
    // Canonical codes: 18 -> 0, 1 -> 10, 2 -> 11. Lengths of the literal code: 0 has 2,
    // 1..255 none, 256 has 2, 257..284 none, 285 has 1; the distance code 0 has 1.
    code(3, 2);               // 2
    code(0, 1), bits(127, 7); // 138 zeros
    code(0, 1), bits(106, 7); // 117 zeros
    code(3, 2);               // 2
    code(0, 1), bits(17, 7);  // 28 zeros
    code(2, 2);               // 1
    code(2, 2);               // 1 (the distance)
    // Canonical codes: 285 -> 0, literal 0 -> 10, end -> 11; distance 1 -> 0.
    code(2, 2);
    uint64_t nLeft = nRaw - 1;
    for (; nLeft >= 258; nLeft -= 258)
        code(0, 2);
    for (; nLeft > 0; --nLeft)
        code(2, 2);
    code(3, 2);
    if (nFill > 0)
        xZ += char(nBits);
    // Adler-32 of zeros: the first sum stays 1, the second counts the bytes.
    putBE(xZ, uint32_t((nRaw % 65521u) << 16) | 1u);

    std::string s("\x89PNG\r\n\x1A\n", 8);
    auto chunk = [&](const char* pszType, const std::string& xData) {
        putBE(s, uint32_t(xData.size()));
        const std::string x = std::string(pszType) + xData;
        s += x;
        putBE(s, crc32(x));
    };
    std::string xHeader;
    putBE(xHeader, nW);
    putBE(xHeader, nH);
    xHeader += std::string("\x08\x00\x00\x00\x00", 5);
    chunk("IHDR", xHeader);
    chunk("IDAT", xZ);
    chunk("IEND", std::string());
    return s;
}

// An icon file with one entry holding xData (a PNG or a bitmap), its directory saying
// nDirW x nDirH (0 stands for 256).
inline std::string icoHolding(const std::string& xData, uint8_t nDirW = 0, uint8_t nDirH = 0)
{
    using namespace crafted_detail;
    std::string s;
    putLE(s, 0, 2);
    putLE(s, 1, 2); // an icon
    putLE(s, 1, 2); // one entry
    s += char(nDirW);
    s += char(nDirH);
    s += char(0); // colours
    s += char(0);
    putLE(s, 1, 2);  // planes
    putLE(s, 32, 2); // bits
    putLE(s, uint32_t(xData.size()), 4);
    putLE(s, 22, 4); // the data follows the directory
    return s + xData;
}

// A BMP file and info header (24 bits, uncompressed) of nW x nH with no pixel data.
inline std::string bmpDeclaring(uint32_t nW, uint32_t nH)
{
    using namespace crafted_detail;
    std::string s("BM");
    putLE(s, 54, 4); // file size as the header says (the pixels are missing)
    putLE(s, 0, 4);
    putLE(s, 54, 4);
    putLE(s, 40, 4);
    putLE(s, nW, 4);
    putLE(s, nH, 4);
    putLE(s, 1, 2);
    putLE(s, 24, 2);
    putLE(s, 0, 4);
    putLE(s, 0, 4);
    putLE(s, 2835, 4);
    putLE(s, 2835, 4);
    putLE(s, 0, 4);
    putLE(s, 0, 4);
    return s;
}
} // namespace tarnel_test
