// What the main window and the plug-in layer read off a database view: visible and
// focused panes, current and selected items, and a few show, hide and reload requests.
// Also the focus rules by which the link, label and calendar commands find their items.
#include "dbview/QDbView.h"

#include "editors/EditInterface.h"
#include "editors/QPanelFindReplace.h"
#include "editors/QPlainTextEditEx.h"
#include "model/DbItem.h"
#include "editors/QRichTextEditEx.h"
#include "htmledit/QHtmlEditQwk.h"
#include "panes/QDbCalendarView.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbOverviewList.h"
#include "panes/QDbRelationList.h"
#include "panes/QDbTagResList.h"
#include "panes/QDbThreadsView.h"
#include "search/QDbSavedSearchesList.h"
#include "settings/AppSettings.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QTabWidgetEx.h"

#include <QApplication>
#include <QFileSystemWatcher>
#include <QTabBar>
#include <QToolBar>

// Answers questions about the view by asking its panes and editors at the moment of the call.
// Where a pane may not exist it is tested for null first, and a missing one reads as not visible,
// not focused, a count of 0 or an empty value. Editors are reached by number through editorOf: 1
// is HTML, 2 rich text and 3 plain text. itemsOfFocus and itemsForCalendarCommand build on these
// queries: they test the focus pane by pane and fall back to the outline's selection while
// navigation tab 0 is open.
void QDbView::showNavigationPane(bool bShow)
{
    m_pNavArea->setVisible(bShow);
}

void QDbView::showNavigationPaneTabs(bool bShow)
{
    m_pNavTabs->tabBar()->setVisible(bShow);
}

void QDbView::showNavFindPanel(bool bShow)
{
    m_pNavFindPanel->setVisible(bShow);
    // The panel has to be visible before this step, since a hidden widget can't take the keyboard
    // focus. Selecting the old phrase lets the user type over it.
    if (bShow) {
        m_pNavFindPanel->setFocusOnFindInput();
        m_pNavFindPanel->selectAll();
    }
}

void QDbView::showTextFindPanel(bool bShow)
{
    m_pTextFindPanel->setVisible(bShow);
    // Same order as in showNavFindPanel, and for the same reason: show first, then focus and
    // select.
    if (bShow) {
        m_pTextFindPanel->setFocusOnFindInput();
        m_pTextFindPanel->selectAll();
    }
}

void QDbView::showRelationPane(bool bShow)
{
    m_pRelationPane->setVisible(bShow);
}

void QDbView::showRelationPaneToolBar(bool bShow)
{
    if (m_pRelationToolBar)
        m_pRelationToolBar->setVisible(bShow);
}

void QDbView::showTagResultsList(bool bShow)
{
    m_pTagResArea->setVisible(bShow);
}

bool QDbView::isNavigationPaneVisible() const
{
    // Qt reports a widget as visible only when its ancestors are shown too. While the window is
    // hidden this gives false, even after showNavigationPane(true).
    return m_pNavArea->isVisible();
}

bool QDbView::isNavigationPaneTabsVisible() const
{
    return m_pNavTabs->tabBar()->isVisible();
}

bool QDbView::isNavigationPaneToolBarVisible() const
{
    // Each navigation tab index can have its own toolbar. An index without one, such as the -1 of
    // a missing tab widget, gives nullptr and so false.
    QToolBar* pBar = m_mNavToolBars.value(curNavTab(), nullptr);
    return pBar && pBar->isVisible();
}

bool QDbView::isRelationPaneVisible() const
{
    return m_pRelationPane->isVisible();
}

bool QDbView::isRelationPaneToolBarVisible() const
{
    return m_pRelationToolBar && m_pRelationToolBar->isVisible();
}

bool QDbView::isNavFindPanelVisible() const
{
    return m_pNavFindPanel->isVisible();
}

bool QDbView::isTextFindPanelVisible() const
{
    return m_pTextFindPanel->isVisible();
}

bool QDbView::isHtmlEditorVisible() const
{
    _CEditInterface* p = editorOf(1);
    return p && p->editorWidget()->isVisible();
}

bool QDbView::isRichEditorVisible() const
{
    _CEditInterface* p = editorOf(2);
    return p && p->editorWidget()->isVisible();
}

bool QDbView::isPlainEditorVisible() const
{
    return m_pPlainEdit && m_pPlainEdit->isVisible();
}

bool QDbView::isTagResListVisible() const
{
    return m_pTagResArea->isVisible();
}

