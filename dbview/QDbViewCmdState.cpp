// Whether each view command is enabled, checked and visible in the current situation:
// which pane has the focus and what is selected there. The pane counts are taken lazily
// and at most once per refresh, however many ids are asked.
#include "dbview/QDbView.h"

#include "core/LocalFile.h"
#include "dbview/DbViewParts_p.h"
#include "editors/QPanelFindReplace.h"
#include "editors/QRichTextEditEx.h"
#include "htmledit/QHtmlEditQwk.h"
#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "panes/QCalendarYearlyView.h"
#include "panes/QDbCalendarView.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbOverviewList.h"
#include "panes/QDbRelationList.h"
#include "panes/QDbTagResList.h"
#include "search/QDbSavedSearchesList.h"
#include "settings/AppSettings.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QTabWidgetEx.h"

#include <QApplication>

#include <cmath>
#include <functional>
#include <optional>

namespace {
// The position of a key in this table is its command id, counted from 0, and the case numbers in
// commandState() use the same ids. "Menu.Database.Print" is id 0 and "Menu.Overview.ShowDetails"
// is id 122. Inserting or removing a key in the middle shifts every later id, so the case labels
// and all ranges passed by callers have to move with it.
const char* const s_vCmdKeys[] = {"Menu.Database.Print",
                                  "Menu.Database.SetPasswd",
                                  "Menu.Database.LockReadonly",
                                  "Menu.Database.UpdateIndexes",
                                  "Menu.Database.ClearIndexes",
                                  "Menu.Database.Undelete",
                                  "Menu.Database.EmptyTrash",
                                  "Menu.Database.OptimizeForSize",
                                  "Menu.Database.BackupDb",
                                  "Menu.Edit.ModeByFocus",
                                  "Menu.Edit.ModeForContent",
                                  "Menu.Edit.Undo",
                                  "Menu.Edit.Redo",
                                  "Menu.Edit.Cut",
                                  "Menu.Edit.Copy",
                                  "Menu.Edit.Paste",
                                  "Menu.Edit.PasteSpecial",
                                  "Menu.Edit.PasteUnformatted",
                                  "Menu.Edit.TextToTitle",
                                  "Menu.Edit.Delete",
                                  "",
                                  "Menu.Edit.SelectAll",
                                  "Menu.Edit.InvertSelection",
                                  "Menu.Edit.Deselect",
                                  "Menu.Edit.HtmlSrc",
                                  "Menu.Hyperlink.Edit",
                                  "Menu.Hyperlink.Cancel",
                                  "Menu.Hyperlink.Open",
                                  "",
                                  "Menu.Edit.Find",
                                  "Menu.Edit.FindNext",
                                  "Menu.Edit.FindPrevious",
                                  "Menu.Edit.Insert.Symbol",
                                  "Menu.Edit.Insert.Timestamp",
                                  "Menu.Edit.Insert.CustomTimestamp",
                                  "Menu.Edit.Insert.ItemLink",
                                  "Menu.Edit.Insert.AttachmentLink",
                                  "Menu.Item.NewChild",
                                  "Menu.Item.NewBefore",
                                  "Menu.Item.NewAfter",
                                  "Menu.Icon.Custom",
                                  "Menu.Icon.Default",
                                  "Menu.Item.Sort",
                                  "Menu.Item.Expand",
                                  "Menu.ExpandToLevel.Level_0",
                                  "Menu.ExpandToLevel.LevelMax",
                                  "Menu.Outline.Link",
                                  "Menu.Outline.Unlink",
                                  "Menu.Outline.Symlink",
                                  "Menu.Outline.SymUnlink",
                                  "Menu.Outline.SymlinkJump",
                                  "Menu.Outline.Calendar",
                                  "Menu.Outline.Uncalendar",
                                  "Menu.Outline.SetReminder",
                                  "Menu.Outline.Label",
                                  "Menu.Outline.Unlabel",
                                  "Menu.Item.MoveUp",
                                  "Menu.Item.MoveDown",
                                  "Menu.Item.MoveTo",
                                  "Menu.Item.PromoteToTopLevel",
                                  "Menu.Item.CustomStyles",
                                  "Menu.Text.Font",
                                  "Menu.Text.Bold",
                                  "Menu.Text.Italic",
                                  "Menu.Text.Underline",
                                  "Menu.Text.Strikeout",
                                  "Menu.Text.Superscript",
                                  "Menu.Text.Subscript",
                                  "Menu.Text.Highlight",
                                  "Menu.Text.FormatBrush",
                                  "Menu.Text.JustifyLeft",
                                  "Menu.Text.JustifyRight",
                                  "Menu.Text.JustifyCenter",
                                  "Menu.Text.OrderedList",
                                  "Menu.Text.UnorderedList",
                                  "Menu.Text.Indent",
                                  "Menu.Text.Outdent",
                                  "Menu.Text.LineSpacing1x",
                                  "Menu.Text.LineSpacing15x",
                                  "Menu.Text.LineSpacing2x",
                                  "Menu.Attach.Files",
                                  "Menu.Attach.Shortcuts",
                                  "Menu.Attach.Export",
                                  "Menu.Attach.Comment",
                                  "Menu.Attach.OpenInplace",
                                  "",
                                  "Menu.Attach.OpenWithSpecified",
                                  "Menu.Item.Goback",
                                  "Menu.Item.Forward",
                                  "Menu.Bookmark.Add",
                                  "Menu.Bookmark.Manage",
                                  "Menu.View.DefItemContent",
                                  "Menu.View.AutoDetect",
                                  "Menu.View.ImageGallery",
                                  "Menu.View.HtmlEditor",
                                  "Menu.View.RichEditor",
                                  "Menu.View.PlainEditor",
                                  "Menu.View.ZoomIn",
                                  "Menu.View.ZoomOut",
                                  "Menu.View.ZoomReset",
                                  "Menu.View.WordWrap",
                                  "Menu.Edit.RenderMarkdown",
                                  "Menu.Results.Open",
                                  "Menu.Item.LinkWithInfoItems",
                                  "Menu.Item.NewInfoItemLinked",
                                  "Menu.Label.ListUnlablled",
                                  "Menu.Label.SearchSubLabels",
                                  "Menu.Calendar.MonthlyView",
                                  "Menu.Calendar.YearlyView",
                                  "Menu.Calendar.GoToToday",
                                  "Menu.Calendar.GoToThisMonth",
                                  "Menu.Calendar.SeekCalendar",
                                  "Menu.Calendar.StartOfYear",
                                  "Menu.Calendar.EndOfYear",
                                  "Menu.Calendar.Quarter1",
                                  "Menu.Calendar.Quarter2",
                                  "Menu.Calendar.Quarter3",
                                  "Menu.Calendar.Quarter4",
                                  "Menu.Calendar.ListAll",
                                  "Menu.Query.RunSavedSearch",
                                  "Menu.Query.RunSavedSearchInResults",
                                  "Menu.Overview.Refresh",
                                  "Menu.Overview.ShowDetails"};
// The array takes its length from the initializer list, so adding a key without raising
// s_nLastCmdID, or the reverse, stops the build. Only the count is compared: two swapped keys
// still compile and would give each command the other's rule.
static_assert(sizeof(s_vCmdKeys) / sizeof(s_vCmdKeys[0]) == QDbView::s_nLastCmdID + 1, "one key per id");

// A value computed on first use and kept for the rest of the refresh.
template <typename T> class _CLazy
{
public:
    // Stores the function without running it. Building a context with dozens of these therefore
    // costs no pane queries; a query happens when a rule first calls the value.
    explicit _CLazy(std::function<T()> fn) : m_fn(std::move(fn)) {}
    const T& operator()() const
    {
        // The test is on the optional, not on the value inside it, so a computed false, 0 or empty
        // string counts as known and is not computed again.
        if (!m_x)
            m_x = m_fn();
        // The reference points into this object and stays valid as long as the context that holds
        // it.
        return *m_x;
    }

private:
    std::function<T()> m_fn;
    // Cache: docs/caches.md, command state values.
    mutable std::optional<T> m_x;
};

using dbview_parts::hasFocusIn;
} // namespace

