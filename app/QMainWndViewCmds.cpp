// The window's View commands (full screen, tabs, the panes inside every view and their
// layout settings), the text colour commands, the language commands and the web pages of
// the Help menu.
#include "app/QMainWnd.h"

#include "core/FileSizeScale.h"
#include "editors/EditInterface.h"
#include "settings/AppSettings.h"
#include "widgets/ComDlg.h"
#include "widgets/QMsgBox.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/UiChoices.h"

#include <QAction>
#include <QActionGroup>
#include <QCommandLinkButton>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>
#include <QUrl>

// Turns menu and button triggers into calls on the open database tabs, the current editor or the
// settings in g_xOpt. A toggle for pane tabs or toolbars reads the current view, gives the
// opposite state to the views through forEachView and then stores it in g_xOpt. Text colours
// travel through the data of the colour actions, so a new colour has to be announced before it is
// applied. Handlers that serve several menu entries find out which one was used from sender(), so
// they depend on being run by a signal. Commands that change tabs, panes or the language do
// nothing while the lock screen is up.
const char* const QMainWnd::s_pszWebBase = "https://tarnel.example.org";

// ---- window and tabs ----

void QMainWnd::onFullScreen()
{
    if (isLockScreenVisible())
        return;
    if (windowState().testFlag(Qt::WindowFullScreen))
        showNormal();
    else
        showFullScreen();
    // Read back from the window after the switch, so the setting follows the state the window
    // reports and not the one that was asked for.
    g_xOpt.m_bAppUIFullScreen = windowState().testFlag(Qt::WindowFullScreen);
}

void QMainWnd::onDbTabNext()
{
    const int n = m_pDbTabs ? m_pDbTabs->count() : 0;
    if (n < 1 || isLockScreenVisible())
        return;
    // The modulo wraps from the last tab to the first: with 3 tabs, index 2 gives (2 + 1) % 3 = 0.
    // The test for n < 1 above also keeps this from dividing by zero.
    m_pDbTabs->setCurrentIndex((m_pDbTabs->currentIndex() + 1) % n);
}

void QMainWnd::onPrepareMenuDbList()
{
    // Entries of the last opening go with this rebuild.
    for (QAction* p : m_pMenuDatabases->actions()) {
        // The entries are children of the window, not of the menu, so clear() below only takes
        // them out of the menu and would leave them alive. They are recognised by the object name
        // given to them further down.
        if (p->objectName() == QLatin1String("Menu.View.DatabaseItem"))
            p->deleteLater();
    }
    if (m_pDbListGroup)
        m_pDbListGroup->deleteLater();
    // Reset at once, because the early return below may leave without making a new group and the
    // old one is already due for deletion.
    m_pDbListGroup = nullptr;
    m_pMenuDatabases->clear();
    addActions(m_pMenuDatabases, {"Menu.View.DbTabNext"});
    if (countOfDbViews() < 1 || isLockScreenVisible())
        return;
    m_pMenuDatabases->addSeparator();
    m_pDbListGroup = new QActionGroup(this);
    m_pDbListGroup->setExclusive(true);
    const QString sHint =
        g_xOpt.hintOf(QStringLiteral("Menu.View.DatabaseItem"), QStringLiteral("Switch to"));
    for (int i = 0; i < m_pDbTabs->count(); ++i) {
        auto* pView = qobject_cast<QDbView*>(m_pDbTabs->widget(i));
        if (!pView)
            continue;
        const QString sPath = pView->dbFile();
        const QFileInfo xInfo(sPath);
        // Only an existing regular file gets its size in brackets; for anything else the bare path
        // is shown. Path and size go in with one arg() call, so a percent sequence inside the path
        // is not taken for a place marker.
        QString sText =
            xInfo.isFile()
                ? QStringLiteral("%1 (%2)").arg(
                      sPath, _CFileSizeScale(xInfo.size(), QStringLiteral("-- Byte"), true)._format())
                : sPath;
        // A single ampersand would mark a shortcut letter and vanish from the menu text: "R&D.db"
        // becomes "R&&D.db" and is displayed as "R&D.db". The status tip uses the untouched path.
        sText.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* p = new QAction(sText, this);
        p->setObjectName(QStringLiteral("Menu.View.DatabaseItem"));
        p->setCheckable(true);
        p->setChecked(i == m_pDbTabs->currentIndex());
        p->setStatusTip(sHint + QLatin1Char(' ') + sPath);
        // The tab index, not the loop's count of views, is stored, so a skipped widget does not
        // shift the entries after it. onOpenDbTab reads it back.
        p->setData(i);
        connect(p, &QAction::triggered, this, &QMainWnd::onOpenDbTab);
        m_pMenuDatabases->addAction(p);
        m_pDbListGroup->addAction(p);
    }
}

