// The script zip archive object over the run-time loaded minizip.
#include "plugins/ZipScriptable.h"

#include "core/DeferFileDeletion.h"
#include "core/LocalFile.h"
#include "core/NamedVar.h"
#include "core/QLibraryEx.h"
#include "core/TextFile.h"
#include "plugins/ByteArrayScriptable.h"
#include "plugins/LocalFileScriptable.h"
#include "plugins/PluginContext.h"

#include <minizip/unzip.h> // the structures only; every function is resolved by name
#include <minizip/zip.h>

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>

namespace {

// Lets scripts list, read and write zip archives through minizip functions looked up by name at
// each use. An object holds one handle at a time, and m_bRO tells which half of minizip it belongs
// to: listing, info and extraction need a handle from unzOpen, adding needs one from zipOpen.
// open() also registers the handle with the script run's context, and close() goes through that
// context. Extraction and info first make an entry current with locate() and then work on that
// current entry. Entry names pass through the two _T conversions, which follow the codec set by
// the script.
constexpr int c_nChunk = 1048576;
// Most bytes of an entry name that are asked for; a longer name arrives cut to this length.
constexpr int c_nNameBuf = 2048;

using FnZipOpen = void* (*)(const char*, int);
using FnZipOpenNewFile = int (*)(void*, const char*, const zip_fileinfo*, const void*, uInt, const void*,
                                 uInt, const char*, int, int);
using FnZipWrite = int (*)(void*, const void*, unsigned);
using FnZipCloseFile = int (*)(void*);
using FnZipClose = int (*)(void*, const char*);
using FnUnzOpen = void* (*)(const char*);
using FnUnzHandle = int (*)(void*);
using FnUnzInfo = int (*)(void*, unz_file_info64*, char*, uLong, void*, uLong, char*, uLong);
using FnUnzLocate = int (*)(void*, const char*, int);
using FnUnzRead = int (*)(void*, void*, unsigned);

// Callers test the result for null and then use -1 as the error code, so a function that can't be
// resolved takes the same path as a failing library call.
template <typename Fn> Fn zipFn(const char* pszName)
{
    return g_xZipDll.resolveAs<Fn>(pszName);
}

// A path given as a string (trimmed) or a CLocalFile; empty for anything else.
QString filePathOf(const QJSValue& v)
{
    // An empty result stands both for a blank string and for a value of another type. addEntry
    // takes it as "folder entry", extractEntry as "not a file receiver".
    if (v.isString())
        return v.toString().trimmed();
    if (const auto* p = qobject_cast<const _CLocalFileScriptable*>(v.toQObject()))
        return p->toStr(QString()).trimmed();
    return QString();
}

// Where extracted bytes go: a file or a byte buffer.
class _CSink
{
public:
    // Each constructor sets one pointer and leaves the other null, and write() picks its target by
    // that. The target belongs to the caller and must outlive the sink.
    explicit _CSink(QFile* pFile) : m_pFile(pFile) {}
    explicit _CSink(QByteArray* pBytes) : m_pBytes(pBytes) {}
    qint64 write(const char* p, qint64 n)
    {
        if (m_pFile)
            return m_pFile->write(p, n);
        // The narrowing holds because copyEntry passes at most c_nChunk bytes at a time.
        m_pBytes->append(p, int(n));
        return n;
    }

private:
    QFile* m_pFile = nullptr;
    QByteArray* m_pBytes = nullptr;
};

// Copies the current entry; the total of the chunks written in full.
qint64 copyEntry(void* hUnzip, _CSink& xSink)
{
    // Needs an entry already opened with unzOpenCurrentFile. An entry of 2621440 bytes, for
    // instance, arrives as chunks of at most 1048576 that add up to that total; if writing a chunk
    // fails after 2097152 bytes, 2097152 is returned.
    const auto fnRead = zipFn<FnUnzRead>("unzReadCurrentFile");
    QByteArray xBuf(c_nChunk, Qt::Uninitialized);
    qint64 nTotal = 0;
    for (;;) {
        // Zero means the end of the entry, a negative number an error; both end the loop, and the
        // total so far is returned.
        const int n = fnRead ? fnRead(hUnzip, xBuf.data(), unsigned(xBuf.size())) : -1;
        if (n == 0)
            break;
        if (n < 0) {
            qCritical().noquote() << "Failed to unzReadCurrentFile:" << _CNamedVar<int>("nErr", n);
            break;
        }
        const qint64 nDone = xSink.write(xBuf.constData(), n);
        // A short write, or -1 from QFile, stops the copy. The chunk is left out of the total even
        // if part of it reached the file.
        if (nDone < n) {
            qCritical().noquote() << "Failed to write bytes:" << n << "Done:" << nDone;
            break;
        }
        nTotal += n;
    }
    return nTotal;
}

} // namespace

