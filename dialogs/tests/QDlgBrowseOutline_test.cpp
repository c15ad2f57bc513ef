// The info-item picker over real databases and outline panes: the allow rules against the
// starting item, single and multiple results, the switcher over the main window's open
// databases, editing, the find keys and the remembered pattern.
#include "dialogs/QDlgBrowseOutline.h"

#include "DialogsTestEnv.h"
#include "editors/QPanelFindReplace.h"
#include "panes/QDbOutlineView.h"
#include "testsupport/TempDir.h"
#include "widgets/QLineEditQueryInput.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <array>

#include <gtest/gtest.h>

using dialogs_test::item;
using dialogs_test::s_sRoot;

namespace {

// G/P/S/C/D with a sibling P/Sib, titled by their names.
void fill(_CDbItem& xDb)
{
    // The paths run parent first, so a folder's parent is made before the folder itself.
    for (const char* psz : {"G/", "G/P/", "G/P/S/", "G/P/S/C/", "G/P/S/C/D/", "G/P/Sib/", "Other/"}) {
        ASSERT_TRUE(xDb.getFolder(item(psz), true));
        const QString s = QString::fromLatin1(psz);
        // Each path ends in a slash, so its last section is empty and the name is the one before
        // it: "G/P/S/" splits into G, P, S and an empty part, and section -2 is "S". The find test
        // relies on these titles.
        ASSERT_TRUE(xDb.setHint(item(psz), s.section(QLatin1Char('/'), -2, -2)));
    }
}

// Both databases get the same tree, so a path alone never tells which one a result came from; the
// tests compare the file path or the outline index as well.
class QDlgBrowseOutlineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialogs_test::resetSettings();
        // The pattern is a static member, so a value left by an earlier test in the same process
        // would otherwise reach the next dialog.
        QDlgBrowseOutline::s_sLastPattern.clear();
        m_pA = dialogs_test::createDb(file("a.kvx"));
        m_pB = dialogs_test::createDb(file("b.kvx"));
        ASSERT_TRUE(m_pA && m_pB);
        // A failed ASSERT in fill() returns only from fill(), but gtest sees the fatal failure
        // after SetUp() and skips the test body, so no test runs on half a tree.
        fill(*m_pA);
        fill(*m_pB);
    }
    QString file(const char* psz) const { return QString::fromStdString(m_xDir.file(psz)); }
    static QPushButton* ok(QDlgBrowseOutline& d) { return d.findChild<QPushButton*>(QStringLiteral("OK")); }
    static void pick(QDlgBrowseOutline& d, const QString& sPath)
    {
        // Works on the outline of the current database only. The check on curPath() matters
        // because a path that was not found would leave the OK state of some other item to be
        // judged. On failure it leaves this helper, not the calling test.
        QDbOutlineView* p = d.curOutline();
        p->setCurItem(p->itemOf(sPath, true), true);
        ASSERT_EQ(p->curPath(), sPath);
    }

    // Members are destroyed in reverse order, so the databases go before the directory that holds
    // their files. Keep the directory declared first.
    tarnel_test::TempDir m_xDir;
    std::unique_ptr<_CDbItem> m_pA, m_pB;
};