void QMainWnd::onOpenDbTab()
{
    auto* p = qobject_cast<QAction*>(sender());
    if (!p || countOfDbViews() < 1 || isLockScreenVisible())
        return;
    bool bOk = false;
    const int n = p->data().toInt(&bOk);
    // The index dates from the time the menu was built, so it is checked against the present
    // number of tabs before use.
    if (bOk && n >= 0 && n < m_pDbTabs->count())
        m_pDbTabs->setCurrentIndex(n);
}

void QMainWnd::onPrepareMenuItemLinking()
{
    if (m_pDbTabs && dbView(-1))
        addActions(m_pMenuItemLinking,
                   {"Menu.Outline.Link", "Menu.Outline.Unlink", nullptr, "Menu.Outline.Symlink",
                    "Menu.Outline.SymUnlink", "Menu.Outline.SymlinkJump"});
}

// ---- panes of the views ----

void QMainWnd::onToggleNavPaneTabs()
{
    // The current view decides for all of them, which brings views that differ back in step: if
    // its tabs are shown while another view hides them, both end up hidden. Nothing happens while
    // its navigation pane is hidden.
    QDbView* pCur = m_pDbTabs ? dbView(-1) : nullptr;
    if (!pCur || !pCur->isNavigationPaneVisible() || isLockScreenVisible())
        return;
    const bool bShow = !pCur->isNavigationPaneTabsVisible();
    forEachView([bShow](QDbView* p) { p->showNavigationPaneTabs(bShow); });
    g_xOpt.m_bViewNavigationPaneTabsVisible = bShow;
}

void QMainWnd::onToggleNavPaneToolBar()
{
    QDbView* pCur = m_pDbTabs ? dbView(-1) : nullptr;
    if (!pCur || !pCur->isNavigationPaneVisible() || isLockScreenVisible())
        return;
    const bool bShow = !pCur->isNavigationPaneToolBarVisible();
    forEachView([bShow](QDbView* p) { p->showNavigationPaneToolBar(-1, bShow); });
    g_xOpt.m_bViewNavigationPaneToolBarVisible = bShow;
}

void QMainWnd::onToggleRelationPaneToolBar()
{
    QDbView* pCur = m_pDbTabs ? dbView(-1) : nullptr;
    if (!pCur || !pCur->isRelationPaneVisible() || isLockScreenVisible())
        return;
    const bool bShow = !pCur->isRelationPaneToolBarVisible();
    forEachView([bShow](QDbView* p) { p->showRelationPaneToolBar(bShow); });
    g_xOpt.m_bViewRelationPaneToolBarVisible = bShow;
}

namespace {
// Shared body of the onShowTab... commands, which differ only in the QDbView method they pass in.
// It acts on the current view alone and stores no setting.
void showNavTab(QMainWnd* pWnd, void (QDbView::*fnShow)())
{
    if (pWnd->isLockScreenVisible())
        return;
    if (QDbView* p = pWnd->dbTabs() ? pWnd->dbView(-1) : nullptr)
        (p->*fnShow)();
}
} // namespace

void QMainWnd::onShowTabOutline()
{
    showNavTab(this, &QDbView::showOutlinePane);
}

void QMainWnd::onShowTabLabel()
{
    showNavTab(this, &QDbView::showLabelPane);
}

