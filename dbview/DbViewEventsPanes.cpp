// What the panes report: renames, moves, trashing and counts keep the other panes and the
// editors in step; double clicks open what they ask for; context-menu requests go on to
// the main window. Also the focus rules shared by the link, label and calendar commands.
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

// ---- refreshing other panes ----

void QDbView::onInfoItemRenamed(const QString& sQsfPath, const QString& sNewName)
{
    Q_UNUSED(sNewName)
    if (m_pRelationList) {
        m_pRelationList->reloadItemLinks();
        m_pRelationList->reloadSymbolicLinks();
        m_pRelationList->reloadThreads();
        m_pRelationList->autoResizeColumns();
    }
    if (m_pTagResList)
        m_pTagResList->refreshItems(QStringList{sQsfPath});
    emit infoItemMoved(dbFile(), sQsfPath, sQsfPath);
}

void QDbView::onTagResultRenamed(const QString& sQsfPath, const QString& sNewName)
{
    if (m_pOutlineView)
        if (QTreeWidgetItem* p = m_pOutlineView->itemOf(sQsfPath, true))
            (void)m_pOutlineView->setItemTitle(p, sNewName);
}

void QDbView::onInfoItemTrashed(const QString& sQsfPath)
{
    // An editor still bound to a document of the trashed branch would write into the
    // recycle bin at its next save: it lets the document go, unsaved.
    bool bCleared = false;
    for (int nKind = 1; nKind <= 3; ++nKind) {
        _CEditInterface* p = editorOf(nKind);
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
        showContentEditorStatsMsg();
    if (m_pLabelView) {
        const QString sLabel = m_pLabelView->curLabelPath();
        if (!sLabel.isEmpty())
            (void)m_pLabelView->setCurItem(m_pLabelView->itemOf(sLabel), true);
        m_pLabelView->refreshChildItems(nullptr, true);
    }
    if (m_pCalendarView)
        m_pCalendarView->refreshAll();
    if (m_pTagResList)
        (void)m_pTagResList->takeItem(sQsfPath);
    if (m_pThreadsView)
        m_pThreadsView->refreshInterface();
}

void QDbView::onInfoItemMoved(const QString& sFrom, const QString& sTo)
{
    for (int nKind = 1; nKind <= 3; ++nKind)
        if (_CEditInterface* p = editorOf(nKind))
            p->onInfoItemMoved(sFrom, sTo);
    emit infoItemMoved(dbFile(), sFrom, sTo);
    refreshDocView(QString());
}

void QDbView::onInfoItemExpanded(const QString& sQsfPath)
{
    Q_UNUSED(sQsfPath)
    if (m_pOutlineView)
        m_pOutlineView->indicateLinkedItems(m_pOutlineView->curPath());
}

void QDbView::onInfoItemCollapsed(const QString& sQsfPath)
{
    onInfoItemExpanded(sQsfPath);
}

void QDbView::onInfoItemIconChanged(const QString& sQsfPath, _TIconID nID)
{
    Q_UNUSED(nID)
    if (m_pTagResList)
        m_pTagResList->refreshItems(QStringList{sQsfPath});
}

void QDbView::onInfoItemsCountChanged(int nChange)
{
    if (m_pDb)
        m_pDb->m_nInfoItems += nChange;
}

void QDbView::onInfoItemsCountSet(int nChange)
{
    if (m_pDb)
        m_pDb->m_nInfoItems = nChange;
}

void QDbView::onLabelItemRenamed(const QString& sOldPath, const QString& sNewPath)
{
    Q_UNUSED(sOldPath)
    Q_UNUSED(sNewPath)
    if (m_pTagResList)
        m_pTagResList->refreshItems();
    if (m_pRelationList) {
        m_pRelationList->reloadLabels();
        m_pRelationList->autoResizeColumns();
    }
}

void QDbView::onLabelItemTrashed(const QString& sLabelPath)
{
    Q_UNUSED(sLabelPath)
    if (m_pRelationList) {
        m_pRelationList->reloadLabels();
        m_pRelationList->autoResizeColumns();
    }
}

void QDbView::onLabelItemMoved(const QString& sSrcPath, const QString& sNewPath)
{
    onLabelItemTrashed(sSrcPath);
    Q_UNUSED(sNewPath)
}

void QDbView::onUnlabelDone(const QString& sLabel, const QString& sQsfPath)
{
    Q_UNUSED(sLabel)
    Q_UNUSED(sQsfPath)
    if (m_pTagResList)
        m_pTagResList->reloadItems();
    if (m_pLabelView)
        m_pLabelView->refreshChildItems(nullptr, true);
}

void QDbView::onUnlinkDone(const QString& sSrc, const QString& sDst)
{
    Q_UNUSED(sSrc)
    Q_UNUSED(sDst)
}

void QDbView::onUnsymlinkDone(const QString& sSrc, const QString& sDst)
{
    if (m_pOutlineView)
        m_pOutlineView->refreshInfoItems(QStringList{sSrc, sDst});
}

void QDbView::onTextFound(bool bFound)
{
    if (m_pTextFindPanel)
        m_pTextFindPanel->setFound(bFound);
}

_CCalendarItem QDbView::calendarItemOfPeriod(const _CCalendarPeriod& xCP)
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

void QDbView::onDragDropCalendarInfoItems(const QStringList& vQsfPath, const _CCalendarPeriod& xCP)
{
    if (refuseChange())
        return;
    linkCalendar(vQsfPath, calendarItemOfPeriod(xCP));
}

// ---- requests for the main window's menus ----

void QDbView::onInfoItemContextMenuRequest(QTreeWidgetItem* pItem)
{
    if (pItem)
        emit infoItemContextMenu();
}

void QDbView::onLabelItemContextMenuRequest(QTreeWidgetItem* pItem)
{
    if (pItem)
        emit labelItemContextMenu();
}

void QDbView::onCalendarContextMenuRequest()
{
    emit calendarContextMenu();
}

void QDbView::onSavedSearchContextMenuRequest()
{
    emit savedSearchContextMenu();
}

void QDbView::onOverviewContextMenuRequest()
{
    emit overviewContextMenu();
}

void QDbView::onRelationContextMenuRequest(int iType)
{
    emit relationListContextMenu(iType);
}

void QDbView::onInfoItemListContextMenuRequest()
{
    emit infoItemListContextMenu();
}

// ---- opening ----

void QDbView::onOpenLabelItem(const QString& sLabelPath)
{
    if (curNavTab() == 1 && m_pTagResArea)
        m_pTagResArea->show();
    if (m_pTagResList)
        m_pTagResList->loadLabelledItems(sLabelPath);
}

void QDbView::onOpenThreadItem(const QString& sThreadName)
{
    if (curNavTab() == 2 && m_pTagResArea)
        m_pTagResArea->show();
    if (m_pTagResList)
        m_pTagResList->loadThreadedItems(sThreadName);
}

void QDbView::onCalendarSelectionChanged(const QList<_CCalendarPeriod>& vPeriods)
{
    if (curNavTab() == 3 && m_pTagResArea)
        m_pTagResArea->show();
    if (m_pTagResList)
        m_pTagResList->loadDatedItems(vPeriods);
}

void QDbView::onOpenTagResultItem(const QString& sQsfPath)
{
    if (!sQsfPath.isEmpty())
        (void)setCurInfoItem(sQsfPath, QString(), false);
}

void QDbView::onOpenItemLink(const QString& sQsfPath)
{
    _CWaitCursor xWait;
    (void)setCurInfoItem(sQsfPath, QString(), false);
}

void QDbView::onOpenSymLink(const QString& sQsfPath)
{
    _CWaitCursor xWait;
    const bool bFollow = m_bFollowSymLinks;
    m_bFollowSymLinks = false;
    (void)setCurInfoItem(sQsfPath, QString(), false);
    m_bFollowSymLinks = bFollow;
}

void QDbView::onOpenCategory(const QString& sLabelPath)
{
    _CWaitCursor xWait;
    (void)setCurLabelItem(sLabelPath, true);
}

void QDbView::onSearchForThreadAlias(const QString& sKeyword)
{
    // The hits go to the main window's search results pane; without one nothing runs.
    QMainWndBase* pWnd = QMainWndBase::s_pMainWnd;
    auto* pPane = pWnd ? qobject_cast<QDbSearchResPane*>(pWnd->searchResPane()) : nullptr;
    if (!m_pDb || !pPane || pPane->isUpdating())
        return;
    _CWaitCursor xWait;
    _CQueryItem xQuery(sKeyword.trimmed());
    // Without the index nothing runs and the pane keeps what it shows.
    if (!openIndexForQuery(*m_pDb, xQuery, this))
        return;
    _CSearchRun xRun;
    xRun.vTargets = {m_pDb};
    xRun.pPane = pPane;
    xRun.pParent = this;
    xRun.fnBeforeRuns = [pWnd](_CQueryItem&) {
        pWnd->showResultsPane(true, false);
        return true;
    };
    _CProgressIndicator xProgress(QStringLiteral("runQuery"), 0);
    runSearch(xRun, xQuery, &xProgress);
}

bool QDbView::showSearchHit(const QString& sQsfPath, const QString& sPhrase)
{
    if (!m_pDb)
        return false;
    QString sItem = sQsfPath;
    QString sFile;
    if (m_pDb->isFile(sQsfPath)) {
        sItem = _CLocalFile::dirOf(sQsfPath);
        sFile = _CLocalFile::leafOf(sQsfPath);
    }
    if (sItem.isEmpty())
        return false;
    showTextFindPanel(false);
    // The phrase is a regular expression; one that does not compile highlights nothing.
    if (!sPhrase.isEmpty() && QRegularExpression(sPhrase).isValid()) {
        _CFindOptions xOpts;
        xOpts.bRegExp = true;
        xOpts.bCaseSensitive = false;
        xOpts.bWholeWords = false;
        xOpts.bBackward = false;
        xOpts.bWrapAround = true;
        xOpts.bAllOccurrences = true;
        highlightMatchOccurrences(sPhrase, xOpts, false);
    }
    if (!m_pDb->exists(sItem) || m_pDb->isTrashed(sItem))
        return false;
    return setCurInfoItem(sItem, sFile, true);
}
