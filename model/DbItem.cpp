// The database object's lifecycle: create, open, commit, close, passwords, the UTF-8
// marker, the link-entry tables frame and item ids.
#include "model/DbItem.h"

#include "core/LocalFile.h"
#include "model/DbItems.h"
#include "model/DbLayout.h"
#include "model/DbProgress_p.h"
#include "model/QsfCall_p.h"
#include "model/StgStreamOverQFile.h"
#include "model/StoreDeadline.h"
#include "settings/AppSettings.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>

namespace {
using _TRead = _CDbItem::_TRead;

// The table files of the data root; their formats: docs/link-entry-tables.md, and for what
// the recycle bin keeps docs/trash-kept-refs.md.
const _CDbItem::_CLinkTableInfo s_vTables[_CDbItem::TblAll] = {
    {"Info item refs", "__identifying.txt", true, _TRead::AtFirstNeed},
    {"Item links", "__itemlinking.txt", true, _TRead::AtOpen},
    {"Symbolic links", "__symlinking.txt", true, _TRead::AtOpen},
    {"Labels", "__labelling.txt", false, _TRead::AtOpen},
    {"Calendar", "__calendar.txt", false, _TRead::AtOpen},
    {"Searches", "__queries.txt", false, _TRead::AtOpen},
    {"Bookmarks", "__bookmarking.txt", false, _TRead::AtOpen},
    {"Text styles", "__itemtextstyles.txt", false, _TRead::AtOpen},
    {"Text style refs", "__infoitemstyles.txt", false, _TRead::AtOpen},
    {"Cross database refs", "__dbrefs.txt", false, _TRead::AtOpen},
    {"Relative path refs", "__relativepaths.txt", false, _TRead::AtOpen},
    {"Threads", "__threads.txt", false, _TRead::AtOpen},
    {"Kept with trashed entries", "__trashkeeping.txt", false, _TRead::AtFirstNeed},
};

// The password handed to open_storage, and whether the container asked for it.
struct _CPasswdRequest
{
    QByteArray xPasswd;
    bool bAsked = false;
};

QByteArray saltedDigest(const QByteArray& xSalt, const QString& sPasswd)
{
    return QCryptographicHash::hash(xSalt + sPasswd.toUtf8(), QCryptographicHash::Sha256);
}
} // namespace

const _CDbItem::_CLinkTableInfo& _CDbItem::linkTableInfo(int nTable)
{
    return s_vTables[qBound(0, nTable, int(TblAll) - 1)];
}

QString _CDbItem::linkTablePath(int nTable)
{
    return _CLocalFile::concatenate(
        _CDbLayout::sDataRoot, QString::fromLatin1(linkTableInfo(nTable).pszFileName), QStringLiteral("/"));
}

_CDbItem::_CDbItem()
{
    for (int i = 0; i < TblCount; ++i)
        m_vModelTables[i] = _makeModelTable(i);
}

_CDbItem::~_CDbItem()
{
    if (!_CDbItem::close() && m_pFileStream && _CQsfDb::close()) {
        // The second try released the container: the stream can go now.
        delete m_pFileStream;
        m_pFileStream = nullptr;
    }
    // A container that would not close keeps reading from its stream: the stream is left
    // alive rather than freed under it.
}

_CLinkEntryTable* _CDbItem::linkEntryTable(int nTable)
{
    return const_cast<_CLinkEntryTable*>(static_cast<const _CDbItem*>(this)->linkEntryTable(nTable));
}

const _CLinkEntryTable* _CDbItem::linkEntryTable(int nTable) const
{
    switch (nTable) {
    case TblItemIds:
        return &itemIds();
    case TblTrashKept:
        _readTrashKeptIfNeeded();
        return &m_xTrashKept;
    case TblItemLinks:
        return &m_xItemLinks;
    case TblSymLinks:
        return &m_xSymLinks;
    case TblDbRefs:
        return &m_xDbRefs;
    case TblRelaPaths:
        return &m_xRelaPaths;
    default:
        return (nTable >= 0 && nTable < TblCount) ? m_vModelTables[nTable].get() : nullptr;
    }
}

