// Built-in resources, the raw-file flag, MathJax mapping, content processing and local
// files of the program's URLs.
#include "htmledit/AppWebResource.h"
#include "htmledit/QHtmlEditQwk.h"

#include "HtmlEditTestEnv.h"
#include "core/IniValues.h"
#include "editors/PageTemplate.h"
#include "settings/AppSettings.h"
#include "testsupport/LogCapture.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace htmledit_test;

namespace {
// Lets the tests compare page text whether or not the byte-order mark was put in front: a leading
// mark is cut off before decoding, and bytes without one are decoded whole.
QString text(const QByteArray& x)
{
    // The UTF-8 mark is three bytes long, hence mid(3). Left in, it would decode to an extra
    // U+FEFF at the start of the text.
    return QString::fromUtf8(x.startsWith(kBom) ? x.mid(3) : x);
}

// The tests overwrite fields of the global options object g_xOpt and entries of its language
// table, so they share state through it. Each one sets what it needs and relies on the fixture to
// undo that afterwards.
class WebResource : public ::testing::Test
{
protected:
    // GoogleTest calls this after a failed ASSERT as well, so a test that returns early doesn't
    // leave its changed paths or switches to the next one.
    void TearDown() override { resetSettings(); }
};
} // namespace

// Checks that a resource tag survives the way into a link and that it is read back from the "id"
// or "tag" parameter under several schemes.
TEST_F(WebResource, AppResourceTagsAndLinks)
{
    EXPECT_EQ(CAppWebResource::appResLink(QStringLiteral("default-paragraph-css-for-html")),
              QStringLiteral("kvx://appres?id=default-paragraph-css-for-html"));
    // Rows worth noting: with both parameters present "id" wins even when "tag" comes first, so
    // "tag=b&id=a" gives "a". An "id" without a value falls through to "tag", so "id=&tag=d" gives
    // "d". The host matches in mixed case too.
    const struct
    {
        const char* pszUrl;
        const char* pszTag;
    } vCases[] = {
        {"kvx://appres?id=a", "a"},      {"kvx://appres?tag=b", "b"}, {"kvx://appres?tag=b&id=a", "a"},
        {"file://AppRes?id=c", "c"},     {"kvx://appres", ""},        {"kvx://other?id=a", ""},
        {"qsf://appres?id=&tag=d", "d"},
    };
    // The URL is streamed into the failure message because the loop otherwise wouldn't show which
    // row failed.
    for (const auto& c : vCases)
        EXPECT_EQ(CAppWebResource::appResTag(QUrl(QLatin1String(c.pszUrl))), QLatin1String(c.pszTag))
            << c.pszUrl;
}

// Covers both forms of setRawFile, the one that returns new text and the one that edits a QUrl in
// place, and the reader isRawFile that has to agree with them.
TEST_F(WebResource, RawFileFlag)
{
    // An existing flag is replaced rather than doubled: "rawfile=0" becomes "rawfile=1", and
    // clearing removes the whole pair with its "&", leaving "a.css?x=1". Clearing a flag that
    // isn't there changes nothing. Without a query the flag is joined with "?", otherwise with
    // "&".
    const struct
    {
        const char* pszIn;
        bool bRaw;
        const char* pszOut;
    } vText[] = {
        {"a.css?x=1&rawfile=0", true, "a.css?x=1&rawfile=1"},
        {"a.css?x=1&rawfile=0", false, "a.css?x=1"},
        {"a.css", false, "a.css"},
        {"a.css", true, "a.css?rawfile=1"},
        {"a?b?c", true, "a?b?c?rawfile=1"}, // two "?" stay in the base
    };
    for (const auto& c : vText)
        EXPECT_EQ(CAppWebResource::setRawFile(QLatin1String(c.pszIn), c.bRaw), QLatin1String(c.pszOut))
            << c.pszIn;

    // The value is percent-decoded, trimmed and compared without regard to case, so "%20yes%20"
    // and "TRUE" count as set. Only certain words do: "on" and "2" leave the flag off, so a
    // nonzero number is not enough.
    const struct
    {
        const char* pszValue;
        bool bRaw;
    } vFlags[] = {{"TRUE", true}, {"%20yes%20", true}, {"1", true}, {"on", false}, {"2", false}, {"", false}};
    for (const auto& c : vFlags) {
        const QUrl x(QStringLiteral("kvx://localhost/a.css?rawfile=") + QLatin1String(c.pszValue));
        EXPECT_EQ(CAppWebResource::isRawFile(x), c.bRaw) << c.pszValue;
    }
    // A URL without the parameter counts as not raw.
    EXPECT_FALSE(CAppWebResource::isRawFile(QUrl(QStringLiteral("kvx://localhost/a.css"))));

    // Set and clear run on the same object, so the second call has to find what the first one
    // wrote. The unrelated "x=1" must come through both unchanged.
    QUrl xUrl(QStringLiteral("kvx://localhost/a.css?x=1"));
    ASSERT_TRUE(CAppWebResource::setRawFile(xUrl, true));
    EXPECT_TRUE(CAppWebResource::isRawFile(xUrl));
    ASSERT_TRUE(CAppWebResource::setRawFile(xUrl, false));
    EXPECT_EQ(xUrl.query(), QStringLiteral("x=1"));
    // The unclosed bracket of an IPv6 host makes this QUrl invalid. The in-place form reports that
    // by returning false, so callers must check the result.
    QUrl xBad(QStringLiteral("http://[bad"));
    EXPECT_FALSE(CAppWebResource::setRawFile(xBad, true));
}

