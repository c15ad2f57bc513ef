// Item links and symbolic links made, reported and removed by the view's commands, drops
// and the focus rules behind "No info items selected ...".
#include "dbview/tests/DbViewTestEnv.h"

#include "core/LocalFile.h"
#include "dialogs/QDlgBrowseOutline.h"
#include "dialogs/QDlgPickEntries.h"
#include "editors/QPlainTextEditEx.h"
#include "panes/QDbItemLinkList.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbRelationList.h"
#include "settings/AppSettings.h"
#include "widgets/QMsgBox.h"
#include "widgets/TempValueChange.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/UiResponder.h"

#include <QPushButton>
#include <QTest>

using namespace dbview_test;

namespace {
// The arrow stands between two titles with a blank on each side, as in "A", arrow, "B". Whole
// report lines are compared with it, so blanks and character must match exactly.
const QString s_sArrow = QStringLiteral(" %1 ").arg(QChar(0x2794));

// Answers the next browse dialog with these items (the first one current), after
// checking the look it runs with.
_CUiResponder::_CAnswer browse(const QStringList& vItems)
{
    // The list is captured by value because the answer runs later, when a command opens its
    // dialog, and by then the caller's temporary list is gone.
    return _CUiResponder::_CAnswer::interact([vItems](QDialog* pDlg) {
        // The cast is not checked, so this answer may only be queued for a command whose next
        // dialog is the browse dialog.
        auto& d = *static_cast<QDlgBrowseOutline*>(pDlg);
        // While the dialog runs, the global options hold its own look and detailed tooltips. The
        // linking test checks afterwards that the former values are back.
        EXPECT_TRUE(g_xOpt.m_bNavOutlineTooltipDetailed);
        EXPECT_TRUE(sameLook(g_xOpt.m_xNavOutline, _CTreeViewDispAttr()));
        QDbOutlineView* p = d.curOutline();
        // Drops whatever the dialog selected on opening, so that exactly the given items are
        // returned.
        p->clearSelection();
        for (int i = 0; i < vItems.size(); ++i) {
            QTreeWidgetItem* pRow = p->itemOf(vItems.at(i), true);
            // A failed assertion leaves only this lambda, before accept() is reached; the calling
            // test goes on.
            ASSERT_NE(pRow, nullptr) << vItems.at(i).toStdString();
            if (i == 0)
                (void)p->setCurItem(pRow, true);
            // Rows are added to the selection after the first one became current, because changing
            // the current row later could reset what was selected.
            pRow->setSelected(true);
        }
        d.accept();
    });
}
} // namespace

// Adds the three item paths with their closing slash, the form in which seekDstPath returns them,
// so the tests can compare them as plain strings.
class LinkTest : public ViewTest
{
protected:
    QString a() const { return item("A") + QLatin1Char('/'); }
    QString b() const { return item("B") + QLatin1Char('/'); }
    QString c() const { return item("C") + QLatin1Char('/'); }
    // Makes the first path current and selects all of them; an empty list just clears the
    // selection. It needs the view to exist and each path to have a row in the outline.
    void selectOutline(const QStringList& v)
    {
        QDbOutlineView* p = m_pView->outlineView();
        p->clearSelection();
        for (int i = 0; i < v.size(); ++i) {
            if (i == 0)
                (void)p->setCurItem(p->itemOf(v.at(i), true), true);
            p->itemOf(v.at(i), true)->setSelected(true);
        }
    }
};

