// The Markdown renderer: Debian's marked with our tweaks, the page template's sections,
// placeholders and math detection, and every failure path.
#include "EditorsTestEnv.h"
#include "core/TextFile.h"
#include "editors/QMarkdownRenderer.h"
#include "settings/AppSettings.h"
#include "widgets/UiResponder.h"
#include "testsupport/LogCapture.h"

#include <QCoreApplication>
#include <QFile>
#include <QJSEngine>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Checks the way from Markdown to a fragment or a full page. The first group uses the scripts and
// the template of the run-time folder and compares real output. The fixture group further down
// replaces the tweak script and the template with small ones, so that a page shows directly which
// sections, placeholders and errors the renderer handled. In both groups message boxes go through
// _CUiResponder, so a script error cannot block the run.
TEST(MarkdownShipped, MarkedRendersAFragment)
{
    editors_test::resetSettings();
    _CUiResponder::_CScope xScope; // a script error fails the test instead of waiting
    // The heading's id is derived from its text in lower case, and the line end after the element
    // belongs to the result.
    EXPECT_EQ(QMarkdownRenderer(QStringLiteral("# T")).toHtmlText(true, QString()),
              QStringLiteral("<h1 id=\"t\">T</h1>\n"));
    const QString sHtml =
        QMarkdownRenderer(
            QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n\n- [x] done\n\n```cpp\nint x;\n```\n\n"
                           "Sum $a_1 * b_2$ and\n\n$$\nx^2 < y\n$$\n"))
            .toHtmlText(true, QString());
    EXPECT_TRUE(sHtml.contains(QStringLiteral("<table>"))) << qPrintable(sHtml);
    EXPECT_TRUE(sHtml.contains(QStringLiteral("checkbox"))) << qPrintable(sHtml);
    EXPECT_TRUE(sHtml.contains(QStringLiteral("<code class=\"language-cpp\">int x;"))) << qPrintable(sHtml);
    // Mathematics passes through as written (no emphasis from "_" or "*").
    EXPECT_TRUE(sHtml.contains(QStringLiteral("<span class=\"math\">$a_1 * b_2$</span>")))
        << qPrintable(sHtml);
    // The line breaks inside the block stay, but "<" has to be escaped, or the browser would read
    // it as the start of a tag.
    EXPECT_TRUE(sHtml.contains(QStringLiteral("<div class=\"math\">$$\nx^2 &lt; y\n$$</div>")))
        << qPrintable(sHtml);
    // A price is not mathematics.
    EXPECT_EQ(QMarkdownRenderer(QStringLiteral("$5 and $6")).toHtmlText(true, QString()),
              QStringLiteral("<p>$5 and $6</p>\n"));
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
}

TEST(MarkdownShipped, PiecewiseLexingGivesTheWholeTextsResult)
{
    // The renderer lexes long texts in top-level pieces; the result must be the one of
    // lexing the text at once.
    editors_test::resetSettings();
    _CUiResponder::_CScope xScope;
    // The blank lines are what could mislead a split into pieces: they stand within loose lists, a
    // fence, an HTML comment, a "pre" element and indented code. The links at the top use
    // definitions from the very end, so a piece must also know the references of later ones.
    const QString sText = QStringLiteral(
        "# Head\n\nSee [the ref] and [x][].\n\n- loose\n\n- list\n\n  continued\n\n1. one\n\n2. two\n\n"
        "```\nfenced\n\nunindented in fence\n```\n\n<!--\n\nhidden line\n-->\n\n<pre>\n\nraw\n</pre>\n\n"
        "> quote\n\ntext $a$\n\n    indented code\n\n    more code\n\n[the ref]: http://e.org/1\n[x]: "
        "http://e.org/2\n");
    // A second engine evaluates the same two scripts, the library before its tweaks, and parses
    // the text in one call. Its output is the reference for the renderer's.
    QJSEngine xEngine;
    xEngine.evaluate(
        _CTextFile::load(g_xOpt.getScriptFilePath(QStringLiteral("marked/marked.js")), QString()) +
        QStringLiteral("\n\n") +
        _CTextFile::load(g_xOpt.getScriptFilePath(QStringLiteral("marked/marked.tweaks.js")), QString()));
    // The options affect the HTML, for instance the heading ids, so they have to agree with the
    // renderer's for the two results to be equal.
    QJSValue vWhole =
        xEngine.evaluate(QStringLiteral("(function (s) { return marked.parse(s, {gfm: true, breaks: false, "
                                        "headerIds: true, headerPrefix: '', mangle: false}); })"));
    ASSERT_TRUE(vWhole.isCallable());
    const QString sExpected = vWhole.call({QJSValue(sText)}).toString();
    // Makes sure that the reference itself resolved the late definition; otherwise two equally
    // broken results would pass as equal.
    EXPECT_TRUE(sExpected.contains(QStringLiteral("href=\"http://e.org/2\""))) << qPrintable(sExpected);
    EXPECT_EQ(QMarkdownRenderer(sText).toHtmlText(true, QString()), sExpected);
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
}

