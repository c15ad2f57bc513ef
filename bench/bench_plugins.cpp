// Plug-in runs: a run by id of a one-line plug-in (fresh engine, full script context,
// clean-up) against a bare QJSEngine evaluating the same text, and whether a long series of
// runs slows down. Prints the figures; run offscreen (QT_QPA_PLATFORM=offscreen).
#include "core/KeyValEntries.h"
#include "plugins/PluginItems.h"
#include "plugins/PluginRun.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJSEngine>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char* const kCode = "var n = 6 * 7;\n";

// Takes its samples by value, because the sort would otherwise reorder the caller's series. The
// list must not be empty. With an even count the upper of the two middle values is taken: 200
// samples give index 100, the 101st smallest.
double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Times each call separately and returns microseconds in call order (nanoseconds / 1000). Keeping
// that order lets the caller compare the start of a series with its end.
template <typename Fn> std::vector<double> timeRuns(int nRuns, Fn fn)
{
    std::vector<double> v;
    v.reserve(static_cast<size_t>(nRuns));
    for (int i = 0; i < nRuns; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        v.push_back(static_cast<double>(t.nsecsElapsed()) / 1000.0);
    }
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, whose constructor picks the platform plug-in. A value
    // already set is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication xApp(argc, argv);
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    QTemporaryDir xDir;
    const QString sPath = xDir.filePath("one-line.js");
    QFile xFile(sPath);
    if (!xFile.open(QIODevice::WriteOnly) || xFile.write(kCode) < 0)
        return 1;
    // Closing flushes QFile's buffer, so the script is on file before a run looks for it by path.
    xFile.close();
    _CPluginItem xItem;
    xItem.m_sFilePath = sPath;
    xItem.m_sID = QStringLiteral("p.OneLine");
    _CPluginItems::s_vItems.push_back(xItem);

    const QString sCode = QString::fromLatin1(kCode);
    // The engine is a local, so its construction and destruction fall inside the timed call.
    const auto fnBare = [&sCode]() {
        QJSEngine e;
        e.evaluate(sCode);
    };
    const auto fnRun = []() {
        _CPluginRun::runPluginScriptByID(QStringLiteral("p.OneLine"), QJSValue(), true);
    };

    // warm-up, then interleaved rounds so both see the same machine state
    timeRuns(20, fnBare);
    timeRuns(20, fnRun);
    std::vector<double> vBare, vRun;
    // Ten rounds of 20 give 200 samples a side.
    for (int i = 0; i < 10; ++i) {
        const auto b = timeRuns(20, fnBare);
        const auto r = timeRuns(20, fnRun);
        vBare.insert(vBare.end(), b.begin(), b.end());
        vRun.insert(vRun.end(), r.begin(), r.end());
    }
    const double dBare = medianOf(vBare), dRun = medianOf(vRun);
    std::printf("bare QJSEngine evaluate: %.1f us (median of %zu)\n", dBare, vBare.size());
    std::printf("plug-in run by id:       %.1f us (median of %zu)\n", dRun, vRun.size());
    std::printf("ratio run/bare:          %.2f (limit 2.00)\n", dRun / dBare);

    // Compares runs 0 to 99 with runs 900 to 999 of one series; a ratio near 1 means no slowdown.
    // The limits are only printed, and the exit code stays 0 whatever the ratios.
    const auto vSeries = timeRuns(1000, fnRun);
    const double dFirst = medianOf(std::vector<double>(vSeries.begin(), vSeries.begin() + 100));
    const double dLast = medianOf(std::vector<double>(vSeries.end() - 100, vSeries.end()));
    std::printf("1000 runs: first 100 %.1f us, last 100 %.1f us, ratio %.2f (limit 1.20)\n", dFirst, dLast,
                dLast / dFirst);
    return 0;
}
