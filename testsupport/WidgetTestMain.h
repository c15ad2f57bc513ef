// The one main of the test programs that drive widgets: GoogleTest, one QApplication and
// the look the tests measure in. Each program adds it through the CMake helper
// tarnel_use_widget_test_main and says in widgetTestSetUp what else it needs.
#pragma once

namespace tarnel_test {

struct _CWidgetTestSetUp
{
    // Fusion style and DejaVu Sans at 12 pixels, so that sizes and layouts the tests look at
    // do not follow the desktop's style and fonts.
    bool bFixedLook = true;
    // Runs once the application exists, before the tests; false ends the program with exit
    // code 2 (a library the tests load is missing). Null: nothing to prepare.
    bool (*fnPrepare)() = nullptr;
};

// Defined by each program that uses the shared main.
_CWidgetTestSetUp widgetTestSetUp();

} // namespace tarnel_test
