// The view's commands: their state by focus and selection, the dispatcher, the edit,
// find and link commands, editor events, bookmarks and the saved-search menu.
#include "dbview/tests/DbViewTestEnv.h"

#include "core/Clock.h"
#include "core/KeyModifiers.h"
#include "core/LocalFile.h"
#include "dbview/DbViewEvents_p.h"
#include "dialogs/QDlgAddBookmark.h"
#include "dialogs/QDlgBrowseOutline.h"
#include "dialogs/QDlgEditHyperlink.h"
#include "editors/QPanelFindReplace.h"
#include "editors/QPlainTextEditEx.h"
#include "editors/QRichTextEditEx.h"
#include "htmledit/QHtmlEditQwk.h"
#include "model/BookmarkItem.h"
#include "model/DbItems.h"
#include "model/MainWndDb.h"
#include "model/DbTableOps.h"
#include "model/QueryItems.h"
#include "panes/QDbCalendarView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbTagResList.h"
#include "search/QDbSavedSearchesList.h"
#include "settings/AppSettings.h"
#include "widgets/QMsgBox.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiChoices.h"
#include "widgets/UiResponder.h"
#include "widgets/tests/UrlRecorder.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJSValue>
#include <QLineEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <climits>

using namespace dbview_test;
using A = _CUiResponder::_CAnswer;

namespace {
// A main window that also records pastes and hands out search results.
class CmdMainWnd : public TestMainWnd
{
public:
    // Stands in for the real paste: it only writes the two flags of the request into m_vPastes and
    // reports success. A bool given to arg() becomes 0 or 1, so a paste special is recorded as
    // "special=1 unformatted=0", the form the paste test compares with.
    bool pasteMimeData(QJSEngine&, QJSValue xArg, const QMimeData*) override
    {
        m_vPastes << QStringLiteral("special=%1 unformatted=%2")
                         .arg(xArg.property(QStringLiteral("bPasteSpecial")).toBool())
                         .arg(xArg.property(QStringLiteral("bPasteUnformatted")).toBool());
        return true;
    }
    bool isSearchResPaneVisible() const override { return m_bSearchResFocus; }
    QStringList getMountedDbs() const override { return m_vOpen; }
    // Counts the rows whatever database they belong to, while getSelectedSearchResultsOfDb filters
    // by database. With rows of another database the count is above zero and the filtered list
    // empty, which is the case the delete test builds.
    int countOfSelectedSearchResults() const override { return m_vResults.size(); }
    int getSelectedSearchResultsOfDb(QList<QPair<QString, QString>>& v, const QString& sDb) const override
    {
        // Rows are handed out only for the database named by m_sResultsDb, compared as file paths
        // and not as plain strings. For another one the result is 0 and v stays as it was; a match
        // appends to v.
        if (!_CLocalFile::isEquivalent(sDb, m_sResultsDb))
            return 0;
        v << m_vResults;
        return m_vResults.size();
    }
    QStringList m_vPastes;
    QList<QPair<QString, QString>> m_vResults;
    QString m_sResultsDb;
};

// Fixture of the command tests. Typically a test writes its notes, calls makeView() or
// openPlainNote(), moves the focus and then asks the view for a command's state or runs it. The
// settings are global, so the two edit-mode options are put back in TearDown.
class CommandTest : public ViewTest
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        // Replace the window with one that also records pastes.
        auto p = std::make_unique<CmdMainWnd>();
        p->m_vOpen = m_pWnd->m_vOpen;
        p->resize(1200, 800);
        m_pWnd.reset();
        // p.get() has to be read before the move, which leaves p empty. Afterwards both members
        // point to the same window: m_pWnd owns it, m_pCmdWnd only gives access to the recording
        // members.
        m_pCmdWnd = p.get();
        m_pWnd = std::move(p);
        m_bKeepDef = g_xOpt.m_bContentOpenInEditModeDefContents;
        m_bKeepAtt = g_xOpt.m_bContentOpenInEditModeAttachments;
    }
    void TearDown() override
    {
        // The options were read in SetUp, so a test may set them without a restore of its own. The
        // brush mode is not kept but set to 0, the off state, so a sticky brush doesn't reach the
        // next test.
        g_xOpt.m_bContentOpenInEditModeDefContents = m_bKeepDef;
        g_xOpt.m_bContentOpenInEditModeAttachments = m_bKeepAtt;
        g_xOpt.m_nFormatBrushMode = 0;
        ViewTest::TearDown();
    }
    // A view showing item A's plain-text note, editable, with the focus in the editor.
    void openPlainNote(const QString& sText, bool bEditable = true)
    {
        // The name _~_~_notes marks the item's default note, so setCurInfoItem without a file name
        // brings it up, here in the plain editor. The option has to be set before that call, as it
        // decides whether the note opens editable.
        writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), sText);
        g_xOpt.m_bContentOpenInEditModeDefContents = bEditable;
        makeView();
        ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
        focus(m_pView->plainEdit());
    }
    // The focus on a line edit of the window outside the view (as in the search results).
    void focusElsewhere()
    {
        // The line edit is made once and then reused. The window is its parent and deletes it.
        // show() is needed because a child added to a visible window stays hidden until it is
        // shown, and a hidden widget can't take the focus.
        if (!m_pElsewhere) {
            m_pElsewhere = new QLineEdit(m_pWnd.get());
            m_pElsewhere->move(0, 0);
            m_pElsewhere->show();
        }
        focus(m_pElsewhere);
    }
    // Focus changes pass through the event loop, so the helper waits up to five seconds instead of
    // checking at once. It returns void because ASSERT_TRUE leaves the function with a plain
    // return; a failure here ends this helper, not the calling test body.
    static void focus(QWidget* p)
    {
        p->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([p] { return p->hasFocus(); }, 5000));
    }
    // bChecked and bVisible start with the values of an ordinary command, unchecked and visible,
    // because the query may leave them untouched, as it does while the window is busy.
    bool enabled(uint nId) const
    {
        bool bChecked = false, bVisible = true;
        return m_pView->queryCommandState(nId, bChecked, bVisible, nullptr);
    }
    bool checked(uint nId) const
    {
        bool bChecked = false, bVisible = true;
        (void)m_pView->queryCommandState(nId, bChecked, bVisible, nullptr);
        return bChecked;
    }
    bool visible(uint nId) const
    {
        bool bChecked = false, bVisible = true;
        (void)m_pView->queryCommandState(nId, bChecked, bVisible, nullptr);
        return bVisible;
    }
    void selectOutlineRows(const QStringList& vItems)
    {
        QDbOutlineView* p = m_pView->outlineView();
        p->clearSelection();
        for (const QString& s : vItems)
            p->itemOf(s, true)->setSelected(true);
        // setCurrentItem would normally reduce the selection to its row; NoUpdate moves only the
        // current row and keeps the whole list selected. The first listed item becomes current.
        p->setCurrentItem(p->itemOf(vItems.value(0), true), 0, QItemSelectionModel::NoUpdate);
    }

    // The batch refresh gives every id the single answer, for the whole table and for a
    // range that runs past its end (those ids stay disabled).
    void expectBatchAgrees(const char* pszState) const
    {
        std::vector<QDbView::_CCommandState> v;
        m_pView->queryCommandStates(0, QDbView::s_nLastCmdID, v);
        ASSERT_EQ(v.size(), size_t(QDbView::s_nLastCmdID) + 1) << pszState;
        for (uint i = 0; i <= QDbView::s_nLastCmdID; ++i) {
            bool bChecked = false, bVisible = true;
            const bool b = m_pView->queryCommandState(i, bChecked, bVisible, nullptr);
            EXPECT_EQ(v[i].bEnabled, b) << pszState << " id " << i;
            EXPECT_EQ(v[i].bChecked, bChecked) << pszState << " id " << i;
            EXPECT_EQ(v[i].bVisible, bVisible) << pszState << " id " << i;
        }
        std::vector<QDbView::_CCommandState> w;
        // The range starts at 110 and ends five ids past the table, which gives last - 110 + 6
        // entries. With a last id of 122 that is 18: w[0] is id 110, w[12] is id 122, and w[13] to
        // w[17] are ids 123 to 127, which have to be there but disabled.
        m_pView->queryCommandStates(110, QDbView::s_nLastCmdID + 5, w);
        ASSERT_EQ(w.size(), size_t(QDbView::s_nLastCmdID) - 110 + 6) << pszState;
        for (size_t i = 0; i < w.size(); ++i) {
            const uint nId = uint(110 + i);
            if (nId <= QDbView::s_nLastCmdID) {
                EXPECT_EQ(w[i].bEnabled, v[nId].bEnabled) << pszState << " id " << nId;
                EXPECT_EQ(w[i].bVisible, v[nId].bVisible) << pszState << " id " << nId;
            } else {
                EXPECT_FALSE(w[i].bEnabled) << pszState << " id " << nId;
            }
        }
    }

    CmdMainWnd* m_pCmdWnd = nullptr;
    QLineEdit* m_pElsewhere = nullptr;
    bool m_bKeepDef = false;
    bool m_bKeepAtt = false;
};
} // namespace

// ---- command state ----