// Ids are unsigned, so the one upper bound covers the whole range check. An id above s_nLastCmdID
// gives a null QString instead of reading past the table.
QString QDbView::commandKeyOf(uint nCmdID)
{
    return nCmdID <= s_nLastCmdID ? QString::fromLatin1(s_vCmdKeys[nCmdID]) : QString();
}

// The situation of the view as the rules read it.
struct QDbView::_CCmdContext
{
    // Only E is fetched here; everything else is a function kept for later. Several of those
    // functions capture this or use another lazy member, such as tab(), so the context must stay
    // where it was built and be passed by reference: a copy would carry functions that still point
    // at the first object. The view must outlive it too.
    explicit _CCmdContext(const QDbView& v)
        : E(v.curContentEditor()), RO([&v] { return v.isReadonly(); }),
          storageRO([&v] { return v.m_pDb && v.m_pDb->reportsReadonly(); }),
          tab([&v] { return v.curNavTab(); }), eFocus([this] { return E && E->hasFocus(); }),
          eReading([this] { return E && E->isReadonly(); }), eSel([this] { return E && E->hasSelection(); }),
          eEmpty([this] { return !E || E->isEmpty(); }),
          docFile([this] { return E ? E->docFile() : QString(); }),
          outlineRows([&v] { return v.m_pOutlineView ? v.m_pOutlineView->selectedItems().size() : 0; }),
          curPath([&v] { return v.m_pOutlineView ? !v.m_pOutlineView->curPath().isEmpty() : false; }),
          labelPath([&v] { return v.m_pLabelView ? !v.m_pLabelView->curLabelPath().isEmpty() : false; }),
          outlineFocus([this, &v] { return tab() == 0 && hasFocusIn(v.m_pOutlineView); }),
          labelFocus([this, &v] { return tab() == 1 && hasFocusIn(v.m_pLabelView); }),
          searchesFocus([this, &v] { return tab() == 4 && hasFocusIn(v.m_pSavedSearchesList); }),
          overviewFocus([this, &v] { return tab() == 5 && hasFocusIn(v.m_pOverviewList); }),
          tagFocus([&v] { return v.m_pTagResArea->isVisible() && hasFocusIn(v.m_pTagResList); }),
          relFocus([&v] {
              // Focus on the pane itself counts as well as focus inside its list, so a rule that
              // acts on rows still has to check a row count next to relFocus().
              return v.m_pRelationPane->isVisible() &&
                     (hasFocusIn(v.m_pRelationList) || v.m_pRelationPane->hasFocus());
          }),
          resultsFocus([] {
              // The search results belong to the main window and not to this view, which is why
              // this function captures nothing and goes through the global pointer, checked for
              // null each time.
              QMainWndBase* p = QMainWndBase::s_pMainWnd;
              return p && p->isSearchResPaneVisible() && p->searchResPaneHasFocus();
          }),
          results([] {
              QMainWndBase* p = QMainWndBase::s_pMainWnd;
              return p ? p->countOfSelectedSearchResults() : 0;
          }),
          searchesSel([&v] { return v.m_pSavedSearchesList ? v.m_pSavedSearchesList->getSelCount() : 0; }),
          searchesCount([&v] { return v.m_pSavedSearchesList ? v.m_pSavedSearchesList->getCount() : 0; }),
          curSearch(
              [&v] { return v.m_pSavedSearchesList && v.m_pSavedSearchesList->curSearch().m_nID != -1; }),
          overviewRows([&v] { return v.m_pOverviewList ? v.m_pOverviewList->selectedItems().size() : 0; }),
          tagRows([&v] { return v.m_pTagResList ? v.m_pTagResList->selectedItems().size() : 0; }),
          tagCur([&v] { return v.m_pTagResList && v.m_pTagResList->currentItem(); }),
          relRows([&v] { return v.m_pRelationList ? v.m_pRelationList->selectedItems().size() : 0; }),
          attachRows([&v] {
              // Counts only the selected rows of one kind, while relRows counts the whole
              // selection. Rules combine the two: with one attachment and one label selected,
              // attachRows is 1 but relRows is 2, so a command needing a sole attachment stays
              // disabled.
              return v.m_pRelationList ? v.m_pRelationList->countOfSelectedItems(QDbRelationList::_Attachment)
                                       : 0;
          }),
          labelRows([&v] {
              return v.m_pRelationList ? v.m_pRelationList->countOfSelectedItems(QDbRelationList::_Label) : 0;
          }),
          linkRows([&v] {
              return v.m_pRelationList ? v.m_pRelationList->countOfSelectedItems(QDbRelationList::_ItemLink)
                                       : 0;
          }),
          openableRows([&v] {
              if (!v.m_pRelationList)
                  return 0;
              int n = 0;
              // The count is taken kind by kind and added up, so a selection with one row of 1006
              // and one of 1010 gives 2. The rule for id 102 accepts a total of exactly 1.
              for (int nKind : {1006, 1008, 1010, 1013})
                  n += v.m_pRelationList->countOfSelectedItems(nKind);
              return n;
          }),
          calMode([&v] { return v.m_pCalendarView ? int(v.m_pCalendarView->viewMode()) : 0; }),
          calDays([&v] { return v.m_pCalendarView ? v.m_pCalendarView->countOfSelectedDays() : 0; }),
          calMonths([&v] { return v.m_pCalendarView ? v.m_pCalendarView->countOfSelectedMonths() : 0; }),
          calFocus([&v] { return v.calendarViewHasFocus(); })
    {
    }

