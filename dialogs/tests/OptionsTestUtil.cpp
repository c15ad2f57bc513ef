// Shared set-up of the options dialog tests.
#include "dialogs/tests/OptionsTestUtil.h"
#include "testsupport/BuildPaths.h"

#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "settings/CredentialStore.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QKeySequence>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace options_test {

namespace {

// Gives the options tests a known starting state and tools for conditions that are hard to reach.
// resetSettings rebuilds the global settings from base paths plus a test's own values, and
// savedEntries reads them back in their saved form. Actions fills the shared action registry for
// the lifetime of one object, and FileSizeLimit makes large writes fail for the lifetime of
// another. runChild starts the test program again for a single test, with two environment
// variables that isChild and childDir read on the other side.
const char* const c_szChildVar = "TARNEL_OPTIONS_CHILD";
const char* const c_szDirVar = "TARNEL_OPTIONS_DIR";

_CKeyValEntries baseEntries()
{
    const QString sRun = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");
    _CKeyValEntries x;
    iniPut(x, "App.Path.Specs", sRun + "/specs/");
    iniPut(x, "App.Path.Scripts", sRun + "/scripts/");
    iniPut(x, "App.Path.Themes", sRun + "/themes/");
    iniPut(x, "App.Path.Wallpapers", sRun + "/wallpapers/");
    // A folder that is not there, so texts do not depend on installed translations.
    iniPut(x, "App.Path.Languages", QDir::homePath() + "/no-languages/"); // English defaults
    return x;
}

} // namespace

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

