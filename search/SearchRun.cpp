// One search over one or more open databases.
#include "search/SearchRun.h"

#include "core/QueryItem.h"
#include "model/DbItem.h"
#include "search/QDbSearchResPane.h"
#include "widgets/ProgressIndicator.h"

#include <QApplication>

namespace {

// Opens the index the query needs; the caller's answer when it cannot be opened.
_TIndexFailure openIndexOrAsk(const _CSearchRun& xRun, _CDbItem& xDb, _CQueryItem& xQuery,
                              _CProgressIndicator* pProgress)
{
    if (!xQuery.needIndexData())
        return _TIndexFailure::Search;
    if (!xRun.fnIndexFailed)
        return openIndexForQuery(xDb, xQuery, xRun.pParent);
    // A cancel asked here is seen by the run's own steps.
    if (pProgress)
        (void)pProgress->stepIt(QStringLiteral("Load indexes"), true);
    const _TIndexFailure e = openIndexQuietly(xDb);
    return e == _TIndexFailure::Skip ? xRun.fnIndexFailed(xDb, xQuery) : e;
}

} // namespace

_CSearchOutcome runSearch(const _CSearchRun& xRun, _CQueryItem& xQuery, _CProgressIndicator* pProgress)
{
    _CSearchOutcome xOut;
    if (xRun.pPane) {
        if (!xRun.pPane->beginUpdate(xQuery.toString(), true))
            return xOut;
        xOut.bListed = true;
    }
    const bool bSearch = !xRun.fnBeforeRuns || xRun.fnBeforeRuns(xQuery);
    for (_CDbItem* pDb : bSearch ? xRun.vTargets : std::vector<_CDbItem*>()) {
        if (!pDb)
            continue;
        const _TIndexFailure eIndex = openIndexOrAsk(xRun, *pDb, xQuery, pProgress);
        if (eIndex == _TIndexFailure::End)
            break;
        if (eIndex == _TIndexFailure::Skip)
            continue;
        QStringList vBranches;
        _CQueryResults xLast;
        if (xRun.fnScope)
            xRun.fnScope(*pDb, vBranches, xLast);
        _CQueryResults xSet;
        _CQueryItem xScan;
        if (eIndex == _TIndexFailure::Scan) {
            xScan = xQuery;
            xScan.m_bMatchPartialWords = true;
        }
        const _TQueryRun eRun = runQuery(*pDb, eIndex == _TIndexFailure::Scan ? xScan : xQuery, xSet,
                                         vBranches, xLast, pProgress);
        ++xOut.nQueried;
        xOut.nRows += int(xSet.size());
        // A cancel or an error ends this database's run only; what it found is listed.
        if (eRun == _TQueryRun::Cancelled)
            ++xOut.nCancelled;
        else if (eRun == _TQueryRun::Failed)
            ++xOut.nFailed;
        if (xRun.pPane)
            (void)xRun.pPane->listOut(pDb, xSet, pProgress);
        if (xRun.fnRows)
            xRun.fnRows(*pDb, xSet, eRun);
    }
    if (xRun.pPane)
        (void)xRun.pPane->endUpdate(xQuery.findPhraseStripped(), true);
    return xOut;
}
