// The main window as a window: geometry kept while it moves and resizes, the floating
// panes in the bottom-right corner, the tray, the lock screen, window-level keys, dropped
// database files, the status line with its run-time status words, the theme's style
// sheets, the idle lock and the relaunch.
#include "app/Application.h"
#include "app/QDashboard.h"
#include "app/QMainWnd.h"
#include "core/Clock.h"
#include "core/CssUtils.h"
#include "core/LocalFile.h"
#include "core/TextFile.h"
#include "core/Url.h"
#include "dbview/QDbView.h"
#include "editors/EditInterface.h"
#include "editors/QPanelFindReplace.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "panes/QReminderPane.h"
#include "plugins/PluginItems.h"
#include "search/QAdvSearchForm.h"
#include "search/QDbSearchResPane.h"
#include "settings/AppSettings.h"
#include "settings/EventLogItems.h"
#include "widgets/EventLogViewer.h"
#include "widgets/GuiUtils.h"
#include "widgets/QComboBoxFontFamily.h"
#include "widgets/QComboBoxFontSize.h"
#include "widgets/QLockScreen.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/TitleBarColor.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace {
// Every URL names an existing regular local file with the extension "kvx" (any case).
bool isKvxFile(const QUrl& xUrl)
{
    // A URL that is not a local file gives an empty path, so web links are turned down before the
    // disk is asked; a directory named like a database fails isFile().
    const QString s = xUrl.toLocalFile();
    return !s.isEmpty() && QFileInfo(s).isFile() &&
           _CLocalFile::extOf(s, false).toLower() == QLatin1String("kvx");
}

// When the last reload through reloadQss ran (ms) and when onReloadQss last saw a change (s).
qint64 s_nLastQssReload = 0;
// Starts at zero, so the first onReloadQss reloads as soon as it finds one existing style file;
// reloadQss does not read this value.
qint64 s_nLastQssChange = 0;
} // namespace

// ---- geometry and the floating panes ----

void QMainWnd::positionAuxiliaryPane(QWidget* pPane, double dWidth, double dHeight)
{
    // The floating panes may not exist yet when the window moves or resizes, so a null pane is
    // skipped.
    if (!pPane)
        return;
    QSize sz = _CGuiUtils::sizeOfWidget(pPane, dWidth, dHeight, true);
    // The pane keeps a pixel free on either side of a narrow window, and the lower limit of 1
    // stops a tiny window from giving a zero or negative width.
    sz.setWidth(qMax(1, qMin(sz.width(), width() - 2)));
    // The pane stands in the bottom-right corner above the status bar, and above the bars at
    // the foot of the content that it would cover: the search results and the current
    // editor's find bar stay usable. It never reaches over the tool bars; a pane given less
    // than it asks for scrolls its content.
    const int nBar = statusBar()->isVisible() ? statusBar()->height() : 0;
    // The limit the pane's lower edge rests on; fnAvoid can raise it further up the window but
    // never lowers it.
    int nBottom = height() - nBar - 1;
    const int nLeft = width() - sz.width() - 1;
    const int nTop = centralWidget() ? centralWidget()->geometry().top() : 0;
    // A bar is stood above only where that leaves the pane the room it needs at least (the
    // results dragged up over the window leave a sliver); else the pane stands over it.
    const int nNeed = qMin(sz.height(), pPane->minimumSizeHint().height());
    // The calls build on each other: each bar is compared with the bottom edge left by the bar
    // before it.
    const auto fnAvoid = [&](const QWidget* pBar) {
        if (!pBar || !pBar->isVisible())
            return;
        // The bars are nested at different depths, so their corner is mapped into window
        // coordinates, the system in which nLeft, nTop and nBottom are measured.
        const QRect r(pBar->mapTo(this, QPoint(0, 0)), pBar->size());
        // In a window 1000 by 700 with a 20 pixel status bar, nBottom starts at 679. With nTop 60
        // and a pane 400 high that needs 150, results starting at 500 leave 440 and raise nBottom
        // to 500; results starting at 180 leave only 120, so the pane covers them.
        if (r.right() >= nLeft && r.top() < nBottom && r.top() - nTop >= nNeed)
            nBottom = r.top();
    };
    fnAvoid(m_pSearchResPane);
    if (QDbView* pView = dbView(-1); pView && isWorkspaceVisible())
        fnAvoid(pView->textFindPanel());
    // A pane higher than the room between the content's top and nBottom is cut to that room, never
    // below one pixel.
    sz.setHeight(qMax(1, qMin(sz.height(), nBottom - nTop)));
    // The size is set before the move because the position is worked out from the pane's new frame
    // size.
    pPane->setFixedSize(sz);
    pPane->move(width() - pPane->frameGeometry().width() - 1, nBottom - pPane->frameGeometry().height());
}

// Runs after each move and resize of the window and whenever eventFilter sees a bar change; the
// wanted sizes are read from the options anew each time, so a pane cut short by a small window
// grows back with it.
void QMainWnd::repositionAuxiliaryPanes()
{
    positionAuxiliaryPane(m_pReminderPane, g_xOpt.m_dViewReminderPaneWidth, g_xOpt.m_dViewReminderPaneHeight);
    positionAuxiliaryPane(m_pSearchForm, g_xOpt.m_dViewAdvSearchFormWidth, g_xOpt.m_dViewAdvSearchFormHeight);
    positionAuxiliaryPane(m_pEventViewer, g_xOpt.m_dViewEventLogWidth, g_xOpt.m_dViewEventLogHeight);
}

