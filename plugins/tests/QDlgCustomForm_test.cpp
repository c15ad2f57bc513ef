// The custom form, driven for real offscreen: every field kind with its value, OK following
// the required fields, the filter form, the browse buttons and the double click.
#include "ScriptFixture.h"

#include "plugins/QDlgCustomForm.h"
#include "settings/AppSettings.h"
#include "widgets/QComboBoxColor.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using Answer = _CUiResponder::_CAnswer;

namespace {

// The values as one comparable text: strings quoted, lists in brackets.
QString valuesText(const QDlgCustomForm& x)
{
    // retrieveData gives one value for each field in the order the fields were added; static text
    // adds none.
    QList<QVariant> v;
    x.retrieveData(v);
    QStringList vOut;
    for (const QVariant& a : v) {
        // A list of bool is no built-in variant type, so its id is looked up through the template.
        // True, false, false, true becomes [1,0,0,1].
        if (a.userType() == qMetaTypeId<QList<bool>>()) {
            QStringList b;
            for (bool f : a.value<QList<bool>>())
                b << (f ? QStringLiteral("1") : QStringLiteral("0"));
            vOut << QLatin1Char('[') + b.join(QLatin1Char(',')) + QLatin1Char(']');
        } else if (a.userType() == QMetaType::QStringList) {
            // Braces keep an empty list, {}, apart from an empty string, which prints as two
            // quotes.
            vOut << QLatin1Char('{') + a.toStringList().join(QLatin1Char(';')) + QLatin1Char('}');
        } else if (a.userType() == QMetaType::QString) {
            vOut << QLatin1Char('"') + a.toString() + QLatin1Char('"');
        } else if (a.userType() == QMetaType::QDate) {
            vOut << a.toDate().toString(Qt::ISODate);
        } else if (a.userType() == QMetaType::QTime) {
            vOut << a.toTime().toString(QStringLiteral("HH:mm"));
        } else if (a.userType() == QMetaType::QDateTime) {
            vOut << a.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        } else {
            // What is left, such as the index of a list field, is printed without quotes, so the
            // number 1 and the text "1" differ.
            vOut << a.toString();
        }
    }
    return vOut.join(QLatin1Char(' '));
}

QPushButton* okOf(QDlgCustomForm& x)
{
    // Found by its object name, not its caption; the tests rely on that name staying "OK".
    return x.findChild<QPushButton*>(QStringLiteral("OK"));
}

} // namespace

