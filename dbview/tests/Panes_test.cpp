// The navigation panes, the tag-result list and the relation list inside the view: their
// tabs, focus names, the requests that reach them, and what the initial selection and
// opening an item do to them.
#include "dbview/tests/DbViewTestEnv.h"

#include "core/LocalFile.h"
#include "model/DbTableOps.h"
#include "panes/QCalendarMonthlyView.h"
#include "panes/QDbCalendarView.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbOverviewList.h"
#include "panes/QDbRelationList.h"
#include "panes/QDbTagResList.h"
#include "panes/QDbThreadsView.h"
#include "search/QDbSavedSearchesList.h"
#include "settings/AppSettings.h"
#include "widgets/QTabWidgetEx.h"

#include <QLayout>
#include <QTest>

using namespace dbview_test;

// Besides the fixed places of the panes, the test goes through the tabs and checks for each
// focused widget the name that getFocusPane reports.
TEST_F(ViewTest, PanesTakeTheirTabsAndFocusNames)
{
    makeView();
    ASSERT_EQ(m_pView->navTabs()->count(), 6);
    EXPECT_EQ(m_pView->navTabs()->widget(1), m_pView->labelView());
    EXPECT_EQ(m_pView->navTabs()->widget(2), m_pView->threadsView());
    EXPECT_EQ(m_pView->navTabs()->widget(3), m_pView->calendarView());
    EXPECT_EQ(m_pView->navTabs()->widget(4), m_pView->savedSearchesList());
    EXPECT_EQ(m_pView->navTabs()->widget(5), m_pView->overviewList());
    EXPECT_EQ(m_pView->navTabs()->tabText(3), QStringLiteral("Calendar"));
    EXPECT_EQ(m_pView->navTabs()->tabText(5), QStringLiteral("Overview"));
    EXPECT_EQ(m_pView->savedSearchesList()->objectName(), QStringLiteral("NavSavedSearches"));
    EXPECT_TRUE(m_pView->savedSearchesList()->isEditableList());
    // Index 0 means that the list comes first in the layout of its area; -1 would mean that it was
    // never put there.
    EXPECT_EQ(m_pView->tagResArea()->layout()->indexOf(m_pView->tagResList()), 0);
    EXPECT_EQ(m_pView->relationPane()->layout()->indexOf(m_pView->relationList()), 0);
    EXPECT_TRUE(m_pView->labelView()->m_bEditable);
    EXPECT_FALSE(m_pView->threadsView()->m_bEditable);

    // One stop of the walk: the tab to open, the widget to focus, the name expected for it, and
    // whether the tag-result area is visible beside that tab.
    struct Case
    {
        int nTab;
        QWidget* pFocus; // what gets the focus inside the tab
        const char* pszName;
        bool bTwoLists;
    };
    // Tabs 1 to 3 show the tag-result area, tabs 0, 4 and 5 do not. The tag results are therefore
    // tried on tab 1, where they can take the focus. The threads view reports an empty name. The
    // outline has to stay last, because the check after the loop expects the focus there.
    const Case vCases[] = {
        {1, m_pView->labelView(), "Labels", true},
        {2, m_pView->threadsView(), "", true},
        {3, m_pView->calendarView()->monthlyView(), "Calendar", true},
        {4, m_pView->savedSearchesList(), "SavedSearches", false},
        {5, m_pView->overviewList(), "Overview", false},
        {1, m_pView->tagResList(), "TagResults", true},
        {0, m_pView->relationList(), "Relation", false},
        {0, m_pView->outlineView(), "Outline", false},
    };
    for (const Case& c : vCases) {
        // The tab is switched before the focus is set, since a widget on a hidden page cannot take
        // the focus.
        m_pView->navTabs()->setCurrentIndex(c.nTab);
        EXPECT_EQ(m_pView->curNavTab(), c.nTab);
        EXPECT_EQ(m_pView->tagResArea()->isVisible(), c.bTwoLists) << c.nTab;
        c.pFocus->setFocus();
        // The focus may arrive only after some events have run. If it never comes, the name below
        // would belong to another widget, so the test stops.
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.pFocus->hasFocus(); }, 5000)) << c.nTab;
        EXPECT_EQ(m_pView->getFocusPane(), QLatin1String(c.pszName)) << c.nTab;
    }
    // The focus pointer of the settings follows the watched panes.
    EXPECT_EQ(g_xOpt.m_pFocusWidget.data(), static_cast<QWidget*>(m_pView->outlineView()));
}

