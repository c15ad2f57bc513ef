/*
 * Assembles the main window and links its parts: menu actions, status bar, database tabs,
 * dashboard, lock screen, search results and the floating panes. The constructor runs the create
 * steps in a fixed order, since later ones use what earlier ones made, and then restores the
 * stored geometry and shows the window. Afterwards the work is driven by signals and timers:
 * actions call slots, one timer refreshes the action states and another saves the databases. The
 * busy flag is shared by these paths; it holds back automatic saving and keeps the font boxes from
 * reacting to their own updates. Options in g_xOpt supply the sizes, intervals and visibility.
 */
#include "app/QMainWnd.h"

#include "app/Application.h"
#include "app/QDashboard.h"
#include "app/QMenuMruDbList.h"
#include "app/StartUp.h"
#include "panes/QReminderPane.h"
#include "search/QAdvSearchForm.h"
#include "search/QDbSearchResPane.h"
#include "core/LocalFile.h"
#include "editors/EditInterface.h"
#include "model/MainWndDb.h"
#include "plugins/PluginItems.h"
#include "settings/AppSettings.h"
#include "widgets/EventLogViewer.h"
#include "widgets/QComboBoxFontFamily.h"
#include "widgets/QComboBoxFontSize.h"
#include "widgets/QLabelElided.h"
#include "widgets/QLockScreen.h"
#include "widgets/QStyledWidgetColor.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/QToolButtonTransparent.h"
#include "widgets/TitleBarColor.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QEvent>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QStackedLayout>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>

QMainWnd* QMainWnd::s_pMainWnd = nullptr;

QMainWnd::QMainWnd(_CApplication* pApp, QWidget* pParent) : QMainWndBase(pParent), m_pApp(pApp)
{
    // 2.
    adjustTitleBarColor(this);
    // Set before the hook below is installed, because the hook finds the window through this
    // pointer and answers null while there is none.
    s_pMainWnd = this;
    ++g_xOpt.m_nLaunchCount;
    _CMainWndDb::install([](int iPos) { return s_pMainWnd ? s_pMainWnd->db(iPos) : nullptr; });
    // 3.-5.
    _CPluginItems::loadEntries();
    createPluginActions();
    // The actions come before their users: the status bar, the dashboard and connectSignalSlots
    // look them up by key. The status bar also takes the relation menu, and the reminder pane in
    // turn connects to a button of the status bar.
    createActions();
    createMenus();
    createWidgetsOnToolbar();
    createToolbars();
    createStatusBar();
    createCentralWidgets();
    createReminderPane();
    createTimers();
    // 6.-7.
    if (g_xOpt.m_bAppUITrayIcon)
        createTrayIcon();
    connectSignalSlots();
    // 8.-12.
    setWindowIcon(QIcon(QPixmap(_CStartUp::iconPath())));
    setContextMenuPolicy(Qt::CustomContextMenu);
    setWindowTitle(_CStartUp::applicationName());
    setAcceptDrops(true);
    const QSize szMin = g_xOpt.m_szAppUIFrameMinSize;
    // This has to precede applyFirstGeometry, which reads minimumSize(). A stored width or height
    // below 1 counts as not set and gives 600 or 400, each on its own.
    setMinimumSize(szMin.width() >= 1 ? szMin.width() : 600, szMin.height() >= 1 ? szMin.height() : 400);
    // The style sheet goes on before the first show: applied to a shown window it unpolishes
    // and polishes every widget again and lays the window out a second time.
    if (g_xOpt.m_nAppTweakIntervalReloadQss < 1)
        reloadQss();
    // 13.-14.
    applyFirstGeometry();
    if (g_xOpt.m_bAppUIFullScreen)
        showFullScreen();
    else if (g_xOpt.m_bAppUIFrameMaximized)
        showMaximized();
    else
        showNormal();
    // 15.-19.
    QTimer::singleShot(100, this, &QMainWnd::setSplitterSizes);
    QTimer::singleShot(300, this, &QMainWnd::onPostProcessAtStartup);
    refreshInterface();
    m_bInitializing = false;
    // The actions show their states from the start, not only from the first tick.
    onUI_UpdateState();
}

