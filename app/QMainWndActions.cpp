// The main window's action table: every command of the menus, tool bars, context menus
// and shortcuts is one action made here once. Command actions carry their view command id
// and go through onDbViewAction; the window's own actions get their own slots. Texts,
// shortcuts and icons come by key from the language, shortcut and icon files.
#include "app/QMainWnd.h"

#include "core/KeyValEntries.h"
#include "core/QueryItem.h"
#include "core/TextFile.h"
#include "search/QAdvSearchForm.h"
#include "search/QDbSearchResPane.h"
#include "settings/AppSettings.h"
#include "widgets/QLineEditQueryInput.h"
#include "widgets/QMsgBox.h"
#include "widgets/QToolButtonTransparent.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

namespace {
// A command action: its id, key, default "caption|hint" and whether it is checkable.
struct _CCmdDef
{
    // Has to be unique: the id is what the action carries as data, and fnRange in createActions
    // stops at the first row with a given id. Values needn't be ascending or without gaps, because
    // nothing indexes a table by id.
    uint nID;
    // Turned into a string as Latin-1, unlike the text, so keep it plain ASCII. It becomes the
    // action's object name and its key in m_mActions, and connectCommandSlots and the groups find
    // actions by it, so a renamed key must be changed there too.
    const char* pszKey;
    // Default used along with the key; read as UTF-8. The part after the bar may be missing, as in
    // "Indent".
    const char* pszText;
    // Passed to setCheckable; rows that must exclude one another also need a QActionGroup, which
    // createActions builds by key.
    bool bCheckable;
};

// A window action: key, default text, checkable.
struct _CWndDef
{
    // There is no id beside it, so the key is the sole handle on a window action: a slot gets
    // attached by looking this string up.
    const char* pszKey;
    // Same form as in _CCmdDef: caption, a bar, then the hint, in UTF-8.
    const char* pszText;
    // Set for toggles and for the members of one-of-several choices; a plain one-shot command such
    // as "Menu.App.Options" keeps it false.
    bool bCheckable;
};

// Row order matters here, not id order: 17 stands before 16, 31 before 30, and 101 between 24 and
// 25. createActions makes the first row by itself, then the rows from id 1 through 101, then those
// from 25 through 55. A row added after 55, or between 101 and 25, falls outside these slices and
// gets no action unless the bounds are changed too.
const _CCmdDef s_vCommands[] = {
    {0, "Menu.Database.Print", "Print ...|Print text contents with HTML formatting", false},
    {1, "Menu.Database.SetPasswd", "Set password ...|Set or change the password of the current database",
     false},
    {2, "Menu.Database.LockReadonly", "Lock as read-only|Toggle the read-only lock of the current database",
     true},
    {3, "Menu.Database.UpdateIndexes",
     "Update search index|Update the full-text search index of the current database", false},
    {4, "Menu.Database.ClearIndexes",
     "Clear search index|Remove the full-text search index of the current database", false},
    {5, "Menu.Database.Undelete", "Recycle bin ...|Restore deleted info items from the recycle bin", false},
    {6, "Menu.Database.EmptyTrash", "Empty recycle bin|Permanently remove the deleted info items", false},
    {7, "Menu.Database.OptimizeForSize", "Optimize for size|Reclaim unused space in the current database",
     false},
    {8, "Menu.Database.BackupDb", "Backup database ...|Save a backup copy of the current database", false},
    {9, "Menu.Edit.ModeByFocus", "Edit/rename|Toggle edit mode for the currently focused item or content",
     true},
    {10, "Menu.Edit.ModeForContent", "Edit mode|Toggle edit mode for the current content", true},
    {11, "Menu.Edit.Undo", "Undo|Undo the last change", false},
    {12, "Menu.Edit.Redo", "Redo|Redo the last undone change", false},
    {13, "Menu.Edit.Cut", "Cut|Cut the selection to the clipboard", false},
    {14, "Menu.Edit.Copy", "Copy|Copy the selection to the clipboard", false},
    {15, "Menu.Edit.Paste", "Paste|Paste from the clipboard", false},
    {17, "Menu.Edit.PasteUnformatted", "Paste as plain text|Paste the clipboard text without formatting",
     false},
    {16, "Menu.Edit.PasteSpecial", "Paste special ...|Paste the clipboard contents in a chosen format",
     false},
    {19, "Menu.Edit.Delete", "Delete|Delete the selected items or text", false},
    {21, "Menu.Edit.SelectAll", "Select all|Select all items or contents", false},
    {22, "Menu.Edit.InvertSelection", "Invert selection|Invert the selection of items", false},
    {23, "Menu.Edit.Deselect", "Deselect|Clear the selection", false},
    {29, "Menu.Edit.Find", "Find ...|Find text in the current content", false},
    {31, "Menu.Edit.FindPrevious", "Find previous|Find the previous occurrence", false},
    {30, "Menu.Edit.FindNext", "Find next|Find the next occurrence", false},
    {18, "Menu.Edit.TextToTitle", "Text to title|Use the selected text as the title of the info item", false},
    {24, "Menu.Edit.HtmlSrc", "Edit HTML source|Edit HTML source within the plain text editor", false},
    {101, "Menu.Edit.RenderMarkdown",
     "Render Markdown|Render Markdown contents in HTML editor for viewing only", false},
    {25, "Menu.Hyperlink.Edit", "Edit hyperlink ...|Insert or edit a hyperlink at the cursor", false},
    {26, "Menu.Hyperlink.Cancel", "Remove hyperlink|Remove the hyperlink at the cursor", false},
    {27, "Menu.Hyperlink.Open", "Open hyperlink|Open the hyperlink at the cursor", false},
    {32, "Menu.Edit.Insert.Symbol", "Insert symbol ...|Insert a special character or symbol", false},
    {33, "Menu.Edit.Insert.Timestamp", "Insert timestamp|Insert the current date and time", false},
    {34, "Menu.Edit.Insert.CustomTimestamp",
     "Insert custom timestamp ...|Insert the date and time in a chosen format", false},
    {35, "Menu.Edit.Insert.ItemLink", "Insert item link ...|Insert a text link to an info item", false},
    {36, "Menu.Edit.Insert.AttachmentLink", "Insert attachment link ...|Insert a text link to a attachment",
     false},
    {37, "Menu.Item.NewChild", "New child item|Add a new info item as a child of the current one", false},
    {38, "Menu.Item.NewBefore", "New item before|Add a new info item before the current one", false},
    {39, "Menu.Item.NewAfter", "New item after|Add a new info item after the current one", false},
    {40, "Menu.Icon.Custom", "Custom icon ...|Choose a custom icon for the selected info items", false},
    {41, "Menu.Icon.Default", "Default icon|Revert the selected info items to the default icon", false},
    {42, "Menu.Item.Sort", "Sort child items ...|Sort the child items of the current info item", false},
    {43, "Menu.Item.Expand", "Expand/collapse|Expand or collapse the current branch", false},
    {44, "Menu.ExpandToLevel.Level_0", "Collapse fully|Collapse the branch fully", false},
    {45, "Menu.ExpandToLevel.LevelMax", "Expand fully|Expand the branch fully", false},
    {60, "Menu.Item.CustomStyles", "Custom styles ...|Set the display styles of the selected info items",
     false},
    {56, "Menu.Item.MoveUp", "Move up|Move the info item up", false},
    {57, "Menu.Item.MoveDown", "Move down|Move the info item down", false},
    {58, "Menu.Item.MoveTo", "Move to ...|Move the selected info items to another branch", false},
    {59, "Menu.Item.PromoteToTopLevel", "Promote to top level|Move the info item to the top level", false},
    {87, "Menu.Item.Goback", "Go back|Go back to the previous info item", false},
    {88, "Menu.Item.Forward", "Go forward|Go forward to the next info item", false},
    {46, "Menu.Outline.Link", "Link info items ...|Associate the selected info items with others", false},
    {47, "Menu.Outline.Unlink", "Unlink info items ...|Remove associations of the selected info items",
     false},
    {48, "Menu.Outline.Symlink", "Make symbolic link ...|Place a shortcut of the info item in another branch",
     false},
    {49, "Menu.Outline.SymUnlink", "Remove symbolic link|Remove the selected shortcut", false},
    {50, "Menu.Outline.SymlinkJump", "Jump to original|Jump to the info item the shortcut refers to", false},
    {51, "Menu.Outline.Calendar", "Add to calendar ...|Put the selected info items on a calendar date",
     false},
    {52, "Menu.Outline.Uncalendar",
     "Remove from calendar ...|Remove the selected info items from calendar dates", false},
    {53, "Menu.Outline.SetReminder", "Set reminder ...|Set a reminder for the info item", false},
    {54, "Menu.Outline.Label", "Label info item ...|Apply labels to the selected info item(s)", false},
    {55, "Menu.Outline.Unlabel", "Unlabel info item ...|Remove labels from on the selected info item(s)",
     false},
};

// The commands made after the search and colour actions, up to the stylesheet actions.
const _CCmdDef s_vFormatCommands[] = {
    {61, "Menu.Text.Font", "Font ...|Choose the font for the selected text", false},
    {62, "Menu.Text.Bold", "Bold|Toggle bold for the selected text", true},
    {63, "Menu.Text.Italic", "Italic|Toggle italic for the selected text", true},
    {64, "Menu.Text.Underline", "Underline|Toggle underline for the selected text", true},
    {65, "Menu.Text.Strikeout", "Strikeout|Toggle strikeout for the selected text", true},
    {66, "Menu.Text.Superscript", "Superscript|Toggle superscript for the selected text", true},
    {67, "Menu.Text.Subscript", "Subscript|Toggle subscript for the selected text", true},
    {70, "Menu.Text.JustifyLeft", "Justify left|Left justify the paragraph", true},
    {71, "Menu.Text.JustifyRight", "Justify right|Rigth justify the paragraph", true},
    {72, "Menu.Text.JustifyCenter", "Justify center|Center the paragraph", true},
    {75, "Menu.Text.Indent", "Indent", false},
    {76, "Menu.Text.Outdent", "Outdent", false},
    {73, "Menu.Text.OrderedList", "Number (ordered list)", true},
    {74, "Menu.Text.UnorderedList", "Bullet (unordered list)", true},
    {77, "Menu.Text.LineSpacing1x", "Single line spacing", true},
    {78, "Menu.Text.LineSpacing15x", "One and half line spacing", true},
    {79, "Menu.Text.LineSpacing2x", "Double line spacing", true},
    {69, "Menu.Text.FormatBrush",
     "Format brush|Apply text style from current selection to another (Double-click to keep active)", true},
    {68, "Menu.Text.Highlight", "Highlight|Highlight the selected text", false},
};

// Made in one go from begin to end, so rows can be added or reordered without touching
// createActions. The ids skip 85, which does no harm.
const _CCmdDef s_vAttachCommands[] = {
    {80, "Menu.Attach.Files", "Attach files ...|Attach files to the info item", false},
    {81, "Menu.Attach.Shortcuts", "Attach shortcuts ...|Attach shortcuts of files to the info item", false},
    {82, "Menu.Attach.Export", "Export attachments ...|Save the selected attachments to files", false},
    {83, "Menu.Attach.Comment", "Comment ...|Edit the comment of the selected attachment", false},
    {84, "Menu.Attach.OpenInplace", "Open in place|Open the attachment with its program and keep changes",
     false},
    {86, "Menu.Attach.OpenWithSpecified", "Open with ...|Open the attachment with a chosen program", false},
    {89, "Menu.Bookmark.Add", "Add bookmark|Bookmark the current info item", false},
    {90, "Menu.Bookmark.Manage", "Manage bookmarks ...|Organize the bookmarks", false},
};

// Also made as a whole. The three editor rows are checkable but are put in no QActionGroup by
// createActions, so checking one does not by itself uncheck the other two.
const _CCmdDef s_vViewCommands[] = {
    {91, "Menu.View.DefItemContent", "Default content|Show the default content of the info item", false},
    {92, "Menu.View.AutoDetect", "Auto-detect content|Show the content that best suits the info item", false},
    {93, "Menu.View.ImageGallery", "Image gallery|Show the image attachments as a gallery", false},
    {94, "Menu.View.HtmlEditor", "HTML editor|View the content in the HTML editor", true},
    {95, "Menu.View.RichEditor", "Rich text editor|View the content in the rich text editor", true},
    {96, "Menu.View.PlainEditor", "Plain text editor|View the content in the plain text editor", true},
    {97, "Menu.View.ZoomIn", "Zoom in|Enlarge the content", false},
    {98, "Menu.View.ZoomOut", "Zoom out|Shrink the content", false},
    {99, "Menu.View.ZoomReset", "Reset zoom|Show the content at normal size", false},
    {100, "Menu.View.WordWrap", "Word wrap|Toggle word wrap of the plain text editor", true},
};

// Made as a whole after the help and thread actions. Id 102 is not in this table:
// "Menu.Results.Open" gets it in a separate call at the end of createActions.
const _CCmdDef s_vLastCommands[] = {
    {103, "Menu.Item.LinkWithInfoItems",
     "Link with info items ...|Associate info items with the current label or date", false},
    {104, "Menu.Item.NewInfoItemLinked",
     "Add info items ...|Add info items and make associations with current label or calendar date", false},
    {105, "Menu.Label.ListUnlablled", "List unlabelled items|List all info items having no labels", false},
    {106, "Menu.Label.SearchSubLabels", "Include sub-labels|Also list info items of the sub-labels", true},
    {107, "Menu.Calendar.MonthlyView", "Monthly view|Show the calendar by month", true},
    {108, "Menu.Calendar.YearlyView", "Yearly view|Show the calendar by year", true},
    {111, "Menu.Calendar.SeekCalendar", "Go to date ...|Show a chosen date in the calendar", false},
    {109, "Menu.Calendar.GoToToday", "Today|Show today in the calendar", false},
    {110, "Menu.Calendar.GoToThisMonth", "This month|Show the current month in the calendar", false},
    {112, "Menu.Calendar.StartOfYear", "Start of year|Show the first month of the year", false},
    {113, "Menu.Calendar.EndOfYear", "End of year|Show the last month of the year", false},
    {114, "Menu.Calendar.Quarter1", "First quarter|Show the first quarter of the year", false},
    {115, "Menu.Calendar.Quarter2", "Second quarter|Show the second quarter of the year", false},
    {116, "Menu.Calendar.Quarter3", "Third quarter|Show the third quarter of the year", false},
    {117, "Menu.Calendar.Quarter4", "Fourth quarter|Show the fourth quarter of the year", false},
    {118, "Menu.Calendar.ListAll", "List all|List all info items of the shown period", false},
    {119, "Menu.Query.RunSavedSearch", "Run search|Run the selected saved search", false},
    {120, "Menu.Query.RunSavedSearchInResults",
     "Run search in results|Run the selected saved search within the current results", false},
    {121, "Menu.Overview.Refresh", "Refresh|Refresh the overview", false},
    {122, "Menu.Overview.ShowDetails",
     "Show more statistics|Display more statistics information about the database", true},
};

// These rows go through the overload without an id, so the actions get no data and stay out of
// m_vDbViewActions.
const _CWndDef s_vDbActions[] = {
    {"Menu.Database.New", "New database ...|Create a new database", false},
    {"Menu.Database.Open", "Open database ...|Open existing databases", false},
    {"Menu.Database.Save", "Save changes|Commit changes to current database", false},
    {"Menu.Database.SaveAll", "Save all changes|Commit changes to all open databases", false},
    {"Menu.Database.Close", "Close database|Close the current database", false},
    {"Menu.Database.CloseAll", "Close all databases|Close all databases", false},
    {"Menu.Database.CloseOthers", "Close other databases|Close all databases except the current one", false},
};

// Holds two search actions besides the four colour ones. All six get their slots in
// connectCommandSlots, the advanced search through a lambda because its target takes an argument.
const _CWndDef s_vColorActions[] = {
    {"Menu.Search.AsYouType", "Find as-you-type|Search current database for phrase as you type", false},
    {"Menu.Search.Advanced", "Advanced search ...|Search opened databases with advanced options", false},
    {"Menu.Text.ForeColor", "Foreground color|Set foreground color for selected text or focused pane", false},
    {"Menu.Text.BackColor", "Background color|Set background color for selected text or focused pane", false},
    {"Menu.Text.ChooseForeColor",
     "Foreground color ...|Choose foreground color for selected text or focused pane", false},
    {"Menu.Text.ChooseBackColor",
     "Background color ...|Choose background color for selected text or focused pane", false},
};

// The last row is an ordinary command among toggles; createActions looks it up again right after
// making the table to give it its menu role.
const _CWndDef s_vViewToggles[] = {
    {"Menu.View.FullScreen", "Full screen|Toggle full screen mode", true},
    {"Menu.View.StatusBar", "Status bar|Toggle the status bar", true},
    {"Menu.View.SearchResPane", "Search results pane|Toggle the search results pane", true},
    {"Menu.View.SearchForm", "Advanced search form|Toggle the advanced search form", true},
    {"Menu.View.ReminderPane", "Reminder pane|Toggle the reminder pane", true},
    {"Menu.View.EventViewer", "Event log viewer|Toggle the event log viewer", true},
    {"Menu.App.Options", "Options ...|Preferences, configurations & settings", false},
};

// The first three rows are independent toggles. The other six are views of which one is chosen at
// a time, and createActions lists their keys again to group them, so a new view row needs its key
// added there as well.
const _CWndDef s_vNavActions[] = {
    {"Menu.View.NavigationPane", "Navigation pane|Toggle the navigation pane", true},
    {"Menu.View.NavigationTabs", "Navigation tabs|Toggle the navigation tab control", true},
    {"Menu.View.NavigationToolbar", "Navigation toolbar|Toggle the navigation toolbar", true},
    {"Menu.View.Outline", "Outline tree|Show the outline tree view", true},
    {"Menu.View.LabelTree", "Label tree|Show the label tree view", true},
    {"Menu.View.ThreadList", "Thread list|Show the thread list view", true},
    {"Menu.View.Calendar", "Calendar|Show the calendar view", true},
    {"Menu.View.Searches", "Saved searches|Show the saved searches list", true},
    {"Menu.View.Overview", "Overview|Show the overview info view", true},
};

// The first two rows toggle on their own; the last three are alternatives and form an exclusive
// group in createActions.
const _CWndDef s_vRelationActions[] = {
    {"Menu.View.RelationPane", "Relation pane|Toggle the relation pane", true},
    {"Menu.View.RelationToolBar", "Relation toolbar|Toggle the toolbar of the relation pane", true},
    {"Menu.View.RelationPaneVisible", "Keep visible|Keep the relation pane visible", true},
    {"Menu.View.RelationPaneHidden", "Keep hidden|Keep the relation pane hidden", true},
    {"Menu.View.RelationPaneAuto", "Auto-open|Open the relation pane if any entries exist", true},
};

// Help and web actions with their topic word (empty: the sample database).
const char* const s_vHelpActions[][3] = {
    {"Menu.App.Manual", "User's manual|View the online User's Manual", "docs"},
    {"Menu.App.Sample", "Sample database|Load the sample database for demonstration", ""},
    {"Menu.App.Chkupd", "Check updates ...|Check the website for updates", "chkupd"},
    {"Menu.App.Support", "Technical support ...|Submit a technical support request", "support"},
    {"Menu.App.Faq", "FAQ ...|View the online FAQ page", "faq"},
    {"Menu.App.TroubleShooting", "Troubeshooting ...|Find troubleshooting solutions on the website",
     "troubleshooting"},
    {"Menu.App.EULA", "EULA ...|View the End User License Agreement (EULA)", "eula"},
    {"Menu.App.MorePlugins", "More plugins ...|Find more plugins in the GIT repository", "plugins"},
    {"Menu.App.PluginAPIs", "Plugin development ...|View more info on plugin development", "devel"},
    {"Menu.App.MoreLangPacks", "More language packs ...|Find more language packs and how to localize the UI",
     "localize"},
    {"Menu.App.MoreUIThemes", "More themes ...|Find more UI themes and how to customize the UI", "uithemes"},
    {"Menu.App.Contact", "Contact ...|Contact us online", "contact"},
    {"Menu.App.Website", "Website ...|Visit the official website", "home"},
};
} // namespace

