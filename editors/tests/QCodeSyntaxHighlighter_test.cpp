// The highlighter's block algorithm: keyword choice and trimming, remarks over blocks and
// their order quirks, blank blocks, missing classes, match occurrences, and the HTML
// rendering of code.
#include "EditorsTestEnv.h"
#include "editors/QCodeSyntaxHighlighter.h"
#include "testsupport/LogCapture.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// Checks the highlighter by reading back the formats it left in a document's block layouts. The
// fixture writes a style sheet and one definition into scratch folders, highlights a text with
// them, and turns the result into column maps that are compared with expected strings. These
// colours must equal those of the style sheet written in SetUp, since a column is recognised by
// its colour alone. Later tests render code to HTML, first with scratch definitions and then with
// the ones of the run-time folder.
const QColor s_clrKw(0xff, 0, 0);
const QColor s_clrKw2(0, 0x80, 0);
const QColor s_clrStr(0, 0, 0xff);
const QColor s_clrCmt(0x80, 0x80, 0x80);

// The foreground the highlighter gave column nCol of block nBlock; invalid when none.
QColor colourAt(const QTextDocument& xDoc, int nBlock, int nCol)
{
    const QTextBlock b = xDoc.findBlockByNumber(nBlock);
    for (const QTextLayout::FormatRange& r : b.layout()->formats()) {
        // Ranges without a foreground are passed over, so a range that sets just a background does
        // not hide the colour of another one.
        if (nCol >= r.start && nCol < r.start + r.length &&
            r.format.hasProperty(QTextFormat::ForegroundBrush))
            return r.format.foreground().color();
    }
    return QColor();
}

// Which columns of a block have the colour, as a string of "x" and ".".
QString mapOf(const QTextDocument& xDoc, int nBlock, const QColor& c)
{
    const QTextBlock b = xDoc.findBlockByNumber(nBlock);
    QString s;
    // A block's length counts its separator too, hence the minus one: "int" has length 4 and gives
    // a map of three characters.
    for (int i = 0; i < b.length() - 1; ++i)
        s += colourAt(xDoc, nBlock, i) == c ? QLatin1Char('x') : QLatin1Char('.');
    return s;
}

class HighlighterTest : public ::testing::Test
{
protected:
    // The style sheet has to be on disk before load() creates a highlighter that looks up its
    // classes there.
    void SetUp() override
    {
        ASSERT_TRUE(m_xSupport.style(QStringLiteral("hlqt.css"),
                                     QStringLiteral(".kw { color: #ff0000; }\n.kw2 { color: #008000; }\n"
                                                    ".str { color: #0000ff; }\n.cmt { color: #808080; }\n"
                                                    ".found { background-color: #ffff00; }\n")));
    }
    // A document with the text, highlighted by one definition "t".
    void load(const QString& sDefinition, const QString& sText)
    {
        ASSERT_TRUE(m_xSupport.definition(QStringLiteral("t"), sDefinition));
        m_xDoc.setPlainText(sText);
        // On a second load() the old highlighter is deleted by this assignment, and Qt clears the
        // document's formats as it detaches. The explicit rehighlight() below then applies the new
        // rules at once instead of waiting for the event loop.
        m_pHighlighter = std::make_unique<QCodeSyntaxHighlighter>(&m_xDoc, QStringList{QStringLiteral("t")});
        m_pHighlighter->rehighlight();
    }
    // The state a block hands to the next one: -1 when no remark is open, else the position in
    // vComments of the rule still open at its end.
    int state(int nBlock) const { return m_xDoc.findBlockByNumber(nBlock).userState(); }

    // The order matters at destruction, which runs backwards: the highlighter goes before the
    // document it is attached to, and the scratch folders go last.
    editors_test::_CScratchSupport m_xSupport;
    QTextDocument m_xDoc;
    std::unique_ptr<QCodeSyntaxHighlighter> m_pHighlighter;
};

