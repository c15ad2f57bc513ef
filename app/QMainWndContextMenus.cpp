// The context menus of the panes and editors, built when they are asked for from the
// shared actions, some sub-menus of the main menus and the plug-ins of "Context." categories.
// The fill functions are separate from the slots that run the menus.
#include "app/QMainWnd.h"

#include "core/LocalFile.h"
#include "editors/EditInterface.h"
#include "plugins/PluginItems.h"
#include "settings/AppSettings.h"
#include "widgets/UiChoices.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace {
// Entries: an action key, "" a separator, "@key" a sub-menu of the main menus, "+cat" the
// plug-ins of a category.
using _TEntries = std::initializer_list<const char*>;

// The list object and the strings behind it live for the whole run, so menus can be filled from it
// at any time. A key that neither action nor menuByKey knows adds nothing, so a misspelt entry
// simply drops out of the menu while the separators around it stay.
const _TEntries s_vOutline = {"Menu.Item.NewChild",
                              "Menu.Item.NewBefore",
                              "Menu.Item.NewAfter",
                              "",
                              "Menu.Edit.ModeByFocus",
                              "Menu.Edit.Delete",
                              "",
                              "Menu.Edit.Copy",
                              "Menu.Edit.Paste",
                              "Menu.Edit.PasteSpecial",
                              "",
                              "Menu.Icon.Custom",
                              "Menu.Icon.Default",
                              "",
                              "Menu.Item.CustomStyles",
                              "",
                              "@Menu.Popup.Link",
                              "@Menu.Popup.Move",
                              "",
                              "Menu.View.ImageGallery",
                              "",
                              "Menu.Item.Sort",
                              "Menu.Item.Expand",
                              "@Menu.Popup.ExpandToLevel",
                              "+Context.Outline"};
// The spelling "ListUnlablled" is a lookup key and has to match the registered action letter for
// letter; the label tool bar's context list in QMainWndDbs.cpp uses the same one. Correcting it in
// one place alone would make the entry disappear.
const _TEntries s_vLabels = {"Menu.Item.NewChild",
                             "Menu.Item.NewBefore",
                             "Menu.Item.NewAfter",
                             "",
                             "Menu.Edit.ModeByFocus",
                             "Menu.Edit.Delete",
                             "",
                             "Menu.Edit.Copy",
                             "Menu.Edit.Paste",
                             "",
                             "Menu.Icon.Custom",
                             "Menu.Icon.Default",
                             "",
                             "@Menu.Popup.Move",
                             "",
                             "Menu.Item.Sort",
                             "Menu.Item.Expand",
                             "@Menu.Popup.ExpandToLevel",
                             "",
                             "Menu.Item.LinkWithInfoItems",
                             "Menu.Label.ListUnlablled",
                             "",
                             "Menu.Label.SearchSubLabels",
                             "+Context.Labels"};
const _TEntries s_vThreads = {"Menu.Thread.SearchFor", "", "Menu.Thread.HowToUse", "+Context.Threads"};
// The calendar tool bar has its own, longer list in createDbView, with the quarters and the start
// and end of the year. The two are independent: an entry added here does not show up there.
const _TEntries s_vCalendar = {"Menu.Calendar.MonthlyView",
                               "Menu.Calendar.YearlyView",
                               "",
                               "Menu.Calendar.SeekCalendar",
                               "Menu.Calendar.GoToToday",
                               "Menu.Calendar.GoToThisMonth",
                               "",
                               "Menu.Item.LinkWithInfoItems",
                               "Menu.Calendar.ListAll",
                               "+Context.Calendar"};
// Delete is offered here but not in the context list of the saved-search tool bar, so the two
// lists are not interchangeable.
const _TEntries s_vSavedSearches = {"Menu.Query.RunSavedSearch",
                                    "Menu.Query.RunSavedSearchInResults",
                                    "",
                                    "Menu.View.SearchForm",
                                    "",
                                    "Menu.Edit.ModeByFocus",
                                    "",
                                    "Menu.Edit.Delete",
                                    "",
                                    "Menu.Icon.Custom",
                                    "Menu.Icon.Default",
                                    "",
                                    "Menu.Item.MoveUp",
                                    "Menu.Item.MoveDown",
                                    "+Context.SavedSearches"};
