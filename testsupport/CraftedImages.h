// Image files that declare a size in their header and hold (almost) no pixels: what a shared
// database or a captured page can carry to make a decoder allocate gigabytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// An icon file (a cursor file with bCursor) with one entry holding xData (a PNG or a
// bitmap), its directory saying nDirW x nDirH (0 stands for 256).
inline std::string icoHolding(const std::string& xData, uint8_t nDirW = 0, uint8_t nDirH = 0,
                              bool bCursor = false)
{
    using namespace crafted_detail;
    std::string s;
    putLE(s, 0, 2);
    putLE(s, bCursor ? 2 : 1, 2);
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

// A BMP file and info header (24 bits, uncompressed) of nW x nH with no pixel data; a
// negative height is a picture stored top down.
inline std::string bmpDeclaring(uint32_t nW, int32_t nH)
{
    using namespace crafted_detail;
    std::string s("BM");
    putLE(s, 54, 4); // file size as the header says (the pixels are missing)
    putLE(s, 0, 4);
    putLE(s, 54, 4);
    putLE(s, 40, 4);
    putLE(s, nW, 4);
    putLE(s, uint32_t(nH), 4);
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
// A frame of gifOfFrames: where it lies, its size, and how many of its pixels (colour 0) its
// image data holds (-1: all of them); or, with nZeroBytes, image data of that many zero
// bytes and no end code, as a file cut short holds: the engine's decoder fills the whole
// frame then.
struct _CGifFrame
{
    uint16_t nLeft, nTop, nW, nH;
    int64_t nPixels = -1;
    int nZeroBytes = 0;
};

// A GIF file (89a, a global table of two colours) whose logical screen is nW x nH, with the
// frames in order, each behind a graphic control extension of 100 ms. The image data clears
// the code table before each pixel, so its codes stay 3 bits wide: valid data any decoder
// reads, about a byte a pixel.
inline std::string gifOfFrames(uint16_t nW, uint16_t nH, const std::vector<_CGifFrame>& vFrames)
{
    using namespace crafted_detail;
    std::string s("GIF89a");
    putLE(s, nW, 2);
    putLE(s, nH, 2);
    s += std::string("\x80\x00\x00", 3);             // a global table of 2 colours
    s += std::string("\x00\x00\x00\xFF\xFF\xFF", 6); // black, white
    for (const _CGifFrame& f : vFrames) {
        s += std::string("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);
        s += char(0x2C);
        putLE(s, f.nLeft, 2);
        putLE(s, f.nTop, 2);
        putLE(s, f.nW, 2);
        putLE(s, f.nH, 2);
        s += char(0);
        s += char(2); // the code size: clear is 4, the end 5
        std::string xCodes;
        uint32_t nBits = 0;
        int nFill = 0;
        auto code = [&](uint32_t v) {
            nBits |= v << nFill;
            for (nFill += 3; nFill >= 8; nFill -= 8) {
                xCodes += char(nBits & 0xFF);
                nBits >>= 8;
            }
        };
        const int64_t nAll = int64_t(f.nW) * f.nH;
        const int64_t nPixels = f.nPixels < 0 || f.nPixels > nAll ? nAll : f.nPixels;
        if (f.nZeroBytes > 0) {
            xCodes.assign(size_t(f.nZeroBytes), '\0');
        } else {
            for (int64_t i = 0; i < nPixels; ++i) {
                code(4);
                code(0);
            }
            code(5);
            if (nFill > 0)
                xCodes += char(nBits & 0xFF);
        }
        for (size_t i = 0; i < xCodes.size(); i += 255) {
            const std::string xBlock = xCodes.substr(i, 255);
            s += char(xBlock.size());
            s += xBlock;
        }
        s += char(0);
    }
    s += char(0x3B);
    return s;
}

// An animated PNG: the picture of pngOfZeros(nW, nH) as its first frame, then a second frame
// whose control chunk says nFrameW x nFrameH (past the picture, which the format forbids).
inline std::string apngDeclaring(uint32_t nW, uint32_t nH, uint32_t nFrameW, uint32_t nFrameH)
{
    using namespace crafted_detail;
    const std::string xPng = pngOfZeros(nW, nH);
    // The signature and IHDR (33 bytes), the IDAT chunk, IEND (12 bytes).
    const std::string xHeader = xPng.substr(0, 33);
    const std::string xIdat = xPng.substr(33, xPng.size() - 33 - 12);
    const std::string xDeflated = xIdat.substr(8, xIdat.size() - 12);
    std::string s = xHeader;
    auto chunk = [&](const char* pszType, const std::string& xData) {
        putBE(s, uint32_t(xData.size()));
        const std::string x = std::string(pszType) + xData;
        s += x;
        putBE(s, crc32(x));
    };
    auto frameControl = [&](uint32_t nSeq, uint32_t nFW, uint32_t nFH) {
        std::string x;
        putBE(x, nSeq);
        putBE(x, nFW);
        putBE(x, nFH);
        putBE(x, 0); // offsets
        putBE(x, 0);
        x += std::string("\x00\x0A\x00\x64\x00\x00", 6); // 10/100 s, no disposal, no blending
        chunk("fcTL", x);
    };
    std::string xAnim;
    putBE(xAnim, 2); // frames
    putBE(xAnim, 0); // plays for ever
    chunk("acTL", xAnim);
    frameControl(0, nW, nH);
    s += xIdat;
    frameControl(1, nFrameW, nFrameH);
    std::string xFrame;
    putBE(xFrame, 2);
    chunk("fdAT", xFrame + xDeflated);
    chunk("IEND", std::string());
    return s;
}

// A TIFF file (little-endian, 8-bit grey, uncompressed, one strip a page) of the pages in
// order; each page holds at most 64 bytes of pixels, whatever its size.
inline std::string tiffOfPages(const std::vector<std::pair<uint32_t, uint32_t>>& vPages)
{
    using namespace crafted_detail;
    std::string s("II*\x00", 4);
    putLE(s, 8, 4);
    for (size_t i = 0; i < vPages.size(); ++i) {
        const uint32_t nW = vPages[i].first, nH = vPages[i].second;
        const uint32_t nBytes = uint32_t(std::min<uint64_t>(uint64_t(nW) * nH, 64));
        const struct
        {
            uint16_t nTag, nType;
            uint32_t nValue;
        } vEntries[] = {{256, 4, nW}, {257, 4, nH}, {258, 3, 8},  {259, 3, 1},     {262, 3, 1},
                        {273, 4, 0},  {277, 3, 1},  {278, 4, nH}, {279, 4, nBytes}};
        const uint32_t nCount = uint32_t(sizeof(vEntries) / sizeof(vEntries[0]));
        const uint32_t nPixels = uint32_t(s.size()) + 2 + 12 * nCount + 4;
        putLE(s, nCount, 2);
        for (const auto& e : vEntries) {
            putLE(s, e.nTag, 2);
            putLE(s, e.nType, 2);
            putLE(s, 1, 4);
            putLE(s, e.nTag == 273 ? nPixels : e.nValue, e.nType == 3 ? 2 : 4);
            if (e.nType == 3)
                putLE(s, 0, 2);
        }
        putLE(s, i + 1 < vPages.size() ? nPixels + nBytes : 0, 4);
        s += std::string(nBytes, '\0');
    }
    return s;
}

// A WebP file whose canvas (its extended header) is nCanvasW x nCanvasH and whose one frame
// declares nFrameW x nFrameH (a lossless bitstream header, no pixels); with bAnimated the
// frame stands in an animation frame at the canvas's corner.
inline std::string webpHolding(uint32_t nCanvasW, uint32_t nCanvasH, uint32_t nFrameW, uint32_t nFrameH,
                               bool bAnimated)
{
    using namespace crafted_detail;
    auto chunk = [](const char* pszType, const std::string& xData) {
        std::string x(pszType, 4);
        putLE(x, uint32_t(xData.size()), 4);
        x += xData;
        if (xData.size() % 2)
            x += '\0';
        return x;
    };
    std::string xBits(1, char(0x2F));
    putLE(xBits, (nFrameW - 1) | ((nFrameH - 1) << 14) | (1u << 28), 4);
    xBits += std::string(16, '\0');
    std::string xCanvas(1, char(bAnimated ? 0x02 : 0x00));
    xCanvas += std::string(3, '\0');
    putLE(xCanvas, nCanvasW - 1, 3);
    putLE(xCanvas, nCanvasH - 1, 3);
    std::string xBody("WEBP");
    xBody += chunk("VP8X", xCanvas);
    if (bAnimated) {
        xBody += chunk("ANIM", std::string(6, '\0'));
        std::string xFrame(6, '\0'); // at 0, 0
        putLE(xFrame, nFrameW - 1, 3);
        putLE(xFrame, nFrameH - 1, 3);
        putLE(xFrame, 100, 3);
        xFrame += '\0';
        xBody += chunk("ANMF", xFrame + chunk("VP8L", xBits));
    } else {
        xBody += chunk("VP8L", xBits);
    }
    return chunk("RIFF", xBody);
}
} // namespace tarnel_test
