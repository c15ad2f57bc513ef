// The state refresh: a timer recomputes on every tick the enabled, checked and visible
// states of every action from the current view, the window and the settings, runs the
// idle lock with its countdown and keeps the window title current. Each rule is also a
// slot of its own (onUI_ and the command it serves).
#include "app/Application.h"
#include "app/QMainWnd.h"
#include "app/StartUp.h"

#include "editors/EditInterface.h"
#include "search/QAdvSearchForm.h"
#include "search/QDbSearchResPane.h"
#include "panes/QReminderPane.h"
#include "settings/AppSettings.h"
#include "widgets/QComboBoxFontFamily.h"
#include "widgets/QComboBoxFontSize.h"
#include "widgets/QLineEditQueryInput.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/QToolButtonTransparent.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QStatusBar>

namespace {
// Reduces a tool bar setting to its names, so that two texts compare without regard to case or row
// marks: "Edit||Font" gives edit and font.
QStringList bandList(const QString& sText)
{
    return sText.toLower().split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// Between two ticks the save commands keep the state of the last one: a word typed and
// Ctrl+S pressed at once met a disabled Save, and the key did nothing. So each key press
// (its shortcut check comes first) and each mouse press brings their states up to date
// before the shortcut, the menu or the button sees them. One filter serves the application.
class _CCommitStateOnInput : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* pObj, QEvent* pEvent) override
    {
        // The filter sees the events of the whole application, so the type is tested before
        // anything else. Passing on the base class result lets the event continue to its receiver.
        const QEvent::Type n = pEvent->type();
        if (n == QEvent::ShortcutOverride || n == QEvent::MouseButtonPress) {
            // The cast gives null while there is no main window, and the event then just passes.
            if (auto* p = qobject_cast<QMainWnd*>(QMainWndBase::s_pMainWnd))
                p->onUI_CommitCommands();
        }
        return QObject::eventFilter(pObj, pEvent);
    }
};
} // namespace

// May be called repeatedly: the static pointer lets one filter through. The filter is a child of
// the application object and goes with it, which also clears the pointer; without an application
// object nothing is installed.
void QMainWnd::installCommitStateOnInput()
{
    static QPointer<QObject> s_pFilter;
    if (s_pFilter || !qApp)
        return;
    s_pFilter = new _CCommitStateOnInput(qApp);
    qApp->installEventFilter(s_pFilter);
}

// Reached from the input filter, which can fire while the window is still being built or already
// closing, hence the same guard as in onUI_UpdateState. It runs on key and mouse presses, so what
// it calls must stay quick.
void QMainWnd::onUI_CommitCommands()
{
    if (m_bInitializing || m_bClosing)
        return;
    onUI_CommitDb();
    onUI_CommitAllDbs();
}

// A key without an action is skipped silently, so the rules can name actions without testing for
// them.
void QMainWnd::setActionEnabled(const char* pszKey, bool bEnabled)
{
    if (QAction* p = action(QLatin1String(pszKey)))
        p->setEnabled(bEnabled);
}

void QMainWnd::setActionChecked(const char* pszKey, bool bChecked)
{
    // setChecked emits toggled but not triggered, so refreshing a check mark does not run a
    // command connected to triggered.
    if (QAction* p = action(QLatin1String(pszKey)))
        p->setChecked(bChecked);
}

// Walks the tabs by index and passes over pages that are not database views. The callback must not
// close or move tabs, or the walk would skip some.
void QMainWnd::forEachView(const std::function<void(QDbView*)>& fn) const
{
    if (!m_pDbTabs)
        return;
    for (int i = 0; i < m_pDbTabs->count(); ++i) {
        if (auto* p = qobject_cast<QDbView*>(m_pDbTabs->widget(i)))
            fn(p);
    }
}

// An HTML or rich text editor must be writable and have no image in context. A plain editor passes
// without these two tests. The keyboard focus plays no part here, unlike in isTextStyleAllowed.
bool QMainWnd::isTextFormattingAllowed() const
{
    QDbView* pView = m_pDbTabs ? dbView(-1) : nullptr;
    _CEditInterface* pEditor = pView ? pView->curContentEditor() : nullptr;
    if (!pEditor || isBusy() || isLockScreenVisible())
        return false;
    if (pEditor->isHtmlEdit() || pEditor->isRichEdit())
        return !pEditor->isReadonly() && !pEditor->isImageInContext();
    return pEditor->isPlainEdit();
}

