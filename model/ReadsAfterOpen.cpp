// The reads after an open: the folder-table check, the item ids, the index paths, and the
// gate every write to the file passes.
#include "model/ReadsAfterOpen.h"

#include "core/FreeHeap.h"
#include "core/LocalFile.h"
#include "model/DbItem.h"
#include "model/DbProgress_p.h"
#include "model/QsfCall_p.h"
#include "model/StgStreamOverQFile.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {
bool collectFolderName(const char* pszName, const char*, int64_t, void* pUser)
{
    if (pszName)
        static_cast<QList<QByteArray>*>(pUser)->append(QByteArray(pszName));
    return true;
}

// The identity of the file at sPath now; unstamped when it cannot be read.
_CFileIdentity stampOfFile(const QString& sPath)
{
    _CFileIdentity x;
    const int fd = ::open(QFile::encodeName(sPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        (void)x.stamp(fd, 0);
        ::close(fd);
    }
    return x;
}

// sPath still names the stamped file, with its size and first bytes.
bool isFileAsStamped(const _CFileIdentity& x, const QString& sPath)
{
    const QByteArray xPath = QFile::encodeName(sPath);
    const int fd = ::open(xPath.constData(), O_RDONLY | O_CLOEXEC);
    const bool bSame = x.check(fd, xPath.constData()) == _CFileIdentity::Same;
    if (fd >= 0)
        ::close(fd);
    return bSame;
}
} // namespace

_CReadsAfterOpen::_CReadsAfterOpen(_CDbItem& xDb) : m_xDb(xDb) {}

_CReadsAfterOpen::~_CReadsAfterOpen() = default;

void _CReadsAfterOpen::begin()
{
    m_sDamagedFolder.clear();
    m_nContainerDamage = 0;
    m_bFreeSpaceChecked = false;
    m_bReadonlyForDamage = false;
    m_bChangedFileMet = false;
    m_bIndexReadAheadDone = false;
    m_bIndexReadAheadOpened = false;
    m_nIndexReadAheadId = 0;
    m_bFreeSpaceDue = false;
    // From now on the library tells of a folder table it cannot read where a read meets it;
    // one the open itself met is told at once.
    auto fnTell = QSF_FN(set_damage_callback);
    m_bLibraryTells = fnTell && fnTell(m_xDb.storageHandle(), &_CReadsAfterOpen::onUnreadableTable, this);
    if (!m_bLibraryTells)
        askForUnreadableTable();
    else
        checkFreeSpaceOnce();
}

void _CReadsAfterOpen::reset()
{
    // A container that would not close still reads: it tells nobody any more.
    if (m_bLibraryTells && m_xDb.storageHandle())
        if (auto fnTell = QSF_FN(set_damage_callback))
            (void)fnTell(m_xDb.storageHandle(), nullptr, nullptr);
    m_bLibraryTells = false;
    m_sDamagedFolder.clear();
    m_nContainerDamage = 0;
    m_bReadonlyForDamage = false;
    m_bChangedFileMet = false;
    // A table read in part was never read: nothing of it stays (it was never written).
    if (!m_bItemIdsRead)
        forgetUnreadItemIds();
    m_bItemIdsAhead = false;
    m_bIndexReadAheadDone = true;
    m_xIdleIndexIdentity = _CFileIdentity();
    m_bFreeSpaceDue = false;
}

_CReadsAfterOpen::_TPhase _CReadsAfterOpen::phase() const
{
    if (m_bItemIdsAhead && !m_bItemIdsRead)
        return _TPhase::ItemIds;
    if (!m_bIndexReadAheadDone)
        return _TPhase::IndexPaths;
    return m_bFreeSpaceDue ? _TPhase::FreeSpace : _TPhase::Done;
}

