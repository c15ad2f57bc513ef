// Font-family, font-size and colour boxes and the named-colour menu.
#include "core/KeyValEntries.h"
#include "widgets/QComboBoxColor.h"
#include "widgets/QComboBoxFontFamily.h"
#include "widgets/QComboBoxFontSize.h"
#include "widgets/QMenuNamedColors.h"
#include "widgets/StandardPixmapMaker.h"
#include "widgets/UiResponder.h"
#include "widgets/tests/ViewTestUtil.h"

#include <QAction>
#include <QFontDatabase>
#include <QGridLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace view_test;

namespace {

// Checks the font and colour selectors against the global settings in g_xOpt. The colour tests
// install their own named-colour table through a guard, which has to exist before a box or menu is
// built, because the entries come from the table at that time. Choosing "More colors ..." runs a
// dialog inside the call, so its answer is pushed to the UI responder first. Results are then read
// from the items, the signals and, for colours picked in the menu, the global table itself.
QStringList itemTexts(const QComboBox& xBox)
{
    QStringList v;
    for (int i = 0; i < xBox.count(); ++i)
        v << xBox.itemText(i);
    return v;
}

// Puts a small named-colour table in place for the life of the guard.
class NamedColorsScope
{
public:
    // The initialiser list saves the old table before the body overwrites it.
    explicit NamedColorsScope(const QVector<QPair<QString, QColor>>& vColors)
        : m_vSaved(g_xOpt.m_vNamedColors)
    {
        g_xOpt.m_vNamedColors = vColors;
    }
    // Puts the whole table back, so colours appended during the test, by hand or by a menu,
    // disappear with it.
    ~NamedColorsScope() { g_xOpt.m_vNamedColors = m_vSaved; }

private:
    QVector<QPair<QString, QColor>> m_vSaved;
};

// Each entry covers a case: a plain name, a name to split into words, two names with "Gray" in
// different case that are left out, the "Grey" spelling that stays, and a colour with alpha 0. The
// two slate colours differ by one in blue, so they cannot be mistaken for each other.
const QVector<QPair<QString, QColor>> s_vTable{
    {QStringLiteral("Red"), QColor(255, 0, 0)},
    {QStringLiteral("DarkSlateBlue"), QColor(72, 61, 139)},
    {QStringLiteral("LightSlateGray"), QColor(119, 136, 153)},
    {QStringLiteral("DIMGRAY"), QColor(105, 105, 105)},
    {QStringLiteral("LightSlateGrey"), QColor(119, 136, 154)},
    {QStringLiteral("Clear"), QColor(0, 0, 0, 0)},
};

class SelectorsTest : public ::testing::Test
{
protected:
    void SetUp() override { resetViewSettings(); }
};

} // namespace

