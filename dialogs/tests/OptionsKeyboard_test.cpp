// The keyboard page: real key presses on the command list, conflicts, clearing and
// resetting from the default shortcuts file, the filter, sorting and the reload, and the
// shipped default shortcuts file.
#include "dialogs/QDlgOptions.h"
#include "dialogs/tests/OptionsTestUtil.h"

#include "core/KeyValEntries.h"
#include "core/TextFile.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/TempDir.h"
#include "widgets/QLineEditQueryInput.h"
#include "widgets/QMsgBox.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/QTreeWidgetEx.h"
#include "widgets/UiResponder.h"

#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace options_test;

namespace {

// Drives the keyboard page of the options dialog with simulated key presses, clicks and filter
// texts, then reads the results from the command list. The fixture registers five actions before a
// test builds its dialog, and their order fixes the row numbers the tests use. A row's shortcut is
// kept twice in column 2: as native text for display and as portable text under Qt::UserRole.
// Where a question box will appear, its answer has to be pushed to the responder before the key or
// click that raises it. Resetting from a defaults file spans two processes: one test writes the
// file and starts a child, which does the checks.
class OptionsKeyboard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetSettings();
        // The order here gives the row numbers: 0 Save, 1 Copy, 2 Heading, 3 "find text", 4
        // Options. Rows 3 and 4 start without a shortcut, and the small "f" matters to the sorting
        // test.
        m_xActions.add("Menu.Database.Save", "Save changes", "Commit changes to current database", "Ctrl+S");
        m_xActions.add("Menu.Edit.Copy", "Copy", "Copy the selection", "Ctrl+C");
        m_xActions.add("Menu.StyleSheet.Item1", "Heading", "Apply the style Heading", "Ctrl+1");
        m_xActions.add("Menu.Edit.Find", "find text", "Find text in the content");
        m_xActions.add("Menu.App.Options", "Options ...", "Preferences, configurations & settings");
    }

    QTreeWidgetEx* list(const QDlgOptions& x) const { return ctl<QTreeWidgetEx>(x, "CommandList"); }
    QString status(const QDlgOptions& x) const { return ctl<QLabel>(x, "KeyboardStatus")->text(); }
    // The display and portable shortcut of each row, "native|portable".
    QStringList shortcuts(const QDlgOptions& x) const
    {
        QStringList v;
        for (int i = 0; i < list(x)->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* p = list(x)->topLevelItem(i);
            // A row without a shortcut gives just "|". Joining both forms lets one comparison
            // catch a change that reached only the display text or only the stored value.
            v << p->text(2) + "|" + p->data(2, Qt::UserRole).toString();
        }
        return v;
    }
    QTreeWidgetItem* row(const QDlgOptions& x, int i) const { return list(x)->topLevelItem(i); }
    QStringList columnTexts(const QDlgOptions& x, int nCol) const
    {
        QStringList v;
        for (int i = 0; i < list(x)->topLevelItemCount(); ++i)
            v << list(x)->topLevelItem(i)->text(nCol);
        return v;
    }

    // As a member it keeps the actions registered for the whole test. GoogleTest builds a new
    // fixture for each test, so actions added by one test do not reach the next through it.
    Actions m_xActions;
};

// The exact text of the status label after a refused key; keys that are merely ignored leave the
// label empty.
const QString c_sHint =
    QStringLiteral("Invalid shortcut; Please hit a keyboard combination or a function key");

} // namespace

TEST_F(OptionsKeyboard, RowsHoldNumberTextShortcutDescriptionAndId)
{
    // This sixth action has an empty status tip, which is what keeps it out of the list.
    m_xActions.add("Menu.NoTip", "No tip", "");
    QDlgOptions xDlg(nullptr);
    QTreeWidgetEx* pList = list(xDlg);
    ASSERT_EQ(pList->topLevelItemCount(), 5); // the action without a status tip is left out
    EXPECT_EQ(pList->headerItem()->text(0), "No.");
    EXPECT_EQ(pList->headerItem()->text(4), "Tag");
    const QTreeWidgetItem* p = row(xDlg, 0);
    EXPECT_EQ(p->text(0), "1");
    EXPECT_EQ(p->data(0, Qt::UserRole).toInt(), 1);
    EXPECT_EQ(p->text(1), "Save changes");
    // Native text differs between platforms, so the expected value is computed; the stored
    // portable form is "Ctrl+S" everywhere.
    EXPECT_EQ(p->text(2), QKeySequence("Ctrl+S").toString(QKeySequence::NativeText));
    EXPECT_EQ(p->data(2, Qt::UserRole).toString(), "Ctrl+S");
    EXPECT_EQ(p->text(3), "Commit changes to current database");
    EXPECT_EQ(p->data(4, Qt::UserRole).toString(), "Menu.Database.Save");
    // With sorting off the rows stay in registration order. The header is clickable all the same,
    // because a click on it is what turns sorting on.
    EXPECT_FALSE(pList->isSortingEnabled());
    EXPECT_TRUE(pList->header()->sectionsClickable());
}