int QDbView::curNavTab() const
{
    // The value -1 matches no tab, so code that compares the result with 0 for the outline takes
    // its other branch when there is no tab widget.
    return m_pNavTabs ? m_pNavTabs->currentIndex() : -1;
}

bool QDbView::outlinePaneHasFocus() const
{
    return m_pOutlineView && m_pOutlineView->hasFocus();
}

bool QDbView::labelPaneHasFocus() const
{
    return m_pLabelView && m_pLabelView->hasFocus();
}

bool QDbView::threadPaneHasFocus() const
{
    return m_pThreadsView && m_pThreadsView->hasFocus();
}

bool QDbView::calendarViewHasFocus() const
{
    // The focus sits on one of the calendar's month or year widgets, not on the pane.
    return m_pCalendarView &&
           (m_pCalendarView->hasFocus() || m_pCalendarView->isAncestorOf(QApplication::focusWidget()));
}

bool QDbView::overviewListHasFocus() const
{
    return m_pOverviewList && m_pOverviewList->hasFocus();
}

bool QDbView::savedSearchesListHasFocus() const
{
    return m_pSavedSearchesList && m_pSavedSearchesList->hasFocus();
}

bool QDbView::tagResListHasFocus() const
{
    return m_pTagResList && m_pTagResList->hasFocus();
}

bool QDbView::relationPaneHasFocus() const
{
    // The focus may be on the list or on the pane around it, and both count as the relation pane.
    return (m_pRelationList && m_pRelationList->hasFocus()) || m_pRelationPane->hasFocus();
}

bool QDbView::htmlEditHasFocus() const
{
    _CEditInterface* p = editorOf(1);
    return p && p->hasFocus();
}

bool QDbView::richEditHasFocus() const
{
    _CEditInterface* p = editorOf(2);
    return p && p->hasFocus();
}

bool QDbView::plainEditHasFocus() const
{
    return m_pPlainEdit && m_pPlainEdit->hasFocus();
}

QString QDbView::getFocusPane() const
{
    // The search results belong to the main window and not to this view, so they are asked first
    // and through the static pointer, which may be null.
    if (QMainWndBase::s_pMainWnd && QMainWndBase::s_pMainWnd->searchResPaneHasFocus())
        return QStringLiteral("SearchResults");
    if (outlinePaneHasFocus())
        return QStringLiteral("Outline");
    if (labelPaneHasFocus())
        return QStringLiteral("Labels");
    if (calendarViewHasFocus())
        return QStringLiteral("Calendar");
    if (savedSearchesListHasFocus())
        return QStringLiteral("SavedSearches");
    if (overviewListHasFocus())
        return QStringLiteral("Overview");
    if (tagResListHasFocus())
        return QStringLiteral("TagResults");
    if (relationPaneHasFocus())
        return QStringLiteral("Relation");
    // Rows follow the editor numbers 1 to 3, columns are read-only and editable. A focused rich
    // text editor that can be edited has number 2 and column 1, which gives "RichEdit".
    static const char* const s_vNames[][2] = {
        {"HtmlView", "HtmlEdit"}, {"RichView", "RichEdit"}, {"PlainView", "PlainEdit"}};
    for (int nKind = 1; nKind <= 3; ++nKind) {
        _CEditInterface* p = editorOf(nKind);
        if (p && p->hasFocus())
            return QLatin1String(s_vNames[nKind - 1][p->isReadonly() ? 0 : 1]);
    }
    // An empty string means that none of the panes and editors tested above has the focus.
    return QString();
}

int QDbView::countOfSelectedInfoItems() const
{
    return m_pOutlineView ? m_pOutlineView->selectedItems().size() : 0;
}

int QDbView::countOfSelectedSearches() const
{
    return m_pSavedSearchesList ? m_pSavedSearchesList->getSelCount() : 0;
}

int QDbView::countOfSelectedAttachments() const
{
    return m_pRelationList ? m_pRelationList->countOfSelectedItems(QDbRelationList::_Attachment) : 0;
}

int QDbView::countOfSelectedItemLinks() const
{
    return m_pRelationList ? m_pRelationList->countOfSelectedItems(QDbRelationList::_ItemLink) : 0;
}

int QDbView::countOfSelectedSymLinks() const
{
    return m_pRelationList ? m_pRelationList->countOfSelectedItems(QDbRelationList::_SymLink) : 0;
}