// handleRequestOfAppResource answers through two output arguments, the bytes and the MIME type.
// The test reuses both across requests, so they are reset wherever a leftover could hide a missing
// answer.
TEST_F(WebResource, AppResourcesByTag)
{
    QByteArray x;
    // Starts with a type that none of the answers uses, so the check below proves that the handler
    // sets the type even when it delivers no bytes.
    QString sMime = QStringLiteral("application/octet-stream");
    CAppWebResource::handleRequestOfAppResource(QUrl(QStringLiteral("kvx://appres?id=document-blank-page")),
                                                x, sMime);
    EXPECT_TRUE(x.isEmpty());
    EXPECT_EQ(sMime, g_xOpt.mimeTypeOf(QStringLiteral("txt")));

    // The picker: placeholders filled with script-safe texts, the body hidden.
    iniPut(g_xOpt.m_xLangEntries, QStringLiteral("Info.Hint.DocFormat1"),
           QStringLiteral("It's \"new\"\nline"));
    // Emptied so that the mark and the page checked next can only come from this request.
    x.clear();
    CAppWebResource::handleRequestOfAppResource(
        QUrl(QStringLiteral("kvx://appres?tag=document-format-picker")), x, sMime);
    // Stops here on failure, since the text checks below would only repeat the same failure.
    ASSERT_TRUE(x.startsWith(kBom));
    const QString sPage = text(x);
    EXPECT_EQ(sMime, g_xOpt.mimeTypeOf(QStringLiteral("html")));
    // The hint set above holds both kinds of quotes and a line break. Inside the single-quoted
    // script string each quote must get a backslash and the break must become the two characters
    // \n; a real line break would end the string literal and stop the page's script.
    EXPECT_TRUE(sPage.contains(QStringLiteral("'It\\'s \\\"new\\\"\\nline'"))) << sPage.toStdString();
    // One entry of the generated format list in full. It pins the field names and their order as
    // well as the texts.
    EXPECT_TRUE(sPage.contains(QStringLiteral(
        "{ext: 'md', alias: 'MD', name: 'Markdown document', hint: 'To write in an easy-to-read format'}")));
    EXPECT_TRUE(sPage.contains(QStringLiteral("<body style='display: none;'>")));
    // The format list has to replace its placeholder completely; the name must not remain anywhere
    // in the page.
    EXPECT_FALSE(sPage.contains(QLatin1Char('%') + QStringLiteral("AVAILABLE_FORMATS%")));

    // For the style sheets only the mark and the type are pinned, not the rules inside them.
    for (const char* pszTag : {"default-paragraph-css-for-html", "default-charformat-css-for-html",
                               "default-charformat-css-for-rich", "default-charformat-css-for-plain"}) {
        // Without this, the mark from the previous sheet would let an unanswered request pass.
        x.clear();
        CAppWebResource::handleRequestOfAppResource(
            QUrl(QStringLiteral("kvx://appres?id=") + QLatin1String(pszTag)), x, sMime);
        EXPECT_TRUE(x.startsWith(kBom)) << pszTag;
        EXPECT_EQ(sMime, g_xOpt.mimeTypeOf(QStringLiteral("css"))) << pszTag;
    }

    // A request that names no tag is still answered: the old bytes are replaced by a lone
    // byte-order mark, the type is that of a style sheet, and the problem goes to the log. The
    // capture must exist before the call to see the message.
    tarnel_test::LogCapture xLog;
    x = "old";
    sMime.clear();
    CAppWebResource::handleRequestOfAppResource(QUrl(QStringLiteral("kvx://appres")), x, sMime);
    EXPECT_EQ(x, kBom);
    EXPECT_EQ(sMime, g_xOpt.mimeTypeOf(QStringLiteral("css")));
    EXPECT_TRUE(xLog.contains(QStringLiteral("Unknown resource tag:")));
}

