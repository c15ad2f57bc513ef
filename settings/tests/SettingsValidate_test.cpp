// The repair pass after loading: document-format priority, file-type lists and the
// extension lists, ranges, enumerations, the code-highlighting style and the theme.
#include "settings/AppSettings.h"
#include "settings/tests/SettingsTestUtil.h"
#include "testsupport/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace settings_test;

namespace {

// Settings whose support folders (specs, scripts, themes) are inside a scratch folder.
std::unique_ptr<_CAppSettings> inFolder(const QString& sRoot, _CKeyValEntries xEntries = _CKeyValEntries())
{
    // The entries come in by value, so the path keys added here stay out of the caller's copy and
    // a test can reuse its own entries for a second object. No folder is created: a test that
    // needs one makes it first, and the rest run against missing folders. Loading alone is not the
    // repair; the tests call _validate_settings afterwards and may change fields in between.
    iniPut(xEntries, "App.Path.Specs", sRoot + "/specs/");
    iniPut(xEntries, "App.Path.Scripts", sRoot + "/scripts/");
    iniPut(xEntries, "App.Path.Themes", sRoot + "/themes/");
    return loadedFrom(xEntries);
}

} // namespace

// The text is a list of groups split by ">", each a list of formats split by ";". The first group
// holding an HTML format is trimmed, lower-cased and completed with whichever of md, qrich and txt
// it lacks; a text without such a group keeps its case.
TEST(SettingsValidate, DocumentFormatPriorityIsNormalised)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // In the first case qrich is already there, so md and txt are appended and the later "htm"
    // group is left alone. In "png>>.htm\t" the empty group between the two ">" vanishes, the dot
    // and the tab go, and htm is completed to "htm;md;qrich;txt".
    const Case vCases[] = {
        {" HTML ; QRICH > htm", "html;qrich;md;txt>htm"},
        {"png>jpg", "png>jpg"},
        {"PNG > JPG", "PNG>JPG"}, // no HTML group: blanks go, case stays
        {"XHTML>html", "xhtml;md;qrich;txt>html"},
        {"html;qrich;txt;md;rtf>htm;xhtml>png;jpg;jpeg;gif;bmp",
         "html;qrich;txt;md;rtf>htm;xhtml>png;jpg;jpeg;gif;bmp"},
        {"png>>.htm\t", "png>htm;md;qrich;txt"},
        {"", ""},
    };
    // One scratch folder serves all cases because nothing is written into it.
    tarnel_test::TempDir xDir;
    for (const Case& c : vCases) {
        _CKeyValEntries xIn;
        iniPut(xIn, "FileTypes.Content.AutoLoad", QString::fromUtf8(c.in));
        auto pOpt = inFolder(q(xDir.path()), xIn);
        pOpt->_validate_settings();
        EXPECT_EQ(pOpt->m_sFileTypesContentAutoLoad, QString::fromUtf8(c.out)) << "input " << c.in;
    }
}

// Covers the raw list text before the settings split it up: comments and quotes go and separators
// become single semicolons, while case and leading dots stay as written.
TEST(SettingsValidate, FileTypeListParsing)
{
    struct Case
    {
        const char* text;
        const char* list;
    };
    // In the first case the comment line leaves its line end behind, which becomes the leading ";"
    // of the result, so whoever splits such a list must expect an empty first part. The "//gif"
    // line disappears between its neighbours without a doubled separator.
    const Case vCases[] = {
        {"# images\npng, JPG\n//gif\n'bmp'", ";png;JPG;bmp"},
        {".exe;.dll", ".exe;.dll"},
        {"  c++ ; objective-c;\"h\"  ", "c++;objective-c;h"},
        {"a#b\n#\nc", "a;c"}, // a lone "#" is no comment, just a separator
        {"", ""},
    };
    tarnel_test::TempDir xDir;
    for (const Case& c : vCases) {
        // Every case reuses the same file name; writeText truncates, so nothing of a longer
        // earlier text is left behind a shorter one.
        const QString sPath = q(xDir.file("list.txt"));
        ASSERT_TRUE(writeText(sPath, QString::fromUtf8(c.text)));
        EXPECT_EQ(_CAppSettings::loadFileTypeList(sPath), QString::fromUtf8(c.list)) << c.text;
    }
    // A missing file reads like an empty one. The comparison does not tell a null string from an
    // empty one.
    EXPECT_EQ(_CAppSettings::loadFileTypeList(q(xDir.file("none.txt"))), QString());
}

