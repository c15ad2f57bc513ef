// The back/forward list, the visited list, their menus, and the recent-database entry.
#include "dbview/tests/DbViewTestEnv.h"

#include "panes/QDbOutlineView.h"
#include "settings/AppSettings.h"
#include "settings/MruDbEntry.h"

#include <QAction>
#include <QMenu>

using namespace dbview_test;

namespace {
// Wraps a brace list in a call, because the preprocessor splits a macro argument at commas that
// only braces enclose; EXPECT_EQ could not take the bare list.
std::vector<QString> paths(std::initializer_list<QString> v)
{
    return std::vector<QString>(v);
}
} // namespace

TEST_F(ViewTest, BackForwardListAndVisitedList)
{
    makeView();
    for (const char* psz : {"A", "B", "C"})
        ASSERT_TRUE(m_pView->setCurInfoItem(item(QLatin1String(psz)), QString(), false));
    const QString a = item("A") + QLatin1Char('/'), b = item("B") + QLatin1Char('/'),
                  c = item("C") + QLatin1Char('/');
    EXPECT_EQ(m_pView->goBackForwardList(), paths({a, b, c}));
    // Stepping back moves only the position, from 2 to 1. C stays in the list, so it can still be
    // reached forward.
    ASSERT_TRUE(m_pView->goBackForward(-1));
    EXPECT_EQ(m_pView->goBackForwardPos(), 1);
    EXPECT_EQ(m_pView->goBackForwardList(), paths({a, b, c}));
    ASSERT_TRUE(m_pDb->getFolder(root() + QStringLiteral("D/"), true));
    // D was just added straight to the database, so the view has to reload its child items before
    // D is selected.
    m_pView->reloadChildInfoItems(QString());
    const QString d = item("D") + QLatin1Char('/');
    // The position is 1 here, with C ahead of it. A new visit drops what lies ahead and appends
    // itself: A, B, C becomes A, B, D, at position 2.
    ASSERT_TRUE(m_pView->setCurInfoItem(d, QString(), false));
    EXPECT_EQ(m_pView->goBackForwardList(), paths({a, b, d}));
    EXPECT_EQ(m_pView->goBackForwardPos(), 2);
    // The same item twice in a row is recorded once.
    ASSERT_TRUE(m_pView->setCurInfoItem(d, QStringLiteral("none.txt"), false));
    EXPECT_EQ(m_pView->goBackForwardList().size(), 3u);
}

// An item enters the visited list when it is left, newest in front. Selecting A, B, A leaves A and
// then B, giving B, A; the second A is still current and adds nothing. These paths carry no
// trailing slash, unlike those of the back/forward list.
TEST_F(ViewTest, VisitedListTakesTheItemLeftFirst)
{
    makeView();
    for (const char* psz : {"A", "B", "A"})
        ASSERT_TRUE(m_pView->setCurInfoItem(item(QLatin1String(psz)), QString(), false));
    std::vector<QString> v;
    m_pView->getHistoryItems(v);
    EXPECT_EQ(v, paths({item("B"), item("A")}));
    // Set as given, duplicates included; an equal path added later removes them all.
    m_pView->setHistoryItems(paths({item("C"), item("C") + QLatin1Char('/'), item("C")}));
    m_pView->getHistoryItems(v);
    EXPECT_EQ(v.size(), 3u);
    QDbView::_CNavHistoryEntries x;
    x.m_vEntries = v;
    // Trailing separators are cut from the added path only, so it becomes plain C. Both stored C
    // entries go, the stored "C/" is a different string and stays, and the new C is put in front.
    x.add(item("C") + QStringLiteral("//\\"));
    EXPECT_EQ(x.m_vEntries, paths({item("C"), item("C") + QLatin1Char('/')}));
}