TEST_F(CommandTest, CommandStateByFocusSelectionAndStorage)
{
    openPlainNote(QStringLiteral("one two"));
    // Every id answers; ids past the table are disabled.
    for (uint i = 0; i <= QDbView::s_nLastCmdID; ++i)
        (void)enabled(i);
    EXPECT_FALSE(enabled(123));
    EXPECT_FALSE(enabled(85));
    EXPECT_TRUE(QDbView::commandKeyOf(20).isEmpty());
    EXPECT_EQ(QDbView::commandKeyOf(122), QStringLiteral("Menu.Overview.ShowDetails"));

    // Checks the listed ids one by one and then compares the batch refresh with the single answers
    // for the full table. An id missing from a list is therefore still checked for agreement
    // between the two ways of asking, but not for a fixed value.
    auto fnCheck = [&](const char* pszState, std::initializer_list<std::pair<uint, bool>> v) {
        for (const auto& x : v)
            EXPECT_EQ(enabled(x.first), x.second) << pszState << " id " << x.first;
        expectBatchAgrees(pszState);
    };

    // Writable, the editable plain editor focused, nothing selected.
    fnCheck("editor",
            {{0, true},    {1, true},    {3, true},    {9, true},    {10, true},  {11, false}, {13, false},
             {14, false},  {15, true},   {17, true},   {19, true},   {20, false}, {21, true},  {22, false},
             {23, false},  {24, false},  {25, false},  {27, true},   {29, true},  {30, false}, {32, true},
             {35, false},  {37, true},   {61, false},  {62, false},  {69, false}, {70, false}, {77, false},
             {80, true},   {89, true},   {91, false},  {96, false},  {97, true},  {99, true},  {100, true},
             {101, false}, {105, false}, {107, false}, {119, false}, {121, false}});
    EXPECT_TRUE(checked(9));
    EXPECT_TRUE(checked(10));
    // 96 is checked although the list above has it disabled, so the two answers are independent.
    EXPECT_TRUE(checked(96));
    m_pView->plainEdit()->selectAll();
    fnCheck("editor selection", {{13, true}, {14, true}, {18, true}, {23, true}});
    m_pView->plainEdit()->moveCursor(QTextCursor::End);

    // The outline focused with one and with two selected rows.
    focus(m_pView->outlineView());
    selectOutlineRows({item("A")});
    // Commands that need a single item change sides between the two lists: 9 and 48 are on with
    // one row and off with two. 23 does the opposite, and 20 stays on for both.
    fnCheck("outline 1",
            {{9, true},   {13, false}, {14, true}, {15, true}, {19, true}, {20, true}, {21, true},
             {23, false}, {29, true},  {42, true}, {44, true}, {46, true}, {47, true}, {48, true},
             {49, true},  {52, true},  {55, true}, {56, true}, {58, true}, {60, true}});
    selectOutlineRows({item("A"), item("B")});
    fnCheck("outline 2", {{9, false}, {23, true}, {37, false}, {48, false}, {50, false}, {20, true}});

    // Copy with the tag-result list focused and nothing selected there is off even though
    // the outline has a selection.
    m_pView->showTagResultsList(true);
    m_pView->selectNavigationTab(1);
    QApplication::processEvents();
    focus(m_pView->tagResList());
    fnCheck("tag results", {{14, false}, {22, false}, {105, true}, {106, true}, {107, false}});
    EXPECT_EQ(checked(106), g_xOpt.m_bNavLabelSearchSubLabels);

    // The calendar: the monthly commands hide in the yearly mode and the other way round.
    m_pView->selectNavigationTab(3);
    // The test changes only the view mode between the two lists. In the monthly mode 107 is
    // checked and 109 is usable; in the yearly mode 108 is checked, 110 takes over and 109 is off
    // and hidden.
    m_pView->calendarView()->setViewMode(QDbCalendarView::Monthly);
    fnCheck("monthly", {{107, true}, {109, true}, {110, false}, {111, true}, {118, true}});
    EXPECT_TRUE(checked(107));
    EXPECT_TRUE(visible(109));
    EXPECT_TRUE(visible(117));
    EXPECT_FALSE(visible(110));
    m_pView->calendarView()->setViewMode(QDbCalendarView::Yearly);
    fnCheck("yearly", {{109, false}, {110, true}, {114, false}});
    EXPECT_TRUE(checked(108));
    EXPECT_FALSE(visible(109));
    EXPECT_FALSE(visible(112));
    EXPECT_TRUE(visible(110));

    // Saved searches and overview tabs.
    m_pView->selectNavigationTab(4);
    fnCheck("searches", {{119, false}, {121, false}, {105, false}});
    m_pView->selectNavigationTab(5);
    fnCheck("overview", {{121, true}, {122, true}});
    m_pView->selectNavigationTab(0);

    // The search results pane focused: paste only then on a read-only database.
    m_pCmdWnd->m_bSearchResFocus = true;
    // The flag says that the results pane has the focus, and the real focus moves to a widget
    // outside the view, so neither the editor nor the outline can answer for it.
    focusElsewhere();
    fnCheck("results", {{15, true}, {19, false}});
    m_pCmdWnd->m_vResults << qMakePair(item("A") + QLatin1Char('/'), QString());
    fnCheck("results selected", {{14, true}, {19, true}, {46, true}});
    m_pCmdWnd->m_vResults.clear();
    m_pCmdWnd->m_bSearchResFocus = false;
}

TEST_F(CommandTest, ReadOnlyLockedAndBusyStates)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("text"));
    makeView();
    // The note has to be stored before reopen(true), which opens the database again as read-only;
    // nothing could be written afterwards.
    ASSERT_TRUE(m_pView->commitChanges());
    reopen(true);
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    focus(m_pView->outlineView());
    selectOutlineRows({item("A")});
    // Print, indexes, backup, find and navigation stay; changes go; 20, 58 and 59 leave
    // the decision to their handlers; the storage's own lock disables the lock command.
    for (auto x : std::initializer_list<std::pair<uint, bool>>{{0, true},
                                                               {3, true},
                                                               {4, true},
                                                               {8, true},
                                                               {29, true},
                                                               {43, true},
                                                               {44, true},
                                                               {1, false},
                                                               {2, false},
                                                               {15, false},
                                                               {19, false},
                                                               {37, false},
                                                               {46, false},
                                                               {89, false},
                                                               {20, true},
                                                               {58, true},
                                                               {59, true}})
        EXPECT_EQ(enabled(x.first), x.second) << x.first;
    expectBatchAgrees("read-only");
    m_pCmdWnd->m_bSearchResFocus = true;
    focusElsewhere();
    EXPECT_TRUE(enabled(15));
    expectBatchAgrees("read-only, results focused");
    m_pCmdWnd->m_bSearchResFocus = false;

    // Promote and Shift+Delete are refused by their handlers while read-only.
    _CUiResponder::_CScope xScope;
    focus(m_pView->outlineView());
    _CUiResponder::push(A::button(QMsgBox::BtnOK));
    _CUiResponder::push(A::button(QMsgBox::BtnOK));
    // execCommand reports true because the command was enabled and its handler ran; the refusal
    // shows in the two boxes, one for each command, and in folder A still being there.
    EXPECT_TRUE(m_pView->execCommand(20));
    EXPECT_TRUE(m_pView->execCommand(59));
    EXPECT_EQ(_CUiResponder::shown().size(), 2);
    EXPECT_TRUE(m_pDb->isFolder(item("A")));

    // Busy: everything off and the flags untouched.
    m_pWnd->setBusy(true);
    // The flags start with the opposite of the usual defaults. A query that wrote those defaults
    // would show, so true and false coming back unchanged tell that a busy view answers before it
    // touches them.
    bool bChecked = true, bVisible = false;
    for (uint i = 0; i <= 123; ++i)
        EXPECT_FALSE(m_pView->queryCommandState(i, bChecked, bVisible, nullptr)) << i;
    EXPECT_TRUE(bChecked);
    EXPECT_FALSE(bVisible);
    std::vector<QDbView::_CCommandState> v;
    m_pView->queryCommandStates(0, 122, v);
    ASSERT_EQ(v.size(), 123u);
    EXPECT_TRUE(
        std::none_of(v.begin(), v.end(), [](const QDbView::_CCommandState& x) { return x.bEnabled; }));
    m_pWnd->setBusy(false);
}

TEST_F(CommandTest, LockCommandStaysOnForTheViewsOwnLock)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("text"));
    makeView();
    ASSERT_TRUE(m_pView->commitChanges());
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    _CUiResponder::_CScope xScope;
    m_pView->lockDb();
    ASSERT_TRUE(m_pView->isLockedReadonly());
    // This is the view's own lock on writable storage, so the lock command stays on and shows as
    // checked. On storage opened read-only the same id is off, as the test above has it.
    EXPECT_TRUE(enabled(2));
    EXPECT_TRUE(checked(2));
    EXPECT_FALSE(enabled(89));
    // The batch refresh agrees with the single answers.
    std::vector<QDbView::_CCommandState> v;
    m_pView->queryCommandStates(0, 122, v);
    for (uint i = 0; i <= 122; ++i) {
        bool bChecked = false, bVisible = true;
        const bool b = m_pView->queryCommandState(i, bChecked, bVisible, nullptr);
        EXPECT_EQ(v[i].bEnabled, b) << i;
        EXPECT_EQ(v[i].bChecked, bChecked) << i;
        EXPECT_EQ(v[i].bVisible, bVisible) << i;
    }
}

// ---- dispatcher ----

TEST_F(CommandTest, DispatcherNeedsAnEditorAndAnEnabledCommand)
{
    makeView();
    EXPECT_FALSE(m_pView->execCommand(3)); // no document shown yet
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("keep me"));
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    EXPECT_FALSE(m_pView->execCommand(85));
    EXPECT_FALSE(m_pView->execCommand(123));
    // Shift+Delete with nothing selected, and in an editor: no text goes.
    g_xOpt.m_bContentOpenInEditModeDefContents = true;
    focus(m_pView->plainEdit());
    m_pView->plainEdit()->selectAll();
    // The dispatcher refuses 20 because the focus is in an editor. delPermanently() is then called
    // directly, past that check, to show that the handler keeps the selected text as well.
    EXPECT_FALSE(m_pView->execCommand(20));
    m_pView->delPermanently();
    EXPECT_EQ(m_pView->plainEdit()->toPlainText(), QStringLiteral("keep me"));
    // One case per family: the editor's own (undo), a pane's (expand to level), a view
    // handler (go back).
    EXPECT_TRUE(m_pView->execCommand(14));
    // 14 goes out as a plugin run, recorded as the plugin's name, a blank and its argument. The
    // blank in the prefix keeps a longer plugin name from passing.
    ASSERT_EQ(m_pWnd->m_vPluginRuns.size(), 1);
    EXPECT_TRUE(m_pWnd->m_vPluginRuns.at(0).startsWith(QStringLiteral("p.CopyCurSel ")));
    focus(m_pView->outlineView());
    EXPECT_TRUE(m_pView->execCommand(45));
    EXPECT_FALSE(m_pView->execCommand(87)); // nothing to go back to
}

// The pane commands reach the view's own handlers: listing unlabelled items fills the tag
// results of the labels tab.
TEST_F(CommandTest, PaneCommandsReachTheirHandlers)
{
    openPlainNote(QStringLiteral("text"));
    m_pView->navTabs()->setCurrentIndex(1);
    ASSERT_TRUE(enabled(105));
    EXPECT_TRUE(m_pView->execCommand(105));
    const QStringList v = m_pView->tagResList()->listedPaths();
    // The list may name an item with or without the slash at its end, so either spelling counts. A
    // carries no label, which is why it belongs in the result.
    EXPECT_TRUE(v.contains(item("A")) || v.contains(item("A") + QLatin1Char('/')))
        << v.join(QLatin1Char(' ')).toStdString();
}

TEST_F(CommandTest, CutDeletesOnlyAfterASuccessfulCopy)
{
    openPlainNote(QStringLiteral("abc"));
    ASSERT_FALSE(m_pView->plainEdit()->isReadOnly());
    m_pView->plainEdit()->selectAll();
    // The recorded plugin run reports failure, so the copy step of the cut fails. The text stays,
    // yet execCommand returns true: that result says the command was run, not that it did its
    // work.
    m_pWnd->m_bPluginResult = false;
    EXPECT_TRUE(m_pView->execCommand(13));
    EXPECT_EQ(m_pView->plainEdit()->toPlainText(), QStringLiteral("abc"));
    m_pWnd->m_bPluginResult = true;
    EXPECT_TRUE(m_pView->execCommand(13));
    EXPECT_TRUE(m_pView->plainEdit()->toPlainText().isEmpty());
    EXPECT_EQ(m_pWnd->m_vPluginRuns.size(), 2);
}

