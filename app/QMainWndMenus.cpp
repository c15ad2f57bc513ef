// The menu bar and its menus: they only place the shared actions. Ten sub-menus move to
// the menu bar by the "App.UI.MenuBar" settings; the Themes and Icon colors menus are
// built and handled here.
#include "app/QMainWnd.h"

#include "app/QDashboard.h"
#include "panes/QReminderPane.h"
#include "search/QAdvSearchForm.h"
#include "search/QDbSearchResPane.h"
#include "widgets/EventLogViewer.h"
#include "widgets/QLineEditQueryInput.h"

#include "core/ColorUtils.h"
#include "core/KeyValEntries.h"
#include "core/TextFile.h"
#include "plugins/PluginItems.h"
#include "settings/AppSettings.h"
#include "settings/CommonIcons.h"
#include "widgets/QMenuNamedColors.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

#include <algorithm>

namespace {
// A menu-bar title without "&" gets a mnemonic: its first letter that no title before it
// on the bar uses, so that Alt with that letter opens the menu. A title a language file
// gives with "&" is taken as written.
QString withMnemonic(const QString& sTitle, const QList<QAction*>& vBefore)
{
    // The test is for an ampersand anywhere in the title, so a title that has one is also not
    // checked against the letters already taken on the bar.
    if (sTitle.contains(QLatin1Char('&')))
        return sTitle;
    QString sUsed;
    for (const QAction* p : vBefore) {
        // "&File" yields Alt+F, whose portable text ends in "F", so "f" joins sUsed. A title
        // without a mnemonic yields an empty sequence and reserves no letter.
        const QKeySequence x = QKeySequence::mnemonic(p->text());
        if (!x.isEmpty())
            sUsed += x.toString(QKeySequence::PortableText).right(1).toLower();
    }
    // Letters are tried from left to right and compared in lower case. With File, Edit and
    // Organize on the bar sUsed is "feo", so "Format" passes over F and o and becomes "Fo&rmat".
    for (int i = 0; i < sTitle.size(); ++i) {
        const QChar c = sTitle.at(i);
        if (c.isLetter() && !sUsed.contains(c.toLower()))
            return QString(sTitle).insert(i, QLatin1Char('&'));
    }
    // Reached when the title has no letter or each of its letters is taken; the menu then has no
    // Alt letter, but is still shown.
    return sTitle;
}
} // namespace

// Makes a menu, places it at once and registers it under sTitleKey, which serves as text key, icon
// key, object name and key in m_mMenus. With pParent null the menu goes to the end of the menu
// bar, otherwise to the end of pParent, so the order of calls is the order on screen.
QMenu* QMainWnd::createMenu(const QString& sTitleKey, const QString& sDefTitle, QMenu* pParent)
{
    // Only titles on the bar get a mnemonic. It is worked out against the titles placed so far, so
    // moving a createMenu call can change the Alt letters of the menus after it.
    const QString sTitle = pParent ? g_xOpt.msgOf(sTitleKey, sDefTitle)
                                   : withMnemonic(g_xOpt.msgOf(sTitleKey, sDefTitle), menuBar()->actions());
    QMenu* pMenu = nullptr;
    if (pParent) {
        // QMenu::addMenu does not take ownership of a menu passed to it, so the window is made the
        // parent and frees it. In the other branch the menu bar creates the menu and owns it.
        pMenu = new QMenu(sTitle, this);
        pParent->addMenu(pMenu);
        if (g_xOpt.m_bAppUIShowMenuIcons) {
            const int n = g_xOpt.m_nAppUIIconSizeCommon;
            // The icon is looked up by the same key as the title. A sub-menu for which none is
            // found gets the blank icon instead of no icon.
            QIcon xIcon = g_xOpt.iconByKey(sTitleKey, QSize(n, n));
            pMenu->setIcon(xIcon.isNull() ? commonIcons().m_icoBlank : xIcon);
        }
    } else {
        pMenu = menuBar()->addMenu(sTitle);
    }
    pMenu->setObjectName(sTitleKey);
    m_mMenus.insert(sTitleKey, pMenu);
    // Status tips of the highlighted entries go through showTemporaryStatus. The text is cleared
    // both when the menu opens and when it closes, otherwise the tip of the last highlighted entry
    // would stay after the menu is gone.
    connect(pMenu, &QMenu::hovered, this, [this](QAction* p) { showTemporaryStatus(p->statusTip(), 0); });
    connect(pMenu, &QMenu::aboutToShow, this, [this] { showTemporaryStatus(QString(), 0); });
    connect(pMenu, &QMenu::aboutToHide, this, [this] { showTemporaryStatus(QString(), 0); });
    return pMenu;
}

