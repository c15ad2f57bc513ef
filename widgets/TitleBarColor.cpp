// Title-bar colour: this platform draws no native title bar behind the content, so there
// is nothing to colour; callers keep working unchanged.
#include "widgets/TitleBarColor.h"

extern "C" void adjustTitleBarColor(QWidget*) {}
