// One search over one or more open databases, as the main window and the views run it:
// the index opened for each database, each database's query run, and its rows listed in
// the results pane inside one update.
#pragma once

#include "search/QueryRunner.h"

#include <functional>
#include <vector>

class QDbSearchResPane;

// What one search runs over and how its caller takes part. Every hook may be empty.
struct _CSearchRun
{
    // Searched in this order.
    std::vector<_CDbItem*> vTargets;
    // The rows go here as each database's run ends, between one beginUpdate titled with
    // the query's text and one endUpdate with its highlight text into the history. Null:
    // nothing is listed.
    QDbSearchResPane* pPane = nullptr;
    // The parent of the warning of an index that cannot be opened.
    QWidget* pParent = nullptr;
    // After the update began, before the first database (the questions about outdated
    // indexes); false searches no database, and the update still ends.
    std::function<bool(_CQueryItem&)> fnBeforeRuns;
    // An index that cannot be opened. Empty: the warning of openIndexForQuery, and Skip.
    std::function<_TIndexFailure(_CDbItem&, _CQueryItem&)> fnIndexFailed;
    // The branches and the last results of a database, asked just before its run.
    std::function<void(_CDbItem&, QStringList&, _CQueryResults&)> fnScope;
    // A database's rows once its run ended and they were listed; the hook may take them.
    std::function<void(_CDbItem&, _CQueryResults&, _TQueryRun)> fnRows;
};

// How a search went.
struct _CSearchOutcome
{
    bool bListed = false; // the pane's update was begun (and ended)
    int nQueried = 0;     // databases whose query ran
    int nRows = 0;        // rows found over all of them
    int nCancelled = 0;   // runs the user cancelled (the next database is still searched)
    int nFailed = 0;      // runs an error ended (their rows so far still count)
};

// Runs the search with xQuery, the caller's working copy, which fnBeforeRuns and
// fnIndexFailed may change. A pane that refuses the update (it is updating already) ends
// the search before anything ran. pProgress: null shows nothing and cannot cancel.
_CSearchOutcome runSearch(const _CSearchRun& xRun, _CQueryItem& xQuery, _CProgressIndicator* pProgress);
