// File contents in and out of a database: text documents, imports and exports of local
// files, buffers and streams, branch copies between databases and backups.
#include "model/DbItem.h"

#include "core/DeferFileDeletion.h"
#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "core/TemporaryFile.h"
#include "core/TextFile.h"
#include "model/DbLayout.h"
#include "model/DbProgress_p.h"
#include "model/QsfCall_p.h"
#include "model/StgStreamOverQFile.h"
#include "model/StoreDeadline.h"
#include "model/UserAbort.h"
#include "settings/AppSettings.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <stdexcept>

#include <sys/stat.h>
#include <sys/time.h>
#include <utime.h>

namespace {

qint64 localModifyTime(const QString& sPath)
{
    return QFileInfo(sPath).lastModified().toSecsSinceEpoch();
}

// Writes through a temporary file beside the target, renamed over it only on success.
class _CLocalTarget
{
public:
    explicit _CLocalTarget(const QString& sTarget) : m_sTarget(sTarget)
    {
        const QFileInfo x(sTarget);
        _CTemporaryFile xTmp(x.absolutePath());
        m_sTemp =
            xTmp._getTempFile(QStringLiteral("~") + x.fileName() + QLatin1Char('.'), QStringLiteral("tmp"));
    }
    ~_CLocalTarget()
    {
        if (!m_sTemp.isEmpty() && QFileInfo::exists(m_sTemp))
            QFile::remove(m_sTemp);
    }
    const QString& temp() const { return m_sTemp; }
    // The permission bits the target gets (the temporary file is the owner's alone until
    // then); false when they cannot be set.
    bool setMode(mode_t nMode) const
    {
        return !m_sTemp.isEmpty() && ::chmod(QFile::encodeName(m_sTemp).constData(), nMode & 0777) == 0;
    }
    bool commit()
    {
        if (m_sTemp.isEmpty())
            return false;
        // rename(2) replaces the target in one step.
        if (::rename(QFile::encodeName(m_sTemp).constData(), QFile::encodeName(m_sTarget).constData()) != 0)
            return false;
        m_sTemp.clear();
        return true;
    }

private:
    QString m_sTarget;
    QString m_sTemp;
};

// The source of a store as the storage library reads it: before each chunk the store's pace
// is asked whether it may go on (an ending program gives stores a deadline); once it may
// not, the read fails, and with it the store, which leaves the entry as it was. Over
// another stream or over memory. Without the library's custom streams there is no stream
// here (stream() null) and the caller stores from its source itself.
class _CStoreSource
{
public:
    _CStoreSource(const QString& sPath, qsf5_stream* pInner, qint64 nTotal)
        : m_sPath(sPath), m_pInner(pInner), m_xPace(nTotal), m_nTotal(nTotal)
    {
        if (QSF_FN(stream_read) && QSF_FN(stream_get_position) && QSF_FN(stream_set_position) &&
            QSF_FN(stream_get_size))
            _create();
    }
    _CStoreSource(const QString& sPath, const void* pData, qint64 nSize)
        : m_sPath(sPath), m_pData(static_cast<const char*>(pData)), m_xPace(nSize), m_nTotal(nSize)
    {
        if (m_pData && nSize >= 0)
            _create();
    }
    ~_CStoreSource()
    {
        if (m_pOuter)
            if (auto fn = QSF_FN(destroy_stream))
                fn(m_pOuter);
    }
    _CStoreSource(const _CStoreSource&) = delete;
    _CStoreSource& operator=(const _CStoreSource&) = delete;

    qsf5_stream* stream() const { return m_pOuter; }

private:
    void _create()
    {
        if (auto fn = QSF_FN(create_stream_custom))
            m_pOuter = fn(&_CStoreSource::read, nullptr, nullptr, &_CStoreSource::seek, &_CStoreSource::size,
                          nullptr, &_CStoreSource::position, this);
    }
    static _CStoreSource* of(void* pUser) { return static_cast<_CStoreSource*>(pUser); }

