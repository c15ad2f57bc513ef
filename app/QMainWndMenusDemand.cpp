// Menus refilled each time they are about to show, because they follow the current
// database, editor or a support folder: new attachment, history, search, back and forward,
// bookmarks, syntax highlight and expand to level.
#include "app/QMainWnd.h"

#include "core/LocalFile.h"
#include "editors/EditInterface.h"
#include "editors/QCodeSyntaxHighlighter.h"
#include "plugins/PluginItems.h"
#include "settings/AppSettings.h"
#include "widgets/FileIconUtils.h"
#include "widgets/QTabWidgetEx.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>

namespace {
// Name of the dynamic property that marks an entry as made for one showing of a menu.
// dynamicAction and onPrepareMenuExpandToLevel set it, and clearDynamic deletes just the entries
// that carry it.
const char* const s_pszDynamic = "_dynamicEntry";

// Empties the menu; the entries made by the last rebuild are deleted.
void clearDynamic(QMenu* pMenu)
{
    // actions() returns a copy of the list, so taking entries out of the menu inside the loop does
    // not disturb the iteration.
    for (QAction* p : pMenu->actions()) {
        if (p->property(s_pszDynamic).toBool()) {
            pMenu->removeAction(p);
            // Deletion waits for the event loop, so an entry whose own triggered signal is being
            // handled stays valid while that handler runs.
            p->deleteLater();
        }
    }
    // Takes out what carries no mark, such as the shared commands put in by addActions.
    // QMenu::clear deletes only actions that the menu itself owns, so the marked entries, whose
    // parent is the window, need the loop above.
    pMenu->clear();
}

QAction* dynamicAction(const QString& sText, QObject* pParent)
{
    auto* p = new QAction(sText, pParent);
    p->setProperty(s_pszDynamic, true);
    return p;
}
} // namespace

// Null when there is no tab widget, no current tab, or a current tab that is not a QDbView, so
// callers test the result before use.
QDbView* QMainWnd::currentDbView() const
{
    return m_pDbTabs ? qobject_cast<QDbView*>(m_pDbTabs->currentWidget()) : nullptr;
}

// Needs the menus to exist already: a null one is skipped and gets no refill. A second call would
// connect the slots again and make each showing rebuild its menu twice.
void QMainWnd::connectDemandMenus()
{
    auto fnOn = [this](QMenu* pMenu, void (QMainWnd::*pSlot)()) {
        if (pMenu)
            connect(pMenu, &QMenu::aboutToShow, this, pSlot);
    };
    fnOn(m_pMenuNewAttachment, &QMainWnd::onPrepareMenuNewAttachment);
    fnOn(m_pMenuHistory, &QMainWnd::onPrepareMenuHistory);
    fnOn(menuByKey(QStringLiteral("Menu.Popup.Search")), &QMainWnd::onPrepareMenuSearch);
    fnOn(m_pMenuGoBack, &QMainWnd::onPrepareMenuGoBack);
    fnOn(m_pMenuGoForward, &QMainWnd::onPrepareMenuGoForward);
    fnOn(m_pMenuBookmarks, &QMainWnd::onPrepareMenuBookmarks1);
    fnOn(menuByKey(QStringLiteral("Menu.Popup.SyntaxHighlight")), &QMainWnd::onPrepareMenuSyntaxHighlight);
    fnOn(menuByKey(QStringLiteral("Menu.Popup.ExpandToLevel")), &QMainWnd::onPrepareMenuExpandToLevel);
}

// An entry's shortcut can work only once the entry exists, so these menus are filled here ahead of
// their first showing. If no view shows its outline or label pane, the expand menu is only
// emptied.
void QMainWnd::activateDynamicPopupActions()
{
    onPrepareMenuExpandToLevel();
    onPrepareMenuStylesheet1();
    qDebug().noquote() << "Preset dynamic actions for activation of custom keyboard shortcuts";
}