_CZipScriptable::_CZipScriptable() : m_sCodec(QStringLiteral("auto")) {}

// An archive still open stays registered with the run's context, which closes it.
_CZipScriptable::~_CZipScriptable() = default;

QString _CZipScriptable::codec() const
{
    return m_sCodec;
}

void _CZipScriptable::setCodec(const QString& sCodec)
{
    // Stored trimmed and in lower case, so " UTF-8 " is kept and reported by codec() as "utf-8".
    m_sCodec = sCodec.trimmed().toLower();
}

// Encodes an entry name for the library. Both spellings of UTF-8 are recognised; with any other
// codec, "auto" included, the name goes out in the local 8-bit encoding.
QByteArray _CZipScriptable::_T(const QString& sName) const
{
    const QString s = m_sCodec.toUpper();
    return (s == QLatin1String("UTF8") || s == QLatin1String("UTF-8")) ? sName.toUtf8() : sName.toLocal8Bit();
}

// Decodes a stored entry name with the codec, the counterpart of the encoding overload. A null or
// empty name gives an empty string, which listEntries skips and getEntryInfo treats as a failure.
QString _CZipScriptable::_T(const char* pszName) const
{
    if (!pszName || !*pszName)
        return QString();
    return _CTextFile::load(QByteArray(pszName), m_sCodec);
}

bool _CZipScriptable::create(const QString& sFnZip)
{
    // Deletion comes before opening, so that the new archive doesn't start from an existing file.
    // A blank path skips it and is then turned down by open().
    const QString sPath = sFnZip.trimmed();
    if (!sPath.isEmpty())
        _CDeferFileDeletion(sPath, false).perform();
    return open(sFnZip, false);
}

bool _CZipScriptable::open(const QString& sFnZip, bool bRO)
{
    // One object holds one archive, so the earlier one is closed first. This happens before the
    // path is checked: a call with a blank path still closes it.
    if (m_pHandle)
        close();
    const QString sPath = sFnZip.trimmed();
    if (sPath.isEmpty())
        return false;
    // The archive's path goes out as UTF-8 whatever the codec, which concerns entry names only.
    const QByteArray sPath8 = sPath.toUtf8();
    // Without a context nobody could close the handle at the end of the run, so the library isn't
    // called at all and opening fails.
    _CPluginContext* pContext = _CPluginContext::context(qjsEngine(this));
    void* h = nullptr;
    if (pContext) {
        if (bRO) {
            if (const auto fn = zipFn<FnUnzOpen>("unzOpen"))
                h = fn(sPath8.constData());
        } else if (const auto fn = zipFn<FnZipOpen>("zipOpen")) {
            h = fn(sPath8.constData(), 0);
        }
    }
    if (!h) {
        qCritical().noquote() << "Failed to open zip file:" << sFnZip << _CNamedVar<bool>("bRO", bRO)
                              << "pObj=0x0";
        return false;
    }
    // The members are set only after success. m_bRO must match the function that opened the
    // handle, since zip and unzip handles aren't interchangeable and close() chooses by this flag.
    m_pHandle = h;
    m_bRO = bRO;
    if (bRO)
        pContext->scheduleUnzipFileToCloseWhenDone(h);
    else
        pContext->scheduleZipFileToCloseWhenDone(h);
    return true;
}