    static int read(void* pBuf, int nLen, void* pUser)
    {
        _CStoreSource* p = of(pUser);
        if (!p || nLen < 0)
            return -1;
        if (!p->m_xPace.mayGoOn(p->m_nDone)) {
            if (!p->m_bAbandoned)
                qWarning().noquote() << "Store abandoned, the program is ending:" << p->m_sPath
                                     << _CNamedVar<qint64>("nRead", p->m_nDone)
                                     << _CNamedVar<qint64>("nTotal", p->m_nTotal);
            p->m_bAbandoned = true;
            return -1;
        }
        int n = -1;
        if (p->m_pInner) {
            n = QSF_FN(stream_read)(p->m_pInner, pBuf, nLen);
        } else {
            n = int(qBound<qint64>(0, p->m_nTotal - p->m_nPos, nLen));
            if (n > 0)
                std::memcpy(pBuf, p->m_pData + p->m_nPos, size_t(n));
            p->m_nPos += n;
        }
        if (n > 0)
            p->m_nDone += n;
        return n;
    }
    static long long size(void* pUser)
    {
        _CStoreSource* p = of(pUser);
        if (!p)
            return -1;
        return p->m_pInner ? QSF_FN(stream_get_size)(p->m_pInner) : p->m_nTotal;
    }
    static long long position(void* pUser)
    {
        _CStoreSource* p = of(pUser);
        if (!p)
            return -1;
        return p->m_pInner ? QSF_FN(stream_get_position)(p->m_pInner) : p->m_nPos;
    }
    static bool seek(long long nOffset, int nWhence, void* pUser)
    {
        _CStoreSource* p = of(pUser);
        if (!p)
            return false;
        // Origins as the library's custom streams take them: from the start, from here, and
        // back from the end.
        long long nTarget = nOffset;
        if (nWhence == 1)
            nTarget = position(pUser) + nOffset;
        else if (nWhence == 2)
            nTarget = size(pUser) - nOffset;
        if (nTarget < 0)
            return false;
        if (p->m_pInner)
            return QSF_FN(stream_set_position)(p->m_pInner, nTarget);
        if (nTarget > p->m_nTotal)
            return false;
        p->m_nPos = nTarget;
        return true;
    }

    QString m_sPath;
    qsf5_stream* m_pInner = nullptr;
    const char* m_pData = nullptr;
    _CStoreDeadline::_CPace m_xPace;
    qint64 m_nTotal = -1;
    qint64 m_nPos = 0;  // over memory
    qint64 m_nDone = 0; // bytes read through this source
    bool m_bAbandoned = false;
    qsf5_stream* m_pOuter = nullptr;
};
} // namespace

// ---- text documents ----

qint64 _CDbItem::saveAnsi(const QString& sPath, const QString& sText, bool bTrashOld)
{
    const QByteArray x = sText.toLocal8Bit();
    return importFileFromMem(sPath, x.constData(), x.size(), bTrashOld);
}

qint64 _CDbItem::saveUtf8(const QString& sPath, const QString& sText, bool bTrashOld, bool bBom)
{
    QByteArray x;
    if (bBom)
        x = QByteArray("\xEF\xBB\xBF", 3);
    x += sText.toUtf8();
    return importFileFromMem(sPath, x.constData(), x.size(), bTrashOld);
}

QString _CDbItem::loadText(const QString& sPath, const QString& sCodec) const
{
    qsf5_entry* h = getFile(sPath, false).storageHandle();
    if (!h)
        return QString();
    auto fnSize = QSF_FN(get_file_size);
    const qint64 nSize = fnSize ? fnSize(h) : -1;
    if (nSize <= 0) {
        qDebug() << "loadText: skip empty qsf file:" << sPath;
        return QString();
    }
    // Not cleared first: the export writes what it returns, and the rest is cut off.
    QByteArray x(int(nSize), Qt::Uninitialized);
    const qint64 n = exportFileToMem(sPath, x.data(), nSize);
    if (n <= 0)
        return QString();
    x.truncate(int(n));
    QString sCodecName = sCodec.trimmed().toLower();
    const QString sExt = _CLocalFile::extOf(sPath).toLower();
    if ((sCodecName.isEmpty() || sCodecName == QLatin1String("auto")) &&
        (sExt == QLatin1String("html") || sExt == QLatin1String("htm")))
        sCodecName = QStringLiteral("html");
    return _CTextFile::load(x, sCodecName);
}