// Icons are looked up by the "icon" parameter and delivered as a picture in the requested type and
// size, or not at all when the key is unknown.
TEST_F(WebResource, IconsByKey)
{
    QByteArray x;
    QString sMime;
    // Asks for "jpg" with a height of 0. The answer is a PNG all the same, with a matching MIME
    // type, and the zero height doesn't keep the width of 24 from being used.
    CAppWebResource::handleRequestOfAppResource(
        QUrl(QStringLiteral("kvx://appres?id=icon-by-key&icon=Btn.Clear.Text&type=jpg&width=24&height=0")), x,
        sMime);
    ASSERT_FALSE(x.isEmpty());
    // These are the first four bytes of the PNG signature, so the check looks at the data itself
    // and not just at the reported type.
    EXPECT_TRUE(x.startsWith("\x89PNG"));
    EXPECT_EQ(sMime, g_xOpt.mimeTypeOf(QStringLiteral("png")));
    // Decoding the bytes also shows that the image is intact: QImage gives a width of 0 for data
    // it can't read.
    EXPECT_EQ(QImage::fromData(x).width(), 24);

    x.clear();
    CAppWebResource::handleRequestOfAppResource(
        QUrl(QStringLiteral("kvx://appres?id=icon-by-key&icon=Btn.Clear.Text&type=svg")), x, sMime);
    // SVG is text, so it goes through the helper, which copes with an answer with or without a
    // byte-order mark.
    EXPECT_TRUE(text(x).contains(QStringLiteral("<svg")));
    EXPECT_EQ(sMime, g_xOpt.mimeTypeOf(QStringLiteral("svg")));

    // An unknown key leaves the bytes empty and is reported in the log; no substitute picture is
    // delivered.
    tarnel_test::LogCapture xLog;
    x.clear();
    CAppWebResource::handleRequestOfAppResource(
        QUrl(QStringLiteral("kvx://appres?id=icon-by-key&icon=No.Such.Key")), x, sMime);
    EXPECT_TRUE(x.isEmpty());
    EXPECT_TRUE(xLog.contains(QStringLiteral("Icon resource not found:")));
}

// Addresses of MathJax on public hosts are turned into paths of local files. The part after
// "mathjax" and its version is looked up below the configured folder, and the result is empty if
// no such file can be used.
TEST_F(WebResource, MathjaxAddressesMapOntoTheLocalCopy)
{
    QTemporaryDir xDir;
    // The files have to exist for the mapping to return them; their content plays no part. "no.js"
    // further down is deliberately not written.
    writeBytes(xDir.filePath(QStringLiteral("es5/tex-chtml.js")), "x");
    writeBytes(xDir.filePath(QStringLiteral("MathJax.js")), "y");
    g_xOpt.m_sAppPathMathjax = xDir.path();
    // "mathjax@3" is taken as name plus version, the query is dropped, and "es5/tex-chtml.js"
    // remains to be appended to the folder.
    EXPECT_EQ(CAppWebResource::localFileOfMathjax(
                  QStringLiteral("https://cdn.jsdelivr.net/npm/mathjax@3/es5/tex-chtml.js?config=x")),
              xDir.filePath(QStringLiteral("es5/tex-chtml.js")));
    // The other address style has the version as a path segment of its own:
    // "mathjax/2.7.9/MathJax.js" leaves "MathJax.js".
    EXPECT_EQ(CAppWebResource::localFileOfMathjax(
                  QStringLiteral("https://cdn.example.org/mathjax/2.7.9/MathJax.js")),
              xDir.filePath(QStringLiteral("MathJax.js")));
    // The address has the right form, but the folder holds no such file, so the result is empty
    // rather than a path that can't be opened.
    EXPECT_TRUE(
        CAppWebResource::localFileOfMathjax(QStringLiteral("https://cdn.example.org/mathjax/2.7.9/no.js"))
            .isEmpty());
    // ".." segments must not lead out of the MathJax folder.
    EXPECT_TRUE(CAppWebResource::localFileOfMathjax(
                    QStringLiteral("https://cdn.example.org/mathjax/latest/../../etc/passwd"))
                    .isEmpty());
    // Without the setting, the Debian copy linked into the scripts folder serves.
    g_xOpt.m_sAppPathMathjax.clear();
    // This address uses plain http and the word "latest" in place of a number, and it is mapped
    // just the same. Only the end of the path is compared, because the beginning depends on where
    // the scripts folder lies.
    const QString sMapped =
        CAppWebResource::localFileOfMathjax(QStringLiteral("http://x.org/mathjax/latest/MathJax.js"));
    EXPECT_TRUE(sMapped.endsWith(QStringLiteral("/scripts/mathjax/MathJax.js"))) << sMapped.toStdString();
}

