// Start-up: from the start of a process to the first item of the sample database shown
// (the sample as argument) against the start to the dashboard, each in fresh processes of
// this program (aim: at most 1.5 s more; 0.65 s of it are the program's own delays). Then,
// in this process, opening generated databases of 1,000 and 10,000 items until their first
// item shows (aim: at most 12x). Prints the figures; exits 2 when an aim is missed.
#include "app/Application.h"
#include "app/QMainWnd.h"
#include "core/HtmlUtils.h"
#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/IndexEngine.h"
#include "settings/AppSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <unistd.h>
#include "testsupport/BuildPaths.h"

namespace
{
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
    return QString::fromLatin1(x.readAllStandardOutput()).trimmed().section(QLatin1Char('\n'), -1).toLongLong();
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
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--child-dash") == 0)
        return childMain(argc, argv, false);
    if (argc >= 3 && std::strcmp(argv[1], "--child-sample") == 0)
        return childMain(argc, argv, true);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(&messageHandler);
    _CApplication xApp(argc, argv);
    initProcess();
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
    std::printf("  difference            %6lld ms (aim <= 1500) %s\n", static_cast<long long>(nSample - nDash),
                bStartOk ? "ok" : "OVER");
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
    QDir(scratchDir()).removeRecursively();
    return nResult;
}