const char* const s_lpszCLike = "var vTags = [{classname: 'kw', tags: 'if, int'}];\n"
                                "var vComments = [{classname: 'cmt', start: '/*', end: '*/'},\n"
                                "                 {classname: 'str', start: '\"', end: '\"'}];\n";

TEST_F(HighlighterTest, BlankBlocksKeepTheState)
{
    load(QString::fromLatin1(s_lpszCLike), QStringLiteral("\n  \n\t\n"));
    // Three line ends make four blocks, and each of them is empty or white space.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(state(i), -1) << i;

    // The remark opens at column 7 of block 0. The empty block 1 and the blank block 2 pass its
    // state 0 on, and block 3 closes it at column 10.
    load(QString::fromLatin1(s_lpszCLike), QStringLiteral("int a; /* open\n\n   \nstill if */ if"));
    EXPECT_EQ(state(0), 0);
    EXPECT_EQ(state(1), 0);
    EXPECT_EQ(state(2), 0);
    EXPECT_EQ(state(3), -1);
    EXPECT_EQ(mapOf(m_xDoc, 0, s_clrKw), QStringLiteral("xxx..........."));
    EXPECT_EQ(mapOf(m_xDoc, 0, s_clrCmt), QStringLiteral(".......xxxxxxx"));
    // The block that starts inside the remark gets no keyword formatting at all, also
    // after the remark ends in it.
    EXPECT_EQ(mapOf(m_xDoc, 3, s_clrCmt), QStringLiteral("xxxxxxxxxxx..."));
    EXPECT_EQ(mapOf(m_xDoc, 3, s_clrKw), QStringLiteral(".............."));
}

TEST_F(HighlighterTest, KeywordChoice)
{
    // At column 0 "ab" matches two characters and "abc" three, so kw2 gets columns 0 to 2. At
    // column 5 "xy" and "x." both match two, and the earlier rule gives kw.
    load(QStringLiteral("var vTags = [{classname: 'kw', pattern: 'ab'}, {classname: 'kw2', pattern: 'abc'},\n"
                        "             {classname: 'kw', pattern: 'xy'}, {classname: 'kw2', pattern: 'x.'}];"),
         QStringLiteral("abcd xy"));
    // The longer match wins at the same start; with equal length the first rule does.
    EXPECT_EQ(mapOf(m_xDoc, 0, s_clrKw2), QStringLiteral("xxx...."));
    EXPECT_EQ(mapOf(m_xDoc, 0, s_clrKw), QStringLiteral(".....xx"));
}

TEST_F(HighlighterTest, KeywordMatchesAreTrimmedAndTheScanGoesOn)
{
    // Backslashes are escaped twice, for C++ and for the script string, so the expression in use
    // is \s*\bint\b. Its first match covers columns 0 to 6 including the blanks, but only 4 to 6
    // are coloured. The scan then goes on to "x" at column 8 and to the second "int" at column 10.
    load(QStringLiteral("var vTags = [{classname: 'kw', pattern: '\\\\s*\\\\bint\\\\b'},"
                        " {classname: 'kw2', pattern: '\\\\bx\\\\b'}];"),
         QStringLiteral("    int x int"));
    EXPECT_EQ(mapOf(m_xDoc, 0, s_clrKw), QStringLiteral("....xxx...xxx"));
    EXPECT_EQ(mapOf(m_xDoc, 0, s_clrKw2), QStringLiteral("........x...."));
}

TEST_F(HighlighterTest, MissingKeywordClassEndsThePass)
{
    tarnel_test::LogCapture xLog;
    // The style sheet has no class "nostyle". The first "a" is coloured before the scan reaches
    // "b"; there the pass ends, so the "a" at column 4 stays plain.
    load(QStringLiteral("var vTags = [{classname: 'kw', tags: 'a'}, {classname: 'nostyle', tags: 'b'}];"),
         QStringLiteral("a b a"));
    EXPECT_EQ(mapOf(m_xDoc, 0, s_clrKw), QStringLiteral("x...."));
    EXPECT_FALSE(xLog.containing(QStringLiteral("Syntax stylesheet class not found: nostyle")).isEmpty());
}

