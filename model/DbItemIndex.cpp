// A database's full-text index: where its file lies, index paths of entries, the text of
// an entry, the outdated test, the walks that index the database, the re-indexing queue
// and the discarding of removed entries.
#include "model/DbItem.h"

#include "core/DeferFileDeletion.h"
#include "core/LocalFile.h"
#include "core/NamedVar.h"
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

// ---- the index file ----

QString _CDbItem::makeIndexFileName() const
{
    if (!isOpen() || m_sDbFilePath.isEmpty())
        return QString();
    const QString sDefault = _CLocalFile::changeExtension(m_sDbFilePath, QStringLiteral("dbindex"));
    if (QFileInfo(sDefault).isFile())
        return sDefault;
    const QString sCustom = g_xOpt.m_sIndexCustomPath.trimmed();
    if (!sCustom.isEmpty()) {
        const QString sFolder = g_xOpt.getPathToAppSubDir(sCustom);
        if (QFileInfo(sFolder).isDir()) {
            // Two databases of one name in different folders must not share an index.
            QString sCanonical = QFileInfo(m_sDbFilePath).canonicalFilePath();
            if (sCanonical.isEmpty())
                sCanonical = QFileInfo(m_sDbFilePath).absoluteFilePath();
            const QByteArray xDigest =
                QCryptographicHash::hash(sCanonical.toUtf8(), QCryptographicHash::Sha256);
            const QString sName = QStringLiteral("%1-%2.dbindex")
                                      .arg(_CLocalFile::titleOf(_CLocalFile::leafOf(m_sDbFilePath)),
                                           QString::fromLatin1(xDigest.left(4).toHex()));
            return _CLocalFile::concatenate(sFolder, sName, kSep);
        }
    }
    return sDefault;
}

bool _CDbItem::openIndex(bool bReadOnly)
{
    return _useIndex(bReadOnly, false) != _TIndexUse::Failed;
}

_CDbItem::_TIndexUse _CDbItem::openIndexForSearch()
{
    return _useIndex(true, true);
}