TEST_F(ViewTest, LabelAndThreadRequestsAndTheInitialSelection)
{
    EXPECT_EQ(m_pDb->createLabel(QStringLiteral("/"), QStringLiteral("Work"), -1), QStringLiteral("Work"));
    // The thread is called "Plan": the double brackets mark it in the text, and the blanks inside
    // them are not part of the name.
    ASSERT_GT(_CDbTableOps::updateThreadListWith(*m_pDb, item("B") + QLatin1Char('/'),
                                                 QStringLiteral("[[ Plan ]]")),
              0);
    makeView();
    // Label and thread were stored before the view was made, so finding them shows that the panes
    // load their content at the start.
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
    ASSERT_GT(_CDbTableOps::updateThreadListWith(*m_pDb, item("C") + QLatin1Char('/'),
                                                 QStringLiteral("[[ Later ]]")),
              0);
    m_pView->refreshThreadView();
    EXPECT_NE(m_pView->threadsView()->itemOf(QStringLiteral("Later")), nullptr);
    // The reload rebuilds the content but must keep the current thread.
    EXPECT_EQ(m_pView->curThreadItem(), QStringLiteral("Plan"));

    // The first selection: the item in the outline, no current label.
    m_pView->selectItemInitially(item("B"));
    // The item was given without a closing slash and is reported with one.
    EXPECT_EQ(m_pView->curInfoItem(), item("B") + QLatin1Char('/'));
    // "Work" was current until now, so the initial selection has to clear it.
    EXPECT_FALSE(m_pView->hasCurLabelItem());
    EXPECT_TRUE(m_pView->reloadLabelTree());
    EXPECT_TRUE(m_pView->reloadCalendar());
}

TEST_F(ViewTest, TagResultsFollowTheLabelTab)
{
    EXPECT_EQ(m_pDb->createLabel(QStringLiteral("/"), QStringLiteral("Work"), -1), QStringLiteral("Work"));
    // Only B gets the label, which is why one selected row is expected further down.
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("Work"), item("B")));
    makeView();
    m_pView->showLabelPane();
    ASSERT_TRUE(m_pView->setCurLabelItem(QStringLiteral("Work"), false));
    // Leaving the label tab and coming back makes the view handle a tab change while "Work" is
    // already the current label.
    m_pView->navTabs()->setCurrentIndex(0);
    m_pView->navTabs()->setCurrentIndex(1);
    QStringList v;
    // getSelectedTagResults reads the selection and not the whole list, so the rows have to be
    // selected first.
    m_pView->tagResList()->selectAll();
    ASSERT_EQ(m_pView->getSelectedTagResults(v), 1);
    // The closing slash is cut off before comparing, so the form in which the list returns a
    // folder does not matter.
    EXPECT_EQ(_CLocalFile::eliminateTrailingSlashes(v.at(0)), item("B"));
    EXPECT_EQ(m_pView->countOfSelectedTagResults(), 1);
}

TEST_F(ViewTest, RelationPaneFollowsTheOpenedItem)
{
    // A gets two attachments. Later just one of them may be selected, so the count also shows that
    // plan.txt was left alone.
    writeNote(item("A"), QStringLiteral("archive.zz9"), QStringLiteral("x"));
    writeNote(item("A"), QStringLiteral("plan.txt"), QStringLiteral("plan"));
    // Set before the view is made, so the pane works in this mode from the start.
    g_xOpt.m_nViewRelationPaneDisplayMode = 2;
    makeView();
    // An attachment that cannot be shown in place is pointed out in the relation pane.
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QStringLiteral("archive.zz9"), false));
    EXPECT_TRUE(m_pView->isRelationPaneVisible());
    EXPECT_FALSE(m_pView->isRelationPaneEmpty());
    // The list reports the full path of the attachment, although it was asked for by its bare
    // name.
    EXPECT_EQ(m_pView->relationList()->curQsfFn(), item("A") + QStringLiteral("/archive.zz9"));
    QStringList v;
    EXPECT_EQ(m_pView->getSelectedAttachments(v, false), 1);
    EXPECT_EQ(m_pView->countOfSelectedAttachments(), 1);
    // An item with nothing related hides the pane in display mode 2.
    ASSERT_TRUE(m_pView->setCurInfoItem(item("C"), QString(), false));
    EXPECT_TRUE(m_pView->isRelationPaneEmpty());
    EXPECT_FALSE(m_pView->isRelationPaneVisible());
}
