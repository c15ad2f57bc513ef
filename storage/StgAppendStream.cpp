// Buffered writing of a content into a new chain of extents.
#include "storage/StgAppendStream.h"

#include "storage/Storage.h"

namespace kestrow_qsf5 {

// A read-only storage is kept as null, so the later null checks refuse it as well.
_CStgAppendStream::_CStgAppendStream(_CStorage* pStorage, long long nThreshold, bool bSingleExtent)
    : m_pStorage(pStorage != nullptr && !pStorage->isReadOnly() ? pStorage : nullptr),
      m_pBuffer(std::make_unique<_CMemFile>()), m_nThreshold(nThreshold), m_bSingleExtent(bSingleExtent)
{
}

_CStgAppendStream::~_CStgAppendStream()
{
    // A chain that was never handed over belongs to nobody: give it back.
    if (m_pStorage != nullptr && !m_pStorage->isReadOnly() && !m_vChain.empty())
        (void)m_pStorage->trashExtents(m_vChain, true);
}

const char* _CStgAppendStream::getName()
{
    return "_CStgAppendStream";
}

int _CStgAppendStream::write(const void* pData, int nCount)
{
    if (m_pStorage == nullptr || m_pStorage->isReadOnly() || nCount < 1 || pData == nullptr)
        return -1;
    // The count is compared with the room left: with a limit of 100 and 90 bytes taken, 10 more
    // are accepted and 11 are refused whole.
    if (nCount > m_pStorage->chainLimit() - m_nTaken)
        return -1;
    // The threshold is tested before the new data is added, so the buffer can pass it by one write
    // and is moved out on the next. If that fails, none of this call's data is taken.
    if (m_pBuffer->getSize() >= m_nThreshold && !_flushBuffer(false))
        return -1;
    if (m_pBuffer->write(pData, nCount) != nCount)
        return -1;
    m_nTaken += nCount;
    return nCount;
}

bool _CStgAppendStream::_flushBuffer(bool bFinal)
{
    if (m_pStorage == nullptr || m_pStorage->isReadOnly())
        return false;
    if (m_bSingleExtent && !bFinal)
        return true;
    bool bOk = true;
    const long long nBuffered = m_pBuffer->getSize();
    if (nBuffered > 0) {
        // Saved so that a failed flush can put the position back and the buffer keeps its content
        // for another try.
        const long long nPosition = m_pBuffer->getPosition();
        _CExtents vNew;
        if (m_pBuffer->setPosition(0) &&
            m_pStorage->streamIn(*m_pBuffer, nBuffered, vNew, m_bSingleExtent) == nBuffered) {
            m_vChain.insert(m_vChain.end(), vNew.begin(), vNew.end());
            m_pBuffer = std::make_unique<_CMemFile>();
        } else {
            (void)m_pBuffer->setPosition(nPosition);
            bOk = false;
        }
    }
    // Extents written by different flushes are linked to one another at the end.
    if (bFinal && bOk && m_vChain.size() >= 2)
        return m_pStorage->_writeExtentBidiLinks(m_vChain);
    return bOk;
}

bool _CStgAppendStream::flush(int iMode)
{
    if (iMode == kFlushNone)
        return true;
    return _flushBuffer(true);
}

// Forgets the extents without freeing them, so they must already have been handed over or trashed.
void _CStgAppendStream::discard()
{
    m_vChain.clear();
    m_pBuffer = std::make_unique<_CMemFile>();
}

int _CStgAppendStream::commit(_CExtents& vOut)
{
    if (m_pStorage == nullptr || m_pStorage->isReadOnly())
        return -1;
    if (!flush(kFlushComplete)) {
        (void)m_pStorage->trashExtents(m_vChain, true);
        // Clearing the chain keeps the destructor from trashing the same extents again.
        discard();
        return 0;
    }
    const int nCount = int(m_vChain.size());
    vOut.insert(vOut.end(), m_vChain.begin(), m_vChain.end());
    // vOut now holds the extents; without this the destructor would free them under their new
    // owner.
    discard();
    return nCount;
}

} // namespace kestrow_qsf5
