// The frame of the database view: its widget tree, the wiring of its panes and editors,
// the timers started at construction and the small frame operations.
#include "dbview/QDbView.h"

#include "core/LocalFile.h"
#include "dbview/DbViewEvents_p.h"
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
#include "settings/MruDbEntry.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QTabWidgetEx.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebPage>

#include <type_traits>

namespace {
// Stacks the given widgets from top to bottom in a new plain widget, with no margins or gaps. Null
// entries are skipped, so callers may list widgets that were not made. addWidget reparents each
// child to the area, so a pane made as a child of the view then belongs to its area and is deleted
// with it. An empty list gives a bare area whose layout can be filled later.
QWidget* makeArea(QWidget* pParent, const QString& sName, const QList<QWidget*>& vChildren)
{
    auto* pArea = new QWidget(pParent);
    pArea->setObjectName(sName);
    auto* pLayout = new QVBoxLayout(pArea);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    for (QWidget* p : vChildren) {
        if (p)
            pLayout->addWidget(p);
    }
    return pArea;
}

// Puts tabs made before their pages right after pAfter in the focus chain: the tab widget,
// its tab bar and the bar's focusable widgets (its scroll buttons), in their own order, where
// the Tab key found them when the tabs were made after the pages. Called once the widgets
// that follow exist: a widget already right after pAfter (the chain wraps round) is left.
void keepTabsAfter(QTabWidget* pTabs, QWidget* pAfter)
{
    // Without tabs, a tab bar or a widget to follow there is no order to set, and the chain stays
    // as it is.
    QTabBar* pBar = pTabs ? pTabs->tabBar() : nullptr;
    if (!pBar || !pAfter)
        return;
    // The list is gathered before anything moves, because each setTabOrder call below rewrites the
    // chain this walk follows. The walk ends at the first widget outside the bar, or back at the
    // bar itself, since the focus chain is a ring.
    QList<QWidget*> vOwn{pTabs, pBar};
    for (QWidget* p = pBar->nextInFocusChain(); p && p != pBar && pBar->isAncestorOf(p);
         p = p->nextInFocusChain())
        if (p->focusPolicy() != Qt::NoFocus)
            vOwn << p;
    // The tab widget hands its focus on to the bar; without that, for the move, it goes
    // alone and not with its pages, which follow it in the chain.
    QWidget* pProxy = pTabs->focusProxy();
    // The old proxy is remembered above and put back after the loop; without it, focus given to
    // the tab widget would no longer reach the bar.
    pTabs->setFocusProxy(nullptr);
    QWidget* pPrev = pAfter;
    // Each widget goes behind the one placed before it, which keeps their own order. With pAfter
    // A, tab widget T, bar B and one focusable button S, the calls are (A, T), (T, B), (B, S) and
    // the chain reads A, T, B, S.
    for (QWidget* p : qAsConst(vOwn)) {
        QWidget::setTabOrder(pPrev, p);
        pPrev = p;
    }
    pTabs->setFocusProxy(pProxy);
}

// Makes the vector that detectReminder() emits known to Qt's meta-type system under its written
// name, which a queued connection needs in order to copy the argument. The work sits in the
// initialiser of a static, so it runs once per process however many views are built.
void registerViewTypes()
{
    static const bool s_bDone = [] {
        qRegisterMetaType<std::vector<_CAlarmEntry>>("std::vector<_CAlarmEntry>");
        return true;
    }();
    (void)s_bDone;
}
} // namespace

// Gives the caption key, icon key and fallback caption of a navigation tab. The numbers must match
// paneOfTab(), because the constructor asks both with the same number and adds the tabs in that
// order. A number outside 0 to 5 gives an empty record.
QDbView::_CNavTabInfo QDbView::navTabInfo(int nTab, bool bWithIcons)
{
    switch (nTab) {
    case 0:
        return {QStringLiteral("Tab.NavTab.Outline"), QStringLiteral("Info.NavTab.Outline"),
                QStringLiteral("Outline")};
    case 1:
        return {QStringLiteral("Tab.NavTab.Label"), QStringLiteral("Info.NavTab.Label"),
                QStringLiteral("Label")};
    case 2:
        return {QStringLiteral("Tab.NavTab.Thread"), QStringLiteral("Info.NavTab.Thread"),
                QStringLiteral("Thread")};
    case 3:
        return {QStringLiteral("Tab.NavTab.Calendar"), QStringLiteral("Info.NavTab.Calendar"),
                QStringLiteral("Calendar")};
    case 4:
        // Tab 4 is the one case where bWithIcons counts: it selects between two icon keys, while
        // the caption stays the same.
        return {QStringLiteral("Tab.NavTab.Searches"),
                bWithIcons ? QStringLiteral("Info.NavTab.Searches")
                           : QStringLiteral("Info.NavTab.SearchPane"),
                QStringLiteral("Search")};
    case 5:
        return {QStringLiteral("Tab.NavTab.Overview"), QStringLiteral("Info.NavTab.Overview"),
                QStringLiteral("Overview")};
    default:
        return {};
    }
}

// Uses the parent's present width as the width the initial sizes are worked out from, or 0 when
// there is no parent.
QDbView::QDbView(QWidget* pParent, _CDbItem* pDb, int nNavTab)
    : QDbView(pParent, pDb, nNavTab, pParent ? pParent->width() : 0)
{
}

