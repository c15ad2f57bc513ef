// Set-up of the editor tests: the settings at their defaults with the support folders of
// the run-time folder (the shared main gives the application and the fixed look).
#include "EditorsTestEnv.h"
#include "testsupport/WidgetTestMain.h"

tarnel_test::_CWidgetTestSetUp tarnel_test::widgetTestSetUp()
{
    const auto fnPrepare = [] {
        editors_test::resetSettings();
        return true;
    };
    return {true, fnPrepare};
}