// Appends the actions in the order of their keys; a null pointer in the list stands for a
// separator. A key without an action is passed over silently, so the actions must exist before the
// menus are built. QMenu by default folds separators that follow each other and hides those at the
// top or bottom, which is why the lists may hold two nulls in a row or begin or end with one.
void QMainWnd::addActions(QMenu* pMenu, std::initializer_list<const char*> vKeys)
{
    for (const char* psz : vKeys) {
        if (!psz)
            pMenu->addSeparator();
        else if (QAction* p = action(QLatin1String(psz)))
            pMenu->addAction(p);
    }
}

namespace {
void addPlugins(QMenu* pMenu, const char* pszCategories)
{
    _CPluginItems::s_vItems._addToMenu(pMenu, QLatin1String(pszCategories));
}

// Keeps the entry of a menu (its title on the menu bar or in its host menu) enabled only
// while the menu holds something to choose, following every entry added, removed, shown or
// hidden: a menu that opened empty offered nothing.
class _CFilledMenuWatch : public QObject
{
public:
    // The menu is the parent of the watch, so the two are destroyed together and nobody has to
    // keep the pointer. The first update() covers entries that were added before the filter was
    // installed.
    explicit _CFilledMenuWatch(QMenu* pMenu) : QObject(pMenu), m_pMenu(pMenu)
    {
        pMenu->installEventFilter(this);
        update();
    }
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        // Qt sends these events after the menu's action list has changed, so update() already sees
        // the new state. ActionChanged is needed for entries that are only shown or hidden.
        // Enabling the menu's own entry notifies the widget that holds that entry, not this menu,
        // so update() does not set off this filter again.
        const QEvent::Type n = pEvent->type();
        if (pWatched == m_pMenu &&
            (n == QEvent::ActionAdded || n == QEvent::ActionRemoved || n == QEvent::ActionChanged))
            update();
        // The event is only observed: returning true would keep it from the menu, which needs it
        // to lay out its entries.
        return false;
    }

private:
    // Separators and hidden entries do not count, but a visible entry that is disabled does. A
    // menu with two separators and one hidden action is therefore greyed out, and comes back as
    // soon as that action is shown.
    void update()
    {
        const QList<QAction*> v = m_pMenu->actions();
        m_pMenu->menuAction()->setEnabled(std::any_of(
            v.cbegin(), v.cend(), [](const QAction* p) { return !p->isSeparator() && p->isVisible(); }));
    }
    QMenu* m_pMenu;
};

// A menu that only plug-ins fill: their entries, and the menu offered only while it has one.
void fillWithPlugins(QMenu* pMenu, const char* pszCategories)
{
    addPlugins(pMenu, pszCategories);
    // Not stored, because the menu owns it. Entries added or removed at a later time are followed
    // through the menu's events.
    new _CFilledMenuWatch(pMenu);
}
} // namespace

// Like the other createMenu functions with a pHost parameter, this takes the menu to sit in, or
// null for the menu bar. createMenus() calls each of them once, with a host or with null depending
// on its setting.
void QMainWnd::createMenuCapture(QMenu* pHost)
{
    fillWithPlugins(createMenu(QStringLiteral("Menu.Popup.Capture"), QStringLiteral("Capture"), pHost),
                    "MainMenu.Capture; MainMenu.Import");
}

void QMainWnd::createMenuShare(QMenu* pHost)
{
    fillWithPlugins(createMenu(QStringLiteral("Menu.Popup.Share"), QStringLiteral("Share"), pHost),
                    "MainMenu.Share; MainMenu.Export");
}

void QMainWnd::createMenuSearch(QMenu* pHost)
{
    QMenu* p = createMenu(QStringLiteral("Menu.Popup.Search"), QStringLiteral("Search"), pHost);
    addActions(p, {"Menu.Search.AsYouType", "Menu.Search.Advanced", "Menu.View.Searches", nullptr});
}

void QMainWnd::createMenuInsert(QMenu* pHost)
{
    QMenu* p = createMenu(QStringLiteral("Menu.Popup.Insert"), QStringLiteral("Insert"), pHost);
    addActions(p, {nullptr, "Menu.Edit.Insert.Symbol", nullptr, "Menu.Edit.Insert.Timestamp",
                   "Menu.Edit.Insert.CustomTimestamp", nullptr, "Menu.Edit.Insert.ItemLink",
                   "Menu.Edit.Insert.AttachmentLink"});
    addPlugins(p, "MainMenu.Edit.Insert; MainMenu.Insert");
}

void QMainWnd::createMenuTable(QMenu* pHost)
{
    fillWithPlugins(createMenu(QStringLiteral("Menu.Popup.Table"), QStringLiteral("Table"), pHost),
                    "MainMenu.Edit.Table; MainMenu.Table; Context.Table");
}