    // The editor is read once, at construction, so all rules of one refresh speak about the same
    // editor. The lazy values tolerate null here, but commandState() calls through it directly;
    // both callers therefore check curContentEditor() before they build a context.
    _CEditInterface* E;
    // RO is the answer of the view, storageRO that of the database object alone, which is false
    // when there is no database. Most rules ask RO; the lock command asks storageRO.
    _CLazy<bool> RO, storageRO;
    // Index of the current navigation tab. As the rules pair them, 0 is the outline, 1 the labels,
    // 3 the calendar, 4 the saved searches and 5 the overview.
    _CLazy<int> tab;
    _CLazy<bool> eFocus, eReading, eSel, eEmpty;
    _CLazy<QString> docFile;
    _CLazy<int> outlineRows;
    _CLazy<bool> curPath, labelPath;
    // For the four navigation panes, focus implies that their tab is current. A rule that tests
    // only tab() is the looser one: it stays true while the caret is in the editor, whereas the
    // focus form turns false as soon as the user clicks elsewhere.
    _CLazy<bool> outlineFocus, labelFocus, searchesFocus, overviewFocus, tagFocus, relFocus, resultsFocus;
    _CLazy<int> results, searchesSel, searchesCount;
    // True when the list has a current search, an id of -1 meaning none. It is separate from the
    // selection count, so rules that act on one search ask for both.
    _CLazy<bool> curSearch;
    _CLazy<int> overviewRows, tagRows;
    _CLazy<bool> tagCur;
    _CLazy<int> relRows, attachRows, labelRows, linkRows, openableRows;
    // With no calendar view all three are 0, so the rules asking for selected days or months fail
    // without a null check of their own.
    _CLazy<int> calMode, calDays, calMonths;
    _CLazy<bool> calFocus;