int QDbView::countOfSelectedCategories() const
{
    return m_pRelationList ? m_pRelationList->countOfSelectedItems(QDbRelationList::_Label) : 0;
}

int QDbView::countOfSelectedRelationItems() const
{
    // This counts the selection whatever its kind, while the methods before it pass one kind each
    // to countOfSelectedItems.
    return m_pRelationList ? m_pRelationList->selectedItems().size() : 0;
}

int QDbView::countOfSelectedOverviewItems() const
{
    return m_pOverviewList ? m_pOverviewList->selectedItems().size() : 0;
}

int QDbView::countOfSelectedTagResults() const
{
    return m_pTagResList ? m_pTagResList->selectedItems().size() : 0;
}

QString QDbView::curRelatedInfoItem() const
{
    if (!m_pRelationList)
        return QString();
    // The order of this list is the priority: the first kind whose current row has a non-empty
    // name wins. If there is no labeled item but both an item link and a symbolic link, the item
    // link is returned.
    for (int nKind : {int(QDbRelationList::_LabeledItem), int(QDbRelationList::_ItemLink),
                      int(QDbRelationList::_SymLink), int(QDbRelationList::_ThreadedItem)}) {
        const QString s = m_pRelationList->curItemData(nKind).sName;
        if (!s.isEmpty())
            return s;
    }
    return QString();
}

QString QDbView::curTagResult() const
{
    return m_pTagResList ? m_pTagResList->curInfoItem() : QString();
}

int QDbView::getSelectedTagResults(QStringList& vPaths) const
{
    return m_pTagResList ? m_pTagResList->getSelectedInfoItems(vPaths) : 0;
}

int QDbView::getSelectedAttachments(QStringList& vList, bool bFullPath) const
{
    return m_pRelationList ? m_pRelationList->getSelectedAttachments(vList, bFullPath) : 0;
}

namespace {
// Holds the null check for the getters below, which differ only in the kind they pass. Without a
// list the result is 0 and v stays as the caller handed it in.
int selectedRelationRows(QDbRelationList* p, QStringList& v, int nKind)
{
    return p ? p->getSelectedItems(v, nKind) : 0;
}
} // namespace

int QDbView::getSelectedItemLinks(QStringList& v) const
{
    return selectedRelationRows(m_pRelationList, v, QDbRelationList::_ItemLink);
}

int QDbView::getSelectedSymbolicLinks(QStringList& v) const
{
    return selectedRelationRows(m_pRelationList, v, QDbRelationList::_SymLink);
}

int QDbView::getSelectedLabels(QStringList& v) const
{
    return selectedRelationRows(m_pRelationList, v, QDbRelationList::_Label);
}

int QDbView::getSelectedLabeledItems(QStringList& v) const
{
    return selectedRelationRows(m_pRelationList, v, QDbRelationList::_LabeledItem);
}

int QDbView::getSelectedThreads(QStringList& v) const
{
    return selectedRelationRows(m_pRelationList, v, QDbRelationList::_Thread);
}

int QDbView::getSelectedThreadedItems(QStringList& v) const
{
    return selectedRelationRows(m_pRelationList, v, QDbRelationList::_ThreadedItem);
}

int QDbView::getSelectedOverviewItems(QStringList& v) const
{
    return m_pOverviewList ? m_pOverviewList->getSelectedOverviewItems(v) : 0;
}

bool QDbView::hasCurTagResult() const
{
    // Both tests are needed, because a Qt item view can keep a current item after its selection
    // was cleared.
    return m_pTagResList && m_pTagResList->currentItem() && !m_pTagResList->selectedItems().isEmpty();
}

bool QDbView::reloadOverview()
{
    if (m_pOverviewList)
        m_pOverviewList->loadOverview();
    // The result is true even when there is no list to load, so it tells the caller nothing about
    // whether a reload took place.
    return true;
}

void QDbView::htmlEditDragDropEnabled(bool bEnable)
{
    if (m_pHtmlEdit)
        m_pHtmlEdit->setDragDropEnabled(bEnable);
}

QString QDbView::curDocFile() const
{
    // This is the document of the current editor, which needn't have the focus or be the outline's
    // current item.
    _CEditInterface* p = curContentEditor();
    return p ? p->docFile() : QString();
}

int QDbView::getSelectedInfoItems(QStringList& vPaths) const
{
    return m_pOutlineView ? m_pOutlineView->selectedInfoItems(vPaths) : 0;
}