QMainWnd::~QMainWnd()
{
    // The child widgets go after this body: what they signal on their way out (the results
    // list clearing its selection, for one) must not reach the half-destroyed window.
    for (QObject* p : findChildren<QObject*>())
        p->disconnect(this);
    removeAllDbTabs();
    deleteAllDbs();
    releasePluginActions();
    _CMainWndDb::install(nullptr);
    s_pMainWnd = nullptr;
}

// Decides from plain numbers whether the window is to be resized and moved, and where to;
// applyFirstGeometry carries it out. The stored rectangle is used as it stands on a secondary
// screen, but is checked against the available size on the primary one.
QMainWnd::_CFirstGeometry QMainWnd::firstGeometry(const QRect& rcStored, const QSize& szMin,
                                                  const QSize& szAvail, bool bPrimary)
{
    // The stored rectangle holds inclusive corners.
    int x = rcStored.left(), y = rcStored.top();
    // Corners (100,50) and (899,649) give 800 by 600. An empty default QRect has its right edge at
    // -1, which gives a width of 0 and so counts as no stored size.
    int w = rcStored.right() + 1 - x, h = rcStored.bottom() + 1 - y;
    _CFirstGeometry xOut;
    // Coordinates on a secondary screen can be negative or lie beyond the primary one's size, so
    // the range check below does not apply. Only an empty size is refused; the move is made in
    // either case.
    if (!bPrimary) {
        xOut.bResize = w > 0 && h > 0;
        xOut.bMove = true;
    } else {
        // The position must not be negative, and the size must lie between the minimum and the
        // available area. One failed test discards the whole rectangle, not just the bad value.
        const bool bValid = x >= 0 && y >= 0 && w >= szMin.width() && h >= szMin.height() &&
                            w <= szAvail.width() && h <= szAvail.height();
        if (!bValid) {
            // Falls back to the minimum size, centred: 600 by 400 in an available area of 1920 by
            // 1040 lands at (660,320).
            x = (szAvail.width() - szMin.width()) / 2;
            y = (szAvail.height() - szMin.height()) / 2;
            w = szMin.width();
            h = szMin.height();
        }
        // More than 30 pixels must reach past the left and top edges. If the screen is smaller
        // than the minimum, say 500 by 300 against 600 by 400, x and y become -50: the window is
        // then resized but not moved.
        if (x + w > 30 && y + h > 30) {
            xOut.bResize = w > 0 && h > 0;
            xOut.bMove = x >= 0 && y >= 0;
        }
    }
    xOut.x = x;
    xOut.y = y;
    xOut.w = w;
    xOut.h = h;
    return xOut;
}

void QMainWnd::applyFirstGeometry()
{
    const auto vScreens = QGuiApplication::screens();
    const int nIndex = g_xOpt.m_nAppUIScreenIndex;
    // An index outside the list, for example of a monitor since unplugged, falls back to the
    // screen the window is on, and then to the primary screen.
    QScreen* pScreen = (nIndex >= 0 && nIndex < vScreens.size()) ? vScreens[nIndex] : nullptr;
    if (!pScreen) {
        const int n = QApplication::desktop()->screenNumber(this);
        pScreen = (n >= 0 && n < vScreens.size()) ? vScreens[n] : QGuiApplication::primaryScreen();
    }
    if (!pScreen)
        return;
    const _CFirstGeometry x =
        firstGeometry(g_xOpt.m_rcAppUIFrameGeometry, minimumSize(), pScreen->availableSize(),
                      pScreen == QGuiApplication::primaryScreen());
    if (x.bResize)
        resize(x.w, x.h);
    if (x.bMove)
        move(x.x, x.y);
}

void QMainWnd::setSplitterSizes()
{
    if (!m_pSplitter || m_pSplitter->count() < 2)
        return;
    const int nH = height();
    // At a height of 900 and a share of 0.3 the results pane gets 270 and the upper part 630. A
    // share that leaves either part without a pixel is ignored, and the splitter keeps its
    // division.
    const int nPane = static_cast<int>(nH * g_xOpt.m_dAppUISearchResPaneSize);
    const int nUpper = nH - nPane;
    if (nPane > 0 && nUpper > 0)
        m_pSplitter->setSizes({nUpper, nPane});
}

