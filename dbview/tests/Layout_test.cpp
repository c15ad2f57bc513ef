// The splitter layouts of the view and its pane tool bars.
#include "dbview/tests/DbViewTestEnv.h"

#include "settings/AppSettings.h"
#include "settings/MruDbEntry.h"

#include <QLayout>
#include <QToolBar>

using namespace dbview_test;

// Checks how the splitter widths are computed and swapped between a one-list and a two-list
// layout, and where the pane tool bars sit. Widths come in threes: navigation, tag results, item
// list; the middle one is 0 while the tag results are hidden. The first test needs no view, the
// others work on a live one.
TEST(ViewLayout, InitialSizesFromTheRecentEntry)
{
    struct Case
    {
        int nOutline, nLabel, nList;
        QList<int> vOne, vTwo;
    };
    // With 1200 to share, 250 leaves 950 for one list, and 100 plus 300 leaves 800 for two. Zero
    // or -1 gives the defaults. Widths that use up all 1200 yield empty lists.
    const Case vCases[] = {
        {-1, -1, -1, {300, 0, 900}, {200, 200, 800}},
        {250, 100, 300, {250, 0, 950}, {100, 300, 800}},
        {1200, 600, 600, {}, {}},
        {0, 0, 0, {300, 0, 900}, {200, 200, 800}},
    };
    for (const Case& c : vCases) {
        _CMruDbEntry e;
        e.m_nOutlineViewWidth = c.nOutline;
        e.m_nLabelTreeViewWidth = c.nLabel;
        e.m_nInfoItemListWidth = c.nList;
        QList<int> vOne, vTwo;
        QDbView::initialSizes(e, 1200, vOne, vTwo);
        EXPECT_EQ(vOne, c.vOne) << c.nOutline;
        EXPECT_EQ(vTwo, c.vTwo) << c.nLabel << " " << c.nList;
    }
}

TEST_F(ViewTest, LayoutsSwitchBetweenTheListGroups)
{
    makeView();
    EXPECT_EQ(m_pView->sizesOneList(), (QList<int>{300, 0, 900}));
    EXPECT_EQ(m_pView->sizesTwoLists(), (QList<int>{200, 200, 800}));
    EXPECT_EQ(m_pView->movedSizesOneList(), m_pView->sizesOneList());
    // The label, thread and calendar tabs give the two-list layout.
    ASSERT_TRUE(QMetaObject::invokeMethod(m_pView, "onSwitchNavTabs", Q_ARG(int, 1)));
    EXPECT_TRUE(m_pView->tagResArea()->isVisible());
    const QList<int> vTwo = m_pView->sizes();
    EXPECT_GT(vTwo.at(1), 0);
    ASSERT_TRUE(QMetaObject::invokeMethod(m_pView, "onSwitchNavTabs", Q_ARG(int, 2)));
    EXPECT_TRUE(m_pView->tagResArea()->isVisible());
    // Moving between two tabs of the same layout does not store new widths.
    EXPECT_EQ(m_pView->sizesTwoLists(), (QList<int>{200, 200, 800}));
    ASSERT_TRUE(QMetaObject::invokeMethod(m_pView, "onSwitchNavTabs", Q_ARG(int, 0)));
    EXPECT_FALSE(m_pView->tagResArea()->isVisible());
    // Leaving the two-list layout stores the widths it really had, taken above as vTwo.
    EXPECT_EQ(m_pView->sizesTwoLists(), vTwo);
    EXPECT_EQ(m_pView->sizes().at(1), 0);
}

TEST_F(ViewTest, NavigationToolBars)
{
    makeView();
    auto* pBar = new QToolBar;
    m_pView->setToolbarForOutlineView(pBar);
    EXPECT_EQ(m_pView->navArea()->layout()->indexOf(pBar), 0);
    EXPECT_TRUE(pBar->isVisible());
    EXPECT_TRUE(m_pView->isNavigationPaneToolBarVisible());
    m_pView->showNavigationPaneToolBar(7, true);
    EXPECT_TRUE(pBar->isVisible());
    // Index -1 still reaches the outline's bar.
    m_pView->showNavigationPaneToolBar(-1, false);
    EXPECT_FALSE(pBar->isVisible());
    auto* pRela = new QToolBar;
    m_pView->setToolbarForRelationPane(pRela);
    EXPECT_EQ(m_pView->relationPane()->layout()->indexOf(pRela), 0);
    m_pView->showRelationPaneToolBar(false);
    EXPECT_FALSE(m_pView->isRelationPaneToolBarVisible());
}