void QMainWnd::onShowTabThread()
{
    showNavTab(this, &QDbView::showThreadPane);
}

void QMainWnd::onShowTabCalendar()
{
    showNavTab(this, &QDbView::showCalendarPane);
}

void QMainWnd::onShowTabSearch()
{
    showNavTab(this, &QDbView::showSavedSearchesPane);
}

void QMainWnd::onShowTabOverview()
{
    showNavTab(this, &QDbView::showOverviewPane);
}

void QMainWnd::onToggleRelationPane()
{
    if (isLockScreenVisible())
        return;
    // Flips the pane in the current view only and leaves the stored display mode alone, unlike the
    // three commands below, which set every view and record mode 1 (shown), 0 (hidden) or 2
    // (automatic).
    if (QDbView* p = m_pDbTabs ? dbView(-1) : nullptr)
        p->showRelationPane(!p->isRelationPaneVisible());
}

void QMainWnd::onShowRelationPane()
{
    if (countOfDbViews() < 1 || isLockScreenVisible())
        return;
    forEachView([](QDbView* p) { p->showRelationPane(true); });
    g_xOpt.m_nViewRelationPaneDisplayMode = 1;
}

void QMainWnd::onHideRelationPane()
{
    if (countOfDbViews() < 1 || isLockScreenVisible())
        return;
    forEachView([](QDbView* p) { p->showRelationPane(false); });
    g_xOpt.m_nViewRelationPaneDisplayMode = 0;
}

void QMainWnd::onShowRelationPaneAuto()
{
    if (countOfDbViews() < 1 || isLockScreenVisible())
        return;
    // Each view is judged by its own content, so after this command some views may show the pane
    // and others not. The test is made once here; mode 2 is what records the choice.
    forEachView([](QDbView* p) { p->showRelationPane(!p->isRelationPaneEmpty()); });
    g_xOpt.m_nViewRelationPaneDisplayMode = 2;
}

void QMainWnd::onShowIndirectLinks()
{
    if (isLockScreenVisible())
        return;
    // Qt flips a checkable action before it emits triggered, so isChecked() is already the new
    // state. The setting has to be stored before the panes are refreshed below.
    if (QAction* p = action(QStringLiteral("Menu.View.ShowIndirectLinks")))
        g_xOpt.m_bRelationListShowIndirectLinks = p->isChecked();
    forEachView([](QDbView* p) { p->refreshRelationPane(QString()); });
}

// ---- text colours ----

namespace {
// Gives null when there are no tabs, no current view or no content editor in it; callers test the
// result before using it.
_CEditInterface* currentEditor(const QMainWnd* pWnd)
{
    QDbView* p = pWnd->dbTabs() ? pWnd->dbView(-1) : nullptr;
    return p ? p->curContentEditor() : nullptr;
}

// A colour button's drop-down, opened below the button through the pop-up seam.
void showColorMenu(QToolButton* pBtn)
{
    if (pBtn && pBtn->menu())
        _CUiChoices::execMenu(pBtn->menu(), pBtn->mapToGlobal(QPoint(0, pBtn->height())));
}
} // namespace

void QMainWnd::onSetForeColor()
{
    _CEditInterface* pEditor = currentEditor(this);
    if (!pEditor || isBusy() || isLockScreenVisible())
        return;
    const QVariant v = action(QStringLiteral("Menu.Text.ForeColor"))->data();
    QColor clr = v.canConvert<QColor>() ? v.value<QColor>() : QColor();
    // With no valid colour stored in the action there is nothing to apply, so the button's colour
    // menu is opened for the user to pick one.
    if (!clr.isValid()) {
        showColorMenu(m_pBtnForeColor);
        return;
    }
    // A fully transparent colour counts as valid in Qt but would make the text invisible, so black
    // stands in for it. The background command passes such a colour on unchanged.
    if (clr.alpha() == 0)
        clr = Qt::black;
    pEditor->setForeColor(clr);
}