TEST_F(LinkTest, LinkingReportsExistingPairsAndSkipsSelfPairs)
{
    makeView();
    _CUiResponder::_CScope xUi;
    // Copies of the outline options, to be compared after each dialog with what the command left
    // behind.
    const _CTreeViewDispAttr xLook = g_xOpt.m_xNavOutline;
    const bool bTooltip = g_xOpt.m_bNavOutlineTooltipDetailed;
    // Two sources with themselves among the targets: A-B is made, B-A then counts as
    // existing, the self pairs give no line.
    selectOutline({a(), b()});
    _CUiResponder::push(browse({a(), b()}));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    m_pView->linkInfoItems();
    EXPECT_TRUE(linked(a(), b()));
    // The browse dialog is number 0 and the report number 1. Of the four pairs, A-A and B-B are
    // skipped, A-B is new and B-A is reported.
    ASSERT_EQ(_CUiResponder::shown().size(), 2);
    const _CUiResponder::_CShown& xReport = _CUiResponder::shown().at(1);
    EXPECT_EQ(xReport.sKind, QStringLiteral("Warning"));
    EXPECT_EQ(xReport.vLines.filter(QStringLiteral("already exist")).size(), 1);
    // The line reads from source to target, although the link was made as A-B a moment before: a
    // link counts in both directions.
    EXPECT_TRUE(xReport.vLines.contains(QStringLiteral("B") + s_sArrow + QStringLiteral("A")));
    EXPECT_FALSE(xReport.vLines.contains(QStringLiteral("A") + s_sArrow + QStringLiteral("A")));
    EXPECT_FALSE(xReport.text().contains(QStringLiteral("Failed to make")));
    EXPECT_TRUE(sameLook(g_xOpt.m_xNavOutline, xLook));
    EXPECT_EQ(g_xOpt.m_bNavOutlineTooltipDetailed, bTooltip);

    // One source: the dialog refuses the source itself; only new links, so no report at
    // all; a cancelled dialog changes nothing.
    selectOutline({c()});
    // Built by hand instead of with browse(), since the OK button has to be looked at between two
    // choices.
    _CUiResponder::push(_CUiResponder::_CAnswer::interact([this](QDialog* pDlg) {
        auto& d = *static_cast<QDlgBrowseOutline*>(pDlg);
        auto* pOk = d.findChild<QPushButton*>(QStringLiteral("OK"));
        ASSERT_NE(pOk, nullptr);
        (void)d.curOutline()->setCurItem(d.curOutline()->itemOf(c(), true), true);
        // With a single source a link to itself would leave nothing to do, so OK is off. With two
        // sources the same choice was allowed and the self pairs were dropped later.
        EXPECT_FALSE(pOk->isEnabled());
        (void)d.curOutline()->setCurItem(d.curOutline()->itemOf(a(), true), true);
        EXPECT_TRUE(pOk->isEnabled());
        d.accept();
    }));
    m_pView->linkInfoItems();
    EXPECT_TRUE(linked(c(), a()));
    _CUiResponder::push(_CUiResponder::_CAnswer::cancel());
    m_pView->linkInfoItems();
    // Two boxes from the first part, one dialog for C and one cancelled dialog. A report after
    // either of them would make it five.
    EXPECT_EQ(_CUiResponder::shown().size(), 4);
    EXPECT_TRUE(sameLook(g_xOpt.m_xNavOutline, xLook));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(LinkTest, NothingSelectedNamesTheFocusAsEachCommandSpellsIt)
{
    makeView();
    _CUiResponder::_CScope xUi;
    // Queues the OK first, because the box opens while fn() is still running, and returns the text
    // of the last box. With no box at all it returns an empty text, so the checks fail and back()
    // is not called on an empty list.
    const auto fnLine = [&](const std::function<void()>& fn) {
        _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
        fn();
        return _CUiResponder::shown().isEmpty() ? QString() : _CUiResponder::shown().back().text();
    };
    // One focus position and the name that each of the three commands gives it.
    struct Case
    {
        const char* pszWhere;
        std::function<void()> fnFocus;
        const char* pszLink;
        const char* pszLabel;
        const char* pszCalendar;
    };
    // The names are matched letter by letter with the text of each command, so they differ in case
    // and spelling between the columns. Changing a text in one command means changing its column
    // here.
    const Case vCases[] = {
        {"outline tab, nothing selected",
         [&] {
             m_pView->navTabs()->setCurrentIndex(0);
             // A selected row would give the commands something to work on, and the message would
             // not appear.
             m_pView->outlineView()->clearSelection();
             m_pView->outlineView()->setFocus();
         },
         "Outline Tree View", "Outline tree view", "Outine tree view"},
        {"labels tab",
         [&] {
             m_pView->navTabs()->setCurrentIndex(1);
             m_pView->labelView()->setFocus();
         },
         "N/A", "N/A", "N/A"},
        {"an editor without a document",
         [&] {
             // Leaves the outline tab first, so that its rows are out of play, and then brings up
             // the plain text editor.
             m_pView->navTabs()->setCurrentIndex(1);
             (void)m_pView->selectContentEditor(3);
             m_pView->plainEdit()->setFocus();
             // The commands name the widget that has the focus when they run, so the focus must
             // really have arrived.
             ASSERT_TRUE(QTest::qWaitFor([&] { return m_pView->plainEdit()->hasFocus(); }, 5000));
         },
         "Text content view", "Content view", "Text content view"},
    };
    for (const Case& c : vCases) {
        c.fnFocus();
        const QString sLink = fnLine([&] { m_pView->linkInfoItems(); });
        const QString sLabel = fnLine([&] { m_pView->labelInfoItems(); });
        const QString sCalendar = fnLine([&] { m_pView->linkInfoItemsWithCalendar(); });
        EXPECT_TRUE(sLink.contains(QStringLiteral("No info items selected to make item links.")))
            << c.pszWhere;
        EXPECT_TRUE(sLink.contains(QStringLiteral("Current input focus: ") + QLatin1String(c.pszLink)))
            << c.pszWhere;
        EXPECT_TRUE(sLabel.contains(QStringLiteral("No info items selected to apply labels."))) << c.pszWhere;
        EXPECT_TRUE(sLabel.contains(QStringLiteral("Current input focus: ") + QLatin1String(c.pszLabel)))
            << c.pszWhere;
        EXPECT_TRUE(sCalendar.contains(QStringLiteral("No info items selected to link with calendar.")))
            << c.pszWhere;
        EXPECT_TRUE(
            sCalendar.contains(QStringLiteral("Current input focus: ") + QLatin1String(c.pszCalendar)))
            << c.pszWhere;
    }
    // Search results of another database only: the search pane is named.
    m_pWnd->m_bSearchResFocus = true;
    const QString sLink = fnLine([&] { m_pView->linkInfoItems(); });
    EXPECT_TRUE(sLink.contains(QStringLiteral("Current input focus: Search results list view")));
    m_pWnd->m_bSearchResFocus = false;
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// The links are A-B, B-C and A-D. Seen from A, B and D are direct and C is reached only through B,
// which makes three rows with the indirect links switched on.
TEST_F(LinkTest, UnlinkingFromTheRelationListWarnsAboutIndirectRows)
{
    ASSERT_TRUE(m_pDb->makeItemLink(a(), b()));
    ASSERT_TRUE(m_pDb->makeItemLink(b(), c()));
    ASSERT_TRUE(m_pDb->getFolder(item("D/"), true));
    ASSERT_TRUE(m_pDb->setHint(item("D/"), QStringLiteral("D")));
    ASSERT_TRUE(m_pDb->makeItemLink(a(), item("D/")));
    _CTempValueChange<bool> xIndirect(&g_xOpt.m_bRelationListShowIndirectLinks, true);
    _CTempValueChange<bool> xPrompt(&g_xOpt.m_bAppPromptOnInfoItemUnlink, false);
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(a(), QString(), false));
    m_pView->showRelationPane(true);
    QDbRelationList* pList = m_pView->relationList();
    ASSERT_EQ(pList->listItemsByType(QDbRelationList::_ItemLink).size(), 3);
    // The command goes by the focus. With the focus in the relation list it takes the rows
    // selected there; from the outline it asks with a dialog, as the next test shows.
    pList->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pView->relationPaneHasFocus(); }, 5000));
    pList->clearSelection();
    // The direct row D and the indirect row C.
    for (QTreeWidgetItem* p : pList->listItemsByType(QDbRelationList::_ItemLink))
        p->setSelected(!_CLocalFile::isEquivalent(pList->itemDataOf(p).sName, b()));
    _CUiResponder::_CScope xUi;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    // A-D is removed. The row C stands for no link of A, so it is only reported, and B-C, which
    // brings it into the list, stays.
    m_pView->unlinkInfoItems();
    EXPECT_FALSE(linked(a(), item("D/")));
    EXPECT_TRUE(linked(a(), b()));
    EXPECT_TRUE(linked(b(), c()));
    ASSERT_EQ(_CUiResponder::shown().size(), 1); // no question with the prompt off
    EXPECT_TRUE(_CUiResponder::shown().at(0).text().contains(QStringLiteral("indirectly linked")));
    // Only the rows that could not be unlinked are listed; D was unlinked and is left out.
    EXPECT_TRUE(_CUiResponder::shown().at(0).vLines.contains(QStringLiteral("C")));
    EXPECT_FALSE(_CUiResponder::shown().at(0).vLines.contains(QStringLiteral("D")));

    // Nothing selected: the fixed information.
    pList->clearSelection();
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    m_pView->unlinkInfoItems();
    EXPECT_TRUE(_CUiResponder::shown().back().text().contains(
        QStringLiteral("No item links are currently selected.")));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// A has two links and the dialog offers them for choice. Only the picked row C may go, so A-B has