bool _CReadsAfterOpen::step(qint64 nSliceNs)
{
    // Steps of the index paths about one leaf page holds, so that a step waits for at most
    // a page or two of slow storage: an event that comes meanwhile waits about one slice.
    constexpr int kPathsPerStep = 64;
    // A folder table takes tens of microseconds.
    constexpr int kTablesPerStep = 4;
    QElapsedTimer xSlice;
    xSlice.start();
    // At most nMax steps (below 0: any number) in the slice.
    const auto fnSteps = [&](const auto& fnStep, int nMax = -1) {
        bool bDone = fnStep();
        for (int n = 1; !bDone && n != nMax && xSlice.nsecsElapsed() < nSliceNs; ++n)
            bDone = fnStep();
        return bDone;
    };
    switch (phase()) {
    case _TPhase::ItemIds:
        // In slices of their own: the text's read (a storage read and an inflate of the
        // whole file) is a slice alone, then the lines a few hundred at a time, with a bound
        // on the lines of a slice besides its time. The index follows in slices of its own:
        // its opening alone takes a few ms.
        if (!m_bItemIdsTextLoaded)
            (void)stepItemIds(0);
        else
            (void)fnSteps([this] { return stepItemIds(_CDbItem::kItemIdLinesPerStep); },
                          _CDbItem::kItemIdLinesPerSlice / _CDbItem::kItemIdLinesPerStep);
        return false;
    case _TPhase::IndexPaths:
        (void)fnSteps([this] { return stepIndexPaths(kPathsPerStep); });
        return phase() == _TPhase::Done;
    case _TPhase::FreeSpace:
        return fnSteps([this] { return stepFreeSpace(kTablesPerStep); });
    case _TPhase::Done:
        break;
    }
    return true;
}

void _CReadsAfterOpen::finish()
{
    if (m_bItemIdsAhead)
        readItemIdsIfNeeded();
    while (!stepIndexPaths(4096)) {
    }
    while (!stepFreeSpace(64)) {
    }
}

// ---- free space ----

namespace {
// The library's walk that proves its stored free space (absent from an older library).
using _TProveFreeSpaceStep = long long (*)(qsf5_storage*, int);
_TProveFreeSpaceStep proveFreeSpaceStep()
{
    return g_xQsfDll.resolveAs<_TProveFreeSpaceStep>("prove_free_space_step");
}
} // namespace

void _CReadsAfterOpen::afterCommit()
{
    qsf5_storage* hStg = m_xDb.storageHandle();
    const _TProveFreeSpaceStep fn = proveFreeSpaceStep();
    if (m_bFreeSpaceDue || !hStg || !fn || fn(hStg, 0) != 2)
        return;
    const bool bWasDone = phase() == _TPhase::Done;
    m_bFreeSpaceDue = true;
    if (bWasDone && m_fnWorkAhead)
        m_fnWorkAhead();
}

bool _CReadsAfterOpen::stepFreeSpace(int nTables)
{
    if (!m_bFreeSpaceDue)
        return true;
    qsf5_storage* hStg = m_xDb.storageHandle();
    const _TProveFreeSpaceStep fn = proveFreeSpaceStep();
    const long long n = hStg && fn ? fn(hStg, nTables) : 0;
    if (n == 2)
        return false;
    m_bFreeSpaceDue = false;
    if (n == -33)
        qCritical() << "OpenDB:" << m_xDb.dbFilePath()
                    << "[Damaged]; the free space the file lists is in use; nothing more is committed";
    return true;
}

bool _CReadsAfterOpen::beforeWrite(const QString& sPath)
{
    // A store over the item-id table's own file: the table is read as it was stored first,
    // as it was at the open.
    if (!m_bItemIdsRead && !sPath.isEmpty() &&
        sPath.compare(_CDbItem::linkTablePath(_CDbItem::TblItemIds), Qt::CaseInsensitive) == 0)
        readItemIdsIfNeeded();
    return mayWrite();
}

bool _CReadsAfterOpen::mayWrite()
{
    if (!m_bLibraryTells)
        askForUnreadableTable();
    else
        checkFreeSpaceOnce();
    return !m_xDb.isStorageReadonly();
}

// ---- damage met by the reads ----

bool _CReadsAfterOpen::onUnreadableTable(const char* pszName, const char* pszHint, int64_t, void* pUser)
{
    auto* pThis = static_cast<_CReadsAfterOpen*>(pUser);
    const QByteArray xName(pszName ? pszName : "");
    const QByteArray xHint(pszHint ? pszHint : "");
    if (xName.isEmpty() && xHint == "free space")
        pThis->noteContainerDamage(kFreeSpaceDamage);
    else if (xName.isEmpty() && xHint == "outside data")
        pThis->noteContainerDamage(kOutsideDataDamage);
    else
        pThis->noteUnreadableFolder(xName);
    return true;
}