const _TEntries s_vOverview = {"Menu.Overview.Refresh",
                               "Menu.Overview.ShowDetails",
                               "",
                               "Menu.Edit.SelectAll",
                               "Menu.Edit.InvertSelection",
                               "Menu.Edit.Deselect",
                               "",
                               "Menu.Edit.Copy",
                               "",
                               "Menu.Database.ClearIndexes",
                               "Menu.Database.UpdateIndexes",
                               "",
                               "Menu.Database.EmptyTrash",
                               "Menu.Database.OptimizeForSize",
                               "+Context.Overview"};
// Reached through QDbView::infoItemListContextMenu, which createDbView connects to
// onTagResultsContextMenu.
const _TEntries s_vTagResults = {"Menu.Results.Open",
                                 "",
                                 "Menu.Item.NewInfoItemLinked",
                                 "",
                                 "Menu.Edit.SelectAll",
                                 "Menu.Edit.InvertSelection",
                                 "Menu.Edit.Deselect",
                                 "",
                                 "Menu.Edit.ModeByFocus",
                                 "Menu.Edit.Delete",
                                 "",
                                 "Menu.Edit.Copy",
                                 "",
                                 "Menu.Icon.Custom",
                                 "Menu.Icon.Default",
                                 "",
                                 "Menu.Outline.Label",
                                 "Menu.Outline.Unlabel",
                                 "",
                                 "Menu.Outline.Calendar",
                                 "Menu.Outline.Uncalendar",
                                 "Menu.Outline.SetReminder",
                                 "+Context.TagResults"};
const _TEntries s_vSearchRes = {"Menu.Results.Open",
                                "",
                                "Menu.Outline.Link",
                                "Menu.Outline.Label",
                                "Menu.Outline.Calendar",
                                "",
                                "Menu.Results.Clear",
                                "",
                                "Menu.Edit.SelectAll",
                                "Menu.Edit.InvertSelection",
                                "Menu.Edit.Deselect",
                                "",
                                "Menu.Edit.Copy",
                                "Menu.Edit.Paste",
                                "",
                                "Menu.Edit.Delete",
                                "+Context.SearchResults"};

// The macros shorten the table below and differ in how they end: A_ and P_ end with an entry, S_
// and C_ end with a separator. After A_ or P_ a "" is needed to start a new group, after S_ or C_
// it is not. S_("Menu.Results.Open"), C_ gives Open, a separator, the three selection entries, a
// separator, Copy, the three paste entries and a last separator.
#define A_ "Menu.Attach.Files", "Menu.Attach.Shortcuts", "@Menu.Popup.NewAttachment"
#define P_ "Menu.Edit.Paste", "Menu.Edit.PasteSpecial", "Menu.Edit.PasteUnformatted"
#define S_(first) first, "", "Menu.Edit.SelectAll", "Menu.Edit.InvertSelection", "Menu.Edit.Deselect", ""
#define C_ "Menu.Edit.Copy", P_, ""