// Follows the four list files into the lists built from them. The results are sorted without
// regard to case, which puts "JPG" between "bmp" and "png", and an extension named by several
// sources appears once.
TEST(SettingsValidate, ExtensionListsFromTheListFiles)
{
    tarnel_test::TempDir xDir;
    const QString sRoot = q(xDir.path());
    ASSERT_TRUE(QDir().mkpath(sRoot + "/specs"));
    ASSERT_TRUE(writeText(sRoot + "/specs/filetypes_image.txt", "# images\npng, JPG\n//gif\n'bmp'"));
    // A blank separates entries just as ";" does. The first entry keeps its dot, so ".exe" and
    // "exe" end up as two different entries, while ".dll" loses its dot.
    ASSERT_TRUE(writeText(sRoot + "/specs/filetypes_ignore.txt", ".exe;.dll exe"));
    ASSERT_TRUE(writeText(sRoot + "/specs/filetypes_plaintext.txt", "txt log"));
    ASSERT_TRUE(writeText(sRoot + "/specs/filetypes_sourcecode.txt", "cpp;h;txt"));
    auto pOpt = inFolder(sRoot);
    pOpt->_validate_settings();
    EXPECT_EQ(pOpt->m_vExtsImages, QStringList({"bmp", "JPG", "png"}));
    EXPECT_EQ(pOpt->m_vExtsIgnored, QStringList({".exe", "dll", "exe"}));
    EXPECT_EQ(pOpt->m_vExtsSourceCode, QStringList({"cpp", "h", "txt"}));
    // The text documents are a union: "txt" and "log" from the plain-text list, "cpp", "h" and
    // "txt" from the source-code list, plus the fixed htm, html, md and qrich. That makes eight
    // entries, with "txt" once.
    EXPECT_EQ(pOpt->m_vExtsTextDocs, QStringList({"cpp", "h", "htm", "html", "log", "md", "qrich", "txt"}));
    // No filetypes_parseastext.txt was written above, so this list has nothing to hold.
    EXPECT_EQ(pOpt->m_vExtsParseAsText, QStringList());
    EXPECT_EQ(pOpt->m_vExtsHtmlDocs, QStringList({"htm", "html", "qrich"}));
    EXPECT_EQ(pOpt->m_vExtsMarkdown, QStringList({"md"}));
    // The size and both ends are pinned; a change to the keys in between that keeps the count
    // would not show here.
    EXPECT_EQ(pOpt->m_vBareHotKeys.size(), 38);
    EXPECT_EQ(pOpt->m_vBareHotKeys.first(), Qt::Key_F1);
    EXPECT_EQ(pOpt->m_vBareHotKeys.last(), Qt::Key_Escape);
}

// The dots after a separator go; the first entry keeps its own, and an entry of dots alone
// stays when it comes first.
TEST(SettingsValidate, ExtensionListsDropTheDotsAfterEachSeparator)
{
    struct Case
    {
        const char* text;
        QStringList exts;
    };
    // In the first case " ..." and "." follow a separator, lose their dots and vanish as empty
    // entries, and the closing ".." goes the same way, leaving "..tar.gz" and "gz". Dots inside or
    // at the end of an entry stay, as in "a..b" and "c.".
    const Case vCases[] = {
        {"..tar.gz; ...;.;gz ..", {"..tar.gz", "gz"}},
        {". png", {".", "png"}},
        {"a..b;c.", {"a..b", "c."}},
        {"...;.bak", {"...", "bak"}},
        {"x;;..y", {"x", "y"}},
        {"-;+;_;.-x", {"+", "-", "-x", "_"}},
        {"", {}},
    };
    for (const Case& c : vCases) {
        // A new folder for each case keeps the list file of one case from feeding the next.
        tarnel_test::TempDir xDir;
        const QString sRoot = q(xDir.path());
        ASSERT_TRUE(QDir().mkpath(sRoot + "/specs"));
        ASSERT_TRUE(writeText(sRoot + "/specs/filetypes_ignore.txt", QString::fromUtf8(c.text)));
        auto pOpt = inFolder(sRoot);
        pOpt->_validate_settings();
        EXPECT_EQ(pOpt->m_vExtsIgnored, c.exts) << c.text;
    }
}