TEST_F(SelectorsTest, FontFamiliesInSectionsWithRecentlyUsedFirst)
{
    QComboBoxFontFamily xBox(nullptr);
    const QStringList vFamilies = QFontDatabase().families();
    ASSERT_TRUE(vFamilies.contains(QStringLiteral("DejaVu Sans")));
    EXPECT_FALSE(itemTexts(xBox).contains(QComboBoxFontFamily::headerText(QStringLiteral("Recently Used"))));

    // The result is 1 when the list gains a family and 0 otherwise. The list goes from [Mono] to
    // [Sans, Mono], stays so on the repeat, and becomes [Mono, Sans] when Mono moves to the front
    // without being added again.
    EXPECT_EQ(xBox.addToMru(QString()), 0);
    EXPECT_EQ(xBox.addToMru(QStringLiteral("DejaVu Sans Mono")), 1);
    EXPECT_EQ(xBox.addToMru(QStringLiteral("DejaVu Sans")), 1);
    EXPECT_EQ(xBox.addToMru(QStringLiteral("DejaVu Sans")), 0);      // already first
    EXPECT_EQ(xBox.addToMru(QStringLiteral("DejaVu Sans Mono")), 0); // moved to the front
    EXPECT_EQ(xBox.recentlyUsed(),
              QStringList({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("DejaVu Sans")}));

    const int nEntries = xBox.loadFamilies();
    const QStringList v = itemTexts(xBox);
    EXPECT_EQ(v.value(0), QStringLiteral("----- Recently Used -----"));
    EXPECT_EQ(v.value(1), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(v.value(2), QStringLiteral("DejaVu Sans"));
    EXPECT_FALSE(xBox.itemData(0).isValid()); // headers carry no value
    EXPECT_EQ(xBox.itemData(1).toString(), QStringLiteral("DejaVu Sans Mono"));
    // listed once under Recently Used and once in its own section
    EXPECT_EQ(v.count(QStringLiteral("DejaVu Sans Mono")), 2);
    const int iFixed = v.indexOf(QStringLiteral("----- Fixed Pitch -----"));
    const int iScalable = v.indexOf(QStringLiteral("----- Scalable -----"));
    // Rows 0 to 2 hold the first heading and the two recent families, so the next heading can
    // start at row 3 at the earliest.
    ASSERT_GT(iFixed, 2);
    ASSERT_GT(iScalable, iFixed);
    // lastIndexOf skips the copy under Recently Used and finds the one in the family's own
    // section: Mono between the two headings, Sans after the second.
    EXPECT_GT(v.lastIndexOf(QStringLiteral("DejaVu Sans Mono")), iFixed);
    EXPECT_LT(v.lastIndexOf(QStringLiteral("DejaVu Sans Mono")), iScalable);
    EXPECT_GT(v.lastIndexOf(QStringLiteral("DejaVu Sans")), iScalable);
    EXPECT_EQ(nEntries, xBox.count() - 3); // every entry but the three headers

    // re-selecting by value finds the entry under Recently Used
    EXPECT_EQ(
        xBox.findData(QStringLiteral("DejaVu Sans"), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive),
        2);

    QSignalSpy xSpy(&xBox, &QComboBoxFontFamily::fontFamilyHighlighted);
    // Called directly with a model index in place of moving the mouse. A heading still emits the
    // signal, but with an empty family.
    xBox.onEntryEntered(xBox.model()->index(0, 0));
    xBox.onEntryEntered(xBox.model()->index(1, 0));
    ASSERT_EQ(xSpy.count(), 2);
    EXPECT_EQ(xSpy.at(0).at(0).toString(), QString());
    EXPECT_EQ(xSpy.at(1).at(0).toString(), QStringLiteral("DejaVu Sans Mono"));
}

TEST_F(SelectorsTest, FontSizeModes)
{
    QComboBoxFontSize xBox(nullptr, QComboBoxFontSize::ModeHtml);
    EXPECT_EQ(xBox.count(), 7);
    EXPECT_FALSE(xBox.isEditable());
    xBox.setCurrentSize(13.5);
    EXPECT_EQ(xBox.currentText(), QStringLiteral("13.5"));
    EXPECT_DOUBLE_EQ(xBox.currentSize(), 13.5);
    // 11 is not among the seven HTML sizes, and without an edit field there is nowhere to show it,
    // so the selection is cleared.
    xBox.setCurrentSize(11);
    EXPECT_EQ(xBox.currentIndex(), -1);

    QSignalSpy xSpy(&xBox, &QComboBoxFontSize::currentSizeChanged);
    xBox.setEditable(true);
    EXPECT_EQ(xBox.initSizeList(QComboBoxFontSize::ModePreset), 31);
    EXPECT_TRUE(xBox.isEditable()); // mode 1 leaves the editability alone
    xBox.setCurrentSize(288);
    EXPECT_EQ(xBox.currentText(), QStringLiteral("288"));
    // 11.25 is not a preset either, but the box is editable now, so the value survives as text
    // although no row is selected.
    xBox.setCurrentSize(11.25);
    EXPECT_EQ(xBox.currentIndex(), -1);
    EXPECT_EQ(xBox.currentText(), QStringLiteral("11.25")); // written into the edit text
    ASSERT_FALSE(xSpy.isEmpty());
    EXPECT_DOUBLE_EQ(xSpy.last().at(0).toDouble(), 0); // index -1 has no value
    // Compares whole argument lists, so it finds the earlier signal for 288 wherever it stands
    // before the final 0.
    EXPECT_TRUE(xSpy.contains(QVariantList{288.0}));

    EXPECT_EQ(xBox.initSizeList(QComboBoxFontSize::ModeNone), 0);
    EXPECT_DOUBLE_EQ(xBox.currentSize(), 0);
    EXPECT_EQ(QComboBoxFontSize::htmlFontSizes().join(QLatin1Char(',')),
              QStringLiteral("7,10,12,13.5,18,24,36"));
}

TEST_F(SelectorsTest, ColourBoxSkipsGrayNamesAndSplitsNames)
{
    const NamedColorsScope xTable(s_vTable);
    // The translation is looked up by the table name and must be in place before the box is built.
    // Names without an entry are split at their capitals instead.
    iniPut(g_xOpt.m_xLangEntries, QStringLiteral("Info.Color.Red"), QStringLiteral("Rot"));
    QComboBoxColor xBox(nullptr, QColor());
    // Six table entries less the two "Gray" names leave four, framed by the default row and "More
    // colors ...".
    EXPECT_EQ(itemTexts(xBox),
              QStringList({QStringLiteral("System defaults"), QStringLiteral("Rot"),
                           QStringLiteral("Dark Slate Blue"), QStringLiteral("Light Slate Grey"),
                           QStringLiteral("Clear"), QStringLiteral("More colors ...")}));
    EXPECT_EQ(xBox.currentIndex(), 0);
    EXPECT_FALSE(xBox.currentColor().isValid());
    EXPECT_FALSE(xBox.itemData(xBox.count() - 1).isValid());

    // The constructor's colour decides what row 0 is: an invalid colour gives "System defaults", a
    // transparent one gives "Transparent".
    QComboBoxColor xTransparent(nullptr, QColor(Qt::transparent));
    EXPECT_EQ(xTransparent.itemText(0), QStringLiteral("Transparent"));
    EXPECT_EQ(xTransparent.currentColor(), QColor(Qt::transparent));

    // a fully transparent colour gets the crossed white swatch, as System defaults does
    for (int i : {0, 4}) {
        const QImage img = xBox.itemIcon(i).pixmap(QComboBoxColor::listItemSwatchSize()).toImage();
        ASSERT_FALSE(img.isNull());
        // Near the top right corner, away from the line that runs from top left to bottom right,
        // so the white ground must show.
        EXPECT_TRUE(near(img.pixelColor(img.width() - 3, 2), QColor(Qt::white), 10)) << i;
        // Takes the middle column and the matching height on the diagonal. For a 24 x 18 image, x
        // is 12 and y is 12 * 17 / 23, cut down to 8. The 3 x 3 search and the wide tolerance
        // absorb this rounding and a smoothed line.
        const int x = img.width() / 2, y = x * (img.height() - 1) / (img.width() - 1); // on the diagonal
        EXPECT_TRUE(anyNear(img, QRect(x - 1, y - 1, 3, 3), QColor(Qt::black), 120)) << i;
    }
    const QImage imgRed = xBox.itemIcon(1).pixmap(QComboBoxColor::listItemSwatchSize()).toImage();
    EXPECT_TRUE(near(imgRed.pixelColor(imgRed.width() / 2, imgRed.height() / 2), QColor(255, 0, 0), 10));
}

TEST_F(SelectorsTest, SwatchSizesFollowSettings)
{
    g_xOpt.m_nAppUIIconSizeListItem = 16;
    g_xOpt.m_nAppUIIconSizeMenuItem = 20;
    g_xOpt.m_nAppUIIconSizeZoomLevel = 150;
    // At 150 % the list width is 16 * 1.5 = 24 and the height (16 - 4) * 1.5 = 18. The menu swatch
    // loses 2 instead of 4: 20 * 1.5 = 30 and (20 - 2) * 1.5 = 27.
    EXPECT_EQ(QComboBoxColor::listItemSwatchSize(), QSize(24, 18));
    EXPECT_EQ(QComboBoxColor::menuItemSwatchSize(), QSize(30, 27));
    EXPECT_EQ(QComboBoxColor::moreColorsIconSize(), QSize(30, 30));
    g_xOpt.m_nAppUIIconSizeListItem = 3; // L - 4 negative: L itself
    g_xOpt.m_nAppUIIconSizeZoomLevel = 100;
    EXPECT_EQ(QComboBoxColor::listItemSwatchSize(), QSize(3, 3));
}

TEST_F(SelectorsTest, CustomColourIsAddedOnce)
{
    const NamedColorsScope xTable(s_vTable);
    QComboBoxColor xBox(nullptr, QColor(Qt::transparent));
    const int nCount = xBox.count();
    // Given by value, not by name: the existing row is selected and nothing is added.
    xBox.setCurrentColor(QColor(72, 61, 139));
    EXPECT_EQ(xBox.currentText(), QStringLiteral("Dark Slate Blue"));
    EXPECT_EQ(xBox.count(), nCount);

    const QColor clrCustom(0x12, 0x34, 0x56);
    xBox.setCurrentColor(clrCustom);
    EXPECT_EQ(xBox.count(), nCount + 1);
    // The new row goes in just above "More colors ...", which has to stay last.
    EXPECT_EQ(xBox.currentIndex(), xBox.count() - 2);
    EXPECT_EQ(xBox.currentText(), QStringLiteral("#123456"));
    EXPECT_EQ(xBox.currentColor(), clrCustom);
    // Moves away first, so the second call has to find the custom row by its colour rather than
    // stay where it is.
    xBox.setCurrentIndex(0);
    xBox.setCurrentColor(clrCustom);
    EXPECT_EQ(xBox.count(), nCount + 1);
    EXPECT_EQ(xBox.currentText(), QStringLiteral("#123456"));
    EXPECT_EQ(xBox.itemText(xBox.count() - 1), QStringLiteral("More colors ..."));
}

TEST_F(SelectorsTest, InvalidColourNeverSelectsMoreColors)
{
    // "More colors ..." carries no value, which reads as an invalid colour: selecting it
    // would open the colour dialog, so setCurrentColor never matches it.
    const NamedColorsScope xTable(s_vTable);
    // If the colour dialog did open, the scope would reject and record it instead of letting it
    // block the test.
    const _CUiResponder::_CScope xResponder;
    QComboBoxColor xBox(nullptr, QColor(Qt::transparent));
    xBox.setCurrentColor(QColor());
    // The "Transparent" row holds a valid colour with alpha 0, so an invalid colour has no proper
    // match in this box.
    EXPECT_NE(xBox.currentIndex(), xBox.count() - 1);
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());

    QComboBoxColor xSys(nullptr, QColor());
    // Leaves row 0 first, so that ending there proves a real selection.
    xSys.setCurrentIndex(2);
    xSys.setCurrentColor(QColor());
    EXPECT_EQ(xSys.currentIndex(), 0); // System defaults
}