_CDbItem::_TIndexUse _CDbItem::_useIndex(bool bReadOnly, bool bSearch)
{
    const bool bOpen = _openIndexFile(bReadOnly);
    // The first use in an open (not the walks that update it) sees whether the index
    // reflects the database as its file holds it now, and brings it so before anything is
    // looked up in it; so does a search after the user stopped that (or a later update).
    if (m_nIndexWalks > 0 || (m_bIndexChecked && !(bSearch && m_bIndexStopped)))
        return bOpen ? _TIndexUse::Ready : _TIndexUse::Failed;
    const bool bAuto = g_xOpt.m_bIndexAutoExecOnSave;
    if (!bOpen) {
        // Without an index file (a copied database, one received by mail, a sync tool's
        // copy) the first search makes one, as the index format has it, where the index is
        // kept at every save and may be written.
        if (!bSearch || QFileInfo::exists(makeIndexFileName()) || !bAuto || m_bOpenedReadonly ||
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
    m_bIndexChecked = true;
    const _TIndexCatchUp eCatchUp = _catchUpFor(indexMark());
    if (_missesNothing(eCatchUp)) {
        m_bIndexStopped = false;
        return _TIndexUse::Ready;
    }
    qInfo() << "The index misses changes of its database:" << makeIndexFileName()
            << _CNamedVar<int>("nCatchUp", int(eCatchUp));
    // Without the index kept at every save the user is asked before a search (the index
    // counts as outdated); an index of another database is never used as it is.
    if (eCatchUp != _TIndexCatchUp::Rebuild && (!bAuto || m_bOpenedReadonly)) {
        m_bIndexBehind = true;
        return _TIndexUse::Ready;
    }
    if (bringIndexUpToDate())
        return _TIndexUse::Ready;
    m_bIndexBehind = true;
    // Stopped by the user: what it holds is this database's, but not all of it.
    if (m_bIndexStopped && m_xIndexDb.isOpen())
        return _TIndexUse::Stopped;
    if (eCatchUp == _TIndexCatchUp::Rebuild) {
        (void)m_xIndexDb.close();
        qWarning() << "The index is another database's and could not be made anew:" << makeIndexFileName();
        return _TIndexUse::Failed;
    }
    // Stale, but the best there is.
    return _openIndexFile(bReadOnly) ? _TIndexUse::Ready : _TIndexUse::Failed;
}

bool _CDbItem::_dropReplacedIndex()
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

bool _CDbItem::_openIndexFile(bool bReadOnly)
{
    if (!isOpen())
        return false;
    // A handle the idle steps opened holds the file that was there then: its first use
    // opens whatever the path names now, as it did before those steps, unless that is
    // the same file, unchanged.
    m_xAfterOpen.takeIndexOpenedWhileIdle();
    (void)_dropReplacedIndex();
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
        _noteIndexSaveFailed(QFileInfo::exists(sName) ? m_xIndexDb.getErrMsg()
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

bool _CDbItem::_dbFileCarriesIndexMark() const
{
    return !m_sDbFilePath.isEmpty() && hasUnsavedIndexTime(m_sDbFilePath);
}

void _CDbItem::_markIndexUnsavedOnDbFile()
{
    m_bIndexMarkOnDbFile = true;
    setDbFileNanos(m_sDbFilePath, kIndexUnsavedNanos);
}

void _CDbItem::_noteIndexSaveFailed(const QString& sWhy)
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
    if (!dateIndexUnsaved(sIndex, m_sDbFilePath))
        _markIndexUnsavedOnDbFile();
}

bool _CDbItem::isIndexMarkedUnsaved() const
{
    if (m_sDbFilePath.isEmpty())
        return false;
    const QString sIndex = makeIndexFileName();
    return !sIndex.isEmpty() && (hasUnsavedIndexTime(sIndex) || _dbFileCarriesIndexMark()) &&
           isIndexOutdated();
}

bool _CDbItem::_saveIndexKeepingMark(bool bWhole)
{
    const QString sIndex = makeIndexFileName();
    const bool bIndexMarked = hasUnsavedIndexTime(sIndex);
    const bool bDbMarked = m_bIndexMarkOnDbFile || _dbFileCarriesIndexMark();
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
            setDbFileNanos(m_sDbFilePath, 0);
        }
    } else if (bIndexMarked || bDbMarked) {
        // Saving a few entries does not bring back what an earlier failed save lost.
        if (!dateIndexUnsaved(sIndex, m_sDbFilePath) || bDbMarked)
            _markIndexUnsavedOnDbFile();
    }
    return true;
}

bool _CDbItem::takeIndexSaveNotice()
{
    if (!m_bIndexSaveFailed || m_bIndexSaveTold)
        return false;
    m_bIndexSaveTold = true;
    return true;
}

bool _CDbItem::clearIndex()
{
    if (m_nIndexWalks > 0) {
        qWarning() << "clearIndex: refused while the index is being updated:" << m_sDbFilePath;
        return false;
    }
    return _deleteIndexFile();
}

bool _CDbItem::_deleteIndexFile()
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

bool _CDbItem::isIndexOutdated() const
{
    const QFileInfo xDb(m_sDbFilePath);
    if (m_sDbFilePath.isEmpty() || !xDb.isFile())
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

bool _CDbItem::_isIndexCurrentByTimes() const
{
    const QFileInfo xDb(m_sDbFilePath);
    const QString sIndex = makeIndexFileName();
    const QFileInfo xIndex(sIndex);
    return xDb.isFile() && !m_bIndexSaveFailed && xIndex.isFile() && xIndex.size() > 0 &&
           xIndex.lastModified() >= xDb.lastModified() && !hasUnsavedIndexTime(sIndex) &&
           !_dbFileCarriesIndexMark();
}

// ---- index paths ----

QString _CDbItem::_shortenQsfPathForIndex(const QString& sItemPath, const QString& sName, bool bIdentify,
                                          bool bNoNewId, bool bLog)
{
    qint64 nId = -1;
    if (bIdentify) {
        nId = (isReadonly() || bNoNewId) ? idOfQsfPathReadonly(sItemPath) : idOfQsfPathEnsure(sItemPath);
        if (nId < 0)
            qWarning() << "toIdxPath:" << _CNamedVar<QString>("sQsfPath", sItemPath)
                       << _CNamedVar<bool>("bIdentify", bIdentify)
                       << _CNamedVar<QString>("sHint", titleOrDots(getHint(sItemPath))) << "[NotIdentified]";
    }
    const QString sIdxPath = nId >= 0 ? idForm(nId, sName) : locationForm(sItemPath, sName);
    if (bLog)
        qDebug() << "toIdxPath:" << _CNamedVar<QString>("sQsfPath", sItemPath)
                 << _CNamedVar<bool>("bIdentify", bIdentify) << "-->"
                 << _CNamedVar<QString>("sIdxPath", sIdxPath)
                 << _CNamedVar<QString>("sHint", titleOrDots(getHint(sItemPath))) << "[OK]";
    return sIdxPath;
}

QString _CDbItem::_restoreQsfPathFromIndex(const QString& sIdxPath, bool bLog) const
{
    if (sIdxPath.isEmpty())
        return QString();
    const int nBar = sIdxPath.indexOf(QLatin1Char('|'));
    bool bNumber = false;
    // Only a number before the bar makes the id form: a location may hold a bar too.
    const qint64 nId = nBar >= 0 ? sIdxPath.leftRef(nBar).toLongLong(&bNumber) : -1;
    if (bNumber && nId != -1) {
        const QString sItemPath = itemIds().pathOf(nId);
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
                     << _CNamedVar<QString>("sHint", getHint(sItemPath)) << "[OK]";
        return sPath;
    }
    const bool bFull = sIdxPath.startsWith(QLatin1Char('/')) || sIdxPath.startsWith(QLatin1Char('\\'));
    const QString sPath = bFull ? sIdxPath : _CLocalFile::concatenate(_CDbLayout::sDataRoot, sIdxPath, kSep);
    if (bLog)
        qDebug() << "fromIdxPath:" << _CNamedVar<QString>("sIdxPath", sIdxPath) << "-->"
                 << _CNamedVar<QString>("sQsfPath", sPath) << _CNamedVar<QString>("sHint", getHint(sPath))
                 << "[OK]";
    return sPath;
}

// The id table's entry of an id, looked for first a few steps after the previous hit: a
// word's hits come in ascending index ids, which mostly follow the items' ids (an item's
// title and note one after the other, the items holding a word a few apart).
const _CItemIdTable::_CEntry* _CDbItem::_CIndexHitReader::entryOf(qint64 nId, int& iPlace)
{
    const _CItemIdTable& xIds = m_xDb.itemIds();
    iPlace = xIds.placeOf(nId, m_iHint);
    if (iPlace < 0)
        return nullptr;
    m_iHint = iPlace;
    return &xIds.entries()[size_t(iPlace)];
}

_CDbItem::_CIndexHitReader::_TForm _CDbItem::_CIndexHitReader::parse(const char* pszIdxPath, qint64& nId,
                                                                     int& iPlace, const QString*& pItem,
                                                                     QString& sName, QString& sPath)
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
    sPath = m_xDb._restoreQsfPathFromIndex(QString::fromUtf8(p), false);
    return sPath.isEmpty() ? _TForm::None : _TForm::Storage;
}

bool _CDbItem::_CIndexHitReader::read(const char* pszIdxPath, QString& sItemPath, QString& sName)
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

bool _CDbItem::_CIndexHitReader::readKey(const char* pszIdxPath, _CIndexHitKeys& xKeys, _CIndexHitKey& xKey)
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

bool _CDbItem::_restoreQsfEntryFromIndex(const char* pszIdxPath, QString& sItemPath, QString& sName) const
{
    _CIndexHitReader x(*this);
    return x.read(pszIdxPath, sItemPath, sName);
}

bool _CDbItem::_restoreQsfEntriesFromIndex(const std::vector<int>& vIds, const _TIndexHitVisitor& fnHit) const
{
    _CIndexHitReader x(*this);
    QString sItemPath, sName;
    return m_xIndexDb.visitPathsOf(vIds, [&](int, const char* pszIdxPath) {
        if (*pszIdxPath && x.read(pszIdxPath, sItemPath, sName))
            fnHit(sItemPath, sName);
    });
}

bool _CDbItem::_restoreQsfKeysFromIndex(const std::vector<int>& vIds, _CIndexHitKeys& xKeys,
                                        std::vector<_CIndexHitKey>& vKeys) const
{
    _CIndexHitReader x(*this);
    _CIndexHitKey xKey;
    vKeys.reserve(vKeys.size() + vIds.size());
    return m_xIndexDb.visitPathsOf(vIds, [&](int, const char* pszIdxPath) {
        if (*pszIdxPath && x.readKey(pszIdxPath, xKeys, xKey))
            vKeys.push_back(xKey);
    });
}

bool _CDbItem::isQsfEntryIndexOutdated(const QString& sItemPath, const QString& sName)
{
    return _isEntryIndexOutdated(sItemPath, sName, false);
}

bool _CDbItem::_isEntryIndexOutdated(const QString& sItemPath, const QString& sName, bool bQueued)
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
        return exists(_CLocalFile::concatenate(sItemPath, sName, kSep));
    const qint64 t = m_xIndexDb.timeOf(nId);
    qsf5_entry* h = getEntry(_CLocalFile::concatenate(sItemPath, sName, kSep)).storageHandle();
    if (!h)
        return false;
    auto fn = QSF_FN(get_modify_time);
    const qint64 tMod = fn ? qint64(fn(h)) : 0;
    return m_bWalkBySecond ? tMod >= t : tMod > t;
}

