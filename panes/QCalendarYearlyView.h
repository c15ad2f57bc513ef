// Whole years as a table of month cells, each with the number of info items dated in that
// month: selecting months, paging by year, jumping to this month, and drops of info items
// onto a month.
#pragma once

#include "panes/CalendarPeriod.h"

#include <QList>
#include <QStringList>
#include <QWidget>

// Wraps a QTableWidget and three buttons in one QWidget and lets other code address cells by year
// and month. monthItemOf and yearItemOf lead from a date to a table item, and dateOf leads back,
// handing year and month out through pointers. Selections, dropped files and menu requests leave
// as signals, so the embedding code can react without knowing the table.
class QTableWidget;
class QTableWidgetItem;
class QToolButtonTransparent;
class _CDbItem;

class QCalendarYearlyView : public QWidget
{
    Q_OBJECT

public:
    // Custom item types start above QTableWidgetItem::UserType (1000), because Qt keeps the lower
    // values for itself.
    enum TItemType { TypeMonth = 1001, TypeYear = 1002 };

    // pDb must outlive the view (not owned); it may be null (no counts).
    QCalendarYearlyView(QWidget* pParent, _CDbItem* pDb, int nYearBlocks, int nColumns);

    void loadMonths(int nYear);
    void seekTo(int nYear) { loadMonths(nYear); }
    void loadMonth(int nYear, int nBlock, int nColumn);
    void refreshMonth(QTableWidgetItem* pItem);
    void refreshMonth(int nYear, int nMonth);
    void refreshMonths();
    void refreshInterface();
    QTableWidgetItem* monthItemOf(int nYear, int nMonth) const;
    QTableWidgetItem* yearItemOf(int nYear) const;
    int beginningYear() const;
    bool dateOf(QTableWidgetItem* pItem, int* pYear, int* pMonth) const;
    bool currentMonth(int* pYear, int* pMonth) const;
    void setCurrentMonth(int nYear, int nMonth);
    void showThisMonth();
    void deselect();
    QList<_CCalendarPeriod> selectedPeriods() const;
    int countOfSelectedMonths() const;
    void setDragDropEnabled(bool bEnable);
    bool dragDropEnabled() const { return m_bDragDropEnabled; }
    void indicateItemDragOn(QTableWidgetItem* pItem);

    QTableWidget* table() const { return m_pTable; }
    QToolButtonTransparent* prevButton() const { return m_pBtnPrev; }
    QToolButtonTransparent* nextButton() const { return m_pBtnNext; }
    QToolButtonTransparent* thisMonthButton() const { return m_pBtnThisMonth; }
    bool isDragging() const { return m_bDragging; }
    QTableWidgetItem* highlightedItem() const { return m_pHighlighted; }

    // Sees events only of objects on which this view was installed as a filter; returning true
    // keeps an event from its target.
    bool eventFilter(QObject* pObj, QEvent* pEvent) override;

signals:
    void selectionChanged(QList<_CCalendarPeriod> vPeriods);
    void linkMonthWithInfoItems(QStringList vQsfPath, int nYear, int nMonth);
    void contextMenuRequested(QPoint ptPos);

public slots:
    void onPreviousPage();
    void onNextPage();
    void onThisMonth();
    void onUpdateCurMonthBtn();
    void onSelectionChanged();
    void onCustomContextMenuRequested(QPoint ptPos);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dragLeaveEvent(QDragLeaveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    QTableWidgetItem* itemAtViewPos(const QPointF& pt) const;
    bool acceptsData(const QMimeData* pData) const;

    // Null is allowed by the constructor, so code that counts items must test this before using
    // it.
    _CDbItem* m_pDb; // not owned
    int m_nYearBlocks;
    int m_nColumns;
    bool m_bDragDropEnabled = false;
    bool m_bDragging = false;
    // Plain pointer to a table item. It does not turn null when the table deletes the item, so it
    // has to be reset before cells are rebuilt or cleared.
    QTableWidgetItem* m_pHighlighted = nullptr;
    bool m_bHighlightedWasSelected = false;
    QTableWidget* m_pTable = nullptr;
    QToolButtonTransparent* m_pBtnPrev = nullptr;
    QToolButtonTransparent* m_pBtnNext = nullptr;
    QToolButtonTransparent* m_pBtnThisMonth = nullptr;
};