void QMainWnd::moveEvent(QMoveEvent* pEvent)
{
    QMainWndBase::moveEvent(pEvent);
    repositionAuxiliaryPanes();
    // The stored geometry is the normal one, to return to from full screen or maximized, so
    // positions taken in those states are not recorded.
    if (!g_xOpt.m_bAppUIFullScreen && !g_xOpt.m_bAppUIFrameMaximized) {
        const QPoint pt = frameGeometry().topLeft();
        // A corner with a negative coordinate leaves the last stored position in place.
        if (pt.x() >= 0 && pt.y() >= 0)
            g_xOpt.m_rcAppUIFrameGeometry.moveTopLeft(pt);
    }
    g_xOpt.m_nAppUIScreenIndex = QApplication::desktop()->screenNumber(static_cast<QWidget*>(nullptr));
}

void QMainWnd::resizeEvent(QResizeEvent* pEvent)
{
    QMainWndBase::resizeEvent(pEvent);
    repositionAuxiliaryPanes();
    // Sizes the window passes through while m_bInitializing is set must not overwrite the stored
    // geometry or the maximized flag.
    if (!m_bInitializing) {
        const int nScreen = QApplication::desktop()->screenNumber(this);
        const auto vScreens = QGuiApplication::screens();
        if (nScreen >= 0 && nScreen < vScreens.size()) {
            const QSize szAvail = vScreens[nScreen]->availableSize();
            const QSize szFrame = frameGeometry().size();
            // The window counts as maximized only when its frame fills the available area both
            // ways. With 1920 by 1040 available, a frame of 1920 by 800 is a normal size and is
            // stored, while 1920 by 1040 only sets the flag.
            if (szFrame.width() < szAvail.width() || szFrame.height() < szAvail.height()) {
                g_xOpt.m_bAppUIFrameMaximized = false;
                if (!g_xOpt.m_bAppUIFullScreen && szFrame.width() > 0 && szFrame.height() > 0)
                    g_xOpt.m_rcAppUIFrameGeometry.setSize(szFrame);
            } else {
                g_xOpt.m_bAppUIFrameMaximized = true;
            }
        }
    }
    // Resizing the window also resizes the splitter's parts, so the stored share is refreshed;
    // both arguments are ignored there.
    onSplitterMoved(0, 0);
}

// Stores the results pane's part as a share of the whole rather than in pixels, so it can be
// applied to a window of another size.
void QMainWnd::onSplitterMoved(int, int)
{
    if (!m_pSplitter)
        return;
    // Sizes of 600 and 200 store a share of 200 / 800 = 0.25.
    const QList<int> v = m_pSplitter->sizes();
    // A hidden results pane has no size: its share stays as it was.
    if (v.size() == 2 && v[0] > 0 && v[1] > 0)
        g_xOpt.m_dAppUISearchResPaneSize = double(v[1]) / double(v[0] + v[1]);
}

void QMainWnd::changeEvent(QEvent* pEvent)
{
    QMainWndBase::changeEvent(pEvent);
    if (pEvent->type() != QEvent::WindowStateChange)
        return;
    // The equality holds only for the maximized state alone; isMaximized() also covers it in
    // combination with other state flags.
    g_xOpt.m_bAppUIFrameMaximized = windowState() == Qt::WindowMaximized || isMaximized();
    // The window is hidden only when a tray icon really exists, since without one the user would
    // have nothing left to bring it back with. The hide also runs hideEvent, which may lock the
    // screen.
    if (g_xOpt.m_bAppUITrayIcon && isMinimized() && m_pTrayIcon) {
        hide();
        pEvent->ignore();
        qDebug().noquote() << "Main window has minimized to the system tray.";
    }
}

void QMainWnd::showEvent(QShowEvent* pEvent)
{
    QMainWndBase::showEvent(pEvent);
    // A window that was locked when it went away comes back still locked, and the lock screen is
    // told that it is on view again.
    if (isLockScreenVisible())
        m_pLockScreen->onShow();
}

void QMainWnd::hideEvent(QHideEvent* pEvent)
{
    QMainWndBase::hideEvent(pEvent);
    // Works for any hide of the window, including the one changeEvent makes for the tray, so the
    // content is already covered when the window returns.
    if (g_xOpt.m_bAppUILockOnMinimized)
        lockScreen();
}

