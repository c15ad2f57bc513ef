// The label-tree dialog over a real database and label pane: the apply/remove bookkeeping
// of check marks, renames and removals, OK only once the user acts, the move opener's
// forbid rules, the checked result, and the tree-modified flag after a rejection.
#include "dialogs/QDlgBrowseLabel.h"

#include "DialogsTestEnv.h"
#include "editors/QPanelFindReplace.h"
#include "panes/QDbLabelView.h"
#include "testsupport/TempDir.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Exercises the label-tree dialog on a small stored tree by changing items in its label view, as a
// user would, and then reading the dialog's result lists. The main test runs a table of step
// sequences, rebuilding the database for each one because renames and removals alter the stored
// labels. The others cover when OK is enabled, which targets a move may choose, and what outlives
// a rejected dialog. The search pattern is static state shared between dialogs, so SetUp() clears
// it.
class QDlgBrowseLabelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dialogs_test::resetSettings();
        QDlgBrowseLabel::s_sLastPattern.clear();
        m_pDb = dialogs_test::createDb(QString::fromStdString(m_xDir.file("labels.kvx")));
        ASSERT_TRUE(m_pDb);
        // Pairs of parent path and name, with parents before their children. They give Home, Misc,
        // Work, Work/Plans and Work/Plans/Q1.
        for (const auto& x :
             {std::make_pair("", "Work"), std::make_pair("Work", "Plans"), std::make_pair("Work/Plans", "Q1"),
              std::make_pair("", "Home"), std::make_pair("", "Misc")})
            ASSERT_FALSE(m_pDb->createLabel(QString::fromLatin1(x.first), QString::fromLatin1(x.second), -1)
                             .isEmpty());
    }

    // Opens the dialog with a starting label and the initially checked paths; bForbid sets both
    // forbid flags together.
    std::unique_ptr<QDlgBrowseLabel> make(const QString& sLabel, const QStringList& vChecked,
                                          bool bForbid = false)
    {
        return std::make_unique<QDlgBrowseLabel>(nullptr, m_pDb.get(), QString(), true, true, QString(),
                                                 QStringLiteral("Descr"), sLabel, vChecked, bForbid, bForbid);
    }
    // Sets the state on the tree item itself, so the dialog learns of it through its view. The
    // path must be complete and current, for example "Job/Plans" once Work has been renamed to
    // Job.
    static void check(QDlgBrowseLabel& d, const char* psz, bool bOn)
    {
        QTreeWidgetItem* p = d.labelView()->exactItemOf(QString::fromLatin1(psz));
        ASSERT_NE(p, nullptr) << psz;
        p->setCheckState(0, bOn ? Qt::Checked : Qt::Unchecked);
    }
    static QPushButton* ok(QDlgBrowseLabel& d) { return d.findChild<QPushButton*>(QStringLiteral("OK")); }
    static QStringList sorted(QStringList v)
    {
        v.sort();
        return v;
    }

    tarnel_test::TempDir m_xDir;
    std::unique_ptr<_CDbItem> m_pDb;
};