void QMainWnd::createMenuAttachments(QMenu* pHost)
{
    QMenu* p = createMenu(QStringLiteral("Menu.Popup.Attachments"), QStringLiteral("Attachments"), pHost);
    addActions(p, {"Menu.Attach.Files", "Menu.Attach.Shortcuts"});
    // Created between the two addActions() calls because entries are only ever appended: this puts
    // the sub-menu below the two attach commands and above the export entry.
    m_pMenuNewAttachment =
        createMenu(QStringLiteral("Menu.Popup.NewAttachment"), QStringLiteral("New attachment"), p);
    addActions(p, {nullptr, "Menu.Attach.Export", "Menu.Attach.Comment", nullptr, "Menu.Attach.OpenInplace",
                   nullptr, "Menu.View.DefItemContent", "Menu.View.AutoDetect", "Menu.View.ImageGallery"});
    addPlugins(p, "MainMenu.Attachments");
}

void QMainWnd::createMenuParagraph(QMenu* pHost)
{
    QMenu* p = createMenu(QStringLiteral("Menu.Popup.Paragraph"), QStringLiteral("Paragraph"), pHost);
    addActions(p, {"Menu.Text.JustifyLeft", "Menu.Text.JustifyRight", "Menu.Text.JustifyCenter", nullptr,
                   "Menu.Text.OrderedList", "Menu.Text.UnorderedList", nullptr, "Menu.Text.Indent",
                   "Menu.Text.Outdent", nullptr, "Menu.Text.LineSpacing1x", "Menu.Text.LineSpacing15x",
                   "Menu.Text.LineSpacing2x"});
    addPlugins(p, "MainMenu.Paragraph");
}

void QMainWnd::createMenuStylesheet(QMenu* pHost)
{
    m_pMenuStylesheet =
        createMenu(QStringLiteral("Menu.Popup.Stylesheet"), QStringLiteral("Stylesheet"), pHost);
    // The handler runs before each opening, so it can adapt the entries to the moment; the plug-in
    // entries below are added just once, while the menus are built.
    connect(m_pMenuStylesheet, &QMenu::aboutToShow, this, &QMainWnd::onPrepareMenuStylesheet1);
    addPlugins(m_pMenuStylesheet, "MainMenu.Stylesheet");
}

void QMainWnd::createMenuBookmarks(QMenu* pHost)
{
    m_pMenuBookmarks = createMenu(QStringLiteral("Menu.Popup.Bookmarks"), QStringLiteral("Bookmarks"), pHost);
    addActions(m_pMenuBookmarks, {"Menu.Bookmark.Add"});
    addPlugins(m_pMenuBookmarks, "MainMenu.Bookmarks");
}

void QMainWnd::createMenuHistory(QMenu* pHost)
{
    m_pMenuHistory = createMenu(QStringLiteral("Menu.Popup.History"), QStringLiteral("History"), pHost);
    addActions(m_pMenuHistory, {"Menu.Item.Goback"});
    addPlugins(m_pMenuHistory, "MainMenu.History");
    // These two menus do not pass through createMenu(): they have no title, are not in m_mMenus,
    // do not report status tips and are not placed in the History menu. They are only reachable by
    // their members, and the window as parent frees them.
    m_pMenuGoBack = new QMenu(this);
    m_pMenuGoBack->setObjectName(QStringLiteral("GoBack"));
    m_pMenuGoForward = new QMenu(this);
    m_pMenuGoForward->setObjectName(QStringLiteral("GoForward"));
}

