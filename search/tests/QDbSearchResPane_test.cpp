// The results pane: the update bracket and its warnings, titles, the history with
// "Results.History.MaxNum" 3 and 0, repeats held once, reverting, the highlight text,
// listing hits of several databases, the close button and drops during an update.
#include "search/QDbSearchResPane.h"

#include "SearchFixture.h"
#include "model/DbItems.h"
#include "search/QSearchResList.h"
#include "settings/AppSettings.h"
#include "widgets/QToolButtonTransparent.h"
#include "testsupport/LogCapture.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

namespace {

using namespace search_test;

// Drives the results pane through its update cycle: beginUpdate() locks the title bar, listOut()
// adds hits, and endUpdate() unlocks it, writes the count into the title and puts an entry at the
// front of the history. Calls outside that order are refused, which the tests check through return
// values and the captured log. Most tests use search() for a whole cycle and read the outcome
// through titles() and menuTexts(). History entries hold their hits through shared pointers, so an
// old search can be listed again without running it.
class QDbSearchResPaneTest : public SearchDbTest
{
protected:
    void TearDown() override
    {
        SearchDbTest::TearDown();
        resetSettings();
    }
    // One search: an update titled sTitle that lists the rows and ends with the highlight.
    int search(QDbSearchResPane& x, const QString& sTitle, const QString& sRows,
               const QString& sHilite = QString())
    {
        // With true the update starts from an empty list; with false, as other tests use it, the
        // rows of the previous search stay.
        EXPECT_TRUE(x.beginUpdate(sTitle, true));
        x.listOut(m_pDb.get(), rowsOf(sRows), nullptr);
        return x.endUpdate(sHilite, true);
    }
    static QStringList titles(const QDbSearchResPane& x)
    {
        QStringList v;
        for (const auto& h : x.history())
            v << h.m_sTitle;
        return v;
    }
    static QStringList menuTexts(QDbSearchResPane& x)
    {
        QMenu* p = x.titleBar()->historyMenu();
        // The menu is filled when it is about to show, so the signal is emitted by hand; without
        // it the actions would be out of date. A " *" marks the checked entry.
        emit p->aboutToShow();
        QStringList v;
        for (const QAction* a : p->actions())
            v << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
        return v;
    }
};

TEST_F(QDbSearchResPaneTest, UpdateBracketAndTitles)
{
    QDbSearchResPane x;
    tarnel_test::LogCapture xLog;
    // Without a running update nothing is listed and the result is 0. The same holds again after
    // endUpdate() further down.
    EXPECT_EQ(x.listOut(m_pDb.get(), rowsOf(QStringLiteral("1")), nullptr), 0); // not updating
    // An empty title falls back to "Search Results".
    EXPECT_TRUE(x.beginUpdate(QString(), true));
    EXPECT_EQ(x.titleBar()->title(), QStringLiteral("Search Results"));
    EXPECT_TRUE(x.titleBar()->isLocked());
    // A nested begin returns false, logs a warning and leaves the running update's title alone, so
    // "again" does not appear.
    EXPECT_FALSE(x.beginUpdate(QStringLiteral("again"), false));
    EXPECT_TRUE(
        xLog.contains(QStringLiteral("Redundant requests to begin updating the serach results list.")));
    EXPECT_EQ(x.titleBar()->title(), QStringLiteral("Search Results"));
    EXPECT_EQ(x.endUpdate(QString(), true), 0);
    EXPECT_FALSE(x.titleBar()->isLocked());
    EXPECT_EQ(x.titleBar()->title(), QStringLiteral("No matches found - Search Results"));
    ASSERT_EQ(x.history().size(), 1u);
    // The entry keeps the plain title; the prefix with the count or "No matches found" belongs to
    // the title bar only.
    EXPECT_EQ(x.history()[0].m_sTitle, QStringLiteral("Search Results"));
    EXPECT_TRUE(x.history()[0].m_sTxtToHilite.isEmpty());
    // A search without hits is recorded too, with an empty vector and not a null pointer.
    ASSERT_TRUE(x.history()[0].m_pResults);
    EXPECT_TRUE(x.history()[0].m_pResults->empty());
    EXPECT_EQ(menuTexts(x), QStringList{QStringLiteral("1. Search Results *")});
    // The surplus end is only logged: it returns 0 and adds no second history entry.
    EXPECT_EQ(x.endUpdate(QString(), true), 0);
    EXPECT_TRUE(xLog.contains(QStringLiteral("Redundant requests to end updating the serach results list.")));
    EXPECT_EQ(x.history().size(), 1u);

    // The title is trimmed, and the highlight text is split at runs of white space and joined with
    // "|", so the spaces and the tab here give "alpha|beta|gamma". The result is the number of
    // rows, 3.
    EXPECT_EQ(search(x, QStringLiteral(" Found "), QStringLiteral("1 2 4"),
                     QStringLiteral("  alpha   beta\tgamma ")),
              3);
    EXPECT_EQ(x.titleBar()->title(), QStringLiteral("3 result(s) - Found"));
    EXPECT_EQ(x.txtToHilite(), QStringLiteral("alpha|beta|gamma"));
    EXPECT_EQ(x.list()->highlightText(), QStringLiteral("alpha|beta|gamma"));
    EXPECT_EQ(x.listOut(m_pDb.get(), rowsOf(QStringLiteral("5")), nullptr), 0); // after endUpdate
    EXPECT_EQ(x.getCount(false), 3);

    // A title that trims to nothing at the end is "Untitled"; clearing keeps the history.
    ASSERT_TRUE(x.beginUpdate(QStringLiteral("x"), false));
    // The history takes its title from the title bar at the end of the update, not from
    // beginUpdate(), so changing the bar in between decides the entry's name.
    x.titleBar()->setTitle(QStringLiteral("  "));
    x.endUpdate(QString(), true);
    EXPECT_EQ(x.history()[0].m_sTitle, QStringLiteral("Untitled"));
    x.clearResults();
    EXPECT_EQ(x.getCount(true), 0);
    EXPECT_EQ(x.titleBar()->title(), QStringLiteral("Search Results"));
    // The three entries are "Search Results", "Found" and "Untitled"; clearing the list removed
    // none of them.
    EXPECT_EQ(x.history().size(), 3u);
}

TEST_F(QDbSearchResPaneTest, HistoryLimitsRepeatsAndOwnership)
{
    g_xOpt.m_nResultsHistoryMaxNum = 3;
    QDbSearchResPane x;
    search(x, QStringLiteral("s1"), QStringLiteral("1"));
    search(x, QStringLiteral("s2"), QStringLiteral("2"));
    search(x, QStringLiteral("s3"), QStringLiteral("4"));
    // A weak pointer watches the hits of "s1", the oldest entry, without keeping them alive. It
    // expires only if the pane holds no other reference once the fourth search pushes the entry
    // out.
    std::weak_ptr<const std::vector<_CQueryResult2>> pOldest = x.history().back().m_pResults;
    ASSERT_FALSE(pOldest.expired());
    search(x, QStringLiteral("s4"), QStringLiteral("5"));
    EXPECT_EQ(titles(x), (QStringList{QStringLiteral("s4"), QStringLiteral("s3"), QStringLiteral("s2")}));
    EXPECT_TRUE(pOldest.expired()); // the dropped entry's hits were released

    // The same search again (title and highlight): held once, at the front.
    search(x, QStringLiteral("s2"), QStringLiteral("2"));
    // The repeated search moves from the end to the front, so the order s4, s3, s2 becomes s2, s4,
    // s3 and nothing is dropped.
    EXPECT_EQ(titles(x), (QStringList{QStringLiteral("s2"), QStringLiteral("s4"), QStringLiteral("s3")}));
    search(x, QStringLiteral("s2"), QStringLiteral("2"), QStringLiteral("other words"));
    // The same title with another highlight counts as a different search: it gets its own entry,
    // and "s3" falls out at the limit of 3.
    EXPECT_EQ(titles(x), (QStringList{QStringLiteral("s2"), QStringLiteral("s2"), QStringLiteral("s4")}));

    // The history is not cleared while an update runs.
    ASSERT_TRUE(x.beginUpdate(QStringLiteral("busy"), false));
    // Both calls are ignored during the update. The count stays 1 because beginUpdate() was told
    // to keep the row of the search before.
    x.clearHistory();
    x.clearResults();
    EXPECT_EQ(x.history().size(), 3u);
    EXPECT_EQ(x.getCount(false), 1);
    x.endUpdate(QString(), false);
    x.clearHistory();
    EXPECT_TRUE(x.history().empty());

    g_xOpt.m_nResultsHistoryMaxNum = 0;
    search(x, QStringLiteral("a&b"), QStringLiteral("1"));
    search(x, QStringLiteral("t2"), QStringLiteral("2"));
    // A limit of 0 still keeps the latest search, but the menu then shows a single unnumbered line
    // with the title bar's text.
    EXPECT_EQ(titles(x), QStringList{QStringLiteral("t2")});
    EXPECT_EQ(menuTexts(x), QStringList{QStringLiteral("1 result(s) - t2")}); // only the fallback entry
    g_xOpt.m_nResultsHistoryMaxNum = 32;
    search(x, QStringLiteral("a&b"), QStringLiteral("1"));
    // Raising the limit brings back numbering, and "t2" is still held as the second entry. The "&"
    // is doubled because a single one in an action's text marks a keyboard shortcut.
    EXPECT_EQ(menuTexts(x), (QStringList{QStringLiteral("1. a&&b *"), QStringLiteral("2. t2")}));
}

TEST_F(QDbSearchResPaneTest, RevertToAHistoryEntry)
{
    QDbSearchResPane x;
    search(x, QStringLiteral("first"), QStringLiteral("1 1/plan.txt"), QStringLiteral("w1"));
    search(x, QStringLiteral("second"), QStringLiteral("2"), QStringLiteral("w2"));
    search(x, QStringLiteral("third"), QStringLiteral("4 5"), QStringLiteral("w3"));
    // Called for its side effect: it fills the menu whose actions are read next.
    menuTexts(x);
    // Newest entries come first, so action 2 of three is the oldest search.
    QAction* pThird = x.titleBar()->historyMenu()->actions().at(2);
    ASSERT_EQ(pThird->text(), QStringLiteral("3. first"));
    pThird->trigger();
    // Going back only moves the current index. The entry is neither copied nor brought to the
    // front, while the rows, title and highlight become those of "first".
    EXPECT_EQ(x.currentHistoryIndex(), 2);
    EXPECT_EQ(x.history().size(), 3u);
    EXPECT_EQ(x.getCount(false), 2);
    std::vector<_CQueryResult2> v;
    x.getSearchResults(nullptr, v);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(x.titleBar()->title(), QStringLiteral("2 result(s) - first"));
    EXPECT_EQ(x.list()->highlightText(), QStringLiteral("w1"));
    EXPECT_EQ(x.txtToHilite(), QStringLiteral("w1"));
    EXPECT_EQ(menuTexts(x), (QStringList{QStringLiteral("1. third"), QStringLiteral("2. second"),
                                         QStringLiteral("3. first *")}));
    // Listing the old hits must not leave an update open, or the next beginUpdate() would be
    // refused.
    EXPECT_FALSE(x.isUpdating());
}

TEST_F(QDbSearchResPaneTest, HitsOfSeveralDatabases)
{
    const QString sOther = QString::fromStdString(m_xDir.file("other.kvx"));
    auto* pOther = new _CDbItem;
    int nErr = 0;
    ASSERT_TRUE(pOther->create(sOther, 0, QString(), true, nErr));
    ASSERT_TRUE(pOther->getFolder(itemPath(QStringLiteral("9")), true));
    g_vDbItems.append(pOther);

    QDbSearchResPane x;
    // Of these five hits three become rows: the path under /nowhere belongs to no open database,
    // and the second hit on item 1 repeats the first.
    const std::vector<_CQueryResult2> vHits{
        {itemPath(QStringLiteral("1")), QString(), m_sDbPath},
        {itemPath(QStringLiteral("9")), QString(), QStringLiteral("/nowhere/zzz.kvx")},
        {itemPath(QStringLiteral("9")), QString(), sOther},
        {itemPath(QStringLiteral("1")), QString(), m_sDbPath},
        {itemPath(QStringLiteral("2")), QString(), m_sDbPath},
    };
    EXPECT_EQ(x.listOut(vHits, nullptr), 0); // not updating
    ASSERT_TRUE(x.beginUpdate(QStringLiteral("all"), true));
    EXPECT_EQ(x.listOut(vHits, nullptr), 3);
    x.endUpdate(QString(), true);
    QSearchResList* pList = x.list();
    ASSERT_EQ(pList->topLevelItemCount(), 2);
    // The database rows do not follow the order of the hits: the first hit lies in "search", yet
    // "other" stands on top.
    EXPECT_EQ(pList->topLevelItem(0)->text(0), QStringLiteral("other"));
    EXPECT_EQ(pList->topLevelItem(1)->text(0), QStringLiteral("search"));
    EXPECT_EQ(pList->topLevelItem(1)->childCount(), 2);
    ASSERT_TRUE(x.history()[0].m_pResults);
    // The history stores the three listed hits, not the five passed in.
    EXPECT_EQ(x.history()[0].m_pResults->size(), 3u);
    // An empty list of paths refreshes the one row of that database; a database with no rows gives
    // 0.
    EXPECT_EQ(x.refreshResultItems(sOther, QStringList()), 1);
    EXPECT_EQ(x.refreshResultItems(QStringLiteral("/nowhere/zzz.kvx"), QStringList()), 0);
    // The rows are cleared before the second database is removed, so none is left that refers to
    // it.
    x.clearResults();
    g_vDbItems.remove(pOther);
}

TEST_F(QDbSearchResPaneTest, CloseButtonAndDrops)
{
    QDbSearchResPane x;
    x.show();
    // The spy is created after show(), so the single signal counted below is the one from closing.
    QSignalSpy xVisible(&x, &QDbSearchResPane::visibilityChanged);
    // Set to true first, so that false afterwards can only come from the click on the close
    // button.
    g_xOpt.m_bViewSearchResPaneVisible = true;
    x.titleBar()->closeButton()->click();
    EXPECT_FALSE(x.isVisible());
    ASSERT_EQ(xVisible.count(), 1);
    EXPECT_FALSE(xVisible.at(0).at(0).toBool());
    EXPECT_FALSE(g_xOpt.m_bViewSearchResPaneVisible);

    QSignalSpy xDrop(&x, &QDbSearchResPane::dragDropSearch);
    ASSERT_TRUE(x.beginUpdate(QString(), false));
    emit x.list()->dragDropSearch(301, m_sDbPath); // ignored while listing
    x.endUpdate(QString(), false);
    emit x.list()->dragDropSearch(302, m_sDbPath);
    // One signal, carrying 302, shows that the drop during the update was discarded and not held
    // back until its end.
    ASSERT_EQ(xDrop.count(), 1);
    EXPECT_EQ(xDrop.at(0).at(0).value<_TQueryID>(), 302);
}

} // namespace
