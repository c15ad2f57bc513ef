// The options dialog's frame: page order, the remembered page, the keyboard-page opening,
// the preview refresh on a page change, focus policies and the keyboard buttons.
#include "dialogs/QDlgOptions.h"
#include "dialogs/tests/OptionsTestUtil.h"

#include "widgets/QPushButtonEx.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/QTextSampleWidget.h"
#include "widgets/QTreeWidgetEx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

using namespace options_test;

namespace {

// Builds the options dialog without a parent and checks its frame from outside, reaching tabs,
// samples and buttons by object name or type. Some state outlives a dialog: the last page sits in
// the static s_nLastTab, and the look that samples inherit is static too, so each test calls
// resetSettings() before it builds one. Commands come from an Actions object that has to be filled
// before the dialog is constructed, because the list is loaded on opening. The tests then change a
// page or a row and read back indexes, enabled flags or style sheets.
QTabWidgetEx* tabsOf(const QDlgOptions& xDlg)
{
    return ctl<QTabWidgetEx>(xDlg, "OptsDlg");
}

QStringList tabTexts(const QDlgOptions& xDlg)
{
    QStringList v;
    QTabWidgetEx* pTabs = tabsOf(xDlg);
    for (int i = 0; i < pTabs->count(); ++i)
        v << pTabs->tabText(i);
    return v;
}

QTreeWidgetEx* commandsOf(const QDlgOptions& xDlg)
{
    return ctl<QTreeWidgetEx>(xDlg, "CommandList");
}

// The preview style sheets of the samples below a page.
QStringList previewSheets(QWidget* pPage)
{
    // findChildren() searches every level below the page, so samples nested in its scroll area are
    // found. A refresh shows as a changed style sheet, which makes two of these lists comparable
    // before and after.
    QStringList v;
    for (QTextSampleWidget* pSample : pPage->findChildren<QTextSampleWidget*>())
        v << pSample->previewLabel()->styleSheet();
    return v;
}

} // namespace

TEST(OptionsFrame, TwelvePagesInOrderAndThePageIsRememberedWithinTheRun)
{
    resetSettings();
    {
        QDlgOptions xDlg(nullptr);
        EXPECT_EQ(xDlg.windowTitle(), "Options");
        EXPECT_EQ(tabTexts(xDlg),
                  QStringList({"General", "Outline", "Label", "Thread", "Content", "Format", "Relation",
                               "Search", "Backup", "Auto-save", "Prompt", "Keyboard"}));
        EXPECT_EQ(tabsOf(xDlg)->tabBar()->objectName(), "OptsDlg");
        // Each page stands in a scroll area of its own.
        auto* pArea = qobject_cast<QScrollArea*>(tabsOf(xDlg)->widget(11));
        // Index 11 is the last page, "Keyboard". A failed cast has to end the test here, since the
        // next line dereferences pArea.
        ASSERT_TRUE(pArea);
        EXPECT_EQ(pArea->widget()->objectName(), "keyboardShortcuts");
        EXPECT_EQ(tabsOf(xDlg)->currentIndex(), 0);
        // Index 7 is "Search". Leaving the block destroys this dialog, so the next one has to take
        // the index from state kept outside it.
        tabsOf(xDlg)->setCurrentIndex(7);
    }
    {
        QDlgOptions xDlg(nullptr);
        EXPECT_EQ(tabsOf(xDlg)->currentIndex(), 7);
        EXPECT_TRUE(xDlg.findChild<QPushButton*>("Dlg.Btn.OK")->isDefault());
    }
    // An index that no page has leaves the first page current.
    QDlgOptions::s_nLastTab = 12;
    // Twelve pages have the indexes 0 to 11, so 12 is the first value past the end.
    QDlgOptions xDlg(nullptr);
    EXPECT_EQ(tabsOf(xDlg)->currentIndex(), 0);
    QTabWidgetEx* pInner = ctl<QTabWidgetEx>(xDlg, "Editors");
    ASSERT_TRUE(pInner);
    EXPECT_EQ(pInner->tabPosition(), QTabWidget::West);
    EXPECT_EQ(pInner->count(), 3);
    EXPECT_EQ(pInner->tabText(0), "Html Content");
    EXPECT_EQ(pInner->tabText(2), "Plain Text");
}

