// Paints the native window behind a widget with the theme's background colour so that a
// native title bar matches the content. This platform has no such title bar: a no-op.
#pragma once

class QWidget;

extern "C" void adjustTitleBarColor(QWidget* pWidget);