// Hiding and showing the body are inverse operations, so a page that has been through both must be
// identical to the one that went in.
TEST_F(WebResource, BodyHidingKeepsTheBodysAttributes)
{
    const QString sPage =
        QStringLiteral("<html><body class=\"c\" style=\"color: red\"><p>x</p></body></html>");
    const QString sHidden = CAppWebResource::makeHtmlBodyInvisible(sPage);
    // An existing style attribute is extended at its front instead of a second one being added,
    // since HTML parsers ignore a repeated attribute. The other attributes stay as they were.
    EXPECT_EQ(
        sHidden,
        QStringLiteral("<html><body class=\"c\" style=\"display: none; color: red\"><p>x</p></body></html>"));
    // Hiding twice adds nothing, so one call to show the body is enough to undo it.
    EXPECT_EQ(CAppWebResource::makeHtmlBodyInvisible(sHidden), sHidden);
    EXPECT_EQ(CAppWebResource::makeHtmlBodyVisible(sHidden), sPage);
    // Here the body has no style attribute. Hiding adds one, and showing must remove the attribute
    // as a whole rather than leave it behind empty.
    EXPECT_EQ(CAppWebResource::makeHtmlBodyVisible(
                  CAppWebResource::makeHtmlBodyInvisible(QStringLiteral("<body>a</body>"))),
              QStringLiteral("<body>a</body>"));
    // Without a body element the text comes back unchanged and the failure is only logged, so
    // callers can't tell from the return value alone.
    tarnel_test::LogCapture xLog;
    EXPECT_EQ(CAppWebResource::makeHtmlBodyInvisible(QStringLiteral("<p>no body</p>")),
              QStringLiteral("<p>no body</p>"));
    EXPECT_TRUE(xLog.contains(QStringLiteral("Failed to temporarily set <body> invisible.")));
}