// to survive.
TEST_F(LinkTest, UnlinkingFromTheOutlineUsesTheDialogsChoice)
{
    ASSERT_TRUE(m_pDb->makeItemLink(a(), b()));
    ASSERT_TRUE(m_pDb->makeItemLink(a(), c()));
    makeView();
    selectOutline({a()});
    const auto xOwnLook = ownLook(g_xOpt.m_xRelationItemLink);
    _CUiResponder::_CScope xUi;
    // The row is picked by its title, not by its path.
    _CUiResponder::push(pickRowsOf<QDlgUnlinkInfoItem>(g_xOpt.m_xRelationItemLink, QStringLiteral("C")));
    m_pView->unlinkInfoItems();
    EXPECT_TRUE(linked(a(), b()));
    EXPECT_FALSE(linked(a(), c()));
    EXPECT_TRUE(g_xOpt.m_xRelationItemLink.m_bAlternatingColors); // the list's own look again
}

TEST_F(LinkTest, DroppedLinksReportRefusedItems)
{
    ASSERT_TRUE(m_pDb->makeItemLink(a(), b()));
    makeView();
    _CUiResponder::_CScope xUi;
    // A missing target: nothing at all.
    m_pView->onDragDropLinkInfoItems({a()}, item("Gone/"));
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
    // B already linked, C new, a missing source skipped quietly.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    // Three sources on A: B is refused because A-B exists in the other direction, C is linked, and
    // the missing one is neither linked nor listed. The refused items share one box.
    m_pView->onDragDropLinkInfoItems({b(), c(), item("Gone/")}, a());
    EXPECT_TRUE(linked(c(), a()));
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_TRUE(
        _CUiResponder::shown().at(0).text().contains(QStringLiteral("Failed to link the following item(s)")));
    EXPECT_TRUE(_CUiResponder::shown().at(0).vLines.contains(QStringLiteral("B")));
    EXPECT_FALSE(_CUiResponder::shown().at(0).vLines.contains(QStringLiteral("C")));
}

