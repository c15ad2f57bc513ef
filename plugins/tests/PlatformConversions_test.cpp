// The platform object's conversions, HTML to PDF and clipboard, and the shipped document
// parser reached through the full-text index's text extraction.
#include "ScriptFixture.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/PngBytes.h"

#include "model/DbItem.h"
#include "model/DbLayout.h"
#include "model/IndexEngine.h"
#include "plugins/PlatformScriptable.h"
#include "plugins/PluginItems.h"
#include "plugins/PluginRun.h"
#include "settings/AppSettings.h"
#include "widgets/ProgressHook.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

using namespace plugins_test;

namespace {
// Checks the conversions, document parsing, PDF output and clipboard of the platform object,
// mostly by evaluating short scripts and comparing the string that comes back. Temporary file
// paths go into those scripts as literals built by quoted(). The document parser tests share a
// fixture that loads the built-in plugins and swaps extension lists in the global settings; they
// reach the parser through a runner function handed to an index engine. Settings, plugin list,
// runner and clipboard are process-wide, so several tests keep the old value and put it back
// before they end.
QString quoted(const QString& s)
{
    QString x = s;
    // Backslashes are doubled first; in the other order the backslash just put before a quote
    // would be doubled too and the quote would end the literal. For example a'b\c becomes
    // 'a\'b\\c'.
    x.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + x + QLatin1Char('\'');
}

using tarnel_test::pngBytes;

} // namespace

TEST(PlatformConversions, TextMarkupAndDates)
{
    _CRunFolderSettings xSettings; // the Markdown renderer's scripts
    // Rows wrapped in JSON.stringify expect a pair of quotes, which tells an empty string from
    // undefined. tokenizeText puts the separator after the last token as well, so two words give
    // 'abc|def|'. Script months count from 0, so month 0 is January. formatDateTime knows its
    // format words regardless of case; 'iso' is not one of them and gives the same text form as no
    // format at all, while a string argument or an invalid date gives an empty string.
    _CScriptFixture::expectResults(
        QString(),
        {
            {"platform.tokenizeText('abc def', ', ')", "abc, def, "},
            {"platform.tokenizeText('abc def')", "abc|def|"},
            {"platform.tokenizeText('abc def', '|')", "abc|def|"},
            {"JSON.stringify(platform.tokenizeText(''))", "\"\""},
            {"platform.extractTextFromHtml('<html><head><style>p{color:red}</style><script>var "
             "hidden=1;</script>"
             "</head><body><p>a &amp; b &lt;c&gt;</p></body></html>').trim()",
             "a & b <c>"},
            {"JSON.stringify(platform.extractTextFromHtml(''))", "\"\""},
            {"platform.extractTextFromRtf('{\\\\rtf1\\\\ansi Hello \\\\b world\\\\b0  again}').trim()",
             "Hello world again"},
            {"platform.extractTextFromRTF('{\\\\rtf1 x}') === platform.extractTextFromRtf('{\\\\rtf1 x}')",
             "true"},
            {"JSON.stringify(platform.extractTextByIFilter('/etc/hostname'))", "\"\""},
            {"platform.convertRtfToHtml('{\\\\rtf1 x}').indexOf('<!DOCTYPE')", "0"},
            {"platform.convertRtfToHtml('{\\\\rtf1 x}', {bInner: true}).indexOf('<!DOCTYPE')", "-1"},
            {"platform.convertRtfToHtml('')", ""},
            {"var f = platform.convertMarkdownToHtml('# T\\n\\ntext', true);"
             " [f.indexOf('<h1') >= 0, f.indexOf('<html') >= 0].join()",
             "true,false"},
            {"var p = platform.convertMarkdownToHtml('# T', false, 'Page title');"
             " [p.indexOf('<html') >= 0, p.indexOf('Page title') >= 0].join()",
             "true,true"},
            {"platform.convertHtmlToMarkdown('<p><b>x</b> y</p>').trim()", "**x** y"},
            {"platform.convertHtmlToMarkdown('<h2>T</h2>', 'CommonMark').trim()", "## T"},
            {"JSON.stringify(platform.convertHtmlToMarkdown('  \\n '))", "\"\""},
            {"platform.htmlDecode(platform.htmlEncode('<a & \"b\">'))", "<a & \"b\">"},
            {"platform.fromLocalFile('/tmp/a b', true)", "file:///tmp/a%20b"},
            {"platform.toLocalFile('file:///tmp/a%20b', true)", "/tmp/a b"},
            {"platform.formatDateTime(new Date(2024, 0, 2, 3, 4, 5), 'ISODate')", "2024-01-02T03:04:05"},
            {"platform.formatDateTime(new Date(2024, 0, 2, 3, 4, 5), 'isodateWithMs')",
             "2024-01-02T03:04:05"},
            {"platform.formatDateTime(new Date(2024, 0, 2, 3, 4, 5), 'textdate')", "Tue Jan 2 03:04:05 2024"},
            {"platform.formatDateTime(new Date(2024, 0, 2, 3, 4, 5), 'iso')", "Tue Jan 2 03:04:05 2024"},
            {"platform.formatDateTime(new Date(2024, 0, 2, 3, 4, 5))", "Tue Jan 2 03:04:05 2024"},
            {"JSON.stringify(platform.formatDateTime('2024-01-02') + platform.formatDateTime(new Date(NaN)))",
             "\"\""},
        });
}

