// The window's side of searching: search as you type from the tool-bar box, the advanced
// search over the current or every open database with its index questions, the query run
// for views and scripts, and the protocol by which scripts fill the results pane.
#include "app/QMainWnd.h"

#include "core/FileSizeScale.h"
#include "core/LocalFile.h"
#include "core/QueryItem.h"
#include "editors/FindOptions.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/DbTableOps.h"
#include "model/QueryItems.h"
#include "plugins/WindowQuery.h"
#include "search/QDbSearchResPane.h"
#include "search/QSearchResList.h"
#include "search/SearchRun.h"
#include "settings/AppSettings.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QLineEditQueryInput.h"
#include "widgets/QMsgBox.h"
#include "widgets/QTabWidgetEx.h"

#include <QDebug>
#include <QFileInfo>
#include <QMap>
#include <QToolTip>

namespace {
// Steps the indicator; its answer (a confirmed Esc) is left to the query run itself.
void step(_CProgressIndicator& xProgress, const QString& sText, bool bPumpEvents = true)
{
    if (!xProgress.stepIt(sText, bPumpEvents)) {
        // The abort is looked at by the query run's own steps.
    }
}

// The view a search target came from (targets are taken from views).
QDbView* viewOfTarget(const std::vector<QDbView*>& vViews, const _CDbItem& xDb)
{
    // Compares addresses, not paths: the databases handed to a search are the very objects the
    // views returned.
    for (QDbView* p : vViews)
        if (p->db() == &xDb)
            return p;
    return nullptr;
}

// Before an advanced search that needs the index: offers to update the outdated or missing
// indexes of the views' databases (unless the index is updated at every save). Yes
// updates them, No stops asking for those whose index file exists; false for Cancel (no
// database is searched).
bool askUpdateOutdatedIndexes(const std::vector<QDbView*>& vViews, const _CQueryItem& xQuery,
                              QWidget* pParent)
{
    if (!xQuery.needIndexData() || !g_xOpt.m_bAppPromptOnDbIndexOutdated || g_xOpt.m_bIndexAutoExecOnSave)
        return true;
    QStringList vFiles;
    std::vector<QDbView*> vOutdated;
    for (QDbView* p : vViews) {
        _CDbItem* pDb = p->db();
        // Cleared when the user answered No for this database earlier; it is then searched with
        // its index as it is.
        if (!pDb->m_bAskOnOutdatedIndex)
            continue;
        const QString sIndex = pDb->makeIndexFileName();
        const QFileInfo xInfo(sIndex);
        // An index file of 8 bytes or fewer counts as missing: 8 bytes is missing, 9 is present.
        const bool bPresent = xInfo.isFile() && xInfo.size() > 8;
        // A view with unsaved changes counts as outdated too, as its index cannot cover them yet.
        // vFiles and vOutdated grow together, so the paths shown in the question are those of the
        // views updated on Yes.
        if (!bPresent || pDb->isIndexOutdated() || p->isDirty()) {
            vFiles << sIndex;
            vOutdated.push_back(p);
        }
    }
    if (vFiles.isEmpty())
        return true;
    QMsgBox xBox(
        g_xOpt.msgOf(QStringLiteral("Prompt.Warn.IndexesOutdated"),
                     QStringLiteral("The index data file is outdated. Do you wish to update it now?")),
        QString(), false, 0, pParent);
    xBox.m_vMsgLines << vFiles;
    xBox.defaultToYes();
    const int n = xBox.confirm();
    if (QMsgBox::isYes(n)) {
        for (QDbView* p : vOutdated) {
            // The user has just agreed to the update, so the maintenance question is switched off
            // around it. The old value goes back after each view, which keeps the user's setting
            // unchanged.
            const bool bWas = g_xOpt.m_bAppPromptOnDbMaintenance;
            g_xOpt.m_bAppPromptOnDbMaintenance = false;
            p->updateIndexData();
            g_xOpt.m_bAppPromptOnDbMaintenance = bWas;
        }
        return true;
    }
    if (QMsgBox::isNo(n)) {
        for (QDbView* p : vOutdated) {
            // The file is tested again with the same size rule. A database without an index keeps
            // its flag and is asked about at the next such search.
            const QFileInfo xInfo(p->db()->makeIndexFileName());
            if (xInfo.isFile() && xInfo.size() > 8)
                p->db()->m_bAskOnOutdatedIndex = false;
        }
        return true;
    }
    return false;
}

// A database whose index cannot be loaded in an advanced search: Yes scans it and every
// later one instead (the working copy matches partial words), No skips it, Cancel ends
// the search.
_TIndexFailure askScanWithoutIndex(const _CDbItem& xDb, _CQueryItem& xQuery, QWidget* pParent)
{
    const QString sIndex = xDb.makeIndexFileName();
    QMsgBox xBox(g_xOpt.msgOf(QStringLiteral("Prompt.Failure.LoadIndexes"),
                              QStringLiteral("Failed to load index data file.")),
                 QString(), false, 0, pParent);
    // Shows the index path with its size in brackets, which helps tell an absent or empty file
    // from one that exists but fails to load.
    xBox.m_vMsgLines
        << sIndex + QStringLiteral(" [") +
               _CFileSizeScale(QFileInfo(sIndex).size(), QStringLiteral("-- Byte"), true)._format() +
               QLatin1Char(']')
        << QString()
        << g_xOpt.msgOf(QStringLiteral("Prompt.Info.RebuildIndex"),
                        QStringLiteral("To build/update index data for fast searching, please select the "
                                       "[File - Maintenance - Update indexes] menu item; Or simply enable "
                                       "the Auto-Index option."))
        << QString()
        << g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.BeforeScanning"),
                        QStringLiteral("Without the index data, this operation will need to scan and go "
                                       "through the whole database; Proceed?"));
    const int n = xBox.confirm();
    if (QMsgBox::isYes(n)) {
        // xQuery is the search's own working copy, so this reaches the databases still to come but
        // not the query the caller holds.
        xQuery.m_bMatchPartialWords = true;
        qDebug().noquote()
            << "With no index data, searching for a phrase needs to go through the whole database:"
            << xDb.dbFilePath();
        return _TIndexFailure::Search;
    }
    return QMsgBox::isNo(n) ? _TIndexFailure::Skip : _TIndexFailure::End;
}
} // namespace

