// Set-up of the pane tests: every setting at its default, the storage library of the
// run-time folder (the shared main gives the application and the fixed look).
#include "core/KeyValEntries.h"
#include "settings/AppSettings.h"
#include "testsupport/WidgetTestMain.h"

#include "panes/tests/PanesTestEnv.h"

tarnel_test::_CWidgetTestSetUp tarnel_test::widgetTestSetUp()
{
    const auto fnPrepare = [] {
        _CKeyValEntries xNone;
        g_xOpt._ddx_settings(xNone, true);
        return panes_test::loadQsf5();
    };
    return {true, fnPrepare};
}