// One row of the relation pane's table. The entry strings are held through an initializer list,
// which does not own a copy; that is sound here because the table has static lifetime. A row built
// as a local and copied out would leave the list dangling.
struct _CRelationMenu
{
    // Compared for equality with the item type the relation list sends; a number may appear once
    // only, as the first matching row ends the search.
    int nType;
    _TEntries vEntries;
};
// Types that have no row here get s_vRelationDefault, so a new type works without a change to this
// table and needs a row only when its menu differs.
const _CRelationMenu s_vRelation[] = {
    {1002,
     {A_, "", "Menu.Edit.SelectAll", "", P_, "", "Menu.Database.Undelete", "+Context.Attachments",
      "+Context.Relation.Attachments"}},
    {1003,
     {A_, "", "Menu.Attach.Export", S_("Menu.Attach.Comment"), "Menu.Edit.ModeByFocus", "Menu.Edit.Delete",
      "", C_, "Menu.Attach.OpenInplace", "", "Menu.View.DefItemContent", "Menu.View.AutoDetect",
      "Menu.View.ImageGallery", "", "Menu.Database.Undelete", "+Context.Attachment",
      "+Context.Relation.Attachment"}},
    {1004,
     {"Menu.Outline.Label", "", "Menu.Edit.SelectAll", "", P_, "+Context.Categories",
      "+Context.Relation.Labels"}},
    {1005, {S_("Menu.Outline.Label"), C_, "Menu.Edit.Delete", "+Context.Relation.Label"}},
    {1006,
     {"Menu.Results.Open", "", "Menu.Edit.SelectAll", "", "Menu.Edit.Copy", P_,
      "+Context.Relation.LabelledItem", "+Context.Relation.InfoItem"}},
    {1007,
     {"Menu.Outline.Link", "", "Menu.Edit.SelectAll", "", P_, "", "Menu.View.ShowIndirectLinks",
      "+Context.Relation.ItemLinks"}},
    {1008,
     {S_("Menu.Results.Open"), C_, "Menu.Edit.Delete", "", "Menu.View.ShowIndirectLinks",
      "+Context.Relation.ItemLink", "+Context.Relation.InfoItem"}},
    {1009, {"Menu.Edit.SelectAll", "", P_, "+Context.Relation.Symlinks"}},
    {1010,
     {S_("Menu.Results.Open"), C_, "Menu.Edit.Delete", "+Context.Relation.Symlink",
      "+Context.Relation.InfoItem"}},
    {1011, {"Menu.Edit.SelectAll", "", P_, "+Context.Relation.Threads"}},
    {1012, {"Menu.Edit.SelectAll", "", "Menu.Edit.Copy", P_, "+Context.Relation.Thread"}},
    {1013,
     {"Menu.Results.Open", "", C_, "Menu.Edit.SelectAll", "+Context.Relation.ThreadedItem",
      "+Context.Relation.InfoItem"}},
};
// The fallback, written out: the three attachment entries, Select all, the three paste entries,
// the indirect-links switch and the plug-ins of "Context.Relation", with a separator between the
// groups up to the plug-ins.
const _TEntries s_vRelationDefault = {A_, "", "Menu.Edit.SelectAll",         "",
                                      P_, "", "Menu.View.ShowIndirectLinks", "+Context.Relation"};
#undef A_
#undef P_
#undef S_
#undef C_

// Runs a context menu at the pointer when it holds an entry.
void runMenu(QMenu* pMenu, bool bNoFocus)
{
    // The policy has to be set before the menu runs. The editor and tool-bar menus ask for it, the
    // pane and relation menus do not.
    if (bNoFocus)
        pMenu->setFocusPolicy(Qt::NoFocus);
    // Separators are actions too, so a menu with nothing but separators still counts as filled. An
    // unknown pane name adds nothing at all and therefore shows no menu.
    if (!pMenu->actions().isEmpty())
        _CUiChoices::execMenu(pMenu, QCursor::pos());
}
} // namespace

// Walks the entries in order and lets the first character choose the kind. Actions and sub-menus
// from the main menus are shared, not copied: QMenu takes no ownership of them, so the context
// menu can be destroyed without touching the originals, and a change to a shared action's state
// shows in both places.
void QMainWnd::addEntries(QMenu* pMenu, std::initializer_list<const char*> vEntries, QStringList* pCategories)
{
    for (const char* psz : vEntries) {
        // An empty string is recognised by its first character being the terminator, so a null
        // pointer must not be put into a list.
        if (!*psz) {
            pMenu->addSeparator();
        } else if (*psz == '@') {
            // The prefix is skipped before the lookup: "@Menu.Popup.Move" asks for the sub-menu
            // "Menu.Popup.Move".
            if (QMenu* pSub = menuByKey(QLatin1String(psz + 1)))
                pMenu->addMenu(pSub);
        } else if (*psz == '+') {
            // Plug-in categories lose their prefix in the same way, so "+Context.Labels" becomes
            // "Context.Labels".
            addPluginCategory(pMenu, QLatin1String(psz + 1), pCategories);
        } else if (QAction* p = action(QLatin1String(psz))) {
            pMenu->addAction(p);
        }
    }
}

