// Document style sheets: the link stacks per document kind with theme overrides, the
// external style sheet, and the generated CSS text. Each test makes its theme folders.
#include "model/DbItem.h"

#include "model/tests/MetaDbFixture.h"
#include "settings/AppSettings.h"
#include "settings/UiMacros.h"
#include "testsupport/LogCapture.h"

#include <QDir>

namespace {
// Compares the exact, ordered list of style sheet links that a database gives for a document name,
// and the CSS text made from such a list. The fixture points the global theme settings at a
// temporary folder and puts them back afterwards, so a theme holds just the files a test writes
// with themeFile. Links keep their variables, such as ${curtheme}, unexpanded, which is why the
// expected values are built from fixed patterns. Order matters in each comparison, since in CSS a
// later rule can override an earlier one.
const QString kCur = QStringLiteral("kvx://localhost/${curtheme}/%1?rawfile=1");
const QString kBase = QStringLiteral("kvx://localhost/${basetheme}/%1?rawfile=1");
const QString kTextHtml = QStringLiteral("kvx://appres?id=default-charformat-css-for-html");
const QString kParaHtml = QStringLiteral("kvx://appres?id=default-paragraph-css-for-html");
const QString kTextPlain = QStringLiteral("kvx://appres?id=default-charformat-css-for-plain");
// Expected for Markdown and HTML documents although no test here writes a file for it, unlike the
// theme links, which need theirs to exist.
const QString kHljs =
    QStringLiteral("kvx://localhost/${scripts}/hljs/styles/${SyntaxHighlightStyleName}.css?rawfile=1");
// With all of these present, differences between the stacks come from the document kind and not
// from a missing file.
const char* const kAllThemeFiles[] = {"htmldoc.css",        "htmldoc_md.css",    "htmldoc_toc.css",
                                      "htmldoc_thread.css", "htmldoc_table.css", "htmldoc_code.css",
                                      "htmldoc_anchor.css", "docfmtpicker.css"};

class StyleSheets : public model_test::MetaDbTest
{
protected:
    void SetUp() override
    {
        MetaDbTest::SetUp();
        // The old values are saved before the overrides below, as g_xOpt is global and TearDown
        // writes them back.
        m_sOldThemes = g_xOpt.m_sAppPathThemes;
        m_sOldCur = g_xOpt.m_sAppUICurTheme;
        m_sOldBase = g_xOpt.m_sAppUIBaseTheme;
        m_sOldExt = g_xOpt.m_sHtmlEditExternalCssFile;
        g_xOpt.m_sAppPathThemes = local("themes");
        g_xOpt.m_sAppUICurTheme = QStringLiteral("mine");
        // Without a base theme only the folder "mine" counts, until a test sets one.
        g_xOpt.m_sAppUIBaseTheme.clear();
        g_xOpt.m_sHtmlEditExternalCssFile.clear();
        g_xOpt.m_vExtsMarkdown = QStringList{QStringLiteral("md")};
        g_xOpt.m_vExtsHtmlDocs =
            QStringList{QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("qrich")};
        // The HTML and Markdown extensions stand here as well as in their own lists, so the tests
        // also show that such a document does not get the plain text stack.
        g_xOpt.m_vExtsTextDocs =
            QStringList{QStringLiteral("cpp"), QStringLiteral("htm"),   QStringLiteral("html"),
                        QStringLiteral("md"),  QStringLiteral("qrich"), QStringLiteral("txt")};
        m_sItem = makeItem(QStringLiteral("i"));
    }
    void TearDown() override
    {
        g_xOpt.m_sAppPathThemes = m_sOldThemes;
        g_xOpt.m_sAppUICurTheme = m_sOldCur;
        g_xOpt.m_sAppUIBaseTheme = m_sOldBase;
        g_xOpt.m_sHtmlEditExternalCssFile = m_sOldExt;
    }
    void themeFile(const char* pszTheme, const char* pszName, const QByteArray& xText = "p{}")
    {
        const QString sDir = local("themes") + QLatin1Char('/') + QLatin1String(pszTheme);
        // A failed ASSERT returns from this helper only; the test itself continues and then fails
        // on its link list.
        ASSERT_TRUE(QDir().mkpath(sDir));
        ASSERT_TRUE(tarnel_test::writeFileBytes(
            (sDir + QLatin1Char('/') + QLatin1String(pszName)).toStdString(), xText.toStdString()));
    }
    QStringList links(const char* pszName) const
    {
        // Only the name decides the kind: the tests never create the documents they ask about. A
        // null name passes an empty path, which stands for no document at all.
        return m_pDb->cssLinksForDoc(pszName ? m_sItem + QLatin1String(pszName) : QString());
    }
    QString m_sItem, m_sOldThemes, m_sOldCur, m_sOldBase, m_sOldExt;
};

QStringList themed(const QString& sForm, std::initializer_list<const char*> vNames)
{
    QStringList v;
    for (const char* p : vNames)
        v << sForm.arg(QLatin1String(p));
    return v;
}
} // namespace

