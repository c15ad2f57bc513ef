// The yearly calendar: pages of three years, month counts, selections kept across paging,
// periods, and the drop highlight that restores each cell's own selection.
#include "panes/tests/NavPanesTestEnv.h"

#include "core/Clock.h"
#include "panes/QCalendarYearlyView.h"
#include "widgets/QToolButtonTransparent.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace panes_test;

namespace {
// The clock stands in March 2025, a different year from the 2024 the tests load, so going to this
// month visibly changes the page.
class CalendarYearly : public NavDbTest
{
protected:
    // The year names are in row 0, one per column, so this lists the years of the page from left
    // to right.
    QStringList years(QCalendarYearlyView& x)
    {
        QStringList v;
        for (int c = 0; c < x.table()->columnCount(); ++c)
            v << x.table()->item(0, c)->text();
        return v;
    }
    // visualItemRect() is in the viewport's coordinates, but the drag events go to the view
    // itself, so the point has to be mapped.
    QPoint centreOf(QCalendarYearlyView& x, QTableWidgetItem* p)
    {
        return x.table()->viewport()->mapTo(&x, x.table()->visualItemRect(p).center());
    }
    _CClock::_CFixed m_xNow{QDateTime(QDate(2025, 3, 15), QTime(12, 0))};
};
} // namespace

TEST_F(CalendarYearly, PagesCountsAndSelection)
{
    const QString x = item(QStringLiteral("x")), y = item(QStringLiteral("y")), z = item(QStringLiteral("z"));
    // In March 2024 all three items count: x on the 3rd, y on the 10th as a monthly repeat and z
    // from the 30th. In June only y is left, and as it has no end it counts in 2025 as well.
    dated(x, QDate(2024, 3, 3));
    dated(y, QDate(2024, 1, 10), QDate(), 3); // monthly: also in March
    dated(z, QDate(2024, 3, 30), QDate(2024, 4, 2), 0);
    QCalendarYearlyView xView(nullptr, m_pDb.get(), 1, 3);
    xView.loadMonths(2024);
    EXPECT_EQ(years(xView), (QStringList{"2024", "2025", "2026"}));
    QTableWidgetItem* pMarch = xView.monthItemOf(2024, 3);
    ASSERT_TRUE(pMarch);
    EXPECT_EQ(pMarch->text(), QStringLiteral("March (3)"));
    EXPECT_TRUE(pMarch->font().bold());
    EXPECT_EQ(xView.monthItemOf(2024, 6)->text(), QStringLiteral("June (1)"));
    EXPECT_EQ(xView.monthItemOf(2025, 6)->text(), QStringLiteral("June (1)"));
    EXPECT_FALSE(xView.yearItemOf(2024)->flags() & Qt::ItemIsSelectable);

    m_pDb->unlinkWithCalendar(y);
    // The counts are read again only on request here; a month that falls to zero loses both its
    // number and its bold font.
    xView.refreshMonths();
    EXPECT_EQ(xView.monthItemOf(2024, 6)->text(), QStringLiteral("June"));
    EXPECT_FALSE(xView.monthItemOf(2024, 6)->font().bold());

    QSignalSpy xSel(&xView, &QCalendarYearlyView::selectionChanged);
    xView.monthItemOf(2024, 2)->setSelected(true);
    xView.monthItemOf(2025, 2)->setSelected(true);
    ASSERT_FALSE(xSel.isEmpty());
    const QList<_CCalendarPeriod> v = xView.selectedPeriods();
    // Months that do not touch stay separate periods, one for each February.
    ASSERT_EQ(v.size(), 2);
    EXPECT_TRUE(v.contains(_CCalendarPeriod(QDate(2024, 2, 1), QDate(2024, 2, 29))));
    xView.nextButton()->click();
    EXPECT_EQ(years(xView), (QStringList{"2025", "2026", "2027"}));
    // The page moved by one year. February 2024 is no longer on it, so only the one of 2025 is
    // reported.
    EXPECT_EQ(xView.selectedPeriods(),
              (QList<_CCalendarPeriod>{_CCalendarPeriod(QDate(2025, 2, 1), QDate(2025, 2, 28))}));
    xView.prevButton()->click();
    xView.prevButton()->click();
    EXPECT_EQ(xView.beginningYear(), 2023);
    // The page is 2023 to 2025 and shows February 2024 again, yet only one month is selected: a
    // month that leaves the page loses its selection, while one that stays keeps it.
    EXPECT_EQ(xView.countOfSelectedMonths(), 1);

    xView.showThisMonth();
    // The page now starts with the clock's year, and March becomes the current month.
    EXPECT_EQ(xView.beginningYear(), 2025);
    int nYear = 0, nMonth = 0;
    EXPECT_TRUE(xView.currentMonth(&nYear, &nMonth));
    EXPECT_EQ(QDate(nYear, nMonth, 1), QDate(2025, 3, 1));
    EXPECT_EQ(xView.thisMonthButton()->text(), QStringLiteral("This month: 2025/3"));
}