// Builds the whole view in an order that matters: the navigation tabs, their panes, the tag
// results, the editors, the relation list, then the outer splitter, the sizes and the first tab.
// The database may be null; the panes are then made with a null pointer and the database hooks
// near the end are skipped. The events object is made before the body runs, as the connecting
// methods called from here need it as receiver.
QDbView::QDbView(QWidget* pParent, _CDbItem* pDb, int nNavTab, int nSizingWidth)
    : QSplitter(Qt::Horizontal, pParent), m_pDb(pDb), m_sDbFile(pDb ? pDb->dbFilePath() : QString()),
      m_pEvents(std::make_unique<_CDbViewEvents>(this))
{
    registerViewTypes();
    // Must be set before the panes are made, since isReadonly() reads it and the outline, the
    // label tree and the saved searches take their editable state from that answer as they are
    // built.
    m_bLockedReadonly = m_pDb && m_pDb->reportsReadonly();

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFrameShadow(QFrame::Raised);
    setChildrenCollapsible(false);
    // baseName() stops at the first dot, so a file named notes.old.qsf gives the title "notes".
    setWindowTitle(QFileInfo(m_sDbFile).baseName());

    // The area and its tabs are made before the panes, and the panes where the tabs keep
    // their pages: a pane made elsewhere and moved into the tabs afterwards would be styled
    // once more with all its widgets. (The area takes no focus.)
    m_pNavArea = makeArea(this, QStringLiteral("NavArea"), {});
    m_pNavTabs = new QTabWidgetEx(m_pNavArea);
    m_pNavTabs->_init(false, QStringLiteral("DbView"));
    m_pNavTabs->setTabPosition(QTabWidget::West);
    m_pNavTabs->setTabShape(QTabWidget::Rounded);
    m_pNavTabs->setSwitchableWhileDragging(true);
    // If the tab widget offers no page holder the panes start as children of the view, and
    // addTab() moves them into the tabs later.
    QWidget* pPaneHolder = m_pNavTabs->pageHolder();
    if (!pPaneHolder)
        pPaneHolder = this;

    // Navigation panes, in tab order.
    m_pOutlineView = new QDbOutlineView(pPaneHolder, m_pDb, false);
    m_pOutlineView->setObjectName(QStringLiteral("NavOutlineTree"));
    m_pOutlineView->installEventFilter(this);
    m_pOutlineView->m_bEditable = !isReadonly();
    m_pOutlineView->setDragDropEnabled(true);
    m_pOutlineView->setSelectionMode(g_xOpt.m_bNavOutlineMultiSelecting ? QAbstractItemView::ExtendedSelection
                                                                        : QAbstractItemView::SingleSelection);
    m_pOutlineView->m_bIndicateItemLinks = g_xOpt.m_bNavOutlineIndicateItemLinks;
    m_pOutlineView->m_bIndicateAttachments = g_xOpt.m_bNavOutlineIndicateAttachments;
    m_pOutlineView->m_bIndicateNewItems = g_xOpt.m_bNavOutlineIndicateNewItems;
    // Opening an item and status texts go straight to the view. The outline's renames, moves,
    // trashing and the like are wired later, in connectPaneEvents().
    connect(m_pOutlineView, &QDbOutlineView::itemTrigger, this, &QDbView::onOpenInfoItem);
    connect(m_pOutlineView, &QDbOutlineView::statusMsgChanged, this, &QDbView::onStatusMsgChanged);

    m_pLabelView = new QDbLabelView(pPaneHolder, m_pDb);
    m_pLabelView->setObjectName(QStringLiteral("NavLabelTree"));
    m_pLabelView->installEventFilter(this);
    m_pLabelView->m_bEditable = !isReadonly();
    m_pLabelView->setDragDropEnabled(true);
    connect(m_pLabelView, &QDbLabelView::statusMsgChanged, this, &QDbView::onStatusMsgChanged);

    m_pThreadsView = new QDbThreadsView(pPaneHolder, m_pDb);
    m_pThreadsView->setObjectName(QStringLiteral("NavThreadTree"));
    m_pThreadsView->installEventFilter(this);
    // Fixed to false, unlike the outline and the label tree, whose flag follows isReadonly().
    m_pThreadsView->m_bEditable = false;
    m_pThreadsView->setDragDropEnabled(true);
    connect(m_pThreadsView, &QDbThreadsView::statusMsgChanged, this, &QDbView::onStatusMsgChanged);
    // The view's signal carries no thread name, so the lambda drops the one it is given.
    connect(m_pThreadsView, &QDbThreadsView::itemContextMenuRequest, this,
            [this](const QString&) { emit threadItemContextMenu(); });

    m_pCalendarView = new QDbCalendarView(pPaneHolder, m_pDb);
    m_pCalendarView->setObjectName(QStringLiteral("NavCalendar"));
    m_pCalendarView->installEventFilter(this);
    connect(m_pCalendarView, &QDbCalendarView::statusMsgChanged, this, &QDbView::onStatusMsgChanged);

    m_pSavedSearchesList = new QDbSavedSearchesList(pPaneHolder, m_pDb, !isReadonly());
    m_pSavedSearchesList->setObjectName(QStringLiteral("NavSavedSearches"));
    m_pSavedSearchesList->installEventFilter(this);
    m_pSavedSearchesList->setDragDropEnabled(true);
    connect(m_pSavedSearchesList, &QDbSavedSearchesList::statusMsgChanged, this,
            &QDbView::onStatusMsgChanged);
    // The pane's signals are passed on as signals of the view, so a listener outside needs to know
    // the view and not its panes.
    connect(m_pSavedSearchesList, &QDbSavedSearchesList::runSavedSearch, this,
            [this](const _CQueryItem& xQuery) { emit advancedSearch(xQuery); });
    connect(
        m_pSavedSearchesList, &QDbSavedSearchesList::itemSelected, this,
        [this](const _CQueryItem& xCur, const _CQueryItem& xPre) { emit savedSearchSelected(xCur, xPre); });

    m_pOverviewList = new QDbOverviewList(pPaneHolder, m_pDb);
    m_pOverviewList->setObjectName(QStringLiteral("NavOverview"));
    m_pOverviewList->installEventFilter(this);
    connect(m_pOverviewList, &QDbOverviewList::statusMsgChanged, this, &QDbView::onStatusMsgChanged);

    // Tab numbers are tab indexes, so the tabs are added in order while their panes exist.
    for (int nTab = 0; nTab <= 5; ++nTab) {
        // Stops at the first missing pane instead of skipping it. If pane 2 were skipped, pane 3
        // would get tab index 2, and paneOfTab(2) would no longer name the pane shown there.
        QWidget* pPane = paneOfTab(nTab);
        if (!pPane)
            break;
        const _CNavTabInfo x = navTabInfo(nTab, g_xOpt.m_bAppUIShowTabIcons);
        const QString sCaption = g_xOpt.msgOf(x.sCaptionKey, x.sDefault);
        if (g_xOpt.m_bAppUIShowTabIcons) {
            const int n = g_xOpt.m_nAppUIIconSizeCommon;
            m_pNavTabs->addTab(pPane, g_xOpt.iconByKey(x.sIconKey, QSize(n, n)), sCaption);
        } else {
            m_pNavTabs->addTab(pPane, sCaption);
        }
    }
    // Connected after the tabs are added: a QTabWidget makes its first page current and emits
    // currentChanged for it, which would otherwise run onSwitchNavTabs() in a half-built view.
    connect(m_pNavTabs, &QTabWidget::currentChanged, this, &QDbView::onSwitchNavTabs);

    m_pNavFindPanel = new QPanelFindReplace(m_pNavArea);
    m_pNavFindPanel->setObjectName(QStringLiteral("PanelNavFind"));
    m_pNavFindPanel->showOptions(true);
    m_pNavFindPanel->enableReplace(false);
    m_pNavFindPanel->hide();
    // The area was made with an empty list because its contents did not exist yet. The tabs go in
    // first and the find panel second, so the panel opens below them.
    m_pNavArea->layout()->addWidget(m_pNavTabs);
    m_pNavArea->layout()->addWidget(m_pNavFindPanel);

    m_pTagResList = new QDbTagResList(this, m_pDb, true);
    m_pTagResList->setObjectName(QStringLiteral("TagResList"));
    m_pTagResList->installEventFilter(this);
    m_pTagResList->setDragDropEnabled(true);
    connect(m_pTagResList, &QDbTagResList::statusMsgChanged, this, &QDbView::onStatusMsgChanged);
    // Moves the list out of the view into its own area. The area starts hidden, but it still takes
    // a place in the outer splitter, so the splitter's indexes do not depend on whether it is
    // shown.
    m_pTagResArea = makeArea(this, QStringLiteral("BlankArea"), {m_pTagResList});
    m_pTagResArea->hide();

    // The rich-text and plain-text editors: writable, no frame, the view's context menu,
    // the same signals to the same slots.
    const auto fnSetUpTextEditor = [this](auto* p, const QString& sName) {
        using TEdit = std::remove_pointer_t<decltype(p)>;
        // TEdit is worked out from the pointer passed in, so one body serves both editor classes,
        // and a signal that either class lacks is a compile error rather than a failed connection
        // at run time.
        p->setObjectName(sName);
        p->setReadonly(false);
        p->setFrameShape(QFrame::NoFrame);
        p->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(p, &TEdit::focusIn, this, &QDbView::onEditorFocusIn);
        connect(p, &TEdit::focusOut, this, &QDbView::onEditorFocusOut);
        connect(p, &TEdit::selectionChanged, this, &QDbView::onEditorSelectionChanged);
        connect(p, &TEdit::readOnlyChanged, this, &QDbView::onEditModeChanged);
        connect(p, &TEdit::textChanged, this, &QDbView::onEditorContentsChanged);
        connect(p, &TEdit::linkHover, this, &QDbView::onLinkHover);
        connect(p, &TEdit::linkLeave, this, &QDbView::onLinkLeave);
    };
    m_pHtmlEdit = new QHtmlEditQwk(this, m_pDb, 1);
    m_pHtmlEdit->setObjectName(QStringLiteral("HtmlEdit"));
    m_pHtmlEdit->installEventFilter(this);
    m_pHtmlEdit->setDragDropEnabled(g_xOpt.m_bHtmlEditDragDrop);
    m_pHtmlEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    // Blanks around the configured charset name are cut off before it becomes the page's default
    // encoding.
    m_pHtmlEdit->settings()->setDefaultTextEncoding(g_xOpt.m_sAppTweakCharset.trimmed());
    m_pHtmlEdit->refreshInterface();
    // The stored factor is used when it lies strictly between 0.01 and 100. A stored 0, for
    // instance, would shrink the page to nothing, so it is passed over and the editor keeps the
    // zoom it has.
    if (g_xOpt.m_dHtmlEditZoomFactor > 0.01 && g_xOpt.m_dHtmlEditZoomFactor < 100)
        m_pHtmlEdit->setZoomFactor(g_xOpt.m_dHtmlEditZoomFactor);
    // Wired by hand instead of through fnSetUpTextEditor, because this editor reports edits as
    // contentsChanged, not textChanged, and also has signals for its modified state and for the
    // end of a load.
    connect(m_pHtmlEdit, &QHtmlEditQwk::focusIn, this, &QDbView::onEditorFocusIn);
    connect(m_pHtmlEdit, &QHtmlEditQwk::focusOut, this, &QDbView::onEditorFocusOut);
    connect(m_pHtmlEdit, &QHtmlEditQwk::contentsChanged, this, &QDbView::onEditorContentsChanged);
    connect(m_pHtmlEdit, &QHtmlEditQwk::selectionChanged, this, &QDbView::onEditorSelectionChanged);
    connect(m_pHtmlEdit, &QHtmlEditQwk::readOnlyChanged, this, &QDbView::onEditModeChanged);
    connect(m_pHtmlEdit, &QHtmlEditQwk::modifiedChanged, this, &QDbView::onHtmlEditModifiedChanged);
    connect(m_pHtmlEdit, &QHtmlEditQwk::loadFinished, this, &QDbView::onHtmlEditLoadFinished);
    m_pRichEdit = new QRichTextEditEx(this, m_pDb, 2);
    fnSetUpTextEditor(m_pRichEdit, QStringLiteral("RichEdit"));
    // Long lines wrap, inside a word if need be, whereas the plain-text editor below does not wrap
    // and scrolls sideways.
    m_pRichEdit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_pPlainEdit = new QPlainTextEditEx(this, m_pDb, 3);
    fnSetUpTextEditor(m_pPlainEdit, QStringLiteral("PlainEdit"));
    m_pPlainEdit->setLineWrapMode(QPlainTextEdit::NoWrap);

    m_pTextFindPanel = new QPanelFindReplace(this);
    m_pTextFindPanel->setObjectName(QStringLiteral("PanelTextFindReplace"));
    m_pTextFindPanel->showOptions(true);
    m_pTextFindPanel->enableReplace(true);
    m_pTextFindPanel->hide();
    // All three editors share one column, and the find panel is last in the list so that it sits
    // beneath them.
    m_pEditorArea = makeArea(this, QStringLiteral("BlankArea"),
                             {m_pHtmlEdit, m_pRichEdit, m_pPlainEdit, m_pTextFindPanel});

    m_pRelationList = new QDbRelationList(this, m_pDb);
    m_pRelationList->setObjectName(QStringLiteral("RelationList"));
    m_pRelationList->setDragDropEnabled(true);
    connect(m_pRelationList, &QDbRelationList::statusMsgChanged, this, &QDbView::onStatusMsgChanged);
    connect(m_pRelationList, &QDbRelationList::attachmentDoubleClicked, this, &QDbView::onOpenAttachment);
    m_pRelationPane = makeArea(this, QStringLiteral("RelationPane"), {m_pRelationList});

    // An inner splitter holds the editors and the relation pane, so the width between those two
    // can change without touching the navigation and tag-result columns.
    auto* pContent = new QSplitter(Qt::Horizontal, this);
    pContent->setObjectName(QStringLiteral("ContentArea"));
    pContent->setChildrenCollapsible(false);
    pContent->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pContent->setFrameShadow(QFrame::Raised);
    pContent->addWidget(m_pEditorArea);
    pContent->addWidget(m_pRelationPane);

    setObjectName(QStringLiteral("DbView"));
    // The order of these three calls fixes the indexes: 0 is the navigation area, 1 the tag
    // results, 2 the content. contentSplitter() and the layout timer rely on index 2. A QSplitter
    // also takes in widgets made as its children, and adding one again moves it to the end, so
    // these calls settle the final order.
    addWidget(m_pNavArea);
    addWidget(m_pTagResArea);
    addWidget(pContent);
    connect(this, &QSplitter::splitterMoved, this, &QDbView::onSplitterMoved);
    connectCommandSignals();

    // Initial sizes and the first navigation tab.
    _CMruDbEntry xEntry;
    (void)g_xOpt.getRecentDbInfo(m_sDbFile, xEntry);
    // The result of the lookup is dropped on purpose: the sizes are worked out from xEntry whether
    // or not the database was found among the recent ones.
    initialSizes(xEntry, nSizingWidth, m_vSizesOneList, m_vSizesTwoLists);
    // The sizes kept for a moved splitter start out equal to the initial ones, so they hold usable
    // values before any handle has been dragged.
    m_vMovedSizesOneList = m_vSizesOneList;
    m_vMovedSizesTwoLists = m_vSizesTwoLists;
    // A number outside the six tabs falls back to the outline: both -1 and 7 become 0.
    const int nTab = (nNavTab >= 0 && nNavTab <= 5) ? nNavTab : 0;
    // Tabs 0, 4 and 5 start with the sizes of the one-list layout. For tabs 1, 2 and 3 no sizes
    // are set at this point.
    if (nTab == 0 || nTab == 4 || nTab == 5)
        setSizes(m_vSizesOneList);
    selectNavigationTab(nTab);

    // Layout timer: the relation pane's width and the visibility of the navigation parts.
    const int nRelaWidth = xEntry.m_nRelationPaneWidth;
    // The width is captured by value because xEntry is a local of the constructor and is gone when
    // the timer fires. With pContent as context, the timer goes when the splitter does, so the
    // lambda cannot run with a dead pContent.
    afterDelayIfOpen(pContent, 2000, [this, pContent, nRelaWidth] {
        const QList<int> v = sizes();
        // With sizes {200, 300, 900} the content is 900 wide. A stored width of 250 gives 650 and
        // 250; a stored 0 means a quarter, so 675 and 225; a stored 1000 does not fit, and the
        // split is left alone. Fewer than three parts count as width 0.
        const int nContent = v.size() >= 3 ? v.at(2) : 0;
        if (nRelaWidth < nContent) {
            const int w = nRelaWidth > 0 ? nRelaWidth : nContent / 4;
            pContent->setSizes({nContent - w, w});
        }
        showNavigationPaneToolBar(-1, g_xOpt.m_bViewNavigationPaneToolBarVisible);
        m_pNavTabs->tabBar()->setVisible(g_xOpt.m_bViewNavigationPaneTabsVisible);
        m_pNavArea->setVisible(g_xOpt.m_bViewNavigationPaneVisible);
        // The relation toolbar may not exist when the timer fires, hence the check; the navigation
        // tabs and area are made by this constructor.
        if (m_pRelationToolBar)
            m_pRelationToolBar->setVisible(g_xOpt.m_bViewRelationPaneToolBarVisible);
    });
    // Reminder timer.
    afterDelayIfOpen(this, g_xOpt.m_nAppTweakDelayRemindingAfterOpenDb, [this] { detectReminder(); });

    if (m_pDb) {
        // The watcher belongs to the database object, not to the view, so the destructor has to
        // cut this connection itself.
        connect(&m_pDb->m_xExternOpens.watcher(), &QFileSystemWatcher::fileChanged, this,
                &QDbView::onExternalDocumentChanged);
        // Told from the event loop: the read may be in the middle of loading a page.
        m_pDb->setDamagedEntryObserver([this](const QString& sPath) {
            // The path is copied into the lambda, as the reference may not outlive the callback.
            // With the view as context, a call still waiting when the view is destroyed is
            // dropped.
            QTimer::singleShot(0, this, [this, sPath] { tellDamagedEntry(sPath); });
        });
        watchWhatReadsFind();
    }
    // Comes after selectNavigationTab(), so what the panes signal while the first tab is being
    // chosen does not reach the handlers connected here.
    connectPaneEvents();
    setAcceptDrops(true);
    // The navigation tabs were made before their panes, so they came first in the focus
    // chain: Tab goes from the panes to the tabs, as when the tabs were made after them.
    keepTabsAfter(m_pNavTabs, m_pOverviewList);
}

