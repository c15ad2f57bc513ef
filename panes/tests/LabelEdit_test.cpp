// Editing the label tree from its pane: new labels, renaming, deleting, reordering and
// re-parenting, in the rows and the database's label tree alike.
#include "panes/tests/NavPanesTestEnv.h"

#include "model/DbTableOps.h"
#include "model/LabelRoot.h"
#include "panes/QDbLabelView.h"
#include "settings/AppSettings.h"
#include "widgets/QMsgBox.h"
#include "widgets/UiResponder.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace panes_test;

namespace {
// Edits labels through the view's own methods and checks after the changes that rows and stored
// labels agree in names and order. The view is built on the first call of view() and then kept, so
// tests make their labels before that call. expectSame reads the names once from the rows and once
// from the database, which shows a change that reached only one side. Questions and warnings are
// answered from the responder, where the answer must be pushed before the call that asks. Signal
// spies check which paths the view reports, and how often.
class LabelEdit : public NavDbTest
{
protected:
    void TearDown() override
    {
        // The view holds a bare pointer to the database and must be gone before the base class
        // tears down.
        m_pView.reset();
        NavDbTest::TearDown();
    }
    QDbLabelView& view()
    {
        // Built only when there is none, so a test that resets m_pView gets a new view on the
        // current database, as the reopening test needs.
        if (!m_pView) {
            m_pView = std::make_unique<QDbLabelView>(nullptr, m_pDb.get());
            m_pView->m_bEditable = true;
            m_pView->ensureChildLabels(static_cast<QTreeWidgetItem*>(nullptr));
        }
        return *m_pView;
    }
    // The names of the rows under a row (null: the top level) and of the labels under a path.
    QStringList rowNames(const QString& sParent)
    {
        QTreeWidgetItem* p = sParent.isEmpty() ? nullptr : view().exactItemOf(sParent);
        QStringList v;
        const int n = p ? p->childCount() : view().topLevelItemCount();
        // nameOf gives the bare name; the text of a row can also carry a count, as in "job (1)".
        for (int i = 0; i < n; ++i)
            v << QDbLabelView::nameOf(p ? p->child(i) : view().topLevelItem(i));
        return v;
    }
    QStringList labelNames(const QString& sParent)
    {
        std::vector<_CLabelInfo> v;
        m_pDb->listChildLabels(sParent, v);
        QStringList vNames;
        for (const _CLabelInfo& x : v)
            vNames << x.m_sName;
        return vNames;
    }
    void expectSame(const QString& sParent, const QStringList& vNames)
    {
        EXPECT_EQ(rowNames(sParent), vNames) << "rows under " << qPrintable(sParent);
        EXPECT_EQ(labelNames(sParent), vNames) << "labels under " << qPrintable(sParent);
    }

    std::unique_ptr<QDbLabelView> m_pView;
};
} // namespace

TEST_F(LabelEdit, NewLabelsAtEachPosition)
{
    label(QStringLiteral("A"));
    label(QStringLiteral("B"));
    auto row = [this](const char* psz) { return view().exactItemOf(QLatin1String(psz)); };
    view().newItem(row("B"), QTreeWidgetEx::NewItemAfter);
    // Leaving the editor without typing keeps the suggested name, here label_1.
    view().exitEditMode();
    expectSame(QString(), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("label_1")});
    // label_1 is taken by now, so the next free number is used. The number tells the order of
    // creation, not the position.
    view().newItem(row("A"), QTreeWidgetEx::NewItemBefore);
    view().exitEditMode();
    expectSame(QString(), {QStringLiteral("label_2"), QStringLiteral("A"), QStringLiteral("B"),
                           QStringLiteral("label_1")});
    view().newItem(row("A"), QTreeWidgetEx::NewItemAfter);
    view().exitEditMode();
    expectSame(QString(), {QStringLiteral("label_2"), QStringLiteral("A"), QStringLiteral("label_3"),
                           QStringLiteral("B"), QStringLiteral("label_1")});
    // Numbers are counted per parent: the children of A start again at label_1 although the top
    // level already has one.
    view().newItem(row("A"), QTreeWidgetEx::NewItemAsChild);
    view().exitEditMode();
    view().newItem(row("A"), QTreeWidgetEx::NewItemAsChild);
    view().exitEditMode();
    expectSame(QStringLiteral("A"), {QStringLiteral("label_1"), QStringLiteral("label_2")});
    EXPECT_EQ(view().curLabelPath(), QStringLiteral("A/label_2"));
    // Without a row, a new child goes to the end of the top level, where label_1 to label_3 are in
    // use.
    view().newItem(nullptr, QTreeWidgetEx::NewItemAsChild);
    view().exitEditMode();
    EXPECT_EQ(rowNames(QString()).last(), QStringLiteral("label_4"));
}

