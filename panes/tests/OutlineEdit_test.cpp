// Creating, renaming, icons, trashing and deleting through the outline, checked against
// what the storage holds afterwards.
#include "panes/tests/PanesTestEnv.h"

#include "core/Clock.h"
#include "settings/AppSettings.h"
#include "widgets/QMsgBox.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiResponder.h"
#include "testsupport/LogCapture.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <functional>

using namespace panes_test;

namespace {
using Answer = _CUiResponder::_CAnswer;

// Fixture for the editing tests: fill() writes a small tree straight into the storage and loads
// the view's top-level rows, after which a test acts through m_pView and compares rows, signals
// and log lines with what m_pDb holds. Items are kept as paths rather than row pointers because a
// reload replaces the row objects; row() looks up the present row for a path. The path members are
// empty until fill() has run.
class OutlineEdit : public OutlineTest
{
protected:
    // p (p1, [trashed], p2, p3), q
    void fill()
    {
        m_sP = addItem(*m_pDb, root(), QStringLiteral("p"), QStringLiteral("P"));
        m_sP1 = addItem(*m_pDb, m_sP, QStringLiteral("p1"), QStringLiteral("P1"));
        // The trashed folder lies between p1 and p2 in the storage but gets no row, so positions
        // among rows and among stored folders differ. A failed ASSERT here leaves fill() only; the
        // calling test runs on.
        ASSERT_TRUE(m_pDb->trashFolder(addItem(*m_pDb, m_sP, QStringLiteral("gone")), false));
        m_sP2 = addItem(*m_pDb, m_sP, QStringLiteral("p2"), QStringLiteral("P2"));
        m_sP3 = addItem(*m_pDb, m_sP, QStringLiteral("p3"), QStringLiteral("P3"));
        m_sQ = addItem(*m_pDb, root(), QStringLiteral("q"), QStringLiteral("Q"));
        // The items were added behind the view's back, so its top-level rows are loaded now. The
        // branch of p stays unloaded until a test opens it.
        m_pView->ensureChildItems(nullptr, false);
    }
    // Takes the text after the last slash, which suits newItem()'s result because that has no
    // trailing slash: ".../p/new" gives {"new"}, whereas ".../p/" would give {""}.
    QStringList leaf(const QString& sPath) const { return {sPath.section(QLatin1Char('/'), -1)}; }
    QString m_sP, m_sP1, m_sP2, m_sP3, m_sQ;
};

QAbstractButton* buttonOf(QDialog* pDlg, int nId)
{
    // Buttons are told apart by the property nBtnID. A button without it reads as 0, so 0 cannot
    // serve as an id here. The result is null when nothing matches, and the caller below clicks it
    // unchecked.
    for (QAbstractButton* p : pDlg->findChildren<QAbstractButton*>()) {
        if (p->property("nBtnID").toInt() == nId)
            return p;
    }
    return nullptr;
}
} // namespace

