// Item delegate of the month grid: weekday header, week numbers and day cells with today,
// selection, drag target and marked dates.
#pragma once

#include <QStyledItemDelegate>

class QTableCalendarMonthBase;

class QStyledItemDelegateCalendarCell : public QStyledItemDelegate
{
public:
    // pTable is also the QObject parent.
    explicit QStyledItemDelegateCalendarCell(QTableCalendarMonthBase* pTable);

    void paint(QPainter* pPainter, const QStyleOptionViewItem& xOption,
               const QModelIndex& xIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& xOption, const QModelIndex& xIndex) const override;

private:
    QTableCalendarMonthBase* m_pTable; // the owning table (also the parent)
};