TEST_F(QDlgBrowseLabelTest, ApplyAndRemoveBookkeeping)
{
    using Step = std::function<void(QDlgBrowseLabel&)>;
    // The pointer is captured by value, since the parameter is gone by the time the step runs.
    auto on = [](const char* p) { return Step([p](QDlgBrowseLabel& d) { check(d, p, true); }); };
    auto off = [](const char* p) { return Step([p](QDlgBrowseLabel& d) { check(d, p, false); }); };
    // The item is looked up when the step runs, not when the table is built, so a path may name a
    // label that an earlier step renamed.
    auto rename = [](const char* p, const char* pszNew) {
        return Step([=](QDlgBrowseLabel& d) {
            ASSERT_TRUE(d.labelView()->renameLabelItem(d.labelView()->exactItemOf(QString::fromLatin1(p)),
                                                       QString::fromLatin1(pszNew)));
        });
    };
    auto remove = [](const char* p) {
        return Step([=](QDlgBrowseLabel& d) {
            ASSERT_TRUE(d.labelView()->removeItem(d.labelView()->exactItemOf(QString::fromLatin1(p))));
        });
    };
    // Initially checked: Home and Work/Plans.
    const struct
    {
        const char* pszCase;
        QList<Step> vSteps;
        // Apply and remove hold net changes against the initial list: unchecking Home and checking
        // it again leaves both empty. Deleted labels drop out of every list, so removing Work
        // takes the checked Work/Plans out without listing it in vRemove. The checked paths are
        // expected in sorted order.
        QStringList vApply, vRemove, vChecked;
    } vCases[] = {
        {"check an initially checked one", {on("Home")}, {}, {}, {"Home", "Work/Plans"}},
        {"uncheck a new one", {off("Misc")}, {}, {}, {"Home", "Work/Plans"}},
        {"check a new one",
         {on("Misc"), on("Work")},
         {"Misc", "Work"},
         {},
         {"Home", "Misc", "Work", "Work/Plans"}},
        {"uncheck an initial one", {off("Home")}, {}, {"Home"}, {"Work/Plans"}},
        {"uncheck then recheck", {off("Home"), on("Home")}, {}, {}, {"Home", "Work/Plans"}},
        {"check then uncheck", {on("Misc"), off("Misc")}, {}, {}, {"Home", "Work/Plans"}},
        {"rename a label to apply",
         {on("Misc"), rename("Misc", "Other")},
         {"Other"},
         {},
         {"Home", "Other", "Work/Plans"}},
        // The initial list follows the rename of a parent, so unchecking it removes it.
        {"rename then uncheck an initial one",
         {rename("Work", "Job"), off("Job/Plans")},
         {},
         {"Job/Plans"},
         {"Home"}},
        {"rename a branch to apply",
         {on("Work/Plans/Q1"), rename("Work", "Job")},
         {"Job/Plans/Q1"},
         {},
         {"Home", "Job/Plans", "Job/Plans/Q1"}},
        {"removal drops the branch", {on("Work/Plans/Q1"), off("Home"), remove("Work")}, {}, {"Home"}, {}},
        {"removal of an unchecked initial one", {off("Work/Plans"), remove("Work/Plans")}, {}, {}, {"Home"}},
    };
    _CUiResponder::_CScope xUi;
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszCase);
        // The database is closed before its file is deleted, and SetUp() then builds a fresh tree,
        // so no case sees the labels an earlier one renamed or removed.
        m_pDb.reset();
        ASSERT_TRUE(QFile::remove(QString::fromStdString(m_xDir.file("labels.kvx"))));
        SetUp();
        auto d = make(QString(), {QStringLiteral("Home"), QStringLiteral("Work/Plans")});
        for (const Step& s : c.vSteps)
            s(*d);
        d->accept();
        EXPECT_EQ(d->labelsToApply(), c.vApply);
        EXPECT_EQ(d->labelsToRemove(), c.vRemove);
        EXPECT_EQ(sorted(d->checkedLabels()), c.vChecked);
    }
}