// ---- imports ----

QString _CDbItem::tooLargeText()
{
    return g_xOpt.msgOf(
        QStringLiteral("Prompt.Failure.FileTooLarge"),
        QStringLiteral("The file is too large for a database: one stored file may take at most "
                       "2,147,483,647 bytes (2 GiB) in the database file."));
}

qint64 _CDbItem::_storeNewVersion(const QString& sPath, qint64 nSize, bool bTrashOld,
                                  const std::function<qint64(const QByteArray&)>& fnStore)
{
    // Stored contents reach the file at once. A script may write to a database a view shows
    // locked: only the file's own state counts.
    if (sPath.isEmpty() || !m_xAfterOpen.beforeWrite(sPath))
        return -1;
    if (nSize > kMaxFileSize) {
        // Its chain could not be read back whole; refused before anything is written.
        qCritical() << "saveBytes:" << sPath << _CNamedVar<qint64>("nSize", nSize) << "[Too large];"
                    << "a stored file may take at most" << kMaxStoredBytes << "bytes";
        return kErrTooLarge;
    }
    const bool bHadOld = isFile(sPath);
    if (!bTrashOld || !bHadOld) {
        const qint64 n = fnStore(encodeQsfPath(sPath));
        // The library creates the entry before it stores: a failed store of a new file
        // leaves no empty file behind. (An existing file keeps its old contents.)
        if (n < 0 && !bHadOld && isFile(sPath))
            (void)removeFile(sPath, false);
        return n;
    }
    // The new version goes under a free name first; only once it is stored does the old one
    // go into the recycle bin and the new one take its name. A failure at any step leaves
    // the old file as it was.
    const QString sFolder = _CLocalFile::parentOf(sPath);
    const QString sName = getName(getFile(sPath, false));
    const QString sFree = getUniqueQsfFileName(sFolder, sName);
    const QString sTemp = _CLocalFile::concatenate(sFolder, sFree);
    if (sFree.isEmpty() || sName.isEmpty() || isFile(sTemp))
        return -1;
    const qint64 n = fnStore(encodeQsfPath(sTemp));
    if (n < 0) {
        if (isFile(sTemp))
            (void)removeFile(sTemp, false);
        return n;
    }
    // The name the old version gets in the recycle bin (as the trash step picks it).
    QString sTrashed;
    for (qint64 i = 1;; ++i) {
        sTrashed = _CLocalFile::concatenate(sFolder, sName + QStringLiteral(".~.") + QString::number(i));
        if (!exists(sTrashed))
            break;
    }
    m_xIndexing.recordRemovedIndexPaths(sPath);
    if (!_moveToRecycleBin(sPath)) {
        (void)removeFile(sTemp, false);
        return -1;
    }
    int nErr = 0;
    if (!setName(sTemp, sName, nErr)) {
        (void)undeleteEntry(sTrashed);
        (void)removeFile(sTemp, false);
        qCritical() << "Failed to rename the new version into place:" << sTemp << "-->" << sName << nErr;
        return -1;
    }
    return n;
}

void _CDbItem::_noteFailedWrite(const QString& sPath)
{
    // A refusal on a read-only database is no failed write: nothing was tried.
    if (!sPath.isEmpty() && m_hStg && !isStorageReadonly())
        ++m_nFailedWrites;
}

