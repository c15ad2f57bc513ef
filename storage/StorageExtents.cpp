// Extent tags, super blocks and the positional reads and writes over chains of extents.
#include "storage/Storage.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kestrow_qsf5 {

namespace {

constexpr char kSuperMagic[4] = {'\\', 'S', 'U', 'P'};

// Valid, and its end is addressable: getEnd() cannot overflow.
bool isAddressable(const _CExtent& x)
{
    return isValid(x) && x.m_nPosition <= _CRecycle::kMaxPosition - x.m_nLength;
}

// Walks the payloads of a chain from logical position nPosition for up to nCount bytes.
// For each piece it calls move(container position, bytes done so far, piece length),
// which returns the bytes it moved; a short or failed move ends the walk. Returns the
// bytes moved in all.
template <typename F>
int walkPayload(const _CExtents& vChain, int T, long long nPosition, int nCount, F&& move)
{
    int nDone = 0;
    long long nOffset = 0; // logical offset of the current extent's payload
    for (const _CExtent& x : vChain) {
        if (nDone >= nCount)
            break;
        const long long nPayload = static_cast<long long>(x.m_nLength) - 2 * T;
        if (nPayload <= 0)
            continue;
        const long long nAt = nPosition + nDone;
        if (nAt < nOffset + nPayload) {
            const long long nWithin = nAt - nOffset;
            const int nTake = int(std::min<long long>(nCount - nDone, nPayload - nWithin));
            const long long r = move(x.m_nPosition + T + nWithin, nDone, nTake);
            if (r > 0)
                nDone += int(r);
            if (r != nTake)
                break;
        }
        nOffset += nPayload;
    }
    return nDone;
}

// kind, value, checksum of the value, kind again.
void encodeTag(unsigned char* p, int8_t nKind, int64_t nValue)
{
    p[0] = static_cast<unsigned char>(nKind);
    putLE(p + 1, static_cast<uint64_t>(nValue), 8);
    putLE(p + 9, _CStorage::_checksumOfUint64(static_cast<uint64_t>(nValue)), 4);
    p[13] = static_cast<unsigned char>(nKind);
}

} // namespace

uint32_t _CStorage::_checksumOfUint64(uint64_t nValue)
{
    char aText[17];
    std::snprintf(aText, sizeof aText, "%08x%08x", unsigned(nValue >> 32), unsigned(nValue & 0xffffffffu));
    return static_cast<uint32_t>(adler32(1, reinterpret_cast<const Bytef*>(aText), 16));
}

bool _CStorage::_writeExtentTag(_CStream& stream, int8_t nKind, int64_t nValue)
{
    unsigned char a[kTagSize];
    encodeTag(a, nKind, nValue);
    return stream.write(a, kTagSize) == kTagSize;
}

bool _CStorage::_verifyExtentTag(_CStream& stream, int8_t nKind, int64_t nValue)
{
    unsigned char a[kTagSize];
    if (stream.read(a, kTagSize) != kTagSize)
        return false;
    const int64_t nRead = static_cast<int64_t>(getLE(a + 1, 8));
    const uint32_t nSum = static_cast<uint32_t>(getLE(a + 9, 4));
    return static_cast<int8_t>(a[0]) == nKind && static_cast<int8_t>(a[13]) == nKind && nRead == nValue &&
           nSum == _checksumOfUint64(static_cast<uint64_t>(nValue));
}

bool _CStorage::seekTo(long long nPosition) const
{
    if (m_pStream == nullptr || nPosition < 0 || nPosition > (1ll << 62) - m_nBase)
        return false;
    return m_pStream->seek(m_nBase + nPosition, whenceBegin);
}

bool _CStorage::seekInside(long long nPosition) const
{
    if (m_pStream == nullptr || nPosition < 0 || nPosition > (1ll << 62) - m_nBase)
        return false;
    const long long nSize = m_pStream->getSize();
    return nSize >= 0 && m_nBase + nPosition < nSize && m_pStream->seek(m_nBase + nPosition, whenceBegin);
}

bool _CStorage::_writeSuperBlock(const _CExtent& xExtent)
{
    _dropTableCopy(); // the stretch it copied may be written now
    if (m_pStream == nullptr || !isValid(xExtent) || !seekTo(xExtent.m_nPosition))
        return false;
    unsigned char a[kSuperBlockSize];
    encodeTag(a, tagSuperHead, -1);
    std::memcpy(a + 14, kSuperMagic, 4);
    putLE(a + 18, static_cast<uint64_t>(xExtent.m_nPosition), 8);
    putLE(a + 26, _checksumOfUint64(static_cast<uint64_t>(xExtent.m_nPosition)), 4);
    encodeTag(a + 30, tagSuperTail, -1);
    return m_pStream->write(a, kSuperBlockSize) == kSuperBlockSize;
}

