// Byte forms of the serialised primitives. Counts read from a stream are checked against
// the bytes left in it before anything is allocated, so a damaged or hostile container
// gives an exception, never a huge allocation.
#include "storage/Serial.h"

#include <algorithm>

namespace kestrow_qsf5 {

namespace {

// Largest single allocation made on trust when the stream cannot tell what is left.
constexpr unsigned long long kBlindChunk = 1u << 20;

// Bytes left between the position and the end, or -1 when the stream cannot tell.
long long bytesLeft(_CStream& s)
{
    const long long nSize = s.getSize();
    const long long nPos = s.getPosition();
    if (nSize < 0 || nPos < 0)
        return -1;
    return nSize > nPos ? nSize - nPos : 0;
}

void writeBytes(_CStream& s, const void* p, unsigned long long n, const char* pszName)
{
    const unsigned char* pb = static_cast<const unsigned char*>(p);
    while (n > 0) {
        const int nChunk = int(std::min<unsigned long long>(n, 0x40000000u));
        if (s.write(pb, nChunk) != nChunk)
            throw _CExceptionStreamWrite(pszName);
        pb += nChunk;
        n -= unsigned(nChunk);
    }
}

// Reads a block of n bytes (n < 2^31) into a vector-like container whose current content
// is replaced. Fails without allocating when the stream holds fewer bytes; when it cannot
// tell, grows the buffer chunk by chunk as data arrives.
template <typename C> void readBlock(_CStream& s, C& out, unsigned long long n, const char* pszName)
{
    if (n >= 2147483648ull)
        throw _CExceptionStreamRead(pszName);
    const long long nLeft = bytesLeft(s);
    if (nLeft >= 0 && n > static_cast<unsigned long long>(nLeft))
        throw _CExceptionStreamRead(pszName);
    if (nLeft >= 0 || n <= kBlindChunk) {
        C tmp;
        tmp.resize(size_t(n));
        const int r = s.read(&tmp[0], int(n));
        if (r != int(n))
            throw _CExceptionStreamRead(pszName);
        out.swap(tmp);
        return;
    }
    C tmp;
    unsigned long long nDone = 0;
    while (nDone < n) {
        const unsigned long long nChunk = std::min(n - nDone, kBlindChunk);
        tmp.resize(size_t(nDone + nChunk));
        const int r = s.read(&tmp[size_t(nDone)], int(nChunk));
        if (r != int(nChunk))
            throw _CExceptionStreamRead(pszName);
        nDone += nChunk;
    }
    out.swap(tmp);
}

} // namespace

namespace serial_detail {

void writeLE(_CStream& s, unsigned long long nValue, int nWidth, const char* pszName)
{
    unsigned char a[8];
    putLE(a, nValue, nWidth);
    if (s.write(a, nWidth) != nWidth)
        throw _CExceptionStreamWrite(pszName);
}

unsigned long long readLE(_CStream& s, int nWidth, const char* pszName)
{
    unsigned char a[8] = {};
    if (s.read(a, nWidth) != nWidth)
        throw _CExceptionStreamRead(pszName);
    return getLE(a, nWidth);
}

} // namespace serial_detail

_CStream& operator<<(_CStream& s, const std::string& sValue)
{
    s << static_cast<uint64_t>(sValue.size());
    writeBytes(s, sValue.data(), sValue.size(), "std::string");
    return s;
}

_CStream& operator>>(_CStream& s, std::string& sValue)
{
    uint64_t n = 0;
    s >> n;
    if (n > 18446744073709551599ull)
        throw _CExceptionOutOfLimit("Bad size for std::string");
    if (n == 0)
        return s;
    readBlock(s, sValue, n, "std::string");
    return s;
}

namespace {

template <typename C> void writeByteList(_CStream& s, const C& vValue)
{
    s << static_cast<uint64_t>(vValue.size());
    writeBytes(s, vValue.data(), vValue.size(), "_CWriteBytes::vBuf");
}

template <typename C> void readByteList(_CStream& s, C& vValue)
{
    uint64_t n = 0;
    s >> n;
    if (n >= (1ull << 63))
        throw _CExceptionOutOfLimit("Bad size for std::vector<uint8_t>");
    if (n == 0)
        return;
    readBlock(s, vValue, n, "_CReadBytes::vBuf");
}

template <typename C> void writeI64List(_CStream& s, const C& vValue)
{
    s << static_cast<uint64_t>(vValue.size());
    for (int64_t n : vValue)
        s << n;
}

// Item by item, appended without reserving, so memory grows only with the items actually
// present in the stream.
template <typename C> void readI64List(_CStream& s, C& vValue)
{
    uint64_t n = 0;
    s >> n;
    if (n > 2305843009213693951ull)
        throw _CExceptionOutOfLimit("Bad size for std::vector<T>");
    for (uint64_t i = 0; i < n; ++i) {
        int64_t v = 0;
        s >> v;
        vValue.push_back(v);
    }
}

} // namespace

_CStream& operator<<(_CStream& s, const std::vector<uint8_t>& vValue)
{
    writeByteList(s, vValue);
    return s;
}

_CStream& operator>>(_CStream& s, std::vector<uint8_t>& vValue)
{
    readByteList(s, vValue);
    return s;
}

_CStream& operator<<(_CStream& s, const _CReservedBytes& vValue)
{
    writeByteList(s, vValue);
    return s;
}

_CStream& operator>>(_CStream& s, _CReservedBytes& vValue)
{
    readByteList(s, vValue);
    return s;
}

_CStream& operator<<(_CStream& s, const std::vector<int64_t>& vValue)
{
    writeI64List(s, vValue);
    return s;
}

_CStream& operator>>(_CStream& s, std::vector<int64_t>& vValue)
{
    readI64List(s, vValue);
    return s;
}

_CStream& operator<<(_CStream& s, const _CAppData& vValue)
{
    writeI64List(s, vValue);
    return s;
}

_CStream& operator>>(_CStream& s, _CAppData& vValue)
{
    readI64List(s, vValue);
    return s;
}

_CStream& operator<<(_CStream& s, const _CExtent& xValue)
{
    s << static_cast<int64_t>(xValue.m_nPosition);
    s << static_cast<int32_t>(xValue.m_nLength);
    return s;
}

_CStream& operator>>(_CStream& s, _CExtent& xValue)
{
    int64_t nPos = 0;
    int32_t nLen = 0;
    s >> nPos;
    xValue.m_nPosition = nPos;
    s >> nLen;
    xValue.m_nLength = nLen;
    return s;
}

_CStream& operator<<(_CStream& s, const _CExtents& vValue)
{
    s << static_cast<uint64_t>(vValue.size());
    for (const _CExtent& x : vValue)
        s << x;
    return s;
}

_CStream& operator>>(_CStream& s, _CExtents& vValue)
{
    uint64_t n = 0;
    s >> n;
    if (n >= (1ull << 60))
        throw _CExceptionOutOfLimit("Bad size for std::vector<T>");
    // A record's few extents come in one read where the stream holds them all; else (and
    // for long lists, whose memory grows only with what is present) one by one, so that a
    // list cut short fails in its field.
    constexpr uint64_t kAtOnce = 16;
    if (n > 0 && n <= kAtOnce) {
        const long long nLeft = bytesLeft(s);
        if (nLeft >= 0 && uint64_t(nLeft) >= 12 * n) {
            unsigned char a[12 * kAtOnce];
            const int nBytes = int(12 * n);
            if (s.read(a, nBytes) != nBytes)
                throw _CExceptionStreamRead("int64_t");
            for (uint64_t i = 0; i < n; ++i) {
                const unsigned char* p = a + 12 * i;
                const uint64_t nPos = getLE(p, 8);
                const uint32_t nLen = static_cast<uint32_t>(getLE(p + 8, 4));
                vValue.push_back(_CExtent(static_cast<long long>(nPos), static_cast<int32_t>(nLen)));
            }
            return s;
        }
    }
    for (uint64_t i = 0; i < n; ++i) {
        _CExtent x;
        s >> x;
        vValue.push_back(x);
    }
    return s;
}

_CStream& operator<<(_CStream& s, const _CExtentSet& setValue)
{
    s << static_cast<uint64_t>(setValue.size());
    for (const _CExtent& x : setValue)
        s << x;
    return s;
}

_CStream& operator>>(_CStream& s, _CExtentSet& setValue)
{
    uint64_t n = 0;
    s >> n;
    if (n > 0x0555555555555555ull)
        throw _CExceptionOutOfLimit("Bad size for std::set<T>");
    for (uint64_t i = 0; i < n; ++i) {
        _CExtent x;
        s >> x;
        setValue.insert(x);
    }
    return s;
}

} // namespace kestrow_qsf5
