// A deep tree against a wide one with the same number of items: a chain of N levels below
// one top item against N siblings below one top item (N = 10,000 unless BENCH_DEEP_LEVELS
// says otherwise). Four operations of each shape, on a shown outline with the program's event
// log on (standard error and a log file, as the program writes them):
//   open        the database opened as the program opens it: the file opened, its folder
//               tables checked to the end, and the outline's top level filled and painted;
//   expand-all  the "*" key on the top item of the outline, which expands every row below
//               it (each branch loaded as it opens), until the outline is laid out and
//               painted again;
//   key         after "*" and End (the last row: the deepest of the chain, the last sibling),
//               Up and Down in turn, BENCH_DEEP_KEYS (20) of them, each handled and painted: the
//               time of one;
//   show-last   on the opened database, the last row found by its path (each branch on the
//               way loaded) and made current, as a view shows again the item it showed
//               last, until the outline is painted.
// Each (operation, shape) runs in a fresh process of this program, the shapes alternating,
// BENCH_DEEP_RUNS rounds (3); the medians of the wall time and of the peak resident memory
// are printed, the chain against the siblings as a ratio, for each operation and for open
// and expand-all together (aim: at most 2x). The machine's load is printed before and after. Under
// xvfb-run the outline is shown on that display (the wait cursor then costs what it costs
// there); without a display, offscreen. The program itself: bench/deep-tree-program.sh.
// BENCH_DEEP_OTHER names another build of this benchmark (":" between several): its runs
// alternate with this build's, on the same databases, so that an old and a new build are
// measured in one run. BENCH_DEEP_DIR keeps the generated
// databases (a 10,000-level chain takes a while to make). A copy of the program takes the
// storage library qsf5.so from its own folder when one lies there.
// For instruction counts (bench/count-ratio.sh):
//   "--count open|expand-all|key|show-last|reload chain|siblings N" sets up as a run does and executes the
//   operation once inside the counted scope. reload (counted and "--run" only): after "*" on
//   the top item, the tree loaded again from the root, every expanded row re-expanded.
#include "bench/InstrCount.h"
#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "model/DbItem.h"
#include "settings/EventLogItems.h"
#include "panes/QDbOutlineView.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {
const QString kRoot = QStringLiteral("/Viduruvid/data/");

// Short names as the program draws them for new items (base 36, up to three digits here).
QString nameOf(int i)
{
    return QString::number(i + 1296, 36); // three digits for every i below 45,360
}

QString dataDir()
{
    static QString s;
    if (s.isEmpty()) {
        s = qEnvironmentVariable("BENCH_DEEP_DIR");
        if (s.isEmpty()) {
            char aTemplate[] = "/tmp/bench_deep_tree.XXXXXX";
            s = QString::fromLocal8Bit(mkdtemp(aTemplate));
        }
        QDir().mkpath(s);
    }
    return s;
}

QString templatePath(const QString& sShape, int nItems)
{
    return dataDir() + QStringLiteral("/%1-%2.kvx").arg(sShape).arg(nItems);
}

// Makes the database of the shape unless it is there: one top item "Top" and nItems items
// below it, as a chain or as siblings, each titled "Item i" and numbered (an item id each,
// as items made in the program have).
bool makeTemplate(const QString& sShape, int nItems)
{
    const QString sPath = templatePath(sShape, nItems);
    if (QFile::exists(sPath))
        return true;
    const QString sPart = sPath + QStringLiteral(".part");
    QFile::remove(sPart);
    _CDbItem xDb;
    int nErr = 0;
    if (!xDb.create(sPart, 0, QString(), true, nErr))
        return false;
    const QString sTop = kRoot + QStringLiteral("top/");
    xDb.getFolder(sTop, true);
    xDb.setHint(sTop, QStringLiteral("Top"));
    const bool bChain = sShape == QLatin1String("chain");
    QString sParent = sTop;
    for (int i = 0; i < nItems; ++i) {
        const QString sItem = sParent + nameOf(i) + QLatin1Char('/');
        if (!xDb.getFolder(sItem, true))
            return false;
        xDb.setHint(sItem, QStringLiteral("Item %1").arg(i));
        if (bChain)
            sParent = sItem;
    }
    if (!xDb.commitChanges(nErr))
        return false;
    xDb.close();
    return QFile::rename(sPart, sPath);
}

