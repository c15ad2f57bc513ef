// Loading, saving and app-data packing of the container header.
#include "storage/StgDescriptor.h"

#include "storage/FilterStreams.h"

#include <algorithm>
#include <cstring>

namespace kestrow_qsf5 {

namespace {

// Builds and parses the fixed-size record at the front of a container. Saving and loading walk the
// same sequence: magic, signature, version, recycle extent, counted parameters, then app data
// behind a 16-bit length, and zero fill. Parameter 0 sets the fill and the app-data bound;
// parameter 3 decides whether app data is deflated. setAppData packs before saveToStream writes
// the stored bytes, and getAppData unpacks them by the same flag, so that flag must not change in
// between.
constexpr char kMagic[4] = {'\\', 'Q', 'S', 'F'};
constexpr uint8_t kVersion = 1;
// Magic, signature, version, table extent, parameter count.
constexpr long long kFixedPart = 4 + 4 + 1 + 12 + 8;

} // namespace

// Data start and data end are both 512, an empty data area right behind the header; loadFromStream
// accepts equal positions for this case.
_CStgDescriptor::_CStgDescriptor()
    : m_vParams{kHeaderSize, kHeaderSize, kHeaderSize, kDefaultFlags, 0, 0, 0, 0, 64}
{
}

void _CStgDescriptor::setParam(int i, long long nValue)
{
    if (hasParam(i))
        m_vParams[size_t(i)] = nValue;
}

void _CStgDescriptor::addParam(int i, long long nDelta)
{
    // Unsigned addition makes an overflow wrap instead of being undefined; a negative delta, as
    // used for freed extents, still subtracts.
    if (hasParam(i))
        m_vParams[size_t(i)] =
            static_cast<int64_t>(static_cast<uint64_t>(m_vParams[size_t(i)]) + static_cast<uint64_t>(nDelta));
}

// The bound can be negative: an empty list yields -113, so saveToStream then refuses even when
// there is no app data.
int _CStgDescriptor::getAppDataBound() const
{
    // Computed in 16 bits from parameter 0, as the stored format does.
    if (m_vParams.empty())
        return -113;
    return int16_t(static_cast<uint16_t>(static_cast<uint64_t>(m_vParams[0]) - 113));
}

long long _CStgDescriptor::imageSize(size_t nAppData) const
{
    long long n = kFixedPart + 8 * static_cast<long long>(m_vParams.size());
    // The length field counts only along with app data, as saveToStream writes it only then: nine
    // parameters take 29 + 72 = 101 bytes, and 398 bytes of app data bring that to 501.
    if (nAppData > 0)
        n += 2 + static_cast<long long>(nAppData);
    return n;
}

bool _CStgDescriptor::saveToStream(_CStream& stream) const
{
    // A list of more than ten parameters with app data would not fit the 512 bytes; such a
    // header is refused before anything is written rather than written past its end.
    if (static_cast<long long>(m_vAppData.size()) >= getAppDataBound())
        return false;
    if (imageSize(m_vAppData.size()) > kHeaderSize)
        return false;
    try {
        if (stream.write(kMagic, 4) != 4)
            throw _CExceptionStreamWrite("int32_t");
        if (stream.write(m_aAppSignature, 4) != 4)
            throw _CExceptionStreamWrite("int32_t");
        stream << kVersion;
        stream << m_xRecycleExtent;
        stream << m_vParams;
        long long nWritten = imageSize(0);
        if (!m_vAppData.empty()) {
            stream << static_cast<int16_t>(m_vAppData.size());
            if (stream.write(m_vAppData.data(), int(m_vAppData.size())) != int(m_vAppData.size()))
                throw _CExceptionStreamWrite("_CWriteBytes::vBuf");
            nWritten += 2 + static_cast<long long>(m_vAppData.size());
        }
        // The fill, in 16 bits like the header size it comes from.
        const int16_t nFill = int16_t(
            static_cast<uint16_t>(static_cast<uint64_t>(getParam(0)) - static_cast<uint64_t>(nWritten)));
        // With nine parameters and no app data the fill is 512 - 101 = 411 bytes. Its first two
        // are what loadFromStream reads as an app-data length of 0.
        if (nFill > 0) {
            _CConstReadStream zeros(nFill, 0);
            if (_CStream::copy(zeros, stream, nFill, nFill, kFlushComplete) != nFill)
                return false;
        }
    } catch (const _CException&) {
        return false;
    }
    return true;
}

bool _CStgDescriptor::loadFromStream(_CStream& stream, bool* pNewerVersion)
{
    if (pNewerVersion)
        *pNewerVersion = false;
    try {
        char aMagic[4];
        if (stream.read(aMagic, 4) != 4 || std::memcmp(aMagic, kMagic, 4) != 0)
            return false;
        unsigned char aSig[4];
        if (stream.read(aSig, 4) != 4)
            return false;
        uint8_t nVersion = 0;
        stream >> nVersion;
        if (nVersion != kVersion) {
            if (pNewerVersion)
                *pNewerVersion = nVersion > kVersion;
            return false;
        }
        _CExtent xTable;
        stream >> xTable;

        // The count is bounded by what a 512-byte header can hold before anything is read.
        uint64_t nCount = 0;
        stream >> nCount;
        // (512 - 29) / 8 lets 60 parameters through; they end at byte 509, which still leaves room
        // for the two-byte app-data length.
        if (nCount > static_cast<uint64_t>((kHeaderSize - kFixedPart) / 8))
            return false;
        std::vector<int64_t> vParams;
        for (uint64_t i = 0; i < nCount; ++i) {
            int64_t v = 0;
            stream >> v;
            vParams.push_back(v);
        }
        while (vParams.size() < size_t(std::max(m_nExpectedParams, 0)))
            vParams.push_back(0);

        std::vector<uint8_t> vAppData;
        int16_t nLen = 0;
        stream >> nLen;
        if (nLen > 0) {
            // Uses the stored count, not the padded list, because padding takes no bytes in the
            // header. Nine stored parameters allow up to 409 bytes here.
            if (kFixedPart + 8 * static_cast<long long>(nCount) + 2 + nLen > kHeaderSize)
                return false;
            vAppData.resize(size_t(nLen));
            if (stream.read(vAppData.data(), nLen) != nLen)
                return false;
        }

        // Up to here everything went into locals, so a refusal leaves the members untouched. The
        // validity checks below read the members, so a false from them comes with the loaded
        // values already in place.
        std::memcpy(m_aAppSignature, aSig, 4);
        m_xRecycleExtent = xTable;
        m_vParams.swap(vParams);
        m_vAppData.swap(vAppData);
    } catch (const _CException&) {
        return false;
    }

    // Validity: only the low 16 bits of the header size count; positions compare unsigned.
    if ((static_cast<uint64_t>(getParam(0)) & 0xFFFF) != kHeaderSize)
        return false;
    if (static_cast<uint64_t>(getParam(1)) < kHeaderSize)
        return false;
    if (static_cast<uint64_t>(getParam(2)) < static_cast<uint64_t>(getParam(1)))
        return false;
    if (m_xRecycleExtent.m_nLength < 0)
        return false;
    return true;
}

int _CStgDescriptor::getAppData(std::vector<uint8_t>& vOut) const
{
    vOut.clear();
    if (m_vAppData.empty())
        return 0;
    if (m_vParams.size() < 4 || !hasFlag(flagPackAppData)) {
        vOut = m_vAppData;
        return int(vOut.size());
    }
    _CMemFile out;
    {
        _CInflateWriteStream inflater(&out, kZBuffer);
        const int n = int(m_vAppData.size());
        if (inflater.write(m_vAppData.data(), n) != n || !inflater.flush(kFlushComplete))
            return -1;
        // A stored area with bytes the inflater did not consume is refused as a whole, with vOut
        // still empty.
        if (inflater.getConsumedCount() != n)
            return -1;
    }
    const long long nOut = out.getStoredLength();
    // Empty output counts as a failure, since 0 is kept for no app data and setAppData never packs
    // an empty input.
    if (nOut <= 0 || nOut > 0x7fffffff)
        return -1;
    vOut.assign(out.getData(), out.getData() + nOut);
    return int(nOut);
}

int _CStgDescriptor::setAppData(const std::vector<uint8_t>& vData, _CDeflaterCache* pCache)
{
    if (vData.empty()) {
        m_vAppData.clear();
        return 0;
    }
    std::vector<uint8_t> vStored;
    if (m_vParams.size() >= 4 && hasFlag(flagPackAppData)) {
        if (vData.size() > 0x7fffffff)
            return -1;
        _CMemFile out;
        _CDeflateWriteStream deflater(&out, 9, kZBuffer, pCache);
        const int n = int(vData.size());
        if (deflater.write(vData.data(), n) != n || !deflater.flush(kFlushComplete) ||
            !deflater.isStreamEnd())
            return -1;
        vStored.assign(out.getData(), out.getData() + out.getStoredLength());
    } else {
        vStored = vData;
    }
    // The documented bound, and the room that the parameter list actually leaves.
    if (static_cast<long long>(vStored.size()) >= getAppDataBound())
        return -1;
    // Matters for long parameter lists: with eleven, 398 bytes pass the bound of 399 but would
    // need 117 + 2 + 398 = 517 bytes.
    if (imageSize(vStored.size()) > kHeaderSize)
        return -1;
    m_vAppData.swap(vStored);
    return int(m_vAppData.size());
}

} // namespace kestrow_qsf5
