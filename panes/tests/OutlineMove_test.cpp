// Moving and promoting through the outline: rows and the stored order agree, ids follow,
// refused moves change nothing, and missing storage exports fail soft.
#include "panes/tests/PanesTestEnv.h"

#include "widgets/QMsgBox.h"
#include "widgets/UiResponder.h"

using namespace panes_test;

namespace {
using Answer = _CUiResponder::_CAnswer;

class OutlineMove : public OutlineTest
{
protected:
    // p (n0, [trashed], n1, n2, n3, n4), q (n0 "Q's n0"), x, y
    void fill()
    {
        m_sP = addItem(*m_pDb, root(), QStringLiteral("p"), QStringLiteral("P"));
        for (int i = 0; i < 5; ++i) {
            m_vN << addItem(*m_pDb, m_sP, QStringLiteral("n%1").arg(i), QStringLiteral("N%1").arg(i));
            if (i == 0)
                EXPECT_TRUE(m_pDb->trashFolder(addItem(*m_pDb, m_sP, QStringLiteral("t")), false));
        }
        m_sQ = addItem(*m_pDb, root(), QStringLiteral("q"), QStringLiteral("Q"));
        m_sQ0 = addItem(*m_pDb, m_sQ, QStringLiteral("n0"), QStringLiteral("Q's n0"));
        m_sX = addItem(*m_pDb, root(), QStringLiteral("x"), QStringLiteral("X"));
        m_sY = addItem(*m_pDb, root(), QStringLiteral("y"), QStringLiteral("Y"));
        m_pView->ensureChildItems(nullptr, false);
        m_pView->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_pView->expandBranch(m_sP, true, false);
    }
    void select(const QStringList& vPaths)
    {
        m_pView->setCurItem(nullptr, false);
        m_pView->setCurItem(row(vPaths.first()), false);
        for (const QString& s : vPaths)
            row(s)->setSelected(true);
    }
    QStringList pRows() { return rowNames(*m_pView, row(m_sP)); }
    QString m_sP, m_sQ, m_sQ0, m_sX, m_sY;
    QStringList m_vN;
};
} // namespace

TEST_F(OutlineMove, UpAndDownMoveSiblingBlocksAndKeepTheStoredOrderInStep)
{
    fill();
    const struct
    {
        bool bDown;
        QList<int> vSel;
        QStringList vRows;
    } vCases[] = {
        {false, {1, 2}, {"n1", "n2", "n0", "n3", "n4"}},
        {false, {0, 2}, {"n0", "n1", "n2", "n3", "n4"}}, // the first is at the top: nothing
        {true, {2, 3}, {"n0", "n1", "n4", "n2", "n3"}},
        {true, {3, 4}, {"n0", "n1", "n2", "n3", "n4"}},
        {true, {0}, {"n1", "n0", "n2", "n3", "n4"}}, // across the trashed sibling
    };
    for (const auto& x : vCases) {
        QStringList vSel;
        for (int i : x.vSel)
            vSel << m_vN[i];
        select(vSel);
        x.bDown ? m_pView->moveItemsDown() : m_pView->moveItemsUp();
        EXPECT_EQ(pRows(), x.vRows);
        EXPECT_EQ(storedNames(*m_pDb, m_sP), x.vRows);
        // The current row and the selection are the rows moved.
        EXPECT_EQ(m_pView->curPath(), vSel.first());
        QStringList vNow;
        m_pView->selectedInfoItems(vNow);
        std::sort(vNow.begin(), vNow.end());
        EXPECT_EQ(vNow, vSel);
        // Put the order back through the same operations' storage.
        for (int i = 0; i < 5; ++i)
            m_pView->moveItem(row(m_vN[i]), i);
        ASSERT_EQ(pRows(), (QStringList{"n0", "n1", "n2", "n3", "n4"}));
        ASSERT_EQ(storedNames(*m_pDb, m_sP), pRows());
    }

    _CUiResponder::_CScope xUi;
    _CUiResponder::push(Answer::button(QMsgBox::BtnOK));
    select({m_vN[1], m_sQ0});
    m_pView->moveItemsUp();
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().last().sKind, QStringLiteral("Info"));
    EXPECT_EQ(_CUiResponder::shown().last().vLines.first(),
              QStringLiteral("Please be sure to select sibling items located under the same item."));
    EXPECT_EQ(pRows(), (QStringList{"n0", "n1", "n2", "n3", "n4"}));
}

