// Transparent tool buttons.
#include "widgets/QToolButtonTransparent.h"

#include "settings/AppSettings.h"

int QToolButtonTransparent::iconSide()
{
    return int(g_xOpt.m_nAppUIIconSizeButton * g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0);
}

QToolButtonTransparent::QToolButtonTransparent(QWidget* pParent) : QToolButton(pParent)
{
    setAutoRaise(true);
    const int n = iconSide();
    setIconSize(QSize(n, n));
}