// Builds the whole bar from left to right. The actions and m_vLangActions must be ready before,
// since the menus only place them. The m_bAppUIMenuBar settings are read while building, and each
// decides whether a menu is built under its host or at its own place on the bar. With all ten on,
// the bar reads File, Edit, Capture, Organize, Share, Search, Attachments, Format, Paragraph,
// Stylesheet, Insert, Table, Bookmarks, History, Tools, View, Help.
void QMainWnd::createMenus()
{
    menuBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    menuBar()->installEventFilter(this);
    // QMenuBar::triggered also reports commands chosen in the menus below the bar, so choosing any
    // of them drops the remembered focus widget.
    connect(menuBar(), &QMenuBar::triggered, this, [this] { m_pFocusBeforeMenuKey = nullptr; });
    const _CAppSettings& o = g_xOpt;

    // File
    QMenu* pFile = createMenu(QStringLiteral("Menu.Popup.File"), QStringLiteral("File"), nullptr);
    addActions(pFile, {"Menu.Database.New", "Menu.Database.Open"});
    m_pMenuRecentDbs =
        createMenu(QStringLiteral("Menu.Popup.RecentDbs"), QStringLiteral("Recently used databases"), pFile);
    // The list is prepared at each opening, not here, so it can follow databases opened since the
    // start.
    connect(m_pMenuRecentDbs, &QMenu::aboutToShow, this, &QMainWnd::onPrepareMenuDbMru);
    addActions(pFile, {nullptr, "Menu.Database.Save", "Menu.Database.SaveAll", nullptr, "Menu.Database.Close",
                       "Menu.Database.CloseAll", "Menu.Database.CloseOthers", nullptr,
                       "Menu.Database.BackupDb", nullptr, "Menu.Database.Print"});
    if (!o.m_bAppUIMenuBarCapture || !o.m_bAppUIMenuBarShare) {
        pFile->addSeparator();
        if (!o.m_bAppUIMenuBarCapture)
            createMenuCapture(pFile);
        if (!o.m_bAppUIMenuBarShare)
            createMenuShare(pFile);
    }
    pFile->addSeparator();
    QMenu* pMaint =
        createMenu(QStringLiteral("Menu.Popup.Maintenance"), QStringLiteral("Maintenance"), pFile);
    // Some commands stand in more than one menu, such as the backup entry here and in File. It is
    // the same QAction in both places, so its text, icon and enabled state cannot differ between
    // them.
    addActions(pMaint, {"Menu.Database.SetPasswd", nullptr, nullptr, "Menu.Database.UpdateIndexes",
                        "Menu.Database.ClearIndexes", nullptr, nullptr, "Menu.Database.EmptyTrash",
                        "Menu.Database.OptimizeForSize", nullptr, "Menu.Database.Undelete", nullptr,
                        "Menu.Database.BackupDb"});
    addPlugins(pMaint, "MainMenu.File.Maintenance; MainMenu.Maintain");
    fillWithPlugins(
        createMenu(QStringLiteral("Menu.Popup.RelativePath"), QStringLiteral("Relative path"), pFile),
        "MainMenu.File.RelativePath; MainMenu.RelativePath");
    addActions(pFile, {nullptr, "Menu.App.Exit"});
    addPlugins(pFile, "MainMenu.File");

    // Edit
    QMenu* pEdit = createMenu(QStringLiteral("Menu.Popup.Edit"), QStringLiteral("Edit"), nullptr);
    addActions(pEdit, {"Menu.Edit.ModeByFocus", nullptr, "Menu.Edit.Undo", "Menu.Edit.Redo", nullptr,
                       "Menu.Edit.Cut", "Menu.Edit.Copy", "Menu.Edit.Paste", "Menu.Edit.PasteSpecial",
                       "Menu.Edit.PasteUnformatted", nullptr, "Menu.Edit.Delete", nullptr,
                       "Menu.Edit.SelectAll", "Menu.Edit.InvertSelection", "Menu.Edit.Deselect", nullptr});
    if (o.m_bAppUIMenuBarSearch)
        addActions(pEdit, {"Menu.Edit.Find", "Menu.Edit.FindPrevious", "Menu.Edit.FindNext"});
    else
        createMenuSearch(pEdit);
    pEdit->addSeparator();
    if (!o.m_bAppUIMenuBarInsert)
        createMenuInsert(pEdit);
    if (!o.m_bAppUIMenuBarTable)
        createMenuTable(pEdit);
    fillWithPlugins(
        createMenu(QStringLiteral("Menu.Popup.TxtUtils"), QStringLiteral("Text utilities"), pEdit),
        "MainMenu.Edit.TxtUtils; MainMenu.TxtUtils");
    createMenu(QStringLiteral("Menu.Popup.SyntaxHighlight"), QStringLiteral("Syntax highlight"), pEdit);
    addActions(pEdit, {nullptr, "Menu.Hyperlink.Edit", "Menu.Hyperlink.Cancel", nullptr,
                       "Menu.Edit.TextToTitle", "Menu.Edit.HtmlSrc", "Menu.Edit.RenderMarkdown"});
    addPlugins(pEdit, "MainMenu.Edit");

    // The position of this call puts Capture between Edit and Organize on the bar. The same holds
    // for the other calls with nullptr further down: moving one moves its menu.
    if (o.m_bAppUIMenuBarCapture)
        createMenuCapture(nullptr);

    // Organize
    QMenu* pOrg = createMenu(QStringLiteral("Menu.Popup.Organize"), QStringLiteral("Organize"), nullptr);
    addActions(pOrg, {"Menu.Item.NewChild", "Menu.Item.NewBefore", "Menu.Item.NewAfter", nullptr,
                      "Menu.Icon.Custom", "Menu.Icon.Default", nullptr, "Menu.Item.CustomStyles", nullptr});
    QMenu* pLink = createMenu(QStringLiteral("Menu.Popup.Link"), QStringLiteral("Link"), pOrg);
    addActions(pLink, {"Menu.Outline.Link", "Menu.Outline.Unlink", nullptr, "Menu.Outline.Symlink",
                       "Menu.Outline.SymUnlink", "Menu.Outline.SymlinkJump", nullptr, "Menu.Outline.Label",
                       "Menu.Outline.Unlabel", nullptr, "Menu.Outline.Calendar", "Menu.Outline.Uncalendar",
                       "Menu.Outline.SetReminder"});
    addPlugins(pLink, "MainMenu.Organize.Link; MainMenu.Link");
    // Made directly and not added to Organize, so it has no entry on the bar and none in m_mMenus.
    // Its content is prepared each time it is about to show.
    m_pMenuItemLinking = new QMenu(QStringLiteral("Item linking"), this);
    m_pMenuItemLinking->setObjectName(QStringLiteral("ItemLinking"));
    connect(m_pMenuItemLinking, &QMenu::aboutToShow, this, &QMainWnd::onPrepareMenuItemLinking);
    QMenu* pMove = createMenu(QStringLiteral("Menu.Popup.Move"), QStringLiteral("Move"), pOrg);
    addActions(pMove, {"Menu.Item.MoveUp", "Menu.Item.MoveDown", nullptr, "Menu.Item.MoveTo",
                       "Menu.Item.PromoteToTopLevel"});
    QMenu* pLevel =
        createMenu(QStringLiteral("Menu.Popup.ExpandToLevel"), QStringLiteral("Expand to level"), pOrg);
    if (!o.m_bAppUIMenuBarAttachments) {
        pOrg->addSeparator();
        createMenuAttachments(pOrg);
    }
    addActions(pOrg, {nullptr, "Menu.Item.Sort", "Menu.Item.Expand"});
    // createMenu() has already appended this sub-menu to Organize. Qt takes an action that a
    // widget already holds out of its list before adding it again, so the sub-menu moves and does
    // not appear twice.
    pOrg->addMenu(pLevel); // moves it after the expand entry
    addActions(pOrg, {nullptr, "Menu.Database.Undelete"});
    addPlugins(pOrg, "MainMenu.Organize");

    if (o.m_bAppUIMenuBarShare)
        createMenuShare(nullptr);
    if (o.m_bAppUIMenuBarSearch)
        createMenuSearch(nullptr);
    if (o.m_bAppUIMenuBarAttachments)
        createMenuAttachments(nullptr);

    // Format
    QMenu* pFormat = createMenu(QStringLiteral("Menu.Popup.Format"), QStringLiteral("Format"), nullptr);
    addActions(pFormat, {"Menu.Text.Font"});
    if (!o.m_bAppUIMenuBarParagraph || !o.m_bAppUIMenuBarStylesheet) {
        pFormat->addSeparator();
        if (!o.m_bAppUIMenuBarParagraph)
            createMenuParagraph(pFormat);
        if (!o.m_bAppUIMenuBarStylesheet)
            createMenuStylesheet(pFormat);
    }
    addActions(pFormat,
               {nullptr, "Menu.Text.Bold", "Menu.Text.Italic", "Menu.Text.Underline", "Menu.Text.Strikeout",
                nullptr, "Menu.Text.Superscript", "Menu.Text.Subscript", nullptr, "Menu.Text.ChooseForeColor",
                "Menu.Text.ChooseBackColor", nullptr, "Menu.Text.FormatBrush", "Menu.Text.Highlight"});
    addPlugins(pFormat, "MainMenu.Format");

    if (o.m_bAppUIMenuBarParagraph)
        createMenuParagraph(nullptr);
    if (o.m_bAppUIMenuBarStylesheet)
        createMenuStylesheet(nullptr);
    if (o.m_bAppUIMenuBarInsert)
        createMenuInsert(nullptr);
    if (o.m_bAppUIMenuBarTable)
        createMenuTable(nullptr);
    if (o.m_bAppUIMenuBarBookmarks)
        createMenuBookmarks(nullptr);
    if (o.m_bAppUIMenuBarHistory)
        createMenuHistory(nullptr);

    // Tools
    QMenu* pTools = createMenu(QStringLiteral("Menu.Popup.Tools"), QStringLiteral("Tools"), nullptr);
    addActions(pTools, {"Menu.Plugins.Manage", nullptr});
    if (!o.m_bAppUIMenuBarBookmarks) {
        pTools->addSeparator();
        createMenuBookmarks(pTools);
    }
    addPlugins(pTools, "MainMenu.Tools");

    // View
    QMenu* pView = createMenu(QStringLiteral("Menu.Popup.View"), QStringLiteral("View"), nullptr);
    QMenu* pToolbar = createMenu(QStringLiteral("Menu.Popup.Toolbar"), QStringLiteral("Toolbar"), pView);
    addActions(pToolbar, {"Menu.View.TB.All", "Menu.View.TB.None", "Menu.View.TB.Default", nullptr});
    // Each word completes an action key: "Row" gives "Menu.View.TB.Row". The order of the words is
    // the order in the menu, and a word without an action is left out, as in addActions().
    for (const char* psz :
         {"Database", "History", "Pane", "Attachment", "Content", "Edit", "Insert", "Table", "Row", "Font",
          "Color", "Format", "Justify", "Bullet", "Indent", "LineSpacing", "Find", "Misc"}) {
        if (QAction* p = action(QStringLiteral("Menu.View.TB.") + QLatin1String(psz)))
            pToolbar->addAction(p);
    }
    pView->addSeparator();
    m_pMenuDatabases = createMenu(QStringLiteral("Menu.Popup.Databases"), QStringLiteral("Databases"), pView);
    connect(m_pMenuDatabases, &QMenu::aboutToShow, this, &QMainWnd::onPrepareMenuDbList);
    if (!o.m_bAppUIMenuBarHistory)
        createMenuHistory(pView);
    pView->addSeparator();
    QMenu* pNav = createMenu(QStringLiteral("Menu.Popup.Navigation"), QStringLiteral("Navigation"), pView);
    addActions(pNav, {"Menu.View.NavigationPane", "Menu.View.NavigationTabs", "Menu.View.NavigationToolbar",
                      nullptr, "Menu.View.Outline", "Menu.View.LabelTree", "Menu.View.ThreadList",
                      "Menu.View.Calendar", "Menu.View.Searches", "Menu.View.Overview"});
    QMenu* pContent = createMenu(QStringLiteral("Menu.Popup.Content"), QStringLiteral("Content"), pView);
    addActions(pContent, {"Menu.View.DefItemContent", "Menu.View.AutoDetect", "Menu.View.ImageGallery",
                          nullptr, "Menu.View.HtmlEditor", "Menu.View.RichEditor", "Menu.View.PlainEditor",
                          nullptr, "Menu.View.WordWrap"});
    m_pMenuRelation = createMenu(QStringLiteral("Menu.Popup.Relation"), QStringLiteral("Relation"), pView);
    addActions(m_pMenuRelation,
               {"Menu.View.RelationPane", "Menu.View.RelationToolBar", nullptr,
                "Menu.View.RelationPaneVisible", "Menu.View.RelationPaneHidden", "Menu.View.RelationPaneAuto",
                nullptr, "Menu.View.ShowIndirectLinks", nullptr, "Menu.View.DefItemContent",
                "Menu.View.AutoDetect", "Menu.View.ImageGallery"});
    pView->addSeparator();
    QMenu* pZoom = createMenu(QStringLiteral("Menu.Popup.Zoom"), QStringLiteral("Zoom"), pView);
    addActions(pZoom, {"Menu.View.ZoomIn", "Menu.View.ZoomOut", nullptr, "Menu.View.ZoomReset"});
    addActions(pView,
               {nullptr, "Menu.View.SearchResPane", nullptr, "Menu.View.SearchForm", "Menu.View.ReminderPane",
                "Menu.View.EventViewer", nullptr, "Menu.View.StatusBar", nullptr});
    m_pMenuThemes = createMenu(QStringLiteral("Menu.Popup.Themes"), QStringLiteral("Themes"), pView);
    connect(m_pMenuThemes, &QMenu::aboutToShow, this, &QMainWnd::onPrepareMenuThemes);
    // createMenu() can only make a plain QMenu, so the title, object name and entry in m_mMenus
    // are set by hand here. If the key changes, it must change in all three places. The status tip
    // connections and the icon that createMenu() gives a sub-menu are not set up for this one.
    m_pMenuIconColors = new QMenuNamedColors(false, false, this);
    m_pMenuIconColors->setTitle(
        g_xOpt.msgOf(QStringLiteral("Menu.Popup.IconColors"), QStringLiteral("Icon colors")));
    m_pMenuIconColors->setObjectName(QStringLiteral("Menu.Popup.IconColors"));
    m_mMenus.insert(QStringLiteral("Menu.Popup.IconColors"), m_pMenuIconColors);
    pView->addMenu(m_pMenuIconColors);
    // The colour is read from the settings at each opening, so the mark follows a colour that was
    // changed by a pick or in any other way since the last time.
    connect(m_pMenuIconColors, &QMenu::aboutToShow, this, [this] {
        m_pMenuIconColors->setCurrentColor(_CColorUtils::fromString(g_xOpt.m_sAppUISvgIconColor));
    });
    connect(m_pMenuIconColors, &QMenuNamedColors::colorPicked, this, &QMainWnd::onIconColorPicked);
    QMenu* pLang = createMenu(QStringLiteral("Menu.Popup.Languages"), QStringLiteral("Languages"), pView);
    addActions(pLang, {"Menu.App.DefLang"});
    // The language actions are only placed here, in the order of the list; an empty list leaves
    // out the group with its separator.
    if (!m_vLangActions.isEmpty()) {
        pLang->addSeparator();
        pLang->addActions(m_vLangActions);
    }
    addActions(pLang, {nullptr, "Menu.App.MoreLangPacks"});
    addActions(pView, {nullptr, "Menu.App.Options"});
    addPlugins(pView, "MainMenu.View");
    pView->addSeparator();

    // Help
    QMenu* pHelp = createMenu(QStringLiteral("Menu.Popup.Help"), QStringLiteral("Help"), nullptr);
    addActions(pHelp,
               {"Menu.App.Manual", "Menu.App.Sample", nullptr, "Menu.App.Chkupd", nullptr, "Menu.App.Faq",
                "Menu.App.TroubleShooting", nullptr, "Menu.App.MoreLangPacks", "Menu.App.MoreUIThemes",
                "Menu.App.PluginAPIs", nullptr, "Menu.App.Support", "Menu.App.Contact", "Menu.App.Website",
                nullptr, "Menu.App.EULA", nullptr, "Menu.App.About"});
    addPlugins(pHelp, "MainMenu.Help");
    // Comes last, when the menus made by createMenu() above are all registered in m_mMenus.
    connectDemandMenus();
}