// processContent changes the bytes in place, choosing by the extension of the path it is given.
// The content is passed in, so the paths in the table need not exist.
TEST_F(WebResource, ContentProcessingByExtension)
{
    const QString sMimeIn = QStringLiteral("application/octet-stream");
    struct Case
    {
        const char* pszPath;
        QByteArray xIn;
        bool bChanged;      // re-encoded with a byte-order mark as HTML
        const char* pszHas; // in the result text
    };
    // A Python file inside the program's scripts folder, used below as the counterpart to
    // "/d/a.py": same extension, different treatment.
    const QString sScriptsPy = g_xOpt.getScriptFilePath(QStringLiteral("hlqt/x.py"));
    // HTML gets its body hidden, Markdown and RTF are converted to HTML, and source code is
    // wrapped in a page; plain text and unknown types pass through. The Python row contains the
    // template's own placeholder names as code, and these must still be there in the result.
    const Case vCases[] = {
        {"/d/a.html", "<html><body class='k'>x</body></html>", true,
         "<body style='display: none;' class='k'>"},
        {"/d/a.txt", "plain \xC3\xA4 text", false, "plain"},
        {"/d/a.md", "# Head\n\ntext", true, "<h1"},
        {"/d/a.rtf", "{\\rtf1\\ansi hello}", true, "XHTML 1.1"},
        {"/d/a.py", "print(1 < 2) # %SOURCE_CODE_CONTENT% %LANG_TAG%", true, "%LANG_TAG%"},
        {"/d/a.bin", "\x01\x02", false, ""},
    };
    for (const Case& c : vCases) {
        // Works on a copy, because the call overwrites its argument and the original is needed for
        // the comparison.
        QByteArray x = c.xIn;
        QString sMime = sMimeIn;
        CAppWebResource::processContent(x, sMime, QStringLiteral("T"), QLatin1String(c.pszPath));
        EXPECT_EQ(x.startsWith(kBom), c.bChanged) << c.pszPath;
        if (!c.bChanged)
            EXPECT_EQ(x, c.xIn) << c.pszPath;
        else
            EXPECT_EQ(sMime, g_xOpt.mimeTypeOf(QStringLiteral("html"))) << c.pszPath;
        EXPECT_TRUE(text(x).contains(QLatin1String(c.pszHas)))
            << c.pszPath << " " << text(x).left(300).toStdString();
    }
    // Highlighted code: escaped, in its language class, the placeholder in the code kept.
    QByteArray x = "if (a < b && c > d) {} // %SOURCE_CODE_CONTENT%";
    QString sMime;
    // The title is trimmed and escaped before it goes into the page: "  <T>  " has to appear as
    // "&lt;T&gt;".
    CAppWebResource::processContent(x, sMime, QStringLiteral("  <T>  "), QStringLiteral("/d/a.py"));
    const QString sPy = text(x);
    EXPECT_TRUE(sPy.contains(QStringLiteral("class=\"lang-py\""))) << sPy.toStdString();
    // The code is escaped once, and text that looks like a placeholder is not filled in again
    // after insertion. Otherwise a document that mentions the placeholder would have its own
    // content inserted into itself.
    EXPECT_TRUE(sPy.contains(QStringLiteral("a &lt; b &amp;&amp; c &gt; d) {} // %SOURCE_CODE_CONTENT%")));
    EXPECT_TRUE(sPy.contains(QStringLiteral("<title>&lt;T&gt;</title>")));
    // Support files of the program are never wrapped.
    x = "print(1)";
    // The path alone makes the difference here; the same extension outside the scripts folder was
    // wrapped just above.
    CAppWebResource::processContent(x, sMime, QString(), sScriptsPy);
    EXPECT_EQ(x, QByteArray("print(1)"));
    // Rendering switched off: the document's own bytes with its type.
    g_xOpt.m_bHtmlEditRenderMarkdown = false;
    x = "# Head";
    CAppWebResource::processContent(x, sMime, QString(), QStringLiteral("/d/a.md"));
    EXPECT_EQ(x, QByteArray("# Head"));
    // The type still held the HTML value from the earlier call, so this shows that it is set even
    // when the bytes are passed on untouched.
    EXPECT_EQ(sMime, g_xOpt.mimeTypeOf(QStringLiteral("md")));
}

