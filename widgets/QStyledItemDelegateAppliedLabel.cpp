// A row of coloured label chips for cells that hold a list of labels.
#include "widgets/QStyledItemDelegateAppliedLabel.h"

#include "widgets/LabelDispAttr.h"
#include "widgets/QStyledItemDelegateLabelItem.h"
#include "widgets/QTreeWidgetEx.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

// Draws a cell's labels as a row of rounded chips from left to right and measures the room they
// need. paint and sizeHint both read the list through labelsOf, where a value of another type
// counts as an empty list. Their spacing numbers belong together: change one method's and the
// other must follow, or chips get clipped.
QList<_CLabelDispAttr> labelsOf(const QModelIndex& xIndex)
{
    const QVariant v = xIndex.data(Qt::UserRole);
    return v.canConvert<QList<_CLabelDispAttr>>() ? v.value<QList<_CLabelDispAttr>>()
                                                  : QList<_CLabelDispAttr>();
}

} // namespace

QStyledItemDelegateAppliedLabel::QStyledItemDelegateAppliedLabel(QTreeWidgetEx* pParent)
    : QStyledItemDelegate(pParent)
{
    _CLabelDispAttr::registerMetaType();
}

void QStyledItemDelegateAppliedLabel::paint(QPainter* pPainter, const QStyleOptionViewItem& xOption,
                                            const QModelIndex& xIndex) const
{
    // The base class goes first, so that the cell's background and selection lie under the chips.
    QStyledItemDelegate::paint(pPainter, xOption, xIndex);
    const QList<_CLabelDispAttr> vLabels = labelsOf(xIndex);
    if (vLabels.isEmpty())
        return;
    const QRect R = xOption.rect;
    const QWidget* pView = xOption.widget;
    const QWidget* pPaletteOf = pView ? (pView->parentWidget() ? pView->parentWidget() : pView) : nullptr;
    const QColor clrText =
        (pPaletteOf ? pPaletteOf->palette() : xOption.palette).color(QPalette::Current, QPalette::WindowText);

    pPainter->save();
    // Chips that do not fit are cut off at the cell's edge instead of running into the next
    // column.
    pPainter->setClipRect(R);
    int x = R.left() + 2;
    for (const _CLabelDispAttr& xLabel : vLabels) {
        const QColor clrChip = QStyledItemDelegateLabelItem::chipColorOf(xLabel.m_clr);
        const QRect rcB = pPainter->boundingRect(R, Qt::AlignCenter, xLabel.m_sName);
        const int tw = rcB.width(), th = rcB.height();
        // Centres the chip vertically: a 24-pixel row with text 16 high starts it 4 below the top.
        const int y = R.top() + (R.bottom() - R.top() + 1 - th) / 2;
        pPainter->setPen(clrText);
        pPainter->setBrush(QBrush(clrChip, Qt::SolidPattern));
        pPainter->drawRoundedRect(QRectF(x, y, tw + 2, th), 4, 4);
        pPainter->drawText(QRect(QPoint(x, y), QPoint(x + tw + 1, y + th - 1)), Qt::AlignCenter,
                           xLabel.m_sName);
        // A chip is tw + 2 wide, which leaves a gap of 4 before the next one.
        x += tw + 6;
    }
    pPainter->restore();
}

QSize QStyledItemDelegateAppliedLabel::sizeHint(const QStyleOptionViewItem& xOption,
                                                const QModelIndex& xIndex) const
{
    const QSize sz0 = QStyledItemDelegate::sizeHint(xOption, xIndex);
    int h = sz0.height();
    // The base width is not used. Text widths 30 and 20 give 4 + 36 + 26 = 66, and an empty list
    // gives 4.
    int w = 4;
    // No painter is passed in here, so a one-pixel pixmap serves to measure text in the cell's
    // font.
    QPixmap pm(1, 1);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setFont(xOption.font);
    for (const _CLabelDispAttr& xLabel : labelsOf(xIndex)) {
        const QRect rc = p.boundingRect(QRect(), Qt::AlignCenter, xLabel.m_sName);
        h = std::max(h, rc.height() + 6);
        w += rc.width() + 6;
    }
    return QSize(w, h);
}
