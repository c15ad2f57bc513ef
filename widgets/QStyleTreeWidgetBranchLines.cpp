// Branch connector lines and expand/collapse images of the extended tree widget.
#include "widgets/QStyleTreeWidgetBranchLines.h"

#include "core/ColorUtils.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/QTreeWidgetEx.h"

#include <QPainter>
#include <QPen>
#include <QStyleOption>

#include <algorithm>

namespace {

// Replaces the base style's branch drawing in a tree with lines and images built from the
// settings. drawPrimitive is the entry: when the settings give a usable pen, drawBranchLines finds
// the row's item, picks a line shape from the option's state flags and puts the indicator on top.
// The shape helpers set no pen themselves and rely on the one drawBranchLines has set. They share
// centreOf, so the lines meet and the image sits on their crossing.
struct _CCentre
{
    int x1, y1, x2, y2, cx, cy;
};

_CCentre centreOf(const QStyleOption* pOption)
{
    const QRect& rc = pOption->rect;
    _CCentre c{rc.left(), rc.top(), rc.right(), rc.bottom(), 0, 0};
    // QRect's right and bottom are inclusive: a cell with left 0 and width 20 has x2 = 19 and cx =
    // 9.
    c.cx = (c.x1 + c.x2) / 2;
    c.cy = (c.y1 + c.y2) / 2;
    return c;
}

// Width and height are maximised separately, so sizes 16x32 and 32x16 give 32x32, which need not
// be a size the icon has.
QSize largestAvailable(const QIcon& xIcon)
{
    QSize sz(0, 0);
    for (const QSize& s : xIcon.availableSizes(QIcon::Normal, QIcon::Off))
        sz = sz.expandedTo(s);
    return sz;
}

} // namespace

QStyleTreeWidgetBranchLines::QStyleTreeWidgetBranchLines(QTreeWidgetEx* pTree)
    : QProxyStyle(nullptr), m_pTreeWidget(pTree)
{
}

bool QStyleTreeWidgetBranchLines::linesEnabled()
{
    const int nStyle = g_xOpt.m_nAppUITreeLinePenStyle;
    // Qt::NoPen (0) and Qt::CustomDashLine (6) fall outside this range; the latter would need a
    // dash pattern, which the settings do not give.
    if (nStyle < int(Qt::SolidLine) || nStyle > int(Qt::DashDotDotLine))
        return false;
    if (g_xOpt.m_nAppUITreeLineWidth < 0)
        return false;
    return _CColorUtils::fromString(g_xOpt.m_sAppUITreeLineColor).isValid();
}

void QStyleTreeWidgetBranchLines::drawPrimitive(PrimitiveElement pe, const QStyleOption* pOption,
                                                QPainter* pPainter, const QWidget* pWidget) const
{
    // The base style is skipped here, so the expand and collapse images must come from
    // drawBranchIndicator too. Without a usable pen the base style draws both.
    if (pe == PE_IndicatorBranch && pOption && pPainter && linesEnabled()) {
        drawBranchLines(pOption, pPainter);
        return;
    }
    QProxyStyle::drawPrimitive(pe, pOption, pPainter, pWidget);
}

// The pen style is cast without a range check, so call this after linesEnabled() has returned
// true, as drawPrimitive does.
void QStyleTreeWidgetBranchLines::initBranchLinePen(QPen& xPen) const
{
    xPen.setColor(_CColorUtils::fromString(g_xOpt.m_sAppUITreeLineColor));
    xPen.setWidth(g_xOpt.m_nAppUITreeLineWidth);
    xPen.setStyle(static_cast<Qt::PenStyle>(g_xOpt.m_nAppUITreeLinePenStyle));
}

void QStyleTreeWidgetBranchLines::drawBranchLines(const QStyleOption* pOption, QPainter* pPainter) const
{
    if (!m_pTreeWidget)
        return;
    const _CCentre c = centreOf(pOption);
    // One row has a branch cell per level. The lookup goes by the cell's height in the view, so
    // cells of outer levels also find the row's own item.
    QTreeWidgetItem* pItem = m_pTreeWidget->itemAt(QPoint(c.cx, c.cy));
    if (!pItem)
        return;
    // A lone row has nothing to connect to. It has no children either, so leaving early loses no
    // indicator.
    if (pItem->childCount() == 0 && !pItem->parent() && !m_pTreeWidget->itemAbove(pItem) &&
        !m_pTreeWidget->itemBelow(pItem))
        return; // the only item of the tree

    pPainter->save();
    QPen xPen;
    initBranchLinePen(xPen);
    pPainter->setPen(xPen);
    QTreeWidgetItem* pFirst = m_pTreeWidget->topLevelItem(0);
    const QStyle::State st = pOption->state;
    // State_Item marks the cell next to the item itself, State_Sibling that more siblings follow
    // below. Both together need a line that runs on downwards; the tree's first item gets no line
    // upwards.
    if ((st & State_Item) && (st & State_Sibling)) {
        if (pItem == pFirst)
            drawBranchLineOfFirstItem(pOption, pPainter);
        else
            drawBranchLineOfOrdinaryItems(pOption, pPainter);
        // Drawn after the lines so that the image covers their crossing.
        drawBranchIndicator(pOption, pPainter);
    } else if (st & State_Item) {
        if (pItem == pFirst)
            drawBranchHorizontalLine(pOption, pPainter);
        else
            drawBranchOfLastItem(pOption, pPainter);
        drawBranchIndicator(pOption, pPainter);
    } else if (st & State_Sibling) {
        // An outer level whose siblings continue further down: the line just passes through this
        // row.
        drawBranchVerticalLine(pOption, pPainter);
    }
    pPainter->restore();
}