// A copy of the template to work on, so that no run changes what the next one opens.
QString workCopy(const QString& sShape, int nItems)
{
    const QString sCopy =
        dataDir() + QStringLiteral("/work-%1-%2-%3.kvx").arg(sShape).arg(nItems).arg(getpid());
    QFile::remove(sCopy);
    if (!QFile::copy(templatePath(sShape, nItems), sCopy))
        std::abort();
    return sCopy;
}

struct _CRunSetup
{
    QString sCopy;
    std::unique_ptr<_CDbItem> pDb;
    std::unique_ptr<QDbOutlineView> pView;
    ~_CRunSetup()
    {
        pView.reset();
        pDb.reset();
        QFile::remove(sCopy);
    }
};

// What is pending runs (the delayed layout of the rows among it), then the outline paints.
void paintNow(QDbOutlineView& xView)
{
    QCoreApplication::processEvents();
    xView.viewport()->repaint();
}

void openDb(_CRunSetup& x)
{
    x.pDb = std::make_unique<_CDbItem>();
    int nErr = 0;
    if (!x.pDb->open(x.sCopy, false, 0, QString(), nErr))
        std::abort();
    x.pView = std::make_unique<QDbOutlineView>(nullptr, x.pDb.get(), false);
    x.pView->resize(400, 600);
    x.pView->show();
    if (!QTest::qWaitForWindowExposed(x.pView.get()))
        std::abort();
    x.pView->ensureChildItems(nullptr, false);
    paintNow(*x.pView);
}

void expandAll(_CRunSetup& x)
{
    QTest::keyClick(x.pView.get(), Qt::Key_Asterisk);
    paintNow(*x.pView);
}

// The path of the last row of the shape: the chain's deepest, the last sibling.
QString lastPath(const QString& sShape, int nItems)
{
    QString s = kRoot + QStringLiteral("top/");
    for (int i = sShape == QLatin1String("chain") ? 0 : nItems - 1; i < nItems; ++i)
        s += nameOf(i) + QLatin1Char('/');
    return s;
}

// The top row and every loaded row below it.
int loadedRows(QDbOutlineView& xView)
{
    return xView.topLevelItemCount() + xView.countOfChildren(xView.topLevelItem(0), true);
}

