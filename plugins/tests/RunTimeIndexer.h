// The indexer and the file-type lists of the run-time folder, loaded as the program starts
// with them, for the tests whose saves update a database's index and for the script runner
// (plugins/tools/ScriptRunner.cpp).
#pragma once

#include "core/KeyValEntries.h"
#include "model/IndexEngine.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"

namespace plugins_test {

// Default settings with the run-time folder's paths; true when the indexer is there and
// saves update the index.
inline bool loadRunTimeIndexer()
{
    const QString sRun = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");
    _CKeyValEntries xPaths;
    (void)iniPut(xPaths, QStringLiteral("App.Path.Specs"), sRun + QStringLiteral("/specs/"));
    (void)iniPut(xPaths, QStringLiteral("App.Path.Dll.Indexer"), sRun);
    g_xOpt._ddx_settings(xPaths, true);
    g_xOpt._validate_settings();
    g_xIndexEngine.init();
    return g_xIndexEngine.indexerProc("idx_open") != nullptr && g_xOpt.m_bIndexAutoExecOnSave;
}

} // namespace plugins_test
