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
    // One pass over the name: every look-up of a path checks its last name this way, and
    // a search over thousands of hits looks up as many paths.
    if (sName.empty())
        return false;
    for (const char c : sName) {
        switch (c) {
        case '\\':
        case '/':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            return false;
        default:
            break;
        }
    }
    return true;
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

namespace {
// The record's fields from its version byte to its pack options: 1 + 6 x 8 + 3 x 4 + 5 bytes.
constexpr int kFixedPart = 66;

// The stream holds at least nCount more bytes.
bool holds(_CStream& stream, long long nCount)
{
    const long long nSize = stream.getSize(), nPosition = stream.getPosition();
    return nSize >= 0 && nPosition >= 0 && nSize - nPosition >= nCount;
}
} // namespace

_CStream& operator>>(_CStream& stream, _CEntry& xEntry)
{
    // Tables hold one record after the other: where the stream holds the fixed part, it
    // comes in one read (a read per field costs more than the field). Near the end of the
    // data the fields are read one by one, so that a record cut short fails in its field.
    if (holds(stream, kFixedPart)) {
        unsigned char a[kFixedPart];
        if (stream.read(a, kFixedPart) != kFixedPart)
            throw _CExceptionStreamRead("int8_t");
        if (int8_t(a[0]) != 1)
            throw _CExceptionBadStreamVersion("Error version number;  _CEntry::operator>>(_CStream&);");
        int64_t* const vWide[] = {&xEntry.m_nCreateTime, &xEntry.m_nModifyTime, &xEntry.m_nAttr,
                                  &xEntry.m_nAppAttr,    &xEntry.m_nFileSize,   &xEntry.m_nPackSize};
        for (int i = 0; i < 6; ++i)
            *vWide[i] = int64_t(getLE(a + 1 + 8 * i, 8));
        xEntry.m_nChecksum = uint32_t(getLE(a + 49, 4));
        xEntry.m_nAuthDigest = uint32_t(getLE(a + 53, 4));
        xEntry.m_nSalt = uint32_t(getLE(a + 57, 4));
        if (int8_t(a[61]) != 1)
            throw _CExceptionBadStreamVersion("Error version number;  _CQsfPackOpt::operator>>(_CStream&);");
        xEntry.m_xPackOpt.nCompressMethod = a[62];
        xEntry.m_xPackOpt.nCompressLevel = a[63];
        xEntry.m_xPackOpt.nEncryptAlgorithm = int8_t(a[64]);
        xEntry.m_xPackOpt.nEncryptMode = a[65];
        stream >> xEntry.m_vExtents >> xEntry.m_vAppData;
    } else {
        int8_t nVersion = 0;
        stream >> nVersion;
        if (nVersion != 1)
            throw _CExceptionBadStreamVersion("Error version number;  _CEntry::operator>>(_CStream&);");
        stream >> xEntry.m_nCreateTime >> xEntry.m_nModifyTime >> xEntry.m_nAttr >> xEntry.m_nAppAttr >>
            xEntry.m_nFileSize >> xEntry.m_nPackSize >> xEntry.m_nChecksum >> xEntry.m_nAuthDigest >>
            xEntry.m_nSalt >> xEntry.m_xPackOpt >> xEntry.m_vExtents >> xEntry.m_vAppData;
    }
    _CReservedBytes vReserved;
    stream >> vReserved;
    xEntry.m_vReserved = std::move(vReserved);
    return stream;
}

} // namespace kestrow_qsf5
