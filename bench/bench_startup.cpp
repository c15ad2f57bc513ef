// Start-up: from the start of a process to the first item of the sample database shown
// (the sample as argument) against the start to the dashboard, each in fresh processes of
// this program (aim: at most 1.5 s more; 0.65 s of it are the program's own delays). Then,
// in this process, opening generated databases of 1,000 and 10,000 items until their first
// item shows (aim: at most 12x). Last, the installed program itself with generated note
// databases of 1,000, 10,000 and 100,000 notes on its command line, from the process start
// to the note shown in the HTML editor (aims: at most 0.35 s besides the program's own 650 ms
// of delays at 10,000 notes, at most 1.5x from 1,000 to 10,000 notes, and the database's
// open, from the command line handled to the database open, at most 11x from 10,000 to
// 100,000 notes), and then, once the program is idle (what the open left to read while idle
// read too: its main thread has used no more than 5 ms of processor time in the last
// 500 ms), the main thread's processor time since the start and the resident memory (aims:
// processor time at 100,000 notes at most 2x the 10,000 notes' figure; memory at most 95 MB
// at 10,000 notes and at most 1.5x from 10,000 to 100,000 notes). Run under xvfb-run to measure
// with a real X display; without a display the program runs offscreen. "--ready" runs the
// last part alone; the environment variable BENCH_STARTUP_PROGRAM names other builds of the
// program to measure (":" between), BENCH_STARTUP_RUNS the number of starts of each (3), and
// BENCH_STARTUP_KEEP keeps the generated databases, BENCH_STARTUP_INDEXED gives the note
// databases of the last part an index that is up to date (made once, before the starts; each
// start opens a database whose index reflects it). Besides the times it prints the main
// thread's processor time, which a loaded machine stretches less than the wall time.
// Prints the figures; exits 2 when an aim is missed.
// "--index-uses" measures the index's first use after a cut instead, in this process: at
// 100,000 notes (BENCH_INDEX_USES_NOTES changes it) of which 2,000 were rewritten by a writer
// that does not index, the database's open and first search (its word looked up) with its
// index clean and current (the floor), with the index behind by the rewrite (the search
// catches up the rewritten notes), and with the journal a kill left while that catch-up
// wrote the index (the search rolls it back and catches up); aim: the last at most 1.1x the
// second. Then at 10,000 notes without an index beside them, the first search, which makes
// the index, against the update command's indexDb; aim: at most 1.1x. The runs of each
// part alternate (BENCH_STARTUP_RUNS times, 3 by default) and the load is printed.
// For instruction counts (bench/count-ratio.sh): "--make-notes NOTES PATH" writes the note
// database of that size ("--make-plain-notes": none labelled or dated, for
// bench/idle-slices.sh), and "--count open PATH" opens it as the program does until its
// first item can show (the database opened, the outline's top level filled, the first
// item's note read), once, then once more inside the counted scope.
#include "app/Application.h"
#include "app/QMainWnd.h"
#include "bench/InstrCount.h"
#include "bench/Vocabulary.h"
#include "core/HtmlUtils.h"
#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/IndexEngine.h"
#include "model/tests/IndexKill.h"
#include "panes/QDbOutlineView.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {
const QString kRoot = QStringLiteral("/Viduruvid/data/");
bool s_bPostProcessed = false;

// The start-up step logs the command line right before it picks the dashboard or the tabs.
void messageHandler(QtMsgType, const QMessageLogContext&, const QString& sMsg)
{
    if (sMsg.startsWith(QLatin1String("Commandline/argc:")))
        s_bPostProcessed = true;
}