TEST_F(LinkTest, SymbolicLinkCommandChecksSelfChainsAndLoops)
{
    ASSERT_TRUE(m_pDb->getFolder(item("D/"), true));
    ASSERT_TRUE(m_pDb->setHint(item("D/"), QStringLiteral("D")));
    ASSERT_TRUE(m_pDb->makeSymLink(a(), c())); // A -> C -> B
    ASSERT_TRUE(m_pDb->makeSymLink(c(), b()));
    makeView();
    _CUiResponder::_CScope xUi;
    // Runs the command with sCur as the link and sTarget as the choice, and returns the text of
    // the message that follows, or an empty text if there is none.
    const auto fnRun = [&](const QString& sCur, const QString& sTarget) {
        (void)m_pView->outlineView()->setCurItem(m_pView->outlineView()->itemOf(sCur, true), true);
        _CUiResponder::push(browse({sTarget}));
        _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
        const int n = _CUiResponder::shown().size();
        m_pView->symLinkToInfoItem();
        // The browse dialog accounts for one box. Starting from n = 0, a total of 1 means no
        // message, and 2 means that the last box is the message.
        return _CUiResponder::shown().size() > n + 1 ? _CUiResponder::shown().back().text() : QString();
    };
    // A links to C, not to B directly, but its chain ends at B, so the wish counts as already
    // fulfilled.
    EXPECT_TRUE(fnRun(a(), b()).contains(QStringLiteral("The symbolic link already exists.")));
    // With false seekDstPath takes a single step and gives C; with true, as further down, it
    // follows the chain to its end.
    EXPECT_EQ(m_pDb->seekDstPath(a(), false), c());
    // B to A would close the ring A, C, B, A. The message spells out the chain, so the way back to
    // A has to appear in it.
    const QString sLoop = fnRun(b(), a());
    EXPECT_TRUE(sLoop.contains(QStringLiteral("endless loop"))) << sLoop.toStdString();
    EXPECT_TRUE(sLoop.contains(QStringLiteral("-> A")));
    // An item that is no link is its own destination, so this shows that nothing was stored for B.
    EXPECT_EQ(m_pDb->seekDstPath(b(), true), b());
    // Replacement: A now links to D.
    EXPECT_TRUE(fnRun(a(), item("D/")).isEmpty());
    EXPECT_EQ(m_pDb->seekDstPath(a(), true), item("D/"));
}

