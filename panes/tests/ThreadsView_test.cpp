// The threads pane: listed threads, counts, escaped tool tips, current thread and find-next.
#include "panes/tests/NavPanesTestEnv.h"

#include "editors/FindOptions.h"
#include "panes/QDbThreadsView.h"
#include "settings/AppSettings.h"
#include "widgets/UiChoices.h"
#include "widgets/UiResponder.h"
#include "testsupport/LogCapture.h"

#include <QSignalSpy>

using namespace panes_test;

namespace {
// Fills a database with items and threads and checks how a QDbThreadsView presents them. Data is
// prepared first, since the view reads its rows when loadThreadItems is called; the tests then
// look at row texts, tool tips, the current thread and the status signal. For find-next, a failed
// search is recognised by an unchanged current row and one more counted beep.
class ThreadsView : public NavDbTest
{
};
} // namespace

TEST_F(ThreadsView, RowsCountsAndDelisting)
{
    const QString a = item(QStringLiteral("a")), b = item(QStringLiteral("b"));
    thread(QStringLiteral("alpha"), a);
    thread(QStringLiteral("alpha"), b);
    thread(QStringLiteral("gone"), a);
    // Also takes one of alpha's two members, which is why its row shows a count of 1.
    ASSERT_TRUE(m_pDb->removeFolder(a, false)); // "gone" has no member left
    thread(QStringLiteral("beta"), b);
    tarnel_test::LogCapture xLog;
    QDbThreadsView xView(nullptr, m_pDb.get());
    xView.loadThreadItems();
    ASSERT_EQ(xView.topLevelItemCount(), 2);
    EXPECT_EQ(xView.topLevelItem(0)->text(0), QStringLiteral("alpha (1)"));
    EXPECT_EQ(xLog.count(QStringLiteral("No existing info items in the thread: gone [Delisted]")), 1);
    const bool bSaved = g_xOpt.m_bNavThreadCountingItems;
    g_xOpt.m_bNavThreadCountingItems = false;
    xView.refreshInterface();
    EXPECT_EQ(xView.topLevelItem(0)->text(0), QStringLiteral("alpha"));
    // The options are global, so the old value is put back for the tests that follow.
    g_xOpt.m_bNavThreadCountingItems = bSaved;

    QSignalSpy xStatus(&xView, &QDbThreadsView::statusMsgChanged);
    // An empty name is refused, whereas an unknown one, further down, returns true and leaves no
    // current row, so the status falls back to the plain "Threads".
    EXPECT_FALSE(xView.setCurThreadName(QString(), true));
    EXPECT_TRUE(xView.setCurThreadName(QStringLiteral("beta"), true));
    EXPECT_EQ(xView.curThreadName(), QStringLiteral("beta"));
    EXPECT_EQ(xStatus.last().at(0).toString(), QStringLiteral("beta: 1"));
    // Reloading keeps the current thread by its name.
    xView.reloadThreadItems();
    EXPECT_EQ(xView.curThreadName(), QStringLiteral("beta"));
    EXPECT_TRUE(xView.setCurThreadName(QStringLiteral("none"), false));
    EXPECT_EQ(xView.currentItem(), nullptr);
    xView.updateStatusMsg();
    EXPECT_EQ(xStatus.last().at(0).toString(), QStringLiteral("Threads"));
}

TEST_F(ThreadsView, ToolTipListsEscapedTitlesUpTo32)
{
    // Forty members exceed the limit of 32 by eight. The numbers in the item names are padded to
    // two digits, so that sorting by name agrees with counting.
    for (int i = 0; i < 40; ++i)
        thread(QStringLiteral("big <&>"),
               item(QStringLiteral("i%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("T<%1>&").arg(i)));
    // Exactly at the limit, where all titles fit and no ellipsis may follow.
    for (int i = 0; i < 32; ++i)
        thread(QStringLiteral("exact"), item(QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0'))));
    QDbThreadsView xView(nullptr, m_pDb.get());
    xView.loadThreadItems();
    const QString sBig = xView.itemOf(QStringLiteral("big <&>"))->toolTip(0);
    EXPECT_TRUE(sBig.contains(QStringLiteral("<div style='font-weight: bold;'>big &lt;&amp;&gt;</div><hr>")));
    // Each title line carries this style once, so counting it counts the titles.
    EXPECT_EQ(sBig.count(QStringLiteral("line-height:130%;")), 32);
    // Lines are numbered from 1 while the titles start at 0, so the first one reads "1. T<0>&"
    // before escaping.
    EXPECT_TRUE(sBig.contains(QStringLiteral(">1. T&lt;0&gt;&amp;</div>")));
    EXPECT_TRUE(sBig.contains(QStringLiteral("</div>\n... ...</div><hr>")));
    EXPECT_TRUE(sBig.startsWith(QStringLiteral("<div style='margin:6px; white-space:pre;'>")));
    const QString sExact = xView.itemOf(QStringLiteral("exact"))->toolTip(0);
    EXPECT_EQ(sExact.count(QStringLiteral("line-height:130%;")), 32);
    EXPECT_FALSE(sExact.contains(QStringLiteral("... ...")));
}

TEST_F(ThreadsView, FindNextNeverTestsTheStart)
{
    const QString a = item(QStringLiteral("a"));
    for (const char* psz : {"red", "green", "reddish"})
        thread(QLatin1String(psz), a);
    QDbThreadsView xView(nullptr, m_pDb.get());
    xView.loadThreadItems();
    ASSERT_EQ(xView.topLevelItemCount(), 3);
    EXPECT_EQ(QDbThreadsView::nameOf(xView.topLevelItem(0)), QStringLiteral("green"));
    _CUiResponder::_CScope xResponder;
    // The beep counter is shared by the whole program, so it starts from zero here.
    _CUiChoices::resetBeepCount();
    _CFindOptions xFwd;
    // With no current row the search begins at the first row but tests only those after it.
    // "green" matches nothing else, so it beeps and selects nothing.
    xView.seekToNextMatch(QStringLiteral("green"), xFwd); // the first row is the start
    EXPECT_EQ(xView.currentItem(), nullptr);
    EXPECT_EQ(_CUiChoices::beepCount(), 1);
    xView.seekToNextMatch(QStringLiteral("red"), xFwd);
    EXPECT_EQ(xView.curThreadName(), QStringLiteral("red"));
    xView.setCurItem(xView.topLevelItem(2), false);
    // "e" occurs in all three names, so a search that wrapped round would find "green". From the
    // last row nothing follows: the current row stays and the second beep is counted.
    xView.seekToNextMatch(QStringLiteral("e"), xFwd); // no wrap-around
    EXPECT_EQ(xView.currentItem(), xView.topLevelItem(2));
    EXPECT_EQ(_CUiChoices::beepCount(), 2);
}