TEST_F(QDlgBrowseLabelTest, OkOnlyOnceTheUserActsAndTheForbidRules)
{
    auto d = make(QString(), {QStringLiteral("Home")});
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Browse label tree"));
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Descr"))->text(), QStringLiteral("Descr"));
    EXPECT_EQ(d->labelView()->exactItemOf(QStringLiteral("Home"))->checkState(0), Qt::Checked);
    // Q1 has no children, so an expanded tree may show only on its parent; either one will do.
    EXPECT_TRUE(d->labelView()->exactItemOf(QStringLiteral("Work/Plans/Q1"))->isExpanded() ||
                d->labelView()->exactItemOf(QStringLiteral("Work/Plans"))->isExpanded());
    // The check mark on Home was set by the dialog and is no user action, so OK stays off until
    // Misc is checked.
    EXPECT_FALSE(ok(*d)->isEnabled());
    check(*d, "Misc", true);
    EXPECT_TRUE(ok(*d)->isEnabled());
    // No current row: an empty chosen label.
    d->labelView()->setCurrentItem(nullptr);
    d->accept();
    EXPECT_TRUE(d->chosenLabel().isEmpty());

    // The move opener: neither the starting label nor anything below it.
    QDlgBrowseLabel dMove(nullptr, m_pDb.get(), QStringLiteral("Dlg.BrowseLabel.MoveTo"), false, false,
                          QStringLiteral("Move"), QString(), QStringLiteral("Work"), QStringList(), true,
                          true);
    // This dialog is never shown, so isVisible() would be false for any button; isVisibleTo()
    // tells whether it would appear along with the dialog.
    EXPECT_FALSE(dMove.findChild<QPushButton*>(QStringLiteral("NewChild"))->isVisibleTo(&dMove));
    EXPECT_EQ(dMove.labelView()->curLabelPath(), QStringLiteral("Work"));
    // The starting label is the current row, but a label cannot be moved to itself.
    EXPECT_FALSE(ok(dMove)->isEnabled());
    const struct
    {
        const char* psz;
        bool bOk;
    } vMoves[] = {
        {"Work/Plans", false}, {"Work/Plans/Q1", false}, {"Home", true}, {"Work", false}, {"Misc", true}};
    // Work comes after Home on purpose: OK must go off again once it has been on. Misc comes last
    // and stays current, so it is the label chosen below.
    for (const auto& m : vMoves) {
        dMove.labelView()->setCurItem(dMove.labelView()->exactItemOf(QString::fromLatin1(m.psz)), true);
        EXPECT_EQ(ok(dMove)->isEnabled(), m.bOk) << m.psz;
    }
    dMove.accept();
    EXPECT_EQ(dMove.chosenLabel(), QStringLiteral("Misc"));

    // No labels, no starting label: empty and OK off.
    QDlgBrowseLabel dNone(nullptr, nullptr, QString(), false, true, QString(), QString(), QString(),
                          QStringList(), false, false);
    EXPECT_EQ(dNone.labelView()->topLevelItemCount(), 0);
    // Nothing is forbidden here; OK is off because there is no row to choose.
    EXPECT_FALSE(ok(dNone)->isEnabled());
}

TEST_F(QDlgBrowseLabelTest, TreeModifiedAfterRejectionAndThePatternKept)
{
    _CUiResponder::_CScope xUi;
    // The callback runs inside exec() below, so it must be queued before that blocking call.
    _CUiResponder::push(_CUiResponder::_CAnswer::interact([](QDialog* pDlg) {
        auto& d = *static_cast<QDlgBrowseLabel*>(pDlg);
        // Keyboard shortcuts reach only the active window, so the key presses wait for it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.findPanel()->setPattern(QStringLiteral("Mis"));
        d.labelView()->setFocus();
        // Ctrl+G in the tree searches with the panel's pattern, moving from the starting label
        // Home to Misc.
        QTest::keyClick(d.labelView(), Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(d.labelView()->curLabelPath(), QStringLiteral("Misc"));
        d.findChild<QPushButton*>(QStringLiteral("NewAfter"))->click();
        QTest::keyClick(&d, Qt::Key_Escape);
        // Escape may end only the editing of the new label's name and leave the dialog open;
        // without this exec() would not return.
        if (d.isVisible())
            d.reject();
    }));
    auto d = make(QStringLiteral("Home"), {});
    const int nTop = d->labelView()->topLevelItemCount();
    EXPECT_EQ(d->exec(), 0);
    // Rejection does not take back changes to the tree, so the flag must still tell the caller
    // about them.
    EXPECT_TRUE(d->labelTreeModified());
    EXPECT_EQ(QDlgBrowseLabel::s_sLastPattern, QStringLiteral("Mis"));
    // Not an exact count, as the Escape may or may not leave the new label in place.
    EXPECT_GE(d->labelView()->topLevelItemCount(), nTop);
    // A new dialog picks up the kept pattern, while the modified flag belongs to each dialog and
    // starts false.
    auto d2 = make(QString(), {});
    EXPECT_EQ(d2->findPanel()->pattern(), QStringLiteral("Mis"));
    EXPECT_FALSE(d2->labelTreeModified());
}

} // namespace