// Gives each tool bar band as a pair of internal name and caption. The name forms the action key
// and, in lower case, the action's data; the caption is what the user reads. They differ only for
// "LineSpacing", shown as "Line Spacing".
const QVector<QPair<QString, QString>>& QMainWnd::toolbarBands()
{
    // Static, so the list is built on the first call and the returned reference stays valid for
    // later callers.
    static const QVector<QPair<QString, QString>> s_v = {
        {"Database", "Database"}, {"History", "History"},
        {"Pane", "Pane"},         {"Attachment", "Attachment"},
        {"Content", "Content"},   {"Edit", "Edit"},
        {"Insert", "Insert"},     {"Table", "Table"},
        {"Row", "Row"},           {"Font", "Font"},
        {"Color", "Color"},       {"Format", "Format"},
        {"Justify", "Justify"},   {"Bullet", "Bullet"},
        {"Indent", "Indent"},     {"LineSpacing", "Line Spacing"},
        {"Find", "Find"},         {"Misc", "Misc"}};
    return s_v;
}

// Makes a command action: the overload without an id does the creating and registering, then the
// id is attached and the action joins m_vDbViewActions. Returns null if no action could be made,
// in which case nothing is recorded.
QAction* QMainWnd::createAction(int nID, const QString& sKey, const QString& sDefText, bool bCheckable)
{
    QAction* p = createAction(sKey, sDefText, bCheckable);
    if (!p)
        return nullptr;
    // The value -1 means "no id" and leaves the data unset. Zero can't serve for that, because it
    // is the id of "Menu.Database.Print".
    if (nID != -1) {
        // Stored as uint, the type of the id in the tables, so readers of the data should ask for
        // an unsigned value.
        p->setData(static_cast<uint>(nID));
        m_vDbViewActions << p;
    }
    return p;
}

