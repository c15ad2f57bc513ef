// Shared helpers of the editor tests.
#include "EditorsTestEnv.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/PngBytes.h"

#include "core/HtmlUtils.h"
#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "settings/AppSettings.h"
#include "settings/UiMacros.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace editors_test {
// Prepares what the editor tests run against: the global settings in g_xOpt, the database library
// in g_xQsfDll, and files or databases written by a test. Paths start from the run-time folder,
// which resetSettings puts into the settings. A _CScratchSupport object redirects the script and
// theme folders to a folder of its own, and its destructor brings the settings back through
// resetSettings.
QString runDir()
{
    return tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");
}

void resetSettings()
{
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    g_xOpt._ddx_uitheme_settings(xNone, true);
    // The fixed values are assigned after both exchanges, so what the empty set leaves in g_xOpt
    // cannot replace them.
    g_xOpt.m_sAppPathScripts = runDir() + QStringLiteral("/scripts");
    g_xOpt.m_sAppPathThemes = runDir() + QStringLiteral("/themes");
    g_xOpt.m_sAppUICurTheme = QStringLiteral("light");
    g_xOpt.m_sAppUIBaseTheme = QStringLiteral("common");
    g_xOpt.m_vExtsImages = QStringList{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("gif")};
    g_xOpt.m_xUIFont = QFont(QStringLiteral("DejaVu Sans"), 10);
    _CHtmlUtils::setEntitiesFilePath(runDir() + QStringLiteral("/specs/htmlentities.ini"));
    // Comes last because the macros are filled from g_xOpt and have to see the values assigned
    // above.
    uiMacros().update(g_xOpt);
}

void useScriptsDir(const QString& sScriptsDir)
{
    g_xOpt.m_sAppPathScripts = sScriptsDir;
}

void useThemes(const QString& sThemesDir, const QString& sCur, const QString& sBase)
{
    g_xOpt.m_sAppPathThemes = sThemesDir;
    g_xOpt.m_sAppUICurTheme = sCur;
    g_xOpt.m_sAppUIBaseTheme = sBase;
}

bool writeText(const QString& sPath, const QString& sText)
{
    QDir().mkpath(QFileInfo(sPath).absolutePath());
    QFile f(sPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray x = sText.toUtf8();
    // The count is compared with the encoded size, not with sText.size(): "é" is one QChar but two
    // bytes in UTF-8. A short write therefore returns false.
    return f.write(x) == x.size();
}

QByteArray pngBytes(int nWidth, int nHeight)
{
    return tarnel_test::pngBytes(nWidth, nHeight, Qt::red, QImage::Format_ARGB32);
}

bool loadQsf5()
{
    const QString sPath = runDir() + QStringLiteral("/qsf5.so");
    // A library loaded from another path does not satisfy the check and is replaced by the one of
    // the run-time folder.
    if (g_xQsfDll.isLoaded() && g_xQsfDll.path() == sPath)
        return true;
    return g_xQsfDll.setLibrary(sPath, true);
}

std::unique_ptr<_CDbItem> createDb(const QString& sPath)
{
    if (!loadQsf5())
        return nullptr;
    auto p = std::make_unique<_CDbItem>();
    int nErr = 0;
    if (!p->create(sPath, 0, QString(), true, nErr))
        return nullptr;
    return p;
}

bool putFile(_CDbItem& xDb, const QString& sPath, const QByteArray& xData)
{
    const QStringList vParts = sPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString sFolder;
    // Stops before the last part, which is the file's name. For "/a/b/c.txt" it asks for "/a" and
    // then "/a/b"; for "/c.txt" it does nothing.
    for (int i = 0; i + 1 < vParts.size(); ++i) {
        sFolder += QLatin1Char('/') + vParts.at(i);
        if (!xDb.getFolder(sFolder, false))
            return false;
    }
    // A result of 0 counts as success; a negative one is the failure.
    return xDb.importFileFromMem(sPath, xData.constData(), xData.size(), false) >= 0;
}

_CScratchSupport::_CScratchSupport()
{
    // The process id keeps test processes running side by side apart, and the object's address
    // does so for two objects alive at once.
    m_sRoot = QDir::tempPath() + QStringLiteral("/editors-support-") +
              QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
              QString::number(quintptr(this), 16);
    // A later object can get the same address, so leftovers under that name are removed before the
    // folders are made.
    QDir(m_sRoot).removeRecursively();
    QDir().mkpath(hlqt());
    QDir().mkpath(curTheme());
    QDir().mkpath(baseTheme());
    useScriptsDir(scripts());
    useThemes(m_sRoot + QStringLiteral("/themes"), QStringLiteral("cur"), QStringLiteral("base"));
}

_CScratchSupport::~_CScratchSupport()
{
    QDir(m_sRoot).removeRecursively();
    // Resets the whole of the settings, so a test holding this object may change fields of g_xOpt
    // without restoring them.
    resetSettings();
}

bool _CScratchSupport::definition(const QString& sName, const QString& sScript) const
{
    return writeText(hlqt() + QLatin1Char('/') + sName + QStringLiteral(".js"), sScript);
}

bool _CScratchSupport::style(const QString& sFileName, const QString& sCss, bool bBase) const
{
    return writeText((bBase ? baseTheme() : curTheme()) + QLatin1Char('/') + sFileName, sCss);
}

bool _CScratchSupport::copyScript(const QString& sRelPath) const
{
    const QString sTarget = scripts() + QLatin1Char('/') + sRelPath;
    QDir().mkpath(QFileInfo(sTarget).absolutePath());
    // QFile::copy refuses to overwrite an existing file, so an earlier copy has to go first.
    QFile::remove(sTarget);
    return QFile::copy(runDir() + QStringLiteral("/scripts/") + sRelPath, sTarget);
}
} // namespace editors_test
