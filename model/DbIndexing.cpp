// A database's binding to its full-text index: where its file lies, index paths of entries,
// the text of an entry, the outdated test, the walks that index the database, the
// re-indexing queue, the discarding of removed entries and which commit the index reflects.
#include "model/DbIndexing.h"

#include "core/DeferFileDeletion.h"
#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "model/DbProgress_p.h"
#include "model/IndexEngine.h"
#include "model/IndexHitKeys.h"
#include "model/QsfCall_p.h"
#include "model/StoreDeadline.h"
#include "model/StgStreamOverQFile.h"
#include "settings/AppSettings.h"
#include "widgets/WaitCursor.h"

#include <QCryptographicHash>
#include <QCursor>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
const QString kSep = QStringLiteral("/");

QString titleOrDots(const QString& sTitle)
{
    return sTitle.isEmpty() ? QStringLiteral("....") : sTitle;
}

// "<id>|<name>", a default note's name written as "<EXT>".
QString idForm(qint64 nId, const QString& sName)
{
    QString sN = sName;
    if (isDefNoteFn(sName, true)) {
        const QString sExt = _CLocalFile::extOf(sName);
        if (!sExt.isEmpty())
            sN = QLatin1Char('<') + sExt.toUpper() + QLatin1Char('>');
    }
    return QStringLiteral("%1|%2").arg(nId).arg(sN);
}

// The default note's name of an index name "<EXT>" given as ASCII bytes (EXT html, qrich,
// md, txt or rtf in any case); null for any other name. The names are made once.
const QString* defNoteOfIdxNameBytes(const char* p, size_t n)
{
    static const QString s_vNotes[] = {
        QStringLiteral("_~_~_notes.html"), QStringLiteral("_~_~_notes.qrich"),
        QStringLiteral("_~_~_notes.md"),   QStringLiteral("_~_~_notes.txt"),
        QStringLiteral("_~_~_notes.rtf"),
    };
    static const char* const s_vExts[] = {"html", "qrich", "md", "txt", "rtf"};
    if (n < 4 || n > 7 || p[0] != '<' || p[n - 1] != '>')
        return nullptr;
    for (size_t i = 0; i < sizeof(s_vExts) / sizeof(s_vExts[0]); ++i) {
        if (std::strlen(s_vExts[i]) == n - 2 && qstrnicmp(p + 1, s_vExts[i], uint(n - 2)) == 0)
            return &s_vNotes[i];
    }
    return nullptr;
}

// The same for the index name as text, else empty. Asked once per hit: no pattern matching.
QString defNoteOfIdxName(const QStringRef& sName)
{
    if (sName.size() < 4 || sName.size() > 7)
        return QString();
    const QByteArray x = sName.toLatin1();
    const QString* p = defNoteOfIdxNameBytes(x.constData(), size_t(x.size()));
    return p ? *p : QString();
}

// The item's folders below the data root and the name, joined by "/" without a leading
// one ("a/b/x.txt"; "a/b/" for the item itself), so that it restores to its storage path.
QString locationForm(const QString& sItemPath, const QString& sName)
{
    static const QRegularExpression s_reSeps(QStringLiteral("[/\\\\]+"));
    QStringList v = sItemPath.split(s_reSeps, Qt::SkipEmptyParts);
    v << sName;
    const QStringList vRoot = _CDbLayout::sDataRoot.split(s_reSeps, Qt::SkipEmptyParts);
    if (v.size() > vRoot.size() && v.mid(0, vRoot.size()) == vRoot)
        v = v.mid(vRoot.size());
    return v.join(kSep);
}

// Counts a running walk for its scope.
class _CWalkGuard
{
public:
    explicit _CWalkGuard(int& n) : m_n(n) { ++m_n; }
    ~_CWalkGuard() { --m_n; }
    _CWalkGuard(const _CWalkGuard&) = delete;
    _CWalkGuard& operator=(const _CWalkGuard&) = delete;

private:
    int& m_n;
};
} // namespace

_CDbIndexing::_CDbIndexing(_CDbItem& xDb) : m_xDb(xDb) {}

_CDbIndexing::~_CDbIndexing() = default;

// ---- the open and the close ----

void _CDbIndexing::begin(bool bReadonly)
{
    m_bIndexMarkOnDbFile = !bReadonly && dbFileCarriesIndexMark();
    resetCommitState();
}

void _CDbIndexing::reset()
{
    // Writes since the last commit gave the file a new time.
    if (m_bIndexMarkOnDbFile)
        markIndexUnsavedOnDbFile();
    resetCommitState();
    m_bIndexSaveFailed = false;
    m_bIndexSaveTold = false;
    m_bIndexMarkOnDbFile = false;
    m_sIndexSaveError.clear();
}

// ---- a commit ----

void _CDbIndexing::beforeCommit()
{
    // The program's index follows every commit (when it is kept at every save): the items
    // it will index get their ids before the tables are written. A commit among the events
    // of an index update is that update's own.
    const bool bWalking = m_nIndexWalks > 0;
    const bool bOlderWriter = _CDbItem::s_eCommitSeam == _CDbItem::_TCommitSeam::AsOlderWriter;
    if (g_xOpt.m_bIndexAutoExecOnSave && !bWalking && !bOlderWriter)
        prepareForAutoIndex();
    // A commit that changes something records for the index what it changed, in the same
    // commit. Whether the index reflects the database before it is asked first: the record
    // then lists only this commit's changes.
    m_bRecordStored = !m_xDb.isStorageReadonly() && !bOlderWriter && m_xDb.hasUncommittedChanges();
    if (m_bRecordStored)
        m_xStoredRecord = storeNextCommitRecord(!bWalking && indexReflectsRecord());
}

void _CDbIndexing::afterCommit(bool bCut)
{
    if (std::exchange(m_bRecordStored, false))
        m_xCommitRecord = m_xStoredRecord;
    if (bCut)
        return;
    // The commit gave the file a new time: the index still misses what it missed.
    if (m_bIndexMarkOnDbFile)
        markIndexUnsavedOnDbFile();
    // The removals are committed: their words may go, and what changed is indexed.
    if (_CDbItem::s_eCommitSeam != _CDbItem::_TCommitSeam::AsOlderWriter)
        indexAfterCommit();
}

// ---- the index file ----

QString _CDbIndexing::makeIndexFileName() const
{
    const QString& sDb = m_xDb.dbFilePath();
    if (!m_xDb.isOpen() || sDb.isEmpty())
        return QString();
    const QString sDefault = _CLocalFile::changeExtension(sDb, QStringLiteral("dbindex"));
    if (QFileInfo(sDefault).isFile())
        return sDefault;
    const QString sCustom = g_xOpt.m_sIndexCustomPath.trimmed();
    if (!sCustom.isEmpty()) {
        const QString sFolder = g_xOpt.getPathToAppSubDir(sCustom);
        if (QFileInfo(sFolder).isDir()) {
            // Two databases of one name in different folders must not share an index.
            QString sCanonical = QFileInfo(sDb).canonicalFilePath();
            if (sCanonical.isEmpty())
                sCanonical = QFileInfo(sDb).absoluteFilePath();
            const QByteArray xDigest =
                QCryptographicHash::hash(sCanonical.toUtf8(), QCryptographicHash::Sha256);
            const QString sName = QStringLiteral("%1-%2.dbindex")
                                      .arg(_CLocalFile::titleOf(_CLocalFile::leafOf(sDb)),
                                           QString::fromLatin1(xDigest.left(4).toHex()));
            return _CLocalFile::concatenate(sFolder, sName, kSep);
        }
    }
    return sDefault;
}

bool _CDbIndexing::openIndex(bool bReadOnly)
{
    return useIndex(bReadOnly, false) != _TIndexUse::Failed;
}

_CDbIndexing::_TIndexUse _CDbIndexing::openIndexForSearch()
{
    return useIndex(true, true);
}

_CDbIndexing::_TIndexUse _CDbIndexing::useIndex(bool bReadOnly, bool bSearch)
{
    const bool bOpen = openIndexFile(bReadOnly);
    // The walks that update the index use it as it is, and so does every use after the first
    // in an open, but a search after the user stopped the last update.
    if (m_nIndexWalks > 0 || (m_bIndexChecked && !(bSearch && m_bIndexStopped)))
        return bOpen ? _TIndexUse::Ready : _TIndexUse::Failed;
    return catchUp(bReadOnly, bSearch, bOpen);
}

