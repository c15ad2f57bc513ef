// The stream base, the copy routine, the sequential and read-only bases, and the
// constant, custom and limited streams.
#include "storage/Stream.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace kestrow_qsf5 {

// Computes the target but does not check it against the stream's range; that is left to the
// caller. An overflow still returns true with the nearest 64-bit limit in *pnTarget, so a caller
// has to look at *pbOverflow as well as the result.
bool seekTarget(long long nOffset, _TWhence eOrigin, long long nPosition, long long nSize,
                long long* pnTarget, bool* pbOverflow)
{
    *pbOverflow = false;
    switch (eOrigin) {
    case whenceBegin:
        *pnTarget = nOffset;
        return true;
    case whenceCurrent:
        if (__builtin_add_overflow(nPosition, nOffset, pnTarget)) {
            *pbOverflow = true;
            *pnTarget = nOffset > 0 ? LLONG_MAX : LLONG_MIN;
        }
        return true;
    case whenceEnd:
        // The offset counts backwards from the end: size 100 and offset 10 give 90, offset -10
        // gives 110. An upward overflow therefore needs a negative offset, the reverse of the
        // current-position case.
        if (__builtin_sub_overflow(nSize, nOffset, pnTarget)) {
            *pbOverflow = true;
            *pnTarget = nOffset < 0 ? LLONG_MAX : LLONG_MIN;
        }
        return true;
    default:
        return false;
    }
}

bool _CStream::setPosition(long long nPosition)
{
    return seek(nPosition, whenceBegin);
}

const char* _CStream::getName()
{
    return "_CStream";
}

long long _CStream::copy(_CStream& source, _CStream& target, long long nCount, int nBufferSize,
                         int iFlushMode)
{
    const int nBuffer = (nBufferSize >= 1 && nBufferSize <= 1073741824) ? nBufferSize : 1048576;
    // A copy of fewer bytes than the buffer holds never uses the rest of it.
    const int nAlloc =
        nCount >= 0 ? int(std::min<long long>(nBuffer, std::max<long long>(nCount, 1))) : nBuffer;
    // Not zero-filled: only the bytes a read delivered are ever written on.
    std::unique_ptr<unsigned char[]> pBuf(new (std::nothrow) unsigned char[size_t(nAlloc)]);
    if (!pBuf)
        return -1;

    // A negative count becomes LLONG_MAX, so the chunk size below needs no special case for it.
    long long nRemaining = nCount < 0 ? LLONG_MAX : nCount;
    long long nTotal = 0;
    while (nCount < 0 || nRemaining > 0) {
        // A count of 2500000 with a 1048576-byte buffer is read as 1048576, 1048576 and 402848
        // bytes.
        const int nChunk = int(std::min<long long>(nRemaining, nAlloc));
        const int r = source.read(pBuf.get(), nChunk);
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        // A failure here or on a later read leaves the earlier chunks in the target; nothing is
        // rolled back.
        if (target.write(pBuf.get(), r) != r)
            return -1;
        nTotal += r;
        nRemaining -= r;
        if (r < nChunk)
            break;
    }
    if (nTotal > 0 && !target.flush(iFlushMode))
        return -1;
    return nTotal;
}

int _CRandomReadOnlyStream::write(const void*, int)
{
    return -1;
}

bool _CRandomReadOnlyStream::flush(int)
{
    return true;
}

bool _CSequentialAccessStream::seek(long long, _TWhence)
{
    return false;
}

long long _CSequentialAccessStream::getSize()
{
    return -1;
}

bool _CSequentialAccessStream::setSize(long long)
{
    return false;
}

long long _CSequentialAccessStream::getPosition()
{
    return -1;
}

int _CSequentialReadOnlyStream::write(const void*, int)
{
    return -1;
}

bool _CSequentialReadOnlyStream::flush(int)
{
    return true;
}

int _CSequentialWriteOnlyStream::read(void*, int)
{
    return -1;
}

// --- constant stream ---

_CConstReadStream::_CConstReadStream(long long nSize, unsigned char cValue)
    : m_nSize(nSize < 0 ? 0 : nSize), m_cValue(cValue)
{
}

int _CConstReadStream::read(void* pBuffer, int nCount)
{
    if (!pBuffer)
        return -1;
    // The minimum is taken in 64 bits and never exceeds nCount, so the casts below lose nothing. A
    // negative nCount or a position at the end makes n zero or less, which returns 0.
    const long long n = std::min<long long>(nCount, m_nSize - m_nPosition);
    if (n <= 0)
        return 0;
    std::memset(pBuffer, m_cValue, size_t(n));
    m_nPosition += n;
    return int(n);
}