TEST_F(LabelEdit, RenameWarningsAndResults)
{
    label(QStringLiteral("a/b"));
    label(QStringLiteral("a/c"));
    QTreeWidgetItem* pB = view().exactItemOf(QStringLiteral("a/b"));
    QSignalSpy xRenamed(&view(), &QDbLabelView::labelItemRenamed);
    _CUiResponder::_CScope xResponder;

    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    // c is the name of a sibling, so the rename is refused and the third line of the warning
    // repeats the rejected name.
    EXPECT_FALSE(view().renameLabelItem(pB, QStringLiteral("c")));
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().last().sKind, QStringLiteral("Warning"));
    EXPECT_EQ(
        _CUiResponder::shown().last().vLines,
        (QStringList{QStringLiteral("The label name already exists."), QString(), QStringLiteral("c")}));

    // An empty name, a lone dot, a trailing space and a comma all lead to the same message, with
    // the rejected name on its third line.
    for (const char* psz : {"", ".", "x ", "x,y"}) {
        _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
        EXPECT_FALSE(view().renameLabelItem(pB, QLatin1String(psz))) << psz;
        EXPECT_EQ(
            _CUiResponder::shown().last().vLines,
            (QStringList{QStringLiteral("Invalid label name."), QString(), QLatin1String(psz), QString(),
                         QStringLiteral("The label name can not contain any of the following characters:"),
                         QStringLiteral(".    ..    /    '    `    \\    ,    +    ;")}))
            << psz;
    }
    // The refused names emitted no signal and left the row as it was.
    EXPECT_EQ(xRenamed.count(), 0);
    EXPECT_EQ(QDbLabelView::nameOf(pB), QStringLiteral("b"));

    // A label doesn't conflict with itself: renaming b to b succeeds and is signalled with the
    // same path twice.
    EXPECT_TRUE(view().renameLabelItem(pB, QStringLiteral("b")));
    EXPECT_TRUE(view().renameLabelItem(pB, QStringLiteral("d")));
    ASSERT_EQ(xRenamed.count(), 2);
    EXPECT_EQ(xRenamed[0], (QList<QVariant>{QStringLiteral("a/b"), QStringLiteral("a/b")}));
    EXPECT_EQ(xRenamed[1], (QList<QVariant>{QStringLiteral("a/b"), QStringLiteral("a/d")}));
    // The renamed label keeps its place, so d stands before c where b was.
    expectSame(QStringLiteral("a"), {QStringLiteral("d"), QStringLiteral("c")});
}

TEST_F(LabelEdit, InPlaceRenameEditsTheBareName)
{
    const QString x = item(QStringLiteral("x"));
    // The tagged item gives the label a count of 1, which the row shows again after the edit.
    tag(QStringLiteral("work"), x);
    view().show();
    view().goEditMode(QStringLiteral("work/missing")); // not the label work
    EXPECT_EQ(view().itemInEdit(), nullptr);
    view().goEditMode(QStringLiteral("work"));
    ASSERT_TRUE(view().itemInEdit());
    // While the editor is open the row holds the bare name; otherwise the count would be edited as
    // part of it.
    EXPECT_EQ(view().itemInEdit()->text(0), QStringLiteral("work"));
    auto* pEditor = view().viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(pEditor);
    pEditor->setText(QStringLiteral("job"));
    QTest::keyClick(pEditor, Qt::Key_Return); // the delegate closes the editor queued
    ASSERT_TRUE(QTest::qWaitFor([this] { return !view().itemInEdit(); }, 2000));
    EXPECT_EQ(view().topLevelItem(0)->text(0), QStringLiteral("job (1)"));
    EXPECT_EQ(labelNames(QString()), QStringList{QStringLiteral("job")});
}

