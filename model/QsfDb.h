// The base of the database object: one open container of the storage library, reached
// only through the run-time loader g_xQsfDll.
#pragma once

#include "storage/qsf5.h"

#include <QtGlobal>

class _CQsfDb
{
public:
    _CQsfDb() = default;
    // Closes the container through _CQsfDb::close (never an override); never commits.
    virtual ~_CQsfDb();
    _CQsfDb(const _CQsfDb&) = delete;
    _CQsfDb& operator=(const _CQsfDb&) = delete;

    // Releases an owned handle with close_storage without committing. False when there is
    // no owned handle, or when close_storage is missing or fails (the handle is kept and
    // "Failed to close the storage;" is logged).
    virtual bool close();

    qsf5_storage* storageHandle() const { return m_hStg; }
    bool isOpen() const { return m_hStg != nullptr; }

    // True when the read-only lock is set or the library reports the container read-only
    // (a missing get_readonly export counts as writable).
    bool isReadonly() const;
    void setReadonlyLock(bool bLock) { m_bReadonlyLock = bLock; }

    // What the library reports of the open container; each answers the fallback named when
    // there is no handle or the export is missing.
    // Read-only by the library's own state, the lock not counted (false).
    bool reportsReadonly() const;
    // Changes not committed in the container itself, the link-entry tables not counted (false).
    bool reportsDirty() const;
    // The digest of the container's password (0: none).
    quint32 defaultAuthDigest() const;
    // The cipher of a protected container: 1 scrambling, 127 authentication only (-1).
    int defaultEncryptAlgorithm() const;
    // The compression level new files get, read as a signed byte (-1).
    int defaultCompressLevel() const;
    // Method 1 with a level 0 ... 9, or 0 (stored) with level 0 (false).
    bool setDefaultCompression(int nMethod, int nLevel);

    // Enumeration callbacks of enum_files/enum_folders.
    // User data: _CDetectChild. Skips trashed entries unless counted; stops at the first
    // other entry, setting the found flag.
    struct _CDetectChild
    {
        bool bCountTrashed = false;
        bool bFound = false;
    };
    static bool func_callbackDetectChild(const char* pszName, const char* pszHint, int64_t nAttr,
                                         void* pUser);

protected:
    qsf5_storage* m_hStg = nullptr;
    bool m_bOwnsHandle = false;
    bool m_bReadonlyLock = false;
};