TEST_F(OutlineEdit, NewItemsLandWhereTheirRowsShowAcrossATrashedSibling)
{
    fill();
    // Watching starts after fill(), so loading p and q is not part of the sum below.
    QSignalSpy xCount(m_pView.get(), &QDbOutlineView::infoItemsCountChanged);
    // A child of a collapsed, unloaded row: loaded first, the new row once at the end.
    const QString sChild = m_pView->newItem(row(m_sP), QTreeWidgetEx::NewItemAsChild, QStringLiteral("New"));
    ASSERT_FALSE(sChild.isEmpty());
    EXPECT_TRUE(sChild.startsWith(m_sP));
    EXPECT_FALSE(sChild.endsWith(QLatin1Char('/')));
    const QString sChildName = sChild.section(QLatin1Char('/'), -1);
    EXPECT_EQ(rowNames(*m_pView, row(m_sP)), (QStringList{"p1", "p2", "p3", sChildName}));
    // The arguments are added up instead of the signals being counted, so the check holds whether
    // the loaded rows are reported singly or together.
    int nSum = 0;
    for (const QList<QVariant>& v : xCount)
        nSum += v.at(0).toInt();
    EXPECT_EQ(nSum, 4); // three loaded rows and the new one
    EXPECT_EQ(m_pDb->getHint(sChild + QLatin1Char('/')), QStringLiteral("New"));
    EXPECT_GE(m_pDb->idOfQsfPathReadonly(sChild), 0);

    const QString sAfter = m_pView->newItem(m_sP1, QTreeWidgetEx::NewItemAfter, QStringLiteral("After p1"));
    const QString sBefore =
        m_pView->newItem(m_sP3, QTreeWidgetEx::NewItemBefore, QStringLiteral("Before p3"));
    // With the two earlier insertions in place, this one goes directly before p1, giving First,
    // p1, After, p2, Before, p3, and the child made at the start stays last.
    const QString sFirst = m_pView->newItem(m_sP1, QTreeWidgetEx::NewItemBefore, QStringLiteral("First"));
    const QStringList vRows = rowNames(*m_pView, row(m_sP));
    EXPECT_EQ(vRows, (QStringList{leaf(sFirst)[0], "p1", leaf(sAfter)[0], "p2", leaf(sBefore)[0], "p3",
                                  sChildName}));
    // The order read back from storage agrees with the rows, after a reopen too.
    EXPECT_EQ(storedNames(*m_pDb, m_sP), vRows);
    reopen();
    m_pView->ensureChildItems(nullptr, false);
    // After the reopen only the top-level rows are loaded, so p has to be opened before its rows
    // can be compared.
    m_pView->expandBranch(m_sP, true, false);
    EXPECT_EQ(rowNames(*m_pView, row(m_sP)), vRows);

    // A sibling without a current row: a top-level item at the end.
    m_pView->setCurItem(nullptr, false);
    const QString sTop = m_pView->newItem(QTreeWidgetEx::NewItemAfter, QStringLiteral("Top"));
    EXPECT_EQ(rowNames(*m_pView).last(), leaf(sTop)[0]);
    // p and q hold indexes 0 and 1, so the new item is at 2. pathOf() ends in a slash and
    // newItem()'s result does not, hence the added one.
    EXPECT_EQ(m_pView->pathOf(m_pView->topLevelItem(2)), sTop + QLatin1Char('/'));
}

TEST_F(OutlineEdit, NewItemTitleIsStoredUnchangedAndAnUntitledOneOpensTheEditorLater)
{
    fill();
    // 7 + 300 = 307 characters, with leading and doubled blanks: setItemTitle() would fold and cut
    // such a text, while newItem() has to store it as given.
    const QString sLong = QStringLiteral("  a  b ") + QString(300, QLatin1Char('x'));
    const QString s = m_pView->newItem(m_sQ, QTreeWidgetEx::NewItemAfter, sLong);
    EXPECT_EQ(m_pDb->getHint(s), sLong);

    m_pView->m_bEditable = true;
    QSignalSpy xTrigger(m_pView.get(), &QDbOutlineView::itemTrigger);
    const QString sNew = m_pView->newItem(m_sQ, QTreeWidgetEx::NewItemAfter, QString());
    ASSERT_FALSE(sNew.isEmpty());
    // No events have run since newItem() was called, so the editor must not exist yet; the wait
    // that follows lets them run and the editor open.
    EXPECT_EQ(m_pView->findChild<QLineEdit*>(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pView->findChild<QLineEdit*>() != nullptr; }, 2000));
    EXPECT_EQ(m_pView->curPath(), sNew + QLatin1Char('/'));
    EXPECT_EQ(m_pView->findChild<QLineEdit*>()->text(), QString());
    ASSERT_GE(xTrigger.count(), 1);
    EXPECT_EQ(xTrigger.last().at(0).toString(), sNew + QLatin1Char('/'));
}

