// Start-up texts and switches, the run-time library loading and the application object.
#include "app/Application.h"
#include "app/QDashboard.h"
#include "app/QMainWnd.h"
#include "app/StartUp.h"
#include "app/TermSignals.h"
#include "app/tests/AwaitWindow.h"
#include "core/QLibraryEx.h"
#include "model/StoreDeadline.h"
#include "plugins/Mpz.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/LogCapture.h"
#include "widgets/UiChoices.h"
#include "widgets/UiResponder.h"

#include <gtest/gtest.h>

#include <QWebSettings>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QDialog>
#include <QStackedLayout>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <csignal>

#include <stdexcept>
#include <thread>

// The tests call the start-up helpers with fixed input, then load the run-time libraries for real,
// run the application's event loop and raise termination signals in the test process itself. Much
// of what they touch is process-wide: g_xOpt, the library objects, the Qt attributes and the
// application version. The library tests therefore save the folders they change and load the usual
// storage library again at the end. The tests that call exec queue a timer or raise a signal
// beforehand, because exec blocks until something ends the loop.
TEST(StartUp, TitleVersionAndEnvironmentTexts)
{
    EXPECT_EQ(_CStartUp::programTitle("/opt/x/tool.bin"), QStringLiteral("tool"));
    EXPECT_EQ(_CStartUp::programTitle(""), QStringLiteral("kvx8edit"));
    EXPECT_EQ(_CStartUp::programTitle(nullptr), QStringLiteral("kvx8edit"));
    struct V
    {
        int a, b, c;
        bool e;
        const char* psz;
    };
    // A zero third part is dropped but a zero second part is kept: 8, 0, 0 gives "8.0", while 8,
    // 3, 2 gives "8.3.2". The flag adds the "e" at the end.
    for (const V& v : {V{8, 3, 0, false, "8.3"}, V{8, 0, 0, false, "8.0"}, V{8, 3, 2, false, "8.3.2"},
                       V{8, 3, 0, true, "8.3e"}})
        EXPECT_EQ(_CStartUp::versionText(v.a, v.b, v.c, v.e), QLatin1String(v.psz));
    EXPECT_EQ(_CStartUp::attributeTable().size(), 27);
    // The count covers all four entries, but only two have a name to list: "=C:=x" has nothing
    // before its first '=' and "NOEQ" has no '='. "B_2=secret=still" is cut at the first '=', so
    // no part of a value reaches the log.
    EXPECT_EQ(_CStartUp::environmentLines({"A=1", "=C:=x", "NOEQ", "B_2=secret=still"}),
              (QStringList{"Env: 4", "A", "B_2"}));
    const QStringList vBanner = _CStartUp::bannerLines();
    ASSERT_EQ(vBanner.size(), 6);
    EXPECT_EQ(vBanner.first(), QString(39, QLatin1Char('*')));
    EXPECT_TRUE(vBanner[3].startsWith(QLatin1String("Website: ")));
    EXPECT_FALSE(QPixmap(_CStartUp::iconPath()).isNull());
}

TEST(StartUp, LogFileSwitch)
{
    const QDate d(2026, 3, 4);
    struct C
    {
        QStringList vArgs;
        QString sExpect;
    };
    // The first switch wins, names match in any case, and a relative name is resolved against the
    // launch folder while an absolute one is kept. Without a value the name is built from the
    // title and the date, 2026-03-04 giving kvx8edit_20260304.log in the home folder. A name with
    // '?' yields an empty text, and so does a switch in the first place, which is taken for the
    // program.
    const QVector<C> vCases = {
        {{"prog", "--logfile=a.log", "--logfile=b.log"}, "/launch/a.log"},
        {{"prog", "--LogFn==x.log"}, "/launch/x.log"},
        {{"prog", "--logfile="}, "/home/u/kvx8edit_20260304.log"},
        {{"prog", "---LOGGING"}, "/home/u/kvx8edit_20260304.log"},
        {{"prog", "--logfile=/abs/z.log"}, "/abs/z.log"},
        {{"prog", "--logfile=a?b"}, QString()},
        {{"--logfile=first-arg-is-the-program"}, QString()},
        {{"prog", "file.kvx"}, QString()},
    };
    for (const C& c : vCases) {
        // vBytes owns the UTF-8 bytes that vPtrs points into, so it has to live until logFileOf
        // returns.
        std::vector<QByteArray> vBytes;
        std::vector<const char*> vPtrs;
        for (const QString& s : c.vArgs)
            vBytes.push_back(s.toUtf8());
        for (const QByteArray& x : vBytes)
            vPtrs.push_back(x.constData());
        EXPECT_EQ(_CStartUp::logFileOf(int(vPtrs.size()), vPtrs.data(), QStringLiteral("kvx8edit"), d,
                                       QStringLiteral("/launch"), QStringLiteral("/home/u")),
                  c.sExpect)
            << c.vArgs.join(' ').toStdString();
    }
}

