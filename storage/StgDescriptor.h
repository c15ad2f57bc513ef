// The 512-byte container header: magic, application signature, the recycle-table extent,
// the parameter list (geometry, flags, counters) and the folder tree's app-data area.
// The container format is described in docs/storage-format.md.
#pragma once

#include "storage/Serial.h"

#include <cstdint>
#include <vector>

namespace kestrow_qsf5 {

class _CDeflaterCache;

// A plain record; the storage object owns one from open to close. Parameters missing from
// a short (loaded) list read as 0 and updates to them are skipped.
class _CStgDescriptor
{
public:
    // Indexes into the parameter list.
    enum : int {
        paramHeaderSize = 0,       // "nSizeOfStorageHeader"
        paramDataStart = 1,        // "nPosOfDataStart"
        paramDataEnd = 2,          // "nPosOfDataEnd"
        paramFlags = 3,            // the flag bits below
        paramRecycleSize = 4,      // "nSizeOfRecycleTable"
        paramExtentCount = 5,      // "nCountOfDataExtents"
        paramExtentSize = 6,       // "nSizeOfDataExtents"
        paramSuperBlockCount = 7,  // "nCountOfSuperBlocks"
        paramSuperBlockSpacing = 8 // "nSuperBlockSpacing"
    };
    // Bits of parameter 3.
    enum : long long {
        flagWriteExtentTag = 1,
        flagWriteSuperBlock = 2,
        flagPackTableData = 4,
        flagPackAppData = 8,
        flagWipeTrashData = 16,
    };
    static constexpr int kHeaderSize = 512;
    static constexpr int kDefaultParamCount = 9;
    static constexpr long long kDefaultFlags = 31;

    // A new container's header: zero signature, no recycle table, the nine defaults.
    _CStgDescriptor();

    // Reads a header at the stream's position; false for a bad magic or version, a short
    // or oversized header, or a failed validity check. *pNewerVersion (when given) says
    // whether the refusal was a header of a later format version than this library reads:
    // the magic is there and the version byte is higher. Nothing after that byte is read
    // then, since a later format may lay it out otherwise.
    [[nodiscard]] bool loadFromStream(_CStream& stream, bool* pNewerVersion = nullptr);
    // Writes the whole header (zero-filled to 512 bytes) at the stream's position; false
    // on a failed write or when the app data or the parameters do not fit.
    [[nodiscard]] bool saveToStream(_CStream& stream) const;

    // The app data unpacked: its length, 0 when there is none, -1 when it cannot be inflated.
    [[nodiscard]] int getAppData(std::vector<uint8_t>& vOut) const;
    // Stores new app data (deflated when flag bit 3 is set): the stored length, 0 for
    // empty input (area cleared), -1 when packing fails or it does not fit (old data kept).
    // Packing uses the cache's deflate state when one is given.
    [[nodiscard]] int setAppData(const std::vector<uint8_t>& vData, _CDeflaterCache* pCache = nullptr);

    bool hasParam(int i) const { return i >= 0 && size_t(i) < m_vParams.size(); }
    long long getParam(int i) const { return hasParam(i) ? m_vParams[size_t(i)] : 0; }
    void setParam(int i, long long nValue);
    void addParam(int i, long long nDelta);
    // A flag of parameter 3; false when the list holds fewer than four parameters.
    bool hasFlag(long long nFlag) const { return (getParam(paramFlags) & nFlag) != 0; }
    // 14 when every extent carries tags (flag bit 0), else 0.
    int getTagSize() const { return hasFlag(flagWriteExtentTag) ? 14 : 0; }
    // The app-data bound: stored app data must be shorter than this (399 in a 512-byte header).
    int getAppDataBound() const;

    unsigned char m_aAppSignature[4] = {0, 0, 0, 0};
    _CExtent m_xRecycleExtent; // where the stored recycle table lies
    std::vector<int64_t> m_vParams;
    int m_nExpectedParams = kDefaultParamCount; // a loaded list is padded to this many
    std::vector<uint8_t> m_vAppData;            // as stored (deflated when flag bit 3 is set)

private:
    // Bytes that the stored image takes up to the end of the app data.
    long long imageSize(size_t nAppData) const;
};

} // namespace kestrow_qsf5
