// Binary reads, writes and copies over Qt devices.
#include "core/BinaryIODevice.h"

#include <QIODevice>

#include <limits>

namespace {

// The buffer is first sized for the whole device and then cut to what was read. With a size of 100
// and a position of 40, it grows to 100 bytes, receives 60 and ends at 60.
template <typename Buffer> qint64 readWhole(QIODevice& xDev, Buffer& xBuf, qint64 nMax)
{
    if (!xDev.isOpen())
        return -1;
    const qint64 nSize = xDev.size();
    if (nSize <= 0 || nSize > nMax)
        return -1;
    xBuf.resize(static_cast<decltype(xBuf.size())>(nSize));
    const qint64 nRead = xDev.read(xBuf.data(), nSize);
    xBuf.resize(static_cast<decltype(xBuf.size())>(nRead < 0 ? 0 : nRead));
    return nRead;
}

} // namespace

qint64 _CBinaryIODevice::_read(std::vector<char>& vBuf)
{
    return readWhole(m_xDev, vBuf, std::numeric_limits<qint64>::max());
}

qint64 _CBinaryIODevice::_read(QByteArray& xBuf)
{
    // a QByteArray holds fewer than 2^31 bytes, less its header
    return readWhole(m_xDev, xBuf, std::numeric_limits<int>::max() - 64);
}

qint64 _CBinaryIODevice::_write(const void* pData, int nCount)
{
    if (!m_xDev.isOpen() || !pData || nCount <= 0)
        return -1;
    // A partial write gives -1 too, although the bytes the device did take stay written.
    return m_xDev.write(static_cast<const char*>(pData), nCount) == nCount ? nCount : -1;
}

qint64 _CBinaryIODevice::_copy(QIODevice& xSrc, QIODevice& xDst, qint64 nCount, qint64 nChunk)
{
    if (!xSrc.isOpen() || !xDst.isOpen())
        return -1;
    const qint64 nSize = xSrc.size();
    if (nCount < 0 || nCount > nSize)
        nCount = nSize;
    // An unusable chunk size falls back to 0x10000 instead of failing: 150000 bytes with nChunk 0
    // are copied as 65536, 65536 and 18928.
    if (nChunk < 1 || nChunk > 0x4000000)
        nChunk = 0x10000;
    QByteArray xBuf(static_cast<int>(nChunk), '\0');
    qint64 nTotal = 0;
    while (nTotal < nCount) {
        // The last read is capped at what remains, so the source is not advanced beyond nCount
        // bytes.
        const qint64 nRead = xSrc.read(xBuf.data(), qMin(nChunk, nCount - nTotal));
        if (nRead <= 0)
            break; // the source ended before the count was reached
        if (xDst.write(xBuf.constData(), nRead) != nRead)
            return -1;
        nTotal += nRead;
    }
    return nTotal;
}