TEST(CustomForm, EveryFieldKindAndItsValue)
{
    QTemporaryDir xDir;
    const QString sFile = xDir.filePath(QStringLiteral("in.txt"));
    // The file must really exist, as the open field below is expected to keep only the existing
    // one of its two paths.
    ASSERT_TRUE(plugins_test::_CScriptFixture::writeFile(sFile, QStringLiteral("x")));
    QDlgCustomForm x(nullptr, QStringLiteral("Form"), false, true);
    EXPECT_EQ(x.windowTitle(), "Form");
    x.addStaticText(QStringLiteral("Read this"), true, true);
    x.addLineEdit(QStringLiteral("Name"), QStringLiteral("abc"), false, true);
    // An entry is a state, a bar and a label. TRUE and y tick the box; no, or a label alone,
    // leaves it clear. The empty entry makes no box, so five entries give the four values
    // [1,0,0,1].
    x.addChkBoxes(QStringLiteral("Checks"), {QStringLiteral("TRUE|A"), QString(), QStringLiteral("no|B"),
                                             QStringLiteral("C"), QStringLiteral("y|D")});
    // Two entries ask to be checked. The later one wins, so the value is [0,1,0].
    x.addRadioBtns(QStringLiteral("Radio"),
                   {QStringLiteral("1|r1"), QStringLiteral("yes|r2"), QStringLiteral("r3")});
    // The value of a plain list is the chosen index, 1, and not its text "b".
    x.addComboList(QStringLiteral("List"), {QStringLiteral("a"), QStringLiteral("b")}, 1, 5, true);
    // Here an entry may carry a value apart from its visible text. The preset "a" is matched with
    // the value of "a|b|c", so that item is chosen at the start.
    x.addComboEdit(
        QStringLiteral("Edit"),
        {QStringLiteral("|x"), QStringLiteral("||y"), QStringLiteral("a|b|c"), QStringLiteral("plain")},
        QStringLiteral("a"), 0, true);
    x.addDateEdit(QStringLiteral("Date"), QDate(2024, 5, 6), true, QDate(), QDate(), true);
    x.addTimeEdit(QStringLiteral("Time"), QTime(7, 8), QTime(), QTime(), true);
    x.addDateTimeEdit(QStringLiteral("When"), QDateTime(QDate(2024, 1, 2), QTime(3, 4)), QDateTime(),
                      QDateTime(), true);
    x.addColorPicker(QStringLiteral("Colour"), QColor(0x12, 0x34, 0x56), 0, true);
    // A transparent colour is returned as the word, while other colours come back as hex, like
    // "#123456".
    x.addColorPicker(QStringLiteral("Clear"), QColor(Qt::transparent), 0, false);
    x.addTextArea(QStringLiteral("Notes"), QStringLiteral("line 1\nline 2"), false, true, true);
    // Two paths joined by a semicolon; the missing one is dropped and sFile alone becomes the
    // value.
    x.addGetOpenFile(QStringLiteral("Open"), QStringLiteral("/no/such;") + sFile, QString(), QString(), false,
                     false, true);
    x.addGetOpenFile(QStringLiteral("Many"), QString(), QString(), QString(), true, true, false);
    // The suggested path shows only as a placeholder. The field itself stays empty, so its value
    // is "" until the user fills it in.
    x.addGetSaveFile(QStringLiteral("Save"), xDir.filePath(QStringLiteral("out.txt")), QString(), QString(),
                     true, false);
    x.addBrowseForFolder(QStringLiteral("Folder"), xDir.path(), QString(), true, true);
    // Fifteen values for sixteen added items, since the static text at the top has none.
    EXPECT_EQ(
        valuesText(x).toStdString(),
        ("\"abc\" [1,0,0,1] [0,1,0] 1 \"a\" 2024-05-06 07:08 2024-01-02 03:04 \"#123456\" \"transparent\" "
         "\"line 1\nline 2\" \"" +
         sFile + "\" {} \"\" \"" + xDir.path() + "\"")
            .toStdString());
    // Object names tell the kinds; the static text is selectable and has the first focus.
    for (const char* psz :
         {"statictext", "lineedit", "checkbox", "radiobtns", "combolist", "comboedit", "date", "time",
          "datetime", "colorpicker", "textarea", "openfile", "openfiles", "savefile", "folder"})
        EXPECT_TRUE(x.findChild<QWidget*>(QLatin1String(psz))) << psz;
    EXPECT_TRUE(x.findChild<QLabel*>(QStringLiteral("statictext"))->textInteractionFlags() &
                Qt::TextSelectableByKeyboard);
    EXPECT_EQ(x.findChild<QLineEdit*>(QStringLiteral("savefile"))->placeholderText(),
              xDir.filePath(QStringLiteral("out.txt")));
    EXPECT_TRUE(x.findChild<QLineEdit*>(QStringLiteral("openfile"))->isReadOnly());
    EXPECT_FALSE(x.findChild<QLineEdit*>(QStringLiteral("openfiles"))->isReadOnly());
    auto* pCal = x.findChild<QDateEdit*>(QStringLiteral("date"))->calendarWidget();
    // Qt returns a calendar only when the pop-up is switched on, so this also checks that it is.
    ASSERT_TRUE(pCal);
    EXPECT_EQ(pCal->firstDayOfWeek(), g_xOpt.m_bNavCalendarSundayFirst ? Qt::Sunday : Qt::Monday);
    EXPECT_EQ(pCal->horizontalHeaderFormat(), QCalendarWidget::NoHorizontalHeader);
    EXPECT_TRUE(x.findChild<QComboBox*>(QStringLiteral("comboedit"))->isEditable());
    // Radio buttons: only the last checked one stays checked.
    const auto vRadios = x.findChild<QWidget*>(QStringLiteral("radiobtns"))->findChildren<QRadioButton*>();
    ASSERT_EQ(vRadios.size(), 3);
    // Editable combo: the typed text, else the chosen item's value.
    auto* pEdit = x.findChild<QComboBox*>(QStringLiteral("comboedit"));
    // Each case chooses an item and may then type over it. "|x" has an empty value, "||y" has a
    // bar as its value, "a|b|c" has "a", and "plain" stands for itself. Typed text that differs
    // from the item is returned as typed.
    const struct
    {
        int iItem;
        const char* pszTyped; // null: choose the item
        const char* pszValue;
    } vCombo[] = {
        {0, nullptr, ""}, {1, nullptr, "|"}, {2, nullptr, "a"}, {3, nullptr, "plain"}, {0, "typed", "typed"}};
    for (const auto& c : vCombo) {
        // Choosing an item also rewrites the edit line, so typing has to come after it. That also
        // clears what an earlier case typed.
        pEdit->setCurrentIndex(c.iItem);
        if (c.pszTyped)
            pEdit->setEditText(QLatin1String(c.pszTyped));
        QList<QVariant> v;
        x.retrieveData(v);
        // Index 4 is the editable combo: name, checks, radio and list come before it.
        EXPECT_EQ(v.at(4).toString().toStdString(), c.pszValue) << c.iItem;
    }
    // Only the first bar separates value from text; later bars belong to the text shown.
    EXPECT_EQ(pEdit->itemText(2), "b|c");
}

