// What the database view benchmarks share: the storage root of a new database, a bare main
// window that counts the benchmark's databases as open, the median of a sample, and the
// start with validated default settings and the storage library of the run-time folder.
// The run-time folder is a build path (testsupport/BuildPaths.h).
#pragma once

#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"
#include "widgets/QMainWndBase.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace dbview_bench {
inline const QString kRoot = QStringLiteral("/Viduruvid/data/");

class BenchWnd : public QMainWndBase
{
public:
    int posOfDb(const QString& s) const override { return m_vOpen.contains(s) ? 0 : -1; }
    QStringList m_vOpen;
};

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Default settings, validated with the run folder's specs (and its indexer, scripts, new-file
// templates and themes); the log silenced; the storage
// library loaded. False (with a message) when the library is missing.
inline bool startDbViewBench()
{
    _CKeyValEntries xNone;
    g_xOpt._ddx_settings(xNone, true);
    g_xOpt.m_sAppPathSpecs = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/specs");
    g_xOpt.m_sAppPathDllIndexer = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");
    g_xOpt.m_sAppPathScripts = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/scripts/");
    g_xOpt.m_sAppPathNewFiles = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/newfiles/");
    g_xOpt.m_sAppPathThemes = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/themes/");
    g_xOpt._validate_settings();
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    if (!g_xQsfDll.setLibrary(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/qsf5.so"), true)) {
        std::fprintf(stderr, "qsf5.so not found\n");
        return false;
    }
    return true;
}
} // namespace dbview_bench
