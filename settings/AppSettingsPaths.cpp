// Support folders: resolving "./" (program folder) and "~/" (home folder) settings and
// the getters of the folders and libraries the program uses.
#include "settings/AppSettings.h"

#include "core/LocalFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

namespace {

QString joined(const QString& a, const QString& b)
{
    return _CLocalFile::concatenate(a, b, QStringLiteral("/"));
}

// Gives the program folder for an empty setting, otherwise the setting resolved by
// getPathToAppSubDir.
QString libraryFolder(const _CAppSettings& xOpt, const QString& sSetting)
{
    return sSetting.isEmpty() ? QCoreApplication::applicationDirPath() : xOpt.getPathToAppSubDir(sSetting);
}

} // namespace

// Expands a leading "./" to the program folder and "~/" to the home folder, accepting either kind
// of slash and repeated ones: "./lang" becomes "lang" inside the program folder. Other values,
// absolute paths among them, come back unchanged, and an empty one means the program folder.
// Nothing here checks that the result exists.
QString _CAppSettings::getPathToAppSubDir(const QString& sValue) const
{
    if (sValue.isEmpty())
        return QCoreApplication::applicationDirPath();
    // The group needs at least one character after the slashes, so a bare "./" does not match and
    // is returned as it stands.
    static const QRegularExpression s_reApp(QStringLiteral("^\\.[/\\\\]+(.+)$"));
    static const QRegularExpression s_reHome(QStringLiteral("^[~][/\\\\]+(.+)$"));
    QString sPath = sValue;
    QRegularExpressionMatch m = s_reApp.match(sPath);
    if (m.hasMatch())
        sPath = joined(QCoreApplication::applicationDirPath(), m.captured(1));
    m = s_reHome.match(sPath);
    if (m.hasMatch())
        sPath = joined(QDir::homePath(), m.captured(1));
    return sPath;
}

QString _CAppSettings::getPathToApp() const
{
    return QCoreApplication::applicationDirPath();
}
QString _CAppSettings::getPathToDllFiles() const
{
    return QCoreApplication::applicationDirPath();
}
QString _CAppSettings::getPathToSpecs() const
{
    return getPathToAppSubDir(m_sAppPathSpecs);
}
QString _CAppSettings::getPathToLangFiles() const
{
    return getPathToAppSubDir(m_sAppPathLanguages);
}
QString _CAppSettings::getPathToScripts() const
{
    return getPathToAppSubDir(m_sAppPathScripts);
}
QString _CAppSettings::getPathToHlqt() const
{
    return joined(getPathToScripts(), QStringLiteral("hlqt"));
}
QString _CAppSettings::getPathToDefaultIcons() const
{
    return getPathToAppSubDir(m_sAppPathIconsDef);
}
QString _CAppSettings::getPathToNewFiles() const
{
    return getPathToAppSubDir(m_sAppPathNewFiles);
}
QString _CAppSettings::getPathToWallpapers() const
{
    return getPathToAppSubDir(m_sAppPathWallpapers);
}
QString _CAppSettings::getPathToMathjax() const
{
    // Unlike the folder settings, this value is only trimmed; "./" and "~/" are not expanded.
    return m_sAppPathMathjax.trimmed();
}
QString _CAppSettings::getPathToQsfDll() const
{
    return libraryFolder(*this, m_sAppPathDllQsf5);
}
QString _CAppSettings::getPathToIndexerDll() const
{
    return libraryFolder(*this, m_sAppPathDllIndexer);
}
QString _CAppSettings::getPathToGmpDll() const
{
    return libraryFolder(*this, m_sAppPathDllGmp);
}
QString _CAppSettings::getPathToZipDll() const
{
    return libraryFolder(*this, m_sAppPathDllZip);
}
QString _CAppSettings::getPathToParserDll() const
{
    const QString s = m_sPathParserDll.trimmed();
    // The default is the "parsers" subfolder rather than the program folder that the other library
    // getters fall back to.
    return s.isEmpty() ? joined(QCoreApplication::applicationDirPath(), QStringLiteral("parsers"))
                       : getPathToAppSubDir(s);
}

// Resolves each entry of a semicolon-separated list and joins the results with ";" again. For
// "./plugins; ;~/more" the blank middle entry is dropped and two folders remain.
QString _CAppSettings::getPathToPlugins() const
{
    static const QRegularExpression s_reSep(QStringLiteral("\\s*[;]+\\s*"));
    const QStringList vParts = m_sAppPathPluginFiles.split(s_reSep, Qt::SkipEmptyParts);
    QStringList vFolders;
    for (const QString& sPart : vParts) {
        // Blanks at both ends of the whole value are not separators; drop them too.
        const QString s = sPart.trimmed();
        // Without this test a blank entry would resolve to the program folder, since
        // getPathToAppSubDir gives that for an empty value. A blank setting therefore yields an
        // empty list.
        if (!s.isEmpty())
            vFolders << getPathToAppSubDir(s);
    }
    return vFolders.join(QLatin1Char(';'));
}

QString _CAppSettings::getPathToTempFiles() const
{
    const QString sSetting = m_sAppPathTempFiles.trimmed();
    if (!sSetting.isEmpty()) {
        const QString sPath = getPathToAppSubDir(sSetting);
        // The configured folder is used only if it already exists; it is not created here, and the
        // system's temporary folder takes its place.
        if (!sPath.isEmpty() && QDir(sPath).exists())
            return sPath;
    }
    return QDir::tempPath();
}

// Returns the ".clipnest" folder under the home folder, creating it on request. An empty result
// means that the home folder is unknown or the creation failed. With bCreate false the path is
// returned even if the folder does not exist, so the caller has to check for that.
QString _CAppSettings::getPathToClipnestCacheDir(bool bCreate) const
{
    const QString sHome = QDir::homePath();
    if (sHome.isEmpty())
        return QString();
    const QString sFolder = joined(sHome, QStringLiteral(".clipnest"));
    if (!QDir(sFolder).exists() && bCreate) {
        const QString sParent = _CLocalFile::parentOf(sFolder);
        const QString sLeaf = _CLocalFile::leafOf(sFolder);
        if (sParent.isEmpty() || sLeaf.isEmpty())
            return QString();
        // Captured pages are private: the folder is created for its owner only.
        if (::mkdir(QFile::encodeName(joined(sParent, sLeaf)).constData(), 0700) != 0)
            return QString();
    }
    return sFolder;
}

QString _CAppSettings::getScriptFilePath(const QString& sFileName) const
{
    // An empty name must not fall through to the join, which is meant for a file inside the
    // scripts folder.
    if (sFileName.isEmpty())
        return QString();
    return joined(getPathToScripts(), sFileName);
}

// Builds the default note file name from a format or extension, with leading dots removed so that
// "md" and ".md" both give "_~_~_notes.md". An empty format takes the configured content type; if
// nothing remains, the result is empty.
QString _CAppSettings::getDefNoteFn(const QString& sFormat) const
{
    static const QRegularExpression s_reDots(QStringLiteral("^\\.+"));
    QString s = sFormat.isEmpty() ? m_sContentDefContentType : sFormat;
    s.remove(s_reDots);
    return s.isEmpty() ? QString() : QStringLiteral("_~_~_notes.") + s;
}