// ---- themes and icon colours ----

void QMainWnd::onPrepareMenuThemes()
{
    // Entries of the last opening go with this rebuild: its themes and the menu's own
    // separators (the window's commands among the entries stay).
    for (QAction* p : m_pMenuThemes->actions()) {
        // actions() returns a copy of the list, so entries can be removed from the menu while the
        // loop runs.
        m_pMenuThemes->removeAction(p);
        // The theme actions are created with the window, not the menu, as owner. Taking them out
        // of the menu would not free them, and each opening would leave another set behind; the
        // name prefix finds them. The shared "Menu.App.MoreUIThemes" action matches neither test
        // and is only taken out, to be added again at the end.
        if (p->objectName().startsWith(QLatin1String("Menu.UITheme.")) || p->parent() == m_pMenuThemes)
            p->deleteLater();
    }
    m_pMenuThemes->clear();
    // An empty setting counts as the "light" theme, so that entry is the one checked below.
    QString sCur = g_xOpt.m_sAppUICurTheme.trimmed();
    if (sCur.isEmpty())
        sCur = QStringLiteral("light");
    const QString sRoot = g_xOpt.getPathToUIThemes();
    QStringList v = sRoot.isEmpty() ? QStringList()
                                    : QDir(sRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                            QDir::Name | QDir::IgnoreCase);
    // The empty name marks the border between the built-in themes, which are moved in front of it,
    // and the other folders, which stay behind it sorted by name without regard to case.
    v.prepend(QString());
    // Each name found is moved to the very front, so the list is walked in reverse of the wanted
    // order. Folders Blue, dark, legacy and light end up as light, dark, legacy, the empty mark,
    // Blue. The names are matched with case: a folder "Dark" stays among the others.
    for (const char* psz : {"legacy", "dark", "light"}) {
        if (v.removeOne(QLatin1String(psz)))
            v.prepend(QLatin1String(psz));
    }
    static const QRegularExpression reBlank(QStringLiteral("\\s+"));
    for (const QString& sName : v) {
        if (sName.isEmpty()) {
            // Without any built-in theme in the menu there is nothing to divide, so no separator
            // is added.
            if (!m_pMenuThemes->isEmpty())
                m_pMenuThemes->addSeparator();
            continue;
        }
        const QString sFile = sRoot + QLatin1Char('/') + sName + QStringLiteral("/appui.ini");
        // A folder counts as a theme only if it holds an appui.ini file; others are left out of
        // the menu.
        if (!QFileInfo(sFile).isFile())
            continue;
        _CKeyValEntries xEntries;
        xEntries.unserialize(_CTextFile::load(sFile, QString()));
        QString sTitle, sHint;
        iniGet(xEntries, QStringLiteral("Theme.Title"), sTitle, QString());
        iniGet(xEntries, QStringLiteral("Theme.Hint"), sHint, QString());
        sTitle = sTitle.trimmed();
        sHint = sHint.trimmed();
        // The title must be settled before the hint, because the default hint contains it. A
        // folder "Blue" whose file gives neither is shown as "Blue" with the hint "Switch over to
        // UI theme: Blue".
        if (sTitle.isEmpty())
            sTitle = sName;
        if (sHint.isEmpty())
            sHint = QStringLiteral("Switch over to UI theme: ") + sTitle;
        // White space is taken out of the key only: the folder "My Theme" gets the key
        // "Menu.UITheme.MyTheme", while sName keeps the real folder name for the file path, the
        // action's data and applyTheme().
        QString sKey = QStringLiteral("Menu.UITheme.") + sName;
        sKey.remove(reBlank);
        QAction* p = g_xOpt.createAction(sKey, sTitle + QLatin1Char('|') + sHint, this, false);
        if (!p)
            continue;
        // The next opening recognises the action by this name. With another prefix it would not be
        // deleted there.
        p->setObjectName(sKey);
        p->setCheckable(true);
        // The check mark is set afresh at each rebuild by comparing folder names, so it follows
        // the setting and not the last click.
        p->setChecked(sName == sCur);
        p->setData(sName);
        // Name and path are captured by value, since both variables are gone when the user clicks.
        connect(p, &QAction::triggered, this, [this, sName, sFile] { applyTheme(sName, sFile); });
        m_pMenuThemes->addAction(p);
    }
    m_pMenuThemes->addSeparator();
    addActions(m_pMenuThemes, {"Menu.App.MoreUIThemes"});
}