bool QDbView::hasCurInfoItem() const
{
    return m_pOutlineView && m_pOutlineView->currentItem();
}

int QDbView::countOfSelectedCalendarDays() const
{
    return m_pCalendarView ? m_pCalendarView->countOfSelectedDays() : 0;
}

int QDbView::countOfSelectedCalendarMonths() const
{
    return m_pCalendarView ? m_pCalendarView->countOfSelectedMonths() : 0;
}

QString QDbView::curLabelItem() const
{
    return m_pLabelView ? m_pLabelView->curLabelPath() : QString();
}

QString QDbView::curThreadItem() const
{
    return m_pThreadsView ? m_pThreadsView->curThreadName() : QString();
}

QDate QDbView::curCalendarDate() const
{
    return m_pCalendarView ? m_pCalendarView->currentDay() : QDate();
}

bool QDbView::hasCurLabelItem() const
{
    return m_pLabelView && m_pLabelView->currentItem();
}

bool QDbView::setCurLabelItem(const QString& sLabelPath, bool bShowTab)
{
    // The tab is switched before the path is checked, so a call with an empty path still brings up
    // the label tab and then returns false.
    if (bShowTab && m_pNavTabs)
        selectNavigationTab(1);
    if (sLabelPath.isEmpty() || !m_pLabelView)
        return false;
    // A label without a row (removed meanwhile) shows nothing: not a success.
    QTreeWidgetItem* pRow = m_pLabelView->itemOf(sLabelPath);
    return pRow && m_pLabelView->setCurItem(pRow, true);
}

bool QDbView::setCurThreadItem(const QString& sThread, bool bShowTab)
{
    // As in setCurLabelItem, the tab change happens even if the thread can't be selected
    // afterwards. Tab 2 holds the threads.
    if (bShowTab && m_pNavTabs)
        selectNavigationTab(2);
    if (sThread.isEmpty() || !m_pThreadsView)
        return false;
    return m_pThreadsView->setCurThreadName(sThread, true);
}

bool QDbView::reloadLabelTree()
{
    // The cast gives the null argument the type of a tree item pointer, which settles the overload
    // by type.
    if (m_pLabelView)
        m_pLabelView->ensureChildLabels(static_cast<QTreeWidgetItem*>(nullptr));
    return true;
}

bool QDbView::reloadCalendar()
{
    if (m_pCalendarView)
        m_pCalendarView->refreshAll();
    return true;
}

bool QDbView::canGoBack() const
{
    // The position may equal the size of the history, one past its last entry, and going back is
    // still possible there. With 3 entries, positions 1 to 3 allow it and position 0 doesn't.
    return m_nGoBackForwardPos > 0 && m_nGoBackForwardPos <= int(m_vGoBackForward.size());
}

bool QDbView::canGoForward() const
{
    // A next entry has to exist: with 3 entries, positions 0 and 1 allow going forward, while 2 is
    // the last entry and 2 + 1 < 3 fails. An empty history fails at position 0 already, as 1 < 0
    // is false.
    return m_nGoBackForwardPos >= 0 && m_nGoBackForwardPos + 1 < int(m_vGoBackForward.size());
}

int QDbView::getWatchListLength() const
{
    // QFileSystemWatcher lists files and directories separately, and only the files are counted
    // here.
    return m_pDb ? m_pDb->m_xExternOpens.watcher().files().size() : 0;
}

void QDbView::refreshInfoItems(const QStringList& vPaths)
{
    if (m_pOutlineView)
        m_pOutlineView->refreshInfoItems(vPaths);
}

bool QDbView::reloadChildInfoItems(const QString& sPath)
{
    if (m_pOutlineView)
        m_pOutlineView->ensureChildItems(sPath, true);
    return true;
}

void QDbView::expandBranch(const QString& sPath, bool bExpand, bool bRecursive)
{
    if (m_pOutlineView)
        m_pOutlineView->expandBranch(sPath, bExpand, bRecursive);
}

void QDbView::tabStopWidthChanged()
{
    // The two editors have separate width settings, and either editor may not have been created
    // yet.
    if (m_pRichEdit)
        m_pRichEdit->setTabWidth(g_xOpt.m_nRichEditTabStopWidth);
    if (m_pPlainEdit)
        m_pPlainEdit->setTabWidth(g_xOpt.m_nPlainEditTabStopWidth);
}