// Tells whether a named style has a target. The outline with the focus is enough, though a content
// editor must exist and the view must be writable; otherwise the editor itself needs the focus,
// write access and a format that can hold styles.
bool QMainWnd::isTextStyleAllowed() const
{
    QDbView* pView = m_pDbTabs ? dbView(-1) : nullptr;
    if (!pView || isBusy())
        return false;
    _CEditInterface* pEditor = pView->curContentEditor();
    if (!pEditor || pView->isReadonly() || isLockScreenVisible())
        return false;
    if (pView->outlinePaneHasFocus())
        return true;
    return pEditor->hasFocus() && !pEditor->isReadonly() && (pEditor->isHtmlEdit() || pEditor->isRichEdit());
}

// In the editor a style needs selected text, in the outline the focus suffices. The view and its
// editor are used without a null test because isTextStyleAllowed has just proved both.
bool QMainWnd::isStyleEntryAllowed() const
{
    if (!isTextStyleAllowed())
        return false;
    QDbView* pView = dbView(-1);
    return pView->outlinePaneHasFocus() || pView->curContentEditor()->hasSelection();
}

QString QMainWnd::appTitle()
{
    QString s = _CStartUp::applicationName();
    static const QRegularExpression reNotVersion(QStringLiteral("[^\\d\\.]"));
    // The pattern finds a character that is neither digit nor dot. An empty state or one like
    // "7.1" therefore adds the version to the name, while a state containing a letter leaves the
    // name alone.
    if (g_xOpt.m_sVerState.isEmpty() || !reNotVersion.match(g_xOpt.m_sVerState).hasMatch())
        s += QLatin1Char(' ') + _CStartUp::versionWithState();
    return s;
}

void QMainWnd::showAppIdleStatus(const QString& sText)
{
    if (m_pAppIdleStatus && m_pAppIdleStatus->text() != sText)
        m_pAppIdleStatus->setText(sText);
}

// The rules run first and the lock-out last, because the rules would otherwise enable actions
// again behind the lock screen. As the idle check stands between them, a lock that falls due now
// is covered in the same tick.
void QMainWnd::onUI_UpdateState()
{
    if (m_bInitializing || m_bClosing)
        return;
    onUI_UpdateStateForDbView();
    onUI_UpdateStateForMainWnd();
    onUI_UpdateStateForPlugins();

    QString sIdle;
    const int nMinutes = g_xOpt.m_nAppUIIdleMinutesToLock;
    // A setting of 0 or less turns the idle lock off. The text stays empty then, which also wipes
    // a countdown shown before.
    if (!isLockScreenVisible() && nMinutes > 0) {
        // Without the application object the idle time counts as 0, so the lock does not fall due.
        const int nIdle = m_pApp ? m_pApp->secondsInIdle() : 0;
        const int nLeft = nMinutes * 60 - nIdle;
        if (nLeft <= 0) {
            lockScreen();
        } else if (nIdle >= 4) {
            // The countdown appears from the fourth idle second on. With 10 minutes set and 75
            // seconds idle, 525 seconds are left: "00:08:45", shown as "08:45" since the hours are
            // zero.
            sIdle = QString::asprintf("%02d:%02d:%02d", nLeft / 3600, nLeft / 60 % 60, nLeft % 60);
            if (sIdle.startsWith(QLatin1String("00:")))
                sIdle.remove(0, 3);
        }
    }
    showAppIdleStatus(sIdle);
    // Behind the lock screen nothing but leaving the program stays enabled.
    if (isLockScreenVisible())
        setActionsLockedOut(true);
}

