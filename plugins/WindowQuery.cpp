// The main window's query over its tabs, run through the one search road.
#include "plugins/WindowQuery.h"

#include "core/QueryItem.h"
#include "dbview/QDbView.h"
#include "model/DbItem.h"
#include "search/QDbSearchResPane.h"
#include "search/SearchRun.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QMainWndBase.h"

#include <algorithm>

// Resolves a tab position to the databases to search, then sets up one search run over them and
// hands it to runSearch. The run gets up to two callbacks: one supplies the selected branches or
// earlier results of a database as its scope, the other collects rows for the caller when they are
// not to be listed. The callbacks refer to locals of this function, so they must not be called
// after it returns.
bool runWindowQuery(QMainWndBase& xWnd, int iDbPos, const _CQueryItem& xQuery,
                    std::vector<_CQueryResult2>& vOut, bool bListOut)
{
    auto* pPane = qobject_cast<QDbSearchResPane*>(xWnd.searchResPane());
    const int nTabs = xWnd.countOfDbViews();
    if (nTabs < 1 || !pPane || (bListOut && pPane->isUpdating()))
        return false;
    _CProgressIndicator xProgress(QStringLiteral("runQuery"), 0);
    std::vector<QDbView*> vTargets;
    const auto addTarget = [&vTargets](QWidget* pTab) {
        auto* p = qobject_cast<QDbView*>(pTab);
        if (p && p->db())
            vTargets.push_back(p);
    };
    if (iDbPos >= -1) {
        // The window answers a position beyond the tabs with the current tab.
        addTarget(xWnd.dbView(iDbPos));
    } else if (iDbPos == -2) {
        for (int i = 0; i < nTabs; ++i)
            addTarget(xWnd.dbView(i));
    }
    // With no database to search, the listing steps are skipped and the run gets no pane.
    const bool bList = bListOut && !vTargets.empty();
    if (bList) {
        // Without event processing the step cannot be cancelled.
        (void)xProgress.stepIt(QStringLiteral("Clear results"), false);
        xWnd.showResultsPane(true, false);
    }
    _CSearchRun xRun;
    for (QDbView* p : vTargets)
        xRun.vTargets.push_back(p->db());
    xRun.pPane = bList ? pPane : nullptr;
    xRun.pParent = &xWnd;
    xRun.fnScope = [&](_CDbItem& xDb, QStringList& vBranches, _CQueryResults& xLast) {
        if (xQuery.m_bRangeCurBranch) {
            // The callback is given only the database, so its view is found again here to ask for
            // the selected branches.
            const auto it = std::find_if(vTargets.cbegin(), vTargets.cend(),
                                         [&xDb](const QDbView* p) { return p->db() == &xDb; });
            if (it != vTargets.cend())
                (*it)->getSelectedInfoItems(vBranches);
        }
        if (xQuery.m_bRangeWithinResults) {
            std::vector<_CQueryResult2> v;
            pPane->getSearchResults(&xDb, v);
            for (const _CQueryResult2& x : v)
                xLast.insert(_CQueryResult(x.m_sItemPath, x.m_sEntryName));
        }
    };
    if (!bListOut)
        xRun.fnRows = [&vOut](_CDbItem& xDb, _CQueryResults& xSet, _TQueryRun) {
            // Each row carries its database's file path, since several databases may add to the
            // same list.
            for (const _CQueryResult& x : xSet)
                vOut.push_back(_CQueryResult2(x.m_sItemPath, x.m_sEntryName, xDb.dbFilePath()));
        };
    // xQuery is const, so the run is given a copy to work on.
    _CQueryItem xWork = xQuery;
    const _CSearchOutcome xDone = runSearch(xRun, xWork, &xProgress);
    if (bList)
        xWnd.showResultsPane(true, false);
    return xDone.nQueried > 0;
}