    // Three different questions: whether docFile() yields a file, whether the editor holds a
    // document path, and whether it holds a document name. Rules choose among them, so they can't
    // be swapped freely.
    bool document() const { return !docFile().isEmpty(); }
    bool itemDocument() const { return E && !E->m_sCurDocPath.isEmpty(); }
    bool namedDocument() const { return E && !E->m_sCurDocName.isEmpty(); }
    // Lower-cased so that "MD" and "md" compare equal. The comparison with "md" in the rule for id
    // 101 relies on the extension coming without its dot.
    QString ext() const { return _CLocalFile::extOf(docFile(), false).toLower(); }
    bool htmlOrRich() const { return E && (E->isHtmlEdit() || E->isRichEdit()); }
};

// Answers for a single id with a context of its own, so nothing is shared between two calls. On
// the early return bChecked and bVisible are left as they were, and a rule writes them only when
// it has something to say; the caller must set both beforehand. pText is never filled.
bool QDbView::queryCommandState(uint nCmdID, bool& bChecked, bool& bVisible, QString* pText) const
{
    Q_UNUSED(pText)
    QMainWndBase* pWnd = QMainWndBase::s_pMainWnd;
    if (!pWnd || pWnd->isBusy() || !curContentEditor() || nCmdID > s_nLastCmdID)
        return false;
    _CCmdContext c(*this);
    return commandState(c, nCmdID, bChecked, bVisible);
}

// Fills one entry per id of the inclusive range, using a single context for all of them. For
// nFirst 10 and nLast 14, vOut gets 5 entries and id 12 is found at index 2.
void QDbView::queryCommandStates(uint nFirst, uint nLast, std::vector<_CCommandState>& vOut) const
{
    vOut.clear();
    // Must come before the subtraction below: the ids are unsigned, so a reversed range would wrap
    // round to a huge size. The caller gets an empty vector.
    if (nLast < nFirst)
        return;
    // Sized before the busy check, so the caller can index the whole range even when no rule is
    // run; those entries keep their default values.
    vOut.resize(size_t(nLast - nFirst) + 1);
    QMainWndBase* pWnd = QMainWndBase::s_pMainWnd;
    if (!pWnd || pWnd->isBusy() || !curContentEditor())
        return;
    _CCmdContext c(*this);
    // The second condition keeps ids beyond the last command away from the rules. For 120 to 125,
    // six entries exist and only the first three are filled.
    for (uint i = nFirst; i <= nLast && i <= s_nLastCmdID; ++i) {
        _CCommandState& x = vOut[i - nFirst];
        x.bEnabled = commandState(c, i, x.bChecked, x.bVisible);
    }
}