// Matches the actions to the view's commands by the number in their data. Without a view, or
// behind the lock screen, vStates stays empty and the actions fall back to disabled, unchecked and
// visible.
void QMainWnd::onUI_UpdateStateForDbView()
{
    QDbView* pView = m_pDbTabs ? dbView(-1) : nullptr;
    const bool bLocked = isLockScreenVisible();
    const bool bPaneFocus =
        m_pSearchResPane && m_pSearchResPane->isVisible() && !bLocked && m_pSearchResPane->hasFocus();
    // One batch per tick: the view takes its pane counts and focus once for every id.
    std::vector<QDbView::_CCommandState> vStates;
    // The range starts at 0, so that a command's id is also its position in vStates.
    if (pView && !bLocked)
        pView->queryCommandStates(0, QDbView::s_nLastCmdID, vStates);
    for (QAction* p : m_vDbViewActions) {
        if (!p)
            continue;
        const uint nID = p->data().toUInt();
        bool bChecked = false, bVisible = true, bEnabled = false;
        // While the results pane has the focus, these four ids act on its rows instead of the
        // view. 21 needs a count above 0, 102 exactly one selected row, 22 and 23 at least one;
        // with three rows selected 102 is off and 22 is on.
        if (bPaneFocus && (nID == 21 || nID == 22 || nID == 23 || nID == 102)) {
            const int nSel = m_pSearchResPane->getSelCount();
            if (nID == 21)
                bEnabled = m_pSearchResPane->getCount(false) > 0;
            else if (nID == 102)
                bEnabled = nSel == 1;
            else
                bEnabled = nSel > 0;
        } else if (nID < vStates.size()) {
            const QDbView::_CCommandState& x = vStates[nID];
            bEnabled = x.bEnabled;
            bChecked = x.bChecked;
            bVisible = x.bVisible;
        }
        p->setEnabled(bEnabled);
        p->setChecked(bChecked);
        if (p->isVisible() != bVisible)
            p->setVisible(bVisible);
    }
}

// A new rule needs its call here to be refreshed by the timer. It then runs on every tick, so it
// should do no slow work.
void QMainWnd::onUI_UpdateStateForMainWnd()
{
    onUI_NewDb();
    onUI_OpenDb();
    onUI_CommitDb();
    onUI_CommitAllDbs();
    onUI_CloseDb();
    onUI_CloseAllDbs();
    onUI_CloseOtherDbs();
    onUI_ClearMru();
    onUI_BtnEditor();
    onUI_SearchAsType();
    onUI_AdvSearchForm();
    onUI_TextFontFamilyState();
    onUI_TextFontSizeState();
    onUI_TextForeColor();
    onUI_TextBackColor();
    onUI_DefineStylesheet();
    onUI_ManageStylesheet();
    onUI_StylesheetItems();
    onUI_ManagePlugins();
    onUI_FullScreen();
    onUI_ToggleSearchResPane();
    onUI_ToggleStatusBar();
    onUI_ShowAllToolBars();
    onUI_ShowNoneToolBars();
    onUI_ShowDefToolBars();
    onUI_ToggleToolBar();
    onUI_DbTabNext();
    onUI_Options();
    onUI_ToggleNavPane();
    onUI_ToggleNavPaneTabs();
    onUI_ToggleNavPaneToolBar();
    onUI_ShowTabOutline();
    onUI_ShowTabLabel();
    onUI_ShowTabThread();
    onUI_ShowTabCalendar();
    onUI_ShowTabSearch();
    onUI_ShowTabOverview();
    onUI_ToggleRelationPane();
    onUI_ToggleRelationPaneToolBar();
    onUI_ShowRelationPane();
    onUI_HideRelationPane();
    onUI_ShowRelationPaneAuto();
    onUI_ShowIndirectLinks();
    onUI_DefLang();
    onUI_ChangeUiLanguage();
    onUI_ClearSearchResPane();
    onUI_ToggleReminderPane();
    onUI_FindPhraseLineEdit();
    // Has to come last: with no tab open it disables actions and hides panes that the rules above
    // have just dealt with.
    onUI_MainWnd();
}

// ---- the single rules ----

void QMainWnd::onUI_NewDb()
{
    setActionEnabled("Menu.Database.New", !isLockScreenVisible());
}

void QMainWnd::onUI_OpenDb()
{
    setActionEnabled("Menu.Database.Open", !isLockScreenVisible());
}

// Called by the timer and by the input filter, so that Save is current at the moment of a key or
// mouse press.
void QMainWnd::onUI_CommitDb()
{
    QDbView* p = m_pDbTabs ? dbView(-1) : nullptr;
    setActionEnabled("Menu.Database.Save", p && p->hasChangesToSave());
}