// Switches to a theme in steps that build on each other: settings from the theme's file, the theme
// itself, then macros, style sheet, icons and finally the open views. It does nothing for an empty
// name or while the lock screen is shown.
void QMainWnd::applyTheme(const QString& sTheme, const QString& sThemeFile)
{
    if (sTheme.isEmpty() || isLockScreenVisible())
        return;
    // The file may have gone since the menu was built. Its settings are then not taken over, but
    // the switch to the theme still goes on.
    if (QFileInfo(sThemeFile).isFile()) {
        g_xOpt.injectUIThemeSettings(sThemeFile);
        refreshInterface();
    }
    g_xOpt.switchToUiTheme(sTheme);
    // Here and in onIconColorPicked() the macros are renewed before the style sheet is reloaded
    // and the icons are changed. Keep this order when adding a step.
    g_xOpt.updateAppUiMacros();
    reloadQssAfterChange();
    changeColorForSvgIcons();
    forEachView([](QDbView* p) { p->refreshDocView(QString()); });
}

void QMainWnd::onIconColorPicked(const QColor& clr)
{
    // An empty string stands for the default colour and is stored for an invalid or fully
    // transparent pick. Any other alpha is dropped: red at half opacity is stored as "#ff0000".
    const QString sNew = (!clr.isValid() || clr.alpha() == 0) ? QString() : clr.name(QColor::HexRgb);
    // Picking the present colour again ends here and spares the reload of style sheet and icons.
    // The texts are compared, and name() writes lower case, so a setting "#FF0000" differs from a
    // picked "#ff0000" and is rewritten once.
    if (g_xOpt.m_sAppUISvgIconColor == sNew)
        return;
    g_xOpt.m_sAppUISvgIconColor = sNew;
    g_xOpt.updateAppUiMacros();
    reloadQssAfterChange();
    const int n = changeColorForSvgIcons();
    // The number covers only the actions that got an icon. Panes and buttons are renewed as well
    // but not counted, hence the plus sign: 42 actions are logged as "42+".
    qDebug().noquote() << "Svg icon color changed to:" << (sNew.isEmpty() ? QStringLiteral("Default") : sNew)
                       << QStringLiteral("%1+").arg(n) << "[Only applicable to svg icons in default theme]"
                       << "[Re-launch for new color to fully take effects]";
}