bool QMainWnd::eventFilter(QObject* pObj, QEvent* pEvent)
{
    if (pEvent->type() == QEvent::Shortcut && pObj == action(QStringLiteral("Menu.Edit.Find"))) {
        // Ctrl+F finds in what has the focus (a navigation pane searches its titles); chosen
        // in a menu or on a tool bar the command finds in the document.
        const bool bWas = m_bFindByKey;
        // The action's slots run inside the event() call below, so the flag is set just for that
        // time; this is how a command started by key is told from one chosen in a menu.
        m_bFindByKey = true;
        // QAction keeps event() protected while QObject has it public, hence the cast. Passing the
        // result on keeps a handled shortcut from reaching the action a second time.
        const bool bDone = static_cast<QObject*>(pObj)->event(pEvent);
        // The earlier value is put back instead of false, so a nested call does not end the outer
        // one's state.
        m_bFindByKey = bWas;
        return bDone;
    }
    if (pObj == m_pReminderPane && pEvent->type() == QEvent::Show)
        repositionAuxiliaryPanes();
    // The bars the floating panes stand above: when one shows, hides, moves or changes its
    // size, the panes follow.
    if (pObj != m_pReminderPane && pObj != m_pSearchForm && pObj != m_pEventViewer) {
        switch (pEvent->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            // A find bar in any tab triggers this; positionAuxiliaryPane itself looks only at the
            // current view's bar and checks whether it is visible.
            if (qobject_cast<QPanelFindReplace*>(pObj) || pObj == m_pSearchResPane)
                repositionAuxiliaryPanes();
            break;
        default:
            break;
        }
    }
    if (pObj == menuBar() && m_pFocusBeforeMenuKey) {
        // Opened by F10, the bar knows no widget to give the focus back to: Esc out of a
        // menu leaves the focus on the bar, and the next Esc hands it back here.
        if (pEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape &&
            focusWidget() == menuBar()) {
            QWidget* p = m_pFocusBeforeMenuKey;
            // Forgotten before the bar handles the key, because the focus changes that follow send
            // events through this filter again and must not find the old widget still waiting.
            m_pFocusBeforeMenuKey = nullptr;
            static_cast<QObject*>(menuBar())->event(pEvent); // the bar's own Esc: out of its keyboard mode
            p->setFocus(Qt::MenuBarFocusReason);
            // The key is used up here; passed on, the bar would handle the same Esc twice.
            return true;
        }
        // Left for another widget (not for a menu or another window): nothing to give back.
        const Qt::FocusReason nReason = pEvent->type() == QEvent::FocusOut
                                            ? static_cast<QFocusEvent*>(pEvent)->reason()
                                            : Qt::PopupFocusReason;
        // Events other than a focus loss carry the popup reason as a neutral value, so they leave
        // the remembered widget alone.
        if (nReason != Qt::PopupFocusReason && nReason != Qt::ActiveWindowFocusReason)
            m_pFocusBeforeMenuKey = nullptr;
    }
    return QMainWndBase::eventFilter(pObj, pEvent);
}

// ---- the central pages and the lock screen ----

bool QMainWnd::isLockScreenVisible() const
{
    // False as long as the stacked layout has not been made, so events arriving during
    // construction can ask. The layout has one current page, so at most one page can be on view.
    return m_pCentralLayout && m_pCentralLayout->currentWidget() == m_pLockScreen;
}

bool QMainWnd::isDashboardVisible() const
{
    return m_pCentralLayout && m_pCentralLayout->currentWidget() == m_pDashboard;
}

bool QMainWnd::isWorkspaceVisible() const
{
    return m_pCentralLayout && m_pCentralLayout->currentWidget() == m_pDbTabs;
}

void QMainWnd::lockScreen()
{
    if (!isLockScreenVisible() && m_pCentralLayout) {
        // These panes are hidden one by one because switching the central page does not hide them,
        // and they would show content beside or above the lock screen. Unlocking does not bring
        // them back.
        for (QWidget* p : std::initializer_list<QWidget*>{m_pSearchResPane, m_pReminderPane, m_pSearchForm,
                                                          m_pEventViewer}) {
            if (p && p->isVisible())
                p->setVisible(false);
        }
        m_pCentralLayout->setCurrentWidget(m_pLockScreen);
        m_pLockScreen->onPasscodeChanged(QString());
        // Must come after the page switch and only once per lock: the states saved here are those
        // onUnlockScreen puts back.
        setActionsLockedOut(true);
        onUI_UpdateState();
    }
    // The idle time starts again even when the screen was locked already.
    if (m_pApp)
        m_pApp->resetIdleTimer();
}

void QMainWnd::onUnlockScreen()
{
    // No passcode is examined here; the call itself opens the screen. On a screen that is not
    // locked only the idle timer is affected.
    if (isLockScreenVisible()) {
        // With at least one tab open the user returns to the workspace, otherwise to the
        // dashboard, as an empty tab widget has nothing to show.
        m_pCentralLayout->setCurrentWidget(
            m_pDbTabs && m_pDbTabs->count() > 0 ? static_cast<QWidget*>(m_pDbTabs) : m_pDashboard);
        setActionsLockedOut(false);
    }
    if (m_pApp)
        m_pApp->resetIdleTimer();
}

void QMainWnd::setActionsLockedOut(bool bLocked)
{
    // Nothing runs behind the lock screen but leaving the program.
    if (bLocked) {
        // Called again on every tick while locked: what the refresh enabled is disabled again,
        // and the state from before the lock is kept.
        for (QAction* p : m_mActions) {
            // Exit is neither saved nor disabled, so its state stays as the refresh leaves it.
            if (p->objectName() == QLatin1String("Menu.App.Exit"))
                continue;
            // An action that was disabled before the lock is saved as false. If a refresh enables
            // it meanwhile, the entry is already there and stays false, so the unlock disables it
            // again instead of switching on a command that was off.
            if (!m_mLockedActions.contains(p))
                m_mLockedActions.insert(p, p->isEnabled());
            p->setEnabled(false);
        }
    } else {
        for (auto it = m_mLockedActions.cbegin(); it != m_mLockedActions.cend(); ++it)
            it.key()->setEnabled(it.value());
        // Emptied so that the next lock records fresh states; an unlock without a lock before it
        // finds nothing to restore.
        m_mLockedActions.clear();
    }
}

void QMainWnd::onToggleNavPane()
{
    QDbView* pCur = dbView(-1);
    if (!pCur)
        return;
    // The current tab decides and the others follow, so tabs that differed before are alike
    // afterwards, and the option holds the common state.
    const bool bShow = !pCur->isNavigationPaneVisible();
    for (int i = 0; i < m_pDbTabs->count(); ++i) {
        if (QDbView* p = qobject_cast<QDbView*>(m_pDbTabs->widget(i)))
            p->showNavigationPane(bShow);
    }
    g_xOpt.m_bViewNavigationPaneVisible = bShow;
}

