// The main window's state refresh: one tick of onUI_UpdateState with 1 and with 10 open
// databases, the current one showing its note in the HTML editor. Each figure is the
// median of 15 rounds of 50 ticks; the time with 10 databases is printed against the time
// with 1 (the aim is at most 2 times).
#include "app/Application.h"
#include "app/QMainWnd.h"
#include "core/HtmlUtils.h"
#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "model/IndexEngine.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"
#include "widgets/UiResponder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double perTickMicroseconds(QMainWnd& xWnd)
{
    std::vector<double> v;
    for (int r = 0; r < 15; ++r) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 50; ++i)
            xWnd.onUI_UpdateState();
        v.push_back(double(t.nsecsElapsed()) / 50 / 1000);
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool openCopies(QMainWnd& xWnd, int nFrom, int nTo)
{
    _CUiResponder::_CScope xUi;
    for (int i = nFrom; i < nTo; ++i) {
        const QString sPath = QDir::tempPath() + QStringLiteral("/bench_mainwnd_%1.kvx").arg(i);
        QFile::remove(sPath);
        QFile::copy(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/samples/sample0.kvx"), sPath);
        QFile(sPath).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        if (!xWnd.openMountDb(sPath, false))
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    _CApplication xApp(argc, argv);
    g_xOpt.loadAppVerInfo();
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    // The file-type lists and the other repairs of a real start (the views read them when
    // they open a note).
    g_xOpt.m_sAppPathSpecs = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/specs");
    g_xOpt._validate_settings();
    g_xOpt.m_sAppPathDllIndexer = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");
    g_xQsfDll.setLibrary(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5.so"), true);
    _CHtmlUtils::setEntitiesFilePath(
        tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/specs/htmlentities.ini"));
    g_xIndexEngine.init();
    g_xOpt.m_nLaunchCount = 5;
    g_xOpt.m_vMRUDBs.clear();
    g_xOpt.m_nMRUDBsAutoLoadMaxNum = 0;
    g_xOpt.m_nAppUIIdleMinutesToLock = 0;

    int nRc = 0;
    {
        QMainWnd xWnd(&xApp, nullptr);
        QTest::qWait(400);
        if (!openCopies(xWnd, 0, 1)) {
            std::fprintf(stderr, "could not open the sample database\n");
            return 1;
        }
        QTest::qWait(300);
        const double d1 = perTickMicroseconds(xWnd);
        if (!openCopies(xWnd, 1, 10)) {
            std::fprintf(stderr, "could not open the sample database\n");
            return 1;
        }
        QTest::qWait(300);
        const double d10 = perTickMicroseconds(xWnd);
        std::printf(
            "onUI_UpdateState per tick: 1 database %.1f us, 10 databases %.1f us, ratio %.2f (aim <= 2)\n",
            d1, d10, d10 / d1);
        nRc = d10 <= 2 * d1 ? 0 : 2;
    }
    for (int i = 0; i < 10; ++i)
        QFile::remove(QDir::tempPath() + QStringLiteral("/bench_mainwnd_%1.kvx").arg(i));
    return nRc;
}
