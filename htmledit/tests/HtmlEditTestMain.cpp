// Set-up of the HTML editor tests: the settings loaded over the support folders of the
// run-time folder, in the desktop's own look.
#include "HtmlEditTestEnv.h"
#include "testsupport/WidgetTestMain.h"

tarnel_test::_CWidgetTestSetUp tarnel_test::widgetTestSetUp()
{
    const auto fnPrepare = [] {
        htmledit_test::resetSettings();
        return true;
    };
    return {false, fnPrepare};
}