bool _CDbItem::unindexQsfEntry(const QString& sItemPath, const QString& sName)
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
            (sName.isEmpty() || isDefNoteFn(sName, true)) ? titleOrDots(getHint(sItemPath)) : sName;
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

QString _CDbItem::parseQsfEntry(const QString& sItemPath, const QString& sName, bool bWithTitles) const
{
    return _parseQsfEntry(sItemPath, sName, bWithTitles, false);
}

QString _CDbItem::_parseQsfEntry(const QString& sItemPath, const QString& sName, bool bWithTitles,
                                 bool bConfineShortcuts) const
{
    if (!isFolder(sItemPath))
        return QString();
    const bool bDefNote = isDefNoteFn(sName, true);
    const QString sFile = _CLocalFile::concatenate(sItemPath, sName, kSep);
    QString sTitles;
    if (bWithTitles) {
        if (sName.isEmpty()) {
            sTitles = getHint(sItemPath);
        } else if (!bDefNote) {
            sTitles = sName;
            const QString sHint = getHint(sFile);
            if (!sHint.isEmpty())
                sTitles += QLatin1Char('\n') + sHint;
        }
    }
    QString sText;
    if (!sName.isEmpty()) {
        QString sExt = _CLocalFile::extOf(sName);
        qint64 nSize = getFileSize(sFile);
        qint64 tMod = getModifyTime(sFile);
        QString sDb = m_sDbFilePath;
        QString sSrc = sFile;
        QString sInfo = getLocationText(sItemPath, kSep) + kSep +
                        (bDefNote ? QStringLiteral("DefNote.%1").arg(sExt) : sName);
        _CShortcutInfo xShortcut;
        const bool bShortcut = retrieveShortcutInfo(sFile, xShortcut);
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
                            QFileInfo(_CLocalFile::dirOf(m_sDbFilePath)).canonicalFilePath();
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
                (void)catchFileToMem(sFile, vData);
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

int _CDbItem::indexQsfEntry(const QString& sItemPath, const QString& sName, _CProgressIndicator* pProgress,
                            bool& bContinue)
{
    const QString sIdxPath =
        _shortenQsfPathForIndex(sItemPath, sName, !g_xOpt.m_bIndexUseLegacyIndexPath, false, false);
    QString sLabel = sName;
    if (sName.isEmpty() || isDefNoteFn(sName, true))
        sLabel = getHint(sItemPath);
    if (sLabel.isEmpty())
        sLabel = getLocationText(sItemPath, kSep);
    auto fnStep = [&](const char* pszStage) {
        if (dbStepIt(pProgress, sLabel + QLatin1String(pszStage)))
            return true;
        bContinue = false;
        return false;
    };
    if (!fnStep(" [Parse]"))
        return -1;
    // An entry without any text is still stamped, so that it is not parsed at every walk.
    const QString sText = _parseQsfEntry(sItemPath, sName, true, true);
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
        _noteIndexSaveFailed(m_xIndexDb.getErrMsg());
    return -1;
}

bool _CDbItem::_indexOutdatedEntry(const QString& sItemPath, const QString& sName,
                                   _CProgressIndicator* pProgress, bool bQueued)
{
    if (!_isEntryIndexOutdated(sItemPath, sName, bQueued))
        return true;
    (void)unindexQsfEntry(sItemPath, sName);
    bool bContinue = true;
    (void)indexQsfEntry(sItemPath, sName, pProgress, bContinue);
    return bContinue;
}

bool _CDbItem::indexQsfFiles(const QString& sItemPath, _CProgressIndicator* pProgress)
{
    std::vector<_CQsfEntryEx> vFiles;
    listFiles(sItemPath, vFiles, false);
    for (const _CQsfEntryEx& x : vFiles) {
        if (x.isTrashed())
            continue;
        const QString sLabel =
            (x.sName.isEmpty() || isDefNoteFn(x.sName, true)) ? titleOrDots(getHint(sItemPath)) : x.sName;
        if (!dbStepIt(pProgress, sLabel))
            return false;
        if (!_indexOutdatedEntry(sItemPath, x.sName, pProgress))
            return false;
    }
    return true;
}

bool _CDbItem::indexQsfBranch(const QString& sItemPath, _CProgressIndicator* pProgress)
{
    return _indexWalk({sItemPath}, pProgress);
}

bool _CDbItem::indexQsfChildren(const QString& sFolder, _CProgressIndicator* pProgress)
{
    std::vector<_CQsfEntryEx> vSubs;
    listFolders(sFolder, vSubs, false);
    QStringList vItems;
    for (const _CQsfEntryEx& x : vSubs)
        if (!x.isTrashed())
            vItems << _CLocalFile::concatenate(sFolder, x.sName, kSep);
    return _indexWalk(vItems, pProgress);
}

// Depth first in listing order, as a recursion over branches would go, but with a stack of
// its own: a database of any depth is walked without exhausting the call stack.
bool _CDbItem::_indexWalk(QStringList vItems, _CProgressIndicator* pProgress)
{
    QStringList vStack;
    for (auto it = vItems.crbegin(); it != vItems.crend(); ++it)
        vStack << *it;
    while (!vStack.isEmpty()) {
        const QString sItem = vStack.takeLast();
        if (seekDstPath(sItem, false) != sItem) {
            qDebug() << "Symlink ignored:" << getLocationText(sItem, kSep);
            continue;
        }
        if (!_indexOutdatedEntry(sItem, QString(), pProgress))
            return false;
        if (!indexQsfFiles(sItem, pProgress))
            return false;
        std::vector<_CQsfEntryEx> vSubs;
        listFolders(sItem, vSubs, false);
        for (auto it = vSubs.crbegin(); it != vSubs.crend(); ++it)
            if (!it->isTrashed())
                vStack << _CLocalFile::concatenate(sItem, it->sName, kSep);
    }
    return true;
}

void _CDbItem::indexDb()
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
    _indexWholeDb(e == _TIndexCatchUp::Walk, e == _TIndexCatchUp::Rebuild);
}

void _CDbItem::_indexWholeDb(bool bByTime, bool bRebuild)
{
    if (m_nIndexWalks > 0)
        return;
    // Only a file that opens as an index is replaced (another database's words); one that
    // does not stays refused, as it is, until the user clears it.
    if (bRebuild && (!_openIndexFile(false) || !_deleteIndexFile()))
        return;
    _CWalkGuard xGuard(m_nIndexWalks);
    m_bIndexStopped = false;
    _CDbProgress xProgress(QStringLiteral("indexDb"), 0);
    (void)xProgress.step(QStringLiteral("Load index data"), false);
    _CWaitCursor xCursor;
    if (!openIndex(false))
        return;
    const int nIdsBefore = itemIds().count();
    _discardStaleIndexPaths();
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
    bWhole = bWhole && _indexQueueRounds(vDone, xProgress.indicator());
    (void)xProgress.step(QStringLiteral("Commit changes to index file"), false);
    bWhole = bWhole && _indexQueueRounds(vDone, xProgress.indicator());
    m_bIndexStopped = !bWhole;
    if (bWhole)
        m_vAutoIndex.subtract(vDone);
    // Every entry visited: the index reflects the database. A cancelled walk leaves it
    // outdated for this open (the user is asked before a search) and for the next, which
    // walks again.
    const bool bSaved =
        _saveIndexAfterIds(nIdsBefore, bWhole, bWhole ? _TMark::Complete : _TMark::Partial, &vDone);
    m_bIndexChecked = true;
    m_bIndexBehind = !(bSaved && bWhole);
}

bool _CDbItem::_saveIndexAfterIds(int nIdsBefore, bool bWhole, _TMark eMark, const QSet<QString>* pIndexed)
{
    if (itemIds().count() > nIdsBefore) {
        // The index names the new ids: they must be in the database before it is saved, or
        // a later item could take them over.
        int nErr = 0;
        if (!commitChanges(nErr)) {
            qWarning() << "Index not saved: the new item ids could not be committed;"
                       << _CNamedVar<int>("nErr", nErr);
            (void)m_xIndexDb.close();
            _noteIndexSaveFailed(QStringLiteral("the new item ids could not be committed (%1)").arg(nErr));
            return false;
        }
    }
    // The mark goes with the words it vouches for, after the commit of the ids they name. A
    // commit among the events since the queue was last taken (the ids' commit included)
    // may have queued what the index does not hold yet: then it vouches for no commit.
    bool bAsAsked = true;
    if (eMark == _TMark::Complete && pIndexed && !_queueHeldIn(*pIndexed)) {
        eMark = bWhole ? _TMark::Partial : _TMark::None;
        bAsAsked = false;
    }
    if (eMark != _TMark::None)
        _markIndex(eMark == _TMark::Complete);
    if (_saveIndexKeepingMark(bWhole))
        return bAsAsked;
    _noteIndexSaveFailed(m_xIndexDb.getErrMsg());
    return false;
}

bool _CDbItem::_queueHeldIn(const QSet<QString>& vIndexed) const
{
    if (!m_vAutoIndexAgain.isEmpty())
        return false;
    return std::all_of(m_vAutoIndex.cbegin(), m_vAutoIndex.cend(),
                       [&](const QString& s) { return vIndexed.contains(s); });
}

// ---- the re-indexing queue ----

bool _CDbItem::pushToAutoIndex(const QString& sPath)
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

void _CDbItem::pushToAutoIndex(const QStringList& vPaths)
{
    for (const QString& s : vPaths)
        (void)pushToAutoIndex(s);
}

void _CDbItem::prepareForAutoIndex()
{
    for (const QString& sPath : qAsConst(m_vAutoIndex)) {
        if (!exists(sPath))
            continue;
        const QString sFolder = isFile(sPath) ? _CLocalFile::dirOf(sPath) : sPath;
        if (!sFolder.isEmpty() && !_CLocalFile::isEquivalent(sFolder, _CDbLayout::sDataRoot) &&
            isFolder(sFolder))
            (void)idOfQsfPathEnsure(sFolder);
    }
}

void _CDbItem::updateIndexes()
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
    const _TIndexCatchUp eCatchUp = _catchUpFor(indexMark());
    const bool bMark = eCatchUp == _TIndexCatchUp::Current || eCatchUp == _TIndexCatchUp::Listed;
    // Committed removals: what came back since is queued, so every removed entry's words go
    // first (an id given to a new item must not bring the old item's words along). Removals
    // not committed yet wait for their commit.
    if (eCatchUp == _TIndexCatchUp::Listed) {
        const _CIndexCommitRecord& xRecord = indexCommitRecord();
        for (const QString& s : xRecord.m_vIndex)
            (void)pushToAutoIndex(s);
        _discardIndexPaths(xRecord.m_vUnindex, true);
    }
    if (!hasUncommittedChanges())
        _discardRemovedIndexPaths(true);
    const int nIdsBefore = itemIds().count();
    QSet<QString> vDone; // indexed, and not changed since
    bool bCancelled = !_indexQueueRounds(vDone, xProgress.indicator());
    (void)xProgress.step(QStringLiteral("Commit changes to index data file"), false);
    bCancelled = bCancelled || !_indexQueueRounds(vDone, xProgress.indicator());
    const bool bComplete = bMark && !bCancelled;
    // A walk the user stopped earlier stays stopped until an update leaves the index whole:
    // a save's queue alone does not make up for what the walk did not reach.
    if (bCancelled)
        m_bIndexStopped = true;
    else if (bComplete)
        m_bIndexStopped = false;
    if (_saveIndexAfterIds(nIdsBefore, false, bComplete ? _TMark::Complete : _TMark::None, &vDone) &&
        bComplete)
        m_bIndexBehind = false;
    if (!bCancelled)
        m_vAutoIndex.subtract(vDone);
}