TEST_F(HighlighterTest, TheFirstRemarkRuleInListOrderStartsTheRemarks)
{
    // The string rule is tried first over the whole block, so in block 0 the quote at column 7
    // beats the "//" at column 0. What follows the string holds no further start. In block 1 the
    // string ends at column 4 and the search from there finds the "//" at column 6.
    load(QStringLiteral("var vComments = [{classname: 'str', start: '\"', end: '\"'},\n"
                        "                 {classname: 'cmt', start: '//', end: '$', regexp: true}];"),
         QStringLiteral("// say \"hi\" now\nx \"q\" // c"));
    // A comment holding a quoted word: only the word (the string rule comes first).
    EXPECT_EQ(mapOf(m_xDoc, 0, s_clrStr), QStringLiteral(".......xxxx...."));
    EXPECT_EQ(mapOf(m_xDoc, 0, s_clrCmt), QStringLiteral("..............."));
    // A quoted word followed by a comment: both.
    EXPECT_EQ(mapOf(m_xDoc, 1, s_clrStr), QStringLiteral("..xxx....."));
    EXPECT_EQ(mapOf(m_xDoc, 1, s_clrCmt), QStringLiteral("......xxxx"));
}

TEST_F(HighlighterTest, UnclosedRemarkRunsIntoTheNextBlock)
{
    // Block 1 begins with state 1, so columns 0 to 3 still belong to the string. The quote at
    // column 10 then opens a new one that stays open, and the block ends with state 1 again.
    load(QString::fromLatin1(s_lpszCLike), QStringLiteral("int \"open\nif \"closed\" if"));
    EXPECT_EQ(state(0), 1); // inside the string rule
    EXPECT_EQ(mapOf(m_xDoc, 0, s_clrStr), QStringLiteral("....xxxxx"));
    // The next block starts inside the string: its first quote closes it, and the last
    // one opens another; no keyword formatting.
    EXPECT_EQ(mapOf(m_xDoc, 1, s_clrStr), QStringLiteral("xxxx......xxxx"));
    EXPECT_EQ(mapOf(m_xDoc, 1, s_clrKw), QStringLiteral(".............."));
    EXPECT_EQ(state(1), 1);
    // The same text once the first block is complete: a quote pair is one remark.
    load(QString::fromLatin1(s_lpszCLike), QStringLiteral("int \"a\" if"));
    EXPECT_EQ(state(0), -1);
    EXPECT_EQ(mapOf(m_xDoc, 0, s_clrStr), QStringLiteral("....xxx..."));
    EXPECT_EQ(mapOf(m_xDoc, 0, s_clrKw), QStringLiteral("xxx.....xx"));
}

TEST_F(HighlighterTest, MatchOccurrencesOverrideAndBadPatternsClear)
{
    load(QString::fromLatin1(s_lpszCLike), QStringLiteral("int a int"));
    m_pHighlighter->highlightMatchOccurrences(QRE(QStringLiteral("in")));
    m_pHighlighter->rehighlight();
    // Takes the first range over the column without asking whether it sets a background. A range
    // with just a text colour yields the default brush's colour, which is why the checks compare
    // with yellow instead of expecting an invalid colour.
    auto backAt = [&](int nCol) {
        for (const auto& r : m_xDoc.firstBlock().layout()->formats()) {
            if (nCol >= r.start && nCol < r.start + r.length)
                return r.format.background().color();
        }
        return QColor();
    };
    EXPECT_EQ(backAt(0), QColor(Qt::yellow));
    EXPECT_EQ(backAt(6), QColor(Qt::yellow));
    // "in" covers columns 0 and 1 of the first "int", so its "t" keeps the plain keyword format.
    EXPECT_NE(backAt(2), QColor(Qt::yellow));
    // The match rule survives a new file type.
    m_pHighlighter->setFileType(QStringLiteral("none"), QString(), 0);
    tarnel_test::LogCapture xLog;
    // The group is not closed, so the expression fails at its end, offset 3. The log must name it
    // once, although a whole rehighlight follows.
    m_pHighlighter->highlightMatchOccurrences(QRE(QStringLiteral("(in")));
    m_pHighlighter->rehighlight();
    EXPECT_FALSE(backAt(0).isValid() && backAt(0) == QColor(Qt::yellow));
    const QStringList v = xLog.containing(QStringLiteral("Bad regexp: <(in>"));
    ASSERT_EQ(v.size(), 1);
    EXPECT_TRUE(v.first().contains(QStringLiteral("iErrorOff=3")));
}

