// Custom-stream callbacks over QIODevice, the stream-handle owner and memory streams.
#include "core/QsfStreamOverQIODevice.h"

#include "core/QLibraryEx.h"

#include <QIODevice>

// Links the storage library to Qt devices and to memory held by the caller. Library functions are
// looked up at each use, so a missing export yields an empty owner or, on release, no call. For a
// device the library receives the static callbacks and the device pointer, and passes that pointer
// back on each callback.
void _CQsfStreamDeleter::operator()(qsf5_stream* pStream) const
{
    if (auto fn = g_xQsfDll.resolveAs<decltype(&destroy_stream)>("destroy_stream"))
        fn(pStream);
}

_CQsfStreamPtr makeMemoryStream(const void* pData, long long nSize)
{
    auto fnMake = g_xQsfDll.resolveAs<decltype(&create_stream_memory_buffer)>("create_stream_memory_buffer");
    // destroy_stream is looked up first because the owner could not release the new handle without
    // it.
    if (!fnMake || !g_xQsfDll.resolveAs<decltype(&destroy_stream)>("destroy_stream"))
        return _CQsfStreamPtr();
    return _CQsfStreamPtr(fnMake(pData, nSize));
}

namespace {

// Valid only for a pointer that was a QIODevice* when it became void*, as in createStream; a void*
// made from a derived class pointer may hold another address.
QIODevice* deviceOf(void* p)
{
    return static_cast<QIODevice*>(p);
}

} // namespace

int _CQsfStreamOverQIODevice::_read(void* pBuf, int nLen, void* pDev)
{
    if (!pDev)
        return -1;
    // At most nLen bytes are read, so the narrowing to int loses nothing; the device's -1 on error
    // passes through.
    return static_cast<int>(deviceOf(pDev)->read(static_cast<char*>(pBuf), nLen));
}

int _CQsfStreamOverQIODevice::_write(const void* pData, int nLen, void* pDev)
{
    if (!pDev)
        return -1;
    return static_cast<int>(deviceOf(pDev)->write(static_cast<const char*>(pData), nLen));
}

bool _CQsfStreamOverQIODevice::_flush(int, void* pDev)
{
    return pDev != nullptr;
}

bool _CQsfStreamOverQIODevice::_seek(long long nOffset, int nOrigin, void* pDev)
{
    if (!pDev)
        return false;
    QIODevice* p = deviceOf(pDev);
    long long nTarget = 0;
    switch (nOrigin) {
    case 0:
        nTarget = nOffset;
        break;
    case 1: {
        const long long nPos = p->pos();
        // A negative position is kept as it is, so that adding the offset cannot turn a failure
        // into a valid target.
        nTarget = nPos < 0 ? nPos : nPos + nOffset;
        break;
    }
    case 2: {
        const long long nSize = p->size();
        // With size 100, offset 10 gives 90; offset 120 gives -20, which is refused below.
        nTarget = nSize < 0 ? nSize : nSize - nOffset;
        break;
    }
    default:
        return false;
    }
    if (nTarget < 0)
        return false;
    return p->seek(nTarget);
}

long long _CQsfStreamOverQIODevice::_getSize(void* pDev)
{
    return pDev ? deviceOf(pDev)->size() : -1;
}

bool _CQsfStreamOverQIODevice::_setSize(long long, void*)
{
    return false;
}

long long _CQsfStreamOverQIODevice::_getPos(void* pDev)
{
    return pDev ? deviceOf(pDev)->pos() : -1;
}

_CQsfStreamPtr _CQsfStreamOverQIODevice::createStream(QIODevice* pDev)
{
    auto fn = g_xQsfDll.resolveAs<decltype(&create_stream_custom)>("create_stream_custom");
    if (!fn)
        return _CQsfStreamPtr();
    return _CQsfStreamPtr(fn(&_read, &_write, &_flush, &_seek, &_getSize, &_setSize, &_getPos, pDev));
}