bool _CDbItem::_indexQueueRounds(QSet<QString>& vDone, _CProgressIndicator* pProgress)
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
            if (!exists(sPath))
                continue; // its index entries stay until the whole database is indexed
            if (isInRecycleBin(sPath))
                continue; // moved into a trashed branch after it was queued: no search shows it
            const bool bFile = isFile(sPath);
            const QString sItem = bFile ? _CLocalFile::dirOf(sPath) : sPath;
            const QString sName = bFile ? _CLocalFile::leafOf(sPath) : QString();
            if (!isFolder(sItem))
                continue;
            if (!_indexOutdatedEntry(sItem, sName, pProgress, true)) {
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

// ---- moved item folders ----

void _CDbItem::_followMoveInIndex(const QString& sOld, const QString& sNew)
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
    (void)listEntriesRecursively(sNew, true, false, vBelow);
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

// ---- removed entries ----

void _CDbItem::_recordRemovedIndexPaths(const QString& sPath)
{
    // Trashed entries left the index when they were trashed; without an index file there is
    // nothing to discard.
    if (sPath.isEmpty() || isInRecycleBin(sPath) || !QFileInfo::exists(makeIndexFileName()))
        return;
    auto fnAdd = [this](const QString& sItem, const QString& sName) {
        const qint64 nId = idOfQsfPathReadonly(sItem);
        if (nId >= 0) {
            const QString sIdxPath = idForm(nId, sName);
            m_vUnindexPending.insert(sIdxPath);
            m_mUnindexedItemOf.insert(sIdxPath, itemIds().pathOf(nId));
        }
        m_vUnindexPending.insert(locationForm(sItem, sName));
    };
    if (isFile(sPath)) {
        fnAdd(_CLocalFile::dirOf(sPath), _CLocalFile::leafOf(sPath));
        return;
    }
    QStringList vStack{sPath};
    while (!vStack.isEmpty()) {
        const QString sItem = vStack.takeLast();
        fnAdd(sItem, QString());
        std::vector<_CQsfEntryEx> v;
        listFiles(sItem, v, false);
        for (const _CQsfEntryEx& x : v)
            fnAdd(sItem, x.sName);
        v.clear();
        listFolders(sItem, v, false);
        for (const _CQsfEntryEx& x : v)
            vStack << _CLocalFile::concatenate(sItem, x.sName, kSep);
    }
}

bool _CDbItem::_isLiveIndexPath(const QString& sIdxPath) const
{
    const QString sPath = _restoreQsfPathFromIndex(sIdxPath, false);
    return !sPath.isEmpty() && !isInRecycleBin(sPath) && exists(sPath);
}

void _CDbItem::_flushRemovedIndexPaths()
{
    if (m_vUnindexPending.isEmpty())
        return;
    if (!QFileInfo::exists(makeIndexFileName())) {
        m_vUnindexPending.clear();
        m_mUnindexedItemOf.clear();
        return;
    }
    if (!_openIndexFile(false))
        return; // they wait for the next commit
    // The paths stay pending until the save that drops them has succeeded.
    _discardIndexPaths(m_vUnindexPending, false);
    if (!_saveIndexKeepingMark(false)) {
        _noteIndexSaveFailed(m_xIndexDb.getErrMsg());
        return;
    }
    m_vUnindexPending.clear();
    m_mUnindexedItemOf.clear();
}

void _CDbItem::_discardRemovedIndexPaths(bool bAll)
{
    _discardIndexPaths(m_vUnindexPending, bAll);
    m_vUnindexPending.clear();
    m_mUnindexedItemOf.clear();
}

void _CDbItem::_discardIndexPaths(const QSet<QString>& vPaths, bool bAll)
{
    for (const QString& s : vPaths) {
        const int nId = m_xIndexDb.idOf(s, false);
        if (nId == -1 || m_xIndexDb.timeOf(nId) == 0)
            continue;
        // A path that leads to its entry again (a note saved anew) keeps its words, unless
        // its id now names another item.
        if (!bAll && _isLiveIndexPath(s)) {
            const auto it = m_mUnindexedItemOf.constFind(s);
            const int nBar = s.indexOf(QLatin1Char('|'));
            const bool bSameItem = it == m_mUnindexedItemOf.cend() || nBar < 0 ||
                                   itemIds().pathOf(s.leftRef(nBar).toLongLong()) == *it;
            if (bSameItem)
                continue;
        }
        (void)m_xIndexDb.discard(nId);
    }
}

void _CDbItem::_discardStaleIndexPaths()
{
    // A removed item's words go even where its id now names another item.
    _discardRemovedIndexPaths(false);
    std::vector<QString> vPaths;
    (void)m_xIndexDb.listPath(vPaths);
    int nDiscarded = 0;
    for (const QString& s : vPaths) {
        if (_isLiveIndexPath(s))
            continue;
        const int nId = m_xIndexDb.idOf(s, false);
        if (nId != -1 && m_xIndexDb.timeOf(nId) != 0 && m_xIndexDb.discard(nId) != -1)
            ++nDiscarded;
    }
    qDebug() << "Stale index paths discarded:" << _CNamedVar<int>("nCount", nDiscarded);
}

// ---- which commit the index reflects ----

_CDbItem::_TCommitSeam _CDbItem::s_eCommitSeam = _CDbItem::_TCommitSeam::None;

void _CDbItem::setCommitSeamForTests(_TCommitSeam e)
{
    s_eCommitSeam = e;
}

void _CDbItem::_resetIndexCommitState()
{
    m_bIndexChecked = false;
    m_bIndexBehind = false;
    m_bIndexStopped = false;
    m_bWalkBySecond = false;
    // Read when first needed: an open that never commits or searches does not pay for it.
    m_bCommitRecordRead = !isOpen();
    m_xCommitRecord = _CIndexCommitRecord();
}

const _CIndexCommitRecord& _CDbItem::indexCommitRecord() const
{
    if (!m_bCommitRecordRead) {
        m_bCommitRecordRead = true;
        const QString& sPath = _CIndexCommitRecord::storagePath();
        // A received file may hold anything there: one larger than a record grows is not
        // read (the database then counts as one without a record).
        if (isFile(sPath) && getFileSize(sPath) <= _CIndexCommitRecord::kMaxBytes)
            m_xCommitRecord = _CIndexCommitRecord::parse(loadText(sPath, QString()));
        else if (isFile(sPath))
            qWarning() << "The index record is too large to be read:" << m_sDbFilePath
                       << _CNamedVar<qint64>("nBytes", getFileSize(sPath));
    }
    return m_xCommitRecord;
}

QString _CDbItem::dbHeaderDigest() const
{
    if (!m_pFileStream || !m_pFileStream->file().isOpen())
        return QString();
    // The open file's own header (the container this object holds), not whatever the path
    // names now.
    QByteArray xHead(_CFileIdentity::kHeadBytes, '\0');
    const ssize_t n =
        ::pread(m_pFileStream->file().handle(), xHead.data(), size_t(xHead.size()), m_nStgOffset);
    if (n != xHead.size())
        return QString();
    return QString::fromLatin1(QCryptographicHash::hash(xHead, QCryptographicHash::Sha256).left(16).toHex());
}

_CIndexMark _CDbItem::indexMark() const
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

_TIndexCatchUp _CDbItem::_catchUpFor(const _CIndexMark& xMark) const
{
    const _CIndexCommitRecord& xRecord = indexCommitRecord();
    const bool bOlderCurrent = !xRecord.m_bInFile && !xMark.bPresent && _isIndexCurrentByTimes();
    const _TIndexCatchUp e = indexCatchUp(xRecord, xMark, dbHeaderDigest(), bOlderCurrent);
    if (e == _TIndexCatchUp::Current && !xRecord.isPresent() && xMark.bPresent) {
        // A file without a record, as the index's mark named it: its state keeps that name.
        m_xCommitRecord.m_sDatabase = xMark.sDatabase;
        m_xCommitRecord.m_sCommit = xMark.sCommit;
        m_xCommitRecord.m_bInFile = false;
    }
    return e;
}

_TIndexCatchUp _CDbItem::indexCatchUpNeeded() const
{
    return _catchUpFor(indexMark());
}

bool _CDbItem::_missesNothing(_TIndexCatchUp e) const
{
    return e == _TIndexCatchUp::Current ||
           (e == _TIndexCatchUp::Listed && indexCommitRecord().listsNothing());
}

bool _CDbItem::indexMissesNothing() const
{
    return _missesNothing(indexCatchUpNeeded());
}

void _CDbItem::_markIndex(bool bComplete)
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

bool _CDbItem::_indexReflectsRecord()
{
    const _CIndexMark xMark = indexMark();
    if (_catchUpFor(xMark) != _TIndexCatchUp::Current)
        return false;
    if (indexCommitRecord().isPresent())
        return true;
    // An index and a database older than their records, the index current by the older
    // test: the database's state gets its name in the mark now, so that the commit's record
    // can say what it changed since.
    if (m_xIndexDb.isOpen() && m_xIndexDb.isReadOnly())
        (void)m_xIndexDb.close();
    if (!_openIndexFile(false))
        return false;
    _markIndex(true);
    return m_xIndexDb.save();
}

_CIndexCommitRecord _CDbItem::_storeNextCommitRecord(bool bIndexHere)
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
    if (saveUtf8(sPath, xNext.serialize(), false, true) < 0) {
        qWarning() << "The index record could not be stored:" << m_sDbFilePath;
        return xNext;
    }
    // Its rewrites change nothing the user wrote: the file keeps the time it was first
    // written (a database built with fixed times stays so).
    const qint64 tCreated = getCreateTime(sPath);
    if (const _CDbEntry h = getEntry(sPath); h && tCreated > 0)
        (void)setModifyTime(h, tCreated);
    return xNext;
}

