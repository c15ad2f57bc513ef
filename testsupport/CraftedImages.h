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