bool _CZipScriptable::close()
{
    _CPluginContext* pContext = _CPluginContext::context(qjsEngine(this));
    // Without a context the handle is kept and nothing changes.
    if (!m_pHandle || !pContext)
        return false;
    const bool bOk =
        m_bRO ? pContext->closeUnzipFileImmediately(m_pHandle) : pContext->closeZipFileImmediately(m_pHandle);
    // the close was attempted: the handle is gone whatever the library said
    m_pHandle = nullptr;
    m_bRO = false;
    m_sCodec.clear();
    return bOk;
}

bool _CZipScriptable::isReadonly() const
{
    return m_bRO;
}

bool _CZipScriptable::isOpen() const
{
    return m_pHandle != nullptr;
}

QStringList _CZipScriptable::listEntries() const
{
    QStringList v;
    if (!m_pHandle || !m_bRO) {
        qCritical().noquote() << "Zip file was not open:" << _CNamedVar<bool>("bOpen", m_pHandle != nullptr)
                              << _CNamedVar<bool>("bRO", m_bRO);
        return v;
    }
    // Moves the handle's current entry, which is why the methods that work on one entry call
    // locate() themselves.
    const auto fnFirst = zipFn<FnUnzHandle>("unzGoToFirstFile");
    if (!fnFirst || fnFirst(m_pHandle) != UNZ_OK)
        return v;
    for (;;) {
        const auto fnInfo = zipFn<FnUnzInfo>("unzGetCurrentFileInfo64");
        // One zeroed byte more than the library is told about: minizip adds no terminator when a
        // name fills the buffer, and the extra byte then ends the string.
        QByteArray sName(c_nNameBuf + 1, '\0');
        unz_file_info64 xInfo{};
        if (fnInfo && fnInfo(m_pHandle, &xInfo, sName.data(), c_nNameBuf, nullptr, 0, nullptr, 0) == UNZ_OK) {
            const QString s = _T(sName.constData());
            if (!s.isEmpty())
                v << s;
        }
        const auto fnNext = zipFn<FnUnzHandle>("unzGoToNextFile");
        // The step past the last entry reports an error code too, so this is the normal way out of
        // the loop.
        if (!fnNext || fnNext(m_pHandle) != UNZ_OK)
            break;
    }
    return v;
}