void QDbView::onUI_DbView()
{
    // Without a current item in the outline there is nothing to edit or relate, so the editors and
    // the relation list are disabled together. The loop covers all three editors, not just the
    // current one, so a later switch of editor finds the right state.
    const bool bEnable = hasCurInfoItem();
    for (int nKind = 1; nKind <= 3; ++nKind) {
        if (_CEditInterface* p = editorOf(nKind))
            p->editorWidget()->setEnabled(bEnable);
    }
    if (m_pRelationList)
        m_pRelationList->setEnabled(bEnable);
}

// ---- focus rules shared by the commands ----

QStringList QDbView::selectedOutlineItems() const
{
    QStringList v;
    if (m_pOutlineView)
        (void)m_pOutlineView->selectedInfoItems(v);
    return v;
}

QString QDbView::relationListItem() const
{
    return m_pRelationList ? m_pRelationList->m_sQsfPath : QString();
}

// Returns the items a command should act on and names their source in sFocusName. The first source
// that has the focus decides, even if it yields no items: the result is then an empty list and not
// the selection of some other pane. "N/A" remains when no source applied.
QStringList QDbView::itemsOfFocus(_TFocusOrder nOrder, QString& sFocusName) const
{
    sFocusName = QStringLiteral("N/A");
    QStringList v;
    QMainWndBase* pWnd = QMainWndBase::s_pMainWnd;
    if (pWnd && pWnd->searchResPaneHasFocus()) {
        sFocusName = QStringLiteral("Search results list view");
        QList<QPair<QString, QString>> vRes;
        // Search results can come from several databases, so only those of this view's database
        // file are asked for.
        if (pWnd->countOfSelectedSearchResults() > 0)
            (void)pWnd->getSelectedSearchResultsOfDb(vRes, dbFile());
        // One item can occur in several results, and a command should act on it once. Results with
        // the first parts A, A and B give A, B in their original order.
        for (const auto& x : vRes)
            if (!v.contains(x.first))
                v << x.first;
        return v;
    }
    _CEditInterface* pEdit = curContentEditor();
    const auto fnRelation = [&]() -> bool {
        // True means that the pane has the focus, not that it gave an item. For FocusLabel with an
        // empty path the caller therefore gets an empty list and the name "N/A", and the outline
        // isn't consulted.
        if (!(isRelationPaneVisible() && relationPaneHasFocus()))
            return false;
        const QString s = relationListItem();
        if (!s.isEmpty())
            v << s;
        // The label command names the pane only when it gave an item.
        if (nOrder != FocusLabel || !s.isEmpty())
            sFocusName = QStringLiteral("Relation list view");
        return true;
    };
    const auto fnEditor = [&]() -> bool {
        if (!pEdit || !pEdit->hasFocus())
            return false;
        // The item comes from the view's current document path. The source is named even when that
        // path is empty.
        const QString s = curDocPath();
        if (!s.isEmpty())
            v << s;
        sFocusName =
            nOrder == FocusLabel ? QStringLiteral("Content view") : QStringLiteral("Text content view");
        return true;
    };
    // Short-circuit evaluation keeps the second lambda from running once the first has claimed the
    // focus, so v and sFocusName are filled by one source. The label command asks the editor
    // first, the other orders ask the relation pane first.
    const bool bDone = nOrder == FocusLabel ? (fnEditor() || fnRelation()) : (fnRelation() || fnEditor());
    if (bDone)
        return v;
    // The fallback tests which tab is open, not whether the outline has the focus. With another
    // tab in front, the list stays empty.
    if (curNavTab() == 0) {
        v = selectedOutlineItems();
        switch (nOrder) {
        case FocusLink:
            sFocusName = QStringLiteral("Outline Tree View");
            break;
        case FocusLabel:
            sFocusName = QStringLiteral("Outline tree view");
            break;
        case FocusCalendar:
            sFocusName = QStringLiteral("Outine tree view");
            break;
        }
    }
    return v;
}

QStringList QDbView::itemsForCalendarCommand() const
{
    QStringList v;
    // Focused tag results win over the outline. Otherwise the outline's selection is used whenever
    // its tab is open, wherever the focus is, and on other tabs the list is empty.
    if (isTagResListVisible() && tagResListHasFocus() && m_pTagResList)
        (void)m_pTagResList->getSelectedInfoItems(v);
    else if (curNavTab() == 0)
        v = selectedOutlineItems();
    return v;
}
