// The extended tree widget driven by synthetic mouse, key and drag events offscreen.
#include "core/Clock.h"
#include "core/KeyModifiers.h"
#include "settings/TreeViewDispAttr.h"
#include "widgets/QTreeWidgetEx.h"
#include "widgets/TempValueChange.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "widgets/tests/TestPrinters.h"

#include <gtest/gtest.h>

#include <memory>

// Drives a QTreeWidgetEx with mouse, key and drag events built by hand and sent straight to its
// viewport, then checks what it selects, edits, expands, scrolls and signals. Each fixture test
// gets a new tree, shown and active, and a fixed clock that moves only through advance(); Qt's
// timers still run in real time, so tests of delayed work run the event loop. Helpers turn an item
// into a viewport point and a point into an event. The metatype lets recorded signal arguments be
// read back as item pointers. The last test needs no tree: it checks a guard that swaps display
// attributes for one scope.
Q_DECLARE_METATYPE(QTreeWidgetItem*)

namespace {

using Item = QTreeWidgetEx::_CTreeWidgetItemBase;

// Takes the place of a pane's tree. performDrag() records the drag and returns at once, so no drag
// loop takes over the test, and the state after it can be checked line by line.
class TestTree : public QTreeWidgetEx
{
public:
    int m_nDrags = 0;
    // A copy taken when the drag starts, so it can be read whatever happens to the tree's own list
    // afterwards.
    QList<QTreeWidgetItem*> m_vDragged;

protected:
    void performDrag() override
    {
        ++m_nDrags;
        m_vDragged = m_vDragItems;
    }
    // As the panes do: the base first, then accept.
    void dragEnterEvent(QDragEnterEvent* pEvent) override
    {
        // The base handler runs first because it keeps the drag state the tests query. Accepting
        // last has the final word over whatever the base left in the event.
        QTreeWidgetEx::dragEnterEvent(pEvent);
        pEvent->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* pEvent) override
    {
        QTreeWidgetEx::dragMoveEvent(pEvent);
        pEvent->acceptProposedAction();
    }
};

// A tree of top-level items "A" .. "E"; "B" has children "B1", "B2"; "B1" has "B1a".
class TreeWidgetExTest : public ::testing::Test
{
protected:
    // The clock is fixed before the tree is built, so stamps taken during construction are already
    // in fixed time. A failed ASSERT here skips the test body but not TearDown(), which must cope
    // with a tree that was never made.
    void SetUp() override
    {
        qRegisterMetaType<QTreeWidgetItem*>(); // signal spies keep item arguments
        m_xClock = std::make_unique<_CClock::_CFixed>(QDateTime(QDate(2025, 5, 1), QTime(10, 0)));
        m_pTree = std::make_unique<TestTree>();
        // The second column lets a test edit column 1 and see which column the result is written
        // to.
        m_pTree->setColumnCount(2);
        m_pTree->resize(400, 300);
        for (int i = 0; i < 5; ++i)
            m_vTop << new Item(m_pTree.get());
        // 'A' + i runs from A for 0 to E for 4, so m_vTop[2] is "C" in all the tests below.
        for (int i = 0; i < m_vTop.size(); ++i)
            m_vTop[i]->setText(0, QString(QChar('A' + i)));
        m_pB1 = new Item(m_vTop[1], 0);
        m_pB1->setText(0, QStringLiteral("B1"));
        m_pB2 = new Item(m_vTop[1], 0);
        m_pB2->setText(0, QStringLiteral("B2"));
        // A plain Qt item under an extended one, so the deletion tests also cover an item whose
        // class knows nothing of the extended tree.
        m_pB1a = new QTreeWidgetItem(m_pB1);
        m_pB1a->setText(0, QStringLiteral("B1a"));
        m_pTree->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pTree.get()));
        QApplication::setActiveWindow(m_pTree.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pTree.get()));
        // Focus made the first item current; each test starts from there.
        ASSERT_EQ(m_pTree->currentItem(), m_vTop[0]);
        _CClock::advance(1000); // well past the construction's edit-end stamp
    }
    void TearDown() override
    {
        if (m_pTree) { // ends any synthetic drag, so no drop target outlives the tree
            QDragLeaveEvent xLeave;
            QApplication::sendEvent(m_pTree->viewport(), &xLeave);
        }
        // The tree goes before the clock, so its destructor still finds the fixed time. It may be
        // null already, as one test destroys it itself.
        m_pTree.reset();
        m_xClock.reset();
        // The interval belongs to the whole application and two tests shorten it to 30 ms, so it
        // is set back for the tests that follow.
        QApplication::setDoubleClickInterval(400);
    }

    // The middle of the item's cell in viewport coordinates. The branches above the item must be
    // expanded first, because visualRect() is empty for a row that is not laid out.
    QPoint center(QTreeWidgetItem* p, int nCol = 0) const
    {
        return m_pTree
            ->visualRect(m_pTree->model()->index(m_pTree->posOf(p), nCol,
                                                 p->parent() ? indexOf(p->parent()) : QModelIndex()))
            .center();
    }
    // Climbs to the top level and builds the index on the way back: B1a is row 0 under B1, which
    // is row 0 under B, which is row 1 under the invalid root index. Column 0 is used throughout,
    // since child rows hang on it.
    QModelIndex indexOf(QTreeWidgetItem* p) const
    {
        QTreeWidgetItem* pParent = p->parent();
        return m_pTree->model()->index(m_pTree->posOf(p), 0, pParent ? indexOf(pParent) : QModelIndex());
    }
    // Half an indentation left of where the item's content starts. With an indentation of 20,
    // top-level B starts at 20 and has its arrow at 10, while B1 starts at 40 and has its arrow at
    // 30. The row must be laid out for y to be right.
    QPoint arrowOf(QTreeWidgetItem* p) const
    {
        const QRect rc = m_pTree->visualItemRect(p);
        return QPoint(m_pTree->header()->sectionViewportPosition(0) + m_pTree->indentationOfItem(p) -
                          m_pTree->indentation() / 2,
                      rc.center().y());
    }
    // Delivers the event synchronously, so its direct effects can be checked on the next line;
    // only timers and queued calls need the event loop.
    void send(QEvent::Type nType, const QPoint& pt, Qt::MouseButton nBtn = Qt::LeftButton,
              Qt::KeyboardModifiers nMods = Qt::NoModifier)
    {
        // On a release the button is already up, so no button is held. On a press, a double click
        // or a move it still is, and a move has to show a held button to count as dragging.
        const Qt::MouseButtons nHeld =
            nType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(nBtn);
        QMouseEvent xEvent(nType, pt, m_pTree->viewport()->mapToGlobal(pt), nBtn, nHeld, nMods);
        QApplication::sendEvent(m_pTree->viewport(), &xEvent);
    }
    void click(QTreeWidgetItem* p, Qt::MouseButton nBtn = Qt::LeftButton,
               Qt::KeyboardModifiers nMods = Qt::NoModifier)
    {
        clickAt(center(p), nBtn, nMods);
    }
    void clickAt(const QPoint& pt, Qt::MouseButton nBtn = Qt::LeftButton,
                 Qt::KeyboardModifiers nMods = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, pt, nBtn, nMods);
        send(QEvent::MouseButtonRelease, pt, nBtn, nMods);
    }
    void dragMoveTo(const QPoint& pt)
    {
        QDragMoveEvent xEvent(pt, Qt::MoveAction, &m_xMime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_pTree->viewport(), &xEvent);
    }
    // Has to come before dragMoveTo(), as in a real drag: entering is what puts the tree into its
    // dragging state. Calling it again without a leave moves the hover to another item.
    void dragEnterAt(const QPoint& pt)
    {
        QDragEnterEvent xEvent(pt, Qt::MoveAction, &m_xMime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_pTree->viewport(), &xEvent);
    }
    // Sorted by text because selectedItems() promises no row order; expected lists are therefore
    // written alphabetically, such as A, B, B1, B2, C.
    QStringList selectedTexts() const
    {
        QStringList v;
        for (QTreeWidgetItem* p : m_pTree->selectedItems())
            v << p->text(0);
        v.sort();
        return v;
    }

    // Declared before the tree, so even without TearDown() the tree would be destroyed first.
    std::unique_ptr<_CClock::_CFixed> m_xClock;
    std::unique_ptr<TestTree> m_pTree;
    // The tree owns these items. The list is not updated when a test deletes or takes one, so that
    // entry must not be used afterwards.
    QList<QTreeWidgetItem*> m_vTop;
    QTreeWidgetItem* m_pB1 = nullptr;
    QTreeWidgetItem* m_pB2 = nullptr;
    QTreeWidgetItem* m_pB1a = nullptr;
    // Drag events hold only a pointer to this, so it has to outlive each event sent.
    QMimeData m_xMime;
};

} // namespace