TEST(OptionsFrame, StyleSheetManagerOpensOnTheKeyboardPageWithItsStylesOnly)
{
    resetSettings();
    Actions xActions;
    xActions.add("Menu.Database.Open", "Open database", "Open existing databases", "Ctrl+O");
    xActions.add("Menu.StyleSheet.Item1", "Heading", "Apply the style Heading");
    xActions.add("Menu.StyleSheet.Item2", "Quote", "Apply the style Quote", "Ctrl+2");
    xActions.add("Menu.Edit.Copy", "Copy", "Copy the selection");
    {
        // The second argument is an id prefix that decides which rows show, the third the id of
        // the row to make current.
        QDlgOptions xDlg(nullptr, "Menu.StyleSheet.Item", "Menu.StyleSheet.Item2");
        QTreeWidgetEx* pList = commandsOf(xDlg);
        EXPECT_EQ(tabsOf(xDlg)->currentIndex(), 11);
        // Opening on the keyboard page counts as a page change and overwrites the remembered
        // index, which the plain opening below relies on.
        EXPECT_EQ(QDlgOptions::s_nLastTab, 11);
        // All four commands are loaded and the prefix only hides rows, so row indexes still follow
        // the order of registration.
        ASSERT_EQ(pList->topLevelItemCount(), 4);
        QStringList vShown;
        for (int i = 0; i < 4; ++i) {
            if (!pList->topLevelItem(i)->isHidden())
                vShown << pList->topLevelItem(i)->text(4);
        }
        EXPECT_EQ(vShown, QStringList({"Menu.StyleSheet.Item1", "Menu.StyleSheet.Item2"}));
        ASSERT_TRUE(pList->currentItem());
        EXPECT_EQ(pList->currentItem()->text(4), "Menu.StyleSheet.Item2");
        // focusWidget() gives the child that will have the focus once the window is active, so
        // this works on a dialog that is never shown.
        EXPECT_EQ(xDlg.focusWidget(), pList);
        EXPECT_TRUE(ctl<QPushButtonEx>(xDlg, "Dlg.Options.Keyboard.Clear")->isEnabled());
    }
    // The next plain opening starts on the keyboard page too.
    QDlgOptions xPlain(nullptr);
    EXPECT_EQ(tabsOf(xPlain)->currentIndex(), 11);

    // A prefix that matches nothing loads every command hidden.
    QDlgOptions xNone(nullptr, "Menu.Nothing", "Menu.Nothing.1");
    QTreeWidgetEx* pList = commandsOf(xNone);
    EXPECT_EQ(pList->topLevelItemCount(), 4);
    EXPECT_TRUE(pList->topLevelItem(0)->isHidden() && pList->topLevelItem(3)->isHidden());
    EXPECT_EQ(pList->currentItem(), nullptr);
    // The two "All" buttons need only rows in the list, even hidden ones, while Clear and Reset
    // need a current row.
    EXPECT_TRUE(ctl<QPushButtonEx>(xNone, "Dlg.Options.Keyboard.ClearAll")->isEnabled());
    EXPECT_TRUE(ctl<QPushButtonEx>(xNone, "Dlg.Options.Keyboard.ResetAll")->isEnabled());
    EXPECT_FALSE(ctl<QPushButtonEx>(xNone, "Dlg.Options.Keyboard.Clear")->isEnabled());
    EXPECT_FALSE(ctl<QPushButtonEx>(xNone, "Dlg.Options.Keyboard.Reset")->isEnabled());
}

TEST(OptionsFrame, KeyboardButtonsFollowTheListAndItsCurrentRow)
{
    resetSettings();
    {
        QDlgOptions xEmpty(nullptr);
        for (const char* psz : {"Dlg.Options.Keyboard.Clear", "Dlg.Options.Keyboard.ClearAll",
                                "Dlg.Options.Keyboard.Reset", "Dlg.Options.Keyboard.ResetAll"})
            EXPECT_FALSE(ctl<QPushButtonEx>(xEmpty, psz)->isEnabled()) << psz;
    }
    Actions xActions;
    xActions.add("Menu.Database.Save", "Save changes", "Commit changes", "Ctrl+S");
    xActions.add("Menu.Edit.Copy", "Copy", "Copy the selection");
    QDlgOptions xDlg(nullptr);
    // Gives one digit per button in the order Clear, ClearAll, Reset, ResetAll, so "0101" means
    // that just the two "All" buttons are enabled.
    auto enabled = [&xDlg] {
        QString s;
        for (const char* psz : {"Dlg.Options.Keyboard.Clear", "Dlg.Options.Keyboard.ClearAll",
                                "Dlg.Options.Keyboard.Reset", "Dlg.Options.Keyboard.ResetAll"})
            s += ctl<QPushButtonEx>(xDlg, psz)->isEnabled() ? '1' : '0';
        return s;
    };
    EXPECT_EQ(enabled(), "0101"); // rows, no current row
    commandsOf(xDlg)->setCurrentItem(commandsOf(xDlg)->topLevelItem(0));
    EXPECT_EQ(enabled(), "1111");
    commandsOf(xDlg)->setCurrentItem(commandsOf(xDlg)->topLevelItem(1));
    EXPECT_EQ(enabled(), "0111"); // no shortcut to clear
}

