// Run-time library loader that resolves exports by name on every call, and the
// program-wide loaders of the storage, zip and big-number libraries.
#pragma once

#include "core/LibraryLoader.h"
#include "core/ProcInvoker.h"

// Callers resolve an export at the moment of the call and never cache it; a null address
// means the call fails as if the export had reported failure:
//     auto fn = reinterpret_cast<decltype(&destroy_stream)>(g_xQsfDll.resolve("destroy_stream"));
//     if (fn) fn(pStream);
class QLibraryEx : public _CLibraryLoader, public _CProcInvoker
{
public:
    explicit QLibraryEx(const QString& sPath = QString(), bool bAutoUnload = true)
        : _CLibraryLoader(sPath, bAutoUnload)
    {
    }
    ~QLibraryEx() override = default;

    // One look-up per call. A null or empty name, or an empty loader, gives null silently;
    // a name the library lacks gives null and logs the warning
    // "Symbol not found: <name>[<path>]errno=<errno> <loader error>".
    void* resolve(const char* pszName) override;
    // The same for an export that older builds of the library lack: null without a warning.
    void* resolveOptional(const char* pszName) const;

    // Resolves and casts in one step: resolveAs<decltype(&stream_read)>("stream_read").
    template <typename Fn> Fn resolveAs(const char* pszName)
    {
        return reinterpret_cast<Fn>(resolve(pszName));
    }
};

// Created empty with auto-unload on; start-up gives each its path and loads it.
extern QLibraryEx g_xQsfDll;
extern QLibraryEx g_xZipDll;
extern QLibraryEx g_xGmpDll;