void QMainWnd::onClearSearchResPane()
{
    if (m_pSearchResPane) {
        // An update begun and ended with nothing added in between is how the pane is emptied.
        m_pSearchResPane->beginUpdate(QString(), true);
        m_pSearchResPane->endUpdate(QString(), false);
    }
    // The marks left by a search are cleared in each open database, not just the current one;
    // without a tab widget the loop does not run.
    for (int i = 0; m_pDbTabs && i < m_pDbTabs->count(); ++i) {
        if (QDbView* p = qobject_cast<QDbView*>(m_pDbTabs->widget(i)))
            p->clearMacthOccurrences(true);
    }
}

void QMainWnd::onToggleEventViewer()
{
    // Refused while locked, because the viewer would float above the lock screen.
    if (!isLockScreenVisible())
        eventViewer()->setVisible(!eventViewer()->isVisible());
}

void QMainWnd::showEventLogView(bool bShow)
{
    // Hiding does nothing when there is no viewer; only a request to show goes through
    // eventViewer() without one.
    if (bShow || m_pEventViewer)
        eventViewer()->setVisible(bShow);
}

void QMainWnd::showRemindPane(bool bShow)
{
    if (m_pReminderPane)
        m_pReminderPane->setVisible(bShow);
}

void QMainWnd::showSearchForm(bool bShow)
{
    // The same rule as for the event log: no form is asked for just to be hidden.
    if (bShow || m_pSearchForm)
        searchForm()->setVisible(bShow);
}

void QMainWnd::onToggleReminderPane()
{
    if (m_pReminderPane)
        m_pReminderPane->setVisible(!m_pReminderPane->isVisible());
}

void QMainWnd::onToggleSearchForm()
{
    searchForm()->setVisible(!searchForm()->isVisible());
}

void QMainWnd::onToggleSearchResPane()
{
    if (m_pSearchResPane)
        m_pSearchResPane->setVisible(!m_pSearchResPane->isVisible());
}

// ---- window-level keys and drops ----

void QMainWnd::keyPressEvent(QKeyEvent* pEvent)
{
    const int k = pEvent->key();
    // The keypad flag is dropped so that Shift with Delete or Esc with a keypad origin compares
    // equal to the plain combination.
    const Qt::KeyboardModifiers m = pEvent->modifiers() & ~Qt::KeypadModifier;
    QDbView* pView = dbView(-1);
    auto fnAccept = [pEvent] { pEvent->accept(); };
    // Keys not used here go to the base class, which may still act on them or leave them to be
    // ignored.
    auto fnPass = [this, pEvent] { QMainWndBase::keyPressEvent(pEvent); };
    // Behind the lock screen the window keys do nothing (Esc while busy still counts).
    const bool bLocked = isLockScreenVisible();

    // F10 opens the first menu, the keyboard's other way into the menus beside Alt+letter.
    // A command the user bound to F10 is a shortcut and takes the key before it gets here.
    if (k == Qt::Key_F10 && m == Qt::NoModifier) {
        QMenuBar* pBar = menuBar();
        const QList<QAction*> vMenus = pBar && pBar->isVisible() ? pBar->actions() : QList<QAction*>();
        // Entries that are hidden, disabled or have no submenu are stepped over, since activating
        // one would open nothing; if none is left, the key is passed on.
        const auto it = std::find_if(vMenus.begin(), vMenus.end(), [](QAction* p) {
            return p->isVisible() && p->isEnabled() && p->menu();
        });
        if (it == vMenus.end())
            return fnPass();
        // Taken before the bar is activated, because afterwards the focus may already have moved;
        // eventFilter uses it to give the focus back on Esc.
        m_pFocusBeforeMenuKey = QApplication::focusWidget();
        pBar->setActiveAction(*it);
        return fnAccept();
    }
    // A locked, busy, read-only or missing view deletes nothing, and the key is passed on instead
    // of being swallowed.
    if (k == Qt::Key_Delete && m == Qt::ShiftModifier) {
        // A permanent deletion never starts under a long operation.
        if (!bLocked && !isBusy() && pView && !pView->isReadonly()) {
            pView->execCommand(20);
            return fnAccept();
        }
        return fnPass();
    }
    if (k != Qt::Key_Escape || (m != Qt::NoModifier && m != Qt::ShiftModifier))
        return fnPass();
    // Checked before the lock and before any pane, so Esc during an operation closes nothing; it
    // only leaves a flag behind and does not itself stop the work.
    if (m == Qt::NoModifier && isBusy()) {
        m_bEscPressed = true;
        return fnAccept();
    }
    if (bLocked)
        return fnPass();
    // The results list belongs with the label, thread and calendar panes, so it returns only when
    // one of them is the pane on view.
    auto fnShowNav = [pView] {
        pView->showNavigationPane(true);
        if (pView->isLabelPaneVisible() || pView->isThreadPaneVisible() || pView->isCalendarPaneVisible())
            pView->showTagResultsList(true);
    };
    auto fnVisible = [](QWidget* p) { return p && p->isVisible(); };

    // Shift+Esc opens what plain Esc closes. The first hidden pane in the order navigation,
    // relations, search results is shown and the method returns, so each press brings back one.
    if (m == Qt::ShiftModifier) {
        if (!pView) {
            if (!eventViewer()->isVisible()) {
                m_pEventViewer->setVisible(true);
                return fnAccept();
            }
            return fnPass();
        }
        if (!pView->isNavigationPaneVisible()) {
            fnShowNav();
            return fnAccept();
        }
        if (!pView->isRelationPaneVisible()) {
            pView->showRelationPane(true);
            return fnAccept();
        }
        if (m_pSearchResPane && !m_pSearchResPane->isVisible()) {
            m_pSearchResPane->setVisible(true);
            return fnAccept();
        }
        if (fnVisible(m_pSearchForm))
            m_pReminderPane->setVisible(true);
        else if (!fnVisible(m_pReminderPane))
            searchForm()->setVisible(true);
        else
            eventViewer()->setVisible(true);
        return fnPass();
    }

    // Without an open database the event viewer is the only pane Esc closes.
    if (!pView) {
        if (fnVisible(m_pEventViewer)) {
            m_pEventViewer->setVisible(false);
            return fnAccept();
        }
        return fnPass();
    }
    // An active format brush is ended first and uses up the key, so the same press does not also
    // close a pane.
    if (g_xOpt.m_nFormatBrushMode > 0) {
        g_xOpt.m_nFormatBrushMode = 0;
        pView->unsetFormatBrushCursor();
        return fnAccept();
    }
    // One press closes one thing, from the floating panes inwards to the side panes. With the
    // event viewer and the find bar open, the first press closes the viewer and the second the
    // find bar. When all are closed, the next press brings the navigation back.
    if (fnVisible(m_pEventViewer))
        m_pEventViewer->setVisible(false);
    else if (fnVisible(m_pReminderPane))
        m_pReminderPane->setVisible(false);
    else if (fnVisible(m_pSearchForm))
        m_pSearchForm->setVisible(false);
    else if (pView->isTextFindPanelVisible())
        pView->showTextFindPanel(false);
    else if (pView->isNavFindPanelVisible())
        pView->showNavFindPanel(false);
    else if (fnVisible(m_pSearchResPane))
        m_pSearchResPane->setVisible(false);
    else if (pView->isRelationPaneVisible())
        pView->showRelationPane(false);
    else if (pView->isNavigationPaneVisible()) {
        pView->showNavigationPane(false);
        pView->showTagResultsList(false);
    } else
        fnShowNav();
    fnAccept();
}

