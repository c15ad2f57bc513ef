// Painting of the month grid's cells.
#include "widgets/QStyledItemDelegateCalendarCell.h"

#include "core/Clock.h"
#include "core/ColorUtils.h"
#include "settings/AppSettings.h"
#include "widgets/QTableCalendarMonthBase.h"

#include <QPainter>

// Paints the month grid cell by cell, using the item's type to tell plain cells from days. Week
// numbers and weekday headers get their text and a grey separator line. For a day, the table says
// whether its date is selected, marked or under a drag, and the clock whether it is today; from
// this paint picks the fill, then the text colour, then the font. The delegate keeps no state of
// its own besides the table pointer.
QStyledItemDelegateCalendarCell::QStyledItemDelegateCalendarCell(QTableCalendarMonthBase* pTable)
    : QStyledItemDelegate(pTable), m_pTable(pTable)
{
}

void QStyledItemDelegateCalendarCell::paint(QPainter* pPainter, const QStyleOptionViewItem& xOption,
                                            const QModelIndex& xIndex) const
{
    if (!m_pTable || !xIndex.isValid())
        return;
    QTableWidgetItem* pItem = m_pTable->item(xIndex.row(), xIndex.column());
    if (!pItem)
        return;
    const QRect R = xOption.rect;
    const int L = R.left(), T = R.top(), RR = R.right(), B = R.bottom();
    const QString sText = xIndex.data(Qt::DisplayRole).toString();
    const QPalette xPal = m_pTable->palette();

    QFont xFont = g_xOpt.m_xAppUI.font(pPainter->font());
    // Reduces the font to two weights: 50 becomes 25 and 63 becomes 75, so bold days stand out
    // clearly from the others.
    xFont.setWeight(xFont.weight() > 57 ? 75 : 25);

    pPainter->save();
    pPainter->setFont(xFont);
    // The text is drawn before the pen turns grey, so only the separator line is grey.
    if (pItem->type() != QTableCalendarMonthBase::TypeDayCell) {
        pPainter->drawText(R, Qt::AlignCenter, sText);
        if (pItem->type() == QTableCalendarMonthBase::TypeWeekNumber) {
            pPainter->setPen(QColor(Qt::gray));
            pPainter->drawLine(RR - 1, T, RR - 1, B);
        } else if (pItem->type() == QTableCalendarMonthBase::TypeWeekdayHeader) {
            pPainter->setPen(QColor(Qt::gray));
            pPainter->drawLine(L, B - 1, RR, B - 1);
        }
        pPainter->restore();
        return;
    }

    const QDate d = m_pTable->dateOfItem(pItem);
    const bool bSelected = d.isValid() && m_pTable->isDateSelected(d);
    const QDate dHover = m_pTable->dragOverDate();
    // The validity test matters: two invalid dates compare equal, so without it cells without a
    // date would light up when nothing is dragged.
    const bool bDragHover = dHover.isValid() && dHover == d;
    const bool bToday = d.isValid() && d == _CClock::currentDate();

    QBrush xBrush(Qt::NoBrush);
    // The order sets the priority: drag hover, then selection, then today, then the ordinary
    // background. An invalid colour for today leaves the brush empty and the cell unfilled.
    if (bDragHover) {
        xBrush = xPal.brush(QPalette::Active, QPalette::Highlight);
        xBrush.setStyle(Qt::Dense4Pattern);
    } else if (bSelected) {
        xBrush = QBrush(xPal.color(QPalette::Active, QPalette::Highlight), Qt::SolidPattern);
    } else if (bToday) {
        const QColor clr = _CColorUtils::fromString(g_xOpt.m_sNavCalendarTodayBackColor);
        if (clr.isValid())
            xBrush = QBrush(clr, Qt::Dense4Pattern);
    } else {
        QColor clr = g_xOpt.m_xAppUI.m_clrBackground;
        if (clr.isValid()) {
            clr.setAlpha(g_xOpt.m_nAppUIBackgroundOpacity);
            // Shifts the cell away from the window's background so that it stays visible: a light
            // colour of value 220 darkens to 200, a dark one of value 40 brightens to 60. The
            // alpha set before is kept.
            clr = clr.lightnessF() >= 0.3 ? clr.darker(110) : clr.lighter(150);
        } else {
            clr = _CColorUtils::fromString(g_xOpt.m_sNavCalendarCellBackColor);
        }
        if (clr.isValid())
            xBrush = QBrush(clr, Qt::SolidPattern);
        // Ordinary cells get no outline; the other states keep the painter's pen for it.
        pPainter->setPen(Qt::NoPen);
    }
    if (xBrush.style() != Qt::NoBrush) {
        pPainter->setBrush(xBrush);
        const QRectF rc(L, T, RR - L, B - T);
        // Radii above half the size make an ellipse: a cell 40 wide gets 21. Today keeps this
        // shape when selected or hovered too.
        if (bToday)
            pPainter->drawRoundedRect(rc, (RR - L + 1) / 2 + 1, (B - T + 1) / 2 + 1);
        else
            pPainter->drawRoundedRect(rc, 2, 2);
    }

    QColor clrText;
    if (bSelected || bDragHover) {
        clrText = xPal.color(QPalette::Active, QPalette::HighlightedText);
    } else {
        clrText = _CColorUtils::fromString(bToday ? g_xOpt.m_sNavCalendarTodayForeColor
                                                  : g_xOpt.m_sNavCalendarCellForeColor);
        if (!clrText.isValid())
            clrText = xPal.color(QPalette::Active, QPalette::HighlightedText);
    }
    // Must follow the fill, since an ordinary cell has left the painter without a pen and its text
    // would not show.
    pPainter->setPen(clrText);
    if (!sText.isEmpty()) {
        if (d.isValid() && m_pTable->isDateMarked(d)) {
            // A marked day is bold and underlined whatever weight was chosen above.
            xFont.setWeight(75);
            xFont.setUnderline(true);
            pPainter->setFont(xFont);
        }
        pPainter->drawText(R, Qt::AlignCenter, sText);
    }
    pPainter->restore();
}

QSize QStyledItemDelegateCalendarCell::sizeHint(const QStyleOptionViewItem& xOption,
                                                const QModelIndex& xIndex) const
{
    QSize sz = QStyledItemDelegate::sizeHint(xOption, xIndex);
    // Four extra pixels of height keep the text clear of the cell's rounded edge.
    sz.setHeight(sz.height() + 4);
    return sz;
}