TEST_F(OutlineMove, BeforeAndAfterPlaceInListOrderAcrossParents)
{
    fill();
    // Placing after X in turn: X, B, A. From another parent, re-parented first.
    m_pView->moveItemsAfter({m_vN[0], m_vN[1]}, m_sX);
    EXPECT_EQ(rowNames(*m_pView), (QStringList{"p", "q", "x", "n1", "n0", "y"}));
    EXPECT_EQ(storedNames(*m_pDb, root()), rowNames(*m_pView));
    EXPECT_EQ(pRows(), (QStringList{"n2", "n3", "n4"}));
    // Before Y keeps the list order: A, B, Y.
    m_pView->moveItemsBefore({root() + "n0/", root() + "x/"}, m_sY);
    EXPECT_EQ(rowNames(*m_pView), (QStringList{"p", "q", "n1", "n0", "x", "y"}));
    EXPECT_EQ(storedNames(*m_pDb, root()), rowNames(*m_pView));

    // An item with one of its children listed too: the child goes along inside it.
    m_pView->moveItemsBefore({m_sQ, m_sQ0}, m_vN[3]);
    EXPECT_EQ(pRows(), (QStringList{"n2", "q", "n3", "n4"}));
    EXPECT_EQ(storedNames(*m_pDb, m_sP), pRows());
    EXPECT_EQ(storedNames(*m_pDb, m_sP + "q/"), QStringList{"n0"});

    // Before or after itself or one of its descendants: refused silently.
    const QStringList vBefore = rowNames(*m_pView);
    m_pView->moveItemsAfter({m_sP}, m_sP);
    m_pView->moveItemsBefore({m_sP}, m_sP + "q/n0/");
    m_pView->moveItemsAfter({m_sX}, root() + "none/");
    EXPECT_EQ(rowNames(*m_pView), vBefore);
    EXPECT_EQ(pRows(), (QStringList{"n2", "q", "n3", "n4"}));
}