// The rule table: returns whether the command is enabled and writes bChecked or bVisible only in
// the cases that have such a state. A check mark may be set while the result is false, so callers
// should read the two independently. The context must hold a non-null editor.
bool QDbView::commandState(_CCmdContext& c, uint nCmdID, bool& bChecked, bool& bVisible) const
{
    _CEditInterface* E = c.E;
    // Both levels must allow changes: the view and the editor itself, which can be in reading mode
    // while the view is writable. Rules that act on rows rather than on text use RO() alone, so
    // reading mode doesn't block them.
    const bool bEditable = !c.RO() && !c.eReading();
    switch (nCmdID) {
    case 0:
        return c.document();
    case 1:
    case 5:
    case 6:
    case 7:
    case 90:
        return !c.RO();
    case 2:
        bChecked = m_bLockedReadonly;
        // Asks the database and not the view, so that a view which is read-only for another
        // reason, such as the lock, can still reach the command that toggles it.
        return !c.storageRO();
    case 3:
    case 4:
    case 8:
        return true;
    case 9:
        bChecked = c.eFocus() && !c.eReading();
        // The switch to editing follows the focus, and each pane qualifies only when its target is
        // unambiguous: one outline row, one saved search, one tag row, or one attachment with
        // nothing else selected beside it.
        return !c.RO() && ((c.eFocus() && c.itemDocument()) ||
                           (c.outlineFocus() && c.outlineRows() == 1 && c.curPath()) ||
                           (c.labelFocus() && c.labelPath()) || (c.searchesFocus() && c.searchesSel() == 1) ||
                           (c.tagFocus() && c.tagRows() == 1) ||
                           (c.relFocus() && c.attachRows() == 1 && c.relRows() == 1));
    case 10:
        // In a read-only view the mark isn't written at all, so the caller's initial value stands.
        if (!c.RO())
            bChecked = !c.eReading();
        return !c.RO() && c.document();
    case 11:
        return bEditable && c.eFocus() && E->canUndo();
    case 12:
        return bEditable && c.eFocus() && E->canRedo();
    case 13:
        return bEditable && c.eFocus() && c.eSel();
    case 14:
        // The first pane found to have the focus decides alone. With the caret in the editor and
        // no text selected the result is false, even if outline rows are selected. Nothing here
        // asks RO(), since copying changes nothing.
        if (c.eFocus())
            return c.eSel();
        if (c.outlineFocus())
            return c.outlineRows() >= 1;
        if (c.labelFocus())
            return c.labelPath();
        if (c.tagFocus())
            return c.tagRows() >= 1;
        if (c.relFocus())
            return c.relRows() >= 1;
        if (c.overviewFocus())
            return c.overviewRows() >= 1;
        if (c.resultsFocus())
            return c.results() >= 1;
        return false;
    case 15:
    case 16:
        // The read-only test covers only the inner group. Focus in the search results enables both
        // commands whatever the view reports, so the outer parentheses matter.
        return (!c.RO() && ((c.eFocus() && !c.eReading()) || (c.outlineFocus() && c.curPath()) ||
                            (c.labelFocus() && c.labelPath()) || c.relFocus())) ||
               c.resultsFocus();
    case 17:
        return !c.RO() &&
               ((c.eFocus() && !c.eReading()) || (c.outlineFocus() && c.curPath()) || c.relFocus());
    case 18:
        // Neither the focus nor the reading mode is asked: a selection in a document open for
        // reading is enough, as long as the view is writable.
        return !c.RO() && c.eSel() && c.itemDocument();
    case 19:
        // In the editor no selection is required, unlike cutting. In the panes at least one row,
        // or a current label, is needed.
        return !c.RO() && ((c.eFocus() && !c.eReading()) || (c.outlineFocus() && c.outlineRows() >= 1) ||
                           (c.labelFocus() && c.labelPath()) || (c.searchesFocus() && c.searchesSel() >= 1) ||
                           (c.tagFocus() && c.tagRows() >= 1) || (c.relFocus() && c.relRows() >= 1) ||
                           (c.resultsFocus() && c.results() >= 1));
    case 20:
        return (c.outlineFocus() && c.outlineRows() >= 1) || (c.relFocus() && c.attachRows() >= 1);
    case 21:
        // A focused editor settles the answer here; without this return an empty document would go
        // on to the pane tests.
        if (c.eFocus())
            return !c.eEmpty() && c.namedDocument();
        return c.outlineFocus() || (c.searchesFocus() && c.searchesCount() >= 1) || c.overviewFocus() ||
               c.relFocus() || (c.tagFocus() && c.tagRows() >= 1);
    case 22:
        return (c.searchesFocus() && c.searchesSel() >= 1) || (c.overviewFocus() && c.overviewRows() >= 1) ||
               c.relFocus() || (c.tagFocus() && c.tagRows() >= 1);
    case 23:
        // The outline needs more than one row and not its focus, so a single selected row gives
        // nothing to deselect. In the calendar the unit follows the view mode: months in the
        // yearly view, days in the monthly one.
        return (c.eFocus() && c.eSel()) || (c.tab() == 0 && c.outlineRows() > 1) ||
               (c.tab() == 3 && c.calFocus() &&
                ((c.calMode() == QDbCalendarView::Yearly && c.calMonths() >= 1) ||
                 (c.calMode() == QDbCalendarView::Monthly && c.calDays() >= 1))) ||
               (c.searchesFocus() && c.searchesSel() >= 1) || (c.overviewFocus() && c.overviewRows() >= 1) ||
               c.relFocus() || (c.tagFocus() && c.tagRows() >= 1);
    case 24:
        // The empty check keeps a file without an extension from being looked up in the configured
        // list.
        return c.htmlOrRich() && !c.ext().isEmpty() && g_xOpt.m_vExtsHtmlDocs.contains(c.ext());
    case 25:
    case 26: {
        if (!bEditable || !c.document())
            return false;
        // In the HTML editor a selection or a link at the caret enables both commands. The rich
        // editor tells them apart: editing needs a selection, cancelling needs a link within it.
        // The plain editor has no links and falls through to false.
        if (E->isHtmlEdit())
            return c.eSel() || !E->getCurrentHyperlink(false).isEmpty();
        if (E->isRichEdit())
            return nCmdID == 25 ? c.eSel() : !E->getSelectedHyperlink(false).isEmpty();
        return false;
    }
    case 27:
    case 28:
        return c.itemDocument();
    case 29:
        // A find bar opens from every pane, for an empty document too (it finds nothing).
        return true;
    case 30:
    case 31:
        // When both find panels are visible the navigation one wins, and the text panel isn't
        // asked even if the first is disabled.
        if (m_pNavFindPanel->isVisible())
            return m_pNavFindPanel->isFindEnabled();
        if (m_pTextFindPanel->isVisible())
            return m_pTextFindPanel->isFindEnabled();
        return false;
    case 32:
    case 33:
    case 34:
        return bEditable;
    case 35:
    case 36:
        return bEditable && c.htmlOrRich();
    case 37:
    case 38:
    case 39:
        // Zero rows are accepted as well as one, so the first item of an empty outline can be
        // created. Several rows are refused, as the position of the new item would be ambiguous.
        return !c.RO() && ((c.tab() == 0 && c.outlineRows() <= 1) || c.tab() == 1);
    case 40:
    case 41:
        return !c.RO() && g_xOpt.m_bNavOutlineShowCustomIcons &&
               ((c.tab() == 0 && c.outlineRows() >= 1) || (c.labelFocus() && c.labelPath()) ||
                (c.tab() == 4 && c.searchesSel() >= 1) || (c.tagFocus() && c.tagRows() >= 1));
    case 42:
        return !c.RO() && ((c.tab() == 0 && c.outlineRows() >= 1) || (c.tab() == 1 && c.labelPath()));
    case 43:
        return (c.tab() == 0 && c.outlineRows() >= 1) || (c.tab() == 1 && c.labelPath());
    case 44:
    case 45:
        return c.tab() == 0 && c.curPath();
    case 46:
    case 51:
    case 54:
        // The item can come from the outline tab, a focused relation pane, selected search results
        // or the focused editor. The outline part tests the tab alone, so its rows count without
        // the focus.
        return !c.RO() && ((c.tab() == 0 && c.outlineRows() >= 1) || c.relFocus() ||
                           (c.resultsFocus() && c.results() >= 1) || c.eFocus());
    case 47:
        // Stricter than the linking rule: the outline needs the focus, and in the relation pane at
        // least one selected row must be an item link. Labels or attachments alone don't enable
        // it.
        return !c.RO() && ((c.outlineFocus() && c.outlineRows() >= 1) || (c.relFocus() && c.linkRows() >= 1));
    case 48:
    case 50:
        return !c.RO() && c.tab() == 0 && c.outlineRows() == 1;
    case 49:
        return !c.RO() && c.outlineFocus() && c.outlineRows() >= 1;
    case 52:
        return !c.RO() && ((c.outlineFocus() && c.outlineRows() >= 1) || (c.tagFocus() && c.tagRows() >= 1));
    case 53:
        return !c.RO() && ((c.tab() == 0 && c.outlineRows() >= 1) || (c.tagFocus() && c.tagRows() >= 1));
    case 55:
        return !c.RO() && ((c.outlineFocus() && c.outlineRows() >= 1) || (c.tagFocus() && c.tagRows() >= 1) ||
                           (c.relFocus() && c.labelRows() >= 1));
    case 56:
    case 57:
        // A saved search moves only when it is both the current one and the single selected one;
        // with two selected the command is off.
        return !c.RO() && ((c.tab() == 0 && c.outlineRows() >= 1) || (c.tab() == 1 && c.labelPath()) ||
                           (c.tab() == 4 && c.curSearch() && c.searchesSel() == 1));
    case 58:
    case 59:
        return (c.tab() == 0 && c.outlineRows() >= 1) || (c.tab() == 1 && c.labelPath());
    case 60:
        return !c.RO() && c.tab() == 0 && c.outlineRows() >= 1;
    case 61:
    case 68:
        // The tests run left to right, so the image question is put only to an editable HTML or
        // rich editor. An image at the caret disables character formatting.
        return bEditable && c.htmlOrRich() && !E->isImageInContext();
    case 62:
    case 63:
    case 64:
    case 65:
    case 66:
    case 67: {
        // The order of the array must follow the ids 62 to 67. Id 64 gives index 2, the underline
        // state. All six are read on each call, and the mark is set even when the command ends up
        // disabled.
        const bool vStates[] = {E->isBold(),      E->isItalic(),      E->isUnderline(),
                                E->isStrikeout(), E->isSuperscript(), E->isSubscript()};
        bChecked = vStates[nCmdID - 62];
        return bEditable && c.htmlOrRich() && !E->isImageInContext();
    }
    case 69:
        bChecked = g_xOpt.m_nFormatBrushMode > 0;
        // bEditable is left out on purpose of the rule: a document in reading mode still allows
        // the brush, provided it has a name.
        return c.htmlOrRich() && c.namedDocument() && !E->isImageInContext();
    case 70:
        bChecked = E->isAlignLeft();
        return bEditable && c.htmlOrRich();
    case 71:
        bChecked = E->isAlignRight();
        return bEditable && c.htmlOrRich();
    case 72:
        bChecked = E->isAlignCenter();
        return bEditable && c.htmlOrRich();
    case 73:
        bChecked = E->isNumberedList();
        return bEditable && c.htmlOrRich();
    case 74:
        bChecked = E->isBulletedList();
        return bEditable && c.htmlOrRich();
    case 75:
    case 76:
        return bEditable && c.htmlOrRich();
    case 77:
    case 78:
    case 79:
        // Only the rich editor reports its line height. For another editor the mark stays as the
        // caller set it, though the HTML editor can still have the command enabled.
        if (E->isRichEdit() && m_pRichEdit) {
            // Indexed by id minus 77, so id 78 compares with 150.0. The small tolerance allows for
            // rounding in the floating-point value; at most one of the three can match.
            const double vLevels[] = {100.0, 150.0, 200.0};
            bChecked = std::fabs(m_pRichEdit->lineHeightProportional() - vLevels[nCmdID - 77]) < 0.00001;
        }
        return bEditable && c.htmlOrRich();
    case 80:
    case 81:
        return !c.RO() && c.curPath();
    case 82:
        return !c.RO() && c.curPath() && c.attachRows() >= 1;
    case 83:
    case 86:
        // Both counts must be 1, which means the only selected row is an attachment. The rule for
        // id 84 is the same without the read-only test, so opening in place remains possible in a
        // read-only view.
        return !c.RO() && c.curPath() && c.attachRows() == 1 && c.relRows() == 1;
    case 84:
        return c.curPath() && c.attachRows() == 1 && c.relRows() == 1;
    case 85:
        return false;
    case 87:
        return canGoBack();
    case 88:
        return canGoForward();
    case 89:
        return !c.RO() && c.curPath() && c.document();
    case 91:
        return c.curPath() && !isDefNoteFn(E->m_sCurDocName, true);
    case 92:
    case 93:
        return c.curPath();
    case 94:
        bChecked = E->isHtmlEdit();
        // The editor in use is marked but disabled, since there is nothing to switch to. Another
        // kind is offered only if its editor exists and already holds a document path. The next
        // two cases follow the same pattern.
        return !E->isHtmlEdit() && c.curPath() && m_pHtmlEdit && !m_pHtmlEdit->m_sCurDocPath.isEmpty();
    case 95:
        bChecked = E->isRichEdit();
        return !E->isRichEdit() && c.curPath() && m_pRichEdit && !m_pRichEdit->m_sCurDocPath.isEmpty();
    case 96: {
        bChecked = E->isPlainEdit();
        _CEditInterface* pPlain = editorOf(3);
        return !E->isPlainEdit() && c.curPath() && pPlain && !pPlain->m_sCurDocPath.isEmpty();
    }
    case 97:
    case 98:
        // Zooming depends on the editor kind: the HTML editor always allows it, the plain one
        // needs a document with content, and the rich one must also be out of reading mode.
        // Resetting, the next case, is never available in the rich editor.
        if (E->isHtmlEdit())
            return true;
        if (E->isPlainEdit())
            return c.document() && !c.eEmpty();
        return c.document() && !c.eEmpty() && !c.eReading();
    case 99:
        if (E->isHtmlEdit())
            return true;
        return E->isPlainEdit() && c.document() && !c.eEmpty();
    case 100:
        bChecked = c.document() && E->isTextWrappable();
        return (E->isRichEdit() || E->isPlainEdit()) && c.document();
    case 101:
        return E->isPlainEdit() && c.ext() == QLatin1String("md");
    case 102:
        // The tag results are tried first and accept several rows. Otherwise the relation pane
        // must have exactly one row selected, and that row must be of an openable kind.
        if (c.tagFocus() && c.tagCur() && c.tagRows() >= 1)
            return true;
        return c.relFocus() && c.relRows() == 1 && c.openableRows() == 1;
    case 103:
    case 104:
        // Needs one definite target: the current label, or a single day or month. Two selected
        // days in the monthly view give false.
        return !c.RO() &&
               ((c.tab() == 1 && c.labelPath()) ||
                (c.tab() == 3 && ((c.calMode() == QDbCalendarView::Monthly && c.calDays() == 1) ||
                                  (c.calMode() == QDbCalendarView::Yearly && c.calMonths() == 1))));
    case 105:
        return c.tab() == 1;
    case 106:
        // The mark shows the option only while the label tab is current; on another tab it is
        // cleared even if the option is on.
        bChecked = c.tab() == 1 && g_xOpt.m_bNavLabelSearchSubLabels;
        return c.tab() == 1;
    case 107:
        bChecked = c.tab() == 3 && c.calMode() == QDbCalendarView::Monthly;
        return c.tab() == 3;
    case 108:
        bChecked = c.tab() == 3 && c.calMode() == QDbCalendarView::Yearly;
        return c.tab() == 3;
    case 109:
    case 112:
    case 113:
    case 114:
    case 115:
    case 116:
    case 117:
        // Visibility follows the calendar mode alone, while enabling also needs the calendar tab.
        // In monthly mode on the outline tab these commands are therefore shown but disabled. Id
        // 110 is the counterpart for the yearly mode, so the two sets are never visible together.
        bVisible = c.calMode() == QDbCalendarView::Monthly;
        return c.tab() == 3 && c.calMode() == QDbCalendarView::Monthly;
    case 110:
        bVisible = c.calMode() == QDbCalendarView::Yearly;
        return c.tab() == 3 && c.calMode() == QDbCalendarView::Yearly;
    case 111:
    case 118:
        return c.tab() == 3;
    case 119:
    case 120:
        // The count guards against a current search that isn't selected, or is one of several:
        // exactly one search can be run at a time.
        return c.tab() == 4 && c.curSearch() && c.searchesSel() == 1;
    case 121:
        return c.tab() == 5;
    case 122:
        bChecked = m_pOverviewList && m_pOverviewList->isDetailShown();
        return c.tab() == 5;
    // A new id without a case of its own ends here and stays disabled; the length check on the key
    // table doesn't notice a missing rule.
    default:
        return false;
    }
}