// The common path for every keyed action, with or without an id. g_xOpt builds the action from the
// key and the default text; this method then adds the object name, the checkable flag and the
// entry in m_mActions. The language entries are the exception: they are made directly in
// createLanguageActions.
QAction* QMainWnd::createAction(const QString& sKey, const QString& sDefText, bool bCheckable)
{
    QAction* p = g_xOpt.createAction(sKey, sDefText, this);
    // Callers that go on to use the result have to test for null as well, which is why the role
    // and data settings below sit inside an if.
    if (!p)
        return nullptr;
    p->setObjectName(sKey);
    p->setCheckable(bCheckable);
    // Registration happens after the null test, so no null pointer is stored under a key.
    m_mActions.insert(sKey, p);
    return p;
}

// Forwards to the overload without an id, so an action made this way is registered by key but is
// not added to m_vDbViewActions.
QAction* QMainWnd::makeAction(const QString& sKey, const QString& sText, bool bCheckable)
{
    return createAction(sKey, sText, bCheckable);
}

// Builds the actions table by table, with the groups and a few single actions in between. Run it
// once, before connectCommandSlots, which finds its actions by key. m_vDbViewActions and
// m_vToolBarActions are only appended to and never cleared here, so a second run would add a
// second set.
void QMainWnd::createActions()
{
    // Takes a half-open range: pEnd is one past the last row made. Equal pointers make nothing.
    auto fnCmds = [this](const _CCmdDef* pBegin, const _CCmdDef* pEnd) {
        for (const _CCmdDef* p = pBegin; p != pEnd; ++p)
            createAction(static_cast<int>(p->nID), QLatin1String(p->pszKey), QString::fromUtf8(p->pszText),
                         p->bCheckable);
    };
    // Same walk as fnCmds, but through the overload without an id.
    auto fnWnd = [this](const _CWndDef* pBegin, const _CWndDef* pEnd) {
        for (const _CWndDef* p = pBegin; p != pEnd; ++p)
            createAction(QLatin1String(p->pszKey), QString::fromUtf8(p->pszText), p->bCheckable);
    };
    // Puts the named actions in one exclusive group, so that checking one unchecks the others. It
    // looks them up by key, so each call must come after the rows it names have been made; a key
    // that isn't found is skipped without notice.
    auto fnGroup = [this](std::initializer_list<const char*> vKeys) {
        // The window is the parent and owns the group, so callers may ignore the returned pointer,
        // as the calls below do.
        auto* pGroup = new QActionGroup(this);
        pGroup->setExclusive(true);
        for (const char* psz : vKeys) {
            if (QAction* p = action(QLatin1String(psz)))
                pGroup->addAction(p);
        }
        // Returned even when no key was found; the group is then empty.
        return pGroup;
    };
    // Lets createActions cut a table by ids instead of by counted positions. It works on the order
    // of the rows and not on the size of the ids: from 1 to 101 in s_vCommands ends at the row
    // after id 24 and so leaves out 25 to 55, which come later in the table.
    auto fnRange = [](const _CCmdDef* pTable, size_t n, uint nFrom, uint nTo) {
        // The rows of a table from the one with id nFrom through the one with id nTo.
        const _CCmdDef* pBegin = pTable;
        // If nFrom isn't in the table, this stops at the end and the result is an empty range.
        while (pBegin != pTable + n && pBegin->nID != nFrom)
            ++pBegin;
        // The search for the last row starts at the first one, so nTo must not stand before nFrom;
        // otherwise it isn't found and the range runs to the end of the table.
        const _CCmdDef* pEnd = pBegin;
        while (pEnd != pTable + n && pEnd->nID != nTo)
            ++pEnd;
        // The row with nTo belongs to the range, hence the step past it. When the search has
        // already hit the table's end there is no row to step over, and adding one would point
        // beyond the array.
        return std::make_pair(pBegin, pEnd == pTable + n ? pEnd : pEnd + 1);
    };
    // The row count is passed along because the table reaches fnRange as a bare pointer, which no
    // longer knows its length.
    const size_t nCmds = sizeof(s_vCommands) / sizeof(s_vCommands[0]);

    // The explicit role lets Qt move the action to the application menu on macOS. Without it Qt
    // goes by the caption, and that may come translated from the language file.
    if (QAction* p = createAction(QStringLiteral("Menu.App.Exit"), QStringLiteral("Exit|Exit this program")))
        p->setMenuRole(QAction::QuitRole);
    fnWnd(std::begin(s_vDbActions), std::end(s_vDbActions));
    // Made apart from the rest so that the "clear recent list" action can be created between it
    // and the row with id 1.
    fnCmds(s_vCommands, s_vCommands + 1); // 0
    createAction(QStringLiteral("Menu.Mru.Clear"),
                 QStringLiteral("Clear this list|Clear the recently used databases list"));
    // Runs from "Menu.Database.SetPasswd" through "Menu.Edit.RenderMarkdown"; the second slice
    // below picks up at the very next row, id 25, so no row is made twice or left out.
    auto r = fnRange(s_vCommands, nCmds, 1, 101);
    fnCmds(r.first, r.second);

    // The "Editor" button: both halves open its menu, rebuilt each time it shows.
    m_pBtnEditorMode = new QToolButtonTransparent(this);
    m_pBtnEditorMode->setObjectName(QStringLiteral("BtnEditor"));
    m_pBtnEditorMode->setText(g_xOpt.msgOf(QStringLiteral("Info.Editor.Caption"), QStringLiteral("Editor")));
    m_pBtnEditorMode->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // In this mode only the arrow opens the menu by itself; a press on the main part just emits
    // clicked, which the connection to showMenu below turns into the same result.
    m_pBtnEditorMode->setPopupMode(QToolButton::MenuButtonPopup);
    // Given the window as parent because QToolButton::setMenu does not take ownership of the menu.
    m_pMenuEditor = new QMenu(this);
    m_pMenuEditor->setObjectName(QStringLiteral("Menu.Popup.Editor"));
    m_pBtnEditorMode->setMenu(m_pMenuEditor);
    connect(m_pBtnEditorMode, &QToolButton::clicked, m_pBtnEditorMode, &QToolButton::showMenu);
    // The signal aboutToShow comes just before the menu appears, so onPrepareMenuEditor can adjust
    // the entries in time.
    connect(m_pMenuEditor, &QMenu::aboutToShow, this, &QMainWnd::onPrepareMenuEditor);

    // Covers the remaining rows, from "Menu.Hyperlink.Edit" to "Menu.Outline.Unlabel", including
    // those with ids above 55, such as 60, 87 and 88, that stand between these two.
    r = fnRange(s_vCommands, nCmds, 25, 55);
    fnCmds(r.first, r.second);
    fnWnd(std::begin(s_vColorActions), std::end(s_vColorActions));
    // From here the format table is cut by position, not by id. The first seven rows are ids 61 to
    // 67 and end with superscript and subscript, which the next line groups. Inserting or moving a
    // row in the table means checking these offsets: if a grouped key slips into a later slice,
    // fnGroup won't find it.
    fnCmds(std::begin(s_vFormatCommands), std::begin(s_vFormatCommands) + 7);
    fnGroup({"Menu.Text.Superscript", "Menu.Text.Subscript"});
    // Rows 7 to 9, counted from zero: ids 70, 71 and 72, the three paragraph alignments.
    fnCmds(std::begin(s_vFormatCommands) + 7, std::begin(s_vFormatCommands) + 10);
    fnGroup({"Menu.Text.JustifyLeft", "Menu.Text.JustifyRight", "Menu.Text.JustifyCenter"});
    // Rows 10 to 13: ids 75, 76, 73 and 74. Indent and outdent come along with the two list styles
    // but are not checkable and stay out of the group.
    fnCmds(std::begin(s_vFormatCommands) + 10, std::begin(s_vFormatCommands) + 14);
    fnGroup({"Menu.Text.OrderedList", "Menu.Text.UnorderedList"});
    // Rows 14 to 16: ids 77, 78 and 79, the line spacings.
    fnCmds(std::begin(s_vFormatCommands) + 14, std::begin(s_vFormatCommands) + 17);
    fnGroup({"Menu.Text.LineSpacing1x", "Menu.Text.LineSpacing15x", "Menu.Text.LineSpacing2x"});
    // The two rows left, the format brush and the highlight, belong to no group.
    fnCmds(std::begin(s_vFormatCommands) + 17, std::end(s_vFormatCommands));
    createAction(
        QStringLiteral("Menu.Stylesheet.Define"),
        QStringLiteral("Define stylesheet ...|Define a new text style from currently selected info items or "
                       "text contents"));
    createAction(QStringLiteral("Menu.Stylesheet.Manage"),
                 QStringLiteral("Manage stylesheet ...|Manage the existing stylesheet items"));
    fnCmds(std::begin(s_vAttachCommands), std::end(s_vAttachCommands));
    createAction(QStringLiteral("Menu.Plugins.Manage"),
                 QStringLiteral("Manage plugins ...|Manage the installed plugins"));
    fnWnd(std::begin(s_vViewToggles), std::end(s_vViewToggles));
    // Fetched by key because fnWnd returns nothing. The role serves the same purpose as the one
    // for the exit action.
    if (QAction* p = action(QStringLiteral("Menu.App.Options")))
        p->setMenuRole(QAction::PreferencesRole);

    createAction(QStringLiteral("Menu.View.TB.All"), QStringLiteral("All|Show all toolbar bands"), true);
    createAction(QStringLiteral("Menu.View.TB.None"), QStringLiteral("None|Hide all toolbar bands"), true);
    createAction(QStringLiteral("Menu.View.TB.Default"),
                 QStringLiteral("Default|Revert to show default toolbar bands"), true);
    // Only the three presets exclude one another. The bands made below stay out of the group,
    // since several of them can be shown at once.
    fnGroup({"Menu.View.TB.All", "Menu.View.TB.None", "Menu.View.TB.Default"});
    for (const auto& x : toolbarBands()) {
        // For the pair "LineSpacing" and "Line Spacing" this gives the key
        // "Menu.View.TB.LineSpacing" and the text "Line Spacing|Toggle the [LineSpacing] toolbar".
        QAction* p = createAction(QStringLiteral("Menu.View.TB.") + x.first,
                                  QStringLiteral("%1|Toggle the [%2] toolbar").arg(x.second, x.first), true);
        if (p) {
            // All bands share the slot onToggleToolBar, so the data is what tells them apart; for
            // the example above it is "linespacing".
            p->setData(x.first.toLower());
            // Kept in the order of toolbarBands. connectCommandSlots walks this list instead of
            // naming each band's key.
            m_vToolBarActions << p;
        }
    }
    createAction(QStringLiteral("Menu.View.DbTabNext"),
                 QStringLiteral("Next database|Switch to the next database tab"));
    fnWnd(std::begin(s_vNavActions), std::end(s_vNavActions));
    // The pane, tabs and toolbar toggles of the same table are left out on purpose of the
    // grouping: they can be on together with whichever view is chosen.
    fnGroup({"Menu.View.Outline", "Menu.View.LabelTree", "Menu.View.ThreadList", "Menu.View.Calendar",
             "Menu.View.Searches", "Menu.View.Overview"});
    fnCmds(std::begin(s_vViewCommands), std::end(s_vViewCommands));
    fnWnd(std::begin(s_vRelationActions), std::end(s_vRelationActions));
    // Makes visible, hidden and automatic a single three-way choice, separate from the toggle of
    // the pane itself.
    fnGroup({"Menu.View.RelationPaneVisible", "Menu.View.RelationPaneHidden", "Menu.View.RelationPaneAuto"});
    createAction(QStringLiteral("Menu.View.ShowIndirectLinks"),
                 QStringLiteral("Show indirect links|Also list the links of the linked info items"), true);
    // These actions depend on the language files found at run time, so they have no table.
    createLanguageActions();
    for (const auto& x : s_vHelpActions) {
        QAction* p = createAction(QLatin1String(x[0]), QString::fromUtf8(x[1]));
        // An empty topic word leaves the data unset. connectCommandSlots makes the same test, so
        // the actions that carry a topic are exactly the ones sent to onViewWebPage.
        if (p && *x[2])
            p->setData(QLatin1String(x[2]));
    }
    // As with exit and options, the role does not depend on the translated caption.
    if (QAction* p =
            createAction(QStringLiteral("Menu.App.About"), QStringLiteral("About ...|About this program")))
        p->setMenuRole(QAction::AboutRole);
    createAction(QStringLiteral("Menu.Thread.HowToUse"),
                 QStringLiteral("How-to|Quick guide on how to use threads"));
    createAction(QStringLiteral("Menu.Thread.SearchFor"),
                 QStringLiteral("Search|Search for the currently selected thread"));
    fnCmds(std::begin(s_vLastCommands), std::end(s_vLastCommands));
    createAction(QStringLiteral("Menu.Results.Clear"),
                 QStringLiteral("Clear this list|Clear the search results list"));
    // The integer first argument selects the overload with an id, so unlike its neighbour
    // "Menu.Results.Clear" this action joins m_vDbViewActions.
    createAction(102, QStringLiteral("Menu.Results.Open"),
                 QStringLiteral("Open info item|Open the selected info item"));

    // The colour actions keep the current colours in their data (set by the colour bars).
    for (const char* psz : {"Menu.Text.ForeColor", "Menu.Text.BackColor"}) {
        // An empty QVariant is invalid, which a reader of the data can tell apart from a real
        // colour, black included.
        if (QAction* p = action(QLatin1String(psz)))
            p->setData(QVariant());
    }
    // Shows the saved setting in the check mark. Calling setChecked emits toggled but not
    // triggered, so a slot connected to triggered does not run because of it.
    if (QAction* p = action(QStringLiteral("Menu.View.StatusBar")))
        p->setChecked(g_xOpt.m_bViewStatusBarVisible);
    // The check mark starts as on, without consulting a setting.
    if (QAction* p = action(QStringLiteral("Menu.View.NavigationPane")))
        p->setChecked(true);
}

