// A storage-library stream over a local file opened as a QFile, with a whole-file lock
// that keeps one writer per database file across processes.
#pragma once

#include "core/FileIdentity.h"
#include "storage/qsf5.h"

#include <QFile>
#include <QString>

class QIODevice;

// The lock is an open-file-description lock (F_OFD_SETLK): it belongs to this object's
// descriptor, so a second open of the same file in the same process conflicts too, and
// closing some other descriptor of the file does not drop it. Exclusive for a file open
// for writing, shared for a read-only one; never waited for.
class _CStgStreamOverQFile
{
public:
    // Opens a regular file (read-only or read-write) and makes the library stream over
    // it; check stream() afterwards. A path that is empty or no regular file gives an
    // object without stream and no log.
    _CStgStreamOverQFile(const QString& sPath, bool bReadonly);
    // Flushes, releases the lock, destroys the library stream, closes the file.
    virtual ~_CStgStreamOverQFile();
    _CStgStreamOverQFile(const _CStgStreamOverQFile&) = delete;
    _CStgStreamOverQFile& operator=(const _CStgStreamOverQFile&) = delete;

    qsf5_stream* stream() const { return m_pStream; }
    // The errno of a failed open of the file (0 when it opened or was never tried).
    int openErrno() const { return m_nOpenErrno; }
    bool isLocked() const { return m_bLocked; }
    QFile& file() { return m_xFile; }

    // True when the lock is now held by this object ("Failed to lock file:" otherwise).
    [[nodiscard]] bool lock();
    // True when the lock was released now.
    bool unlock();
    // The file is open and QFileDevice::flush succeeded.
    [[nodiscard]] bool flush();
    // flush, then fsync of the descriptor: the bytes are on the disk.
    [[nodiscard]] bool sync();
    // Releases the lock and destroys the library stream; true when no stream is left.
    bool close();

    // A database's file from now on: the file as it is (the container at nBase) is what
    // this process holds, and before it writes again (the first write after the event loop
    // ran, and every checkIdentity) the path must still name the open file and the file must
    // still be so. Once it is not, every write and resize is refused and the state stays.
    void watchIdentity(qint64 nBase);
    // Compares the file and its path with what this object holds now; Same when not watched.
    _CFileIdentity::_TState checkIdentity();
    // The state found by the last comparison.
    _CFileIdentity::_TState identityState() const { return m_nIdentityState; }
    // After a commit: the file as it now is becomes what this process holds.
    void restampIdentity();
    // Goes on over the file at sPath (a copy of this file's container, made by the caller):
    // opened read-write, locked and watched; the old file is let go. On failure the old
    // file stays as it was and false is returned.
    [[nodiscard]] bool switchTo(const QString& sPath);

    // A library stream with this class's callbacks over an open file; null for a null
    // file or a missing export. The file must outlive the stream.
    static qsf5_stream* _create(QFile* pFile);

    // fcntl(F_OFD_SETLK) over the whole file; false when the device is not an open file.
    static bool lockWholeFile(QIODevice* pDev);
    static bool unlockWholeFile(QIODevice* pDev);

    // The stream callbacks; the user data is the QFile.
    static int s_pCallbackStreamRead(void* pBuf, int nLen, void* pUser);
    static int s_pCallbackStreamWrite(const void* pBuf, int nLen, void* pUser);
    static bool s_pCallbackStreamFlush(int nMode, void* pUser);
    static bool s_pCallbackStreamSeek(long long nOffset, int nWhence, void* pUser);
    static long long s_pCallbackStreamGetSize(void* pUser);
    static bool s_pCallbackStreamSetSize(long long nSize, void* pUser);
    static long long s_pCallbackStreamGetPos(void* pUser);

private:
    // The file with its size kept while it is open: the storage asks for the size before
    // every read, and only writes through this object change it (the lock keeps other
    // writers out).
    // Its writes and resizes ask the owner first (watchIdentity) and tell it their extent.
    class _CSizeKeepingFile : public QFile
    {
    public:
        explicit _CSizeKeepingFile(_CStgStreamOverQFile& xOwner) : m_xOwner(xOwner) {}
        using QFile::open;
        bool open(OpenMode nMode) override;
        void close() override;
        qint64 size() const override;
        bool resize(qint64 nSize) override;

    protected:
        qint64 writeData(const char* pData, qint64 nLen) override;

    private:
        _CStgStreamOverQFile& m_xOwner;
        // Cache: docs/caches.md, database file size.
        mutable qint64 m_nKnownSize = -1;
    };

    // Whether a write may go to the file now (see watchIdentity).
    bool mayWrite();

    _CSizeKeepingFile m_xFile{*this};
    qsf5_stream* m_pStream = nullptr;
    bool m_bLocked = false;
    int m_nOpenErrno = 0;
    bool m_bWatched = false;
    qint64 m_nBase = 0;
    // Cache: docs/caches.md, file identity.
    _CFileIdentity m_xIdentity;
    _CFileIdentity::_TState m_nIdentityState = _CFileIdentity::Same;
    quint64 m_nCheckedTurn = 0; // the event-loop turn of the last passed comparison
};

// The C library's text for the current errno, line breaks removed.
QString textOfLastError();
