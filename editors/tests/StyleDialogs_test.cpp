// The text format dialog and the style-sheet manager, offscreen, answered through the UI
// responder; and the icon of a named style.
#include "EditorsTestEnv.h"
#include "editors/NamedTextStyleIcon.h"
#include "editors/OptionsDlgHook.h"
#include "editors/QDlgStylesheetManage.h"
#include "editors/QDlgTextCharFormat.h"
#include "settings/AppActions.h"
#include "settings/AppSettings.h"
#include "widgets/QComboBoxColor.h"
#include "widgets/QComboBoxFontSize.h"
#include "widgets/QMsgBox.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/QTreeWidgetEx.h"
#include "widgets/UiResponder.h"

#include <QCheckBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Finds a child widget by its object name. EXPECT is used because ASSERT needs a function
// returning void, and the name is printed when the child is missing.
template <class T> T* child(QWidget* p, const char* pszName)
{
    T* pChild = p->findChild<T*>(QLatin1String(pszName));
    EXPECT_NE(pChild, nullptr) << pszName;
    return pChild;
}

// The settings are global, so they are reset before and after each test. The responder runs
// between SetUp and TearDown and answers dialogs that would otherwise wait for a user.
class StyleDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editors_test::resetSettings();
        _CUiResponder::start();
    }
    void TearDown() override
    {
        _CUiResponder::stop();
        // An installed hook may refer to local variables of a test body, as the one in the
        // shortcut test does, so it must not stay installed after the test.
        _COptionsDlgHook::install(nullptr);
        editors_test::resetSettings();
    }
};

// --- text format dialog ---

TEST_F(StyleDialogTest, NameIsAskedOnlyWhenDefining)
{
    QDlgTextCharFormat xDefine(nullptr, QDlgTextCharFormat::DefineStylesheet, true, QStringLiteral("Define"));
    xDefine.initWith(QString(), _CTextStyle());
    EXPECT_EQ(xDefine.windowTitle(), QStringLiteral("Define"));
    QLineEdit* pName = child<QLineEdit>(&xDefine, "Name");
    QPushButtonEx* pOK = child<QPushButtonEx>(&xDefine, "OK");
    // isHidden is asked rather than isVisible, because children of a dialog that has not been
    // shown yet are not visible in any case.
    EXPECT_FALSE(pName->isHidden());
    EXPECT_FALSE(pOK->isEnabled());
    QTest::keyClick(pName, Qt::Key_M);
    EXPECT_TRUE(pOK->isEnabled());
    pName->clear();
    EXPECT_FALSE(pOK->isEnabled());

    // In these modes the name is not asked for, so OK must be usable at once; nobody could fill in
    // the hidden field.
    for (auto nMode : {QDlgTextCharFormat::EditStylesheet, QDlgTextCharFormat::CustomItemStyles}) {
        QDlgTextCharFormat xDlg(nullptr, nMode, false, QStringLiteral("x"));
        EXPECT_TRUE(child<QLineEdit>(&xDlg, "Name")->isHidden()) << nMode;
        EXPECT_TRUE(child<QPushButtonEx>(&xDlg, "OK")->isEnabled()) << nMode;
    }

    // Run through exec as the user would: type a name, confirm.
    _CUiResponder::push(_CUiResponder::_CAnswer::interact([](QDialog* pDlg) {
        // keyClicks adds to the text already there. The field was cleared above, so the name
        // becomes exactly "Mine".
        QTest::keyClicks(pDlg->findChild<QLineEdit*>(QStringLiteral("Name")), QStringLiteral("Mine"));
        pDlg->findChild<QPushButtonEx*>(QStringLiteral("OK"))->click();
    }));
    // exec returns only once the dialog has closed, so the answer has to be queued before this
    // call.
    EXPECT_EQ(xDefine.exec(), QDialog::Accepted);
    EXPECT_EQ(xDefine.m_sName, QStringLiteral("Mine"));
}

