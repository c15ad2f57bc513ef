// The entry record every file and folder of a container carries: times, attributes,
// sizes, checksum, pack options, the extents of its stored contents and application data.
#pragma once

#include "storage/QsfPackOpt.h"
#include "storage/Serial.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kestrow_qsf5 {

class _CEntry
{
public:
    // Create and modify time are now, the salt is fresh, everything else is zero/empty.
    _CEntry();
    virtual ~_CEntry();
    _CEntry(const _CEntry&) = default;
    _CEntry& operator=(const _CEntry&) = default;
    _CEntry(_CEntry&&) = default;
    _CEntry& operator=(_CEntry&&) = default;
    // A record about to be read from a stream: every field zero, neither the clock nor the
    // generator asked (a table holds many records).
    struct _CToBeRead
    {
    };
    explicit _CEntry(_CToBeRead) {}

    // Copies the record fields (not the names or links of derived classes).
    void assignRecord(const _CEntry& other) { _CEntry::operator=(other); }
    // Takes the record fields of a record that is not needed any more.
    void assignRecord(_CEntry&& other) { _CEntry::operator=(std::move(other)); }

    // A name is valid when not empty and free of \ / : * ? " < > |.
    static bool _checkFileNameValidity(const std::string& sName);
    // A salt from two values of the C library's generator (high 16 bits from the first).
    static uint32_t _newSalt();
    // Seconds since 1970-01-01 UTC.
    static int64_t _now();

    // Total length of the extents, tags included.
    int64_t extentSize() const;

    int64_t m_nCreateTime = 0;
    int64_t m_nModifyTime = 0;
    int64_t m_nAttr = 0;
    int64_t m_nAppAttr = 0;
    int64_t m_nFileSize = 0;
    int64_t m_nPackSize = 0;
    uint32_t m_nChecksum = 0;
    uint32_t m_nAuthDigest = 0;
    uint32_t m_nSalt = 0;
    _CQsfPackOpt m_xPackOpt;
    _CExtents m_vExtents;
    _CAppData m_vAppData;
    _CReservedBytes m_vReserved; // kept and copied, never filled by the library
};

// Sizes and counters come from stored records and may hold any value: arithmetic on them
// wraps (two's complement) instead of overflowing.
inline int64_t _wrapAdd(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) + uint64_t(b));
}
inline int64_t _wrapSub(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) - uint64_t(b));
}

// The stored entry record (version byte 1; 90 bytes with nothing in the three lists).
// Reading appends extents and app data and replaces the reserved bytes; throws the
// serialisation exceptions.
_CStream& operator<<(_CStream& stream, const _CEntry& xEntry);
_CStream& operator>>(_CStream& stream, _CEntry& xEntry);

} // namespace kestrow_qsf5