TEST(MarkdownShipped, ThePageOfTheShippedTemplate)
{
    editors_test::resetSettings();
    _CUiResponder::_CScope xScope;
    // The name and the tab width are set before rendering because the template's placeholders are
    // filled from them.
    QCoreApplication::setApplicationName(QStringLiteral("kvx8edit"));
    g_xOpt.m_nHtmlEditTabWidth = 4;
    // The title comes with outer blanks and an ampersand to show that it is trimmed and escaped on
    // its way into the page.
    const QString sPage = QMarkdownRenderer(QStringLiteral("Hello *there*"))
                              .toHtmlText(false, QStringLiteral("  Tom & Jerry "));
    EXPECT_TRUE(sPage.contains(QStringLiteral("<p>Hello <em>there</em></p>"))) << qPrintable(sPage);
    EXPECT_TRUE(sPage.contains(QStringLiteral("<title>Tom &amp; Jerry</title>")));
    EXPECT_TRUE(sPage.contains(QStringLiteral("content=\"kvx8edit\"")));
    EXPECT_TRUE(sPage.contains(QStringLiteral("tab-size: 4;")));
    EXPECT_TRUE(sPage.contains(QStringLiteral("highlight.min.js")));
    EXPECT_FALSE(sPage.contains(QStringLiteral("kvxPage.loadMathJax2("))); // no mathematics in the text
    EXPECT_FALSE(sPage.contains(QStringLiteral("mathjax/es5")));
    EXPECT_FALSE(sPage.contains(QLatin1Char('%') + QStringLiteral("MARKDOWN_CONTENT")));
    // A "$$" pair within one line is enough to count as mathematics.
    const QString sMath = QMarkdownRenderer(QStringLiteral("$$x$$")).toHtmlText(false, QString());
    // The default renderer "katex" keeps the Katex section, which typesets with MathJax 2 from
    // the program's library folder.
    EXPECT_TRUE(sMath.contains(QStringLiteral("kvxPage.loadMathJax2({})")));
    EXPECT_TRUE(sMath.contains(QStringLiteral("\"kvx://appres/scripts/mathjax/MathJax.js?")));
    EXPECT_FALSE(sMath.contains(QStringLiteral("mathjax/es5")));
    EXPECT_FALSE(sMath.contains(QStringLiteral("mathjax@3")));
    // A title naming the placeholders (a received item may be titled so) stays text: the
    // document's content goes into the body only, not into the head before the scripts.
    const QString sTitled = QMarkdownRenderer(QStringLiteral("</title><!--"))
                                .toHtmlText(false, QStringLiteral("%MARKDOWN_CONTENT% %DOCUMENT_TITLE%"));
    // The percent signs of the title are written as character references. The page still shows
    // them as "%", but the replacement of the placeholders no longer finds a name to fill in.
    EXPECT_TRUE(sTitled.contains(
        QStringLiteral("<title>&#37;MARKDOWN_CONTENT&#37; &#37;DOCUMENT_TITLE&#37;</title>")))
        << qPrintable(sTitled);
    EXPECT_EQ(sTitled.count(QStringLiteral("</title>")), 2)
        << qPrintable(sTitled); // the template's and the note's
    // The last "</title>" is the one from the Markdown text. Standing after the script that
    // defines kvxPage, it shows that the content was put into the body.
    EXPECT_LT(sTitled.indexOf(QStringLiteral("var kvxPage")),
              sTitled.lastIndexOf(QStringLiteral("</title>")));
}

