// Set-up of the widget tests of the settings folder: they need only the application of the
// shared main, in the desktop's own look.
#include "testsupport/WidgetTestMain.h"

tarnel_test::_CWidgetTestSetUp tarnel_test::widgetTestSetUp()
{
    tarnel_test::_CWidgetTestSetUp x;
    x.bFixedLook = false;
    return x;
}