// Makes one checkable action for each language file plus the "revert to default" entry, all in one
// exclusive group. The default entry is a keyed action and gets its slot in connectCommandSlots;
// the file entries have no key and are connected here.
void QMainWnd::createLanguageActions()
{
    // Created before the folder is examined, so the entry exists even when there are no language
    // files.
    QAction* pDef = createAction(QStringLiteral("Menu.App.DefLang"),
                                 QStringLiteral("Revert to default|Revert to the system language"), true);
    m_pLangGroup = new QActionGroup(this);
    m_pLangGroup->setExclusive(true);
    if (pDef)
        m_pLangGroup->addAction(pDef);
    // Empties the list before the early return below, so it can't keep old entries when there is
    // no folder. Only the pointers go; the actions themselves belong to the window.
    m_vLangActions.clear();
    const QString sDir = g_xOpt.getPathToLangFiles();
    if (sDir.isEmpty())
        return;
    // Sorted by file name without regard to case. Since the caption may come from inside the file,
    // the resulting order need not be alphabetical by caption.
    const QFileInfoList vFiles =
        QDir(sDir).entryInfoList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    // Each file is read just for its display name and translator; the entries are dropped at the
    // end of each pass.
    for (const QFileInfo& xFile : vFiles) {
        // Compared in lower case, so a file ending in ".INI" counts too. Other files in the folder
        // are ignored.
        if (xFile.suffix().toLower() != QLatin1String("ini"))
            continue;
        _CKeyValEntries xEntries;
        // An empty text is not a reason to skip the file: the entries stay empty and the action is
        // still made, named after the file.
        const QString sText = _CTextFile::load(xFile.absoluteFilePath(), QString());
        if (!sText.isEmpty())
            xEntries.unserialize(sText);
        QString sName, sTranslator;
        iniGet(xEntries, QStringLiteral("App.Language.DisplayName"), sName, QString());
        iniGet(xEntries, QStringLiteral("App.Language.Translator"), sTranslator, QString());
        // A missing or blank display name falls back to the file name without its last suffix, for
        // example "German" for "German.ini", so no entry is left without a caption.
        if (sName.trimmed().isEmpty())
            sName = xFile.completeBaseName();
        QString sCaption = sName;
        // In action texts a single ampersand marks the shortcut letter, and a doubled one is shown
        // as a plain ampersand: "A & B" becomes "A && B". The change is made on a copy, because
        // the status tip below needs the name as it is.
        sCaption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Made directly rather than through createAction, so it has no entry in m_mActions;
        // m_vLangActions and the group are the ways to reach it.
        auto* p = new QAction(sCaption, this);
        QString sTip = g_xOpt.msgOf(QStringLiteral("Menu.App.ChangeLanguage"),
                                    QStringLiteral("Change language to %sLangDispName%"));
        // The name is put in after the template has been fetched, so a translated template must
        // keep this placeholder. With the default template and the name "Deutsch" the tip reads
        // "Change language to Deutsch".
        sTip.replace(QLatin1String("%sLangDispName%"), sName);
        if (!sTranslator.isEmpty())
            sTip += QStringLiteral(" (by ") + sTranslator + QLatin1Char(')');
        p->setStatusTip(sTip);
        p->setCheckable(true);
        // The file's base name, not the display name, identifies the language, so rewording a
        // display name doesn't change the data. For a name with several dots only the last part is
        // cut: "de.at.ini" gives "de.at".
        p->setData(xFile.completeBaseName());
        // Connected on the spot, because connectCommandSlots works by key. All the languages share
        // the one slot and differ by their data.
        connect(p, &QAction::triggered, this, &QMainWnd::onChangeUiLanguage);
        m_vLangActions << p;
        m_pLangGroup->addAction(p);
    }
}