// Returns the number of source bytes written, before compression; 0 for bad arguments, a folder or
// an entry that couldn't be started; -1 for a source that can't be read. The archive must be open
// for writing.
double _CZipScriptable::addEntry(const QJSValue& xFnSrc, const QString& sFnDst)
{
    if (!m_pHandle || m_bRO) {
        qCritical().noquote() << "Zip file not open or opened as readonly;"
                              << _CNamedVar<QString>("fnSrc", xFnSrc.toString())
                              << _CNamedVar<bool>("bOpen", m_pHandle != nullptr)
                              << _CNamedVar<bool>("bRO", m_bRO);
        return 0;
    }
    // Only undefined is refused here. Null or a blank string passes and, together with a name,
    // makes a folder entry: null and "docs" give "docs/".
    if (xFnSrc.isUndefined()) {
        qCritical().noquote() << "Bad paramters into _CZipScriptable::addEntry();"
                              << _CNamedVar<QString>("fnSrc", xFnSrc.toString());
        return 0;
    }
    const QString sSrc = filePathOf(xFnSrc);
    QString sEntry = sFnDst;
    // Emptiness is tested on the encoded name, as that is what the library gets. Without a usable
    // name the entry is called after the last part of the source path.
    if (_T(sEntry).isEmpty() && !sSrc.isEmpty())
        sEntry = _CLocalFile::leafOf(sSrc);
    if (_T(sEntry).isEmpty()) {
        qCritical().noquote() << "Bad paramters into _CZipScriptable::addEntry();"
                              << _CNamedVar<QString>("fnSrc", xFnSrc.toString())
                              << _CNamedVar<QString>("fnDst", sFnDst);
        return 0;
    }

    zip_fileinfo xInfo{};
    QFile xFile(sSrc);
    if (sSrc.isEmpty()) {
        // a folder entry: exactly one trailing separator, no data
        sEntry = _CLocalFile::ensureTrailingSlash(sEntry, QLatin1Char('/'));
    } else {
        // The source is opened first: an unreadable one makes no entry at all.
        if (!xFile.open(QIODevice::ReadOnly)) {
            qCritical().noquote() << "Failed to read the file to add to the zip archive:"
                                  << _CNamedVar<QString>("fnSrc", sSrc)
                                  << _CNamedVar<QString>("sMsg", xFile.errorString());
            return -1;
        }
        const QFileInfo fi(sSrc);
        const QDateTime t = fi.isFile() ? fi.lastModified().toLocalTime() : QDateTime();
        // Without a valid time the fields stay zero.
        if (t.isValid()) {
            xInfo.tmz_date.tm_year = uInt(t.date().year());
            // The year goes in whole, but months count from 0: 5 March 2024 becomes 2024, 2, 5.
            // getEntryInfo adds the 1 back.
            xInfo.tmz_date.tm_mon = uInt(t.date().month() - 1);
            xInfo.tmz_date.tm_mday = uInt(t.date().day());
            xInfo.tmz_date.tm_hour = uInt(t.time().hour());
            xInfo.tmz_date.tm_min = uInt(t.time().minute());
            xInfo.tmz_date.tm_sec = uInt(t.time().second());
        }
    }

    const auto fnOpen = zipFn<FnZipOpenNewFile>("zipOpenNewFileInZip");
    const QByteArray sName = _T(sEntry);
    const int nOpen =
        fnOpen ? fnOpen(m_pHandle, sName.constData(), &xInfo, nullptr, 0, nullptr, 0, nullptr, 8, 9) : -1;
    if (nOpen != ZIP_OK) {
        qCritical().noquote() << "Failed to zipOpenNewFileInZip:" << _CNamedVar<int>("nErr", nOpen);
        return 0;
    }
    qint64 nTotal = 0;
    // Stays closed for a folder entry, which therefore gets no data.
    if (xFile.isOpen()) {
        QByteArray xBuf(c_nChunk, Qt::Uninitialized);
        for (;;) {
            const qint64 n = xFile.read(xBuf.data(), xBuf.size());
            // The end of the file and a read error both stop the copy; the entry is closed below
            // in either case.
            if (n <= 0)
                break;
            const auto fnWrite = zipFn<FnZipWrite>("zipWriteInFileInZip");
            const int nErr = fnWrite ? fnWrite(m_pHandle, xBuf.constData(), unsigned(n)) : -1;
            if (nErr != ZIP_OK) {
                qCritical().noquote() << "Failed to zipWriteInFileInZip:" << _CNamedVar<int>("nErr", nErr);
                break;
            }
            nTotal += n;
        }
    }
    // Reached after a failed write as well, so the entry isn't left open in the archive. A failure
    // here is logged and doesn't change the returned count.
    const auto fnClose = zipFn<FnZipCloseFile>("zipCloseFileInZip");
    const int nClose = fnClose ? fnClose(m_pHandle) : -1;
    if (nClose != ZIP_OK)
        qCritical().noquote() << "Failed to zipCloseFileInZip:" << _CNamedVar<int>("nErr", nClose);
    return double(nTotal);
}

