// Moving and sorting through the view's commands, icons by tab and focus, and item styles.
#include "dbview/tests/DbViewTestEnv.h"

#include "core/LocalFile.h"
#include "dialogs/QDlgBrowseOutline.h"
#include "dialogs/QDlgCustomIcon.h"
#include "dialogs/QDlgSortItems.h"
#include "editors/QDlgTextCharFormat.h"
#include "model/DbTableOps.h"
#include "model/LabelItem.h"
#include "model/LabelRoot.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbTagResList.h"
#include "settings/AppSettings.h"
#include "settings/TextStyle.h"
#include "widgets/QMsgBox.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/UiResponder.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QPushButton>
#include <QTest>

using namespace dbview_test;

namespace {
// Returns titles in the order in which the database lists the entries, which is what the sort
// tests compare. Entries whose direct parent is not sFolder are dropped.
QStringList childTitles(_CDbItem& xDb, const QString& sFolder)
{
    QStringList vPaths;
    (void)xDb.listEntriesRecursively(sFolder, false, false, vPaths);
    QStringList v;
    for (const QString& s : vPaths)
        if (_CLocalFile::isParentOf(sFolder, s))
            v << xDb.getHint(s);
    return v;
}

// sParent must end with a slash because the name is appended directly: A/ with S gives A/S/. The
// name is the path part and the title is stored apart from it, so a test can make the two sort
// differently.
void newChild(_CDbItem& xDb, const QString& sParent, const char* pszName, const char* pszTitle)
{
    const QString s = sParent + QLatin1String(pszName) + QLatin1Char('/');
    ASSERT_TRUE(xDb.getFolder(s, true));
    ASSERT_TRUE(xDb.setHint(s, QLatin1String(pszTitle)));
}
} // namespace