TEST(PlatformConversions, MarkdownDialectWords)
{
    // The word must match as a whole, in upper or lower case: 'common' and 'COMMON' select 0, but
    // 'commonmarks', with one letter too many, falls back to the same value as an empty or unknown
    // word.
    for (const auto& c :
         {std::make_pair("CommonMark", 0), std::make_pair("common", 0), std::make_pair("COMMON", 0),
          std::make_pair("github", 3852), std::make_pair("undefined", 3852),
          std::make_pair("commonmarks", 3852), std::make_pair("", 3852)}) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(_CPlatformScriptable::markdownDialectOf(QLatin1String(c.first)), c.second);
    }
}

TEST(PlatformConversions, RtfPicturesFollowTheOptionObject)
{
    // A 2 by 2 PNG is embedded as hex digits, the form in which RTF carries picture data.
    const QString sRtf = QStringLiteral("{\\rtf1 a{\\pict\\pngblip\\picw2\\pich2 %1}b}")
                             .arg(QString::fromLatin1(pngBytes(2, 2).toHex()));
    // Only the first placeholder is filled here; the second stays open for the option argument.
    // Each caller supplies the comma with it, so the variant without options is a true
    // one-argument call.
    const QString sCall =
        QStringLiteral("platform.convertRtfToHtml(%1%2).indexOf('<img') >= 0").arg(quoted(sRtf));
    // Pictures are kept when there is no option argument. Once an object is passed, bPicture
    // decides, and leaving it out counts as false.
    EXPECT_EQ(_CScriptFixture::evaluate(sCall.arg(QString())).sResult, "true");               // no options
    EXPECT_EQ(_CScriptFixture::evaluate(sCall.arg(QStringLiteral(", {}"))).sResult, "false"); // object
    EXPECT_EQ(_CScriptFixture::evaluate(sCall.arg(QStringLiteral(", {bPicture: true}"))).sResult, "true");
}

TEST(PlatformConversions, FileTypesParsedAsText)
{
    const QStringList vKept = g_xOpt.m_vExtsParseAsText;
    // The empty entry must be dropped and the second 'txt' merged into the first, with the order
    // of first appearance kept.
    g_xOpt.m_vExtsParseAsText = QStringList{"txt", "", "md", "txt", "ini"};
    EXPECT_EQ(_CScriptFixture::evaluate("platform.getFileTypesParsingAsText().join()").sResult, "txt,md,ini");
    g_xOpt.m_vExtsParseAsText = vKept;
}

