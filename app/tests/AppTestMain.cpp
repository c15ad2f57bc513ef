// The app tests run under the program's own application object, with the storage and
// indexer libraries of the run folder and the settings' defaults.
#include "app/Application.h"
#include "core/HtmlUtils.h"
#include "core/KeyValEntries.h"
#include "core/QLibraryEx.h"
#include "model/IndexEngine.h"
#include "settings/AppSettings.h"
#include "settings/EventLogItems.h"
#include "testsupport/BuildPaths.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qInstallMessageHandler(&_CEventLogItems::messageHandler);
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
    return RUN_ALL_TESTS();
}