void _CReadsAfterOpen::checkFreeSpaceOnce()
{
    using _TCheckFreeSpace = int (*)(qsf5_storage*);
    qsf5_storage* hStg = m_xDb.storageHandle();
    if (m_bFreeSpaceChecked || !hStg || m_xDb.isStorageReadonly())
        return;
    m_bFreeSpaceChecked = true;
    // What it finds comes through the damage callback, as any damage does.
    if (const auto fn = g_xQsfDll.resolveAs<_TCheckFreeSpace>("check_free_space"))
        (void)fn(hStg);
}

void _CReadsAfterOpen::noteContainerDamage(int nKind)
{
    if ((m_nContainerDamage & nKind) == nKind || m_bChangedFileMet)
        return;
    // Another program's bytes read as this file's tables may look like any damage.
    if (noteChangedFileIfSo())
        return;
    m_nContainerDamage |= nKind;
    holdForDamage();
    qCritical() << "OpenDB:" << m_xDb.dbFilePath() << "[Damaged];"
                << (nKind == kFreeSpaceDamage ? "the free space the file lists is in use or outside its data"
                                              : "an entry claims space outside the data")
                << "; opened read-only";
    if (m_fnFound)
        m_fnFound();
}

void _CReadsAfterOpen::holdForDamage()
{
    // Whatever the damaged part holds would be lost to what the database then wrote: it is
    // only read from now on (copies and backups elsewhere still work).
    if (!m_xDb.isStorageReadonly())
        m_bReadonlyForDamage = true;
    m_xDb.m_bOpenedReadonly = true;
}

void _CReadsAfterOpen::noteUnreadableFolder(const QByteArray& xFolder)
{
    if (!m_sDamagedFolder.isEmpty() || m_bChangedFileMet)
        return;
    // Another program's bytes read against the tables of this process's file fail without
    // any damage: that is told as the change it is.
    if (noteChangedFileIfSo())
        return;
    m_sDamagedFolder = folderPathOf(xFolder);
    holdForDamage();
    qCritical() << "OpenDB:" << m_xDb.dbFilePath()
                << "[Damaged]; Unreadable folder table:" << m_sDamagedFolder << "; opened read-only";
    if (m_fnFound)
        m_fnFound();
}

bool _CReadsAfterOpen::noteChangedFileIfSo()
{
    if (m_bChangedFileMet)
        return true;
    // The file's identity itself, also of a database opened read-only (fileState answers
    // for writes, which such a database never makes).
    _CStgStreamOverQFile* pStream = m_xDb.m_pFileStream;
    if (!pStream || pStream->checkIdentity() != _CFileIdentity::Changed)
        return false;
    m_bChangedFileMet = true;
    qCritical() << "OpenDB:" << m_xDb.dbFilePath()
                << "[Changed]; a read failed after another program wrote over the file";
    if (m_fnFound)
        m_fnFound();
    return true;
}

bool _CReadsAfterOpen::hides(const QString& sPath) const
{
    return !m_sDamagedFolder.isEmpty() && !sPath.isEmpty() && _CLocalFile::contains(m_sDamagedFolder, sPath);
}

bool _CReadsAfterOpen::leaveDamagedFile()
{
    using _TDropFreeSpace = int (*)(qsf5_storage*);
    if (!canGoOnInACopy())
        return false;
    // No space the damaged table lists is handed out in the copy: it stays unused there.
    if (m_nContainerDamage & kFreeSpaceDamage) {
        const auto fn = g_xQsfDll.resolveAs<_TDropFreeSpace>("drop_free_space");
        qsf5_storage* hStg = m_xDb.storageHandle();
        if (!fn || !hStg || fn(hStg) != 0)
            return false;
        m_nContainerDamage &= ~kFreeSpaceDamage;
    }
    if (m_bReadonlyForDamage)
        m_xDb.m_bOpenedReadonly = false;
    m_bReadonlyForDamage = false;
    m_bChangedFileMet = false;
    return true;
}

