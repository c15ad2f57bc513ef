// Colour parsing and formatting tables, named-colour hooks and the lightness cache.
#include "core/ColorUtils.h"
#include "testsupport/LogCapture.h"
#include "testsupport/QuietAppStart.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

namespace {

// Checks colour parsing, formatting, name lookup and lightness changes through static calls. Two
// things outlive a call and are shared by the whole process: the pair of name lookups and the
// stored lightness results. A test that installs lookups therefore clears them again, and the
// lightness test counts log entries to tell a computed result from a stored one. Table rows run in
// a loop that settles validity before it compares channels.
struct ColorParseCase
{
    const char* pszText;
    // The same text can give different colours under different values: "#80ff0000" keeps alpha 128
    // (0x80) under 1 but is opaque under 0, and "transparent" is opaque white under 2 but all
    // zeros under 3.
    int nPolicy;
    bool bValid;
    int r, g, b, a;
};

TEST(ColorUtils, ParseColorTable)
{
    const ColorParseCase vCases[] = {
        {"rgb(10,20,30)", 0, true, 10, 20, 30, 255},
        {"rgb( 10 , 20 ,30)", 0, true, 10, 20, 30, 255},
        {"rgb(10,20)", 0, false, 0, 0, 0, 0},
        {"rgb(10,20,300)", 0, false, 0, 0, 0, 0},
        {"rgb(10,x,30)", 3, true, 10, 0, 30, 255},
        {"rgb(10,20,30,40)", 3, true, 10, 20, 30, 40},
        {"rgba(10,20,30,40)", 3, true, 10, 20, 30, 40},
        {"rgba(10,20,30,40)", 0, true, 10, 20, 30, 255},
        {"rgba(10,20,30)", 3, false, 0, 0, 0, 0},
        {"RGB(10,20,30)", 3, false, 0, 0, 0, 0},
        {"hsl(10,20,30)", 3, false, 0, 0, 0, 0},
        {"rgb", 3, false, 0, 0, 0, 0},
        {"#80ff0000", 1, true, 255, 0, 0, 128},
        {"#80ff0000", 0, true, 255, 0, 0, 255},
        {"#f00", 1, true, 255, 0, 0, 255},
        {"transparent", 2, true, 255, 255, 255, 255},
        {"transparent", 3, true, 0, 0, 0, 0},
        {"red", 0, true, 255, 0, 0, 255},
        {"nocolour", 0, false, 0, 0, 0, 0},
        {"", 0, false, 0, 0, 0, 0},
    };
    for (const auto& c : vCases) {
        const QColor x = _CColorUtils::parseColor(QString::fromLatin1(c.pszText), c.nPolicy);
        ASSERT_EQ(x.isValid(), c.bValid) << c.pszText << " policy " << c.nPolicy;
        // Rows that expect an invalid colour hold zeros only to fill the fields, so their channels
        // must not be compared.
        if (!c.bValid)
            continue;
        EXPECT_EQ(x.red(), c.r) << c.pszText;
        EXPECT_EQ(x.green(), c.g) << c.pszText;
        EXPECT_EQ(x.blue(), c.b) << c.pszText;
        EXPECT_EQ(x.alpha(), c.a) << c.pszText << " policy " << c.nPolicy;
    }
}

struct FormatCase
{
    QColor xColor;
    const char* pszRgb;
    const char* pszRgba;
    const char* pszSmart;
};

TEST(ColorUtils, FormatTable)
{
    // With a lookup still installed, smartName could answer "red" where the first row expects
    // "#ff0000".
    _CColorUtils::setNamedColorLookups(nullptr, nullptr);
    // Alpha is written as a fraction with six significant digits, 128 / 255 = 0.501961. The smart
    // text is the hex form for an opaque colour, the rgba form for a partly transparent one and
    // "transparent" for alpha 0, whatever the other channels hold.
    const FormatCase vCases[] = {
        {QColor(255, 0, 0), "rgb(255, 0, 0)", "rgba(255, 0, 0, 1)", "#ff0000"},
        {QColor(255, 0, 0, 128), "rgb(255, 0, 0)", "rgba(255, 0, 0, 0.501961)", "rgba(255, 0, 0, 0.501961)"},
        {QColor(1, 2, 3, 0), "rgb(1, 2, 3)", "rgba(1, 2, 3, 0)", "transparent"},
        {QColor(Qt::transparent), "rgb(0, 0, 0)", "rgba(0, 0, 0, 0)", "transparent"},
        {QColor(), "", "", ""},
    };
    for (const auto& c : vCases) {
        EXPECT_EQ(_CColorUtils::toRgbaString(c.xColor, true), QString::fromLatin1(c.pszRgb)) << c.pszRgb;
        EXPECT_EQ(_CColorUtils::toRgbaString(c.xColor, false), QString::fromLatin1(c.pszRgba)) << c.pszRgba;
        EXPECT_EQ(_CColorUtils::smartName(c.xColor), QString::fromLatin1(c.pszSmart)) << c.pszSmart;
    }
}

TEST(ColorUtils, NamedColorHooksServeFromStringAndSmartName)
{
    // The first lookup turns a name into a colour and reports an unknown name with an invalid
    // colour; the second turns a colour into a name and reports none with an empty string.
    _CColorUtils::setNamedColorLookups(
        [](const QString& s) { return s == QLatin1String("tarnelblue") ? QColor(1, 2, 200) : QColor(); },
        [](const QColor& c) {
            return c.name() == QLatin1String("#ff0000") ? QStringLiteral("red") : QString();
        });
    EXPECT_EQ(_CColorUtils::fromString(QStringLiteral("  Red ")), QColor(Qt::red));
    // The lookup compares with the exact text "tarnelblue", so this passes only if blanks are
    // trimmed and case is folded before the lookup is asked.
    EXPECT_EQ(_CColorUtils::fromString(QStringLiteral(" TarnelBlue")), QColor(1, 2, 200));
    EXPECT_EQ(_CColorUtils::fromString(QStringLiteral("#80102030")).alpha(), 128);
    EXPECT_FALSE(_CColorUtils::fromString(QStringLiteral("nosuchcolour")).isValid());
    EXPECT_FALSE(_CColorUtils::fromString(QStringLiteral("   ")).isValid());
    EXPECT_EQ(_CColorUtils::smartName(QColor(255, 0, 0)), QStringLiteral("red"));
    // QColor::name() leaves alpha out, so the lookup would answer "red" for this colour too. The
    // rgba text (100 / 255 = 0.392157) shows that a translucent colour does not take that name.
    EXPECT_EQ(_CColorUtils::smartName(QColor(255, 0, 0, 100)), QStringLiteral("rgba(255, 0, 0, 0.392157)"));
    _CColorUtils::setNamedColorLookups(nullptr, nullptr);
}

TEST(ColorUtils, UnknownNameLogsBothWarnings)
{
    tarnel_test::LogCapture xLog;
    EXPECT_FALSE(_CColorUtils::fromString(QStringLiteral("blurple")).isValid());
    EXPECT_EQ(xLog.texts(), (QStringList{QStringLiteral("Invalid color name: blurple"),
                                         QStringLiteral("Undefined color name: blurple")}));
}

TEST(ColorUtils, AdjustLightnessReachesTargetAndCaches)
{
    tarnel_test::LogCapture xLog;
    // Lightness is the mean of the largest and smallest channel, (160 + 40) / 2 = 100, so target
    // 200 lightens and target 40 darkens.
    const QColor xBase(40, 80, 160);
    const QColor xLight = _CColorUtils::adjustLightness(xBase, 200);
    const QColor xDark = _CColorUtils::adjustLightness(xBase, 40);
    // Two entries mean that both results were computed, so no earlier test in the process may ask
    // for this base with 200 or 40. The assertion also guards the at(0) below.
    ASSERT_EQ(xLog.texts().size(), 2);
    EXPECT_TRUE(xLog.texts().at(0).startsWith(QStringLiteral("mapColor: #2850a0/200 = rgb(40, 80, 160) #")));
    EXPECT_EQ(_CColorUtils::adjustLightness(xBase, 200), xLight);
    EXPECT_EQ(xLog.texts().size(), 2) << "a cached result logs nothing";

    // These are bounds and not equalities because a step may land beyond the target.
    EXPECT_GE(xLight.lightness(), 200);
    EXPECT_LE(xDark.lightness(), 40);
    // darker(300) is the last step: a target below a third of the lightness is not reached.
    EXPECT_EQ(_CColorUtils::adjustLightness(xBase, 1), xBase.darker(300));
    EXPECT_EQ(_CColorUtils::adjustLightness(xBase, xBase.lightness()), xBase);
    // Lighter black stays black: all hundred steps fail and black comes back.
    EXPECT_EQ(_CColorUtils::adjustLightness(QColor(Qt::black), 128), QColor(Qt::black));
    // Targets are clamped, so 999 shares the entry of 255.
    EXPECT_EQ(_CColorUtils::adjustLightness(xBase, 999), _CColorUtils::adjustLightness(xBase, 255));
    EXPECT_FALSE(_CColorUtils::adjustLightness(QColor(), 100).isValid());
}

TEST(ColorUtils, OpacityAndHue)
{
    EXPECT_EQ(_CColorUtils::adjustOpacity(QColor(1, 2, 3), 7).alpha(), 7);
    EXPECT_FALSE(_CColorUtils::adjustOpacity(QColor(), 7).isValid());

    // QGuiApplication takes argc by reference and needs it and argv for its whole life, so both
    // are declared before the application. QPixmap in turn needs the application to exist.
    int argc = 1;
    char sz[] = "core_tests";
    char* argv[] = {sz, nullptr};
    const auto pApp = tarnel_test::makeQuietApp<QGuiApplication>(argc, argv);
    QPixmap xPix(8, 8);
    // With a single fill colour the expected result is exact, however the pixels are weighed.
    xPix.fill(QColor(10, 200, 30));
    EXPECT_EQ(_CColorUtils::hueForPixmap(xPix), QColor(10, 200, 30));
    EXPECT_EQ(_CColorUtils::hueForIcon(QIcon(xPix)), QColor(10, 200, 30));
    EXPECT_FALSE(_CColorUtils::hueForIcon(QIcon()).isValid());
}

} // namespace