TEST(StartUp, AttributeSwitchesSetAndClear)
{
    // Here the first element is already a switch, not a program name as in logFileOf. The unknown
    // name and the empty text add nothing to the result, which leaves three entries of the five.
    const char* vArgs[] = {"--UseOpenGLES", "--nosuchattribute", "", "--useopengles--", "-Use96Dpi"};
    const auto v = _CStartUp::applyAttributeSwitches(5, vArgs);
    ASSERT_EQ(v.size(), 3);
    // Names come back as typed, without their dashes; trailing dashes turn the switch into a
    // clear.
    EXPECT_EQ(v[0], qMakePair(QStringLiteral("UseOpenGLES"), true));
    EXPECT_EQ(v[1], qMakePair(QStringLiteral("useopengles"), false));
    // Switches apply in order: the first one set this attribute and the fourth cleared it again.
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_UseOpenGLES));
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_Use96Dpi));
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, false);
}

namespace {
// Loads the libraries from a folder of the test's own, with the given files linked in.
class RuntimeLibs : public ::testing::Test
{
protected:
    // Zip and GMP point at the built libraries from the start, so a test needs to choose only the
    // folder of the storage library, and overrides the others when it wants to.
    void SetUp() override
    {
        m_sDir = QDir::tempPath() + QStringLiteral("/libs");
        QDir().mkpath(m_sDir);
        m_sOldQsf = g_xOpt.m_sAppPathDllQsf5;
        m_sOldGmp = g_xOpt.m_sAppPathDllGmp;
        m_sOldZip = g_xOpt.m_sAppPathDllZip;
        g_xOpt.m_sAppPathDllZip = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");
        g_xOpt.m_sAppPathDllGmp = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");
    }
    void TearDown() override
    {
        g_xOpt.m_sAppPathDllQsf5 = m_sOldQsf;
        g_xOpt.m_sAppPathDllGmp = m_sOldGmp;
        g_xOpt.m_sAppPathDllZip = m_sOldZip;
        g_xOpt.m_bStorageCanEncrypt = false;
        // A test may leave the storage library unloaded or replaced by the probe library, and
        // g_xQsfDll is shared with the tests that follow.
        g_xQsfDll.setLibrary(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5.so"), true);
        QDir(m_sDir).removeRecursively();
    }
    void link(const QString& sTarget, const QString& sName)
    {
        // A failed ASSERT leaves only this helper; the calling test is marked failed but runs on.
        ASSERT_TRUE(QFile::link(sTarget, m_sDir + QLatin1Char('/') + sName));
    }
    QString m_sDir, m_sOldQsf, m_sOldGmp, m_sOldZip;
};
} // namespace

TEST_F(RuntimeLibs, EncryptingNameFirstAndGmpCandidatesInOrder)
{
    // Both names lead to the same library, so only the path kept in g_xQsfDll can tell which
    // candidate was tried first. The two GMP links below work the same way.
    link(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5.so"), QStringLiteral("qsf5e.so"));
    link(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5.so"), QStringLiteral("qsf5.so"));
    link(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/libgmp.so"), QStringLiteral("libgmp.10.so"));
    link(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/libgmp.so"), QStringLiteral("libgmp.so"));
    g_xOpt.m_sAppPathDllQsf5 = m_sDir;
    g_xOpt.m_sAppPathDllGmp = m_sDir;
    _CUiResponder::_CScope xUi;
    _CStartUp::loadRuntimeLibraries();
    EXPECT_EQ(g_xQsfDll.path(), m_sDir + QStringLiteral("/qsf5e"));
    EXPECT_TRUE(g_xQsfDll.isLoaded());
    EXPECT_EQ(g_xGmpDll.path(), m_sDir + QStringLiteral("/libgmp.10"));
    // GMP allocates through the program's functions.
    using FnAlloc = void* (*)(size_t);
    using FnRealloc = void* (*)(void*, size_t, size_t);
    using FnFree = void (*)(void*, size_t);
    // GMP itself is asked which allocation functions it holds, so the check does not depend on
    // what the loader believes it has set.
    auto fnGet = g_xGmpDll.resolveAs<void (*)(FnAlloc*, FnRealloc*, FnFree*)>("__gmp_get_memory_functions");
    ASSERT_TRUE(fnGet);
    FnAlloc fnA = nullptr;
    FnRealloc fnR = nullptr;
    FnFree fnF = nullptr;
    fnGet(&fnA, &fnR, &fnF);
    EXPECT_EQ(fnA, &_CMpz::cb_allocate_function);
    EXPECT_EQ(fnR, &_CMpz::cb_reallocate_function);
    EXPECT_EQ(fnF, &_CMpz::cb_free_function);
    // Our storage library builds no encrypting stream: no "e" in the version.
    EXPECT_FALSE(g_xOpt.m_bStorageCanEncrypt);
    EXPECT_FALSE(QCoreApplication::applicationVersion().endsWith(QLatin1Char('e')));
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
}

TEST_F(RuntimeLibs, MissingStorageLibraryIsReportedAndStartUpGoesOn)
{
    g_xOpt.m_sAppPathDllQsf5 = m_sDir + QStringLiteral("/missing");
    _CUiResponder::_CScope xUi;
    // The answer has to be queued before the load, since the box opens inside that call.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(0x400));
    _CStartUp::loadRuntimeLibraries();
    EXPECT_FALSE(g_xQsfDll.isLoaded());
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown()[0].sKind, QStringLiteral("Critical"));
    EXPECT_TRUE(_CUiResponder::shown()[0].text().contains(m_sDir + QStringLiteral("/missing/qsf5")));
    EXPECT_TRUE(g_xZipDll.isLoaded());
    EXPECT_TRUE(g_xGmpDll.isLoaded());
    // The main window still comes up, with the dashboard in front.
    g_xOpt.m_nLaunchCount = 5;
    std::unique_ptr<QMainWnd> pWnd;
    ASSERT_TRUE(app_test::makeAndAwaitStartUp([&pWnd] {
        pWnd = std::make_unique<QMainWnd>(static_cast<_CApplication*>(QCoreApplication::instance()), nullptr);
    }));
    EXPECT_TRUE(pWnd->isVisible());
    EXPECT_EQ(pWnd->centralLayout()->currentWidget(), pWnd->dashboard());
}

TEST_F(RuntimeLibs, AnEncryptingLibraryIsProbedAndEveryProbeStreamDestroyed)
{
    g_xOpt.m_sAppPathDllQsf5 = tarnel_test::qBuildPath("APP_TEST_PROBE_LIB_DIR");
    // A successful probe adds "e" to the process-wide version, so the old text is kept to be put
    // back at the end.
    const QString sVersion = QCoreApplication::applicationVersion();
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
    _CUiResponder::_CScope xUi;
    _CStartUp::loadRuntimeLibraries();
    EXPECT_EQ(g_xQsfDll.path(), tarnel_test::qBuildPath("APP_TEST_PROBE_LIB_DIR", "/qsf5e"));
    ASSERT_TRUE(g_xQsfDll.isLoaded());
    auto fnAlive = g_xQsfDll.resolveAs<int (*)()>("probe_streams_alive");
    auto fnKey = g_xQsfDll.resolveAs<int (*)()>("probe_last_key_length");
    ASSERT_TRUE(fnAlive && fnKey);
    // Each stream the probe library creates adds one and each destroyed one takes one off. Zero
    // alone would also hold if nothing had been created; the key length, -1 until an encrypting
    // stream is asked for, shows that the probe did run.
    EXPECT_EQ(fnAlive(), 0);
    EXPECT_EQ(fnKey(), 32);
    EXPECT_TRUE(g_xOpt.m_bStorageCanEncrypt);
    EXPECT_TRUE(QCoreApplication::applicationVersion().endsWith(QLatin1Char('e')));
    EXPECT_EQ(xLog.countStarting(QStringLiteral("qsf5: ") +
                                 tarnel_test::qBuildPath("APP_TEST_PROBE_LIB_DIR", "/qsf5e [Encryption]")),
              1);
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
    QCoreApplication::setApplicationVersion(sVersion);
}

TEST(Application, ThrowingSlotEndsTheLoopWithMinusTwo)
{
    auto* pApp = static_cast<_CApplication*>(QCoreApplication::instance());
    pApp->resetIdleTimer();
    EXPECT_EQ(pApp->secondsInIdle(), 0);
    // The timer fires only once exec is running, so the exception leaves a slot inside the loop.
    QTimer::singleShot(0, pApp, [] { throw std::runtime_error("escaped"); });
    _CUiResponder::_CScope xUi; // the beep is only counted
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
    // The beep count is a running total, so only its growth is compared.
    const int nBeeps = _CUiChoices::beepCount();
    EXPECT_EQ(QCoreApplication::exec(), -2);
    EXPECT_EQ(xLog.countStarting(QStringLiteral("Unhandled exception caught.")), 1);
    EXPECT_EQ(_CUiChoices::beepCount(), nBeeps + 1);
}

TEST(StartUp, WebKitKeepsNoPagesCachesOrOfflineStorage)
{
    // Values other than the expected ones are set first, so the checks cannot pass on what was
    // there before.
    QWebSettings::setMaximumPagesInCache(5);
    QWebSettings::setOfflineStorageDefaultQuota(1000);
    QWebSettings::setOfflineWebApplicationCacheQuota(1000);
    QWebSettings::globalSettings()->setAttribute(QWebSettings::PrivateBrowsingEnabled, false);
    _CStartUp::applyProcessSettings();
    EXPECT_EQ(QWebSettings::maximumPagesInCache(), 0);
    EXPECT_EQ(QWebSettings::offlineStorageDefaultQuota(), 0);
    EXPECT_EQ(QWebSettings::offlineWebApplicationCacheQuota(), 0);
    // The editor's attribute table reached the global settings.
    EXPECT_TRUE(QWebSettings::globalSettings()->testAttribute(QWebSettings::PrivateBrowsingEnabled));
    EXPECT_FALSE(QWebSettings::globalSettings()->testAttribute(QWebSettings::LocalContentCanAccessFileUrls));
}

// A signal while a box is open and a long operation runs: the end waits for the operation,
// then the box returns cancelled and the loop ends with 0.
TEST(TermSignals, TheEndWaitsForTheLongOperationThenCancelsTheBox)
{
    bool bBusy = true;
    _CTermSignals xSignals([&bBusy] { return bBusy; });
    QDialog xBox;
    int nBox = -1;
    bool bOpenWhileBusy = false;
    // Both inner timers fire in the box's own nested loop: the signal arrives with the box open,
    // and 300 ms later the box must still be visible before bBusy is released.
    QTimer::singleShot(0, &xBox, [&] {
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        QTimer::singleShot(300, [&] {
            bOpenWhileBusy = xBox.isVisible();
            bBusy = false;
        });
        nBox = xBox.exec();
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(bOpenWhileBusy);
    EXPECT_EQ(nBox, QDialog::Rejected);
    EXPECT_EQ(_CTermSignals::signalNumber(), SIGTERM);
}

// The GUI thread held up (in a store a plug-in runs, say): the start of the end is told at
// once from the watching thread, not only once the GUI thread gets to the signal; then the
// loop ends as ever.
TEST(TermSignals, TheEndIsToldWhileTheGuiThreadIsHeldUp)
{
    // Atomic because the watching thread writes it while this thread reads it.
    std::atomic<bool> bTold{false};
    _CTermSignals xSignals([] { return false; }, {}, 2000, [&bTold] { bTold = true; });
    ::raise(SIGTERM);
    QElapsedTimer xHeld;
    xHeld.start();
    // With no events running, only another thread can set bTold. The ten-second bound turns a
    // missing call into a failure instead of a hang.
    while (!bTold && xHeld.elapsed() < 10000)
        std::this_thread::yield(); // no events run here
    EXPECT_TRUE(bTold);
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

// As main ends after a signal: the loop has returned, the store deadline the signal set is
// lifted, the closing saves run. The watching thread, however late it gets to the signal,
// sets no deadline after that: it would cut those saves short. (Raised on this thread and
// the loop ended at once, the watcher is nearly always the later one.)
TEST(TermSignals, NoDeadlineIsSetOnceTheLoopHasEnded)
{
    // The outcome depends on which thread gets to the signal first, so one round would prove
    // little.
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        {
            _CTermSignals xSignals([] { return false; }, {}, 2000, [] { _CStoreDeadline::endWithin(2000); });
            ::raise(SIGTERM);
            // loopEnded has to come before lift: the other way round, the watching thread could
            // still set a deadline between the two calls.
            xSignals.loopEnded();
            _CStoreDeadline::lift();
        } // the watching thread has ended here
        EXPECT_FALSE(_CStoreDeadline::isSet());
        // Keeps a deadline from a failed round from running on into the next round or the rest of
        // the test process.
        _CStoreDeadline::lift();
    }
}
