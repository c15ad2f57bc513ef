// The monthly strip: marks of every repeat kind against a day-by-day reference, clicks
// with modifiers, keeping pages consecutive, special dates and fitting pages.
#include "panes/tests/NavPanesTestEnv.h"

#include "core/Clock.h"
#include "core/KeyModifiers.h"
#include "panes/QCalendarMonthlyView.h"
#include "panes/QTableCalendarMonth.h"
#include "panes/QWidgetCalendarMonth.h"
#include "widgets/QToolButtonTransparent.h"

#include <QDateEdit>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace panes_test;

namespace {
// Fields other than these three keep their defaults, as the marks are tested by start, end and
// repeat kind alone.
_CCalendarItem entry(const QDate& dStart, const QDate& dEnd, int nRepeat)
{
    _CCalendarItem x;
    x.m_dStart = dStart;
    x.m_dEnd = dEnd;
    x.m_nRepeat = nRepeat;
    return x;
}

// Whether the entry occurs on the day, tested day by day from the rules themselves.
bool occursOn(const _CCalendarItem& x, const QDate& d)
{
    // The range holds for every repeat kind. Both ends are inclusive, and an invalid end means the
    // entry never stops.
    if (d < x.m_dStart || (x.m_dEnd.isValid() && d > x.m_dEnd))
        return false;
    switch (x.m_nRepeat) {
    case 0:
        // With an end, kind 0 is a period that covers each day in it: 28 March to 2 April gives
        // six days. Without one it is the start day alone.
        return x.m_dEnd.isValid() || d == x.m_dStart;
    case 1:
        return true;
    case 2:
        return d.dayOfWeek() == x.m_dStart.dayOfWeek();
    case 3:
        // The day number must match exactly, so an entry on the 31st skips April and June and does
        // not slide to the 30th.
        return d.day() == x.m_dStart.day();
    case 4:
        // By the same rule an entry on 29 February occurs in leap years only.
        return d.day() == x.m_dStart.day() && d.month() == x.m_dStart.month();
    default:
        return false;
    }
}

class CalendarMonthly : public NavDbTest
{
protected:
    // The order is the one the view holds. The list is bound to a name first, so that begin() and
    // end() belong to the same list.
    std::vector<QDate> dates(QCalendarMonthlyView& xStrip)
    {
        const QList<QDate>& v = xStrip.selectedDates();
        return std::vector<QDate>(v.begin(), v.end());
    }
    _CClock::_CFixed m_xNow{QDateTime(QDate(2024, 5, 15), QTime(12, 0))};
};
} // namespace

TEST_F(CalendarMonthly, MarksOfEveryRepeatKindMatchTheReference)
{
    // The named cases at the end of this test pick entries by index, so a new entry belongs at the
    // end of the list.
    const QVector<_CCalendarItem> vEntries{
        entry(QDate(2024, 1, 3), QDate(), 2),            // weekly, Wednesdays, no end
        entry(QDate(2024, 1, 31), QDate(), 3),           // monthly on the 31st
        entry(QDate(2024, 2, 29), QDate(), 4),           // yearly on 29 February
        entry(QDate(2024, 3, 28), QDate(2024, 4, 2), 0), // a plain period
        entry(QDate(2024, 3, 28), QDate(), 0),           // one day
        entry(QDate(2024, 4, 10), QDate(2024, 5, 3), 1), // daily within an end
        entry(QDate(2023, 1, 5), QDate(2023, 6, 1), 2),  // ended before the windows
        entry(QDate(2026, 1, 1), QDate(), 1),            // starting after them
        entry(QDate(2024, 4, 1), QDate(), 7),            // an unknown kind
        entry(QDate(2023, 12, 15), QDate(2024, 12, 15), 3),
    };
    // Year, month and number of months. The windows cross a year's end, take in February with and
    // without a 29th, and include December 2024, where the last entry ends on the 15th.
    struct
    {
        int y, m, n;
    } vWindows[] = {{2024, 4, 4}, {2024, 3, 2}, {2025, 1, 4}, {2023, 11, 4}, {2024, 12, 1}};
    for (const auto& w : vWindows) {
        for (const _CCalendarItem& x : vEntries) {
            // Entries are tried one at a time, so that a failure names the entry at fault.
            QList<QDate> vGot = QCalendarMonthlyView::occurrencesOf({x}, w.y, w.m, w.n);
            QList<QDate> vWant;
            const QDate dFirst(w.y, w.m, 1);
            // The first day after the window is left out: 2024/4 with four months runs from 1
            // April to 31 July.
            for (QDate d = dFirst; d < dFirst.addMonths(w.n); d = d.addDays(1)) {
                if (occursOn(x, d))
                    vWant << d;
            }
            // The reference is built in ascending order; sorting the result makes this a
            // comparison of the dates, not of their order.
            std::sort(vGot.begin(), vGot.end());
            EXPECT_EQ(vGot, vWant) << w.y << "/" << w.m << " x" << w.n << " entry "
                                   << qPrintable(x.m_dStart.toString()) << " repeat " << x.m_nRepeat;
        }
    }
    // The edge cases by name.
    const QList<QDate> vWeekly = QCalendarMonthlyView::occurrencesOf({vEntries[0]}, 2024, 4, 4);
    // The Wednesdays are 4 in April, 5 in May, 4 in June and 5 in July. This list is not sorted,
    // so first() also needs the earliest date to come out first.
    EXPECT_EQ(vWeekly.size(), 18); // April to July 2024
    EXPECT_EQ(vWeekly.first(), QDate(2024, 4, 3));
    EXPECT_EQ(QCalendarMonthlyView::occurrencesOf({vEntries[1]}, 2024, 3, 2),
              QList<QDate>{QDate(2024, 3, 31)});
    // February 2025 has no 29th, and the yearly entry does not move to the 28th or to 1 March.
    EXPECT_TRUE(QCalendarMonthlyView::occurrencesOf({vEntries[2]}, 2025, 2, 1).isEmpty());
    EXPECT_EQ(QCalendarMonthlyView::occurrencesOf({vEntries[4]}, 2024, 3, 2),
              QList<QDate>{QDate(2024, 3, 28)});
}

