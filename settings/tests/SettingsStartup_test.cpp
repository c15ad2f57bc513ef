// Start-up behaviour that depends on the program folder or the system locale: the
// default keyboard-shortcuts file beside the program, the portable layout and the
// language auto-detection. Each case runs this test program again as a child process,
// started from a scratch program folder or with another locale.
#include "settings/AppSettings.h"
#include "settings/tests/SettingsTestUtil.h"
#include "testsupport/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace settings_test;

namespace {

const char* const c_szChildVar = "TARNEL_SETTINGS_STARTUP_CHILD";
const char* const c_szDirVar = "TARNEL_SETTINGS_STARTUP_DIR";

bool isChild()
{
    return qEnvironmentVariableIsSet(c_szChildVar);
}

QString scratchDir()
{
    return qEnvironmentVariable(c_szDirVar);
}

QString shortcut(const _CAppSettings& xOpt, const QString& sKey)
{
    QString s;
    iniGet(xOpt.m_xShortcutEntries, sKey, s, QStringLiteral("<missing>"));
    return s;
}

// Runs one test of this program as a child: from sProgram (a link to this program in
// another folder) or this program itself, with HOME and extra variables.
void runChild(const QString& sTest, const QString& sProgram, const QString& sDir,
              const QMap<QString, QString>& mEnv = {})
{
    QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
    xEnv.insert(c_szChildVar, "1");
    xEnv.insert(c_szDirVar, sDir);
    xEnv.insert("HOME", sDir + "/home");
    for (auto it = mEnv.cbegin(); it != mEnv.cend(); ++it)
        xEnv.insert(it.key(), it.value());
    QProcess xChild;
    xChild.setProcessEnvironment(xEnv);
    xChild.setProcessChannelMode(QProcess::MergedChannels);
    xChild.start(sProgram, {"--gtest_filter=SettingsStartupChild." + sTest});
    ASSERT_TRUE(xChild.waitForStarted()) << xChild.errorString().toStdString();
    ASSERT_TRUE(xChild.waitForFinished(120000));
    const QString sOut = QString::fromLocal8Bit(xChild.readAll());
    EXPECT_EQ(xChild.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(xChild.exitCode(), 0) << sOut.toStdString();
    EXPECT_TRUE(sOut.contains("[  PASSED  ] 1 test")) << sOut.toStdString();
    EXPECT_FALSE(sOut.contains("SKIPPED")) << sOut.toStdString();
}

// A scratch program folder holding a link to this program.
QString linkProgramInto(const QString& sFolder)
{
    const QString sSelf = QCoreApplication::applicationFilePath();
    const QString sLink = sFolder + "/" + QFileInfo(sSelf).fileName();
    if (::link(QFile::encodeName(sSelf).constData(), QFile::encodeName(sLink).constData()) != 0 &&
        !QFile::copy(sSelf, sLink))
        return QString();
    return sLink;
}

} // namespace

// --- the parent side ---

TEST(SettingsStartup, DefaultShortcutsBesideTheProgramAreReadWithoutAUserFile)
{
    if (isChild())
        GTEST_SKIP() << "parent side only";
    tarnel_test::TempDir xDir;
    const QString sDir = q(xDir.path());
    ASSERT_TRUE(QDir().mkpath(sDir + "/app"));
    ASSERT_TRUE(QDir().mkpath(sDir + "/home"));
    const QString sProgram = linkProgramInto(sDir + "/app");
    ASSERT_FALSE(sProgram.isEmpty());
    ASSERT_TRUE(
        writeText(sDir + "/app/keyboard_shortcuts.def", "Menu.File.Open=Ctrl+O\nMenu.File.Save=Ctrl+S"));
    runChild("PerUserShortcuts", sProgram, sDir);
    runChild("PortableLayout", sProgram, sDir);
}

TEST(SettingsStartup, ChineseSystemLanguagePicksTheChineseLanguageFile)
{
    if (isChild())
        GTEST_SKIP() << "parent side only";
    tarnel_test::TempDir xDir;
    const QString sDir = q(xDir.path());
    ASSERT_TRUE(QDir().mkpath(sDir + "/home"));
    ASSERT_TRUE(QDir().mkpath(sDir + "/lang"));
    ASSERT_TRUE(writeText(sDir + "/lang/chs.ini", "Menu.File=File (chs)"));
    runChild("AutoDetectedLanguage", QCoreApplication::applicationFilePath(), sDir,
             {{"LC_ALL", "zh_CN.UTF-8"}, {"LANG", "zh_CN.UTF-8"}, {"LANGUAGE", "zh_CN"}});
}

// --- the child side (skipped in a normal run) ---

TEST(SettingsStartupChild, PerUserShortcuts)
{
    if (!isChild())
        GTEST_SKIP() << "runs as a child of SettingsStartup";
    const QString sDir = scratchDir();
    ASSERT_EQ(QCoreApplication::applicationDirPath(), sDir + "/app");
    _CAppSettings xOpt;
    xOpt.loadAppVerInfo();
    const QString sUser = xOpt.getUserKeyboardShortcutsFilePath(false);
    ASSERT_TRUE(sUser.startsWith(sDir + "/home/"));
    ASSERT_FALSE(QFileInfo::exists(sUser));
    xOpt.loadAppSettings(sDir + "/home/s.ini");
    EXPECT_EQ(shortcut(xOpt, "Menu.File.Open"), "Ctrl+O");
    EXPECT_EQ(shortcut(xOpt, "Menu.File.Save"), "Ctrl+S");

    // The first save creates the user's file, owner-only; the defaults are never written.
    iniPut(xOpt.m_xShortcutEntries, "Menu.File.Open", "F3");
    ASSERT_TRUE(xOpt.saveAppShortcuts());
    EXPECT_EQ(modeOf(sUser), 0600u);
    EXPECT_EQ(readBytes(sDir + "/app/keyboard_shortcuts.def"),
              QByteArray("Menu.File.Open=Ctrl+O\nMenu.File.Save=Ctrl+S"));

    // With a user file, that file is read instead of the defaults.
    ASSERT_TRUE(writeText(sUser, "Menu.File.Open=F4"));
    _CAppSettings xBack;
    xBack.loadAppVerInfo();
    xBack.loadAppSettings(sDir + "/home/s.ini");
    EXPECT_EQ(shortcut(xBack, "Menu.File.Open"), "F4");
    EXPECT_EQ(shortcut(xBack, "Menu.File.Save"), "<missing>");
}

TEST(SettingsStartupChild, PortableLayout)
{
    if (!isChild())
        GTEST_SKIP() << "runs as a child of SettingsStartup";
    const QString sApp = scratchDir() + "/app";
    _CAppSettings xOpt;
    xOpt.loadAppVerInfo();
    xOpt.m_bPortableIni = true;
    const QString sIni = xOpt.getAppIniConfigFilePath(true);
    EXPECT_EQ(sIni, QCoreApplication::applicationFilePath() + ".ini");
    EXPECT_EQ(xOpt.getUserKeyboardShortcutsFilePath(true), sApp + "/keyboard_shortcuts.ini");
    xOpt.loadAppSettings(sIni);
    EXPECT_EQ(shortcut(xOpt, "Menu.File.Save"), "Ctrl+S"); // no portable user file yet: the defaults
    xOpt.m_sAppUILanguage = "portable";
    ASSERT_TRUE(xOpt.saveAppSettings(sIni));
    ASSERT_TRUE(xOpt.saveAppShortcuts());
    EXPECT_EQ(modeOf(sIni), 0600u);
    EXPECT_EQ(modeOf(sApp + "/keyboard_shortcuts.ini"), 0600u);
    EXPECT_FALSE(QFileInfo::exists(xOpt.getAppIniConfigFilePath(false))) << "nothing goes to the home folder";

    _CAppSettings xBack;
    xBack.loadAppVerInfo();
    xBack.m_bPortableIni = true;
    xBack.loadAppSettings(sIni);
    EXPECT_EQ(xBack.m_sAppUILanguage, "portable");
    EXPECT_EQ(shortcut(xBack, "Menu.File.Save"), "Ctrl+S");
}

TEST(SettingsStartupChild, AutoDetectedLanguage)
{
    if (!isChild())
        GTEST_SKIP() << "runs as a child of SettingsStartup";
    ASSERT_EQ(QLocale::system().language(), QLocale::Chinese) << QLocale::system().name().toStdString();
    const QString sDir = scratchDir();
    const QString sIni = sDir + "/home/s.ini";
    ASSERT_TRUE(writeText(sIni, "App.Path.Languages=" + sDir + "/lang/"));
    _CAppSettings xOpt;
    xOpt.loadAppSettings(sIni);
    EXPECT_EQ(xOpt.getLanguageIniFilePath(), sDir + "/lang/chs.ini");
    EXPECT_EQ(xOpt.msgOf("Menu.File", "File"), "File (chs)");

    // Without auto-detection, or with a language chosen, the system language is not used.
    ASSERT_TRUE(writeText(sIni, "App.Path.Languages=" + sDir + "/lang/\nApp.UI.AutoDetectLang=0"));
    _CAppSettings xOff;
    xOff.loadAppSettings(sIni);
    EXPECT_EQ(xOff.getLanguageIniFilePath(), QString());
    EXPECT_EQ(xOff.msgOf("Menu.File", "File"), "File");
    ASSERT_TRUE(writeText(sIni, "App.Path.Languages=" + sDir + "/lang/\nApp.UI.Language=en"));
    _CAppSettings xChosen;
    xChosen.loadAppSettings(sIni);
    EXPECT_EQ(xChosen.getLanguageIniFilePath(), sDir + "/lang/en.ini");
    EXPECT_EQ(xChosen.msgOf("Menu.File", "File"), "File");
}
