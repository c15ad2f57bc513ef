// The built program with plug-ins: the browser's capture host drops pages into the
// capture folder and the program runs the capture plug-in once per drop; a plug-in's
// exit(3) ends the program with status 3 through its close handling.
#include "app/tests/ProgramRun.h"
#include "app/tests/TestFiles.h"

#include "app/StartUp.h"
#include "core/QLibraryEx.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "plugins/Mpz.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/HeadlessChromium.h"
#include "widgets/UiResponder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using app_test::_CProgramRun;

namespace {
using app_test::sampleCopy;

using app_test::tmpRoot;

bool writeText(const QString& sPath, const QString& sText)
{
    QFile f(sPath);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(sText.toUtf8()) >= 0;
}

// A home that is not the first launch, with its plug-ins in sPluginDir.
QString prepareHome(const QString& sName, const QString& sPluginDir)
{
    const QString sHome = tmpRoot() + QLatin1Char('/') + sName;
    QDir().mkpath(sHome);
    writeText(sHome + QStringLiteral("/.kvx8edit8.ini"),
              QStringLiteral("Stats.LaunchCount=1\nApp.Path.PluginFiles=%1\n").arg(sPluginDir));
    return sHome;
}

QString pluginFolder(const QString& sName, const QString& sCaptureCode)
{
    const QString sDir = tmpRoot() + QLatin1Char('/') + sName;
    QDir().mkpath(sDir);
    writeText(sDir + QStringLiteral("/capture.js"),
              QStringLiteral("//sValidation=kvxjs\n//sID=p.CaptureWebpages\n//sCaption=Capture\n") +
                  sCaptureCode);
    return sDir;
}

// One run of the real capture host with that home: a message on its standard input.
bool dropCapture(const QString& sHome, const QByteArray& xJson)
{
    QProcess xHost;
    QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
    xEnv.insert(QStringLiteral("HOME"), sHome);
    xHost.setProcessEnvironment(xEnv);
    xHost.start(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/clipnest-host"), QStringList());
    if (!xHost.waitForStarted(10000))
        return false;
    const std::int32_t n = static_cast<std::int32_t>(xJson.size());
    char vLen[4];
    std::memcpy(vLen, &n, 4);
    xHost.write(vLen, 4);
    xHost.write(xJson);
    xHost.closeWriteChannel();
    return xHost.waitForFinished(20000) && xHost.exitCode() == 0;
}

// The names of the files left in the capture folder, one space between two, once there
// are n of them or after nMs.
std::string waitForFilesLeft(const QString& sDrop, int n, int nMs = 30000)
{
    const auto filesLeft = [&] { return QDir(sDrop).entryList(QDir::Files); };
    (void)QTest::qWaitFor([&] { return filesLeft().size() == n; }, nMs);
    return filesLeft().join(QLatin1Char(' ')).toStdString();
}
} // namespace

TEST(ProgramPlugins, EachCaptureDropRunsTheCapturePluginOnce)
{
    const QString sPlugins =
        pluginFolder(QStringLiteral("capplugins"), QStringLiteral("logi('capture:' + plugin.argument());\n"));
    const QString sHome = prepareHome(QStringLiteral("caphome"), sPlugins);
    const QString sDrop = sHome + QStringLiteral("/.clipnest");
    const QString sLog = tmpRoot() + QStringLiteral("/cap.log");
    _CProgramRun xRun(sHome, tmpRoot(), false);
    ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=") + sLog, sampleCopy(QStringLiteral("cap.kvx"))}));
    ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("(Watching)"))) << xRun.output().toStdString();

    const QString sLine = QStringLiteral("capture:") + sDrop;
    ASSERT_TRUE(dropCapture(sHome, R"({"url":"https://example.org/a","title":"A"})"));
    ASSERT_TRUE(xRun.waitForText(sLog, sLine)) << xRun.output().toStdString();
    ASSERT_TRUE(dropCapture(sHome, R"({"url":"https://example.org/b","title":"B"})"));
    const auto nRuns = [&] { return _CProgramRun::readText(sLog).count(sLine); };
    (void)QTest::qWaitFor([&] { return nRuns() >= 2; }, 60000);
    EXPECT_EQ(nRuns(), 2);
    // A change of the folder that is no drop (its mode set again, as the late change signal
    // of a drop already taken comes) runs nothing. Its request is answered after every
    // signal of the drops before it, so a stray second run of a drop shows before its line.
    ASSERT_TRUE(QFile::setPermissions(sDrop, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_TRUE(xRun.waitForText(sLog, QStringLiteral("(Nothing dropped since the last run)")))
        << _CProgramRun::readText(sLog).right(2000).toStdString();
    EXPECT_EQ(nRuns(), 2);
    EXPECT_EQ(xRun.terminate(), 0);
}

// The program as shipped (its own plug-ins folder) under a display server: the real capture
// host's drop is taken by the shipped capture plug-in, which removes the message and its
// marker once the page is stored; a damaged message is said and stays.
TEST(ProgramPlugins, TheShippedCapturePluginTakesEachDropUnderXvfb)
{
    const QString sHome = prepareHome(QStringLiteral("shiphome"), QStringLiteral("./plugins/"));
    const QString sDrop = sHome + QStringLiteral("/.clipnest");
    const QString sLog = tmpRoot() + QStringLiteral("/ship.log");
    QFile::remove(sLog);
    _CProgramRun xRun(sHome, tmpRoot(), true);
    ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=") + sLog, sampleCopy(QStringLiteral("ship.kvx"))}));
    ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("(Watching)"))) << xRun.output().toStdString();
    ASSERT_TRUE(
        dropCapture(sHome, R"({"title":"Caf\u00e9","url":"https://example.org/a","html":"<p>A</p>"})"));
    EXPECT_EQ(waitForFilesLeft(sDrop, 0), "");
    ASSERT_TRUE(dropCapture(sHome, R"({"url":"https://example.org/b","html":"<p>B</p>"})"));
    EXPECT_EQ(waitForFilesLeft(sDrop, 0), "");
    ASSERT_TRUE(dropCapture(sHome, R"({"title": "cut)"));
    EXPECT_TRUE(xRun.waitForText(sLog, QStringLiteral("damaged message left in place")))
        << xRun.output().toStdString();
    EXPECT_EQ(QDir(sDrop).entryList(QDir::Files).size(), 2);
    const QString sText = _CProgramRun::readText(sLog);
    EXPECT_FALSE(sText.contains(QLatin1String("Failed to run the plugin utility.")));
    // The damaged message is the only thing the plug-in had to say.
    EXPECT_EQ(sText.count(QLatin1String("Web capture:")),
              sText.count(QLatin1String("Web capture: damaged message left in place")))
        << sText.toStdString();
    EXPECT_EQ(xRun.terminate(), 0);
}

// A drop the capture host has begun and not finished (its message written, its ready marker
// still to come; the host holds the folder's lock all along) is not taken yet: on a loaded
// machine the program took such a message early, and the marker that followed named a
// message gone ("message file missing"; a plug-in that leaves the files ran twice). Once
// the marker is in place and the lock free, the page is taken once and nothing is said.
TEST(ProgramPlugins, ADropUnderWayIsTakenOnceItIsComplete)
{
    const QString sHome = prepareHome(QStringLiteral("underwayhome"), QStringLiteral("./plugins/"));
    const QString sDrop = sHome + QStringLiteral("/.clipnest");
    const QString sLog = tmpRoot() + QStringLiteral("/underway.log");
    QFile::remove(sLog);
    const QString sDb = sampleCopy(QStringLiteral("underway.kvx"));
    _CProgramRun xRun(sHome, tmpRoot(), false);
    ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=") + sLog, sDb}));
    ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("(Watching)"))) << xRun.output().toStdString();

    // The host's first steps: the folder locked, the message written whole.
    const int fdLock = ::open(QFile::encodeName(sDrop).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fdLock, 0);
    ASSERT_EQ(::flock(fdLock, LOCK_EX), 0);
    const QString sName = QStringLiteral("__kestrow_clipnest_chrome_00000010.json");
    ASSERT_TRUE(
        writeText(sDrop + QLatin1Char('/') + sName, QStringLiteral(R"({"title":"Held","html":"<p>H</p>"})")));
    EXPECT_TRUE(xRun.waitForText(sLog, QStringLiteral("(A capture is being dropped; the run waits)"), 30000))
        << _CProgramRun::readText(sLog).toStdString();
    EXPECT_TRUE(QFile::exists(sDrop + QLatin1Char('/') + sName));

    // Its last: the marker put in place in one step, the lock given up.
    const QString sTemp = sDrop + QStringLiteral("/.__kestrow_clipnest.ready.test");
    ASSERT_TRUE(writeText(sTemp, QStringLiteral("Fn[0]=%1\nFn.Count=1").arg(sName)));
    ASSERT_EQ(::rename(QFile::encodeName(sTemp).constData(),
                       QFile::encodeName(sDrop + QStringLiteral("/__kestrow_clipnest.ready")).constData()),
              0);
    ::close(fdLock);
    EXPECT_EQ(waitForFilesLeft(sDrop, 0), "");
    EXPECT_EQ(xRun.terminate(), 0);
    const QString sText = _CProgramRun::readText(sLog);
    EXPECT_FALSE(sText.contains(QLatin1String("Web capture:"))) << sText.toStdString();

    _CDbItem xDb;
    int nErr = 0;
    ASSERT_TRUE(xDb.open(sDb, true, 0, QString(), nErr)) << nErr;
    QStringList vFolders;
    ASSERT_TRUE(xDb.listEntriesRecursively(_CDbLayout::sDataRoot, false, false, vFolders));
    int nHeld = 0;
    for (const QString& sFolder : vFolders)
        nHeld += xDb.getHint(sFolder) == QLatin1String("Held") ? 1 : 0;
    EXPECT_EQ(nHeld, 1);
    EXPECT_TRUE(xDb.close());
}

// Captures made while the program was not running wait in the folder; the program started
// with a database takes them all (the shipped plug-in removes each message it stored).
TEST(ProgramPlugins, CapturesMadeWhileTheProgramWasNotRunningAreTakenAtStartUp)
{
    const QString sHome = prepareHome(QStringLiteral("waithome"), QStringLiteral("./plugins/"));
    const QString sDrop = sHome + QStringLiteral("/.clipnest");
    QDir(sDrop).removeRecursively();
    const QString sLog = tmpRoot() + QStringLiteral("/wait.log");
    QFile::remove(sLog);
    ASSERT_TRUE(dropCapture(sHome, R"({"title":"First","html":"<p>1</p>"})"));
    ASSERT_TRUE(dropCapture(sHome, R"({"title":"Second","html":"<p>2</p>"})"));
    ASSERT_EQ(QDir(sDrop).entryList(QDir::Files).size(), 3);

    _CProgramRun xRun(sHome, tmpRoot(), true);
    ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=") + sLog, sampleCopy(QStringLiteral("wait.kvx"))}));
    ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("(Watching)"))) << xRun.output().toStdString();
    EXPECT_EQ(waitForFilesLeft(sDrop, 0), "");
    EXPECT_FALSE(_CProgramRun::readText(sLog).contains(QLatin1String("Web capture:")));
    EXPECT_EQ(xRun.terminate(), 0);
}

// The road from a browser: clipnest-register with the test extension's id, then a real
// headless Chromium whose extension sends pages by native messaging (the pages of
// tarnel_test::browserCapturePages). The program, running under Xvfb with the same home,
// takes every page from the capture folder: one new item each, titled by the page, with
// the page's HTML as its note, and nothing left in the folder.
TEST(ProgramPlugins, EveryPageAHeadlessChromiumSendsBecomesAnItemUnderXvfb)
{
    if (tarnel_test::ChildProcess::findOnPath("chromium").empty())
        GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it)";
    const QString sHome = prepareHome(QStringLiteral("browserhome"), QStringLiteral("./plugins/"));
    const QString sDrop = sHome + QStringLiteral("/.clipnest");
    tarnel_test::ChildProcess xRegister;
    ASSERT_TRUE(xRegister.start({tarnel_test::buildPath("TARNEL_RUNTIME_DIR", "/clipnest-register"),
                                 tarnel_test::c_szTestExtensionId},
                                {"HOME=" + sHome.toStdString(), "XDG_CONFIG_HOME", "CHROME_CONFIG_HOME"}));
    ASSERT_TRUE(xRegister.waitForExit(60000));
    ASSERT_EQ(xRegister.exitStatus(), 0) << xRegister.output();

    const QString sDb = sampleCopy(QStringLiteral("browser.kvx"));
    const QString sLog = tmpRoot() + QStringLiteral("/browser.log");
    QFile::remove(sLog);
    _CProgramRun xRun(sHome, tmpRoot(), true);
    ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=") + sLog, sDb}));
    ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("(Watching)"))) << xRun.output().toStdString();

    const auto vBatches = tarnel_test::browserCapturePages();
    const QString sWork = tmpRoot() + QStringLiteral("/browserwork");
    QDir().mkpath(sWork);
    const tarnel_test::ChromiumCaptureRun xSend = tarnel_test::sendFromChromium(
        sHome.toStdString(),
        tarnel_test::buildPath("TARNEL_SOURCE_DIR", "/capturehost/tests/browser-extension"),
        sWork.toStdString(), vBatches);
    if (xSend.eOutcome == tarnel_test::ChromiumCaptureRun::Outcome::CannotRun)
        GTEST_SKIP() << xSend.sWhy;
    ASSERT_EQ(xSend.eOutcome, tarnel_test::ChromiumCaptureRun::Outcome::Sent) << xSend.sWhy;
    EXPECT_EQ(waitForFilesLeft(sDrop, 0, 120000), "");
    EXPECT_EQ(xRun.terminate(), 0) << xRun.output().toStdString();
    EXPECT_FALSE(_CProgramRun::readText(sLog).contains(QLatin1String("Web capture:")));

    _CDbItem xDb;
    int nErr = 0;
    ASSERT_TRUE(xDb.open(sDb, true, 0, QString(), nErr)) << nErr;
    QStringList vFolders;
    ASSERT_TRUE(xDb.listEntriesRecursively(_CDbLayout::sDataRoot, false, false, vFolders));
    QMultiMap<QString, QString> mNotes; // title -> note of every item
    for (const QString& sFolder : vFolders)
        mNotes.insert(xDb.getHint(sFolder),
                      xDb.loadText(sFolder + xDb.getDefNoteFn(sFolder, false), QStringLiteral("UTF-8")));
    for (const auto& vBatch : vBatches) {
        for (const tarnel_test::CapturePage& xPage : vBatch) {
            const QString sTitle = QString::fromStdString(xPage.sTitle);
            SCOPED_TRACE(xPage.sTitle);
            ASSERT_EQ(mNotes.count(sTitle), 1);
            EXPECT_TRUE(mNotes.value(sTitle) == QString::fromStdString(xPage.sHtml))
                << mNotes.value(sTitle).left(200).toStdString();
        }
    }
    EXPECT_TRUE(xDb.close());
}

TEST(ProgramPlugins, ExitFromAPluginEndsTheProgramWithItsCode)
{
    const QString sPlugins = pluginFolder(QStringLiteral("exitplugins"),
                                          QStringLiteral("logi('leaving'); exit(3); logi('after exit');\n"));
    const QString sHome = prepareHome(QStringLiteral("exithome"), sPlugins);
    const QString sLog = tmpRoot() + QStringLiteral("/exit.log");
    _CProgramRun xRun(sHome, tmpRoot(), false);
    const QString sDb = sampleCopy(QStringLiteral("exit.kvx"));
    ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=") + sLog, sDb}));
    ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("(Watching)"))) << xRun.output().toStdString();
    ASSERT_TRUE(dropCapture(sHome, R"({"url":"https://example.org/x"})"));
    EXPECT_EQ(xRun.waitForExit(), 3) << xRun.output().toStdString();
    const QString sText = _CProgramRun::readText(sLog);
    EXPECT_TRUE(sText.contains(QLatin1String("leaving")));
    // exit() ends the script only once it has returned; the rest of the script still runs.
    EXPECT_TRUE(sText.contains(QLatin1String("after exit")));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("CloseDB: \\S*exit.kvx\\S* \\[OK\\]")).match(sText).hasMatch());
    EXPECT_TRUE(sText.contains(QLatin1String("exits with result: 3")));
}