qint64 _CDbItem::importFileFromStrm(const QString& sPath, qsf5_stream* pStream, qint64 nSize, bool bTrashOld)
{
    auto fn = QSF_FN(import_file_from_stream);
    if (!fn || !pStream)
        return -1;
    // The bytes to come: a size of -1 means up to the end of the source.
    qint64 nToStore = nSize;
    if (nToStore < 0) {
        auto fnSize = QSF_FN(stream_get_size);
        auto fnPos = QSF_FN(stream_get_position);
        const qint64 nEnd = fnSize ? fnSize(pStream) : -1;
        const qint64 nPos = fnPos ? fnPos(pStream) : -1;
        nToStore = (nEnd >= 0 && nPos >= 0 && nEnd >= nPos) ? nEnd - nPos : -1;
    }
    const qint64 n = _storeNewVersion(sPath, nToStore, bTrashOld, [&](const QByteArray& xPath) {
        _CStoreSource xSource(sPath, pStream, nToStore);
        return qint64(fn(m_hStg, xPath.constData(), xSource.stream() ? xSource.stream() : pStream, nSize));
    });
    if (n >= 0)
        pushToAutoIndex(sPath);
    else
        _noteFailedWrite(sPath);
    return n;
}

qint64 _CDbItem::importFileFromMem(const QString& sPath, const void* pData, qint64 nSize, bool bTrashOld)
{
    auto fn = QSF_FN(import_file_from_memory);
    auto fnStrm = QSF_FN(import_file_from_stream);
    const qint64 n = (fn && pData)
                         ? _storeNewVersion(sPath, nSize, bTrashOld,
                                            [&](const QByteArray& xPath) {
                                                _CStoreSource xSource(sPath, pData, nSize);
                                                if (fnStrm && xSource.stream())
                                                    return qint64(fnStrm(m_hStg, xPath.constData(),
                                                                         xSource.stream(), nSize));
                                                return qint64(fn(m_hStg, xPath.constData(), pData, nSize));
                                            })
                         : -1;
    if (n >= 0) {
        pushToAutoIndex(sPath);
        qDebug() << "saveBytes:" << sPath << _CNamedVar<qint64>("nBytes", n) << "[OK]";
    } else {
        qCritical() << "saveBytes:" << sPath << _CNamedVar<qint64>("nBytes", n) << "[Failed]";
        _noteFailedWrite(sPath);
    }
    return n;
}

bool _CDbItem::storeNewVersion(const QString& sPath, const QByteArray& xBytes)
{
    const QString sHint = isFile(sPath) ? getHint(sPath) : QString();
    if (importFileFromMem(sPath, xBytes.constData(), xBytes.size(), true) < 0)
        return false;
    if (!sHint.isEmpty())
        (void)setHint(sPath, sHint);
    return true;
}

qint64 _CDbItem::importFile(const QString& sPath, const QString& sLocalFile, bool bTrashOld)
{
    qint64 n = -1;
    const QFileInfo xInfo(sLocalFile);
    if (!sPath.isEmpty() && xInfo.isFile()) {
        const qint64 tLocal = localModifyTime(sLocalFile);
        _CStgStreamOverQFile xStream(sLocalFile, true);
        if (xStream.stream()) {
            const QString sHint = getHint(sPath);
            n = importFileFromStrm(sPath, xStream.stream(), -1, bTrashOld);
            if (n >= 0)
                if (_CDbEntry h = getFile(sPath, false)) {
                    if (!sHint.isEmpty())
                        (void)setHint(h, sHint);
                    if (auto fnTime = QSF_FN(set_modify_time))
                        fnTime(h.storageHandle(), tLocal);
                }
        }
    }
    if (n >= 0)
        qDebug() << "saveFile:" << sLocalFile << "-->" << sPath << _CNamedVar<qint64>("nBytes", n) << "[OK]";
    else
        qCritical() << "saveFile:" << sLocalFile << "-->" << sPath << _CNamedVar<qint64>("nBytes", n)
                    << "[Failed]";
    return n;
}

// ---- exports ----