// The shipped document parser, as the full-text index runs it.
class DocParserTest : public ::testing::Test
{
protected:
    // The plugin list is static, so it is emptied before loading to keep entries of an earlier
    // test out. The extension lists are saved first and then set to fixed values, which makes the
    // results independent of the defaults: 'exe' is ignored and 'md' is read as plain text in
    // these tests.
    void SetUp() override
    {
        _CPluginItems::s_vItems.clear();
        _CPluginItems::s_vItems._loadEntries(tarnel_test::qBuildPath("PLUGINS_BUILTIN_DIR"));
        m_vKeptAsText = g_xOpt.m_vExtsParseAsText;
        m_vKeptIgnored = g_xOpt.m_vExtsIgnored;
        g_xOpt.m_vExtsParseAsText = QStringList{"txt", "md", "ini", "csv"};
        g_xOpt.m_vExtsIgnored = QStringList{"exe", "iso"};
        // This engine belongs to the fixture. Scripts that call platform.parseFile use the global
        // engine instead, so a test for them has to set the runner there as well.
        m_xEngine.setParserRunner(&_CPluginRun::runDocParser);
    }
    void TearDown() override
    {
        _CPluginItems::s_vItems.clear();
        g_xOpt.m_vExtsParseAsText = m_vKeptAsText;
        g_xOpt.m_vExtsIgnored = m_vKeptIgnored;
    }
    // Parses with the fixture's engine and trims the result, so cases need not care about line
    // ends around the text. A positive nLimit replaces the global size limit for this one call and
    // the old limit is restored before returning; 0 leaves the limit alone.
    QString parse(const QByteArray& x, const QString& sSrc, const QString& sExt, qint64 nLimit = 0)
    {
        const int nKept = g_xOpt.m_nIndexParseMaxFileSize;
        if (nLimit > 0)
            g_xOpt.m_nIndexParseMaxFileSize = int(nLimit);
        const QString s = m_xEngine.parse(x, QString(), sSrc, sExt, 0, QString()).trimmed();
        g_xOpt.m_nIndexParseMaxFileSize = nKept;
        return s;
    }

    _CTestMainWnd m_xWnd;
    _CIndexEngine m_xEngine;
    QTemporaryDir m_xDir;
    QStringList m_vKeptAsText, m_vKeptIgnored;
};

TEST_F(DocParserTest, TextOfEveryKind)
{
    const QByteArray xHtml =
        "<html><head><title>T</title><style>.x{color:red}</style><script>var s='hidden';</script>"
        "</head><body><p>caf&eacute; &amp; tea</p></body></html>";
    struct _CCase
    {
        QByteArray x;
        const char* pszExt;
        const char* pszText; // the text holds this ("" : there is no text)
    };
    // The same HTML runs under three extensions, one in upper case, to show that they lead to the
    // same extraction. 'exe' is on the ignored list, whereas 'pdf' is on neither list and still
    // has to give no text.
    const _CCase vCases[] = {
        {xHtml, "html", "caf\u00e9 & tea"},
        {xHtml, "HTM", "caf\u00e9 & tea"},
        {xHtml, "qrich", "caf\u00e9 & tea"},
        // A declared charset is honoured.
        {QByteArray("<html><head><meta charset=\"iso-8859-1\"></head><body>na\xEFve</body></html>"), "html",
         "na\u00efve"},
        {QByteArray("plain words"), "txt", "plain words"},
        {QByteArray("# Head\nmark down"), "md", "# Head\nmark down"},
        {QByteArray("[s]\nk=v"), "ini", "[s]\nk=v"},
        {QByteArray("{\\rtf1\\ansi rich {\\b text}}"), "rtf", "rich text"},
        {QByteArray("%PDF-1.4 binary"), "pdf", ""},
        {QByteArray("MZ"), "exe", ""},
    };
    for (const _CCase& c : vCases) {
        SCOPED_TRACE(c.pszExt);
        const QString s = parse(c.x, QStringLiteral("/v/d/1/doc"), QLatin1String(c.pszExt));
        const QString sWant = QString::fromUtf8(c.pszText);
        // The empty case needs its own branch, because contains() with an empty string is true for
        // every text and would prove nothing.
        if (sWant.isEmpty()) {
            EXPECT_EQ(s, QString());
        } else {
            EXPECT_TRUE(s.contains(sWant)) << s.toStdString();
        }
        // Holds for all cases, but matters for the HTML ones, whose style and script contents must
        // not reach the text.
        EXPECT_FALSE(s.contains(QStringLiteral("hidden")) || s.contains(QStringLiteral("color:red")));
    }

    // Empty data reads the local file; over the limit, nothing.
    const QString sFile = m_xDir.filePath("note.txt");
    ASSERT_TRUE(writeBytes(sFile, "from the file"));
    // The file holds 13 bytes, so it passes under the normal limit and is refused by the limit of
    // 5 on the next line. The limit applies to data handed in directly too: 10 bytes against 5
    // give nothing.
    EXPECT_EQ(parse(QByteArray(), sFile, "txt"), "from the file");
    EXPECT_EQ(parse(QByteArray(), sFile, "txt", 5), "");
    EXPECT_EQ(parse(QByteArray("0123456789"), "/v/x", "txt", 5), "");
    EXPECT_EQ(parse(QByteArray(), m_xDir.filePath("missing.txt"), "txt"), "");
}

