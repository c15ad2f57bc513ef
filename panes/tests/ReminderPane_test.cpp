// The reminder pane: one row per reminder, pages per database, dismissing (recorded in the
// database), refresh, postponing on one timer, the expanded row and the button's badge.
#include "panes/tests/NavPanesTestEnv.h"

#include "core/Clock.h"
#include "panes/QReminderPane.h"
#include "settings/AppSettings.h"
#include "widgets/QMainWndBase.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBox>

using namespace panes_test;

namespace {
// Drives a QReminderPane and its toolbar button against a real database, with the clock fixed at
// 9:00 on this date so that due entries and day counts are the same on each run. Tests create
// items with a daily reminder and hand their alarm entries straight to the pane through
// addReminder, then check rows, pages, buttons and signals. What a dismissal stores is checked
// apart from the pane, by asking the database for its alarm entries again. Time never has to pass:
// the postpone timer is inspected, and its timeout slot is called directly.
const QDate s_dToday(2026, 3, 10);

class ReminderPane : public NavDbTest
{
protected:
    void SetUp() override
    {
        NavDbTest::SetUp();
        m_pClock = std::make_unique<_CClock::_CFixed>(QDateTime(s_dToday, QTime(9, 0)));
    }
    void TearDown() override
    {
        // Members would outlive TearDown, so the clock is released by hand, in the reverse order
        // of SetUp, before the base class takes the database down.
        m_pClock.reset();
        NavDbTest::TearDown();
    }
    // An item with a daily reminder from today; its alarm entry as the view reports it.
    _CAlarmEntry due(const QString& sName, const QString& sTitle = QString())
    {
        const QString s = item(sName, sTitle);
        dated(s, s_dToday, QDate(), 0, 1);
        // The entry is put together by hand, so a test can feed the pane without querying the
        // database first. Its first field is the same file path by which the pane counts rows per
        // database.
        return {m_pDb->dbFilePath(), s, s_dToday};
    }
    // Reads from the database and not from the pane, so a test can tell a recorded dismissal from
    // a row that merely left the pane.
    std::vector<_CAlarmEntry> alarms() const
    {
        std::vector<_CAlarmEntry> v;
        m_pDb->selectAlarmEntries(0, 0, v);
        return v;
    }
    std::unique_ptr<_CClock::_CFixed> m_pClock;
};

// A main window that can say it is locked.
class LockableWnd : public QMainWndBase
{
public:
    // Answers from a plain flag, so a test can lock and unlock between two calls without a real
    // lock screen.
    bool isLockScreenVisible() const override { return m_bLocked; }
    bool m_bLocked = false;
};
} // namespace

