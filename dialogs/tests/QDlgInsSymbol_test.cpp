// Insert-symbol dialog: the table (its code points checked by a script against Python's
// HTML entity table), the first symbol, the group filters, the pixmaps in both themes,
// a translated description, a repeated filter caption and a double click.
#include "dialogs/QDlgInsSymbol.h"

#include "DialogsTestEnv.h"
#include "settings/AppSettings.h"
#include "core/KeyValEntries.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/TempDir.h"
#include "testsupport/Python.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Finds the dialog's widgets by object name and reads each row's symbol back from its item data. A
// filter hides rows instead of removing them, so row numbers stay those of the full table under
// any filter. Theme and language texts come from the global g_xOpt, so a test changes them before
// it builds the symbol or dialog that should reflect them. The fixture resets the settings on both
// sides of each test to keep such changes from reaching the next one.
class QDlgInsSymbolTest : public ::testing::Test
{
protected:
    void SetUp() override { dialogs_test::resetSettings(); }
    void TearDown() override { dialogs_test::resetSettings(); }

    static QListWidget* list(QDlgInsSymbol& d)
    {
        return d.findChild<QListWidget*>(QStringLiteral("Symbols"));
    }
    static QComboBox* filter(QDlgInsSymbol& d) { return d.findChild<QComboBox*>(QStringLiteral("Filter")); }
    // If the item held another type under this role, value() would return a default-constructed
    // symbol, so a mistake shows up as a wrong entity. The item itself must not be null.
    static QDlgInsSymbol::_CSymbol symbolOf(const QListWidgetItem* p)
    {
        return p->data(Qt::UserRole).value<QDlgInsSymbol::_CSymbol>();
    }
    // Joins the entities of the rows that are not hidden, in row order, so a comparison checks the
    // order as well as the membership.
    static QString visibleEntities(QDlgInsSymbol& d)
    {
        QStringList v;
        for (int i = 0; i < list(d)->count(); ++i)
            if (!list(d)->isRowHidden(i))
                v << symbolOf(list(d)->item(i)).m_sEntity;
        return v.join(QLatin1Char(' '));
    }
};

TEST_F(QDlgInsSymbolTest, TableMatchesTheHtmlEntities)
{
    int n = 0;
    const QDlgInsSymbol::_CSymbolDef* p = QDlgInsSymbol::symbolTable(&n);
    // Fatal on a mismatch, because the order samples below index the raw array up to 121.
    ASSERT_EQ(n, 122);
    tarnel_test::TempDir xDir;
    const QString sDump = QString::fromStdString(xDir.file("symbols.tsv"));
    QByteArray xDump;
    // Indexed by group number. Slot 0 has to stay empty, since no symbol belongs to group 0; the
    // filter at that position is "Any".
    int vPerGroup[10] = {};
    for (int i = 0; i < n; ++i) {
        xDump += QByteArray(p[i].pszName) + '\t' + QByteArray::number(p[i].nCode, 16) + '\n';
        // Must stay ahead of the increment, which would otherwise write past the ten counters.
        ASSERT_LT(p[i].nGroup, 10u);
        ++vPerGroup[p[i].nGroup];
    }
    // The counts add up to the 122 table entries: 1 + 51 + 6 + 4 + 11 + 1 + 38 + 6 + 4.
    const int vWant[10] = {0, 1, 51, 6, 4, 11, 1, 38, 6, 4};
    for (int g = 0; g < 10; ++g)
        EXPECT_EQ(vPerGroup[g], vWant[g]) << "group " << g;
    ASSERT_TRUE(dialogs_test::writeFile(sDump, xDump));
    QProcess x;
    x.start(QString::fromLatin1(tarnel_test::python3Program()),
            {tarnel_test::qBuildPath("DIALOGS_TESTS_DIR", "/check_symbols.py"), sDump});
    // The limit is one minute. The wait also returns false when the interpreter could not be
    // started, so the exit code is read only from a finished process.
    ASSERT_TRUE(x.waitForFinished(60000));
    EXPECT_EQ(x.exitCode(), 0) << x.readAllStandardOutput().toStdString();
    // Order samples: the runs come by group, the lozenge between technical and suits.
    EXPECT_STREQ(p[0].pszName, "fnof");
    // Groups 1 to 3 hold 1 + 51 + 6 = 58 entries, so group 4 starts at index 58.
    EXPECT_STREQ(p[58].pszName, "copy");
    // The last group has four entries, 118 to 121, which puts the lozenge at 117 although its
    // filter is number 6.
    EXPECT_STREQ(p[117].pszName, "loz");
    EXPECT_STREQ(p[121].pszName, "diams");
}