void QMainWnd::onPrepareMenuNewAttachment()
{
    QMenu* pMenu = m_pMenuNewAttachment;
    if (!pMenu)
        return;
    clearDynamic(pMenu);
    QDbView* pView = currentDbView();
    // With no view, or behind the lock screen, the menu stays empty, so no template can be picked.
    if (!pView || isLockScreenVisible())
        return;
    const QString sDir = g_xOpt.getPathToNewFiles();
    QFileInfoList vFiles;
    for (const QFileInfo& x :
         QDir(sDir).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase)) {
        if (x.isFile() && !x.isSymLink())
            vFiles << x;
    }
    // A folder without plain files gives a single disabled entry, so the menu still opens and says
    // why there is nothing to choose.
    if (vFiles.isEmpty()) {
        QAction* p = dynamicAction(
            g_xOpt.msgOf(QStringLiteral("Menu.Action.Empty"), QStringLiteral("( Empty )")), this);
        p->setEnabled(false);
        pMenu->addAction(p);
        return;
    }
    const QString sHint =
        g_xOpt.msgOf(QStringLiteral("Info.Hint.NewAttachment"), QStringLiteral("Create a new attachment"));
    for (const QFileInfo& x : vFiles) {
        QString sText = x.fileName();
        // A single & in an action's text marks a mnemonic and is not drawn. A file named R&D.txt
        // becomes R&&D.txt, which the menu shows as R&D.txt; the status tip below takes the plain
        // name.
        sText.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* p = dynamicAction(sText, this);
        p->setStatusTip(sHint + QStringLiteral(": ") + x.fileName());
        if (g_xOpt.m_bAppUIShowMenuIcons)
            p->setIcon(_CFileIconUtils::getFileIconByLocalPath(x.absoluteFilePath()));
        // The read-only state is sampled when the menu is built. The view is also the receiver of
        // the signal, so Qt drops the connection if the view is destroyed before the entry is.
        p->setEnabled(!pView->isReadonly());
        p->setData(x.absoluteFilePath());
        // The view reads the template's path from the sending entry.
        connect(p, &QAction::triggered, pView, &QDbView::onNewAttachment);
        pMenu->addAction(p);
    }
}

// The order of the steps is the order in the menu: the fixed commands, the plug-ins' entries, then
// what the view adds. The fixed ones are put back each time because clearDynamic took them out
// too.
void QMainWnd::onPrepareMenuHistory()
{
    if (!m_pMenuHistory)
        return;
    clearDynamic(m_pMenuHistory);
    addActions(m_pMenuHistory, {"Menu.Item.Goback", "Menu.Item.Forward"});
    _CPluginItems::s_vItems._addToMenu(m_pMenuHistory, QStringLiteral("MainMenu.History"));
    if (QDbView* p = currentDbView(); p && !isLockScreenVisible())
        p->prepareMenuHistory(m_pMenuHistory);
}

// Built in the same order as the history menu. Without a usable view the fixed commands and
// plug-in entries are still there; only the view's own part is left out.
void QMainWnd::onPrepareMenuSearch()
{
    QMenu* pMenu = menuByKey(QStringLiteral("Menu.Popup.Search"));
    if (!pMenu)
        return;
    clearDynamic(pMenu);
    addActions(pMenu, {"Menu.Edit.Find", "Menu.Edit.FindPrevious", "Menu.Edit.FindNext", nullptr,
                       "Menu.Search.AsYouType", "Menu.Search.Advanced"});
    _CPluginItems::s_vItems._addToMenu(pMenu, QStringLiteral("MainMenu.Search"));
    if (QDbView* p = currentDbView(); p && !isLockScreenVisible())
        p->prepareMenuSearch(pMenu);
}

// Uses the menu without a null test: connectDemandMenus connects this slot only when m_pMenuGoBack
// is set. A direct caller must make sure of that itself.
void QMainWnd::onPrepareMenuGoBack()
{
    if (QDbView* p = currentDbView(); p && !isLockScreenVisible()) {
        m_pMenuGoBack->clear();
        p->prepareMenuGoBack(m_pMenuGoBack);
    }
}