TEST_F(StyleDialogTest, EachPartIsSetOnlyWhenItsBoxIsChecked)
{
    // Nothing set: all boxes off, all editors off, an empty style back.
    QDlgTextCharFormat xEmpty(nullptr, QDlgTextCharFormat::EditStylesheet, false, QString());
    xEmpty.initWith(QString(), _CTextStyle());
    for (const char* psz : {"ChkFontFamily", "ChkFontSize", "ChkFontStyle", "ChkForeground", "ChkBackground"})
        EXPECT_FALSE(child<QCheckBox>(&xEmpty, psz)->isChecked()) << psz;
    for (const char* psz :
         {"FontFamily", "FontSize", "Bold", "Italic", "Underline", "Strikeout", "Foreground", "Background"})
        EXPECT_FALSE(child<QWidget>(&xEmpty, psz)->isEnabled()) << psz;
    // accept is called directly, without showing the dialog. It is the step that gathers the
    // checked parts into m_xStyle.
    xEmpty.accept();
    EXPECT_TRUE(_CTextStyle(xEmpty.m_xStyle).isEmpty());

    // Only a size: the default family shown, disabled, and left unset.
    _CTextStyle xSize;
    // A value counts only together with its flag, so both are set here.
    xSize.m_dFontSize = 18;
    xSize.m_bSizeSet = true;
    QDlgTextCharFormat xDlg(nullptr, QDlgTextCharFormat::EditStylesheet, false, QString());
    xDlg.initWith(QString(), xSize);
    // A disabled font box still shows a family. That family must not reach the result, which is
    // checked after accept below.
    EXPECT_FALSE(child<QFontComboBox>(&xDlg, "FontFamily")->currentFont().family().isEmpty());
    EXPECT_FALSE(child<QFontComboBox>(&xDlg, "FontFamily")->isEnabled());
    EXPECT_TRUE(child<QComboBoxFontSize>(&xDlg, "FontSize")->isEnabled());
    EXPECT_EQ(child<QComboBoxFontSize>(&xDlg, "FontSize")->currentSize(), 18);

    // The style box with all four buttons up forces regular text; a colour chosen and
    // then unchecked is not kept.
    child<QCheckBox>(&xDlg, "ChkFontStyle")->setChecked(true);
    EXPECT_TRUE(child<QToolButton>(&xDlg, "Bold")->isEnabled());
    QCheckBox* pFore = child<QCheckBox>(&xDlg, "ChkForeground");
    pFore->setChecked(true);
    child<QComboBoxColor>(&xDlg, "Foreground")->setCurrentColor(QColor(Qt::red));
    pFore->setChecked(false);
    child<QCheckBox>(&xDlg, "ChkBackground")->setChecked(true);
    child<QComboBoxColor>(&xDlg, "Background")->setCurrentColor(QColor(Qt::yellow));
    xDlg.accept();
    const _CTextStyle x(xDlg.m_xStyle);
    EXPECT_FALSE(x.m_bFamilySet);
    EXPECT_TRUE(x.m_sFontFamily.isEmpty());
    EXPECT_TRUE(x.m_bSizeSet && x.m_dFontSize == 18);
    // The style flag with all four attributes off is not the same as no flag: it asks for regular
    // text, while a missing flag leaves the matter open.
    EXPECT_TRUE(x.m_bStyleSet);
    EXPECT_FALSE(x.m_bBold || x.m_bItalic || x.m_bUnderline || x.m_bStrikeout);
    EXPECT_FALSE(x.m_bForegroundSet);
    // The red picked before the box was unchecked must leave neither a flag nor a colour behind.
    EXPECT_FALSE(x.m_clrForeground.isValid());
    EXPECT_TRUE(x.m_bBackgroundSet);
    EXPECT_EQ(x.m_clrBackground, QColor(Qt::yellow));

    // Bold and a family round-trip.
    _CTextStyle xBold;
    xBold.m_bStyleSet = xBold.m_bBold = xBold.m_bFamilySet = true;
    xBold.m_sFontFamily = QStringLiteral("DejaVu Sans");
    QDlgTextCharFormat xAgain(nullptr, QDlgTextCharFormat::CustomItemStyles, false, QString());
    xAgain.initWith(QString(), xBold);
    EXPECT_TRUE(child<QToolButton>(&xAgain, "Bold")->isChecked());
    xAgain.accept();
    // Comparing whole styles also shows that the parts left unchecked, such as size and colours,
    // picked up nothing from their disabled editors.
    EXPECT_TRUE(_CTextStyle(xAgain.m_xStyle) == xBold);
}