const char* _CDbItem::func_callbackGetPassword(void* pUser)
{
    auto* p = static_cast<_CPasswdRequest*>(pUser);
    if (!p)
        return "";
    p->bAsked = true;
    return p->xPasswd.constData();
}

bool _CDbItem::setDbPasswd(const QString& sPasswd) const
{
    const QByteArray x = sPasswd.toUtf8();
    if (g_xOpt.m_bStorageCanEncrypt) {
        auto fn = QSF_FN(set_encrypt_passwd);
        return fn && fn(m_hStg, x.constData());
    }
    auto fn = QSF_FN(set_auth_passwd);
    return fn && fn(m_hStg, x.constData());
}

bool _CDbItem::matchesPassword(const QString& sPasswd) const
{
    return !isPasswordProtected() || saltedDigest(m_xPasswdSalt, sPasswd) == m_xPasswdDigest;
}

bool _CDbItem::isReadonly() const
{
    return m_bOpenedReadonly || _CQsfDb::isReadonly();
}

bool _CDbItem::isStorageReadonly() const
{
    if (m_bOpenedReadonly)
        return true;
    auto fn = QSF_FN(get_readonly);
    return fn && m_hStg && fn(m_hStg);
}

QByteArray _CDbItem::encodeQsfPath(const QString& sPath) const
{
    return m_bUtf8Paths ? sPath.toUtf8() : sPath.toLocal8Bit();
}

QString _CDbItem::decodeQsfName(const char* psz) const
{
    if (!psz)
        return QString();
    return m_bUtf8Paths ? QString::fromUtf8(psz) : QString::fromLocal8Bit(psz);
}

_CDbEntry _CDbItem::createUtf8Marker()
{
    auto fn = QSF_FN(get_file);
    const QByteArray x = _CLocalFile::concatenate(_CDbLayout::sDataRoot, _CDbLayout::sUtf8Marker).toUtf8();
    const _CDbEntry h(fn ? fn(m_hStg, x.constData(), true) : nullptr);
    if (!h)
        qCritical() << "Failed to create the utf-8 identifier";
    return h;
}

bool _CDbItem::hasUtf8Marker() const
{
    auto fn = QSF_FN(get_file);
    const QByteArray x = _CLocalFile::concatenate(_CDbLayout::sDataRoot, _CDbLayout::sUtf8Marker).toUtf8();
    return fn && fn(m_hStg, x.constData(), false);
}

void _CDbItem::_releaseOpenState()
{
    if (m_hStg && _CQsfDb::close()) {
        delete m_pFileStream;
        m_pFileStream = nullptr;
    }
    m_sDbFilePath.clear();
}

bool _CDbItem::_openStorageOn(_CStgStreamOverQFile* pStream, const QString& sPath, bool bReadonly,
                              qint64 nOffset, void* pPasswdUser, int& nErr)
{
    if (!pStream->lock()) {
        nErr = -5;
        return false;
    }
    // Read-only too: a read that fails after another program wrote over the file is told
    // as that change, not as damage of the database.
    pStream->watchIdentity(nOffset);
    auto fnOpen = QSF_FN(open_storage);
    m_hStg = fnOpen
                 ? fnOpen(pStream->stream(), bReadonly, nOffset, func_callbackGetPassword, pPasswdUser, &nErr)
                 : nullptr;
    if (!m_hStg) {
        if (!fnOpen)
            nErr = -1;
        return false;
    }
    m_bOwnsHandle = true;
    m_sDbFilePath = sPath;
    m_pFileStream = pStream;
    m_bOpenedReadonly = bReadonly;
    return true;
}