void QMainWnd::createStatusBar()
{
    QStatusBar* pBar = statusBar();
    pBar->setSizeGripEnabled(true);
    pBar->setStyle(new QStyledWidgetColor(pBar->style()));

    // The texts give way with an ellipsis where the bar is short (a small or scaled screen)
    // instead of running into each other.
    m_pDefStatus = new QLabelElided(pBar);
    m_pDefStatus->setObjectName(QStringLiteral("DefStatus"));
    const QString sVer = _CStartUp::versionText(g_xOpt.m_nVerMajor, g_xOpt.m_nVerMinor, g_xOpt.m_nVerRevision,
                                                g_xOpt.m_bStorageCanEncrypt);
    // Trimming removes the trailing space that an empty version state would leave behind.
    m_pDefStatus->setText(_CStartUp::applicationName() + QLatin1Char(' ') +
                          (sVer + QLatin1Char(' ') + g_xOpt.m_sVerState).trimmed());
    m_pCurContentStatus = new QLabelElided(pBar);
    m_pCurContentStatus->setObjectName(QStringLiteral("CurContentStatus"));
    m_pCurContentStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pCurContentStatus->setContentsMargins(0, 0, 8, 0);
    m_pAppIdleStatus = new QLabelElided(pBar);
    m_pAppIdleStatus->setObjectName(QStringLiteral("AppIdleStatus"));
    m_pAppIdleStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pAppIdleStatus->setContentsMargins(4, 0, 4, 0);

    // Makes a flat, icon-only button. With an action found, the button takes over its icon, tool
    // tip and checked state, and a click triggers the action; without one it stays a plain button,
    // as the navigation button below needs.
    auto fnButton = [&](const char* pszName, const QString& sAction) {
        auto* p = new QToolButtonTransparent(pBar);
        if (pszName)
            p->setObjectName(QLatin1String(pszName));
        p->setToolButtonStyle(Qt::ToolButtonIconOnly);
        p->setCheckable(true);
        p->setAutoRaise(true);
        if (QAction* pAct = action(sAction))
            p->setDefaultAction(pAct);
        return p;
    };
    m_pBtnEventViewer = fnButton("EventLogViewer", QStringLiteral("Menu.View.EventViewer"));
    m_pBtnReminder = new QBtnReminder(pBar);
    m_pBtnReminder->setObjectName(QStringLiteral("Reminder"));
    m_pBtnReminder->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pBtnReminder->setCheckable(true);
    m_pBtnReminder->setAutoRaise(true);
    m_pBtnReminder->setDefaultAction(action(QStringLiteral("Menu.View.ReminderPane")));
    m_pBtnSearchForm = fnButton("SearchForm", QStringLiteral("Menu.View.SearchForm"));
    m_pBtnSearchResPane = fnButton("SearchForm", QStringLiteral("Menu.View.SearchResPane"));
    m_pBtnNavPane = fnButton("CornerBtnNavPane", QString());
    // The navigation button is not tied to the action: it only borrows its tool tip and icon, and
    // its own click calls the same slot that the action is connected to.
    if (QAction* pNav = action(QStringLiteral("Menu.View.NavigationPane"))) {
        m_pBtnNavPane->setToolTip(pNav->toolTip());
        m_pBtnNavPane->setIcon(pNav->icon());
    }
    connect(m_pBtnNavPane, &QToolButton::clicked, this, &QMainWnd::onToggleNavPane);
    m_pBtnRelationPane = fnButton(nullptr, QStringLiteral("Menu.View.RelationPane"));
    // Comes after fnButton, which makes the button checkable and attaches the action. The main
    // part of the button still triggers the action, while the arrow beside it opens the menu.
    m_pBtnRelationPane->setCheckable(false);
    m_pBtnRelationPane->setMenu(m_pMenuRelation);
    m_pBtnRelationPane->setPopupMode(QToolButton::MenuButtonPopup);

    pBar->addWidget(m_pBtnNavPane);
    pBar->addWidget(m_pDefStatus);
    // Permanent widgets sit at the right end, in this order, and stay visible during a temporary
    // message. The two added with addWidget are covered by such a message until it ends.
    for (QWidget* p : std::initializer_list<QWidget*>{m_pCurContentStatus, m_pBtnSearchForm, m_pBtnReminder,
                                                      m_pBtnEventViewer, m_pBtnSearchResPane,
                                                      m_pBtnRelationPane, m_pAppIdleStatus})
        pBar->addPermanentWidget(p);
    pBar->setVisible(g_xOpt.m_bViewStatusBarVisible);
}

