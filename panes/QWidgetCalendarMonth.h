// A month page: the month grid under a title button that shows the month (a date editor
// replaces it while the user types a month) and previous/next month buttons.
#pragma once

#include <QDate>
#include <QStringList>
#include <QWidget>

class QDateEdit;
class QStackedLayout;
class QTableCalendarMonth;
class QToolButtonTransparent;

class QWidgetCalendarMonth : public QWidget
{
    Q_OBJECT

public:
    // The page shows the month of dFirstPage, or this month when it is not valid: a page
    // made for another month is filled once, not first for this month and then again.
    explicit QWidgetCalendarMonth(QWidget* pParent, const QDate& dFirstPage = QDate());

    QTableCalendarMonth* table() const { return m_pTable; }
    void setCurrentPage(int nYear, int nMonth);
    void refreshInterface();
    bool navBtnsShown() const;
    void setNavBtnsShown(bool bShown);

    QToolButtonTransparent* titleButton() const { return m_pBtnTitle; }
    QDateEdit* dateEditor() const { return m_pDateEdit; }
    QToolButtonTransparent* prevButton() const { return m_pBtnPrev; }
    QToolButtonTransparent* nextButton() const { return m_pBtnNext; }
    bool isInEditMode() const;

signals:
    void clicked(QDate tDate);
    void currentPageChanged(int nYear, int nMonth);
    void linkDateWithInfoItems(QStringList vQsfPath, QDate tDate);

public slots:
    void onDateClicked(QDate tDate);
    void onLinkDateWithInfoItems(QStringList vQsfPath, QDate tDate);
    void onCurrentPageChanged(int nYear, int nMonth);
    void onGoEditMode();
    void onEndEditMode();

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    // The grid fits the page's width (a narrow pane shows the whole week).
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QTableCalendarMonth* m_pTable = nullptr;
    QToolButtonTransparent* m_pBtnTitle = nullptr;
    QDateEdit* m_pDateEdit = nullptr;
    QStackedLayout* m_pStacked = nullptr;
    QToolButtonTransparent* m_pBtnPrev = nullptr;
    QToolButtonTransparent* m_pBtnNext = nullptr;
};
