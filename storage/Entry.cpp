// Entry record fields, names and the stored record.
#include "storage/Entry.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace kestrow_qsf5 {

namespace {
// New salts come from the C library's generator, seeded once when the library loads.
[[maybe_unused]] const bool s_bSeeded = (std::srand(unsigned(std::time(nullptr))), true);
} // namespace

_CEntry::_CEntry() : m_nCreateTime(_now()), m_nModifyTime(m_nCreateTime), m_nSalt(_newSalt()) {}

_CEntry::~_CEntry() = default;

bool _CEntry::_checkFileNameValidity(const std::string& sName)
{
    return !sName.empty() && sName.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

uint32_t _CEntry::_newSalt()
{
    const uint32_t nHigh = uint32_t(std::rand()) & 0xFFFFu;
    const uint32_t nLow = uint32_t(std::rand()) & 0xFFFFu;
    return (nHigh << 16) | nLow;
}

int64_t _CEntry::_now()
{
    return int64_t(std::time(nullptr));
}

int64_t _CEntry::extentSize() const
{
    int64_t n = 0;
    for (const _CExtent& x : m_vExtents)
        n += x.m_nLength;
    return n;
}

_CStream& operator<<(_CStream& stream, const _CEntry& xEntry)
{
    stream << int8_t(1) << xEntry.m_nCreateTime << xEntry.m_nModifyTime << xEntry.m_nAttr << xEntry.m_nAppAttr
           << xEntry.m_nFileSize << xEntry.m_nPackSize << xEntry.m_nChecksum << xEntry.m_nAuthDigest
           << xEntry.m_nSalt << xEntry.m_xPackOpt << xEntry.m_vExtents << xEntry.m_vAppData
           << xEntry.m_vReserved;
    return stream;
}

_CStream& operator>>(_CStream& stream, _CEntry& xEntry)
{
    int8_t nVersion = 0;
    stream >> nVersion;
    if (nVersion != 1)
        throw _CExceptionBadStreamVersion("Error version number;  _CEntry::operator>>(_CStream&);");
    stream >> xEntry.m_nCreateTime >> xEntry.m_nModifyTime >> xEntry.m_nAttr >> xEntry.m_nAppAttr >>
        xEntry.m_nFileSize >> xEntry.m_nPackSize >> xEntry.m_nChecksum >> xEntry.m_nAuthDigest >>
        xEntry.m_nSalt >> xEntry.m_xPackOpt >> xEntry.m_vExtents >> xEntry.m_vAppData;
    std::vector<uint8_t> vReserved;
    stream >> vReserved;
    xEntry.m_vReserved = std::move(vReserved);
    return stream;
}

} // namespace kestrow_qsf5