// Starts from a copy of the default query, so the default's other settings apply and the default
// itself stays unchanged. Blank input starts no search.
void QMainWnd::onTriggerSearchAsType(const QString& sFindStr)
{
    const QString s = sFindStr.trimmed();
    if (s.isEmpty())
        return;
    _CQueryItem xQuery = g_xOpt.m_xQueryItemDef;
    xQuery.findPhrase(s, g_xOpt.m_nQueryDeepScanPolicy);
    onAdvancedSearch(xQuery);
}

void QMainWnd::onSearchAsYouType()
{
    if (!m_pSearchAsYouType || isLockScreenVisible())
        return;
    m_pSearchAsYouType->setFocus();
    m_pSearchAsYouType->selectAll();
    QToolTip::showText(
        m_pSearchAsYouType->mapToGlobal(QPoint(0, m_pSearchAsYouType->height())),
        g_xOpt.msgOf(QStringLiteral("Info.Hint.TypeToFind"), QStringLiteral("Type here to find ...")),
        m_pSearchAsYouType);
}

// Runs in one of two ways. A new search lets runSearch fill the pane directly. A search within
// results first reads the pane's rows, collects the matches aside, and replaces the rows only if
// something matched.
void QMainWnd::onAdvancedSearch(const _CQueryItem& xQI)
{
    // Steps of a running search may process events, so the user can ask for another one meanwhile.
    // While the pane is being updated, that second request is refused.
    if (m_pSearchResPane && m_pSearchResPane->isUpdating()) {
        qWarning().noquote() << g_xOpt.msgOf(
            QStringLiteral("Prompt.Warn.NoSearchReentering"),
            QStringLiteral("It is still in process of a search and can not be "
                           "re-entered. Pressing Esc may cancel the process."));
        return;
    }
    if (!m_pDbTabs || m_pDbTabs->count() < 1 || !m_pSearchResPane || isLockScreenVisible())
        return;
    _CProgressIndicator xProgress(QStringLiteral("advSearch"), 0);
    // Copied because the run may alter the query, as askScanWithoutIndex does, while xQI can refer
    // to a query stored in a database, as it does from onDragDropSearch.
    _CQueryItem xQuery = xQI;

    std::vector<QDbView*> vTargets;
    if (xQuery.m_bRangeAllDbs) {
        forEachView([&vTargets](QDbView* p) {
            if (p->db())
                vTargets.push_back(p);
        });
    } else if (QDbView* p = dbView(-1); p && p->db()) {
        vTargets.push_back(p);
    }

    const bool bInResults = xQuery.m_bRangeWithinResults;
    std::vector<_CQueryResult2> vLast;
    if (bInResults) {
        // Read before the run, since these rows are the scope of the search and beginUpdate
        // further down replaces them.
        m_pSearchResPane->getSearchResults(nullptr, vLast);
    } else {
        step(xProgress, QStringLiteral("Clean up"));
        m_pSearchResPane->setVisible(true);
    }

    _CSearchRun xRun;
    for (QDbView* p : vTargets)
        xRun.vTargets.push_back(p->db());
    // Within results the pane keeps its rows until every database has answered.
    xRun.pPane = bInResults ? nullptr : m_pSearchResPane;
    xRun.pParent = this;
    // The callbacks refer to locals of this function, so xRun must not be kept beyond this call. A
    // false answer here means that the user cancelled the question about outdated indexes.
    xRun.fnBeforeRuns = [this, &xProgress, &vTargets](_CQueryItem& q) {
        step(xProgress, QStringLiteral("Prepare"));
        return askUpdateOutdatedIndexes(vTargets, q, this);
    };
    xRun.fnIndexFailed = [this](_CDbItem& xDb, _CQueryItem& q) { return askScanWithoutIndex(xDb, q, this); };
    // Called for one database at a time to narrow its scope. The branch limit takes the items
    // selected in that database's own view; the results limit takes only the old rows whose path
    // names the same database. Both may apply together.
    xRun.fnScope = [&](_CDbItem& xDb, QStringList& vBranches, _CQueryResults& xLast) {
        if (xQuery.m_bRangeCurBranch)
            viewOfTarget(vTargets, xDb)->getSelectedInfoItems(vBranches);
        if (bInResults) {
            for (const _CQueryResult2& x : vLast) {
                if (_CLocalFile::isEquivalent(x.m_sDbPath, xDb.dbFilePath()))
                    xLast.insert(_CQueryResult(x.m_sItemPath, x.m_sEntryName));
            }
        }
    };
    QMap<const _CDbItem*, _CQueryResults> mKept;
    // Takes over each database's matches instead of showing them. They are moved, not copied, so
    // the set given to the callback must not be relied on afterwards.
    if (bInResults)
        xRun.fnRows = [&mKept](_CDbItem& xDb, _CQueryResults& xSet, _TQueryRun) {
            mKept[&xDb] = std::move(xSet);
        };
    const _CSearchOutcome xDone = runSearch(xRun, xQuery, &xProgress);

    // The pane has not been touched at this point, so the earlier results remain and the user can
    // try another phrase on them.
    if (bInResults && xDone.nRows < 1) {
        step(xProgress, QStringLiteral("No matches found"));
        QMsgBox(g_xOpt.msgOf(QStringLiteral("Prompt.Info.NoMatchesInResults"),
                             QStringLiteral("No matches found within the last results.")),
                QString(), false, 0, this)
            .info();
    } else if (bInResults) {
        step(xProgress, QStringLiteral("Clean up"));
        m_pSearchResPane->setVisible(true);
        // From here the old rows give way to the narrowed ones. If 40 rows from two databases were
        // listed and 3 from one of them matched, the pane ends up with those 3.
        m_pSearchResPane->beginUpdate(xQuery.toString(), true);
        // The map is ordered by its key, the database's address, so the databases are not
        // necessarily listed in tab order.
        for (auto it = mKept.cbegin(); it != mKept.cend(); ++it)
            m_pSearchResPane->listOut(it.key(), it.value(), &xProgress);
        m_pSearchResPane->endUpdate(xQuery.findPhraseStripped(), true);
        m_pSearchResPane->setVisible(true);
    } else {
        m_pSearchResPane->setVisible(true);
    }
}

