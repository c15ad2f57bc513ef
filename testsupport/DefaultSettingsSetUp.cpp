// Set-up of the widget test programs that want the settings object at its defaults, as
// without a settings file (the shared main gives the application and the fixed look).
#include "core/KeyValEntries.h"
#include "settings/AppSettings.h"
#include "testsupport/WidgetTestMain.h"

tarnel_test::_CWidgetTestSetUp tarnel_test::widgetTestSetUp()
{
    const auto fnPrepare = [] {
        _CKeyValEntries xNone;
        g_xOpt._ddx_settings(xNone, true);
        return true;
    };
    return {true, fnPrepare};
}
