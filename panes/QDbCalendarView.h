// The calendar tab of a database view: the monthly strip and the yearly table stacked,
// one visible at a time; selections become lists of periods, drops of info items onto a
// day or a month are passed on to the view, and a status text tells what is selected.
#pragma once

#include "panes/CalendarPeriod.h"
#include "panes/QCalendarMonthlyView.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QStackedLayout;
class QCalendarYearlyView;
class _CDbItem;

class QDbCalendarView : public QWidget
{
    Q_OBJECT

public:
    enum ViewMode { Monthly = 1, Yearly = 2 };

    // pDb must outlive the pane (not owned).
    QDbCalendarView(QWidget* pParent, _CDbItem* pDb);

    void refreshInterface();
    QDbCalendarView::ViewMode viewMode() const;
    void setViewMode(QDbCalendarView::ViewMode nMode);
    int countOfSelectedDays() const;
    QDate currentDay() const;
    int countOfSelectedMonths() const;
    void currentMonth(int* pYear, int* pMonth) const;
    void setCurrentDay(const QDate& d);
    void setCurrentMonth(int nYear, int nMonth);
    void seekToDay(QCalendarMonthlyView::SpecialDate nTarget);
    QList<_CCalendarPeriod> selectedPeriods() const;
    void refreshAll();
    void deselect();
    // Appends the maximal runs of consecutive days of the dates, ascending.
    static void splitDatesToPeriods(const QList<QDate>& vDates, QList<_CCalendarPeriod>& vPeriods);
    void updateStatusMsg();

    QCalendarMonthlyView* monthlyView() const { return m_pMonthlyView; }
    QCalendarYearlyView* yearlyView() const { return m_pYearlyView; }

signals:
    void selectionChanged(QList<_CCalendarPeriod> vPeriods);
    void listAll();
    void calendarInfoItems(QStringList vQsfPath, _CCalendarPeriod xCP);
    void statusMsgChanged(const QString& sMsg);
    void contextMenuRequested(QPoint ptPos);

public slots:
    void onCurrentViewChanged();
    void onSelectionChanged(QList<QDate> vDates);
    void onSelectionChanged(QList<_CCalendarPeriod> vPeriods);
    void onListAll();
    void onLinkDayWithInfoItems(QStringList vQsfPath, QDate tDate);
    void onLinkMonthWithInfoItems(QStringList vQsfPath, int nYear, int nMonth);
    void onStatusMsgChanged(QString sMsg);
    void onCustomContextMenuRequested(QPoint ptPos);

protected:
    bool eventFilter(QObject* pObj, QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    _CDbItem* m_pDb; // not owned
    QCalendarMonthlyView* m_pMonthlyView = nullptr;
    QCalendarYearlyView* m_pYearlyView = nullptr;
    QStackedLayout* m_pStackedLayout = nullptr;
};
