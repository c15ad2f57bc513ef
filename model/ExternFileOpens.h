// The registry of a database's files opened in outside applications: which storage file
// has which local copy, whether the copy is a temporary one, and the watcher over the
// copies. It follows the storage files when they move, are renamed or removed.
#pragma once

#include <QFileSystemWatcher>
#include <QString>
#include <QtGlobal>

#include <vector>

class _CExternFileOpen
{
public:
    QString m_sQsfPath;        // the note or attachment in the database
    QString m_sLocalPath;      // its local copy
    bool m_bTemporary = false; // a temporary copy: cleanUp and the removals delete it
    qint64 m_tOpened = 0;      // the copy's modification time at registration (s since epoch)
    qint64 m_tLastSeen = 0;
    // The copy as it was when registered, and as it was when last stored back: its size and
    // its modification time at the file system's full precision (ns since epoch; -1 unknown).
    qint64 m_nOpenedSize = -1;
    qint64 m_nStoredStamp = -1;
    qint64 m_nStoredSize = -1;
};

// The size and the full-precision modification time (ns since epoch) of a local file;
// false when it cannot be read.
bool localFileStamp(const QString& sPath, qint64& nSize, qint64& nStamp);

// GUI thread only. Nothing is saved: a record lives at most as long as its database object.
class _CExternFileOpens
{
public:
    _CExternFileOpens() = default;
    _CExternFileOpens(const _CExternFileOpens&) = delete;
    _CExternFileOpens& operator=(const _CExternFileOpens&) = delete;

    // Appends a record (duplicates allowed); both times are the copy's modification time.
    void add(const QString& sQsfPath, const QString& sLocalPath, bool bTemporary);
    // The storage file's records give way to one of the new copy: their copies leave the
    // watcher (nothing is deleted; a stale copy is gone already), then the new record is
    // appended as add() does. The number of records dropped.
    int replace(const QString& sQsfPath, const QString& sLocalPath, bool bTemporary);
    // The other path of the first record holding sPath exactly (local path tested first),
    // else empty.
    QString peerOf(const QString& sPath) const;
    // Re-roots the storage paths under sOldRoot; the number of records moved.
    int movePath(const QString& sOldRoot, const QString& sNewRoot);
    // The records of the storage file (same components) take the new path; their number.
    int renameFile(const QString& sOldPath, const QString& sNewPath);
    // Forget the records of the file, or of every file below the folder; the copies leave
    // the watcher, and temporary copies are deleted (a copy the user chose to keep stays).
    // The number of records removed.
    int deleteFile(const QString& sQsfPath);
    int deleteFolder(const QString& sQsfFolder);
    // Deletes the temporary copies and empties the registry; the watcher is left alone.
    void cleanUp();

    // The records of the local copy now hold the copy's state as stored back.
    void noteStored(const QString& sLocalPath, qint64 nSize, qint64 nStamp);

    const std::vector<_CExternFileOpen>& entries() const { return m_vEntries; }
    QFileSystemWatcher& watcher() { return m_xWatcher; }
    const QFileSystemWatcher& watcher() const { return m_xWatcher; }

private:
    int _deleteMatching(bool bFolder, const QString& sPath);
    // Deletes a temporary copy now and logs the outcome under sLabel.
    static void _deleteCopy(const _CExternFileOpen& x, const char* pszLabel);

    std::vector<_CExternFileOpen> m_vEntries;
    QFileSystemWatcher m_xWatcher;
};