void QMainWnd::onSetBackColor()
{
    _CEditInterface* pEditor = currentEditor(this);
    if (!pEditor || isBusy() || isLockScreenVisible())
        return;
    const QVariant v = action(QStringLiteral("Menu.Text.BackColor"))->data();
    const QColor clr = v.canConvert<QColor>() ? v.value<QColor>() : QColor();
    if (!clr.isValid()) {
        showColorMenu(m_pBtnBackColor);
        return;
    }
    pEditor->setBackColor(clr);
}

void QMainWnd::onApplyForeColor(const QColor& clr)
{
    // onSetForeColor takes no argument and reads the colour from the action's data, so the change
    // is announced first; the other way round the previous colour would be applied.
    onForeColorChanged(clr);
    onSetForeColor();
}

void QMainWnd::onApplyBackColor(const QColor& clr)
{
    onBackColorChanged(clr);
    onSetBackColor();
}

void QMainWnd::onChooseForeColor()
{
    _CEditInterface* pEditor = currentEditor(this);
    if (!pEditor || isBusy() || isLockScreenVisible())
        return;
    bool bOk = false;
    const QColor clr = _CComDlg::getColor(
        bOk, this,
        g_xOpt.msgOf(QStringLiteral("Dlg.Color.Foreground.Caption"), QStringLiteral("Foreground color")),
        pEditor->foreColor());
    // When bOk stays false the text is left as it is. pEditor is not used after the dialog closes:
    // onSetForeColor looks up the current editor again and repeats the busy and lock checks.
    if (bOk)
        onApplyForeColor(clr);
}

void QMainWnd::onChooseBackColor()
{
    _CEditInterface* pEditor = currentEditor(this);
    if (!pEditor || isBusy() || isLockScreenVisible())
        return;
    bool bOk = false;
    const QColor clr = _CComDlg::getColor(
        bOk, this,
        g_xOpt.msgOf(QStringLiteral("Dlg.Color.Background.Caption"), QStringLiteral("Background color")),
        pEditor->backColor());
    if (bOk)
        onApplyBackColor(clr);
}

// ---- language and web pages ----

namespace {
// Callers store the new language in g_xOpt first. The locale is loaded before the question is
// worded, and the window is relaunched only on a clear yes: No is the default button and there is
// no Cancel.
void languageChanged(QMainWnd* pWnd)
{
    g_xOpt.loadAppLocale();
    QMsgBox xBox(
        g_xOpt.msgOf(QStringLiteral("Prompt.Confirm.LanguageChanged"),
                     QStringLiteral("The user interface language has been changed; Do you wish to re-launch "
                                    "for the change(s) to take effect?")),
        QString(), false, 0, pWnd);
    xBox.withoutCancel();
    xBox.defaultToNo();
    if (QMsgBox::isYes(xBox.confirm()))
        pWnd->relaunch();
}
} // namespace

void QMainWnd::onDefLang()
{
    if (isLockScreenVisible())
        return;
    g_xOpt.m_sAppUILanguage.clear();
    languageChanged(this);
}

void QMainWnd::onChangeUiLanguage()
{
    auto* p = qobject_cast<QAction*>(sender());
    if (!p || isLockScreenVisible())
        return;
    g_xOpt.m_sAppUILanguage = p->data().toString();
    languageChanged(this);
}

void QMainWnd::onViewWebPage()
{
    QString sPage;
    // A menu action carries the page in its data; a command link button has no such field and
    // keeps it in the dynamic property "_data". With another sender the page stays empty and the
    // site's root is opened.
    if (auto* p = qobject_cast<QAction*>(sender()))
        sPage = p->data().toString();
    else if (auto* pBtn = qobject_cast<QCommandLinkButton*>(sender()))
        sPage = pBtn->property("_data").toString();
    visitWebsite(sPage);
}

QUrl QMainWnd::webPageUrl(const QString& sPage)
{
    // The base has no slash at its end, so one is put in here; page names are therefore given
    // without a leading slash.
    return QUrl(QLatin1String(s_pszWebBase) + QLatin1Char('/') + sPage);
}

void QMainWnd::visitWebsite(const QString& sPage)
{
    QDesktopServices::openUrl(webPageUrl(sPage));
}
