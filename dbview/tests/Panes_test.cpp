// The label, thread and calendar panes inside the view: their tabs, focus names, the
// requests that reach them, and what the initial selection does to them.
#include "dbview/tests/DbViewTestEnv.h"

#include "model/DbTableOps.h"
#include "panes/QCalendarMonthlyView.h"
#include "panes/QDbCalendarView.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbThreadsView.h"
#include "settings/AppSettings.h"
#include "widgets/QTabWidgetEx.h"

#include <QTest>

using namespace dbview_test;

TEST_F(ViewTest, PanesTakeTheirTabsAndFocusNames)
{
    makeView();
    ASSERT_EQ(m_pView->navTabs()->count(), 4);
    EXPECT_EQ(m_pView->navTabs()->widget(1), m_pView->labelView());
    EXPECT_EQ(m_pView->navTabs()->widget(2), m_pView->threadsView());
    EXPECT_EQ(m_pView->navTabs()->widget(3), m_pView->calendarView());
    EXPECT_EQ(m_pView->navTabs()->tabText(3), QStringLiteral("Calendar"));
    EXPECT_TRUE(m_pView->labelView()->m_bEditable);
    EXPECT_FALSE(m_pView->threadsView()->m_bEditable);

    struct Case
    {
        int nTab;
        QWidget* pFocus; // what gets the focus inside the tab
        const char* pszName;
        bool bTwoLists;
    };
    const Case vCases[] = {
        {1, m_pView->labelView(), "Labels", true},
        {2, m_pView->threadsView(), "", true},
        {3, m_pView->calendarView()->monthlyView(), "Calendar", true},
        {0, m_pView->outlineView(), "Outline", false},
    };
    for (const Case& c : vCases) {
        m_pView->navTabs()->setCurrentIndex(c.nTab);
        EXPECT_EQ(m_pView->curNavTab(), c.nTab);
        EXPECT_EQ(m_pView->tagResArea()->isVisible(), c.bTwoLists) << c.nTab;
        c.pFocus->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.pFocus->hasFocus(); }, 5000)) << c.nTab;
        EXPECT_EQ(m_pView->getFocusPane(), QLatin1String(c.pszName)) << c.nTab;
    }
    // The focus pointer of the settings follows the watched panes.
    EXPECT_EQ(g_xOpt.m_pFocusWidget.data(), static_cast<QWidget*>(m_pView->outlineView()));
}

TEST_F(ViewTest, LabelAndThreadRequestsAndTheInitialSelection)
{
    EXPECT_EQ(m_pDb->createLabel(QStringLiteral("/"), QStringLiteral("Work"), -1), QStringLiteral("Work"));
    ASSERT_GT(_CDbTableOps::updateThreadListWith(*m_pDb, item("B") + QLatin1Char('/'), QStringLiteral("[[ Plan ]]")), 0);
    makeView();
    EXPECT_NE(m_pView->labelView()->itemOf(QStringLiteral("Work")), nullptr);
    EXPECT_NE(m_pView->threadsView()->itemOf(QStringLiteral("Plan")), nullptr);

    // An empty label path still brings the tab forward.
    EXPECT_FALSE(m_pView->setCurLabelItem(QString(), true));
    EXPECT_EQ(m_pView->curNavTab(), 1);
    EXPECT_TRUE(m_pView->setCurLabelItem(QStringLiteral("Work"), false));
    EXPECT_EQ(m_pView->curLabelItem(), QStringLiteral("Work"));
    EXPECT_TRUE(m_pView->hasCurLabelItem());

    EXPECT_TRUE(m_pView->setCurThreadItem(QStringLiteral("Plan"), true));
    EXPECT_EQ(m_pView->curNavTab(), 2);
    EXPECT_EQ(m_pView->curThreadItem(), QStringLiteral("Plan"));
    // A thread that appears later is there after the reload.
    ASSERT_GT(_CDbTableOps::updateThreadListWith(*m_pDb, item("C") + QLatin1Char('/'), QStringLiteral("[[ Later ]]")), 0);
    m_pView->refreshThreadView();
    EXPECT_NE(m_pView->threadsView()->itemOf(QStringLiteral("Later")), nullptr);
    EXPECT_EQ(m_pView->curThreadItem(), QStringLiteral("Plan"));

    // The first selection: the item in the outline, no current label.
    m_pView->selectItemInitially(item("B"));
    EXPECT_EQ(m_pView->curInfoItem(), item("B") + QLatin1Char('/'));
    EXPECT_FALSE(m_pView->hasCurLabelItem());
    EXPECT_TRUE(m_pView->reloadLabelTree());
    EXPECT_TRUE(m_pView->reloadCalendar());
}
