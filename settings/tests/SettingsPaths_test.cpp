// Support folders: "./" and "~/" resolution, the plug-in folder list, the temporary
// folder fallback, library folders, the capture folder and the default-note name.
#include "settings/AppSettings.h"
#include "settings/tests/SettingsTestUtil.h"
#include "testsupport/TempDir.h"

#include <QCoreApplication>
#include <QDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace settings_test;

// Checks how _CAppSettings turns its folder settings into usable paths. A setting is resolved
// against the program folder or the home folder, and some getters then trim it, split it, test
// whether it exists or walk a chain of themes. Expected values are built from the real program and
// home folders, while files that must exist are written to a temporary folder. The capture-folder
// test works in the home folder itself and removes its folder before and after.
TEST(SettingsPaths, FolderSettingsResolve)
{
    const QString sApp = QCoreApplication::applicationDirPath();
    const QString sHome = QDir::homePath();
    struct Case
    {
        QString in;
        QString out;
    };
    // Either kind of slash may follow the prefix, and extra ones are dropped: ".//x" gives "/x"
    // under the program folder. The rest is kept as written, so ".\\lang\\" keeps its closing
    // backslash. An empty setting means the program folder, and ".lang" is an ordinary name
    // because no slash follows the dot.
    const Case vCases[] = {
        {"./lang/", sApp + "/lang/"},
        {".\\lang\\", sApp + "/lang\\"},
        {".//x", sApp + "/x"},
        {"~/docs", sHome + "/docs"},
        {"~\\docs", sHome + "/docs"},
        {"./", "./"}, // nothing after the prefix: unchanged
        {"~/", "~/"},
        {"lang/", "lang/"},
        {"/abs/path", "/abs/path"},
        {"", sApp},
        {".lang", ".lang"},
    };
    _CAppSettings xOpt;
    for (const Case& c : vCases)
        EXPECT_EQ(xOpt.getPathToAppSubDir(c.in), c.out) << c.in.toStdString();
}

TEST(SettingsPaths, GettersReadTheirSettings)
{
    // Nothing is passed in, so the paths below come from the default settings, including the
    // "light" theme.
    auto pOpt = loadedFrom();
    const QString sApp = QCoreApplication::applicationDirPath();
    EXPECT_EQ(pOpt->getPathToSpecs(), sApp + "/specs/");
    EXPECT_EQ(pOpt->getPathToLangFiles(), sApp + "/lang/");
    EXPECT_EQ(pOpt->getPathToHlqt(), sApp + "/scripts/hlqt");
    EXPECT_EQ(pOpt->getScriptFilePath("a.js"), sApp + "/scripts/a.js");
    // An empty file name gives an empty path, not the bare folder, so callers can tell that there
    // is no file.
    EXPECT_EQ(pOpt->getScriptFilePath(QString()), QString());
    EXPECT_EQ(pOpt->getSpecsFilePath("mimetypes.ini"), sApp + "/specs/mimetypes.ini");
    EXPECT_EQ(pOpt->getSpecsFilePath(QString()), QString());
    EXPECT_EQ(pOpt->getPathToQsfDll(), sApp);
    pOpt->m_sAppPathDllQsf5 = "~/libs";
    EXPECT_EQ(pOpt->getPathToQsfDll(), QDir::homePath() + "/libs");
    EXPECT_EQ(pOpt->getPathToCurUITheme(), sApp + "/themes/light");
    // The theme name is trimmed before it is joined to the themes folder; otherwise the spaces
    // would become part of the path.
    pOpt->m_sAppUICurTheme = " dark ";
    EXPECT_EQ(pOpt->getPathToCurUITheme(), sApp + "/themes/dark");
    // With no base theme named the path is empty, not the themes folder itself.
    EXPECT_EQ(pOpt->getPathToBaseUITheme(), QString());
    EXPECT_EQ(pOpt->getPathToHljsStyles(), sApp + "/scripts/hljs/styles");
    pOpt->m_sAppPathMathjax = "  /mj  ";
    EXPECT_EQ(pOpt->getPathToMathjax(), "/mj");
}

TEST(SettingsPaths, PluginFolderList)
{
    const QString sApp = QCoreApplication::applicationDirPath();
    struct Case
    {
        QString in;
        QString out;
    };
    // The list is split at ';', each part is trimmed and resolved, and empty parts are dropped: "
    // ./a ;;; ~/b  " leaves two folders. Dropping comes before resolving, since an empty part
    // would otherwise turn into the program folder, and ";;" must give nothing.
    const Case vCases[] = {
        {"./plugins/", sApp + "/plugins/"},
        {"  ./a ;;; ~/b  ", sApp + "/a;" + QDir::homePath() + "/b"},
        {";;", ""},
        {"/x; /y", "/x;/y"},
    };
    _CAppSettings xOpt;
    for (const Case& c : vCases) {
        xOpt.m_sAppPathPluginFiles = c.in;
        EXPECT_EQ(xOpt.getPathToPlugins(), c.out) << c.in.toStdString();
    }
}

