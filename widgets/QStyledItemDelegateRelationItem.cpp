// Applied-label rows of the relation list drawn as label chips.
#include "widgets/QStyledItemDelegateRelationItem.h"

#include "settings/AppSettings.h"
#include "widgets/DelegatePaint_p.h"
#include "widgets/QStyleTreeWidgetBranchLines.h"
#include "widgets/QStyledItemDelegateLabelItem.h"
#include "widgets/QTreeWidgetEx.h"
#include "widgets/RelationItemData.h"

#include <QPainter>

#include <algorithm>

using namespace delegate_paint;

// Draws the applied labels of the relation list as rounded chips and hands other rows to the base
// delegate. The row's user data decides which way is taken and supplies the chip's colour, while
// the text and icon come from the style option. Row background and chip colour are computed by the
// label tree's delegate, so a change there also shows here.
QStyledItemDelegateRelationItem::QStyledItemDelegateRelationItem(QTreeWidgetEx* pList)
    : QStyledItemDelegate(pList)
{
}

void QStyledItemDelegateRelationItem::paint(QPainter* pPainter, const QStyleOptionViewItem& xOption,
                                            const QModelIndex& xIndex) const
{
    const QVariant v = xIndex.data(Qt::UserRole);
    _CRelationItemData xData;
    // Data of another type leaves xData as constructed, and the test below then judges those
    // default values.
    if (v.canConvert<_CRelationItemData>())
        xData = v.value<_CRelationItemData>();
    QTreeWidgetEx* pTree = treeOf(xOption);
    // The tree is tested before its style is asked for, so the order of these conditions matters.
    if (xData.m_nType != _CRelationItemData::TypeAppliedLabel || xData.m_sText.isEmpty() || !pTree ||
        !pTree->style() || !xIndex.isValid()) {
        QStyledItemDelegate::paint(pPainter, xOption, xIndex);
        return;
    }

    QStyleOptionViewItem opt(xOption);
    initStyleOption(&opt, xIndex);
    const QRect R = opt.rect;
    const int T = R.top(), B = R.bottom();
    QStyle* pStyle = pTree->style();
    const bool bSelected = opt.state & QStyle::State_Selected;
    if (pTree->itemAt(R.center())) {
        if ((opt.state & QStyle::State_MouseOver) && !bSelected)
            QStyledItemDelegate::paint(pPainter, xOption, xIndex);
        QStyledItemDelegateLabelItem::paintRowBackground(pPainter, opt, pTree, xIndex);
    }

    int x = R.left();
    if (g_xOpt.m_bNavLabelShowCustomIcons && !opt.icon.isNull()) {
        const QSize szIcon = pTree->iconSize();
        const QPixmap pm = opt.icon.pixmap(szIcon, iconModeOf(opt), QIcon::Off);
        const QRect rcIcon(QPoint(x + 3, T), QPoint(x + 2 + szIcon.width(), B));
        pPainter->save();
        pPainter->setClipRect(rcIcon);
        pPainter->drawPixmap(pStyle->itemPixmapRect(rcIcon, Qt::AlignCenter, pm), pm);
        pPainter->restore();
        x += szIcon.width() + 3;
    }

    pPainter->save();
    const QColor clrChip = QStyledItemDelegateLabelItem::chipColorOf(xData.m_clr);
    pPainter->setPen(QPen(Qt::black));
    pPainter->setBrush(QBrush(clrChip, Qt::SolidPattern));
    // Measured with the same painter that draws the text, so chip and text use one font. The chip
    // adds 6 pixels: a text of 40 gives a chip of 46, from x + 6 to x + 51, with 3 pixels on each
    // side.
    const int tw = pPainter->boundingRect(R, Qt::AlignCenter, opt.text).width();
    if (g_xOpt.m_bNavLabelShowBackColor)
        pPainter->drawRoundedRect(QRectF(x + 6, T + 1, tw + 6, B - 1 - T), 4, 4);
    // The pen changes only after the chip is drawn, so its frame stays black in a selected row.
    if (bSelected)
        pPainter->setPen(opt.palette.color(QPalette::Current, QPalette::HighlightedText));
    pPainter->drawText(QRect(QPoint(x + 6, T + 1), QPoint(x + 11 + tw, B - 1)), Qt::AlignCenter, opt.text);
    pPainter->restore();
}

QSize QStyledItemDelegateRelationItem::sizeHint(const QStyleOptionViewItem& xOption,
                                                const QModelIndex& xIndex) const
{
    QSize sz = QStyledItemDelegate::sizeHint(xOption, xIndex);
    // The 2 pixels come on top of the larger height: a base of 18 and a branch image of 20 give
    // 22.
    sz.setHeight(std::max(sz.height(), QStyleTreeWidgetBranchLines::iconSize().height()) + 2);
    return sz;
}

void QStyledItemDelegateRelationItem::updateEditorGeometry(QWidget* pEditor,
                                                           const QStyleOptionViewItem& xOption,
                                                           const QModelIndex& xIndex) const
{
    QStyledItemDelegate::updateEditorGeometry(pEditor, xOption, xIndex);
}