// The category is noted before the plug-ins are added and whether or not one belongs to it, so a
// caller that passes a list learns which categories the menu asked for. The slots that show menus
// pass null.
void QMainWnd::addPluginCategory(QMenu* pMenu, const QString& sCategory, QStringList* pCategories)
{
    if (pCategories)
        *pCategories << sCategory;
    _CPluginItems::s_vItems._addToMenu(pMenu, sCategory);
}

// The pane name must match one of the eight names exactly, including case. Any other name leaves
// the menu as it was, without an error.
void QMainWnd::fillPaneContextMenu(QMenu* pMenu, const QString& sPane, QStringList* pCategories)
{
    const std::pair<const char*, const _TEntries*> vPanes[] = {
        {"outline", &s_vOutline},       {"labels", &s_vLabels},          {"threads", &s_vThreads},
        {"calendar", &s_vCalendar},     {"searches", &s_vSavedSearches}, {"overview", &s_vOverview},
        {"tagresults", &s_vTagResults}, {"searchresults", &s_vSearchRes}};
    // The names differ from each other, so at most one list is added although the loop runs to its
    // end.
    for (const auto& x : vPanes) {
        if (sPane == QLatin1String(x.first))
            addEntries(pMenu, *x.second, pCategories);
    }
}

// Looks for the row of the item type and falls back to the default list. Type 1009, for example,
// gets Select all, a separator, the paste entries and the symlink plug-ins.
void QMainWnd::fillRelationContextMenu(QMenu* pMenu, int nItemType, QStringList* pCategories)
{
    for (const _CRelationMenu& x : s_vRelation) {
        if (x.nType == nItemType) {
            addEntries(pMenu, x.vEntries, pCategories);
            // Leaving here keeps the default entries from being appended to the type's own ones.
            return;
        }
    }
    addEntries(pMenu, s_vRelationDefault, pCategories);
}