// One operation on a fresh copy; 0 when it did what it should.
int runOnce(const std::string& sCase, const QString& sShape, int nItems, bool bCounted, double& dMs)
{
    _CRunSetup x;
    x.sCopy = workCopy(sShape, nItems);
    QElapsedTimer t;
    if (sCase == "open") {
        t.start();
        {
            _CCountedScope* pCount = bCounted ? new _CCountedScope : nullptr;
            openDb(x);
            delete pCount;
        }
        dMs = double(t.nsecsElapsed()) / 1e6;
        return x.pView->topLevelItemCount() == 1 ? 0 : 1;
    }
    if (sCase == "expand-all") {
        openDb(x);
        x.pView->setCurrentItem(x.pView->topLevelItem(0));
        t.start();
        {
            _CCountedScope* pCount = bCounted ? new _CCountedScope : nullptr;
            expandAll(x);
            delete pCount;
        }
        dMs = double(t.nsecsElapsed()) / 1e6;
        return loadedRows(*x.pView) == nItems + 1 ? 0 : 1;
    }
    if (sCase == "key") {
        openDb(x);
        x.pView->setCurrentItem(x.pView->topLevelItem(0));
        expandAll(x);
        QTest::keyClick(x.pView.get(), Qt::Key_End);
        paintNow(*x.pView);
        const int nKeys = qEnvironmentVariableIntValue("BENCH_DEEP_KEYS");
        const int nPresses = nKeys >= 2 ? nKeys / 2 * 2 : 20;
        t.start();
        {
            _CCountedScope* pCount = bCounted ? new _CCountedScope : nullptr;
            for (int i = 0; i < nPresses; ++i) {
                QTest::keyClick(x.pView.get(), i % 2 ? Qt::Key_Down : Qt::Key_Up);
                paintNow(*x.pView);
            }
            delete pCount;
        }
        dMs = double(t.nsecsElapsed()) / 1e6 / nPresses;
        return x.pView->curPath() == lastPath(sShape, nItems) ? 0 : 1;
    }
    if (sCase == "show-last") {
        openDb(x);
        t.start();
        {
            _CCountedScope* pCount = bCounted ? new _CCountedScope : nullptr;
            x.pView->selectInitially(x.pView->itemOf(lastPath(sShape, nItems), true));
            paintNow(*x.pView);
            delete pCount;
        }
        dMs = double(t.nsecsElapsed()) / 1e6;
        return x.pView->curPath() == lastPath(sShape, nItems) ? 0 : 1;
    }
    if (sCase == "reload") {
        openDb(x);
        x.pView->setCurrentItem(x.pView->topLevelItem(0));
        expandAll(x);
        t.start();
        {
            _CCountedScope* pCount = bCounted ? new _CCountedScope : nullptr;
            x.pView->ensureChildItems(nullptr, false);
            delete pCount;
        }
        dMs = double(t.nsecsElapsed()) / 1e6;
        return loadedRows(*x.pView) == nItems + 1 ? 0 : 1;
    }
    return 2;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QString loadAvg()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).trimmed();
}

// The child run: "ms rssKB" on the last line of its output.
bool runChild(const QString& sProgram, const char* pszCase, const char* pszShape, int nItems, double& dMs,
              double& dRss)
{
    QProcess p;
    // The child's log goes where the program's would: to a file, not to this terminal.
    p.setStandardErrorFile(dataDir() + QStringLiteral("/child-stderr.txt"));
    p.start(sProgram, {QStringLiteral("--run"), QString::fromLatin1(pszCase), QString::fromLatin1(pszShape),
                       QString::number(nItems)});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return false;
    const QStringList v = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (v.size() != 2)
        return false;
    dMs = v[0].toDouble();
    dRss = v[1].toDouble();
    return true;
}

