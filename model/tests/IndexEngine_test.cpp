// The indexer binding: the tokenizer and the invisible-character clean-up, cache keys, the
// parsed-text cache around the runner, the built-in runner on real documents and shortcut
// targets, parser libraries, and loading.
#include "model/IndexEngine.h"

#include "ModelTestEnv.h"
#include "core/QLibraryEx.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>
#include <sys/stat.h>

using namespace model_test;

namespace {
// Builds the expected buffer in the tokenizer's form: one element for a code point, so that a
// character outside the BMP takes one and not two, and a closing 0. An empty text gives just the
// 0.
std::vector<wchar_t> ucs4(const QString& s)
{
    std::vector<wchar_t> v;
    for (const uint c : s.toUcs4())
        v.push_back(wchar_t(c));
    v.push_back(0);
    return v;
}

// An engine of its own with the groups of the settings' lists.
class IndexEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initIndexing());
        m_xEngine.init();
    }
    // The test framework makes a new fixture object for each test, so cached texts, the runner and
    // the bound set on this engine reach neither the next test nor g_xIndexEngine.
    _CIndexEngine m_xEngine;
    tarnel_test::TempDir m_xDir;
};
} // namespace

// The words come out with a "|" after each, and the result is the length written without the
// closing 0: "Hello|World|42|" is 5+1+5+1+2+1 = 15. Punctuation and the underscore end a word, and
// a Chinese character or an emoji is a word by itself, also in the middle of letters ("ab", the
// character, "cd" gives 3+2+3 = 8). The accented letter and the no-break space are dropped without
// ending the word, hence "nave" and "xy".
TEST(IndexEngineText, TokenizerTable)
{
    const struct
    {
        QString sText, sWords;
        int nCount;
    } vCases[] = {
        {QStringLiteral("Hello, World 42!"), QStringLiteral("Hello|World|42|"), 15},
        {QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87"), QString::fromUtf8("\xE4\xB8\xAD|\xE6\x96\x87|"), 4},
        {QString::fromUtf8("na\xC3\xAFve"), QStringLiteral("nave|"), 5},
        {QString(), QString(), 0},
        {QString::fromUtf8("a\xF0\x9F\x98\x80"
                           "b"),
         QString::fromUtf8("a|\xF0\x9F\x98\x80|b|"), 6},
        {QString::fromUtf8("x\xC2\xA0y snake_case"), QStringLiteral("xy|snake|case|"), 14},
        {QString::fromUtf8("ab\xE4\xB8\xAD"
                           "cd"),
         QString::fromUtf8("ab|\xE4\xB8\xAD|cd|"), 8},
        {QStringLiteral(" \t\r\n.,;"), QString(), 0},
    };
    // The engine is not initialised here: the tokenizer works without the index library and the
    // settings' lists.
    const _CIndexEngine x;
    for (const auto& c : vCases) {
        std::vector<wchar_t> v;
        EXPECT_EQ(x.tokenize(c.sText, v), c.nCount) << qPrintable(c.sText);
        EXPECT_EQ(v, ucs4(c.sWords)) << qPrintable(c.sText);
    }
    // The buffer is appended to, never cleared.
    std::vector<wchar_t> v;
    x.tokenize(QStringLiteral("a"), v);
    x.tokenize(QStringLiteral("b"), v);
    // Each call closes its part with its own 0. A caller that reuses a buffer must clear it first,
    // as a reader that is given only data() and goes by the 0 would stop after the older text.
    EXPECT_EQ(v, (std::vector<wchar_t>{L'a', L'|', 0, L'b', L'|', 0}));

    // A run of invisible characters becomes one space, whether it repeats one character (three
    // no-break spaces) or mixes them (U+200B and U+2060). Ordinary spaces and tabs are left as
    // they are, even doubled. The order matters for a caller that also tokenizes: the tokenizer
    // alone drops a no-break space and would join the words on both sides of it.
    EXPECT_EQ(_CIndexEngine::substitueInvisibleChars(QString::fromUtf8("a\xC2\xA0\xC2\xA0\xC2\xA0"
                                                                       "b")),
              QStringLiteral("a b"));
    EXPECT_EQ(_CIndexEngine::substitueInvisibleChars(QString::fromUtf8("a\xE2\x80\x8B\xE2\x81\xA0"
                                                                       "b\xE2\x80\xA8")),
              QStringLiteral("a b "));
    EXPECT_EQ(_CIndexEngine::substitueInvisibleChars(QStringLiteral("a  b\tc")), QStringLiteral("a  b\tc"));
}

// A key is the database's number, the document's number and the time in hexadecimal, joined by
// dots. Numbers start at 0 and are given at first use; the last argument says whether a new one
// may be given.
TEST(IndexEngineText, CacheKeysNumberDatabasesAndDocumentsInOrderOfUse)
{
    _CIndexEngine x;
    // No database gives -1, yet the document is numbered: /tmp/a.txt takes 0, so the next new
    // document gets 1.
    EXPECT_EQ(x.keyOf(QString(), QStringLiteral("/tmp/a.txt"), 0x1234, true),
              QStringLiteral("-1.0.00001234"));
    // The time is padded to eight digits but not cut to them: the nine digits of abcdef123 stay
    // whole.
    EXPECT_EQ(x.keyOf(QStringLiteral("/d/x.kvx"), QStringLiteral("/v/d/n"), 0xabcdef123ULL, true),
              QStringLiteral("0.1.abcdef123"));
    // Documents are numbered across databases: the same path under y.kvx keeps its 1, and only the
    // database's number tells the two keys apart.
    EXPECT_EQ(x.keyOf(QStringLiteral("/d/y.kvx"), QStringLiteral("/v/d/n"), 7, true),
              QStringLiteral("1.1.00000007"));
    // An empty key means that nothing can be cached: for time 0, for a document without a path,
    // and for an unknown one that may not be numbered.
    EXPECT_EQ(x.keyOf(QStringLiteral("/d/x.kvx"), QStringLiteral("/v/d/n"), 0, true), QString());
    EXPECT_EQ(x.keyOf(QStringLiteral("/d/x.kvx"), QString(), 5, true), QString());
    EXPECT_EQ(x.keyOf(QStringLiteral("/d/x.kvx"), QStringLiteral("/unknown"), 5, false), QString());
    EXPECT_EQ(x.dbid(QStringLiteral("/d/z.kvx"), false), -1);
    // An empty database name gets no number even when numbering is allowed.
    EXPECT_EQ(x.dbid(QString(), true), -1);
    EXPECT_EQ(x.docid(QStringLiteral("/v/d/n"), false), 1);
}

TEST_F(IndexEngineTest, TheCacheKeepsTextsPerDocumentAndTime)
{
    int nRuns = 0;
    _CDocParserAnswer xNext;
    xNext.m_nKind = _CDocParserAnswer::Text;
    xNext.m_sText = QStringLiteral("parsed words");
    _CDocParserArgs xSeen;
    // The runner captures xNext by reference, so setting its kind further down changes what the
    // following parses are answered, without installing a new runner.
    m_xEngine.setParserRunner([&](const _CDocParserArgs& x) {
        ++nRuns;
        xSeen = x;
        return xNext;
    });
    const QByteArray vData("bytes");
    const QString sDb = QStringLiteral("/d/x.kvx");
    {
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
        EXPECT_EQ(m_xEngine.parse(vData, sDb, QStringLiteral("/v/d/1/a.pdf"), QStringLiteral("PDF"), 100,
                                  QStringLiteral("A/a.pdf")),
                  QStringLiteral("parsed words"));
        EXPECT_TRUE(xLog.contains(QStringLiteral("File cached:")));
    }
    EXPECT_EQ(xSeen.m_vData, vData);
    EXPECT_EQ(xSeen.m_sExt, QStringLiteral("PDF"));
    EXPECT_EQ(xSeen.m_sInfo, QStringLiteral("A/a.pdf"));
    EXPECT_EQ(xSeen.m_nLimit, 52428800);
    // The extension differs in case and the info is empty, yet the cached text answers: neither
    // makes it another document.
    EXPECT_EQ(
        m_xEngine.parse(vData, sDb, QStringLiteral("/v/d/1/a.pdf"), QStringLiteral("pdf"), 100, QString()),
        QStringLiteral("parsed words"));
    EXPECT_EQ(nRuns, 1);
    // A new time, a parse-as-text type or no time: the runner is asked again.
    m_xEngine.parse(vData, sDb, QStringLiteral("/v/d/1/a.pdf"), QStringLiteral("pdf"), 101, QString());
    m_xEngine.parse(vData, sDb, QStringLiteral("/v/d/1/a.txt"), QStringLiteral("txt"), 100, QString());
    m_xEngine.parse(vData, sDb, QStringLiteral("/v/d/1/a.txt"), QStringLiteral("TXT"), 100, QString());
    m_xEngine.parse(vData, sDb, QStringLiteral("/v/d/1/b.pdf"), QStringLiteral("pdf"), 0, QString());
    m_xEngine.parse(vData, sDb, QStringLiteral("/v/d/1/b.pdf"), QStringLiteral("pdf"), 0, QString());
    // The count was 1 before these five calls and all of them reach the runner: the new time once,
    // the text type twice in either case, and time 0 twice, as it has no key.
    EXPECT_EQ(nRuns, 6);

    // No text is not cached; a failure is logged and gives no text.
    xNext.m_nKind = _CDocParserAnswer::NoText;
    m_xEngine.parse(vData, sDb, QStringLiteral("/v/d/1/c.pdf"), QStringLiteral("pdf"), 5, QString());
    m_xEngine.parse(vData, sDb, QStringLiteral("/v/d/1/c.pdf"), QStringLiteral("pdf"), 5, QString());
    // The same question asked twice runs the parser twice, 6 + 2 = 8, since an answer without text
    // leaves nothing in the cache.
    EXPECT_EQ(nRuns, 8);
    xNext.m_nKind = _CDocParserAnswer::Failure;
    {
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
        EXPECT_EQ(
            m_xEngine.parse(vData, sDb, QStringLiteral("/v/d/1/d.pdf"), QStringLiteral("pdf"), 5, QString()),
            QString());
        EXPECT_TRUE(xLog.contains(QStringLiteral("Failure running plugin:")));
        EXPECT_TRUE(xLog.contains(QStringLiteral("p.DocParser")));
    }
    g_xOpt.m_bParserCacheParsedDocuments = false;
    xNext.m_nKind = _CDocParserAnswer::Text;
    m_xEngine.parse(vData, sDb, QStringLiteral("/v/d/1/a.pdf"), QStringLiteral("pdf"), 100, QString());
    // The failing d.pdf was run 9, and this parse with caching switched off is run 10.
    EXPECT_EQ(nRuns, 10);
    // The options are global to the test program, so the switch must be turned on again for the
    // tests that follow.
    g_xOpt.m_bParserCacheParsedDocuments = true;
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    // One text a document: the new time's text replaced the old one.
    EXPECT_EQ(m_xEngine.clearCache(), 1);
    EXPECT_TRUE(xLog.contains(QStringLiteral("Parser cache cleared;")));
}

// The cache stays within its bound, the least recently used text going first; a text asked
// for again after it went is parsed again and comes out the same, and other bytes under the
// same document and time (a store within the second) are parsed anew.
TEST_F(IndexEngineTest, TheCacheKeepsWithinItsBoundAndParsesAgainWhatItDropped)
{
    int nRuns = 0;
    m_xEngine.setParserRunner([&](const _CDocParserArgs& x) {
        ++nRuns;
        _CDocParserAnswer a;
        a.m_nKind = _CDocParserAnswer::Text;
        a.m_sText = QStringLiteral("words of ") + QString::fromLatin1(x.m_vData);
        return a;
    });
    // A reference into the engine, so count(), bytes() and bound() give the state after the latest
    // parse.
    const _CParsedTextCache& xCache = m_xEngine.parsedTexts();
    // Returns the text and whether the runner was asked for it.
    auto fnParse = [&](const char* pszDoc, const QByteArray& vData) {
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
        const int nBefore = nRuns;
        const QString s = m_xEngine.parse(vData, QStringLiteral("/d/x.kvx"), QLatin1String(pszDoc),
                                          QStringLiteral("pdf"), 100, QString());
        // Checked after every parse, so the cache may not pass its bound even between two steps of
        // the table.
        EXPECT_LE(xCache.bytes(), xCache.bound()) << pszDoc;
        return std::make_pair(s, nRuns > nBefore);
    };
    using R = std::pair<QString, bool>;
    ASSERT_EQ(fnParse("/v/d/1/a.pdf", "aa"), R(QStringLiteral("words of aa"), true));
    // Room for three texts of this size.
    m_xEngine.setParsedTextBound(3 * xCache.bytes());
    // From the least to the most recently used, the cache goes a; a b; a b c; then b c a by the
    // hit; d pushes out b and leaves c a d; the hit on a gives c d a; b pushes out c, leaving d a
    // b; c pushes out d, leaving a b c. The changed bytes of a replace its text in place of adding
    // a fourth, so b and c stay to the end.
    const struct
    {
        const char* pszDoc;
        QByteArray vData;
        bool bParsed;
    } vSteps[] = {
        {"/v/d/1/b.pdf", "bb", true},  {"/v/d/1/c.pdf", "cc", true},
        {"/v/d/1/a.pdf", "aa", false},                               // a hit: a is now the most recently used
        {"/v/d/1/d.pdf", "dd", true},                                // b, the least recently used, goes
        {"/v/d/1/a.pdf", "aa", false}, {"/v/d/1/b.pdf", "bb", true}, // parsed again after it went; c goes
        {"/v/d/1/c.pdf", "cc", true},  {"/v/d/1/a.pdf", "a2", true}, // same document and time, other bytes
        {"/v/d/1/a.pdf", "a2", false}, {"/v/d/1/a.pdf", "aa", true},
    };
    for (const auto& x : vSteps) {
        const R r = fnParse(x.pszDoc, x.vData);
        EXPECT_EQ(r.first, QStringLiteral("words of ") + QString::fromLatin1(x.vData)) << x.pszDoc;
        EXPECT_EQ(r.second, x.bParsed) << x.pszDoc << " " << x.vData.constData();
    }
    EXPECT_EQ(xCache.count(), 3);

    // A text that alone would pass the bound is not kept, and leaves the others be.
    const QByteArray vLong(int(xCache.bound()), 'x');
    EXPECT_TRUE(fnParse("/v/d/1/e.pdf", vLong).second);
    EXPECT_TRUE(fnParse("/v/d/1/e.pdf", vLong).second);
    EXPECT_EQ(xCache.count(), 3);
    // A lower bound holds at once.
    m_xEngine.setParsedTextBound(xCache.bytes() / 3);
    EXPECT_EQ(xCache.count(), 1);
    EXPECT_LE(xCache.bytes(), xCache.bound());
    EXPECT_FALSE(fnParse("/v/d/1/a.pdf", "aa").second);
}

// A long session saves a note again and again: its new text replaces the old one, so the
// cache holds one text for it, and a time it had before is a version like any other.
TEST_F(IndexEngineTest, ADocumentSavedAgainAndAgainKeepsOneText)
{
    int nRuns = 0;
    m_xEngine.setParserRunner([&](const _CDocParserArgs& x) {
        ++nRuns;
        _CDocParserAnswer a;
        a.m_nKind = _CDocParserAnswer::Text;
        a.m_sText = QString::fromLatin1(x.m_vData);
        return a;
    });
    const _CParsedTextCache& xCache = m_xEngine.parsedTexts();
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    // The data is made from the time, so every version has its own text and a stale answer would
    // show.
    auto fnParse = [&](unsigned long long tMod) {
        return m_xEngine.parse(QByteArray("version ") + QByteArray::number(tMod), QStringLiteral("/d/x.kvx"),
                               QStringLiteral("/v/d/1/_~_~_notes.html"), QStringLiteral("html"), tMod,
                               QString());
    };
    fnParse(1000);
    const qint64 nOne = xCache.bytes();
    // 200 further saves after the first, each with a new time, give 201 runs.
    for (unsigned long long t = 1001; t <= 1200; ++t)
        fnParse(t);
    EXPECT_EQ(nRuns, 201);
    EXPECT_EQ(xCache.count(), 1);
    EXPECT_LE(xCache.bytes(), nOne + 2) << "one text, however often it was saved";
    EXPECT_EQ(fnParse(1200), QStringLiteral("version 1200"));
    EXPECT_EQ(nRuns, 201) << "the last version answers";
    // Going back to 1000 is no hit, since its text was replaced at 1001. It is parsed anew and now
    // takes the place of the text of 1200.
    EXPECT_EQ(fnParse(1000), QStringLiteral("version 1000"));
    EXPECT_EQ(nRuns, 202) << "an older time is parsed again";
    EXPECT_EQ(xCache.count(), 1);
}

TEST_F(IndexEngineTest, TheBuiltInRunnerTakesTextOutOfEachGroup)
{
    // A byte order mark and five UTF-16 units, ten bytes. The lengths are given because the zero
    // high bytes would end a C string early; the units are copied in memory order, which fits the
    // mark FF FE on a little-endian machine.
    const QByteArray vUtf16 =
        QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(u"h\u00e9llo"), 10);
    // The markup has to go before entities are decoded: in "one&lt;two" an early decoding would
    // make "<two" look like a tag and lose the word. Markdown is plain text to the runner and
    // keeps its "#". For pdf and exe there is no built-in reader, and the answer is NoText, not
    // Failure.
    const struct
    {
        const char* pszExt;
        QByteArray vData;
        QString sContains; // empty: no text
        QString sMissing;
    } vCases[] = {
        {"html",
         "<html><head><style>p{color:red}</style></head><body><p>Caf&eacute; &amp; <b>bar</b></p>"
         "<script>var x=1;</script></body></html>",
         QString::fromUtf8("Caf\xC3\xA9 & bar"), QStringLiteral("color")},
        {"HTM", "<p>one&lt;two</p>", QStringLiteral("one<two"), QStringLiteral("<p>")},
        {"qrich", "<div>rich <i>text</i></div>", QStringLiteral("rich text"), QStringLiteral("<i>")},
        {"rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello \\b bold\\b0  world\\par}",
         QStringLiteral("bold"), QStringLiteral("rtf1")},
        {"txt", vUtf16, QString::fromUtf8("h\xC3\xA9llo"), QString()},
        {"md", "# Title\n\n*x*", QStringLiteral("# Title"), QString()},
        {"pdf", "%PDF-1.4 binary", QString(), QString()},
        {"exe", QByteArray("MZ\0\0", 4), QString(), QString()},
    };
    for (const auto& c : vCases) {
        _CDocParserArgs x;
        x.m_vData = c.vData;
        x.m_sExt = QLatin1String(c.pszExt);
        // Longer than any of the samples, so the limit cuts none of them.
        x.m_nLimit = 1000;
        const _CDocParserAnswer a = m_xEngine.runBuiltInParser(x);
        SCOPED_TRACE(c.pszExt);
        if (c.sContains.isEmpty()) {
            EXPECT_EQ(a.m_nKind, _CDocParserAnswer::NoText);
            continue;
        }
        EXPECT_EQ(a.m_nKind, _CDocParserAnswer::Text);
        EXPECT_TRUE(a.m_sText.contains(c.sContains)) << qPrintable(a.m_sText);
        // An empty string counts as contained in any string, so without this check the rows that
        // name nothing missing would fail.
        if (!c.sMissing.isEmpty()) {
            EXPECT_FALSE(a.m_sText.contains(c.sMissing)) << qPrintable(a.m_sText);
        }
    }
}