void QMainWnd::onUI_CommitAllDbs()
{
    bool b = false;
    // Once a view with changes is found, the test stops at b and the remaining views are not
    // asked.
    forEachView([&b](QDbView* p) { b = b || p->hasChangesToSave(); });
    setActionEnabled("Menu.Database.SaveAll", b);
}

void QMainWnd::onUI_CloseDb()
{
    setActionEnabled("Menu.Database.Close", countOfDbViews() > 0 && !isBusy());
}

void QMainWnd::onUI_CloseAllDbs()
{
    setActionEnabled("Menu.Database.CloseAll", !isBusy() && countOfDbViews() > 0);
}

// Needs at least two views, since one of them stays open.
void QMainWnd::onUI_CloseOtherDbs()
{
    setActionEnabled("Menu.Database.CloseOthers", !isBusy() && countOfDbViews() > 1);
}

void QMainWnd::onUI_BtnEditor()
{
    if (m_pBtnEditorMode)
        m_pBtnEditorMode->setEnabled(countOfDbViews() > 0);
}

void QMainWnd::onUI_SearchAsType()
{
    setActionEnabled("Menu.Search.AsYouType", countOfDbViews() > 0 && !isLockScreenVisible());
}

void QMainWnd::onUI_AdvSearchForm()
{
    setActionEnabled("Menu.Search.Advanced", countOfDbViews() > 0 && !isLockScreenVisible());
}

void QMainWnd::onUI_TextFontFamilyState()
{
    if (m_pFontFamilyBox)
        m_pFontFamilyBox->setEnabled(isTextFormattingAllowed());
}

void QMainWnd::onUI_TextFontSizeState()
{
    if (m_pFontSizeBox)
        m_pFontSizeBox->setEnabled(isTextFormattingAllowed());
}

// The colour button on the tool bar has the first action as its default action, so it is enabled
// and disabled along with it.
void QMainWnd::onUI_TextForeColor()
{
    const bool b = isTextFormattingAllowed();
    setActionEnabled("Menu.Text.ForeColor", b);
    setActionEnabled("Menu.Text.ChooseForeColor", b);
}

void QMainWnd::onUI_TextBackColor()
{
    const bool b = isTextFormattingAllowed();
    setActionEnabled("Menu.Text.BackColor", b);
    setActionEnabled("Menu.Text.ChooseBackColor", b);
}

void QMainWnd::onUI_DefineStylesheet()
{
    setActionEnabled("Menu.Stylesheet.Define", !isBusy() && !isLockScreenVisible());
}

void QMainWnd::onUI_ManageStylesheet()
{
    setActionEnabled("Menu.Stylesheet.Manage", !isBusy() && !isLockScreenVisible());
}

// Goes by the object name given in prepareMenuStylesheetEntries, so the define and manage
// commands, the separators and the "( Empty )" placeholder keep their own state. An open menu thus
// follows a change of focus or selection.
void QMainWnd::onUI_StylesheetItems()
{
    if (!m_pMenuStylesheet)
        return;
    const bool b = isStyleEntryAllowed();
    for (QAction* p : m_pMenuStylesheet->actions()) {
        if (p->objectName().startsWith(QLatin1String("Menu.Stylesheet.Item")))
            p->setEnabled(b);
    }
}

void QMainWnd::onUI_ManagePlugins()
{
    setActionEnabled("Menu.Plugins.Manage", !isBusy() && !isLockScreenVisible());
}

void QMainWnd::onUI_FullScreen()
{
    // Read from the window, not from a setting, so the mark is also right when the system changes
    // the state.
    setActionChecked("Menu.View.FullScreen", windowState().testFlag(Qt::WindowFullScreen));
}

void QMainWnd::onUI_ToggleSearchResPane()
{
    const bool b = countOfDbViews() > 0 && !isLockScreenVisible();
    setActionEnabled("Menu.View.SearchResPane", b);
    setActionChecked("Menu.View.SearchResPane", b && m_pSearchResPane && m_pSearchResPane->isVisible());
}

void QMainWnd::onUI_ToggleStatusBar()
{
    setActionChecked("Menu.View.StatusBar", g_xOpt.m_bViewStatusBarVisible);
}