void QStyleTreeWidgetBranchLines::drawBranchHorizontalLine(const QStyleOption* pOption,
                                                           QPainter* pPainter) const
{
    const _CCentre c = centreOf(pOption);
    pPainter->drawLine(c.cx, c.cy, c.x2, c.cy);
}

void QStyleTreeWidgetBranchLines::drawBranchVerticalLine(const QStyleOption* pOption,
                                                         QPainter* pPainter) const
{
    const _CCentre c = centreOf(pOption);
    pPainter->drawLine(c.cx, c.y1, c.cx, c.y2);
}

void QStyleTreeWidgetBranchLines::drawBranchLineOfFirstItem(const QStyleOption* pOption,
                                                            QPainter* pPainter) const
{
    const _CCentre c = centreOf(pOption);
    pPainter->drawLine(c.cx, c.cy, c.cx, c.y2);
    pPainter->drawLine(c.cx, c.cy, c.x2, c.cy);
}

void QStyleTreeWidgetBranchLines::drawBranchOfLastItem(const QStyleOption* pOption, QPainter* pPainter) const
{
    const _CCentre c = centreOf(pOption);
    // Ends one pixel above the cell, so that it joins the line of the row above.
    pPainter->drawLine(c.cx, c.cy, c.cx, c.y1 - 1);
    pPainter->drawLine(c.cx, c.cy, c.x2, c.cy);
}

void QStyleTreeWidgetBranchLines::drawBranchLineOfOrdinaryItems(const QStyleOption* pOption,
                                                                QPainter* pPainter) const
{
    const _CCentre c = centreOf(pOption);
    pPainter->drawLine(c.cx, c.y1, c.cx, c.y2);
    pPainter->drawLine(c.cx + 1, c.cy + 1, c.x2, c.cy + 1);
}

QSize QStyleTreeWidgetBranchLines::indicatorSizeOf(const QIcon& xIcon)
{
    // The zoom level is a percentage and the result is truncated: a badge size of 15 at 125 gives
    // 18. An image that offers 32x32 is then still drawn at 32x32.
    const int n = static_cast<int>(g_xOpt.m_nAppUIIconSizeBadge * (g_xOpt.m_nAppUIIconSizeZoomLevel / 100.0));
    return QSize(n, n).expandedTo(largestAvailable(xIcon));
}

void QStyleTreeWidgetBranchLines::drawBranchIndicator(const QStyleOption* pOption, QPainter* pPainter) const
{
    if (!(pOption->state & State_Children))
        return;
    const _CCommonIcons& xIcons = commonIcons();
    const QIcon& xIcon =
        (pOption->state & State_Open) ? xIcons.m_icoBranchCollapse : xIcons.m_icoBranchExpand;
    if (xIcon.isNull())
        return;
    const QPixmap pm = xIcon.pixmap(indicatorSizeOf(xIcon), QIcon::Normal, QIcon::Off);
    if (pm.isNull())
        return;
    // The pixmap's size is in device pixels but drawing uses logical ones: 32 pixels at a ratio of
    // 2 count as 16, so the image starts 8 left of the centre.
    const QSize sz = pm.size() / pm.devicePixelRatio();
    const _CCentre c = centreOf(pOption);
    pPainter->drawPixmap(c.cx - sz.width() / 2, c.cy - sz.height() / 2, pm);
}

QSize QStyleTreeWidgetBranchLines::iconSize()
{
    // Taking both images together keeps the size the same whether a row is open or closed.
    const _CCommonIcons& xIcons = commonIcons();
    return largestAvailable(xIcons.m_icoBranchExpand)
        .expandedTo(largestAvailable(xIcons.m_icoBranchCollapse));
}