TEST_F(QDlgBrowseOutlineTest, AllowRulesAgainstTheStartingItem)
{
    // The order here is the column order of vOk below; index i links the two.
    const QString vTargets[] = {item("G/P/S/"),   item("G/P/"),     item("G/"),
                                item("G/P/S/C/"), item("G/P/Sib/"), item("G/P/S/C/D/")};
    // (self, parent, children) -> OK for self, parent, grandparent, child, sibling, grandchild
    const struct
    {
        bool bSelf, bParent, bChildren;
        // The flags reach differently far. With bParent false only G/P/ is refused, while the
        // grandparent G/ stays allowed; with bChildren false both the child G/P/S/C/ and the
        // grandchild G/P/S/C/D/ are refused. The sibling is allowed in every row.
        std::array<bool, 6> vOk;
    } vCases[] = {
        {true, true, true, {true, true, true, true, true, true}},
        {false, true, true, {false, true, true, true, true, true}},
        {true, false, true, {true, false, true, true, true, true}},
        {true, true, false, {true, true, true, false, true, false}},
        {false, true, false, {false, true, true, false, true, false}}, // move
        {false, false, false, {false, false, true, false, true, false}},
    };
    for (const auto& c : vCases) {
        // A fresh dialog for each row, so neither rules nor a starting item carry over from the
        // row before.
        QDlgBrowseOutline d(nullptr, m_pA.get(), QString(), QString(), QString());
        d.setAllowSelf(c.bSelf);
        d.setAllowParent(c.bParent);
        d.setAllowChildren(c.bChildren);
        d.setInitPath(item("G/P/S/"));
        EXPECT_EQ(d.curOutline()->curPath(), item("G/P/S/"));
        for (int i = 0; i < 6; ++i) {
            pick(d, vTargets[i]);
            // All 36 checks share this line, so the streamed flags and target index are what
            // identify a failing one.
            EXPECT_EQ(ok(d)->isEnabled(), c.vOk[i]) << c.bSelf << c.bParent << c.bChildren << " target " << i;
        }
    }
    // A starting item the outline cannot find: no current item, OK disabled.
    QDlgBrowseOutline d(nullptr, m_pA.get(), QString(), QString(), QString());
    d.setInitPath(item("Nowhere/"));
    EXPECT_TRUE(d.curOutline()->curPath().isEmpty());
    EXPECT_FALSE(ok(d)->isEnabled());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Browse outline"));
    // The dialog is never shown, so isVisible() would be false for any child. isVisibleTo() tells
    // whether the switcher would appear once the dialog does; with one database it stays hidden.
    EXPECT_FALSE(d.switcher()->parentWidget()->isVisibleTo(&d));
}

TEST_F(QDlgBrowseOutlineTest, ResultsAndDoubleClick)
{
    {
        QDlgBrowseOutline d(nullptr, m_pA.get(), QString(), QStringLiteral("Pick"), QString());
        d.setMultiSelect(true);
        d.setInitPath(item("G/P/"));
        d.curOutline()->expandItem(d.curOutline()->itemOf(item("G/P/"), true), true, false);
        // setSelected() adds to the selection instead of moving the current item, so the starting
        // item G/P/ stays selected and makes the third result.
        d.curOutline()->itemOf(item("G/P/S/"), true)->setSelected(true);
        d.curOutline()->itemOf(item("G/P/Sib/"), true)->setSelected(true);
        d.accept();
        EXPECT_EQ(d.result(), int(QDialog::Accepted));
        QStringList v = d.chosenInfoItems();
        // Sorted on both sides of the comparison, so the test does not depend on the order in
        // which the selection is returned.
        v.sort();
        EXPECT_EQ(v, (QStringList{item("G/P/"), item("G/P/S/"), item("G/P/Sib/")}));
        // The two getters exclude each other: with multiple selection only the list is filled, and
        // in the single mode below only the single path is.
        EXPECT_TRUE(d.chosenInfoItem().isEmpty());
        EXPECT_EQ(d.chosenDbFile(), m_pA->dbFilePath());
    }
    // A double click accepts only what OK would.
    QDlgBrowseOutline d(nullptr, m_pA.get(), QString(), QString(), QString());
    d.setAllowSelf(false);
    d.setInitPath(item("G/P/S/"));
    QDbOutlineView* pView = d.curOutline();
    // The signal is emitted by hand on the starting item, which setAllowSelf(false) rules out. The
    // result stays 0, the value a dialog has before it finishes.
    emit pView->itemDoubleClicked(item("G/P/S/"), 0);
    EXPECT_EQ(d.result(), 0);
    EXPECT_FALSE(d.isVisible());
    pick(d, item("G/P/"));
    emit pView->itemDoubleClicked(item("G/P/"), 0);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.chosenInfoItem(), item("G/P/"));
    EXPECT_TRUE(d.chosenInfoItems().isEmpty());
}