TEST_F(IndexEngineTest, AShortcutTargetIsReadOnlyWhenItIsARegularFile)
{
    const QString sFile = qs(m_xDir.file("target.txt"));
    ASSERT_TRUE(tarnel_test::writeFileBytes(m_xDir.file("target.txt"), "hello world"));
    const QString sFifo = qs(m_xDir.file("pipe.txt"));
    // Opening a pipe for reading waits until someone opens it for writing, and nobody does here. A
    // runner that opened the path before looking at its type would hang the test. The pipe and the
    // folder are named .txt so that the extension cannot be what refuses them.
    ASSERT_EQ(::mkfifo(m_xDir.file("pipe.txt").c_str(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(qs(m_xDir.file("folder.txt"))));
    _CDocParserArgs x;
    x.m_sExt = QStringLiteral("txt");
    // The limit cuts the text read from the file: "hello world" comes back as "hello".
    x.m_nLimit = 5;
    x.m_sSrc = sFile;
    _CDocParserAnswer a = m_xEngine.runBuiltInParser(x);
    EXPECT_EQ(a.m_nKind, _CDocParserAnswer::Text);
    EXPECT_EQ(a.m_sText, QStringLiteral("hello"));
    for (const QString& s :
         {sFifo, qs(m_xDir.file("folder.txt")), qs(m_xDir.file("missing.txt")), QString()}) {
        x.m_sSrc = s;
        // A target that cannot be read is a Failure, unlike a type without a reader, which gives
        // NoText. An empty source without data counts as a failure too.
        EXPECT_EQ(m_xEngine.runBuiltInParser(x).m_nKind, _CDocParserAnswer::Failure) << qPrintable(s);
    }
}

TEST_F(IndexEngineTest, ParserLibrariesComeOnlyFromTheParserFolder)
{
    EXPECT_EQ(QDir::cleanPath(g_xOpt.getPathToParserDll()),
              QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/parsers")));
    const QString sFolder = qs(m_xDir.path());
    // Both names are copies of one small library; the look-up goes by file name and calls nothing
    // in it.
    for (const char* psz : {"pdf.so", "htm.so"})
        ASSERT_TRUE(QFile::copy(tarnel_test::qBuildPath("MODEL_TEST_PARSER"),
                                sFolder + QLatin1Char('/') + QLatin1String(psz)));
    g_xOpt.m_sPathParserDll = sFolder;
    g_xOpt.m_vExtsWebHtml << QStringLiteral("htmlpagexx"); // ten characters
    // An engine of its own, because the fixture's was initialised before the folder and the
    // extension list were changed.
    _CIndexEngine x;
    x.init();

    // A leading dot and capital letters are accepted. The library's path is kept without its
    // suffix, and a second look-up gives the same object.
    QLibraryEx* pPdf = x.parserOf(QStringLiteral(".PDF"));
    ASSERT_TRUE(pPdf);
    EXPECT_EQ(pPdf->path(), sFolder + QStringLiteral("/pdf"));
    EXPECT_EQ(x.parserOf(QStringLiteral("pdf")), pPdf);
    QLibraryEx* pHtm = x.parserOf(QStringLiteral("html")); // no html.so: its group's library
    ASSERT_TRUE(pHtm);
    EXPECT_EQ(pHtm->path(), sFolder + QStringLiteral("/htm"));
    // The extensions of a group share one library object, whichever of them was asked for first.
    EXPECT_EQ(x.parserOf(QStringLiteral("htm")), pHtm);
    EXPECT_EQ(x.parserOf(QStringLiteral("HTMLPAGEXX")), pHtm);
    // The name itself is checked, not where it leads: "pdf/../pdf" would end in the parser folder
    // and is within ten characters, but is refused all the same. "toolongext1" has eleven
    // characters, one more than the longest accepted above, and "doc" merely has no library in the
    // folder.
    for (const char* psz : {"doc", "", ".", "../pdf", "p?f", "pdf/../pdf", "toolongext1"})
        EXPECT_EQ(x.parserOf(QLatin1String(psz)), nullptr) << psz;
    // The setting outlives the test and must not go on naming this test's own folder.
    g_xOpt.m_sPathParserDll = QStringLiteral("./parsers/");
}

TEST(IndexEngineLoading, AMissingLibraryFailsSoftAndLoadingHappensOnce)
{
    // This has to come before the path is changed: an engine tries to load only once, and the
    // checks at the end need g_xIndexEngine to have found the real library.
    ASSERT_TRUE(initIndexing());
    tarnel_test::TempDir xDir;
    const QString sSaved = g_xOpt.m_sAppPathDllIndexer;
    _CIndexEngine x;
    // Before init() there is no path, and open() already fails softly.
    EXPECT_EQ(x.pathToIndexer(), QStringLiteral("N/A"));
    EXPECT_EQ(x.open(QStringLiteral("/tmp/x"), true), nullptr);
    g_xOpt.m_sAppPathDllIndexer = qs(xDir.path());
    {
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
        x.init();
        EXPECT_TRUE(xLog.contains(QStringLiteral("[FAILED]")));
    }
    // The path that was tried is kept after the failure, so it can still be shown.
    EXPECT_EQ(x.pathToIndexer(), qs(xDir.path()) + QStringLiteral("/index"));
    // A handle that is not null makes sure that the calls below are stopped by the missing library
    // and not by a check of the handle.
    void* pFake = reinterpret_cast<void*>(std::uintptr_t(16)); // never passed to a library
    EXPECT_EQ(x.open(QStringLiteral("/tmp/x"), false), nullptr);
    EXPECT_FALSE(x.save(pFake));
    EXPECT_FALSE(x.close(pFake));
    const std::vector<wchar_t> v{L'A', L'|', 0};
    EXPECT_EQ(x.index(pFake, 1, v.data()), -1);
    EXPECT_EQ(x.discard(pFake, 1), -1);
    EXPECT_EQ(x.idOf(pFake, QStringLiteral("1|"), true), -1);
    EXPECT_EQ(x.pathOf(pFake, 1), QString());
    EXPECT_EQ(x.timeOf(pFake, 1), 0);
    EXPECT_EQ(x.countOf(pFake, 1), -1);
    EXPECT_FALSE(x.getModify(pFake));
    EXPECT_FALSE(x.adjustCache(pFake, 1, 1));
    EXPECT_EQ(x.query(pFake, QStringLiteral("A"), QStringLiteral("|")), QString());
    std::vector<QString> vPaths;
    EXPECT_EQ(x.listPath(pFake, vPaths), -1);
    EXPECT_EQ(x.getErrMsg(), QString());

    // A second init does not load again, even where the library now is.
    g_xOpt.m_sAppPathDllIndexer = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR");
    // The failed attempt counts as the one load: the path stays the old one and no function is
    // found, although the setting now names the right folder.
    x.init();
    EXPECT_EQ(x.pathToIndexer(), qs(xDir.path()) + QStringLiteral("/index"));
    EXPECT_EQ(x.indexerProc("idx_open"), nullptr);
    g_xOpt.m_sAppPathDllIndexer = sSaved;

    // The program's engine found the real library by absolute path.
    EXPECT_EQ(g_xIndexEngine.pathToIndexer(), tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/index"));
    EXPECT_NE(g_xIndexEngine.indexerProc("idx_enum_path"), nullptr);
}
