// Whole-device reads, checked block writes and chunked copies over Qt I/O devices.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

class QIODevice;

// Works on a device the caller owns and has opened; the device is neither opened nor
// closed here, and its position advances by what is read or written.
class _CBinaryIODevice
{
public:
    explicit _CBinaryIODevice(QIODevice& xDev) : m_xDev(xDev) {}

    // Reads up to the device's size from its position. The buffer holds exactly the bytes
    // read. -1 (buffer unchanged) when the device is not open or has no size; -1 (buffer
    // emptied) when the read fails; a QByteArray refuses devices of 2 GiB and more.
    qint64 _read(std::vector<char>& vBuf);
    qint64 _read(QByteArray& xBuf);

    // Writes nCount bytes; the count, or -1 when the device is not open, the pointer is
    // null, the count is not positive, or the device took fewer bytes.
    qint64 _write(const void* pData, int nCount);

    // Copies nCount bytes (the source's whole size when negative or larger) in chunks
    // (0x10000 unless 1..0x4000000 is asked). Ends early when the source runs dry and returns
    // the bytes copied; -1 when a device is not open or the target takes fewer bytes.
    static qint64 _copy(QIODevice& xSrc, QIODevice& xDst, qint64 nCount, qint64 nChunk);

private:
    QIODevice& m_xDev;
};