void _CReadsAfterOpen::askForUnreadableTable()
{
    qsf5_storage* hStg = m_xDb.storageHandle();
    auto fnStep = QSF_FN(check_folder_tables_step);
    if (!hStg || !fnStep || !m_sDamagedFolder.isEmpty())
        return;
    QList<QByteArray> vFound;
    if (fnStep(hStg, 0, collectFolderName, &vFound) == 1 && vFound.size() == 1)
        noteUnreadableFolder(vFound.front());
}

bool _CReadsAfterOpen::checkAllFolderTables()
{
    qsf5_storage* hStg = m_xDb.storageHandle();
    if (!hStg)
        return true;
    // The library walks the tables itself, reading the file in large pieces, and tells of
    // one it cannot read; a library without that walk, or a name it cannot follow by
    // itself, leaves it to the listings.
    QList<QByteArray> vFound;
    long long n = -1;
    if (auto fnStep = QSF_FN(check_folder_tables_step))
        n = fnStep(hStg, -1, collectFolderName, &vFound);
    else if (auto fnCheck = QSF_FN(check_folder_tables))
        n = fnCheck(hStg, collectFolderName, &vFound);
    if (n == 1 && vFound.size() == 1)
        noteUnreadableFolder(vFound.front());
    else if (n != 0)
        listEveryFolder();
    if (!m_bLibraryTells)
        askForUnreadableTable();
    return m_sDamagedFolder.isEmpty();
}

QString _CReadsAfterOpen::folderPathOf(const QByteArray& xFolder) const
{
    return xFolder.isEmpty() ? QStringLiteral("/")
                             : QLatin1Char('/') + m_xDb.decodeQsfName(xFolder.constData()) + QLatin1Char('/');
}

void _CReadsAfterOpen::listEveryFolder()
{
    auto fnFolders = QSF_FN(enum_folders);
    qsf5_storage* hStg = m_xDb.storageHandle();
    if (!fnFolders || !hStg)
        return;
    // Breadth first over the stored names; listing a folder reads its table, and a table
    // that cannot be read makes the listing fail. Names that a path could not reach as
    // themselves (".", "..", a separator inside) are not followed.
    QList<QByteArray> vQueue{QByteArray()};
    for (int i = 0; i < vQueue.size(); ++i) {
        const QByteArray xFolder = vQueue[i];
        QList<QByteArray> vNames;
        if (fnFolders(hStg, xFolder.constData(), collectFolderName, &vNames) < 0) {
            noteUnreadableFolder(xFolder);
            return;
        }
        for (const QByteArray& xName : vNames) {
            if (xName.isEmpty() || xName == "." || xName == ".." || xName.contains('/') ||
                xName.contains('\\'))
                continue;
            vQueue.append(xFolder.isEmpty() ? xName : xFolder + '/' + xName);
        }
        vQueue[i].clear(); // visited paths are not needed again
    }
}

// ---- item ids ----

void _CReadsAfterOpen::deferItemIds()
{
    // What is in memory now is no table.
    forgetUnreadItemIds();
    m_bItemIdsRead = false;
    // The item ids wait for their first need; a table of an ordinary size is read in idle
    // steps once the view's first item shows, so that the first search or link does not
    // wait for it. A deep tree's table, whose full paths make it far larger than its items,
    // still waits for its first need.
    constexpr qint64 kItemIdsReadAheadBytes = 4 << 20;
    m_bItemIdsAhead =
        m_xDb.getFileSize(_CDbItem::linkTablePath(_CDbItem::TblItemIds)) <= kItemIdsReadAheadBytes;
}

void _CReadsAfterOpen::readItemIdsIfNeeded()
{
    if (m_bItemIdsRead)
        return;
    // Marked read first: whatever the read itself asks of the ids finds a table.
    m_bItemIdsRead = true;
    if (!m_bItemIdsTextLoaded)
        loadItemIdsText();
    // The same reader as the idle steps', for the rest at once.
    (void)m_xDb.m_xItemIds.unserializePart(m_sItemIdsText, m_xItemIdsAt, -1);
    endItemIdsRead();
}