// In the page the document's ids and names get a prefix, read as the engine's tokenizer reads
// a start tag (any letter case, quoted or not, spaces around "=", no space after a quoted
// value, "/" between attributes, a tag wherever one could start); same-page links follow, and
// a script element's source attributes are named so that they name no source. Nothing else
// changes, and the fragment a plug-in asks for keeps its names.
TEST(MarkdownShipped, ThePagesNamesCannotStandForTheScriptsGlobals)
{
    // Rows with equal input and output mark the limits. A "<" followed by a blank starts no tag,
    // "data-id", "idx" and "=id" are other names than "id", an empty id or a name without a value
    // gets no prefix, and a link to "#" alone or to another address stays. A tag cut off at the
    // end of the text is still treated. The prefix goes in front of the value as written, so
    // "&#77;athJax" keeps its character reference.
    const struct
    {
        const char* pszIn;
        const char* pszOut;
    } vCases[] = {
        {"<a id=\"MathJax\"></a>", "<a id=\"user-content-MathJax\"></a>"},
        {"<a/ID=MathJax NAME='root'>", "<a/ID=user-content-MathJax NAME='user-content-root'>"},
        {"<img name = \"x\" >", "<img name = \"user-content-x\" >"},
        {"<a\nid\n=\n\"x\">", "<a\nid\n=\n\"user-content-x\">"},
        {"<a title=\"t\"id=\"x\">", "<a title=\"t\"id=\"user-content-x\">"},
        {"<a id=&#77;athJax>", "<a id=user-content-&#77;athJax>"},
        {"<!-- c --><form name=f>", "<!-- c --><form name=user-content-f>"},
        {"<svg><style><img id=x></style></svg>", "<svg><style><img id=user-content-x></style></svg>"},
        {"<b title='<i id=\"x\">'>", "<b title='<i id=\"user-content-x\">'>"}, // text only, harmless
        {"<a href=\"#x\">x</a><a href='#'>y</a>", "<a href=\"#user-content-x\">x</a><a href='#'>y</a>"},
        {"<a href=\"http://e.org/#x\" data-id=\"x\" idx=y =id=z>",
         "<a href=\"http://e.org/#x\" data-id=\"x\" idx=y =id=z>"},
        {"<a id=\"\" name>", "<a id=\"\" name>"},
        {"a < b id=x &lt;a id=x&gt;", "a < b id=x &lt;a id=x&gt;"},
        {"<a id=\"x", "<a id=\"user-content-x"},
        // A script element names no source, in any letter case, in SVG too.
        {"<script src=\"kvx://appres/scripts/x.js\"></script>",
         "<script data-kvx-off-src=\"kvx://appres/scripts/x.js\"></script>"},
        {"<SCRIPT/Src=x.js id=s></SCRIPT>", "<SCRIPT/data-kvx-off-Src=x.js id=user-content-s></SCRIPT>"},
        {"<svg><script href=a.js></script><script xlink:href=b.js></script></svg>",
         "<svg><script data-kvx-off-href=a.js></script><script data-kvx-off-xlink:href=b.js></script></svg>"},
        {"<a title='<script src=x>' src=y>", "<a title='<script data-kvx-off-src=x>' src=y>"},
        {"<scripts src=x><img src=y>", "<scripts src=x><img src=y>"},
        // Attributes read as another tag's from an earlier start, and as the script's.
        {"<a title=<script x=y src>", "<a title=<script x=y data-kvx-off-src>"},
    };
    // asPageContent is static and works on the HTML string alone, so the table needs neither
    // settings nor scripts; these are prepared below for the whole path.
    for (const auto& c : vCases)
        EXPECT_EQ(QMarkdownRenderer::asPageContent(QString::fromUtf8(c.pszIn)), QString::fromUtf8(c.pszOut))
            << c.pszIn;

    editors_test::resetSettings();
    _CUiResponder::_CScope xScope;
    // The id "t" is generated from the heading and the link to it is written by hand. Both must
    // get the same prefix, or the link would lose its target.
    const QString sMd = QStringLiteral("# T\n\n[to](#t) <a name=\"MathJax\">m</a>\n");
    const QString sPage = QMarkdownRenderer(sMd).toHtmlText(false, QString());
    EXPECT_TRUE(sPage.contains(QStringLiteral("<h1 id=\"user-content-t\">"))) << qPrintable(sPage);
    EXPECT_TRUE(sPage.contains(QStringLiteral("<a href=\"#user-content-t\">to</a>"))) << qPrintable(sPage);
    EXPECT_TRUE(sPage.contains(QStringLiteral("<a name=\"user-content-MathJax\">"))) << qPrintable(sPage);
    // The same text as a fragment: the generated id and the written name stay as they are.
    const QString sBody = QMarkdownRenderer(sMd).toHtmlText(true, QString());
    EXPECT_TRUE(sBody.contains(QStringLiteral("<h1 id=\"t\">"))) << qPrintable(sBody);
    EXPECT_TRUE(sBody.contains(QStringLiteral("<a name=\"MathJax\">"))) << qPrintable(sBody);
}

