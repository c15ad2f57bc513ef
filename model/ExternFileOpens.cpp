// The registry of files opened in outside applications.
#include "model/ExternFileOpens.h"

#include "core/DeferFileDeletion.h"
#include "core/LocalFile.h"

#include <QDateTime>
#include <QFile>
#include <QDebug>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

namespace {
// Keeps a list of records that pair a storage file with its local copy, and notes the copy's size
// and time at registration so that later changes can be told. Records are found by scanning the
// list, and one storage file may have several. When the storage side moves or is renamed only the
// record changes; when it is deleted, the record, its watch and a temporary copy go together.
// Registering does not start a watch: paths are added through watcher().
qint64 modifyTimeOf(const QString& sPath)
{
    const QFileInfo x(sPath);
    return x.exists() ? x.lastModified().toSecsSinceEpoch() : 0;
}
} // namespace

bool localFileStamp(const QString& sPath, qint64& nSize, qint64& nStamp)
{
    struct stat st;
    // On failure the out parameters stay untouched; add relies on this to keep -1 for unknown.
    if (sPath.isEmpty() || ::stat(QFile::encodeName(sPath).constData(), &st) != 0)
        return false;
    nSize = qint64(st.st_size);
    // Widened before multiplying to avoid overflow: 5 s and 20 ns give 5000000020. Whole seconds
    // would miss a second write within the same second.
    nStamp = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    return true;
}

void _CExternFileOpens::add(const QString& sQsfPath, const QString& sLocalPath, bool bTemporary)
{
    const qint64 t = modifyTimeOf(sLocalPath);
    // Filled by position, so the order must match the member order in the header. The members not
    // listed keep their -1.
    _CExternFileOpen x{sQsfPath, sLocalPath, bTemporary, t, t};
    qint64 nSize = -1, nStamp = -1;
    if (localFileStamp(sLocalPath, nSize, nStamp)) {
        // The copy as written out: what the outside program changes is told from this.
        x.m_nOpenedSize = x.m_nStoredSize = nSize;
        x.m_nStoredStamp = nStamp;
    }
    m_vEntries.push_back(x);
    qDebug() << "ExternalOpen/addEntry:" << sQsfPath << "-->" << sLocalPath;
}

int _CExternFileOpens::replace(const QString& sQsfPath, const QString& sLocalPath, bool bTemporary)
{
    const auto nBefore = m_vEntries.size();
    m_vEntries.erase(std::remove_if(m_vEntries.begin(), m_vEntries.end(),
                                    [&](const _CExternFileOpen& x) {
                                        if (x.m_sQsfPath != sQsfPath)
                                            return false;
                                        // QFileSystemWatcher warns about an empty path, hence the
                                        // test.
                                        if (!x.m_sLocalPath.isEmpty())
                                            (void)m_xWatcher.removePath(x.m_sLocalPath);
                                        return true;
                                    }),
                     m_vEntries.end());
    add(sQsfPath, sLocalPath, bTemporary);
    // The new record is taken out of the count: with 3 records before, 2 dropped and 1 added, 2
    // remain, and 3 + 1 - 2 = 2.
    return int(nBefore + 1 - m_vEntries.size());
}

void _CExternFileOpens::noteStored(const QString& sLocalPath, qint64 nSize, qint64 nStamp)
{
    // No stop at the first match, since several records may share a local copy.
    for (_CExternFileOpen& x : m_vEntries)
        if (x.m_sLocalPath == sLocalPath) {
            x.m_nStoredSize = nSize;
            x.m_nStoredStamp = nStamp;
        }
}

QString _CExternFileOpens::peerOf(const QString& sPath) const
{
    for (const _CExternFileOpen& x : m_vEntries) {
        if (x.m_sLocalPath == sPath)
            return x.m_sQsfPath;
        if (x.m_sQsfPath == sPath)
            return x.m_sLocalPath;
    }
    return QString();
}