// Has the same precondition as onPrepareMenuGoBack, here for m_pMenuGoForward.
void QMainWnd::onPrepareMenuGoForward()
{
    if (QDbView* p = currentDbView(); p && !isLockScreenVisible()) {
        m_pMenuGoForward->clear();
        p->prepareMenuGoForward(m_pMenuGoForward);
    }
}

// Also called by afterOptions, not only when the menu is about to show, so it must work at any
// time, with or without a menu or a view.
void QMainWnd::onPrepareMenuBookmarks1()
{
    if (!m_pMenuBookmarks)
        return;
    clearDynamic(m_pMenuBookmarks);
    addActions(m_pMenuBookmarks, {"Menu.Bookmark.Add", "Menu.Bookmark.Manage"});
    _CPluginItems::s_vItems._addToMenu(m_pMenuBookmarks, QStringLiteral("MainMenu.Bookmarks"));
    if (QDbView* p = currentDbView(); p && !isLockScreenVisible()) {
        m_pMenuBookmarks->addSeparator();
        p->prepareMenuBookmark(m_pMenuBookmarks);
    }
}

// The kind of editor decides what the menu offers. An HTML editor gets the style sheets for code
// blocks, a choice that holds for the whole program; other editors get the languages, which
// onSyntaxHighlight applies to the current editor alone.
void QMainWnd::onPrepareMenuSyntaxHighlight()
{
    QMenu* pMenu = menuByKey(QStringLiteral("Menu.Popup.SyntaxHighlight"));
    if (!pMenu)
        return;
    clearDynamic(pMenu);
    QDbView* pView = currentDbView();
    _CEditInterface* pEditor = pView ? pView->curContentEditor() : nullptr;
    if (!pEditor || isLockScreenVisible())
        return;
    if (pEditor->isHtmlEdit()) {
        const QString sDir = g_xOpt.getPathToHljsStyles();
        QFileInfoList vFiles;
        // No styles are listed for an editor without a document file or when the styles folder
        // does not exist; the plug-in entries are added even then.
        if (!pEditor->docFile().isEmpty() && QFileInfo(sDir).isDir())
            vFiles =
                QDir(sDir).entryInfoList({QStringLiteral("*.css")}, QDir::Files | QDir::Readable, QDir::Name);
        const QString sHint = g_xOpt.msgOf(QStringLiteral("Info.Hint.CodeStyle"),
                                           QStringLiteral("Code style for code blocks in HTML/Markdown"));
        for (const QFileInfo& x : vFiles) {
            const QString sTitle = _CLocalFile::titleOf(x.fileName());
            if (sTitle.isEmpty())
                continue;
            QAction* p = dynamicAction(sTitle, this);
            p->setStatusTip(sHint + QStringLiteral(": ") + sTitle);
            p->setCheckable(true);
            p->setChecked(sTitle == g_xOpt.m_sHtmlEditSyntaxHighlightStyleName);
            // The title is captured by value because the loop variable is gone when the entry is
            // triggered. Choosing the current style changes nothing, and the next showing rebuilds
            // the tick from the option.
            connect(p, &QAction::triggered, this, [this, sTitle] {
                if (sTitle == g_xOpt.m_sHtmlEditSyntaxHighlightStyleName || isLockScreenVisible())
                    return;
                g_xOpt.m_sHtmlEditSyntaxHighlightStyleName = sTitle;
                forEachView([](QDbView* pV) { pV->refreshDocView(QString()); });
            });
            pMenu->addAction(p);
        }
        _CPluginItems::s_vItems._addToMenu(pMenu, QStringLiteral("SyntaxHighlight.Hljs"));
        return;
    }
    // A plain editor can always be highlighted and may report a current language. A rich editor
    // needs a selection and leaves sCur empty, so no language is ticked for it. For other kinds
    // the entries are shown disabled.
    QString sCur;
    bool bEnabled = false;
    if (pEditor->isPlainEdit()) {
        sCur = pEditor->language();
        bEnabled = true;
    } else if (pEditor->isRichEdit()) {
        bEnabled = pEditor->hasSelection();
    }
    QAction* pRemove = dynamicAction(
        g_xOpt.msgOf(QStringLiteral("Menu.SyntaxHighlight.Remove"), QStringLiteral("Remove highlighting")),
        this);
    // The empty string stands for no language; onSyntaxHighlight hands it to the editor like any
    // language id.
    pRemove->setData(QString());
    pRemove->setEnabled(bEnabled);
    connect(pRemove, &QAction::triggered, this, &QMainWnd::onSyntaxHighlight);
    pMenu->addAction(pRemove);
    QList<QPair<QString, QString>> vLangs;
    QCodeSyntaxHighlighter::languagesAvailable(vLangs);
    if (!vLangs.isEmpty()) {
        pMenu->addSeparator();
        for (const auto& x : vLangs) {
            // An entry with an empty id would act just like the remove entry above, so it is left
            // out.
            if (x.first.isEmpty())
                continue;
            QAction* p = dynamicAction(x.second, this);
            p->setData(x.first);
            p->setEnabled(bEnabled);
            // Entries can be ticked only if the editor reports a language. With sCur "cpp", the
            // entry whose id is "cpp" is ticked and the others are not; with sCur empty, none has
            // a check mark.
            p->setCheckable(!sCur.isEmpty());
            p->setChecked(!sCur.isEmpty() && x.first == sCur);
            connect(p, &QAction::triggered, this, &QMainWnd::onSyntaxHighlight);
            pMenu->addAction(p);
        }
    }
    _CPluginItems::s_vItems._addToMenu(pMenu, QStringLiteral("SyntaxHighlight.Hlqt"));
}

