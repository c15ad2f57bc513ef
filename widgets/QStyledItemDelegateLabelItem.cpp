// Painting, sizing and editor placement of the label tree's rows.
#include "widgets/QStyledItemDelegateLabelItem.h"

#include "settings/AppSettings.h"
#include "widgets/DelegatePaint_p.h"
#include "widgets/QTreeWidgetEx.h"

#include <QPainter>
#include <QStyleOptionButton>

using namespace delegate_paint;

// Draws the rows of the label tree from left to right: background, check box, icon, name. A
// running x position moves past each part that is present, and the editor placement makes a
// similar walk to land on the name. Two static helpers, one for the row background and one for the
// chip colour, need no instance; the relation list's delegate calls them so that both lists look
// alike. Colours, opacity, padding and icon display come from the global settings.
QStyledItemDelegateLabelItem::QStyledItemDelegateLabelItem(QTreeWidgetEx* pTree)
    : QStyledItemDelegate(pTree), m_pTreeWidget(pTree)
{
}

QColor QStyledItemDelegateLabelItem::chipColorOf(const QColor& clrLabel)
{
    if (!g_xOpt.m_bNavLabelShowBackColor)
        return QColor(Qt::transparent);
    QColor clr = clrLabel.isValid() ? clrLabel : g_xOpt.m_clrNavLabelDefBackColor;
    const QColor clrFloor(Qt::darkGray);
    // Lightness is the mean of the largest and smallest channel: a dark blue of 0, 0, 128 gives
    // 64, below the 128 of Qt::darkGray, and is replaced. The relation list writes black text on
    // unselected chips, which would be hard to read on anything darker.
    if (!clr.isValid() || clr.lightness() < clrFloor.lightness())
        clr = clrFloor;
    // The alpha is set last, so it also applies when the default or the floor colour was taken.
    clr.setAlpha(g_xOpt.m_nAppUIBackgroundOpacity);
    return clr;
}

void QStyledItemDelegateLabelItem::paintRowBackground(QPainter* pPainter, const QStyleOptionViewItem& xOption,
                                                      QTreeWidgetEx* pTree, const QModelIndex& xIndex)
{
    const QRect R = xOption.rect;
    QTreeWidgetItem* pItem = pTree ? pTree->itemAt(R.center()) : nullptr;
    // A true result means the row already has its highlight, so the item's own colour is not laid
    // over it.
    if (paintRowHighlight(pPainter, xOption, pTree, pItem))
        return;
    QColor clr = colorOf(xIndex.data(Qt::BackgroundRole));
    if (!clr.isValid()) {
        // Qt::BackgroundRole may hold a brush
        const QVariant v = xIndex.data(Qt::BackgroundRole);
        if (v.userType() == QMetaType::QBrush)
            clr = v.value<QBrush>().color();
    }
    if (!clr.isValid())
        return;
    clr.setAlpha(g_xOpt.m_nAppUIBackgroundOpacity);
    pPainter->save();
    pPainter->setPen(Qt::NoPen);
    pPainter->setBrush(QBrush(clr, Qt::SolidPattern));
    // The height is one pixel less than the row's, which keeps the boxes of neighbouring rows
    // apart.
    pPainter->drawRoundedRect(QRectF(R.left(), R.top(), R.right() - R.left() + 1, R.bottom() - R.top()), 2,
                              2);
    pPainter->restore();
}