void QMainWnd::createCentralWidgets()
{
    createDbTabs();
    createDashboard();
    createLockScreen();
    createSearchResPane();
    // Only one of the three pages shows at a time. The order of adding fixes the indexes: 0 for
    // the tabs, 1 for the dashboard, 2 for the lock screen.
    m_pCentralLayout = new QStackedLayout;
    m_pCentralLayout->setContentsMargins(0, 0, 0, 0);
    m_pCentralLayout->setAlignment(Qt::AlignCenter);
    m_pCentralLayout->addWidget(m_pDbTabs);
    m_pCentralLayout->addWidget(m_pDashboard);
    m_pCentralLayout->addWidget(m_pLockScreen);
    m_pCentralLayout->setCurrentIndex(0);
    auto* pHolder = new QWidget(this);
    pHolder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pHolder->setLayout(m_pCentralLayout);
    m_pSplitter = new QSplitter(Qt::Vertical, this);
    m_pSplitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The pages are added above and the results pane below; setSplitterSizes gives its two sizes
    // in that same order.
    m_pSplitter->addWidget(pHolder);
    m_pSplitter->addWidget(m_pSearchResPane);
    connect(m_pSplitter, &QSplitter::splitterMoved, this, &QMainWnd::onSplitterMoved);
    setCentralWidget(m_pSplitter);
}

void QMainWnd::createDbTabs()
{
    m_pDbTabs = new QTabWidgetEx(this);
    m_pDbTabs->_init(false, QStringLiteral("OpenedDbs"));
    m_pDbTabs->setTabShape(QTabWidget::Rounded);
    m_pDbTabs->setMinimumHeight(50);
    m_pDbTabs->setTabPosition(QTabWidget::North);
    m_pDbTabs->setMovable(true);
    m_pDbTabs->tabBar()->hide();
    m_pDbTabs->setUsesScrollButtons(true);
    connect(m_pDbTabs, &QTabWidgetEx::tabDoubleClicked, this, &QMainWnd::onDbTabDoubleClick);
    connect(m_pDbTabs, &QTabWidgetEx::tabContextMenu, this, &QMainWnd::onDbTabContextMenu);
    connect(m_pDbTabs, &QTabWidget::currentChanged, this, &QMainWnd::onDbTabChanged);
}

void QMainWnd::createDashboard()
{
    m_pDashboard = new QDashboard(this);
    m_pDashboard->setMinimumHeight(50);
    // The dashboard keeps these pointers, so createActions must have run. A key that finds no
    // action passes null, and the dashboard leaves that button out.
    m_pDashboard->setActions(
        action(QStringLiteral("Menu.App.Manual")), action(QStringLiteral("Menu.App.Sample")),
        action(QStringLiteral("Menu.App.Faq")), action(QStringLiteral("Menu.App.Contact")),
        action(QStringLiteral("Menu.App.Website")), action(QStringLiteral("Menu.Database.New")),
        action(QStringLiteral("Menu.Database.Open")));
    connect(m_pDashboard, &QDashboard::openMruDb, this, &QMainWnd::onOpenMruFromDashboard);
}

void QMainWnd::createLockScreen()
{
    m_pLockScreen = new QLockScreen(this);
    connect(m_pLockScreen, &QLockScreen::unlockScreen, this, &QMainWnd::onUnlockScreen);
}

