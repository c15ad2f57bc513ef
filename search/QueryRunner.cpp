// The search engine over one database.
#include "search/QueryRunner.h"

#include "core/BooleanSearchEntries.h"
#include "core/DeferCppObjDeletionList.h"
#include "core/NamedVar.h"
#include "core/QRE.h"
#include "core/QueryItem.h"
#include "model/DbItem.h"
#include "model/UserAbort.h"
#include "search/MatchIndex.h"
#include "search/PredScanQsfEntry.h"
#include "search/SearchStep_p.h"
#include "settings/AppSettings.h"
#include "widgets/QMsgBox.h"

#include <QApplication>

#include <QDebug>

#include <exception>

namespace {

// Runs one query over one open database and fills the caller's result set. runQuery takes
// searchIndex when the query needs index data and scanFor otherwise, and turns exceptions into a
// _TQueryRun value. Both routes build stage objects from the query and hand them to runStages,
// which passes the same set through them in order. Stages hold pointers to the query's labels, the
// branches and the last results, so these must stay alive during the run. The index has to be
// opened beforehand, through openIndexForQuery or openIndexQuietly, because searchIndex refuses a
// closed one.
_CMatchLabels* labelsStage(const _CQueryItem& q)
{
    return new _CMatchLabels(&q.m_vLabels, q.m_bLabelsInclSub, q.m_nLabelsLogicOpr);
}

_CMatchCalendar* calendarStage(const _CQueryItem& q)
{
    return new _CMatchCalendar(_CMatchEntryBase::dateOfTime(q.m_tCalendarStart),
                               _CMatchEntryBase::dateOfTime(q.m_tCalendarEnd));
}

_CMatchDateModified* dateModifiedStage(const _CQueryItem& q)
{
    return new _CMatchDateModified(_CMatchEntryBase::dateOfTime(q.m_tLastModifiedStart),
                                   _CMatchEntryBase::dateOfTime(q.m_tLastModifiedEnd));
}

// Runs the stages in order, each after a progress step with its caption; stops at the
// first that leaves the set empty.
void runStages(const _CDbItem& xDb, const _CDeferCppObjDeletionList<_CMatchEntryBase>& vStages,
               _CQueryResults& xResults, _CProgressIndicator* pProgress)
{
    for (const _CMatchEntryBase* p : vStages) {
        searchStep(pProgress, p->stageName());
        p->runStage(&xDb, xResults);
        // The stop is needed for the result, not just for speed: a labels or calendar stage can
        // also be the first one, starting from an empty set, and could not tell that start from a
        // set an earlier stage had emptied.
        if (xResults.empty())
            break;
    }
}

} // namespace

_TQueryRun runQuery(const _CDbItem& xDb, const _CQueryItem& xQuery, _CQueryResults& xResults,
                    const QStringList& vBranches, const _CQueryResults& xLastResults,
                    _CProgressIndicator* pProgress)
{
    qDebug().noquote() << "Search criteria:" << xQuery.toString()
                       << _CNamedVar<QString>("@DB", xDb.dbFilePath());
    try {
        if (xQuery.needIndexData())
            return searchIndex(xDb, xQuery, xResults, vBranches, xLastResults, pProgress)
                       ? _TQueryRun::Completed
                       : _TQueryRun::Failed;
        scanFor(xDb, xQuery, xResults, vBranches, xLastResults, pProgress);
        return _TQueryRun::Completed;
    } catch (const _CUserAbort& x) {
        qWarning().noquote() << x.what();
        return _TQueryRun::Cancelled;
    } catch (const std::exception& x) {
        qCritical().noquote() << x.what();
    } catch (...) {
        qCritical().noquote() << "Unknown exception thrown during _CDbItem::runQuery()";
    }
    // Both error handlers above end here; rows already put into xResults are left in it.
    return _TQueryRun::Failed;
}

bool searchIndex(const _CDbItem& xDb, const _CQueryItem& q, _CQueryResults& xResults,
                 const QStringList& vBranches, const _CQueryResults& xLastResults,
                 _CProgressIndicator* pProgress)
{
    // The database is const here, so this route cannot open the index itself.
    if (!xDb.m_xIndexDb.isOpen()) {
        qCritical().noquote() << "Index not open.";
        return false;
    }
    _CBooleanSearchEntries xTerms;
    // The index stage keeps a pointer to xTerms, which is therefore declared before vStages and
    // outlives it.
    xTerms.init(q.findPhrase(true));
    _CDeferCppObjDeletionList<_CMatchEntryBase> vStages;
    // This stage is added for every query and comes first, as it fills the empty set that the
    // later stages narrow.
    vStages.push_back(new _CMatchIndex(&xTerms, q.m_bTweakDeepScan, pProgress));
    if (q.m_bLabels)
        vStages.push_back(labelsStage(q));
    if (q.m_bCalendar)
        vStages.push_back(calendarStage(q));
    // With none of the three flags set no scope stage is added, so hits of every kind stay.
    if (q.m_bScopeTitles || q.m_bScopeNotes || q.m_bScopeAttachments)
        vStages.push_back(new _CMatchScope(q.m_bScopeTitles, q.m_bScopeNotes, q.m_bScopeAttachments));
    if (q.m_bLastModified)
        vStages.push_back(dateModifiedStage(q));
    if (q.m_bRangeCurBranch)
        vStages.push_back(new _CMatchBranches(&vBranches));
    if (q.m_bRangeWithinResults)
        vStages.push_back(new _CMatchLastResults(&xLastResults));
    // Merging comes last, so that the filters before it still see the separate rows.
    if (q.m_bTweakMergeTitles)
        vStages.push_back(new _CMatchMergeTitles);
    runStages(xDb, vStages, xResults, pProgress);
    // A search without hits also returns true; false is kept for a closed index.
    return true;
}