// Makes the named entry the current one of the handle, on which the later unz calls work. The name
// is encoded with the codec first, so a codec other than the one the archive was written with can
// miss names outside ASCII. Callers have checked that the archive is open for reading.
bool _CZipScriptable::locate(const QString& sName) const
{
    const QByteArray s = _T(sName);
    const auto fn = zipFn<FnUnzLocate>("unzLocateFile");
    const int nErr = fn ? fn(m_pHandle, s.constData(), 0) : -1;
    if (nErr != UNZ_OK) {
        qCritical().noquote() << "Failed to unzLocateFile:" << _CNamedVar<int>("nErr", nErr);
        return false;
    }
    return true;
}

// The receiver decides the result: a path or CLocalFile gets the bytes and the call returns their
// count, a byte array object has its content replaced and the count returned, and with undefined a
// new byte array object is returned. Failures before the copy give undefined.
QJSValue _CZipScriptable::extractEntry(const QString& sFnSrc, const QJSValue& xDst0)
{
    if (!m_pHandle || !m_bRO || sFnSrc.isEmpty()) {
        qCritical().noquote() << "Bad paramters into _CZipScriptable::extractEntry();"
                              << _CNamedVar<QString>("fnSrc", sFnSrc)
                              << _CNamedVar<QString>("fnDst", xDst0.toString());
        return QJSValue();
    }
    if (!locate(sFnSrc))
        return QJSValue();
    const auto fnOpen = zipFn<FnUnzHandle>("unzOpenCurrentFile");
    const int nOpen = fnOpen ? fnOpen(m_pHandle) : -1;
    // From here on the entry is open, so the branches below set xResult instead of returning, and
    // control reaches the closing call.
    if (nOpen != UNZ_OK) {
        qCritical().noquote() << "Failed to unzOpenCurrentFile:" << _CNamedVar<int>("nErr", nOpen);
        return QJSValue();
    }

    QJSValue xResult;
    const QString sDst = filePathOf(xDst0);
    if (!sDst.isEmpty()) {
        // Only the file the script named is written; nothing is derived from the entry.
        QFile xFile(sDst);
        // An existing file is emptied before the copy. If it can't be opened, the result stays
        // undefined.
        if (xFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            _CSink xSink(&xFile);
            xResult = double(copyEntry(m_pHandle, xSink));
        }
    } else if (xDst0.isQObject()) {
        if (auto* pBytes = qobject_cast<_CByteArrayScriptable*>(xDst0.toQObject())) {
            QByteArray x;
            _CSink xSink(&x);
            const qint64 n = copyEntry(m_pHandle, xSink);
            pBytes->setBytes(x.left(int(n)));
            xResult = double(n);
        }
    } else if (xDst0.isUndefined()) {
        QByteArray x;
        _CSink xSink(&x);
        const qint64 n = copyEntry(m_pHandle, xSink);
        if (QJSEngine* pEngine = qjsEngine(this))
            xResult = _CByteArrayScriptable::_makeJSValue(*pEngine, x.left(int(n)));
    } else {
        // Reached by a blank string, null or a number, for example.
        qCritical().noquote() << "Bad data receiver:" << xDst0.toString();
    }

    const auto fnClose = zipFn<FnUnzHandle>("unzCloseCurrentFile");
    // minizip reports a checksum mismatch at this point, once the entry was read to its end. It is
    // logged, and xResult keeps its value.
    const int nClose = fnClose ? fnClose(m_pHandle) : -1;
    if (nClose != UNZ_OK)
        qCritical().noquote() << "Failed to unzCloseCurrentFile:" << _CNamedVar<int>("nErr", nClose);
    return xResult;
}