TEST_F(SelectorsTest, MoreColorsPicksThroughTheDialogOrReturns)
{
    const NamedColorsScope xTable(s_vTable);
    const _CUiResponder::_CScope xResponder;
    QComboBoxColor xBox(nullptr, QColor());
    // This is the row a cancelled dialog has to return to.
    xBox.setCurrentIndex(2);
    const int nCount = xBox.count();

    _CUiResponder::push(_CUiResponder::_CAnswer::cancel());
    // The dialog opens and closes within this call, so the box is already back on row 2 when it
    // returns.
    xBox.setCurrentIndex(xBox.count() - 1);
    EXPECT_EQ(xBox.currentIndex(), 2);
    EXPECT_EQ(xBox.count(), nCount);

    _CUiResponder::push(
        _CUiResponder::_CAnswer::accept({{QStringLiteral("currentColor"), QColor(0xab, 0xcd, 0xef)}}));
    xBox.setCurrentIndex(xBox.count() - 1);
    EXPECT_EQ(xBox.count(), nCount + 1);
    EXPECT_EQ(xBox.currentIndex(), xBox.count() - 2);
    EXPECT_EQ(xBox.currentText(), QStringLiteral("#abcdef"));
    ASSERT_EQ(_CUiResponder::shown().size(), 2);
    EXPECT_EQ(_CUiResponder::shown().at(1).sTitle, QStringLiteral("Pick a color"));
    // Together with the two recorded dialogs this shows that moving the selection back or onto the
    // new row opened no further one.
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(SelectorsTest, NamedColourMenuListAndGrid)
{
    QVector<QPair<QString, QColor>> vMany;
    // Thirteen colours are one more than a grid row of twelve holds. The gray name added below
    // must not become a fourteenth.
    for (int i = 0; i < 13; ++i)
        vMany.append(qMakePair(QStringLiteral("Colour%1").arg(i), QColor(10 * i, 0, 0)));
    vMany.append(qMakePair(QStringLiteral("SlateGray"), QColor(1, 2, 3)));
    const NamedColorsScope xTable(vMany);

    QMenuNamedColors xGrid(true, true, nullptr);
    EXPECT_EQ(xGrid.buttonsPlaced(), 13);
    ASSERT_NE(xGrid.gridLayout(), nullptr);
    EXPECT_NE(xGrid.gridLayout()->itemAtPosition(0, 11), nullptr);
    EXPECT_NE(xGrid.gridLayout()->itemAtPosition(1, 0), nullptr); // the 13th starts row two
    EXPECT_EQ(xGrid.gridLayout()->itemAtPosition(1, 1), nullptr);
    EXPECT_NE(xGrid.findChild<QWidget*>(QStringLiteral("Transparent")), nullptr);
    EXPECT_NE(xGrid.findChild<QWidget*>(QStringLiteral("MoreColors")), nullptr);
    // A grid reports false even for a colour it contains: this is Colour1.
    EXPECT_FALSE(xGrid.setCurrentColor(QColor(10, 0, 0)));

    QMenuNamedColors xList(false, false, nullptr);
    const QList<QAction*> v = xList.actions();
    // The five extra actions are the default entry, "More colors ..." and three separators.
    // ColourN therefore sits at index N + 2.
    ASSERT_EQ(v.size(), 13 + 5);
    EXPECT_EQ(v.at(0)->text(), QStringLiteral("System defaults"));
    EXPECT_TRUE(v.at(1)->isSeparator());
    EXPECT_EQ(v.at(2)->text(), QStringLiteral("Colour0"));
    EXPECT_EQ(v.at(14)->text(), QStringLiteral("Colour12"));
    EXPECT_TRUE(v.at(15)->isSeparator());
    EXPECT_EQ(v.at(16)->text(), QStringLiteral("More colors ..."));
    EXPECT_TRUE(v.at(17)->isSeparator());
    // 30 = 10 * 3, so this is Colour3, at index 5.
    EXPECT_TRUE(xList.setCurrentColor(QColor(30, 0, 0)));
    EXPECT_TRUE(v.at(5)->isChecked());
    EXPECT_FALSE(v.at(4)->isChecked());
    EXPECT_FALSE(xList.setCurrentColor(QColor(1, 2, 3))); // the gray name is not listed

    QSignalSpy xSpy(&xList, &QMenuNamedColors::colorPicked);
    // Index 3 is Colour1. Index 0, the default entry, reports its choice as an invalid colour.
    v.at(3)->trigger();
    v.at(0)->trigger();
    ASSERT_EQ(xSpy.count(), 2);
    EXPECT_EQ(xSpy.at(0).at(0).value<QColor>(), QColor(10, 0, 0));
    EXPECT_FALSE(xSpy.at(1).at(0).value<QColor>().isValid());
}

// The swatches are painted when a menu first shows, as they were at construction before;
// a colour added after that gets its swatch at once.
TEST_F(SelectorsTest, ColourSwatchesPaintedWhenTheMenuFirstShows)
{
    const NamedColorsScope xTable(s_vTable);
    for (bool bGrid : {false, true}) {
        SCOPED_TRACE(bGrid ? "grid" : "list");
        QMenuNamedColors xMenu(bGrid, true, nullptr);
        ASSERT_FALSE(xMenu.colorActions().isEmpty());
        // The actions exist right after construction, but their icons stay null until the menu
        // shows.
        for (QAction* p : xMenu.colorActions())
            EXPECT_TRUE(p->icon().isNull());
        xMenu.popup(QPoint(0, 0));
        EXPECT_TRUE(QTest::qWaitFor([&] { return xMenu.isVisible(); }, 5000));
        xMenu.hide();
        // Added after the first show. The menu is not shown again, so the loop below finds an icon
        // here only if it was painted on adding.
        xMenu.addColor(QStringLiteral("Later"), QColor(1, 2, 3));
        const QSize sz = QComboBoxColor::menuItemSwatchSize();
        for (QAction* p : xMenu.colorActions()) {
            const QColor clr = p->data().value<QColor>();
            // Paints the expected swatch from the action's own colour. The two are compared as
            // images because QIcon has no equality operator.
            const QIcon xEager(_CStandardPixmapMaker::makeColorBlock(clr, sz, Qt::SolidPattern, false,
                                                                     Qt::black, Qt::SolidLine, true, 0));
            ASSERT_FALSE(p->icon().isNull()) << clr.name().toStdString();
            EXPECT_EQ(p->icon().pixmap(sz).toImage(), xEager.pixmap(sz).toImage())
                << clr.name().toStdString();
        }
    }
}

// A grid makes its colour buttons when it first shows, from the table as it was when the
// grid was made: a colour the table gained in between joins only grids made later.
TEST_F(SelectorsTest, ColourGridShowsTheTableOfItsMaking)
{
    const NamedColorsScope xTable(s_vTable);
    QMenuNamedColors xGrid(true, true, nullptr);
    g_xOpt.m_vNamedColors.append(qMakePair(QStringLiteral("Later"), QColor(1, 2, 3)));
    xGrid.popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return xGrid.isVisible(); }, 5000));
    QMenuNamedColors xLater(true, true, nullptr);
    const int nLater = xLater.buttonsPlaced();
    // The later grid was made after the append and counts one colour more.
    EXPECT_EQ(xGrid.buttonsPlaced(), nLater - 1);
    QList<QColor> vShown;
    for (QAction* p : xGrid.colorActions()) {
        EXPECT_FALSE(p->icon().isNull());
        vShown << p->data().value<QColor>();
    }
    EXPECT_FALSE(vShown.contains(QColor(1, 2, 3)));
    // The menu is at least as large as its buttons need when it is placed.
    EXPECT_GE(xGrid.width(), xGrid.layout()->minimumSize().width());
    EXPECT_GE(xGrid.height(), xGrid.layout()->minimumSize().height());
    xGrid.hide();
}

