// Byte-image helpers of the container tests, and of the model and program tests that damage
// a database file: the stored bytes of a memory stream, little-endian numbers, the 14-byte
// extent tag as the storage writes it, zlib's own inflate and the overlap of two extents.
// Tests that include it link the storage engine.
#pragma once

#include "storage/Storage.h"

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace container_test {

// nCount bytes from nFrom; a negative count runs to the end of the stored bytes.
inline std::string bytesOf(const kestrow_qsf5::_CMemFile& m, long long nFrom = 0, long long nCount = -1)
{
    const long long nEnd = nCount < 0 ? m.getStoredLength() : nFrom + nCount;
    return std::string(reinterpret_cast<const char*>(m.getData()) + nFrom, size_t(nEnd - nFrom));
}

// n as nWidth little-endian bytes.
inline std::string le(unsigned long long n, int nWidth)
{
    std::string s;
    for (int i = 0; i < nWidth; ++i)
        s += char(n >> (8 * i));
    return s;
}

// Kind byte, 64-bit value, its 32-bit checksum, kind byte again.
inline std::string tag(char cKind, long long nValue)
{
    return cKind + le(static_cast<unsigned long long>(nValue), 8) +
           le(kestrow_qsf5::_CStorage::_checksumOfUint64(static_cast<uint64_t>(nValue)), 4) + cKind;
}

// The container's bytes with a stored recycle table of our own: sTable (the table's plain
// bytes, whatever they hold) deflated between its two '@' tags in a new extent at the end of
// the data, and the header pointing at it. Empty when the header cannot be read or written
// back.
inline std::string withStoredRecycleTable(const std::string& sBytes, const std::string& sTable)
{
    using namespace kestrow_qsf5;
    _CMemFile xPacked;
    {
        _CDeflateWriteStream xDeflate(&xPacked, 9);
        if (xDeflate.write(sTable.data(), int(sTable.size())) != int(sTable.size()) ||
            !xDeflate.flush(kFlushComplete))
            return std::string();
    }
    const std::string sStored = bytesOf(xPacked);
    _CStgDescriptor xHeader;
    _CMemFile xOld(sBytes.data(), 512);
    if (sBytes.size() < 512 || !xHeader.loadFromStream(xOld))
        return std::string();
    const long long nAt = static_cast<long long>(sBytes.size());
    std::string sOut = sBytes + tag('@', 0) + sStored + tag('@', -1);
    xHeader.m_xRecycleExtent = _CExtent(nAt, int(sStored.size()) + 28);
    xHeader.setParam(_CStgDescriptor::paramRecycleSize, static_cast<long long>(sStored.size()));
    xHeader.setParam(_CStgDescriptor::paramDataEnd, static_cast<long long>(sOut.size()));
    _CMemFile xNew;
    if (!xHeader.saveToStream(xNew) || xNew.getStoredLength() != 512)
        return std::string();
    sOut.replace(0, 512, bytesOf(xNew));
    return sOut;
}

// The same for a table listing the free extents given (as reallocatable, none protected).
inline std::string withStoredFreeList(const std::string& sBytes,
                                      const std::vector<kestrow_qsf5::_CExtent>& vFree)
{
    std::string sTable = std::string(1, '\1') + le(vFree.size(), 8);
    for (const kestrow_qsf5::_CExtent& x : vFree)
        sTable +=
            le(static_cast<unsigned long long>(x.m_nPosition), 8) + le(static_cast<uint32_t>(x.m_nLength), 4);
    sTable += le(0, 8);
    return withStoredRecycleTable(sBytes, sTable);
}

// zlib's own inflate of a whole stream of at most nCapacity plain bytes; nothing when s is
// not one.
inline std::optional<std::string> zlibInflated(const std::string& s, size_t nCapacity)
{
    std::string out(nCapacity, '\0');
    uLongf n = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(s.data()),
                   uLong(s.size())) != Z_OK)
        return std::nullopt;
    out.resize(n);
    return out;
}

// Whether two extents share a byte.
inline bool overlap(const kestrow_qsf5::_CExtent& a, const kestrow_qsf5::_CExtent& b)
{
    return a.m_nPosition < b.getEnd() && b.m_nPosition < a.getEnd();
}

} // namespace container_test