// Builds the menu from the flags alone and asks no editor, so the caller must have set them all.
// The editable case is complete in its own block and returns at its end; what follows that block
// is the read-only menu.
void QMainWnd::fillEditContextMenu(QMenu* pMenu, const _CEditorKind& k, QStringList* pCategories)
{
    // Adds the plug-ins of the editor kind, with HTML going before rich text and rich text before
    // plain. For an HTML editor holding Markdown, the editable menu asks for "Context.HtmlEdit",
    // "Context.HtmlEdit.Markdown" and "Context.Markdown", in this order.
    auto fnKind = [&](const char* pszHtml, const char* pszRich, const char* pszPlain) {
        const char* psz = k.bHtml ? pszHtml : k.bRich ? pszRich : k.bPlain ? pszPlain : nullptr;
        if (psz) {
            addPluginCategory(pMenu, QLatin1String(psz), pCategories);
            if (k.bMarkdown)
                addPluginCategory(pMenu, QLatin1String(psz) + QStringLiteral(".Markdown"), pCategories);
        }
        // Outside the test for a kind, so Markdown plug-ins also come when none of the three kinds
        // is set.
        if (k.bMarkdown)
            addPluginCategory(pMenu, QStringLiteral("Context.Markdown"), pCategories);
    };
    if (!k.bReadonly) {
        // Text formatting is left out over an image or a link and in plain text.
        if (!k.bImage && !k.bPlain && !k.bLink) {
            // The "Format" sub-menu belongs to this menu and goes with it.
            QMenu* pFormat =
                new QMenu(g_xOpt.msgOf(QStringLiteral("Menu.Popup.Format"), QStringLiteral("Format")), pMenu);
            pFormat->setObjectName(QStringLiteral("Menu.Popup.Format"));
            // The sub-menu is attached while still empty; entries added to it afterwards appear
            // all the same.
            pMenu->addMenu(pFormat);
            addEntries(pFormat,
                       {"Menu.Text.Font", "", "Menu.Text.Bold", "Menu.Text.Italic", "Menu.Text.Underline",
                        "Menu.Text.Strikeout", "", "Menu.Text.Superscript", "Menu.Text.Subscript", "",
                        "Menu.Text.ChooseForeColor", "Menu.Text.ChooseBackColor", "", "Menu.Text.FormatBrush",
                        "Menu.Text.Highlight", "+MainMenu.Format"},
                       pCategories);
            addEntries(pMenu, {"@Menu.Popup.Paragraph", "@Menu.Popup.Stylesheet"}, pCategories);
            if (k.bTable)
                addEntries(pMenu, {"", "@Menu.Popup.Table"}, pCategories);
        }
        if (!k.bImage && k.bMarkdown && k.bPlain)
            addEntries(pMenu, {"Menu.Edit.RenderMarkdown"}, pCategories);
        // The list opens with a separator whatever came before it. With QMenu's default setting,
        // leading, trailing and repeated separators collapse on screen, so a plain-text menu,
        // which can have nothing above this group, shows no stray line.
        addEntries(pMenu,
                   {"", "Menu.Edit.Undo", "Menu.Edit.Redo", "", "Menu.Edit.Cut", "Menu.Edit.Copy",
                    "Menu.Edit.Paste", "Menu.Edit.PasteSpecial", "Menu.Edit.PasteUnformatted", "",
                    "Menu.Edit.Delete", "Menu.Edit.SelectAll"},
                   pCategories);
        if (k.bHtml)
            addEntries(pMenu, {"", "@Menu.Popup.Zoom"}, pCategories);
        // Over an image its plug-ins take the place of the word-wrap switch, even in a rich or
        // plain editor.
        if (k.bImage)
            addEntries(pMenu, {"", "+Context.ImgUtils"}, pCategories);
        else if (k.bRich || k.bPlain)
            addEntries(pMenu, {"", "Menu.View.WordWrap"}, pCategories);
        // A link under the pointer brings open, edit and cancel. Without one, only HTML and rich
        // editors keep the edit entry; a plain editor gets none.
        if (k.bLink)
            addEntries(pMenu,
                       {"", "Menu.Hyperlink.Open", "", "Menu.Hyperlink.Edit", "Menu.Hyperlink.Cancel",
                        "+Context.Hyperlink"},
                       pCategories);
        else if (k.bHtml || k.bRich)
            addEntries(pMenu, {"", "Menu.Hyperlink.Edit"}, pCategories);
        if (!k.bImage) {
            addEntries(pMenu, {"", "@Menu.Popup.Insert", "@Menu.Popup.TxtUtils", "", "Menu.Edit.TextToTitle"},
                       pCategories);
            if (k.bHtml || k.bRich)
                addEntries(pMenu, {"Menu.Edit.HtmlSrc"}, pCategories);
        }
        // The kind's plug-ins come last, after the built-in entries, for images and links too.
        fnKind("Context.HtmlEdit", "Context.RichEdit", "Context.PlainEdit");
        // Without this return the read-only entries would follow the editable ones.
        return;
    }
    addEntries(pMenu, {"Menu.Edit.ModeForContent", "", "Menu.Edit.Copy", "Menu.Edit.SelectAll"}, pCategories);
    if (k.bRich || k.bPlain)
        addEntries(pMenu, {"", "Menu.View.WordWrap"}, pCategories);
    if (k.bImage)
        addEntries(pMenu, {"", "+Context.ImgUtils"}, pCategories);
    pMenu->addSeparator();
    // Away from a link, the zoom list ends with its own separator, so the text entries below stand
    // as a group whether or not zoom is present.
    if (!k.bLink) {
        if (k.bHtml)
            addEntries(pMenu, {"@Menu.Popup.Zoom", ""}, pCategories);
        addEntries(pMenu, {"Menu.Edit.TextToTitle"}, pCategories);
        if (k.bHtml || k.bRich)
            addEntries(pMenu, {"Menu.Edit.HtmlSrc"}, pCategories);
        if (k.bMarkdown && k.bPlain)
            addEntries(pMenu, {"Menu.Edit.RenderMarkdown"}, pCategories);
        // The read-only categories are separate from the editable ones, and plain text is called
        // "Context.TextView" here, not "PlainView"; plug-ins are found by this exact name.
        fnKind("Context.HtmlView", "Context.RichView", "Context.TextView");
    } else {
        addEntries(pMenu, {"Menu.Hyperlink.Open"}, pCategories);
        if (k.bHtml)
            addEntries(pMenu, {"", "@Menu.Popup.Zoom"}, pCategories);
        // Over a link the HTML source entry is added for all editor kinds, unlike in the branch
        // above, which asks for HTML or rich text.
        addEntries(pMenu, {"", "Menu.Edit.TextToTitle", "Menu.Edit.HtmlSrc", "+Context.Hyperlink"},
                   pCategories);
        // Only the general Markdown category is added over a link; the categories of the viewer
        // kind are not.
        if (k.bMarkdown)
            addPluginCategory(pMenu, QStringLiteral("Context.Markdown"), pCategories);
    }
}