TEST_F(OutlineEdit, NewItemMakesNothingWithoutAReferenceFolderOrOnAReadonlyDatabase)
{
    fill();
    // The row is fetched first and the folder then removed through the storage alone, which leaves
    // a row with no folder behind it as the reference.
    QTreeWidgetItem* pP2 = row(m_sP2);
    ASSERT_TRUE(m_pDb->removeFolder(m_sP2, false));
    // Taken after the removal, so p2 is not in it: a p2 created again as a side effect would fail
    // the comparison just as a new sibling would.
    const QStringList vBefore = storedNames(*m_pDb, m_sP);
    EXPECT_EQ(m_pView->newItem(pP2, QTreeWidgetEx::NewItemAfter, QStringLiteral("x")), QString());
    EXPECT_EQ(m_pView->newItem(pP2, QTreeWidgetEx::NewItemAsChild, QStringLiteral("x")), QString());
    EXPECT_EQ(storedNames(*m_pDb, m_sP), vBefore); // no folder without a row
    EXPECT_TRUE(storedNames(*m_pDb, m_sP2).isEmpty());

    reopen();
    reopen(true);
    m_pView->ensureChildItems(nullptr, false);
    QSignalSpy xCount(m_pView.get(), &QDbOutlineView::infoItemsCountChanged);
    QSignalSpy xRenamed(m_pView.get(), &QDbOutlineView::infoItemRenamed);
    QSignalSpy xIcon(m_pView.get(), &QDbOutlineView::infoItemIconChanged);
    EXPECT_EQ(m_pView->newItem(m_sQ, QTreeWidgetEx::NewItemAsChild, QStringLiteral("x")), QString());
    EXPECT_FALSE(m_pView->setItemTitle(row(m_sQ), QStringLiteral("new")));
    EXPECT_FALSE(m_pView->setItemIcon(row(m_sQ), 3));
    // No answer is queued, because none of the calls below may get as far as asking; shown() would
    // list a box that did open.
    _CUiResponder::_CScope xUi;
    m_pView->trashItems({m_sQ});
    // deleteItemPermanently() takes no item, so q has to be made current for the call to have a
    // target.
    m_pView->setCurItem(row(m_sQ), false);
    m_pView->deleteItemPermanently();
    m_pView->trashItem(row(m_sQ));
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
    EXPECT_EQ(rowNames(*m_pView), (QStringList{"p", "q"}));
    // Counts cannot be negative, so a sum of 0 means that each of the three signals stayed silent.
    EXPECT_EQ(xCount.count() + xRenamed.count() + xIcon.count(), 0);
    EXPECT_EQ(m_pDb->getHint(m_sQ), QStringLiteral("Q"));
}

TEST_F(OutlineEdit, TitlesAreFoldedCutAndLoggedAndTheSameTitleChangesNothing)
{
    fill();
    QSignalSpy xRenamed(m_pView.get(), &QDbOutlineView::infoItemRenamed);
    tarnel_test::LogCapture xLog;
    EXPECT_TRUE(m_pView->setItemTitle(row(m_sQ), QStringLiteral("  two\t \n words  ")));
    EXPECT_EQ(m_pDb->getHint(m_sQ), QStringLiteral("two words"));
    EXPECT_EQ(xLog.count(QStringLiteral("D setItemTitle: Q --> two words [OK]")), 1);
    // The comparison is made after folding: "two  words" becomes "two words", which is already
    // stored, so the call returns false and the rename count stays at 1.
    EXPECT_FALSE(m_pView->setItemTitle(row(m_sQ), QStringLiteral("two  words")));
    EXPECT_EQ(xRenamed.count(), 1);

    // 254 + 1 + 45 = 300 characters. A cut at 255 ends exactly on the blank, so trimming must also
    // happen after the cut, leaving 254.
    const QString s300 = QString(254, QLatin1Char('a')) + QStringLiteral(" ") + QString(45, QLatin1Char('b'));
    EXPECT_TRUE(m_pView->setItemTitle(row(m_sQ), s300));
    EXPECT_EQ(m_pDb->getHint(m_sQ), QString(254, QLatin1Char('a'))); // 255 characters, trimmed
    _CTempValueChange<int> xMax(&g_xOpt.m_nNavOutlineItemTextMaxLen, 3);
    EXPECT_TRUE(m_pView->setItemTitle(row(m_sQ), QStringLiteral("abcdef")));
    EXPECT_EQ(row(m_sQ)->text(0), QStringLiteral("abc"));
    EXPECT_FALSE(m_pView->setItemTitle(nullptr, QStringLiteral("x")));
}