void resetSettings(const QMap<QString, QString>& mFixture)
{
    // The full load from a file happens once per process; later calls only exchange values in
    // memory.
    static bool s_bLoaded = false;
    _CKeyValEntries xEntries = baseEntries();
    if (!s_bLoaded) {
        s_bLoaded = true;
        const QString sPath = QDir::homePath() + "/fixture-base.ini";
        QFile xFile(sPath);
        if (xFile.open(QIODevice::WriteOnly))
            xFile.write(xEntries.serialize().toUtf8());
        // Closed before the load, so that the buffered text is on disk when loadAppSettings reads
        // it.
        xFile.close();
        g_xOpt.loadAppSettings(sPath);
        QFile::remove(sPath);
    }
    if (!g_xQsfDll.isLoaded())
        g_xQsfDll.setLibrary(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5"), true);
    // Put in after the base entries, so a test can replace a base path such as the scripts folder.
    for (auto it = mFixture.cbegin(); it != mFixture.cend(); ++it)
        iniPut(xEntries, it.key(), it.value());
    _CCredentialStore::instance().clear();
    // Keys that keep the member's value when missing start from the constructor's values.
    static const _CAppSettings s_xFresh;
    auto& o = g_xOpt;
    const auto& f = s_xFresh;
    // These copies must come before the _ddx_settings call: keys missing from the entries leave
    // the member alone, and a value from the previous test would survive.
    o.m_xAppUI = f.m_xAppUI;
    o.m_sAppUITreeLineColor = f.m_sAppUITreeLineColor;
    o.m_nAppUITreeLineWidth = f.m_nAppUITreeLineWidth;
    o.m_nAppUITreeLinePenStyle = f.m_nAppUITreeLinePenStyle;
    o.m_nAppUIIconSizeZoomLevel = f.m_nAppUIIconSizeZoomLevel;
    o.m_nAppUIIconSizeListItem = f.m_nAppUIIconSizeListItem;
    o.m_xNavOutline = f.m_xNavOutline;
    o.m_xNavLabel = f.m_xNavLabel;
    o.m_xNavThread = f.m_xNavThread;
    o.m_xRelationPane = f.m_xRelationPane;
    o.m_xResultsList = f.m_xResultsList;
    o.m_sAppUICurTheme = f.m_sAppUICurTheme;
    o._ddx_settings(xEntries, true);
    // Emptied here, so a test that wants its own language texts or shortcuts sets them after this
    // function.
    g_xOpt.m_xShortcutEntries = _CKeyValEntries();
    g_xOpt.m_xLangEntries = _CKeyValEntries();
    // The last tab is a static member and would carry over from one test's dialog to the next.
    QDlgOptions::s_nLastTab = 0;
}

QMap<QString, QString> savedEntries()
{
    // The settings object's own save form; the proxy password's save step only touches the
    // credential store, which tests reset anyway.
    _CKeyValEntries xEntries;
    // The flag picks the direction: true reads the entries into the settings, false writes the
    // settings into the entries.
    g_xOpt._ddx_settings(xEntries, false);
    return xEntries.entries();
}

Actions::Actions() : m_pOwner(std::make_unique<QWidget>()) {}

Actions::~Actions()
{
    // Reset by hand so that the owner is gone before the dynamic actions are resized; as a member
    // it would be destroyed only after this body.
    m_pOwner.reset();
    appActions().resizeDynamicActions(QString(), 0);
}

QAction* Actions::add(const QString& sId, const QString& sText, const QString& sTip, const QString& sShortcut)
{
    QAction* pAction = appActions().createActionSimply(sId, sText, sTip, m_pOwner.get(), true);
    // PortableText reads key names such as "Ctrl+S" the same way on each platform and in each
    // language.
    if (!sShortcut.isEmpty())
        pAction->setShortcut(QKeySequence(sShortcut, QKeySequence::PortableText));
    return pAction;
}

void Actions::addMany(int n)
{
    static const char* const c_vWords[] = {"open",  "close",  "print",  "export",
                                           "label", "search", "insert", "table"};
    // Numbers start at 1. The text takes its word from i % 8 and the tip from i / 8, so the two
    // differ in general: 17 gives "close item 17" and "Run the print command number 17".
    for (int i = 1; i <= n; ++i)
        add(QStringLiteral("Menu.Bench.%1").arg(i),
            QStringLiteral("%1 item %2").arg(QString::fromLatin1(c_vWords[i % 8])).arg(i),
            QStringLiteral("Run the %1 command number %2")
                .arg(QString::fromLatin1(c_vWords[(i / 8) % 8]))
                .arg(i));
}

FileSizeLimit::FileSizeLimit(long nBytes)
{
    std::signal(SIGXFSZ, SIG_IGN); // the write then fails with EFBIG instead of ending the process
    rlimit xLimit{};
    getrlimit(RLIMIT_FSIZE, &xLimit);
    m_nOldSoft = static_cast<long>(xLimit.rlim_cur);
    // Only the soft limit changes. An unprivileged process may raise it again up to the hard
    // limit, which the destructor relies on. The limit holds for the whole process, not for one
    // file.
    xLimit.rlim_cur = static_cast<rlim_t>(nBytes);
    setrlimit(RLIMIT_FSIZE, &xLimit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit xLimit{};
    getrlimit(RLIMIT_FSIZE, &xLimit);
    xLimit.rlim_cur = static_cast<rlim_t>(m_nOldSoft);
    setrlimit(RLIMIT_FSIZE, &xLimit);
}

QStringList textLines(const QStringList& vLines)
{
    QStringList v;
    for (const QString& s : vLines) {
        // Blank spacer lines are dropped, so tests can address message lines by position.
        if (!s.isEmpty())
            v << s;
    }
    return v;
}

QByteArray readBytes(const QString& sPath)
{
    QFile xFile(sPath);
    // A file that cannot be opened gives the same empty result as an empty file.
    return xFile.open(QIODevice::ReadOnly) ? xFile.readAll() : QByteArray();
}

bool writeBytes(const QString& sPath, const QByteArray& xBytes)
{
    QFile xFile(sPath);
    // Opening for writing empties an existing file, and a short write counts as a failure.
    return xFile.open(QIODevice::WriteOnly) && xFile.write(xBytes) == xBytes.size();
}

unsigned int modeOf(const QString& sPath)
{
    struct stat st
    {
    };
    // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100644
    // becomes 0644. A failed stat also gives 0.
    return ::stat(QFile::encodeName(sPath).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

bool isChild()
{
    // Only the presence of the variable counts, not its value.
    return qEnvironmentVariableIsSet(c_szChildVar);
}

QString childDir()
{
    return qEnvironmentVariable(c_szDirVar);
}

// The fatal assertions leave this function but not the calling test, which goes on after the call.
// They also require the return type to be void.
void runChild(const QString& sChild, const QString& sDir, bool bFromAppDir, bool bAsNobody)
{
    QString sProgram = QCoreApplication::applicationFilePath();
    if (bFromAppDir) {
        ASSERT_TRUE(QDir().mkpath(sDir + "/app"));
        const QString sLink = sDir + "/app/" + QFileInfo(sProgram).fileName();
        // A hard link gives the program a real path inside the new folder without a copy; a
        // symbolic link would be resolved back to the old place. Links cannot cross file systems,
        // hence the copy as fallback.
        if (::link(QFile::encodeName(sProgram).constData(), QFile::encodeName(sLink).constData()) != 0) {
            ASSERT_TRUE(QFile::copy(sProgram, sLink));
        }
        sProgram = sLink;
    }
    ASSERT_TRUE(QDir().mkpath(sDir + "/home"));
    ASSERT_TRUE(QDir().mkpath(sDir + "/tmp"));
    QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
    xEnv.insert(c_szChildVar, "1");
    xEnv.insert(c_szDirVar, sDir);
    // Home and temporary folders of its own keep the child away from the files of the parent.
    xEnv.insert("HOME", sDir + "/home");
    xEnv.insert("TMPDIR", sDir + "/tmp");
    xEnv.remove("XDG_RUNTIME_DIR");
    QStringList vArgs{"--gtest_filter=" + sChild};
    if (bAsNobody) {
        // Another user has to write below these folders, so all classes get full access.
        for (const QString& s : {sDir, sDir + "/home", sDir + "/tmp"})
            QFile::setPermissions(s, QFileDevice::Permissions(0x7777));
        // The program path moves into the arguments before sProgram is replaced by setpriv on the
        // next line. Everything after "--" is the command to run, so the filter reaches the test
        // program.
        vArgs = QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--", sProgram} + vArgs;
        sProgram = QStringLiteral("setpriv");
    }
    QProcess xChild;
    xChild.setProcessEnvironment(xEnv);
    xChild.setProcessChannelMode(QProcess::MergedChannels);
    xChild.start(sProgram, vArgs);
    ASSERT_TRUE(xChild.waitForStarted()) << xChild.errorString().toStdString();
    // Two minutes in milliseconds, so a child that hangs fails the test and does not block the
    // run.
    ASSERT_TRUE(xChild.waitForFinished(120000));
    const QString sOut = QString::fromLocal8Bit(xChild.readAll());
    EXPECT_EQ(xChild.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(xChild.exitCode(), 0) << sOut.toStdString();
    // Exit code 0 is not enough: googletest also returns it when the filter matches nothing or the
    // test is skipped. The output must name one passed test.
    EXPECT_TRUE(sOut.contains("[  PASSED  ] 1 test")) << sOut.toStdString();
    EXPECT_FALSE(sOut.contains("SKIPPED")) << sOut.toStdString();
}

} // namespace options_test