_CDbIndexing::_TIndexUse _CDbIndexing::catchUp(bool bReadOnly, bool bSearch, bool bOpen)
{
    // Whether the index reflects the database as its file holds it now, and brought so
    // before anything is looked up in it.
    const bool bAuto = g_xOpt.m_bIndexAutoExecOnSave;
    // Missing: without an index file (a copied database, one received by mail, a sync
    // tool's copy) the first search makes one, as the index format has it, where the index
    // is kept at every save and may be written.
    if (!bOpen) {
        if (!bSearch || QFileInfo::exists(makeIndexFileName()) || !bAuto || m_xDb.isOpenedReadonly() ||
            !g_xIndexEngine.optionalIndexerProc("idx_open"))
            return _TIndexUse::Failed;
        m_bIndexChecked = true;
        qInfo() << "The database has no index beside it; it is made now:" << makeIndexFileName();
        if (bringIndexUpToDate())
            return _TIndexUse::Ready;
        m_bIndexBehind = true;
        if (m_bIndexStopped && m_xIndexDb.isOpen())
            return _TIndexUse::Stopped;
        return _TIndexUse::Failed;
    }
    // Compared: the mark against the record and the header.
    m_bIndexChecked = true;
    const _TIndexCatchUp eCatchUp = catchUpFor(indexMark());
    // As it is: nothing missed; or, without the index kept at every save, the user is asked
    // before a search (the index counts as outdated). An index of another database is never
    // used as it is.
    if (missesNothing(eCatchUp)) {
        m_bIndexStopped = false;
        return _TIndexUse::Ready;
    }
    qInfo() << "The index misses changes of its database:" << makeIndexFileName()
            << _CNamedVar<int>("nCatchUp", int(eCatchUp));
    if (eCatchUp != _TIndexCatchUp::Rebuild && (!bAuto || m_xDb.isOpenedReadonly())) {
        m_bIndexBehind = true;
        return _TIndexUse::Ready;
    }
    // Updated.
    if (bringIndexUpToDate())
        return _TIndexUse::Ready;
    // Stopped by the user: what it holds is this database's, but not all of it.
    m_bIndexBehind = true;
    if (m_bIndexStopped && m_xIndexDb.isOpen())
        return _TIndexUse::Stopped;
    if (eCatchUp == _TIndexCatchUp::Rebuild) {
        (void)m_xIndexDb.close();
        qWarning() << "The index is another database's and could not be made anew:" << makeIndexFileName();
        return _TIndexUse::Failed;
    }
    // Stale, but the best there is.
    return openIndexFile(bReadOnly) ? _TIndexUse::Ready : _TIndexUse::Failed;
}

bool _CDbIndexing::dropReplacedIndex()
{
    if (!m_xIndexDb.isOpen() || m_xIndexDb.holdsFileAt(makeIndexFileName()))
        return false;
    // The handle keeps the file it opened, also once it is unlinked or another file was
    // put at its name: nothing more goes into that file (what the handle held unsaved goes
    // with it), and the next use opens what the path names now and checks it as at the
    // first use of an open.
    qInfo() << "The index file was removed or replaced while in use:" << makeIndexFileName();
    (void)m_xIndexDb.close();
    m_bIndexChecked = false;
    m_bIndexBehind = false;
    return true;
}

bool _CDbIndexing::openIndexFile(bool bReadOnly)
{
    if (!m_xDb.isOpen())
        return false;
    // A handle the idle steps opened holds the file that was there then: its first use
    // opens whatever the path names now, as it did before those steps, unless that is
    // the same file, unchanged.
    m_xDb.readsAfterOpen().takeIndexOpenedWhileIdle();
    (void)dropReplacedIndex();
    if (!bReadOnly && m_xIndexDb.isOpen() && m_xIndexDb.isReadOnly())
        (void)m_xIndexDb.close();
    if (m_xIndexDb.isOpen())
        return true;
    const QString sName = makeIndexFileName();
    if (sName.isEmpty())
        return false;
    if (!bReadOnly && !QFileInfo::exists(sName)) {
        QFile f(sName);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            f.close();
    }
    if (QFileInfo::exists(sName) && !m_xIndexDb.open(sName, bReadOnly))
        qWarning() << "Failed to open index file:" << sName << m_xIndexDb.getErrMsg();
    // An index that cannot be made or opened for writing cannot take the changes either.
    if (!bReadOnly && !m_xIndexDb.isOpen() && g_xIndexEngine.optionalIndexerProc("idx_open"))
        noteIndexSaveFailed(QFileInfo::exists(sName) ? m_xIndexDb.getErrMsg()
                                                     : QStringLiteral("the index file cannot be created"));
    return m_xIndexDb.isOpen();
}

namespace {
// The nanoseconds of the time an index file gets when a save of it failed: together with a
// time before the database's, the mark that the index misses changes. (An ordinary index
// carries the time of its last write; one that lost those digits keeps only the outdated
// test.)
constexpr long kIndexUnsavedNanos = 707000000;

bool hasUnsavedIndexTime(const QString& sIndex)
{
    struct stat x = {};
    return ::stat(QFile::encodeName(sIndex).constData(), &x) == 0 && S_ISREG(x.st_mode) &&
           x.st_mtim.tv_nsec == kIndexUnsavedNanos;
}

// Dates the index file 2 s before the database file, with the mark's nanoseconds. False
// when the index file is there and its time could not be set (it is another user's).
bool dateIndexUnsaved(const QString& sIndex, const QString& sDb)
{
    struct stat xDb = {};
    if (::stat(QFile::encodeName(sDb).constData(), &xDb) != 0 || !QFileInfo(sIndex).isFile())
        return true;
    const struct timespec t = {xDb.st_mtim.tv_sec - 2, kIndexUnsavedNanos};
    const struct timespec aTimes[2] = {t, t};
    if (::utimensat(AT_FDCWD, QFile::encodeName(sIndex).constData(), aTimes, 0) == 0)
        return true;
    qWarning() << "The outdated index could not be dated back:" << sIndex << ::strerror(errno);
    return false;
}

// The database file's modification time with its nanoseconds set to nNanos: the mark's
// nanoseconds on the database's side, or 0 to take them off. A mark never makes the file
// older than it is (an index written earlier in the same second would count as current):
// its second moves on by one then.
void setDbFileNanos(const QString& sDb, long nNanos)
{
    struct stat xDb = {};
    if (::stat(QFile::encodeName(sDb).constData(), &xDb) != 0 || !S_ISREG(xDb.st_mode))
        return;
    const time_t nSecs = xDb.st_mtim.tv_sec + (nNanos > 0 && xDb.st_mtim.tv_nsec > nNanos ? 1 : 0);
    const struct timespec aTimes[2] = {{0, UTIME_OMIT}, {nSecs, nNanos}};
    if (::utimensat(AT_FDCWD, QFile::encodeName(sDb).constData(), aTimes, 0) != 0)
        qWarning() << "The database file could not carry the mark of the outdated index:" << sDb
                   << ::strerror(errno);
}
} // namespace

bool _CDbIndexing::dbFileCarriesIndexMark() const
{
    return !m_xDb.dbFilePath().isEmpty() && hasUnsavedIndexTime(m_xDb.dbFilePath());
}

void _CDbIndexing::markIndexUnsavedOnDbFile()
{
    m_bIndexMarkOnDbFile = true;
    setDbFileNanos(m_xDb.dbFilePath(), kIndexUnsavedNanos);
}

void _CDbIndexing::noteIndexSaveFailed(const QString& sWhy)
{
    const QString sIndex = makeIndexFileName();
    qWarning() << "Failed to save the index:" << sIndex << sWhy;
    m_bIndexSaveFailed = true;
    if (m_sIndexSaveError.isEmpty())
        m_sIndexSaveError = sWhy;
    // The file keeps what it held; dated before the database it also counts as outdated
    // once the database is opened again, and the mark says why (the time is the file's
    // metadata: a full disk or a read-only folder still lets its owner set it). An index
    // file of another user cannot be dated: the database file, which this user writes,
    // carries the mark then.
    if (!dateIndexUnsaved(sIndex, m_xDb.dbFilePath()))
        markIndexUnsavedOnDbFile();
}

bool _CDbIndexing::isIndexMarkedUnsaved() const
{
    if (m_xDb.dbFilePath().isEmpty())
        return false;
    const QString sIndex = makeIndexFileName();
    return !sIndex.isEmpty() && (hasUnsavedIndexTime(sIndex) || dbFileCarriesIndexMark()) &&
           isIndexOutdated();
}

