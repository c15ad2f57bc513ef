// Set-up of the view tests: every setting at its default (extension lists included), the
// support folders and the storage library of the run-time folder (the shared main gives
// the application and the fixed look).
#include "core/KeyValEntries.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/WidgetTestMain.h"

#include "dbview/tests/DbViewTestEnv.h"

tarnel_test::_CWidgetTestSetUp tarnel_test::widgetTestSetUp()
{
    const auto fnPrepare = [] {
        _CKeyValEntries xNone;
        g_xOpt._ddx_settings(xNone, true);
        g_xOpt.m_sAppPathSpecs = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/specs");
        // The HTML editor's page scripts and templates, from the run-time folder.
        g_xOpt.m_sAppPathScripts = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/scripts/");
        g_xOpt.m_sAppPathNewFiles = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/newfiles/");
        g_xOpt.m_sAppPathThemes = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/themes/");
        g_xOpt._validate_settings();
        return dbview_test::loadQsf5();
    };
    return {true, fnPrepare};
}