// The policy is the document's first token, or follows a document type that starts it;
// nothing else is passed over (the engine's parser reads comments and processing
// instructions otherwise than any pattern). The saved form loses exactly what was added.
TEST_F(WebResource, ThePolicyStandsAtTheDocumentsStart)
{
    // The exact element expected when no nonce is given: no scripts, objects, frames or
    // connections. The data-kvx-temp attribute marks it as temporary.
    const QString sMeta =
        QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'none'; "
                       "object-src 'none'; frame-src 'none'; connect-src 'none'\" data-kvx-temp=\"1\" />");
    // The offsets are the lengths of the leading document type: "<!DOCTYPE html>" has 15
    // characters, the XHTML one 50. A leading blank, U+FEFF, comment or XML declaration gives 0,
    // and so does a document type with "<" inside it, as it might swallow a script tag.
    const struct
    {
        QString sIn;
        int nAt; // where the meta element goes
    } vCases[] = {
        {QStringLiteral("<script>x()</script><html></html>"), 0},
        {QStringLiteral("<!DOCTYPE html>\n<html><body>a</body></html>"), 15},
        {QStringLiteral("<!doctype html PUBLIC \"-//W3C//DTD XHTML 1.0//EN\"><!--><script>x()</script>"), 50},
        {QStringLiteral("<!--><script>x()</script><!-- -->"), 0},
        {QStringLiteral("\xFEFF  <!-- a -->\n<!doctype html><!--b--><p>"), 0},
        {QStringLiteral("<?xml version='1.0'?><html/>"), 0},
        {QStringLiteral(" <!DOCTYPE html><script>x()</script>"), 0},
        {QStringLiteral("<!DOCTYPE html <script>x()</script>>"), 0},
        {QStringLiteral("<!-- open comment <script>x()</script>"), 0},
        {QString(), 0},
    };
    for (const auto& c : vCases) {
        const QString sOut = CAppWebResource::withContentPolicy(c.sIn);
        // Builds the expected text by splitting the input at the offset, which also proves that
        // nothing else in the document was altered.
        EXPECT_EQ(sOut, c.sIn.left(c.nAt) + sMeta + c.sIn.mid(c.nAt)) << c.sIn.toStdString();
        EXPECT_EQ(CAppWebResource::withoutContentPolicy(sOut), c.sIn) << c.sIn.toStdString();
    }
    // With a nonce: the template's scripts carry it, the policy names it and the library
    // folders, nothing else runs.
    const QString sNonce = CAppWebResource::newScriptNonce();
    // The nonce is 32 characters long and differs from call to call; a repeated one could be known
    // to a document beforehand.
    EXPECT_EQ(sNonce.size(), 32);
    EXPECT_NE(sNonce, CAppWebResource::newScriptNonce());
    // The tag name is matched in any case and written back in lower case, with the nonce as first
    // attribute. The closing tag is left alone, and "<scripts>" shows that the name must match as
    // a whole.
    EXPECT_EQ(_CPageTemplate::withScriptNonce(QStringLiteral("<SCRIPT src='a.js'></script><scripts>"),
                                              QStringLiteral("n1")),
              QStringLiteral("<script nonce=\"n1\" src='a.js'></script><scripts>"));
    const QString sPage = CAppWebResource::withContentPolicy(QStringLiteral("<html></html>"), sNonce);
    EXPECT_TRUE(sPage.contains(
        QStringLiteral("script-src 'nonce-%1' kvx://appres/scripts/ kvx://appres/mathjax/; object-src 'none'")
            .arg(sNonce)))
        << sPage.toStdString();
    // Removal gets only the page, not the nonce, so it has to recognise the element with whatever
    // nonce it carries.
    EXPECT_EQ(CAppWebResource::withoutContentPolicy(sPage), QStringLiteral("<html></html>"));
    // The engine's own serialisation of the elements is recognised too; a document's own
    // policy element that only looks like the program's stays.
    const QString sEngine = QString(sPage).replace(QStringLiteral("\" />"), QStringLiteral("\">"));
    // The element now ends in ">" instead of " />" and stands inside the head. Cutting 13
    // characters removes the "<html></html>" that followed it in sPage, leaving just the element
    // to be placed there.
    EXPECT_EQ(CAppWebResource::withoutContentPolicy(QStringLiteral("<html><head>") +
                                                    sEngine.left(sEngine.size() - 13) +
                                                    QStringLiteral("</head></html>")),
              QStringLiteral("<html><head></head></html>"));
    // Same http-equiv and the same marker attribute, but a different policy text. The marker alone
    // must not be enough to have an element removed from the user's document.
    const QString sOwn = QStringLiteral(
        "<html><head><meta http-equiv=\"Content-Security-Policy\" content=\"x\" data-kvx-temp=\"1\">"
        "</head></html>");
    EXPECT_EQ(CAppWebResource::withoutContentPolicy(sOwn), sOwn);
}