QDbView::~QDbView()
{
    // Must run while m_pDb is still set, because cleanUpExternalOpens() does nothing without it.
    // For the same reason the database object has to outlive the view.
    cleanUpExternalOpens();
    // The children go after this body; their last signals must not reach the view.
    const QList<QObject*> vChildren{m_pHtmlEdit,     m_pRichEdit,    m_pPlainEdit,    m_pOutlineView,
                                    m_pLabelView,    m_pThreadsView, m_pCalendarView, m_pSavedSearchesList,
                                    m_pOverviewList, m_pTagResList,  m_pRelationList};
    // QWidget deletes the children after this class's part of the view is gone, yet connections to
    // the view last until QObject's destructor. Those to m_pEvents need no such step: it is
    // destroyed as a member before the children, and a destroyed QObject drops its connections.
    for (QObject* p : vChildren)
        if (p)
            p->disconnect(this);
    if (m_pDb) {
        // The database object can live on after the view. The damaged-entry observer it holds
        // captures this view, so it is replaced by an empty function here, along with the two
        // observers of the reads.
        m_pDb->m_xExternOpens.watcher().disconnect(this);
        m_pDb->setDamagedEntryObserver({});
        m_pDb->readsAfterOpen().setFoundObserver({});
        m_pDb->readsAfterOpen().setWorkAheadObserver({});
    }
    m_nCurEditor = -1;
    m_pDb = nullptr;
}

