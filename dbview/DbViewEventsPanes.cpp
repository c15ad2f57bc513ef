// What the panes report: renames, moves, trashing and counts keep the other panes and the
// editors in step; double clicks open what they ask for; context-menu requests go on to
// the main window. Also the search hit the main window's results pane opens.
#include "dbview/DbViewEvents_p.h"

#include "dbview/QDbView.h"

#include "core/LocalFile.h"
#include "editors/EditInterface.h"
#include "editors/QPanelFindReplace.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "panes/QDbCalendarView.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbOverviewList.h"
#include "panes/QDbRelationList.h"
#include "panes/QDbTagResList.h"
#include "panes/QDbThreadsView.h"
#include "search/QDbSavedSearchesList.h"
#include "search/QDbSearchResPane.h"
#include "search/SearchRun.h"
#include "settings/AppSettings.h"
#include "widgets/ProgressIndicator.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QRegularExpression>

_CDbViewEvents::_CDbViewEvents(QDbView* pView) : m_pView(pView) {}

// ---- refreshing other panes ----

void _CDbViewEvents::onInfoItemRenamed(const QString& sQsfPath, const QString& sNewName)
{
    Q_UNUSED(sNewName)
    if (m_pView->m_pRelationList) {
        m_pView->m_pRelationList->reloadItemLinks();
        m_pView->m_pRelationList->reloadSymbolicLinks();
        m_pView->m_pRelationList->reloadThreads();
        m_pView->m_pRelationList->autoResizeColumns();
    }
    if (m_pView->m_pTagResList)
        m_pView->m_pTagResList->refreshItems(QStringList{sQsfPath});
    emit m_pView->infoItemMoved(m_pView->dbFile(), sQsfPath, sQsfPath);
}

void _CDbViewEvents::onTagResultRenamed(const QString& sQsfPath, const QString& sNewName)
{
    if (m_pView->m_pOutlineView)
        if (QTreeWidgetItem* p = m_pView->m_pOutlineView->itemOf(sQsfPath, true))
            (void)m_pView->m_pOutlineView->setItemTitle(p, sNewName);
}

void _CDbViewEvents::onInfoItemTrashed(const QString& sQsfPath)
{
    // An editor still bound to a document of the trashed branch would write into the
    // recycle bin at its next save: it lets the document go, unsaved.
    bool bCleared = false;
    for (int nKind = 1; nKind <= 3; ++nKind) {
        _CEditInterface* p = m_pView->editorOf(nKind);
        if (!p || p->m_sCurDocPath.isEmpty())
            continue;
        const QString sDoc = p->m_sCurDocPath;
        if (_CLocalFile::contains(sQsfPath, sDoc)) {
            p->setDirty(false);
            p->clearContents();
            bCleared = true;
        }
    }
    if (bCleared)
        m_pView->showContentEditorStatsMsg();
    refreshItemRefPanes();
    if (m_pView->m_pTagResList)
        (void)m_pView->m_pTagResList->takeItem(sQsfPath);
}

void _CDbViewEvents::refreshItemRefPanes()
{
    if (m_pView->m_pLabelView) {
        const QString sLabel = m_pView->m_pLabelView->curLabelPath();
        if (!sLabel.isEmpty())
            (void)m_pView->m_pLabelView->setCurItem(m_pView->m_pLabelView->itemOf(sLabel), true);
        m_pView->m_pLabelView->refreshChildItems(nullptr, true);
    }
    if (m_pView->m_pCalendarView)
        m_pView->m_pCalendarView->refreshAll();
    if (m_pView->m_pThreadsView)
        m_pView->m_pThreadsView->refreshInterface();
}

void _CDbViewEvents::onInfoItemMoved(const QString& sFrom, const QString& sTo)
{
    for (int nKind = 1; nKind <= 3; ++nKind)
        if (_CEditInterface* p = m_pView->editorOf(nKind))
            p->onInfoItemMoved(sFrom, sTo);
    emit m_pView->infoItemMoved(m_pView->dbFile(), sFrom, sTo);
    m_pView->refreshDocView(QString());
}

void _CDbViewEvents::onInfoItemExpanded(const QString& sQsfPath)
{
    Q_UNUSED(sQsfPath)
    if (m_pView->m_pOutlineView)
        m_pView->m_pOutlineView->indicateLinkedItems(m_pView->m_pOutlineView->curPath());
}

void _CDbViewEvents::onInfoItemCollapsed(const QString& sQsfPath)
{
    onInfoItemExpanded(sQsfPath);
}

void _CDbViewEvents::onInfoItemIconChanged(const QString& sQsfPath, _TIconID nID)
{
    Q_UNUSED(nID)
    if (m_pView->m_pTagResList)
        m_pView->m_pTagResList->refreshItems(QStringList{sQsfPath});
}