void scanFor(const _CDbItem& xDb, const _CQueryItem& q, _CQueryResults& xResults,
             const QStringList& vBranches, const _CQueryResults& xLastResults, _CProgressIndicator* pProgress)
{
    _CDeferCppObjDeletionList<_CMatchEntryBase> vStages;
    if (q.m_bLabels)
        vStages.push_back(labelsStage(q));
    if (q.m_bCalendar)
        vStages.push_back(calendarStage(q));
    // Without labels and calendar the list is empty and this does nothing. The later test of
    // vStages, not of xResults, tells "no such condition" from "nothing found".
    runStages(xDb, vStages, xResults, pProgress);

    const QString sPhrase = q.findPhrase(true);
    _CDeferCppObjDeletionList<QRE> vRegExp;
    // The list holds at most one expression; with an empty phrase or a plain search pRegExp stays
    // null.
    if (q.m_bMatchRegExp && !sPhrase.isEmpty())
        vRegExp.push_back(new QRE(sPhrase, q.m_bMatchCase ? QRegularExpression::NoPatternOption
                                                          : QRegularExpression::CaseInsensitiveOption));
    const QRE* pRegExp = vRegExp.empty() ? nullptr : vRegExp.front();
    _CDeferCppObjDeletionList<_CMatchDateModified> vDateFilter;
    if (q.m_bLastModified)
        vDateFilter.push_back(dateModifiedStage(q));
    const _CMatchDateModified* pDateFilter = vDateFilter.empty() ? nullptr : vDateFilter.front();

    if (vStages.empty()) {
        // Preload the entries in range, then test them one by one.
        _CQueryResults vInRange;
        // A null pointer is passed for each limit the query does not ask for.
        _CMatchPreloadEntriesInRange(&q, q.m_bRangeCurBranch ? &vBranches : nullptr,
                                     q.m_bRangeWithinResults ? &xLastResults : nullptr, pProgress)
            .runStage(&xDb, vInRange);
        // A wildcard query leaves no text to test, so the date alone decides. pDateFilter is not
        // null here, since the same flag created it.
        if (q.m_bLastModified && q.isWildcard()) {
            for (const _CQueryResult& r : vInRange) {
                if (pDateFilter->matchEntry(&xDb, r.m_sItemPath, r.m_sEntryName))
                    xResults(r);
            }
        } else {
            const _CPredScanQsfEntry xTest(&xDb, &q, &xResults, pRegExp, pDateFilter, pProgress);
            for (const _CQueryResult& r : vInRange) {
                if (xTest(r.m_sItemPath, r.m_sEntryName))
                    xResults(r);
            }
        }
    } else if (!xResults.empty()) {
        // Narrow and scan what the labels or calendar found.
        if (q.m_bRangeCurBranch)
            _CMatchBranches(&vBranches).runStage(&xDb, xResults);
        if (q.m_bRangeWithinResults)
            _CMatchLastResults(&xLastResults).runStage(&xDb, xResults);
        // Without a phrase, expression or date the narrowed rows are already the result.
        if (pRegExp || pDateFilter || !sPhrase.isEmpty()) {
            // The scan collects into a second set because the loop is still walking xResults. The
            // swap then drops the rows of items in which the scan found nothing.
            _CQueryResults vFound;
            const _CPredScanQsfEntry xScan(&xDb, &q, &vFound, pRegExp, pDateFilter, pProgress);
            for (const _CQueryResult& r : xResults)
                xScan.scanInfoItem(r.m_sItemPath);
            xResults.swap(vFound);
        }
    }

    // Rows from either branch above arrive here, so merging is done once for both.
    if (!xResults.empty() && q.m_bTweakMergeTitles) {
        searchStep(pProgress, QStringLiteral("Merge titles"));
        _CMatchMergeTitles().runStage(&xDb, xResults);
    }
}

_TIndexFailure openIndexQuietly(_CDbItem& xDb)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const _CDbItem::_TIndexUse e = xDb.openIndexForSearch();
    // Qt stacks override cursors, so each one set needs its own restore; done here, it also
    // precedes the message box of openIndexForQuery.
    QApplication::restoreOverrideCursor();
    switch (e) {
    case _CDbItem::_TIndexUse::Ready:
        return _TIndexFailure::Search;
    case _CDbItem::_TIndexUse::Stopped: // the user stopped making it: the database is gone through instead
        return _TIndexFailure::Scan;
    case _CDbItem::_TIndexUse::Failed:
        break;
    }
    // A failed opening leaves the switch and becomes Skip.
    return _TIndexFailure::Skip;
}

_TIndexFailure openIndexForQuery(_CDbItem& xDb, const _CQueryItem& xQuery, QWidget* pParent)
{
    if (!xQuery.needIndexData())
        return _TIndexFailure::Search;
    const _TIndexFailure e = openIndexQuietly(xDb);
    // Search and Scan go straight back to the caller; just Skip leads to the warning.
    if (e != _TIndexFailure::Skip)
        return e;
    QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.LoadIndexes"),
                              QStringLiteral("Failed to load index data file.")),
                 QString(), false, 0, pParent);
    xBox.m_vMsgLines << xDb.makeIndexFileName();
    xBox.warning();
    return _TIndexFailure::Skip;
}