TEST_F(StyleSheets, StackPerDocumentKind)
{
    for (const char* p : kAllThemeFiles)
        themeFile("mine", p);
    // Files of the item itself are linked relative to the document, after the theme's. The
    // Markdown stack alone takes markdown.css, while per-infoitem.css ends each stack of a
    // document of this item that has one.
    makeFile(m_sItem, QStringLiteral("markdown.css"), "a{}");
    makeFile(m_sItem, QStringLiteral("per-infoitem.css"), "b{}");

    EXPECT_EQ(links("_~_~_notes.md"),
              (QStringList{kTextHtml} +
               themed(kCur, {"htmldoc.css", "htmldoc_anchor.css", "htmldoc_code.css", "htmldoc_table.css",
                             "htmldoc_thread.css", "htmldoc_toc.css"}) +
               QStringList{kHljs, kCur.arg(QLatin1String("htmldoc_md.css")),
                           QStringLiteral("./markdown.css?rawfile=1"),
                           QStringLiteral("./per-infoitem.css?rawfile=1")}));
    // For an HTML note the code and table sheets come before the paragraph defaults and the other
    // theme sheets after them, unlike in the Markdown stack.
    EXPECT_EQ(links("_~_~_notes.html"),
              (QStringList{kTextHtml} + themed(kCur, {"htmldoc_code.css", "htmldoc_table.css"}) +
               QStringList{kParaHtml} +
               themed(kCur, {"htmldoc.css", "htmldoc_anchor.css", "htmldoc_thread.css", "htmldoc_toc.css"}) +
               QStringList{kHljs, QStringLiteral("./per-infoitem.css?rawfile=1")}));
    // An HTML file that is not the note gets neither the paragraph defaults nor the code and table
    // sheets. The upper case extension must match too.
    EXPECT_EQ(links("page.HTM"),
              (QStringList{kTextHtml} +
               themed(kCur, {"htmldoc.css", "htmldoc_anchor.css", "htmldoc_thread.css", "htmldoc_toc.css"}) +
               QStringList{kHljs, QStringLiteral("./per-infoitem.css?rawfile=1")}));
    EXPECT_EQ(links("notes.txt"), (themed(kCur, {"htmldoc.css", "htmldoc_anchor.css"}) +
                                   QStringList{kTextPlain, QStringLiteral("./per-infoitem.css?rawfile=1")}));
    // Without a document there is no item, so no per-infoitem.css; the format picker's sheet comes
    // first.
    EXPECT_EQ(links(nullptr), (QStringList{kCur.arg(QLatin1String("docfmtpicker.css")), kTextHtml,
                                           kCur.arg(QLatin1String("htmldoc.css"))}));
    // An extension outside the three lists gets no links, not even per-infoitem.css.
    EXPECT_TRUE(links("manual.pdf").isEmpty());
}

TEST_F(StyleSheets, MissingFilesAreLeftOutAndBaseThemeFilesAreOverridden)
{
    themeFile("base", "htmldoc.css");
    themeFile("base", "htmldoc_anchor.css");
    themeFile("mine", "htmldoc.css");
    // The base theme is not set yet, so its htmldoc_anchor.css is not used although the file
    // exists.
    EXPECT_EQ(links("_~_~_notes.md"),
              (QStringList{kTextHtml, kCur.arg(QLatin1String("htmldoc.css")), kHljs}));
    g_xOpt.m_sAppUIBaseTheme = QStringLiteral("base");
    // Both themes have htmldoc.css and both links are listed, the base one first, so that rules of
    // the current theme can override it. The anchor sheet exists in the base theme only and
    // appears once.
    EXPECT_EQ(links("a.txt"), (QStringList{kBase.arg(QLatin1String("htmldoc.css")),
                                           kBase.arg(QLatin1String("htmldoc_anchor.css")),
                                           kCur.arg(QLatin1String("htmldoc.css")), kTextPlain}));
    // The override goes where "*" stood: after the base links, before the external sheet.
    g_xOpt.m_sHtmlEditExternalCssFile = QStringLiteral("https://example.org/site.css");
    EXPECT_EQ(links("x.html"), (QStringList{kTextHtml, kBase.arg(QLatin1String("htmldoc.css")),
                                            kBase.arg(QLatin1String("htmldoc_anchor.css")), kHljs,
                                            kCur.arg(QLatin1String("htmldoc.css")),
                                            QStringLiteral("https://example.org/site.css?rawfile=1")}));
}