void initProcess()
{
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    // The lists derived from the defaults (file types the editors show), as a real start
    // makes them; without them the sample's note asks a question nobody answers.
    g_xOpt.m_sAppPathSpecs = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/specs");
    g_xOpt._validate_settings();
    g_xOpt.loadAppVerInfo();
    g_xOpt.m_nLaunchCount = 5; // no first-use question
    g_xOpt.m_vMRUDBs.clear();
    g_xOpt.m_nMRUDBsAutoLoadMaxNum = 0;
    g_xOpt.m_sAppPathDllIndexer = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");
    g_xQsfDll.setLibrary(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5.so"), true);
    _CHtmlUtils::setEntitiesFilePath(
        tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/specs/htmlentities.ini"));
    g_xIndexEngine.init();
}

bool waitFor(const std::function<bool()>& fn, int nMs)
{
    QElapsedTimer t;
    t.start();
    while (!fn()) {
        if (t.elapsed() > nMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ::usleep(1000);
    }
    return true;
}

bool firstItemShown(QMainWnd& xWnd)
{
    QDbView* p = xWnd.dbView(-1);
    return p && p->curContentEditor() && !p->curInfoItem().isEmpty();
}

// One measured start in this process: "dash" or "sample" (the database is an argument).
int childMain(int argc, char** argv, bool bSample)
{
    QElapsedTimer t;
    t.start();
    qInstallMessageHandler(&messageHandler);
    _CApplication xApp(argc, argv);
    initProcess();
    QMainWnd xWnd(&xApp, nullptr);
    xWnd.show();
    const bool bOk = bSample ? waitFor([&] { return firstItemShown(xWnd); }, 60000)
                             : waitFor([&] { return s_bPostProcessed; }, 60000) &&
                                   waitFor([&] { return xWnd.isDashboardVisible(); }, 60000);
    const qint64 nMs = t.elapsed();
    std::printf("%lld\n", static_cast<long long>(bOk ? nMs : -1));
    xWnd.closeAllDbs();
    return bOk ? 0 : 1;
}

QString scratchDir()
{
    static QString s;
    if (s.isEmpty()) {
        char aTemplate[] = "/tmp/bench_startup.XXXXXX";
        s = QString::fromLocal8Bit(mkdtemp(aTemplate));
    }
    return s;
}

// Runs one child start; its time in ms, or -1.
qint64 childRun(const QStringList& vArgs)
{
    QProcess x;
    QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
    xEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    xEnv.insert(QStringLiteral("HOME"), scratchDir());
    x.setProcessEnvironment(xEnv);
    x.start(QCoreApplication::applicationFilePath(), vArgs);
    if (!x.waitForFinished(120000) || x.exitCode() != 0)
        return -1;
    return QString::fromLatin1(x.readAllStandardOutput())
        .trimmed()
        .section(QLatin1Char('\n'), -1)
        .toLongLong();
}

qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// Ten top-level items, each with n / 10 - 1 children.
QString generatedDb(int nItems)
{
    const QString sPath = scratchDir() + QStringLiteral("/g%1.kvx").arg(nItems);
    _CDbItem x;
    int nErr = 0;
    if (!x.create(sPath, 0, QString(), true, nErr))
        return QString();
    for (int t = 0; t < 10; ++t) {
        const QString sTop = kRoot + QStringLiteral("t%1/").arg(t);
        x.getFolder(sTop, true);
        x.setHint(sTop, QStringLiteral("Topic %1").arg(t));
        for (int c = 0; c < nItems / 10 - 1; ++c) {
            const QString sChild = sTop + QStringLiteral("c%1/").arg(c);
            x.getFolder(sChild, true);
            x.setHint(sChild, QStringLiteral("Note %1").arg(c));
        }
    }
    return x.commitChanges(nErr) ? sPath : QString();
}

// Groups of 100 notes below the data root, each a title and an HTML note of about 200 words
// from a fixed-seed vocabulary (a group has a note of its own too, so that the first item
// shown is a note); every tenth note labelled, every twentieth dated (unless bTagged is
// false: the outline's rows and the first item's relations then need no item id, so the
// ids are read while idle). Without an index, unless bIndexed: then with one that reflects
// the database.
QString noteDbAt(int nNotes, const QString& sPath, bool bTagged = true, bool bIndexed = false)
{
    const bool bWasIndexing = std::exchange(g_xOpt.m_bIndexAutoExecOnSave, bIndexed);
    struct _CRestore
    {
        bool b;
        ~_CRestore() { g_xOpt.m_bIndexAutoExecOnSave = b; }
    } xRestore{bWasIndexing};
    _CDbItem x;
    int nErr = 0;
    if (!x.create(sPath, 0, QString(), true, nErr))
        return QString();
    (void)QFile::remove(x.makeIndexFileName()); // one of an earlier run
    std::mt19937 xGen(20261216);
    std::uniform_int_distribution<int> xCount(180, 220);
    const std::vector<QString> vWords = benchVocabulary(xGen, 3);
    std::uniform_int_distribution<size_t> xWord(0, vWords.size() - 1);
    if (bTagged && x.createLabel(QString(), QStringLiteral("Tagged"), -1).isEmpty())
        return QString();
    for (int i = 0; i < nNotes; ++i) {
        const QString sGroup = kRoot + QStringLiteral("g%1/").arg(i / 100);
        auto fnNote = [&](const QString& sFolder) {
            QStringList vText;
            for (int n = xCount(xGen); n > 0; --n)
                vText << vWords[xWord(xGen)];
            const QString sHtml = QStringLiteral("<html><body><p>") + vText.join(QLatin1Char(' ')) +
                                  QStringLiteral("</p></body></html>");
            return x.saveUtf8(sFolder + QStringLiteral("_~_~_notes.html"), sHtml, false, true) > 0;
        };
        if (i % 100 == 0 && (!x.getFolder(sGroup, true) ||
                             !x.setHint(sGroup, QStringLiteral("Group %1").arg(i / 100)) || !fnNote(sGroup)))
            return QString();
        const QString sItem = sGroup + QStringLiteral("n%1/").arg(i % 100);
        if (!x.getFolder(sItem, true) || !x.setHint(sItem, QStringLiteral("Note %1").arg(i)) ||
            !fnNote(sItem))
            return QString();
        if (bTagged && i % 10 == 0 && !x.labelInfoItem(QStringLiteral("Tagged"), sItem))
            return QString();
        if (bTagged && i % 20 == 0 &&
            !x.linkWithCalendar(sItem, QDate(2024, 1, 1).addDays(i / 20 % 365), QDate(), 0, 0))
            return QString();
    }
    if (!x.commitChanges(nErr))
        return QString();
    // The commit indexed what it stored.
    if (bIndexed && (!x.openIndex(true) || !x.indexMissesNothing()))
        return QString();
    return sPath;
}

QString noteDb(int nNotes, bool bIndexed)
{
    return noteDbAt(nNotes,
                    scratchDir() + QStringLiteral("/notes%1%2.kvx").arg(nNotes).arg(bIndexed ? "i" : ""),
                    true, bIndexed);
}

// Opens the database as a view does until its first item can show: the outline's top level,
// the first item's note read. Closes it again.
bool openToFirstItem(const QString& sPath, bool bCounted)
{
    bool bOk = false;
    {
        std::unique_ptr<_CCountedScope> pScope(bCounted ? new _CCountedScope : nullptr);
        int nErr = 0;
        _CDbItem* p = g_vDbItems.open(sPath, false, 0, QString(), nErr);
        if (p) {
            QDbOutlineView xOutline(nullptr, p, false);
            xOutline.ensureChildItems(static_cast<QTreeWidgetItem*>(nullptr), false);
            QTreeWidgetItem* pFirst = xOutline.topLevelItem(0);
            const QString sNote =
                pFirst ? xOutline.pathOf(pFirst) + QStringLiteral("_~_~_notes.html") : QString();
            bOk = !sNote.isEmpty() && !p->loadText(sNote, QString()).isEmpty();
        }
    }
    g_vDbItems.clear();
    return bOk;
}

// What one start of the program showed: the time from the process start to each marker
// line of its log (-1 when it never came) and the resident memory at the last one.
struct _CReadyRun
{
    std::vector<qint64> vMarks;
    qint64 nRssKb = -1;     // at the editor ready
    qint64 nCpuMs = -1;     // the main thread's processor time, user and system, at the editor ready
    qint64 nIdleMs = -1;    // from the process start to idle
    qint64 nIdleRssKb = -1; // once idle
    qint64 nIdleCpuMs = -1; // the main thread's processor time from the start to idle
};

// The log lines marking the steps of a start with a database on the command line: the
// window shown, the command line handled (after the first 300 ms delay), the database open,
// the outline filled (after 50 ms), the note opened (after 300 ms), the editor ready.
const char* const c_vReadyMarks[] = {
    "Env:",          "Commandline/argc:",       "OpenDB:", "Load child info items:",
    "openInfoItem:", "htmlEdit::initCompleted:"};
constexpr int c_nReadyMarks = int(sizeof(c_vReadyMarks) / sizeof(c_vReadyMarks[0]));

// The machine's load averages over 1, 5 and 15 minutes, as the system gives them.
QString loadAverages()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

qint64 mainThreadCpuMsOf(qint64 nPid)
{
    QFile f(QStringLiteral("/proc/%1/task/%1/schedstat").arg(nPid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    bool bOk = false;
    const qint64 nNs = f.readAll().split(' ').value(0).trimmed().toLongLong(&bOk);
    return bOk ? nNs / 1000000 : -1;
}

qint64 rssKbOf(qint64 nPid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(nPid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& x : f.readAll().split('\n')) {
        if (x.startsWith("VmRSS:"))
            return x.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The programs measured: the one built beside this benchmark, or, to set builds side by
// side in one run, the ones BENCH_STARTUP_PROGRAM names (paths separated by ":").
QStringList programPaths()
{
    const QStringList v =
        qEnvironmentVariable("BENCH_STARTUP_PROGRAM").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return v.isEmpty() ? QStringList{tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/kvx8edit")} : v;
}

// Starts the program on the database with a home of its own (a settings file that skips the
// first-use question and reopens nothing) and ends it once the editor is ready.
_CReadyRun readyRun(const QString& sProgram, const QString& sDb)
{
    const QString sHome = scratchDir() + QStringLiteral("/readyhome");
    QDir().mkpath(sHome);
    {
        QFile f(sHome + QStringLiteral("/.kvx8edit8.ini"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write("[General]\nStats.LaunchCount=5\nMRU.DBs.AutoLoad.MaxNum=0\n");
    }
    QProcess x;
    QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
    if (!xEnv.contains(QStringLiteral("DISPLAY")))
        xEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
        xEnv.remove(QStringLiteral("QT_QPA_PLATFORM"));
    xEnv.insert(QStringLiteral("HOME"), sHome);
    x.setProcessEnvironment(xEnv);
    x.setProcessChannelMode(QProcess::MergedChannels);
    _CReadyRun xOut;
    xOut.vMarks.assign(c_nReadyMarks, -1);
    QElapsedTimer t;
    t.start();
    x.start(sProgram, {sDb});
    QByteArray xSeen;
    int iNext = 0;
    while (iNext < c_nReadyMarks && t.elapsed() < 120000 && x.state() != QProcess::NotRunning) {
        if (!x.waitForReadyRead(2) && x.bytesAvailable() == 0)
            continue;
        const qint64 nNow = t.elapsed();
        xSeen += x.readAll();
        // Lines end with a line feed; the markers open a line.
        while (iNext < c_nReadyMarks && (xSeen.startsWith(c_vReadyMarks[iNext]) ||
                                         xSeen.contains(QByteArray("\n") + c_vReadyMarks[iNext])))
            xOut.vMarks[iNext++] = nNow;
        if (iNext == c_nReadyMarks) {
            xOut.nRssKb = rssKbOf(x.processId());
            xOut.nCpuMs = mainThreadCpuMsOf(x.processId());
        }
    }
    // Idle: the main thread used at most 5 ms of processor time over the last 500 ms (the
    // idle reads run in slices of a millisecond one after another while they last).
    constexpr int kSampleMs = 100;
    constexpr int kWindow = 5;
    std::vector<qint64> vCpu;
    while (iNext == c_nReadyMarks && t.elapsed() < 120000 && x.state() != QProcess::NotRunning) {
        (void)x.waitForReadyRead(kSampleMs);
        (void)x.readAll();
        vCpu.push_back(mainThreadCpuMsOf(x.processId()));
        if (int(vCpu.size()) > kWindow && vCpu.back() >= 0 &&
            vCpu.back() - vCpu[vCpu.size() - 1 - kWindow] <= 5) {
            xOut.nIdleMs = t.elapsed();
            xOut.nIdleRssKb = rssKbOf(x.processId());
            xOut.nIdleCpuMs = vCpu.back();
            break;
        }
    }
    x.terminate();
    if (!x.waitForFinished(60000))
        x.kill();
    return xOut;
}

qint64 openUntilFirstItem(QMainWnd& xWnd, const QString& sPath)
{
    QElapsedTimer t;
    t.start();
    if (!xWnd.openMountDb(sPath, false) || !waitFor([&] { return firstItemShown(xWnd); }, 120000))
        return -1;
    const qint64 n = t.elapsed();
    xWnd.closeAllDbs();
    return n;
}
int earlierParts(_CApplication& xApp);
int readyParts();
int indexUseParts();
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--child-dash") == 0)
        return childMain(argc, argv, false);
    if (argc >= 3 && std::strcmp(argv[1], "--child-sample") == 0)
        return childMain(argc, argv, true);

    const bool bMake = argc == 4 && (std::strcmp(argv[1], "--make-notes") == 0 ||
                                     std::strcmp(argv[1], "--make-plain-notes") == 0);
    if (bMake || (argc == 4 && std::strcmp(argv[1], "--count") == 0)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        _CApplication xApp(argc, argv);
        initProcess();
        if (bMake) {
            const bool bTagged = std::strcmp(argv[1], "--make-notes") == 0;
            return noteDbAt(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]), bTagged).isEmpty() ? 1 : 0;
        }
        if (std::strcmp(argv[2], "open") != 0)
            return 2;
        const QString sDb = QString::fromLocal8Bit(argv[3]);
        return openToFirstItem(sDb, false) && openToFirstItem(sDb, true) ? 0 : 1;
    }

    if (argc == 3 && std::strcmp(argv[1], "--kill-catchup") == 0) {
        // The child killed while its first search's catch-up writes the index.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        _CApplication xApp(argc, argv);
        initProcess();
        std::fprintf(stderr, "%s\n",
                     qPrintable(tarnel_test::writeIndexThenDie(QString::fromLocal8Bit(argv[2]),
                                                               QStringLiteral("catchup"))));
        return 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--index-uses") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(&messageHandler); // the figures alone
        _CApplication xApp(argc, argv);
        initProcess();
        const int nResult = indexUseParts();
        QDir(scratchDir()).removeRecursively();
        return nResult;
    }
    const bool bReadyOnly = argc >= 2 && std::strcmp(argv[1], "--ready") == 0;
    const QByteArray xPlatform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(&messageHandler);
    _CApplication xApp(argc, argv);
    initProcess();
    int nResult = 0;
    if (!bReadyOnly)
        nResult = earlierParts(xApp);
    qputenv("QT_QPA_PLATFORM", xPlatform);
    if (readyParts() != 0)
        nResult = 2;
    // BENCH_STARTUP_KEEP keeps the generated databases for a profile of one start.
    if (qEnvironmentVariableIsSet("BENCH_STARTUP_KEEP"))
        std::printf("databases kept in %s\n", qPrintable(scratchDir()));
    else
        QDir(scratchDir()).removeRecursively();
    return nResult;
}

namespace {
int earlierParts(_CApplication& xApp)
{
    int nResult = 0;

    const QString sSample = scratchDir() + QStringLiteral("/sample.kvx");
    QFile::copy(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/samples/sample0.kvx"), sSample);
    std::vector<qint64> vDash, vSample;
    for (int i = 0; i < 3; ++i) {
        vDash.push_back(childRun({QStringLiteral("--child-dash")}));
        vSample.push_back(childRun({QStringLiteral("--child-sample"), sSample}));
    }
    const qint64 nDash = median(vDash), nSample = median(vSample);
    std::printf("start to dashboard      %6lld ms (median of 3)\n", static_cast<long long>(nDash));
    std::printf("start to sample's item  %6lld ms (median of 3)\n", static_cast<long long>(nSample));
    const bool bStartOk = nDash > 0 && nSample > 0 && nSample - nDash <= 1500;
    std::printf("  difference            %6lld ms (aim <= 1500) %s\n",
                static_cast<long long>(nSample - nDash), bStartOk ? "ok" : "OVER");
    if (!bStartOk)
        nResult = 2;

    const QString s1k = generatedDb(1000), s10k = generatedDb(10000);
    if (s1k.isEmpty() || s10k.isEmpty()) {
        std::fprintf(stderr, "could not make the databases in %s\n", qPrintable(scratchDir()));
        return 2;
    }
    std::vector<qint64> v1k, v10k;
    {
        QMainWnd xWnd(&xApp, nullptr);
        xWnd.show();
        waitFor([] { return s_bPostProcessed; }, 60000);
        for (int i = 0; i < 3; ++i) {
            v1k.push_back(openUntilFirstItem(xWnd, s1k));
            v10k.push_back(openUntilFirstItem(xWnd, s10k));
        }
    }
    const qint64 n1k = median(v1k), n10k = median(v10k);
    const double dRatio = n1k > 0 ? double(n10k) / double(n1k) : 0;
    std::printf("open 1,000 items        %6lld ms (median of 3)\n", static_cast<long long>(n1k));
    std::printf("open 10,000 items       %6lld ms (median of 3)\n", static_cast<long long>(n10k));
    const bool bScaleOk = n1k > 0 && n10k > 0 && dRatio <= 12.0;
    std::printf("  ratio                 %6.2fx (aim <= 12x) %s\n", dRatio, bScaleOk ? "ok" : "OVER");
    if (!bScaleOk)
        nResult = 2;
    return nResult;
}

int readyParts()
{
    const int vSizes[] = {1000, 10000, 100000};
    constexpr int c_nSizes = int(sizeof(vSizes) / sizeof(vSizes[0]));
    QString vDbs[c_nSizes];
    const bool bIndexed = qEnvironmentVariableIsSet("BENCH_STARTUP_INDEXED");
    for (int n = 0; n < c_nSizes; ++n) {
        vDbs[n] = noteDb(vSizes[n], bIndexed);
        if (vDbs[n].isEmpty()) {
            std::fprintf(stderr, "could not make the note databases in %s\n", qPrintable(scratchDir()));
            return 2;
        }
    }
    // The runs of all sizes and all programs alternate, so that a change of the machine's
    // load hits them all. BENCH_STARTUP_RUNS sets how many (3 by default; more on a loaded
    // machine).
    const QStringList vPrograms = programPaths();
    const int nEach = std::max(1, qEnvironmentVariableIsSet("BENCH_STARTUP_RUNS")
                                      ? qEnvironmentVariableIntValue("BENCH_STARTUP_RUNS")
                                      : 3);
    const QString sLoadBefore = loadAverages();
    std::vector<std::vector<std::vector<_CReadyRun>>> vRuns(
        size_t(vPrograms.size()), std::vector<std::vector<_CReadyRun>>(size_t(c_nSizes)));
    for (int i = 0; i < nEach; ++i) {
        for (int p = 0; p < vPrograms.size(); ++p)
            for (int n = 0; n < c_nSizes; ++n)
                vRuns[size_t(p)][size_t(n)].push_back(readyRun(vPrograms[p], vDbs[n]));
    }
    std::printf("load averages (1, 5, 15 min): %s before the starts, %s after\n", qPrintable(sLoadBefore),
                qPrintable(loadAverages()));
    auto fnMedianMark = [](const std::vector<_CReadyRun>& v, int iMark) {
        std::vector<qint64> vMs;
        for (const _CReadyRun& x : v)
            vMs.push_back(x.vMarks[iMark]);
        return median(vMs);
    };
    // The database's open: from the command line handled to the database open.
    auto fnMedianOpen = [](const std::vector<_CReadyRun>& v) {
        std::vector<qint64> vMs;
        for (const _CReadyRun& x : v)
            vMs.push_back(x.vMarks[1] >= 0 && x.vMarks[2] >= 0 ? x.vMarks[2] - x.vMarks[1] : -1);
        return median(vMs);
    };
    auto fnMedianCpu = [](const std::vector<_CReadyRun>& v) {
        std::vector<qint64> vMs;
        for (const _CReadyRun& x : v)
            vMs.push_back(x.nCpuMs);
        return median(vMs);
    };
    auto fnMedianRss = [](const std::vector<_CReadyRun>& v) {
        std::vector<qint64> vKb;
        for (const _CReadyRun& x : v)
            vKb.push_back(x.nRssKb);
        return median(vKb);
    };
    // A figure once idle, by its member.
    auto fnMedianIdle = [](const std::vector<_CReadyRun>& v, qint64 _CReadyRun::*pField) {
        std::vector<qint64> vOut;
        for (const _CReadyRun& x : v)
            vOut.push_back(x.*pField);
        return median(vOut);
    };
    bool bAllOk = true;
    for (int p = 0; p < vPrograms.size(); ++p) {
        const std::vector<std::vector<_CReadyRun>>& v = vRuns[size_t(p)];
        std::printf("%s: start to editor ready, %s, %s (median of %d, ms from the process start)\n",
                    qPrintable(vPrograms[p]),
                    qEnvironmentVariableIsSet("DISPLAY") ? "X display" : "offscreen",
                    bIndexed ? "index up to date" : "no index", nEach);
        std::printf("  %-26s %8s %8s %8s\n", "step", "1,000", "10,000", "100,000");
        for (int i = 0; i < c_nReadyMarks; ++i)
            std::printf("  %-26s %8lld %8lld %8lld\n", c_vReadyMarks[i],
                        static_cast<long long>(fnMedianMark(v[0], i)),
                        static_cast<long long>(fnMedianMark(v[1], i)),
                        static_cast<long long>(fnMedianMark(v[2], i)));
        const qint64 nDelays = 300 + 50 + 300;
        const qint64 n1k = fnMedianMark(v[0], c_nReadyMarks - 1),
                     n10k = fnMedianMark(v[1], c_nReadyMarks - 1);
        const qint64 n100k = fnMedianMark(v[2], c_nReadyMarks - 1);
        const qint64 nWork1k = n1k - nDelays, nWork10k = n10k - nDelays, nWork100k = n100k - nDelays;
        const double dRatio = nWork1k > 0 ? double(nWork10k) / double(nWork1k) : 0;
        std::printf("  besides the 650 ms delays %8lld %8lld %8lld (aim at 10,000: <= 350)\n",
                    static_cast<long long>(nWork1k), static_cast<long long>(nWork10k),
                    static_cast<long long>(nWork100k));
        std::printf("  main thread's CPU, ms     %8lld %8lld %8lld\n",
                    static_cast<long long>(fnMedianCpu(v[0])), static_cast<long long>(fnMedianCpu(v[1])),
                    static_cast<long long>(fnMedianCpu(v[2])));
        std::printf("  resident memory, MB       %8.1f %8.1f %8.1f\n", double(fnMedianRss(v[0])) / 1024.0,
                    double(fnMedianRss(v[1])) / 1024.0, double(fnMedianRss(v[2])) / 1024.0);
        std::printf("  once idle: ms from start  %8lld %8lld %8lld\n",
                    static_cast<long long>(fnMedianIdle(v[0], &_CReadyRun::nIdleMs)),
                    static_cast<long long>(fnMedianIdle(v[1], &_CReadyRun::nIdleMs)),
                    static_cast<long long>(fnMedianIdle(v[2], &_CReadyRun::nIdleMs)));
        const qint64 nIdleCpu10k = fnMedianIdle(v[1], &_CReadyRun::nIdleCpuMs),
                     nIdleCpu100k = fnMedianIdle(v[2], &_CReadyRun::nIdleCpuMs);
        std::printf("  main thread's CPU, ms     %8lld %8lld %8lld\n",
                    static_cast<long long>(fnMedianIdle(v[0], &_CReadyRun::nIdleCpuMs)),
                    static_cast<long long>(nIdleCpu10k), static_cast<long long>(nIdleCpu100k));
        const qint64 nIdleRss10k = fnMedianIdle(v[1], &_CReadyRun::nIdleRssKb),
                     nIdleRss100k = fnMedianIdle(v[2], &_CReadyRun::nIdleRssKb);
        std::printf("  resident memory, MB       %8.1f %8.1f %8.1f\n",
                    double(fnMedianIdle(v[0], &_CReadyRun::nIdleRssKb)) / 1024.0,
                    double(nIdleRss10k) / 1024.0, double(nIdleRss100k) / 1024.0);
        const double dCpuRatio = nIdleCpu10k > 0 ? double(nIdleCpu100k) / double(nIdleCpu10k) : 0;
        const double dRssRatio = nIdleRss10k > 0 ? double(nIdleRss100k) / double(nIdleRss10k) : 0;
        const bool bIdleOk = nIdleCpu10k > 0 && nIdleCpu100k > 0 && dCpuRatio <= 2.0 && nIdleRss10k > 0 &&
                             nIdleRss100k > 0 && dRssRatio <= 1.5 && nIdleRss10k <= 95 * 1024;
        std::printf("  idle 10,000 -> 100,000    CPU %.2fx (aim <= 2x), memory %.2fx (aim <= 1.5x, "
                    "at 10,000 <= 95 MB) %s\n",
                    dCpuRatio, dRssRatio, bIdleOk ? "ok" : "OVER");
        const bool bOk = n1k > 0 && n10k > 0 && nWork10k <= 350 && dRatio <= 1.5;
        std::printf("  ratio 1,000 -> 10,000     %7.2fx (aim <= 1.5x) %s\n", dRatio, bOk ? "ok" : "OVER");
        const qint64 nOpen10k = fnMedianOpen(v[1]), nOpen100k = fnMedianOpen(v[2]);
        const double dOpenRatio = nOpen10k > 0 ? double(nOpen100k) / double(nOpen10k) : 0;
        const bool bOpenOk = nOpen10k > 0 && nOpen100k > 0 && dOpenRatio <= 11.0;
        std::printf("  open (argc: -> OpenDB:)   %8lld %8lld %8lld\n",
                    static_cast<long long>(fnMedianOpen(v[0])), static_cast<long long>(nOpen10k),
                    static_cast<long long>(nOpen100k));
        std::printf("  open 10,000 -> 100,000    %7.2fx (aim <= 11x) %s\n", dOpenRatio,
                    bOpenOk ? "ok" : "OVER");
        bAllOk = bAllOk && bOk && bOpenOk && bIdleOk;
    }
    return bAllOk ? 0 : 2;
}
} // namespace

namespace {
// The database and its index (and a journal beside it, when there is one) copied to the
// work names; false when a copy failed.
bool copyDbFiles(const QString& sFrom, const QString& sTo)
{
    bool bOk = true;
    for (const char* pszExt : {".kvx", ".dbindex", ".dbindex-journal"}) {
        const QString sSrc = sFrom + QLatin1String(pszExt), sDst = sTo + QLatin1String(pszExt);
        QFile::remove(sDst);
        if (QFile::exists(sSrc))
            bOk = QFile::copy(sSrc, sDst) && bOk;
    }
    return bOk;
}

// Opens the database and runs the first search's opening of the index (with the one word
// looked up); the milliseconds, or -1 when the search would not have found the word.
qint64 openAndFirstSearch(const QString& sDb, const QString& sWord)
{
    // Every run parses what it indexes, as a new process does.
    (void)g_xIndexEngine.clearCache();
    QElapsedTimer t;
    t.start();
    _CDbItem x;
    int nErr = 0;
    if (!x.open(sDb, false, 0, QString(), nErr) || x.openIndexForSearch() != _CDbItem::_TIndexUse::Ready)
        return -1;
    _CIndexDb::_COccurs m;
    if (x.m_xIndexDb.query(sWord, m) < 1)
        return -1;
    const qint64 n = t.elapsed();
    (void)x.close();
    return n;
}

int indexUseParts()
{
    const int nEach = std::max(1, qEnvironmentVariableIsSet("BENCH_STARTUP_RUNS")
                                      ? qEnvironmentVariableIntValue("BENCH_STARTUP_RUNS")
                                      : 3);
    const int nNotes = qEnvironmentVariableIsSet("BENCH_INDEX_USES_NOTES")
                           ? qEnvironmentVariableIntValue("BENCH_INDEX_USES_NOTES")
                           : 100000;
    constexpr int kRewritten = 2000;
    const QString sDir = scratchDir();
    const QString sClean = sDir + QStringLiteral("/clean"), sBehind = sDir + QStringLiteral("/behind"),
                  sHot = sDir + QStringLiteral("/hot"), sWork = sDir + QStringLiteral("/work");
    QElapsedTimer tMake;
    tMake.start();
    if (noteDbAt(nNotes, sClean + QStringLiteral(".kvx"), true, true).isEmpty())
        return 2;
    // The rewrite: every 50th note (its group's items) holds the word "rewrittenw" now.
    if (!copyDbFiles(sClean, sBehind))
        return 2;
    {
        const bool bWas = std::exchange(g_xOpt.m_bIndexAutoExecOnSave, false);
        _CDbItem x;
        int nErr = 0;
        bool bOk = x.open(sBehind + QStringLiteral(".kvx"), false, 0, QString(), nErr);
        for (int i = 0; bOk && i < kRewritten; ++i) {
            const int n = i * (nNotes / kRewritten);
            const QString sItem = kRoot + QStringLiteral("g%1/n%2/").arg(n / 100).arg(n % 100);
            bOk = x.saveUtf8(
                      sItem + QStringLiteral("_~_~_notes.html"),
                      QStringLiteral("<html><body><p>rewrittenw note %1 of the rewrite</p></body></html>")
                          .arg(i),
                      false, true) > 0;
        }
        bOk = bOk && x.commitChanges(nErr) && x.close();
        g_xOpt.m_bIndexAutoExecOnSave = bWas;
        if (!bOk)
            return 2;
    }
    // The hot journal: a child's first search killed while its catch-up writes the index.
    if (!copyDbFiles(sBehind, sHot))
        return 2;
    {
        QProcess xChild;
        xChild.setProcessChannelMode(QProcess::MergedChannels);
        xChild.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--kill-catchup"), sHot + QStringLiteral(".kvx")});
        if (!xChild.waitForFinished(600000) || xChild.exitStatus() != QProcess::CrashExit ||
            !QFile::exists(sHot + QStringLiteral(".dbindex-journal"))) {
            std::fprintf(stderr, "no journal was left: %s\n", xChild.readAll().constData());
            return 2;
        }
    }
    std::printf("index uses at %d notes (%d rewritten), made in %lld s; load averages (1, 5, 15 min): %s\n",
                nNotes, kRewritten, static_cast<long long>(tMake.elapsed() / 1000),
                qPrintable(loadAverages()));
    std::vector<qint64> vClean, vBehind, vHot;
    for (int i = 0; i < nEach; ++i) {
        for (const auto& x : {std::make_pair(&sClean, &vClean), std::make_pair(&sBehind, &vBehind),
                              std::make_pair(&sHot, &vHot)}) {
            if (!copyDbFiles(*x.first, sWork))
                return 2;
            x.second->push_back(openAndFirstSearch(sWork + QStringLiteral(".kvx"),
                                                   x.first == &sClean ? QStringLiteral("group")
                                                                      : QStringLiteral("rewrittenw")));
        }
    }
    const qint64 nClean = median(vClean), nBehind = median(vBehind), nHot = median(vHot);
    std::printf("  open and first search, index clean and current  %7lld ms (median of %d)\n",
                static_cast<long long>(nClean), nEach);
    std::printf("  the same, index behind by the rewrite           %7lld ms\n",
                static_cast<long long>(nBehind));
    std::printf("  the same, the catch-up's journal left by a kill %7lld ms\n", static_cast<long long>(nHot));
    const double dHot = nBehind > 0 ? double(nHot) / double(nBehind) : 0;
    const bool bHotOk = nClean > 0 && nBehind > 0 && nHot > 0 && dHot <= 1.1;
    std::printf("  journal left / behind                           %7.2fx (aim <= 1.1x) %s\n", dHot,
                bHotOk ? "ok" : "OVER");

    // The first search of a database without an index against the update command.
    const QString sBare = sDir + QStringLiteral("/bare");
    if (noteDbAt(10000, sBare + QStringLiteral(".kvx")).isEmpty())
        return 2;
    QFile::remove(sBare + QStringLiteral(".dbindex"));
    std::vector<qint64> vSearch, vCommand;
    for (int i = 0; i < nEach; ++i) {
        for (const bool bSearch : {true, false}) {
            if (!copyDbFiles(sBare, sWork))
                return 2;
            _CDbItem x;
            int nErr = 0;
            if (!x.open(sWork + QStringLiteral(".kvx"), false, 0, QString(), nErr))
                return 2;
            (void)g_xIndexEngine.clearCache();
            QElapsedTimer t;
            t.start();
            bool bOk = true;
            if (bSearch)
                bOk = x.openIndexForSearch() == _CDbItem::_TIndexUse::Ready;
            else
                x.indexDb();
            const qint64 n = t.elapsed();
            bOk = bOk && x.indexMissesNothing();
            (bSearch ? vSearch : vCommand).push_back(bOk ? n : -1);
            (void)x.close();
        }
    }
    const qint64 nSearch = median(vSearch), nCommand = median(vCommand);
    std::printf("10,000 notes without an index; load averages (1, 5, 15 min): %s\n",
                qPrintable(loadAverages()));
    std::printf("  the first search, which makes the index         %7lld ms (median of %d)\n",
                static_cast<long long>(nSearch), nEach);
    std::printf("  the update command's indexDb                    %7lld ms\n",
                static_cast<long long>(nCommand));
    const double dMade = nCommand > 0 ? double(nSearch) / double(nCommand) : 0;
    const bool bMadeOk = nSearch > 0 && nCommand > 0 && dMade <= 1.1;
    std::printf("  first search / update command                   %7.2fx (aim <= 1.1x) %s\n", dMade,
                bMadeOk ? "ok" : "OVER");
    return bHotOk && bMadeOk ? 0 : 2;
}
} // namespace