bool _CDbItem::create(const QString& sPath, qint64 nOffset, const QString& sPasswd, bool bUtf8, int& nErr)
{
    if (m_hStg || sPath.isEmpty())
        return false;
    QFileInfo xInfo(sPath);
    if (xInfo.isSymLink() || xInfo.isDir() || xInfo.isBundle())
        return false;
    // 1. A non-empty file in the way is kept aside under a free name.
    if (xInfo.exists() && xInfo.size() > 0) {
        QString sAside = QStringLiteral("%1.ToDeleteByHand").arg(sPath);
        for (int n = 2; QFileInfo::exists(sAside) || QFileInfo(sAside).isSymLink(); ++n)
            sAside = QStringLiteral("%1.ToDeleteByHand_%2").arg(sPath).arg(n);
        if (!QFile::rename(sPath, sAside)) {
            qCritical() << "Failed to preserve file:" << sPath << " --> " << sAside;
            return false;
        }
    }
    // 2. An empty file.
    if (!QFileInfo::exists(sPath)) {
        QFile f(sPath);
        if (!f.open(QIODevice::WriteOnly)) {
            qCritical() << "Failed to create file:" << sPath;
            return false;
        }
        f.close();
        qDebug() << "File created:" << sPath;
    }
    // 3. Refuse a file that another holder has open.
    {
        QFile f(sPath);
        if (!f.open(QIODevice::ReadWrite)) {
            qCritical() << "Failed to open file:" << sPath;
            return false;
        }
        if (!_CStgStreamOverQFile::lockWholeFile(&f))
            return false;
        _CStgStreamOverQFile::unlockWholeFile(&f);
    }
    // 4. Only a regular empty file becomes a database.
    xInfo = QFileInfo(sPath);
    if (xInfo.isSymLink() || !xInfo.isFile() || xInfo.size() != 0)
        return false;

    // 5.-9.
    auto* pStream = new _CStgStreamOverQFile(sPath, false);
    bool bOk = false;
    bool bHandedOver = false; // from then on the object (or _releaseOpenState) owns it
    do {
        if (!pStream->stream())
            break;
        if (!_openStorageOn(pStream, sPath, false, nOffset, nullptr, nErr))
            break;
        bHandedOver = true;
        m_xAfterOpen.reset(); // a new container has nothing to read
        if (auto fnSig = QSF_FN(set_app_signature))
            (void)fnSig(m_hStg, ":KVX", 4);
        if (!sPasswd.isEmpty()) {
            if (!setDbPasswd(sPasswd)) {
                qCritical() << "Failed to set the password of the new database:" << sPath;
                nErr = -1;
                _releaseOpenState();
                break;
            }
            m_xPasswdSalt = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
            m_xPasswdDigest = saltedDigest(m_xPasswdSalt, sPasswd);
        }
        if (bUtf8) {
            (void)createUtf8Marker();
            m_bUtf8Paths = true;
        }
        m_nStgOffset = nOffset;
        m_xIndexing.reset(); // a new container has no record and no index yet
        if (!commitChanges(nErr)) {
            _releaseOpenState();
            break;
        }
        bOk = true;
    } while (false);
    if (!bOk && !bHandedOver)
        delete pStream;
    if (bOk)
        qDebug() << "CreateDB:" << sPath << "[OK]"
                 << "[R/W]";
    else
        qDebug() << "CreateDB:" << sPath << "[Failed]" << QStringLiteral("nErr=%1").arg(nErr);
    return bOk;
}

