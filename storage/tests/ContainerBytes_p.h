// Byte-image helpers shared by the container tests: the stored bytes of a memory stream,
// little-endian numbers, and the 14-byte extent tag as the storage writes it.
#pragma once

#include "storage/Storage.h"

#include <cstdint>
#include <string>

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

} // namespace container_test
