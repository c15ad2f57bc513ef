// Reading and in-place rewriting of a chain of extents as one stream.
#include "storage/StgAccessStream.h"

#include "storage/Storage.h"

#include <algorithm>

namespace kestrow_qsf5 {

void _CStgAccessStream::open(const _CStorage* pStorage, const _CExtents& vChain)
{
    // Returning here leaves the chain and position of an earlier open in place.
    if (pStorage == nullptr || vChain.empty())
        return;
    m_pStorage = pStorage;
    m_nPosition = 0;
    m_vChain.clear();
    m_nSize = 0;
    const int T = pStorage->getTagSize();
    for (const _CExtent& x : vChain) {
        // An extent's payload is its length less two tag sizes: with T = 8, a length of 100 adds
        // 84 bytes, while one of 16 adds none and is dropped.
        if (x.m_nPosition >= 0 && x.m_nLength > 2 * T) {
            m_vChain.push_back(x);
            m_nSize += x.m_nLength - 2 * T;
        }
    }
}

int _CStgAccessStream::read(void* pBuffer, int nCount)
{
    if (m_pStorage == nullptr)
        return -1;
    const int r = m_pStorage->_readDataAt(pBuffer, nCount, m_vChain, m_nPosition);
    // The position advances by what was really read, so after a short read the next call continues
    // at the first byte not delivered.
    if (r > 0)
        m_nPosition += r;
    return r;
}

int _CStgAccessStream::write(const void* pData, int nCount)
{
    if (pData == nullptr || nCount < 1 || m_pStorage == nullptr || m_pStorage->isReadOnly())
        return -1;
    if (m_nPosition >= m_nSize)
        return -1;
    _CMemFile source(pData, nCount);
    const int r = m_pStorage->_rewriteDataAt(source, nCount, m_vChain, m_nPosition);
    if (r > 0)
        m_nPosition += r;
    return r;
}

bool _CStgAccessStream::seek(long long nOffset, _TWhence eOrigin)
{
    long long nTarget = 0;
    bool bOverflow = false; // a saturated target is clamped like any other
    if (!seekTarget(nOffset, eOrigin, m_nPosition, m_nSize, &nTarget, &bOverflow))
        return false;
    // With a size of 84, a seek to 100 succeeds and lands on 84, where write then returns -1.
    m_nPosition = std::clamp<long long>(nTarget, 0, m_nSize);
    return true;
}

long long _CStgAccessStream::getSize()
{
    return m_pStorage == nullptr ? -1 : m_nSize;
}

// The size is fixed by the extents given to open.
bool _CStgAccessStream::setSize(long long)
{
    return false;
}

long long _CStgAccessStream::getPosition()
{
    return m_nPosition;
}

// write passes its data straight to the storage, so nothing is held back here.
bool _CStgAccessStream::flush(int)
{
    return true;
}

const char* _CStgAccessStream::getName()
{
    return "_CStgAccessStream";
}

} // namespace kestrow_qsf5