TEST_F(LinkTest, CancellingAndJumpingNameOnlyRealLinks)
{
    ASSERT_TRUE(m_pDb->makeSymLink(a(), c()));
    makeView();
    _CUiResponder::_CScope xUi;
    // Only A of the selection is a link: one question listing it.
    selectOutline({a(), b()});
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    // Yes removes the link of A. B is part of the selection but no link, so it has no line in the
    // question.
    m_pView->cancelSymLink();
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().at(0).vLines.filter(s_sArrow).size(), 1);
    EXPECT_TRUE(
        _CUiResponder::shown().at(0).vLines.contains(QStringLiteral("A") + s_sArrow + QStringLiteral("C")));
    // A is its own destination again, which is how the database reports an item without a link.
    EXPECT_EQ(m_pDb->seekDstPath(a(), true), a());

    // A jump on a cycle (A -> B -> A) or on a link whose real item is gone is no jump.
    ASSERT_TRUE(m_pDb->makeSymLink(a(), b()));
    // The pair is written straight into the link table by the ids of the two items, past
    // makeSymLink, to set up the cycle.
    ASSERT_TRUE(m_pDb->m_xSymLinks.addPair(m_pDb->idOfQsfPathEnsure(b()), m_pDb->idOfQsfPathEnsure(a())));
    // Following A to B and back ends at A itself, the same result as for an item without a link.
    // That is why the message below says so.
    ASSERT_EQ(m_pDb->seekDstPath(a(), true), a());
    // Makes sCur current and tries the jump. No dialog comes first here, so any new box is already
    // the message.
    const auto fnJump = [&](const QString& sCur) {
        (void)m_pView->outlineView()->setCurItem(m_pView->outlineView()->itemOf(sCur, true), true);
        _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
        const int n = _CUiResponder::shown().size();
        m_pView->jumpToRealItem();
        return _CUiResponder::shown().size() > n ? _CUiResponder::shown().back().text() : QString();
    };
    EXPECT_TRUE(fnJump(a()).contains(QStringLiteral("It is not a symbolic link.")));
    EXPECT_TRUE(_CLocalFile::isEquivalent(m_pView->curInfoItem(), a()));
    ASSERT_TRUE(m_pDb->getFolder(item("E/"), true));
    ASSERT_TRUE(m_pDb->makeSymLink(c(), item("E/")));
    // The real item goes without its references: the link's entry is left dangling.
    const qint64 nE = m_pDb->idOfQsfPathEnsure(item("E/"));
    ASSERT_TRUE(m_pDb->removeFolder(item("E/"), false));
    (void)m_pDb->itemIds().remove(nE);
    // A dangling link gives an empty path, unlike the cycle, which gives the item itself. Neither
    // may lead to a jump.
    ASSERT_TRUE(m_pDb->seekDstPath(c(), true).isEmpty());
    EXPECT_TRUE(fnJump(c()).contains(QStringLiteral("It is not a symbolic link.")));
    // A real link jumps to its item, without a box.
    ASSERT_TRUE(m_pDb->makeSymLink(c(), b()));
    (void)m_pView->outlineView()->setCurItem(m_pView->outlineView()->itemOf(c(), true), true);
    // Not run through fnJump, which queues an OK: a jump that works shows no box, so the answer
    // would be left over.
    const int n = _CUiResponder::shown().size();
    m_pView->jumpToRealItem();
    EXPECT_EQ(_CUiResponder::shown().size(), n);
    EXPECT_TRUE(_CLocalFile::isEquivalent(m_pView->curInfoItem(), b()));
}

// Dropping B and A on A creates a child of A for each item that can be linked. B gets one; A would
// point to itself, which gives one box at once and a line in the closing list of failures.
TEST_F(LinkTest, DroppedItemsBecomeChildLinkItems)
{
    makeView();
    _CUiResponder::_CScope xUi;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK)); // self
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK)); // failure list
    m_pView->onDragDropSymlinkInfoItem({b(), a()}, a());
    ASSERT_EQ(_CUiResponder::shown().size(), 2);
    EXPECT_TRUE(_CUiResponder::shown().at(0).text().contains(
        QStringLiteral("Cannot create a symbolic link with itself.")));
    EXPECT_TRUE(_CUiResponder::shown().at(1).text().contains(
        QStringLiteral("Failed to create following symbolic link(s).")));
    EXPECT_TRUE(_CUiResponder::shown().at(1).vLines.contains(QStringLiteral("A")));
    QStringList vChildren;
    ASSERT_TRUE(m_pDb->listEntriesRecursively(a(), false, false, vChildren));
    // One child for two dropped items: the refused one must not leave an empty folder behind.
    ASSERT_EQ(vChildren.size(), 1);
    // The child takes the title of the item it points to, and its link leads there in a single
    // step.
    EXPECT_EQ(m_pDb->getHint(vChildren.at(0)), QStringLiteral("B"));
    EXPECT_TRUE(_CLocalFile::isEquivalent(m_pDb->seekDstPath(vChildren.at(0), false), b()));
}
