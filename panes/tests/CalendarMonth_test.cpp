// The month grid: week numbers by the program's rule, rows, cells and their dates, marks,
// selection across paging, and drops of info items on day cells only.
#include "panes/tests/NavPanesTestEnv.h"

#include "core/Clock.h"
#include "panes/QTableCalendarMonth.h"
#include "panes/QWidgetCalendarMonth.h"
#include "widgets/QToolButtonTransparent.h"

#include <QDateEdit>
#include <QSignalSpy>
#include <QTest>

using namespace panes_test;

namespace {
// The fixed clock decides which month a new page opens on, so the titles expected in the last test
// depend on this date.
class CalendarMonth : public NavDbTest
{
protected:
    _CClock::_CFixed m_xNow{QDateTime(QDate(2024, 5, 15), QTime(12, 0))};
};
} // namespace

TEST_F(CalendarMonth, WeekNumbersAndRowsOfBothWeekStarts)
{
    // Week 1 is the one holding 1 January, however short, and the number goes up on each first day
    // of the week. 1 January 2012 was a Sunday: with Monday first, week 2 began on 2 January, and
    // 31 December, 364 days later, falls in week 2 + 52 = 54. With Sunday first it is week 53.
    struct
    {
        QDate d;
        bool bSundayFirst;
        int nWeek;
    } vWeeks[] = {
        {QDate(2023, 1, 1), false, 1},    {QDate(2023, 1, 2), false, 2},   {QDate(2023, 1, 1), true, 1},
        {QDate(2012, 12, 31), false, 54}, {QDate(2012, 12, 31), true, 53}, {QDate(2000, 12, 31), true, 54},
        {QDate(2000, 12, 31), false, 53}, {QDate(2021, 12, 31), true, 53}, {QDate(2021, 12, 31), false, 53},
    };
    QTableCalendarMonth xGrid(nullptr);
    for (const auto& c : vWeeks) {
        xGrid.setSundayFirst(c.bSundayFirst);
        EXPECT_EQ(xGrid.weekNumber(c.d), c.nWeek) << qPrintable(c.d.toString()) << " " << c.bSundayFirst;
    }
    // February 2015 began on a Sunday and had 28 days. With Sunday first it fills four rows
    // exactly, five with the day names; with Monday first the 1st stands alone in its row, which
    // makes six. December 2012 with Monday first needs six weeks, as the 31st starts another one.
    struct
    {
        int y, m;
        bool bSundayFirst;
        int nFirstWeek, nRows; // rows with the day names
    } vPages[] = {{2015, 2, true, 6, 5}, {2015, 2, false, 5, 6}, {2012, 12, false, 49, 7}};
    for (const auto& c : vPages) {
        xGrid.setSundayFirst(c.bSundayFirst);
        xGrid.setCurrentPage(c.y, c.m);
        EXPECT_EQ(xGrid.rowCount(), c.nRows) << c.y << "/" << c.m << " " << c.bSundayFirst;
        EXPECT_EQ(xGrid.item(1, 0)->text(), QString::number(c.nFirstWeek));
        // One column of week numbers and seven of days.
        EXPECT_EQ(xGrid.columnCount(), 8);
    }
}

TEST_F(CalendarMonth, CellsTypesAndDates)
{
    QTableCalendarMonth xGrid(nullptr);
    xGrid.setSundayFirst(false);
    xGrid.setCurrentPage(2024, 5); // 1 May 2024 is a Wednesday
    // The item type tells the kinds of cell apart: 1005 is the corner, 1001 a day name, 1002 a
    // week number, 1003 a day of the month and 1004 a blank cell outside it.
    EXPECT_EQ(xGrid.item(0, 0)->type(), 1005);
    EXPECT_EQ(xGrid.item(0, 1)->type(), 1001);
    EXPECT_EQ(xGrid.item(0, 1)->text(), QStringLiteral("Mon"));
    EXPECT_EQ(xGrid.item(0, 7)->text(), QStringLiteral("Sun"));
    EXPECT_EQ(xGrid.item(1, 0)->type(), 1002);
    EXPECT_EQ(xGrid.item(1, 1)->type(), 1004);
    EXPECT_EQ(xGrid.item(1, 3)->type(), 1003);
    EXPECT_EQ(xGrid.item(1, 3)->text(), QStringLiteral("1"));
    EXPECT_FALSE(xGrid.item(1, 1)->flags() & Qt::ItemIsSelectable);
    // Blank cells still have dates, counted on from the days beside them: 1 May is in column 3, so
    // column 1 is 29 April. The row of day names and the week column give an invalid date.
    EXPECT_EQ(xGrid.dateOfCell(1, 1), QDate(2024, 4, 29));
    EXPECT_EQ(xGrid.dateOfCell(xGrid.rowCount() - 1, 7), QDate(2024, 6, 2));
    EXPECT_FALSE(xGrid.dateOfCell(0, 3).isValid());
    EXPECT_FALSE(xGrid.dateOfCell(2, 0).isValid());
    EXPECT_EQ(xGrid.itemOfDate(QDate(2024, 5, 31))->text(), QStringLiteral("31"));
    // 5 May 2024 is a Sunday, the last day column with Monday first and the first one with Sunday
    // first.
    EXPECT_EQ(xGrid.colForDate(QDate(2024, 5, 5)), 7);
    xGrid.setSundayFirst(true);
    EXPECT_EQ(xGrid.colForDate(QDate(2024, 5, 5)), 1);

    xGrid.markDate(QDate(2024, 5, 3));
    // 1 June is marked while May is shown. The grid remembers the mark but reports it only once
    // June is the page.
    xGrid.markDate(QDate(2024, 6, 1));
    EXPECT_TRUE(xGrid.isDateMarked(QDate(2024, 5, 3)));
    EXPECT_FALSE(xGrid.isDateMarked(QDate(2024, 6, 1)));
    xGrid.toggleDateSelection(QDate(2024, 5, 3));
    xGrid.nextMonth();
    EXPECT_TRUE(xGrid.isDateMarked(QDate(2024, 6, 1)));
    // Unlike a mark, a selected date is reported on whatever page is shown.
    EXPECT_TRUE(xGrid.isDateSelected(QDate(2024, 5, 3)));
    xGrid.prevMonth();
    EXPECT_TRUE(xGrid.isDateSelected(QDate(2024, 5, 3)));
    xGrid.clearMarkedDates();
    EXPECT_FALSE(xGrid.isDateMarked(QDate(2024, 5, 3)));
}

