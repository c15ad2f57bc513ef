// The least of the month grid that its cell delegate reads: the date of a cell, the
// selected and marked dates and the date under a drag. The calendar pane's month table
// derives from it.
#pragma once

#include <QDate>
#include <QTableWidget>

class QTableCalendarMonthBase : public QTableWidget
{
    Q_OBJECT

public:
    // Types of the grid's items.
    enum TItemType {
        TypeWeekdayHeader = 1001, // row 0: the short day names
        TypeWeekNumber = 1002,    // column 0: the week numbers
        TypeDayCell = 1003,       // a day of the shown month
        TypeBlankDay = 1004,      // a cell before the 1st or after the last day
        TypeCorner = 1005         // row 0, column 0
    };

    explicit QTableCalendarMonthBase(QWidget* pParent = nullptr) : QTableWidget(pParent) {}

    // The date of a cell; invalid for none.
    virtual QDate dateOfItem(QTableWidgetItem* pItem) const = 0;
    // The date is in the table's list of selected dates.
    virtual bool isDateSelected(const QDate& d) const = 0;
    // The date has calendar entries and lies in the shown year and month.
    virtual bool isDateMarked(const QDate& d) const = 0;
    // The day under a drag of info items; invalid otherwise.
    virtual QDate dragOverDate() const = 0;
};