int runAll(const QString& sSelf, int nItems)
{
    QStringList vPrograms{sSelf};
    for (const QString& s :
         qEnvironmentVariable("BENCH_DEEP_OTHER").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        vPrograms << s;
    const int nRuns = qMax(1, qEnvironmentVariableIntValue("BENCH_DEEP_RUNS")
                                  ? qEnvironmentVariableIntValue("BENCH_DEEP_RUNS")
                                  : 3);
    qputenv("BENCH_DEEP_DIR", dataDir().toLocal8Bit()); // the children open the same files
    for (const char* psz : {"chain", "siblings"}) {
        if (!makeTemplate(QString::fromLatin1(psz), nItems)) {
            std::fprintf(stderr, "could not make the %s database\n", psz);
            return 2;
        }
    }
    std::printf("load before: %s\n", qPrintable(loadAvg()));
    const char* aCases[] = {"open", "expand-all", "key", "show-last"};
    constexpr int nCases = int(sizeof(aCases) / sizeof(aCases[0]));
    const char* aShapes[] = {"chain", "siblings"};
    // [program][case][shape] -> runs
    std::vector<std::vector<std::vector<std::vector<double>>>> vMs(
        size_t(vPrograms.size()),
        std::vector<std::vector<std::vector<double>>>(nCases, std::vector<std::vector<double>>(2)));
    auto vRss = vMs;
    for (int r = 0; r < nRuns; ++r) {
        for (int c = 0; c < nCases; ++c) {
            for (int s = 0; s < 2; ++s) {
                for (int p = 0; p < vPrograms.size(); ++p) {
                    double dMs = 0, dRss = 0;
                    if (!runChild(vPrograms[p], aCases[c], aShapes[s], nItems, dMs, dRss)) {
                        std::fprintf(stderr, "run failed: %s %s %s (its output: %s/child-stderr.txt)\n",
                                     qPrintable(vPrograms[p]), aCases[c], aShapes[s], qPrintable(dataDir()));
                        return 2;
                    }
                    vMs[size_t(p)][size_t(c)][size_t(s)].push_back(dMs);
                    vRss[size_t(p)][size_t(c)][size_t(s)].push_back(dRss);
                }
            }
        }
    }
    std::printf("load after: %s\n", qPrintable(loadAvg()));
    std::printf("%d items, medians of %d runs\n", nItems, nRuns);
    for (int p = 0; p < vPrograms.size(); ++p) {
        std::printf("%s\n", qPrintable(vPrograms[p]));
        for (int c = 0; c < nCases; ++c) {
            const double a = median(vMs[size_t(p)][size_t(c)][0]), b = median(vMs[size_t(p)][size_t(c)][1]);
            const double ma = median(vRss[size_t(p)][size_t(c)][0]),
                         mb = median(vRss[size_t(p)][size_t(c)][1]);
            std::printf("  %-10s chain %10.1f ms %8.0f MB   siblings %10.1f ms %8.0f MB   ratio %6.2fx (aim: "
                        "at most 2x)\n",
                        aCases[c], a, ma / 1024, b, mb / 1024, b > 0 ? a / b : 0.0);
        }
        double a = 0, b = 0;
        for (int c = 0; c < 2; ++c) {
            a += median(vMs[size_t(p)][size_t(c)][0]);
            b += median(vMs[size_t(p)][size_t(c)][1]);
        }
        std::printf(
            "  open+star  chain %10.1f ms              siblings %10.1f ms              ratio %6.2fx (aim: "
            "at most 2x)\n",
            a, b, b > 0 ? a / b : 0.0);
    }
    return 0;
}

// No log while the databases are made and the figures reported (see startProgramLog).
void initApp()
{
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    // A storage library beside the program is taken first: a copy of an older build, kept in
    // a folder with its own library, measures as it was built.
    const QString sBeside = QCoreApplication::applicationDirPath() + QStringLiteral("/qsf5.so");
    const QString sLib =
        QFile::exists(sBeside) ? sBeside : tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5.so");
    if (!g_xQsfDll.setLibrary(sLib, true)) {
        std::fprintf(stderr, "qsf5.so not found in %s\n",
                     tarnel_test::buildPath("TARNEL_RUNTIME_DIR").c_str());
        std::exit(2);
    }
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

// The event log of a run as the program keeps it: in memory, on standard error and in a file.
void startProgramLog()
{
    _CEventLogItems::s_sAppEventsLogFile = dataDir() + QStringLiteral("/log-%1.txt").arg(getpid());
    qInstallMessageHandler(&_CEventLogItems::messageHandler);
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication xApp(argc, argv);
    const bool bRun = argc == 5 && (std::string(argv[1]) == "--count" || std::string(argv[1]) == "--run");
    initApp();
    if (bRun) {
        const QString sShape = QString::fromLatin1(argv[3]);
        const int nItems = std::atoi(argv[4]);
        if (!makeTemplate(sShape, nItems))
            return 2;
        startProgramLog();
        double dMs = 0;
        const int nRc = runOnce(argv[2], sShape, nItems, std::string(argv[1]) == "--count", dMs);
        if (nRc != 0) {
            std::fprintf(stderr, "%s %s %d: wrong result\n", argv[2], argv[3], nItems);
            return nRc;
        }
        struct rusage xUsage
        {
        };
        getrusage(RUSAGE_SELF, &xUsage);
        std::printf("%.1f %ld\n", dMs, long(xUsage.ru_maxrss));
        QFile::remove(_CEventLogItems::s_sAppEventsLogFile);
        return 0;
    }
    const int nLevels = qEnvironmentVariableIntValue("BENCH_DEEP_LEVELS");
    return runAll(QCoreApplication::applicationFilePath(), nLevels > 0 ? nLevels : 10000);
}
