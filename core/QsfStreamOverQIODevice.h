// The callbacks that present a Qt I/O device to the storage library as a custom stream.
#pragma once

#include "core/QsfStreamPtr.h"

class QIODevice;

// The last argument of every callback is the device (the user data of the stream); a null
// device makes each callback fail. The caller owns the device and keeps it open for the
// life of the stream.
class _CQsfStreamOverQIODevice
{
public:
    static int _read(void* pBuf, int nLen, void* pDev);
    static int _write(const void* pData, int nLen, void* pDev);
    // True for a device; the device is not touched.
    static bool _flush(int nMode, void* pDev);
    // Origin 0 start, 1 current, 2 end (the offset counts back from the end).
    static bool _seek(long long nOffset, int nOrigin, void* pDev);
    static long long _getSize(void* pDev);
    // Resizing is not supported: always false.
    static bool _setSize(long long nSize, void* pDev);
    static long long _getPos(void* pDev);

    // A custom stream over the device through create_stream_custom; null when the library
    // lacks the export.
    static _CQsfStreamPtr createStream(QIODevice* pDev);
};
