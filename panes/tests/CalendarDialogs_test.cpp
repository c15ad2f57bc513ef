// The calendar link and seek dialogs, answered through the UI responder.
#include "panes/tests/NavPanesTestEnv.h"

#include "core/Clock.h"
#include "panes/QCalendarMonthlyView.h"
#include "panes/QDlgLinkCalendar.h"
#include "panes/QDlgSeekCalendar.h"
#include "widgets/UiResponder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>

using namespace panes_test;

namespace {
// GoogleTest makes a new fixture object for each test, so the clock and the responder scope below
// begin afresh every time and end with the test.
class CalendarDialogs : public NavDbTest
{
protected:
    // Queues the answer first and only then calls exec(), which blocks until the dialog closes;
    // pushed later, the answer would come too late. The entry is returned by value because the
    // dialog is gone when this returns. An invalid dStart leaves the start day the dialog took
    // from xIn.
    _CCalendarItem run(const _CCalendarItem& xIn, const QVariantMap& mFields, const QDate& dStart = QDate())
    {
        QDlgLinkCalendar xDlg(nullptr, m_pDb.get(), xIn, false);
        if (dStart.isValid())
            xDlg.findChild<QCalendarMonthlyView*>(QStringLiteral("Calendar"))->setCurrentDate(dStart);
        _CUiResponder::push(_CUiResponder::_CAnswer::accept(mFields));
        EXPECT_EQ(xDlg.exec(), QDialog::Accepted);
        return xDlg.m_xCalendarItem;
    }
    _CClock::_CFixed m_xNow{QDateTime(QDate(2024, 5, 15), QTime(12, 0))};
    _CUiResponder::_CScope m_xResponder;
};

// The item id and the last reminded day are filled with recognisable values, so that a test can
// tell whether the dialog carried them over or reset them.
_CCalendarItem entry(const QDate& dStart, const QDate& dEnd, int nRepeat, int nReminder)
{
    _CCalendarItem x;
    x.m_nItemId = 42;
    x.m_dStart = dStart;
    x.m_dEnd = dEnd;
    x.m_nRepeat = nRepeat;
    x.m_nReminder = nReminder;
    x.m_dLastReminded = QDate(2024, 1, 1);
    return x;
}
} // namespace

TEST_F(CalendarDialogs, LinkDialogBuildsTheEntry)
{
    const QDate d(2024, 5, 10);
    // None drops the end date whatever the field shows.
    _CCalendarItem x = run(entry(d, QDate(2024, 6, 1), 0, 1), {{"EndDate", QDate(2024, 7, 1)}});
    EXPECT_EQ(x.m_dStart, d);
    EXPECT_FALSE(x.m_dEnd.isValid());
    // The entry went in with id 42 and a last reminded day of 1 January 2024. Neither comes back:
    // the dialog builds a new entry from its controls.
    EXPECT_EQ(x.m_nItemId, -1);
    EXPECT_FALSE(x.m_dLastReminded.isValid());
    EXPECT_EQ(x.m_nReminder, 1);

    // An end equal to the start is dropped.
    x = run(entry(d, QDate(), 2, 0), {{"EndDate", d}});
    EXPECT_EQ(x.m_nRepeat, 2);
    EXPECT_FALSE(x.m_dEnd.isValid());
    // Only the reminder is answered here, so the end of 1 August must come through from the entry
    // itself.
    x = run(entry(d, QDate(2024, 8, 1), 3, 0), {{"Reminder", true}});
    EXPECT_EQ(x.m_dEnd, QDate(2024, 8, 1));
    EXPECT_EQ(x.m_nReminder, 1);

    // An unknown repeat kind opens as None.
    {
        QDlgLinkCalendar xDlg(nullptr, m_pDb.get(), entry(d, QDate(), 9, 0), true);
        auto* pRepeat = xDlg.findChild<QComboBox*>(QStringLiteral("Repeat"));
        EXPECT_EQ(pRepeat->currentIndex(), 0);
        EXPECT_EQ(pRepeat->currentText(), QStringLiteral("None"));
        // The dialog is not shown, so isVisible() would be false for any child. isVisibleTo() asks
        // whether the field would show along with the dialog.
        EXPECT_FALSE(xDlg.findChild<QDateEdit*>(QStringLiteral("EndDate"))->isVisibleTo(&xDlg));
        EXPECT_FALSE(xDlg.findChild<QWidget*>(QStringLiteral("Reminder"))->isEnabled());
        EXPECT_EQ(xDlg.entryFromControls().displayText(), _CCalendarItem(-1, d, QDate(), 0, 0).displayText());
    }
}

TEST_F(CalendarDialogs, LinkDialogSwapsAnEarlierEnd)
{
    // The end field cannot go before the start day; a start moved after the end swaps.
    QDlgLinkCalendar xDlg(nullptr, m_pDb.get(), entry(QDate(2024, 5, 10), QDate(2024, 5, 20), 1, 0), false);
    xDlg.findChild<QCalendarMonthlyView*>(QStringLiteral("Calendar"))->setCurrentDate(QDate(2024, 5, 25));
    auto* pEnd = xDlg.findChild<QDateEdit*>(QStringLiteral("EndDate"));
    // QDateEdit keeps its date within its range, so the minimum has to be lowered before 12 May
    // can be set below the start of 25 May.
    pEnd->setMinimumDate(QDate(2024, 1, 1));
    pEnd->setDate(QDate(2024, 5, 12));
    // The controls now hold start 25 May and end 12 May; the entry must come out as 12 to 25 May.
    const _CCalendarItem x = xDlg.entryFromControls();
    EXPECT_EQ(x.m_dStart, QDate(2024, 5, 12));
    EXPECT_EQ(x.m_dEnd, QDate(2024, 5, 25));
}

TEST_F(CalendarDialogs, SeekDialogDayAndMonthForms)
{
    {
        QDlgSeekCalendar xDlg(nullptr, QDate(2024, 3, 7), true);
        auto* pDate = xDlg.findChild<QDateEdit*>(QStringLiteral("Date"));
        EXPECT_EQ(pDate->displayFormat(), QStringLiteral("yyyy/M"));
        EXPECT_EQ(xDlg.findChild<QLabel*>(QStringLiteral("Descr"))->text(), QStringLiteral("Go to 2024/3"));
        _CUiResponder::push(_CUiResponder::_CAnswer::accept({{"Date", QDate(2025, 11, 7)}}));
        EXPECT_EQ(xDlg.exec(), QDialog::Accepted);
        // The format shows no day, yet the 7th of the answer is kept rather than turned into the
        // 1st.
        EXPECT_EQ(xDlg.m_tDate, QDate(2025, 11, 7));
    }
    QDlgSeekCalendar xDlg(nullptr, QDate(2024, 3, 7), false);
    EXPECT_EQ(xDlg.findChild<QLabel*>(QStringLiteral("Descr"))->text(),
              QStringLiteral("Go to ") + QLocale().toString(QDate(2024, 3, 7), QLocale::ShortFormat));
    _CUiResponder::push(_CUiResponder::_CAnswer::cancel());
    EXPECT_EQ(xDlg.exec(), QDialog::Rejected);
    // After a cancel the result is invalid, not the 7 March the dialog was opened with.
    EXPECT_FALSE(xDlg.m_tDate.isValid());
}