TEST_F(StyleSheets, ExternalStyleSheetSetting)
{
    const QString sCss = local("my_style.css");
    ASSERT_TRUE(tarnel_test::writeFileBytes(sCss.toStdString(), "q{}"));
    struct
    {
        QString sSetting;
        QString sWant; // empty: no link
        const char* pszWarning;
    } const vCases[] = {
        {sCss, QStringLiteral("kvx://localhost") + sCss + QStringLiteral("?rawfile=1"), nullptr},
        {QStringLiteral("styles/none.css"), QString(), "File not found or invalid css link:"},
        {QStringLiteral("https://example.org/a.css?v=2"),
         QStringLiteral("https://example.org/a.css?v=2&rawfile=1"), nullptr},
        {QStringLiteral("http://[bad/a.css"), QString(), "Invalid external stylesheet link:"},
    };
    for (const auto& c : vCases) {
        g_xOpt.m_sHtmlEditExternalCssFile = c.sSetting;
        // A new capture per case keeps the warning of one case from satisfying the next.
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
        const QStringList v = links("x.html");
        // A setting that cannot be used costs only its own link; the rest of the stack stays.
        if (c.sWant.isEmpty())
            EXPECT_EQ(v, (QStringList{kTextHtml, kHljs})) << c.sSetting.toStdString();
        else
            EXPECT_EQ(v, (QStringList{kTextHtml, kHljs, c.sWant})) << c.sSetting.toStdString();
        if (c.pszWarning) {
            EXPECT_TRUE(xLog.contains(QLatin1String(c.pszWarning))) << c.sSetting.toStdString();
            EXPECT_TRUE(xLog.contains(QStringLiteral("[Ignored]")));
        }
    }
}

TEST_F(StyleSheets, GeneratedCssText)
{
    themeFile("mine", "htmldoc.css", "/* theme */ body { font-family: %AppUIFontFamily%; }");
    makeFile(m_sItem, QStringLiteral("per-infoitem.css"), "h1 { color: red; } /* mine\n */ h2 {}");
    const QString sOldFamily = g_xOpt.m_xAppUI.m_sFontFamily;
    g_xOpt.m_xAppUI.m_sFontFamily = QStringLiteral("Test Serif");
    // The macros take their values from the settings on update, so the new font family must be
    // passed on before the text is made.
    uiMacros().update(g_xOpt);
    const QString s = m_pDb->cssTextForDoc(m_sItem + QStringLiteral("n.txt"));
    // Put back before the first check, since a failing ASSERT below would leave the test with the
    // changed font still set.
    g_xOpt.m_xAppUI.m_sFontFamily = sOldFamily;
    uiMacros().update(g_xOpt);

    // Blocks are separated by blank lines: part 0 is the header, part 1 the banner of htmldoc.css
    // and part 2 its text. value() gives an empty string for a part that is not there, so a short
    // result fails the checks without an index error.
    const QStringList vParts = s.split(QStringLiteral("\n\n"));
    const QStringList vHeader = vParts.value(0).split(QLatin1Char('\n'));
    ASSERT_EQ(vHeader.size(), 6) << s.toStdString();
    EXPECT_EQ(vHeader.at(0), QStringLiteral("/*"));
    EXPECT_TRUE(vHeader.at(1).startsWith(QStringLiteral("Generated with ")));
    EXPECT_EQ(vHeader.at(2), QStringLiteral("Style sheets of the document, in cascade order;"));
    EXPECT_EQ(vHeader.at(5), QStringLiteral("*/"));
    EXPECT_EQ(vParts.value(1),
              QStringLiteral("/********** kvx://localhost/${curtheme}/htmldoc.css **********/"));
    // The word stands only in the sheet's comment, so finding it would mean that comments are
    // kept.
    EXPECT_FALSE(vParts.value(2).contains(QStringLiteral("theme"))) << s.toStdString();
    EXPECT_TRUE(vParts.value(2).contains(QStringLiteral("Test Serif"))) << s.toStdString();
    // The comment spans two lines and leaves one space behind; with the spaces on either side that
    // makes the three before "h2".
    EXPECT_TRUE(s.contains(
        QStringLiteral("/********** ./per-infoitem.css **********/\n\nh1 { color: red; }   h2 {}")))
        << s.toStdString();
    EXPECT_TRUE(s.contains(
        QStringLiteral("/********** kvx://appres?id=default-charformat-css-for-plain **********/")));
    // The query is cut from the banners but needed in the links, so it must not show anywhere in
    // the text.
    EXPECT_FALSE(s.contains(QStringLiteral("rawfile")));
}