// The counterpart of navTabInfo(), with the same numbering; a new tab needs a case in both and a
// wider range in the constructor's loop and clamp. Numbers outside 0 to 5 give null.
QWidget* QDbView::paneOfTab(int nTab) const
{
    switch (nTab) {
    case 0:
        return m_pOutlineView;
    case 1:
        return m_pLabelView;
    case 2:
        return m_pThreadsView;
    case 3:
        return m_pCalendarView;
    case 4:
        return m_pSavedSearchesList;
    case 5:
        return m_pOverviewList;
    default:
        return nullptr;
    }
}

// Null while the outer splitter has fewer than three parts or when the third is not a splitter, so
// callers must check the result.
QSplitter* QDbView::contentSplitter() const
{
    return count() >= 3 ? qobject_cast<QSplitter*>(widget(2)) : nullptr;
}

// Runs fn once after nMs milliseconds, provided the main window still lists this database by then.
// The path is copied into the lambda so that the check does not read the view, and the context
// should be an object that fn needs alive.
void QDbView::afterDelayIfOpen(QObject* pContext, int nMs, std::function<void()> fn) const
{
    const QString sDb = m_sDbFile;
    // A timer of the context's own: a view closed before the delay ends leaves no timer
    // waiting behind it.
    auto* pTimer = new QTimer(pContext);
    pTimer->setSingleShot(true);
    connect(pTimer, &QTimer::timeout, pContext, [pTimer, sDb, fn] {
        // Asked for before fn runs, so the timer is removed even when the database is no longer
        // open. It cannot be deleted outright here, inside its own signal.
        pTimer->deleteLater();
        if (QMainWndBase::s_pMainWnd && QMainWndBase::s_pMainWnd->posOfDb(sDb) >= 0)
            fn();
    });
    pTimer->start(nMs);
}

