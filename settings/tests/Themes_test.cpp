// The built-in themes as installed in the run-time folder: every icon key resolves to a
// drawable image in light and dark, dark recolours the icons, switching and fallback,
// style-sheet order, and style sheets that expand without undefined macros.
#include "settings/UiIcons.h"
#include "settings/UiMacros.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/LogCapture.h"

#include "settings/tests/SettingsTestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

namespace {

// Built once, on the first call, and kept for the whole run, so the returned reference stays
// valid. The path has no slash at its end, and callers add their own.
const QString& themesDir()
{
    static const QString s = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/themes");
    return s;
}

// Each test gets a fresh settings object pointed at the installed themes and one icon table shared
// by light and dark. Tests call apply() to load a theme, then look at the settings, the rendered
// images or the captured log.
class Themes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pOpt = settings_test::loadedFrom();
        // Expected paths in the tests are compared as plain strings, so this slash must be there
        // exactly once.
        m_pOpt->m_sAppPathThemes = themesDir() + QLatin1Char('/');
        m_pOpt->m_xBtnIconEntries = _CKeyValEntries(
            QString::fromUtf8(settings_test::readBytes(themesDir() + QStringLiteral("/common/icons.ini"))));
        // Created after the settings are loaded, so the capture starts with what the test itself
        // causes.
        m_pLog = std::make_unique<tarnel_test::LogCapture>();
    }
    void TearDown() override { m_pLog.reset(); }
    // The theme menu's order: the theme's settings file, then the switch.
    void apply(const char* pszTheme)
    {
        const QString sIni =
            themesDir() + QLatin1Char('/') + QLatin1String(pszTheme) + QStringLiteral("/appui.ini");
        // A theme without its own settings file is still switched to; only the injection is
        // skipped.
        if (QFileInfo(sIni).isFile())
            m_pOpt->injectUIThemeSettings(sIni);
        m_pOpt->switchToUiTheme(QLatin1String(pszTheme));
    }
    std::unique_ptr<_CAppSettings> m_pOpt;
    std::unique_ptr<tarnel_test::LogCapture> m_pLog;
};

TEST_F(Themes, EveryNamedKeyIsMappedAndDrawsInBothThemes)
{
    // The list is spelled out instead of being read from icons.ini, so a key dropped from that
    // file fails here. The loop at the end of the test covers only the keys the file still has.
    const char* vKeys[] = {
        "Outline.Item.Root",
        "Outline.Item.Branch",
        "Outline.Item.Leaf",
        "Outline.Indicator.Reminder",
        "Outline.Indicator.Attachment",
        "List.Item.KvxDb",
        "List.Item.ItemLink",
        "List.Item.Label",
        "List.Item.Thread",
        "List.Item.Bookmark",
        "List.Item.Query",
        "Relation.Item.Group",
        "Relation.Item.Attachments",
        "Relation.Item.AppliedLabels",
        "Relation.Item.ItemLinks",
        "Relation.Item.SymbolicLinks",
        "Relation.Item.Threads",
        "Relation.Item.Thread",
        "Tree.Branch.Expand",
        "Tree.Branch.Collapse",
        "Badge.NewItem",
        "Badge.Trashed",
        "Badge.Shortcut",
        "Btn.Close.Pane",
        "Btn.Dropdown",
        "Btn.Arrow.Left",
        "Btn.Arrow.Right",
        "Cursor.FormatBrush",
        "Menubar.Background",
        "Tree.Indicator.Checked",
        "Tree.Indicator.Unchecked",
        "Img.MsgBox.Info",
        "Img.MsgBox.Warning",
        "Img.MsgBox.Critical",
        "Img.MsgBox.Question",
        "Img.Auth.Passwd",
        "Tab.NavTab.Outline",
        "Tab.NavTab.Label",
        "Tab.NavTab.Calendar",
        "Tab.NavTab.Thread",
        "Tab.NavTab.Searches",
        "Tab.NavTab.Overview",
        "Btn.Remove.Label",
        "Btn.Clear.Text",
        "Btn.Search",
        "Btn.Ellipsis",
        "Btn.Color.Picker",
        "Menu.View.SearchForm",
    };
    // Both passes use the same settings object, so dark is applied on top of light, as when a user
    // changes theme in a running program.
    for (const char* pszTheme : {"light", "dark"}) {
        apply(pszTheme);
        for (const char* pszKey : vKeys) {
            const QString sPath = _CUiIcons::getImgFilePathByKey(*m_pOpt, QLatin1String(pszKey));
            // An unmapped key gives an empty path, which is no file either. The check does not
            // stop the test, so one run lists all missing images.
            EXPECT_TRUE(QFileInfo(sPath).isFile())
                << pszTheme << ": " << pszKey << " -> " << sPath.toStdString();
            const QImage xImg =
                _CUiIcons::pixmapByKey(*m_pOpt, QLatin1String(pszKey), QSize(16, 16)).toImage();
            ASSERT_FALSE(xImg.isNull()) << pszTheme << ": " << pszKey;
            bool bDrawn = false;
            // A pixmap can be valid and still fully transparent. The scan ends at the first pixel
            // with an alpha above 0.
            for (int y = 0; y < xImg.height() && !bDrawn; ++y)
                for (int x = 0; x < xImg.width() && !bDrawn; ++x)
                    bDrawn = xImg.pixelColor(x, y).alpha() > 0;
            EXPECT_TRUE(bDrawn) << pszTheme << ": " << pszKey << " renders blank";
        }
    }
    // Every entry of the button-icon file names an image that exists.
    for (auto it = m_pOpt->m_xBtnIconEntries.entries().cbegin();
         it != m_pOpt->m_xBtnIconEntries.entries().cend(); ++it)
        EXPECT_TRUE(QFileInfo(_CUiIcons::getImgFilePathByKey(*m_pOpt, it.key())).isFile())
            << it.key().toStdString();
}