// ---- the slots that run them ----

void QMainWnd::onPaneContextMenu(const QString& sPane)
{
    // While the lock screen is up no menu may open, since its actions would work on the hidden
    // database.
    if (isLockScreenVisible())
        return;
    auto* pMenu = new QMenu(this);
    fillPaneContextMenu(pMenu, sPane, nullptr);
    runMenu(pMenu, false);
    // Deletion waits for the event loop, so a command just triggered from the menu can finish
    // before the menu object goes.
    pMenu->deleteLater();
}

void QMainWnd::onInfoItemContextMenu()
{
    onPaneContextMenu(QStringLiteral("outline"));
}

void QMainWnd::onLabelItemContextMenu()
{
    onPaneContextMenu(QStringLiteral("labels"));
}

void QMainWnd::onThreadItemContextMenu()
{
    onPaneContextMenu(QStringLiteral("threads"));
}

void QMainWnd::onCalendarContextMenu()
{
    onPaneContextMenu(QStringLiteral("calendar"));
}

void QMainWnd::onSavedSearchContextMenu()
{
    onPaneContextMenu(QStringLiteral("searches"));
}

void QMainWnd::onOverviewContextMenu()
{
    onPaneContextMenu(QStringLiteral("overview"));
}

void QMainWnd::onTagResultsContextMenu()
{
    onPaneContextMenu(QStringLiteral("tagresults"));
}

void QMainWnd::onSearchResContextMenu()
{
    onPaneContextMenu(QStringLiteral("searchresults"));
}

// The type number comes with the view's signal and is passed on unchecked; an unknown one ends in
// the default list.
void QMainWnd::onRelationListContextMenu(int nItemType)
{
    if (isLockScreenVisible())
        return;
    auto* pMenu = new QMenu(this);
    fillRelationContextMenu(pMenu, nItemType, nullptr);
    runMenu(pMenu, false);
    pMenu->deleteLater();
}

// The position sent along is not used, as runMenu opens the menu at the pointer. The editor's kind
// is read from the current view, while what lies under the pointer comes from xData.
void QMainWnd::onEditContextMenu(const QPoint&, const _CContextMenuData& xData)
{
    QDbView* pView = currentDbView();
    _CEditInterface* pEditor = pView ? pView->curContentEditor() : nullptr;
    // Without an open database the view is null, and so is the editor; this one test covers both
    // cases.
    if (!pEditor || isLockScreenVisible())
        return;
    _CEditorKind k;
    k.bHtml = pEditor->isHtmlEdit();
    k.bRich = pEditor->isRichEdit();
    k.bPlain = pEditor->isPlainEdit();
    k.bMarkdown = pEditor->isMarkdown();
    // Taken from the context data and not from the editor, and it decides which half of
    // fillEditContextMenu runs.
    k.bReadonly = xData.bReadonly;
    k.bImage = xData.bImageInContext;
    k.bTable = xData.bTableInContext;
    k.bLink = !xData.sLinkInContext.isEmpty();
    // On the stack, so the menu and the "Format" sub-menu parented to it are gone when the slot
    // returns.
    QMenu xMenu(this);
    fillEditContextMenu(&xMenu, k, nullptr);
    runMenu(&xMenu, true);
}

