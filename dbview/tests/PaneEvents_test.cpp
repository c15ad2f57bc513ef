// The view's answers to its panes (renames, trashing, drops of periods, double clicks),
// search hits, and every road that changes the database refusing under the view's lock.
#include "dbview/tests/DbViewTestEnv.h"

#include "core/LocalFile.h"
#include "dbview/DbViewEvents_p.h"
#include "editors/QPlainTextEditEx.h"
#include "model/DbTableOps.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbRelationList.h"
#include "panes/QDbTagResList.h"
#include "settings/AppSettings.h"
#include "settings/TextStyle.h"
#include "widgets/QMsgBox.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiResponder.h"

#include <QAction>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

using namespace dbview_test;

namespace {
// item() gives a path without a closing slash, while the handlers and most database calls in these
// tests get the folder form that ends in one.
QString slash(const QString& s)
{
    return s + QLatin1Char('/');
}
} // namespace

// The two directions differ in who stores the title. For the outline the test calls setHint itself
// and the handler only spreads the news; for a tag result the handler is given the new title and
// the database has it afterwards.
TEST_F(ViewTest, RenamesFollowBetweenOutlineAndTagResults)
{
    makeView(1);
    // Loading the rows by hand puts A and B into the list without any label behind them.
    m_pView->tagResList()->loadInfoItems({slash(item("A")), slash(item("B"))});
    QSignalSpy xMoved(m_pView, &QDbView::infoItemMoved);

    // An outline rename: the tag-result row shows the new title, the window hears a move
    // with the same path twice.
    ASSERT_TRUE(m_pDb->setHint(slash(item("A")), QStringLiteral("Alpha")));
    m_pView->events()->onInfoItemRenamed(slash(item("A")), QStringLiteral("Alpha"));
    QTreeWidgetItem* pRow = m_pView->tagResList()->itemOf(slash(item("A")));
    ASSERT_NE(pRow, nullptr);
    EXPECT_EQ(pRow->text(0), QStringLiteral("Alpha"));
    ASSERT_EQ(xMoved.count(), 1);
    // A rename changes the stored title and not the folder, so the old and the new path in the
    // signal are equal. The first argument names the database.
    EXPECT_EQ(xMoved.at(0), (QVariantList{dbPath(), slash(item("A")), slash(item("A"))}));

    // A tag-result rename retitles the outline row.
    m_pView->events()->onTagResultRenamed(slash(item("B")), QStringLiteral("Beta"));
    EXPECT_EQ(m_pView->outlineView()->titleOf(slash(item("B"))), QStringLiteral("Beta"));
    // The test never stored this title, so finding it here shows that the tag-result rename
    // reached the database and not just the outline row.
    EXPECT_EQ(m_pDb->getHint(slash(item("B"))), QStringLiteral("Beta"));
}

// Each case drops on its own item, so the entry read back for an item can only come from the
// period of that case.
TEST_F(ViewTest, DroppedPeriodsGiveDailyOrSingleEntries)
{
    makeView();
    const QDate d1(2026, 3, 10);
    const QDate d3(2026, 3, 12);
    // One dropped period and the entry expected for it: the repeat value and the two stored dates.
    struct Case
    {
        const char* pszItem;
        _CCalendarPeriod xPeriod;
        int nRepeat;
        QDate dStart;
        QDate dEnd;
    };
    // 10 to 12 March gives repeat 1 with both ends stored. The same days given as 12 to 10 March
    // must end up identical. 10 to 10 March gives repeat 0 and a null end date, not an end equal
    // to the start.
    const Case vCases[] = {
        {"A", {d1, d3}, 1, d1, d3},
        {"B", {d3, d1}, 1, d1, d3}, // given backwards: swapped
        {"C", {d1, d1}, 0, d1, QDate()},
    };
    for (const Case& c : vCases) {
        const QString sItem = slash(item(QLatin1String(c.pszItem)));
        m_pView->events()->onDragDropCalendarInfoItems({sItem}, c.xPeriod);
        _CCalendarItem x;
        // A missing entry ends the whole test, because the fields of x would say nothing about the
        // drop.
        ASSERT_TRUE(m_pDb->selectCalendarByInfoItem(sItem, x)) << c.pszItem;
        EXPECT_EQ(x.m_nRepeat, c.nRepeat) << c.pszItem;
        EXPECT_EQ(x.m_dStart, c.dStart) << c.pszItem;
        // For the single day both sides are null dates, which QDate treats as equal.
        EXPECT_EQ(x.m_dEnd, c.dEnd) << c.pszItem;
        EXPECT_EQ(x.m_nReminder, 0) << c.pszItem;
    }
}