void QMainWnd::keyReleaseEvent(QKeyEvent* pEvent)
{
    QMainWndBase::keyReleaseEvent(pEvent);
}

void QMainWnd::dragEnterEvent(QDragEnterEvent* pEvent)
{
    const QMimeData* pData = pEvent->mimeData();
    if (pData && pData->hasUrls() && !isLockScreenVisible()) {
        const QList<QUrl> vUrls = pData->urls();
        // One unsuitable file refuses the whole drag: two databases dragged together with a text
        // file are not accepted.
        if (std::all_of(vUrls.begin(), vUrls.end(), isKvxFile))
            pEvent->acceptProposedAction();
    }
    if (pData && !pData->hasFormat(QStringLiteral("application/x-qt-mime-type-name")))
        qDebug().noquote() << "MainWnd/DragEnter/MimeTypes:"
                           << QStringLiteral("(") + pData->formats().join(QStringLiteral(", ")) +
                                  QStringLiteral(")");
}

void QMainWnd::dragMoveEvent(QDragMoveEvent* pEvent)
{
    // Only the cheap tests are repeated here; asking the disk about each file was done on entering
    // and would otherwise happen on every mouse move.
    if (pEvent && pEvent->mimeData() && pEvent->mimeData()->hasUrls() && !isLockScreenVisible()) {
        // Copy tells the source that its files stay where they are.
        pEvent->setDropAction(Qt::CopyAction);
        pEvent->accept();
    }
}

void QMainWnd::dropEvent(QDropEvent* pEvent)
{
    if (!pEvent || !pEvent->mimeData() || !pEvent->mimeData()->hasUrls())
        return;
    // Nothing opens behind the lock screen.
    if (isLockScreenVisible()) {
        pEvent->ignore();
        return;
    }
    // The paths are copied out before the first database opens, so the loop that opens them no
    // longer depends on the drag's data. Each file is tested again, as it may have gone since the
    // drag entered.
    QStringList vPaths;
    for (const QUrl& x : pEvent->mimeData()->urls()) {
        if (isKvxFile(x))
            vPaths << x.toLocalFile();
    }
    for (const QString& s : vPaths)
        openMountDb(s, false);
    pEvent->accept();
}

// ---- the status line ----

void QMainWnd::showTemporaryStatus(const QString& sText, int nMilliseconds)
{
    if (!m_bQuitAfterSave) {
        QMainWndBase::showTemporaryStatus(sText, nMilliseconds);
        return;
    }
    // While a kept quit waits, the status line says so before whatever the save shows.
    const QString sWait =
        g_xOpt.msgOf(QStringLiteral("Info.Status.QuitAfterSave"),
                     QStringLiteral("Finishing the save; the program quits when it has ended"));
    // The caller's time is replaced by 0. A text such as "Saved" is put after the waiting message
    // and " | ", and an empty text, which onLinkLeave sends to clear the line, leaves the waiting
    // message alone.
    QMainWndBase::showTemporaryStatus(sText.isEmpty() ? sWait : sWait + QStringLiteral(" | ") + sText, 0);
}

void QMainWnd::onLinkHover(const QUrl& xUrl)
{
    // Percent escapes are decoded so that the address reads as plain text.
    showTemporaryStatus(_CUrl::unescape(xUrl.toString()), 5000);
}

void QMainWnd::onLinkLeave()
{
    showTemporaryStatus(QString(), 0);
}

