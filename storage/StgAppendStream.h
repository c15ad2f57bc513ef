// A write-only stream that collects what it is given and moves it, every 2 MiB and at the
// end, into newly allocated extents of a container; `commit` hands the chain over.
#pragma once

#include "storage/Serial.h"

#include <memory>

namespace kestrow_qsf5 {

class _CStorage;

// Until `commit` the stream owns the extents it wrote: destroying it frees them again
// (wiped, since they were handed out since the last commit).
class _CStgAppendStream : public _CSequentialWriteOnlyStream
{
public:
    static constexpr long long kDefaultThreshold = 2097152;

    // pStorage is not owned and must outlive the stream; on a read-only storage the
    // stream accepts nothing. With bSingleExtent everything is written into one extent at
    // the end (and held in memory until then).
    _CStgAppendStream(_CStorage* pStorage, long long nThreshold = kDefaultThreshold,
                      bool bSingleExtent = false);
    ~_CStgAppendStream() override;

    // -1 also once the bytes taken would pass the storage's chain limit
    // (_CStorage::chainLimit): such a chain could not be read back whole.
    int write(const void* pData, int nCount) override;
    // Mode -1 does nothing; any other mode writes what is buffered and relinks the chain.
    bool flush(int iMode) override;
    const char* getName() override;

    // Writes the rest and appends the chain to vOut: the number of its extents, 0 when
    // nothing was written or the final write failed (the extents are then freed), -1 on a
    // read-only storage.
    int commit(_CExtents& vOut);
    bool _flushBuffer(bool bFinal);

    // Extents written so far and not yet handed over.
    const _CExtents& getChain() const { return m_vChain; }

private:
    void discard();

    _CStorage* m_pStorage;
    _CExtents m_vChain;
    std::unique_ptr<_CMemFile> m_pBuffer;
    long long m_nThreshold;
    long long m_nTaken = 0; // bytes accepted by write
    bool m_bSingleExtent;
};

} // namespace kestrow_qsf5