// The support folders are set up as a member, so the settings already point there when SetUp
// writes the tweak script. No marked.js is written: the renderer gets by with a tweak script that
// defines _renderMarkdownSafely. Tests may change g_xOpt freely, since the member's destructor
// resets it.
class MarkdownTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _CUiResponder::start(); // boxes are answered or counted, never waited for
        // The default function wraps the text without parsing it, so a page shows the Markdown
        // unchanged between "<p>" and "</p>".
        ASSERT_TRUE(render(QStringLiteral("return '<p>' + s + '</p>';")));
    }
    void TearDown() override { _CUiResponder::stop(); }
    // A tweak script whose render function has the body given.
    bool render(const QString& sBody) const
    {
        // The body becomes the inside of a function with the parameter s, the Markdown text, and
        // so needs its own return statement. Calling render() again replaces the script for the
        // next rendering.
        return editors_test::writeText(
            m_xSupport.scripts() + QStringLiteral("/marked/marked.tweaks.js"),
            QStringLiteral("// our render function\nfunction _renderMarkdownSafely(s) { ") + sBody +
                QStringLiteral(" }\n"));
    }
    bool page(const QString& sTemplate) const
    {
        return editors_test::writeText(m_xSupport.scripts() + QStringLiteral("/marked/marked.html"),
                                       sTemplate);
    }
    // Creates a new renderer for each call and passes an empty title, so a template, script or
    // setting changed between two calls takes effect.
    static QString toPage(const QString& sMarkdown)
    {
        return QMarkdownRenderer(sMarkdown).toHtmlText(false, QString());
    }
    // The page with the markers of the sections that stayed taken out.
    static QString withoutMarkers(const QString& sPage)
    {
        // Excluding ">" keeps one match within one marker; a pattern matching anything could run
        // from a section's first marker to its last and remove the text between.
        static const QRegularExpression s_reMarker(QStringLiteral("<!--[^>]*-->"));
        return QString(sPage).remove(s_reMarker);
    }

    editors_test::_CScratchSupport m_xSupport;
};

// Each section stands in brackets, so a removed one leaves "[]" at its place. The markers differ
// on purpose in blanks and letter case, and "toc" occurs twice, to show that the search for them
// is tolerant and handles repeated sections.
const char* const s_lpszSections =
    "[<!-- mermaid begins -->M<!-- mermaid ends -->]"
    "[<!--pangu begins-->P<!-- PANGU ENDS -->]"
    "[<!-- toc begins -->T1<!-- toc ends -->][<!-- toc begins -->T2<!-- toc ends -->]"
    "[<!-- highlightjs begins -->H<!-- highlightjs ends -->]"
    "[<!-- MathJax2 begins -->2 %MathJaxScale% %MathJax2Config%<!-- MathJax2 ends -->]"
    "[<!-- MathJax3 begins -->3 %MathJaxScale% %MathJax3Config%<!-- MathJax3 ends -->]"
    "[<!-- Katex begins -->K<!-- Katex ends -->]"
    "{%MARKDOWN_CONTENT%}";