TEST_F(CommandTest, FormatBrushBecomesStickyOnADoubleUse)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.qrich"),
              QStringLiteral("<html><body>rich</body></html>"));
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    ASSERT_TRUE(m_pView->curContentEditor()->isRichEdit());
    // The brush tells a double use from two single ones by the time between them, so the clock is
    // frozen and moved by hand. The machine's speed plays no part.
    _CClock::_CFixed xClock(QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC));
    EXPECT_TRUE(m_pView->execCommand(69));
    EXPECT_EQ(g_xOpt.m_nFormatBrushMode, 1);
    EXPECT_TRUE(checked(69));
    // A second use 300 after the first makes the brush sticky, written as INT_MAX. From mode 1 a
    // use 1000 later turns it off instead, as the last steps show, so the limit lies between these
    // two gaps.
    _CClock::advance(300);
    m_pView->execCommand(69);
    EXPECT_EQ(g_xOpt.m_nFormatBrushMode, INT_MAX);
    _CClock::advance(1000);
    m_pView->execCommand(69);
    EXPECT_EQ(g_xOpt.m_nFormatBrushMode, 0);
    _CClock::advance(1000);
    m_pView->execCommand(69);
    EXPECT_EQ(g_xOpt.m_nFormatBrushMode, 1);
    _CClock::advance(1000);
    m_pView->execCommand(69);
    EXPECT_EQ(g_xOpt.m_nFormatBrushMode, 0);
    // Ctrl held: unlimited uses at once.
    _CClock::advance(1000);
    {
        // The modifier is held just for this block, around the command that reads it. One use goes
        // straight from 0 to INT_MAX, without passing through 1.
        _CKeyModifiers::_CHeld xCtrl(Qt::ControlModifier);
        m_pView->execCommand(69);
    }
    EXPECT_EQ(g_xOpt.m_nFormatBrushMode, INT_MAX);
}

TEST_F(CommandTest, LineSpacingPerEditor)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.qrich"),
              QStringLiteral("<html><body>rich</body></html>"));
    writeNote(item("B"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("plain"));
    g_xOpt.m_bContentOpenInEditModeDefContents = true;
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    // The order 78, 79, 77 makes each step change the height, so 77 has to bring it back and can't
    // pass on the default. The formula gives 100 for 77, 150 for 78 and 200 for 79.
    for (uint nId : {78u, 79u, 77u}) {
        EXPECT_TRUE(m_pView->execCommand(nId)) << nId;
        EXPECT_NEAR(m_pView->richEdit()->lineHeightProportional(), 100.0 + 50.0 * ((nId - 77) % 3), 0.001)
            << nId;
        EXPECT_TRUE(checked(nId)) << nId;
    }
    ASSERT_TRUE(m_pView->setCurInfoItem(item("B"), QString(), false));
    EXPECT_FALSE(m_pView->execCommand(78));
    EXPECT_TRUE(m_pWnd->m_vPluginRuns.isEmpty());
}

TEST_F(CommandTest, LineSpacingInTheHtmlEditorRunsThePlugin)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.html"),
              QStringLiteral("<html><body><p>x</p></body></html>"));
    g_xOpt.m_bContentOpenInEditModeDefContents = true;
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    ASSERT_TRUE(m_pView->curContentEditor()->isHtmlEdit());
    // The page loads asynchronously and the editor may still be read-only, so the test waits for
    // it to become editable, up to 30 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_pView->htmlEdit()->isReadonly(); }, 30000));
    // Unlike the rich editor, where no plugin run was needed for the new height, the HTML editor
    // leaves the work to a plugin chosen by the id: 79 runs p.LineSpacing2x.
    EXPECT_TRUE(m_pView->execCommand(79));
    ASSERT_EQ(m_pWnd->m_vPluginRuns.size(), 1);
    EXPECT_TRUE(m_pWnd->m_vPluginRuns.at(0).startsWith(QStringLiteral("p.LineSpacing2x ")));
}

// ---- viewing and editing ----

TEST_F(CommandTest, TogglesBetweenViewingAndEditing)
{
    // With both options off the documents open read-only, so each toggle starts from viewing. The
    // same two values are checked again further down.
    g_xOpt.m_bContentOpenInEditModeDefContents = false;
    g_xOpt.m_bContentOpenInEditModeAttachments = false;
    writeNote(item("A"), QStringLiteral("_~_~_notes.rtf"), QStringLiteral("{\\rtf1 x}"));
    writeNote(item("B"), QStringLiteral("main.cpp"), QStringLiteral("int main() {}"));
    writeNote(item("C"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("plain"));
    makeView();
    _CUiResponder::_CScope xScope;

    // RTF in the rich editor: refused with the upgrade hint.
    ASSERT_TRUE(m_pView->openQsfFileWithRichEditor(item("A") + QStringLiteral("/_~_~_notes.rtf"), QString()));
    _CUiResponder::push(A::button(QMsgBox::BtnOK));
    m_pView->toggleRichEditMode();
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    const QString sRtf = _CUiResponder::shown().back().text();
    EXPECT_TRUE(sRtf.contains(QStringLiteral("6.5.1"))) << sRtf.toStdString();
    // The placeholder for the title has to be replaced by product and edition name. trimmed()
    // removes the blank that an empty edition name would leave at the end.
    EXPECT_TRUE(sRtf.contains((g_xOpt.m_sProductName + QLatin1Char(' ') + g_xOpt.m_sEditionName).trimmed()))
        << sRtf.toStdString();
    EXPECT_FALSE(sRtf.contains(QStringLiteral("%APP_TITLE%")));
    EXPECT_TRUE(m_pView->richEdit()->isReadonly());
    // The plain toggle makes the same RTF editable as text.
    ASSERT_TRUE(
        m_pView->openQsfFileWithPlainEditor(item("A") + QStringLiteral("/_~_~_notes.rtf"), QString()));
    m_pView->togglePlainEditMode();
    EXPECT_FALSE(m_pView->plainEdit()->isReadOnly());
    m_pView->togglePlainEditMode();
    EXPECT_TRUE(m_pView->plainEdit()->isReadOnly());

    // A source file in the rich editor reopens editable in the plain editor.
    ASSERT_TRUE(m_pView->openQsfFileWithRichEditor(item("B") + QStringLiteral("/main.cpp"), QString()));
    // The rich editor doesn't edit source files, so the toggle changes the editor and the mode in
    // one go. Opening for editing must not leave a trace in the user's options: both are still off
    // afterwards.
    m_pView->toggleRichEditMode();
    EXPECT_TRUE(m_pView->curContentEditor()->isPlainEdit());
    EXPECT_FALSE(m_pView->plainEdit()->isReadOnly());
    EXPECT_FALSE(g_xOpt.m_bContentOpenInEditModeDefContents);
    EXPECT_FALSE(g_xOpt.m_bContentOpenInEditModeAttachments);

    // A plain-text type in the rich editor is refused; the plain toggle accepts it.
    ASSERT_TRUE(m_pView->openQsfFileWithRichEditor(item("C") + QStringLiteral("/_~_~_notes.txt"), QString()));
    const int n = _CUiResponder::shown().size();
    _CUiResponder::push(A::button(QMsgBox::BtnOK));
    m_pView->toggleRichEditMode();
    ASSERT_EQ(_CUiResponder::shown().size(), n + 1);
    EXPECT_TRUE(_CUiResponder::shown().back().text().contains(
        QStringLiteral("Editing not supported for this document.")));
    EXPECT_TRUE(_CUiResponder::shown().back().text().contains(QStringLiteral("_~_~_notes.txt")));
    EXPECT_TRUE(m_pView->richEdit()->isReadonly());
    ASSERT_TRUE(
        m_pView->openQsfFileWithPlainEditor(item("C") + QStringLiteral("/_~_~_notes.txt"), QString()));
    m_pView->togglePlainEditMode();
    EXPECT_FALSE(m_pView->plainEdit()->isReadOnly());
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(CommandTest, RenderedMarkdownOpensEditableInThePlainEditor)
{
    g_xOpt.m_bContentOpenInEditModeDefContents = false;
    g_xOpt.m_bContentOpenInEditModeAttachments = false;
    writeNote(item("A"), QStringLiteral("_~_~_notes.md"), QStringLiteral("# Title"));
    makeView();
    ASSERT_TRUE(m_pView->openQsfFileWithHtmlEditor(item("A") + QStringLiteral("/_~_~_notes.md"), QString()));
    ASSERT_TRUE(m_pView->curContentEditor()->isHtmlEdit());
    // The HTML editor shows the rendered page and not its source, so the toggle moves to the plain
    // editor. There the text is "# Title", the Markdown as stored and not the rendered heading.
    m_pView->toggleHtmlEditMode();
    EXPECT_TRUE(m_pView->curContentEditor()->isPlainEdit());
    EXPECT_FALSE(m_pView->plainEdit()->isReadOnly());
    EXPECT_EQ(m_pView->plainEdit()->toPlainText(), QStringLiteral("# Title"));
    EXPECT_FALSE(g_xOpt.m_bContentOpenInEditModeDefContents);
    EXPECT_FALSE(g_xOpt.m_bContentOpenInEditModeAttachments);
    // Render Markdown brings it back to the HTML editor.
    m_pView->renderMarkdownInplace();
    EXPECT_TRUE(m_pView->curContentEditor()->isHtmlEdit());
}

// ---- edit commands ----

TEST_F(CommandTest, DeleteGoesWhereTheFocusIs)
{
    openPlainNote(QStringLiteral("text"), false);
    _CUiResponder::_CScope xScope;
    // A focused read-only editor deletes nothing.
    m_pView->plainEdit()->selectAll();
    // The delete goes by the focus, and the focused editor can't be changed, so even a full
    // selection stays. No answer is queued, as no box is expected.
    m_pView->deleteSelectedContent();
    EXPECT_EQ(m_pView->plainEdit()->toPlainText(), QStringLiteral("text"));

    // Search results of another database only: the fixed box, nothing deleted.
    m_pCmdWnd->m_bSearchResFocus = true;
    m_pCmdWnd->m_sResultsDb = QStringLiteral("/elsewhere/other.kvx");
    // The row names item B, which this database has too. Were the other database's path ignored, B
    // here would be deleted, so the check that the folder still exists covers that case.
    m_pCmdWnd->m_vResults << qMakePair(item("B") + QLatin1Char('/'), QString());
    focusElsewhere();
    _CUiResponder::push(A::button(QMsgBox::BtnOK));
    m_pView->deleteSelectedContent();
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().back().vLines.value(0),
              QStringLiteral("No search results selected to delete."));
    EXPECT_TRUE(m_pDb->isFolder(item("B")));

    // Results of this database: confirmed, trashed, the shown item's editor refreshed.
    m_pCmdWnd->m_sResultsDb = dbPath();
    // With dbPath() as their database the rows now pass the filter in
    // getSelectedSearchResultsOfDb. A is also made the current row, so the item being deleted is
    // the one shown in the editor.
    m_pCmdWnd->m_vResults = {qMakePair(item("A") + QLatin1Char('/'), QString())};
    m_pView->outlineView()->setCurrentItem(m_pView->outlineView()->itemOf(item("A"), true));
    _CUiResponder::push(A::button(QMsgBox::BtnYes));
    m_pView->deleteSelectedContent();
    ASSERT_EQ(_CUiResponder::shown().size(), 2);
    EXPECT_TRUE(_CUiResponder::shown().back().text().contains(QStringLiteral("Info Items:\n    A")))
        << _CUiResponder::shown().back().text().toStdString();
    // After the delete the view may show nothing or move on to another item; either is accepted as
    // long as the document isn't under A any more.
    EXPECT_TRUE(m_pView->curDocFile().isEmpty() || !m_pView->curDocFile().startsWith(item("A")));
    m_pCmdWnd->m_bSearchResFocus = false;
}

TEST_F(CommandTest, CopyAndPasteRunTheirPlugins)
{
    openPlainNote(QStringLiteral("text"));
    // The clipboard gets some content for the paste. The ids differ in the recorded flags: 15 sets
    // neither, 16 asks for a paste special, 17 for unformatted text.
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    m_pView->paste(15);
    m_pView->paste(16);
    m_pView->paste(17);
    EXPECT_EQ(m_pCmdWnd->m_vPastes, (QStringList{QStringLiteral("special=0 unformatted=0"),
                                                 QStringLiteral("special=1 unformatted=0"),
                                                 QStringLiteral("special=0 unformatted=1")}));
    // copy() is called directly, past the command state. Nothing is selected, so the dispatcher
    // would refuse command 14 here, while the plugin still runs.
    EXPECT_TRUE(m_pView->copy());
    ASSERT_EQ(m_pWnd->m_vPluginRuns.size(), 1);
    EXPECT_TRUE(m_pWnd->m_vPluginRuns.at(0).startsWith(QStringLiteral("p.CopyCurSel ")));
    // Locked: paste does nothing.
    ASSERT_TRUE(m_pView->commitChanges());
    _CUiResponder::_CScope xScope;
    m_pView->lockDb();
    ASSERT_TRUE(m_pView->isLockedReadonly());
    m_pView->paste(15);
    EXPECT_EQ(m_pCmdWnd->m_vPastes.size(), 3);
}

// ---- find ----

TEST_F(CommandTest, FindDetectsRegularExpressionsAndCountsReplacements)
{
    openPlainNote(QStringLiteral("xx ABBBC yy"));
    QPanelFindReplace* pPanel = m_pView->textFindPanel();
    _CFindOptions fo;
    fo.bWrapAround = true;
    // The search starts at the caret, so that goes to the start first. The phrase /ab+c/i is read
    // as the expression ab+c with the i flag: ignoring case, it matches ABBBC in "xx ABBBC yy".
    m_pView->plainEdit()->moveCursor(QTextCursor::Start);
    emit pPanel->findNext(QStringLiteral("/ab+c/i"), fo);
    EXPECT_EQ(m_pView->plainEdit()->textCursor().selectedText(), QStringLiteral("ABBBC"));
    // Off: the phrase is searched literally (and not found).
    {
        // The option is off for this block only. The text holds no slashes, so the literal phrase
        // isn't found, and the single beep is how that is noticed.
        _CTempValueChange<bool> xOff(&g_xOpt.m_bQueryAutoDetectRegExp, false);
        _CUiChoices::resetBeepCount();
        m_pView->plainEdit()->moveCursor(QTextCursor::Start);
        emit pPanel->findNext(QStringLiteral("/ab+c/i"), fo);
        EXPECT_EQ(_CUiChoices::beepCount(), 1);
    }
    _CUiResponder::_CScope xScope;
    _CUiResponder::push(A::button(QMsgBox::BtnOK));
    emit pPanel->replaceAll(QStringLiteral("zzz"), QStringLiteral("q"), fo);
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().back().vLines.value(0), QStringLiteral("Total 0 replacement(s) done."));

    // Find with the editor focused opens the text panel (replace row for an editable
    // document); hiding it clears the marks of every editor.
    m_pView->findReplaceText();
    EXPECT_TRUE(m_pView->isTextFindPanelVisible());
    EXPECT_FALSE(m_pView->isNavFindPanelVisible());
    fo.bAllOccurrences = true;
    emit pPanel->highlightMatchOccurrences(QStringLiteral("x"), fo);
    m_pView->showTextFindPanel(false);
    // The three editors have different classes, and an initializer list needs one element type,
    // hence the casts to their shared interface.
    for (_CEditInterface* p : {static_cast<_CEditInterface*>(m_pView->plainEdit()),
                               static_cast<_CEditInterface*>(m_pView->richEdit()),
                               static_cast<_CEditInterface*>(m_pView->htmlEdit())})
        EXPECT_TRUE(p->m_sMatchPhrase.isEmpty());
    // The outline focused: the navigation panel instead; the calendar: the text panel.
    focus(m_pView->outlineView());
    m_pView->findReplaceText();
    EXPECT_TRUE(m_pView->isNavFindPanelVisible());
    EXPECT_FALSE(m_pView->isTextFindPanelVisible());
    // The navigation panel is hidden by hand, so the last check shows which panel the calendar
    // opens and not one left over.
    m_pView->showNavFindPanel(false);
    m_pView->selectNavigationTab(3);
    focus(m_pView->calendarView()->monthlyView());
    m_pView->findReplaceText();
    EXPECT_TRUE(m_pView->isTextFindPanelVisible());
    EXPECT_FALSE(m_pView->isNavFindPanelVisible());
}

