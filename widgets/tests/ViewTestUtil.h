// Shared set-up of the view widget tests: settings at known values, synthetic icons of
// known sizes, and pixel sampling with a tolerance.
#pragma once

#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRect>

#include <cstdlib>

namespace view_test {

// A one-size icon filled with a colour.
inline QIcon solidIcon(const QColor& clr, int w, int h)
{
    QPixmap pm(w, h);
    pm.fill(clr);
    QIcon xIcon;
    xIcon.addPixmap(pm, QIcon::Normal, QIcon::Off);
    return xIcon;
}

// Puts every setting the view widgets read at its documented default (or a fixed value
// the tests rely on) and gives the common icons known sizes.
inline void resetViewSettings()
{
    _CAppSettings& o = g_xOpt;
    o.m_sAppUITreeLineColor = QStringLiteral("red");
    o.m_nAppUITreeLineWidth = 0;
    o.m_nAppUITreeLinePenStyle = 1;
    o.m_nAppUIIconSizeBadge = 12;
    o.m_nAppUIIconSizeZoomLevel = 100;
    o.m_nAppUIIconSizeCommon = 16;
    o.m_nAppUIIconSizeButton = 16;
    o.m_nAppUIIconSizeListItem = 16;
    o.m_nAppUIIconSizeMenuItem = 16;
    o.m_nAppUIForegroundOpacity = 255;
    o.m_nAppUIBackgroundOpacity = 100;
    o.m_nAppUIColNumOfColorList = 12;
    o.m_bNavOutlineShowCustomIcons = true;
    o.m_bNavOutlineIndicateAttachments = true;
    o.m_nNavOutlineItemPadding = 0;
    o.m_uNavOutlineCalDatePosition = 2;
    o.m_xNavOutline = _CTreeViewDispAttr();
    o.m_xAppUI = _CWidgetDispAttr();
    o.m_xAppUI.m_clrForeground = QColor(Qt::black);
    o.m_bNavLabelShowCustomIcons = true;
    o.m_bNavLabelShowBackColor = true;
    o.m_clrNavLabelDefBackColor = QColor(230, 230, 230);
    o.m_nNavLabelItemPadding = 1;
    o.m_sNavCalendarCellForeColor = QStringLiteral("black");
    o.m_sNavCalendarCellBackColor = QStringLiteral("lightgray");
    o.m_sNavCalendarTodayForeColor = QStringLiteral("black");
    o.m_sNavCalendarTodayBackColor = QStringLiteral("red");
    o.m_sAppUICurTheme = QStringLiteral("default");
    o.m_xLangEntries = _CKeyValEntries();

    _CCommonIcons& xIcons = commonIcons();
    xIcons.m_icoBranchExpand = QIcon();
    xIcons.m_icoBranchCollapse = QIcon();
    xIcons.m_icoIndicatorAttachment = solidIcon(QColor(0, 160, 0), 10, 10);
    xIcons.m_icoIndicatorReminder = solidIcon(QColor(160, 0, 160), 8, 8);
}

inline bool near(const QColor& a, const QColor& b, int nTol = 40)
{
    return std::abs(a.red() - b.red()) <= nTol && std::abs(a.green() - b.green()) <= nTol &&
           std::abs(a.blue() - b.blue()) <= nTol;
}

inline QColor at(const QImage& img, int x, int y)
{
    return img.pixelColor(x, y);
}

// Whether some pixel of the rectangle is near the colour.
inline bool anyNear(const QImage& img, const QRect& rc, const QColor& clr, int nTol = 40)
{
    for (int y = rc.top(); y <= rc.bottom(); ++y)
        for (int x = rc.left(); x <= rc.right(); ++x)
            if (img.rect().contains(x, y) && near(img.pixelColor(x, y), clr, nTol))
                return true;
    return false;
}

inline QImage whiteImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::white);
    return img;
}

} // namespace view_test