// The colour that covers most opaque pixels of an image.
QColor mainColour(const QImage& xImg)
{
    // Only fully opaque pixels count, because smoothed edges are partly transparent and would add
    // blended shades. The key has its alpha bits set, so equal colours share one entry.
    QMap<QRgb, int> mCount;
    for (int y = 0; y < xImg.height(); ++y)
        for (int x = 0; x < xImg.width(); ++x)
            if (xImg.pixelColor(x, y).alpha() == 255)
                ++mCount[xImg.pixel(x, y) | 0xff000000u];
    QRgb best = 0;
    // Starting at -1 lets the first entry win. On equal counts the lower colour value stays, since
    // the map is sorted and the comparison is strict. Without an opaque pixel, best stays 0 and
    // the result is black.
    int n = -1;
    for (auto it = mCount.cbegin(); it != mCount.cend(); ++it)
        if (it.value() > n) {
            n = it.value();
            best = it.key();
        }
    return QColor::fromRgb(best);
}

TEST_F(Themes, DarkModeRecoloursTheIcons)
{
    // Light comes first, so the change to dark is seen on the same key and size: 0x2e3436 before,
    // 0xd3d7cf after.
    apply("light");
    EXPECT_FALSE(m_pOpt->isDarkMode());
    EXPECT_EQ(mainColour(
                  _CUiIcons::pixmapByKey(*m_pOpt, QStringLiteral("Btn.Close.Pane"), QSize(32, 32)).toImage()),
              QColor(0x2e, 0x34, 0x36));
    apply("dark");
    EXPECT_TRUE(m_pOpt->isDarkMode());
    // The same colour as the pixels below must show: d3, d7 and cf are the three channels of the
    // expected QColor.
    EXPECT_EQ(m_pOpt->m_sAppUISvgIconColor, QStringLiteral("#d3d7cf"));
    EXPECT_EQ(mainColour(
                  _CUiIcons::pixmapByKey(*m_pOpt, QStringLiteral("Btn.Close.Pane"), QSize(32, 32)).toImage()),
              QColor(0xd3, 0xd7, 0xcf));
    EXPECT_EQ(_CUiIcons::getImgFilePathByKey(*m_pOpt, QStringLiteral("Menubar.Background")),
              themesDir() + QStringLiteral("/dark/menubar_bg.svg"))
        << "the theme's own image wins over the shared one";
}