// A local file is served according to the request's context: the folder of the requesting page is
// open to it, its surroundings are not.
TEST_F(WebResource, LocalFilesOnlyFromAllowedFolders)
{
    QTemporaryDir xDir;
    const QString sPage = xDir.filePath(QStringLiteral("page"));
    writeBytes(sPage + QStringLiteral("/a.txt"), "text");
    // Lies one level above the page folder, so it exists and is readable. If it is refused, that
    // is due to the folder rule and not to a missing file.
    writeBytes(xDir.filePath(QStringLiteral("secret.txt")), "secret");
    writeBytes(sPage + QStringLiteral("/s.css"), "a{color: red;}");
    _CWebRequestContext xCtx;
    xCtx.m_bFromPage = true;
    xCtx.m_sPageFolder = sPage;

    // The page's own file is asked for under both schemes. The others try a neighbour of the page
    // folder directly, the same file by way of "..", a system file, and a name that doesn't exist
    // within the allowed folder.
    const struct
    {
        QString sUrl;
        QByteArray xOut;
    } vCases[] = {
        {QUrl::fromLocalFile(sPage + QStringLiteral("/a.txt")).toString(), "text"},
        {QStringLiteral("kvx://") + sPage + QStringLiteral("/a.txt"), "text"},
        {QUrl::fromLocalFile(xDir.filePath(QStringLiteral("secret.txt"))).toString(), ""},
        {QStringLiteral("file://") + sPage + QStringLiteral("/../secret.txt"), ""},
        {QStringLiteral("file:///etc/passwd"), ""},
        {QUrl::fromLocalFile(sPage + QStringLiteral("/missing.txt")).toString(), ""},
    };
    for (const auto& c : vCases) {
        // A fresh capture for each row, so that a message from an earlier row can't satisfy a
        // later one.
        tarnel_test::LogCapture xLog;
        QByteArray x;
        QString sMime = QStringLiteral("application/octet-stream");
        CAppWebResource::handleRequestOfLocalFile(QUrl(c.sUrl), x, sMime, xCtx);
        EXPECT_EQ(x, c.xOut) << c.sUrl.toStdString();
        // Bytes and log message exclude each other: a served file must not be reported, and an
        // unserved one must be.
        EXPECT_EQ(xLog.contains(QStringLiteral("Local file not found:")), c.xOut.isEmpty())
            << c.sUrl.toStdString();
    }
    // A page of a database whose variable ROOT is "/" and whose folder holds files: neither
    // grants anything.
    {
        // The context further down holds only a plain pointer to this database, so the owning
        // pointer has to be declared first and live longer.
        _CDbPtr pDb = createDb(xDir.filePath(QStringLiteral("vars.kvx")));
        ASSERT_TRUE(pDb);
        ASSERT_TRUE(pDb->setRelaPathVar(QStringLiteral("ROOT"), QStringLiteral("/"), QString()));
        ASSERT_TRUE(pDb->setRelaPathVar(QStringLiteral("HERE"), xDir.path(), QString()));
        _CWebRequestContext xDbCtx;
        xDbCtx.m_bFromPage = true;
        xDbCtx.m_pDb = pDb.get();
        // Tries the secret file through each of the two variables and by its plain address, with
        // no page folder set in the context.
        for (const QString& sUrl :
             {QStringLiteral("file:///${ROOT}") + xDir.filePath(QStringLiteral("secret.txt")),
              QStringLiteral("file:///${HERE}/secret.txt"),
              QUrl::fromLocalFile(xDir.filePath(QStringLiteral("secret.txt"))).toString()}) {
            QByteArray x;
            QString sMime;
            CAppWebResource::handleRequestOfLocalFile(QUrl(sUrl), x, sMime, xDbCtx);
            EXPECT_TRUE(x.isEmpty()) << sUrl.toStdString();
            // Asks the rule directly as well. Empty bytes alone could also mean that the variable
            // was never resolved.
            EXPECT_FALSE(
                CAppWebResource::isLocalFileAllowed(xDir.filePath(QStringLiteral("secret.txt")), xDbCtx));
        }
    }
    // Without a page folder the same file is refused.
    QByteArray x;
    QString sMime;
    // The same address as the first row of the table, with a default context; only the context
    // differs.
    CAppWebResource::handleRequestOfLocalFile(QUrl::fromLocalFile(sPage + QStringLiteral("/a.txt")), x, sMime,
                                              _CWebRequestContext());
    EXPECT_TRUE(x.isEmpty());
    // The program's own files are served; "${scripts}" resolves without a database.
    CAppWebResource::handleRequestOfLocalFile(
        QUrl(QStringLiteral("file:///${scripts}/misc/imagegallery.html?rawfile=1")), x, sMime,
        _CWebRequestContext());
    // The placeholder is still in the page because rawfile=1 asks for the file without its usual
    // processing.
    EXPECT_TRUE(x.contains("%vImageEntries%"));
    // A raw style sheet gets its UI macros expanded and a byte-order mark.
    x.clear();
    // Uses the page's context again, since the style sheet lies in the page folder. The bytes were
    // emptied before, so the mark can't be a leftover.
    CAppWebResource::handleRequestOfLocalFile(
        QUrl(QUrl::fromLocalFile(sPage + QStringLiteral("/s.css")).toString() + QStringLiteral("?rawfile=1")),
        x, sMime, xCtx);
    EXPECT_TRUE(x.startsWith(kBom));
    EXPECT_EQ(sMime, g_xOpt.mimeTypeOf(QStringLiteral("css")));
    // User info and query never reach the log.
    EXPECT_EQ(CAppWebResource::urlForLog(QUrl(QStringLiteral("http://u:pw@h.org/p?token=1"))),
              QStringLiteral("http://h.org/p"));
}