TEST_F(CalendarMonth, DropsOnlyOnDayCellsOfTheDatabase)
{
    const QString x = item(QStringLiteral("x"));
    QTableCalendarMonth xGrid(nullptr);
    xGrid.setSourceDb(m_pDb.get());
    xGrid.setDragDropEnabled(true);
    xGrid.setSundayFirst(false);
    xGrid.setCurrentPage(2024, 5);
    xGrid.show();
    // The drop points come from the cells' rectangles, so the grid is shown and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&xGrid));
    QSignalSpy xSpy(&xGrid, &QTableCalendarMonth::linkDateWithInfoItems);
    auto at = [&](int r, int c) { return xGrid.visualItemRect(xGrid.item(r, c)).center(); };

    EXPECT_TRUE(dragTo(xGrid.viewport(), infoItemsData({x, QString()}, m_pDb.get()), at(1, 3), true));
    ASSERT_EQ(xSpy.count(), 1);
    EXPECT_EQ(xSpy[0].at(0).toStringList(), (QStringList{x, QString()}))
        << "a trailing line feed gives an empty piece";
    EXPECT_EQ(xSpy[0].at(1).toDate(), QDate(2024, 5, 1));
    // The date under the drag must be reset once the drop is done.
    EXPECT_FALSE(xGrid.dragOverDate().isValid());

    // Each refusal has one cause. The first two aim at cells that take no drops; the later ones
    // aim at 8 May, a good day cell, so there the data or the modifier key is what is refused.
    EXPECT_FALSE(dragTo(xGrid.viewport(), infoItemsData({x}, m_pDb.get()), at(1, 1), true)); // a blank cell
    EXPECT_FALSE(dragTo(xGrid.viewport(), infoItemsData({x}, m_pDb.get()), at(2, 0), true)); // week column
    EXPECT_FALSE(dragTo(xGrid.viewport(), infoItemsData({x}, nullptr), at(2, 3), true));     // no stamp
    const auto pOther = otherDb();
    EXPECT_FALSE(
        dragTo(xGrid.viewport(), infoItemsData({x}, pOther.get()), at(2, 3), true)); // another database
    EXPECT_FALSE(
        dragTo(xGrid.viewport(), infoItemsData({x}, m_pDb.get()), at(2, 3), false, Qt::ShiftModifier));
    // Still the one signal of the first drop: a refused drop emits nothing.
    EXPECT_EQ(xSpy.count(), 1);
}

TEST_F(CalendarMonth, PageTitleAndEditMode)
{
    QWidgetCalendarMonth xPage(nullptr);
    QSignalSpy xPaged(&xPage, &QWidgetCalendarMonth::currentPageChanged);
    // No page was set, so the month comes from the clock.
    EXPECT_EQ(xPage.titleButton()->text(), QStringLiteral("May, 2024"));
    xPage.nextButton()->click();
    EXPECT_EQ(xPage.titleButton()->text(), QStringLiteral("June, 2024"));
    ASSERT_EQ(xPaged.count(), 1);
    xPage.show();
    xPage.titleButton()->click();
    EXPECT_TRUE(xPage.isInEditMode());
    xPage.dateEditor()->setDate(QDate(2023, 2, 1));
    // setDate() does not emit editingFinished, so the signal is emitted by hand, as if the user
    // had pressed Enter. That ends the edit mode and moves the table to the date entered.
    emit xPage.dateEditor()->editingFinished();
    EXPECT_FALSE(xPage.isInEditMode());
    EXPECT_EQ(xPage.table()->pageYear(), 2023);
    EXPECT_EQ(xPage.table()->pageMonth(), 2);
}
