// The frame of the database view: its widget tree, the wiring of its panes and editors,
// the timers started at construction and the small frame operations.
#include "dbview/QDbView.h"

#include "core/LocalFile.h"
#include "dbview/DbViewQsf_p.h"
#include "editors/QPanelFindReplace.h"
#include "editors/QPlainTextEditEx.h"
#include "model/DbItem.h"
#include "panes/QDbOutlineView.h"
#include "settings/AppSettings.h"
#include "settings/MruDbEntry.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QTabWidgetEx.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolBar>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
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

void registerViewTypes()
{
    static const bool s_bDone = [] {
        qRegisterMetaType<std::vector<_CAlarmEntry>>("std::vector<_CAlarmEntry>");
        return true;
    }();
    (void)s_bDone;
}
} // namespace

QDbView::_CNavTabInfo QDbView::navTabInfo(int nTab, bool bWithIcons)
{
    switch (nTab) {
    case 0:
        return {QStringLiteral("Tab.NavTab.Outline"), QStringLiteral("Info.NavTab.Outline"), QStringLiteral("Outline")};
    case 1:
        return {QStringLiteral("Tab.NavTab.Label"), QStringLiteral("Info.NavTab.Label"), QStringLiteral("Label")};
    case 2:
        return {QStringLiteral("Tab.NavTab.Thread"), QStringLiteral("Info.NavTab.Thread"), QStringLiteral("Thread")};
    case 3:
        return {QStringLiteral("Tab.NavTab.Calendar"), QStringLiteral("Info.NavTab.Calendar"),
                QStringLiteral("Calendar")};
    case 4:
        return {QStringLiteral("Tab.NavTab.Searches"),
                bWithIcons ? QStringLiteral("Info.NavTab.Searches") : QStringLiteral("Info.NavTab.SearchPane"),
                QStringLiteral("Search")};
    case 5:
        return {QStringLiteral("Tab.NavTab.Overview"), QStringLiteral("Info.NavTab.Overview"),
                QStringLiteral("Overview")};
    default:
        return {};
    }
}