int _CExternFileOpens::movePath(const QString& sOldRoot, const QString& sNewRoot)
{
    int n = 0;
    for (_CExternFileOpen& x : m_vEntries) {
        const QString sMoved = _CLocalFile::changeRoot(x.m_sQsfPath, sOldRoot, sNewRoot);
        // An empty result means the path does not lie under the old root, so the record stays as
        // it is.
        if (sMoved.isEmpty())
            continue;
        qDebug() << "ExternalOpen/movePath:" << x.m_sQsfPath << "-->" << x.m_sLocalPath
                 << "Moved to:" << sMoved;
        x.m_sQsfPath = sMoved;
        ++n;
    }
    return n;
}

int _CExternFileOpens::renameFile(const QString& sOldPath, const QString& sNewPath)
{
    int n = 0;
    for (_CExternFileOpen& x : m_vEntries) {
        if (!_CLocalFile::isEquivalent(x.m_sQsfPath, sOldPath))
            continue;
        qDebug() << "ExternalOpen/renameFile:" << x.m_sQsfPath << x.m_sLocalPath << "Renamed:" << sNewPath;
        x.m_sQsfPath = sNewPath;
        ++n;
    }
    return n;
}

int _CExternFileOpens::deleteFile(const QString& sQsfPath)
{
    return _deleteMatching(false, sQsfPath);
}

int _CExternFileOpens::deleteFolder(const QString& sQsfFolder)
{
    return _deleteMatching(true, sQsfFolder);
}

void _CExternFileOpens::_deleteCopy(const _CExternFileOpen& x, const char* pszLabel)
{
    // A copy that is already gone is neither a failure nor worth a log line.
    if (!QFileInfo(x.m_sLocalPath).isFile())
        return;
    // perform returns true on failure, not on success.
    const bool bFailed = _CDeferFileDeletion(x.m_sLocalPath).perform();
    qDebug() << pszLabel << x.m_sQsfPath << "-->" << x.m_sLocalPath << (bFailed ? "[Failed]" : "[OK]");
}

int _CExternFileOpens::_deleteMatching(bool bFolder, const QString& sPath)
{
    const char* pszLabel = bFolder ? "ExternalOpen/deleteFolder:" : "ExternalOpen/deleteFile:";
    int n = 0;
    for (_CExternFileOpen& x : m_vEntries) {
        const bool bMatch = bFolder ? _CLocalFile::isDescendantOf(x.m_sQsfPath, sPath)
                                    : _CLocalFile::isEquivalent(x.m_sQsfPath, sPath);
        if (!bMatch)
            continue;
        if (!x.m_sLocalPath.isEmpty())
            (void)m_xWatcher.removePath(x.m_sLocalPath);
        // Only a temporary copy is ours to delete; a copy the user saved stays theirs.
        if (x.m_bTemporary)
            _deleteCopy(x, pszLabel);
        // Only blanked here, because erasing would invalidate the running loop; the sweep below
        // removes records with an empty storage path.
        x = _CExternFileOpen();
        ++n;
    }
    if (n > 0) {
        const auto nBefore = m_vEntries.size();
        m_vEntries.erase(std::remove_if(m_vEntries.begin(), m_vEntries.end(),
                                        [](const _CExternFileOpen& x) { return x.m_sQsfPath.isEmpty(); }),
                         m_vEntries.end());
        // The sweep also takes records that had an empty storage path before this call, so the
        // counts can differ; that is logged, and the number of matches is still returned.
        const int nRemoved = int(nBefore - m_vEntries.size());
        if (nRemoved != n)
            qCritical() << "_CExternFileOpens::" << (bFolder ? "deleteFolder" : "deleteFile") << "removed"
                        << nRemoved << "of" << n;
    }
    return n;
}

void _CExternFileOpens::cleanUp()
{
    for (const _CExternFileOpen& x : m_vEntries) {
        if (x.m_bTemporary)
            _deleteCopy(x, "ExternalOpen/cleanUp:");
    }
    // Records of copies the user saved are dropped too, but their files stay on disk.
    m_vEntries.clear();
}