TEST(SettingsPaths, TemporaryFolderFallsBackToTheSystemOne)
{
    tarnel_test::TempDir xDir;
    _CAppSettings xOpt;
    xOpt.m_sAppPathTempFiles = q(xDir.path());
    EXPECT_EQ(xOpt.getPathToTempFiles(), q(xDir.path()));
    // The named folder is not there, and the getter falls back instead of returning a path that
    // cannot be used.
    xOpt.m_sAppPathTempFiles = q(xDir.file("missing"));
    EXPECT_EQ(xOpt.getPathToTempFiles(), QDir::tempPath());
    // Blank text counts as unset. Resolved like other folder settings, it would end up as the
    // program folder.
    xOpt.m_sAppPathTempFiles = "   ";
    EXPECT_EQ(xOpt.getPathToTempFiles(), QDir::tempPath());
}

TEST(SettingsPaths, CaptureFolderIsCreatedForItsOwnerOnly)
{
    _CAppSettings xOpt;
    const QString sExpected = QDir::homePath() + "/.clipnest";
    // Clears what an earlier run may have left, so the check that nothing is created without the
    // flag means something.
    QDir(sExpected).removeRecursively();
    // The path is the same with or without the flag; the flag only decides whether the folder is
    // made.
    EXPECT_EQ(xOpt.getPathToClipnestCacheDir(false), sExpected);
    EXPECT_FALSE(QDir(sExpected).exists()) << "not created without the flag";
    EXPECT_EQ(xOpt.getPathToClipnestCacheDir(true), sExpected);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(sExpected).constData(), &st), 0);
    // The mask strips the file-type bits and leaves the permissions: 0700 lets the owner in and
    // nobody else.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(xOpt.getPathToClipnestCacheDir(true), sExpected); // a second call: the same folder
    QDir(sExpected).removeRecursively();
}

TEST(SettingsPaths, DefaultNoteFileName)
{
    _CAppSettings xOpt;
    // Leading dots of the type are removed before one is added, so "..html" and "html" would name
    // the same file.
    EXPECT_EQ(xOpt.getDefNoteFn("..html"), "_~_~_notes.html");
    EXPECT_EQ(xOpt.getDefNoteFn("md"), "_~_~_notes.md");
    // An empty type falls back to m_sContentDefContentType, which is still empty here, so there is
    // no name to give.
    EXPECT_EQ(xOpt.getDefNoteFn(QString()), QString());
    xOpt.m_sContentDefContentType = "txt";
    EXPECT_EQ(xOpt.getDefNoteFn(QString()), "_~_~_notes.txt");
    // The fallback applies to an empty argument only: "..." has nothing left once its dots are
    // gone and gives no name, although "txt" is now the default.
    EXPECT_EQ(xOpt.getDefNoteFn("..."), QString());
}

TEST(SettingsPaths, ButtonIconFileAndStyleSheetsFollowTheThemeChain)
{
    tarnel_test::TempDir xDir;
    const QString sThemes = q(xDir.path()) + "/themes";
    for (const char* psz : {"/light", "/dark", "/common", "/base"})
        ASSERT_TRUE(QDir().mkpath(sThemes + psz));
    _CAppSettings xOpt;
    xOpt.m_sAppPathThemes = sThemes + "/";
    xOpt.m_sAppUICurTheme = "dark";
    // None exists: the last candidate, in the program folder.
    EXPECT_EQ(xOpt.getBtnIconIniFilePath(), QCoreApplication::applicationDirPath() + "/icons.ini");
    // The files are added from the last candidate to the first, so each new one must win over
    // those already there. The order of preference is current theme, base theme, common, the
    // themes folder, then the program folder.
    ASSERT_TRUE(writeText(sThemes + "/icons.ini", "x"));
    EXPECT_EQ(xOpt.getBtnIconIniFilePath(), sThemes + "/icons.ini");
    ASSERT_TRUE(writeText(sThemes + "/common/icons.ini", "x"));
    EXPECT_EQ(xOpt.getBtnIconIniFilePath(), sThemes + "/common/icons.ini");
    ASSERT_TRUE(writeText(sThemes + "/base/icons.ini", "x"));
    EXPECT_EQ(xOpt.getBtnIconIniFilePath(), sThemes + "/common/icons.ini"); // no base theme named
    xOpt.m_sAppUIBaseTheme = " base ";
    EXPECT_EQ(xOpt.getBtnIconIniFilePath(), sThemes + "/base/icons.ini");
    ASSERT_TRUE(writeText(sThemes + "/dark/icons.ini", "x"));
    EXPECT_EQ(xOpt.getBtnIconIniFilePath(), sThemes + "/dark/icons.ini");

    ASSERT_TRUE(writeText(sThemes + "/base/appui.qss", "x"));
    ASSERT_TRUE(writeText(sThemes + "/dark/mac.qss", "x"));
    // Where the icon lookup stops at one file, this one collects the files that exist, those of
    // the base theme before those of the current theme.
    EXPECT_EQ(xOpt.getQssFiles(), QStringList({sThemes + "/base/appui.qss", sThemes + "/dark/mac.qss"}));
    xOpt.m_sAppUIBaseTheme = "dark"; // the same theme twice lists its files twice
    EXPECT_EQ(xOpt.getQssFiles(), QStringList({sThemes + "/dark/mac.qss", sThemes + "/dark/mac.qss"}));
}
