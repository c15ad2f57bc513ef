// Version record, UI font, language file choice and loading, and the text lookups.
#include "settings/AppSettings.h"
#include "settings/tests/SettingsTestUtil.h"
#include "testsupport/TempDir.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace settings_test;

// Fills the public fields of _CAppSettings by hand and checks what its getters make of them. The
// language texts sit in m_xLangEntries, which msgOf, capOf, hintOf and getAppUIFontWithLocale
// read. Several tests build those entries from a string, while one writes a real file and goes
// through loadAppLocale. Settings objects are not shared between tests, but the application font
// is process-wide, so the last test saves it and puts it back.
TEST(SettingsLocale, VersionComesFromTheCompiledInRecord)
{
    _CAppSettings xOpt;
    // -1 marks a record that is not loaded yet, so the 8, 3 and 2 below can only come from
    // loadAppVerInfo.
    EXPECT_EQ(xOpt.m_nVerMajor, -1);
    xOpt.loadAppVerInfo();
    EXPECT_EQ(xOpt.m_nVerMajor, 8);
    EXPECT_EQ(xOpt.m_nVerMinor, 3);
    EXPECT_EQ(xOpt.m_nVerRevision, 2);
    EXPECT_EQ(xOpt.m_sVerState, QString());
    EXPECT_FALSE(xOpt.m_sProductName.isEmpty());
    EXPECT_FALSE(xOpt.m_sEditionName.isEmpty());
}

TEST(SettingsLocale, TextLookups)
{
    _CAppSettings xOpt;
    // Blank has nothing but a space as its text and must act like a missing key. Two has a second
    // bar, to show which bar splits.
    xOpt.m_xLangEntries =
        _CKeyValEntries("Blank= \nCap=Open|Open a file\nTwo=A|B|C\nNoBar=Whole\nSpaced=  x  ");
    struct Case
    {
        const char* fn;
        const char* key;
        const char* def;
        const char* result;
    };
    // msgOf returns the whole text, bar included. capOf takes the part before the first bar, and
    // does so for the default too: Missing with "X|Y" gives "X". hintOf takes everything after the
    // first bar, so "A|B|C" gives "B|C", and it returns its default when the text has no bar.
    const Case vCases[] = {
        {"msg", "Blank", "Def", "Def"},
        {"msg", " Cap ", "Def", "Open|Open a file"}, // the key is trimmed
        {"msg", "cap", "Def", "Def"},                // letter case counts
        {"msg", "Spaced", "Def", "  x"},             // the text is not trimmed (the line is)
        {"msg", "Missing", "Def", "Def"},
        {"cap", "Cap", "X|Y", "Open"},
        {"hint", "Cap", "Y", "Open a file"},
        {"cap", "Two", "X", "A"},
        {"hint", "Two", "Y", "B|C"},
        {"cap", "NoBar", "X|Y", "Whole"},
        {"hint", "NoBar", "Y", "Y"},
        {"cap", "Missing", "X|Y", "X"},
        {"hint", "Missing", "Y", "Y"},
        {"hint", "Blank", "Y", "Y"},
    };
    for (const Case& c : vCases) {
        const QString k = QString::fromUtf8(c.key), d = QString::fromUtf8(c.def);
        // Only the first letter of fn picks the lookup, and anything but 'm' or 'c' runs hintOf.
        const QString s = c.fn[0] == 'm'   ? xOpt.msgOf(k, d)
                          : c.fn[0] == 'c' ? xOpt.capOf(k, d)
                                           : xOpt.hintOf(k, d);
        EXPECT_EQ(s, QString::fromUtf8(c.result)) << c.fn << "(" << c.key << ")";
    }
    _CAppSettings xNoLang;
    EXPECT_EQ(xNoLang.msgOf("Menu.File", "File"), "File");
}