void QMainWnd::createSearchResPane()
{
    m_pSearchResPane = new QDbSearchResPane(this);
    m_pSearchResPane->setObjectName(QStringLiteral("SearchResPane"));
    m_pSearchResPane->hide();
    m_pSearchResPane->installEventFilter(this); // the floating panes stand above it
    onClearSearchResPane();
    // Follows the pane's own signal, so that the menu's check mark also agrees when the pane is
    // shown or hidden by something other than the menu.
    connect(m_pSearchResPane, &QDbSearchResPane::visibilityChanged, this, [this](bool b) {
        if (QAction* p = action(QStringLiteral("Menu.View.SearchResPane")))
            p->setChecked(b);
    });
    connect(m_pSearchResPane, &QDbSearchResPane::statusMsgChanged, this, &QMainWnd::onShowStatusMsgOnFocus);
    connect(m_pSearchResPane, &QDbSearchResPane::triggerSearchResultItem, this,
            &QMainWnd::onOpenSearchResultEntry);
}

// The floating panes: at most one shows at a time, bottom right above the status bar.
void QMainWnd::createReminderPane()
{
    m_pReminderPane = new QReminderPane(this);
    m_pReminderPane->setObjectName(QStringLiteral("ReminderPane"));
    m_pReminderPane->installEventFilter(this);
    m_pReminderPane->hide();
    connect(m_pReminderPane, &QReminderPane::refresh, this, &QMainWnd::onReminderRefresh);
    connect(m_pReminderPane, &QReminderPane::openReminder, this, &QMainWnd::onReminderOpenInfoItem);
    // Needs the button from createStatusBar, which therefore runs before this method. The badge
    // takes its number directly from the pane.
    connect(m_pReminderPane, &QReminderPane::reminderItemsCountChanged, m_pBtnReminder,
            &QBtnReminder::setBadgeNumber);
    connect(m_pReminderPane, &QReminderPane::visibilityChanged, m_pReminderPane, [this](bool b) {
        onAuxiliaryPaneVisibility(m_pReminderPane, QStringLiteral("Menu.View.ReminderPane"), b);
    });
}

// Makes the form on the first call, so callers don't get null. Code that must not bring it into
// being has to test m_pSearchForm instead.
QAdvSearchForm* QMainWnd::searchForm()
{
    createSearchForm();
    return m_pSearchForm;
}

QEventLogViewer* QMainWnd::eventViewer()
{
    createEventViewer();
    return m_pEventViewer;
}

// The search form and the event log are made when first shown, not with the window: both
// are hidden at start and cost a good part of building it.
void QMainWnd::createSearchForm()
{
    if (m_pSearchForm)
        return;
    m_pSearchForm = new QAdvSearchForm(this);
    m_pSearchForm->setObjectName(QStringLiteral("SearchForm"));
    m_pSearchForm->installEventFilter(this);
    m_pSearchForm->hide();
    connect(m_pSearchForm, &QAdvSearchForm::visibilityChanged, m_pSearchForm, [this](bool b) {
        onAuxiliaryPaneVisibility(m_pSearchForm, QStringLiteral("Menu.View.SearchForm"), b);
    });
    connect(m_pSearchForm, &QAdvSearchForm::advancedSearch, this, &QMainWnd::onAdvancedSearch);
    // The form's Save stores the query with the current database, when it may be changed.
    connect(m_pSearchForm, &QAdvSearchForm::saveSearch, this, [this](const _CQueryItem& xQuery) {
        // The view is looked up at the moment of saving, not when the form is made, so the query
        // goes to the database that is current then. With no database open, or a read-only one,
        // the request is dropped.
        if (QDbView* pView = dbView(-1); pView && !pView->isReadonly())
            pView->onSaveSearch(xQuery);
    });
    // A form made late has missed any earlier placing of the panes, so it gets its position and
    // size here, before it is first shown.
    positionAuxiliaryPane(m_pSearchForm, g_xOpt.m_dViewAdvSearchFormWidth, g_xOpt.m_dViewAdvSearchFormHeight);
}

void QMainWnd::createEventViewer()
{
    if (m_pEventViewer)
        return;
    // The log is kept apart from the viewer, so one made late still shows it from the start.
    m_pEventViewer = new QEventLogViewer(this);
    m_pEventViewer->setObjectName(QStringLiteral("EventLogViewer"));
    m_pEventViewer->installEventFilter(this);
    m_pEventViewer->hide();
    connect(m_pEventViewer, &QEventLogViewer::visibilityChanged, m_pEventViewer, [this](bool b) {
        onAuxiliaryPaneVisibility(m_pEventViewer, QStringLiteral("Menu.View.EventViewer"), b);
    });
    positionAuxiliaryPane(m_pEventViewer, g_xOpt.m_dViewEventLogWidth, g_xOpt.m_dViewEventLogHeight);
}

