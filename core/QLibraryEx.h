// Run-time library loader that resolves exports by name on every call, and the
// program-wide loaders of the storage, zip and big-number libraries.
#pragma once

#include "core/LibraryLoader.h"
#include "core/ProcInvoker.h"

#include <mutex>
#include <string>
#include <unordered_map>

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

    // The address in the library loaded now. A null or empty name, or an empty loader, gives
    // null silently; a name the library lacks gives null and logs the warning
    // "Symbol not found: <name>[<path>]errno=<errno> <loader error>" on every call. The
    // addresses found are kept until the library is loaded or unloaded again: the dynamic
    // loader's look-up costs more than most of the calls it precedes.
    void* resolve(const char* pszName) override;
    // The same for an export that older builds of the library lack: null without a warning.
    void* resolveOptional(const char* pszName) const;

    // Resolves and casts in one step: resolveAs<decltype(&stream_read)>("stream_read").
    template <typename Fn> Fn resolveAs(const char* pszName)
    {
        return reinterpret_cast<Fn>(resolve(pszName));
    }

    bool load() override;
    bool unload() override;

private:
    void forgetFound();

    // Addresses found, by the address of the name asked with (names are literals mostly),
    // each with the name's text to tell a reused address; for the library handle m_hFound.
    struct _CFound
    {
        std::string sName;
        void* pAddress;
    };
    std::mutex m_xFoundLock;
    std::unordered_map<const char*, _CFound> m_mFound;
    void* m_hFound = nullptr;
};

// Created empty with auto-unload on; start-up gives each its path and loads it.
extern QLibraryEx g_xQsfDll;
extern QLibraryEx g_xZipDll;
extern QLibraryEx g_xGmpDll;