TEST_F(ReminderPane, OneRowPerReminderAndPlainTitles)
{
    const _CAlarmEntry a = due(QStringLiteral("a"), QStringLiteral("<b>Bold</b> & co"));
    const _CAlarmEntry b = due(QStringLiteral("b"));
    QReminderPane xPane(nullptr);
    QSignalSpy xCount(&xPane, &QReminderPane::reminderItemsCountChanged);
    EXPECT_TRUE(xPane.isEmptyStateShown());
    EXPECT_FALSE(xPane.dismissAllButton()->isEnabled());

    // Without a database the entry is refused: no row is added and no count signal is sent, which
    // the total of two signals below confirms.
    xPane.addReminder(nullptr, a);
    xPane.addReminder(m_pDb.get(), a);
    xPane.addReminder(m_pDb.get(), a);
    // The same item spelled differently: each slash doubled and one more at the end, so "/x/"
    // becomes "//x///". It must be taken as a duplicate, so comparing the raw path strings is not
    // enough.
    _CAlarmEntry xSlashes = a;
    xSlashes.m_sItemPath = a.m_sItemPath;
    xSlashes.m_sItemPath.replace(QLatin1Char('/'), QStringLiteral("//"));
    xSlashes.m_sItemPath += QLatin1Char('/');
    xPane.addReminder(m_pDb.get(), xSlashes);
    xPane.addReminder(m_pDb.get(), b);
    // Five calls, but just the first valid one for each item adds a row and signals; the null
    // database, the repeat and the respelled path stay silent.
    EXPECT_EQ(xCount.count(), 2);
    EXPECT_EQ(xCount.last().at(0).toInt(), 2);
    EXPECT_EQ(xPane.count(), 2);
    EXPECT_EQ(xPane.count(m_pDb->dbFilePath()), 2);
    EXPECT_EQ(xPane.count(QStringLiteral("/elsewhere.kvx")), 0);
    ASSERT_EQ(xPane.toolBox()->count(), 1);
    EXPECT_EQ(xPane.toolBox()->itemText(0), QStringLiteral("t"));
    EXPECT_FALSE(xPane.isEmptyStateShown());
    EXPECT_TRUE(xPane.dismissAllButton()->isEnabled());
    EXPECT_TRUE(xPane.postponeButton()->isEnabled());
    EXPECT_FALSE(xPane.isVisible()); // adding does not show the pane

    const QList<QReminderItem*> v = xPane.items(m_pDb->dbFilePath());
    ASSERT_EQ(v.size(), 2);
    // The title contains markup on purpose. The label has to be set to plain text or the tags
    // would be rendered; a tool tip detects rich text by itself, so there the title is escaped
    // instead.
    EXPECT_EQ(v[0]->titleLabel()->text(), QStringLiteral("<b>Bold</b> & co"));
    EXPECT_EQ(v[0]->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(v[0]->titleLabel()->toolTip(), QStringLiteral("&lt;b&gt;Bold&lt;/b&gt; &amp; co"));
    EXPECT_FALSE(v[0]->isExpanded());

    // Choosing rows: only the last one chosen is expanded; choosing it again changes nothing.
    QTest::mouseClick(v[0], Qt::LeftButton);
    QTest::mouseClick(v[1], Qt::LeftButton);
    QTest::mouseClick(v[1], Qt::LeftButton);
    EXPECT_FALSE(v[0]->isExpanded());
    EXPECT_TRUE(v[1]->isExpanded());
    EXPECT_EQ(xPane.currentItem(), v[1]);
}

TEST_F(ReminderPane, DueDateLines)
{
    // Formatted with the default locale, so the expected text holds on machines with other
    // regional settings.
    const QString sDate = QLocale().toString(QDate(2026, 3, 13), QLocale::ShortFormat);
    // The day count is taken from the two dates passed in: 13 March is three days after 10 March,
    // 8 March two days before it. Equal dates give the word "Today", not a count of zero.
    EXPECT_EQ(QReminderPane::dueDateText(QDate(2026, 3, 13), s_dToday),
              QStringLiteral("Due Date: %1 (3d later)").arg(sDate));
    EXPECT_TRUE(QReminderPane::dueDateText(QDate(2026, 3, 8), s_dToday).endsWith(QStringLiteral("(2d ago)")));
    EXPECT_TRUE(QReminderPane::dueDateText(s_dToday, s_dToday).endsWith(QStringLiteral("(Today)")));
}

TEST_F(ReminderPane, DismissRecordsTodayAndLastRowClosesThePane)
{
    const _CAlarmEntry a = due(QStringLiteral("a"));
    const _CAlarmEntry b = due(QStringLiteral("b"));
    // Both reminders must be due at the start, or the empty list at the end would prove nothing.
    ASSERT_EQ(alarms().size(), 2u);
    QReminderPane xPane(nullptr);
    xPane.addReminder(m_pDb.get(), a);
    xPane.addReminder(m_pDb.get(), b);
    xPane.show();
    // Started by hand so that closing the pane has a running timer to stop. Ten minutes is long
    // enough that it cannot fire during the test.
    xPane.postponeTimer()->start(600000);
    // The spies are attached after the rows are added and the pane is shown, so they hold only
    // what the dismissals cause.
    QSignalSpy xCount(&xPane, &QReminderPane::reminderItemsCountChanged);
    QSignalSpy xVisible(&xPane, &QReminderPane::visibilityChanged);

    // With one of two rows gone the pane stays open. Only the loss of the last row, below, removes
    // the page, hides the pane and stops the timer.
    xPane.items(m_pDb->dbFilePath()).first()->dismiss();
    EXPECT_EQ(xPane.count(), 1);
    EXPECT_TRUE(xPane.isVisible());
    xPane.onDismissAll();
    EXPECT_EQ(xPane.count(), 0);
    EXPECT_EQ(xPane.toolBox()->count(), 0);
    EXPECT_FALSE(xPane.isVisible());
    EXPECT_FALSE(xPane.postponeTimer()->isActive());
    ASSERT_FALSE(xVisible.isEmpty());
    EXPECT_FALSE(xVisible.last().at(0).toBool());
    EXPECT_EQ(xCount.last().at(0).toInt(), 0);
    EXPECT_TRUE(xPane.isEmptyStateShown());

    // Recorded: after a commit and reopening, neither is due again today.
    reopen();
    EXPECT_TRUE(alarms().empty());
}

TEST_F(ReminderPane, DismissOnReadonlyDatabaseRecordsNothing)
{
    const _CAlarmEntry a = due(QStringLiteral("a"));
    // The reminder is created while the database can still be written; only afterwards is it
    // reopened read-only.
    reopen(false);
    reopen(true);
    QReminderPane xPane(nullptr);
    xPane.addReminder(m_pDb.get(), a);
    // The row leaves the pane even though nothing can be stored, so the same entry is still
    // reported as due afterwards.
    xPane.items(m_pDb->dbFilePath()).first()->dismiss();
    EXPECT_EQ(xPane.count(), 0);
    EXPECT_EQ(alarms().size(), 1u);
}

TEST_F(ReminderPane, RefreshWithNothingDueKeepsThePaneShown)
{
    const _CAlarmEntry a = due(QStringLiteral("a"));
    QReminderPane xPane(nullptr);
    xPane.addReminder(m_pDb.get(), a);
    xPane.show();
    QSignalSpy xRefresh(&xPane, &QReminderPane::refresh);
    // Refreshing empties the pane and asks for new entries through the signal. Nothing is
    // connected to it here, so no row comes back, which is the case of nothing being due. Unlike
    // dismissing the last row, this must not hide the pane.
    xPane.onRefresh();
    EXPECT_EQ(xRefresh.count(), 1);
    EXPECT_TRUE(xPane.isVisible());
    EXPECT_TRUE(xPane.isEmptyStateShown());
    EXPECT_EQ(xPane.emptyLabel()->text(), QStringLiteral("No items scheduled for today"));
    EXPECT_FALSE(xPane.dismissAllButton()->isEnabled());
    EXPECT_FALSE(xPane.postponeButton()->isEnabled());

    // Closing a database removes its page, also one with another database left.
    std::unique_ptr<_CDbItem> pOther = otherDb();
    xPane.addReminder(m_pDb.get(), a);
    // Deliberately the same item path as in the first database. Rows belong to a database as well
    // as to a path, so this is no duplicate and gets a page of its own.
    xPane.addReminder(pOther.get(), {pOther->dbFilePath(), a.m_sItemPath, s_dToday});
    EXPECT_EQ(xPane.toolBox()->count(), 2);
    // A null database closes nothing: after the next call, which removes one page, the other
    // database's row is still there.
    xPane.closeDatabase(static_cast<_CDbItem*>(nullptr));
    xPane.closeDatabase(m_pDb.get());
    EXPECT_EQ(xPane.count(), 1);
    EXPECT_EQ(xPane.toolBox()->count(), 1);
    EXPECT_EQ(xPane.count(pOther->dbFilePath()), 1);
    xPane.closeDatabase(pOther.get());
    EXPECT_EQ(xPane.count(), 0);
}

TEST_F(ReminderPane, PostponeKeepsOneTimerAndTheLockScreenKeepsThePaneHidden)
{
    const _CAlarmEntry a = due(QStringLiteral("a"));
    // The pane is given no pointer to this window, so it has to find out about the lock by itself.
    LockableWnd xWnd;
    QReminderPane xPane(nullptr);
    xPane.addReminder(m_pDb.get(), a);
    const QList<QAction*> vActs = xPane.postponeMenu()->actions();
    ASSERT_EQ(vActs.size(), 7);
    EXPECT_EQ(vActs[0]->text(), QStringLiteral("At next open"));
    // Each timed action carries its delay in milliseconds: 7200000 is 120 minutes, the longest
    // choice.
    EXPECT_EQ(vActs[6]->data().toUInt(), 7200000u);

    xPane.show();
    // Hides the pane without starting the timer, so nothing brings it back by itself.
    vActs[0]->trigger(); // at next open
    EXPECT_FALSE(xPane.isVisible());
    EXPECT_FALSE(xPane.postponeTimer()->isActive());
    xPane.show();
    vActs[1]->trigger(); // 5 minutes
    // The later choice replaces the earlier one: the single timer now runs for 600000 ms, not the
    // 300000 ms of the five-minute action.
    vActs[2]->trigger(); // 10 minutes
    EXPECT_TRUE(xPane.postponeTimer()->isActive());
    EXPECT_EQ(xPane.postponeTimer()->interval(), 600000);
    vActs[0]->trigger(); // a running timer keeps running
    EXPECT_TRUE(xPane.postponeTimer()->isActive());

    xWnd.m_bLocked = true;
    // Called directly in place of waiting ten minutes. While locked, the timer is stopped all the
    // same and the pane stays hidden.
    xPane.onPostponeTimeout();
    EXPECT_FALSE(xPane.postponeTimer()->isActive());
    EXPECT_FALSE(xPane.isVisible());
    xWnd.m_bLocked = false;
    // The locked timeout has already stopped the timer, so it is started again; otherwise the
    // check that the unlocked timeout stops it would pass by itself.
    xPane.postponeTimer()->start(600000);
    xPane.onPostponeTimeout();
    EXPECT_FALSE(xPane.postponeTimer()->isActive());
    EXPECT_TRUE(xPane.isVisible());
}

TEST_F(ReminderPane, BadgeOnTheButtonIcon)
{
    struct C
    {
        int n;
        const char* pszText;
    };
    // The edges of the text: zero and below give none, 99 is the last number shown in full, and
    // from 100 on it stays "99+", so the badge never needs more than three characters.
    for (const C& c : {C{-1, ""}, C{0, ""}, C{1, "1"}, C{99, "99"}, C{100, "99+"}, C{250, "99+"}})
        EXPECT_EQ(QBtnReminder::badgeText(c.n), QLatin1String(c.pszText)) << c.n;

    QPixmap xPix(16, 16);
    // A solid blue icon, so that a red pixel can come only from the badge.
    xPix.fill(Qt::blue);
    QAction xAct(QIcon(xPix), QStringLiteral("Reminders"), nullptr);
    xAct.setCheckable(true);
    QBtnReminder xBtn(nullptr);
    xBtn.setCheckable(true);
    xBtn.setBadgeNumber(3); // no action yet: only the number is kept
    EXPECT_EQ(xBtn.badgeNumber(), 3);
    xBtn.setDefaultAction(&xAct);
    EXPECT_EQ(xBtn.text(), QStringLiteral("Reminders"));
    xBtn.setBadgeNumber(5);
    const QImage xBadged = xBtn.icon().pixmap(16, 16).toImage();
    EXPECT_EQ(xBadged.pixelColor(1, 4), QColor(Qt::red)); // the badge at the top left
    EXPECT_EQ(xBadged.pixelColor(15, 15), QColor(Qt::blue));
    xBtn.setBadgeNumber(0);
    // The blue is back where the badge was, so the badge must not be painted into the only copy of
    // the icon.
    EXPECT_EQ(xBtn.icon().pixmap(16, 16).toImage().pixelColor(1, 4), QColor(Qt::blue));

    // An icon without fixed sizes takes the button's icon size.
    const QString sSvg = qs(m_xDir.file("bell.svg"));
    {
        QFile f(sSvg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
                "<rect width='16' height='16' fill='blue'/></svg>");
    }
    const QIcon xSvgIcon(sSvg);
    // Makes sure this really is the case without fixed sizes; otherwise it would repeat the pixmap
    // case above.
    ASSERT_TRUE(xSvgIcon.availableSizes().isEmpty());
    QAction xSized(xSvgIcon, QStringLiteral("x"), nullptr);
    QBtnReminder xBtn2(nullptr);
    xBtn2.setDefaultAction(&xSized);
    xBtn2.setBadgeNumber(120);
    EXPECT_FALSE(xBtn2.icon().isNull());

    // A command whose icon draws nothing (the blank one that aligns menus with icons): the
    // button shows its text with the badge beside it, not a red number on an empty square,
    // and its text alone again when nothing is due.
    QPixmap xBlank(32, 32);
    xBlank.fill(Qt::transparent);
    QAction xBlankAct(QIcon(xBlank), QStringLiteral("Reminder pane"), nullptr);
    QBtnReminder xBtn3(nullptr);
    xBtn3.setToolButtonStyle(Qt::ToolButtonIconOnly);
    xBtn3.setDefaultAction(&xBlankAct);
    xBtn3.setBadgeNumber(2);
    // The grab below shows only what fits into the widget, so it first takes the size its hint
    // asks for with this badge.
    xBtn3.adjustSize();
    // Counts pixels in a picture of the button. Red ink has red above 200 and green below 80; dark
    // ink is nearly grey and has a value below 110. Pure red has full saturation, so the badge's
    // fill is not counted as text.
    const auto fnInk = [&xBtn3](bool bRed) {
        const QImage x = xBtn3.grab().toImage();
        int n = 0;
        for (int y = 0; y < x.height(); ++y)
            for (int i = 0; i < x.width(); ++i) {
                const QColor c = x.pixelColor(i, y);
                n += bRed ? (c.red() > 200 && c.green() < 80) : (c.saturation() < 60 && c.value() < 110);
            }
        return n;
    };
    EXPECT_GT(fnInk(false), 30); // the dark letters of the text
    EXPECT_GT(fnInk(true), 10);  // the badge
    // More than 8 pixels wider than the text, which leaves room for the badge beside it.
    EXPECT_GT(xBtn3.sizeHint().width(),
              xBtn3.fontMetrics().horizontalAdvance(QStringLiteral("Reminder pane")) + 8);
    xBtn3.setBadgeNumber(0);
    xBtn3.adjustSize();
    EXPECT_GT(fnInk(false), 30);
    EXPECT_EQ(fnInk(true), 0);
    // The style property itself is untouched, so showing the text must not be done by switching
    // the style.
    EXPECT_EQ(xBtn3.toolButtonStyle(), Qt::ToolButtonIconOnly);

    // The button follows its action's checked state, and clicking triggers the action.
    xAct.setChecked(true);
    EXPECT_TRUE(xBtn.isChecked());
    QSignalSpy xTriggered(&xAct, &QAction::triggered);
    xBtn.click();
    EXPECT_EQ(xTriggered.count(), 1);
}