// Keeps the action's check mark in step with the pane and, when a pane appears, hides the other
// two.
void QMainWnd::onAuxiliaryPaneVisibility(QWidget* pPane, const QString& sActionKey, bool bVisible)
{
    if (QAction* p = action(sActionKey))
        p->setChecked(bVisible);
    if (!bVisible)
        return;
    // The search form and the event log are null until first used, hence the test. A pane hidden
    // here may report back with false; that call stops at the return above, so the panes can't
    // hide each other in a circle.
    for (QWidget* p : std::initializer_list<QWidget*>{m_pReminderPane, m_pSearchForm, m_pEventViewer}) {
        if (p && p != pPane && p->isVisible())
            p->setVisible(false);
    }
}

void QMainWnd::createTimers()
{
    initTimerAutoSave();
    // The timers are made once, so a second call adds no duplicate connection; start() on a
    // running timer restarts it with the current interval.
    if (!m_pTimerUpdateUI) {
        m_pTimerUpdateUI = new QTimer(this);
        connect(m_pTimerUpdateUI, &QTimer::timeout, this, &QMainWnd::onUI_UpdateState);
    }
    m_pTimerUpdateUI->start(g_xOpt.m_nAppTweakIntervalUpdateUI);
    installCommitStateOnInput();
    if (g_xOpt.m_nAppTweakIntervalReloadQss > 0 && !m_pTimerReloadQss) {
        m_pTimerReloadQss = new QTimer(this);
        connect(m_pTimerReloadQss, &QTimer::timeout, this, &QMainWnd::onReloadQss);
        m_pTimerReloadQss->start(g_xOpt.m_nAppTweakIntervalReloadQss);
    }
}

// Can be called again after the interval has changed: the timer and its connection are made once,
// then stopped and started with the new value.
void QMainWnd::initTimerAutoSave()
{
    if (!m_pTimerAutoSave) {
        m_pTimerAutoSave = new QTimer(this);
        connect(m_pTimerAutoSave, &QTimer::timeout, this, [this] {
            // No commit runs under a long operation; the next tick tries again.
            if (!isBusy())
                autoSaveAllDbs();
        });
    }
    m_pTimerAutoSave->stop();
    // The option is in minutes and the timer counts milliseconds: 5 becomes 300000. With zero or
    // less the timer stays stopped, which turns automatic saving off.
    if (g_xOpt.m_nAppTweakIntervalAutoSave > 0)
        m_pTimerAutoSave->start(g_xOpt.m_nAppTweakIntervalAutoSave * 60000);
}

// The question whether the desktop has a tray goes through this replaceable function; an empty one
// counts as no tray.
std::function<bool()> QMainWnd::s_fnTrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };

void QMainWnd::createTrayIcon()
{
    // An existing icon is kept, so a repeated call does not add a second one.
    if (m_pTrayIcon || !s_fnTrayAvailable || !s_fnTrayAvailable())
        return;
    m_pTrayIcon = new QSystemTrayIcon(this);
    m_pTrayIcon->setToolTip(_CStartUp::applicationName());
    m_pTrayIcon->setIcon(QIcon(QPixmap(_CStartUp::iconPath())));
    connect(m_pTrayIcon, &QSystemTrayIcon::activated, m_pTrayIcon,
            [this](QSystemTrayIcon::ActivationReason n) {
                // Only a plain click switches the window; a double click, a middle click or a
                // request for the context menu is ignored here.
                if (n != QSystemTrayIcon::Trigger)
                    return;
                if (isMinimized()) {
                    // The minimized flag is cleared before show(), which would otherwise bring the
                    // window back still minimized. Raising and activating then put it in front and
                    // give it the focus.
                    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
                    show();
                    raise();
                    activateWindow();
                    qDebug().noquote() << "Main window has restored from the system tray.";
                } else {
                    // Minimized first and hidden after: hiding takes the window off the task bar,
                    // while the minimized state remains and tells the next click that it has to
                    // restore.
                    showMinimized();
                    hide();
                    qDebug().noquote() << "Main window has minimized to the system tray.";
                }
            });
    m_pTrayIcon->show();
    qDebug().noquote() << "Application icon has added to the system tray.";
}

