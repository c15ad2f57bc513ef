// The navigation tabs, the pane tool bars and the two splitter layouts of a view: the
// one-list layout (outline, saved searches, overview) and the two-list layout (labels,
// threads, calendar) with the tag-result list beside the navigation pane.
#include "dbview/QDbView.h"

#include "panes/QDbCalendarView.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbOverviewList.h"
#include "panes/QDbTagResList.h"
#include "panes/QDbThreadsView.h"
#include "search/QDbSavedSearchesList.h"
#include "settings/AppSettings.h"
#include "settings/MruDbEntry.h"
#include "widgets/QTabWidgetEx.h"

#include <QLayout>
#include <QToolBar>

namespace {
// Decides which of the two remembered size lists belongs to a tab. onSwitchNavTabs and
// onSplitterMoved both ask here, so a size is stored and restored under the same layout.
bool isTwoListTab(int nTab)
{
    return nTab == 1 || nTab == 2 || nTab == 3;
}
} // namespace

// Turns the widths stored for a database into splitter sizes. A stored width of zero or less falls
// back to a share of nWidth: with 1200 and nothing stored the results are {300, 0, 900} and {200,
// 200, 800}.
void QDbView::initialSizes(const _CMruDbEntry& xEntry, int nWidth, QList<int>& vOneList,
                           QList<int>& vTwoLists)
{
    vOneList.clear();
    vTwoLists.clear();
    // A stored width that does not fit leaves the list empty. An outline of 1300 in a window of
    // 1200 gives no sizes here, while the other list is still worked out by its own test.
    if (xEntry.m_nOutlineViewWidth < nWidth) {
        const int a = xEntry.m_nOutlineViewWidth > 0 ? xEntry.m_nOutlineViewWidth : nWidth / 4;
        // The 0 in the middle keeps the place of the info item list, which this layout does not
        // show, so both lists have three entries for the same splitter.
        vOneList = {a, 0, nWidth - a};
    }
    if (xEntry.m_nLabelTreeViewWidth + xEntry.m_nInfoItemListWidth < nWidth) {
        const int a = xEntry.m_nLabelTreeViewWidth > 0 ? xEntry.m_nLabelTreeViewWidth : nWidth / 6;
        const int b = xEntry.m_nInfoItemListWidth > 0 ? xEntry.m_nInfoItemListWidth : nWidth / 6;
        vTwoLists = {a, b, nWidth - a - b};
    }
}

// Accepts the tabs 0 to 5. The focus moves only if the tab really changes, but the navigation area
// is shown for each number in range, even when that tab is current already.
void QDbView::selectNavigationTab(int nTab) const
{
    if (nTab < 0 || nTab > 5)
        return;
    if (m_pNavTabs && nTab < m_pNavTabs->count() && m_pNavTabs->currentIndex() != nTab) {
        m_pNavTabs->setCurrentIndex(nTab);
        if (QWidget* pPane = paneOfTab(nTab))
            pPane->setFocus(Qt::OtherFocusReason);
    }
    m_pNavArea->show();
}

// Places a bar above the pane of its tab and records it. Without a navigation area neither
// happens. The focus proxy passes a click on the bar on to the pane, so the pane keeps the focus
// that other commands look at.
void QDbView::setNavToolBar(int nTab, QToolBar* pBar)
{
    if (!m_pNavArea)
        return;
    if (auto* pLayout = qobject_cast<QBoxLayout*>(m_pNavArea->layout())) {
        pBar->setFocusPolicy(Qt::ClickFocus);
        pBar->setFocusProxy(paneOfTab(nTab));
        pLayout->insertWidget(0, pBar);
    }
    m_mNavToolBars[nTab] = pBar;
    // Sorts out visibility at once: a bar added for tab 3 while tab 0 is current gets hidden, and
    // the bar of tab 0 is shown.
    showNavigationPaneToolBar(curNavTab(), true);
}

void QDbView::setToolbarForRelationPane(QToolBar* pBar)
{
    QSplitter* pContent = contentSplitter();
    // The relation pane is taken to be the last widget of the content splitter, so a widget
    // appended after it would receive the bar instead.
    QWidget* pPane = (pContent && pContent->count() > 0) ? pContent->widget(pContent->count() - 1) : nullptr;
    auto* pLayout = pPane ? qobject_cast<QBoxLayout*>(pPane->layout()) : nullptr;
    if (!pLayout)
        return;
    pBar->setFocusPolicy(Qt::ClickFocus);
    pBar->setFocusProxy(pPane);
    pLayout->insertWidget(0, pBar);
    m_pRelationToolBar = pBar;
}