bool _CDbItem::open(const QString& sPath, bool bReadonly, qint64 nOffset, const QString& sPasswd, int& nErr)
{
    if (m_hStg || sPath.isEmpty())
        return false;
    QFileInfo xInfo(sPath);
    if (xInfo.isSymLink()) {
        // A link is opened as the file it leads to: the database is known by the target's
        // path, so the link and the target share one object, one descriptor and its lock.
        const QString sTarget = xInfo.canonicalFilePath();
        if (sTarget.isEmpty() || !QFileInfo(sTarget).isFile()) {
            nErr = kErrBadLink;
            qCritical() << "OpenDB:" << sPath << "[Failed]; the symbolic link leads to no file;";
            return false;
        }
        qInfo() << "OpenDB:" << sPath << "-->" << sTarget;
        return open(sTarget, bReadonly, nOffset, sPasswd, nErr);
    }
    if (xInfo.isDir() || xInfo.isBundle()) {
        qCritical() << "OpenDB:" << sPath << "[Failed]; Invalid file name supplied;";
        return false;
    }
    if (xInfo.isFile() && xInfo.size() == 0) {
        if (!bReadonly)
            return create(sPath, nOffset, QString(), true, nErr);
        // Read-only, an empty file is no database (nothing may be created in it).
        nErr = -30;
        qInfo() << "OpenDB:" << sPath << "[Failed]; Empty file opened read-only;";
        return false;
    }

    auto* pStream = new _CStgStreamOverQFile(sPath, bReadonly);
    if (!pStream->stream()) {
        const int nErrno = pStream->openErrno();
        if (nErrno == EROFS)
            nErr = kErrReadonlyFileSystem;
        else if (nErrno == EACCES || nErrno == EPERM)
            nErr = bReadonly ? -7 : -6;
        delete pStream;
        return false;
    }
    bool bOk = false;
    do {
        _CPasswdRequest xReq;
        xReq.xPasswd = sPasswd.toUtf8();
        if (!_openStorageOn(pStream, sPath, bReadonly, nOffset, &xReq, nErr))
            break;
        if (xReq.bAsked) {
            m_xPasswdSalt = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
            m_xPasswdDigest = saltedDigest(m_xPasswdSalt, sPasswd);
        }
        m_bUtf8Paths = hasUtf8Marker();
        m_xAfterOpen.begin();
        loadLinkEntries();
        m_nStgOffset = nOffset;
        m_xIndexing.begin(bReadonly);
        bOk = true;
    } while (false);
    if (!bOk)
        delete pStream;
    if (bOk)
        qInfo() << "OpenDB:" << sPath << "[OK]" << (bReadonly ? "[RO]" : "[R/W]");
    else
        qInfo() << "OpenDB:" << sPath << "[Failed]" << QStringLiteral("nErr=%1").arg(nErr);
    return bOk;
}

QString _CDbItem::openErrorText(int nErr)
{
    switch (nErr) {
    case -6:
        return g_xOpt.msgOf(QStringLiteral("Prompt.Failure.DbPermissionWrite"),
                            QStringLiteral("Permission denied: the database file may not be written."));
    case -7:
        return g_xOpt.msgOf(QStringLiteral("Prompt.Failure.DbPermissionRead"),
                            QStringLiteral("Permission denied: the database file may not be read."));
    case kErrReadonlyFileSystem:
        return g_xOpt.msgOf(QStringLiteral("Prompt.Failure.DbReadonlyFileSystem"),
                            QStringLiteral("The database file lies on a read-only file system: it cannot be "
                                           "written."));
    case kErrBadLink:
        return g_xOpt.msgOf(QStringLiteral("Prompt.Failure.DbBadLink"),
                            QStringLiteral("The path is a symbolic link that leads to no file."));
    case -30:
        return g_xOpt.msgOf(
            QStringLiteral("Prompt.Failure.DbBadHeader"),
            QStringLiteral("The file holds no valid database header (it is empty, cut short or "
                           "damaged at its start)."));
    case -31:
        return g_xOpt.msgOf(QStringLiteral("Prompt.Failure.DbBadDescriptor"),
                            QStringLiteral("The folder directory in the database header cannot be read: the "
                                           "header is damaged."));
    case -32:
        return g_xOpt.msgOf(
            QStringLiteral("Prompt.Failure.DbBadRootTable"),
            QStringLiteral("The table of the top folder cannot be read: the database is damaged."));
    case -33:
        return g_xOpt.msgOf(
            QStringLiteral("Prompt.Failure.DbDamaged"),
            QStringLiteral("The database is damaged: an entry claims space outside its data."));
    case kErrNewerFormat:
        return g_xOpt.msgOf(QStringLiteral("Prompt.Failure.DbNewerFormat"),
                            QStringLiteral("The file was made by a newer version of the program, in a "
                                           "format this version cannot read."));
    case -80:
        return g_xOpt.msgOf(
            QStringLiteral("Prompt.Failure.DbSeek"),
            QStringLiteral("The size of the database file cannot be read or its start cannot be "
                           "reached."));
    default:
        return QString();
    }
}

_CFileIdentity::_TState _CDbItem::fileState()
{
    // A database found damaged while it was writable still has its changes to keep.
    if (!m_pFileStream || !m_hStg || (isStorageReadonly() && !m_xAfterOpen.isReadonlyForDamage()))
        return _CFileIdentity::Same;
    return m_pFileStream->checkIdentity();
}