void QMainWnd::refreshInterface()
{
    QPalette xPal = statusBar()->palette();
    // Taken on the first call only, before this method has changed the palette. They are what the
    // bar returns to when a colour is removed from the options; read again later, they would be
    // the colours set last.
    static const QColor s_clrText = xPal.color(QPalette::WindowText);
    static const QColor s_clrBack = xPal.color(QPalette::Window);
    QColor clrFore = g_xOpt.m_xAppUI.m_clrForeground;
    QColor clrBack = g_xOpt.m_xAppUI.m_clrBackground;
    if (!clrFore.isValid())
        clrFore = s_clrText;
    if (!clrBack.isValid())
        clrBack = s_clrBack;
    // All three groups are set, or the bar would change its colours when the window loses the
    // focus or is disabled.
    for (QPalette::ColorGroup n : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        if (clrFore.isValid())
            xPal.setBrush(n, QPalette::WindowText, QBrush(clrFore));
        if (clrBack.isValid())
            xPal.setBrush(n, QPalette::Window, QBrush(clrBack));
    }
    statusBar()->setPalette(xPal);
}

void QMainWnd::connectSignalSlots()
{
    // Connects an action by its key and silently passes over a key that has no action. The slots
    // take no argument, so the checked state that triggered() carries is dropped.
    auto fnOn = [this](const char* pszKey, void (QMainWnd::*pSlot)()) {
        if (QAction* p = action(QLatin1String(pszKey)))
            connect(p, &QAction::triggered, this, pSlot);
    };
    fnOn("Menu.Database.New", &QMainWnd::onNewDb);
    fnOn("Menu.Database.Open", &QMainWnd::onOpenDb);
    fnOn("Menu.Database.Save", &QMainWnd::onCommitDb);
    if (QAction* p = action(QStringLiteral("Menu.Database.SaveAll")))
        connect(p, &QAction::triggered, this, [this] { onCommitAllDbs(); });
    fnOn("Menu.Database.Close", &QMainWnd::onCloseDb);
    fnOn("Menu.Database.CloseAll", &QMainWnd::onCloseAllDbs);
    fnOn("Menu.Database.CloseOthers", &QMainWnd::onCloseOtherDbs);
    fnOn("Menu.App.Exit", &QMainWnd::onExit);
    fnOn("Menu.Mru.Clear", &QMainWnd::onClearMru);
    fnOn("Menu.App.Sample", &QMainWnd::onSampleDb);
    fnOn("Menu.View.EventViewer", &QMainWnd::onToggleEventViewer);
    fnOn("Menu.View.StatusBar", &QMainWnd::onToggleStatusBar);
    fnOn("Menu.View.NavigationPane", &QMainWnd::onToggleNavPane);
    fnOn("Menu.Results.Clear", &QMainWnd::onClearSearchResPane);
    fnOn("Menu.View.ReminderPane", &QMainWnd::onToggleReminderPane);
    fnOn("Menu.View.SearchForm", &QMainWnd::onToggleSearchForm);
    fnOn("Menu.View.SearchResPane", &QMainWnd::onToggleSearchResPane);
    fnOn("Menu.App.About", &QMainWnd::onAbout);
    for (QAction* p : m_vDbViewActions)
        connect(p, &QAction::triggered, this, &QMainWnd::onDbViewAction);
    // Its key tells the Find command apart from a click on it (QMainWnd::eventFilter).
    if (QAction* p = action(QStringLiteral("Menu.Edit.Find")))
        p->installEventFilter(this);
    // The font boxes may be absent, so each is tested before it is connected.
    if (m_pFontFamilyBox) {
        connect(m_pFontFamilyBox, QOverload<int>::of(&QComboBox::currentIndexChanged), m_pFontFamilyBox,
                [this](int n) { onFontFamilyChosen(n); });
        connect(m_pFontFamilyBox, &QComboBoxFontFamily::fontFamilyHighlighted, m_pFontFamilyBox,
                [this](const QString& s) { showTemporaryStatus(s, 3000); });
    }
    if (m_pFontSizeBox)
        connect(m_pFontSizeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this](int n) { onFontSizeChosen(n); });
    // The watcher tells only that a watched directory has changed, not which file in it, so
    // finding the request is left to the slot.
    connect(&m_xCaptureWatcher, &QFileSystemWatcher::directoryChanged, this, &QMainWnd::onClipnestRequest);
    connectCommandSlots();
}