// Loads the icons again and hands them to whatever shows them, returning the number of actions
// that got one. The actions come first, because buttons further down copy their icon from an
// action.
int QMainWnd::changeColorForSvgIcons()
{
    g_xOpt.loadCommonIcons();
    const int nSide = g_xOpt.m_nAppUIIconSizeCommon;
    int nCount = 0;
    // findChildren() searches the whole object tree below the window, so actions owned by panes
    // and tool bars are reached too. Those without an id in the settings object are left as they
    // are.
    for (QAction* p : findChildren<QAction*>()) {
        if (p->isSeparator())
            continue;
        const QString sId = g_xOpt.idOfAppAction(p);
        if (sId.isEmpty())
            continue;
        const QIcon xIcon = g_xOpt.iconByKey(sId, QSize(nSide, nSide));
        // An action for which no icon is found keeps the one it has, and is not counted.
        if (!xIcon.isNull()) {
            p->setIcon(xIcon);
            ++nCount;
        }
    }
    // The colour buttons draw their present colour under the new icons.
    if (QAction* p = action(QStringLiteral("Menu.Text.ForeColor")))
        onForeColorChanged(p->data().value<QColor>());
    if (QAction* p = action(QStringLiteral("Menu.Text.BackColor")))
        onBackColorChanged(p->data().value<QColor>());
    // The window's tool bars and those of every pane of every view.
    for (QToolBarEx* p : findChildren<QToolBarEx*>())
        p->refreshExtensionIcon();
    onContentEditorChanged();
    // This button holds a copy of the action's icon and does not follow it by itself, so the copy
    // must be renewed after the loop over the actions. The pointer is tested, as for the other
    // parts below, since it can be null.
    if (m_pBtnNavPane)
        if (QAction* p = action(QStringLiteral("Menu.View.NavigationPane")))
            m_pBtnNavPane->setIcon(p->icon());
    if (m_pBtnReminder) // the action's new icon, with the badge of the listed reminders
        m_pBtnReminder->setBadgeNumber(m_pBtnReminder->badgeNumber());
    if (m_pSearchResPane && m_pSearchResPane->titleBar())
        m_pSearchResPane->titleBar()->refreshInterface();
    if (m_pSearchForm)
        m_pSearchForm->refreshInterface();
    if (m_pReminderPane)
        m_pReminderPane->refreshInterface();
    if (m_pEventViewer)
        m_pEventViewer->refreshInterface();
    forEachView([](QDbView* p) { p->refreshInterface(); });
    if (m_pDashboard && !dbView(-1))
        m_pDashboard->refreshInterface();
    if (m_pSearchAsYouType)
        m_pSearchAsYouType->refreshInterface();
    // applyTheme() may have refreshed the window already, but that was before the icons were
    // renewed; this call works with the new ones.
    refreshInterface();
    return nCount;
}
