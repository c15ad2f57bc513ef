// The script file object.
#include "plugins/LocalFileScriptable.h"

#include "core/DigestAlgorithms.h"
#include "core/LocalFile.h"
#include "core/TextFile.h"
#include "core/Url.h"
#include "plugins/ByteArrayScriptable.h"
#include "plugins/PlatformScriptable.h"
#include "plugins/PluginContext.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <cmath>
#include <utime.h>

namespace {

// Lets scripts inspect, read, write, move and delete one local file. The methods share the
// inherited m_sPath, which the constructors, initWithPath, append and changeExtension set; the
// others derive names from it or build a fresh QFileInfo or QFile on it, so results follow the
// disk at the moment of the call. Reading, copying, renaming and immediate deletion ask exists()
// first, while the savers need just a non-empty path. Text goes through _CTextFile, digests
// through _CDigestAlgorithms, and bytes reach scripts as CByteArray objects.
constexpr qint64 kCodecProbeBytes = 1048576;

struct _CPermissionWord
{
    const char* pszWord;
    QFileDevice::Permission nFlag;
};

// The words must stay in lower case: permission() lowers the script's word before comparing, so a
// capital letter here would never match.
const _CPermissionWord s_vPermissionWords[] = {
    {"readowner", QFileDevice::ReadOwner},   {"writeowner", QFileDevice::WriteOwner},
    {"exeowner", QFileDevice::ExeOwner},     {"readuser", QFileDevice::ReadUser},
    {"writeuser", QFileDevice::WriteUser},   {"exeuser", QFileDevice::ExeUser},
    {"readgroup", QFileDevice::ReadGroup},   {"writegroup", QFileDevice::WriteGroup},
    {"exegroup", QFileDevice::ExeGroup},     {"readother", QFileDevice::ReadOther},
    {"writeother", QFileDevice::WriteOther}, {"exeother", QFileDevice::ExeOther},
};

// Opening with WriteOnly and Truncate creates a missing file and empties an existing one, so the
// old content is gone as soon as the open succeeds. Both truncate() and createFile() rest on this.
bool openTruncated(const QString& sPath)
{
    QFile xFile(sPath);
    if (!xFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    xFile.close();
    return true;
}

} // namespace

_CLocalFileScriptable::_CLocalFileScriptable() : _CLocalPathScriptable("CLocalFile") {}

_CLocalFileScriptable::_CLocalFileScriptable(const QJSValue& xDir) : _CLocalFileScriptable(xDir, QString()) {}

_CLocalFileScriptable::_CLocalFileScriptable(const QJSValue& xDir, const QString& sLeaf)
    : _CLocalPathScriptable("CLocalFile")
{
    // Must run in this class's constructor body, not in the base constructor: initWithPath can
    // call folderOfFileObject, which is pure virtual in the base class.
    initWithPath(xDir, sLeaf);
}

QJSValue _CLocalFileScriptable::_makeJSValue(const QByteArray& xBytes) const
{
    // The engine is found through this object, so an object that no engine owns yields undefined
    // instead of a byte array.
    QJSEngine* pEngine = qjsEngine(this);
    return pEngine ? _CByteArrayScriptable::_makeJSValue(*pEngine, xBytes) : QJSValue();
}

// Changes the stored path and leaves the file on disk under its old name. The result passes
// through _initWithPath with an empty leaf, which keeps m_sPath in normal form.
void _CLocalFileScriptable::changeExtension(const QString& sExt)
{
    _initWithPath(_CLocalFile::changeExtension(m_sPath, sExt), QString());
}

void _CLocalFileScriptable::changeSuffix(const QString& sExt)
{
    changeExtension(sExt);
}

QString _CLocalFileScriptable::toStr(const QString& sSlashType) const
{
    QString s = m_sPath;
    // Trimming and lowering let " DOS " count as "dos". With that style "/a/b" becomes "\a\b" in
    // the returned copy, while m_sPath keeps its "/" separators.
    const QString sStyle = sSlashType.trimmed().toLower();
    if (s.isEmpty() || sStyle.isEmpty())
        return s;
    if (sStyle == QLatin1String("dos") || sStyle == QLatin1String("windows") || sStyle == QLatin1String("\\"))
        s.replace(QLatin1Char('/'), QLatin1Char('\\'));
    else if (sStyle == QLatin1String("auto") || sStyle == QLatin1String("os") ||
             sStyle == QLatin1String("system") || sStyle == QLatin1String("unix") ||
             sStyle == QLatin1String("/"))
        s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s;
}

QString _CLocalFileScriptable::getDirectory(bool bTrailingSlash) const
{
    return _CLocalFile::dirOf(m_sPath, bTrailingSlash);
}

QString _CLocalFileScriptable::getFileName() const
{
    return getLeafName();
}

// Cuts the leaf at its first dot: "archive.tar.gz" gives "archive", where getCompleteBaseName()
// cuts at the last dot and gives "archive.tar".
QString _CLocalFileScriptable::getBaseName() const
{
    return QFileInfo(getLeafName()).baseName();
}

QString _CLocalFileScriptable::getTitle() const
{
    return getBaseName();
}

QString _CLocalFileScriptable::getCompleteBaseName() const
{
    return QFileInfo(getLeafName()).completeBaseName();
}

QString _CLocalFileScriptable::getSuffix(bool bDot) const
{
    return _CLocalFile::extOf(m_sPath, bDot);
}

QString _CLocalFileScriptable::getExtension(bool bDot) const
{
    return getSuffix(bDot);
}

// Takes all after the first dot of the leaf: "archive.tar.gz" gives "tar.gz", or ".tar.gz" with
// bDot. A leaf without a suffix gives "" even with bDot, never a lone dot.
QString _CLocalFileScriptable::getCompleteSuffix(bool bDot) const
{
    const QString s = QFileInfo(getLeafName()).completeSuffix();
    return (bDot && !s.isEmpty()) ? QLatin1Char('.') + s : s;
}

QString _CLocalFileScriptable::getSymLinkTarget(bool bOnlyLocalFiles) const
{
    const QFileInfo xInfo(m_sPath);
    if (m_sPath.isEmpty() || !xInfo.isSymLink())
        return QString();
    const QString s = xInfo.symLinkTarget();
    return (bOnlyLocalFiles && s.startsWith(QLatin1String("file://"))) ? _CUrl::toLocalFile(s, true) : s;
}

// True for a file only, so a folder at the path counts as missing. The methods that test this
// first, such as remove(), copyTo() and loadText(), therefore refuse folders too.
bool _CLocalFileScriptable::exists() const
{
    return !m_sPath.isEmpty() && QFileInfo(m_sPath).isFile();
}

bool _CLocalFileScriptable::isFile() const
{
    return QFileInfo(m_sPath).isFile();
}

bool _CLocalFileScriptable::isDirectory() const
{
    return !m_sPath.isEmpty() && QFileInfo(m_sPath).isDir();
}

bool _CLocalFileScriptable::isDir() const
{
    return isDirectory();
}

bool _CLocalFileScriptable::isExecutable() const
{
    return QFileInfo(m_sPath).isExecutable();
}

bool _CLocalFileScriptable::isExe() const
{
    return isExecutable();
}

bool _CLocalFileScriptable::isHidden() const
{
    return QFileInfo(m_sPath).isHidden();
}

bool _CLocalFileScriptable::isReadable() const
{
    return QFileInfo(m_sPath).isReadable();
}

bool _CLocalFileScriptable::isWritable() const
{
    return QFileInfo(m_sPath).isWritable();
}

bool _CLocalFileScriptable::isRelative() const
{
    return QFileInfo(m_sPath).isRelative();
}

bool _CLocalFileScriptable::isAbsolute() const
{
    return !isRelative();
}

bool _CLocalFileScriptable::isRoot() const
{
    return QFileInfo(m_sPath).isRoot();
}

bool _CLocalFileScriptable::isSymLink() const
{
    return QFileInfo(m_sPath).isSymLink();
}

bool _CLocalFileScriptable::isBundle() const
{
    return QFileInfo(m_sPath).isBundle();
}

bool _CLocalFileScriptable::permission(const QString& sPermissions) const
{
    QFileDevice::Permissions xFlags;
    if (!sPermissions.isEmpty()) {
        // The flags of all matching words are joined, and the file must hold the whole set.
        // "ReadOwner, WriteOwner" tests both owner flags at once; the empty pieces that keywordsOf
        // can return match no table entry and add nothing.
        for (const QString& sWord : keywordsOf(sPermissions)) {
            const QString w = sWord.toLower();
            for (const _CPermissionWord& x : s_vPermissionWords)
                if (w == QLatin1String(x.pszWord))
                    xFlags |= x.nFlag;
        }
    }
    return QFileInfo(m_sPath).permission(xFlags);
}

// The size is returned as a double, the number type of scripts, which holds whole numbers exactly
// up to 2^53.
double _CLocalFileScriptable::getFileSize() const
{
    return m_sPath.isEmpty() ? 0 : static_cast<double>(QFileInfo(m_sPath).size());
}

// The date is also invalid where the file system gives no birth time, so callers must test it even
// for an existing file.
QDateTime _CLocalFileScriptable::getCreateTime() const
{
    return m_sPath.isEmpty() ? QDateTime() : QFileInfo(m_sPath).birthTime();
}

QDateTime _CLocalFileScriptable::getModifyTime() const
{
    return m_sPath.isEmpty() ? QDateTime() : QFileInfo(m_sPath).lastModified();
}

bool _CLocalFileScriptable::setModifyTime(const QDateTime& t) const
{
    if (!t.isValid() || !exists())
        return false;
    // Compares before t is cut to whole seconds. A time already in place is reported as false, the
    // same result as a failed change.
    if (t == QFileInfo(m_sPath).lastModified())
        return false;
    struct utimbuf xTimes;
    // The fraction of a second is dropped here: 12:00:00.700 is stored as 12:00:00.
    xTimes.actime = static_cast<time_t>(t.toSecsSinceEpoch());
    xTimes.modtime = xTimes.actime;
    return ::utime(QFile::encodeName(m_sPath).constData(), &xTimes) == 0;
}

// Needs no existing file: openTruncated creates a missing one with no content.
bool _CLocalFileScriptable::truncate() const
{
    return !m_sPath.isEmpty() && openTruncated(m_sPath);
}

bool _CLocalFileScriptable::createFile() const
{
    if (m_sPath.isEmpty() || !openTruncated(m_sPath))
        return false;
    // Looks at the disk again after the open, so true means that a regular file of size 0 is
    // there. An existing file loses its content on the way.
    const QFileInfo xInfo(m_sPath);
    return xInfo.isFile() && xInfo.size() == 0;
}

// Sorts the word into one of three moments by anchored patterns, so only a whole word counts.
// deleteAtPluginExit() and deleteAtAppExit() come through here with fixed words, which must stay
// in the matching pattern or they would fall to the final false.
bool _CLocalFileScriptable::remove(const QString& sWhen) const
{
    static const QRegularExpression s_reNow(QStringLiteral("^(now|rightNow|immediately)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression s_rePlugin(
        QStringLiteral("^(done|whenDone|afterDone|finished|whenFinished|onFinished|pluginExit|atPluginExit|"
                       "onPluginExit)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression s_reApp(
        QStringLiteral("^(exit|atExit|atAppExit|onAppExit|quit|onQuit|onAppQuit)$"),
        QRegularExpression::CaseInsensitiveOption);
    if (m_sPath.isEmpty())
        return false;
    const QString w = sWhen.trimmed().toLower();
    // Only immediate deletion demands that the file exists now; the two later moments accept a
    // path whose file is still to be written.
    if (w.isEmpty() || s_reNow.match(w).hasMatch())
        return exists() && QFile::remove(m_sPath);
    if (s_rePlugin.match(w).hasMatch()) {
        // The plug-in context is looked up through the engine that owns this object, and the path
        // is handed over as text.
        if (_CPluginContext* p = _CPluginContext::context(qjsEngine(this)))
            p->scheduleTmpFileToDeleteWhenDone(m_sPath);
        return true;
    }
    if (s_reApp.match(w).hasMatch())
        return _CPlatformScriptable::deleteFileLater(m_sPath);
    return false;
}

bool _CLocalFileScriptable::deleteAtAppExit() const
{
    return remove(QStringLiteral("atAppExit"));
}

bool _CLocalFileScriptable::deleteAtPluginExit() const
{
    return remove(QStringLiteral("atPluginExit"));
}

// QFile::rename does not replace an existing file, so a taken target name gives false.
bool _CLocalFileScriptable::rename(const QString& sNewFn) const
{
    return exists() && !sNewFn.isEmpty() && QFile::rename(m_sPath, sNewFn);
}

bool _CLocalFileScriptable::copyTo(const QString& sDstDir, const QString& sNewName) const
{
    if (!exists())
        return false;
    // With both arguments empty the target would be the file itself, which the equivalence test
    // below turns into false. For "/a/x.txt" with only the new name "y.txt", the target is
    // "/a/y.txt".
    const QString sDir = sDstDir.isEmpty() ? _CLocalFile::dirOf(m_sPath) : sDstDir;
    const QString sName = sNewName.isEmpty() ? getLeafName() : sNewName;
    const QString sTarget = _CLocalFile::concatenate(sDir, sName, QStringLiteral("/"));
    if (_CLocalFile::isEquivalent(sTarget, m_sPath))
        return false;
    return QFile::copy(m_sPath, sTarget);
}

bool _CLocalFileScriptable::exec(const QJSValue&) const
{
    if (!exists())
        return false;
    const QUrl xUrl = QUrl::fromLocalFile(m_sPath);
    return xUrl.isValid() && QDesktopServices::openUrl(xUrl);
}

bool _CLocalFileScriptable::launch() const
{
    return exec();
}

// Guesses the codec from the content. A missing, unreadable or empty file gives "", since there
// are no bytes to judge.
QString _CLocalFileScriptable::codecName() const
{
    if (!exists())
        return QString();
    QFile xFile(m_sPath);
    if (!xFile.open(QIODevice::ReadOnly) || xFile.size() == 0)
        return QString();
    // The probe is capped at kCodecProbeBytes to bound the memory used on large files, so bytes
    // past that point have no influence on the answer.
    const QByteArray xBytes = xFile.read(qMin(xFile.size(), kCodecProbeBytes));
    // The extension only tells the detector whether to treat the bytes as HTML; it is lowered so
    // that ".HTM" counts too.
    const QString sExt = _CLocalFile::extOf(m_sPath).toLower();
    return _CTextFile::codecName(xBytes, sExt == QLatin1String("html") || sExt == QLatin1String("htm"));
}

QString _CLocalFileScriptable::loadText(const QString& sCodec) const
{
    return exists() ? _CTextFile::load(m_sPath, sCodec.trimmed()) : QString();
}

double _CLocalFileScriptable::saveText(const QString& sTxt, const QString& sCodec) const
{
    return m_sPath.isEmpty() ? -1 : static_cast<double>(_CTextFile::save(m_sPath, sTxt, sCodec.trimmed()));
}

double _CLocalFileScriptable::saveAnsi(const QString& sTxt) const
{
    return m_sPath.isEmpty() ? -1 : static_cast<double>(_CTextFile::saveAnsi(m_sPath, sTxt));
}

double _CLocalFileScriptable::saveUtf8(const QString& sTxt, bool bBOM) const
{
    return m_sPath.isEmpty() ? -1 : static_cast<double>(_CTextFile::saveUtf8(m_sPath, sTxt, bBOM));
}

QJSValue _CLocalFileScriptable::readBytes(double iPos, double nLen) const
{
    // NaN must be caught before the conversions to integers below. An infinite nLen is let
    // through: plus infinity is capped later, and minus infinity means to the end like any
    // negative length.
    if (!std::isfinite(iPos) || iPos < 0 || std::isnan(nLen) || nLen == 0 || !exists())
        return QJSValue();
    const qint64 nPos = static_cast<qint64>(iPos);
    QFile xFile(m_sPath);
    if (nPos >= xFile.size() || !xFile.open(QIODevice::ReadOnly) || !xFile.seek(nPos))
        return QJSValue();
    const qint64 nAvail = xFile.size() - nPos;
    // The cap of 9.0e18 lies below the qint64 maximum of about 9.22e18, so the cast cannot
    // overflow. In a 10-byte file with iPos 4, nAvail is 6: nLen -1 or 100 reads 6 bytes, nLen 2
    // reads 2.
    const qint64 nWant = nLen < 0 ? nAvail : qMin(nAvail, static_cast<qint64>(qMin(nLen, 9.0e18)));
    const QByteArray xBytes = xFile.read(nWant);
    return xBytes.isEmpty() ? QJSValue() : _makeJSValue(xBytes);
}

QJSValue _CLocalFileScriptable::loadBytes(double iPos, double nLen) const
{
    return readBytes(iPos, nLen);
}

// A value that is not a CByteArray is refused before the target is touched. An empty array is
// valid input and leaves an empty file, with 0 as the result.
double _CLocalFileScriptable::writeBytes(const QJSValue& xBA) const
{
    const _CByteArrayScriptable* pBytes = _CByteArrayScriptable::fromJSValue(xBA);
    if (!pBytes || m_sPath.isEmpty())
        return -1;
    QSaveFile xFile(m_sPath);
    if (!xFile.open(QIODevice::WriteOnly))
        return -1;
    const QByteArray& x = pBytes->bytes();
    // commit() is what replaces the target. On a short write the method returns without it, and
    // QSaveFile then discards its temporary file, so the old content survives.
    if (xFile.write(x) != x.size() || !xFile.commit())
        return -1;
    return x.size();
}

double _CLocalFileScriptable::saveBytes(const QJSValue& xBA) const
{
    return writeBytes(xBA);
}

QJSValue _CLocalFileScriptable::digest(const QString& sAlg, bool bBinary) const
{
    QFile xFile(m_sPath);
    if (!exists() || !xFile.open(QIODevice::ReadOnly))
        return QJSValue();
    // The two forms fail differently: the text form passes on the string it gets from _digest,
    // while the binary form turns a false result into undefined.
    if (!bBinary)
        return QJSValue(_CDigestAlgorithms::_digest(xFile, sAlg));
    QByteArray xDigest;
    if (!_CDigestAlgorithms::_digest(xFile, sAlg, xDigest))
        return QJSValue();
    return _makeJSValue(xDigest);
}

QJSValue _CLocalFileScriptable::hash(const QString& sAlg, bool bBinary) const
{
    return digest(sAlg, bBinary);
}