// The user selects an item, clicks it again (its title opens for editing), presses Del
// meaning to trash it, and Return: the title stays, stored and shown, and no rename is
// told. Blanks typed over the title end the same way; a new word is stored.
TEST_F(OutlineEdit, AnInPlaceEditEndedEmptyKeepsTheTitle)
{
    fill();
    m_pView->m_bEditable = true;
    // The clock stands still except for advance(), so the time between two edits does not depend
    // on how fast the test runs.
    _CClock::_CFixed xClock(_CClock::now());
    QSignalSpy xRenamed(m_pView.get(), &QDbOutlineView::infoItemRenamed);
    struct _CCase
    {
        const char* pszName;
        std::function<void(QLineEdit*)> fnKeys;
        const char* pszTitle; // stored and shown afterwards
        // A running total, as one spy covers all cases. The cases also share q without a reset, so
        // the one that renames it to "Quince" must come last.
        int nRenamed;
    };
    const _CCase vCases[] = {
        {"Del, Return",
         [](QLineEdit* p) {
             QTest::keyClick(p, Qt::Key_Delete);
             QTest::keyClick(p, Qt::Key_Return);
         },
         "Q", 0},
        {"Backspace, blanks, Return",
         [](QLineEdit* p) {
             QTest::keyClick(p, Qt::Key_Backspace);
             QTest::keyClicks(p, QStringLiteral("   "));
             QTest::keyClick(p, Qt::Key_Return);
         },
         "Q", 0},
        {"a new title",
         [](QLineEdit* p) {
             QTest::keyClicks(p, QStringLiteral("Quince"));
             QTest::keyClick(p, Qt::Key_Return);
         },
         "Quince", 1},
    };
    // The row is looked up at each click, and the click goes to the viewport, whose coordinates
    // visualItemRect() uses.
    const auto fnClick = [this](const QString& sPath) {
        QTest::mouseClick(m_pView->viewport(), Qt::LeftButton, Qt::NoModifier,
                          m_pView->visualItemRect(row(sPath)).center());
    };
    for (const _CCase& c : vCases) {
        SCOPED_TRACE(c.pszName);
        _CClock::advance(1000); // well after the last edit ended
        // Moving to p first makes the next click on q merely select it. Otherwise q would still be
        // current from the previous case and that click could already open the editor.
        fnClick(m_sP);
        fnClick(m_sQ);
        ASSERT_EQ(m_pView->currentItem(), row(m_sQ));
        fnClick(m_sQ); // again: the title opens for editing
        QLineEdit* pEdit = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                // The predicate also hands the editor out through pEdit; it must be visible, not
                // merely created, before keys are sent to it.
                pEdit = m_pView->findChild<QLineEdit*>();
                return pEdit && pEdit->isVisible();
            },
            5000));
        // The key sequences rely on the whole title being selected: a single Del or Backspace then
        // empties it, and typing replaces it.
        EXPECT_EQ(pEdit->selectedText(), m_pDb->getHint(m_sQ));
        c.fnKeys(pEdit);
        // The editor object is gone after this wait, so pEdit must not be used below.
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_pView->findChild<QLineEdit*>() == nullptr; }, 5000));
        EXPECT_EQ(m_pDb->getHint(m_sQ), QLatin1String(c.pszTitle));
        EXPECT_EQ(row(m_sQ)->text(0), QLatin1String(c.pszTitle));
        EXPECT_EQ(xRenamed.count(), c.nRenamed);
    }
    // A text made the title (the editor's selection) that holds only blanks changes nothing.
    EXPECT_FALSE(m_pView->setItemTitle(row(m_sQ), QStringLiteral(" \t\n ")));
    EXPECT_EQ(m_pDb->getHint(m_sQ), QStringLiteral("Quince"));
}