void _CDbViewEvents::onInfoItemsCountChanged(int nChange)
{
    if (m_pView->m_pDb)
        m_pView->m_pDb->m_nInfoItems += nChange;
}

void _CDbViewEvents::onInfoItemsCountSet(int nChange)
{
    if (m_pView->m_pDb)
        m_pView->m_pDb->m_nInfoItems = nChange;
}

void _CDbViewEvents::onLabelItemRenamed(const QString& sOldPath, const QString& sNewPath)
{
    Q_UNUSED(sOldPath)
    Q_UNUSED(sNewPath)
    if (m_pView->m_pTagResList)
        m_pView->m_pTagResList->refreshItems();
    if (m_pView->m_pRelationList) {
        m_pView->m_pRelationList->reloadLabels();
        m_pView->m_pRelationList->autoResizeColumns();
    }
}

void _CDbViewEvents::onLabelItemTrashed(const QString& sLabelPath)
{
    Q_UNUSED(sLabelPath)
    if (m_pView->m_pRelationList) {
        m_pView->m_pRelationList->reloadLabels();
        m_pView->m_pRelationList->autoResizeColumns();
    }
}

void _CDbViewEvents::onLabelItemMoved(const QString& sSrcPath, const QString& sNewPath)
{
    onLabelItemTrashed(sSrcPath);
    Q_UNUSED(sNewPath)
}

void _CDbViewEvents::onUnlabelDone(const QString& sLabel, const QString& sQsfPath)
{
    Q_UNUSED(sLabel)
    Q_UNUSED(sQsfPath)
    if (m_pView->m_pTagResList)
        m_pView->m_pTagResList->reloadItems();
    if (m_pView->m_pLabelView)
        m_pView->m_pLabelView->refreshChildItems(nullptr, true);
}

void _CDbViewEvents::onUnlinkDone(const QString& sSrc, const QString& sDst)
{
    Q_UNUSED(sSrc)
    Q_UNUSED(sDst)
}

void _CDbViewEvents::onUnsymlinkDone(const QString& sSrc, const QString& sDst)
{
    if (m_pView->m_pOutlineView)
        m_pView->m_pOutlineView->refreshInfoItems(QStringList{sSrc, sDst});
}

void _CDbViewEvents::onTextFound(bool bFound)
{
    if (m_pView->m_pTextFindPanel)
        m_pView->m_pTextFindPanel->setFound(bFound);
}

_CCalendarItem _CDbViewEvents::calendarItemOfPeriod(const _CCalendarPeriod& xCP)
{
    _CCalendarItem x;
    QDate dFirst = xCP.m_dFirst;
    QDate dLast = xCP.m_dLast;
    if (dFirst == dLast) {
        x.m_nRepeat = 0;
        x.m_dStart = dFirst;
        x.m_dEnd = QDate();
    } else {
        x.m_nRepeat = 1;
        if (dLast.isValid() && dLast < dFirst)
            std::swap(dFirst, dLast);
        x.m_dStart = dFirst;
        x.m_dEnd = dLast;
    }
    x.m_nReminder = 0;
    x.m_dLastReminded = QDate();
    return x;
}

void _CDbViewEvents::onDragDropCalendarInfoItems(const QStringList& vQsfPath, const _CCalendarPeriod& xCP)
{
    if (m_pView->refuseChange())
        return;
    m_pView->linkCalendar(vQsfPath, calendarItemOfPeriod(xCP));
}

// ---- requests for the main window's menus ----

void _CDbViewEvents::onInfoItemContextMenuRequest(QTreeWidgetItem* pItem)
{
    if (pItem)
        emit m_pView->infoItemContextMenu();
}

void _CDbViewEvents::onLabelItemContextMenuRequest(QTreeWidgetItem* pItem)
{
    if (pItem)
        emit m_pView->labelItemContextMenu();
}

void _CDbViewEvents::onCalendarContextMenuRequest()
{
    emit m_pView->calendarContextMenu();
}

void _CDbViewEvents::onSavedSearchContextMenuRequest()
{
    emit m_pView->savedSearchContextMenu();
}

void _CDbViewEvents::onOverviewContextMenuRequest()
{
    emit m_pView->overviewContextMenu();
}

void _CDbViewEvents::onRelationContextMenuRequest(int iType)
{
    emit m_pView->relationListContextMenu(iType);
}

void _CDbViewEvents::onInfoItemListContextMenuRequest()
{
    emit m_pView->infoItemListContextMenu();
}

// ---- opening ----

