// The proxy style that tints bars, headers and buttons with the UI background colour.
#include "widgets/QStyledWidgetColor.h"

#include "core/ColorUtils.h"
#include "settings/AppSettings.h"

#include <QPainter>
#include <QStyleOption>

// Lets the base style draw an element first and then fills its rectangle with the configured
// background colour. The three draw overrides differ only in the elements they pick; each asks for
// the colour anew, so a changed setting takes effect at the next repaint. With no valid colour,
// the base look remains.
QColor QStyledWidgetColor::backgroundColor()
{
    const QColor clr = g_xOpt.m_xAppUI.m_clrBackground;
    if (!clr.isValid())
        return QColor();
    return _CColorUtils::adjustOpacity(clr, g_xOpt.m_nAppUIBackgroundOpacity);
}

void QStyledWidgetColor::drawBackground(QPainter* pPainter, const QRect& rc, const QColor& clr) const
{
    if (!clr.isValid())
        return;
    pPainter->save();
    pPainter->fillRect(rc, QBrush(clr, Qt::SolidPattern));
    pPainter->restore();
}

void QStyledWidgetColor::drawPrimitive(PrimitiveElement nElement, const QStyleOption* pOpt,
                                       QPainter* pPainter, const QWidget* pWidget) const
{
    // The tint lies on top of the base drawing, so it needs some transparency to let that show.
    QProxyStyle::drawPrimitive(nElement, pOpt, pPainter, pWidget);
    switch (nElement) {
    case PE_PanelMenuBar:
    case PE_PanelToolBar:
    case PE_Widget:
    case PE_PanelStatusBar:
        drawBackground(pPainter, pOpt->rect, backgroundColor());
        break;
    default:
        break;
    }
}

void QStyledWidgetColor::drawControl(ControlElement nElement, const QStyleOption* pOpt, QPainter* pPainter,
                                     const QWidget* pWidget) const
{
    QProxyStyle::drawControl(nElement, pOpt, pPainter, pWidget);
    switch (nElement) {
    // A push button's label is drawn after its bevel and stays untinted, whereas a menu bar item's
    // text lies under the tint.
    case CE_PushButtonBevel:
    case CE_MenuBarItem:
    case CE_MenuBarEmptyArea:
    case CE_HeaderSection:
    case CE_ToolBar:
    case CE_HeaderEmptyArea:
        drawBackground(pPainter, pOpt->rect, backgroundColor());
        break;
    default:
        break;
    }
}

void QStyledWidgetColor::drawComplexControl(ComplexControl nControl, const QStyleOptionComplex* pOpt,
                                            QPainter* pPainter, const QWidget* pWidget) const
{
    QProxyStyle::drawComplexControl(nControl, pOpt, pPainter, pWidget);
    // The base call has already drawn the tool button's icon and text, so they are tinted too.
    if (nControl == CC_ToolButton)
        drawBackground(pPainter, pOpt->rect, backgroundColor());
}