QString _CDbItem::fileStateText(_CFileIdentity::_TState nState)
{
    if (nState == _CFileIdentity::Replaced)
        return g_xOpt.msgOf(
            QStringLiteral("Prompt.Failure.DbFileReplaced"),
            QStringLiteral("The database file was replaced, moved or removed by another program since it was "
                           "opened: nothing was saved, so that the file now at its place is not overwritten. "
                           "The changes are kept while the database stays open; save the database under "
                           "another name to keep them."));
    return g_xOpt.msgOf(
        QStringLiteral("Prompt.Failure.DbFileChanged"),
        QStringLiteral("The database file was written by another program since it was opened: nothing was "
                       "saved, so that what that program wrote is not overwritten. The file no longer holds "
                       "this database, and the changes made here cannot be saved into it."));
}

bool _CDbItem::saveAsNewFile(const QString& sPath, int& nErr)
{
    nErr = -1;
    // A database found damaged while it was writable goes on in a copy of the file as it is.
    if (!m_pFileStream || !m_hStg || (isStorageReadonly() && !m_xAfterOpen.isReadonlyForDamage()) ||
        sPath.isEmpty())
        return false;
    // Only the open file can give the database: when it was written over, it holds another.
    const _CFileIdentity::_TState nState = fileState();
    if (nState == _CFileIdentity::Changed) {
        nErr = kErrFileChanged;
        return false;
    }
    // A copy of a container whose entry claims space outside its data would carry that: its
    // stores could land in the space claimed. Nothing is made then.
    if (!m_xAfterOpen.canGoOnInACopy()) {
        nErr = -33;
        qCritical() << "saveAs:" << m_sDbFilePath << "[Failed]; an entry claims space outside the data";
        return false;
    }
    // The database's own path names the file that took its place, which is never written.
    const QString sNew = QFileInfo(sPath).absoluteFilePath();
    if (_CDbItems::identityOf(sNew) == _CDbItems::identityOf(m_sDbFilePath)) {
        qCritical() << "saveAs:" << sNew << "[Failed]; the database's own path";
        return false;
    }
    // Nor the file of another database open here (another view's): its file and its index
    // would be written over under it.
    if (g_vDbItems.indexOf(sNew) >= 0) {
        qCritical() << "saveAs:" << sNew << "[Failed]; another open database's file";
        return false;
    }
    // Whether the index reflects the database, asked of the open file before it is let go.
    const bool bIndexCurrent = m_xIndexing.indexMissesNothing();
    // The container as the open file holds it (the last commit and what was stored since),
    // then the changes in memory committed on top.
    if (dumpStorage(sNew) < 0) {
        qCritical() << "saveAs:" << m_sDbFilePath << "-->" << sNew << "[Failed]; copy";
        return false;
    }
    if (!m_pFileStream->switchTo(sNew)) {
        QFile::remove(sNew);
        qCritical() << "saveAs:" << m_sDbFilePath << "-->" << sNew << "[Failed]; switch";
        return false;
    }
    qInfo() << "saveAs:" << m_sDbFilePath << "-->" << sNew << "[OK]";
    // The index goes along, to the new file's index name.
    const QString sOldIndex = m_xIndexing.makeIndexFileName();
    m_sDbFilePath = sNew;
    m_xIndexing.carryIndexFrom(sOldIndex, bIndexCurrent);
    if (!m_xAfterOpen.leaveDamagedFile()) {
        // Only the copy is the database's file now; it stays read-only, as the damage was.
        nErr = -33;
        qCritical() << "saveAs:" << sNew << "[Failed]; the damaged free space could not be let go";
        return false;
    }
    return commitChanges(nErr);
}

bool _CDbItem::hasUncommittedChanges() const
{
    if (reportsDirty())
        return true;
    // Every table, the threads included: a thread-only change is a change too. A table not
    // read yet has no change.
    for (int i = 0; i < TblAll; ++i)
        if (_isTableRead(i))
            if (const _CLinkEntryTable* p = linkEntryTable(i); p && p->isModified())
                return true;
    return false;
}