TEST_F(StyleDialogTest, HtmlSizesOrPointSizes)
{
    QDlgTextCharFormat xHtml(nullptr, QDlgTextCharFormat::DefineStylesheet, true, QString());
    QComboBoxFontSize* pSizes = child<QComboBoxFontSize>(&xHtml, "FontSize");
    QStringList v;
    for (int i = 0; i < pSizes->count(); ++i)
        v << pSizes->itemText(i);
    // The complete list is compared, so order and spelling count too, including the fractional
    // 13.5.
    EXPECT_EQ(v, (QStringList{"7", "10", "12", "13.5", "18", "24", "36"}));
    QDlgTextCharFormat xPoints(nullptr, QDlgTextCharFormat::EditStylesheet, false, QString());
    EXPECT_EQ(child<QComboBoxFontSize>(&xPoints, "FontSize")->count(), 31);
}

TEST(NamedTextStyleIcon, SizeTextAndFont)
{
    // This is a plain TEST without the fixture, and the icon font depends on the global defaults,
    // so they are reset here.
    editors_test::resetSettings();
    _CNamedTextStyle x;
    EXPECT_EQ(makeIconText(x), QStringLiteral("A"));
    EXPECT_EQ(makeIconFont(x).pointSizeF(), 7);
    x.m_dFontSize = 13;
    x.m_bSizeSet = true;
    // The text is the size itself, but the font of the icon does not grow evenly with it: 13 is
    // drawn at 4.2 points and the next size, 14, at 7. A change to the scaling has to keep both
    // sides of this step.
    EXPECT_EQ(makeIconText(x), QStringLiteral("13"));
    EXPECT_EQ(makeIconFont(x).pointSizeF(), 4.2);
    x.m_dFontSize = 14;
    EXPECT_EQ(makeIconText(x), QStringLiteral("14"));
    EXPECT_EQ(makeIconFont(x).pointSizeF(), 7);
    // Without the style flag the text is regular.
    g_xOpt.m_xHtmlEditDefTxtFmt.m_bBold = true;
    // The default format is now bold, but x has no style flag of its own, and the default must not
    // show through in its icon.
    EXPECT_FALSE(makeIconFont(x).bold());
    x.m_bStyleSet = x.m_bItalic = true;
    EXPECT_TRUE(makeIconFont(x).italic());
    // An invalid size falls back to 16x16, while a valid one is used as given.
    EXPECT_EQ(makeIcon(x, QSize()).availableSizes().value(0), QSize(16, 16));
    EXPECT_EQ(makeIcon(x, QSize(24, 24)).availableSizes().value(0), QSize(24, 24));
}

// --- style-sheet manager ---

_CNamedTextStyle userStyle(qint64 nId, const QString& sName)
{
    _CNamedTextStyle x;
    // The id, not the name, links a style to its command and shortcut: 300 belongs to
    // "Menu.StyleSheet.Item300". Renaming therefore does not break the link.
    x.m_nID = nId;
    x.m_sName = sName;
    x.m_bStyleSet = true; // with no flag set: "--" in the Style column
    return x;
}