TEST(CustomForm, OkFollowsRequiredFields)
{
    QDlgCustomForm x(nullptr, QString(), true, false);
    // The fields are added one at a time, and the state of OK is checked after each addition and
    // each filling.
    x.addLineEdit(QStringLiteral("A"), QString(), false, true);
    // An empty required field turns OK off as soon as it is added, before any typing.
    EXPECT_FALSE(okOf(x)->isEnabled());
    auto* pLine = x.findChild<QLineEdit*>(QStringLiteral("lineedit"));
    pLine->setText(QStringLiteral(" ")); // a blank counts
    EXPECT_TRUE(okOf(x)->isEnabled());
    // A required list without entries has no choice and so counts as unfilled.
    x.addComboList(QStringLiteral("L"), QStringList(), -1, 0, true);
    EXPECT_FALSE(okOf(x)->isEnabled());
    // Qt selects the first item added to an empty combo box, so this alone fills the field.
    x.findChild<QComboBox*>(QStringLiteral("combolist"))->addItem(QStringLiteral("one"));
    EXPECT_TRUE(okOf(x)->isEnabled());
    x.addTextArea(QStringLiteral("T"), QString(), false, false, true);
    EXPECT_FALSE(okOf(x)->isEnabled());
    x.findChild<QPlainTextEdit*>(QStringLiteral("textarea"))->setPlainText(QStringLiteral("t"));
    EXPECT_TRUE(okOf(x)->isEnabled());
    x.addComboEdit(QStringLiteral("E"), QStringList(), QString(), 0, true);
    EXPECT_FALSE(okOf(x)->isEnabled());
    x.findChild<QComboBox*>(QStringLiteral("comboedit"))->setEditText(QStringLiteral("e"));
    EXPECT_TRUE(okOf(x)->isEnabled());
    // A colour is already set, so this required field counts as filled from the start.
    x.addColorPicker(QStringLiteral("C"), QColor(Qt::red), 0, true);
    EXPECT_TRUE(okOf(x)->isEnabled());
    x.addGetSaveFile(QStringLiteral("S"), QString(), QString(), QString(), true, true);
    EXPECT_FALSE(okOf(x)->isEnabled());
    x.findChild<QLineEdit*>(QStringLiteral("savefile"))->setText(QStringLiteral("/tmp/x"));
    EXPECT_TRUE(okOf(x)->isEnabled());
    // An empty field that is not required leaves OK as it was.
    x.addLineEdit(QStringLiteral("Optional"), QString(), false, false);
    EXPECT_TRUE(okOf(x)->isEnabled());
    // Emptying the very first field turns OK off again although the later ones are filled: the
    // check covers the required fields together, not just the newest.
    pLine->clear();
    EXPECT_FALSE(okOf(x)->isEnabled());
}