// Connects the window's own actions and the signals of the search widgets. It must follow
// createActions, and the two search widgets must already exist if their signals are to be heard,
// since whatever is absent is passed over silently. Call it once: a second run would add second
// connections, and each slot would then run twice per click.
void QMainWnd::connectCommandSlots()
{
    // The slots take no argument, so the checked state that triggered carries is dropped. A wrong
    // key shows up only as a command that does nothing, not as an error.
    auto fnOn = [this](const char* pszKey, void (QMainWnd::*pSlot)()) {
        if (QAction* p = action(QLatin1String(pszKey)))
            connect(p, &QAction::triggered, this, pSlot);
    };
    fnOn("Menu.View.FullScreen", &QMainWnd::onFullScreen);
    fnOn("Menu.App.Options", &QMainWnd::onOptions);
    fnOn("Menu.Plugins.Manage", &QMainWnd::onManagePlugins);
    fnOn("Menu.Stylesheet.Define", &QMainWnd::onDefineStylesheet);
    fnOn("Menu.Stylesheet.Manage", &QMainWnd::onManageStylesheet);
    fnOn("Menu.View.TB.All", &QMainWnd::onShowAllToolBars);
    fnOn("Menu.View.TB.None", &QMainWnd::onShowNoneToolBars);
    fnOn("Menu.View.TB.Default", &QMainWnd::onShowDefToolbars);
    // One slot serves all the bands; each action's data holds the band name in lower case.
    for (QAction* p : m_vToolBarActions)
        connect(p, &QAction::triggered, this, &QMainWnd::onToggleToolBar);
    fnOn("Menu.View.DbTabNext", &QMainWnd::onDbTabNext);
    fnOn("Menu.View.NavigationTabs", &QMainWnd::onToggleNavPaneTabs);
    fnOn("Menu.View.NavigationToolbar", &QMainWnd::onToggleNavPaneToolBar);
    fnOn("Menu.View.Outline", &QMainWnd::onShowTabOutline);
    fnOn("Menu.View.LabelTree", &QMainWnd::onShowTabLabel);
    fnOn("Menu.View.ThreadList", &QMainWnd::onShowTabThread);
    fnOn("Menu.View.Calendar", &QMainWnd::onShowTabCalendar);
    fnOn("Menu.View.Searches", &QMainWnd::onShowTabSearch);
    fnOn("Menu.View.Overview", &QMainWnd::onShowTabOverview);
    fnOn("Menu.View.RelationPane", &QMainWnd::onToggleRelationPane);
    fnOn("Menu.View.RelationToolBar", &QMainWnd::onToggleRelationPaneToolBar);
    fnOn("Menu.View.RelationPaneVisible", &QMainWnd::onShowRelationPane);
    fnOn("Menu.View.RelationPaneHidden", &QMainWnd::onHideRelationPane);
    fnOn("Menu.View.RelationPaneAuto", &QMainWnd::onShowRelationPaneAuto);
    fnOn("Menu.View.ShowIndirectLinks", &QMainWnd::onShowIndirectLinks);
    fnOn("Menu.App.DefLang", &QMainWnd::onDefLang);
    fnOn("Menu.Thread.HowToUse", &QMainWnd::onThreadHowToUse);
    fnOn("Menu.Thread.SearchFor", &QMainWnd::onThreadSearchFor);
    fnOn("Menu.Text.ForeColor", &QMainWnd::onSetForeColor);
    fnOn("Menu.Text.BackColor", &QMainWnd::onSetBackColor);
    fnOn("Menu.Text.ChooseForeColor", &QMainWnd::onChooseForeColor);
    fnOn("Menu.Text.ChooseBackColor", &QMainWnd::onChooseBackColor);
    fnOn("Menu.Search.AsYouType", &QMainWnd::onSearchAsYouType);
    // The input box may be null at this point; the menu action connected just above does not
    // depend on it.
    if (m_pSearchAsYouType)
        connect(m_pSearchAsYouType, &QLineEditQueryInput::search, this, &QMainWnd::onTriggerSearchAsType);
    // The pane is optional as well, so its signals are connected only if it has been created.
    if (m_pSearchResPane) {
        connect(m_pSearchResPane, &QDbSearchResPane::dragDropSearch, this, &QMainWnd::onDragDropSearch);
        connect(m_pSearchResPane, &QDbSearchResPane::visibilityChanged, this,
                &QMainWnd::onSearchResPaneVisibilityChanged);
    }
    // A lambda supplies the argument of showSearchForm. Passing the window as the context object
    // ends the connection when the window is destroyed.
    if (QAction* p = action(QStringLiteral("Menu.Search.Advanced")))
        connect(p, &QAction::triggered, this, [this] { showSearchForm(true); });
    // Uses the help table again, so a new web topic needs just a row there. The sample database,
    // with its empty topic, is kept from being opened as a web page.
    for (const auto& x : s_vHelpActions) {
        if (*x[2])
            fnOn(x[0], &QMainWnd::onViewWebPage);
    }
    if (m_pSearchResPane)
        connect(m_pSearchResPane, &QDbSearchResPane::searchResContextMenuRequest, this,
                &QMainWnd::onSearchResContextMenu);
    // Returns at once; the call comes from the event loop about three seconds later. With the
    // window as the context object, it is dropped if the window is gone by then.
    QTimer::singleShot(3000, this, &QMainWnd::activateDynamicPopupActions);
}