TEST_F(SelectorsTest, CustomColourFromTheMenuJoinsLaterLists)
{
    const NamedColorsScope xTable(s_vTable);
    const _CUiResponder::_CScope xResponder;
    QMenuNamedColors xMenu(false, true, nullptr);
    QSignalSpy xSpy(&xMenu, &QMenuNamedColors::colorPicked);

    _CUiResponder::push(_CUiResponder::_CAnswer::cancel());
    // A cancelled dialog emits nothing, so the two signals counted below belong to the two
    // accepted picks.
    xMenu.onMoreColor();
    EXPECT_EQ(xSpy.count(), 0);

    _CUiResponder::push(
        _CUiResponder::_CAnswer::accept({{QStringLiteral("currentColor"), QColor(255, 0, 0)}}));
    xMenu.onMoreColor(); // a colour of the table: emitted, the table unchanged
    EXPECT_EQ(g_xOpt.m_vNamedColors.size(), s_vTable.size());

    _CUiResponder::push(
        _CUiResponder::_CAnswer::accept({{QStringLiteral("currentColor"), QColor(0x0a, 0x0b, 0x0c)}}));
    xMenu.onMoreColor();
    ASSERT_EQ(xSpy.count(), 2);
    EXPECT_EQ(xSpy.at(1).at(0).value<QColor>(), QColor(0x0a, 0x0b, 0x0c));
    // A colour new to the table is appended at its end, with its hex value as the name.
    EXPECT_EQ(g_xOpt.m_vNamedColors.last().first, QStringLiteral("#0a0b0c"));
    EXPECT_EQ(g_xOpt.m_vNamedColors.size(), s_vTable.size() + 1);

    // Built after the pick, so it reads the longer table.
    QComboBoxColor xLater(nullptr, QColor());
    EXPECT_TRUE(itemTexts(xLater).contains(QStringLiteral("#0a0b0c")));
}
