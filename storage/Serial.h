// Serialisation of container records: the extent record, the exceptions that short reads
// and writes raise, and the stream operators for integers, strings, byte vectors, vectors
// of i64 and extents, and sets of extents. Integers are little-endian, no padding.
#pragma once

#include "storage/SmallVector.h"
#include "storage/Stream.h"

#include <cstdint>
#include <exception>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace kestrow_qsf5 {

// A contiguous run of bytes in the container, its position counted from the base offset.
// The default extent (-1, 0) means "none". Extents compare by position alone.
struct _CExtent
{
    long long m_nPosition = -1;
    int m_nLength = 0;

    _CExtent() = default;
    _CExtent(long long nPosition, int nLength) : m_nPosition(nPosition), m_nLength(nLength) {}

    bool isNone() const { return m_nPosition < 0; }
    long long getEnd() const { return m_nPosition + m_nLength; }
    bool operator<(const _CExtent& o) const { return m_nPosition < o.m_nPosition; }
    bool operator==(const _CExtent& o) const { return m_nPosition == o.m_nPosition; }
    bool operator!=(const _CExtent& o) const { return m_nPosition != o.m_nPosition; }
};

// The extents that hold one file's data, in data order. Most contents lie in one extent,
// which the list keeps without a heap block.
using _CExtents = _CSmallVector<_CExtent, 1>;
using _CExtentSet = std::set<_CExtent>;

// An extent that names bytes: a position and a positive length.
inline bool isValid(const _CExtent& x)
{
    return x.m_nPosition >= 0 && x.m_nLength > 0;
}

// Base of the storage library's exceptions: one message, returned by what().
class _CException : public std::exception
{
public:
    explicit _CException(std::string sMessage) : m_sMessage(std::move(sMessage)) {}
    ~_CException() override = default;
    const char* what() const noexcept override { return m_sMessage.c_str(); }

private:
    std::string m_sMessage;
};

// A read returned fewer bytes than asked; the text names what was being read.
class _CExceptionStreamRead : public _CException
{
public:
    explicit _CExceptionStreamRead(const std::string& sText) : _CException("_CExceptionStreamRead: " + sText)
    {
    }
};

// A write wrote fewer bytes than asked.
class _CExceptionStreamWrite : public _CException
{
public:
    explicit _CExceptionStreamWrite(const std::string& sText)
        : _CException("_CExceptionStreamWrite: " + sText)
    {
    }
};

// A stored count is larger than the container can hold.
class _CExceptionOutOfLimit : public _CException
{
public:
    explicit _CExceptionOutOfLimit(const std::string& sText) : _CException("_CExceptionOutOfLimit: " + sText)
    {
    }
};

// A record's version byte is not the supported one.
class _CExceptionBadStreamVersion : public _CException
{
public:
    explicit _CExceptionBadStreamVersion(const std::string& sText)
        : _CException("_CExceptionBadStreamVersion: " + sText)
    {
    }
};

// A folder table was not saved during a commit; the text is the folder's name.
class _CExceptionCommitFolder : public _CException
{
public:
    explicit _CExceptionCommitFolder(const std::string& sText)
        : _CException("_CExceptionCommitFolder: " + sText)
    {
    }
};

// A folder table failed to load during a tree walk; the text is the folder's name.
class _CExceptionLoadFolder : public _CException
{
public:
    explicit _CExceptionLoadFolder(const std::string& sText) : _CException("_CExceptionLoadFolder: " + sText)
    {
    }
};

// nWidth (1 to 8) bytes of nValue at p, little-endian, and the value of such bytes: the
// byte form of every integer stored, for records built or taken apart in a buffer.
inline void putLE(unsigned char* p, unsigned long long nValue, int nWidth)
{
    for (int i = 0; i < nWidth; ++i)
        p[i] = static_cast<unsigned char>(nValue >> (8 * i));
}

inline unsigned long long getLE(const unsigned char* p, int nWidth)
{
    unsigned long long n = 0;
    for (int i = nWidth - 1; i >= 0; --i)
        n = (n << 8) | p[i];
    return n;
}

namespace serial_detail {
template <typename T>
constexpr bool isSerialInt = std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                             (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

// The name a short read or write of an integer of this width carries.
template <typename T> constexpr const char* intName()
{
    if constexpr (sizeof(T) == 1)
        return "int8_t";
    else if constexpr (sizeof(T) == 2)
        return "int16_t";
    else if constexpr (sizeof(T) == 4)
        return std::is_signed_v<T> ? "int32_t" : "uint32_t";
    else
        return std::is_signed_v<T> ? "int64_t" : "uint64_t";
}

// Little-endian raw I/O of nWidth bytes; throw the stream exceptions with pszName.
void writeLE(_CStream& s, unsigned long long nValue, int nWidth, const char* pszName);
unsigned long long readLE(_CStream& s, int nWidth, const char* pszName);
} // namespace serial_detail

// Fixed-width integers: one write or read of exactly the width, little-endian.
// A short count throws the stream exception named by the width ("int32_t", ...).
template <typename T, std::enable_if_t<serial_detail::isSerialInt<T>, int> = 0>
_CStream& operator<<(_CStream& s, T nValue)
{
    serial_detail::writeLE(s, static_cast<unsigned long long>(nValue), int(sizeof(T)),
                           serial_detail::intName<T>());
    return s;
}

template <typename T, std::enable_if_t<serial_detail::isSerialInt<T>, int> = 0>
_CStream& operator>>(_CStream& s, T& nValue)
{
    nValue = static_cast<T>(serial_detail::readLE(s, int(sizeof(T)), serial_detail::intName<T>()));
    return s;
}

// u64 length, then the bytes. Reading replaces the string (length 0 leaves it unchanged).
_CStream& operator<<(_CStream& s, const std::string& sValue);
_CStream& operator>>(_CStream& s, std::string& sValue);

// u64 count, then the bytes. Reading resizes the vector to the count (0 leaves it).
_CStream& operator<<(_CStream& s, const std::vector<uint8_t>& vValue);
_CStream& operator>>(_CStream& s, std::vector<uint8_t>& vValue);

// u64 count, then count x i64. Reading appends.
_CStream& operator<<(_CStream& s, const std::vector<int64_t>& vValue);
_CStream& operator>>(_CStream& s, std::vector<int64_t>& vValue);

// The application data and the reserved bytes of an entry record: mostly one value or
// none, kept without a heap block. Stored as the vectors above.
using _CAppData = _CSmallVector<int64_t, 1>;
using _CReservedBytes = _CSmallVector<uint8_t, 8>;
_CStream& operator<<(_CStream& s, const _CAppData& vValue);
_CStream& operator>>(_CStream& s, _CAppData& vValue);
_CStream& operator<<(_CStream& s, const _CReservedBytes& vValue);
_CStream& operator>>(_CStream& s, _CReservedBytes& vValue);

// i64 position, then i32 length (12 bytes).
_CStream& operator<<(_CStream& s, const _CExtent& xValue);
_CStream& operator>>(_CStream& s, _CExtent& xValue);

// u64 count, then the extents in list order. Reading appends.
_CStream& operator<<(_CStream& s, const _CExtents& vValue);
_CStream& operator>>(_CStream& s, _CExtents& vValue);

// u64 count, then the extents in ascending position. Reading inserts (duplicates dropped).
_CStream& operator<<(_CStream& s, const _CExtentSet& setValue);
_CStream& operator>>(_CStream& s, _CExtentSet& setValue);

} // namespace kestrow_qsf5