// Without any list file the lists for HTML and web formats still have their built-in entries,
// while the image list, which has none, stays empty.
TEST(SettingsValidate, MissingListFilesLeaveOnlyTheFixedExtensions)
{
    tarnel_test::TempDir xDir;
    auto pOpt = inFolder(q(xDir.path()));
    pOpt->_validate_settings();
    EXPECT_EQ(pOpt->m_vExtsHtmlViewable, QStringList({"htm", "html", "qrich", "rtf"}));
    EXPECT_TRUE(pOpt->m_vExtsImages.isEmpty());
    EXPECT_EQ(pOpt->m_vExtsWebRtf, QStringList({"rtf"}));
}

// Two kinds of repair are covered. Times outside their range go back to the default, so an update
// interval of 250 or 1001 becomes 800, while sizes and ratios move to the nearest bound, so a
// badge of 4 becomes 5 and one of 129 becomes 128.
TEST(SettingsValidate, RangesAndEnumerationsAreRepaired)
{
    struct Case
    {
        const char* key;
        const char* in;
        const char* out;
    };
    // Bounds themselves are valid: 300, 1000 and 600000 stay. Text that is no number, or none at
    // all, gives the default too. An unknown viewer number becomes 1, and a content type must
    // match exactly, so "HTML" is emptied rather than lower-cased.
    const Case vCases[] = {
        {"App.Tweak.IntervalUpdateUI", "250", "800"},
        {"App.Tweak.IntervalUpdateUI", "300", "300"},
        {"App.Tweak.IntervalUpdateUI", "1000", "1000"},
        {"App.Tweak.IntervalUpdateUI", "1001", "800"},
        {"App.Tweak.IntervalUpdateUI", "abc", "800"},
        {"App.Tweak.IntervalTrackExternOpens", "999", "2000"},
        {"HtmlEdit.TimeoutSyncRunJsMajor", "0", "30000"},
        {"HtmlEdit.TimeoutSyncRunJsMajor", "600000", "600000"},
        {"HtmlEdit.TimeoutSyncRunJsMajor", "600001", "30000"},
        {"HtmlEdit.TimeoutSyncRunJsMinor", "", "2000"},
        {"HtmlEdit.DelayRunCppInWebChannel", "501", "50"},
        {"HtmlEdit.IntervalReplaceAll", "-5", "150"},
        {"App.UI.IconSize.Badge", "4", "5"},
        {"App.UI.IconSize.Badge", "129", "128"},
        {"App.UI.IconSize.Common", "0", "5"},
        {"App.UI.IconSize.ZoomLevel", "1000", "1000"},
        {"Content.Mathjax.Scale", "10", "50"},
        {"Content.Mathjax.Scale", "5000", "1000"},
        {"App.UI.TreeLineWidth", "9", "8"},
        {"App.UI.TreeLinePenStyle", "-1", "0"},
        {"App.UI.SearchResPaneSize", "0.9", "0.85"},
        {"App.UI.SearchResPaneSize", "0.1", "0.15"},
        {"Content.DefViewerForHtml", "4", "1"},
        {"Content.DefViewerForMarkdown", "3", "3"},
        {"Content.DefViewerForSourceCode", "0", "1"},
        {"Content.DefContentType", "HTML", ""},
        {"Content.DefContentType", "md", "md"},
        {"Content.DefContentType", "rtf", ""},
    };
    tarnel_test::TempDir xDir;
    for (const Case& c : vCases) {
        _CKeyValEntries xIn;
        iniPut(xIn, c.key, QString::fromUtf8(c.in));
        auto pOpt = inFolder(q(xDir.path()), xIn);
        pOpt->_validate_settings();
        // The repaired value is read back through the save direction, so one table can cover whole
        // numbers, ratios and texts by key, and the written form is checked along with the value.
        EXPECT_EQ(stored(savedFrom(*pOpt), c.key), QString::fromUtf8(c.out)) << c.key << "=" << c.in;
    }
}