qint64 _CDbItem::exportFileToStrm(const QString& sPath, qsf5_stream* pStream) const
{
    auto fn = QSF_FN(export_file_to_stream);
    const QByteArray x = encodeQsfPath(sPath);
    return fn ? fn(m_hStg, x.constData(), pStream) : -1;
}

qint64 _CDbItem::exportFileToMem(const QString& sPath, void* pBuf, qint64 nSize) const
{
    auto fn = QSF_FN(export_file_to_memory);
    const QByteArray x = encodeQsfPath(sPath);
    const qint64 n = fn ? fn(m_hStg, x.constData(), pBuf, nSize) : -1;
    if (n >= 0) {
        qDebug() << "loadBytes:" << sPath << _CNamedVar<qint64>("nBytes", n) << "[OK]";
    } else {
        qCritical() << "loadBytes:" << sPath << _CNamedVar<qint64>("nBytes", n) << "[Failed]";
        if (fn && pBuf && nSize > 0)
            _noteFailedRead(sPath);
    }
    return n;
}

void _CDbItem::_noteFailedRead(const QString& sPath) const
{
    // Nothing to read is no damage: a missing or empty file, or a folder.
    qsf5_entry* h = getFile(sPath, false).storageHandle();
    auto fnSize = QSF_FN(get_file_size);
    if (!h || !fnSize || fnSize(h) <= 0)
        return;
    // Another program's bytes are no damage of this database.
    if (m_xAfterOpen.noteChangedFileIfSo())
        return;
    if (!isDamagedEntry(sPath)) {
        m_vDamagedEntries << sPath;
        qCritical() << "Damaged entry:" << sPath << "(its stored data cannot be read)";
    }
    if (m_fnDamagedEntry && !m_xAfterOpen.isReadingQuietly())
        m_fnDamagedEntry(sPath);
}

bool _CDbItem::isDamagedEntry(const QString& sPath) const
{
    // Names compare without regard to case, as the container compares them.
    return m_vDamagedEntries.contains(sPath, Qt::CaseInsensitive);
}

bool _CDbItem::takeDamagedEntryNotice()
{
    if (m_vDamagedEntries.isEmpty() || m_bDamagedEntryTold)
        return false;
    m_bDamagedEntryTold = true;
    return true;
}

qint64 _CDbItem::exportFile(const QString& sPath, const QString& sLocalFile) const
{
    qint64 n = -1;
    const qint64 tModify = getModifyTime(sPath);
    _CLocalTarget xTarget(sLocalFile);
    if (!xTarget.temp().isEmpty() && getFile(sPath, false)) {
        {
            _CStgStreamOverQFile xStream(xTarget.temp(), false);
            n = xStream.stream() ? exportFileToStrm(sPath, xStream.stream()) : -1;
            // The copy took every byte it was given: the stored data itself failed.
            if (n < 0 && xStream.stream() && xStream.file().error() == QFileDevice::NoError)
                _noteFailedRead(sPath);
            if (n >= 0 && !xStream.sync())
                n = -1;
        }
        if (n >= 0) {
            const QByteArray xFn = sLocalFile.toUtf8();
            if (!xTarget.commit())
                n = -1;
            else {
                struct utimbuf t;
                t.actime = time_t(tModify);
                t.modtime = time_t(tModify);
                ::utime(xFn.constData(), &t);
            }
        }
    }
    if (n >= 0)
        qDebug() << "loadFile:" << sPath << "-->" << sLocalFile << _CNamedVar<qint64>("nBytes", n) << "[OK]";
    else
        qCritical() << "loadFile:" << sPath << "-->" << sLocalFile << _CNamedVar<qint64>("nBytes", n)
                    << "[Failed]";
    return n;
}

qint64 _CDbItem::catchFile(const QString& sPath, const QString& sLocalFile, bool) const
{
    if (sPath.isEmpty() || sLocalFile.isEmpty())
        return -1;
    return exportFile(sPath, sLocalFile);
}