bool _CStorage::_verifySuperBlock(const _CExtent& xExtent) const
{
    if (m_pStream == nullptr || !isValid(xExtent) || !seekInside(xExtent.m_nPosition))
        return false;
    if (!_verifyExtentTag(*m_pStream, tagSuperHead, -1))
        return false;
    unsigned char a[16];
    if (m_pStream->read(a, 16) != 16)
        return false;
    if (!_verifyExtentTag(*m_pStream, tagSuperTail, -1))
        return false;
    const int64_t nPos = static_cast<int64_t>(getLE(a + 4, 8));
    const uint32_t nSum = static_cast<uint32_t>(getLE(a + 12, 4));
    return std::memcmp(a, kSuperMagic, 4) == 0 && nPos == xExtent.m_nPosition &&
           nSum == _checksumOfUint64(static_cast<uint64_t>(xExtent.m_nPosition));
}

int _CStorage::_writeDataAt(_CStream& source, int nCount, const _CExtent& xExtent, const _CExtentTag& xTag)
{
    _dropTableCopy(); // the stretch it copied may be written now
    if (!canWrite() || nCount < 1 || !isValid(xExtent))
        return -1;
    const int T = getTagSize();
    if (static_cast<long long>(xExtent.m_nLength) - 2 * T < nCount)
        return -1;
    if (!seekTo(xExtent.m_nPosition))
        return -1;
    if (T > 0 && !_writeExtentTag(*m_pStream, xTag.nHeadKind, xTag.nHeadValue))
        return -1;
    if (_CStream::copy(source, *m_pStream, nCount, _CStream::copyBufferFor(nCount), kFlushComplete) != nCount)
        return -1;
    if (T > 0 && !_writeExtentTag(*m_pStream, xTag.nTailKind, xTag.nTailValue))
        return -1;
    return nCount;
}

bool _CStorage::_writeExtentBidiLinks(const _CExtents& vChain)
{
    _dropTableCopy(); // the stretch it copied may be written now
    if (!canWrite() || !m_xHeader.hasFlag(_CStgDescriptor::flagWriteExtentTag) || vChain.empty())
        return false;
    bool bOk = true;
    for (size_t i = 0; i < vChain.size(); ++i) {
        const _CExtent& x = vChain[i];
        const int64_t nPrev = i == 0 ? -1 : vChain[i - 1].m_nPosition;
        const int64_t nNext = i + 1 == vChain.size() ? -1 : vChain[i + 1].m_nPosition;
        // An extent whose end cannot be addressed comes from damaged data: left untouched.
        if (!isAddressable(x)) {
            bOk = false;
            continue;
        }
        if (seekTo(x.m_nPosition))
            (void)_writeExtentTag(*m_pStream, tagChainHead, nPrev);
        const bool bTail = seekTo(x.getEnd() - kTagSize) && _writeExtentTag(*m_pStream, tagChainTail, nNext);
        bOk = bOk && bTail;
    }
    return bOk;
}

int _CStorage::_readDataAt(void* pBuffer, int nCount, const _CExtents& vChain, long long nPosition) const
{
    if (m_pStream == nullptr || nPosition < 0 || nCount < 0 || pBuffer == nullptr || vChain.empty())
        return -1;
    if (nCount == 0)
        return 0;
    unsigned char* pOut = static_cast<unsigned char*>(pBuffer);
    return walkPayload(vChain, getTagSize(), nPosition, nCount, [&](long long nAt, int nDone, int nTake) {
        if (m_xWindow.bOpen)
            return readThroughWindow(nAt, pOut + nDone, nTake);
        if (!seekInside(nAt))
            return -1;
        return m_pStream->read(pOut + nDone, nTake);
    });
}

namespace {
constexpr int kWindowSmallest = 4096;
constexpr int kWindowLargest = 256 * 1024;
} // namespace

void _CStorage::_openReadWindow()
{
    m_xWindow = _CReadWindow();
    m_xWindow.bOpen = true;
    m_xWindow.nNextSize = kWindowSmallest;
}

void _CStorage::_closeReadWindow()
{
    m_xWindow = _CReadWindow();
}

int _CStorage::readThroughWindow(long long nPosition, unsigned char* pOut, int nCount) const
{
    if (m_pStream == nullptr || nPosition < 0 || nPosition > (1ll << 62) - m_nBase)
        return -1;
    _CReadWindow& w = m_xWindow;
    const long long nAt = m_nBase + nPosition;
    if (w.nStart >= 0 && nAt >= w.nStart && nAt + nCount <= w.nStart + w.nLength) {
        std::memcpy(pOut, w.vBytes.data() + (nAt - w.nStart), size_t(nCount));
        ++w.nServed;
        return nCount;
    }
    if (w.nStart >= 0)
        w.nNextSize = w.nServed > 1 ? std::min(2 * w.nNextSize, kWindowLargest) : kWindowSmallest;
    w.nStart = -1;
    w.nLength = 0;
    w.nServed = 0;
    const long long nSize = m_pStream->getSize();
    if (nSize < 0 || nAt >= nSize || !m_pStream->seek(nAt, whenceBegin))
        return -1;
    if (nCount >= kWindowLargest)
        return m_pStream->read(pOut, nCount); // a large read gains nothing from a copy
    const int nWanted = int(std::min<long long>(std::max(nCount, w.nNextSize), nSize - nAt));
    w.vBytes.resize(size_t(std::max(nWanted, 1)));
    const int nRead = m_pStream->read(w.vBytes.data(), nWanted);
    if (nRead < 0)
        return -1;
    w.nStart = nAt;
    w.nLength = nRead;
    w.nServed = 1;
    const int nTaken = std::min(nCount, nRead);
    std::memcpy(pOut, w.vBytes.data(), size_t(nTaken));
    return nTaken;
}