TEST_F(OutlineEdit, IconIdsGoToSlotZeroAndTheDefaultKeepsTheOtherValues)
{
    fill();
    QSignalSpy xIcon(m_pView.get(), &QDbOutlineView::infoItemIconChanged);
    const _CDbEntry h = m_pDb->getFolder(m_sQ);
    const struct
    {
        std::vector<qint64> vBefore;
        qint64 nId;
        // Slot 0 holds the icon id. With -1 for the default, {5, 9} becomes {-1, 9} because the 9
        // must stay in slot 1, while {5} has nothing else to keep and becomes empty.
        std::vector<qint64> vAfter;
    } vCases[] = {
        {{}, 7, {7}}, {{1, 2}, 7, {7, 2}}, {{5, 9}, -1, {-1, 9}}, {{5}, -1, {}}, {{}, -1, {}},
    };
    tarnel_test::LogCapture xLog;
    for (const auto& x : vCases) {
        // All cases use the same folder, so the values left by the previous one are cleared first.
        ASSERT_TRUE(m_pDb->clearAppData(h));
        for (size_t i = 0; i < x.vBefore.size(); ++i)
            ASSERT_TRUE(m_pDb->setAppDataAt(h, qint64(i), x.vBefore[i]));
        EXPECT_TRUE(m_pView->setItemIcon(row(m_sQ), x.nId));
        std::vector<qint64> v;
        m_pDb->getAppData(h, v);
        EXPECT_EQ(v, x.vAfter) << x.nId;
    }
    // One signal per case, including the last, where the default is set on an item that had no
    // values. Setting an unchanged title, by contrast, is silent.
    EXPECT_EQ(xIcon.count(), 5);
    EXPECT_EQ(xIcon.last().at(0).toString(), m_sQ);
    EXPECT_EQ(xLog.count(QStringLiteral("D setItemIcon: Q --> 7 sQsfPath=/Viduruvid/data/q/ [OK]")), 2);

    // A row whose folder is gone: logged as failed, nothing emitted.
    ASSERT_TRUE(m_pDb->removeFolder(m_sQ, false));
    EXPECT_FALSE(m_pView->setItemIcon(row(m_sQ), 3));
    EXPECT_EQ(xLog.count(QStringLiteral("D setItemIcon: Q --> 3 sQsfPath=/Viduruvid/data/q/ [Failed]")), 1);
    EXPECT_EQ(xIcon.count(), 5);
    // The path that names no item must not keep p1 from getting its icon. The branch of p has not
    // been opened in this test, so p1 is reached by path alone.
    m_pView->setItemsIcon({m_sP1, QStringLiteral("/Viduruvid/data/none/")}, 4);
    EXPECT_EQ(m_pDb->getAppDataAt(m_sP1, 0, -1), 4);
}

