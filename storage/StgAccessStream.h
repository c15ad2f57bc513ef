// A random-access stream over an existing chain of extents: its bytes are the payloads of
// the chain's extents in order. Positions are 64-bit throughout.
#pragma once

#include "storage/Serial.h"

namespace kestrow_qsf5 {

class _CStorage;

class _CStgAccessStream : public _CRandomAccessStream
{
public:
    _CStgAccessStream() = default;

    // Takes a copy of the chain's usable extents (those with payload); does nothing for a
    // null storage or an empty chain. The storage is not owned and must outlive the stream.
    void open(const _CStorage* pStorage, const _CExtents& vChain);

    int read(void* pBuffer, int nCount) override;
    // Overwrites bytes in place; never extends the chain. -1 at or past the end.
    int write(const void* pData, int nCount) override;
    // The result is clamped to 0 .. size; origin 2 counts back from the end.
    bool seek(long long nOffset, _TWhence eOrigin) override;
    long long getSize() override;
    bool setSize(long long nSize) override;
    long long getPosition() override;
    bool flush(int iMode) override;
    const char* getName() override;

private:
    const _CStorage* m_pStorage = nullptr;
    _CExtents m_vChain;
    long long m_nSize = 0;
    long long m_nPosition = 0;
};

} // namespace kestrow_qsf5