void _CReadsAfterOpen::loadItemIdsText()
{
    m_bItemIdsTextLoaded = true;
    if (!m_xDb.isOpen())
        return;
    // As the open read it: its step of the load, and a damaged file recorded and logged
    // without telling the view's observer (nobody was told at the open).
    _CDbProgress xProgress(QStringLiteral("Load link entries"), 0);
    (void)xProgress.step(QString::fromLatin1(_CDbItem::linkTableInfo(_CDbItem::TblItemIds).pszCaption),
                         false);
    m_bQuietFailedReads = true;
    m_sItemIdsText = m_xDb.loadText(_CDbItem::linkTablePath(_CDbItem::TblItemIds), QString());
    m_bQuietFailedReads = false;
}

bool _CReadsAfterOpen::stepItemIds(int nLines)
{
    if (m_bItemIdsRead)
        return true;
    if (!m_bItemIdsTextLoaded) {
        loadItemIdsText();
        return false; // the lines in steps of their own
    }
    if (!m_xDb.m_xItemIds.unserializePart(m_sItemIdsText, m_xItemIdsAt, nLines))
        return false;
    m_bItemIdsRead = true;
    endItemIdsRead();
    return true;
}

void _CReadsAfterOpen::endItemIdsRead()
{
    const bool bHadText = m_bItemIdsTextLoaded;
    m_sItemIdsText = QString();
    m_bItemIdsTextLoaded = false;
    m_xDb.m_xItemIds.setModified(false);
    // After a read, the table's text and what ordering its paths took are no longer needed:
    // their pages do not stay in the process's memory (a large table's are megabytes).
    if (bHadText)
        giveBackFreeHeap();
}

void _CReadsAfterOpen::forgetUnreadItemIds()
{
    m_xDb.m_xItemIds.clear();
    endItemIdsRead();
    m_xItemIdsAt = _CItemIdTable::_CReadPos();
    m_bItemIdsAhead = false;
}

// ---- index paths ----

bool _CReadsAfterOpen::stepIndexPaths(int nPaths)
{
    // A common word has hits on most pages of the path table: a table of up to this size
    // is read whole, a larger one in part.
    constexpr qint64 kReadAheadBytes = 16 << 20;
    if (m_bIndexReadAheadDone)
        return true;
    _CIndexDb& xIndex = m_xDb.m_xIndexDb;
    if (!m_xDb.isOpen() || m_xDb.m_xIndexing.isUpdating() || (m_bIndexReadAheadOpened && !xIndex.isOpen())) {
        m_bIndexReadAheadDone = true;
        return true;
    }
    if (!xIndex.isOpen()) {
        // Opened as a search opens it; a missing file is not made, a damaged one is left
        // to the search to tell of.
        m_bIndexReadAheadOpened = true;
        const QString sName = m_xDb.makeIndexFileName();
        // Stamped before the opening: a file put at the path in between differs too.
        if (!sName.isEmpty() && QFileInfo(sName).isFile())
            m_xIdleIndexIdentity = stampOfFile(sName);
        if (!m_xIdleIndexIdentity.isStamped() || !xIndex.open(sName, true)) {
            m_xIdleIndexIdentity = _CFileIdentity();
            m_bIndexReadAheadDone = true;
            return true;
        }
        return false;
    }
    // Only an answer further on goes on: a damaged index must not keep the steps going.
    const int nLast = xIndex.readAhead(m_nIndexReadAheadId, nPaths, kReadAheadBytes);
    if (nLast > m_nIndexReadAheadId) {
        m_nIndexReadAheadId = nLast;
        return false;
    }
    m_bIndexReadAheadDone = true;
    return true;
}

void _CReadsAfterOpen::takeIndexOpenedWhileIdle()
{
    if (!m_xIdleIndexIdentity.isStamped())
        return;
    const _CFileIdentity xIdle = std::exchange(m_xIdleIndexIdentity, _CFileIdentity());
    if (m_xDb.m_xIndexDb.isOpen() && !isFileAsStamped(xIdle, m_xDb.makeIndexFileName()))
        (void)m_xDb.m_xIndexDb.close();
}