TEST_F(OptionsKeyboard, HeaderTextsAndIconSizeFollowTheSettings)
{
    // The entry is split at "|", and its four parts give four columns instead of the usual five.
    // It has to be in place before the dialog is built.
    iniPut(g_xOpt.m_xLangEntries, "List.Header.Commands", "N|C|S|D");
    g_xOpt.m_nAppUIIconSizeZoomLevel = 150;
    g_xOpt.m_nAppUIIconSizeListItem = 16;
    QDlgOptions xDlg(nullptr);
    EXPECT_EQ(list(xDlg)->columnCount(), 4);
    EXPECT_EQ(list(xDlg)->headerItem()->text(3), "D");
    // The item size is scaled by the zoom in percent: 16 * 150 / 100 = 24.
    EXPECT_EQ(list(xDlg)->iconSize(), QSize(24, 24));
    EXPECT_EQ(list(xDlg)->columnWidth(3), 250);
}

TEST_F(OptionsKeyboard, KeysPressedOnTheListBecomeShortcutsOrAreRefusedWithTheHint)
{
    // Each key has one of three outcomes: assigned (pszPortable is set), refused with the hint
    // (null and true), or left alone silently (null and false), as with navigation keys and a lone
    // modifier. Shift by itself does not make a letter or digit a shortcut, so Shift+A is refused,
    // but it does count with a function key: Shift+F5 is taken.
    struct
    {
        Qt::Key nKey;
        Qt::KeyboardModifiers nMods;
        const char* pszPortable; // null: refused
        bool bHint;
    } const vCases[] = {
        {Qt::Key_A, Qt::NoModifier, nullptr, true},
        {Qt::Key_Space, Qt::NoModifier, nullptr, true},
        {Qt::Key_Return, Qt::NoModifier, nullptr, true},
        {Qt::Key_A, Qt::ShiftModifier, nullptr, true},
        {Qt::Key_1, Qt::ShiftModifier, nullptr, true},
        {Qt::Key_Plus, Qt::ShiftModifier, nullptr, true},
        {Qt::Key_Plus, Qt::NoModifier, nullptr, false},
        {Qt::Key_Down, Qt::NoModifier, nullptr, false},
        {Qt::Key_PageUp, Qt::NoModifier, nullptr, false},
        {Qt::Key_Home, Qt::NoModifier, nullptr, false},
        {Qt::Key_Shift, Qt::ShiftModifier, nullptr, false},
        {Qt::Key_F5, Qt::NoModifier, "F5", false},
        {Qt::Key_Delete, Qt::NoModifier, "Del", false},
        {Qt::Key_F5, Qt::ShiftModifier, "Shift+F5", false},
        {Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+A", false},
        {Qt::Key_Up, Qt::AltModifier, "Alt+Up", false},
        {Qt::Key_Up, Qt::ControlModifier, "Ctrl+Up", false},
        {Qt::Key_F5, Qt::KeypadModifier, "F5", false},
    };
    // A new dialog for each case keeps a shortcut assigned by one case from changing the next.
    for (const auto& c : vCases) {
        QDlgOptions xDlg(nullptr);
        list(xDlg)->setCurrentItem(row(xDlg, 3)); // "find text", no shortcut yet
        const QStringList vBefore = shortcuts(xDlg);
        QTest::keyClick(list(xDlg), c.nKey, c.nMods);
        // Names the key combination in the message of a failing check, since all cases run through
        // the same lines.
        SCOPED_TRACE(QKeySequence(c.nKey | int(c.nMods)).toString().toStdString());
        EXPECT_EQ(status(xDlg).isEmpty(), !c.bHint);
        if (c.bHint) {
            EXPECT_EQ(status(xDlg), c_sHint);
        }
        QStringList vExpect = vBefore;
        // All rows are compared, but only row 3 may differ from before: Ctrl+Shift+A turns its "|"
        // into the native text followed by "|Ctrl+Shift+A". For a refused or ignored key the
        // expected list stays as it was. F5 with the keypad modifier is stored as plain "F5".
        if (c.pszPortable)
            vExpect[3] = QKeySequence(c.pszPortable).toString(QKeySequence::NativeText) + "|" + c.pszPortable;
        EXPECT_EQ(shortcuts(xDlg), vExpect);
    }
}

TEST_F(OptionsKeyboard, NavigationKeysMoveTheRowAndOtherKeysAreConsumed)
{
    QDlgOptions xDlg(nullptr);
    xDlg.show();
    list(xDlg)->setCurrentItem(row(xDlg, 1));
    QTest::keyClick(list(xDlg), Qt::Key_Down);
    EXPECT_EQ(list(xDlg)->currentItem(), row(xDlg, 2));
    QTest::keyClick(list(xDlg), Qt::Key_Home);
    EXPECT_EQ(list(xDlg)->currentItem(), row(xDlg, 0));
    // A key taken as a shortcut does not reach the list or the dialog's default button.
    QSignalSpy xAccepted(&xDlg, &QDialog::accepted);
    // Return alone is refused as a shortcut but still swallowed; if it got through, the default OK
    // button would accept the dialog. Ctrl+End is assigned and replaces Ctrl+S on row 0 instead of
    // moving to the last row.
    QTest::keyClick(list(xDlg), Qt::Key_Return);
    QTest::keyClick(list(xDlg), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(list(xDlg)->currentItem(), row(xDlg, 0));
    EXPECT_EQ(xAccepted.count(), 0);
    EXPECT_EQ(row(xDlg, 0)->data(2, Qt::UserRole).toString(), "Ctrl+End");
    // Without a current row the list gets its keys unexamined.
    list(xDlg)->setCurrentItem(nullptr);
    // With a current row the key A would bring up the hint, so an empty status shows that the
    // shortcut check was skipped.
    QTest::keyClick(list(xDlg), Qt::Key_A);
    EXPECT_TRUE(status(xDlg).isEmpty());
}

TEST_F(OptionsKeyboard, EscapeIsAssignedAndThenClosesTheDialog)
{
    QDlgOptions xDlg(nullptr);
    // The dialog has to be shown first, or isVisible() would be false at the end whether or not
    // Esc closed it.
    xDlg.show();
    list(xDlg)->setCurrentItem(row(xDlg, 3));
    QSignalSpy xRejected(&xDlg, &QDialog::rejected);
    // Unlike Return, Esc is both stored on the row and passed on to the dialog, which rejects.
    QTest::keyClick(list(xDlg), Qt::Key_Escape);
    EXPECT_EQ(row(xDlg, 3)->data(2, Qt::UserRole).toString(), "Esc");
    EXPECT_EQ(xRejected.count(), 1);
    EXPECT_FALSE(xDlg.isVisible());
}

TEST_F(OptionsKeyboard, AShortcutInUseMovesOnYesAndStaysOnNoHiddenRowsIncluded)
{
    _CUiResponder::_CScope xResponder;
    // The style row is hidden by the prefix filter of the style-sheet manager's opening.
    QDlgOptions xDlg(nullptr, "Menu.Edit", "Menu.Edit.Find");
    ASSERT_TRUE(row(xDlg, 2)->isHidden());
    ASSERT_EQ(list(xDlg)->currentItem(), row(xDlg, 3));
    // The answer has to be waiting before the key press, because keyClick() delivers the key
    // synchronously and the question comes up inside that call.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    QTest::keyClick(list(xDlg), Qt::Key_1, Qt::ControlModifier);
    // After No nothing changes on either side: the hidden row keeps Ctrl+1 and row 3 stays empty.
    EXPECT_EQ(row(xDlg, 2)->data(2, Qt::UserRole).toString(), "Ctrl+1");
    EXPECT_TRUE(row(xDlg, 3)->data(2, Qt::UserRole).toString().isEmpty());
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    const auto& xBox = _CUiResponder::shown()[0];
    EXPECT_EQ(xBox.sKind, "Question");
    // The question is followed by the text, shortcut, description and id of the row that holds the
    // shortcut now. That matters here because this row is hidden from the user. mid(0, 5) leaves
    // later lines of the box unchecked.
    EXPECT_EQ(textLines(xBox.vLines).mid(0, 5),
              QStringList({"The keyboard shortcut is already in use; Proceed anyway?", "Heading",
                           QKeySequence("Ctrl+1").toString(QKeySequence::NativeText),
                           "Apply the style Heading", "Menu.StyleSheet.Item1"}));

    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    QTest::keyClick(list(xDlg), Qt::Key_1, Qt::ControlModifier);
    // On Yes the old owner loses both the display text and the stored value, so the shortcut moves
    // and is not held by two rows.
    EXPECT_EQ(row(xDlg, 2)->text(2), "");
    EXPECT_TRUE(row(xDlg, 2)->data(2, Qt::UserRole).toString().isEmpty());
    EXPECT_EQ(row(xDlg, 3)->data(2, Qt::UserRole).toString(), "Ctrl+1");
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(OptionsKeyboard, ClearingActsOnTheRowOrOnTheShownRows)
{
    _CUiResponder::_CScope xResponder;
    QDlgOptions xDlg(nullptr);
    list(xDlg)->setCurrentItem(row(xDlg, 0));
    ctl<QPushButtonEx>(xDlg, "Dlg.Options.Keyboard.Clear")->click();
    EXPECT_TRUE(row(xDlg, 0)->data(2, Qt::UserRole).toString().isEmpty());
    // Clear works without a question. Once the row is empty there is nothing left to clear, so the
    // button goes off, and the focus returns to the list where the next key press can set a new
    // shortcut.
    EXPECT_FALSE(ctl<QPushButtonEx>(xDlg, "Dlg.Options.Keyboard.Clear")->isEnabled());
    EXPECT_EQ(xDlg.focusWidget(), list(xDlg));

    // While the filter hides rows, Clear all leaves their shortcuts alone.
    ctl<QLineEditQueryInput>(xDlg, "Dlg.Options.Keyboard.Filter")->setText("copy");
    // Only row 1 contains "copy", so it is the only row shown for both Clear all attempts.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    ctl<QPushButtonEx>(xDlg, "Dlg.Options.Keyboard.ClearAll")->click();
    EXPECT_EQ(row(xDlg, 1)->data(2, Qt::UserRole).toString(), "Ctrl+C");
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    ctl<QPushButtonEx>(xDlg, "Dlg.Options.Keyboard.ClearAll")->click();
    EXPECT_TRUE(row(xDlg, 1)->data(2, Qt::UserRole).toString().isEmpty());
    // Row 2 was hidden by the filter, so its Ctrl+1 survives the confirmed Clear all.
    EXPECT_EQ(row(xDlg, 2)->data(2, Qt::UserRole).toString(), "Ctrl+1");
    // Boxes are recorded in order, so index 1 is the second Clear all, the one answered with Yes.
    // value() returns an empty default when there is no such box, which fails the check without
    // reading past the end.
    EXPECT_EQ(_CUiResponder::shown().value(1).vLines.value(0),
              "Clearing all existing keyboard shortcuts; Proceed?");
}

TEST_F(OptionsKeyboard, TheFilterNarrowsTheListAndShowsPrefixHiddenRowsAgain)
{
    QDlgOptions xDlg(nullptr, "Menu.Edit", QString());
    auto* pFilter = ctl<QLineEditQueryInput>(xDlg, "Dlg.Options.Keyboard.Filter");
    EXPECT_EQ(pFilter->placeholderText(), "Filter ...");
    // Reads column 4, the command id, of the rows that are not hidden, in list order.
    auto shownIds = [&] {
        QStringList v;
        for (int i = 0; i < list(xDlg)->topLevelItemCount(); ++i) {
            if (!row(xDlg, i)->isHidden())
                v << row(xDlg, i)->text(4);
        }
        return v;
    };
    EXPECT_EQ(shownIds(), QStringList({"Menu.Edit.Copy", "Menu.Edit.Find"}));
    // Spaces around the text and the case of the letters are ignored. Row 2 was hidden by the
    // "Menu.Edit" prefix and shows again, so a typed filter replaces the prefix instead of
    // narrowing it further.
    QTest::keyClicks(pFilter, "  HEADING ");
    ASSERT_EQ(pFilter->text(), "  HEADING ");
    EXPECT_EQ(shownIds(), QStringList({"Menu.StyleSheet.Item1"})); // matched across the joined columns
    // The shown row also becomes the current one.
    EXPECT_EQ(list(xDlg)->currentItem(), row(xDlg, 2));
    // Runs through row 2 column by column: number 3, text, native shortcut, start of the
    // description. It can match only if the columns are joined in this order with a single space
    // between them.
    pFilter->setText("3 heading " + QKeySequence("Ctrl+1").toString(QKeySequence::NativeText) + " apply");
    EXPECT_EQ(shownIds(), QStringList({"Menu.StyleSheet.Item1"}));
    pFilter->setText("no such command");
    EXPECT_TRUE(shownIds().isEmpty());
    EXPECT_EQ(list(xDlg)->currentItem(), row(xDlg, 2)); // kept
    pFilter->clear();
    // An empty filter shows all five rows and does not bring back the prefix, which had left only
    // two.
    EXPECT_EQ(shownIds().size(), 5);
}

TEST_F(OptionsKeyboard, SortingComparesNumbersAsNumbersAndTextsAsBytesAndDoubleClickReloads)
{
    // Five rows plus eight make 13, so the numbers reach two digits and a numeric sort can be told
    // from a text sort.
    for (int i = 0; i < 8; ++i)
        m_xActions.add(QStringLiteral("Menu.More.%1").arg(i), QStringLiteral("more %1").arg(i), "More");
    QDlgOptions xDlg(nullptr);
    QTreeWidgetEx* pList = list(xDlg);
    QHeaderView* pHeader = pList->header();
    // Emitting the header's signal stands in for a mouse click, so no click position has to be
    // worked out.
    emit pHeader->sectionClicked(1);
    ASSERT_TRUE(pList->isSortingEnabled());
    QStringList vTexts = columnTexts(xDlg, 1);
    // In byte order capitals come before small letters: Copy, Heading, Options ..., Save changes,
    // then "find text" and the "more" rows. A comparison that ignored case would put "find text"
    // second.
    EXPECT_EQ(vTexts.mid(0, 3), QStringList({"Copy", "Heading", "Options ..."})); // capitals first
    EXPECT_EQ(vTexts.mid(4, 2), QStringList({"find text", "more 0"}));

    // The last five of 13 numbers are 9 to 13. Sorted as text they would run 1, 10, 11, 12, 13, 2
    // and so on, with "5" at index 8.
    pList->sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(columnTexts(xDlg, 0).mid(8, 5), QStringList({"9", "10", "11", "12", "13"}));

    // An edit, then a double click: registry order with the actions' shortcuts again.
    pList->setCurrentItem(row(xDlg, 0));
    // The list is sorted by number at this point, so a change in the shortcut column does not move
    // the row, and row 0 is still Save.
    QTest::keyClick(pList, Qt::Key_F7);
    ASSERT_EQ(row(xDlg, 0)->data(2, Qt::UserRole).toString(), "F7");
    // Sorting by description puts another command first, so the checks after the double click can
    // see the order being restored.
    pList->sortByColumn(3, Qt::AscendingOrder);
    emit pHeader->sectionDoubleClicked(3);
    EXPECT_FALSE(pList->isSortingEnabled());
    EXPECT_TRUE(pHeader->sectionsClickable());
    EXPECT_EQ(columnTexts(xDlg, 4).mid(0, 2), QStringList({"Menu.Database.Save", "Menu.Edit.Copy"}));
    // F7 was held only by the list, not by the action, so the reload brings back Ctrl+S.
    EXPECT_EQ(row(xDlg, 0)->data(2, Qt::UserRole).toString(), "Ctrl+S");
    // A double click while unsorted does nothing; a click sorts again.
    emit pHeader->sectionDoubleClicked(1);
    EXPECT_EQ(row(xDlg, 0)->text(4), "Menu.Database.Save");
    // Sorted by id, "Menu.App.Options" comes before "Menu.Database.Save".
    emit pHeader->sectionClicked(4);
    EXPECT_EQ(row(xDlg, 0)->text(4), "Menu.App.Options");
}

TEST_F(OptionsKeyboard, ResetTakesTheDefaultsBesideTheProgram)
{
    if (isChild())
        GTEST_SKIP() << "parent side only";
    tarnel_test::TempDir xDir;
    const QString sDir = q(xDir.path());
    ASSERT_TRUE(QDir().mkpath(sDir + "/app"));
    // The file begins with a UTF-8 byte order mark and its last line has no line end. If the mark
    // stayed part of the first key, the default for Menu.Database.Save would not be found. There
    // is deliberately no entry for Menu.Edit.Find.
    ASSERT_TRUE(writeBytes(
        sDir + "/app/keyboard_shortcuts.def",
        "\xEF\xBB\xBFMenu.Database.Save=Ctrl+Shift+S\nMenu.Edit.Copy=Ctrl+Ins\nMenu.App.Options=F10\n"
        "Menu.StyleSheet.Item1=Ctrl+1"));
    // The checks on the result are made by the named test, in a process of its own that is given
    // this folder.
    runChild("OptionsKeyboardChild.ResetFromTheDefaultFile", sDir, true, false);
}

TEST_F(OptionsKeyboard, WithoutADefaultFileResetLeavesNoShortcut)
{
    if (isChild())
        GTEST_SKIP() << "parent side only";
    // A defaults file at this path would supply a shortcut and change the result, so its absence
    // is a precondition of the test.
    ASSERT_FALSE(QFileInfo::exists(g_xOpt.getDefKeyboardShortcutsFilePath()));
    _CUiResponder::_CScope xResponder;
    QDlgOptions xDlg(nullptr);
    list(xDlg)->setCurrentItem(row(xDlg, 0));
    ctl<QPushButtonEx>(xDlg, "Dlg.Options.Keyboard.Reset")->click();
    // Row 0 had Ctrl+S; with no default to take, Reset empties both the display text and the
    // stored value.
    EXPECT_EQ(shortcuts(xDlg).value(0), "|");
}

TEST(OptionsKeyboardChild, ResetFromTheDefaultFile)
{
    // In a normal run there is no prepared defaults file, so the test skips itself unless it was
    // started as the child.
    if (!isChild())
        GTEST_SKIP() << "runs as a child of OptionsKeyboard";
    resetSettings();
    Actions xActions;
    xActions.add("Menu.Database.Save", "Save changes", "Commit changes", "Ctrl+S");
    xActions.add("Menu.Edit.Copy", "Copy", "Copy the selection", "Ctrl+C");
    // Alt+1 differs from the Ctrl+1 in the file, so it is visible whether this row has been reset.
    xActions.add("Menu.StyleSheet.Item1", "Heading", "Apply the style Heading", "Alt+1");
    xActions.add("Menu.Edit.Find", "Find", "Find text", "Ctrl+F");
    _CUiResponder::_CScope xResponder;
    QDlgOptions xDlg(nullptr);
    auto* pList = ctl<QTreeWidgetEx>(xDlg, "CommandList");
    // Reads the stored value, not the display text, so the expected strings are the same on every
    // platform.
    auto portable = [pList](int i) { return pList->topLevelItem(i)->data(2, Qt::UserRole).toString(); };

    pList->setCurrentItem(pList->topLevelItem(0));
    ctl<QPushButtonEx>(xDlg, "Dlg.Options.Keyboard.Reset")->click();
    EXPECT_EQ(portable(0), "Ctrl+Shift+S");
    EXPECT_EQ(pList->topLevelItem(0)->text(2),
              QKeySequence("Ctrl+Shift+S").toString(QKeySequence::NativeText));
    pList->setCurrentItem(pList->topLevelItem(3));
    ctl<QPushButtonEx>(xDlg, "Dlg.Options.Keyboard.Reset")->click();
    EXPECT_EQ(portable(3), ""); // the file has no default for it

    // Reset all, while the filter shows two rows: only those two are reset.
    pList->topLevelItem(0)->setData(2, Qt::UserRole, "F9");
    // The filter ignores case and also searches the shortcut column, where "c" would match "Ctrl".
    // Heading has Alt+1 and Find has just lost its Ctrl+F, so only rows 0 and 1 match, through
    // "changes" and "Copy".
    ctl<QLineEditQueryInput>(xDlg, "Dlg.Options.Keyboard.Filter")->setText("c");
    ASSERT_TRUE(pList->topLevelItem(2)->isHidden());
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    ctl<QPushButtonEx>(xDlg, "Dlg.Options.Keyboard.ResetAll")->click();
    EXPECT_EQ(_CUiResponder::shown().value(0).vLines.value(0),
              "Reset all keyboard shortcuts to defaults; Proceed?");
    EXPECT_EQ(portable(0), "Ctrl+Shift+S");
    EXPECT_EQ(portable(1), "Ctrl+Ins");
    // The file holds Ctrl+1 for this hidden row, yet it keeps Alt+1.
    EXPECT_EQ(portable(2), "Alt+1");
    // With the filter empty every row is shown, so the same button now reaches row 2 as well.
    ctl<QLineEditQueryInput>(xDlg, "Dlg.Options.Keyboard.Filter")->clear();
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    ctl<QPushButtonEx>(xDlg, "Dlg.Options.Keyboard.ResetAll")->click();
    EXPECT_EQ(portable(2), "Ctrl+1");
}

// The shipped default file: every id is a command the main window registers, and no two
// commands share a shortcut.
TEST(OptionsDefaultShortcuts, EveryIdIsACommandAndNoShortcutIsShared)
{
    // The ids of the main window's actions (its action table), as registered at start-up.
    static const char* const c_vIds[] = {"Menu.App.Exit",           "Menu.App.Options",
                                         "Menu.App.About",          "Menu.Database.New",
                                         "Menu.Database.Open",      "Menu.Database.Save",
                                         "Menu.Database.SaveAll",   "Menu.Database.Close",
                                         "Menu.Database.CloseAll",  "Menu.Database.Print",
                                         "Menu.Edit.Undo",          "Menu.Edit.Redo",
                                         "Menu.Edit.Cut",           "Menu.Edit.Copy",
                                         "Menu.Edit.Paste",         "Menu.Edit.PasteUnformatted",
                                         "Menu.Edit.Delete",        "Menu.Edit.SelectAll",
                                         "Menu.Edit.Find",          "Menu.Edit.FindNext",
                                         "Menu.Edit.FindPrevious",  "Menu.Edit.ModeByFocus",
                                         "Menu.Hyperlink.Edit",     "Menu.Item.NewChild",
                                         "Menu.Item.NewAfter",      "Menu.Item.MoveUp",
                                         "Menu.Item.MoveDown",      "Menu.Item.Goback",
                                         "Menu.Item.Forward",       "Menu.Text.Bold",
                                         "Menu.Text.Italic",        "Menu.Text.Underline",
                                         "Menu.Text.JustifyLeft",   "Menu.Text.JustifyRight",
                                         "Menu.Text.JustifyCenter", "Menu.Text.Indent",
                                         "Menu.Text.Outdent",       "Menu.Attach.Files",
                                         "Menu.Bookmark.Add",       "Menu.Search.Advanced",
                                         "Menu.View.FullScreen",    "Menu.View.DbTabNext",
                                         "Menu.View.ZoomIn",        "Menu.View.ZoomOut",
                                         "Menu.View.ZoomReset"};
    QStringList vKnown;
    for (const char* psz : c_vIds)
        vKnown << psz;
    const QString sText =
        _CTextFile::load(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/keyboard_shortcuts.def"), "auto");
    const _CKeyValEntries xDefaults(sText);
    // An empty or unread file would let the loop below pass without checking anything.
    ASSERT_GT(xDefaults.count(), 30);
    // Maps each shortcut to the command that uses it, so that a clash can be reported with both
    // ids.
    QMap<QString, QString> mByKeys;
    for (auto it = xDefaults.entries().cbegin(); it != xDefaults.entries().cend(); ++it) {
        EXPECT_TRUE(vKnown.contains(it.key())) << it.key().toStdString();
        const QKeySequence xKeys(it.value(), QKeySequence::PortableText);
        EXPECT_FALSE(xKeys.isEmpty()) << it.key().toStdString();
        // The text has to survive being parsed and written again. An entry "ctrl+s" would parse,
        // but it comes back as "Ctrl+S" and fails here.
        EXPECT_EQ(xKeys.toString(QKeySequence::PortableText), it.value()) << it.key().toStdString();
        // Duplicates are looked up by the rewritten form, so two spellings of the same keys still
        // clash.
        const QString sCanon = xKeys.toString(QKeySequence::PortableText);
        EXPECT_FALSE(mByKeys.contains(sCanon)) << sCanon.toStdString() << " " << it.key().toStdString() << " "
                                               << mByKeys.value(sCanon).toStdString();
        // The insert has to follow the check, or each entry would clash with itself. After a clash
        // the later command replaces the earlier one in the map.
        mByKeys.insert(sCanon, it.key());
    }
}
