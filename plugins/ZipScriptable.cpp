// Closing zip archive handles through the run-time loaded zip library.
#include "plugins/ZipScriptable.h"

#include "core/QLibraryEx.h"

bool _CZipScriptable::_closeZip(void* hZip)
{
    if (!hZip)
        return false;
    using FnZipClose = int (*)(void*, const char*);
    const auto fn = g_xZipDll.resolveAs<FnZipClose>("zipClose");
    return fn && fn(hZip, nullptr) == 0;
}

bool _CZipScriptable::_closeUnzip(void* hUnzip)
{
    if (!hUnzip)
        return false;
    using FnUnzClose = int (*)(void*);
    const auto fn = g_xZipDll.resolveAs<FnUnzClose>("unzClose");
    return fn && fn(hUnzip) == 0;
}