// The storage, archive and big-number libraries are loaded at run time by path, never
// linked: the program's dynamic section names none of them.
TEST(ProgramPlugins, TheRunTimeLibrariesAreLoadedNotLinked)
{
    QProcess xElf;
    xElf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), _CProgramRun::programPath()});
    ASSERT_TRUE(xElf.waitForFinished(30000));
    ASSERT_EQ(xElf.exitCode(), 0) << xElf.readAllStandardError().toStdString();
    QStringList vNeeded;
    const QRegularExpression xNeeded(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
    for (auto it = xNeeded.globalMatch(QString::fromUtf8(xElf.readAllStandardOutput())); it.hasNext();)
        vNeeded << it.next().captured(1);
    ASSERT_FALSE(vNeeded.isEmpty());
    EXPECT_TRUE(vNeeded.filter(QStringLiteral("Qt5Core")).size() == 1) << vNeeded.join(' ').toStdString();
    EXPECT_TRUE(vNeeded
                    .filter(QRegularExpression(QStringLiteral("minizip|gmp|qsf5"),
                                               QRegularExpression::CaseInsensitiveOption))
                    .isEmpty())
        << vNeeded.join(' ').toStdString();
}

// Start-up hands the big-number library the program's memory functions as soon as it has
// loaded it (they log and end the process instead of letting a failed allocation return).
TEST(ProgramPlugins, StartUpInstallsTheMemoryFunctionsOfTheBigNumberLibrary)
{
    using FnAlloc = void* (*)(size_t);
    using FnRealloc = void* (*)(void*, size_t, size_t);
    using FnFree = void (*)(void*, size_t);
    const QString sOldQsf = g_xOpt.m_sAppPathDllQsf5, sOldGmp = g_xOpt.m_sAppPathDllGmp,
                  sOldZip = g_xOpt.m_sAppPathDllZip;
    g_xOpt.m_sAppPathDllQsf5 = g_xOpt.m_sAppPathDllGmp = g_xOpt.m_sAppPathDllZip =
        tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");
    ASSERT_TRUE(g_xGmpDll.setLibrary(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/libgmp.so"), true));
    const auto fnSet =
        g_xGmpDll.resolveAs<void (*)(FnAlloc, FnRealloc, FnFree)>("__gmp_set_memory_functions");
    const auto fnGet =
        g_xGmpDll.resolveAs<void (*)(FnAlloc*, FnRealloc*, FnFree*)>("__gmp_get_memory_functions");
    ASSERT_TRUE(fnSet && fnGet);
    fnSet(nullptr, nullptr, nullptr); // the library's own again
    FnAlloc fnA = nullptr;
    FnRealloc fnR = nullptr;
    FnFree fnF = nullptr;
    fnGet(&fnA, &fnR, &fnF);
    ASSERT_NE(fnA, &_CMpz::cb_allocate_function);
    {
        _CUiResponder::_CScope xUi;
        _CStartUp::loadRuntimeLibraries();
        EXPECT_TRUE(_CUiResponder::shown().isEmpty());
    }
    ASSERT_TRUE(g_xGmpDll.isLoaded());
    // The library loaded by start-up is the one asked (same file, same handle).
    const auto fnGetNow =
        g_xGmpDll.resolveAs<void (*)(FnAlloc*, FnRealloc*, FnFree*)>("__gmp_get_memory_functions");
    ASSERT_TRUE(fnGetNow);
    fnGetNow(&fnA, &fnR, &fnF);
    EXPECT_EQ(fnA, &_CMpz::cb_allocate_function);
    EXPECT_EQ(fnR, &_CMpz::cb_reallocate_function);
    EXPECT_EQ(fnF, &_CMpz::cb_free_function);
    g_xOpt.m_sAppPathDllQsf5 = sOldQsf;
    g_xOpt.m_sAppPathDllGmp = sOldGmp;
    g_xOpt.m_sAppPathDllZip = sOldZip;
}