// Asks the database for its path on each call, while m_sDbFile keeps the path known at
// construction. Without a database the result is empty.
QString QDbView::dbFile() const
{
    return m_pDb ? m_pDb->dbFilePath() : QString();
}

// Either reason is enough: the storage's own state, asked on each call, or the lock noted by the
// constructor. Without a database the constructor leaves the lock off, so the answer is false.
bool QDbView::isReadonly() const
{
    // A database opened with a damaged folder is only read although its storage is not.
    return (m_pDb && m_pDb->isStorageReadonly()) || m_bLockedReadonly;
}

// Fills the outline, labels, threads, saved searches and overview; the calendar and the tag
// results are not loaded here. The casts give the null pointer the type of a tree item, which
// settles the choice of overload where there are several.
void QDbView::loadItemsInitially()
{
    if (m_pOutlineView)
        m_pOutlineView->ensureChildItems(static_cast<QTreeWidgetItem*>(nullptr), false);
    if (m_pLabelView) {
        // The labels are loaded before the expand call, which would otherwise have no rows to
        // open.
        m_pLabelView->ensureChildLabels(static_cast<QTreeWidgetItem*>(nullptr));
        m_pLabelView->expandItem(nullptr, true, true);
    }
    if (m_pThreadsView)
        m_pThreadsView->loadThreadItems();
    if (m_pSavedSearchesList)
        m_pSavedSearchesList->loadSavedSearches();
    if (m_pOverviewList)
        m_pOverviewList->loadOverview();
}