void QStyledItemDelegateLabelItem::paint(QPainter* pPainter, const QStyleOptionViewItem& xOption,
                                         const QModelIndex& xIndex) const
{
    QTreeWidgetEx* pTree = treeOf(xOption);
    if (!pTree || !pTree->style() || !xIndex.isValid())
        return;
    QStyleOptionViewItem opt(xOption);
    initStyleOption(&opt, xIndex);
    const QRect R = opt.rect;
    const int T = R.top(), RR = R.right(), B = R.bottom();
    QTreeWidgetItem* pItem = pTree->itemAt(R.center());
    if (!pItem)
        return;
    QStyle* pStyle = pTree->style();
    const bool bSelected = opt.state & QStyle::State_Selected;
    const bool bHover = (opt.state & QStyle::State_MouseOver) && !bSelected;

    // The base delegate draws the complete hovered row, name included, so it has to run before the
    // parts below, and the name is not drawn a second time at the end.
    if (bHover)
        QStyledItemDelegate::paint(pPainter, xOption, xIndex);
    paintRowBackground(pPainter, opt, pTree, xIndex);

    int x = R.left();
    if (opt.features & QStyleOptionViewItem::HasCheckIndicator) {
        const int nIndW = pStyle->pixelMetric(QStyle::PM_IndicatorWidth, &opt, pTree);
        QStyleOptionButton xChk;
        xChk.state = QStyle::State_Enabled | QStyle::State_Active;
        const int nCheck = xIndex.data(Qt::CheckStateRole).toInt();
        // A value that is neither checked nor unchecked is a partial check and gets the style's
        // third state.
        xChk.state |= nCheck == Qt::Checked
                          ? QStyle::State_On
                          : (nCheck == Qt::Unchecked ? QStyle::State_Off : QStyle::State_NoChange);
        // The box has 3 free pixels on both sides: with an indicator of 16 it covers x + 3 to x +
        // 18, and x then moves on by 22.
        xChk.rect = QRect(QPoint(x + 3, T + 1), QPoint(x + 2 + nIndW, B));
        xChk.palette = opt.palette;
        pPainter->save();
        pPainter->setClipRect(xChk.rect);
        pStyle->drawPrimitive(QStyle::PE_IndicatorCheckBox, &xChk, pPainter, pTree);
        pPainter->restore();
        x += nIndW + 6;
    }

    if (g_xOpt.m_bNavLabelShowCustomIcons && !opt.icon.isNull()) {
        const QSize szIcon = pTree->iconSize();
        const QPixmap pm = opt.icon.pixmap(szIcon, iconModeOf(opt), QIcon::Off);
        QRect rcIcon(QPoint(x + 3, T), QPoint(x + 2 + szIcon.width(), B));
        const int nDiff = B - T + 1 - szIcon.height();
        if (nDiff > 1)
            rcIcon.setTop(rcIcon.top() + nDiff / 2);
        pPainter->save();
        pPainter->setClipRect(rcIcon);
        pPainter->drawPixmap(pStyle->itemPixmapRect(rcIcon, Qt::AlignCenter, pm), pm);
        pPainter->restore();
        x += szIcon.width() + 3;
    }

    if (!bHover) {
        pPainter->save();
        if (bSelected)
            pPainter->setPen(opt.palette.color(selectionGroupOf(pTree), QPalette::HighlightedText));
        const QRect rcText(QPoint(x + 6, T), QPoint(RR - 1, B));
        pPainter->setClipRect(rcText);
        pStyle->drawItemText(pPainter, rcText, Qt::AlignLeft | Qt::AlignVCenter, opt.palette, true, opt.text,
                             QPalette::NoRole);
        pPainter->restore();
    }
}

QSize QStyledItemDelegateLabelItem::sizeHint(const QStyleOptionViewItem& xOption,
                                             const QModelIndex& xIndex) const
{
    QSize sz = QStyledItemDelegate::sizeHint(xOption, xIndex);
    // A padding of 2 keeps the base height; each further step adds 2 pixels.
    sz.setHeight(sz.height() + 2 * g_xOpt.m_nNavLabelItemPadding - 4);
    return sz;
}

void QStyledItemDelegateLabelItem::updateEditorGeometry(QWidget* pEditor, const QStyleOptionViewItem& xOption,
                                                        const QModelIndex& xIndex) const
{
    if (!pEditor || !xIndex.isValid())
        return;
    QStyleOptionViewItem opt(xOption);
    initStyleOption(&opt, xIndex);
    const QRect R = opt.rect;
    // The option may carry no widget, so the owning tree stands in for style metrics and icon
    // size.
    const QWidget* pW = opt.widget ? opt.widget : m_pTreeWidget;
    QStyle* pStyle = pW ? pW->style() : nullptr;
    int x = R.left();
    if ((opt.features & QStyleOptionViewItem::HasCheckIndicator) && pStyle)
        x += pStyle->pixelMetric(QStyle::PM_IndicatorWidth, &opt, pW) + 3;
    if (g_xOpt.m_bNavLabelShowCustomIcons) {
        const QTreeWidgetEx* pTree = treeOf(opt) ? treeOf(opt) : m_pTreeWidget;
        x += (pTree ? pTree->iconSize().width() : 0) + 3;
    }
    // The editor ends at R.right() - 1, the same right edge as the name's rectangle in paint.
    pEditor->resize(R.right() - x - 6, R.bottom() - R.top() + 1);
    pEditor->move(x + 6, R.top());
}