void _CDbItem::_indexAfterCommit()
{
    (void)_dropReplacedIndex();
    if (m_nIndexWalks > 0 || !g_xOpt.m_bIndexAutoExecOnSave) {
        _flushRemovedIndexPaths();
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

bool _CDbItem::bringIndexUpToDate()
{
    if (m_nIndexWalks > 0 || m_bOpenedReadonly || !isOpen())
        return false;
    if (m_xIndexDb.isOpen() && m_xIndexDb.isReadOnly())
        (void)m_xIndexDb.close();
    if (!_openIndexFile(false))
        return false;
    m_bIndexChecked = true;
    switch (_catchUpFor(indexMark())) {
    case _TIndexCatchUp::Current:
    case _TIndexCatchUp::Listed:
        updateIndexes();
        break;
    case _TIndexCatchUp::Walk:
        _indexWholeDb(true, false);
        break;
    case _TIndexCatchUp::Rebuild:
        _indexWholeDb(false, true);
        break;
    }
    const bool bOk = m_xIndexDb.isOpen() && !m_xIndexDb.isReadOnly() && indexMissesNothing();
    m_bIndexBehind = !bOk;
    return bOk;
}

void _CDbItem::leaveIndexBehind()
{
    m_bIndexChecked = true;
    m_bIndexBehind = true;
}

void _CDbItem::_carryIndexTo(const QString& sNewDbPath, bool bIndexCurrent)
{
    const QString sOldIndex = makeIndexFileName();
    // What the old index holds unsaved goes (the database's record lists it); a handle the
    // idle steps opened is not kept either.
    m_xAfterOpen.takeIndexOpenedWhileIdle();
    (void)m_xIndexDb.close();
    m_sDbFilePath = sNewDbPath;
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
    if (bIndexCurrent && _openIndexFile(false)) {
        _markIndex(true);
        (void)m_xIndexDb.save();
    }
}