// Applies the current options to the panes, editors and find panels of a view that is already
// built. It can be called again at any time, as it sets values and makes no connections.
void QDbView::refreshInterface()
{
    if (m_pOutlineView) {
        // The three marks are copied from the options before the outline refreshes, so that the
        // refresh works with the new values.
        m_pOutlineView->m_bIndicateItemLinks = g_xOpt.m_bNavOutlineIndicateItemLinks;
        m_pOutlineView->m_bIndicateAttachments = g_xOpt.m_bNavOutlineIndicateAttachments;
        m_pOutlineView->m_bIndicateNewItems = g_xOpt.m_bNavOutlineIndicateNewItems;
        m_pOutlineView->refreshInterface();
    }
    if (m_pLabelView)
        m_pLabelView->refreshInterface();
    if (m_pThreadsView)
        m_pThreadsView->refreshInterface();
    if (m_pCalendarView)
        m_pCalendarView->refreshInterface();
    if (m_pSavedSearchesList)
        m_pSavedSearchesList->refreshInterface();
    if (m_pOverviewList)
        m_pOverviewList->refreshInterface();
    if (m_pTagResList)
        m_pTagResList->refreshInterface();
    if (m_pHtmlEdit)
        m_pHtmlEdit->refreshInterface();
    if (m_pRichEdit)
        m_pRichEdit->refreshInterface();
    if (m_pPlainEdit)
        m_pPlainEdit->refreshInterface();
    // Drag and drop follows the options for the outline, labels, HTML editor and relation list.
    // The threads, saved searches and tag results are not touched here.
    if (m_pOutlineView)
        m_pOutlineView->setDragDropEnabled(g_xOpt.m_bNavOutlineDragDrop);
    if (m_pLabelView)
        m_pLabelView->setDragDropEnabled(g_xOpt.m_bNavLabelDragDrop);
    if (m_pHtmlEdit)
        m_pHtmlEdit->setDragDropEnabled(g_xOpt.m_bHtmlEditDragDrop);
    if (m_pRelationList)
        m_pRelationList->setDragDropEnabled(g_xOpt.m_bRelationListDragDrop);
    if (m_pRichEdit)
        m_pRichEdit->applySettings();
    if (m_pPlainEdit)
        m_pPlainEdit->applySettings();
    m_pTextFindPanel->refreshInterface();
    m_pNavFindPanel->refreshInterface();
    // The alarm limits are options too, so the reminders are looked up again with the new values;
    // this may emit reminderDetected.
    detectReminder();
}

// Collects the alarms that fall within the two configured limits and emits them in one signal.
// Nothing is emitted for an empty result, so a listener can count on at least one entry. It is
// reached from the delayed call at opening, from onReminder() and from refreshInterface().
void QDbView::detectReminder()
{
    if (!m_pDb)
        return;
    std::vector<_CAlarmEntry> v;
    m_pDb->selectAlarmEntries(g_xOpt.m_nAppTweakAdvanceAlarm, g_xOpt.m_nAppTweakExpiredAlarm, v);
    if (!v.empty())
        emit reminderDetected(v);
}

void QDbView::onReminder()
{
    detectReminder();
}

void QDbView::refreshThreadView()
{
    if (m_pThreadsView)
        m_pThreadsView->reloadThreadItems();
}

void QDbView::refreshTagResList()
{
    if (m_pTagResList)
        m_pTagResList->reloadItems();
}

void QDbView::cleanUpExternalOpens()
{
    if (m_pDb)
        m_pDb->m_xExternOpens.cleanUp();
}

// The view has drops switched on, but a drag that no child accepted is refused here, and Qt then
// offers it to the parent widget.
void QDbView::dragEnterEvent(QDragEnterEvent* pEvent)
{
    pEvent->ignore();
}