_CDbItem::_TCommitSeam _CDbItem::s_eCommitSeam = _CDbItem::_TCommitSeam::None;

void _CDbItem::setCommitSeamForTests(_TCommitSeam e)
{
    s_eCommitSeam = e;
}

bool _CDbItem::commitChanges(int& nErr)
{
    // The file's identity: nothing is written to a file that is no longer the one opened or
    // no longer holds what was committed; the changes stay in memory.
    if (!_isFileAsCommitted(nErr))
        return false;
    // The write gate: changes made before damage was found are not written either.
    if (!_mayCommit(nErr))
        return false;
    // The index before: the queued items get their ids, and the record of the commit for
    // the index is stored to go with it.
    m_xIndexing.beforeCommit();
    // The tables, then the container's commit and the flush of the file, under the progress
    // of the commit, which lasts until what follows the commit is done.
    const bool bTablesOk = saveLinkEntries();
    _CDbProgress xProgress(QStringLiteral("Commit changes"), 0);
    bool bCut = false;
    if (!_commitContainer(xProgress, bTablesOk, nErr, bCut))
        return false;
    // The index after: brought to what was committed, its mark written.
    m_xIndexing.afterCommit(bCut);
    if (bCut)
        return true;
    // The reads after: a free-space proof the commit made due.
    m_xAfterOpen.afterCommit();
    return true;
}

bool _CDbItem::_isFileAsCommitted(int& nErr)
{
    const _CFileIdentity::_TState nState = fileState();
    if (nState == _CFileIdentity::Same)
        return true;
    nErr = nState == _CFileIdentity::Replaced ? kErrFileReplaced : kErrFileChanged;
    qCritical() << "Failed to commit changes:" << m_sDbFilePath
                << (nState == _CFileIdentity::Replaced ? "[File replaced]" : "[File changed]")
                << QStringLiteral("nErr=%1").arg(nErr);
    return false;
}

bool _CDbItem::_mayCommit(int& nErr)
{
    if (m_xAfterOpen.beforeWrite(QString()) || !m_xAfterOpen.isReadonlyForDamage() ||
        !hasUncommittedChanges())
        return true;
    // The database is only read (saveAsNewFile keeps the changes in a copy).
    nErr = -2;
    qCritical() << "Failed to commit changes:" << m_sDbFilePath << "[Damaged]";
    return false;
}

bool _CDbItem::_commitContainer(_CDbProgress& xProgress, bool bTablesOk, int& nErr, bool& bCut)
{
    bool bOk = false;
    auto fn = QSF_FN(commit_changes);
    if (fn && fn(m_hStg, &nErr)) {
        bOk = true;
        if (m_pFileStream) {
            (void)xProgress.step(QStringLiteral("Flushing cache ..."), false);
            // The library has already put the tables, and then the header, on the disk
            // (its flushes to the medium are fdatasyncs of this file): a further fsync
            // would only wait for the file's times.
            bOk = m_pFileStream->flush();
        }
    } else if (!fn) {
        nErr = -1;
    }
    if (bOk && !bTablesOk) {
        bOk = false;
        nErr = -1;
    }
    if (!bOk) {
        qCritical() << "Failed to commit changes:" << m_sDbFilePath;
        return false;
    }
    qDebug() << "commitChanges:" << m_sDbFilePath << "[OK]";
    // Tests stand here for a process killed right after the commit's last header write.
    bCut = s_eCommitSeam == _TCommitSeam::CutAfter;
    if (bCut)
        return true;
    if (m_pFileStream)
        m_pFileStream->restampIdentity();
    m_nFailedWrites = 0;
    return true;
}