// The work is done by runWindowQuery, which gets this window to run against; vOut is the caller's
// list for the rows.
bool QMainWnd::runQuery(int iDb, const _CQueryItem& xQuery, std::vector<_CQueryResult2>& vOut, bool bListOut)
{
    return runWindowQuery(*this, iDb, xQuery, vOut, bListOut);
}

// Adds one row, between beginUpdateResultsList and endUpdateResultsList when a script fills the
// pane. False if no open database has this path, if there is no pane, or if the list's own listOut
// says so.
bool QMainWnd::appendToResults(const QString& sDbPath, const QString& sQsfPath,
                               const QString& sEntryName) const
{
    const int i = g_vDbItems.indexOf(sDbPath);
    _CDbItem* pDb = i >= 0 ? g_vDbItems.at(i) : nullptr;
    if (!pDb || !m_pSearchResPane)
        return false;
    return m_pSearchResPane->list()->listOut(pDb, _CQueryResult(sQsfPath, sEntryName));
}

void QMainWnd::showResultsPane(bool bVisible, bool bClear)
{
    if (!m_pSearchResPane)
        return;
    m_pSearchResPane->setVisible(bVisible);
    // An update that adds no rows leaves the list empty. It is ended only if it could begin, and
    // with false so that the empty phrase does not go into the history.
    if (bClear && m_pSearchResPane->beginUpdate(QString(), true))
        m_pSearchResPane->endUpdate(QString(), false);
}