QJSValue _CZipScriptable::getEntryInfo(const QJSValue& xFnSrc) const
{
    QJSEngine* pEngine = qjsEngine(this);
    if (!m_pHandle || !m_bRO || xFnSrc.isUndefined() || !pEngine)
        return QJSValue();
    // An object counts as a name only if it is a CLocalFile, whose path is looked up; other values
    // are turned into text and trimmed.
    const QString sName = xFnSrc.isQObject() ? filePathOf(xFnSrc) : xFnSrc.toString().trimmed();
    if (!locate(sName))
        return QJSValue();
    const auto fnInfo = zipFn<FnUnzInfo>("unzGetCurrentFileInfo64");
    QByteArray sBuf(c_nNameBuf + 1, '\0');
    unz_file_info64 x{};
    const int nErr = fnInfo ? fnInfo(m_pHandle, &x, sBuf.data(), c_nNameBuf, nullptr, 0, nullptr, 0) : -1;
    if (nErr != UNZ_OK) {
        qCritical().noquote() << "Failed to unzGetCurrentFileInfo64:" << _CNamedVar<int>("nErr", nErr);
        return QJSValue();
    }
    const QString sStored = _T(sBuf.constData());
    if (sStored.isEmpty())
        return QJSValue();
    // The date fields are local time, as addEntry writes them.
    const QDateTime t(QDate(int(x.tmu_date.tm_year), int(x.tmu_date.tm_mon) + 1, int(x.tmu_date.tm_mday)),
                      QTime(int(x.tmu_date.tm_hour), int(x.tmu_date.tm_min), int(x.tmu_date.tm_sec)),
                      Qt::LocalTime);
    // Sizes and other numbers go out as double, the number type of scripts, which is exact up to
    // 2^53.
    QJSValue v = pEngine->newObject();
    v.setProperty(QStringLiteral("sFileName"), sStored);
    v.setProperty(QStringLiteral("nVersion"), double(x.version));
    v.setProperty(QStringLiteral("nVersionNeeded"), double(x.version_needed));
    v.setProperty(QStringLiteral("nFlag"), double(x.flag));
    v.setProperty(QStringLiteral("iCompressionMethod"), double(x.compression_method));
    v.setProperty(QStringLiteral("nDosDate"), double(x.dosDate));
    v.setProperty(QStringLiteral("tLastModified"), pEngine->toScriptValue(t));
    v.setProperty(QStringLiteral("nCrc"), double(x.crc));
    v.setProperty(QStringLiteral("nCompressedSize"), double(x.compressed_size));
    v.setProperty(QStringLiteral("nUncompressedSize"), double(x.uncompressed_size));
    v.setProperty(QStringLiteral("nSizeFileName"), double(x.size_filename));
    v.setProperty(QStringLiteral("nSizeFileExtra"), double(x.size_file_extra));
    v.setProperty(QStringLiteral("nSizeFileComment"), double(x.size_file_comment));
    v.setProperty(QStringLiteral("nDiskNumStart"), double(x.disk_num_start));
    v.setProperty(QStringLiteral("nInternalFileAttr"), double(x.internal_fa));
    v.setProperty(QStringLiteral("nExternalFileAttr"), double(x.external_fa));
    return v;
}

// Works on the handle passed in and touches no member, so the caller must drop its own copy
// afterwards. zipClose writes the archive's central directory, without which the file can't be
// read as a zip.
bool _CZipScriptable::_closeZip(void* hZip)
{
    if (!hZip)
        return false;
    const auto fn = zipFn<FnZipClose>("zipClose");
    const int nErr = fn ? fn(hZip, nullptr) : -1;
    if (nErr != ZIP_OK)
        qCritical().noquote() << "Failed to zipClose:" << _CNamedVar<int>("nErr", nErr);
    return nErr == ZIP_OK;
}

// The counterpart for handles from unzOpen; a handle from zipOpen must go to _closeZip instead.
bool _CZipScriptable::_closeUnzip(void* hUnzip)
{
    if (!hUnzip)
        return false;
    const auto fn = zipFn<FnUnzHandle>("unzClose");
    const int nErr = fn ? fn(hUnzip) : -1;
    if (nErr != UNZ_OK)
        qCritical().noquote() << "Failed to unzClose:" << _CNamedVar<int>("nErr", nErr);
    return nErr == UNZ_OK;
}
