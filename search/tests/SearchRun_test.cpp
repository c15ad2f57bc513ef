// One search over several databases: what the caller's answer to an index that cannot be
// opened does to the rest of the run, and the results pane's one update around the runs.
#include "search/SearchRun.h"

#include "SearchFixture.h"
#include "core/QueryItem.h"
#include "search/QDbSearchResPane.h"
#include "widgets/ProgressHook.h"
#include "widgets/ProgressIndicator.h"
#include "settings/AppSettings.h"
#include "widgets/QMsgBox.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiResponder.h"

#include <QFileInfo>

namespace {

using namespace search_test;

class SearchRunTest : public SearchDbTest
{
protected:
    // The database twice: enough to see what a run does to the next target.
    _CSearchRun twice(QDbSearchResPane* pPane = nullptr)
    {
        _CSearchRun x;
        x.vTargets = {m_pDb.get(), m_pDb.get()};
        x.pPane = pPane;
        return x;
    }
    static _CQueryItem query(const QString& sPhrase)
    {
        _CQueryItem q;
        q.findPhrase(sPhrase, 0);
        return q;
    }
    static int rowsIn(const QDbSearchResPane& x)
    {
        std::vector<_CQueryResult2> v;
        return x.getSearchResults(nullptr, v);
    }
};

// No index file here, and none made by the search (the index is not kept at every save):
// every database's index fails to open until the query scans.
TEST_F(SearchRunTest, TheAnswerToAnIndexThatCannotBeOpenedDecidesTheRest)
{
    const _CTempValueChange<bool> xNoIndexing(&g_xOpt.m_bIndexAutoExecOnSave, false);
    struct Case
    {
        const char* pszAnswer;
        _TIndexFailure eAnswer;
        int nAsked;
        int nQueried;
    };
    const Case vCases[] = {
        // Scanning instead holds for the later database too: it is not asked again.
        {"scan instead", _TIndexFailure::Search, 1, 2},
        {"skip", _TIndexFailure::Skip, 2, 0},
        {"end", _TIndexFailure::End, 1, 0},
    };
    for (const Case& c : vCases) {
        _CSearchRun xRun = twice();
        int nAsked = 0;
        xRun.fnIndexFailed = [&](_CDbItem&, _CQueryItem& q) {
            ++nAsked;
            q.m_bMatchPartialWords = c.eAnswer == _TIndexFailure::Search;
            return c.eAnswer;
        };
        int nRowSets = 0;
        xRun.fnRows = [&](_CDbItem&, _CQueryResults& v, _TQueryRun eRun) {
            ++nRowSets;
            EXPECT_EQ(eRun, _TQueryRun::Completed) << c.pszAnswer;
            EXPECT_EQ(rowsText(v), QStringLiteral("1/_~_~_notes.html 2/list.txt")) << c.pszAnswer;
        };
        _CQueryItem q = query(QStringLiteral("alpha"));
        const _CSearchOutcome x = runSearch(xRun, q, nullptr);
        EXPECT_EQ(nAsked, c.nAsked) << c.pszAnswer;
        EXPECT_EQ(x.nQueried, c.nQueried) << c.pszAnswer;
        EXPECT_EQ(nRowSets, c.nQueried) << c.pszAnswer;
        EXPECT_EQ(x.nRows, 2 * c.nQueried) << c.pszAnswer;
    }

    // Without an answer of the caller's: the warning, and the database is left out.
    _CUiResponder::_CScope xUi;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    _CQueryItem q = query(QStringLiteral("alpha"));
    EXPECT_EQ(runSearch(twice(), q, nullptr).nQueried, 0);
    ASSERT_EQ(_CUiResponder::shown().size(), 2u);
    EXPECT_TRUE(
        _CUiResponder::shown().front().text().contains(QStringLiteral("Failed to load index data file.")));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// No index file here, the index kept at every save: the first search makes it and lists the
// hits from it; stopped by the user (Esc, confirmed), the search goes through the database
// instead, and nobody is asked about the index.
TEST_F(SearchRunTest, TheFirstSearchMakesAMissingIndexOrGoesThroughTheDatabaseWhenStopped)
{
    ASSERT_TRUE(initIndexing());
    const QString sIndex = m_pDb->makeIndexFileName();
    for (const bool bStopped : {true, false}) {
        SCOPED_TRACE(bStopped ? "stopped" : "made");
        ASSERT_FALSE(QFileInfo::exists(sIndex));
        _CSearchRun xRun;
        xRun.vTargets = {m_pDb.get()};
        int nAsked = 0;
        xRun.fnIndexFailed = [&](_CDbItem&, _CQueryItem&) {
            ++nAsked;
            return _TIndexFailure::Skip;
        };
        QString sRows;
        xRun.fnRows = [&](_CDbItem&, _CQueryResults& v, _TQueryRun) { sRows = rowsText(v); };
        _CQueryItem q = query(QStringLiteral("alpha"));
        {
            _CProgressIndicator xProgress(QStringLiteral("Search"), 0);
            _CProgressHook::_CScope xEsc(bStopped ? 5 : -1);
            EXPECT_EQ(runSearch(xRun, q, &xProgress).nQueried, 1);
        }
        EXPECT_EQ(nAsked, 0);
        EXPECT_EQ(sRows, QStringLiteral("1/_~_~_notes.html 2/list.txt"));
        EXPECT_FALSE(q.m_bMatchPartialWords); // the caller's query is left as it was
        EXPECT_TRUE(QFileInfo::exists(sIndex));
        EXPECT_EQ(m_pDb->indexMissesNothing(), !bStopped);
        ASSERT_TRUE(m_pDb->clearIndex());
    }
}

TEST_F(SearchRunTest, OneUpdateOfThePaneHoldsEveryDatabasesRows)
{
    buildIndex();
    QDbSearchResPane xPane;

    // A cancel ends that database's run only; the next one is searched and listed.
    {
        _CProgressIndicator xProgress(QStringLiteral("Search"), 0);
        _CProgressHook::_CScope xEsc(1);
        _CQueryItem q = query(QStringLiteral("alpha"));
        const _CSearchOutcome x = runSearch(twice(&xPane), q, &xProgress);
        EXPECT_TRUE(x.bListed);
        EXPECT_EQ(x.nQueried, 2);
        EXPECT_EQ(x.nCancelled, 1);
        EXPECT_GT(x.nRows, 0);
        EXPECT_FALSE(xPane.isUpdating());
        EXPECT_EQ(rowsIn(xPane), x.nRows); // the cancelled run had found nothing yet
        EXPECT_TRUE(xPane.titleBar()->title().contains(QStringLiteral("alpha")));
    }

    // Refused before the first database: the update still ends, with the new title.
    _CSearchRun xRun = twice(&xPane);
    xRun.fnBeforeRuns = [](_CQueryItem&) { return false; };
    _CQueryItem q = query(QStringLiteral("gamma"));
    const _CSearchOutcome x = runSearch(xRun, q, nullptr);
    EXPECT_TRUE(x.bListed);
    EXPECT_EQ(x.nQueried, 0);
    EXPECT_FALSE(xPane.isUpdating());
    EXPECT_EQ(rowsIn(xPane), 0);
    EXPECT_TRUE(xPane.titleBar()->title().contains(QStringLiteral("gamma")));

    // A pane in the middle of another update is left to it: nothing runs.
    ASSERT_TRUE(xPane.beginUpdate(QStringLiteral("other"), true));
    q = query(QStringLiteral("alpha"));
    const _CSearchOutcome xBusy = runSearch(twice(&xPane), q, nullptr);
    EXPECT_FALSE(xBusy.bListed);
    EXPECT_EQ(xBusy.nQueried, 0);
    EXPECT_TRUE(xPane.isUpdating());
    (void)xPane.endUpdate(QString(), false);
}

} // namespace
