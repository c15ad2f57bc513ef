// The menu and list icon of a named text style: a rounded swatch in the style's colours
// with its size (or "A") written in its font.
#pragma once

#include <QFont>
#include <QIcon>
#include <QSize>
#include <QString>

class _CNamedTextStyle;

// A size of 0 or less in either direction means the list-item icon size of the settings.
QIcon makeIcon(const _CNamedTextStyle& xStyle, const QSize& xSize);
// The font the icon's text is drawn in: 7 points, or 4.2 when the style's own size is
// the HTML size 4; regular unless the style sets the style flags.
QFont makeIconFont(const _CNamedTextStyle& xStyle);
// The style's size in the shortest form, or "A" without one.
QString makeIconText(const _CNamedTextStyle& xStyle);
