// Holds one shared library opened at run time with the platform's dynamic loader.
#pragma once

#include <QString>

// Either empty or holding one open library. Libraries are opened by absolute path only:
// a bare or relative name would be looked up through the system's search path or the
// current folder, and the program loads nothing but its own files from its own folder.
class _CLibraryLoader
{
public:
    // Stores the trimmed path and the flag and loads the library (an empty path leaves the
    // loader empty).
    explicit _CLibraryLoader(const QString& sPath = QString(), bool bAutoUnload = true);
    // Closes the library when auto-unload is on.
    virtual ~_CLibraryLoader();
    _CLibraryLoader(const _CLibraryLoader&) = delete;
    _CLibraryLoader& operator=(const _CLibraryLoader&) = delete;

    // Unloads any open library, stores the trimmed path and the flag, then loads. True when
    // a library is open afterwards; an empty path leaves the loader empty.
    virtual bool setLibrary(const QString& sPath, bool bAutoUnload);
    // Opens the stored path; when that fails and the path has no ".dylib", ".bundle" or
    // ".so" ending (any case), tries the path with each of them appended, in that order.
    // An empty stored path changes nothing. Returns whether a library is open.
    virtual bool load();
    // True when a library was open and closing it succeeded; the loader is empty afterwards.
    virtual bool unload();

    bool isLoaded() const { return m_hLib != m_hNull; }
    const QString& path() const { return m_sPath; }
    bool autoUnload() const { return m_bAutoUnload; }

protected:
    void* handle() const { return m_hLib; }

private:
    void* const m_hNull = nullptr;
    void* m_hLib = nullptr;
    bool m_bAutoUnload = true;
    QString m_sPath;
};