TEST(CustomForm, QualifyFilter)
{
    // Input in name and pattern pairs keeps the names, joined with ";;" as Qt expects: of four
    // parts the first and third remain. A bar at the end does no harm. Text that starts with a
    // bar, or has none, is returned unchanged, and empty input becomes the filter for all files.
    const struct
    {
        const char* pszIn;
        const char* pszOut;
    } vCases[] = {
        {"", "All files (*.*)"},
        {"Text (*.txt)|*.txt|Images (*.png)|*.png", "Text (*.txt);;Images (*.png)"},
        {"Text (*.txt)|*.txt|", "Text (*.txt)"},
        {"|Text (*.txt)|*.txt", "|Text (*.txt)|*.txt"},
        {"Text (*.txt);;All (*)", "Text (*.txt);;All (*)"},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(QDlgCustomForm::qualifyFilter(QLatin1String(c.pszIn)).toStdString(), c.pszOut) << c.pszIn;
}

TEST(CustomForm, BrowseButtons)
{
    _CUiResponder::_CScope xResponder;
    QDlgCustomForm x(nullptr, QString(), false, false);
    x.addGetOpenFile(QStringLiteral("O"), QStringLiteral("/start/a.txt"), QStringLiteral("T (*.t)|*.t"),
                     QStringLiteral("Pick"), false, false, true);
    x.addGetOpenFile(QStringLiteral("M"), QStringLiteral("/m1;/m2"), QString(), QStringLiteral("Pick many"),
                     true, false, false);
    x.addGetSaveFile(QStringLiteral("S"), QStringLiteral("/s/out.txt"), QString(), QStringLiteral("Save as"),
                     false, false);
    x.addBrowseForFolder(QStringLiteral("F"), QStringLiteral("/f"), QStringLiteral("Folder"), false, false);
    // The button is named after its field with "Browse" added. The click returns only when the
    // dialog is done, so its answer must be pushed first and the field can be read straight after.
    auto click = [&x](const char* pszKind) {
        x.findChild<QToolButton*>(QLatin1String(pszKind) + QStringLiteral("Browse"))->click();
        return x.findChild<QLineEdit*>(QLatin1String(pszKind))->text();
    };
    _CUiResponder::push(Answer::files({QStringLiteral("/chosen/one.t")}));
    EXPECT_EQ(click("openfile"), "/chosen/one.t");
    // An empty file list plays the part of a cancelled dialog.
    _CUiResponder::push(Answer::files({}));
    EXPECT_EQ(click("openfile"), "/chosen/one.t"); // cancelled: unchanged
    _CUiResponder::push(Answer::files({QStringLiteral("/a"), QStringLiteral("/b")}));
    // Several chosen files are shown in one line, joined by semicolons.
    EXPECT_EQ(click("openfiles"), "/a;/b");
    _CUiResponder::push(Answer::files({QStringLiteral("/s/new.txt")}));
    EXPECT_EQ(click("savefile"), "/s/new.txt");
    _CUiResponder::push(Answer::files({QStringLiteral("/g")}));
    EXPECT_EQ(click("folder"), "/g");
    const auto& v = _CUiResponder::shown();
    // One entry for each click, the cancelled one included: 0 and 1 are the single file, 2 the
    // many files, 3 save and 4 the folder.
    ASSERT_EQ(v.size(), 5);
    EXPECT_EQ(v[0].sClass, "QFileDialog");
    EXPECT_EQ(v[0].sTitle, "Pick");
    // The dialog opens in the folder of the preset file, and the filter pair has been reduced to
    // its name.
    EXPECT_EQ(v[0].text().toStdString(), "/start\nT (*.t)");
    // Of the two preset paths the first decides where the dialog starts; the empty filter becomes
    // all files.
    EXPECT_EQ(v[2].text().toStdString(), "/m1\nAll files (*.*)");
    // The save dialog gets the whole path, so the suggested file name is kept.
    EXPECT_EQ(v[3].text().toStdString(), "/s/out.txt\nAll files (*.*)");
    EXPECT_EQ(v[4].sTitle, "Folder");
    EXPECT_TRUE(v[4].text().startsWith(QStringLiteral("/f")));
    QList<QVariant> vData;
    x.retrieveData(vData);
    // The line "/a;/b" is split again, so the value is a list of two paths and not the text shown.
    EXPECT_EQ(vData.at(1).toStringList(), QStringList({QStringLiteral("/a"), QStringLiteral("/b")}));
}

TEST(CustomForm, DoubleClickAccepts)
{
    QDlgCustomForm x(nullptr, QString(), false, false);
    // Left empty on purpose, so that OK is off when the double click comes.
    x.addLineEdit(QStringLiteral("Required"), QString(), false, true);
    x.addChkBoxes(QStringLiteral("C"), {QStringLiteral("a")});
    // Shown first, as otherwise the last check, that the form is hidden, would hold from the
    // start.
    x.show();
    EXPECT_FALSE(okOf(x)->isEnabled());
    // A double click on a check box accepts the form directly and not through OK, which is still
    // disabled at this point.
    QTest::mouseDClick(x.findChild<QCheckBox*>(), Qt::LeftButton);
    EXPECT_EQ(x.result(), QDialog::Accepted);
    EXPECT_FALSE(x.isVisible());
}