TEST_F(QDlgInsSymbolTest, StartsOnTheFirstSymbolAndAcceptsIt)
{
    QDlgInsSymbol d(nullptr);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Insert a specified symbol"));
    ASSERT_EQ(list(d)->count(), 122);
    EXPECT_EQ(filter(d)->count(), 10);
    EXPECT_EQ(filter(d)->currentText(), QStringLiteral("Any"));
    EXPECT_EQ(list(d)->currentRow(), 0);
    EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("Description"))->text(),
              QStringLiteral("Latin small f with hook"));
    EXPECT_FALSE(d.findChild<QLabel*>(QStringLiteral("Preview"))->pixmap(Qt::ReturnByValue).isNull());
    // The first row is already current here, but the entity is not reported until accept().
    EXPECT_TRUE(d.selectedEntity().isEmpty());
    d.accept();
    EXPECT_EQ(d.selectedEntity(), QStringLiteral("&fnof;"));

    QDlgInsSymbol d2(nullptr);
    d2.reject();
    EXPECT_TRUE(d2.selectedEntity().isEmpty());
}

TEST_F(QDlgInsSymbolTest, GroupFiltersShowTheirRows)
{
    QDlgInsSymbol d(nullptr);
    filter(d)->setCurrentIndex(6); // Geometric Shapes
    // Changing the filter also moves the current item to a visible row, here the only one left.
    EXPECT_EQ(visibleEntities(d), QStringLiteral("&loz;"));
    EXPECT_EQ(symbolOf(list(d)->currentItem()).m_sEntity, QStringLiteral("&loz;"));
    filter(d)->setCurrentIndex(1);
    EXPECT_EQ(visibleEntities(d), QStringLiteral("&fnof;"));
    filter(d)->setCurrentIndex(4); // Letterlike Symbols
    EXPECT_EQ(visibleEntities(d), QStringLiteral("&copy; &reg; &trade; &alefsym;"));
    EXPECT_EQ(symbolOf(list(d)->currentItem()).m_nCode, 0x00A9);
    filter(d)->setCurrentIndex(2); // Greek
    // setCurrentRow() counts hidden rows too: row 0 is the hidden fnof, Alpha is row 1, and Kappa,
    // the tenth letter, is row 10.
    list(d)->setCurrentRow(10);    // Kappa
    const auto xKappa = symbolOf(list(d)->currentItem());
    EXPECT_EQ(xKappa.m_nCode, 0x039A);
    EXPECT_EQ(xKappa.m_sStatusTip, QStringLiteral("Greek capital letter kappa"));
    filter(d)->setCurrentIndex(0); // Any
    // Going back to "Any" selects the first row again and does not keep Kappa, which is why row 10
    // is set once more below.
    EXPECT_EQ(list(d)->currentRow(), 0);
    // Each entity has one ampersand, so this counts the visible rows.
    EXPECT_EQ(visibleEntities(d).count(QLatin1Char('&')), 122);
    filter(d)->setCurrentIndex(2);
    list(d)->setCurrentRow(10);
    d.accept();
    EXPECT_EQ(d.selectedEntity(), QStringLiteral("&Kappa;"));
}