bool _CDbIndexing::saveIndexKeepingMark(bool bWhole)
{
    const QString sIndex = makeIndexFileName();
    const bool bIndexMarked = hasUnsavedIndexTime(sIndex);
    const bool bDbMarked = m_bIndexMarkOnDbFile || dbFileCarriesIndexMark();
    if (!m_xIndexDb.save())
        return false;
    if ((bIndexMarked || bDbMarked) && bWhole) {
        // Every entry has been visited: the index is whole again, whether or not the save
        // had anything to write.
        if (hasUnsavedIndexTime(sIndex)) {
            const struct timespec aNow[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
            (void)::utimensat(AT_FDCWD, QFile::encodeName(sIndex).constData(), aNow, 0);
        }
        if (bDbMarked) {
            m_bIndexMarkOnDbFile = false;
            setDbFileNanos(m_xDb.dbFilePath(), 0);
        }
    } else if (bIndexMarked || bDbMarked) {
        // Saving a few entries does not bring back what an earlier failed save lost.
        if (!dateIndexUnsaved(sIndex, m_xDb.dbFilePath()) || bDbMarked)
            markIndexUnsavedOnDbFile();
    }
    return true;
}

bool _CDbIndexing::takeIndexSaveNotice()
{
    if (!m_bIndexSaveFailed || m_bIndexSaveTold)
        return false;
    m_bIndexSaveTold = true;
    return true;
}

bool _CDbIndexing::clearIndex()
{
    if (m_nIndexWalks > 0) {
        qWarning() << "clearIndex: refused while the index is being updated:" << m_xDb.dbFilePath();
        return false;
    }
    return deleteIndexFile();
}

bool _CDbIndexing::deleteIndexFile()
{
    (void)m_xIndexDb.close();
    // A handle the library would not release still writes to the file: leave it.
    if (m_xIndexDb.isOpen())
        return false;
    const QString sName = makeIndexFileName();
    if (sName.isEmpty())
        return true;
    if (QFileInfo::exists(sName)) {
        qDebug() << "Index data purged:" << sName;
        (void)_CDeferFileDeletion(sName).perform();
    }
    const QString sJournal = sName + QStringLiteral("-journal");
    if (QFileInfo::exists(sJournal))
        (void)_CDeferFileDeletion(sJournal).perform();
    return !QFileInfo::exists(sName);
}

bool _CDbIndexing::isIndexOutdated() const
{
    const QFileInfo xDb(m_xDb.dbFilePath());
    if (m_xDb.dbFilePath().isEmpty() || !xDb.isFile())
        return false;
    if (m_bIndexSaveFailed || m_bIndexBehind)
        return true; // changes since the failed save (or not brought in) are missing
    const QFileInfo xIndex(makeIndexFileName());
    if (!xIndex.isFile() || xIndex.size() == 0)
        return true;
    // The index's mark against the database's record (the files' times only where neither
    // has one): a newer file may still be an older copy, or another database's.
    return !indexMissesNothing();
}

bool _CDbIndexing::isIndexCurrentByTimes() const
{
    const QFileInfo xDb(m_xDb.dbFilePath());
    const QString sIndex = makeIndexFileName();
    const QFileInfo xIndex(sIndex);
    return xDb.isFile() && !m_bIndexSaveFailed && xIndex.isFile() && xIndex.size() > 0 &&
           xIndex.lastModified() >= xDb.lastModified() && !hasUnsavedIndexTime(sIndex) &&
           !dbFileCarriesIndexMark();
}

// ---- index paths ----

QString _CDbIndexing::_shortenQsfPathForIndex(const QString& sItemPath, const QString& sName, bool bIdentify,
                                              bool bNoNewId, bool bLog)
{
    qint64 nId = -1;
    if (bIdentify) {
        nId = (m_xDb.isReadonly() || bNoNewId) ? m_xDb.idOfQsfPathReadonly(sItemPath)
                                               : m_xDb.idOfQsfPathEnsure(sItemPath);
        if (nId < 0)
            qWarning() << "toIdxPath:" << _CNamedVar<QString>("sQsfPath", sItemPath)
                       << _CNamedVar<bool>("bIdentify", bIdentify)
                       << _CNamedVar<QString>("sHint", titleOrDots(m_xDb.getHint(sItemPath)))
                       << "[NotIdentified]";
    }
    const QString sIdxPath = nId >= 0 ? idForm(nId, sName) : locationForm(sItemPath, sName);
    if (bLog)
        qDebug() << "toIdxPath:" << _CNamedVar<QString>("sQsfPath", sItemPath)
                 << _CNamedVar<bool>("bIdentify", bIdentify) << "-->"
                 << _CNamedVar<QString>("sIdxPath", sIdxPath)
                 << _CNamedVar<QString>("sHint", titleOrDots(m_xDb.getHint(sItemPath))) << "[OK]";
    return sIdxPath;
}

QString _CDbIndexing::_restoreQsfPathFromIndex(const QString& sIdxPath, bool bLog) const
{
    if (sIdxPath.isEmpty())
        return QString();
    const int nBar = sIdxPath.indexOf(QLatin1Char('|'));
    bool bNumber = false;
    // Only a number before the bar makes the id form: a location may hold a bar too.
    const qint64 nId = nBar >= 0 ? sIdxPath.leftRef(nBar).toLongLong(&bNumber) : -1;
    if (bNumber && nId != -1) {
        const QString sItemPath = m_xDb.itemIds().pathOf(nId);
        if (sItemPath.isEmpty()) {
            qWarning() << "fromIdxPath:" << _CNamedVar<qint64>("nID", nId)
                       << _CNamedVar<QString>("sIdxPath", sIdxPath) << "[InvalidItemID]";
            return QString();
        }
        // An item in the recycle bin keeps its id there, and shows in no search.
        if (isInRecycleBin(sItemPath))
            return QString();
        const QStringRef sName = sIdxPath.midRef(nBar + 1);
        const QString sNote = defNoteOfIdxName(sName);
        const QString sPath =
            _CLocalFile::concatenate(sItemPath, sNote.isEmpty() ? sName.toString() : sNote, kSep);
        if (bLog)
            qDebug() << "fromIdxPath:" << _CNamedVar<QString>("sIdxPath", sIdxPath) << "-->"
                     << _CNamedVar<qint64>("nID", nId) << "-->" << _CNamedVar<QString>("sQsfPath", sPath)
                     << _CNamedVar<QString>("sHint", m_xDb.getHint(sItemPath)) << "[OK]";
        return sPath;
    }
    const bool bFull = sIdxPath.startsWith(QLatin1Char('/')) || sIdxPath.startsWith(QLatin1Char('\\'));
    const QString sPath = bFull ? sIdxPath : _CLocalFile::concatenate(_CDbLayout::sDataRoot, sIdxPath, kSep);
    if (bLog)
        qDebug() << "fromIdxPath:" << _CNamedVar<QString>("sIdxPath", sIdxPath) << "-->"
                 << _CNamedVar<QString>("sQsfPath", sPath)
                 << _CNamedVar<QString>("sHint", m_xDb.getHint(sPath)) << "[OK]";
    return sPath;
}

namespace {
// Translates the index paths of one walk, keeping its place in the id table.
class _CIndexHitReader
{
public:
    _CIndexHitReader(const _CDbItem& xDb, const _CDbIndexing& xIndexing) : m_xDb(xDb), m_xIndexing(xIndexing)
    {
    }
    bool read(const char* pszIdxPath, QString& sItemPath, QString& sName);
    bool readKey(const char* pszIdxPath, _CIndexHitKeys& xKeys, _CIndexHitKey& xKey);

private:
    enum class _TForm {
        None,    // translates to nothing
        Item,    // the id table's item nId, its path *pItem, with the name
        Storage, // a storage path, split as the results list splits one
    };
    // What the index path names: sName for an item, else sPath.
    _TForm parse(const char* pszIdxPath, qint64& nId, int& iPlace, const QString*& pItem, QString& sName,
                 QString& sPath);
    // The id table's entry of nId (null for none), its place in the table in iPlace.
    const _CItemIdTable::_CEntry* entryOf(qint64 nId, int& iPlace);
    const _CDbItem& m_xDb;
    const _CDbIndexing& m_xIndexing;
    // Cache: docs/caches.md, index hit reader's place.
    int m_iHint = -1; // the id table's place of the previous hit
};
} // namespace

// The id table's entry of an id, looked for first a few steps after the previous hit: a
// word's hits come in ascending index ids, which mostly follow the items' ids (an item's
// title and note one after the other, the items holding a word a few apart).
const _CItemIdTable::_CEntry* _CIndexHitReader::entryOf(qint64 nId, int& iPlace)
{
    const _CItemIdTable& xIds = m_xDb.itemIds();
    iPlace = xIds.placeOf(nId, m_iHint);
    if (iPlace < 0)
        return nullptr;
    m_iHint = iPlace;
    return &xIds.entries()[size_t(iPlace)];
}

_CIndexHitReader::_TForm _CIndexHitReader::parse(const char* pszIdxPath, qint64& nId, int& iPlace,
                                                 const QString*& pItem, QString& sName, QString& sPath)
{
    const char* p = pszIdxPath ? pszIdxPath : "";
    const char* pBar = std::strchr(p, '|');
    const size_t nDigits = pBar ? size_t(pBar - p) : 0;
    bool bPlainId = nDigits > 0 && nDigits <= 18;
    nId = 0;
    for (size_t i = 0; bPlainId && i < nDigits; ++i) {
        bPlainId = p[i] >= '0' && p[i] <= '9';
        nId = nId * 10 + (p[i] - '0');
    }
    const char* pName = pBar ? pBar + 1 : p;
    const size_t nName = std::strlen(pName);
    bool bAscii = true;
    for (size_t i = 0; bAscii && i < nName; ++i)
        bAscii = uchar(pName[i]) < 0x80;
    if (bPlainId && bAscii) {
        // The common form "<item id>|<name>": the item's path as the id table holds it
        // (normalised: ending in one "/", no backslash), its default note's name shared by
        // every hit. What the table knows of the path is read from its entry, not from the
        // path's text: a common word's hits would each wait for a text of their own.
        const _CItemIdTable::_CEntry* pEntry = entryOf(nId, iPlace);
        if (!pEntry) {
            qWarning() << "fromIdxPath:" << _CNamedVar<qint64>("nID", nId)
                       << _CNamedVar<QString>("sIdxPath", QString::fromUtf8(p)) << "[InvalidItemID]";
            return _TForm::None;
        }
        // An item in the recycle bin keeps its id there, and shows in no search.
        if (pEntry->bInRecycleBin)
            return _TForm::None;
        if (std::strpbrk(pName, "/\\") == nullptr) {
            pItem = &pEntry->sPath;
            if (const QString* pNote = defNoteOfIdxNameBytes(pName, nName))
                sName = *pNote;
            else
                sName = QString::fromLatin1(pName, int(nName));
            return _TForm::Item;
        }
    }
    // Any other form goes the general way.
    sPath = m_xIndexing._restoreQsfPathFromIndex(QString::fromUtf8(p), false);
    return sPath.isEmpty() ? _TForm::None : _TForm::Storage;
}

bool _CIndexHitReader::read(const char* pszIdxPath, QString& sItemPath, QString& sName)
{
    sItemPath.clear();
    sName.clear();
    qint64 nId = -1;
    int iPlace = -1;
    const QString* pItem = nullptr;
    QString sPath;
    switch (parse(pszIdxPath, nId, iPlace, pItem, sName, sPath)) {
    case _TForm::None:
        return false;
    case _TForm::Item:
        sItemPath = *pItem;
        return true;
    case _TForm::Storage:
        break;
    }
    sItemPath = _CLocalFile::dirOf(sPath, true);
    sName = _CLocalFile::leafOf(sPath);
    return true;
}

bool _CIndexHitReader::readKey(const char* pszIdxPath, _CIndexHitKeys& xKeys, _CIndexHitKey& xKey)
{
    qint64 nId = -1;
    int iPlace = -1;
    const QString* pItem = nullptr;
    QString sName, sPath;
    switch (parse(pszIdxPath, nId, iPlace, pItem, sName, sPath)) {
    case _TForm::None:
        return false;
    case _TForm::Item:
        xKey = xKeys.keyOf(nId, sName, iPlace);
        return true;
    case _TForm::Storage:
        break;
    }
    xKey = xKeys.keyOf(_CLocalFile::dirOf(sPath, true), _CLocalFile::leafOf(sPath));
    return true;
}

bool _CDbIndexing::_restoreQsfEntryFromIndex(const char* pszIdxPath, QString& sItemPath, QString& sName) const
{
    _CIndexHitReader x(m_xDb, *this);
    return x.read(pszIdxPath, sItemPath, sName);
}

bool _CDbIndexing::_restoreQsfEntriesFromIndex(const std::vector<int>& vIds,
                                               const _TIndexHitVisitor& fnHit) const
{
    _CIndexHitReader x(m_xDb, *this);
    QString sItemPath, sName;
    return m_xIndexDb.visitPathsOf(vIds, [&](int, const char* pszIdxPath) {
        if (*pszIdxPath && x.read(pszIdxPath, sItemPath, sName))
            fnHit(sItemPath, sName);
    });
}

bool _CDbIndexing::_restoreQsfKeysFromIndex(const std::vector<int>& vIds, _CIndexHitKeys& xKeys,
                                            std::vector<_CIndexHitKey>& vKeys) const
{
    _CIndexHitReader x(m_xDb, *this);
    _CIndexHitKey xKey;
    vKeys.reserve(vKeys.size() + vIds.size());
    return m_xIndexDb.visitPathsOf(vIds, [&](int, const char* pszIdxPath) {
        if (*pszIdxPath && x.readKey(pszIdxPath, xKeys, xKey))
            vKeys.push_back(xKey);
    });
}

bool _CDbIndexing::isQsfEntryIndexOutdated(const QString& sItemPath, const QString& sName)
{
    return isEntryIndexOutdated(sItemPath, sName, false);
}

bool _CDbIndexing::isEntryIndexOutdated(const QString& sItemPath, const QString& sName, bool bQueued)
{
    // Only the form in use: the other one is discarded whenever the entry is indexed.
    const QString sIdxPath =
        _shortenQsfPathForIndex(sItemPath, sName, !g_xOpt.m_bIndexUseLegacyIndexPath, true, false);
    const int nId = m_xIndexDb.idOf(sIdxPath, false);
    if (nId == -1)
        return true;
    // A queued entry changed since it was last indexed, whatever time it carries (an import
    // keeps its file's time, which may be older than that indexing).
    if (bQueued)
        return m_xDb.exists(_CLocalFile::concatenate(sItemPath, sName, kSep));
    const qint64 t = m_xIndexDb.timeOf(nId);
    qsf5_entry* h = m_xDb.getEntry(_CLocalFile::concatenate(sItemPath, sName, kSep)).storageHandle();
    if (!h)
        return false;
    auto fn = QSF_FN(get_modify_time);
    const qint64 tMod = fn ? qint64(fn(h)) : 0;
    return m_bWalkBySecond ? tMod >= t : tMod > t;
}

bool _CDbIndexing::unindexQsfEntry(const QString& sItemPath, const QString& sName)
{
    bool bAny = false;
    for (const bool bIdentify : {true, false}) {
        if (sItemPath.isEmpty())
            continue;
        const QString sIdxPath = _shortenQsfPathForIndex(sItemPath, sName, bIdentify, true, false);
        const int nId = m_xIndexDb.idOf(sIdxPath, false);
        if (nId == -1)
            continue;
        const int rc = m_xIndexDb.discard(nId);
        const QString sLabel =
            (sName.isEmpty() || isDefNoteFn(sName, true)) ? titleOrDots(m_xDb.getHint(sItemPath)) : sName;
        if (rc == -1) {
            qWarning() << "Unindex:" << sLabel << _CNamedVar<QString>("sQsfPath", sItemPath)
                       << _CNamedVar<bool>("bIdentify", bIdentify)
                       << _CNamedVar<QString>("sIdxPath", sIdxPath) << "[FAILED]";
        } else {
            qDebug() << "Unindex:" << sLabel << _CNamedVar<QString>("sQsfPath", sItemPath)
                     << _CNamedVar<bool>("bIdentify", bIdentify) << _CNamedVar<QString>("sIdxPath", sIdxPath)
                     << "[OK]";
            bAny = true;
        }
    }
    return bAny;
}

// ---- the text of an entry ----

QString _CDbIndexing::parseQsfEntry(const QString& sItemPath, const QString& sName, bool bWithTitles) const
{
    return parseEntry(sItemPath, sName, bWithTitles, false);
}

QString _CDbIndexing::parseEntry(const QString& sItemPath, const QString& sName, bool bWithTitles,
                                 bool bConfineShortcuts) const
{
    if (!m_xDb.isFolder(sItemPath))
        return QString();
    const bool bDefNote = isDefNoteFn(sName, true);
    const QString sFile = _CLocalFile::concatenate(sItemPath, sName, kSep);
    QString sTitles;
    if (bWithTitles) {
        if (sName.isEmpty()) {
            sTitles = m_xDb.getHint(sItemPath);
        } else if (!bDefNote) {
            sTitles = sName;
            const QString sHint = m_xDb.getHint(sFile);
            if (!sHint.isEmpty())
                sTitles += QLatin1Char('\n') + sHint;
        }
    }
    QString sText;
    if (!sName.isEmpty()) {
        QString sExt = _CLocalFile::extOf(sName);
        qint64 nSize = m_xDb.getFileSize(sFile);
        qint64 tMod = m_xDb.getModifyTime(sFile);
        QString sDb = m_xDb.dbFilePath();
        QString sSrc = sFile;
        QString sInfo = m_xDb.getLocationText(sItemPath, kSep) + kSep +
                        (bDefNote ? QStringLiteral("DefNote.%1").arg(sExt) : sName);
        _CDbItem::_CShortcutInfo xShortcut;
        const bool bShortcut = m_xDb.retrieveShortcutInfo(sFile, xShortcut);
        bool bOutside = false;
        if (bShortcut) {
            sDb.clear();
            nSize = -1;
            if (xShortcut.m_bLocalFile) {
                sSrc = xShortcut.m_sEvalPath;
                sExt = _CLocalFile::extOf(sSrc);
                const QFileInfo xTarget(sSrc);
                if (xTarget.isFile()) {
                    nSize = xTarget.size();
                    tMod = xTarget.lastModified().toSecsSinceEpoch();
                    sInfo = sSrc;
                    // What goes into the index file stays with the database's own files.
                    if (bConfineShortcuts) {
                        const QString sFolder =
                            QFileInfo(_CLocalFile::dirOf(m_xDb.dbFilePath())).canonicalFilePath();
                        const QString sTarget = xTarget.canonicalFilePath();
                        bOutside = sFolder.isEmpty() || !sTarget.startsWith(sFolder + kSep);
                    }
                }
            }
        }
        sExt = sExt.toLower();
        const bool bIgnored = g_xOpt.m_vExtsIgnored.contains(sExt);
        const qint64 nMax = g_xOpt.m_nIndexParseMaxFileSize;
        if (bOutside) {
            qWarning() << "Shortcut target outside the database folder:" << sName << "-->" << sSrc;
        } else if (nSize > 0 && nSize <= nMax && !bIgnored) {
            QByteArray vData;
            if (!bShortcut)
                (void)m_xDb.catchFileToMem(sFile, vData);
            sText = g_xIndexEngine.parse(vData, sDb, sSrc, sExt, quint64(qMax<qint64>(0, tMod)), sInfo);
        } else {
            if (bIgnored)
                qWarning() << "File content ignored:" << sName << _CNamedVar<qint64>("nSize", nSize);
            if (nSize <= 0) {
                if (bShortcut)
                    qWarning() << "Target file not found:" << sName << "-->" << sSrc;
                else
                    qWarning() << "Empty file ignored:" << sName << _CNamedVar<qint64>("nSize", nSize)
                               << _CNamedVar<qint64>("nSizeMax", nMax)
                               << _CNamedVar<QString>("sQsfFn", sFile);
            } else if (nSize > nMax) {
                qWarning() << "Large file ignored:" << sName << _CNamedVar<qint64>("nSize", nSize)
                           << _CNamedVar<qint64>("nSizeMax", nMax);
            }
        }
    }
    QString sResult = sText;
    if (!sTitles.isEmpty())
        sResult += (sResult.isEmpty() ? QString() : QStringLiteral("\n")) + sTitles;
    return _CIndexEngine::substitueInvisibleChars(sResult);
}

// ---- indexing ----

int _CDbIndexing::indexQsfEntry(const QString& sItemPath, const QString& sName,
                                _CProgressIndicator* pProgress, bool& bContinue)
{
    const QString sIdxPath =
        _shortenQsfPathForIndex(sItemPath, sName, !g_xOpt.m_bIndexUseLegacyIndexPath, false, false);
    QString sLabel = sName;
    if (sName.isEmpty() || isDefNoteFn(sName, true))
        sLabel = m_xDb.getHint(sItemPath);
    if (sLabel.isEmpty())
        sLabel = m_xDb.getLocationText(sItemPath, kSep);
    auto fnStep = [&](const char* pszStage) {
        if (dbStepIt(pProgress, sLabel + QLatin1String(pszStage)))
            return true;
        bContinue = false;
        return false;
    };
    if (!fnStep(" [Parse]"))
        return -1;
    // An entry without any text is still stamped, so that it is not parsed at every walk.
    const QString sText = parseEntry(sItemPath, sName, true, true);
    if (!fnStep(" [Tokenize]"))
        return -1;
    std::vector<wchar_t> vTokens;
    (void)g_xIndexEngine.tokenize(sText, vTokens);
    if (!fnStep(" [Index]"))
        return -1;
    const int nId = m_xIndexDb.idOf(sIdxPath, true);
    const int nTokens = nId != -1 ? m_xIndexDb.index(nId, vTokens.data()) : -1;
    if (nTokens >= 0) {
        qDebug() << "Index:" << _CNamedVar<QString>("sQsfPath", sItemPath)
                 << _CNamedVar<QString>("sIdxPath", sIdxPath)
                 << _CNamedVar<QString>("nIdxID", QStringLiteral("0x%1").arg(nId, 0, 16))
                 << _CNamedVar<int>("nTxtLen", sText.size()) << _CNamedVar<int>("nTokens", nTokens)
                 << _CNamedVar<QString>("sHint", sLabel) << "[OK]";
        return nId;
    }
    qWarning() << "Index:" << sLabel << _CNamedVar<QString>("sQsfPath", sItemPath)
               << _CNamedVar<QString>("sIdxPath", sIdxPath) << "[Failed]";
    // The index cannot take the entry (a full disk, a read-only folder): searches miss its
    // text as surely as after a save that failed.
    if (m_xIndexDb.isOpen())
        noteIndexSaveFailed(m_xIndexDb.getErrMsg());
    return -1;
}

bool _CDbIndexing::indexOutdatedEntry(const QString& sItemPath, const QString& sName,
                                      _CProgressIndicator* pProgress, bool bQueued)
{
    if (!isEntryIndexOutdated(sItemPath, sName, bQueued))
        return true;
    (void)unindexQsfEntry(sItemPath, sName);
    bool bContinue = true;
    (void)indexQsfEntry(sItemPath, sName, pProgress, bContinue);
    return bContinue;
}

bool _CDbIndexing::indexQsfFiles(const QString& sItemPath, _CProgressIndicator* pProgress)
{
    std::vector<_CQsfEntryEx> vFiles;
    m_xDb.listFiles(sItemPath, vFiles, false);
    for (const _CQsfEntryEx& x : vFiles) {
        if (x.isTrashed())
            continue;
        const QString sLabel = (x.sName.isEmpty() || isDefNoteFn(x.sName, true))
                                   ? titleOrDots(m_xDb.getHint(sItemPath))
                                   : x.sName;
        if (!dbStepIt(pProgress, sLabel))
            return false;
        if (!indexOutdatedEntry(sItemPath, x.sName, pProgress))
            return false;
    }
    return true;
}

bool _CDbIndexing::indexQsfBranch(const QString& sItemPath, _CProgressIndicator* pProgress)
{
    return indexWalk({sItemPath}, pProgress);
}

bool _CDbIndexing::indexQsfChildren(const QString& sFolder, _CProgressIndicator* pProgress)
{
    std::vector<_CQsfEntryEx> vSubs;
    m_xDb.listFolders(sFolder, vSubs, false);
    QStringList vItems;
    for (const _CQsfEntryEx& x : vSubs)
        if (!x.isTrashed())
            vItems << _CLocalFile::concatenate(sFolder, x.sName, kSep);
    return indexWalk(vItems, pProgress);
}

// Depth first in listing order, as a recursion over branches would go, but with a stack of
// its own: a database of any depth is walked without exhausting the call stack.
bool _CDbIndexing::indexWalk(QStringList vItems, _CProgressIndicator* pProgress)
{
    QStringList vStack;
    for (auto it = vItems.crbegin(); it != vItems.crend(); ++it)
        vStack << *it;
    while (!vStack.isEmpty()) {
        const QString sItem = vStack.takeLast();
        if (m_xDb.seekDstPath(sItem, false) != sItem) {
            qDebug() << "Symlink ignored:" << m_xDb.getLocationText(sItem, kSep);
            continue;
        }
        if (!indexOutdatedEntry(sItem, QString(), pProgress))
            return false;
        if (!indexQsfFiles(sItem, pProgress))
            return false;
        std::vector<_CQsfEntryEx> vSubs;
        m_xDb.listFolders(sItem, vSubs, false);
        for (auto it = vSubs.crbegin(); it != vSubs.crend(); ++it)
            if (!it->isTrashed())
                vStack << _CLocalFile::concatenate(sItem, it->sName, kSep);
    }
    return true;
}

void _CDbIndexing::indexDb()
{
    if (m_nIndexWalks > 0)
        return;
    // The words of another database are no start for this one's. What the database's record
    // lists is taken as listed (a listed entry may carry any time). An index behind its file
    // otherwise may hold an entry indexed within the second another writer changed it, which
    // the times do not tell apart: that walk takes the entries of that second too.
    const _TIndexCatchUp e = indexCatchUpNeeded();
    if (e == _TIndexCatchUp::Listed)
        (void)bringIndexUpToDate();
    indexWholeDb(e == _TIndexCatchUp::Walk, e == _TIndexCatchUp::Rebuild);
}

void _CDbIndexing::indexWholeDb(bool bByTime, bool bRebuild)
{
    if (m_nIndexWalks > 0)
        return;
    // Only a file that opens as an index is replaced (another database's words); one that
    // does not stays refused, as it is, until the user clears it.
    if (bRebuild && (!openIndexFile(false) || !deleteIndexFile()))
        return;
    _CWalkGuard xGuard(m_nIndexWalks);
    m_bIndexStopped = false;
    _CDbProgress xProgress(QStringLiteral("indexDb"), 0);
    (void)xProgress.step(QStringLiteral("Load index data"), false);
    _CWaitCursor xCursor;
    if (!openIndex(false))
        return;
    const int nIdsBefore = m_xDb.itemIds().count();
    discardStaleIndexPaths();
    // A cancel keeps what was indexed so far: it is saved all the same.
    const bool bWasBySecond = std::exchange(m_bWalkBySecond, bByTime);
    const QSet<QString> vQueued = m_vAutoIndex;
    m_vAutoIndexAgain.clear();
    bool bWhole = indexQsfChildren(_CDbLayout::sDataRoot, xProgress.indicator());
    m_bWalkBySecond = bWasBySecond;
    m_bIndexStopped = !bWhole;
    // A walk that takes an entry changed within the second of its last indexing has taken
    // what was queued before it, unless it changed again meanwhile; after any other walk
    // the queue is indexed as queued (a change within that second has a time the walk
    // passes over). What a commit among the walk's events queued behind it is indexed
    // now, and again after the step below.
    QSet<QString> vDone;
    if (bByTime || bRebuild) {
        vDone = vQueued;
        vDone.subtract(m_vAutoIndexAgain);
    }
    bWhole = bWhole && indexQueueRounds(vDone, xProgress.indicator());
    (void)xProgress.step(QStringLiteral("Commit changes to index file"), false);
    bWhole = bWhole && indexQueueRounds(vDone, xProgress.indicator());
    m_bIndexStopped = !bWhole;
    if (bWhole)
        m_vAutoIndex.subtract(vDone);
    // Every entry visited: the index reflects the database. A cancelled walk leaves it
    // outdated for this open (the user is asked before a search) and for the next, which
    // walks again.
    const bool bSaved =
        saveIndexAfterIds(nIdsBefore, bWhole, bWhole ? _TMark::Complete : _TMark::Partial, &vDone);
    m_bIndexChecked = true;
    m_bIndexBehind = !(bSaved && bWhole);
}

bool _CDbIndexing::saveIndexAfterIds(int nIdsBefore, bool bWhole, _TMark eMark, const QSet<QString>* pIndexed)
{
    if (m_xDb.itemIds().count() > nIdsBefore) {
        // The index names the new ids: they must be in the database before it is saved, or
        // a later item could take them over.
        int nErr = 0;
        if (!m_xDb.commitChanges(nErr)) {
            qWarning() << "Index not saved: the new item ids could not be committed;"
                       << _CNamedVar<int>("nErr", nErr);
            (void)m_xIndexDb.close();
            noteIndexSaveFailed(QStringLiteral("the new item ids could not be committed (%1)").arg(nErr));
            return false;
        }
    }
    // The mark goes with the words it vouches for, after the commit of the ids they name. A
    // commit among the events since the queue was last taken (the ids' commit included)
    // may have queued what the index does not hold yet: then it vouches for no commit.
    bool bAsAsked = true;
    if (eMark == _TMark::Complete && pIndexed && !queueHeldIn(*pIndexed)) {
        eMark = bWhole ? _TMark::Partial : _TMark::None;
        bAsAsked = false;
    }
    if (eMark != _TMark::None)
        markIndex(eMark == _TMark::Complete);
    if (saveIndexKeepingMark(bWhole))
        return bAsAsked;
    noteIndexSaveFailed(m_xIndexDb.getErrMsg());
    return false;
}

bool _CDbIndexing::queueHeldIn(const QSet<QString>& vIndexed) const
{
    if (!m_vAutoIndexAgain.isEmpty())
        return false;
    return std::all_of(m_vAutoIndex.cbegin(), m_vAutoIndex.cend(),
                       [&](const QString& s) { return vIndexed.contains(s); });
}

// ---- the re-indexing queue ----

bool _CDbIndexing::pushToAutoIndex(const QString& sPath)
{
    // Only entries below the data root are indexed: a path from outside input (a received
    // database's record) may name the database's own files or lead elsewhere.
    if (!isBelowDataRoot(sPath) || isInRecycleBin(sPath))
        return false;
    // Without the indexer library no index can take the paths: queued, they would only
    // pile up and be walked at every commit. A later full update finds what changed.
    if (!g_xIndexEngine.optionalIndexerProc("idx_open"))
        return false;
    if (m_vAutoIndex.contains(sPath)) {
        // A commit among the events of a running update: the walk may have indexed the
        // entry before this change.
        if (m_nIndexWalks > 0)
            m_vAutoIndexAgain.insert(sPath);
        return false;
    }
    // A file of the data root itself is the database's own (its ids, its record), no item's.
    QStringRef sRest = sPath.midRef(_CDbLayout::sDataRoot.size());
    while (sRest.startsWith(QLatin1Char('/')))
        sRest = sRest.mid(1);
    if (!sRest.contains(QLatin1Char('/')))
        return false;
    m_vAutoIndex.insert(sPath);
    return true;
}

void _CDbIndexing::pushToAutoIndex(const QStringList& vPaths)
{
    for (const QString& s : vPaths)
        (void)pushToAutoIndex(s);
}

void _CDbIndexing::prepareForAutoIndex()
{
    for (const QString& sPath : qAsConst(m_vAutoIndex)) {
        if (!m_xDb.exists(sPath))
            continue;
        const QString sFolder = m_xDb.isFile(sPath) ? _CLocalFile::dirOf(sPath) : sPath;
        if (!sFolder.isEmpty() && !_CLocalFile::isEquivalent(sFolder, _CDbLayout::sDataRoot) &&
            m_xDb.isFolder(sFolder))
            (void)m_xDb.idOfQsfPathEnsure(sFolder);
    }
}

void _CDbIndexing::updateIndexes()
{
    // Without a queue there is nothing to do but the removals and the mark, and without an
    // index file not even those.
    if (m_nIndexWalks > 0 ||
        (m_vAutoIndex.isEmpty() && (m_vUnindexPending.isEmpty() || !QFileInfo::exists(makeIndexFileName())) &&
         !m_xIndexDb.isOpen()))
        return;
    _CWalkGuard xGuard(m_nIndexWalks);
    _CDbProgress xProgress(QStringLiteral("updateIndex"), long(m_vAutoIndex.size()));
    (void)xProgress.step(QStringLiteral("Load index data"), false);
    _CWaitCursor xCursor;
    if (!openIndex(false))
        return;
    // An index that reflects the database's record, or the commit its lists go from, takes
    // in those lists with the queue and then reflects the record; any other is not marked
    // (a walk brings it up to date).
    const _TIndexCatchUp eCatchUp = catchUpFor(indexMark());
    const bool bMark = eCatchUp == _TIndexCatchUp::Current || eCatchUp == _TIndexCatchUp::Listed;
    // Committed removals: what came back since is queued, so every removed entry's words go
    // first (an id given to a new item must not bring the old item's words along). Removals
    // not committed yet wait for their commit.
    if (eCatchUp == _TIndexCatchUp::Listed) {
        const _CIndexCommitRecord& xRecord = indexCommitRecord();
        for (const QString& s : xRecord.m_vIndex)
            (void)pushToAutoIndex(s);
        discardIndexPaths(xRecord.m_vUnindex, true);
    }
    if (!m_xDb.hasUncommittedChanges())
        discardRemovedIndexPaths(true);
    const int nIdsBefore = m_xDb.itemIds().count();
    QSet<QString> vDone; // indexed, and not changed since
    bool bCancelled = !indexQueueRounds(vDone, xProgress.indicator());
    (void)xProgress.step(QStringLiteral("Commit changes to index data file"), false);
    bCancelled = bCancelled || !indexQueueRounds(vDone, xProgress.indicator());
    const bool bComplete = bMark && !bCancelled;
    // A walk the user stopped earlier stays stopped until an update leaves the index whole:
    // a save's queue alone does not make up for what the walk did not reach.
    if (bCancelled)
        m_bIndexStopped = true;
    else if (bComplete)
        m_bIndexStopped = false;
    if (saveIndexAfterIds(nIdsBefore, false, bComplete ? _TMark::Complete : _TMark::None, &vDone) &&
        bComplete)
        m_bIndexBehind = false;
    if (!bCancelled)
        m_vAutoIndex.subtract(vDone);
}

bool _CDbIndexing::indexQueueRounds(QSet<QString>& vDone, _CProgressIndicator* pProgress)
{
    // The walk lets events run, and a commit among them may queue more paths, or change an
    // entry again after the walk indexed it: those take a further round, so that nothing
    // leaves the queue unindexed. The rounds are bounded; what a last round leaves stays
    // queued for the next update.
    constexpr int kMaxRounds = 8;
    m_vAutoIndexAgain.clear();
    for (int nRound = 0; nRound < kMaxRounds; ++nRound) {
        QSet<QString> vRound = m_vAutoIndex;
        vRound.subtract(vDone);
        if (vRound.isEmpty())
            break;
        for (const QString& sPath : qAsConst(vRound)) {
            if (!m_xDb.exists(sPath))
                continue; // its index entries stay until the whole database is indexed
            if (isInRecycleBin(sPath))
                continue; // moved into a trashed branch after it was queued: no search shows it
            const bool bFile = m_xDb.isFile(sPath);
            const QString sItem = bFile ? _CLocalFile::dirOf(sPath) : sPath;
            const QString sName = bFile ? _CLocalFile::leafOf(sPath) : QString();
            if (!m_xDb.isFolder(sItem))
                continue;
            if (!indexOutdatedEntry(sItem, sName, pProgress, true)) {
                m_vAutoIndexAgain.clear();
                return false;
            }
        }
        vDone.unite(vRound);
        vDone.subtract(m_vAutoIndexAgain);
        m_vAutoIndexAgain.clear();
    }
    return true;
}

// ---- moved entries ----

void _CDbIndexing::followMovedFolder(const QString& sOld, const QString& sNew)
{
    // What waits to be indexed is indexed where it now lies.
    rerootPathSet(m_vAutoIndex, sOld, sNew);
    rerootPathSet(m_vAutoIndexAgain, sOld, sNew);
    (void)indexCommitRecord();
    m_xCommitRecord.rerootPaths(sOld, sNew);
    // Id-form paths name the item wherever it is; but the words of a branch put into the
    // recycle bin went, so what comes out of it is indexed again.
    const bool bOutOfBin = isInRecycleBin(sOld) && !isInRecycleBin(sNew);
    const bool bLocationForm = g_xOpt.m_bIndexUseLegacyIndexPath;
    if (!bOutOfBin && !bLocationForm)
        return;
    QStringList vBelow;
    (void)m_xDb.listEntriesRecursively(sNew, true, false, vBelow);
    vBelow.prepend(sNew);
    pushToAutoIndex(vBelow);
    if (!bLocationForm)
        return;
    // Location-form paths name the place: the old ones go, the new ones are indexed.
    for (const QString& s : qAsConst(vBelow)) {
        const QString sWas = _CLocalFile::changeRoot(s, sNew, sOld);
        if (sWas.isEmpty())
            continue;
        if (sWas.endsWith(QLatin1Char('/')))
            m_vUnindexPending.insert(locationForm(sWas, QString()));
        else
            m_vUnindexPending.insert(locationForm(_CLocalFile::dirOf(sWas, true), _CLocalFile::leafOf(sWas)));
    }
}

void _CDbIndexing::followMovedFile(const QString& sOld, const QString& sNew)
{
    m_vAutoIndex.remove(sOld);
    (void)pushToAutoIndex(sNew);
}

// ---- removed entries ----

void _CDbIndexing::recordRemovedIndexPaths(const QString& sPath)
{
    // Trashed entries left the index when they were trashed; without an index file there is
    // nothing to discard.
    if (sPath.isEmpty() || isInRecycleBin(sPath) || !QFileInfo::exists(makeIndexFileName()))
        return;
    auto fnAdd = [this](const QString& sItem, const QString& sName) {
        const qint64 nId = m_xDb.idOfQsfPathReadonly(sItem);
        if (nId >= 0) {
            const QString sIdxPath = idForm(nId, sName);
            m_vUnindexPending.insert(sIdxPath);
            m_mUnindexedItemOf.insert(sIdxPath, m_xDb.itemIds().pathOf(nId));
        }
        m_vUnindexPending.insert(locationForm(sItem, sName));
    };
    if (m_xDb.isFile(sPath)) {
        fnAdd(_CLocalFile::dirOf(sPath), _CLocalFile::leafOf(sPath));
        return;
    }
    QStringList vStack{sPath};
    while (!vStack.isEmpty()) {
        const QString sItem = vStack.takeLast();
        fnAdd(sItem, QString());
        std::vector<_CQsfEntryEx> v;
        m_xDb.listFiles(sItem, v, false);
        for (const _CQsfEntryEx& x : v)
            fnAdd(sItem, x.sName);
        v.clear();
        m_xDb.listFolders(sItem, v, false);
        for (const _CQsfEntryEx& x : v)
            vStack << _CLocalFile::concatenate(sItem, x.sName, kSep);
    }
}

bool _CDbIndexing::isLiveIndexPath(const QString& sIdxPath) const
{
    const QString sPath = _restoreQsfPathFromIndex(sIdxPath, false);
    return !sPath.isEmpty() && !isInRecycleBin(sPath) && m_xDb.exists(sPath);
}

void _CDbIndexing::flushRemovedIndexPaths()
{
    if (m_vUnindexPending.isEmpty())
        return;
    if (!QFileInfo::exists(makeIndexFileName())) {
        m_vUnindexPending.clear();
        m_mUnindexedItemOf.clear();
        return;
    }
    if (!openIndexFile(false))
        return; // they wait for the next commit
    // The paths stay pending until the save that drops them has succeeded.
    discardIndexPaths(m_vUnindexPending, false);
    if (!saveIndexKeepingMark(false)) {
        noteIndexSaveFailed(m_xIndexDb.getErrMsg());
        return;
    }
    m_vUnindexPending.clear();
    m_mUnindexedItemOf.clear();
}

void _CDbIndexing::discardRemovedIndexPaths(bool bAll)
{
    discardIndexPaths(m_vUnindexPending, bAll);
    m_vUnindexPending.clear();
    m_mUnindexedItemOf.clear();
}

void _CDbIndexing::discardIndexPaths(const QSet<QString>& vPaths, bool bAll)
{
    for (const QString& s : vPaths) {
        const int nId = m_xIndexDb.idOf(s, false);
        if (nId == -1 || m_xIndexDb.timeOf(nId) == 0)
            continue;
        // A path that leads to its entry again (a note saved anew) keeps its words, unless
        // its id now names another item.
        if (!bAll && isLiveIndexPath(s)) {
            const auto it = m_mUnindexedItemOf.constFind(s);
            const int nBar = s.indexOf(QLatin1Char('|'));
            const bool bSameItem = it == m_mUnindexedItemOf.cend() || nBar < 0 ||
                                   m_xDb.itemIds().pathOf(s.leftRef(nBar).toLongLong()) == *it;
            if (bSameItem)
                continue;
        }
        (void)m_xIndexDb.discard(nId);
    }
}

void _CDbIndexing::discardStaleIndexPaths()
{
    // A removed item's words go even where its id now names another item.
    discardRemovedIndexPaths(false);
    std::vector<QString> vPaths;
    (void)m_xIndexDb.listPath(vPaths);
    int nDiscarded = 0;
    for (const QString& s : vPaths) {
        if (isLiveIndexPath(s))
            continue;
        const int nId = m_xIndexDb.idOf(s, false);
        if (nId != -1 && m_xIndexDb.timeOf(nId) != 0 && m_xIndexDb.discard(nId) != -1)
            ++nDiscarded;
    }
    qDebug() << "Stale index paths discarded:" << _CNamedVar<int>("nCount", nDiscarded);
}

// ---- which commit the index reflects ----

void _CDbIndexing::resetCommitState()
{
    m_bIndexChecked = false;
    m_bIndexBehind = false;
    m_bIndexStopped = false;
    m_bWalkBySecond = false;
    // Read when first needed: an open that never commits or searches does not pay for it.
    m_bCommitRecordRead = !m_xDb.isOpen();
    m_xCommitRecord = _CIndexCommitRecord();
}

const _CIndexCommitRecord& _CDbIndexing::indexCommitRecord() const
{
    if (!m_bCommitRecordRead) {
        m_bCommitRecordRead = true;
        const QString& sPath = _CIndexCommitRecord::storagePath();
        // A received file may hold anything there: one larger than a record grows is not
        // read (the database then counts as one without a record).
        if (m_xDb.isFile(sPath) && m_xDb.getFileSize(sPath) <= _CIndexCommitRecord::kMaxBytes)
            m_xCommitRecord = _CIndexCommitRecord::parse(m_xDb.loadText(sPath, QString()));
        else if (m_xDb.isFile(sPath))
            qWarning() << "The index record is too large to be read:" << m_xDb.dbFilePath()
                       << _CNamedVar<qint64>("nBytes", m_xDb.getFileSize(sPath));
    }
    return m_xCommitRecord;
}

QString _CDbIndexing::dbHeaderDigest() const
{
    if (!m_xDb.fileStream() || !m_xDb.fileStream()->file().isOpen())
        return QString();
    // The open file's own header (the container this object holds), not whatever the path
    // names now.
    QByteArray xHead(_CFileIdentity::kHeadBytes, '\0');
    const ssize_t n =
        ::pread(m_xDb.fileStream()->file().handle(), xHead.data(), size_t(xHead.size()), m_xDb.m_nStgOffset);
    if (n != xHead.size())
        return QString();
    return QString::fromLatin1(QCryptographicHash::hash(xHead, QCryptographicHash::Sha256).left(16).toHex());
}

_CIndexMark _CDbIndexing::indexMark() const
{
    const QString sName = makeIndexFileName();
    // An open handle answers for its file only while that is still the one at the path.
    if (m_xIndexDb.isOpen() && m_xIndexDb.holdsFileAt(sName))
        return _CIndexMark::parse(m_xIndexDb.meta(_CIndexMark::metaKey()));
    if (sName.isEmpty() || !QFileInfo(sName).isFile())
        return _CIndexMark();
    // Looked up through a handle of its own, which the look-up closes again.
    QString sText;
    if (void* h = g_xIndexEngine.open(sName, true)) {
        sText = g_xIndexEngine.meta(h, _CIndexMark::metaKey());
        (void)g_xIndexEngine.close(h);
    }
    return _CIndexMark::parse(sText);
}

_TIndexCatchUp _CDbIndexing::catchUpFor(const _CIndexMark& xMark) const
{
    const _CIndexCommitRecord& xRecord = indexCommitRecord();
    const bool bOlderCurrent = !xRecord.m_bInFile && !xMark.bPresent && isIndexCurrentByTimes();
    const _TIndexCatchUp e = indexCatchUp(xRecord, xMark, dbHeaderDigest(), bOlderCurrent);
    if (e == _TIndexCatchUp::Current && !xRecord.isPresent() && xMark.bPresent) {
        // A file without a record, as the index's mark named it: its state keeps that name.
        m_xCommitRecord.m_sDatabase = xMark.sDatabase;
        m_xCommitRecord.m_sCommit = xMark.sCommit;
        m_xCommitRecord.m_bInFile = false;
    }
    return e;
}

_TIndexCatchUp _CDbIndexing::indexCatchUpNeeded() const
{
    return catchUpFor(indexMark());
}

bool _CDbIndexing::missesNothing(_TIndexCatchUp e) const
{
    return e == _TIndexCatchUp::Current ||
           (e == _TIndexCatchUp::Listed && indexCommitRecord().listsNothing());
}

bool _CDbIndexing::indexMissesNothing() const
{
    return missesNothing(indexCatchUpNeeded());
}

void _CDbIndexing::markIndex(bool bComplete)
{
    (void)indexCommitRecord();
    if (!m_xCommitRecord.isPresent()) {
        // A file without a record: its state is named here, in memory and in the mark.
        m_xCommitRecord.m_sDatabase = _CIndexCommitRecord::newId();
        m_xCommitRecord.m_sCommit = _CIndexCommitRecord::newId();
        m_xCommitRecord.m_bInFile = false;
    }
    _CIndexMark xMark;
    xMark.sDatabase = m_xCommitRecord.m_sDatabase;
    xMark.sHeader = dbHeaderDigest();
    if (bComplete)
        xMark.sCommit = m_xCommitRecord.m_sCommit;
    if (!m_xIndexDb.setMeta(_CIndexMark::metaKey(), xMark.serialize()) &&
        g_xIndexEngine.optionalIndexerProc("idx_set_meta"))
        qWarning() << "The index could not be marked:" << makeIndexFileName() << m_xIndexDb.getErrMsg();
}

bool _CDbIndexing::indexReflectsRecord()
{
    const _CIndexMark xMark = indexMark();
    if (catchUpFor(xMark) != _TIndexCatchUp::Current)
        return false;
    if (indexCommitRecord().isPresent())
        return true;
    // An index and a database older than their records, the index current by the older
    // test: the database's state gets its name in the mark now, so that the commit's record
    // can say what it changed since.
    if (m_xIndexDb.isOpen() && m_xIndexDb.isReadOnly())
        (void)m_xIndexDb.close();
    if (!openIndexFile(false))
        return false;
    markIndex(true);
    return m_xIndexDb.save();
}

_CIndexCommitRecord _CDbIndexing::storeNextCommitRecord(bool bIndexHere)
{
    // Without the indexer library nothing queues what changed.
    const bool bUnlisted = !g_xIndexEngine.optionalIndexerProc("idx_open");
    _CIndexCommitRecord xNext =
        indexCommitRecord().next(bIndexHere, m_vAutoIndex, m_vUnindexPending, bUnlisted);
    // A record that cannot be stored leaves the old one, with the old commit: the file's
    // header, which the index's mark also names, then tells that the database changed.
    // It goes with the commit it describes, as the link tables do, also once an ending
    // program's stores have no time left (the next open then takes in its lists, not a walk).
    const _CStoreDeadline::_CExempt xWhole;
    const QString& sPath = _CIndexCommitRecord::storagePath();
    if (m_xDb.saveUtf8(sPath, xNext.serialize(), false, true) < 0) {
        qWarning() << "The index record could not be stored:" << m_xDb.dbFilePath();
        return xNext;
    }
    // Its rewrites change nothing the user wrote: the file keeps the time it was first
    // written (a database built with fixed times stays so).
    const qint64 tCreated = m_xDb.getCreateTime(sPath);
    if (const _CDbEntry h = m_xDb.getEntry(sPath); h && tCreated > 0)
        (void)m_xDb.setModifyTime(h, tCreated);
    return xNext;
}

void _CDbIndexing::indexAfterCommit()
{
    (void)dropReplacedIndex();
    if (m_nIndexWalks > 0 || !g_xOpt.m_bIndexAutoExecOnSave) {
        flushRemovedIndexPaths();
        return;
    }
    // Nothing to take in, and no index or one that misses nothing: it is left alone (a
    // commit of labels or links only does not write to it).
    if (m_vAutoIndex.isEmpty() && m_vUnindexPending.isEmpty() &&
        (!QFileInfo::exists(makeIndexFileName()) || indexMissesNothing()))
        return;
    // A walk the user stopped in this open is not started again by each save: the saves
    // index what they changed, and the next open (or the user) catches up the rest.
    if (m_bIndexChecked && m_bIndexBehind) {
        updateIndexes();
        return;
    }
    (void)bringIndexUpToDate();
}

bool _CDbIndexing::bringIndexUpToDate()
{
    if (m_nIndexWalks > 0 || m_xDb.isOpenedReadonly() || !m_xDb.isOpen())
        return false;
    if (m_xIndexDb.isOpen() && m_xIndexDb.isReadOnly())
        (void)m_xIndexDb.close();
    if (!openIndexFile(false))
        return false;
    m_bIndexChecked = true;
    switch (catchUpFor(indexMark())) {
    case _TIndexCatchUp::Current:
    case _TIndexCatchUp::Listed:
        updateIndexes();
        break;
    case _TIndexCatchUp::Walk:
        indexWholeDb(true, false);
        break;
    case _TIndexCatchUp::Rebuild:
        indexWholeDb(false, true);
        break;
    }
    const bool bOk = m_xIndexDb.isOpen() && !m_xIndexDb.isReadOnly() && indexMissesNothing();
    m_bIndexBehind = !bOk;
    return bOk;
}

void _CDbIndexing::leaveIndexBehind()
{
    m_bIndexChecked = true;
    m_bIndexBehind = true;
}

void _CDbIndexing::carryIndexFrom(const QString& sOldIndex, bool bIndexCurrent)
{
    // What the old index holds unsaved goes (the database's record lists it); a handle the
    // idle steps opened is not kept either.
    m_xDb.readsAfterOpen().takeIndexOpenedWhileIdle();
    (void)m_xIndexDb.close();
    m_bIndexChecked = false;
    const QString sNewIndex = makeIndexFileName();
    if (sOldIndex.isEmpty() || sNewIndex.isEmpty() || sOldIndex == sNewIndex ||
        !QFileInfo(sOldIndex).isFile())
        return;
    // The new file is the same database: its index is the old one's copy, not whatever
    // lay at the new name beside the file it replaces.
    for (const QString& s : {sNewIndex, sNewIndex + QStringLiteral("-journal")})
        if (QFileInfo::exists(s))
            (void)_CDeferFileDeletion(s).perform();
    if (!QFile::copy(sOldIndex, sNewIndex)) {
        qWarning() << "The index could not go along:" << sOldIndex << "-->" << sNewIndex;
        return;
    }
    qDebug() << "Index carried over:" << sOldIndex << "-->" << sNewIndex;
    // It reflected the database in the old file: it does in the new one, whose header it
    // names now.
    if (bIndexCurrent && openIndexFile(false)) {
        markIndex(true);
        (void)m_xIndexDb.save();
    }
}