TEST_F(CommandTest, RichEditorTakesTheRegularExpressionTooTheHtmlEditorNot)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.qrich"),
              QStringLiteral("<html><body>xx ABBBC yy</body></html>"));
    writeNote(item("B"), QStringLiteral("_~_~_notes.html"),
              QStringLiteral("<html><body><p>xx ABBBC yy</p></body></html>"));
    makeView();
    _CFindOptions fo;
    fo.bWrapAround = true;
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    // The counter is reset once for both halves. It is still 0 after the rich editor found its
    // match, so the 1 at the end comes from the HTML editor.
    _CUiChoices::resetBeepCount();
    emit m_pView->textFindPanel()->findNext(QStringLiteral("/ab+c/i"), fo);
    EXPECT_EQ(m_pView->richEdit()->textCursor().selectedText(), QStringLiteral("ABBBC"));
    EXPECT_EQ(_CUiChoices::beepCount(), 0);
    ASSERT_TRUE(m_pView->setCurInfoItem(item("B"), QString(), false));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return m_pView->htmlEdit()->_property(QStringLiteral("bInitCompleted")).toBool(); }, 30000));
    emit m_pView->textFindPanel()->findNext(QStringLiteral("/ab+c/i"), fo);
    EXPECT_EQ(_CUiChoices::beepCount(), 1); // searched literally, slashes included
}

// ---- editor events ----

TEST_F(CommandTest, EditorHotkeysNeedExactModifiers)
{
    openPlainNote(QStringLiteral("abc"));
    // Ctrl+Shift+C holds the modifier of Ctrl+C and one more, and must not be taken for it.
    emit m_pView->plainEdit()->editorHotkeyPressed(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(m_pWnd->m_vPluginRuns.isEmpty());
    emit m_pView->plainEdit()->editorHotkeyPressed(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(m_pWnd->m_vPluginRuns.size(), 0); // nothing selected: copy is off
    m_pView->plainEdit()->selectAll();
    emit m_pView->plainEdit()->editorHotkeyPressed(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(m_pWnd->m_vPluginRuns.size(), 1);
    m_pView->plainEdit()->moveCursor(QTextCursor::End);
    // The inserted letter makes one undo step: the text goes from abcd back to abc with Ctrl+Z and
    // to abcd again with Ctrl+Shift+Z.
    m_pView->plainEdit()->insertPlainText(QStringLiteral("d"));
    emit m_pView->plainEdit()->editorHotkeyPressed(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m_pView->plainEdit()->toPlainText(), QStringLiteral("abc"));
    emit m_pView->plainEdit()->editorHotkeyPressed(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_pView->plainEdit()->toPlainText(), QStringLiteral("abcd"));
}

TEST_F(CommandTest, ShiftTabTargetsTheListBeforeTheEditors)
{
    openPlainNote(QStringLiteral("abc"));
    m_pView->selectNavigationTab(3);
    // With the calendar on top and the tag results hidden there is no list to go to, so the focus
    // has to stay. A change that doesn't come can't be waited for; the pending events are run once
    // and then it is checked.
    m_pView->showTagResultsList(false);
    focus(m_pView->plainEdit());
    emit m_pView->plainEdit()->setFocusForBackTab();
    QApplication::processEvents();
    EXPECT_TRUE(m_pView->plainEdit()->hasFocus());
    // From here the tab on top names the target: the saved searches for tab 4, the outline for tab
    // 0. The focus goes back to the editor each time so that the move can be seen.
    m_pView->selectNavigationTab(4);
    focus(m_pView->plainEdit());
    emit m_pView->plainEdit()->setFocusForBackTab();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pView->savedSearchesList()->hasFocus(); }, 5000));
    m_pView->selectNavigationTab(0);
    focus(m_pView->plainEdit());
    emit m_pView->plainEdit()->setFocusForBackTab();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pView->outlineView()->hasFocus(); }, 5000));
}

TEST_F(CommandTest, ThreadMenuAndThreadNames)
{
    for (const char* psz : {"A", "B", "C"})
        writeNote(item(psz), QStringLiteral("_~_~_notes.txt"), QStringLiteral("see [[ red, crimson ]]"));
    g_xOpt.m_bContentOpenInEditModeDefContents = true;
    makeView();
    // The thread list is updated by hand with the text that was stored, so that each of the three
    // items is known under red and crimson.
    for (const char* psz : {"A", "B", "C"})
        _CDbTableOps::updateThreadListWith(*m_pDb, item(psz) + QLatin1Char('/'),
                                           QStringLiteral("see [[ red, crimson ]]"));
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    _CUiResponder::_CScope xScope;

    _CContextMenuData d;
    // The name comes as it stands between the brackets, blanks included; the menu shows it trimmed
    // and with its parts joined by a bar.
    d.sThreadInContext = QStringLiteral(" red, crimson ");
    _CUiResponder::push(A::pick(QString()));
    emit m_pView->plainEdit()->contextMenuRequest(QPoint(1, 1), d);
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    const QStringList vEntries = _CUiResponder::shown().back().vLines;
    // A holds the thread too but is the item shown, so only B and C are offered.
    EXPECT_EQ(vEntries, (QStringList{QStringLiteral("Search for [[ red | crimson ]]"), QStringLiteral("B"),
                                     QStringLiteral("C")}));

    // No thread under the pointer: the editor menu is asked for.
    int nAsked = 0;
    QObject::connect(m_pView, &QDbView::editContextMenu, [&nAsked] { ++nAsked; });
    emit m_pView->plainEdit()->contextMenuRequest(QPoint(1, 1), _CContextMenuData());
    EXPECT_EQ(nAsked, 1);

    // The thread name menu: a chosen thread, a typed name (normalised), a cancelled prompt.
    QString s = QStringLiteral("keep");
    // s holds a value beforehand, so a missing write would be noticed. The picked entry [[ red ]]
    // comes back without its brackets as red.
    _CUiResponder::push(A::pick(QStringLiteral("[[ red ]]")));
    emit m_pView->plainEdit()->aboutToThread(s, QPoint(1, 1));
    EXPECT_EQ(s, QStringLiteral("red")) << _CUiResponder::shown().back().text().toStdString();
    EXPECT_EQ(_CUiResponder::shown().back().vLines.value(0), QStringLiteral("New thread name ..."));
    _CUiResponder::push(A::pick(QStringLiteral("New thread name ...")));
    // Both special separators become a comma and a blank, and the double blank between b and c
    // shrinks to one.
    _CUiResponder::push(A::text(QString::fromUtf8("a\xEF\xBC\x8C b  c\xEF\xBC\x9B d")));
    emit m_pView->plainEdit()->aboutToThread(s, QPoint(1, 1));
    EXPECT_EQ(s, QStringLiteral("a, b c, d"));
    _CUiResponder::push(A::pick(QStringLiteral("New thread name ...")));
    // A cancelled prompt empties the name. s held the name typed before, so the check can't pass
    // on an untouched variable.
    _CUiResponder::push(A::cancel());
    emit m_pView->plainEdit()->aboutToThread(s, QPoint(1, 1));
    EXPECT_TRUE(s.isEmpty());
}