// Shows a short note on how an info item joins a thread, namely by a tag of the form [[ keyword ]]
// in its text.
void QMainWnd::onThreadHowToUse()
{
    // No message box is opened while the lock screen is showing.
    if (isLockScreenVisible())
        return;
    // The box is a temporary object that lives until the end of this statement, so info() has to
    // be called on it right here. The text can be replaced by the language file through its key.
    QMsgBox(
        g_xOpt.msgOf(QStringLiteral("Prompt.Info.ThreadNotes"),
                     QStringLiteral("The threads are totally originated from text contents. In order for an "
                                    "info item to join a thread, just type in the thread tag like this: [[ "
                                    "keyword ]] with in text contents of the info item, the thread list view "
                                    "will also be updated accordingly.")),
        QString(), false, 0, nullptr)
        .info();
}

// Runs a query for the thread selected in the current view. It does nothing if there is no view,
// if the lock screen is up or if no thread is selected.
void QMainWnd::onThreadSearchFor()
{
    QDbView* pView = currentDbView();
    // The pointer is tested before its first use below; the lock test keeps a search from starting
    // behind the lock screen.
    if (!pView || isLockScreenVisible())
        return;
    const QString sThread = pView->curThreadItem();
    // Leaves before the wait cursor is set, so an empty selection neither starts a query with an
    // empty text nor disturbs the cursor.
    if (sThread.isEmpty())
        return;
    // Qt keeps override cursors on a stack, so each set needs its own restore. Don't add a return
    // between this line and restoreOverrideCursor, or the wait cursor would remain.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Needed as an argument for runQuery; the vector is not read afterwards and goes away with the
    // method.
    std::vector<_CQueryResult2> v;
    runQuery(-1, _CQueryItem(sThread), v, true);
    QApplication::restoreOverrideCursor();
}