void QMainWnd::onToolbarContextMenu()
{
    if (isLockScreenVisible())
        return;
    QMenu* pToolbar = menuByKey(QStringLiteral("Menu.Popup.Toolbar"));
    if (!pToolbar)
        return;
    auto* pMenu = new QMenu(this);
    // Only the actions are shared with the main window's tool-bar menu; deleting this temporary
    // menu leaves that one whole.
    pMenu->addActions(pToolbar->actions());
    runMenu(pMenu, true);
    pMenu->deleteLater();
}

// Rebuilds the editor menu from nothing for the editor that is current now, so nothing in it may
// be kept between two showings.
void QMainWnd::onPrepareMenuEditor()
{
    // Clearing comes before the tests, so with no editor the menu is left empty rather than
    // showing the entries of an earlier one. QMenu deletes only the actions it owns; the shared
    // ones survive.
    m_pMenuEditor->clear();
    QDbView* pView = currentDbView();
    _CEditInterface* pEditor = pView ? pView->curContentEditor() : nullptr;
    if (!pEditor)
        return;
    const bool bHtml = pEditor->isHtmlEdit(), bRich = pEditor->isRichEdit(), bPlain = pEditor->isPlainEdit();
    const bool bMd = pEditor->isMarkdown();
    QMenu* p = m_pMenuEditor;
    addEntries(p,
               {"Menu.Edit.ModeForContent", "", "Menu.View.HtmlEditor", "Menu.View.RichEditor",
                "Menu.View.PlainEditor"},
               nullptr);
    if (bPlain && bMd) {
        addEntries(p, {"", "Menu.Edit.RenderMarkdown"}, nullptr);
    } else if (!bPlain && (bHtml || bRich) && !pView->isReadonly()) {
        // The extension is lowered first, so a document ending in HTM is accepted as well. The
        // names compared have no dot.
        const QString sExt = _CLocalFile::extOf(pEditor->docFile(), false).toLower();
        if (sExt == QLatin1String("html") || sExt == QLatin1String("htm") || sExt == QLatin1String("qrich"))
            addEntries(p, {"", "Menu.Edit.HtmlSrc"}, nullptr);
    }
    addEntries(p, {"", "Menu.View.DefItemContent", "Menu.View.AutoDetect", "Menu.View.ImageGallery"},
               nullptr);
    if (bHtml)
        addEntries(p, {"", "@Menu.Popup.Zoom"}, nullptr);
    else if (bRich || bPlain)
        addEntries(p, {"", "Menu.View.WordWrap"}, nullptr);
    const char* pszKind = bHtml ? "Html" : bRich ? "Rich" : bPlain ? "Plain" : nullptr;
    // Asks for plug-ins from the general to the particular. For a rich Markdown editor and the
    // base "Context.Action.Edit" these are the base itself, the base with ".Markdown", with
    // ".Rich" and with ".Rich.Markdown".
    auto fnCats = [&](const QString& sBase) {
        addPluginCategory(p, sBase, nullptr);
        if (bMd)
            addPluginCategory(p, sBase + QStringLiteral(".Markdown"), nullptr);
        if (pszKind) {
            const QString s = sBase + QLatin1Char('.') + QLatin1String(pszKind);
            addPluginCategory(p, s, nullptr);
            if (bMd)
                addPluginCategory(p, s + QStringLiteral(".Markdown"), nullptr);
        }
    };
    // The editor's own read-only state decides here, whereas the HTML source entry above depends
    // on the view's.
    if (pEditor->isReadonly()) {
        addEntries(p, {"", "@Menu.Popup.SyntaxHighlight"}, nullptr);
        fnCats(QStringLiteral("Context.Action.View"));
    } else {
        if (bHtml || bRich)
            addEntries(p, {"", "Menu.Hyperlink.Edit", "Menu.Hyperlink.Cancel"}, nullptr);
        addEntries(p, {"", "@Menu.Popup.Insert"}, nullptr);
        if (!bMd && (bHtml || bRich))
            addEntries(p, {"@Menu.Popup.Table"}, nullptr);
        addEntries(p, {"@Menu.Popup.TxtUtils", "", "@Menu.Popup.SyntaxHighlight"}, nullptr);
        fnCats(QStringLiteral("Context.Action.Edit"));
    }
    if (bMd)
        addPluginCategory(p, QStringLiteral("Context.Action.Markdown"), nullptr);
}