// Separators in a row count as one and come out as a comma and a blank; at either end they are
// dropped, so a text of commas and blanks leaves nothing. Other white space in a row becomes one
// blank: x and y with a tab and a line break between them, then three commas and z, give "x y, z".
TEST(ThreadNames, Normalisation)
{
    // Two of the inputs are split into adjacent literals: a hex escape takes every hex digit that
    // follows, and b is one, so an escape and the b written together would be read as one larger
    // value.
    const struct
    {
        const char* pszIn;
        const char* pszOut;
    } vCases[] = {
        {"  one  ", "one"},
        {"a\xEF\xBC\x8C"
         "b",
         "a, b"}, // U+FF0C
        {"a\xE3\x80\x81\xE3\x80\x81"
         "b",
         "a, b"}, // U+3001 twice
        {"a\xEF\xBC\x9B b\xEF\xBC\x8C\xEF\xBC\x9B c", "a, b, c"},
        {"x \t\n y,, ,z", "x y, z"},
        {" , , ", ""},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(_CDbViewEvents::normalizeThreadName(QString::fromUtf8(c.pszIn)),
                  QString::fromUtf8(c.pszOut))
            << c.pszIn;
}

// ---- history menus ----

TEST_F(CommandTest, GoBackMenuWithoutEntriesWhenTheLimitIsZero)
{
    makeView();
    // Two items are shown in turn, so there is a step to go back to and the empty menu comes from
    // the limit alone.
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    ASSERT_TRUE(m_pView->setCurInfoItem(item("B"), QString(), false));
    _CTempValueChange<int> xMax(&g_xOpt.m_nMRUInfoItemsGoBackMenuMaxLen, 0);
    QMenu xMenu;
    EXPECT_EQ(m_pView->prepareMenuGoBack(&xMenu), 0);
    ASSERT_EQ(xMenu.actions().size(), 1);
    EXPECT_EQ(xMenu.actions().at(0)->text(), QStringLiteral("( Empty )"));
    EXPECT_FALSE(xMenu.actions().at(0)->isEnabled());
}

// ---- bookmarks ----

TEST(Bookmarks, NameProposal)
{
    // With an anchor a line of the selection is proposed: from "ab" and "second line" it is the
    // second, while "ab" on its own is taken, and blanks around a line are dropped. With no
    // selection an attachment gives its file name and the default note the item's title. Without
    // an anchor the selection is ignored, as "long selection" shows.
    const struct
    {
        const char* pszSel;
        bool bAnchor;
        const char* pszFile;
        const char* pszOut;
    } vCases[] = {
        {"ab\nsecond line", true, "f.html", "second line"},
        {"ab", true, "f.html", "ab"},
        {"  \n  x  \n", true, "f.html", "x"},
        {"", true, "page.html", "page.html"},
        {"", true, "_~_~_notes.html", "Title"},
        {"long selection", false, "_~_~_notes.md", "Title"},
        {"", false, "", "Title"},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(QDbView::bookmarkNameProposal(QString::fromUtf8(c.pszSel), c.bAnchor,
                                                QString::fromUtf8(c.pszFile), QStringLiteral("Title")),
                  QString::fromUtf8(c.pszOut))
            << c.pszSel;
}

TEST_F(CommandTest, BookmarksAddListAndJump)
{
    openPlainNote(QStringLiteral("line one\nline two"));
    writeNote(item("B"), QStringLiteral("doc.txt"), QStringLiteral("attached"));
    _CUiResponder::_CScope xScope;

    // Added with an anchor; the default note proposes the item's title.
    _CUiResponder::push(A::interact([](QDialog* p) {
        // This runs while the dialog is open and plays the user. The cast checks that the expected
        // dialog came, and accept() closes it with the new name.
        auto* pDlg = qobject_cast<QDlgAddBookmark*>(p);
        ASSERT_NE(pDlg, nullptr);
        EXPECT_EQ(pDlg->nameField()->text(), QStringLiteral("A")); // the item's title
        pDlg->nameField()->setText(QStringLiteral("First"));
        pDlg->accept();
    }));
    m_pView->addBookmark();
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().back().sClass, QStringLiteral("QDlgAddBookmark"));
    ASSERT_TRUE(m_pDb->bookmarkExists(QStringLiteral("First")));
    QList<_CBookmarkItem> v;
    ASSERT_EQ(m_pDb->bookmarks(v), 1);
    const QString sText = m_pView->plainEdit()->toPlainText();

    // The same name answered No: nothing stored, no anchor inserted.
    _CUiResponder::push(A::accept({{"Name", "First"}}));
    // The second answer belongs to the question about the name already taken. No stops the whole
    // action, before the text or the database is changed.
    _CUiResponder::push(A::button(QMsgBox::BtnNo));
    m_pView->addBookmark();
    EXPECT_EQ(m_pDb->bookmarks(v), 1);
    EXPECT_EQ(m_pView->plainEdit()->toPlainText(), sText);

    // The menu: one entry under "Menu.Bookmark.Item<id>", with the shortcut of that key.
    const qint64 nAttach = m_pDb->addBookmark(QStringLiteral(""), item("B") + QLatin1Char('/'),
                                              QStringLiteral("doc.txt"), QString());
    ASSERT_GE(nAttach, 0);
    // The key ends in the bookmark's id, so a shortcut stays with its bookmark whatever place the
    // entry has in the menu. This writes to the global shortcut table, and the entry is emptied
    // again below.
    iniPut(g_xOpt.m_xShortcutEntries, QStringLiteral("Menu.Bookmark.Item%1").arg(nAttach),
           QStringLiteral("Ctrl+F9"));
    QMenu xMenu;
    EXPECT_EQ(m_pView->prepareMenuBookmark(&xMenu), 2);
    ASSERT_EQ(xMenu.actions().size(), 2);
    EXPECT_EQ(xMenu.actions().at(1)->text(), QStringLiteral("Untitled"));
    EXPECT_EQ(xMenu.actions().at(1)->shortcut(), QKeySequence(QStringLiteral("Ctrl+F9")));
    EXPECT_EQ(xMenu.actions().at(1)->statusTip(), QStringLiteral("Jump to: B /doc.txt"));
    iniPut(g_xOpt.m_xShortcutEntries, QStringLiteral("Menu.Bookmark.Item%1").arg(nAttach), QString());
    // Refilling keeps no old actions.
    QPointer<QAction> pOld = xMenu.actions().at(0);
    // clear() deletes the actions that belong to the menu alone, and the QPointer turns null when
    // its action is destroyed. An action owned by the view would survive the refill and show here.
    xMenu.clear();
    m_pView->prepareMenuBookmark(&xMenu);
    EXPECT_TRUE(pOld.isNull());

    // An attachment of the item shown opens in place.
    ASSERT_TRUE(m_pView->setCurInfoItem(item("B"), QString(), false));
    EXPECT_TRUE(m_pView->triggerBookmarkItem(long(nAttach)));
    EXPECT_EQ(m_pView->curDocFile(), item("B") + QStringLiteral("/doc.txt"));

    // In the recycle bin: refused with the failure box.
    ASSERT_TRUE(m_pDb->trashFile(item("B") + QStringLiteral("/doc.txt"), false));
    m_pView->clearContentEditors(true);
    EXPECT_FALSE(m_pView->triggerBookmarkItem(long(nAttach)));
    // The direct call above reports through its result; the box belongs to the menu entry, and its
    // answer is queued only now.
    _CUiResponder::push(A::button(QMsgBox::BtnOK));
    xMenu.clear();
    m_pView->prepareMenuBookmark(&xMenu);
    xMenu.actions().at(1)->trigger();
    EXPECT_EQ(_CUiResponder::shown().back().vLines.value(0), QStringLiteral("Failed to open the bookmark."));
}

// ---- hyperlinks ----

TEST_F(CommandTest, HyperlinksByKind)
{
    openPlainNote(QStringLiteral("x"));
    writeNote(item("B"), QStringLiteral("doc.txt"), QStringLiteral("attached"));
    // Addresses with these schemes are recorded instead of being opened, so the test can compare
    // them and no outside program starts.
    UrlRecorder xUrls({QStringLiteral("http"), QStringLiteral("mailto"), QStringLiteral("file")});
    _CUiResponder::_CScope xScope;

    const QString sToB =
        m_pDb->makeHyperlinkOfQsfEntry(QString(), item("B") + QLatin1Char('/'), QString(), QString(), false);
    ASSERT_FALSE(sToB.isEmpty());
    EXPECT_TRUE(m_pView->openHyperlink(sToB));
    EXPECT_TRUE(_CLocalFile::isEquivalent(m_pView->curInfoItem(), item("B")));
    // Capitals in the scheme.
    ASSERT_TRUE(m_pView->setCurInfoItem(item("C"), QString(), false));
    // The first three characters are the scheme, kvx. URL schemes ignore case, so the link in
    // capitals has to lead to B as well; the view was moved to C first to make the jump visible.
    QString sCaps = sToB;
    sCaps.replace(0, 3, QStringLiteral("KVX"));
    EXPECT_TRUE(m_pView->openHyperlink(sCaps));
    EXPECT_TRUE(_CLocalFile::isEquivalent(m_pView->curInfoItem(), item("B")));

    // An attachment: opened with its outside program (the plug-in) after the question that
    // names the file and its type; "no" opens nothing and reports no failure.
    const QString sToDoc = m_pDb->makeHyperlinkOfQsfEntry(QString(), item("B") + QLatin1Char('/'),
                                                          QStringLiteral("doc.txt"), QString(), false);
    m_pWnd->m_vPluginRuns.clear();
    _CUiResponder::push(A::button(QMsgBox::BtnNo));
    // Answering No gives false, as a failure would, but there is no second box: the one shown is
    // the question itself.
    EXPECT_FALSE(m_pView->openHyperlink(sToDoc));
    EXPECT_TRUE(m_pWnd->m_vPluginRuns.isEmpty());
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_TRUE(_CUiResponder::shown().back().vLines.contains(QStringLiteral("doc.txt")));
    EXPECT_TRUE(_CUiResponder::shown().back().vLines.contains(
        QStringLiteral("Type: plain text document (text/plain)")))
        << _CUiResponder::shown().back().text().toStdString();
    _CUiResponder::push(A::button(QMsgBox::BtnYes));
    m_pView->openHyperlink(sToDoc);
    ASSERT_EQ(m_pWnd->m_vPluginRuns.size(), 1);
    EXPECT_TRUE(m_pWnd->m_vPluginRuns.at(0).startsWith(QStringLiteral("p.OpenExternally")));
    EXPECT_EQ(_CUiResponder::shown().size(), 2);

    // A bookmark; one of a file no editor shows goes out after the same question.
    writeNote(item("C"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("c"));
    const qint64 nBk =
        m_pDb->addBookmark(QStringLiteral("bk"), item("C") + QLatin1Char('/'), QString(), QString());
    ASSERT_GE(nBk, 0);
    // The part before the question mark addresses the database; only the query is exchanged,
    // leaving %1 for the bookmark's id.
    const QString sToBk = sToB.left(sToB.indexOf(QLatin1Char('?'))) + QStringLiteral("?bkmkid=%1");
    EXPECT_TRUE(m_pView->openHyperlink(sToBk.arg(nBk)));
    EXPECT_TRUE(_CLocalFile::isEquivalent(m_pView->curInfoItem(), item("C")));
    writeNote(item("C"), QStringLiteral("report.desktop"), QStringLiteral("[Desktop Entry]\nExec=sh\n"));
    const qint64 nBkFile = m_pDb->addBookmark(QStringLiteral("launcher"), item("C") + QLatin1Char('/'),
                                              QStringLiteral("report.desktop"), QString());
    ASSERT_GE(nBkFile, 0);
    m_pWnd->m_vPluginRuns.clear();
    _CUiResponder::push(A::button(QMsgBox::BtnNo));
    EXPECT_FALSE(m_pView->openHyperlink(sToBk.arg(nBkFile)));
    EXPECT_TRUE(m_pWnd->m_vPluginRuns.isEmpty());
    // The third box is the question for report.desktop. Bookmark bk, followed before it, led to a
    // note the view can show and asked nothing.
    ASSERT_EQ(_CUiResponder::shown().size(), 3);
    EXPECT_TRUE(_CUiResponder::shown().back().vLines.contains(QStringLiteral("report.desktop")));
    EXPECT_TRUE(_CUiResponder::shown().back().vLines.contains(
        QStringLiteral("Type: desktop entry (application/x-desktop)")))
        << _CUiResponder::shown().back().text().toStdString();

    // Mail, web addresses written as text, anchors, files (a local file after the question).
    struct
    {
        const char* pszLink;
        const char* pszOpened;
        bool bAsked;
    } vWeb[] = {{"someone@example.org", "mailto:someone@example.org", false},
                {"mailto:x@y.com", "mailto:x@y.com", false},
                {"www.example.org/page", "http://www.example.org/page", false},
                {"file:///tmp/x%20y.txt", "file:///tmp/x y.txt", true}};
    for (const auto& c : vWeb) {
        xUrls.m_vUrls.clear();
        // An answer is queued only for a link that asks; the count relative to nShown then shows
        // one box or none.
        const int nShown = _CUiResponder::shown().size();
        if (c.bAsked)
            _CUiResponder::push(A::button(QMsgBox::BtnYes));
        EXPECT_TRUE(m_pView->openHyperlink(QString::fromLatin1(c.pszLink))) << c.pszLink;
        EXPECT_EQ(_CUiResponder::shown().size(), nShown + (c.bAsked ? 1 : 0)) << c.pszLink;
        ASSERT_EQ(xUrls.m_vUrls.size(), 1) << c.pszLink;
        EXPECT_EQ(xUrls.m_vUrls.at(0).toString(QUrl::FullyDecoded), QString::fromLatin1(c.pszOpened))
            << c.pszLink;
    }
    // A click in the rich editor reaches the view.
    xUrls.m_vUrls.clear();
    emit m_pView->richEdit()->linkClicked(QUrl(QStringLiteral("http://example.org/x")));
    EXPECT_EQ(xUrls.m_vUrls, QList<QUrl>{QUrl(QStringLiteral("http://example.org/x"))});
    const int n = _CUiResponder::shown().size();
    _CUiResponder::push(A::button(QMsgBox::BtnOK));
    // An anchor without a name leads nowhere, which counts as a failure and is reported with the
    // link's text.
    EXPECT_FALSE(m_pView->openHyperlink(QStringLiteral("#")));
    ASSERT_EQ(_CUiResponder::shown().size(), n + 1);
    EXPECT_EQ(_CUiResponder::shown().back().vLines.value(0), QStringLiteral("Failed to open the link."));
    EXPECT_TRUE(_CUiResponder::shown().back().vLines.contains(QStringLiteral("#")));
    // An undefined relative-path variable: the hint follows.
    _CUiResponder::push(A::button(QMsgBox::BtnOK));
    EXPECT_FALSE(m_pView->openHyperlink(QStringLiteral("file:///${NO_SUCH_VAR_X}/a.txt")));
    EXPECT_TRUE(
        _CUiResponder::shown().back().text().contains(QStringLiteral("Define relative path variable")));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// A link clicked in a note is opened with the scheme it is written with, also one without
// "//" (a mail link's body never goes to a web host); only a "www." text with no scheme is
// a web address and a bare mail address a mail link. Any scheme but http, https and mailto
// goes out after the question that shows it, answered here with yes.
TEST_F(CommandTest, LinksClickedInANoteKeepTheirScheme)
{
    // The expected address is given fully encoded, so %20 in the mail body has to survive. The one
    // change to a written scheme is its case: MAILTO comes out as mailto, as QUrl keeps schemes in
    // small letters.
    const struct
    {
        const char* pszLink;
        const char* pszOpened;
        bool bAsked;
    } vCases[] = {
        {"mailto:x@example.org?subject=Hi&body=secret%20text",
         "mailto:x@example.org?subject=Hi&body=secret%20text", false},
        {"MAILTO:x@example.org", "mailto:x@example.org", false},
        {"tel:+1-555-0100", "tel:+1-555-0100", true},
        {"news:comp.lang.c", "news:comp.lang.c", true},
        {"urn:isbn:0451450523", "urn:isbn:0451450523", true},
        {"x-app+v2.beta:open?id=7", "x-app+v2.beta:open?id=7", true},
        {"https://example.org/a?b=c:d", "https://example.org/a?b=c:d", false},
        {"someone@example.org", "mailto:someone@example.org", false},
        {"www.example.org/page?q=a:b", "http://www.example.org/page?q=a:b", false},
    };
    // Each link gets a paragraph of its own, in the order of the table, so the text block and the
    // case can be stepped together below. toHtmlEscaped() is needed for the & in the mail link,
    // which HTML would otherwise read as the start of an entity.
    QString sHtml = QStringLiteral("<html><body>");
    for (const auto& c : vCases)
        sHtml += QStringLiteral("<p><a href=\"%1\">link</a></p>")
                     .arg(QString::fromLatin1(c.pszLink).toHtmlEscaped());
    writeNote(item("A"), QStringLiteral("_~_~_notes.qrich"), sHtml + QStringLiteral("</body></html>"));
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    QRichTextEditEx* pRich = m_pView->richEdit();
    ASSERT_EQ(m_pView->curContentEditor(), static_cast<_CEditInterface*>(pRich));
    // The list names each scheme of the table, and file as well, so that a link wrongly turned
    // into a file address is also caught.
    UrlRecorder xUrls({"http", "https", "mailto", "tel", "news", "urn", "x-app+v2.beta", "file"});
    _CUiResponder::_CScope xScope;
    QTextBlock b = pRich->document()->begin();
    int nAsked = 0;
    for (const auto& c : vCases) {
        ASSERT_TRUE(b.isValid()) << c.pszLink;
        // The middle of the link's second character, in view.
        QTextCursor xAt(b);
        xAt.setPosition(b.position() + 1);
        pRich->setTextCursor(xAt);
        // cursorRect and the click below use viewport coordinates, so a later paragraph has to be
        // scrolled into view before the point is worked out.
        pRich->ensureCursorVisible();
        const QPoint pt = pRich->cursorRect(xAt).center() + QPoint(2, 0);
        ASSERT_EQ(pRich->anchorAt(pt), QString::fromLatin1(c.pszLink)) << c.pszLink;
        xUrls.m_vUrls.clear();
        if (c.bAsked)
            _CUiResponder::push(A::button(QMsgBox::BtnYes));
        QTest::mouseClick(pRich->viewport(), Qt::LeftButton, Qt::NoModifier, pt);
        ASSERT_EQ(xUrls.m_vUrls.size(), 1) << c.pszLink;
        EXPECT_EQ(xUrls.m_vUrls.at(0).toString(QUrl::FullyEncoded).toStdString(), c.pszOpened) << c.pszLink;
        // nAsked counts the questions before this case. It grows only in the asked branch, where
        // it also serves as the index of the newest box.
        ASSERT_EQ(_CUiResponder::shown().size(), nAsked + (c.bAsked ? 1 : 0)) << c.pszLink;
        if (c.bAsked)
            EXPECT_TRUE(_CUiResponder::shown().at(nAsked++).vLines.contains(QString::fromLatin1(c.pszLink)))
                << c.pszLink;
        b = b.next();
    }
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// A bare name in a rich note is a file of the note's own item, as a web page resolves it:
// the attachment opens with its outside program after the question that names it, nothing
// goes to a web host.
TEST_F(CommandTest, ABareNameInARichNoteIsAFileOfItsItem)
{
    // The second name holds a blank and is written into the link as it is, without %20; it must
    // still name the file.
    const char* const vNames[] = {"evil.sh", "my evil.sh"};
    QString sHtml = QStringLiteral("<html><body>");
    for (const char* psz : vNames) {
        ASSERT_GE(m_pDb->importFileFromMem(item("A") + QLatin1Char('/') + QLatin1String(psz), "x", 1, false),
                  0);
        sHtml += QStringLiteral("<p><a href=\"%1\">link</a></p>").arg(QLatin1String(psz));
    }
    writeNote(item("A"), QStringLiteral("_~_~_notes.qrich"), sHtml + QStringLiteral("</body></html>"));
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    QRichTextEditEx* pRich = m_pView->richEdit();
    ASSERT_EQ(m_pView->curContentEditor(), static_cast<_CEditInterface*>(pRich));
    UrlRecorder xUrls({"http", "https", "file"});
    _CUiResponder::_CScope xScope;
    QTextBlock b = pRich->document()->begin();
    for (const char* psz : vNames) {
        QTextCursor xAt(b);
        xAt.setPosition(b.position() + 1);
        pRich->setTextCursor(xAt);
        const QPoint pt = pRich->cursorRect(xAt).center() + QPoint(2, 0);
        ASSERT_EQ(pRich->anchorAt(pt), QLatin1String(psz));
        m_pWnd->m_vPluginRuns.clear();
        const int nShown = _CUiResponder::shown().size();
        _CUiResponder::push(A::button(QMsgBox::BtnYes));
        QTest::mouseClick(pRich->viewport(), Qt::LeftButton, Qt::NoModifier, pt);
        // The whole list is compared: exactly one run, with the attachment's full path inside item
        // A as its argument.
        EXPECT_EQ(m_pWnd->m_vPluginRuns, QStringList{QStringLiteral("p.OpenExternally ") + item("A") +
                                                     QLatin1Char('/') + QLatin1String(psz)})
            << psz;
        ASSERT_EQ(_CUiResponder::shown().size(), nShown + 1) << psz;
        EXPECT_TRUE(_CUiResponder::shown().back().vLines.contains(QLatin1String(psz))) << psz;
        b = b.next();
    }
    // A name taken for a web host would have reached the recorder as an http address, so the
    // recorder has to be empty.
    EXPECT_TRUE(xUrls.m_vUrls.isEmpty()) << xUrls.m_vUrls.value(0).toString().toStdString();
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(CommandTest, HyperlinksIntoOtherDatabases)
{
    openPlainNote(QStringLiteral("x"));
    // Another database that exists: handed to the main window without its database part.
    const QString sOther = qs(m_xDir.file("other.kvx"));
    {
        // The other database object lives in this block only. It is committed and then goes out of
        // scope, so the view meets it as a file on disk and not as an open object.
        _CDbItem xOther;
        int nErr = 0;
        ASSERT_TRUE(xOther.create(sOther, 0, QString(), true, nErr));
        ASSERT_TRUE(xOther.getFolder(root() + QStringLiteral("Z/"), true));
        ASSERT_TRUE(xOther.commitChanges(nErr));
    }
    const QString sLink = m_pDb->makeHyperlinkOfQsfEntry(sOther, root() + QStringLiteral("Z/"), QString(),
                                                         QStringLiteral("Z"), false);
    ASSERT_FALSE(sLink.isEmpty());
    QString sDbArg, sUrlArg;
    QObject::connect(m_pView, &QDbView::openHyperlinkCrossDb, [&](const QString& sDb, const QString& sUrl) {
        sDbArg = sDb;
        sUrlArg = sUrl;
    });
    EXPECT_TRUE(m_pView->openHyperlink(sLink));
    EXPECT_TRUE(_CLocalFile::isEquivalent(sDbArg, sOther)) << sDbArg.toStdString();
    // A link can name its database under several keys, so each alias, and dbid, is looked for with
    // its equals sign. None may remain, since the database travels as the first argument of the
    // signal.
    QStringList vNames = _CDbItem::aliasesOfDbPathForUri();
    vNames << QStringLiteral("dbid");
    for (const QString& s : vNames)
        EXPECT_FALSE(sUrlArg.contains(s + QLatin1Char('='), Qt::CaseInsensitive)) << sUrlArg.toStdString();

    // Missing: the relocation question, then the file chooser; the link follows again.
    ASSERT_TRUE(QFile::rename(sOther, qs(m_xDir.file("moved.kvx"))));
    _CUiResponder::_CScope xScope;
    // Two answers in the order the view asks: first whether to look for the database, then the
    // file chosen.
    _CUiResponder::push(A::button(QMsgBox::BtnYes));
    _CUiResponder::push(A::files({qs(m_xDir.file("moved.kvx"))}));
    sDbArg.clear();
    // The link is handed on again with the new path, yet the result is false: here the signal and
    // not the return value tells that it was followed.
    EXPECT_FALSE(m_pView->openHyperlink(sLink));
    ASSERT_GE(_CUiResponder::shown().size(), 2);
    EXPECT_TRUE(
        _CUiResponder::shown().at(0).text().contains(QStringLiteral("The target database file not found.")));
    EXPECT_EQ(_CUiResponder::shown().at(1).sClass, QStringLiteral("QFileDialog"));
    EXPECT_TRUE(_CLocalFile::isEquivalent(sDbArg, qs(m_xDir.file("moved.kvx")))) << sDbArg.toStdString();
}

TEST_F(CommandTest, InternalCommandsOnlyFromTheFormatPicker)
{
    openPlainNote(QStringLiteral("x"));
    // Were the command carried out, the default type or the editor could change, so the setting is
    // kept for comparison and the editor is checked as well.
    const QString sKeep = g_xOpt.m_sContentDefContentType;
    // From a plain document: swallowed, nothing made.
    EXPECT_TRUE(
        m_pView->openHyperlink(QStringLiteral("appres://internal-command/?cmd=newnote&ext=html&def=1")));
    EXPECT_EQ(g_xOpt.m_sContentDefContentType, sKeep);
    EXPECT_TRUE(m_pView->curContentEditor()->isPlainEdit());
    g_xOpt.m_sContentDefContentType = sKeep;
}

// ---- insert links ----

TEST_F(CommandTest, AttachmentLinksAsOneAnchorOrSeveralLines)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.qrich"),
              QStringLiteral("<html><body>rich</body></html>"));
    writeNote(item("A"), QStringLiteral("a&b.txt"), QStringLiteral("1"));
    g_xOpt.m_bContentOpenInEditModeDefContents = true;
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    ASSERT_TRUE(m_pView->curContentEditor()->isRichEdit());
    ASSERT_FALSE(m_pView->richEdit()->isReadonly());
    // Both options concern the outline. They are set to known values, so a dialog that changed
    // them for its own outline and didn't put them back would show in the last two checks.
    _CTempValueChange<bool> xAlt(&g_xOpt.m_xNavOutline.m_bAlternatingColors, true);
    _CTempValueChange<bool> xTip(&g_xOpt.m_bNavOutlineTooltipDetailed, false);
    _CUiResponder::_CScope xScope;
    _CUiResponder::push(A::cancel());
    m_pView->insertAttachmentLink();
    _CUiResponder::push(A::cancel());
    m_pView->insertItemLink();
    EXPECT_EQ(_CUiResponder::shown().size(), 2);
    EXPECT_TRUE(g_xOpt.m_xNavOutline.m_bAlternatingColors);
    EXPECT_FALSE(g_xOpt.m_bNavOutlineTooltipDetailed);
}

TEST(AttachmentLinks, OneAnchorOrSeveralLines)
{
    // A single link goes into the running text: an anchor between two non-breaking blanks. The &
    // of its name is escaped for HTML.
    const QList<QPair<QString, QString>> vOne{
        qMakePair(QStringLiteral("kvx://u1"), QStringLiteral("a&b.txt"))};
    EXPECT_EQ(QDbView::attachmentLinksHtml(vOne, true),
              QStringLiteral("<span>&nbsp;</span><a href='kvx://u1'>a&amp;b.txt</a><span>&nbsp;</span>"));
    // Several links get a div each, joined by a line break with none after the last one, and an
    // empty list gives an empty string. The name <2> has to come out as text, not as a tag.
    const QList<QPair<QString, QString>> vThree{qMakePair(QStringLiteral("u1"), QStringLiteral("1")),
                                                qMakePair(QStringLiteral("u2"), QStringLiteral("<2>")),
                                                qMakePair(QStringLiteral("u3"), QStringLiteral("3"))};
    EXPECT_EQ(QDbView::attachmentLinksHtml(vThree, false),
              QStringLiteral("<div><a href='u1'>1</a></div>\n<div><a href='u2'>&lt;2&gt;</a></div>\n"
                             "<div><a href='u3'>3</a></div>"));
    EXPECT_TRUE(QDbView::attachmentLinksHtml({}, false).isEmpty());
}

// ---- saved searches ----

TEST_F(CommandTest, SavedSearchesSavedAndListed)
{
    makeView();
    qint64 nUnnamed = -1;
    // Forty searches, more than the menu takes: the first has no name and the others are s1 to
    // s39.
    for (int i = 0; i < 40; ++i) {
        _CQueryItem q;
        q.m_sName = i == 0 ? QString() : QStringLiteral("s%1").arg(i);
        const _CQueryItem x = _CDbTableOps::addQuery(*m_pDb, q, false);
        ASSERT_NE(x.m_nID, -1);
        if (i == 0)
            nUnnamed = x.m_nID;
    }
    QMenu xMenu;
    // The menu stops at 32 searches and the return value leaves the separator out, so the menu
    // itself holds 33 entries.
    EXPECT_EQ(m_pView->prepareMenuSearch(&xMenu), 32);
    EXPECT_EQ(xMenu.actions().size(), 33); // with the separator
    QAction* pUnnamed = nullptr;
    for (QAction* p : xMenu.actions())
        if (!p->isSeparator() && p->data().toLongLong() == nUnnamed)
            pUnnamed = p;
    ASSERT_NE(pUnnamed, nullptr);
    EXPECT_EQ(pUnnamed->text(), QStringLiteral("Untitled"));
    EXPECT_EQ(pUnnamed->statusTip(), QStringLiteral("Untitled (Saved search)"));
    QSignalSpy xRun(m_pView, &QDbView::advancedSearch);
    pUnnamed->trigger();
    EXPECT_EQ(xRun.count(), 1);

    // An unnamed query saved under a taken name: Yes replaces that search.
    _CUiResponder::_CScope xScope;
    _CUiResponder::push(A::accept({{"Name", "s5"}}));
    _CUiResponder::push(A::button(QMsgBox::BtnYes));
    const _CQueryItems* pQueries = _CDbTableOps::queries(*m_pDb);
    ASSERT_NE(pQueries, nullptr);
    const int nBefore = pQueries->m_vItems.size();
    _CQueryItem q;
    m_pView->onSaveSearch(q);
    int nNamed = 0;
    for (const _CQueryItem& x : pQueries->m_vItems) {
        if (x.m_sName == QLatin1String("s5"))
            ++nNamed;
    }
    // A replaced search shows as one s5 and an unchanged total; a second one would make 2 and
    // raise the total by one.
    EXPECT_EQ(nNamed, 1);
    EXPECT_EQ(pQueries->m_vItems.size(), nBefore); // replaced, not added
    // Answered No: nothing saved.
    const int nCount = pQueries->m_vItems.size();
    _CUiResponder::push(A::accept({{"Name", "s6"}}));
    _CUiResponder::push(A::button(QMsgBox::BtnNo));
    m_pView->onSaveSearch(q);
    EXPECT_EQ(pQueries->m_vItems.size(), nCount);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(CommandTest, EditHyperlinkMakesAndRemovesLinks)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.qrich"),
              QStringLiteral("<html><body>word</body></html>"));
    g_xOpt.m_bContentOpenInEditModeDefContents = true;
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    QRichTextEditEx* pRich = m_pView->richEdit();
    ASSERT_FALSE(pRich->isReadonly());
    // Builds the answer that plays the user in the link dialog: it enters sUrl and accepts. The
    // text is captured by value because the answer runs later, from inside editCurHyperlink().
    auto fnType = [](const QString& sUrl) {
        return A::interact([sUrl](QDialog* p) {
            auto* pDlg = qobject_cast<QDlgEditHyperlink*>(p);
            ASSERT_NE(pDlg, nullptr);
            pDlg->urlField()->setText(sUrl);
            // setText() alone doesn't emit textEdited, which a line edit sends only for typing, so
            // the signal is sent by hand for the dialog to notice the change.
            emit pDlg->urlField()->textEdited(sUrl);
            pDlg->accept();
        });
    };
    _CUiResponder::_CScope xScope;
    // A selection without a link becomes one.
    pRich->selectAll();
    _CUiResponder::push(fnType(QStringLiteral("http://example.org/")));
    m_pView->editCurHyperlink();
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().back().sClass, QStringLiteral("QDlgEditHyperlink"));
    pRich->selectAll();
    EXPECT_EQ(pRich->getSelectedHyperlink(false), QStringLiteral("http://example.org/"));
    // Emptied: the link goes.
    _CUiResponder::push(fnType(QString()));
    m_pView->editCurHyperlink();
    pRich->selectAll();
    EXPECT_TRUE(pRich->getSelectedHyperlink(true).isEmpty());
    // No selection and no link under the caret: no dialog.
    pRich->moveCursor(QTextCursor::End);
    m_pView->editCurHyperlink();
    // Still the two dialogs from above: without a selection or a link the call ends before it
    // opens one.
    EXPECT_EQ(_CUiResponder::shown().size(), 2);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// ---- links to labels, relative paths, other open databases; shortcut documents ----

TEST_F(CommandTest, LabelLinksBringTheLabelsTabAndRelativePathsResolve)
{
    ASSERT_EQ(m_pDb->createLabel(QStringLiteral("/"), QStringLiteral("L"), -1), QStringLiteral("L"));
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("L"), item("B") + QLatin1Char('/')));
    openPlainNote(QStringLiteral("x"));
    UrlRecorder xUrls({QStringLiteral("file")});
    _CUiResponder::_CScope xScope;

    const QString sToLabel = m_pDb->makeHyperlinkOfLabelItem(QString(), QStringLiteral("L"), false);
    ASSERT_FALSE(sToLabel.isEmpty());
    m_pView->selectNavigationTab(0);
    EXPECT_TRUE(m_pView->openHyperlink(sToLabel));
    EXPECT_EQ(m_pView->curNavTab(), 1);
    EXPECT_EQ(m_pView->curLabelItem(), QStringLiteral("L"));
    // A link naming an item and a label goes to the label.
    m_pView->selectNavigationTab(0);
    // This address is put together by hand: a link to item C with the label path added as one more
    // query field.
    const QString sBoth =
        m_pDb->makeHyperlinkOfQsfEntry(QString(), item("C") + QLatin1Char('/'), QString(), QString(), false) +
        QStringLiteral("&labelpath=L");
    EXPECT_TRUE(m_pView->openHyperlink(sBoth));
    EXPECT_EQ(m_pView->curNavTab(), 1);
    // A label that is not there: the failure is reported, not a success.
    _CUiResponder::push(A::button(QMsgBox::BtnOK));
    EXPECT_FALSE(
        m_pView->openHyperlink(m_pDb->makeHyperlinkOfLabelItem(QString(), QStringLiteral("Gone"), false)));
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().back().vLines.value(0), QStringLiteral("Failed to open the link."));

    // A relative-path variable of the database resolves to its folder; the question shows
    // the resolved file before it goes out.
    const QString sFolder = qs(m_xDir.path());
    ASSERT_TRUE(m_pDb->setRelaPathVar(QStringLiteral("MYDOCS"), sFolder, QString()));
    _CUiResponder::push(A::button(QMsgBox::BtnYes));
    EXPECT_TRUE(m_pView->openHyperlink(QStringLiteral("file:///${MYDOCS}/a%20b.txt")));
    ASSERT_EQ(xUrls.m_vUrls.size(), 1);
    EXPECT_EQ(xUrls.m_vUrls.at(0), QUrl::fromLocalFile(sFolder + QStringLiteral("/a b.txt")));
    ASSERT_EQ(_CUiResponder::shown().size(), 2);
    EXPECT_TRUE(_CUiResponder::shown().back().vLines.contains(QStringLiteral("-> ") + sFolder +
                                                              QStringLiteral("/a b.txt")))
        << _CUiResponder::shown().back().text().toStdString();
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(CommandTest, ItemLinksIntoThisAndAnotherOpenDatabase)
{
    openPlainNote(QStringLiteral("x"));
    const QString sOther = qs(m_xDir.file("other.kvx"));
    _CDbItem xOther;
    int nErr = 0;
    ASSERT_TRUE(xOther.create(sOther, 0, QString(), true, nErr));
    ASSERT_TRUE(xOther.getFolder(root() + QStringLiteral("Z/"), true));
    ASSERT_TRUE(xOther.setHint(root() + QStringLiteral("Z/"), QStringLiteral("Zed")));
    // Both databases open in the window, the other one in the second tab.
    g_vDbItems.append(&xOther);
    m_pWnd->m_vOpen << sOther;
    _CMainWndDb::install([this](int iPos) -> _CDbItem* {
        // A tab position is turned into a path from m_vOpen and that into a database object. A
        // negative position stands for the first tab, and a path that isn't in the list gives
        // null.
        const int i = g_vDbItems.indexOf(m_pWnd->m_vOpen.value(iPos < 0 ? 0 : iPos));
        return i >= 0 ? g_vDbItems.at(i) : nullptr;
    });
    // Undoes both global changes when the test ends, also when an ASSERT leaves it early. It is
    // declared after xOther and so destroyed before it: the pointer is gone from the list while
    // the object still exists.
    struct _CTake
    {
        _CDbItem* p;
        ~_CTake()
        {
            _CMainWndDb::install(nullptr);
            (void)g_vDbItems.take(p);
        }
    } xTake{&xOther};

    // Picks the item in the dialog's outline of that database.
    const auto fnPick = [](const QString& sDb, const QString& sItem) {
        return A::interact([sDb, sItem](QDialog* pDlg) {
            auto& d = *static_cast<QDlgBrowseOutline*>(pDlg);
            // A negative result of setCurDb means that the dialog couldn't switch to that
            // database; a missing outline and a missing row then end in the same branch.
            QDbOutlineView* p = d.setCurDb(sDb) >= 0 ? d.curOutline() : nullptr;
            QTreeWidgetItem* pRow = p ? p->itemOf(sItem, true) : nullptr;
            if (!pRow) {
                // ADD_FAILURE marks the test as failed and goes on, so the dialog can still be
                // rejected and doesn't stay open.
                ADD_FAILURE() << "no row " << sItem.toStdString() << " in " << sDb.toStdString();
                d.reject();
                return;
            }
            (void)p->setCurItem(pRow, true);
            d.accept();
        });
    };
    // The inserted link is what follows the old text. This cuts by length and so holds only when
    // the insertion is at the end, which is why the caret is moved there before each one.
    const auto fnInserted = [this](const QString& sBefore) {
        QString s = m_pView->plainEdit()->toPlainText();
        s.remove(0, sBefore.size());
        return s.trimmed();
    };
    _CUiResponder::_CScope xScope;
    m_pView->plainEdit()->moveCursor(QTextCursor::End);
    QString sBefore = m_pView->plainEdit()->toPlainText();
    _CUiResponder::push(fnPick(sOther, root() + QStringLiteral("Z/")));
    m_pView->insertItemLink();
    const QString sToOther = fnInserted(sBefore);
    _CDbItem::_CKvxHyperlinkInfo I;
    ASSERT_TRUE(m_pDb->parseKvxHyperlink(sToOther, I)) << sToOther.toStdString();
    EXPECT_TRUE(_CLocalFile::isEquivalent(I.dbPathSmart(m_pDb.get()), sOther)) << sToOther.toStdString();
    EXPECT_FALSE(I.isSameDb(m_pDb.get(), true));

    m_pView->plainEdit()->moveCursor(QTextCursor::End);
    sBefore = m_pView->plainEdit()->toPlainText();
    _CUiResponder::push(fnPick(dbPath(), item("B") + QLatin1Char('/')));
    m_pView->insertItemLink();
    const QString sToSame = fnInserted(sBefore);
    _CDbItem::_CKvxHyperlinkInfo J;
    ASSERT_TRUE(m_pDb->parseKvxHyperlink(sToSame, J)) << sToSame.toStdString();
    EXPECT_TRUE(J.isSameDb(m_pDb.get(), true));
    // A link within the same database carries no database at all: file and name are empty and the
    // id is -1, so it doesn't depend on where the file lies.
    EXPECT_TRUE(J.m_sDbFile.isEmpty() && J.m_sDbName.isEmpty() && J.m_nDbId == -1) << sToSame.toStdString();
    EXPECT_TRUE(_CLocalFile::isEquivalent(J.qsfPath(m_pDb.get()), item("B"))) << sToSame.toStdString();
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(CommandTest, ShortcutToALocalHtmlFileBecomesEditableInTheHtmlEditor)
{
    const QString sPage = qs(m_xDir.file("page.html"));
    {
        QFile f(sPage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html><body><p>page</p></body></html>");
    }
    // The shortcut's own name ends in .xyz, so only its target, page.html, tells that it is an
    // HTML document.
    const QString sLink = item("A") + QStringLiteral("/page.xyz");
    ASSERT_GT(m_pDb->createFileShortcut(sLink, sPage, true), 0);
    g_xOpt.m_bContentOpenInEditModeAttachments = false;
    makeView();
    _CUiResponder::_CScope xScope;
    ASSERT_TRUE(m_pView->openQsfFileWithHtmlEditor(sLink, QString()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_pView->htmlEdit()->isDomLoaded(); }, 10000));
    ASSERT_TRUE(m_pView->htmlEdit()->isReadonly());
    m_pView->toggleHtmlEditMode();
    EXPECT_FALSE(m_pView->htmlEdit()->isReadonly());
    EXPECT_TRUE(_CUiResponder::shown().empty());
    // The same shortcut to a file that is gone: refused, the target named.
    m_pView->toggleHtmlEditMode();
    // The editor has to be back in viewing mode while the file is still there, so that the next
    // toggle is again a step to editing, this time without a target.
    ASSERT_TRUE(m_pView->htmlEdit()->isReadonly());
    ASSERT_TRUE(QFile::remove(sPage));
    _CUiResponder::push(A::button(QMsgBox::BtnOK));
    m_pView->toggleHtmlEditMode();
    EXPECT_TRUE(m_pView->htmlEdit()->isReadonly());
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_TRUE(_CUiResponder::shown().back().vLines.contains(QStringLiteral("-> ") + sPage));
}
