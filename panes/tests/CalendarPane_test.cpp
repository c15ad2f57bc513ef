// The calendar pane: splitting dates into periods, the operations of each mode, status
// texts, drops passed on as periods, and the focus record.
#include "panes/tests/NavPanesTestEnv.h"

#include "core/Clock.h"
#include "panes/QCalendarYearlyView.h"
#include "panes/QDbCalendarView.h"
#include "settings/AppSettings.h"

#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace panes_test;

namespace {
class CalendarPane : public NavDbTest
{
protected:
    _CClock::_CFixed m_xNow{QDateTime(QDate(2024, 5, 15), QTime(12, 0))};
};

// Writes each period as first~last in ISO dates with a space between periods, so a whole list is
// compared as one string. An empty list gives an empty string.
QString periods(const QList<_CCalendarPeriod>& v)
{
    QStringList vOut;
    for (const _CCalendarPeriod& x : v)
        vOut << x.m_dFirst.toString(Qt::ISODate) + QLatin1Char('~') + x.m_dLast.toString(Qt::ISODate);
    return vOut.join(QLatin1Char(' '));
}
} // namespace

TEST(CalendarPeriods, SplitDatesToPeriods)
{
    const QDate d(2024, 5, 1);
    // The input may be unsorted and hold duplicates. The 3rd, 1st, 2nd and 10th of May become 1 to
    // 3 May and the 10th alone; a day given twice counts once; 31 December and 1 January join
    // across the year.
    struct
    {
        QList<QDate> vIn;
        const char* pszOut;
    } vCases[] = {
        {{d.addDays(2), d, d.addDays(1), d.addDays(9)}, "2024-05-01~2024-05-03 2024-05-10~2024-05-10"},
        {{d, d}, "2024-05-01~2024-05-01"},
        {{d}, "2024-05-01~2024-05-01"},
        {{QDate(2024, 1, 1), QDate(2023, 12, 31)}, "2023-12-31~2024-01-01"},
        {{}, ""},
    };
    for (const auto& c : vCases) {
        QList<_CCalendarPeriod> v;
        QDbCalendarView::splitDatesToPeriods(c.vIn, v);
        EXPECT_EQ(periods(v), QLatin1String(c.pszOut));
    }
    // The list already holds a period and must keep it. For the same reason the loop above takes a
    // new list for each case.
    QList<_CCalendarPeriod> v{_CCalendarPeriod(d, d)};
    QDbCalendarView::splitDatesToPeriods({d.addDays(5)}, v);
    EXPECT_EQ(v.size(), 2) << "appends";
}