TEST_F(CalendarYearly, DropHighlightRestoresOwnSelectionSilently)
{
    const QString x = item(QStringLiteral("x"));
    QCalendarYearlyView xView(nullptr, m_pDb.get(), 1, 3);
    xView.setDragDropEnabled(true);
    xView.loadMonths(2024);
    xView.resize(500, 600);
    xView.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&xView));
    QTableWidgetItem* pJan = xView.monthItemOf(2024, 1);
    QTableWidgetItem* pFeb = xView.monthItemOf(2024, 2);
    // January is selected before the spy is made, so the count of signals below starts at zero.
    pJan->setSelected(true);
    QSignalSpy xSel(&xView, &QCalendarYearlyView::selectionChanged);
    QSignalSpy xLink(&xView, &QCalendarYearlyView::linkMonthWithInfoItems);

    // Drag events do not take over their data, so the test owns it and deletes it after the last
    // event that uses it.
    QMimeData* pData = infoItemsData({x}, m_pDb.get());
    const Qt::DropActions n = Qt::CopyAction;
    QDragEnterEvent xEnter(centreOf(xView, pFeb), n, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&xView, &xEnter);
    ASSERT_TRUE(xEnter.isAccepted());
    QDragMoveEvent xMove(centreOf(xView, pFeb), n, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&xView, &xMove);
    // The highlight is made by selecting the cell under the drag, so the view has to remember what
    // each cell was before.
    EXPECT_TRUE(pFeb->isSelected());
    EXPECT_EQ(xView.highlightedItem(), pFeb);
    QDragMoveEvent xMove2(centreOf(xView, pJan), n, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&xView, &xMove2);
    // February was not selected before the drag and is cleared when the drag moves on.
    EXPECT_FALSE(pFeb->isSelected());
    EXPECT_TRUE(pJan->isSelected());
    EXPECT_EQ(xSel.count(), 0) << "nothing while dragging";
    QDragMoveEvent xMove3(centreOf(xView, xView.yearItemOf(2024)), n, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&xView, &xMove3);
    // Over a year cell nothing is highlighted. January was selected before the drag reached it, so
    // it must stay selected when the highlight leaves; simply clearing the cell would lose the
    // user's selection.
    EXPECT_TRUE(pJan->isSelected()) << "its own selection back";
    EXPECT_EQ(xView.highlightedItem(), nullptr);
    QDropEvent xDropYear(centreOf(xView, xView.yearItemOf(2024)), n, pData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&xView, &xDropYear);
    // A drop on a year cell links nothing, as it names no month.
    EXPECT_EQ(xLink.count(), 0);
    delete pData;

    EXPECT_TRUE(dragTo(&xView, infoItemsData({x}, m_pDb.get()), centreOf(xView, pFeb), true));
    ASSERT_EQ(xLink.count(), 1);
    // The year and the month follow the items in the signal's arguments.
    EXPECT_EQ(xLink[0].at(1).toInt(), 2024);
    EXPECT_EQ(xLink[0].at(2).toInt(), 2);
    EXPECT_FALSE(pFeb->isSelected());
    // The cell is the one that has just taken a drop, so these are refused for the Ctrl key, for
    // data without a database stamp and for data from another database.
    EXPECT_FALSE(
        dragTo(&xView, infoItemsData({x}, m_pDb.get()), centreOf(xView, pFeb), true, Qt::ControlModifier));
    EXPECT_FALSE(dragTo(&xView, infoItemsData({x}, nullptr), centreOf(xView, pFeb), true));
    const auto pOther = otherDb();
    EXPECT_FALSE(dragTo(&xView, infoItemsData({x}, pOther.get()), centreOf(xView, pFeb), true));
    EXPECT_EQ(xLink.count(), 1);
}