bool _CDbItem::close()
{
    // An index walk lets events run: whatever they do must not pull the database away.
    if (m_xIndexing.isUpdating()) {
        qWarning() << "CloseDB: refused while the index is being updated:" << m_sDbFilePath;
        return false;
    }
    (void)m_xIndexDb.close();
    if (m_hStg && !_CQsfDb::close())
        return false; // the stream stays: the container still reads from it
    if (m_pFileStream) {
        delete m_pFileStream;
        m_pFileStream = nullptr;
        qInfo() << "CloseDB:" << m_sDbFilePath << "[OK]";
    }
    m_xIndexing.reset();
    m_sDbFilePath.clear();
    m_vDamagedEntries.clear();
    m_bDamagedEntryTold = false;
    m_xAfterOpen.reset();
    m_xTrashKept.reset();
    m_nFailedWrites = 0;
    m_nInplaceToken = 0; // in-place URLs of the closed database name nothing any more
    return true;
}

void _CDbItem::loadLinkEntries()
{
    _CDbProgress xProgress(QStringLiteral("Load link entries"), 0);
    for (int i = 0; i < TblAll; ++i) {
        const _CLinkTableInfo& xInfo = linkTableInfo(i);
        // The open steps through the twelve link-entry tables (whichever it reads now).
        if (i < TblCount)
            (void)xProgress.step(QString::fromLatin1(xInfo.pszCaption), false);
        if (xInfo.eRead == _TRead::AtFirstNeed) {
            _leaveToFirstNeed(i);
            continue;
        }
        _CLinkEntryTable* p = linkEntryTable(i);
        if (!p)
            continue;
        p->readLinkEntryText(loadText(linkTablePath(i), QString()));
        p->setModified(false);
    }
}

bool _CDbItem::_isTableRead(int nTable) const
{
    switch (nTable) {
    case TblItemIds:
        return m_xAfterOpen.isItemIdsRead();
    case TblTrashKept:
        return m_xTrashKept.isRead();
    default:
        return true; // read by the open
    }
}

void _CDbItem::_leaveToFirstNeed(int nTable)
{
    switch (nTable) {
    case TblItemIds:
        m_xAfterOpen.deferItemIds(); // read by itemIds(), or while the view is idle
        break;
    case TblTrashKept:
        m_xTrashKept.leaveToFirstNeed(); // read by trashKept()
        break;
    default:
        break;
    }
}

_CItemIdTable& _CDbItem::itemIds()
{
    m_xAfterOpen.readItemIdsIfNeeded();
    return m_xItemIds;
}

const _CItemIdTable& _CDbItem::itemIds() const
{
    m_xAfterOpen.readItemIdsIfNeeded();
    return m_xItemIds;
}

bool _CDbItem::saveLinkEntries()
{
    _CDbProgress xProgress(QStringLiteral("Save link entries"), 0);
    // The tables go with the entries they describe into the commit, also once an ending
    // program's stores have no time left.
    const _CStoreDeadline::_CExempt xWhole;
    bool bAllOk = true;
    // What the recycle bin keeps comes last, after the tables it was taken from.
    for (int i = 0; i < TblAll; ++i) {
        // A table never read is never written: its file keeps what it holds.
        if (!_isTableRead(i))
            continue;
        _CLinkEntryTable* p = linkEntryTable(i);
        if (!p || !p->isModified() || !p->isWritable())
            continue;
        (void)xProgress.step(QString::fromLatin1(linkTableInfo(i).pszCaption), false);
        const QString sText = p->linkEntryText();
        const qint64 n = linkTableInfo(i).bAnsi ? saveAnsi(linkTablePath(i), sText, false)
                                                : saveUtf8(linkTablePath(i), sText, false, true);
        if (n >= 0)
            p->setModified(false);
        else
            bAllOk = false; // stays modified: written again at the next commit
    }
    return bAllOk;
}

qint64 _CDbItem::idOfQsfPathEnsure(const QString& sPath)
{
    _CItemIdTable& xIds = itemIds();
    const qint64 nId = xIds.idOfQsfPath(sPath);
    if (nId >= 0)
        return nId;
    if (sPath.isEmpty() || isReadonly())
        return -1;
    // The library finds names whatever their case, the table keeps paths as stored: a path
    // spelled otherwise (a script's) names the item of the stored path, never a second id.
    const QString sStored = storedPathOf(sPath);
    if (sStored != sPath) {
        const qint64 nStoredId = xIds.idOfQsfPath(sStored);
        if (nStoredId >= 0)
            return nStoredId;
    }
    return xIds.ensureIdOfQsfPath(sStored);
}