// Each test starts with a shown manager dialog over 16 styles: Alpha (300), Beta (301) and then
// the 14 predefined ones. Tests change the list through the dialog and compare its rows with
// g_xOpt and the number of signals.
class ManagerTest : public StyleDialogTest
{
protected:
    void SetUp() override
    {
        // The base resets the settings, so it must run before the styles are put in.
        StyleDialogTest::SetUp();
        g_xOpt.m_xTextStyle.m_vStyles.clear();
        g_xOpt.createDefTextStyles();
        // Both styles are put at the front, so the one added last comes first: Alpha, then Beta.
        g_xOpt.m_xTextStyle.m_vStyles.prepend(userStyle(301, QStringLiteral("Beta")));
        g_xOpt.m_xTextStyle.m_vStyles.prepend(userStyle(300, QStringLiteral("Alpha")));
        // "Other" belongs to no style. It is there to show that deleting styles leaves foreign
        // shortcuts alone.
        g_xOpt.m_xShortcutEntries =
            _CKeyValEntries(QStringLiteral("Menu.StyleSheet.Item300=Ctrl+1\nOther=Ctrl+2"));
        // The dialog is created after the styles and shortcuts are in place, so that its first
        // rows can show them.
        m_pDlg = std::make_unique<QDlgStylesheetManage>(nullptr);
        m_pDlg->show();
        // The window has to be on screen before row editors are opened and sent keys. A fatal
        // failure in SetUp makes googletest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pDlg.get()));
        // The spy comes last, so signals sent while the dialog was built are not counted.
        m_pSpy = std::make_unique<QSignalSpy>(m_pDlg.get(), &QDlgStylesheetManage::stylesheetChanged);
    }
    void TearDown() override
    {
        // Taken down in reverse order: first the spy, then the dialog, and only then the settings
        // that the dialog works on.
        m_pSpy.reset();
        m_pDlg.reset();
        StyleDialogTest::TearDown();
    }
    QTreeWidgetEx* list() const { return m_pDlg->list(); }
    QTreeWidgetItem* row(int i) const { return list()->topLevelItem(i); }
    // The current item and the selection are separate states in Qt. This makes row i the current
    // one and also the only selected one, dropping whatever an earlier step had selected.
    void current(int i)
    {
        list()->setCurrentItem(row(i));
        list()->clearSelection();
        row(i)->setSelected(true);
    }
    bool enabled(const char* pszButton) const
    {
        return child<QPushButtonEx>(m_pDlg.get(), pszButton)->isEnabled();
    }
    // QAbstractButton::click does nothing on a disabled button, so a click that should have an
    // effect also needs the right selection beforehand.
    void click(const char* pszButton) { child<QPushButtonEx>(m_pDlg.get(), pszButton)->click(); }
    QStringList names() const
    {
        QStringList v;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            v << row(i)->text(0);
        return v;
    }
    // Types into the open row editor and confirms.
    void typeIntoEditor(const QString& sText)
    {
        // An item view makes its editors children of the viewport, so the open one can be found
        // there by type.
        QLineEdit* pEditor = list()->viewport()->findChild<QLineEdit*>();
        // ASSERT leaves only this helper, and the calling test goes on after it.
        ASSERT_NE(pEditor, nullptr) << "renaming started";
        pEditor->setText(sText);
        QTest::keyClick(pEditor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits and closes queued
        // The closed editor is deleted through deleteLater, which processEvents alone does not
        // carry out here. Without this line a later search for a QLineEdit could find the old
        // editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<QDlgStylesheetManage> m_pDlg;
    std::unique_ptr<QSignalSpy> m_pSpy;
};

TEST_F(ManagerTest, RowsAndButtonStates)
{
    // The two user styles plus the 14 predefined ones.
    ASSERT_EQ(list()->topLevelItemCount(), 16);
    EXPECT_EQ(names().mid(0, 3), (QStringList{"Alpha", "Beta", "Heading"}));
    // Column 1 shows the shortcut in the notation of the platform, so the expected text is
    // converted in the same way instead of being written out.
    EXPECT_EQ(row(0)->text(1), QKeySequence(QStringLiteral("Ctrl+1")).toString(QKeySequence::NativeText));
    EXPECT_EQ(row(1)->text(1), QStringLiteral("--"));
    EXPECT_EQ(row(1)->text(4), QStringLiteral("--")) << "style flag without flags";
    EXPECT_EQ(row(2)->text(3), QStringLiteral("32"));
    EXPECT_EQ(row(2)->text(4), QStringLiteral("Bold"));
    EXPECT_EQ(row(2)->text(2), QStringLiteral("--"));
    // The index skips the two user styles and then five predefined ones, which gives row 7. Column
    // 6 shows its colour through a widget, not as text.
    EXPECT_NE(list()->itemWidget(row(2 + 5), 6), nullptr) << "Highlight shows a background swatch";

    // Two rows: only Delete.
    current(0);
    // setSelected adds the second row without moving the current item, so the buttons have to go
    // by the number of selected rows.
    row(1)->setSelected(true);
    EXPECT_TRUE(enabled("Delete"));
    for (const char* psz : {"Edit", "Rename", "MoveUp", "MoveDown", "Shortcut"})
        EXPECT_FALSE(enabled(psz)) << psz;
    current(0);
    EXPECT_TRUE(enabled("Rename") && enabled("MoveDown") && enabled("Edit") && enabled("Shortcut"));
    EXPECT_FALSE(enabled("MoveUp"));
    current(15);
    EXPECT_FALSE(enabled("MoveDown"));
    // A predefined style cannot be renamed, but it can still be moved, as the next check shows.
    EXPECT_FALSE(enabled("Rename")) << "a predefined style";
    EXPECT_TRUE(enabled("MoveUp"));

    // Moves.
    click("MoveUp");
    // The last style, id 34, went from index 15 to 14 in the settings, and the current item has to
    // follow it so that another click moves the same style again.
    EXPECT_EQ(g_xOpt.m_xTextStyle.indexOf(qint64(34)), 14);
    EXPECT_EQ(list()->currentItem(), row(14));
    current(0);
    // The slot is called directly because MoveUp is disabled on the first row and a click would
    // not get through. The one signal counted afterwards comes from the move before.
    m_pDlg->onMoveUp(); // first row: nothing, no signal
    EXPECT_EQ(m_pSpy->count(), 1);
}

TEST_F(ManagerTest, RenameByClickAndByButton)
{
    // A second click on a user style starts renaming.
    current(1);
    m_pDlg->onStylesheetItemClicked(row(1), 0);
    m_pDlg->onStylesheetItemClicked(row(1), 0);
    typeIntoEditor(QStringLiteral("Gamma"));
    // A rename must reach both the settings and the list, and it sends one signal.
    EXPECT_EQ(g_xOpt.m_xTextStyle.m_vStyles[1].m_sName, QStringLiteral("Gamma"));
    EXPECT_EQ(names()[1], QStringLiteral("Gamma"));
    EXPECT_EQ(m_pSpy->count(), 1);

    // Not on a predefined one.
    current(2);
    m_pDlg->onStylesheetItemClicked(row(2), 0);
    m_pDlg->onStylesheetItemClicked(row(2), 0);
    // This check relies on typeIntoEditor having removed the editor of the previous rename.
    EXPECT_EQ(list()->viewport()->findChild<QLineEdit*>(), nullptr) << "no row editor";

    // The name of another style: a warning, the old name back.
    current(0);
    // The warning opens while the new name is being committed inside typeIntoEditor, so its answer
    // must be waiting before that.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    click("Rename");
    typeIntoEditor(QStringLiteral("Gamma"));
    // This is a fatal check because last() must not be called on an empty list.
    ASSERT_FALSE(_CUiResponder::shown().isEmpty());
    EXPECT_EQ(_CUiResponder::shown().last().sKind, QStringLiteral("Warning"));
    EXPECT_TRUE(
        _CUiResponder::shown().last().text().contains(QStringLiteral("The style item already exists.")));
    EXPECT_TRUE(_CUiResponder::shown().last().text().contains(QStringLiteral("Gamma")));
    EXPECT_EQ(row(0)->text(0), QStringLiteral("Alpha"));
    EXPECT_EQ(g_xOpt.m_xTextStyle.m_vStyles[0].m_sName, QStringLiteral("Alpha"));
    // Empty or the same: silently back.
    const int nShown = _CUiResponder::shown().size();
    // A row given its own name again must not be taken for a duplicate, and an empty name is
    // dropped without a message.
    for (const QString& s : {QString(), QStringLiteral("Alpha")}) {
        click("Rename");
        typeIntoEditor(s);
        EXPECT_EQ(row(0)->text(0), QStringLiteral("Alpha"));
    }
    EXPECT_EQ(_CUiResponder::shown().size(), nShown);
    // Still only the signal of the successful rename: rejected and unchanged names send none.
    EXPECT_EQ(m_pSpy->count(), 1);
}

TEST_F(ManagerTest, EditThroughTheFormatDialog)
{
    current(0);
    // The function runs later, while the click on Edit below is waiting for the format dialog.
    _CUiResponder::push(_CUiResponder::_CAnswer::interact([](QDialog* pDlg) {
        EXPECT_TRUE(pDlg->findChild<QLineEdit*>(QStringLiteral("Name"))->isHidden());
        // Bold can be switched on right away because userStyle sets the style flag, so that part
        // is already active. The size is not set in Alpha, so its box has to be checked first.
        pDlg->findChild<QToolButton*>(QStringLiteral("Bold"))->setChecked(true);
        pDlg->findChild<QCheckBox*>(QStringLiteral("ChkFontSize"))->setChecked(true);
        pDlg->findChild<QComboBoxFontSize*>(QStringLiteral("FontSize"))->setCurrentSize(20);
        pDlg->findChild<QPushButtonEx*>(QStringLiteral("OK"))->click();
    }));
    click("Edit");
    EXPECT_EQ(_CUiResponder::shown().last().sTitle, QStringLiteral("Edit stylesheet"));
    const _CNamedTextStyle& x = g_xOpt.m_xTextStyle.m_vStyles[0];
    // The edit replaces the format only; id and name must come through unchanged, or the shortcut
    // would lose its style.
    EXPECT_EQ(x.m_nID, 300);
    EXPECT_EQ(x.m_sName, QStringLiteral("Alpha"));
    EXPECT_TRUE(x.m_bBold && x.m_bSizeSet && x.m_dFontSize == 20);
    EXPECT_EQ(row(0)->text(3), QStringLiteral("20"));
    EXPECT_EQ(row(0)->text(4), QStringLiteral("Bold"));
    EXPECT_EQ(m_pSpy->count(), 1);

    _CUiResponder::push(_CUiResponder::_CAnswer::cancel());
    click("Edit");
    EXPECT_EQ(m_pSpy->count(), 1) << "cancelled: no change";
}

TEST_F(ManagerTest, DeleteDropsCommandsAndShortcuts)
{
    current(0);
    // Alpha and the predefined Heading are selected together, with Beta between them, so the
    // deletion must cope with rows that are not adjacent.
    row(2)->setSelected(true);
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    click("Delete");
    EXPECT_EQ(list()->topLevelItemCount(), 16) << "declined";
    EXPECT_EQ(m_pSpy->count(), 0);

    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    // The selection is made afresh so that the second attempt does not depend on what the declined
    // one left selected.
    current(0);
    row(2)->setSelected(true);
    click("Delete");
    EXPECT_EQ(list()->topLevelItemCount(), 14);
    EXPECT_EQ(g_xOpt.m_xTextStyle.indexOf(qint64(300)), -1);
    // Heading is looked up by id 0, so zero is an ordinary id here and must not be treated as "no
    // style".
    EXPECT_EQ(g_xOpt.m_xTextStyle.indexOf(qint64(0)), -1);
    EXPECT_FALSE(g_xOpt.m_xShortcutEntries.entries().contains(QStringLiteral("Menu.StyleSheet.Item300")));
    EXPECT_TRUE(g_xOpt.m_xShortcutEntries.entries().contains(QStringLiteral("Other")));
    // Two styles were deleted in one go, which counts as one change.
    EXPECT_EQ(m_pSpy->count(), 1);

    // Without the question, at once.
    g_xOpt.m_bAppPromptOnStylesheetDeletion = false;
    const int nShown = _CUiResponder::shown().size();
    current(0);
    click("Delete");
    EXPECT_EQ(_CUiResponder::shown().size(), nShown);
    // Beta was first after the earlier deletion. With Beta gone as well, and Heading deleted
    // before, Title moves up to the top.
    EXPECT_EQ(names()[0], QStringLiteral("Title"));
    EXPECT_EQ(m_pSpy->count(), 2);
}

// Deleting a style drops the menu command of that style only, never those whose ids it
// begins (style 30 and styles 300 to 309).
TEST_F(ManagerTest, DeleteDropsOnlyTheCommandOfTheDeletedStyle)
{
    QWidget xOwner;
    // "Item30" is the beginning of "Item300" and "Item301", and "Item3" is the beginning of
    // "Item30". Matching by prefix in either direction would therefore remove a wrong command.
    const QStringList vIds{
        QStringLiteral("Menu.StyleSheet.Item30"), QStringLiteral("Menu.StyleSheet.Item300"),
        QStringLiteral("Menu.StyleSheet.Item301"), QStringLiteral("Menu.StyleSheet.Item3")};
    for (const QString& s : vIds)
        (void)appActions().createActionSimply(s, s, s, &xOwner, true);
    auto registered = [] {
        QStringList v;
        for (const auto& x : appActions().registry())
            if (x.first.startsWith(QStringLiteral("Menu.StyleSheet.Item")))
                v << x.first;
        return v;
    };
    // Besides the four commands no other style command may be registered at this point, and the
    // registry returns them in the order of creation. The comparison after the deletion depends on
    // both.
    ASSERT_EQ(registered(), vIds);
    g_xOpt.m_bAppPromptOnStylesheetDeletion = false;
    int nRow = -1;
    for (int i = 0; i < list()->topLevelItemCount(); ++i)
        if (row(i)->data(0, Qt::UserRole).toLongLong() == 30)
            nRow = i;
    ASSERT_GE(nRow, 0);
    current(nRow);
    click("Delete");
    EXPECT_EQ(g_xOpt.m_xTextStyle.indexOf(qint64(30)), -1);
    // Only the first entry, the command of style 30, is gone; the other three remain in their
    // order.
    EXPECT_EQ(registered(), vIds.mid(1));
    (void)appActions().resizeDynamicActions(QStringLiteral("Menu.StyleSheet.Item"), 0);
}

TEST_F(ManagerTest, LoadDefaultsBringsBackADeletedHeadingAtTheEnd)
{
    g_xOpt.m_bAppPromptOnStylesheetDeletion = false;
    const int iHeading1 = g_xOpt.m_xTextStyle.indexOf(qint64(30));
    current(iHeading1);
    click("Delete");
    ASSERT_EQ(g_xOpt.m_xTextStyle.indexOf(qint64(30)), -1);
    // LoadDefaults asks a question of its own, which the switched-off deletion prompt does not
    // cover, so Yes is queued for it.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    click("LoadDefaults");
    EXPECT_EQ(list()->topLevelItemCount(), 16);
    EXPECT_EQ(names().mid(0, 2), (QStringList{"Alpha", "Beta"})) << "user styles first";
    // Row 11 lies four rows before the last one, Heading 5 at row 15. The restored style thus
    // stands ahead of it and is not simply appended.
    EXPECT_EQ(names()[11], QStringLiteral("Heading 1"));
    EXPECT_EQ(names().last(), QStringLiteral("Heading 5"));
}

TEST_F(ManagerTest, ShortcutOpensTheOptionsDialogOnTheStylesCommand)
{
    QStringList vCalls;
    // The hook takes the place of the options dialog. It records which command it was opened for
    // and stores a new shortcut, as a user would have done there.
    _COptionsDlgHook::install([&](QWidget* pParent, const QString& sPrefix, const QString& sId) {
        vCalls << sPrefix << sId;
        EXPECT_EQ(pParent, m_pDlg.get());
        iniPut(g_xOpt.m_xShortcutEntries, QStringLiteral("Menu.StyleSheet.Item301"),
               QStringLiteral("Ctrl+3"));
        return true;
    });
    current(1);
    click("Shortcut");
    // Exactly one call, with the common prefix first and then the full id of Beta, the selected
    // style.
    EXPECT_EQ(vCalls, (QStringList{"Menu.StyleSheet.Item", "Menu.StyleSheet.Item301"}));
    // The new shortcut shows in the row only if the manager reads the entries again after the hook
    // has returned.
    EXPECT_EQ(row(1)->text(1), QKeySequence(QStringLiteral("Ctrl+3")).toString(QKeySequence::NativeText));
    EXPECT_EQ(list()->currentItem(), row(1));
    // A shortcut is not part of a style, so changing it must not report a style change.
    EXPECT_EQ(m_pSpy->count(), 0);
}

} // namespace