// Shared by the remove entry and the language entries; the action's data tells them apart. It
// works only as a slot, since sender() is null on a direct call. The editor is looked up afresh,
// as it may have changed since the menu was built.
void QMainWnd::onSyntaxHighlight()
{
    auto* pAct = qobject_cast<QAction*>(sender());
    QDbView* pView = currentDbView();
    _CEditInterface* pEditor = pView ? pView->curContentEditor() : nullptr;
    if (!pAct || !pEditor || isLockScreenVisible())
        return;
    pEditor->syntaxHighlight(pAct->data().toString());
}

void QMainWnd::onPrepareMenuExpandToLevel()
{
    QMenu* pMenu = menuByKey(QStringLiteral("Menu.Popup.ExpandToLevel"));
    if (!pMenu)
        return;
    clearDynamic(pMenu);
    QDbView* pView = currentDbView();
    // Levels make sense only for a visible outline or label tree; otherwise the menu stays empty.
    if (!pView || !(pView->isOutlinePaneVisible() || pView->isLabelPaneVisible()))
        return;
    addActions(pMenu, {"Menu.ExpandToLevel.Level_0", nullptr});
    // The entries act on the view current when they are triggered; with no view they do nothing.
    for (int n = 1; n <= 9; ++n) {
        // arg() replaces both places of %1, so n = 3 gives "Level: 3|Expand branches up to level
        // 3".
        QAction* p =
            g_xOpt.createAction(QStringLiteral("Menu.ExpandToLevel.Level_%1").arg(n),
                                QStringLiteral("Level: %1|Expand branches up to level %1").arg(n), this);
        if (!p)
            continue;
        p->setObjectName(QStringLiteral("Menu.ExpandToLevel.Level_%1").arg(n));
        // createAction does not go through dynamicAction, so the mark is set by hand. Without it
        // clearDynamic would not delete these entries, though a new set is made at each rebuild.
        p->setProperty(s_pszDynamic, true);
        p->setData(n);
        connect(p, &QAction::triggered, this, [this, n] {
            if (QDbView* pCur = currentDbView(); pCur && !isLockScreenVisible())
                pCur->expandToLevel(n);
        });
        pMenu->addAction(p);
    }
    addActions(pMenu, {nullptr, "Menu.ExpandToLevel.LevelMax"});
}