// Checked when the setting names every bar; its order, row marks and unknown names make no
// difference. The entry is disabled while checked, as there is nothing left to show.
void QMainWnd::onUI_ShowAllToolBars()
{
    const QStringList v = bandList(g_xOpt.m_sAppUIToolBars);
    bool bAll = true;
    for (QToolBarEx* p : m_vToolBars)
        bAll = bAll && v.contains(p->windowTitle().toLower());
    setActionChecked("Menu.View.TB.All", bAll);
    setActionEnabled("Menu.View.TB.All", !bAll);
}

void QMainWnd::onUI_ShowNoneToolBars()
{
    // Empty text is what onShowNoneToolBars leaves behind.
    const bool bEmpty = g_xOpt.m_sAppUIToolBars.isEmpty();
    setActionEnabled("Menu.View.TB.None", !bEmpty);
    setActionChecked("Menu.View.TB.None", bEmpty);
}

void QMainWnd::onUI_ShowDefToolBars()
{
    const QStringList v = bandList(g_xOpt.m_sAppUIToolBars);
    const QStringList vDef = bandList(QLatin1String(QMainWnd::kDefaultToolBars));
    // Equal length plus every default name present means the same set, whatever the order:
    // "font||edit" would match a default of "edit|font".
    bool bDef = v.size() == vDef.size();
    for (const QString& s : vDef)
        bDef = bDef && v.contains(s);
    setActionChecked("Menu.View.TB.Default", bDef);
    setActionEnabled("Menu.View.TB.Default", !bDef);
}

void QMainWnd::onUI_ToggleToolBar()
{
    for (QAction* p : m_vToolBarActions) {
        // Taken from the setting, not from the bar on screen, so a command that shows or hides a
        // bar must update the setting too.
        if (p)
            p->setChecked(g_xOpt.isToolbarEnabled(p->data().toString()));
    }
}

void QMainWnd::onUI_DbTabNext()
{
    setActionEnabled("Menu.View.DbTabNext", countOfDbViews() > 1 && !isLockScreenVisible());
}

void QMainWnd::onUI_Options()
{
    setActionEnabled("Menu.App.Options", !isLockScreenVisible());
}

// Keeps the menu action and the separate button in step; the button may be missing. The lock
// screen disables both but leaves the check mark, which tells whether the pane is visible.
void QMainWnd::onUI_ToggleNavPane()
{
    QDbView* pView = m_pDbTabs ? dbView(-1) : nullptr;
    const bool bEnabled = pView && !isLockScreenVisible();
    const bool bChecked = pView && pView->isNavigationPaneVisible();
    setActionEnabled("Menu.View.NavigationPane", bEnabled);
    setActionChecked("Menu.View.NavigationPane", bChecked);
    if (m_pBtnNavPane) {
        m_pBtnNavPane->setEnabled(bEnabled);
        m_pBtnNavPane->setChecked(bChecked);
    }
}

void QMainWnd::onUI_ToggleNavPaneTabs()
{
    QDbView* pView = m_pDbTabs ? dbView(-1) : nullptr;
    const bool bNav = pView && pView->isNavigationPaneVisible();
    setActionEnabled("Menu.View.NavigationTabs", bNav && !isLockScreenVisible());
    // bNav is true only when there is a view, so it also guards the call through pView.
    setActionChecked("Menu.View.NavigationTabs", bNav && pView->isNavigationPaneTabsVisible());
}

void QMainWnd::onUI_ToggleNavPaneToolBar()
{
    QDbView* pView = m_pDbTabs ? dbView(-1) : nullptr;
    const bool bNav = pView && pView->isNavigationPaneVisible();
    setActionEnabled("Menu.View.NavigationToolbar", bNav && !isLockScreenVisible());
    setActionChecked("Menu.View.NavigationToolbar", bNav && pView->isNavigationPaneToolBarVisible());
}