TEST_F(OutlineMove, IntoAnItemHoldingTheSameNameRenamesAndReRootsIdsAndCopies)
{
    fill();
    const QString sDeep = addItem(*m_pDb, m_vN[0], QStringLiteral("deep"), QStringLiteral("Deep"));
    addItem(*m_pDb, sDeep, QStringLiteral("deeper"));
    addItem(*m_pDb, m_vN[0], QStringLiteral("shut"));
    addItem(*m_pDb, m_vN[0] + "shut/", QStringLiteral("inside"));
    const QString sLabel = m_pDb->createLabel(QString(), QStringLiteral("L"), -1);
    ASSERT_FALSE(sLabel.isEmpty());
    ASSERT_TRUE(m_pDb->labelInfoItem(sLabel, m_vN[0]));
    ASSERT_TRUE(m_pDb->labelInfoItem(sLabel, sDeep));
    ASSERT_TRUE(m_pDb->makeItemLink(sDeep, m_sY));
    const QString sCopy = qs(m_xDir.file("copy.txt"));
    m_pDb->m_xExternOpens.add(m_vN[0] + "file.txt", sCopy, false);

    m_pView->ensureChildItems(nullptr, false);
    m_pView->expandBranch(m_sP, true, false);
    QTreeWidgetItem* pN0 = row(m_vN[0]);
    pN0->setExpanded(true);
    QTreeWidgetItem* pDeep = row(sDeep);
    pDeep->setExpanded(true);
    row(m_vN[0] + "shut/")->setExpanded(false);
    m_pView->setCurItem(pN0, false);
    QSignalSpy xMoved(m_pView.get(), &QDbOutlineView::infoItemMoved);
    QSignalSpy xTrigger(m_pView.get(), &QDbOutlineView::itemTrigger);

    m_pView->moveItemsTo({m_vN[0]}, m_sQ);
    ASSERT_EQ(xMoved.count(), 1);
    const QString sTo = xMoved.at(0).at(1).toString();
    EXPECT_EQ(xMoved.at(0).at(0).toString(), m_vN[0]);
    EXPECT_TRUE(sTo.startsWith(m_sQ));
    EXPECT_NE(sTo, m_sQ + "n0");
    const QString sNewName = sTo.section(QLatin1Char('/'), -1);
    EXPECT_EQ(rowNames(*m_pView, row(m_sQ)), (QStringList{"n0", sNewName}));
    EXPECT_EQ(storedNames(*m_pDb, m_sQ), rowNames(*m_pView, row(m_sQ)));
    // The same row object, still expanded and current; the view was not sent elsewhere.
    EXPECT_EQ(row(sTo + "/"), pN0);
    EXPECT_TRUE(pN0->isExpanded());
    // Its expanded sub-branch stays expanded, the collapsed one collapsed.
    EXPECT_EQ(row(sTo + "/deep/"), pDeep);
    EXPECT_TRUE(pDeep->isExpanded());
    EXPECT_FALSE(row(sTo + "/shut/")->isExpanded());
    EXPECT_EQ(rowNames(*m_pView, pDeep), QStringList{"deeper"});
    EXPECT_EQ(m_pView->currentItem(), pN0);
    EXPECT_EQ(xTrigger.count(), 0);
    EXPECT_EQ(m_pDb->m_xExternOpens.peerOf(sTo + "/file.txt"), sCopy);

    reopen();
    const QString sDeepNow = sTo + "/deep/";
    EXPECT_TRUE(m_pDb->labelContains(sLabel, sTo + "/"));
    EXPECT_TRUE(m_pDb->labelContains(sLabel, sDeepNow));
    QStringList vLinks;
    m_pDb->selectItemLinks(m_sY, vLinks, false);
    EXPECT_EQ(vLinks, QStringList{sDeepNow});
}

TEST_F(OutlineMove, RefusedMovesChangeNothingAndTheSelectionCommandNamesThem)
{
    fill();
    QSignalSpy xMoved(m_pView.get(), &QDbOutlineView::infoItemMoved);
    const QStringList vTop = storedNames(*m_pDb, root());
    const qint64 nId = m_pDb->idOfQsfPathReadonly(m_vN[0]);
    EXPECT_EQ(m_pView->moveItem(row(m_sP), row(m_vN[1])), QString()); // into its descendant
    EXPECT_EQ(m_pView->moveItem(row(m_sP), row(m_sP)), QString());    // into itself
    EXPECT_EQ(m_pView->moveItem(row(m_vN[0]), row(m_sP)), QString()); // already there
    m_pView->moveItemsTo({m_sP}, m_vN[2]);
    m_pView->moveItemsTo({m_sX}, root() + "none/"); // a destination without a row
    m_pView->moveItemsTo({m_sX}, QString());        // already at the top level
    EXPECT_EQ(xMoved.count(), 0);
    EXPECT_EQ(storedNames(*m_pDb, root()), vTop);
    EXPECT_EQ(pRows(), (QStringList{"n0", "n1", "n2", "n3", "n4"}));
    EXPECT_EQ(m_pDb->idOfQsfPathReadonly(m_vN[0]), nId);

    _CUiResponder::_CScope xUi;
    _CUiResponder::push(Answer::button(QMsgBox::BtnOK));
    select({m_sP, m_sX});
    m_pView->moveSelItemsTo(m_vN[1]);
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().last().sKind, QStringLiteral("Warning"));
    EXPECT_EQ(_CUiResponder::shown().last().vLines.mid(2), QStringList{"P"});
    EXPECT_EQ(storedNames(*m_pDb, root()), vTop);

    // Without conflicts the selection moves and stays current and selected.
    select({m_sX, m_sY});
    m_pView->moveSelItemsTo(m_sQ);
    EXPECT_EQ(rowNames(*m_pView, row(m_sQ)), (QStringList{"n0", "x", "y"}));
    EXPECT_EQ(m_pView->curPath(), m_sQ + "x/");
    QStringList vSel;
    m_pView->selectedInfoItems(vSel);
    EXPECT_EQ(vSel.size(), 2);
}

