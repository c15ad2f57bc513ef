// What the pane benchmarks share: a console reporter that keeps each run's time per
// iteration by name, and a main that starts an offscreen application with default settings
// and the storage library of the run-time folder. The run-time folder is a build path
// (testsupport/BuildPaths.h).
#pragma once

#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

class _CTimesReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& vRuns) override
    {
        ConsoleReporter::ReportRuns(vRuns);
        for (const Run& x : vRuns) {
            m_mTimes[x.benchmark_name()] = x.GetAdjustedRealTime();
            for (const auto& c : x.counters)
                m_mCounters[x.benchmark_name() + ":" + c.first] = c.second.value;
        }
    }
    // A user counter of the first run whose name starts with sName (0 when absent).
    double counter(const std::string& sName, const std::string& sKey) const
    {
        for (const auto& x : m_mCounters) {
            if (x.first.rfind(sName, 0) == 0 && x.first.size() > sKey.size() &&
                x.first.compare(x.first.size() - sKey.size() - 1, std::string::npos, ":" + sKey) == 0)
                return x.second;
        }
        return 0;
    }
    // The time of the first run whose name starts with "name/arg/" (or is "name/arg").
    double time(const std::string& sName, const std::string& sArg) const
    {
        const std::string sPrefix = sName + "/" + sArg + "/";
        for (const auto& x : m_mTimes) {
            if (x.first.rfind(sPrefix, 0) == 0 || x.first + "/" == sPrefix)
                return x.second;
        }
        return 0;
    }
    // Prints the time at the larger input against the time at the smaller one.
    void printRatio(const char* pszName, const char* pszSmall, const char* pszLarge) const
    {
        const double a = time(pszName, pszSmall), b = time(pszName, pszLarge);
        if (a > 0)
            std::printf("  %-32s %s -> %s: %6.2fx\n", pszName, pszSmall, pszLarge, b / a);
    }

private:
    std::map<std::string, double> m_mTimes;
    std::map<std::string, double> m_mCounters;
};

// Runs the registered benchmarks with the reporter, then fnAfter (the ratios).
template <class Fn> int runPaneBenchmarks(int argc, char** argv, _CTimesReporter& xReporter, Fn fnAfter)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication xApp(argc, argv);
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    if (!g_xQsfDll.setLibrary(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5.so"), true)) {
        std::fprintf(stderr, "qsf5.so not found in %s\n",
                     tarnel_test::buildPath("TARNEL_RUNTIME_DIR").c_str());
        return 2;
    }
    // The log would dominate the timings.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&xReporter);
    fnAfter();
    return 0;
}