namespace {
// Shared by the six rules below. nTab is compared with curNavTab, so the numbers 0 to 5 they pass
// must follow the order of the navigation tabs; moving a tab means changing its rule.
void navTabRule(QMainWnd* pWnd, const char* pszKey, int nTab)
{
    QDbView* pView = pWnd->dbTabs() ? pWnd->dbView(-1) : nullptr;
    const bool bEnabled = pView && !pWnd->isLockScreenVisible();
    if (QAction* p = pWnd->action(QLatin1String(pszKey))) {
        p->setEnabled(bEnabled);
        // bEnabled goes first because it implies a view; without one pView is not touched and the
        // mark is cleared.
        p->setChecked(bEnabled && pView->curNavTab() == nTab);
    }
}
} // namespace

void QMainWnd::onUI_ShowTabOutline()
{
    navTabRule(this, "Menu.View.Outline", 0);
}

void QMainWnd::onUI_ShowTabLabel()
{
    navTabRule(this, "Menu.View.LabelTree", 1);
}

void QMainWnd::onUI_ShowTabThread()
{
    navTabRule(this, "Menu.View.ThreadList", 2);
}

void QMainWnd::onUI_ShowTabCalendar()
{
    navTabRule(this, "Menu.View.Calendar", 3);
}

void QMainWnd::onUI_ShowTabSearch()
{
    navTabRule(this, "Menu.View.Searches", 4);
}

void QMainWnd::onUI_ShowTabOverview()
{
    navTabRule(this, "Menu.View.Overview", 5);
}

void QMainWnd::onUI_ToggleRelationPane()
{
    QDbView* pView = m_pDbTabs ? dbView(-1) : nullptr;
    const bool bEnabled = pView && !isLockScreenVisible();
    setActionEnabled("Menu.View.RelationPane", bEnabled);
    setActionChecked("Menu.View.RelationPane", bEnabled && pView->isRelationPaneVisible());
}

void QMainWnd::onUI_ToggleRelationPaneToolBar()
{
    QDbView* pView = m_pDbTabs ? dbView(-1) : nullptr;
    const bool bRel = pView && pView->isRelationPaneVisible();
    setActionEnabled("Menu.View.RelationToolBar", bRel && !isLockScreenVisible());
    setActionChecked("Menu.View.RelationToolBar", bRel && pView->isRelationPaneToolBarVisible());
}

namespace {
// The three modes exclude one another: 0 hidden, 1 visible, 2 automatic. The check mark follows
// the setting even with no database open, when the action itself is disabled.
void relationModeRule(QMainWnd* pWnd, const char* pszKey, int nMode)
{
    if (QAction* p = pWnd->action(QLatin1String(pszKey))) {
        p->setEnabled(pWnd->dbTabs() && pWnd->dbView(-1) && !pWnd->isLockScreenVisible());
        p->setChecked(g_xOpt.m_nViewRelationPaneDisplayMode == nMode);
    }
}
} // namespace

void QMainWnd::onUI_ShowRelationPane()
{
    relationModeRule(this, "Menu.View.RelationPaneVisible", 1);
}

void QMainWnd::onUI_HideRelationPane()
{
    relationModeRule(this, "Menu.View.RelationPaneHidden", 0);
}

void QMainWnd::onUI_ShowRelationPaneAuto()
{
    relationModeRule(this, "Menu.View.RelationPaneAuto", 2);
}

void QMainWnd::onUI_ShowIndirectLinks()
{
    setActionEnabled("Menu.View.ShowIndirectLinks", m_pDbTabs && dbView(-1) && !isLockScreenVisible());
    setActionChecked("Menu.View.ShowIndirectLinks", g_xOpt.m_bRelationListShowIndirectLinks);
}

void QMainWnd::onUI_DefLang()
{
    // An empty language setting stands for the default language.
    setActionChecked("Menu.App.DefLang", g_xOpt.m_sAppUILanguage.isEmpty() && !isLockScreenVisible());
}

// Touches just the first entry whose data equals the language setting and stops there; the other
// entries are left as they are.
void QMainWnd::onUI_ChangeUiLanguage()
{
    for (QAction* p : m_vLangActions) {
        if (p && p->data().toString() == g_xOpt.m_sAppUILanguage) {
            p->setEnabled(!isLockScreenVisible());
            p->setChecked(true);
            break;
        }
    }
}

void QMainWnd::onUI_ClearSearchResPane()
{
    setActionEnabled("Menu.Results.Clear", m_pSearchResPane && m_pSearchResPane->hasFocus() &&
                                               m_pSearchResPane->getCount(true) > 0 &&
                                               !isLockScreenVisible());
}