// Watches the panes and editors on which the constructor installed it, without consuming their
// events. It keeps the focused one in g_xOpt, a global that all views share, and turns the mouse's
// side buttons into history steps.
bool QDbView::eventFilter(QObject* pObj, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::FocusIn) {
        g_xOpt.m_pFocusWidget = qobject_cast<QWidget*>(pObj);
    } else if (pEvent->type() == QEvent::FocusOut) {
        // When focus moves from one watched widget to another, Qt sends the FocusOut first, so the
        // pointer is cleared and then set to the new one. When focus goes to an unwatched widget,
        // it stays null.
        g_xOpt.m_pFocusWidget = nullptr;
    } else if (pEvent->type() == QEvent::MouseButtonRelease) {
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        // Held keys rule the step out: the back button goes one step back, but with Ctrl held it
        // does nothing here.
        if (pMouse->modifiers() == Qt::NoModifier) {
            if (pMouse->button() == Qt::ForwardButton)
                goBackForward(1);
            else if (pMouse->button() == Qt::BackButton)
                goBackForward(-1);
        }
    }
    return QSplitter::eventFilter(pObj, pEvent);
}

// Connects each existing pane, sending its reports to the events object and most drops to the
// view's own command slots. Call it once per view: a second call would double the connections, and
// each handler would then run twice per signal.
void QDbView::connectPaneEvents()
{
    _CDbViewEvents* pEvents = m_pEvents.get();
    if (QDbOutlineView* p = m_pOutlineView) {
        connect(p, &QDbOutlineView::infoItemRenamed, pEvents, &_CDbViewEvents::onInfoItemRenamed);
        connect(p, &QDbOutlineView::infoItemTrashed, pEvents, &_CDbViewEvents::onInfoItemTrashed);
        connect(p, &QDbOutlineView::infoItemMoved, pEvents, &_CDbViewEvents::onInfoItemMoved);
        connect(p, &QDbOutlineView::itemExpanded, pEvents, &_CDbViewEvents::onInfoItemExpanded);
        connect(p, &QDbOutlineView::itemCollapsed, pEvents, &_CDbViewEvents::onInfoItemCollapsed);
        connect(p, &QDbOutlineView::infoItemIconChanged, pEvents, &_CDbViewEvents::onInfoItemIconChanged);
        connect(p, &QDbOutlineView::infoItemsCountChanged, pEvents, &_CDbViewEvents::onInfoItemsCountChanged);
        connect(p, &QDbOutlineView::infoItemsCountSet, pEvents, &_CDbViewEvents::onInfoItemsCountSet);
        connect(p, &QTreeWidgetEx::itemContextMenuRequest, pEvents,
                &_CDbViewEvents::onInfoItemContextMenuRequest);
        connect(p, &QDbOutlineView::addAttachments, this, &QDbView::onDragDropAddAttachments);
        connect(p, &QDbOutlineView::addShortcuts, this, &QDbView::onDragDropAddShortcuts);
        connect(p, &QDbOutlineView::moveAttachments, this, &QDbView::onDragDropMoveAttachments);
        connect(p, &QDbOutlineView::linkInfoItems, this, &QDbView::onDragDropLinkInfoItems);
        connect(p, &QDbOutlineView::symlinkInfoItem, this, &QDbView::onDragDropSymlinkInfoItem);
        connect(p, &QDbOutlineView::labelInfoItems, this, &QDbView::onDragDropLabelInfoItems);
    }
    if (QDbLabelView* p = m_pLabelView) {
        connect(p, &QDbLabelView::labelItemRenamed, pEvents, &_CDbViewEvents::onLabelItemRenamed);
        connect(p, &QDbLabelView::labelItemRemoved, pEvents, &_CDbViewEvents::onLabelItemTrashed);
        connect(p, &QDbLabelView::labelItemMoved, pEvents, &_CDbViewEvents::onLabelItemMoved);
        connect(p, &QTreeWidgetEx::itemContextMenuRequest, pEvents,
                &_CDbViewEvents::onLabelItemContextMenuRequest);
        // The trigger names the new and the previous label; the handler takes the new one alone.
        connect(p, &QDbLabelView::itemTrigger, pEvents,
                [pEvents](const QString& sCur, const QString&) { pEvents->onOpenLabelItem(sCur); });
        connect(p, &QDbLabelView::labelInfoItems, this, &QDbView::onDragDropLabelInfoItems);
    }
    if (QDbThreadsView* p = m_pThreadsView) {
        connect(p, &QDbThreadsView::itemTrigger, pEvents,
                [pEvents](const QString& sCur, const QString&) { pEvents->onOpenThreadItem(sCur); });
        connect(p, &QDbThreadsView::threadDoubleClicked, pEvents, &_CDbViewEvents::onSearchForThreadAlias);
    }
    if (QDbCalendarView* p = m_pCalendarView) {
        connect(p, &QDbCalendarView::selectionChanged, pEvents, &_CDbViewEvents::onCalendarSelectionChanged);
        connect(p, &QDbCalendarView::listAll, this, &QDbView::onCalendarListAll);
        connect(p, &QDbCalendarView::calendarInfoItems, pEvents,
                &_CDbViewEvents::onDragDropCalendarInfoItems);
        connect(p, &QDbCalendarView::contextMenuRequested, pEvents,
                [pEvents](QPoint) { pEvents->onCalendarContextMenuRequest(); });
    }
    // Saved searches and the overview share the tree widget's menu signal, whose item the handlers
    // do not take, so a lambda drops it.
    if (m_pSavedSearchesList)
        connect(m_pSavedSearchesList, &QTreeWidgetEx::itemContextMenuRequest, pEvents,
                [pEvents](QTreeWidgetItem*) { pEvents->onSavedSearchContextMenuRequest(); });
    if (m_pOverviewList)
        connect(m_pOverviewList, &QTreeWidgetEx::itemContextMenuRequest, pEvents,
                [pEvents](QTreeWidgetItem*) { pEvents->onOverviewContextMenuRequest(); });
    if (QDbTagResList* p = m_pTagResList) {
        connect(p, &QDbTagResList::infoItemRenamed, pEvents, &_CDbViewEvents::onTagResultRenamed);
        connect(p, &QDbTagResList::itemTrigger, pEvents, &_CDbViewEvents::onOpenTagResultItem);
        connect(p, &QDbTagResList::labelInfoItems, this, &QDbView::onDragDropLabelInfoItems);
        connect(p, &QDbTagResList::calendarInfoItems, pEvents, &_CDbViewEvents::onDragDropCalendarInfoItems);
        connect(p, &QDbTagResList::linkInfoItems, this, &QDbView::onDragDropLinkInfoItems);
        connect(p, &QTreeWidgetEx::itemContextMenuRequest, pEvents,
                [pEvents](QTreeWidgetItem*) { pEvents->onInfoItemListContextMenuRequest(); });
    }
    if (QDbRelationList* p = m_pRelationList) {
        connect(p, &QDbRelationList::itemContextMenuRequest, pEvents,
                &_CDbViewEvents::onRelationContextMenuRequest);
        connect(p, &QDbRelationList::labelDoubleClicked, pEvents, &_CDbViewEvents::onOpenCategory);
        connect(p, &QDbRelationList::itemLinkDoubleClicked, pEvents, &_CDbViewEvents::onOpenItemLink);
        connect(p, &QDbRelationList::symLinkDoubleClicked, pEvents, &_CDbViewEvents::onOpenSymLink);
        connect(p, &QDbRelationList::threadDoubleClicked, pEvents, &_CDbViewEvents::onSearchForThreadAlias);
        connect(p, &QDbRelationList::addAttachments, this, &QDbView::onDragDropAddAttachments);
        connect(p, &QDbRelationList::addShortcuts, this, &QDbView::onDragDropAddShortcuts);
        connect(p, &QDbRelationList::keepImageDataAsAttachment, this,
                &QDbView::onDragDropKeepImageDataAsAttachment);
        // Direct: the list honours the veto right after the signal returns.
        connect(p, &QDbRelationList::attachmentAboutToTrash, this, &QDbView::onAttachmentAboutToTrash,
                Qt::DirectConnection);
        connect(p, &QDbRelationList::attachmentTrashed, this, &QDbView::onAttachmentTrashed);
        connect(p, &QDbRelationList::attachmentRenamed, this, &QDbView::onAttachmentRenamed);
        connect(p, &QDbRelationList::unlabelDone, pEvents, &_CDbViewEvents::onUnlabelDone);
        connect(p, &QDbRelationList::unlinkDone, pEvents, &_CDbViewEvents::onUnlinkDone);
        connect(p, &QDbRelationList::unsymlinkDone, pEvents, &_CDbViewEvents::onUnsymlinkDone);
    }
}