qint64 _CDbItem::catchFileToMem(const QString& sPath, QByteArray& xData, bool) const
{
    if (sPath.isEmpty())
        return -1;
    const qint64 nSize = getFileSize(sPath);
    if (nSize <= 0)
        return -1;
    xData.resize(int(nSize));
    return exportFileToMem(sPath, xData.data(), nSize);
}

qint64 _CDbItem::dumpStorage(const QString& sLocalFile) const
{
    // A backup over the database's own file would destroy it while it is being read.
    const QFileInfo xTarget(sLocalFile);
    if (sLocalFile.isEmpty() || !m_hStg ||
        (xTarget.exists() && xTarget.canonicalFilePath() == QFileInfo(m_sDbFilePath).canonicalFilePath())) {
        qCritical() << "dumpStorage:" << sLocalFile << "[Failed]"
                    << "target refused";
        return -1;
    }
    _CLocalTarget xOut(sLocalFile);
    if (xOut.temp().isEmpty())
        return -1;
    qint64 n = -1;
    {
        _CStgStreamOverQFile xStream(xOut.temp(), false);
        auto fn = QSF_FN(dump_storage);
        n = (xStream.stream() && fn) ? fn(m_hStg, xStream.stream()) : -1;
        if (n >= 0 && !xStream.sync())
            n = -1;
    }
    // A copy is open to whom the database is, never to more: the program or backup tool
    // that reads the database reads its copies too. The open file tells its mode even when
    // its path names another file now.
    struct stat xStat = {};
    const bool bMode = (m_pFileStream && m_pFileStream->file().handle() >= 0 &&
                        ::fstat(m_pFileStream->file().handle(), &xStat) == 0) ||
                       ::stat(QFile::encodeName(m_sDbFilePath).constData(), &xStat) == 0;
    if (n >= 0 && bMode && !xOut.setMode(xStat.st_mode))
        qWarning() << "dumpStorage:" << sLocalFile << "the copy keeps the owner's permissions alone";
    if (n >= 0 && !xOut.commit())
        n = -1;
    return n;
}

// ---- copies between two databases ----

void _CDbItem::copyQsfEntryAttr(_CDbItem& xSrc, _CDbItem& xDst, const QString& sSrcPath,
                                const QString& sDstPath)
{
    _CDbEntry hSrc = xSrc.getEntry(sSrcPath);
    _CDbEntry hDst = xDst.getEntry(sDstPath);
    if (!hSrc || !hDst)
        return;
    (void)xDst.setHint(sDstPath, xSrc.getHint(hSrc));
    auto fnGetAttr = QSF_FN(get_attr);
    auto fnSetAttr = QSF_FN(set_attr);
    if (fnSetAttr)
        fnSetAttr(hDst.storageHandle(), fnGetAttr ? quint64(fnGetAttr(hSrc.storageHandle())) : 0);
    auto fnGetAppAttr = QSF_FN(get_appattr);
    auto fnSetAppAttr = QSF_FN(set_appattr);
    if (fnSetAppAttr)
        fnSetAppAttr(hDst.storageHandle(), fnGetAppAttr ? quint64(fnGetAppAttr(hSrc.storageHandle())) : 0);
    std::vector<qint64> v;
    if (xSrc.getAppData(hSrc, v) > 0)
        if (auto fnSet = QSF_FN(set_appdata)) {
            std::vector<long long> x(v.begin(), v.end());
            fnSet(hDst.storageHandle(), x.data(), (long long)x.size());
        }
    auto fnGetTime = QSF_FN(get_modify_time);
    auto fnSetTime = QSF_FN(set_modify_time);
    if (fnSetTime)
        fnSetTime(hDst.storageHandle(), fnGetTime ? fnGetTime(hSrc.storageHandle()) : 0);
}

