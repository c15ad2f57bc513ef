// Running a query over one open database: the index route for plain phrases, the direct
// scan for partial words, regular expressions and wildcards. These are the database's
// search operations, kept here as functions on the database.
#pragma once

#include "search/MatchStages.h"

#include <QStringList>

class QWidget;
class _CDbItem;
class _CProgressIndicator;
class _CQueryItem;

// How a run ended. The rows gathered so far stay in the result set in every case.
enum class _TQueryRun {
    Completed,
    Cancelled, // the user confirmed cancelling at a progress step
    Failed,    // the index was not open, or an error ended the run
};

// Logs "Search criteria:" with the query's description and the database, takes the index
// route when the query needs index data, else the direct scan, and catches everything:
// a cancel is logged as a warning, any other error as a critical line.
// xResults: empty on entry. vBranches: the branch items' storage paths (read only with
// m_bRangeCurBranch). xLastResults: this database's rows of the previous search (read
// only with m_bRangeWithinResults). pProgress: null shows nothing and cannot cancel.
// Progress steps let pending events run: nothing may change the database, vBranches or
// xLastResults meanwhile.
[[nodiscard]] _TQueryRun runQuery(const _CDbItem& xDb, const _CQueryItem& xQuery, _CQueryResults& xResults,
                                  const QStringList& vBranches, const _CQueryResults& xLastResults,
                                  _CProgressIndicator* pProgress);

// How a search goes on with a database whose index the query needs: the caller's answer
// when the index cannot be opened, or how the opening went.
enum class _TIndexFailure {
    Search, // go on with this database (the answer may have switched the query to scanning)
    Skip,   // leave this database out
    End,    // search no further database
    Scan,   // go through this database instead of its index (the user stopped making it)
};

// Opens the database's full-text index when the query needs it (under the wait cursor),
// bringing it up to date (or making it) as its first use does: Search. When the user
// stopped that: Scan. When it cannot be opened, warns "Failed to load index data file."
// with the index file's name over pParent: Skip.
_TIndexFailure openIndexForQuery(_CDbItem& xDb, const _CQueryItem& xQuery, QWidget* pParent);
// The opening alone, under the wait cursor, with nothing asked or told: Search, Scan, or
// Skip when the index cannot be opened.
_TIndexFailure openIndexQuietly(_CDbItem& xDb);

// The index route: the index stage, then labels, calendar, scope, last modified, branches,
// last results and merged titles as the query asks, stopping at the first stage that
// leaves the set empty. False, with "Index not open." logged and no rows, when the
// database's index is closed. Throws what the stages throw (a cancel: a C string).
bool searchIndex(const _CDbItem& xDb, const _CQueryItem& xQuery, _CQueryResults& xResults,
                 const QStringList& vBranches, const _CQueryResults& xLastResults,
                 _CProgressIndicator* pProgress);

// The direct scan: labels and calendar first, then either a preload of the entries in
// range tested one by one, or a scan of the items found; then merged titles.
void scanFor(const _CDbItem& xDb, const _CQueryItem& xQuery, _CQueryResults& xResults,
             const QStringList& vBranches, const _CQueryResults& xLastResults,
             _CProgressIndicator* pProgress);