// Opens the sequence begin, append, end. On false, with no pane or a refused update, the caller
// should not go on to the other two.
bool QMainWnd::beginUpdateResultsList(const QString& sTitle, bool bClear)
{
    return m_pSearchResPane && m_pSearchResPane->beginUpdate(sTitle, bClear);
}

// Closes what beginUpdateResultsList opened. The phrase is stripped the way onAdvancedSearch does
// it for its own searches before it reaches the pane. Returns the pane's answer, or 0 without a
// pane.
int QMainWnd::endUpdateResultsList(const QString& sPhrase, bool bAddToHistory)
{
    return m_pSearchResPane
               ? m_pSearchResPane->endUpdate(_CQueryItem::findPhraseStripped(sPhrase, false), bAddToHistory)
               : 0;
}

// Runs a stored query, found by its id in the database it belongs to. If the database is not open
// in a view or the id is no longer in its list, nothing happens.
void QMainWnd::onDragDropSearch(qint64 nID, const QString& sDbFile)
{
    QDbView* pView = dbView(sDbFile);
    if (!pView || !pView->db())
        return;
    _CQueryItems* pQueries = _CDbTableOps::queries(*pView->db());
    if (!pQueries)
        return;
    const int i = pQueries->indexOf(nID);
    if (i >= 0)
        onAdvancedSearch(pQueries->m_vItems[i]);
}

// Keeps the marks in the documents in step with the pane: showing it highlights the matches in
// each view, hiding it clears them.
void QMainWnd::onSearchResPaneVisibilityChanged(bool bVisible)
{
    if (!m_pSearchResPane)
        return;
    const QString sHilite = m_pSearchResPane->txtToHilite();
    _CFindOptions xOpts;
    // The pane's text is taken as a regular expression, so one pattern can cover several words of
    // a query.
    xOpts.bRegExp = true;
    xOpts.bAllOccurrences = true;
    forEachView([&](QDbView* p) {
        if (bVisible)
            p->highlightMatchOccurrences(sHilite, xOpts, true);
        else
            p->clearMacthOccurrences(true);
    });
}