TEST_F(CalendarPane, ModesStatusAndDrops)
{
    const QString x = item(QStringLiteral("x"));
    // The pane takes its first mode from this global setting while it is constructed. The setting
    // is put back right afterwards, so that other tests find it unchanged.
    const unsigned nSaved = g_xOpt.m_uNavCalendarViewMode;
    g_xOpt.m_uNavCalendarViewMode = 0;
    QDbCalendarView xPane(nullptr, m_pDb.get());
    g_xOpt.m_uNavCalendarViewMode = nSaved;
    QSignalSpy xStatus(&xPane, &QDbCalendarView::statusMsgChanged);
    QSignalSpy xSel(&xPane, &QDbCalendarView::selectionChanged);
    EXPECT_EQ(xPane.viewMode(), QDbCalendarView::Monthly);

    xPane.setCurrentDay(QDate(2024, 5, 20));
    EXPECT_EQ(xStatus.last().at(0).toString(),
              QStringLiteral("Calendar: ") + QLocale().toString(QDate(2024, 5, 20), QLocale::ShortFormat));
    // multiSelectDate() toggles: the first call adds the 21st and the second takes it away, which
    // leaves only the 20th.
    xPane.monthlyView()->multiSelectDate(QDate(2024, 5, 21));
    xPane.monthlyView()->multiSelectDate(QDate(2024, 5, 21)); // deselected again
    xPane.updateStatusMsg();
    EXPECT_EQ(xStatus.last().at(0).toString(),
              QStringLiteral("Calendar: ") + QLocale().toString(QDate(2024, 5, 20), QLocale::ShortFormat))
        << "the selected date, not the one added last";
    xPane.monthlyView()->multiSelectDate(QDate(2024, 5, 22));
    // A plain click drops the 20th and the 22nd, so the status goes back to showing one date.
    xPane.monthlyView()->onDateClicked(QDate(2024, 5, 23));
    EXPECT_EQ(xStatus.last().at(0).toString(),
              QStringLiteral("Calendar: ") + QLocale().toString(QDate(2024, 5, 23), QLocale::ShortFormat));
    {
        // Shift-click from the 23rd to the 25th: three days.
        xPane.monthlyView()->multiSelectDate(QDate(2024, 5, 23), QDate(2024, 5, 25));
        xPane.updateStatusMsg();
    }
    // One selected day is shown as a date, several as their number.
    EXPECT_EQ(xStatus.last().at(0).toString(), QStringLiteral("Calendar: 3"));
    EXPECT_EQ(periods(xPane.selectedPeriods()), QStringLiteral("2024-05-23~2024-05-25"));
    EXPECT_EQ(xPane.countOfSelectedDays(), 3);
    EXPECT_EQ(xPane.countOfSelectedMonths(), 0);
    // The odd start values show that currentMonth() leaves its arguments alone in the monthly
    // mode; a zero could have been written by the call.
    int nYear = -7, nMonth = -7;
    xPane.currentMonth(&nYear, &nMonth);
    EXPECT_EQ(nYear, -7);

    xPane.setViewMode(QDbCalendarView::Yearly);
    EXPECT_EQ(xPane.viewMode(), QDbCalendarView::Yearly);
    // The counts follow the mode. The three days are still selected in the monthly view, but the
    // yearly mode reports no days.
    EXPECT_EQ(xPane.countOfSelectedDays(), 0);
    EXPECT_FALSE(xPane.currentDay().isValid());
    xPane.seekToDay(QCalendarMonthlyView::Quarter4); // monthly only
    // The seek did nothing in this mode: the current date is still the 25th, where the range
    // ended.
    EXPECT_EQ(xPane.monthlyView()->currentDate(), QDate(2024, 5, 25));
    xPane.setCurrentMonth(2024, 2);
    xPane.yearlyView()->monthItemOf(2024, 2)->setSelected(true);
    EXPECT_EQ(xStatus.last().at(0).toString(), QStringLiteral("Calendar: 2024/2"));
    // A selected month is passed on as its first to last day, here the 29th, as 2024 is a leap
    // year.
    EXPECT_EQ(periods(xSel.last().at(0).value<QList<_CCalendarPeriod>>()),
              QStringLiteral("2024-02-01~2024-02-29"));
    xPane.setCurrentDay(QDate(2024, 8, 1)); // moves the monthly view in any mode
    EXPECT_EQ(xPane.monthlyView()->currentDate(), QDate(2024, 8, 1));

    QSignalSpy xDrop(&xPane, &QDbCalendarView::calendarInfoItems);
    // Drops of both views leave the pane as one signal with a period: a month becomes all its
    // days, a day a period of length one.
    xPane.onLinkMonthWithInfoItems({x}, 2024, 2);
    xPane.onLinkDayWithInfoItems({x}, QDate(2024, 5, 3));
    ASSERT_EQ(xDrop.count(), 2);
    EXPECT_EQ(periods({xDrop[0].at(1).value<_CCalendarPeriod>()}), QStringLiteral("2024-02-01~2024-02-29"));
    EXPECT_EQ(periods({xDrop[1].at(1).value<_CCalendarPeriod>()}), QStringLiteral("2024-05-03~2024-05-03"));
}

TEST_F(CalendarPane, FocusRecordFollowsTheViews)
{
    QWidget xOther;
    auto* pEdit = new QWidget(&xOther);
    pEdit->setFocusPolicy(Qt::StrongFocus);
    QDbCalendarView xPane(&xOther, m_pDb.get());
    // The pane opens in the mode of the saved setting, so the monthly view is asked for by name
    // before it is given the focus.
    xPane.setViewMode(QDbCalendarView::Monthly);
    xOther.show();
    // Only the active window's widgets get focus events, so the window must be active before the
    // focus is moved.
    QApplication::setActiveWindow(&xOther);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&xOther));
    xPane.monthlyView()->setFocus(Qt::OtherFocusReason);
    // The focus change may arrive through the event loop, so the record is polled for up to two
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return g_xOpt.m_pFocusWidget == xPane.monthlyView(); }, 2000));
    // This widget lies outside the pane, so moving the focus to it must clear the record.
    pEdit->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return g_xOpt.m_pFocusWidget.isNull(); }, 2000));
}