TEST_F(ViewTest, MoveDialogRefusesTheItemAndItsDescendants)
{
    const QString sA = item("A/");
    newChild(*m_pDb, sA, "S", "Sub");
    makeView();
    (void)m_pView->outlineView()->setCurItem(m_pView->outlineView()->itemOf(sA, true), true);
    _CUiResponder::_CScope xUi;
    _CUiResponder::push(_CUiResponder::_CAnswer::interact([&](QDialog* pDlg) {
        auto& d = *static_cast<QDlgBrowseOutline*>(pDlg);
        QDbOutlineView* p = d.curOutline();
        auto* pOk = d.findChild<QPushButton*>(QStringLiteral("OK"));
        ASSERT_NE(pOk, nullptr);
        // Picks a target in the dialog's own outline and reports whether OK can be pressed for it.
        const auto fnOk = [&](const QString& sPath) {
            (void)p->setCurItem(p->itemOf(sPath, true), true);
            return pOk->isEnabled();
        };
        EXPECT_FALSE(fnOk(sA));
        EXPECT_FALSE(fnOk(sA + QStringLiteral("S/")));
        EXPECT_TRUE(fnOk(item("C/")));
        // B is tried last on purpose: the dialog is accepted with this target still selected, so
        // the item moves there.
        EXPECT_TRUE(fnOk(item("B/")));
        d.accept();
    }));
    m_pView->moveItemsTo();
    // The child S travels with A, and the old place is empty afterwards.
    EXPECT_TRUE(m_pDb->isFolder(item("B/A/S/")));
    EXPECT_FALSE(m_pDb->isFolder(sA));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// The tree has titles out of order on two levels, so one sort shows both the order by title and
// the step down into x.
TEST_F(ViewTest, RecursiveTitleSortReordersEveryLevelAndOtherTabsDoNothing)
{
    const QString sA = item("A/");
    // The names x, y and z are already in order while the titles are not, so sorting by name
    // instead of title would change nothing.
    newChild(*m_pDb, sA, "x", "beta");
    newChild(*m_pDb, sA, "y", "Alpha");
    newChild(*m_pDb, sA, "z", "gamma");
    newChild(*m_pDb, sA + QStringLiteral("x/"), "p", "Two");
    newChild(*m_pDb, sA + QStringLiteral("x/"), "q", "one");
    makeView();
    (void)m_pView->outlineView()->setCurItem(m_pView->outlineView()->itemOf(sA, true), true);
    _CUiResponder::_CScope xUi;
    // Other tabs: no dialog, no change.
    for (int nTab : {2, 3, 5}) {
        m_pView->navTabs()->setCurrentIndex(nTab);
        m_pView->sortChildItems();
        m_pView->moveItemsTo();
        m_pView->moveItemsUp();
        m_pView->promoteItemsToTopLevel();
    }
    // No answer is queued for the three tabs, so a dialog opened by any of the four commands would
    // show up here.
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
    EXPECT_EQ(childTitles(*m_pDb, sA),
              (QStringList{QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("gamma")}));
    m_pView->navTabs()->setCurrentIndex(0);
    _CUiResponder::push(_CUiResponder::_CAnswer::accept(
        {{"ByName", true}, {"Ascending", true}, {"Case", false}, {"Recursive", true}}));
    m_pView->sortChildItems();
    EXPECT_EQ(childTitles(*m_pDb, sA),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
    // Shows that case is ignored: compared by character code, the capital T comes before the small
    // o and "Two" would stay first.
    EXPECT_EQ(childTitles(*m_pDb, sA + QStringLiteral("x/")),
              (QStringList{QStringLiteral("one"), QStringLiteral("Two")}));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// A chain of 10,000 levels below A expanded with "*": sorting A's children reloads A's
// branch, which opens every level again (a load that did so on the call stack overflowed it).
TEST_F(ViewTest, SortingABranchWithADeepExpandedChainOpensItAgain)
{
    const int nLevels = 10000;
    // Names the deepest folder alone; creating it brings in the whole chain of levels above it.
    const QString sDeepest = item("A/") + QStringLiteral("c/").repeated(nLevels);
    ASSERT_TRUE(m_pDb->getFolder(sDeepest, true));
    makeView();
    QDbOutlineView* pOutline = m_pView->outlineView();
    (void)pOutline->setCurItem(pOutline->itemOf(item("A/"), true), true);
    pOutline->setFocus();
    QTest::keyClick(pOutline, Qt::Key_Asterisk);
    // Follows the first child down in a loop, so the measuring itself needs no deep call stack. A
    // and the levels 1 to 9999 are open and have a child, the last level has none: 1 + 9999 =
    // 10000.
    const auto fnDepth = [&] {
        int n = 0;
        for (QTreeWidgetItem* p = pOutline->currentItem(); p && p->isExpanded() && p->childCount() > 0;
             p = p->child(0))
            ++n;
        return n;
    };
    ASSERT_EQ(fnDepth(), nLevels);

    _CUiResponder::_CScope xUi;
    // The sort is not recursive and A has a single child, so the order does not change; what is
    // tested is the reload.
    _CUiResponder::push(_CUiResponder::_CAnswer::accept(
        {{"ByName", true}, {"Ascending", true}, {"Case", false}, {"Recursive", false}}));
    m_pView->sortChildItems();
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
    EXPECT_EQ(pOutline->curPath(), item("A/"));
    EXPECT_EQ(fnDepth(), nLevels);
    // Counts all levels below A as well, so a chain cut short by the reload would be noticed.
    EXPECT_EQ(pOutline->countOfChildren(pOutline->currentItem(), true), nLevels);
}

TEST_F(ViewTest, IconsGoToThePaneInFrontAndTheDialogWithoutIconRestoresTheDefault)
{
    const QString sA = item("A/");
    const QString sB = item("B/");
    // A label must exist, since the check further down is that it does not receive an icon meant
    // for a listed item.
    ASSERT_EQ(m_pDb->createLabel(QStringLiteral("/"), QStringLiteral("L"), -1), QStringLiteral("L"));
    makeView();
    (void)m_pView->outlineView()->setCurItem(m_pView->outlineView()->itemOf(sA, true), true);
    // Reads the icon number stored with an item; -1 is what an item without its own icon gives.
    const auto fnIcon = [&](const QString& s) { return m_pDb->getAppDataAt(s, 0, -1); };
    // Threads, calendar, overview with nothing focused: nothing.
    for (int nTab : {2, 3, 5}) {
        m_pView->navTabs()->setCurrentIndex(nTab);
        m_pView->applyCustomIcon(5);
    }
    EXPECT_EQ(fnIcon(sA), -1);
    m_pView->navTabs()->setCurrentIndex(0);
    m_pView->applyCustomIcon(5);
    EXPECT_EQ(fnIcon(sA), 5);
    // Labels tab with the tag results focused: the items listed there, not labels.
    m_pView->navTabs()->setCurrentIndex(1);
    m_pView->tagResList()->loadInfoItems({sB});
    // Loading the list does not select anything here; the row is selected by hand so that the
    // command has an item to work on.
    m_pView->tagResList()->topLevelItem(0)->setSelected(true);
    m_pView->tagResList()->setFocus();
    // Focus arrives through the event loop and not with the call, so the test waits before giving
    // the command that depends on it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pView->tagResListHasFocus(); }, 5000));
    m_pView->applyCustomIcon(6);
    EXPECT_EQ(fnIcon(sB), 6);
    EXPECT_EQ(_CDbTableOps::labels(*m_pDb)->itemOf(QStringLiteral("L"))->m_nIconId, -1);

    // The icon dialog accepted with no icon current gives the default back.
    m_pView->navTabs()->setCurrentIndex(0);
    (void)m_pView->outlineView()->setCurItem(m_pView->outlineView()->itemOf(sA, true), true);
    _CUiResponder::_CScope xUi;
    // Accepted without any field values, so no icon is chosen. A still has icon 5 from above and
    // must go back to -1.
    _CUiResponder::push(_CUiResponder::_CAnswer::accept());
    m_pView->customizeItemIcon();
    EXPECT_EQ(fnIcon(sA), -1);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// A has a bold style and B has none. With both selected the dialog must open with A's style, and
// accepting it must give that style to B too.
TEST_F(ViewTest, StyleStartsFromTheFirstItemAndGoesToAll)
{
    const QString sA = item("A/");
    const QString sB = item("B/");
    _CTextStyle xFirst;
    // A family as the dialog's font box names it.
    const QString sFamily = QFontInfo(QFont(QStringLiteral("Serif"))).family();
    xFirst.m_sFontFamily = sFamily;
    xFirst.m_bBold = true;
    // These flags mark which parts of the style are in use, the family and the bold setting.
    xFirst.m_bFamilySet = true;
    xFirst.m_bStyleSet = true;
    ASSERT_TRUE(_CDbTableOps::setInfoItemStyle(*m_pDb, sA, xFirst));
    makeView();
    QDbOutlineView* p = m_pView->outlineView();
    (void)p->setCurItem(p->itemOf(sA, true), true);
    // Adds B to the selection and leaves A as the current item, so A counts as the first.
    p->itemOf(sB, true)->setSelected(true);
    _CUiResponder::_CScope xUi;
    _CUiResponder::push(_CUiResponder::_CAnswer::interact([sFamily](QDialog* pDlg) {
        auto& d = *static_cast<QDlgTextCharFormat*>(pDlg);
        EXPECT_EQ(d.m_xStyle.m_sFontFamily, sFamily);
        EXPECT_TRUE(d.m_xStyle.m_bBold);
        d.accept();
    }));
    m_pView->customItemStyle();
    for (const QString& s : {sA, sB}) {
        _CTextStyle x;
        ASSERT_TRUE(_CDbTableOps::styleOfInfoItem(*m_pDb, s, x)) << s.toStdString();
        EXPECT_EQ(x.m_sFontFamily, sFamily) << s.toStdString();
        EXPECT_TRUE(x.m_bBold) << s.toStdString();
    }
    // An empty style takes the item's style away.
    EXPECT_EQ(m_pView->applyStyleToInfoItems(_CTextStyle(), {sB}), 1);
    _CTextStyle x;
    // False means that no style is stored for B any more, which is different from an empty one
    // being found.
    EXPECT_FALSE(_CDbTableOps::styleOfInfoItem(*m_pDb, sB, x));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}