// The storage move fails for an item whose folder went while its row still shows: its row,
// the stored order and the ids stay, and the other listed items still go.
TEST_F(OutlineMove, AFailedMoveChangesNothingAndTheOtherItemsStillGo)
{
    fill();
    const qint64 nIdN2 = m_pDb->idOfQsfPathEnsure(m_vN[2]);
    const qint64 nIdQ0 = m_pDb->idOfQsfPathEnsure(m_sQ0);
    ASSERT_GE(nIdN2, 0);
    ASSERT_TRUE(m_pDb->removeFolder(m_vN[1], false));
    QSignalSpy xMoved(m_pView.get(), &QDbOutlineView::infoItemMoved);

    m_pView->moveItemsTo({m_vN[1]}, m_sQ);
    EXPECT_EQ(xMoved.count(), 0);
    EXPECT_EQ(pRows(), (QStringList{"n0", "n1", "n2", "n3", "n4"}));
    EXPECT_EQ(rowNames(*m_pView, row(m_sQ)), QStringList{"n0"});
    EXPECT_EQ(storedNames(*m_pDb, m_sQ), QStringList{"n0"});

    // Not re-parented, it is not placed among its old siblings either.
    m_pView->moveItemsAfter({m_vN[1], m_vN[2]}, m_sX);
    EXPECT_EQ(pRows(), (QStringList{"n0", "n1", "n3", "n4"}));
    EXPECT_EQ(storedNames(*m_pDb, m_sP), (QStringList{"n0", "n3", "n4"}));
    EXPECT_EQ(rowNames(*m_pView), (QStringList{"p", "q", "x", "n2", "y"}));
    EXPECT_EQ(storedNames(*m_pDb, root()), rowNames(*m_pView));
    EXPECT_EQ(m_pDb->idOfQsfPathReadonly(root() + "n2/"), nIdN2);
    ASSERT_EQ(xMoved.count(), 1);

    // The top level is an empty path or the data root.
    m_pView->moveItemsTo({m_sQ0}, QString());
    m_pView->moveItemsTo({m_vN[4]}, root());
    EXPECT_EQ(rowNames(*m_pView), (QStringList{"p", "q", "x", "n2", "y", "n0", "n4"}));
    EXPECT_EQ(storedNames(*m_pDb, root()), rowNames(*m_pView));
    EXPECT_EQ(m_pDb->idOfQsfPathReadonly(root() + "n0/"), nIdQ0);
}