TEST(SettingsLocale, LanguageFileIsFoundAndLoaded)
{
    tarnel_test::TempDir xDir;
    const QString sLang = q(xDir.path()) + "/lang/";
    ASSERT_TRUE(QDir().mkpath(sLang));
    ASSERT_TRUE(writeText(sLang + "chs.ini", "Menu.File=File (chs)\nApp.Mac.DefFont.Size=12.5"));
    _CAppSettings xOpt;
    xOpt.m_sAppPathLanguages = sLang;
    // The suffix of the chosen name is replaced, so "chs.txt" leads to chs.ini in the language
    // folder.
    xOpt.m_sAppUILanguage = "chs.txt";
    EXPECT_EQ(xOpt.getLanguageIniFilePath(), sLang + "chs.ini");
    // Starting from 10 points proves that the 12.5 below was taken from the language file.
    xOpt.m_xUIFont.setPointSizeF(10);
    xOpt.loadAppLocale();
    EXPECT_EQ(xOpt.msgOf("Menu.File", "File"), "File (chs)");
    EXPECT_DOUBLE_EQ(xOpt.m_xUIFont.pointSizeF(), 12.5);

    // Auto-detection picks a file only for Chinese; the test locale is C.
    xOpt.m_sAppUILanguage.clear();
    EXPECT_EQ(xOpt.getLanguageIniFilePath(), QString());
    // A missing file leaves the texts as they are.
    xOpt.m_sAppUILanguage = "none";
    // The text checked next dates from the earlier load, so loadAppLocale must not clear the
    // entries when it finds no file.
    xOpt.loadAppLocale();
    EXPECT_EQ(xOpt.msgOf("Menu.File", "File"), "File (chs)");
}

TEST(SettingsLocale, LanguageFontSizes)
{
    struct Case
    {
        const char* size;
        double result;
    };
    // Empty text, text that is no number and the too small 4 all keep the base size, while 5 is
    // accepted. The 200 passes uncut, unlike the start-up font, which init holds to 48.
    const Case vCases[] = {{"12.5", 12.5}, {"4", 9}, {"abc", 9}, {"200", 200}, {"5", 5}, {"", 9}};
    for (const Case& c : vCases) {
        _CAppSettings xOpt;
        xOpt.m_xLangEntries = _CKeyValEntries(QStringLiteral("App.Mac.DefFont.Size=") + c.size);
        QFont f;
        // No accepted size in the table is 9, so a result of 9 means the entry was refused.
        f.setPointSizeF(9);
        EXPECT_DOUBLE_EQ(xOpt.getAppUIFontWithLocale(f).pointSizeF(), c.result) << c.size;
    }
}

TEST(SettingsLocale, LanguageFontFamilyMustBeInstalled)
{
    _CAppSettings xOpt;
    const QStringList vFamilies = QFontDatabase().families();
    QFont f;
    f.setFamily("Original");
    xOpt.m_xLangEntries = _CKeyValEntries("App.Mac.DefFont.Name=no-such-font-family-xyz");
    EXPECT_EQ(xOpt.getAppUIFontWithLocale(f).family(), "Original");
    // The refusal above can be checked without fonts; the match below needs an installed name.
    if (vFamilies.isEmpty())
        GTEST_SKIP() << "no fonts installed";
    // A lower-case fragment is enough to match: with "Arial" installed first, the entry is "ari"
    // and the font's family becomes "ari".
    const QString sPart = vFamilies.first().left(3).toLower();
    xOpt.m_xLangEntries = _CKeyValEntries("App.Mac.DefFont.Name=" + sPart);
    EXPECT_EQ(xOpt.getAppUIFontWithLocale(f).family(), sPart); // the text as written
}

TEST(SettingsLocale, InitChoosesTheDefaultUiFont)
{
    struct Case
    {
        const char* family;
        double size;
        const char* outFamily;
        double outSize;
    };
    // The system font and Helvetica Neue, in either letter case, are replaced by Helvetica. Sizes
    // are held within 5 to 48, so 72 becomes 48, 4 becomes 5 and 13 stays.
    const Case vCases[] = {
        {".AppleSystemUIFont", 13, "Helvetica", 13},
        {"helvetica neue", 72, "Helvetica", 48},
        {"Arial", 4, "Arial", 5},
    };
    const QFont xSaved = QGuiApplication::font();
    for (const Case& c : vCases) {
        QFont f;
        f.setFamily(c.family);
        f.setPointSizeF(c.size);
        // init takes its default from the application font, so the font must be set before init
        // runs. The checks below use EXPECT because an ASSERT would leave the test before the
        // saved font is restored.
        QGuiApplication::setFont(f);
        _CAppSettings xOpt;
        xOpt.init();
        EXPECT_EQ(xOpt.m_xUIFont.family(), c.outFamily) << c.family;
        EXPECT_DOUBLE_EQ(xOpt.m_xUIFont.pointSizeF(), c.outSize) << c.family;
    }
    QGuiApplication::setFont(xSaved);
}