void QMainWnd::showCurContentStatus(const QString& sText)
{
    QString s = sText;
    if (QDbView* pView = dbView(-1)) {
        // A view without a database counts as zero and adds nothing.
        const size_t n = pView->db() ? pView->db()->m_xExternOpens.entries().size() : 0;
        if (n > 0) {
            if (!s.isEmpty())
                s += QStringLiteral("  ");
            // Two files open outside give "[ External Opens: 2 ]" with the default wording, set
            // off by two spaces from any text before it.
            s += QStringLiteral("[ ") +
                 g_xOpt.msgOf(QStringLiteral("Info.Status.ExternOpens"), QStringLiteral("External Opens")) +
                 QStringLiteral(": %1").arg(n) + QStringLiteral(" ]");
        }
    }
    if (m_pCurContentStatus)
        m_pCurContentStatus->setText(s);
    // A new status text usually comes with a new place in the content, so the font boxes are
    // brought up to date with it.
    onUI_TextFontFamilyValue();
    onUI_TextFontSizeValue();
}

// The check applies only when a database view sent the signal; a direct call or another sender is
// shown as it is.
void QMainWnd::onShowStatusMsgOnFocus(const QString& sMsg)
{
    // A tab behind the current one (its page loading, its timers) does not speak for the
    // note on screen.
    if (auto* pView = qobject_cast<QDbView*>(sender()))
        if (pView != dbView(-1))
            return;
    showCurContentStatus(sMsg);
}