namespace {
// A table copy reads this much around a small table, and only tables this small use it.
constexpr int kTableCopyBytes = 16384;
} // namespace

int _CStorage::_readTableAt(void* pBuffer, int nCount, const _CExtents& vChain, bool& bFromCopy) const
{
    bFromCopy = false;
    const int T = getTagSize();
    // Only a table in one extent that holds the bytes asked for; the rest (and every read
    // while the window is open) goes as any chain read does.
    if (m_nTableCopyHolds == 0 || m_xWindow.bOpen || m_pStream == nullptr || pBuffer == nullptr ||
        nCount < 1 || nCount > kTableCopyBytes / 4 || vChain.size() != 1 || !isAddressable(vChain.front()) ||
        static_cast<long long>(vChain.front().m_nLength) - 2 * T < nCount ||
        vChain.front().m_nPosition > (1ll << 62) - m_nBase)
        return _readDataAt(pBuffer, nCount, vChain, 0);
    _CTableCopy& c = m_xTableCopy;
    const long long nAt = m_nBase + vChain.front().m_nPosition + T;
    if (c.nStart >= 0 && nAt >= c.nStart && nAt + nCount <= c.nStart + c.nLength) {
        std::memcpy(pBuffer, c.vBytes.data() + (nAt - c.nStart), size_t(nCount));
        bFromCopy = true;
        return nCount;
    }
    // A new copy on the side the reads move to: below this table when it lies below the one
    // that made the last copy, else from it on.
    const bool bDown = c.nMissAt >= 0 && nAt < c.nMissAt;
    c.nMissAt = nAt;
    c.nStart = -1;
    const long long nSize = m_pStream->getSize();
    if (nSize < 0 || nAt + nCount > nSize)
        return _readDataAt(pBuffer, nCount, vChain, 0);
    const long long nFrom = bDown ? std::max(m_nBase, nAt + nCount - kTableCopyBytes) : nAt;
    const long long nTo = bDown ? nAt + nCount : std::min(nSize, nAt + kTableCopyBytes);
    // The buffer keeps its full size from one copy to the next, so that no copy clears it
    // first (one near the container's end is shorter).
    if (c.vBytes.size() < size_t(kTableCopyBytes))
        c.vBytes.resize(size_t(kTableCopyBytes));
    if (!m_pStream->seek(nFrom, whenceBegin) ||
        m_pStream->read(c.vBytes.data(), int(nTo - nFrom)) != nTo - nFrom)
        return _readDataAt(pBuffer, nCount, vChain, 0);
    c.nStart = nFrom;
    c.nLength = nTo - nFrom;
    std::memcpy(pBuffer, c.vBytes.data() + (nAt - nFrom), size_t(nCount));
    return nCount;
}

void _CStorage::_dropTableCopy() const
{
    if (m_xTableCopy.nStart >= 0 || m_xTableCopy.nMissAt >= 0)
        m_xTableCopy = _CTableCopy();
}

void _CStorage::_holdTableCopy(bool bHold)
{
    if (bHold) {
        ++m_nTableCopyHolds;
    } else if (m_nTableCopyHolds > 0 && --m_nTableCopyHolds == 0) {
        _dropTableCopy();
    }
}

int _CStorage::_rewriteDataAt(_CStream& source, int nCount, const _CExtents& vChain,
                              long long nPosition) const
{
    _dropTableCopy(); // the stretch it copied may be written now
    if (!canWrite() || nPosition < 0 || nCount < 1)
        return -1;
    return walkPayload(vChain, getTagSize(), nPosition, nCount, [&](long long nAt, int, int nTake) {
        if (!seekInside(nAt))
            return -1ll;
        return _CStream::copy(source, *m_pStream, nTake, _CStream::copyBufferFor(nTake), kFlushComplete);
    });
}

bool _CStorage::_wipeExtentTag(const _CExtent& xExtent)
{
    _dropTableCopy(); // the stretch it copied may be written now
    // The position is checked before the end is computed, so a damaged extent can neither
    // overflow nor have its head wiped when its tail cannot be.
    if (!canWrite() || !isAddressable(xExtent) || xExtent.m_nLength <= 2 * kTagSize)
        return false;
    if (seekTo(xExtent.m_nPosition))
        (void)_writeExtentTag(*m_pStream, tagWiped, 0);
    return seekTo(xExtent.getEnd() - kTagSize) && _writeExtentTag(*m_pStream, tagWiped, -1);
}

} // namespace kestrow_qsf5