bool _CConstReadStream::seek(long long nOffset, _TWhence eOrigin)
{
    long long nTarget = 0;
    bool bOverflow = false;
    if (!seekTarget(nOffset, eOrigin, m_nPosition, m_nSize, &nTarget, &bOverflow))
        return false;
    // The end itself is a valid position: with size 10, targets 0 to 10 are accepted and 11 is
    // refused. A refused seek leaves m_nPosition as it was.
    if (bOverflow || nTarget < 0 || nTarget > m_nSize)
        return false;
    m_nPosition = nTarget;
    return true;
}

long long _CConstReadStream::getSize()
{
    return m_nSize;
}

bool _CConstReadStream::setSize(long long nSize)
{
    if (nSize < 0)
        return false;
    m_nSize = nSize;
    // Shrinking from 10 to 4 with the position at 8 moves the position to 4, which keeps it within
    // 0..m_nSize.
    if (m_nPosition > nSize)
        m_nPosition = nSize;
    return true;
}

long long _CConstReadStream::getPosition()
{
    return m_nPosition;
}

// --- custom stream ---

_CCustomStream::_CCustomStream(_TCustomRead pRead, _TCustomWrite pWrite, _TCustomFlush pFlush,
                               _TCustomSeek pSeek, _TCustomGetSize pGetSize, _TCustomSetSize pSetSize,
                               _TCustomGetPosition pGetPosition, void* pUser)
    : m_pRead(pRead), m_pWrite(pWrite), m_pFlush(pFlush), m_pSeek(pSeek), m_pGetSize(pGetSize),
      m_pSetSize(pSetSize), m_pGetPosition(pGetPosition), m_pUser(pUser)
{
}

int _CCustomStream::read(void* pBuffer, int nCount)
{
    // The callback's count is returned unchanged, and copy hands it straight on to write, so a
    // callback must not report more than nCount bytes.
    return m_pRead ? m_pRead(pBuffer, nCount, m_pUser) : -1;
}

int _CCustomStream::write(const void* pData, int nCount)
{
    return m_pWrite ? m_pWrite(pData, nCount, m_pUser) : -1;
}

bool _CCustomStream::seek(long long nOffset, _TWhence eOrigin)
{
    // The origin arrives as a plain int and is not checked here; refusing values other than 0, 1
    // and 2 is up to the callback.
    return m_pSeek ? m_pSeek(nOffset, int(eOrigin), m_pUser) : false;
}

long long _CCustomStream::getSize()
{
    return m_pGetSize ? m_pGetSize(m_pUser) : -1;
}

bool _CCustomStream::setSize(long long nSize)
{
    return m_pSetSize ? m_pSetSize(nSize, m_pUser) : false;
}

long long _CCustomStream::getPosition()
{
    return m_pGetPosition ? m_pGetPosition(m_pUser) : -1;
}

bool _CCustomStream::flush(int iMode)
{
    // If a missing callback counted as failure, copying to a stream without one would return -1
    // after all the data had been written.
    return m_pFlush ? m_pFlush(iMode, m_pUser) : true;
}

const char* _CCustomStream::getName()
{
    return "_CCustomStream";
}

// --- limited read stream ---

_CLimitedReadStream::_CLimitedReadStream(_CStream* pSource, long long nLimit)
    : m_pSource(pSource), m_nLimit(nLimit)
{
}

int _CLimitedReadStream::read(void* pBuffer, int nCount)
{
    if (!m_pSource)
        return -1;
    // The remaining allowance caps the request: with a limit of 100 and 80 delivered, a request
    // for 50 asks the source for 20.
    const int n = int(std::min<long long>(nCount, m_nLimit - m_nDelivered));
    if (n < 0)
        return 0;
    const int r = m_pSource->read(pBuffer, n);
    if (r > 0) {
        m_nDelivered += r;
        return r;
    }
    // After an end or an error no allowance may remain, so m_nDelivered jumps to the larger of the
    // limit and 2147483647. With a limit of 100 the next n is negative, and read returns 0 without
    // asking the source again.
    m_nDelivered = std::max<long long>(m_nLimit, 2147483647);
    return r;
}

} // namespace kestrow_qsf5