TEST_F(QDlgInsSymbolTest, DoubleClickAcceptsUnderAFilter)
{
    QDlgInsSymbol d(nullptr);
    d.show();
    // The item rectangle used for the mouse position needs a window that has been laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    filter(d)->setCurrentIndex(9); // Miscellaneous Symbols
    // The suits fill rows 118 to 121 of the full table, so hearts is row 120 with or without the
    // filter.
    QListWidgetItem* pHearts = list(d)->item(120);
    const QRect r = list(d)->visualItemRect(pHearts);
    QTest::mouseClick(list(d)->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::mouseDClick(list(d)->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.selectedEntity(), QStringLiteral("&hearts;"));
}

TEST_F(QDlgInsSymbolTest, PixmapsInBothThemes)
{
    // The darkest pixel of a picture, and whether every pixel is a grey.
    auto inkOf = [](const QImage& img, bool* pbGrey) {
        // Starting from white means an empty picture returns white and fails the comparison with
        // black.
        QColor xDarkest(Qt::white);
        *pbGrey = true;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                *pbGrey = *pbGrey && c.red() == c.green() && c.green() == c.blue();
                if (c.lightness() < xDarkest.lightness())
                    xDarkest = c;
            }
        return xDarkest;
    };
    for (bool bDark : {false, true}) {
        // Set before the symbol is constructed, because the icon's ink depends on the theme.
        g_xOpt.m_sAppUICurTheme = bDark ? QStringLiteral("dark") : QStringLiteral("light");
        const QDlgInsSymbol::_CSymbol x(0x2665, QStringLiteral("&hearts;"), QStringLiteral("hearts"),
                                        QStringLiteral("heart"), QDlgInsSymbol::MiscellaneousSymbols);
        ASSERT_EQ(x.m_xIcon.size(), QSize(32, 32));
        ASSERT_EQ(x.m_xPreview.size(), QSize(96, 96));
        const QImage icon = x.m_xIcon.toImage();
        EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0); // transparent ground
        int nOpaque = 0, nWhite = 0;
        for (int y = 0; y < 32; ++y)
            for (int c = 0; c < 32; ++c) {
                const QColor px = icon.pixelColor(c, y);
                // Partly transparent pixels at the edges of the glyph are left out, so only solid
                // ink is counted.
                if (px.alpha() == 255) {
                    ++nOpaque;
                    nWhite += px.red() == 255 && px.green() == 255 && px.blue() == 255;
                }
            }
        // Without this check an empty icon would pass as dark, since 0 white equals 0 opaque
        // pixels.
        EXPECT_GT(nOpaque, 10);
        EXPECT_EQ(nWhite == nOpaque, bDark) << "dark " << bDark;
        const QImage preview = x.m_xPreview.toImage();
        EXPECT_EQ(preview.pixelColor(0, 0), QColor(Qt::white));
        bool bGrey = false;
        // The preview is black on white in both themes, unlike the icon. The grey check rules out
        // coloured fringes from subpixel text smoothing.
        EXPECT_EQ(inkOf(preview, &bGrey), QColor(Qt::black)) << "dark " << bDark;
        EXPECT_TRUE(bGrey);
    }
}

TEST_F(QDlgInsSymbolTest, LanguageTexts)
{
    iniPut(g_xOpt.m_xLangEntries, QStringLiteral("Dlg.InsSymbol.StatusTip.hellip"),
           QStringLiteral("three dots"));
    // Two filter captions made equal: one entry at the first place, filtering by the later group.
    iniPut(g_xOpt.m_xLangEntries, QStringLiteral("Dlg.InsSymbol.Filter.Arrows"), QStringLiteral("Greek"));
    QDlgInsSymbol d(nullptr);
    int nChanged = 0;
    for (int i = 0; i < list(d)->count(); ++i) {
        const auto x = symbolOf(list(d)->item(i));
        if (x.m_sEntity == QLatin1String("&hellip;"))
            EXPECT_EQ(x.m_sStatusTip, QStringLiteral("three dots"));
        else
            nChanged += x.m_sStatusTip == QLatin1String("three dots");
    }
    // The translation is keyed by symbol name, so no other row may show it.
    EXPECT_EQ(nChanged, 0);
    ASSERT_EQ(filter(d)->count(), 9);
    EXPECT_EQ(filter(d)->itemText(2), QStringLiteral("Greek"));
    // The merged entry keeps Greek's position 2 but carries group 5, the arrows. Its data and not
    // its position decides which rows are shown, so choosing it leads to the first arrow.
    EXPECT_EQ(filter(d)->itemData(2).toUInt(), 5u);
    filter(d)->setCurrentIndex(2);
    EXPECT_EQ(symbolOf(list(d)->currentItem()).m_sEntity, QStringLiteral("&larr;"));
}

} // namespace