qint64 _CDbItem::idOfDbPathEnsure(const QString& sDbFile)
{
    const qint64 nId = m_xDbRefs.idOf(sDbFile);
    if (nId >= 0)
        return nId;
    if (sDbFile.isEmpty() || isReadonly())
        return -1;
    return m_xDbRefs.ensureIdOfQsfPath(sDbFile);
}

namespace {
QRandomGenerator& childNameGenerator()
{
    static QRandomGenerator s_xGen(QRandomGenerator::global()->generate());
    return s_xGen;
}

constexpr quint32 kChildNameSpace = 0x8000;
quint32 s_nChildNameSpace = kChildNameSpace;

// Draws before the folder's names are listed: in a folder with room one of them finds a
// name at once, and a listing costs as much as the folder is large.
constexpr int kChildNameDraws = 32;

// The value of a child name as getUniqueChildName writes it, or -1 for any other name.
qint64 childNameValue(const QString& sName)
{
    if (sName.isEmpty() || sName.size() > 4)
        return -1;
    qint64 n = 0;
    qint64 nWeight = 1;
    for (const QChar c : sName) {
        const ushort u = c.toLower().unicode();
        int nDigit = -1;
        if (u >= '0' && u <= '9')
            nDigit = u - '0';
        else if (u >= 'a' && u <= 'z')
            nDigit = u - 'a' + 10;
        if (nDigit < 0)
            return -1;
        n += nDigit * nWeight;
        nWeight *= 36;
    }
    // "00" reads as 0 but is not the name of 0; names compare without regard to case.
    return base36LsdFirst(quint32(n)) == sName.toLower() ? n : -1;
}
} // namespace

void _CDbItem::seedChildNameGenerator(quint32 nSeed)
{
    childNameGenerator().seed(nSeed);
}

quint32 _CDbItem::childNameSpace()
{
    return s_nChildNameSpace;
}

_CDbItem::_CChildNameSpace::_CChildNameSpace(quint32 nNames) : m_nOld(s_nChildNameSpace)
{
    s_nChildNameSpace = qBound(1u, nNames, kChildNameSpace);
}

_CDbItem::_CChildNameSpace::~_CChildNameSpace()
{
    s_nChildNameSpace = m_nOld;
}

QString _CDbItem::fullFolderText()
{
    return g_xOpt
        .msgOf(QStringLiteral("Prompt.Failure.FolderFull"),
               QStringLiteral("No new item can be made here: the item already holds %1 child items and "
                              "attachments, the most one item can hold."))
        .arg(QLocale(QLocale::English).toString(qulonglong(childNameSpace())));
}

QString _CDbItem::getUniqueChildName(const QString& sFolder, qint64) const
{
    if (sFolder.isEmpty() || !exists(sFolder))
        return QString();
    const quint32 nSpace = childNameSpace();
    auto fnDraw = [nSpace] {
        // The top 15 bits of the draw, as names were always made.
        const quint32 n = childNameGenerator().generate() >> 17;
        return nSpace == kChildNameSpace ? n : n % nSpace;
    };
    for (int i = 0; i < kChildNameDraws; ++i) {
        const QString sName = base36LsdFirst(fnDraw());
        if (!exists(_CLocalFile::concatenate(sFolder, sName)))
            return sName;
    }
    // The folder is nearly full: one listing tells every free name, one of which is drawn.
    std::vector<bool> vUsed(nSpace, false);
    std::vector<_CQsfEntryEx> vEntries;
    listEntries(sFolder, vEntries, true);
    for (const _CQsfEntryEx& x : vEntries) {
        const qint64 n = childNameValue(x.sName);
        if (n >= 0 && n < qint64(nSpace))
            vUsed[size_t(n)] = true;
    }
    std::vector<quint32> vFree;
    for (quint32 n = 0; n < nSpace; ++n)
        if (!vUsed[n])
            vFree.push_back(n);
    if (vFree.empty())
        return QString();
    return base36LsdFirst(vFree[childNameGenerator().generate() % vFree.size()]);
}