TEST_F(QDlgBrowseOutlineTest, SwitcherOverTheOpenDatabases)
{
    {
        // No main window, no database: nothing to pick, the buttons do nothing.
        QDlgBrowseOutline d(nullptr, nullptr, QString(), QString(), QString());
        EXPECT_EQ(d.switcher()->count(), 0);
        EXPECT_EQ(d.curOutline(), nullptr);
        // Read-only mode is lifted first, so it cannot be the reason the two slots do nothing;
        // they have to cope with there being no outline.
        d.setReadonly(false);
        d.onNewChild();
        d.onDeleteInfoItem();
        EXPECT_TRUE(d.modifiedDbFiles().isEmpty());
        EXPECT_FALSE(ok(d)->isEnabled());
    }
    dialogs_test::TestMainWnd xMain({m_pA.get(), m_pB.get()}, 1);
    // One path for each database, in the same order as the list given to the window: G/P/ for a,
    // G/P/S/ for b.
    xMain.m_vCurItems = QStringList{item("G/P/"), item("G/P/S/")};
    QDlgBrowseOutline d(&xMain, nullptr, QString(), QString(), QString());
    d.setAllowSelf(false);
    ASSERT_EQ(d.switcher()->count(), 2);
    EXPECT_TRUE(d.switcher()->parentWidget()->isVisibleTo(&d));
    EXPECT_EQ(d.switcher()->item(0)->text(), QStringLiteral("a"));
    EXPECT_EQ(d.switcher()->item(1)->data(Qt::UserRole).toString(), m_pB->dbFilePath());
    EXPECT_EQ(d.switcher()->item(1)->toolTip(), m_pB->dbFilePath());
    // The current tab is preselected, each view's item current and recorded.
    EXPECT_EQ(d.curDb(), m_pB.get());
    EXPECT_EQ(d.outlineAt(0)->curPath(), item("G/P/"));
    EXPECT_EQ(d.outlineAt(1)->curPath(), item("G/P/S/"));
    // Recorded starting items count once the rules are set: re-judged on a trigger and on
    // a switch of database.
    pick(d, item("Other/"));
    EXPECT_TRUE(ok(d)->isEnabled());
    pick(d, item("G/P/S/"));
    EXPECT_FALSE(ok(d)->isEnabled());
    // The path cleans to plain a.kvx, and the return value is the index of the database that
    // became current.
    EXPECT_EQ(d.setCurDb(QDir::cleanPath(file("a.kvx") + QStringLiteral("/../a.kvx"))), 0);
    EXPECT_EQ(d.curDb(), m_pA.get());
    EXPECT_FALSE(ok(d)->isEnabled()) << "G/P/ is a's own starting item";
    d.outlineAt(0)->setCurItem(d.outlineAt(0)->itemOf(item("Other/"), true), true);
    EXPECT_TRUE(ok(d)->isEnabled());
    // Each outline keeps its own current item. Going back to b finds G/P/S/ still current there,
    // which is b's starting item, so OK goes off although it was on for a.
    d.switcher()->setCurrentRow(1);
    EXPECT_EQ(d.curOutline(), d.outlineAt(1));
    EXPECT_FALSE(ok(d)->isEnabled());

    // A "." segment in the path does not prevent a match, but letter case counts, so "B.kvx" is
    // not found. An unknown file gives -1 and leaves the current database as it was.
    EXPECT_EQ(d.posOfDb(m_xDir.path().c_str() + QStringLiteral("/./b.kvx")), 1);
    EXPECT_EQ(d.posOfDb(file("B.kvx")), -1);
    EXPECT_EQ(d.setCurDb(file("none.kvx")), -1);
    // With a file given, only that database's outline moves, even though b is the current one. An
    // empty file name matches no database, so the next call changes nothing.
    d.setInitPath(file("a.kvx"), item("G/"));
    EXPECT_EQ(d.outlineAt(0)->curPath(), item("G/"));
    EXPECT_EQ(d.outlineAt(1)->curPath(), item("G/P/S/"));
    d.setInitPath(QString(), item("Other/"));
    EXPECT_EQ(d.outlineAt(1)->curPath(), item("G/P/S/"));

    // accept() is called directly, not through the OK button. The result comes from b, which
    // stayed current while a's item was changed.
    d.accept();
    EXPECT_EQ(d.chosenDbFile(), m_pB->dbFilePath());
    EXPECT_EQ(d.chosenInfoItem(), item("G/P/S/"));
}

TEST_F(QDlgBrowseOutlineTest, EditingOnlyAfterSetReadonlyFalseAndReportedAfterCancel)
{
    int nErr = 0;
    ASSERT_TRUE(m_pB->commitChanges(nErr));
    // The writable object is committed and released before the same file is opened a second time
    // below.
    m_pB.reset();
    auto pRo = std::make_unique<_CDbItem>();
    ASSERT_TRUE(pRo->open(file("b.kvx"), true, 0, QString(), nErr));

    QDlgBrowseOutline d(nullptr, m_pA.get(), QString(), QString(), QString());
    auto* pNew = d.findChild<QPushButton*>(QStringLiteral("NewChild"));
    EXPECT_FALSE(pNew->isVisibleTo(&d));
    EXPECT_FALSE(d.curOutline()->m_bEditable);
    d.setReadonly(false);
    EXPECT_TRUE(pNew->isVisibleTo(&d));
    EXPECT_TRUE(d.curOutline()->m_bEditable);
    d.setReadonly(true);
    EXPECT_FALSE(d.findChild<QPushButton*>(QStringLiteral("Delete"))->isVisibleTo(&d));
    QDlgBrowseOutline dRo(nullptr, pRo.get(), QString(), QString(), QString());
    // The dialog's switch alone is not enough: an outline over a database opened read-only stays
    // uneditable.
    dRo.setReadonly(false);
    EXPECT_FALSE(dRo.curOutline()->m_bEditable);

    d.setReadonly(false);
    d.setInitPath(item("Other/"));
    const int nBefore = int(m_pA->getFolderCount(item("Other/")));
    pNew->click();
    EXPECT_EQ(m_pA->getFolderCount(item("Other/")), nBefore + 1);
    d.onNewAfter();
    d.reject();
    // The file is listed once after two commands, and the list survives reject(), so a caller has
    // to look at it after a cancel too.
    EXPECT_EQ(d.modifiedDbFiles(), QStringList{m_pA->dbFilePath()});
}