// A negative nTab means the current tab. A number above 5 returns before anything is hidden;
// otherwise all bars are hidden first, so at most one is left showing.
void QDbView::showNavigationPaneToolBar(int nTab, bool bShow) const
{
    if (nTab < 0)
        nTab = curNavTab();
    if (nTab > 5)
        return;
    for (QToolBar* pBar : m_mNavToolBars)
        pBar->hide();
    if (bShow && m_mNavToolBars.contains(nTab))
        m_mNavToolBars.value(nTab)->show();
}

// Works in a fixed order: the tool bar, then the pane's focus and content, then the splitter
// layout. The layout step depends on the tab that was left, which m_nPrevNavTab still holds until
// the last line.
void QDbView::onSwitchNavTabs(int nTab)
{
    showNavigationPaneToolBar(nTab, g_xOpt.m_bViewNavigationPaneToolBarVisible);
    switch (nTab) {
    case 0:
        if (m_pOutlineView)
            m_pOutlineView->setFocus(Qt::OtherFocusReason);
        break;
    case 1:
        if (m_pLabelView) {
            // The selection is made before curLabelPath is read below, as the list is loaded for
            // whatever label is current then.
            m_pLabelView->selectInitially(m_pLabelView->itemOf(QString()));
            m_pLabelView->setFocus(Qt::OtherFocusReason);
            if (m_pTagResList)
                m_pTagResList->loadLabelledItems(m_pLabelView->curLabelPath());
        }
        break;
    case 2:
        if (m_pThreadsView) {
            m_pThreadsView->setFocus(Qt::OtherFocusReason);
            // The list below is shared with the label and calendar tabs: it shows the current
            // thread's items here, nothing when there is no thread, not what they listed.
            if (m_pTagResList)
                m_pTagResList->loadThreadedItems(m_pThreadsView->curThreadName());
        }
        break;
    case 3:
        if (m_pCalendarView) {
            m_pCalendarView->setFocus(Qt::OtherFocusReason);
            if (m_pTagResList)
                m_pTagResList->loadDatedItems(m_pCalendarView->selectedPeriods());
        }
        break;
    case 4:
        if (m_pSavedSearchesList)
            m_pSavedSearchesList->setFocus(Qt::OtherFocusReason);
        break;
    case 5:
        if (m_pOverviewList) {
            m_pOverviewList->loadOverview();
            m_pOverviewList->setFocus(Qt::OtherFocusReason);
        }
        break;
    default:
        break;
    }

    if (isTwoListTab(nTab)) {
        // Shown before the sizes are applied: a hidden widget would get no width.
        m_pTagResArea->show();
        // A switch between two-list tabs, such as 1 to 2, keeps the splitter as it stands. Only on
        // arrival from the other layout are its sizes saved and this layout's sizes applied.
        if (!isTwoListTab(m_nPrevNavTab)) {
            if (isVisible()) {
                const QList<int> v = sizes();
                // A first size of 0 means that the navigation pane is collapsed. Saving it would
                // bring the pane back without width, so the earlier sizes are kept.
                if (!v.isEmpty() && v.first() > 0)
                    m_vSizesOneList = v;
            }
            setSizes(m_vSizesTwoLists);
        }
    } else {
        if (isTwoListTab(m_nPrevNavTab)) {
            if (isVisible()) {
                const QList<int> v = sizes();
                if (!v.isEmpty() && v.first() > 0)
                    m_vSizesTwoLists = v;
            }
            // Hidden first: a visible list would keep its minimum width.
            m_pTagResArea->hide();
            setSizes(m_vSizesOneList);
        }
        // Needed for a switch between one-list tabs, where the branch above does not run and the
        // area could still be showing.
        m_pTagResArea->hide();
    }
    // Set last, because both branches above compare against the tab that was left.
    m_nPrevNavTab = nTab;
}

void QDbView::onSwitchQueryTabs(int)
{
    showNavigationPaneToolBar(curNavTab(), g_xOpt.m_bViewNavigationPaneToolBarVisible);
}

// Stores a drag by the user under the layout in view. onSwitchNavTabs writes only to the first
// list of each pair, so a tab change leaves the list of moved sizes as the last drag set it.
void QDbView::onSplitterMoved(int, int)
{
    if (isTwoListTab(curNavTab())) {
        m_vSizesTwoLists = sizes();
        m_vMovedSizesTwoLists = m_vSizesTwoLists;
    } else {
        m_vSizesOneList = sizes();
        m_vMovedSizesOneList = m_vSizesOneList;
    }
}