// A style is kept when its sheet exists or when there are no sheets to choose from. Otherwise the
// first sheet by name is taken without its ".css", and an empty setting without a folder becomes
// "default".
TEST(SettingsValidate, HighlightStyleMustNameAStyleSheet)
{
    struct Case
    {
        const char* setting;
        QStringList vFiles; // empty with bFolder false: no folder
        bool bFolder;
        const char* result;
    };
    // With "zz.css" and "b.css" the result is "b", so the order of writing does not matter.
    // "Monokai" does not match "monokai.css" exactly and reaches "monokai" through the first-sheet
    // rule.
    const Case vCases[] = {
        {"monokai", {"a11y-dark.css", "monokai.css"}, true, "monokai"},
        {"monokai", {"a11y-dark.css"}, true, "a11y-dark"},
        {"monokai", {}, false, "monokai"},
        {"monokai", {}, true, "monokai"},
        {"", {}, false, "default"},
        {"", {"zz.css", "b.css"}, true, "b"},
        {"Monokai", {"monokai.css"}, true, "monokai"}, // exact name
    };
    for (const Case& c : vCases) {
        tarnel_test::TempDir xDir;
        const QString sRoot = q(xDir.path());
        // writeText does not create folders, so a case with files needs bFolder true. The flag
        // also separates an empty folder from a missing one.
        if (c.bFolder) {
            ASSERT_TRUE(QDir().mkpath(sRoot + "/scripts/hljs/styles"));
        }
        for (const QString& f : c.vFiles)
            ASSERT_TRUE(writeText(sRoot + "/scripts/hljs/styles/" + f, "x"));
        _CKeyValEntries xIn;
        iniPut(xIn, "HtmlEdit.SyntaxHighlightStyleName", QString::fromUtf8(c.setting));
        auto pOpt = inFolder(sRoot, xIn);
        pOpt->_validate_settings();
        EXPECT_EQ(pOpt->m_sHtmlEditSyntaxHighlightStyleName, QString::fromUtf8(c.result))
            << c.setting << " with " << c.vFiles.join(',').toStdString();
    }
}

TEST(SettingsValidate, MissingThemeFallsBackToTheDefaultTheme)
{
    tarnel_test::TempDir xDir;
    const QString sRoot = q(xDir.path());
    ASSERT_TRUE(QDir().mkpath(sRoot + "/themes/light"));
    ASSERT_TRUE(QDir().mkpath(sRoot + "/themes/dark"));
    // Just the light theme gets a default picture; the checks at the end rely on dark having none.
    ASSERT_TRUE(writeText(sRoot + "/themes/light/bg_default.jpg", "jpg"));

    _CKeyValEntries xIn;
    iniPut(xIn, "App.UI.CurTheme", "gone");
    iniPut(xIn, "App.UI.BaseTheme", "x");
    auto pOpt = inFolder(sRoot, xIn);
    pOpt->_validate_settings();
    EXPECT_EQ(pOpt->m_sAppUICurTheme, "light");
    EXPECT_EQ(pOpt->m_sAppUIBaseTheme, "common");
    EXPECT_EQ(pOpt->m_xAppUI.m_sBackgroundImgFn, sRoot + "/themes/light/bg_default.jpg");

    // The same entries are used again with the theme key overwritten, so the unknown base theme
    // "x" is still among them.
    iniPut(xIn, "App.UI.CurTheme", "dark");
    auto pDark = inFolder(sRoot, xIn);
    // Set after loading and before the repair. Neither this path nor light's picture may be left
    // once the dark theme is chosen at the end.
    pDark->m_xAppUI.m_sBackgroundImgFn = "/w.png";
    pDark->_validate_settings();
    EXPECT_EQ(pDark->m_sAppUICurTheme, "dark"); // exists: kept
    EXPECT_TRUE(pDark->isDarkMode());
    pDark->switchToUiTheme("Dark"); // case matters: falls back to light
    EXPECT_EQ(pDark->m_sAppUICurTheme, "light");
    EXPECT_FALSE(pDark->isDarkMode());
    pDark->switchToUiTheme("dark");
    // The switch to light brought in light's picture; going back must clear it, because the dark
    // folder has no bg_default.jpg.
    EXPECT_EQ(pDark->m_xAppUI.m_sBackgroundImgFn, QString());
    EXPECT_EQ(pDark->m_sAppUIBaseTheme, "common"); // kept from light
}
