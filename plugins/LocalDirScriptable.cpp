// The script folder object.
#include "plugins/LocalDirScriptable.h"

#include "core/LocalFile.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// The words must be in lower case, because flagsOf lowers the script's text before comparing.
struct _CFlagWord
{
    const char* pszWord;
    int nFlag;
};

const _CFlagWord s_vFilterWords[] = {
    {"dirs", QDir::Dirs},
    {"files", QDir::Files},
    {"drives", QDir::Drives},
    {"allentries", QDir::AllEntries},
    {"nosymlinks", QDir::NoSymLinks},
    {"readable", QDir::Readable},
    {"writable", QDir::Writable},
    {"executable", QDir::Executable},
    {"modified", QDir::Modified},
    {"hidden", QDir::Hidden},
    {"system", QDir::System},
    {"alldirs", QDir::AllDirs},
    {"casesensitive", QDir::CaseSensitive},
    {"nodot", QDir::NoDot},
    {"nodotdot", QDir::NoDotDot},
    {"nodotanddotdot", QDir::NoDotAndDotDot},
};

// The sort keys are not independent bits: Name is 0, Time 1, Size 2 and Unsorted 3, so "Time Size"
// combines to Unsorted. The others are modifiers that can be added, as in "Size Reversed", 2 | 8 =
// 10.
const _CFlagWord s_vSortWords[] = {
    {"name", QDir::Name},
    {"time", QDir::Time},
    {"size", QDir::Size},
    {"unsorted", QDir::Unsorted},
    {"type", QDir::Type},
    {"dirsfirst", QDir::DirsFirst},
    {"dirslast", QDir::DirsLast},
    {"reversed", QDir::Reversed},
    {"ignorecase", QDir::IgnoreCase},
    {"localeaware", QDir::LocaleAware},
};

// Combines the flags of the known words, in any case, and passes over unknown ones, so a text
// without a known word yields 0. The table's length is deduced, so entries can be added without
// changing a count.
template <size_t N> int flagsOf(const QString& sText, const _CFlagWord (&vWords)[N])
{
    int n = 0;
    for (const QString& sWord : _CLocalPathScriptable::keywordsOf(sText)) {
        const QString w = sWord.toLower();
        for (const _CFlagWord& x : vWords)
            if (w == QLatin1String(x.pszWord))
                n |= x.nFlag;
    }
    return n;
}

} // namespace

_CLocalDirScriptable::_CLocalDirScriptable() : _CLocalPathScriptable("CLocalDir") {}

_CLocalDirScriptable::_CLocalDirScriptable(const QJSValue& xDir) : _CLocalDirScriptable(xDir, QString()) {}

_CLocalDirScriptable::_CLocalDirScriptable(const QJSValue& xDir, const QString& sLeaf)
    : _CLocalPathScriptable("CLocalDir")
{
    // Done in this body because a virtual call made during the base constructor would not reach
    // this class's folderOfFileObject.
    initWithPath(xDir, sLeaf);
}

QString _CLocalDirScriptable::folderOfFileObject(const QString& sFilePath) const
{
    return _CLocalFile::dirOf(sFilePath, false);
}

// Each method that takes an entry name goes through here. An empty result means the name was
// refused, and callers must test for it before touching the disk.
QString _CLocalDirScriptable::entryPath(const QString& sName) const
{
    const QString sLeaf = _CLocalFile::eliminateBeginingSlashes(sName);
    if (sLeaf.isEmpty())
        return QString();
    // Backslashes count as separators for this test only; the returned path keeps them. "a\..\b"
    // splits into "a", ".." and "b" and is refused, while "a..b" is a single part and passes.
    const QStringList vParts =
        QString(sLeaf).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    if (vParts.contains(QStringLiteral("..")))
        return QString();
    // Without a folder path the bare name is relative to the working folder. That is why the
    // methods that change something test m_sPath themselves, while the ones that only read do not.
    return m_sPath.isEmpty() ? sLeaf : _CLocalFile::concatenate(m_sPath, sLeaf, QStringLiteral("/"));
}