TEST_F(OutlineMove, PromoteConfirmsNestedItemsAndNamesTopLevelOnes)
{
    fill();
    _CUiResponder::_CScope xUi;
    _CUiResponder::push(Answer::button(QMsgBox::BtnYes));
    _CUiResponder::push(Answer::button(QMsgBox::BtnOK));
    select({m_vN[1], m_sX, m_vN[3]});
    m_pView->promoteItemsToTopLevel();
    ASSERT_EQ(_CUiResponder::shown().size(), 2);
    EXPECT_EQ(_CUiResponder::shown().at(0).sKind, QStringLiteral("Question"));
    EXPECT_EQ(_CUiResponder::shown().at(0).vLines.mid(2), (QStringList{"N1", "N3"}));
    EXPECT_EQ(_CUiResponder::shown().at(1).sKind, QStringLiteral("Warning"));
    EXPECT_EQ(_CUiResponder::shown().at(1).vLines.mid(2), QStringList{"X"});
    EXPECT_EQ(rowNames(*m_pView), (QStringList{"p", "q", "x", "y", "n1", "n3"}));
    EXPECT_EQ(storedNames(*m_pDb, root()), rowNames(*m_pView));
    EXPECT_EQ(m_pView->curPath(), root() + "n1/");

    // No or Cancel: nothing moves.
    _CUiResponder::push(Answer::button(QMsgBox::BtnNo));
    select({m_vN[2]});
    m_pView->promoteItemsToTopLevel();
    EXPECT_EQ(pRows(), (QStringList{"n0", "n2", "n4"}));
}

TEST_F(OutlineMove, ReadonlyDatabaseMovesNothing)
{
    fill();
    reopen();
    reopen(true);
    m_pView->ensureChildItems(nullptr, false);
    m_pView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pView->expandBranch(m_sP, true, false);
    QSignalSpy xMoved(m_pView.get(), &QDbOutlineView::infoItemMoved);
    _CUiResponder::_CScope xUi;
    select({m_vN[1]});
    m_pView->moveItemsUp();
    m_pView->moveItemsDown();
    m_pView->moveItem(row(m_vN[1]), 3);
    m_pView->moveItemsAfter({m_vN[0]}, m_sX);
    m_pView->moveItemsBefore({m_vN[0]}, m_sX);
    m_pView->moveItemsTo({m_sX}, m_sY);
    m_pView->moveSelItemsTo(m_sY);
    m_pView->promoteItemsToTopLevel();
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
    EXPECT_EQ(xMoved.count(), 0);
    EXPECT_EQ(pRows(), (QStringList{"n0", "n1", "n2", "n3", "n4"}));
    EXPECT_EQ(rowNames(*m_pView), (QStringList{"p", "q", "x", "y"}));
}

TEST_F(OutlineMove, MissingPositionExportsMoveRowsAndAppendInStorage)
{
    fill();
    // The database is opened anew by the copy of the library without the exports.
    m_pView.reset();
    int nErr = 0;
    ASSERT_TRUE(m_pDb->commitChanges(nErr));
    m_pDb.reset();
    ASSERT_TRUE(loadHiddenQsf5());
    m_pDb = std::make_unique<_CDbItem>();
    ASSERT_TRUE(m_pDb->open(dbPath(), false, 0, QString(), nErr));
    makeView();
    m_pView->ensureChildItems(nullptr, false);
    m_pView->expandBranch(m_sP, true, false);
    // Rows still move; the stored order cannot follow.
    m_pView->moveItem(row(m_vN[3]), 0);
    EXPECT_EQ(pRows(), (QStringList{"n3", "n0", "n1", "n2", "n4"}));
    EXPECT_EQ(storedNames(*m_pDb, m_sP), (QStringList{"n0", "n1", "n2", "n3", "n4"}));
    // Into another item: appended last (the library puts position -1 last).
    m_pView->moveItemsTo({m_sX}, m_sQ);
    EXPECT_EQ(storedNames(*m_pDb, m_sQ), (QStringList{"n0", "x"}));
    // A new sibling whose reference has no stored position stays last in storage.
    const QString sNew = m_pView->newItem(m_vN[0], QTreeWidgetEx::NewItemAfter, QStringLiteral("new"));
    ASSERT_FALSE(sNew.isEmpty());
    EXPECT_EQ(storedNames(*m_pDb, m_sP).last(), sNew.section(QLatin1Char('/'), -1));
    // Without get_readonly a writable database counts as writable.
    EXPECT_FALSE(m_pView->isReadonly());
}