// Connects the find panels and the editors, so both must exist before the call; the constructor
// makes it once they do. As with the pane events, calling it again would double the connections.
void QDbView::connectCommandSignals()
{
    connect(m_pNavFindPanel, &QPanelFindReplace::findNext, this, &QDbView::onNavFindNext);
    connect(m_pNavFindPanel, &QPanelFindReplace::visibilityChanged, this,
            &QDbView::onNavFindPanelVisibilityChanged);
    connect(m_pTextFindPanel, &QPanelFindReplace::highlightMatchOccurrences, this,
            &QDbView::onTextHighlightMatchOccurrences);
    connect(m_pTextFindPanel, &QPanelFindReplace::findNext, this, &QDbView::onTextFindNext);
    connect(m_pTextFindPanel, &QPanelFindReplace::replace, this, &QDbView::onTextReplace);
    connect(m_pTextFindPanel, &QPanelFindReplace::replaceAll, this, &QDbView::onTextReplaceAll);
    connect(m_pTextFindPanel, &QPanelFindReplace::visibilityChanged, this,
            &QDbView::onTextFindPanelVisibilityChanged);

    _CDbViewEvents* pEvents = m_pEvents.get();
    // The editors are reached through their own types, so this generic lambda is compiled once for
    // each of the three classes, and each must declare the four signals with matching arguments.
    auto fnEditor = [pEvents](auto* p) {
        using TEdit = std::remove_pointer_t<decltype(p)>;
        if (!p)
            return;
        connect(p, &TEdit::setFocusForBackTab, pEvents, &_CDbViewEvents::onEditorSetFocusBackTab);
        connect(p, &TEdit::editorHotkeyPressed, pEvents, &_CDbViewEvents::onEditorHotkeyPressed);
        connect(p, &TEdit::contextMenuRequest, pEvents, &_CDbViewEvents::onEditorContextMenuRequest);
        // The thread text goes by reference and is filled in by the slot. That works because
        // sender and receiver share a thread, which makes the connection direct: the text is there
        // when the signal returns. A queued connection could not hand it back.
        connect(p, &TEdit::aboutToThread, pEvents, &_CDbViewEvents::onAboutToThread);
    };
    fnEditor(m_pHtmlEdit);
    fnEditor(m_pRichEdit);
    fnEditor(m_pPlainEdit);
    // Tied to the page object the editor has now; a page set later would need a connection of its
    // own. The rich-text editor below emits the signal itself, so it needs no page.
    if (m_pHtmlEdit && m_pHtmlEdit->page())
        connect(m_pHtmlEdit->page(), &QWebPage::linkClicked, this, &QDbView::onOpenHyperlink);
    if (m_pRichEdit)
        connect(m_pRichEdit, &QRichTextEditEx::linkClicked, this, &QDbView::onOpenHyperlink);
}