TEST_F(DocParserTest, ParseFileReachesTheShippedParser)
{
    const QString sFile = m_xDir.filePath("page.html");
    // The non-breaking space entity has to come out as an ordinary space, since the expected text
    // below contains one.
    ASSERT_TRUE(writeBytes(sFile, "<p>parsed&nbsp;page</p>"));
    // Fills the path only; the second placeholder takes the extension in each call below.
    const QString sCode = QStringLiteral("platform.parseFile(%1, '%2')").arg(quoted(sFile));
    // parseFile uses the program's index engine.
    g_xIndexEngine.setParserRunner(&_CPluginRun::runDocParser);
    EXPECT_EQ(_CScriptFixture::evaluate(sCode.arg("html")).sResult.trimmed(), "parsed page");
    EXPECT_EQ(_CScriptFixture::evaluate(sCode.arg("EXE")).sResult, ""); // ignored type, file not read
    EXPECT_EQ(
        _CScriptFixture::evaluate(
            QStringLiteral("platform.parseFile(%1, 'html')").arg(quoted(m_xDir.filePath("missing.html"))))
            .sResult,
        "");
    // The global engine outlives this test, while TearDown empties the plugin list, so the runner
    // is replaced by a default-constructed one.
    g_xIndexEngine.setParserRunner(_TDocParserRunner());
}

// The full-text index of a database with a default note of each kind, its text taken by
// the shipped parser: each note's word is found in that note, a script's text is not.
TEST_F(DocParserTest, IndexingANoteOfEachKindFindsItsWord)
{
    // The indexer path has to be set before init(). The assertion after it stops the test early if
    // the idx_open function cannot be obtained, since nothing later could work without the
    // indexer.
    g_xOpt.m_sAppPathDllIndexer = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");
    g_xIndexEngine.init();
    ASSERT_TRUE(g_xIndexEngine.indexerProc("idx_open"));
    // These lists and the cache flag are not covered by the fixture, so the test keeps them itself
    // and restores them at its end.
    const QStringList vWebHtml = g_xOpt.m_vExtsWebHtml, vWebRtf = g_xOpt.m_vExtsWebRtf;
    const bool bCache = g_xOpt.m_bParserCacheParsedDocuments;
    g_xOpt.m_vExtsWebHtml = QStringList{"htm", "html", "qrich"};
    g_xOpt.m_vExtsWebRtf = QStringList{"rtf"};
    g_xOpt.m_bParserCacheParsedDocuments = false;
    int nRuns = 0;
    // Wraps the real parser to count its calls. The lambda holds a reference to the local nRuns,
    // so it must be taken off the global engine before this function returns.
    g_xIndexEngine.setParserRunner([&nRuns](const _CDocParserArgs& x) {
        ++nRuns;
        return _CPluginRun::runDocParser(x);
    });

    _CDbItem xDb;
    int nErr = 0;
    ASSERT_TRUE(xDb.create(m_xDir.filePath("idx.kvx"), 0, QString(), true, nErr)) << nErr;
    const struct
    {
        // pszWord is a word that occurs in this note alone, so a search hit identifies the note.
        const char *pszName, *pszWord;
        QByteArray x;
    } vNotes[] = {
        {"_~_~_notes.html", "htmlword",
         "<html><head><script>var scriptword;</script></head><body><p>htmlword &amp; more</p></body></html>"},
        {"_~_~_notes.qrich", "qrichword", "<html><body><p>qrichword</p></body></html>"},
        {"_~_~_notes.txt", "txtword", "plain txtword"},
        {"_~_~_notes.md", "mdword", "# mdword"},
        {"_~_~_notes.rtf", "rtfword", "{\\rtf1\\ansi rtfword\\par}"},
    };
    int i = 0;
    for (const auto& c : vNotes) {
        // Each note gets its own folder, n0 to n4 in table order; the search loop below rebuilds
        // the same paths from the same numbering.
        const QString sItem = _CDbLayout::sDataRoot + QStringLiteral("n%1/").arg(i++);
        ASSERT_TRUE(xDb.getFolder(sItem, true));
        ASSERT_GE(xDb.importFileFromMem(sItem + QLatin1String(c.pszName), c.x.constData(), c.x.size(), false),
                  0);
    }
    // The notes are committed before indexDb() runs over the database.
    ASSERT_TRUE(xDb.commitChanges(nErr)) << nErr;
    xDb.indexDb();
    // Returns the paths of the notes that contain a word. The query fills a map whose keys
    // identify documents in the index; pathOf() gives the indexed path for a key, and
    // _restoreQsfPathFromIndex() turns that into the database path used on import.
    const auto found = [&](const char* pszWord) {
        _CIndexDb::_COccurs m;
        xDb.m_xIndexDb.query(QLatin1String(pszWord), m);
        QStringList v;
        for (const auto& x : m)
            v << xDb._restoreQsfPathFromIndex(xDb.m_xIndexDb.pathOf(x.first), false);
        return v;
    };
    // Numbering starts again at 0 so that the expected folders line up with those created above.
    i = 0;
    for (const auto& c : vNotes) {
        SCOPED_TRACE(c.pszName);
        // Comparing whole lists demands exactly one hit: a missing note fails, and so does a word
        // that also turns up in another note.
        EXPECT_EQ(found(c.pszWord), QStringList{_CDbLayout::sDataRoot + QStringLiteral("n%1/").arg(i++) +
                                                QLatin1String(c.pszName)});
    }
    // The word stands only inside the script element of the first note.
    EXPECT_TRUE(found("scriptword").isEmpty());
    // Five notes need at least five parser runs. Without this check, text taken by some other
    // route could satisfy the searches.
    EXPECT_GE(nRuns, 5);
    xDb.close();

    // Removes the lambda that refers to nRuns while that variable still exists.
    g_xIndexEngine.setParserRunner(_TDocParserRunner());
    g_xOpt.m_vExtsWebHtml = vWebHtml;
    g_xOpt.m_vExtsWebRtf = vWebRtf;
    g_xOpt.m_bParserCacheParsedDocuments = bCache;
}