TEST_F(MarkdownTest, OptionalSectionsFollowTheSettings)
{
    ASSERT_TRUE(page(QString::fromLatin1(s_lpszSections)));
    // The text has no mathematics, so the three math sections are empty although the other five
    // are kept.
    EXPECT_EQ(withoutMarkers(toPage(QStringLiteral("x"))),
              QStringLiteral("[M][P][T1][T2][H][][][]{<p>x</p>}"));
    g_xOpt.m_bMarkdownUseMermaidJs = false;
    g_xOpt.m_bMarkdownUsePanguJs = false;
    g_xOpt.m_bMarkdownUseTocJs = false;
    g_xOpt.m_bMarkdownUseHighlightJs = false;
    // Compared without withoutMarkers(): a section that is switched off takes its markers with it,
    // while one that is kept leaves them in the page.
    EXPECT_EQ(toPage(QStringLiteral("x")), QStringLiteral("[][][][][][][][]{<p>x</p>}"));
}

TEST_F(MarkdownTest, MathSectionsByTextAndRenderers)
{
    ASSERT_TRUE(page(
        QStringLiteral("[<!-- MathJax2 begins -->2 %MathJaxScale% %MathJax2Config%<!-- MathJax2 ends -->]"
                       "[<!-- MathJax3 begins -->3 %MathJaxScale% %MathJax3Config%<!-- MathJax3 ends -->]"
                       "[<!-- Katex begins -->K<!-- Katex ends -->]")));
    g_xOpt.m_nContentMathjaxScale = 120;
    g_xOpt.m_sContentMathjaxConfig = QStringLiteral("cfg();");
    // A section stays if the text has mathematics and the setting names its renderer. Two single
    // dollars on different lines are no pair, but a "$$" block may span lines. The names are found
    // in any letter case, with ";" or " | " between them, and several can apply at once: "Mathjax2
    // | katex" keeps the first and third sections. An empty setting keeps none.
    const struct
    {
        const char* pszMarkdown;
        const char* pszRenderers;
        const char* pszMath; // the three math sections of the page
    } vCases[] = {
        {"no math here", "katex", "[][][]"},
        {"a $ b\nc $ d", "mathjax2;mathjax3;katex", "[][][]"}, // one dollar on each of two lines
        {"inline $x$ only", "katex", "[][][K]"},
        {"$$\nx\n$$", "MathJax3", "[][3 120 cfg();][]"},
        {"two $$ on one line $$", "mathjax2;mathjax3", "[2 120 cfg();][3 120 cfg();][]"},
        {"$y$", "Mathjax2 | katex", "[2 120 cfg();][][K]"},
        {"$y$", "", "[][][]"},
    };
    for (const auto& c : vCases) {
        // Set anew in each round because the renderer reads it when the page is built; the scale
        // and the configuration stay the same for all rows.
        g_xOpt.m_sContentMathRenderers = QLatin1String(c.pszRenderers);
        EXPECT_EQ(withoutMarkers(toPage(QString::fromUtf8(c.pszMarkdown))), QLatin1String(c.pszMath))
            << c.pszMarkdown << " / " << c.pszRenderers;
    }
}

TEST_F(MarkdownTest, PlaceholdersAndTheirOrder)
{
    QCoreApplication::setApplicationName(QStringLiteral("AppX"));
    g_xOpt.m_nHtmlEditTabWidth = 3;
    // The Markdown below contains two of the placeholders as text. They come out unchanged, which
    // requires that the content is inserted after the others have been replaced; in the reverse
    // order the note's text would be filled in too.
    ASSERT_TRUE(page(QStringLiteral("%AppTitle%|%nTabWidth%|%DOCUMENT_TITLE%|%MARKDOWN_CONTENT%")));
    EXPECT_EQ(QMarkdownRenderer(QStringLiteral("%AppTitle% %DOCUMENT_TITLE%"))
                  .toHtmlText(false, QStringLiteral("  A & B ")),
              QStringLiteral("AppX|3|A &amp; B|<p>%AppTitle% %DOCUMENT_TITLE%</p>"));
}

TEST_F(MarkdownTest, BodyOnlyNeverReadsTheTemplate)
{
    ASSERT_TRUE(page(QStringLiteral("PAGE %MARKDOWN_CONTENT%")));
    // With a template in place, the missing "PAGE " shows that the fragment bypasses it.
    EXPECT_EQ(QMarkdownRenderer(QStringLiteral("b")).toHtmlText(true, QString()), QStringLiteral("<p>b</p>"));
    EXPECT_EQ(toPage(QStringLiteral("b")), QStringLiteral("PAGE <p>b</p>"));
    QFile::remove(m_xSupport.scripts() + QStringLiteral("/marked/marked.html"));
    EXPECT_EQ(toPage(QStringLiteral("b")), QStringLiteral("<p>b</p>")); // a missing template: the bare HTML
}