TEST_F(OutlineEdit, TrashConfirmationListsAtMost25TitlesAndNoChangesNothing)
{
    QStringList vAll;
    // Item 3 gets no title, to show what the box lists for an untitled item.
    for (int i = 0; i < 30; ++i)
        vAll << addItem(*m_pDb, root(), QStringLiteral("i%1").arg(i, 2, 10, QLatin1Char('0')),
                        i == 3 ? QString() : QStringLiteral("T%1").arg(i));
    m_pView->ensureChildItems(nullptr, false);
    _CUiResponder::_CScope xUi;
    const struct
    {
        int nItems;
        int nLines;
        // The dots line follows the 25th title whether or not more items exist: 30 and 25 items
        // both give 25 + 1 = 26 lines, 3 items give 3.
        bool bMore;
    } vCases[] = {{30, 26, true}, {25, 26, true}, {3, 3, false}};
    for (const auto& x : vCases) {
        // The answer is queued beforehand because trashItems() does not return until its box has
        // been answered.
        _CUiResponder::push(Answer::button(QMsgBox::BtnNo));
        m_pView->trashItems(vAll.mid(0, x.nItems));
        const _CUiResponder::_CShown& xShown = _CUiResponder::shown().last();
        // The message line, the empty line after it, then the titles.
        const QStringList vTitles = xShown.vLines.mid(2);
        EXPECT_EQ(vTitles.size(), x.nLines) << x.nItems;
        EXPECT_EQ(vTitles.last() == QStringLiteral("... ..."), x.bMore) << x.nItems;
        // Index 3 is the untitled item. The case with 3 items has no such index, and the default
        // value lets it pass.
        EXPECT_EQ(vTitles.value(3, QStringLiteral("....")), QStringLiteral("...."));
        EXPECT_EQ(
            xShown.vLines.first(),
            QStringLiteral("Trashing the selected info item(s) including child items if any; Proceed?"));
    }
    EXPECT_EQ(m_pView->topLevelItemCount(), 30);
    EXPECT_EQ(storedNames(*m_pDb, root()).size(), 30);
    _CUiResponder::push(Answer::button(QMsgBox::BtnCancel));
    m_pView->trashItems(vAll);
    EXPECT_EQ(storedNames(*m_pDb, root()).size(), 30);
    m_pView->trashItems({QStringLiteral("/Viduruvid/data/none/")}); // no rows: no box
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(OutlineEdit, TrashingDropsTheCounterByTheLoadedBranchAndOpensTheParent)
{
    fill();
    // Added before the branch is opened below, so that p1 has a loaded child to be counted.
    addItem(*m_pDb, m_sP1, QStringLiteral("deep"));
    int nCount = 0;
    QObject::connect(m_pView.get(), &QDbOutlineView::infoItemsCountChanged, [&](int n) { nCount += n; });
    QSignalSpy xTrashed(m_pView.get(), &QDbOutlineView::infoItemTrashed);
    QSignalSpy xTrigger(m_pView.get(), &QDbOutlineView::itemTrigger);
    row(m_sP)->setExpanded(true);
    row(m_sP1)->setExpanded(true);
    // Opening the two branches reported their rows as added; the reset leaves only the changes
    // made by trashing.
    nCount = 0;
    m_pView->setCurItem(nullptr, false);

    _CUiResponder::_CScope xUi;
    _CUiResponder::push(Answer::button(QMsgBox::BtnYes));
    // The child's own path comes along too: taken out with its parent row, it is skipped.
    m_pView->trashItems({m_sP1, m_sP1 + QStringLiteral("deep/"), m_sP2, m_sP3});
    // The box lists all four given paths, the untitled "deep" as dots, although only three items
    // are trashed on their own.
    EXPECT_EQ(_CUiResponder::shown().last().vLines.mid(2), (QStringList{"P1", "....", "P2", "P3"}));
    // p1 goes together with its loaded child, then p2 and p3 singly: -2 - 1 - 1 = -4. The child is
    // not subtracted a second time for its own path.
    EXPECT_EQ(nCount, -(1 + 1) - 1 - 1);
    EXPECT_EQ(xTrashed.count(), 3);
    EXPECT_EQ(xTrashed.at(0).at(0).toString(), m_sP1);
    EXPECT_TRUE(rowNames(*m_pView, row(m_sP)).isEmpty());
    EXPECT_TRUE(storedNames(*m_pDb, m_sP).isEmpty());
    // Nothing stays selected: the parent becomes current and is opened.
    EXPECT_EQ(m_pView->curPath(), m_sP);
    ASSERT_GE(xTrigger.count(), 1);
    EXPECT_EQ(xTrigger.last().at(0).toString(), m_sP);
}

TEST_F(OutlineEdit, TrashingTheSelectionKeepsOutermostItemsAndRowsAreHeldByPathAcrossTheBox)
{
    fill();
    row(m_sP)->setExpanded(true);
    // Without a multiple-selection mode, selecting p2 and q would deselect p, and the nested
    // selection could not arise.
    m_pView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pView->setCurItem(row(m_sP), false);
    row(m_sP2)->setSelected(true);
    row(m_sQ)->setSelected(true);
    _CUiResponder::_CScope xUi;
    // While the box is open a timer reloads the whole tree: every row object goes.
    _CUiResponder::push(Answer::interact([this](QDialog* pDlg) {
        // This runs inside trashSelectedItems(), before it acts on the answer. Row pointers it had
        // kept from before the box would now dangle, so the rows must be found again by path.
        m_pView->ensureChildItems(nullptr, false);
        buttonOf(pDlg, QMsgBox::BtnYes)->click();
    }));
    m_pView->trashSelectedItems();
    EXPECT_EQ(_CUiResponder::shown().last().vLines.mid(2), (QStringList{"P", "Q"}));
    EXPECT_TRUE(rowNames(*m_pView).isEmpty());
    EXPECT_TRUE(storedNames(*m_pDb, root()).isEmpty());
    // Trashing renames the folder, here p to "p.~.1". That p2 still has its plain name inside
    // shows it went along with p and was not trashed separately.
    EXPECT_TRUE(m_pDb->isFolder(root() + QStringLiteral("p.~.1/p2/")));
}

TEST_F(OutlineEdit, PermanentDeletionCountsLoadedRowsAndReportsTheItemsOwnPath)
{
    fill();
    int nCount = 0;
    QObject::connect(m_pView.get(), &QDbOutlineView::infoItemsCountChanged, [&](int n) { nCount += n; });
    QSignalSpy xTrashed(m_pView.get(), &QDbOutlineView::infoItemTrashed);
    row(m_sP)->setExpanded(true);
    nCount = 0;
    m_pView->setCurItem(row(m_sP), false);
    _CUiResponder::_CScope xUi;
    _CUiResponder::push(Answer::button(QMsgBox::BtnYes));
    m_pView->deleteItemPermanently();
    EXPECT_EQ(_CUiResponder::shown().last().vLines.first(),
              QStringLiteral("Permanently deleting the selected info item(s) including child items if any; "
                             "Are you sure?"));
    // p and its three loaded rows; the trashed folder inside p has no row and is not counted.
    EXPECT_EQ(nCount, -4);
    ASSERT_EQ(xTrashed.count(), 1);
    EXPECT_EQ(xTrashed.at(0).at(0).toString(), m_sP);
    EXPECT_EQ(storedNames(*m_pDb, root()), QStringList{"q"});
    // A trashed folder does not appear in storedNames(), so only this check tells a real deletion
    // from a move to the trash.
    EXPECT_FALSE(m_pDb->exists(root() + QStringLiteral("p.~.1/")));
}

TEST(OutlinePaths, ExcludeNestedPathsKeepsTheOutermostInOrder)
{
    // In the first case the ancestor "/r/a/" comes after its descendant and still removes it, so
    // one forward pass comparing with earlier paths would not do. The fourth case drops the empty
    // string and takes "/r//a" as equal to "/r/a/", not nested in it.
    const struct
    {
        QStringList vIn;
        QStringList vOut;
    } vCases[] = {
        {{"/r/a/b/", "/r/c/", "/r/a/"}, {"/r/c/", "/r/a/"}},
        {{"/r/a/", "/r/a/b/", "/r/a/b/c"}, {"/r/a/"}},
        {{"/x/a", "/x/ab"}, {"/x/a", "/x/ab"}},                       // component-wise, not by prefix
        {{"/r/a/", "", "/r//a", "/r/b"}, {"/r/a/", "/r//a", "/r/b"}}, // a path twice stays twice
        {{"/r/A/b", "/r/a/"}, {"/r/A/b", "/r/a/"}},                   // letter case counts
        {{}, {}},
    };
    for (const auto& x : vCases) {
        // The function edits the list in place; working on a copy keeps the input for the failure
        // message.
        QStringList v = x.vIn;
        QDbOutlineView::_excludeNestedPaths(v);
        EXPECT_EQ(v, x.vOut) << qPrintable(x.vIn.join(QLatin1Char(' ')));
    }
}