// The library folders below the "appres" host (what the program's pages may run scripts
// from): a file strictly below the scripts or the MathJax folder, as stored with its type;
// nothing above them however the path spells it; a main frame gets the file as text; a
// resource tag is still answered as before.
TEST_F(WebResource, LibraryFilesComeOnlyFromTheirFolders)
{
    // Both library folders and a secret file are placed side by side, so a single ".." from either
    // folder would reach the secret if it were followed.
    QTemporaryDir xDir;
    const QString sScripts = xDir.filePath(QStringLiteral("scripts"));
    writeBytes(sScripts + QStringLiteral("/lib/a.js"), "var a = 1;");
    writeBytes(xDir.filePath(QStringLiteral("mj/MathJax.js")), "var m = 1;");
    writeBytes(xDir.filePath(QStringLiteral("secret.js")), "secret");
    g_xOpt.m_sAppPathScripts = sScripts;
    g_xOpt.m_sAppPathMathjax = xDir.filePath(QStringLiteral("mj"));
    // Makes sure that the setting took effect. Otherwise the requests below would look in another
    // scripts folder and their results would say nothing. Both sides are cleaned, so a trailing
    // slash makes no difference.
    ASSERT_EQ(QDir::cleanPath(g_xOpt.getPathToScripts()), QDir::cleanPath(sScripts));
    // The first rows show that host case, query and fragment don't matter. The next ones climb out
    // with plain, percent-encoded and mixed-depth "..", including an encoded slash, which only
    // becomes a separator after decoding. The last two name a folder and a missing file.
    const struct
    {
        const char* pszUrl;
        QByteArray xOut;
    } vCases[] = {
        {"kvx://appres/scripts/lib/a.js", "var a = 1;"},
        {"kvx://AppRes/scripts/lib/a.js?x=1#f", "var a = 1;"},
        {"kvx://appres/mathjax/MathJax.js?config=TeX-AMS_CHTML", "var m = 1;"},
        {"kvx://appres/scripts/../secret.js", ""},
        {"kvx://appres/scripts/lib/../../secret.js", ""},
        {"kvx://appres/scripts/%2e%2e/secret.js", ""},
        {"kvx://appres/scripts/%2E%2E%2Fsecret.js", ""},
        {"kvx://appres/mathjax/../secret.js", ""},
        {"kvx://appres/scripts/lib", ""},
        {"kvx://appres/scripts/lib/missing.js", ""},
    };
    for (const auto& c : vCases) {
        QByteArray x;
        QString sMime = QStringLiteral("application/octet-stream");
        CAppWebResource::handleRequestOfAppResource(QUrl(QLatin1String(c.pszUrl)), x, sMime);
        EXPECT_EQ(x, c.xOut) << c.pszUrl;
        if (!c.xOut.isEmpty())
            EXPECT_EQ(sMime, g_xOpt.mimeTypeOf(QStringLiteral("js"))) << c.pszUrl;
    }
    // Opened as the main document, a script is reported as plain text, so it is shown rather than
    // treated as a script.
    _CWebRequestContext xMain;
    xMain.m_bFromPage = xMain.m_bMainDocument = true;
    QByteArray x;
    QString sMime;
    CAppWebResource::handleRequestOfAppResource(QUrl(QStringLiteral("kvx://appres/scripts/lib/a.js")), x,
                                                sMime, xMain);
    EXPECT_EQ(sMime, g_xOpt.mimeTypeOf(QStringLiteral("txt")));
    // Nor is such a file the program's page, which may run internal commands.
    EXPECT_FALSE(
        QHtmlEditQwk::isProgramPageUrl(QUrl(QStringLiteral("kvx://appres/scripts/misc/docfmtpicker.html"))));
    // The picker counts as a program page only when addressed by its resource tag; the address of
    // an HTML file in the scripts folder does not.
    EXPECT_TRUE(
        QHtmlEditQwk::isProgramPageUrl(QUrl(CAppWebResource::appResLink(CAppWebResource::s_sDocFmtPicker))));
    // The path "/" before the query must not be mistaken for a library file. The type still says
    // text from the request above, so the style sheet type proves that the tag was answered.
    x.clear();
    CAppWebResource::handleRequestOfAppResource(
        QUrl(QStringLiteral("kvx://appres/?id=default-paragraph-css-for-html")), x, sMime);
    EXPECT_EQ(sMime, g_xOpt.mimeTypeOf(QStringLiteral("css")));
}