TEST_F(MarkdownTest, MissingLibraryAndNullResults)
{
    tarnel_test::LogCapture xLog;
    // With this script gone nothing defines the render function. The call fails with one log entry
    // and an empty string, not with a partly filled page.
    QFile::remove(m_xSupport.scripts() + QStringLiteral("/marked/marked.tweaks.js"));
    EXPECT_EQ(toPage(QStringLiteral("x")), QString());
    EXPECT_EQ(xLog.containing(QStringLiteral("C Function not present: _renderMarkdownSafely")).size(), 1);
    // Null, undefined and an empty string are handled alike: each counts as a failed rendering and
    // is logged.
    for (const QString& sBody : {QStringLiteral("return null;"), QStringLiteral("return undefined;"),
                                 QStringLiteral("return '';")}) {
        ASSERT_TRUE(render(sBody));
        // Clears the log in each round, so the count of 1 below belongs to this body alone.
        xLog.clear();
        EXPECT_EQ(QMarkdownRenderer(QStringLiteral("x")).toHtmlText(true, QString()), QString())
            << qPrintable(sBody);
        EXPECT_EQ(xLog.containing(QStringLiteral("C Failed to render Markdown document.")).size(), 1);
    }
}

TEST_F(MarkdownTest, ScriptErrorsShowTheBoxUnlessQuiet)
{
    tarnel_test::LogCapture xLog;
    // The script does not parse, so the error arises while the scripts are evaluated, before any
    // render function is called.
    ASSERT_TRUE(editors_test::writeText(m_xSupport.scripts() + QStringLiteral("/marked/marked.js"),
                                        QStringLiteral("/* leading comment */\nvar marked = {;\n")));
    // The answer has to be queued before the rendering, since the box opens and asks for it during
    // the call.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(0x400));
    EXPECT_EQ(toPage(QStringLiteral("x")), QString());
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().last().vLines.value(0),
              QStringLiteral("Uncaught exception invoking markdown renderer."));
    EXPECT_FALSE(_CUiResponder::shown().last().text().contains(QStringLiteral("File:")));
    EXPECT_EQ(xLog.containing(QStringLiteral("in marked scripts:")).size(), 1);
    // Inside a network request only the log.
    EXPECT_EQ(QMarkdownRenderer(QStringLiteral("x")).toHtmlText(false, QString(), true), QString());
    EXPECT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(xLog.containing(QStringLiteral("in marked scripts:")).size(), 2);

    // Without the broken library the scripts evaluate again, and the error now comes from the
    // function's call. The box therefore has another first line, which names the function.
    QFile::remove(m_xSupport.scripts() + QStringLiteral("/marked/marked.js"));
    ASSERT_TRUE(render(QStringLiteral("throw new Error('bad ' + s);")));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(0x400));
    EXPECT_EQ(toPage(QStringLiteral("x")), QString());
    ASSERT_EQ(_CUiResponder::shown().size(), 2);
    EXPECT_EQ(_CUiResponder::shown().last().vLines.value(0),
              QStringLiteral("Uncaught exception invoking function: _renderMarkdownSafely"));
    EXPECT_TRUE(_CUiResponder::shown().last().text().contains(QStringLiteral("Error: bad x")));
    // The quiet mode holds for a fragment too; the count of boxes stays at 2.
    EXPECT_EQ(QMarkdownRenderer(QStringLiteral("x")).toHtmlText(true, QString(), true), QString());
    EXPECT_EQ(_CUiResponder::shown().size(), 2);
    // Both boxes found a queued answer, so none was opened that the test did not expect.
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(MarkdownTest, TheEngineHoldsNoProgramObjects)
{
    // typeof gives "undefined" for a name that was not declared, where using the name directly
    // would throw. The function can thus report on all four names in one string.
    ASSERT_TRUE(render(QStringLiteral(
        "return [typeof g_xGlobal, typeof plugin, typeof alert, typeof platform].join(',');")));
    EXPECT_EQ(QMarkdownRenderer(QStringLiteral("x")).toHtmlText(true, QString()),
              QStringLiteral("undefined,undefined,undefined,undefined"));
}

} // namespace