// Gives the chosen family to the current editor and moves it into the box's recently used ones.
// The box also signals when code changes its index, so a call while the window is busy is ignored.
void QMainWnd::onFontFamilyChosen(int nIndex)
{
    if (nIndex < 0 || isBusy() || !m_pFontFamilyBox)
        return;
    const QString sFamily = m_pFontFamilyBox->itemData(nIndex, Qt::UserRole).toString();
    QDbView* pView = dbView(-1);
    _CEditInterface* pEditor = pView ? pView->curContentEditor() : nullptr;
    if (sFamily.isEmpty() || !pEditor)
        return;
    const bool bWasBusy = isBusy();
    // Reloading the list and selecting an entry below change the index and would call this method
    // again; the flag makes those calls return at once. It is set directly and not through
    // setBusy, which would show the wait cursor.
    m_bBusy = true;
    // A plain text editor accepts the font even when read-only; another editor must be writable.
    const bool bApply = pEditor->isPlainEdit() || !pEditor->isReadonly();
    if (bApply) {
        pEditor->setFontFamily(sFamily);
        m_pFontFamilyBox->addToMru(sFamily);
        m_pFontFamilyBox->loadFamilies();
        // The reload may have moved the family to another row, so nIndex no longer counts and the
        // row is looked up by the exact name.
        m_pFontFamilyBox->setCurrentIndex(
            m_pFontFamilyBox->findData(sFamily, Qt::UserRole, Qt::MatchCaseSensitive | Qt::MatchExactly));
    }
    m_bBusy = bWasBusy;
}

void QMainWnd::onFontSizeChosen(int nIndex)
{
    if (nIndex < 0 || isBusy() || !m_pFontSizeBox)
        return;
    // Text that is not a number converts to 0 and is turned away by the test for sizes below 1.
    const double dSize = m_pFontSizeBox->itemText(nIndex).toDouble();
    QDbView* pView = dbView(-1);
    _CEditInterface* pEditor = pView ? pView->curContentEditor() : nullptr;
    if (dSize < 1 || !pEditor)
        return;
    const bool bWasBusy = isBusy();
    m_bBusy = true;
    // A plain editor takes the size even when read-only, a rich one only when writable; an editor
    // that is neither is left alone.
    if (pEditor->isPlainEdit() || (pEditor->isRichEdit() && !pEditor->isReadonly()))
        pEditor->setFontSize(dSize);
    m_bBusy = bWasBusy;
}

void QMainWnd::setBusy(bool bBusy)
{
    // Qt keeps override cursors on a stack, so each set needs one restore. Returning when nothing
    // changes keeps them paired: two calls with true followed by one with false still bring the
    // normal cursor back.
    if (bBusy == isBusy())
        return;
    QMainWndBase::setBusy(bBusy);
    if (bBusy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    // A save run inside a longer operation: the kept quit waits for that one too.
    if (!bBusy && m_bQuitAfterSave)
        QTimer::singleShot(0, this, &QMainWnd::quitAfterSave);
}

void QMainWnd::onToggleStatusBar()
{
    // isHidden, not isVisible: the toggle also holds while the window itself is hidden.
    const bool bShow = statusBar()->isHidden();
    statusBar()->setVisible(bShow);
    // Stored in the options, from which createStatusBar takes the bar's visibility when a window
    // is built.
    g_xOpt.m_bViewStatusBarVisible = bShow;
    // The floating panes stand above the status bar, so they have to move when it comes or goes.
    repositionAuxiliaryPanes();
}

void QMainWnd::onCommandNotYetAvailable() {}