QDbView::QDbView(QWidget* pParent, _CDbItem* pDb, int nNavTab)
    : QSplitter(Qt::Horizontal, pParent), m_pDb(pDb), m_sDbFile(pDb ? pDb->dbFilePath() : QString())
{
    registerViewTypes();
    m_bLockedReadonly = dbview_qsf::getReadonly(m_pDb);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFrameShadow(QFrame::Raised);
    setChildrenCollapsible(false);
    setWindowTitle(QFileInfo(m_sDbFile).baseName());

    // Navigation panes, in tab order.
    m_pOutlineView = new QDbOutlineView(this, m_pDb, false);
    m_pOutlineView->setObjectName(QStringLiteral("NavOutlineTree"));
    m_pOutlineView->installEventFilter(this);
    m_pOutlineView->m_bEditable = !isReadonly();
    m_pOutlineView->setDragDropEnabled(true);
    m_pOutlineView->setSelectionMode(g_xOpt.m_bNavOutlineMultiSelecting ? QAbstractItemView::ExtendedSelection
                                                                       : QAbstractItemView::SingleSelection);
    m_pOutlineView->m_bIndicateItemLinks = g_xOpt.m_bNavOutlineIndicateItemLinks;
    m_pOutlineView->m_bIndicateAttachments = g_xOpt.m_bNavOutlineIndicateAttachments;
    m_pOutlineView->m_bIndicateNewItems = g_xOpt.m_bNavOutlineIndicateNewItems;
    connect(m_pOutlineView, &QDbOutlineView::itemTrigger, this, &QDbView::onOpenInfoItem);
    connect(m_pOutlineView, &QDbOutlineView::statusMsgChanged, this, &QDbView::onStatusMsgChanged);

    m_pNavTabs = new QTabWidgetEx(this);
    m_pNavTabs->_init(false, QStringLiteral("DbView"));
    m_pNavTabs->setTabPosition(QTabWidget::West);
    m_pNavTabs->setTabShape(QTabWidget::Rounded);
    m_pNavTabs->setSwitchableWhileDragging(true);
    // Tab numbers are tab indexes, so the tabs are added in order while their panes exist.
    for (int nTab = 0; nTab <= 5; ++nTab) {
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
    connect(m_pNavTabs, &QTabWidget::currentChanged, this, &QDbView::onSwitchNavTabs);

    m_pNavFindPanel = new QPanelFindReplace(this);
    m_pNavFindPanel->setObjectName(QStringLiteral("PanelNavFind"));
    m_pNavFindPanel->showOptions(true);
    m_pNavFindPanel->enableReplace(false);
    m_pNavFindPanel->hide();
    m_pNavArea = makeArea(this, QStringLiteral("NavArea"), {m_pNavTabs, m_pNavFindPanel});

    m_pTagResArea = makeArea(this, QStringLiteral("BlankArea"), {});
    m_pTagResArea->hide();

    m_pPlainEdit = new QPlainTextEditEx(this, m_pDb, 3);
    m_pPlainEdit->setObjectName(QStringLiteral("PlainEdit"));
    m_pPlainEdit->setReadonly(false);
    m_pPlainEdit->setFrameShape(QFrame::NoFrame);
    m_pPlainEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pPlainEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(m_pPlainEdit, &QPlainTextEditEx::focusIn, this, &QDbView::onEditorFocusIn);
    connect(m_pPlainEdit, &QPlainTextEditEx::focusOut, this, &QDbView::onEditorFocusOut);
    connect(m_pPlainEdit, &QPlainTextEdit::selectionChanged, this, &QDbView::onEditorSelectionChanged);
    connect(m_pPlainEdit, &QPlainTextEditEx::readOnlyChanged, this, &QDbView::onEditModeChanged);
    connect(m_pPlainEdit, &QPlainTextEdit::textChanged, this, &QDbView::onEditorContentsChanged);
    connect(m_pPlainEdit, &QPlainTextEditEx::linkHover, this, &QDbView::onLinkHover);
    connect(m_pPlainEdit, &QPlainTextEditEx::linkLeave, this, &QDbView::onLinkLeave);

    m_pTextFindPanel = new QPanelFindReplace(this);
    m_pTextFindPanel->setObjectName(QStringLiteral("PanelTextFindReplace"));
    m_pTextFindPanel->showOptions(true);
    m_pTextFindPanel->enableReplace(true);
    m_pTextFindPanel->hide();
    m_pEditorArea = makeArea(this, QStringLiteral("BlankArea"), {m_pPlainEdit, m_pTextFindPanel});

    m_pRelationPane = makeArea(this, QStringLiteral("RelationPane"), {});

    auto* pContent = new QSplitter(Qt::Horizontal, this);
    pContent->setObjectName(QStringLiteral("ContentArea"));
    pContent->setChildrenCollapsible(false);
    pContent->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pContent->setFrameShadow(QFrame::Raised);
    pContent->addWidget(m_pEditorArea);
    pContent->addWidget(m_pRelationPane);

    setObjectName(QStringLiteral("DbView"));
    addWidget(m_pNavArea);
    addWidget(m_pTagResArea);
    addWidget(pContent);
    connect(this, &QSplitter::splitterMoved, this, &QDbView::onSplitterMoved);

    // Initial sizes and the first navigation tab.
    _CMruDbEntry xEntry;
    (void)g_xOpt.getRecentDbInfo(m_sDbFile, xEntry);
    initialSizes(xEntry, pParent ? pParent->width() : 0, m_vSizesOneList, m_vSizesTwoLists);
    m_vMovedSizesOneList = m_vSizesOneList;
    m_vMovedSizesTwoLists = m_vSizesTwoLists;
    const int nTab = (nNavTab >= 0 && nNavTab <= 5) ? nNavTab : 0;
    if (nTab == 0 || nTab == 4 || nTab == 5)
        setSizes(m_vSizesOneList);
    selectNavigationTab(nTab);

    // Layout timer: the relation pane's width and the visibility of the navigation parts.
    const int nRelaWidth = xEntry.m_nRelationPaneWidth;
    afterDelayIfOpen(pContent, 2000, [this, pContent, nRelaWidth] {
        const QList<int> v = sizes();
        const int nContent = v.size() >= 3 ? v.at(2) : 0;
        if (nRelaWidth < nContent) {
            const int w = nRelaWidth > 0 ? nRelaWidth : nContent / 4;
            pContent->setSizes({nContent - w, w});
        }
        showNavigationPaneToolBar(-1, g_xOpt.m_bViewNavigationPaneToolBarVisible);
        m_pNavTabs->tabBar()->setVisible(g_xOpt.m_bViewNavigationPaneTabsVisible);
        m_pNavArea->setVisible(g_xOpt.m_bViewNavigationPaneVisible);
        if (m_pRelationToolBar)
            m_pRelationToolBar->setVisible(g_xOpt.m_bViewRelationPaneToolBarVisible);
    });
    // Reminder timer.
    afterDelayIfOpen(this, g_xOpt.m_nAppTweakDelayRemindingAfterOpenDb, [this] { detectReminder(); });

    // The file watcher of outside copies is connected with the external-editing road.
    setAcceptDrops(true);
}

QDbView::~QDbView()
{
    cleanUpExternalOpens();
    // The children go after this body; their last signals must not reach the view.
    for (QObject* p : {static_cast<QObject*>(m_pPlainEdit), static_cast<QObject*>(m_pOutlineView)})
        if (p)
            p->disconnect(this);
    m_nCurEditor = -1;
    m_pDb = nullptr;
}

QWidget* QDbView::paneOfTab(int nTab) const
{
    switch (nTab) {
    case 0:
        return m_pOutlineView;
    default:
        // The label, thread, calendar, saved-search and overview panes join here as they
        // are built.
        return nullptr;
    }
}

QSplitter* QDbView::contentSplitter() const
{
    return count() >= 3 ? qobject_cast<QSplitter*>(widget(2)) : nullptr;
}

void QDbView::afterDelayIfOpen(QObject* pContext, int nMs, std::function<void()> fn) const
{
    const QString sDb = m_sDbFile;
    QTimer::singleShot(nMs, pContext, [sDb, fn] {
        if (QMainWndBase::s_pMainWnd && QMainWndBase::s_pMainWnd->posOfDb(sDb) >= 0)
            fn();
    });
}

QString QDbView::dbFile() const
{
    return m_pDb ? m_pDb->dbFilePath() : QString();
}

bool QDbView::isReadonly() const
{
    return dbview_qsf::getReadonly(m_pDb) || m_bLockedReadonly;
}

void QDbView::loadItemsInitially()
{
    if (m_pOutlineView)
        m_pOutlineView->ensureChildItems(static_cast<QTreeWidgetItem*>(nullptr), false);
}

void QDbView::refreshInterface()
{
    if (m_pOutlineView) {
        m_pOutlineView->m_bIndicateItemLinks = g_xOpt.m_bNavOutlineIndicateItemLinks;
        m_pOutlineView->m_bIndicateAttachments = g_xOpt.m_bNavOutlineIndicateAttachments;
        m_pOutlineView->m_bIndicateNewItems = g_xOpt.m_bNavOutlineIndicateNewItems;
        m_pOutlineView->refreshInterface();
        m_pOutlineView->setDragDropEnabled(g_xOpt.m_bNavOutlineDragDrop);
    }
    if (m_pPlainEdit) {
        m_pPlainEdit->refreshInterface();
        m_pPlainEdit->applySettings();
    }
    m_pTextFindPanel->refreshInterface();
    m_pNavFindPanel->refreshInterface();
    detectReminder();
}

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
    // Reloads the threads pane once it is part of the view.
}

void QDbView::refreshTagResList()
{
    // Reloads the tag-result list once it is part of the view.
}

void QDbView::cleanUpExternalOpens()
{
    if (m_pDb)
        m_pDb->m_xExternOpens.cleanUp();
}

void QDbView::dragEnterEvent(QDragEnterEvent* pEvent)
{
    pEvent->ignore();
}

bool QDbView::eventFilter(QObject* pObj, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::MouseButtonRelease) {
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        if (pMouse->modifiers() == Qt::NoModifier) {
            if (pMouse->button() == Qt::ForwardButton)
                goBackForward(1);
            else if (pMouse->button() == Qt::BackButton)
                goBackForward(-1);
        }
    }
    return QSplitter::eventFilter(pObj, pEvent);
}