TEST_F(CalendarMonthly, PagesCarryTheMarksOfTheDatabase)
{
    const QString x = item(QStringLiteral("x"));
    // The item is dated before the strip is made, so the pages have to pick up the mark while they
    // are being built.
    dated(x, QDate(2024, 6, 12), QDate(), 0);
    QCalendarMonthlyView xStrip(nullptr, m_pDb.get(), false, 4);
    ASSERT_EQ(xStrip.calendars().size(), 4);
    EXPECT_EQ(xStrip.calendars()[1]->table()->pageMonth(), 6);
    EXPECT_TRUE(xStrip.calendars()[1]->table()->isDateMarked(QDate(2024, 6, 12)));
    EXPECT_FALSE(xStrip.calendars()[0]->table()->isDateMarked(QDate(2024, 6, 12))) << "only the page's month";
    // The first page has the paging buttons and the second has none; the first page's buttons move
    // the whole strip.
    EXPECT_TRUE(xStrip.calendars()[0]->navBtnsShown());
    EXPECT_FALSE(xStrip.calendars()[1]->navBtnsShown());
}

TEST_F(CalendarMonthly, ClicksWithModifiers)
{
    QCalendarMonthlyView xStrip(nullptr, m_pDb.get(), false, 2);
    QSignalSpy xSpy(&xStrip, &QCalendarMonthlyView::selectionChanged);
    {
        // The held key lasts to the closing brace, so a click outside such a block is a plain one.
        _CKeyModifiers::_CHeld xShift(Qt::ShiftModifier);
        xStrip.onDateClicked(QDate(2024, 5, 20)); // no current date: toggles only
    }
    EXPECT_EQ(dates(xStrip), std::vector<QDate>{QDate(2024, 5, 20)});
    // A plain click replaces the selection and makes the 10th the current date, which the next
    // Shift-click starts from.
    xStrip.onDateClicked(QDate(2024, 5, 10));
    {
        _CKeyModifiers::_CHeld xShift(Qt::ShiftModifier);
        xStrip.onDateClicked(QDate(2024, 5, 5));
    }
    // The range also works backwards: 5 to 10 May is six days. The current date stays on the 10th
    // and does not follow the click.
    EXPECT_EQ(xStrip.selectedDates().size(), 6);
    EXPECT_EQ(xStrip.currentDate(), QDate(2024, 5, 10));
    {
        _CKeyModifiers::_CHeld xCtrl(Qt::ControlModifier);
        xStrip.onDateClicked(QDate(2024, 5, 7));
    }
    // The Ctrl-click takes the 7th out of the six. The signal carries the whole remaining
    // selection, not just the day that changed.
    EXPECT_EQ(xStrip.selectedDates().size(), 5);
    EXPECT_EQ(xSpy.last().at(0).value<QList<QDate>>().size(), 5);
    EXPECT_EQ(xStrip.currentDate(), QDate(2024, 5, 10));
    EXPECT_TRUE(xStrip.calendars()[1]->table()->isDateSelected(QDate(2024, 5, 6)))
        << "every page keeps a copy";
    {
        _CKeyModifiers::_CHeld xBoth(Qt::ShiftModifier | Qt::ControlModifier);
        xStrip.onDateClicked(QDate(2024, 6, 1));
    }
    // Shift and Ctrl together act like a plain click: everything else is dropped and no range is
    // made.
    EXPECT_EQ(dates(xStrip), std::vector<QDate>{QDate(2024, 6, 1)});

    QCalendarMonthlyView xSingle(nullptr, m_pDb.get(), true, 1);
    QSignalSpy xSingleSpy(&xSingle, &QCalendarMonthlyView::selectionChanged);
    xSingle.onDateClicked(QDate(2024, 5, 2));
    // A single-selection strip ignores a click with either key entirely: the 2nd stays selected
    // and no second signal comes.
    for (Qt::KeyboardModifiers n :
         {Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        _CKeyModifiers::_CHeld xHeld(n);
        xSingle.onDateClicked(QDate(2024, 5, 9));
    }
    EXPECT_EQ(xSingleSpy.count(), 1);
    EXPECT_EQ(dates(xSingle), std::vector<QDate>{QDate(2024, 5, 2)});
}

TEST_F(CalendarMonthly, PagesStayConsecutiveAndSeek)
{
    QCalendarMonthlyView xStrip(nullptr, m_pDb.get(), false, 4);
    auto months = [&] {
        QStringList v;
        for (QWidgetCalendarMonth* p : xStrip.calendars())
            v << QStringLiteral("%1/%2").arg(p->table()->pageYear()).arg(p->table()->pageMonth());
        return v;
    };
    // Made from this month on, each page titled with its own month.
    EXPECT_EQ(months(), (QStringList{"2024/5", "2024/6", "2024/7", "2024/8"}));
    EXPECT_EQ(xStrip.calendars()[3]->titleButton()->text(), QStringLiteral("August, 2024"));
    EXPECT_EQ(xStrip.calendars()[3]->dateEditor()->date(), QDate(2024, 8, 1));
    // Paging the first page by one month shifts every page by one.
    xStrip.calendars()[0]->nextButton()->click();
    EXPECT_EQ(months(), (QStringList{"2024/6", "2024/7", "2024/8", "2024/9"}));
    xStrip.calendars()[2]->table()->nextMonth(); // a later page pages the others around it
    EXPECT_EQ(months(), (QStringList{"2024/7", "2024/8", "2024/9", "2024/10"}));
    // The last page is put on December, so the three before it are counted back to September.
    xStrip.calendars()[3]->table()->setCurrentPage(2024, 12);
    EXPECT_EQ(months(), (QStringList{"2024/9", "2024/10", "2024/11", "2024/12"}));

    // This seek is relative to the current date, so without one it must not make one up.
    xStrip.seekTo(QCalendarMonthlyView::EndOfYear); // no current date yet
    EXPECT_FALSE(xStrip.currentDate().isValid());
    xStrip.seekTo(QCalendarMonthlyView::Today);
    EXPECT_EQ(dates(xStrip), std::vector<QDate>{QDate(2024, 5, 15)});
    EXPECT_EQ(months().first(), QStringLiteral("2024/5"));
    // The quarter is taken in the year of the current date, 2024 here, and the seek lands on its
    // first day.
    xStrip.seekTo(QCalendarMonthlyView::Quarter3);
    EXPECT_EQ(xStrip.currentDate(), QDate(2024, 7, 1));
    xStrip.seekTo(QCalendarMonthlyView::EndOfYear);
    EXPECT_EQ(xStrip.currentDate(), QDate(2024, 12, 31));
    // The month sought becomes the first page, so the rest of the strip runs on into 2025.
    EXPECT_EQ(months().first(), QStringLiteral("2024/12"));
    // Up goes back one row of the grid, seven days, and moves the selection along.
    QTest::keyClick(&xStrip, Qt::Key_Up);
    EXPECT_EQ(dates(xStrip), std::vector<QDate>{QDate(2024, 12, 24)});
}

TEST_F(CalendarMonthly, AtLeastOnePageFits)
{
    // A child without a layout around it can be made smaller than its pages.
    QWidget xParent;
    xParent.resize(300, 3000);
    QCalendarMonthlyView xStrip(&xParent, m_pDb.get(), false, 4);
    // Even at a height of 40 pixels one page has to stay visible, so that the strip never goes
    // blank.
    xStrip.setGeometry(0, 0, 300, 40);
    xParent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&xParent));
    xStrip.relayoutCalendars();
    EXPECT_EQ(xStrip.visibleCalendarCount(), 1);
    xStrip.setGeometry(0, 0, 300, 3000);
    // The layout is repeated until all four pages show, for at most two seconds, as the new size
    // may take a while to reach the pages.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            xStrip.relayoutCalendars();
            return xStrip.visibleCalendarCount() == 4;
        },
        2000));
    EXPECT_TRUE(xStrip.todayButton()->text().startsWith(QStringLiteral("Today: ")));
}