TEST_F(QDlgBrowseOutlineTest, FindKeysReturnEscAndTheRememberedPattern)
{
    QDlgBrowseOutline::s_sLastPattern = QStringLiteral("Sib");
    _CUiResponder::_CScope xUi;
    // Queued before exec(), because exec() blocks until the dialog closes; the function runs while
    // the dialog is open and must end by closing it.
    _CUiResponder::push(_CUiResponder::_CAnswer::interact([this](QDialog* pDlg) {
        auto& d = *static_cast<QDlgBrowseOutline*>(pDlg);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QLineEdit* pInput = reinterpret_cast<QLineEdit*>(d.findPanel()->findInput());
        EXPECT_EQ(d.findPanel()->pattern(), QStringLiteral("Sib"));
        // Focus is moved to the outline first, so finding it in the input afterwards proves that
        // Ctrl+F brought it there.
        d.curOutline()->setFocus();
        QTest::keyClick(d.curOutline(), Qt::Key_F, Qt::ControlModifier);
        EXPECT_TRUE(pInput->hasFocus());
        EXPECT_EQ(pInput->selectedText(), QStringLiteral("Sib"));
        // Return in the find input finds the next match, and leaves the dialog open.
        QTest::keyClick(pInput, Qt::Key_Return);
        EXPECT_EQ(d.curOutline()->curPath(), item("G/P/Sib/"));
        EXPECT_TRUE(d.isVisible());
        // "S" matches both the titles S and Sib. From G/P/Sib/ the backward key goes to G/P/S/,
        // and the forward key returns, passing C and D, which do not match.
        d.findPanel()->setPattern(QStringLiteral("S"));
        d.curOutline()->setFocus();
        QTest::keyClick(d.curOutline(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(d.curOutline()->curPath(), item("G/P/S/"));
        QTest::keyClick(d.curOutline(), Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(d.curOutline()->curPath(), item("G/P/Sib/"));
        QTest::keyClick(d.curOutline(), Qt::Key_Escape);
    }));
    QDlgBrowseOutline d(nullptr, m_pA.get(), QString(), QString(), QString());
    d.setAllowSelf(false);
    d.setInitPath(item("G/"));
    EXPECT_EQ(d.exec(), 0);
    EXPECT_EQ(QDlgBrowseOutline::s_sLastPattern, QStringLiteral("S"));

    // Return outside the find input presses OK when it is enabled; the pattern stays.
    _CUiResponder::push(_CUiResponder::_CAnswer::interact([](QDialog* pDlg) {
        auto& d = *static_cast<QDlgBrowseOutline*>(pDlg);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.curOutline()->setFocus();
        QTest::keyClick(d.curOutline(), Qt::Key_Return); // the starting item: OK is off
        EXPECT_TRUE(d.isVisible());
        // Leaving the starting item turns OK on, so the same key that did nothing before now ends
        // exec().
        d.curOutline()->setCurItem(d.curOutline()->itemOf(item("Other/"), true), true);
        QTest::keyClick(d.curOutline(), Qt::Key_Return);
    }));
    QDlgBrowseOutline d2(nullptr, m_pA.get(), QString(), QString(), QString());
    d2.setAllowSelf(false);
    d2.setInitPath(item("G/"));
    EXPECT_EQ(d2.exec(), int(QDialog::Accepted));
    EXPECT_EQ(d2.chosenInfoItem(), item("Other/"));
    EXPECT_EQ(QDlgBrowseOutline::s_sLastPattern, QStringLiteral("S"));
}

} // namespace
