// The grid of one month: day names on top, week numbers on the left, a cell per day; its
// own selected dates and the marked dates its owner fills, and drops of info items on a
// day. Week numbers follow this program's rule: week 1 holds 1 January, a week starts on
// Sunday (or Monday), and the last days of December count as weeks 53 or 54.
#pragma once

#include "widgets/QTableCalendarMonthBase.h"

#include <QDate>
#include <QLocale>
#include <QList>
#include <QSet>
#include <QStringList>

class _CDbItem;

class QTableCalendarMonth : public QTableCalendarMonthBase
{
    Q_OBJECT

public:
    explicit QTableCalendarMonth(QWidget* pParent);

    void setCurrentPage(int nYear, int nMonth);
    int pageYear() const { return m_nYear; }
    int pageMonth() const { return m_nMonth; }

    void setDragDropEnabled(bool bEnable);
    bool dragDropEnabled() const { return m_bDragDropEnabled; }
    // The database whose stamped drag data the grid takes; others are refused.
    void setSourceDb(const _CDbItem* pDb) { m_pDb = pDb; }

    bool isSundayFirst() const { return m_bSundayFirst; }
    void setSundayFirst(bool bSundayFirst) { m_bSundayFirst = bSundayFirst; }

    int weekNumber(const QDate& d) const;
    int colForDate(const QDate& d) const;
    int rowForDate(const QDate& d) const;
    QDate dateOfCell(int nRow, int nCol) const;
    QDate dateOfItem(QTableWidgetItem* pItem) const override;
    QTableWidgetItem* itemOfDate(const QDate& d) const;

    bool isDateSelected(const QDate& d) const override;
    bool isDateMarked(const QDate& d) const override;
    QDate dragOverDate() const override { return m_dDragOver; }
    const QList<QDate>& selectedDates() const { return m_vSelected; }

    void toggleDateSelection(const QDate& d);
    void clearSelection();
    void clearMarkedDates();
    void markDate(const QDate& d);
    void updateCell(const QDate& d);

    // Sizes the sections to the largest cell and the grid to its sections, within the
    // available width when one is set.
    void resize();
    // The widest the grid may be (0: as wide as its cells ask). Below its natural width the
    // columns narrow, down to a day number, and the weekday names take their narrow form,
    // so that a narrow pane still shows the whole week.
    void setAvailableWidth(int nWidth);
    using QTableCalendarMonthBase::resize;

public slots:
    void prevMonth();
    void nextMonth();
    void onItemClicked(QTableWidgetItem* pItem);

signals:
    void dateClicked(QDate tDate);
    void currentPageChanged(int nYear, int nMonth);
    void dateSelectionChanged();
    void linkDateWithInfoItems(QStringList vQsfPath, QDate tDate);

protected:
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dragLeaveEvent(QDragLeaveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;

private:
    // Position of the date in the displayed week, 0 to 6.
    int posInWeek(const QDate& d) const;
    bool acceptsData(const QMimeData* pData) const;
    // The names of the week's days in display order.
    QStringList weekdayNames(QLocale::FormatType nFormat) const;
    void setWeekdayNames(const QStringList& vNames);

    int m_nYear;
    int m_nMonth;
    bool m_bDragDropEnabled = false;
    bool m_bSundayFirst = true;
    int m_nAvailWidth = 0;
    QList<QDate> m_vSelected;
    QSet<QDate> m_vMarked;
    QDate m_dDragOver;
    const _CDbItem* m_pDb = nullptr; // not owned
};