void QMainWnd::onUI_TextFontFamilyValue()
{
    QDbView* pView = dbView(-1);
    _CEditInterface* pEditor = pView ? pView->curContentEditor() : nullptr;
    if (!pEditor || isBusy() || !m_pFontFamilyBox)
        return;
    // Stays -1 when no name is in the box, which then shows no selection instead of the previous
    // text's font.
    int nIndex = -1;
    QString sFamily = pEditor->fontFamily();
    // Text without a family of its own shows in the document's default font: the box
    // names that font rather than nothing.
    if (sFamily.trimmed().isEmpty())
        if (auto* pText = dynamic_cast<QTextEdit*>(pEditor))
            sFamily = QFontInfo(pText->document()->defaultFont()).family();
    // A family may be a list of fallbacks: for "Foo, Arial" the box is searched for "Foo" first
    // and then for "Arial", and the first name found wins.
    for (const QString& s : sFamily.split(QLatin1Char(','))) {
        nIndex =
            m_pFontFamilyBox->findData(s.trimmed(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (nIndex >= 0)
            break;
    }
    const bool bWasBusy = m_bBusy;
    // Setting the index emits the box's change signals. The busy flag is up meanwhile, so a slot
    // that asks isBusy() can tell this from a choice by the user; the old value is put back
    // afterwards.
    m_bBusy = true;
    m_pFontFamilyBox->setCurrentIndex(nIndex);
    m_bBusy = bWasBusy;
}

void QMainWnd::onUI_TextFontSizeValue()
{
    QDbView* pView = dbView(-1);
    _CEditInterface* pEditor = pView ? pView->curContentEditor() : nullptr;
    if (!pEditor || isBusy() || !m_pFontSizeBox)
        return;
    const double dSize = pEditor->fontSize();
    const double dShown = m_pFontSizeBox->currentText().toDouble();
    // Sizes are compared as numbers with a small tolerance, so a box that already shows the size
    // in another spelling is left alone.
    if (qAbs(dSize - dShown) <= 0.00001)
        return;
    // The format drops trailing zeros, so 12.0 is looked up as "12" and 10.5 as "10.5"; a size not
    // in the list gives -1 and clears the selection.
    const int nIndex =
        m_pFontSizeBox->findText(QString::number(dSize, 'g', 6), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (nIndex == m_pFontSizeBox->currentIndex())
        return;
    const bool bWasBusy = m_bBusy;
    m_bBusy = true;
    m_pFontSizeBox->setCurrentIndex(nIndex);
    m_bBusy = bWasBusy;
}

void QMainWnd::getRunTimeStatus(QStringList& vStatus) const
{
    // Words are only appended: with no view or during an operation the list comes back as it was
    // passed in.
    QDbView* pView = m_pDbTabs ? dbView(-1) : nullptr;
    if (!pView || isBusy())
        return;
    if (g_xOpt.m_bStorageCanEncrypt)
        vStatus << QStringLiteral("E");
    vStatus << QStringLiteral("CURDB");
    vStatus << (pView->isReadonly() ? QStringLiteral("DBRO") : QStringLiteral("DBRW"));
    // The panes are tested in a chain, so at most one of these words is given.
    if (pView->isOutlinePaneVisible())
        vStatus << QStringLiteral("OUTLINE");
    else if (pView->isLabelPaneVisible())
        vStatus << QStringLiteral("LABELTREE");
    else if (pView->isThreadPaneVisible())
        vStatus << QStringLiteral("THREADLIST");
    else if (pView->isCalendarPaneVisible())
        vStatus << QStringLiteral("CALENDAR");
    else if (pView->isSavedSearchesPaneVisible())
        vStatus << QStringLiteral("SEARCHES");
    else if (pView->isOverviewPaneVisible())
        vStatus << QStringLiteral("OVERVIEW");
    // Words about the note and its editor need a current item; the label and search result words
    // further down do not.
    if (!pView->curInfoItem().isEmpty()) {
        vStatus << QStringLiteral("CURINFOITEM");
        const QString sDoc = pView->curDocName();
        // The general word comes for each default note, the specific one only when the name
        // matches the table exactly, including case.
        if (isDefNoteFn(sDoc, true)) {
            vStatus << QStringLiteral("DEFNOTE");
            static const char* const s_vKinds[][2] = {{"_~_~_notes.html", "DEFHTMLNOTE"},
                                                      {"_~_~_notes.qrich", "DEFRICHNOTE"},
                                                      {"_~_~_notes.txt", "DEFTEXTNOTE"},
                                                      {"_~_~_notes.md", "DEFMDNOTE"},
                                                      {"_~_~_notes.rtf", "DEFRTFNOTE"}};
            for (const auto& x : s_vKinds) {
                if (sDoc == QLatin1String(x[0])) {
                    vStatus << QLatin1String(x[1]);
                    break;
                }
            }
        }
        if (_CEditInterface* pEditor = pView->curContentEditor()) {
            const bool bRo = pEditor->isReadonly();
            const bool bSel = pEditor->hasSelection();
            // One editor kind is chosen, and its words come together. An editable rich note with a
            // selection gives RICHEDIT, EDITING, RICHSELECTED, CONTENTSELECTED and FORMATTED; the
            // same note read-only gives RICHVIEW and no EDITING.
            if (pEditor->isHtmlEdit()) {
                vStatus << (bRo ? QStringList{QStringLiteral("HTMLVIEW")}
                                : QStringList{QStringLiteral("HTMLEDIT"), QStringLiteral("EDITING")});
                if (bSel)
                    vStatus << QStringLiteral("HTMLSELECTED") << QStringLiteral("CONTENTSELECTED");
                // Markdown in the HTML editor is reported as a view, in the plain editor further
                // down as an edit of its source.
                if (pEditor->isMarkdown())
                    vStatus << QStringLiteral("MARKDOWNVIEW");
                vStatus << QStringLiteral("FORMATTED");
            } else if (pEditor->isRichEdit()) {
                vStatus << (bRo ? QStringList{QStringLiteral("RICHVIEW")}
                                : QStringList{QStringLiteral("RICHEDIT"), QStringLiteral("EDITING")});
                if (bSel)
                    vStatus << QStringLiteral("RICHSELECTED") << QStringLiteral("CONTENTSELECTED");
                vStatus << QStringLiteral("FORMATTED");
            } else if (pEditor->isPlainEdit()) {
                vStatus << (bRo ? QStringList{QStringLiteral("PLAINVIEW")}
                                : QStringList{QStringLiteral("PLAINEDIT"), QStringLiteral("EDITING")});
                if (bSel)
                    vStatus << QStringLiteral("PLAINTEXTSELECTED") << QStringLiteral("CONTENTSELECTED");
                if (pEditor->isMarkdown())
                    vStatus << QStringLiteral("MARKDOWNEDIT");
                vStatus << QStringLiteral("PLAINTEXT");
            }
            // Selected attachments are reported only while the view has a content editor.
            if (pView->countOfSelectedAttachments() > 0)
                vStatus << QStringLiteral("FILESELECTED");
            if (pEditor->isTableInContext())
                vStatus << QStringLiteral("TABLE");
            if (pEditor->isImageInContext())
                vStatus << QStringLiteral("IMAGE");
            if (pEditor->isLinkInContext())
                vStatus << QStringLiteral("URL");
            if (!pEditor->docFile().isEmpty())
                vStatus << QStringLiteral("CURDOC");
        }
    }
    if (!pView->curLabelItem().isEmpty())
        vStatus << QStringLiteral("CURLABELITEM");
    if (m_pSearchResPane && m_pSearchResPane->getSelCount() > 0)
        vStatus << QStringLiteral("RESULTSELECTED");
}

// ---- style sheets ----

void QMainWnd::reloadQss()
{
    const qint64 nNow = _CClock::now().toMSecsSinceEpoch();
    // With the last reload at 10000 ms, a call at 11500 is dropped and one at 12001 goes through.
    // Zero means no reload to wait for.
    if (s_nLastQssReload != 0 && nNow - s_nLastQssReload <= 2000) {
        qDebug().noquote() << "Consecutive reloads of qss ignored;"
                           << "nMSecsSinceLast" << (nNow - s_nLastQssReload);
        return;
    }
    reloadQssFiles(g_xOpt.getQssFiles());
    // The time is taken again after the work, so a slow reload does not use up its own waiting
    // period.
    s_nLastQssReload = _CClock::now().toMSecsSinceEpoch();
}

void QMainWnd::reloadQssAfterChange()
{
    // Clears the waiting period, so this reload is carried out even right after another one.
    s_nLastQssReload = 0;
    reloadQss();
}

QString QMainWnd::joinQssFiles(const QStringList& vFiles)
{
    static const QRegularExpression reComment(QStringLiteral("/\\*([\\s\\S]*?)\\*/"));
    QString sAll;
    // The order of the files matters: in a style sheet a later rule overrides an equally specific
    // earlier one. Paths that are no files are skipped.
    for (const QString& sPath : vFiles) {
        if (!QFileInfo(sPath).isFile())
            continue;
        QString s = _CTextFile::load(sPath, QStringLiteral("auto"));
        // The pattern stops at the first closing mark, so rules standing between two comments are
        // kept.
        s.remove(reComment);
        // The pairs must go first; replacing single carriage returns before them would turn each
        // Windows line end into two line breaks.
        s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (!s.isEmpty())
            sAll += s + QLatin1Char('\n');
    }
    return sAll;
}

void QMainWnd::reloadQssFiles(const QStringList& vFiles)
{
    QElapsedTimer xTimer;
    xTimer.start();
    if (vFiles.isEmpty())
        return;
    // The macros are replaced in the joined text, before the redundant parts are taken out, so the
    // clean-up sees the final values.
    const QString sQss = _CCssUtils::eliminateRedundant(g_xOpt.applyAppUiMacros(joinQssFiles(vFiles), true));
    // When nothing is left, the style sheet in use stays instead of being wiped.
    if (!sQss.isEmpty()) {
        qApp->setStyleSheet(sQss);
        if (g_xOpt.m_bAppTweakDumpAppQssToFile) {
            // A program file named "app" with major version 3 gives "app3_ui.qss" in the home
            // directory; the result of the write is ignored, as the dump has no effect on the
            // loaded style.
            const QString sName = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                                  QString::number(g_xOpt.m_nVerMajor) + QStringLiteral("_ui") +
                                  QStringLiteral(".qss");
            (void)_CTextFile::saveUtf8(_CLocalFile::concatenate(QDir::homePath(), sName, QStringLiteral("/")),
                                       sQss, true);
        }
    }
    adjustTitleBarColor(this);
    qDebug().noquote() << "Qss loaded:" << vFiles.join(QLatin1Char(';')) << "nMsecs" << xTimer.elapsed();
}

void QMainWnd::onReloadQss()
{
    const QStringList vFiles = g_xOpt.getQssFiles();
    bool bDue = false;
    for (const QString& s : vFiles) {
        const QFileInfo x(s);
        // The current time is stored, not the file's, so one reload covers all files changed so
        // far. With files changed at 100 and 105 and a check at 110, the styles load once and the
        // next check finds neither newer than 110.
        if (x.isFile() && x.lastModified().toSecsSinceEpoch() > s_nLastQssChange) {
            s_nLastQssChange = _CClock::now().toSecsSinceEpoch();
            bDue = true;
            break;
        }
    }
    // Loads directly, without going through reloadQss, so the two second limit neither holds it
    // back nor is restarted by it.
    if (bDue)
        reloadQssFiles(vFiles);
}

void QMainWnd::paintColorBar(const QString& sActionKey, QToolButton* pButton, const QColor& clr)
{
    QAction* pAct = action(sActionKey);
    if (!pAct)
        return;
    const int z = g_xOpt.m_nAppUIIconSizeZoomLevel;
    // The zoom is a percentage: a button icon of 24 at 150 gives 36 pixels.
    const int nSide = qMax(1, static_cast<int>(g_xOpt.m_nAppUIIconSizeButton * z / 100.0));
    QPixmap xPix = pAct->icon().pixmap(QSize(nSide, nSide), QIcon::Normal, QIcon::Off);
    // An action without an icon gets a transparent square, so there is something to paint the bar
    // on.
    if (xPix.isNull()) {
        xPix = QPixmap(nSide, nSide);
        xPix.fill(Qt::transparent);
    }
    // The size is read from the pixmap, because an icon may deliver a smaller one than was asked
    // for.
    const int w = xPix.width(), h = xPix.height();
    // Three pixels at 100 percent; 150 gives 4.5, cut to 4. Below 34 percent the result is 0 and
    // the rectangle is empty, so no bar is drawn.
    const int b = static_cast<int>(z / 100.0 * 3);
    QPainter xPainter(&xPix);
    xPainter.setPen(Qt::NoPen);
    // A fully transparent colour would paint nothing and leave the former bar in the icon, so the
    // button's background colour is painted over it.
    const QColor clrBar = clr.alpha() != 0 || !pButton ? clr : pButton->palette().color(QPalette::Window);
    // Both corners belong to the rectangle: with h 36 and b 4 the rows 32 to 35 are filled.
    xPainter.fillRect(QRect(QPoint(0, h - b), QPoint(w - 1, h - 1)), clrBar);
    // The painter must let go of the pixmap before it is handed to the icon.
    xPainter.end();
    pAct->setIcon(QIcon(xPix));
    // Keeps the colour as given, also when it is transparent and the bar was painted in the
    // background colour.
    pAct->setData(clr);
}

void QMainWnd::onForeColorChanged(const QColor& clr)
{
    paintColorBar(QStringLiteral("Menu.Text.ForeColor"), m_pBtnForeColor, clr);
}

void QMainWnd::onBackColorChanged(const QColor& clr)
{
    paintColorBar(QStringLiteral("Menu.Text.BackColor"), m_pBtnBackColor, clr);
}

// ---- relaunch ----

QMainWnd::_TStarter QMainWnd::s_fnStarter = &QMainWnd::startDetached;

// The default behind s_fnStarter, through which relaunch starts the program, so another function
// of the same form can take its place. The empty directory makes the new process inherit the
// current one.
bool QMainWnd::startDetached(const QString& sProgram, const QStringList& vArgs, qint64* pPid)
{
    return QProcess::startDetached(sProgram, vArgs, QString(), pPid);
}

// Hands on the choice of settings location and the event log file, so the new instance works with
// the same ones; without a log file that argument is left out.
QStringList QMainWnd::relaunchArguments()
{
    QStringList v{g_xOpt.m_bPortableIni ? QStringLiteral("--portable") : QStringLiteral("--userIni")};
    if (!_CEventLogItems::s_sAppEventsLogFile.isEmpty())
        v << QStringLiteral("--logfile=") + _CEventLogItems::s_sAppEventsLogFile;
    return v;
}

void QMainWnd::relaunch()
{
    // The windows are closed first, so their questions are answered before a second instance can
    // start.
    QApplication::closeAllWindows();
    // Only an accepted close starts the new instance (a cancelled save question keeps
    // this one running alone).
    if (!m_bClosing)
        return;
    const QString sProgram = QCoreApplication::applicationFilePath();
    const QStringList vArgs = relaunchArguments();
    qint64 nPid = 0;
    // A missing starter counts as a failed start. Failure is only logged: the close has been
    // accepted by then and is not taken back.
    if (!s_fnStarter || !s_fnStarter(sProgram, vArgs, &nPid))
        qCritical().noquote() << "Failed to relaunch:" << sProgram << vArgs.join(QLatin1Char(' '));
    else
        qDebug().noquote() << "Relaunched:" << sProgram << "pid" << nPid;
}