TEST_F(TreeWidgetExTest, ClickOnCurrentItemRenamesAfterDoubleClickInterval)
{
    m_pTree->m_bEditable = true;
    // The rename waits out the double-click interval, so a short one keeps the test quick.
    QApplication::setDoubleClickInterval(30);
    QSignalSpy xBegin(m_pTree.get(), &QTreeWidgetEx::itemEditBegin);
    QSignalSpy xEnd(m_pTree.get(), &QTreeWidgetEx::itemEditEnd);
    QSignalSpy xFinished(m_pTree.get(), &QTreeWidgetEx::itemEditFinished);

    click(m_vTop[2]); // first click makes it current; no rename
    EXPECT_EQ(m_pTree->currentItem(), m_vTop[2]);
    EXPECT_FALSE(m_pTree->isEditPending());

    click(m_vTop[2]); // on the sole selected current item
    EXPECT_TRUE(m_pTree->isEditPending());
    // A timer starts the edit, so the event loop has to run until the signal comes; 2000 ms is
    // only the limit for giving up.
    ASSERT_TRUE(xBegin.wait(2000));
    EXPECT_EQ(m_pTree->itemInEdit(), m_vTop[2]);
    auto* pEditor = m_pTree->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(pEditor, nullptr);
    // Typing replaces the selected text; otherwise "Renamed" would be added to the old "C".
    pEditor->selectAll();
    QTest::keyClicks(pEditor, QStringLiteral("Renamed"));
    QTest::keyClick(pEditor, Qt::Key_Return); // the delegate closes the editor queued
    // Checking the count also succeeds if the signal came during the key click, where
    // xFinished.wait() would hold out for a further one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return xFinished.count() == 1; }, 2000));
    ASSERT_EQ(xEnd.count(), 1);
    ASSERT_EQ(xFinished.count(), 1);
    // The signal carries a null item here although C was edited, so a receiver cannot rely on it
    // to learn which item it was.
    EXPECT_EQ(xFinished.at(0).at(0).value<QTreeWidgetItem*>(), nullptr);
    EXPECT_EQ(m_vTop[2]->text(0), QStringLiteral("Renamed"));
    // The item is editable only while its editor is open; leaving the flag set would let Qt's own
    // edit triggers open an editor.
    EXPECT_FALSE(m_vTop[2]->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(m_pTree->itemInEdit(), nullptr);

    // Within 100 ms of the edit's end a click does not start another one.
    click(m_vTop[2]);
    // The fixed clock has not moved since the edit ended, so 0 of the 100 ms have passed, however
    // long the test really took.
    EXPECT_FALSE(m_pTree->isEditPending());
    // One past the limit. The refused click left C current and selected, so the next click can arm
    // a rename.
    _CClock::advance(101);
    click(m_vTop[2]);
    EXPECT_TRUE(m_pTree->isEditPending());
}

TEST_F(TreeWidgetExTest, DoubleClickCancelsRenameAndRunsItsAction)
{
    m_pTree->m_bEditable = true;
    // Action 1 emits itemDoubleClicked, while action 0 expands or collapses the branch.
    m_pTree->m_nDblClickAction = 1;
    QApplication::setDoubleClickInterval(30);
    QSignalSpy xBegin(m_pTree.get(), &QTreeWidgetEx::itemEditBegin);
    QSignalSpy xDouble(m_pTree.get(), &QTreeWidget::itemDoubleClicked);
    click(m_vTop[2]);

    const QPoint pt = center(m_vTop[2]);
    // The order in which Qt delivers a double click. The first press and release look like a
    // single click on the current item and may arm a rename, which the double click then has to
    // call off.
    send(QEvent::MouseButtonPress, pt);
    send(QEvent::MouseButtonRelease, pt);
    send(QEvent::MouseButtonDblClick, pt);
    send(QEvent::MouseButtonRelease, pt);
    EXPECT_EQ(xDouble.count(), 1);
    // Waits until nothing is pending and then handles what is queued, so a rename that was merely
    // late would still show up in xBegin.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_pTree->isEditPending(); }, 2000));
    QApplication::processEvents();
    EXPECT_EQ(xBegin.count(), 0);
    EXPECT_EQ(m_pTree->itemInEdit(), nullptr);
}

TEST_F(TreeWidgetExTest, DoubleClickActionsPerItemAndDefault)
{
    QSignalSpy xDouble(m_pTree.get(), &QTreeWidget::itemDoubleClicked);
    m_pTree->m_nDblClickAction = 0;
    send(QEvent::MouseButtonDblClick, center(m_vTop[1])); // toggles the branch
    EXPECT_TRUE(m_vTop[1]->isExpanded());
    EXPECT_EQ(xDouble.count(), 0);
    // The tree's own action is still 0, which would collapse B. B staying open and one signal
    // arriving show that the item's setting came first.
    m_pTree->setDblClickAction(m_vTop[1], 1); // the item's own action wins
    send(QEvent::MouseButtonDblClick, center(m_vTop[1]));
    EXPECT_TRUE(m_vTop[1]->isExpanded());
    EXPECT_EQ(xDouble.count(), 1);
    m_pTree->setDblClickAction(nullptr, 1); // no effect, no crash
}

TEST_F(TreeWidgetExTest, EditBeginCanCancelOrChangeTextAndEndWritesColumnZero)
{
    m_pTree->m_bEditable = false;
    // Editing is refused in two ways before any signal handler is connected: the tree is not
    // editable, or there is no item.
    EXPECT_FALSE(m_pTree->goEditMode(m_vTop[0], 0));
    m_pTree->m_bEditable = true;
    EXPECT_FALSE(m_pTree->goEditMode(nullptr, 0));

    bool bCancel = true;
    // Text and cancel flag are passed by reference, so the handler's answer is back in
    // goEditMode() when the signal returns. This works only with a direct connection.
    QObject::connect(m_pTree.get(), &QTreeWidgetEx::itemEditBegin,
                     [&](QTreeWidgetItem*, int, QString& s, bool& b) {
                         b = bCancel;
                         s = QStringLiteral("Prepared");
                     });
    EXPECT_FALSE(m_pTree->goEditMode(m_vTop[3], 1));
    EXPECT_EQ(m_pTree->itemInEdit(), nullptr);

    bCancel = false;
    QObject::connect(m_pTree.get(), &QTreeWidgetEx::itemEditEnd,
                     [](QTreeWidgetItem*, QString& s) { s = QStringLiteral("Refused"); });
    ASSERT_TRUE(m_pTree->goEditMode(m_vTop[3], 1));
    // The text prepared by the handler is already in the edited column while the editor is open,
    // before anything is confirmed.
    EXPECT_EQ(m_vTop[3]->text(1), QStringLiteral("Prepared"));
    auto* pEditor = m_pTree->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(pEditor, nullptr);
    QSignalSpy xFinished(m_pTree.get(), &QTreeWidgetEx::itemEditFinished);
    QTest::keyClick(pEditor, Qt::Key_Return);
    ASSERT_TRUE(xFinished.wait(2000));
    EXPECT_EQ(m_vTop[3]->text(0), QStringLiteral("Refused")); // column 0, though column 1 was edited
}

TEST_F(TreeWidgetExTest, CtrlClickTogglesAndKeepsCurrentSelectedWhenRequired)
{
    m_pTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pTree->m_bCurItemAlwaysSelected = true;
    click(m_vTop[0]);
    {
        // Ctrl is given both here and in the event, so code that asks either place sees it held.
        // The scope lets go of it before the final checks.
        _CKeyModifiers::_CHeld xCtrl(Qt::ControlModifier);
        click(m_vTop[2], Qt::LeftButton, Qt::ControlModifier);
        EXPECT_EQ(selectedTexts(), (QStringList{"A", "C"}));
        // Takes C out of {A, C} and leaves {A}. The click after it would empty the selection,
        // which the flag set above forbids.
        click(m_vTop[2], Qt::LeftButton, Qt::ControlModifier);
        click(m_vTop[0], Qt::LeftButton, Qt::ControlModifier); // the last selected one
    }
    EXPECT_EQ(selectedTexts(), QStringList{"A"});
    EXPECT_EQ(m_pTree->currentItem(), m_vTop[0]);
}

TEST_F(TreeWidgetExTest, ShiftClickSelectsTheRangeAndKeepsTheCurrentItem)
{
    m_pTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The range runs over the rows shown: opening B brings in B1 and B2, while B1a stays out
    // because B1 is closed.
    m_vTop[1]->setExpanded(true);
    click(m_vTop[0]);
    _CKeyModifiers::_CHeld xShift(Qt::ShiftModifier);
    click(m_vTop[2], Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(selectedTexts(), (QStringList{"A", "B", "B1", "B2", "C"}));
    EXPECT_EQ(m_pTree->currentItem(), m_vTop[0]);

    // The range starts at the current item, so making E current moves its fixed end; a Shift click
    // on D then gives D and E, with nothing left of the earlier range.
    m_pTree->setCurrentItem(m_vTop[4]);
    click(m_vTop[3], Qt::LeftButton, Qt::ShiftModifier); // upwards
    EXPECT_EQ(selectedTexts(), (QStringList{"D", "E"}));
    EXPECT_EQ(m_pTree->currentItem(), m_vTop[4]);
}

TEST_F(TreeWidgetExTest, RightClickKeepsAMultiSelectionThatHoldsTheItem)
{
    m_pTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QSignalSpy xMenu(m_pTree.get(), &QTreeWidgetEx::itemContextMenuRequest);
    click(m_vTop[0]);
    m_vTop[2]->setSelected(true);
    m_vTop[3]->setSelected(true);

    click(m_vTop[2], Qt::RightButton);
    EXPECT_EQ(m_pTree->currentItem(), m_vTop[2]);
    EXPECT_EQ(selectedTexts(), (QStringList{"A", "C", "D"}));
    ASSERT_EQ(xMenu.count(), 1);
    EXPECT_EQ(xMenu.at(0).at(0).value<QTreeWidgetItem*>(), m_vTop[2]);

    click(m_vTop[4], Qt::RightButton); // not selected: only it ends up selected
    EXPECT_EQ(selectedTexts(), QStringList{"E"});

    // 20 pixels below the last row, where there is no item. It is the third right click after
    // those on C and E, hence three requests, the last with a null item.
    clickAt(QPoint(30, m_pTree->visualItemRect(m_vTop[4]).bottom() + 20), Qt::RightButton); // empty area
    ASSERT_EQ(xMenu.count(), 3);
    EXPECT_EQ(xMenu.at(2).at(0).value<QTreeWidgetItem*>(), nullptr);
}

TEST_F(TreeWidgetExTest, OneTriggerPerChangeOfCurrentItem)
{
    QSignalSpy xTrigger(m_pTree.get(), &QTreeWidgetEx::itemTrigger);
    click(m_vTop[2]);
    click(m_vTop[2]);
    // Two clicks, one trigger: the second finds C already current. The arguments are the new item
    // and the former one, here C and A, as A was current from the start.
    ASSERT_EQ(xTrigger.count(), 1);
    EXPECT_EQ(xTrigger.at(0).at(0).value<QTreeWidgetItem*>(), m_vTop[2]);
    EXPECT_EQ(xTrigger.at(0).at(1).value<QTreeWidgetItem*>(), m_vTop[0]);

    QTest::keyClick(m_pTree.get(), Qt::Key_Up);
    ASSERT_EQ(xTrigger.count(), 2);
    EXPECT_EQ(xTrigger.at(1).at(0).value<QTreeWidgetItem*>(), m_vTop[1]);
    EXPECT_EQ(xTrigger.at(1).at(1).value<QTreeWidgetItem*>(), m_vTop[2]);

    EXPECT_TRUE(m_pTree->setCurItem(m_vTop[1], true)); // already current and triggered
    EXPECT_EQ(xTrigger.count(), 2);
    // Refused because B was the last item triggered. E is accepted next, and the null passed as
    // its former item is replaced by B.
    EXPECT_FALSE(m_pTree->triggerItem(m_vTop[1], nullptr));
    EXPECT_TRUE(m_pTree->triggerItem(m_vTop[4], nullptr));
    ASSERT_EQ(xTrigger.count(), 3);
    EXPECT_EQ(xTrigger.at(2).at(1).value<QTreeWidgetItem*>(), m_vTop[1]); // the former one
    EXPECT_TRUE(m_pTree->setCurItem(m_vTop[1], true));                    // current, but E was triggered last
    ASSERT_EQ(xTrigger.count(), 4);
    // The former item reported is B, which was current all along, and not E, the last one
    // triggered.
    EXPECT_EQ(xTrigger.at(3).at(1).value<QTreeWidgetItem*>(), m_vTop[1]);
    m_pTree->setCurItem(nullptr, true);
    EXPECT_EQ(m_pTree->lastTriggered(), nullptr);
}

TEST_F(TreeWidgetExTest, KeysLeftToParentAndReturnToDoubleClick)
{
    QSignalSpy xDouble(m_pTree.get(), &QTreeWidget::itemDoubleClicked);
    m_vTop[1]->setExpanded(true);
    m_pTree->setCurrentItem(m_pB2);
    m_pTree->setFocus();
    QTest::keyClick(m_pTree.get(), Qt::Key_Left);
    EXPECT_EQ(m_pTree->currentItem(), m_vTop[1]);
    QTest::keyClick(m_pTree.get(), Qt::Key_Left); // expanded top-level: the base collapses it
    EXPECT_EQ(m_pTree->currentItem(), m_vTop[1]);
    EXPECT_FALSE(m_vTop[1]->isExpanded());

    // Keypad Enter arrives with KeypadModifier, which must not block the action as Ctrl does.
    struct
    {
        Qt::Key nKey;
        Qt::KeyboardModifiers nMods;
        int nExpected;
    } vCases[] = {{Qt::Key_Return, Qt::NoModifier, 1},
                  {Qt::Key_Enter, Qt::KeypadModifier, 1},
                  {Qt::Key_Space, Qt::NoModifier, 1},
                  {Qt::Key_Return, Qt::ControlModifier, 0},
                  {Qt::Key_A, Qt::NoModifier, 0}};
    for (const auto& x : vCases) {
        xDouble.clear();
        // Only the release is sent, so this pins the action to the release of the key and not to
        // its press.
        QTest::keyRelease(m_pTree.get(), x.nKey, x.nMods);
        EXPECT_EQ(xDouble.count(), x.nExpected) << "key " << x.nKey;
        if (x.nExpected) {
            EXPECT_EQ(xDouble.at(0).at(0).value<QTreeWidgetItem*>(), m_vTop[1]);
            EXPECT_EQ(xDouble.at(0).at(1).toInt(), 0);
        }
    }
}

// Rows nested deeper than the first column is wide lie, indent included, right of every column;
// a key that moves onto one still makes it current and selected.
TEST_F(TreeWidgetExTest, KeysReachRowsNestedDeeperThanTheColumnIsWide)
{
    // vChain[0] is E and vChain[i] is "E" followed by i. At an indentation of 20, E40 would start
    // at 41 * 20 = 820, far beyond a tree 400 pixels wide.
    QList<QTreeWidgetItem*> vChain{m_vTop[4]};
    for (int i = 1; i <= 40; ++i) {
        vChain << new Item(vChain.last(), 0);
        vChain.last()->setText(0, QStringLiteral("E%1").arg(i));
    }
    m_pTree->expandAll();
    ASSERT_GT(m_pTree->indentationOfItem(vChain.last()),
              m_pTree->header()->length()); // the deepest rows start right of all columns
    m_pTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pTree->setFocus();

    struct
    {
        QTreeWidgetItem* pFrom;
        Qt::Key nKey;
        Qt::KeyboardModifiers nMods;
        QTreeWidgetItem* pCurrent;
        QStringList vSelected;
    } vCases[] = {
        {m_vTop[0], Qt::Key_End, Qt::NoModifier, vChain[40], {"E40"}},
        {vChain[40], Qt::Key_Up, Qt::NoModifier, vChain[39], {"E39"}},
        {vChain[38], Qt::Key_Down, Qt::NoModifier, vChain[39], {"E39"}},
        {vChain[40], Qt::Key_Up, Qt::ShiftModifier, vChain[39], {"E39", "E40"}},
        {vChain[40], Qt::Key_Home, Qt::NoModifier, m_vTop[0], {"A"}}, // shallow rows as before
    };
    for (const auto& x : vCases) {
        // Each case sets its own start, so it does not depend on the one before. Shift+Up from E40
        // keeps E40 and adds E39; the same key without Shift leaves E39 alone.
        m_pTree->setCurrentItem(x.pFrom);
        QTest::keyClick(m_pTree.get(), x.nKey, x.nMods);
        EXPECT_EQ(m_pTree->currentItem(), x.pCurrent)
            << "key " << x.nKey << " from " << qPrintable(x.pFrom->text(0));
        EXPECT_EQ(selectedTexts(), x.vSelected)
            << "key " << x.nKey << " from " << qPrintable(x.pFrom->text(0));
    }
}

TEST_F(TreeWidgetExTest, ArrowAndCheckBoxAreHitByHand)
{
    EXPECT_FALSE(m_pTree->testBranchIndicatorAtPos(arrowOf(m_vTop[0]))); // no children
    EXPECT_TRUE(m_pTree->testBranchIndicatorAtPos(arrowOf(m_vTop[1])));
    EXPECT_FALSE(m_pTree->testBranchIndicatorAtPos(center(m_vTop[1])));
    clickAt(arrowOf(m_vTop[1]));
    EXPECT_TRUE(m_vTop[1]->isExpanded());
    EXPECT_NE(m_pTree->currentItem(), m_vTop[1]); // the arrow does not select

    m_pTree->m_bUserCheckable = true;
    m_pTree->setUserCheckable(m_vTop[4], 0);
    EXPECT_TRUE(m_vTop[4]->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(m_vTop[4]->checkState(0), Qt::Unchecked);
    const QRect rc = m_pTree->visualItemRect(m_vTop[4]);
    // The box starts at the row's left top corner moved in by the style's focus frame margins, and
    // 2 more pixels land inside it. With margins of 2 and a row at (20, 80) the point is (24, 84).
    const QPoint ptChk(rc.left() + m_pTree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 2,
                       rc.top() + m_pTree->style()->pixelMetric(QStyle::PM_FocusFrameVMargin) + 2);
    ASSERT_TRUE(m_pTree->testChkIndicatorAtPos(ptChk));
    clickAt(ptChk);
    EXPECT_EQ(m_vTop[4]->checkState(0), Qt::Checked);
    clickAt(ptChk);
    EXPECT_EQ(m_vTop[4]->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(m_pTree->testChkIndicatorAtPos(center(m_vTop[3])));
}

TEST_F(TreeWidgetExTest, DragHoverExpandsOnlyOverTheArrowAfterItsDelay)
{
    m_pTree->setDragDropEnabled(true);
    dragEnterAt(center(m_vTop[1]));
    EXPECT_TRUE(m_pTree->isDragging());
    dragMoveTo(center(m_vTop[1])); // the row's text
    EXPECT_EQ(m_pTree->dragHoverItem(), m_vTop[1]);
    // Over the text the item is tracked as hovered, but no delay to expand it starts.
    EXPECT_FALSE(m_pTree->isAutoExpandArmed());

    QSignalSpy xExpanded(m_pTree.get(), &QTreeWidget::itemExpanded);
    QElapsedTimer t;
    t.start();
    dragMoveTo(arrowOf(m_vTop[1]));
    EXPECT_TRUE(m_pTree->isAutoExpandArmed());
    EXPECT_EQ(m_pTree->autoExpandItem(), m_vTop[1]);
    dragMoveTo(arrowOf(m_vTop[1])); // the same item does not restart the delay
    ASSERT_TRUE(xExpanded.wait(3000));
    // Only a lower bound is checked, since a busy machine may fire the timer late; the wait above
    // gives up after 3000 ms.
    EXPECT_GE(t.elapsed(), 450);
    EXPECT_TRUE(m_vTop[1]->isExpanded());
    EXPECT_FALSE(m_pTree->isAutoExpandArmed());

    // A drop ends the drag as a leave does: the dragging state and the hovered item are both
    // cleared.
    QDropEvent xDrop(center(m_vTop[0]), Qt::MoveAction, &m_xMime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_pTree->viewport(), &xDrop);
    EXPECT_FALSE(m_pTree->isDragging());
    EXPECT_EQ(m_pTree->dragHoverItem(), nullptr);
}

TEST_F(TreeWidgetExTest, DeletingTheArmedItemStopsAutoExpand)
{
    m_pTree->setDragDropEnabled(true);
    // B1 needs a row before the drag can point at its arrow, and it has an arrow because B1a is
    // below it.
    m_vTop[1]->setExpanded(true);
    dragEnterAt(center(m_vTop[0]));
    dragMoveTo(arrowOf(m_pB1));
    ASSERT_TRUE(m_pTree->isAutoExpandArmed());
    delete m_pB1; // an item made under a parent item, holding a plain child
    EXPECT_FALSE(m_pTree->isAutoExpandArmed());
    EXPECT_EQ(m_pTree->autoExpandItem(), nullptr);
    EXPECT_EQ(m_pTree->dragHoverItem(), nullptr);
}

TEST_F(TreeWidgetExTest, DyingItemsNeverLeaveTrackedPointers)
{
    // Child items (made under their parent, with no tree of their own) and plain items.
    m_vTop[1]->setExpanded(true);
    m_pB1->setExpanded(true);
    // Becoming current also triggers the item, so lastTriggered() now holds a pointer that the
    // deletion below would leave dangling.
    m_pTree->setCurrentItem(m_pB1a);
    ASSERT_EQ(m_pTree->lastTriggered(), m_pB1a);
    m_pTree->indicateItemDragHover(m_pB2);
    delete m_vTop[1]; // takes B1, B1a and B2 with it
    EXPECT_EQ(m_pTree->lastTriggered(), nullptr);
    EXPECT_EQ(m_pTree->dragHoverItem(), nullptr);

    // Taken out of the tree first, then deleted.
    m_pTree->indicateItemDragHover(m_vTop[2]);
    // Taking the item out is enough to drop the pointer to it: the caller owns it from here and
    // may delete it at any time.
    QTreeWidgetItem* pTaken = m_pTree->takeTopLevelItem(m_pTree->indexOfTopLevelItem(m_vTop[2]));
    EXPECT_EQ(m_pTree->dragHoverItem(), nullptr);
    delete pTaken;

    // An item whose tree died first.
    QTreeWidgetItem* pOrphan = m_pTree->takeTopLevelItem(0);
    // The orphan's destructor runs after this and must not reach for the tree it once belonged to.
    m_pTree.reset();
    delete pOrphan;
}

TEST_F(TreeWidgetExTest, AutoScrollZonesNearTheEdges)
{
    // Gives the vertical scroll bar a range; with five rows there would be nothing to scroll.
    for (int i = 0; i < 60; ++i)
        new Item(m_pTree.get());
    m_pTree->setDragDropEnabled(true);
    m_pTree->setAutoScrollMargin(16);
    dragEnterAt(QPoint(100, 100));
    const int h = m_pTree->viewport()->height();
    struct
    {
        int y;
        int nDir;
        int nInterval;
    } vCases[] = {{5, -1, 100},        {20, -1, 500},        {40, 0, 0},
                  {h - 1 - 5, 1, 100}, {h - 1 - 20, 1, 500}, {h / 2, 0, 0}};
    for (const auto& x : vCases) {
        dragMoveTo(QPoint(100, x.y));
        EXPECT_EQ(m_pTree->autoScrollInterval(), x.nInterval) << "y=" << x.y;
        // The direction is compared only where scrolling is expected; at interval 0 the test
        // leaves it open.
        if (x.nDir) {
            EXPECT_EQ(m_pTree->autoScrollDir(), x.nDir) << "y=" << x.y;
        }
    }
    dragMoveTo(QPoint(100, h - 3));
    const int nBefore = m_pTree->verticalScrollBar()->value();
    // Called directly instead of waiting for the timer. No events are handled in between, so
    // exactly one step is added.
    m_pTree->onAutoScroll();
    EXPECT_EQ(m_pTree->verticalScrollBar()->value(), nBefore + m_pTree->verticalScrollBar()->singleStep());
    QDragLeaveEvent xLeave;
    QApplication::sendEvent(m_pTree->viewport(), &xLeave);
    EXPECT_EQ(m_pTree->autoScrollInterval(), 0);
}

TEST_F(TreeWidgetExTest, MovePastDragDistanceStartsADragOfTheSelection)
{
    m_pTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pTree->setDragDropEnabled(true);
    click(m_vTop[0]);
    m_vTop[3]->setSelected(true);
    const QPoint pt = center(m_vTop[3]);
    // Pressing on a member of the selection must leave A and D both selected, or the drag below
    // would carry one item instead of two.
    send(QEvent::MouseButtonPress, pt);
    send(QEvent::MouseMove, pt + QPoint(1, 0));
    EXPECT_EQ(m_pTree->m_nDrags, 0);
    // The distance counts from the press, not from the last move, and reaching it exactly is
    // enough. The move by 1 pixel before stayed below it.
    send(QEvent::MouseMove, pt + QPoint(QApplication::startDragDistance(), 0));
    EXPECT_EQ(m_pTree->m_nDrags, 1);
    EXPECT_EQ(m_pTree->m_vDragged.size(), 2);
    EXPECT_TRUE(m_pTree->isDragging());
    send(QEvent::MouseButtonRelease, pt);
    EXPECT_FALSE(m_pTree->isDragging());
}

TEST_F(TreeWidgetExTest, SelectionListsDuringADragLeaveOutTheHoveredMember)
{
    m_pTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pTree->setDragDropEnabled(true);
    m_pTree->setCurrentItem(m_vTop[0]);
    m_vTop[2]->setSelected(true);
    m_vTop[3]->setSelected(true);
    // A, C and D are selected and the drag is over C, so the list is A and D: an item is not
    // offered as something to drop on itself.
    dragEnterAt(center(m_vTop[2]));
    QList<QTreeWidgetItem*> v = m_pTree->getSelItems();
    EXPECT_EQ(v.size(), 2);
    EXPECT_FALSE(v.contains(m_vTop[2]));
    dragEnterAt(center(m_vTop[0])); // the current item stays in
    EXPECT_EQ(m_pTree->getSelItems().size(), 3);

    TestTree xSingle;
    xSingle.setSelectionMode(QAbstractItemView::SingleSelection);
    // With nothing selected, single selection gives a list of one null entry rather than an empty
    // list, so callers must check the entry and not only the size.
    const QList<QTreeWidgetItem*> vNone = xSingle.getSelItems();
    ASSERT_EQ(vNone.size(), 1);
    EXPECT_EQ(vNone.at(0), nullptr);
}

TEST_F(TreeWidgetExTest, SelectionHelpers)
{
    m_pTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pTree->setCurrentItem(m_vTop[0]);
    // The null entry is skipped and not counted, so the result is 2.
    EXPECT_EQ(m_pTree->setSelectedItems({m_vTop[2], nullptr, m_vTop[3]}), 2);
    EXPECT_EQ(selectedTexts(), (QStringList{"C", "D"}));
    // B1 and B2 are in closed B and have no rows, so they are not picked up.
    m_pTree->invertSelection();
    EXPECT_EQ(selectedTexts(), (QStringList{"A", "B", "E"})); // the rows shown
    m_pTree->deselectAll();
    EXPECT_TRUE(m_pTree->selectedItems().isEmpty());

    m_pTree->setSelectionMode(QAbstractItemView::SingleSelection);
    EXPECT_TRUE(m_pTree->currentItemAlwaysSelected());
    m_pTree->setCurrentItem(m_vTop[4]);
    EXPECT_EQ(m_pTree->setSelectedItems({}), 1); // the current item stays outside extended mode

    TestTree xTree;
    auto* pOnly = new Item(&xTree);
    new Item(pOnly, 0);
    // Given no item, it falls back on the first top-level one.
    xTree.selectInitially(nullptr);
    EXPECT_EQ(xTree.currentItem(), pOnly);
    EXPECT_TRUE(pOnly->isExpanded()); // the only top-level item opens
    m_pTree->setCurrentItem(nullptr);
    m_pTree->selectInitially(m_vTop[1]);
    EXPECT_FALSE(m_vTop[1]->isExpanded()); // one of several top-level items stays closed
}

TEST_F(TreeWidgetExTest, BranchLinesStyleComesAndGoes)
{
    m_pTree->showLines(true);
    QStyle* pLines = m_pTree->style();
    EXPECT_NE(pLines, QApplication::style());
    m_pTree->showLines(true); // the same style again, no second one
    EXPECT_EQ(m_pTree->style(), pLines);
    m_pTree->showLines(false);
    // A widget without a style of its own reports the application's, so this shows that the lines
    // style was taken off again.
    EXPECT_EQ(m_pTree->style(), QApplication::style());
}

TEST_F(TreeWidgetExTest, StructureHelpers)
{
    EXPECT_EQ(m_pTree->posOf(m_vTop[3]), 3);
    EXPECT_EQ(m_pTree->posOf(m_pB2), 1);
    EXPECT_EQ(m_pTree->posOf(nullptr), -1);
    EXPECT_EQ(m_pTree->countOfChildren(nullptr, false), 5);
    // Null stands for the whole tree: 5 top-level items plus B1, B2 and B1a make 8. The flag
    // counts descendants at every depth and not only direct children.
    EXPECT_EQ(m_pTree->countOfChildren(nullptr, true), 8);
    EXPECT_EQ(m_pTree->countOfChildren(m_vTop[1], true), 3);
    EXPECT_EQ(m_pTree->previousSibling(m_vTop[0]), nullptr);
    EXPECT_EQ(m_pTree->nextSibling(m_vTop[3]), m_vTop[4]);
    EXPECT_EQ(m_pTree->nextSibling(m_pB2), nullptr);
    EXPECT_EQ(m_pTree->firstSiblingOf(m_pB2), m_pB1);
    EXPECT_EQ(m_pTree->lastSiblingOf(nullptr), m_vTop[4]);
    EXPECT_EQ(m_pTree->lastChildOfBranch(m_vTop[1]), m_pB2);
    // An item without children is its own result, so callers always get an item to go on from.
    EXPECT_EQ(m_pTree->lastChildOfBranch(m_vTop[0]), m_vTop[0]);
    EXPECT_EQ(m_pTree->indentationOfItem(m_pB1a), 3 * m_pTree->indentation());

    // The number is how many levels are opened: 2 opens B and B1, 1 opens B and closes B1 again,
    // and 0 closes everything.
    m_pTree->expandToLevel(2);
    QList<QTreeWidgetItem*> vOpen;
    m_pTree->expandedItems(nullptr, vOpen);
    EXPECT_EQ(vOpen, (QList<QTreeWidgetItem*>{m_vTop[1], m_pB1}));
    m_pTree->expandToLevel(1);
    EXPECT_TRUE(m_vTop[1]->isExpanded());
    EXPECT_FALSE(m_pB1->isExpanded());
    m_pTree->expandToLevel(0);
    EXPECT_FALSE(m_vTop[1]->isExpanded());
    m_pTree->expandItem(nullptr, true, true);
    EXPECT_TRUE(m_pB1->isExpanded());

    TestTree xEmpty;
    EXPECT_EQ(xEmpty.firstSiblingOf(nullptr), nullptr);
    EXPECT_EQ(xEmpty.adjacentItemBelow(nullptr), nullptr);
}

TEST_F(TreeWidgetExTest, AdjacentItemsLoadLazyBranches)
{
    // "E" promises children that the pane fills when it is expanded.
    m_vTop[4]->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    int nLoads = 0;
    QObject::connect(m_pTree.get(), &QTreeWidget::itemExpanded, [&](QTreeWidgetItem* p) {
        // Fills the branch only while it is empty, so opening it again adds no second E1 and
        // nLoads counts real loads.
        if (p == m_vTop[4] && p->childCount() == 0) {
            ++nLoads;
            (new QTreeWidgetItem(p))->setText(0, QStringLiteral("E1"));
        }
    });

    QStringList vDown;
    // The walk goes through closed branches as well: B is opened to reach B1 and closed again
    // behind it, and E has to be opened for its handler to create E1.
    for (QTreeWidgetItem* p = m_vTop[0]; p; p = m_pTree->adjacentItemBelow(p))
        vDown << p->text(0);
    EXPECT_EQ(vDown, (QStringList{"A", "B", "B1", "B1a", "B2", "C", "D", "E", "E1"}));
    EXPECT_EQ(nLoads, 1);
    EXPECT_FALSE(m_vTop[1]->isExpanded()); // opened and closed again

    QStringList vUp;
    // The same path backwards: above C comes the deepest last row of B, which is B2, then B1a, and
    // only then its parent B1.
    for (QTreeWidgetItem* p = m_pTree->lastChildOfBranch(m_vTop[4]); p; p = m_pTree->adjacentItemAbove(p))
        vUp << p->text(0);
    EXPECT_EQ(vUp, (QStringList{"E1", "E", "D", "C", "B2", "B1a", "B1", "B", "A"}));
}

TEST(TempValueChange, PutsEveryFieldBack)
{
    // Each field is given a value other than its default, so both the swap and the return can be
    // seen.
    _CTreeViewDispAttr xAttr;
    xAttr.m_sFontFamily = QStringLiteral("Serif");
    xAttr.m_clrBackground = Qt::yellow;
    xAttr.m_sBackgroundImgFn = QStringLiteral("/a.png");
    xAttr.m_bAlternatingColors = true;
    {
        // Puts default attributes into xAttr at once and the former ones back when the scope ends.
        // xAttr has to outlive the guard, which works through a pointer to it.
        _CTempValueChange<_CTreeViewDispAttr> xGuard(&xAttr, _CTreeViewDispAttr());
        EXPECT_TRUE(xAttr.m_sFontFamily.isEmpty());
        EXPECT_FALSE(xAttr.m_clrBackground.isValid());
        EXPECT_FALSE(xAttr.m_bAlternatingColors);
    }
    EXPECT_EQ(xAttr.m_sFontFamily, QStringLiteral("Serif"));
    EXPECT_EQ(xAttr.m_clrBackground, QColor(Qt::yellow));
    EXPECT_EQ(xAttr.m_sBackgroundImgFn, QStringLiteral("/a.png"));
    EXPECT_TRUE(xAttr.m_bAlternatingColors);
}