void _CDbItem::copyQsfFile(_CDbItem& xSrc, _CDbItem& xDst, const QString& sSrcFile, const QString& sDstFile)
{
    const _CTemporaryFile xTmp(g_xOpt.getPathToTempFiles());
    const QString sTemp = xTmp._getTempFile(QString(), _CLocalFile::extOf(sSrcFile));
    const _CDeferFileDeletion xDelete(sTemp); // whatever the outcome
    if (sSrcFile.isEmpty() || sTemp.isEmpty())
        return;
    if (xSrc.exportFile(sSrcFile, sTemp) >= 0 && xDst.importFile(sDstFile, sTemp, false) >= 0)
        copyQsfEntryAttr(xSrc, xDst, sSrcFile, sDstFile);
}

void _CDbItem::copyQsfFiles(_CDbItem& xSrc, _CDbItem& xDst, const QString& sSrcFolder,
                            const QString& sDstFolder, bool bInclTrashed, _CProgressIndicator& xProgress)
{
    std::vector<_CQsfEntryEx> v;
    xSrc.listFiles(sSrcFolder, v, bInclTrashed);
    for (const _CQsfEntryEx& x : v) {
        const QString sText =
            isDefNoteFn(x.sName, true) ? xSrc.getHint(sSrcFolder, QStringLiteral("....")) : x.sName;
        if (!dbStepIt(&xProgress, sText))
            throw _CUserAbort();
        copyQsfFile(xSrc, xDst, _CLocalFile::concatenate(sSrcFolder, x.sName),
                    _CLocalFile::concatenate(sDstFolder, x.sName));
    }
}

void _CDbItem::copyQsfBranch(_CDbItem& xSrc, _CDbItem& xDst, const QString& sSrcItem,
                             const QString& sDstParent, bool bInclTrashed, _CProgressIndicator& xProgress)
{
    if (!dbStepIt(&xProgress, xSrc.getHint(sSrcItem, QStringLiteral("...."))))
        throw _CUserAbort();
    // An item that cannot be made ends the copy: skipping it would report a copy that
    // left items behind as complete.
    const QString sName = xDst.getUniqueChildName(sDstParent);
    if (sName.isEmpty())
        throw std::runtime_error(
            (fullFolderText() + QLatin1Char(' ') + sDstParent + QStringLiteral(" <-- ") + sSrcItem)
                .toStdString());
    const QString sDstItem = _CLocalFile::concatenate(sDstParent, sName) + QLatin1Char('/');
    if (!xDst.getFolder(sDstItem, true))
        throw std::runtime_error(
            QStringLiteral("Failed to create the item: %1 <-- %2").arg(sDstItem, sSrcItem).toStdString());
    copyQsfEntryAttr(xSrc, xDst, sSrcItem, sDstItem);
    copyQsfFiles(xSrc, xDst, sSrcItem, sDstItem, bInclTrashed, xProgress);
    copyQsfChildren(xSrc, xDst, sSrcItem, sDstItem, bInclTrashed, xProgress);
    // The files' imports touched the folder: its time is the source's again.
    qsf5_entry* hSrc = xSrc.getEntry(sSrcItem).storageHandle();
    qsf5_entry* hDst = xDst.getEntry(sDstItem).storageHandle();
    auto fnGetTime = QSF_FN(get_modify_time);
    auto fnSetTime = QSF_FN(set_modify_time);
    if (hSrc && hDst && fnGetTime && fnSetTime)
        fnSetTime(hDst, fnGetTime(hSrc));
}

void _CDbItem::copyQsfChildren(_CDbItem& xSrc, _CDbItem& xDst, const QString& sSrcItem,
                               const QString& sDstItem, bool bInclTrashed, _CProgressIndicator& xProgress)
{
    std::vector<_CQsfEntryEx> v;
    xSrc.listFolders(sSrcItem, v, bInclTrashed);
    for (const _CQsfEntryEx& x : v)
        copyQsfBranch(xSrc, xDst, _CLocalFile::concatenate(sSrcItem, x.sName) + QLatin1Char('/'), sDstItem,
                      bInclTrashed, xProgress);
}