TEST_F(LabelEdit, DeleteRemovesTheSubtreeOnce)
{
    label(QStringLiteral("a/b/c"));
    label(QStringLiteral("d"));
    QSignalSpy xRemoved(&view(), &QDbLabelView::labelItemRemoved);
    // removeSelectedItems works on this row. The first answer is No and must leave everything in
    // place; the second is Yes.
    view().setCurItem(view().exactItemOf(QStringLiteral("a/b")), false);
    _CUiResponder::_CScope xResponder;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    view().removeSelectedItems();
    EXPECT_EQ(xRemoved.count(), 0);
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    view().removeSelectedItems();
    // One signal for the removed label a/b, and none for its child c, which goes with it.
    ASSERT_EQ(xRemoved.count(), 1);
    EXPECT_EQ(xRemoved[0].at(0).toString(), QStringLiteral("a/b"));
    EXPECT_EQ(_CUiResponder::shown().last().vLines.last(), QStringLiteral("b"));
    expectSame(QStringLiteral("a"), {});
    // For a path that no longer exists, itemOf returns the nearest ancestor that does, here a.
    EXPECT_EQ(view().itemOf(QStringLiteral("a/b/c")), view().exactItemOf(QStringLiteral("a")));
}

TEST_F(LabelEdit, ReorderKeepsRowsAndTreeInStep)
{
    for (const char* psz : {"A", "B", "C"})
        label(QLatin1String(psz));
    view().setCurItem(view().exactItemOf(QStringLiteral("A")), false);
    view().moveItemUp(); // first: nothing
    expectSame(QString(), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    view().moveItemDown();
    expectSame(QString(), {QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")});
    // The current row follows the moved label rather than staying at the old position.
    EXPECT_EQ(view().curLabelPath(), QStringLiteral("A"));
    view().moveItem(view().exactItemOf(QStringLiteral("C")), 0);
    expectSame(QString(), {QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")});
    // Three siblings have the positions 0 to 2. Position 3 is refused, not cut down to the last
    // one, so the order stays C, B, A.
    view().moveItem(view().exactItemOf(QStringLiteral("C")), 3); // outside the siblings
    expectSame(QString(), {QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")});
    view().setCurItem(view().exactItemOf(QStringLiteral("A")), false);
    view().moveItemDown(); // last: nothing
    expectSame(QString(), {QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")});
}

TEST_F(LabelEdit, ReparentingRenamesOnConflictAndRefusesLoops)
{
    label(QStringLiteral("a/b/x"));
    label(QStringLiteral("c/b"));
    QSignalSpy xMoved(&view(), &QDbLabelView::labelItemMoved);
    QTreeWidgetItem* pB = view().exactItemOf(QStringLiteral("a/b"));
    // c already has a child b, so the moved label becomes b_1, and the call returns the name it
    // ended up with.
    EXPECT_EQ(view().moveItem(pB, view().exactItemOf(QStringLiteral("c"))), QStringLiteral("b_1"));
    ASSERT_EQ(xMoved.count(), 1);
    EXPECT_EQ(xMoved[0], (QList<QVariant>{QStringLiteral("a/b"), QStringLiteral("c/b_1")}));
    expectSame(QStringLiteral("c"), {QStringLiteral("b"), QStringLiteral("b_1")});
    // The subtree moves along: a/b/x is now c/b_1/x.
    expectSame(QStringLiteral("c/b_1"), {QStringLiteral("x")});

    QTreeWidgetItem* pB1 = view().exactItemOf(QStringLiteral("c/b_1"));
    // An empty result means that nothing moved. Refused are the label itself, its own child and
    // the parent it already has.
    EXPECT_TRUE(view().moveItem(pB1, pB1).isEmpty());
    EXPECT_TRUE(view().moveItem(pB1, view().exactItemOf(QStringLiteral("c/b_1/x"))).isEmpty());
    EXPECT_TRUE(view().moveItem(pB1, view().exactItemOf(QStringLiteral("c"))).isEmpty());
    EXPECT_EQ(xMoved.count(), 1);

    // Only an exact destination, or "/" for the top level.
    view().setCurItem(pB1, false);
    // The destination doesn't exist, and the label must not land in a, the nearest ancestor,
    // instead.
    view().moveItemsTo(QStringLiteral("a/missing"));
    expectSame(QStringLiteral("a"), {});
    view().moveItemsTo(QStringLiteral("/"));
    expectSame(QString(), {QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b_1")});
    // The signal writes the new top-level path with a leading slash, "/b_1", while curLabelPath
    // gives plain "b_1".
    EXPECT_EQ(xMoved.last(), (QList<QVariant>{QStringLiteral("c/b_1"), QStringLiteral("/b_1")}));
    EXPECT_EQ(view().curLabelPath(), QStringLiteral("b_1"));

    _CUiResponder::_CScope xResponder;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    view().promoteItemsToTopLevel(); // already at the top: asks, changes nothing
    EXPECT_EQ(_CUiResponder::shown().size(), 1);
    expectSame(QString(), {QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b_1")});
}

TEST_F(LabelEdit, ChecksAndRefreshesActOnExactPathsOnly)
{
    label(QStringLiteral("a/b"));
    view().m_bUserCheckable = true;
    // The rows were loaded by the first view() call, before the flag was set, so the call is
    // repeated with the flag on.
    view().ensureChildLabels(static_cast<QTreeWidgetItem*>(nullptr));
    // The missing path must not tick its parent a, while a leading slash is accepted, so "/a/b"
    // ticks a/b.
    view().setCheckedItems({QStringLiteral("a/missing"), QStringLiteral("/a/b")}, Qt::Checked);
    EXPECT_EQ(view().exactItemOf(QStringLiteral("a"))->checkState(0), Qt::Unchecked);
    EXPECT_EQ(view().exactItemOf(QStringLiteral("a/b"))->checkState(0), Qt::Checked);
}

TEST_F(LabelEdit, ChangesSurviveCommitAndReopen)
{
    label(QStringLiteral("a/b"));
    label(QStringLiteral("c"));
    // Three kinds of change before the commit: b goes from a to c, a becomes z, and c moves to the
    // front, which turns the top level from a, c into c, z.
    view().moveItem(view().exactItemOf(QStringLiteral("a/b")), view().exactItemOf(QStringLiteral("c")));
    view().renameLabelItem(view().exactItemOf(QStringLiteral("a")), QStringLiteral("z"));
    view().moveItem(view().exactItemOf(QStringLiteral("c")), 0);
    // The view must let go of the old database before it is reopened; expectSame then builds a new
    // one from the file.
    m_pView.reset();
    reopen();
    expectSame(QString(), {QStringLiteral("c"), QStringLiteral("z")});
    expectSame(QStringLiteral("c"), {QStringLiteral("b")});
}

TEST_F(LabelEdit, ReadonlyDatabaseChangesNothing)
{
    label(QStringLiteral("a"));
    reopen();
    reopen(true);
    // No row may appear either, as it would show a label the database doesn't have.
    view().newItem(nullptr, QTreeWidgetEx::NewItemAsChild);
    EXPECT_EQ(rowNames(QString()), QStringList{QStringLiteral("a")});
    // The refusal is reported as false, and the row has to stay.
    EXPECT_FALSE(view().removeItem(view().exactItemOf(QStringLiteral("a"))));
    EXPECT_EQ(rowNames(QString()), QStringList{QStringLiteral("a")});
}