TEST_F(ViewTest, SearchHitsOpenOnlyLiveItems)
{
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("alpha beta"));
    writeNote(item("B"), QStringLiteral("doc.txt"), QStringLiteral("text"));
    makeView();
    _CUiResponder::_CScope xUi;
    // A file hit opens that file of its item; an invalid pattern only skips highlighting.
    EXPECT_TRUE(
        m_pView->events()->showSearchHit(item("B") + QStringLiteral("/doc.txt"), QStringLiteral("(")));
    // The hit names a file below B, so both the item and the document have to change, even with a
    // pattern that cannot be compiled.
    EXPECT_EQ(m_pView->curDocFile(), item("B") + QStringLiteral("/doc.txt"));
    EXPECT_TRUE(m_pView->events()->showSearchHit(slash(item("A")), QStringLiteral("al.ha")));
    // This hit names only the folder of A. The paths are compared with isEquivalent, so a closing
    // slash on one side does not matter.
    EXPECT_TRUE(_CLocalFile::isEquivalent(m_pView->curInfoItem(), item("A")));
    // A path without an item and an empty path both return false. The check of the current item at
    // the end covers these two calls as well.
    EXPECT_FALSE(m_pView->events()->showSearchHit(slash(item("Gone")), QStringLiteral("x")));
    EXPECT_FALSE(m_pView->events()->showSearchHit(QString(), QStringLiteral("x")));
    // A trashed item is refused.
    ASSERT_TRUE(m_pDb->trashEntry(slash(item("C"))));
    // trashEntry does not hand back the new path of the item, so the test has to look it up in a
    // listing of the root.
    QStringList vTrash;
    ASSERT_TRUE(m_pDb->listEntriesRecursively(root(), false, true, vTrash));
    QString sTrashed;
    // An entry in the trash is recognised by the marker in its path. If several match, the last
    // one is taken.
    for (const QString& s : vTrash)
        if (s.contains(QStringLiteral(".~.")))
            sTrashed = s;
    // Without this check an empty sTrashed would be refused just like the empty path above, and
    // the next line would pass without testing a trashed item.
    ASSERT_FALSE(sTrashed.isEmpty());
    EXPECT_FALSE(m_pView->events()->showSearchHit(sTrashed, QString()));
    // A was the last item opened with success, so none of the refused hits may have moved the
    // view.
    EXPECT_TRUE(_CLocalFile::isEquivalent(m_pView->curInfoItem(), item("A")));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// The handler is called without moving anything to the trash in the database. That keeps the note