void QMainWnd::onUI_ToggleReminderPane()
{
    if (m_pBtnReminder)
        m_pBtnReminder->setEnabled(countOfDbViews() > 0);
}

void QMainWnd::onUI_ToggleSearchForm()
{
    const bool b = countOfDbViews() > 0 && !isLockScreenVisible();
    setActionEnabled("Menu.View.SearchForm", b);
    setActionChecked("Menu.View.SearchForm", b && m_pSearchForm && m_pSearchForm->isVisible());
}

void QMainWnd::onUI_FindPhraseLineEdit()
{
    if (!m_pSearchAsYouType)
        return;
    m_pSearchAsYouType->setEnabled(countOfDbViews() > 0 && !isLockScreenVisible());
    // A negative delay turns off the search while typing, and the hint text says so; 0 still
    // counts as searching while typing. Handing the value over on each tick lets a changed setting
    // work at once.
    const int nDelay = g_xOpt.m_nAppTweakDelaySearchAsType;
    m_pSearchAsYouType->setPlaceholderText(
        nDelay >= 0
            ? g_xOpt.msgOf(QStringLiteral("Info.Hint.SearchAsYouType"),
                           QStringLiteral("Search as you type ..."))
            : g_xOpt.msgOf(QStringLiteral("Info.Hint.QuickSearch"), QStringLiteral("Quick search ...")));
    m_pSearchAsYouType->m_nSearchDelay = nDelay;
}

// Tells three cases apart: -1 while there is no tab widget, which just sets the plain title; open
// tabs, where the current view gives the title; and 0 tabs, where the panes depending on a
// database are emptied and hidden.
void QMainWnd::onUI_MainWnd()
{
    const int n = m_pDbTabs ? m_pDbTabs->count() : -1;
    const QString sApp = appTitle();
    QString sTitle = sApp;
    if (n > 0) {
        // Undoes the disabling done below while no tab was open. Behind the lock screen
        // setActionsLockedOut runs after this and has the last word.
        for (const char* psz : {"Menu.View.SearchForm", "Menu.View.ReminderPane"}) {
            QAction* p = action(QLatin1String(psz));
            if (p && !p->isEnabled())
                p->setEnabled(true);
        }
        if (QDbView* pView = dbView(-1)) {
            pView->onUI_DbView();
            QString sContent = pView->curContentTitle();
            if (sContent.isEmpty())
                sContent = QStringLiteral("N/A");
            // A note "Plan" in /data/work.db gives "Plan @ work.db - " followed by the application
            // title; an untitled one starts with "N/A".
            sTitle = sContent + QStringLiteral(" @ ") + QFileInfo(pView->dbFile()).fileName() +
                     QStringLiteral(" - ") + sApp;
        }
    } else if (n == 0) {
        setActionEnabled("Menu.View.SearchForm", false);
        if (m_pSearchForm && m_pSearchForm->isVisible())
            m_pSearchForm->setVisible(false);
        if (m_pSearchResPane) {
            // This branch repeats on each tick as long as no tab is open, so clearing a pane that
            // is already empty has to stay cheap.
            m_pSearchResPane->clearResults();
            m_pSearchResPane->clearHistory();
            setActionEnabled("Menu.View.SearchResPane", false);
            if (m_pSearchResPane->isVisible())
                m_pSearchResPane->setVisible(false);
        }
        setActionEnabled("Menu.View.ReminderPane", false);
        if (m_pReminderPane && m_pReminderPane->isVisible())
            m_pReminderPane->setVisible(false);
        showCurContentStatus(
            g_xOpt.msgOf(QStringLiteral("Info.Status.NoDbOpen"), QStringLiteral("No database opened")));
    }
    // Compared first, so that the system is not given the same title on every tick.
    if (windowTitle() != sTitle)
        setWindowTitle(sTitle);
}

// Brings the values in the two font boxes up to date at once when the selection moves; whether the
// boxes are enabled is left to the timer.
void QMainWnd::onEditSelectionChanged()
{
    onUI_TextFontFamilyValue();
    onUI_TextFontSizeValue();
}