void _CDbViewEvents::onOpenLabelItem(const QString& sLabelPath)
{
    if (m_pView->curNavTab() == 1 && m_pView->m_pTagResArea)
        m_pView->m_pTagResArea->show();
    if (m_pView->m_pTagResList)
        m_pView->m_pTagResList->loadLabelledItems(sLabelPath);
}

void _CDbViewEvents::onOpenThreadItem(const QString& sThreadName)
{
    if (m_pView->curNavTab() == 2 && m_pView->m_pTagResArea)
        m_pView->m_pTagResArea->show();
    if (m_pView->m_pTagResList)
        m_pView->m_pTagResList->loadThreadedItems(sThreadName);
}

void _CDbViewEvents::onCalendarSelectionChanged(const QList<_CCalendarPeriod>& vPeriods)
{
    if (m_pView->curNavTab() == 3 && m_pView->m_pTagResArea)
        m_pView->m_pTagResArea->show();
    if (m_pView->m_pTagResList)
        m_pView->m_pTagResList->loadDatedItems(vPeriods);
}

void _CDbViewEvents::onOpenTagResultItem(const QString& sQsfPath)
{
    if (!sQsfPath.isEmpty())
        (void)m_pView->setCurInfoItem(sQsfPath, QString(), false);
}

void _CDbViewEvents::onOpenItemLink(const QString& sQsfPath)
{
    _CWaitCursor xWait;
    (void)m_pView->setCurInfoItem(sQsfPath, QString(), false);
}

void _CDbViewEvents::onOpenSymLink(const QString& sQsfPath)
{
    _CWaitCursor xWait;
    const bool bFollow = m_pView->m_bFollowSymLinks;
    m_pView->m_bFollowSymLinks = false;
    (void)m_pView->setCurInfoItem(sQsfPath, QString(), false);
    m_pView->m_bFollowSymLinks = bFollow;
}

void _CDbViewEvents::onOpenCategory(const QString& sLabelPath)
{
    _CWaitCursor xWait;
    (void)m_pView->setCurLabelItem(sLabelPath, true);
}

void _CDbViewEvents::onSearchForThreadAlias(const QString& sKeyword)
{
    // The hits go to the main window's search results pane; without one nothing runs.
    QMainWndBase* pWnd = QMainWndBase::s_pMainWnd;
    auto* pPane = pWnd ? qobject_cast<QDbSearchResPane*>(pWnd->searchResPane()) : nullptr;
    if (!m_pView->m_pDb || !pPane || pPane->isUpdating())
        return;
    _CWaitCursor xWait;
    _CQueryItem xQuery(sKeyword.trimmed());
    // Without the index nothing runs and the pane keeps what it shows.
    const _TIndexFailure eIndex = openIndexForQuery(*m_pView->m_pDb, xQuery, m_pView);
    if (eIndex == _TIndexFailure::Skip)
        return;
    if (eIndex == _TIndexFailure::Scan)
        xQuery.m_bMatchPartialWords = true;
    _CSearchRun xRun;
    xRun.vTargets = {m_pView->m_pDb};
    xRun.pPane = pPane;
    xRun.pParent = m_pView;
    xRun.fnBeforeRuns = [pWnd](_CQueryItem&) {
        pWnd->showResultsPane(true, false);
        return true;
    };
    _CProgressIndicator xProgress(QStringLiteral("runQuery"), 0);
    runSearch(xRun, xQuery, &xProgress);
}

bool _CDbViewEvents::showSearchHit(const QString& sQsfPath, const QString& sPhrase)
{
    if (!m_pView->m_pDb)
        return false;
    QString sItem = sQsfPath;
    QString sFile;
    if (m_pView->m_pDb->isFile(sQsfPath)) {
        sItem = _CLocalFile::dirOf(sQsfPath);
        sFile = _CLocalFile::leafOf(sQsfPath);
    }
    if (sItem.isEmpty())
        return false;
    m_pView->showTextFindPanel(false);
    // The phrase is a regular expression; one that does not compile highlights nothing.
    if (!sPhrase.isEmpty() && QRegularExpression(sPhrase).isValid()) {
        _CFindOptions xOpts;
        xOpts.bRegExp = true;
        xOpts.bCaseSensitive = false;
        xOpts.bWholeWords = false;
        xOpts.bBackward = false;
        xOpts.bWrapAround = true;
        xOpts.bAllOccurrences = true;
        m_pView->highlightMatchOccurrences(sPhrase, xOpts, false);
    }
    if (!m_pView->m_pDb->exists(sItem) || m_pView->m_pDb->isTrashed(sItem))
        return false;
    return m_pView->setCurInfoItem(sItem, sFile, true);
}
