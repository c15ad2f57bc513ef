// HTML font dialog: the initial size and style rows, the composed font, the effects and
// the writing-system filter of the family box.
#include "widgets/QDlgFontForHtml.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// Each test opens the dialog on a known font, works its child widgets by object name and reads the
// font it composes. fontOf() builds the starting font and currentText() reads the selected row of
// a list. The dialog is never run modally: accept() or reject() is called directly. curFont()
// gives the font as currently set, while selectedFont() is meaningful only after accept().
QFont fontOf(double dPoints, int nWeight = 50, bool bItalic = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // A size of zero or less asks for a pixel size instead; Qt keeps only one of the two units, so
    // the point size is then unset.
    if (dPoints > 0)
        f.setPointSizeF(dPoints);
    else
        f.setPixelSize(15);
    f.setWeight(nWeight);
    f.setItalic(bItalic);
    return f;
}

QString currentText(const QDlgFontForHtml& d, const char* pszList)
{
    const auto* p = d.findChild<QListWidget*>(QLatin1String(pszList));
    // A missing list and a list without a current row both give an empty string.
    return p && p->currentItem() ? p->currentItem()->text() : QString();
}

TEST(QDlgFontForHtmlTest, InitialSizeRowAndAcceptedSize)
{
    // The next listed size upwards is chosen, not the nearest: 12.5 gives 13.5 although 12 is
    // closer. 40 has nothing above it and falls back to 36.
    struct
    {
        double dPoints;
        const char* pszRow; // "" for none
        double dAccepted;
    } const vCases[] = {
        {11, "12", 12}, {40, "36", 36}, {7, "7", 7}, {13.5, "13.5", 13.5}, {12.5, "13.5", 13.5},
    };
    for (const auto& c : vCases) {
        QDlgFontForHtml d(nullptr, fontOf(c.dPoints));
        EXPECT_EQ(currentText(d, "SizeList"), QLatin1String(c.pszRow)) << c.dPoints;
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("SizeLine"))->text(), QLatin1String(c.pszRow));
        // Accepting without touching anything still takes the size from the row, so 11 points
        // become 12.
        d.accept();
        EXPECT_DOUBLE_EQ(d.selectedFont().pointSizeF(), c.dAccepted) << c.dPoints;
    }
}

TEST(QDlgFontForHtmlTest, PixelSizedFontKeepsItsSize)
{
    QDlgFontForHtml d(nullptr, fontOf(0));
    // There is no point size to match, so no row is selected and accept() leaves the pixel size
    // alone.
    EXPECT_EQ(d.findChild<QListWidget*>(QStringLiteral("SizeList"))->currentItem(), nullptr);
    d.accept();
    EXPECT_EQ(d.selectedFont().pixelSize(), 15);
}

TEST(QDlgFontForHtmlTest, InitialStyleRowAndComposedStyle)
{
    // Bold begins above weight 57: 57 with italic is plain "Italic", 58 is "Bold" and 63 with
    // italic is "Bold Italic".
    struct
    {
        int nWeight;
        bool bItalic;
        const char* pszRow;
    } const vCases[] = {
        {63, true, "Bold Italic"}, {57, true, "Italic"},  {58, false, "Bold"},
        {75, false, "Bold"},       {50, false, "Normal"},
    };
    for (const auto& c : vCases) {
        QDlgFontForHtml d(nullptr, fontOf(12, c.nWeight, c.bItalic));
        EXPECT_EQ(currentText(d, "StyleList"), QLatin1String(c.pszRow)) << c.nWeight << c.bItalic;
        EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("StyleLine"))->text(), QLatin1String(c.pszRow));
    }
    // Bold after an italic start: weight 75, no longer italic.
    QDlgFontForHtml d(nullptr, fontOf(12, 50, true));
    // Chosen by index, so the order of the style rows is checked too.
    d.findChild<QListWidget*>(QStringLiteral("StyleList"))->setCurrentRow(1);
    d.accept();
    EXPECT_EQ(d.selectedFont().weight(), 75);
    EXPECT_FALSE(d.selectedFont().italic());
}

TEST(QDlgFontForHtmlTest, EffectsAndFamily)
{
    QFont f = fontOf(12);
    // One effect starts on and the other off, so the two clicks cover both directions.
    f.setUnderline(true);
    QDlgFontForHtml d(nullptr, f);
    auto* pUnderline = d.findChild<QCheckBox*>(QStringLiteral("Underline"));
    auto* pStrikeout = d.findChild<QCheckBox*>(QStringLiteral("Strikeout"));
    EXPECT_TRUE(pUnderline->isChecked());
    EXPECT_FALSE(pStrikeout->isChecked());
    pUnderline->click();
    pStrikeout->click();
    d.findChild<QFontComboBox*>(QStringLiteral("FontFamily"))
        ->setCurrentFont(QFont(QStringLiteral("DejaVu Serif")));
    // curFont() already follows the check box before the dialog is accepted.
    EXPECT_FALSE(d.curFont().underline());
    d.accept();
    EXPECT_FALSE(d.selectedFont().underline());
    EXPECT_TRUE(d.selectedFont().strikeOut());
    EXPECT_EQ(d.selectedFont().family(), QStringLiteral("DejaVu Serif"));
    // Changing the family does not disturb the size.
    EXPECT_DOUBLE_EQ(d.selectedFont().pointSizeF(), 12);
    // Rejected: the result stays default-constructed.
    QDlgFontForHtml d2(nullptr, f);
    d2.reject();
    EXPECT_EQ(d2.selectedFont(), QFont());
}

TEST(QDlgFontForHtmlTest, WritingSystemRowsNarrowTheFamilies)
{
    QDlgFontForHtml d(nullptr, fontOf(12));
    auto* pBox = d.findChild<QComboBox*>(QStringLiteral("WritingSystem"));
    auto* pFamily = d.findChild<QFontComboBox*>(QStringLiteral("FontFamily"));
    // Stops the test here if rows are missing, since fixed rows are read below.
    ASSERT_EQ(pBox->count(), 33);
    EXPECT_EQ(pBox->currentIndex(), 0);
    EXPECT_EQ(pBox->itemText(0), QStringLiteral("Any"));
    EXPECT_EQ(pBox->itemText(30), QStringLiteral("Ogham"));
    // Value 30 has no row, so at this point the data is one ahead of the index. The writing system
    // must therefore be read from itemData(), not from the row number.
    EXPECT_EQ(pBox->itemData(30).toUInt(), 31u);
    // The count with "Any" selected, kept to compare after all the filters have been tried.
    const int nAll = pFamily->count();
    const QFontDatabase xDb;
    for (int i = 1; i < pBox->count(); ++i) {
        EXPECT_NE(pBox->itemData(i).toUInt(), 30u);
        pBox->setCurrentIndex(i);
        const auto nSystem = static_cast<QFontDatabase::WritingSystem>(pBox->itemData(i).toUInt());
        EXPECT_EQ(pFamily->writingSystem(), nSystem);
        // A system that no installed font supports leaves the box empty, and then there is nothing
        // to check in this loop.
        for (int j = 0; j < pFamily->count(); ++j)
            EXPECT_TRUE(xDb.writingSystems(pFamily->itemText(j)).contains(nSystem))
                << pFamily->itemText(j).toStdString() << " " << pBox->itemText(i).toStdString();
    }
    pBox->setCurrentIndex(0);
    // Going back to "Any" restores the full list, so each filter replaces the previous one and
    // does not narrow it further.
    EXPECT_EQ(pFamily->count(), nAll);
}

} // namespace
