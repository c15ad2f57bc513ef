// The memory stream: a growable owned buffer, or a read-only view of a caller's bytes.
#include "storage/Stream.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kestrow_qsf5 {

_CMemFile::_CMemFile() = default;

_CMemFile::_CMemFile(const void* pData, long long nSize)
{
    if (pData && nSize >= 0) {
        m_pView = static_cast<const unsigned char*>(pData);
        m_nSize = nSize;
        // With all its bytes counted as stored, a view never reaches the zero fill in read. A size
        // of 0 still makes a view, not an owned buffer.
        m_nStored = nSize;
    }
}

_CMemFile::~_CMemFile()
{
    std::free(m_pBuf);
}

const unsigned char* _CMemFile::getData() const
{
    return m_pView ? m_pView : m_pBuf;
}

long long _CMemFile::getStoredLength() const
{
    return m_nStored;
}

bool _CMemFile::reserve(long long nCapacity)
{
    if (nCapacity <= m_nCapacity)
        return true;
    if (nCapacity < 0 || static_cast<unsigned long long>(nCapacity) > SIZE_MAX / 2)
        return false;
    // When realloc fails the old block stays valid and both fields are unchanged, so write can try
    // again with a smaller size.
    void* p = std::realloc(m_pBuf, size_t(nCapacity));
    if (!p)
        return false;
    m_pBuf = static_cast<unsigned char*>(p);
    m_nCapacity = nCapacity;
    return true;
}

int _CMemFile::read(void* pBuffer, int nCount)
{
    if (!pBuffer || nCount < 1 || m_nPosition < 0)
        return -1;
    const long long n = m_nPosition >= m_nSize ? 0 : std::min<long long>(nCount, m_nSize - m_nPosition);
    if (n <= 0)
        return 0;
    const unsigned char* pSrc = getData();
    unsigned char* pDst = static_cast<unsigned char*>(pBuffer);
    // Bytes past m_nStored have no defined content in the buffer, so zeros are produced for them.
    // With 10 stored, size 30, position 5 and a count of 20, 5 bytes are copied and 15 zeroed;
    // from position 15 nothing is copied.
    const long long nFromStore = std::max<long long>(0, std::min(n, m_nStored - m_nPosition));
    if (nFromStore > 0)
        std::memcpy(pDst, pSrc + m_nPosition, size_t(nFromStore));
    if (n > nFromStore)
        std::memset(pDst + nFromStore, 0, size_t(n - nFromStore));
    m_nPosition += n;
    return int(n);
}

int _CMemFile::write(const void* pData, int nCount)
{
    if (!pData || nCount <= 0 || m_nPosition < 0 || m_pView)
        return -1;
    long long nEnd = 0;
    if (__builtin_add_overflow(m_nPosition, static_cast<long long>(nCount), &nEnd))
        return -1;
    if (nEnd > m_nStored) {
        if (nEnd > m_nCapacity) {
            // Doubling keeps many small writes from reallocating each time: capacity 100 and an
            // end of 120 ask for 200. If that much is refused, exactly 120 is tried.
            const long long nDouble = m_nCapacity > LLONG_MAX / 2 ? LLONG_MAX : m_nCapacity * 2;
            if (!reserve(std::max(nDouble, nEnd)) && !reserve(nEnd))
                return -1;
        }
        // Only a gap left by a seek past the end is zero-filled; the rest is written below.
        if (m_nPosition > m_nStored)
            std::memset(m_pBuf + m_nStored, 0, size_t(m_nPosition - m_nStored));
        // Updated only after the gap fill, which needs the old value. The size may already be
        // larger: after setSize(100), a first write ending at 20 leaves it at 100.
        m_nStored = nEnd;
        m_nSize = std::max(m_nSize, m_nStored);
    }
    std::memcpy(m_pBuf + m_nPosition, pData, size_t(nCount));
    m_nPosition = nEnd;
    return nCount;
}

bool _CMemFile::seek(long long nOffset, _TWhence eOrigin)
{
    long long nTarget = 0;
    bool bOverflow = false;
    if (!seekTarget(nOffset, eOrigin, m_nPosition, m_nSize, &nTarget, &bOverflow))
        return false;
    if (bOverflow)
        return false;
    // A view of 100 bytes accepts targets up to 99. An owned buffer of that size moved to 100 ends
    // up with size 101.
    if (m_pView && nTarget >= m_nSize)
        return false;
    if (nTarget < 0) {
        m_nPosition = 0;
        return true;
    }
    if (nTarget < m_nSize) {
        m_nPosition = nTarget;
        return true;
    }
    // Seeking at or past the end of an owned buffer grows it to target + 1.
    if (nTarget == LLONG_MAX || !setSize(nTarget + 1))
        return false;
    m_nPosition = nTarget;
    return true;
}

long long _CMemFile::getSize()
{
    return m_nSize;
}

bool _CMemFile::setSize(long long nSize)
{
    if (nSize < 0 || m_pView)
        return false;
    if (nSize < m_nStored) {
        m_nStored = nSize;
        // Memory is given back only when the block is clearly too large. With capacity 1000,
        // shrinking to 300 reallocates (1000 > 400), while shrinking to 800 keeps the block (1000
        // <= 1064). If that realloc fails, the larger block simply stays in use.
        if (m_nCapacity > 4 * (nSize / 3)) {
            // Zero is handled apart because realloc with size 0 does not behave the same
            // everywhere.
            if (nSize == 0) {
                std::free(m_pBuf);
                m_pBuf = nullptr;
                m_nCapacity = 0;
            } else if (void* p = std::realloc(m_pBuf, size_t(nSize))) {
                m_pBuf = static_cast<unsigned char*>(p);
                m_nCapacity = nSize;
            }
        }
    } else if (nSize > m_nStored) {
        // Only room is reserved; m_nStored stays as it is, so the added bytes read as zeros
        // without being written.
        if (!reserve(nSize))
            return false;
    }
    m_nSize = nSize;
    if (m_nPosition > nSize)
        m_nPosition = nSize;
    return true;
}

long long _CMemFile::getPosition()
{
    return m_nPosition;
}

bool _CMemFile::flush(int)
{
    return true;
}

const char* _CMemFile::getName()
{
    return "_CMemFile";
}

} // namespace kestrow_qsf5