QString _CLocalDirScriptable::toStr(const QString& sSlashType) const
{
    QString s = m_sPath;
    if (sSlashType.isEmpty())
        return s;
    const QString sStyle = sSlashType.toUpper();
    if (sStyle == QLatin1String("DOS") || sStyle == QLatin1String("\\"))
        s.replace(QLatin1Char('/'), QLatin1Char('\\'));
    else if (sStyle == QLatin1String("UNIX") || sStyle == QLatin1String("/"))
        s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s;
}

bool _CLocalDirScriptable::exists() const
{
    return QDir(m_sPath).exists();
}

bool _CLocalDirScriptable::launch() const
{
    // The empty path needs its own test, because exists() takes it for the working folder.
    if (m_sPath.isEmpty() || !exists())
        return false;
    const QUrl xUrl = QUrl::fromLocalFile(m_sPath);
    return xUrl.isValid() && QDesktopServices::openUrl(xUrl);
}

bool _CLocalDirScriptable::createFile(const QString& sFileName) const
{
    const QString sEntry = entryPath(sFileName);
    if (m_sPath.isEmpty() || sEntry.isEmpty() || !exists())
        return false;
    QFile xFile(sEntry);
    // Truncate empties a file that already has this name, and the call still returns true. Folders
    // in the name are not created: "sub/a.txt" needs "sub" to be there.
    if (!xFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    xFile.close();
    return true;
}

bool _CLocalDirScriptable::createDirectory(const QString& sDirName) const
{
    const QString sEntry = entryPath(sDirName);
    // Makes one level only, and gives false when the folder already exists.
    return !m_sPath.isEmpty() && !sEntry.isEmpty() && exists() && QDir().mkdir(sEntry);
}

bool _CLocalDirScriptable::create() const
{
    const QString sParent = _CLocalFile::parentOf(m_sPath);
    const QString sLeaf = _CLocalFile::leafOf(m_sPath);
    // A path without a parent or last part gives nothing to create, and ".." would name a folder
    // above instead of a new one.
    if (m_sPath.isEmpty() || sParent.isEmpty() || sLeaf.isEmpty() || sLeaf == QLatin1String(".."))
        return false;
    return QDir(sParent).mkdir(sLeaf);
}

bool _CLocalDirScriptable::mkdir() const
{
    return create();
}

bool _CLocalDirScriptable::remove() const
{
    if (m_sPath.isEmpty() || !exists())
        return false;
    const QString sLeaf = _CLocalFile::leafOf(m_sPath);
    QDir xParent(m_sPath);
    // The folder is removed from its parent: for "/data/old", cdUp moves xParent to "/data" and
    // rmdir is given "old". With "." or ".." as the last part, that name would mean another folder
    // after the move, so both are refused before cdUp runs.
    if (sLeaf.isEmpty() || sLeaf == QLatin1String(".") || sLeaf == QLatin1String("..") || !xParent.cdUp())
        return false;
    return xParent.rmdir(sLeaf);
}

bool _CLocalDirScriptable::removeFile(const QString& sFileName) const
{
    const QString sEntry = entryPath(sFileName);
    // isFile follows links, so a link to a file passes and the link itself is removed, while a
    // folder or a broken link gives false.
    return !m_sPath.isEmpty() && !sEntry.isEmpty() && exists() && QFileInfo(sEntry).isFile() &&
           QFile::remove(sEntry);
}

bool _CLocalDirScriptable::removeDirectory(const QString& sDirName) const
{
    const QString sEntry = entryPath(sDirName);
    return !m_sPath.isEmpty() && !sEntry.isEmpty() && exists() && QDir().rmdir(sEntry);
}

bool _CLocalDirScriptable::rename(const QString& sOldName, const QString& sNewName) const
{
    const QString sOld = entryPath(sOldName);
    const QString sNew = entryPath(sNewName);
    // Both names are resolved below this folder, so a rename can also move an entry into an
    // existing subfolder, as from "a.txt" to "sub/a.txt". It works for files and folders alike.
    return !m_sPath.isEmpty() && !sOld.isEmpty() && !sNew.isEmpty() && exists() && QDir().rename(sOld, sNew);
}

bool _CLocalDirScriptable::isFile(const QString& sName) const
{
    const QString sEntry = entryPath(sName);
    return !sEntry.isEmpty() && QFileInfo(sEntry).isFile();
}

bool _CLocalDirScriptable::isDirectory(const QString& sName) const
{
    // QFileInfo of an empty path is never a folder, so the working folder is put in explicitly, in
    // line with exists().
    if (sName.isEmpty())
        return QFileInfo(m_sPath.isEmpty() ? QDir::currentPath() : m_sPath).isDir();
    const QString sEntry = entryPath(sName);
    return !sEntry.isEmpty() && QFileInfo(sEntry).isDir();
}

double _CLocalDirScriptable::getFileSize(const QString& sFileName) const
{
    if (sFileName.isEmpty())
        return -1;
    const QString sEntry = entryPath(sFileName);
    // Only an empty name gives -1. A refused name and a missing file both give 0, so 0 does not
    // show that the file exists. The double carries sizes beyond the range of int, exactly up to
    // 2^53.
    return sEntry.isEmpty() ? 0 : static_cast<double>(QFileInfo(sEntry).size());
}

QDateTime _CLocalDirScriptable::getCreateTime(const QString& sFileName) const
{
    const QString sEntry = entryPath(sFileName);
    // The time is invalid for a refused name, and also where the file system records no creation
    // time.
    return sEntry.isEmpty() ? QDateTime() : QFileInfo(sEntry).birthTime();
}

QDateTime _CLocalDirScriptable::getModifyTime(const QString& sFileName) const
{
    const QString sEntry = entryPath(sFileName);
    return sEntry.isEmpty() ? QDateTime() : QFileInfo(sEntry).lastModified();
}

QStringList _CLocalDirScriptable::list(const QString& sNameFilters, const QString& sAttrFilters,
                                       const QString& sSortFlags, bool bFiles) const
{
    QDir xDir(m_sPath);
    if (!xDir.exists())
        return QStringList();
    const int nType = bFiles ? QDir::Files : QDir::Dirs;
    // The entry type is added to whatever attributes the script gives, so "Hidden" still lists
    // files in listFiles, and "Dirs" there lists folders besides the files. Folder listings
    // contain "." and ".." unless the attributes say NoDotAndDotDot.
    const int nFilter = (sAttrFilters.isEmpty() ? nType : flagsOf(sAttrFilters, s_vFilterWords)) | nType;
    // Given sort words replace the default entirely, IgnoreCase included, so "Name" alone sorts by
    // case.
    const int nSort =
        sSortFlags.isEmpty() ? (QDir::Name | QDir::IgnoreCase) : flagsOf(sSortFlags, s_vSortWords);
    // Patterns are not trimmed: in "*.png; *.jpg" the second matches only names that begin with a
    // blank. An empty list filters nothing out.
    const QStringList vPatterns = sNameFilters.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return xDir.entryList(vPatterns, QDir::Filters(nFilter), QDir::SortFlags(nSort));
}

QStringList _CLocalDirScriptable::listFiles(const QString& sNameFilters, const QString& sAttrFilters,
                                            const QString& sSortFlags) const
{
    return list(sNameFilters, sAttrFilters, sSortFlags, true);
}

QStringList _CLocalDirScriptable::listFolders(const QString& sNameFilters, const QString& sAttrFilters,
                                              const QString& sSortFlags) const
{
    return list(sNameFilters, sAttrFilters, sSortFlags, false);
}

// The same listing as listFolders under a second name; keep the two alike.
QStringList _CLocalDirScriptable::listDirs(const QString& sNameFilters, const QString& sAttrFilters,
                                           const QString& sSortFlags) const
{
    return list(sNameFilters, sAttrFilters, sSortFlags, false);
}