TEST_F(ViewTest, GoBackMenuSkipsDeletedItemsAndShowsTitlesSafely)
{
    const QString sLong(150, QLatin1Char('x'));
    ASSERT_TRUE(m_pDb->setHint(item("A") + QLatin1Char('/'), QStringLiteral("R&D ") + sLong));
    makeView();
    for (const char* psz : {"A", "B", "C"})
        ASSERT_TRUE(m_pView->setCurInfoItem(item(QLatin1String(psz)), QString(), false));
    ASSERT_TRUE(m_pDb->removeFolder(item("B") + QLatin1Char('/'), false));
    QMenu xMenu;
    // From C at position 2, the candidates are B and A; the deleted B gets no entry.
    EXPECT_EQ(m_pView->prepareMenuGoBack(&xMenu), 1);
    ASSERT_EQ(xMenu.actions().size(), 1);
    QAction* pAct = xMenu.actions().at(0);
    // The data is the step from the current position. The deleted B still fills its slot in the
    // list, so A is at -2, and triggering the action goes from 2 to 0.
    EXPECT_EQ(pAct->data().toInt(), -2);
    EXPECT_TRUE(pAct->text().startsWith(QStringLiteral("R&&D ")));
    EXPECT_EQ(pAct->text().size(), 101); // 100 characters, the ampersand doubled
    pAct->trigger();
    EXPECT_EQ(m_pView->goBackForwardPos(), 0);
    EXPECT_EQ(m_pView->curInfoItem(), item("A") + QLatin1Char('/'));

    QMenu xHistory;
    EXPECT_EQ(m_pView->prepareMenuHistory(&xHistory), 2); // C and A; B is gone
    // The separator comes first and is not in the returned count. C follows, as the item left
    // last, then A.
    ASSERT_EQ(xHistory.actions().size(), 3);
    // The title has 4 + 150 characters, and doubling the ampersand makes 155.
    EXPECT_EQ(xHistory.actions().at(2)->text().size(), 155); // not shortened
    EXPECT_TRUE(xHistory.actions().at(0)->isSeparator());

    const int nKeep = g_xOpt.m_nMRUInfoItemsGoBackMenuMaxLen;
    // C still lies ahead of position 0, so it is the zero limit that empties this menu and leaves
    // the disabled placeholder.
    g_xOpt.m_nMRUInfoItemsGoBackMenuMaxLen = 0;
    QMenu xEmpty;
    EXPECT_EQ(m_pView->prepareMenuGoForward(&xEmpty), 0);
    ASSERT_EQ(xEmpty.actions().size(), 1);
    EXPECT_EQ(xEmpty.actions().at(0)->text(), QStringLiteral("( Empty )"));
    EXPECT_FALSE(xEmpty.actions().at(0)->isEnabled());
    g_xOpt.m_nMRUInfoItemsGoBackMenuMaxLen = nKeep;
    EXPECT_EQ(m_pView->prepareMenuGoBack(nullptr), 0);
}

TEST_F(ViewTest, RecentEntryKeepsColourAndHeightAndCutsTheVisitedList)
{
    _CMruDbEntry xOld;
    xOld.m_sDbFilePath = dbPath();
    xOld.m_clrDbTabColor = QColor(Qt::red);
    xOld.m_nAttachmentListHeight = 77;
    xOld.m_nRelationPaneWidth = 123;
    _CMruDbEntry xOther;
    xOther.m_sDbFilePath = QStringLiteral("/elsewhere/o.kvx");
    _CMruDbEntry xTwin = xOld;
    // Differs from the first entry by a trailing slash only, yet counts as the same database:
    // three entries shrink to two, with the open database moved to the front.
    xTwin.m_sDbFilePath = dbPath() + QStringLiteral("/");
    g_xOpt.m_vMRUDBs = {xOther, xOld, xTwin};
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("B"), QString(), false));
    std::vector<QString> v;
    for (int i = 0; i < 100; ++i)
        v.push_back(item(QString::number(i)));
    m_pView->setHistoryItems(v);
    m_pView->addToMruList();
    ASSERT_EQ(g_xOpt.m_vMRUDBs.size(), 2);
    const _CMruDbEntry& e = g_xOpt.m_vMRUDBs.front();
    EXPECT_EQ(e.m_sDbFilePath, dbPath());
    EXPECT_EQ(e.m_sLastQsfPath, item("B") + QLatin1Char('/'));
    EXPECT_EQ(e.m_nNavTabPos, 0);
    EXPECT_EQ(e.m_clrDbTabColor, QColor(Qt::red));
    EXPECT_EQ(e.m_nAttachmentListHeight, 77);
    EXPECT_EQ(e.m_nOutlineViewWidth, 300);
    EXPECT_EQ(e.m_nLabelTreeViewWidth, 200);
    EXPECT_EQ(e.m_nInfoItemListWidth, 200);
    // The width comes from the live splitter, not from the 123 of the old entry.
    EXPECT_EQ(e.m_nRelationPaneWidth, m_pView->contentSplitter()->sizes().at(1));
    ASSERT_EQ(e.m_vVisited.size(), 64);
    // Of the 100 paths the first 64 are kept, "0" to "63"; the tail is cut.
    EXPECT_EQ(e.m_vVisited.front(), item("0"));
    EXPECT_EQ(g_xOpt.m_vMRUDBs.at(1).m_sDbFilePath, QStringLiteral("/elsewhere/o.kvx"));
    // The options are global, so the list is emptied for later tests. This has to come last, since
    // e refers into it.
    g_xOpt.m_vMRUDBs.clear();
}
