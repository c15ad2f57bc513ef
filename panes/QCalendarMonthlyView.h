// A vertical strip of month pages for consecutive months with a Today button and an
// optional List-all button: one selection across all pages, the days of the database's
// calendar entries marked (repeat rules expanded), drops of info items onto a day.
#pragma once

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QVBoxLayout;
class QToolButtonTransparent;
class QWidgetCalendarMonth;
class _CCalendarItem;
class _CDbItem;

class QCalendarMonthlyView : public QWidget
{
    Q_OBJECT

public:
    enum SpecialDate {
        Today = 0,
        StartOfYear = 1,
        EndOfYear = 2,
        Quarter1 = 3,
        Quarter2 = 4,
        Quarter3 = 5,
        Quarter4 = 6
    };

    // pDb must outlive the strip (not owned); it may be null (nothing is marked).
    QCalendarMonthlyView(QWidget* pParent, _CDbItem* pDb, bool bSingleSelection, int nPages);

    QWidgetCalendarMonth* addCalendar();
    QWidgetCalendarMonth* firstCalendar(bool bVisibleOnly) const;
    QWidgetCalendarMonth* calendarOf(const QDate& d, bool bVisibleOnly) const;
    int indexOfCalendar(QWidgetCalendarMonth* pPage, bool bVisibleOnly) const;
    const QList<QWidgetCalendarMonth*>& calendars() const { return m_vPages; }
    void setVisibleCalendarCount(int nCount);
    int visibleCalendarCount() const;
    void relayoutCalendars();

    void setCurrentDate(const QDate& d);
    QDate currentDate() const { return m_dCurrent; }
    void seekTo(QCalendarMonthlyView::SpecialDate nTarget);
    bool isSelected(const QDate& d) const;
    const QList<QDate>& selectedDates() const { return m_vSelected; }
    bool toggleDateSelection(const QDate& d);
    void clearSelection();
    bool singleSelectDate(const QDate& d);
    bool multiSelectDate(const QDate& d);
    bool multiSelectDate(const QDate& dFrom, const QDate& dTo);

    void markDates();
    void markDates(int nYear, int nMonth);
    // The days on which the entries occur within nMonths months from year/month on, one
    // per occurrence, in entry order (duplicates kept).
    static QList<QDate> occurrencesOf(const QVector<_CCalendarItem>& vEntries, int nYear, int nMonth,
                                      int nMonths);

    bool dragDropEnabled() const;
    void setDragDropEnabled(bool bEnable);
    bool isBtnListAllVisible() const;
    void setBtnListAllVisible(bool bVisible);
    void refreshInterface();

    QToolButtonTransparent* todayButton() const { return m_pBtnToday; }
    QToolButtonTransparent* listAllButton() const { return m_pBtnListAll; }

signals:
    void selectionChanged(QList<QDate> vDates);
    void linkDayWithInfoItems(QStringList vQsfPath, QDate tDate);
    void listAll();
    void contextMenuRequested(QPoint ptPos);

public slots:
    void onUpdateBtnToday();
    void onGoToToday();
    void onBtnListAllClicked();
    void onDateClicked(QDate tDate);
    void onPageChanged(int nYear, int nMonth);
    void onLinkDayWithInfoItems(QStringList vQsfPath, QDate tDate);
    void onCustomContextMenuRequested(QPoint ptPos);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    _CDbItem* m_pDb; // not owned
    QToolButtonTransparent* m_pBtnToday = nullptr;
    QToolButtonTransparent* m_pBtnListAll = nullptr;
    QVBoxLayout* m_pPageLayout = nullptr;
    QList<QWidgetCalendarMonth*> m_vPages;
    QDate m_dCurrent;
    QList<QDate> m_vSelected;
    int m_nPages;
    bool m_bSingleSelection;
    int m_nSpacing = 10;
    bool m_bPaging = false;
};