TEST(HtmlToPdf, FileBytesAndTimeout)
{
    QTemporaryDir xDir;
    const QString sPdf = xDir.filePath("out.pdf");
    const auto x = _CScriptFixture::evaluate(
        QStringLiteral("platform.convertHtmlToPdf('<p>Hello PDF</p>', {sOutputFileName: %1})")
            .arg(quoted(sPdf)));
    EXPECT_EQ(x.sResult, "true");
    const QString sInfo = pdfInfo(sPdf);
    EXPECT_EQ(pdfVersion(sInfo), "1.4") << sInfo.toStdString();
    // A4 in points, without a page size being asked for: 210 mm / 25.4 * 72 = 595.28, and 297 mm
    // gives 841.89. The tolerance of one point allows for rounding in the page box.
    EXPECT_NEAR(pdfPageSize(sInfo).width(), 595.28, 1.0) << sInfo.toStdString();
    EXPECT_NEAR(pdfPageSize(sInfo).height(), 841.89, 1.0);

    const QString sLetter = xDir.filePath("letter.pdf");
    // The first argument is empty here, so the markup comes from sHtml in the options, and the
    // output file is named by sPdfFn instead of sOutputFileName.
    EXPECT_EQ(_CScriptFixture::evaluate(QStringLiteral("platform.convertHtmlToPdf('', {sHtml: '<p>x</p>',"
                                                       " sPageSize: 'ANSIA', sPdfFn: %1})")
                                            .arg(quoted(sLetter)))
                  .sResult,
              "true");
    // ANSI A is the US Letter size: 8.5 by 11 inches at 72 points each make 612 by 792.
    EXPECT_NEAR(pdfPageSize(pdfInfo(sLetter)).width(), 612, 1.0);
    EXPECT_NEAR(pdfPageSize(pdfInfo(sLetter)).height(), 792, 1.0);

    // Without a file: the bytes, and no temporary file left behind.
    const QDir xTmp(g_xOpt.getPathToTempFiles());
    // Taken before the conversion and compared afterwards, so PDF files already in the folder do
    // not disturb the check.
    const QStringList vBefore = xTmp.entryList({"*.pdf"}, QDir::Files);
    // The && yields its right operand only if the size test holds, so one expected string covers
    // both; a result that is too short would give 'false'.
    EXPECT_EQ(_CScriptFixture::evaluate("var b = platform.convertHtmlToPdf('<p>bytes</p>');"
                                        " b.size() > 100 && b.mid(0, 5).toStr()")
                  .sResult,
              "%PDF-");
    EXPECT_EQ(xTmp.entryList({"*.pdf"}, QDir::Files), vBefore);

    // Nothing to convert; a page that does not finish within 1 ms, or before Esc.
    EXPECT_EQ(_CScriptFixture::evaluate("String(platform.convertHtmlToPdf('', {}))").sResult, "undefined");
    // A server that takes connections and never answers.
    QTcpServer xSlow;
    ASSERT_TRUE(xSlow.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> vHeld;
    // Accepts each connection and keeps the socket without writing to it, so the page load stays
    // pending. The sockets are children of the server and are deleted with it. The slot runs while
    // the conversion processes events in this thread.
    QObject::connect(&xSlow, &QTcpServer::newConnection, [&]() { vHeld << xSlow.nextPendingConnection(); });
    struct Case
    {
        const char* pszLimit;
        long nEscAtStep; // 0: no Esc
    };
    // The first case ends by the time limit with no Esc, the second by an Esc at the first
    // progress step with no limit given. Both must yield undefined.
    for (const Case& c : {Case{", nTimeout: 1", 0}, Case{"", 1}}) {
        if (c.nEscAtStep > 0)
            _CProgressHook::escAtStep(c.nEscAtStep, true);
        EXPECT_EQ(_CScriptFixture::evaluate(QStringLiteral("String(platform.convertHtmlToPdf('', {sUrl:"
                                                           " '127.0.0.1:%1/slow'%2}))")
                                                .arg(xSlow.serverPort())
                                                .arg(QLatin1String(c.pszLimit)))
                      .sResult,
                  "undefined")
            << c.pszLimit << c.nEscAtStep;
        // Clears the simulated Esc so that it cannot reach a later conversion.
        _CProgressHook::reset();
    }
}

TEST(Clipboard, TextHtmlUrlsAndImages)
{
    QTemporaryDir xDir;
    const QString sPng = xDir.filePath("a.png");
    ASSERT_TRUE(writeBytes(sPng, pngBytes(3, 2)));
    // The rows run in order on one clipboard, which the last row relies on. setClipboardData
    // returns the type words it applied, spelled as the caller wrote them, such as 'TEXT'; the
    // content may stand under value, val or data. If nothing was applied, as with an empty array,
    // a plain string or an object outside an array, the result is undefined.
    _CScriptFixture::expectResults(
        QString(),
        {
            {"JSON.stringify(platform.setClipboardData([{type: 'TEXT', value: 'abc'}])) + "
             "platform.getClipboardText()",
             "[\"TEXT\"]abc"},
            {"platform.setClipboardData([{type: 'html', val: '<b>h</b>'}, {type: 'txt', data: 't'}]).join();"
             "var f = platform.getClipboardFormats(); [f.indexOf('text/html') >= 0, f.indexOf('text/plain') "
             ">= 0,"
             " platform.getClipboardHtml(), platform.getClipboardText('html'), "
             "platform.getClipboardText()].join()",
             "true,true,<b>h</b>,<b>h</b>,t"},
            {"platform.setClipboardData([{type: 'url', value: ['/tmp/a b', 'http://x.example/y']}]);"
             " platform.getClipboardUrls().join('|')",
             "file:///tmp/a b%09http://x.example/y"},
            {"String(platform.setClipboardData([]))", "undefined"},
            {"String(platform.setClipboardData('text'))", "undefined"},
            {"String(platform.setClipboardData({type: 'txt', value: 'x'}))", "undefined"},
            {"platform.setClipboardText('plain') + platform.getClipboardText()", "trueplain"},
            {"String(platform.setClipboardData([{type: 'bitmap', value: 'x'}, {type: 'txt'}]))", "undefined"},
            {"platform.getClipboardText()", "plain"}, // unchanged by a call that applied nothing
        });
    // A Base64 image and an image file; the image comes back as PNG bytes.
    const QString sB64 = QString::fromLatin1(pngBytes(4, 4).toBase64());
    // A PNG file starts with one non-text byte followed by the letters PNG, so three bytes from
    // position 1 identify the format.
    EXPECT_EQ(_CScriptFixture::evaluate(
                  QStringLiteral("platform.setClipboardData([{type: 'img64', value: '%1'}]).join() + ':' +"
                                 " platform.getClipboardImage().mid(1, 3).toStr()")
                      .arg(sB64))
                  .sResult,
              "img64:PNG");
    EXPECT_EQ(
        _CScriptFixture::evaluate(QStringLiteral("platform.setClipboardData([{type: 'imgfile', value: new"
                                                 " CLocalFile(%1)}]).join()")
                                      .arg(quoted(sPng)))
            .sResult,
        "imgfile");
    // Reads the clipboard directly rather than through the platform object; the size 3 by 2 shows
    // that the file's picture itself was placed there, not its name.
    EXPECT_EQ(qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData()).size(),
              QSize(3, 2));
    EXPECT_EQ(_CScriptFixture::evaluate("String(platform.getClipboardImage('nosuchformat'))").sResult,
              "undefined");

    // The size limit: an image file of the limit's size is skipped, one byte less is taken.
    const QString sBig = xDir.filePath("big.png");
    {
        // The inner block closes the file before a script reads it, so the written bytes are on
        // disk by then.
        QFile f(sBig);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(pngBytes(5, 5)), pngBytes(5, 5).size());
        // Enlarging the file leaves the PNG intact at its start, so the size alone decides whether
        // it is taken.
        ASSERT_TRUE(f.resize(_CPlatformScriptable::s_nMaxClipImageFile));
    }
    const QString sSet =
        QStringLiteral("String(platform.setClipboardData([{type: 'imgfn', value: %1}]))").arg(quoted(sBig));
    EXPECT_EQ(_CScriptFixture::evaluate(sSet).sResult, "undefined");
    // One byte below the limit, with the same picture data, is accepted; the limit itself is
    // therefore exclusive.
    ASSERT_TRUE(QFile(sBig).resize(_CPlatformScriptable::s_nMaxClipImageFile - 1));
    EXPECT_EQ(_CScriptFixture::evaluate(sSet).sResult, "imgfn");

    // RTF is read up to its first zero byte, also under the X11 name.
    auto* pData = new QMimeData;
    // The length is given because a literal without it would end at the zero byte: 9 characters of
    // RTF, the zero and 4 of 'tail' make 14.
    pData->setData(QStringLiteral("text/rtf"), QByteArray("{\\rtf1 x}\0tail", 14));
    // The clipboard takes ownership of pData, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(pData);
    EXPECT_EQ(_CScriptFixture::evaluate("platform.getClipboardRtf()").sResult, "{\\rtf1 x}");
}

// Under a real X server: other programs see what setClipboardData offered.
TEST(ClipboardX11, TargetsSeenByOtherPrograms)
{
    // Only the xcb platform puts the clipboard on an X server where another process can see it.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    ASSERT_EQ(_CScriptFixture::evaluate("platform.setClipboardData([{type: 'html', value: '<i>x</i>'},"
                                        " {type: 'text', value: 'x'}]).join()")
                  .sResult,
              "html,text");
    QProcess p;
    // Asks for the list of offered formats rather than for the content.
    p.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-o", "-t", "TARGETS"});
    // xclip asks this process for the targets: keep the event loop running meanwhile.
    QElapsedTimer t;
    t.start();
    // Waiting in a blocking call would leave the request of xclip unanswered. Events are handled
    // in slices of up to 50 ms, for 20 seconds at most. If xclip cannot be started the loop ends
    // as well, the output is empty and the checks below fail.
    while (p.state() != QProcess::NotRunning && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const QString sOut = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(sOut.contains(QStringLiteral("text/html"))) << sOut.toStdString();
    EXPECT_TRUE(sOut.contains(QStringLiteral("text/plain"))) << sOut.toStdString();
}