TEST_F(HighlighterTest, HighlightRendersCode)
{
    // Empty code gives an empty string; at this point no definition "t" has been written yet.
    EXPECT_EQ(QCodeSyntaxHighlighter::highlight(QString(), QStringLiteral("t"), 10), QString());
    ASSERT_TRUE(m_xSupport.definition(QStringLiteral("t"),
                                      QStringLiteral("var vTags = [{classname: 'kw', tags: 'alpha'}];")));
    ASSERT_TRUE(m_xSupport.definition(QStringLiteral("u"),
                                      QStringLiteral("var vTags = [{classname: 'kw2', tags: 'beta'}];")));
    tarnel_test::LogCapture xLog;
    // Both definitions apply to one text: "alpha" is a keyword in "t" alone and "beta" in "u"
    // alone, so the two colours show that neither replaced the other.
    const QString sHtml =
        QCodeSyntaxHighlighter::highlight(QStringLiteral("alpha beta"), QStringLiteral("t+u"), 11);
    EXPECT_FALSE(xLog.containing(QStringLiteral("applyHlqt: t + u")).isEmpty());
    // Reading the HTML back into a document shows that the markup neither lost nor added a
    // character.
    QTextDocument xBack;
    xBack.setHtml(sHtml);
    EXPECT_EQ(xBack.toPlainText(), QStringLiteral("alpha beta"));
    EXPECT_TRUE(sHtml.contains(QStringLiteral("color:#ff0000;\">alpha")));
    EXPECT_TRUE(sHtml.contains(QStringLiteral("color:#008000;\">beta")));
    EXPECT_TRUE(sHtml.contains(QStringLiteral("font-size:11pt")));
}

TEST(HighlightWithShippedFiles, IntIsAKeywordOfCpp)
{
    // There is no scratch folder here: the definition and the styles come from the run-time folder
    // and its light theme.
    editors_test::resetSettings();
    const QString sHtml =
        QCodeSyntaxHighlighter::highlight(QStringLiteral("int x;"), QStringLiteral("cpp"), 10);
    QTextDocument xDoc;
    xDoc.setHtml(sHtml);
    EXPECT_EQ(xDoc.toPlainText(), QStringLiteral("int x;"));
    QTextCursor c(&xDoc);
    // A cursor's charFormat() is that of the character before it, so position 1 reads the "i" and
    // position 5 the "x" at column 4.
    c.setPosition(1);
    const QTextCharFormat fInt = c.charFormat();
    c.setPosition(5);
    const QTextCharFormat fX = c.charFormat();
    QTextDocument xScratch;
    // Attached to an empty document just to read the parsed styles. The expected colour thus comes
    // from the theme and is not fixed in the test.
    const QCodeSyntaxHighlighter xCpp(&xScratch, QStringList{QStringLiteral("cpp")});
    const QTextCharFormat fKeyword = xCpp.styles().value(QStringLiteral("keyword"));
    ASSERT_TRUE(fKeyword.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(fInt.foreground().color(), fKeyword.foreground().color());
    EXPECT_NE(fInt.foreground().color(), fX.foreground().color());
    EXPECT_EQ(fInt.fontWeight(), QFont::Bold);
    EXPECT_TRUE(QFontInfo(xDoc.defaultFont()).fixedPitch() || sHtml.contains(QStringLiteral("font-family")));
}

} // namespace