TEST(OptionsFrame, ChangingToAPageRefreshesItsSamplesButTheFirstPageNever)
{
    resetSettings();
    QDlgOptions xDlg(nullptr);
    QTabWidgetEx* pTabs = tabsOf(xDlg);
    // Both snapshots have to be taken before the shared look changes; a page whose sheets still
    // equal its snapshot has not been refreshed.
    const QStringList vOutlineBefore = previewSheets(pTabs->widget(1));
    const QStringList vGeneralBefore = previewSheets(pTabs->widget(0));

    // The interface look that every pane sample inherits changes (as the General sample does).
    QTextSampleWidget::s_xDefUIDispAttr.m_sFontFamily = "Marker Sans";
    pTabs->setCurrentIndex(5);
    const QStringList vFormat = previewSheets(pTabs->widget(5));
    // Without this size check the loop below would pass on an empty list.
    ASSERT_EQ(vFormat.size(), 3);
    for (const QString& s : vFormat)
        EXPECT_TRUE(s.contains("Marker Sans")) << s.toStdString();
    EXPECT_EQ(previewSheets(pTabs->widget(1)), vOutlineBefore); // not shown yet, not refreshed

    pTabs->setCurrentIndex(1);
    EXPECT_TRUE(previewSheets(pTabs->widget(1)).value(0).contains("Marker Sans"));

    auto* pGeneral = pTabs->widget(0)->findChild<QTextSampleWidget*>();
    // A refresh of the General page would write this face into the sample's sheet, so an unchanged
    // sheet shows that returning to index 0 refreshed nothing.
    pGeneral->m_xDispAttr.m_sFontFamily = "Unshown Face";
    pTabs->setCurrentIndex(0);
    EXPECT_EQ(previewSheets(pTabs->widget(0)), vGeneralBefore);
    EXPECT_EQ(QDlgOptions::s_nLastTab, 0);
}

TEST(OptionsFrame, EveryCheckBoxComboButtonAndLineEditTakesStrongFocus)
{
    resetSettings();
    Actions xActions;
    xActions.add("Menu.Edit.Copy", "Copy", "Copy the selection");
    QDlgOptions xDlg(nullptr);
    // Tells whether a widget is a part of another control, such as the line edit inside an
    // editable combo box, whose focus policy is not the dialog's to set. The walk starts at the
    // parent, so the widget itself does not count.
    auto insideControl = [](QWidget* p) {
        for (QWidget* pUp = p->parentWidget(); pUp; pUp = pUp->parentWidget()) {
            if (qobject_cast<QCheckBox*>(pUp) || qobject_cast<QComboBox*>(pUp) ||
                qobject_cast<QPushButton*>(pUp) || qobject_cast<QLineEdit*>(pUp))
                return true;
        }
        return false;
    };
    int nControls = 0;
    for (QWidget* p : xDlg.findChildren<QWidget*>()) {
        const bool bControl = qobject_cast<QCheckBox*>(p) || qobject_cast<QComboBox*>(p) ||
                              qobject_cast<QPushButton*>(p) || qobject_cast<QLineEdit*>(p);
        if (!bControl || insideControl(p))
            continue;
        ++nControls;
        EXPECT_EQ(p->focusPolicy(), Qt::StrongFocus)
            << p->metaObject()->className() << " " << p->objectName().toStdString();
    }
    // The lower bound keeps the test from passing when the search finds few controls or none.
    EXPECT_GT(nControls, 150);
    // The tab widget is none of the four types collected above, so it needs its own check.
    EXPECT_EQ(tabsOf(xDlg)->focusPolicy(), Qt::StrongFocus);
}