// readable under its old path, so the last check can tell whether the edit was written.
TEST_F(ViewTest, TrashingTheShownBranchLetsItsEditorGoUnsaved)
{
    ASSERT_TRUE(m_pDb->getFolder(item("A") + QStringLiteral("/Sub/"), true));
    writeNote(item("A") + QStringLiteral("/Sub"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("old"));
    makeView();
    // The open item is Sub, one level below A. Trashing A must therefore be matched against the
    // parents of the current item, not only against the item itself.
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A") + QStringLiteral("/Sub/"), QString(), false));
    ASSERT_EQ(m_pView->curDocFile(), item("A") + QStringLiteral("/Sub/_~_~_notes.txt"));
    // The text in the editor becomes "old edited" while the database still holds "old"; the two
    // must differ for the final comparison to mean anything.
    m_pView->plainEdit()->moveCursor(QTextCursor::End);
    m_pView->plainEdit()->insertPlainText(QStringLiteral(" edited"));
    ASSERT_TRUE(m_pView->plainEdit()->isDirty());
    // Trashing another branch leaves the editor alone.
    m_pView->events()->onInfoItemTrashed(slash(item("B")));
    EXPECT_TRUE(m_pView->plainEdit()->isDirty());
    m_pView->events()->onInfoItemTrashed(slash(item("A")));
    EXPECT_FALSE(m_pView->plainEdit()->isDirty());
    // Dropping the dirty flag is not enough: the view must also forget the document, or a later
    // save would still have a target in the trashed branch.
    EXPECT_TRUE(m_pView->curDocFile().isEmpty());
    // With no document open a save has nothing to do and counts as a success.
    EXPECT_TRUE(m_pView->saveCurrentChanges());
    // The stored note is still "old" behind its UTF-8 byte order mark, so neither the trashing nor
    // the save above wrote the edit.
    EXPECT_EQ(stored(*m_pDb, item("A") + QStringLiteral("/Sub/_~_~_notes.txt")),
              QByteArray("\xEF\xBB\xBFold"));
}

// The first argument of makeSymLink is the link and the second its target: B stands for C here,
// and only C has a note.
TEST_F(ViewTest, SymbolicLinksOpenThemselvesFromTheRelationListAndJumpFromTheOutline)
{
    writeNote(item("C"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("real"));
    ASSERT_TRUE(m_pDb->makeSymLink(slash(item("B")), slash(item("C"))));
    makeView();
    // The options are global, so the jump is switched on through a temporary change and not by
    // plain assignment.
    _CTempValueChange<bool> xJump(&g_xOpt.m_bNavOutlineJumpToRealItem, true);
    // From the relation list the link item itself becomes current and stays so.
    m_pView->events()->onOpenSymLink(slash(item("B")));
    EXPECT_TRUE(_CLocalFile::isEquivalent(m_pView->curInfoItem(), item("B")));
    // Anything still queued by the first opening has to run now; later it could be taken for the
    // hand-over that the outline starts.
    QCoreApplication::processEvents(); // what the opening queued has run
    // Selected in the outline, the link hands over to its real item 400 ms later.
    ASSERT_TRUE(m_pView->setCurInfoItem(slash(item("A")), QString(), false));
    (void)m_pView->outlineView()->setCurItem(m_pView->outlineView()->itemOf(slash(item("B")), true), true);
    // Checked at once, before the delay can run out: the link is current first and the jump comes
    // afterwards.
    EXPECT_TRUE(_CLocalFile::isEquivalent(m_pView->curInfoItem(), item("B")));
    // qWaitFor keeps the event loop running, which the delayed jump needs. The limit of 3000 ms
    // leaves ample room above the 400 ms.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return _CLocalFile::isEquivalent(m_pView->curInfoItem(), item("C")); }, 3000));
    // The jump must open the document of C too, not merely select its row.
    EXPECT_EQ(m_pView->curDocFile(), item("C") + QStringLiteral("/_~_~_notes.txt"));
}

TEST_F(ViewTest, ContextMenuRequestsNeedARow)
{
    makeView();
    QSignalSpy xOutline(m_pView, &QDbView::infoItemContextMenu);
    QSignalSpy xRelation(m_pView, &QDbView::relationListContextMenu);
    // A request without a row ends in the handler, so the signal does not go out with no item
    // behind it.
    m_pView->events()->onInfoItemContextMenuRequest(nullptr);
    EXPECT_EQ(xOutline.count(), 0);
    m_pView->events()->onInfoItemContextMenuRequest(m_pView->outlineView()->itemOf(slash(item("A")), true));
    EXPECT_EQ(xOutline.count(), 1);
    m_pView->events()->onRelationContextMenuRequest(1008);
    ASSERT_EQ(xRelation.count(), 1);
    // The number given to the handler arrives unchanged as the first argument of the signal.
    EXPECT_EQ(xRelation.at(0).at(0).toInt(), 1008);
}

// Under the view's lock nothing reaches the database: no road asks, shows a dialog or
// leaves the database dirty.
TEST_F(ViewTest, EveryChangingRoadRefusesUnderTheLock)
{
    // The setup gives the roads something to act on: A has a file, a label, an item link and a
    // calendar entry, and C is a symbolic link to B. A road that slipped past the lock would then
    // leave a visible trace.
    const QString sA = slash(item("A"));
    const QString sB = slash(item("B"));
    const QString sC = slash(item("C"));
    writeNote(item("A"), QStringLiteral("f.txt"), QStringLiteral("file"));
    ASSERT_EQ(m_pDb->createLabel(QStringLiteral("/"), QStringLiteral("L"), -1), QStringLiteral("L"));
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("L"), sA));
    ASSERT_TRUE(m_pDb->makeItemLink(sA, sB));
    ASSERT_TRUE(m_pDb->makeSymLink(sC, sB));
    ASSERT_TRUE(m_pDb->linkWithCalendar(sA, QDate(2026, 1, 1), QDate(), 0, 0));
    tarnel_test::TempDir xFiles;
    const QString sLocal = qs(xFiles.file("drop.txt"));
    {
        QFile f(sLocal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    makeView();
    // The setup has written to the database. Committing first gives a clean start, so a dirty
    // state in the loop can be blamed on a road.
    ASSERT_TRUE(m_pView->commitChanges());
    _CUiResponder::_CScope xUi;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    m_pView->lockDb();
    ASSERT_TRUE(m_pView->isLockedReadonly());
    // Counted after lockDb, so a box shown by the locking itself is not charged to the first road.
    const int nShown = _CUiResponder::shown().size();
    QDbOutlineView* pOutline = m_pView->outlineView();
    (void)pOutline->setCurItem(pOutline->itemOf(sA, true), true);
    // With A current and B selected too, the commands that work on the selection cannot stop
    // merely because nothing is selected.
    pOutline->itemOf(sB, true)->setSelected(true);
    // With the prompt on, an unlabel road that got as far as its question would show up in the
    // count of boxes.
    g_xOpt.m_bAppPromptOnInfoItemUnlabel = true;
    const QString sUserFiles = g_xOpt.m_sAppPathUserFiles;
    // onNewAttachment is reached by triggering this action, whose data holds the path of the local
    // file.
    QAction xTemplate;
    xTemplate.setData(sLocal);
    QObject::connect(&xTemplate, &QAction::triggered, m_pView, &QDbView::onNewAttachment);
    _CTextStyle xStyle;
    xStyle.m_sFontFamily = QStringLiteral("Serif");

    // Each road has a name for the failure message and a call. The calls capture the locals by
    // reference, so they have to run inside this test. A new command that changes the database
    // belongs in this table.
    const std::vector<std::pair<const char*, std::function<void()>>> vRoads = {
        {"add attachments", [&] { m_pView->onDragDropAddAttachments(sA, {sLocal}); }},
        {"add shortcuts", [&] { m_pView->onDragDropAddShortcuts(sA, {sLocal}); }},
        {"move attachments",
         [&] { m_pView->onDragDropMoveAttachments({item("A") + QStringLiteral("/f.txt")}, sB); }},
        {"image data",
         [&] {
             m_pView->onDragDropKeepImageDataAsAttachment({QStringLiteral("data:image/png;base64,AAAA")});
         }},
        {"import files", [&] { m_pView->importFilesAsAttachments(); }},
        {"import shortcuts", [&] { m_pView->importFilesAsShortcuts(); }},
        {"new attachment", [&] { xTemplate.trigger(); }},
        {"comment", [&] { m_pView->commentOnAttachment(); }},
        {"move up", [&] { m_pView->moveItemsUp(); }},
        {"move down", [&] { m_pView->moveItemsDown(); }},
        {"move to", [&] { m_pView->moveItemsTo(); }},
        {"promote", [&] { m_pView->promoteItemsToTopLevel(); }},
        {"sort", [&] { m_pView->sortChildItems(); }},
        {"icon", [&] { m_pView->applyCustomIcon(7); }},
        {"default icon", [&] { m_pView->revertToDefIcon(); }},
        {"custom icon", [&] { m_pView->customizeItemIcon(); }},
        {"style dialog", [&] { m_pView->customItemStyle(); }},
        {"style", [&] { EXPECT_EQ(m_pView->applyStyleToInfoItems(xStyle, {sA}), 0); }},
        {"label command", [&] { m_pView->labelInfoItems(); }},
        {"label dialog", [&] { m_pView->labelInfoItems(QStringList{sA}); }},
        {"label", [&] { m_pView->labelInfoItems({sB}, {QStringLiteral("L")}); }},
        {"label drop", [&] { m_pView->onDragDropLabelInfoItems({sB}, {QStringLiteral("L")}); }},
        {"unlabel command", [&] { m_pView->unlabelInfoItems(); }},
        {"unlabel", [&] { m_pView->unlabelInfoItems({sA}, {QStringLiteral("L")}); }},
        {"quick unlabel", [&] { m_pView->onCancelQuickLabel(QStringLiteral("L")); }},
        {"apply label", [&] { m_pView->applyLabelToInfoItems(); }},
        {"calendar",
         [&] {
             m_pView->linkCalendar(
                 {sB}, _CDbViewEvents::calendarItemOfPeriod({QDate(2026, 2, 2), QDate(2026, 2, 2)}));
         }},
        {"calendar command", [&] { m_pView->linkInfoItemsWithCalendar(); }},
        {"calendar drop",
         [&] {
             m_pView->events()->onDragDropCalendarInfoItems({sB}, {QDate(2026, 2, 2), QDate(2026, 2, 4)});
         }},
        {"uncalendar", [&] { m_pView->unlinkCalendar(); }},
        {"reminder command", [&] { m_pView->setAsReminder(); }},
        {"reminder", [&] { m_pView->setReminder({sA}, true); }},
        {"quick reminder", [&] { m_pView->onToggleReminder(true); }},
        {"calendar date", [&] { m_pView->linkCalendarWithInfoItems(); }},
        {"link command", [&] { m_pView->linkInfoItems(); }},
        {"unlink command", [&] { m_pView->unlinkInfoItems(); }},
        {"link drop", [&] { m_pView->onDragDropLinkInfoItems({sC}, sA); }},
        {"symlink command", [&] { m_pView->symLinkToInfoItem(); }},
        {"cancel symlink", [&] { m_pView->cancelSymLink(); }},
        {"symlink drop", [&] { m_pView->onDragDropSymlinkInfoItem({sB}, sA); }},
    };
    // The roads share one view and nothing is reset between them. After a failure the following
    // roads may fail as well, so the first name reported is the one to look at.
    for (const auto& x : vRoads) {
        x.second();
        EXPECT_FALSE(m_pView->isDirty()) << x.first;
        EXPECT_EQ(_CUiResponder::shown().size(), nShown) << x.first;
    }
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
    EXPECT_TRUE(m_pWnd->m_vPluginRuns.isEmpty());
    // The remaining checks look at the results themselves, in case a road changed something
    // without setting the dirty flag or showing a box.
    EXPECT_EQ(g_xOpt.m_sAppPathUserFiles, sUserFiles);
    EXPECT_TRUE(g_xOpt.m_bAppPromptOnInfoItemUnlabel);
    EXPECT_TRUE(m_pDb->labelContains(QStringLiteral("L"), sA));
    // L is still on A and has not come to B, so neither the label roads nor the unlabel roads took
    // effect.
    EXPECT_FALSE(m_pDb->labelContains(QStringLiteral("L"), sB));
    EXPECT_FALSE(m_pDb->exists(item("A") + QStringLiteral("/drop.txt")));
    // The file was neither moved to B nor replaced by the dropped one.
    EXPECT_TRUE(m_pDb->exists(item("A") + QStringLiteral("/f.txt")));
    EXPECT_FALSE(m_pDb->hasCalendarAttr(sB));
    // Still just A, B and C at the top level: nothing was promoted, added or taken away there.
    EXPECT_EQ(pOutline->topLevelItemCount(), 3);
}