TEST_F(Themes, SwitchingFallbackAndStyleSheetOrder)
{
    apply("dark");
    EXPECT_EQ(m_pOpt->m_sAppUIBaseTheme, QStringLiteral("common"));
    EXPECT_TRUE(m_pOpt->m_xAppUI.m_sBackgroundImgFn.isEmpty());
    EXPECT_EQ(m_pOpt->m_xAppUI.m_clrBackground, QColor(0x24, 0x24, 0x24));
    const QString c = themesDir() + QStringLiteral("/common/");
    const QString d = themesDir() + QStringLiteral("/dark/");
    // The order matters because, between style rules of equal weight, the later one wins. The
    // shared files come first so that the theme's own can override them.
    EXPECT_EQ(m_pOpt->getQssFiles(),
              (QStringList{c + QStringLiteral("appui.qss"), c + QStringLiteral("mac.qss"),
                           d + QStringLiteral("appui.qss"), d + QStringLiteral("mac.qss")}));

    // Emptied so that the warning found below must come from this switch.
    m_pLog->clear();
    // Theme names are matched with their letter case, so "Dark" is unknown although "dark" exists.
    // The switch then ends in light, keeps common as the base theme and replaces dark's style
    // sheets in the list.
    m_pOpt->switchToUiTheme(QStringLiteral("Dark"));
    EXPECT_TRUE(m_pLog->lines().contains(QStringLiteral("W Invalid UI theme: Dark")));
    EXPECT_EQ(m_pOpt->m_sAppUICurTheme, QStringLiteral("light"));
    EXPECT_FALSE(m_pOpt->isDarkMode());
    EXPECT_EQ(m_pOpt->m_sAppUIBaseTheme, QStringLiteral("common"));
    const QString l = themesDir() + QStringLiteral("/light/");
    EXPECT_EQ(m_pOpt->getQssFiles(),
              (QStringList{c + QStringLiteral("appui.qss"), c + QStringLiteral("mac.qss"),
                           l + QStringLiteral("appui.qss"), l + QStringLiteral("mac.qss")}));
    EXPECT_EQ(m_pOpt->m_xAppUI.m_sBackgroundImgFn, l + QStringLiteral("bg_default.jpg"));
    EXPECT_FALSE(QImage(m_pOpt->m_xAppUI.m_sBackgroundImgFn).isNull()) << "light has its own wallpaper";
    // Only the name is changed, with no switch, which shows that the default wallpaper is worked
    // out from the current theme's name at the time of the call.
    m_pOpt->m_sAppUICurTheme = QStringLiteral("dark");
    EXPECT_EQ(m_pOpt->getDefWallpaperImageFile(), d + QStringLiteral("bg_default.jpg"));
    EXPECT_FALSE(QImage(m_pOpt->getDefWallpaperImageFile()).isNull()) << "so has dark";
}

TEST_F(Themes, StyleSheetsExpandWithoutUndefinedMacros)
{
    for (const char* pszTheme : {"light", "dark"}) {
        apply(pszTheme);
        _CUiMacros xMacros;
        // The macros take their values from the settings, so this has to follow apply(). A wrong
        // count ends the test, as the sheets would then be expanded from an incomplete table.
        ASSERT_EQ(xMacros.update(*m_pOpt), 343);
        for (const QString& sQss : m_pOpt->getQssFiles()) {
            // Emptied for each sheet, so a failure message lists only what this file caused.
            m_pLog->clear();
            const QString sText = QString::fromUtf8(settings_test::readBytes(sQss));
            // An empty text would pass every check below without testing anything.
            ASSERT_FALSE(sText.isEmpty()) << sQss.toStdString();
            const QString sOut = xMacros.apply(sText, true);
            EXPECT_TRUE(!m_pLog->contains(QStringLiteral("Undefined macro")))
                << sQss.toStdString() << ": " << m_pLog->lines().join(QLatin1Char('\n')).toStdString();
            // Finds a macro left unexpanded, such as %Name%, or a declaration that lost its value,
            // such as "color: ;". The clean-up requested by the second argument of apply() has to
            // remove the latter.
            EXPECT_FALSE(sOut.contains(QRegularExpression(QStringLiteral("%[A-Za-z0-9_]+%|:\\s*;"))))
                << sQss.toStdString() << "\n"
                << sOut.toStdString();
            EXPECT_FALSE(sOut.contains(QStringLiteral("/*")));
        }
    }
}

} // namespace
