// HTML-to-text extraction: text collapsing, line structure, pre, script/style, comments,
// attribute notes, reference decoding, and a large page.
#include "core/Html2Text.h"

#include <gtest/gtest.h>

namespace {

// Runs html2Text over a table of small inputs, then over input with zero bytes and a page of
// several megabytes, and checks the block tag set on its own. Each table row becomes a test that
// passes its HTML and flags to the extractor and compares the whole output, blanks and line breaks
// included. The large page instead checks selected lines and the absence of script, style and
// comment leftovers.
struct ExtractCase
{
    const char* pszName;
    // A sum of bits: 1 outputs the text, 2 adds title values, 4 adds href values and 8 decodes
    // character references. With 6, notes and line breaks appear but no text.
    int nFlags;
    const char* pszHtml;
    const char* pszText;
};

// Shows the case in test names and failure messages.
void PrintTo(const ExtractCase& c, std::ostream* pOut)
{
    *pOut << '"' << c.pszName << '"';
}

// A block tag puts its line break before its content and its closing tag adds none. A cell adds a
// tab unless a line has just begun. A note stands before the break of its own tag. In
// 'a%41%g1%4g%00z' the value becomes a, then A, then ? for no digit, then byte 4 from the single
// digit, and ends at the zero. The literal with \x02 is split because the following b would
// otherwise count as a hex digit.
const ExtractCase s_vCases[] = {
    {"blanks collapse, closing p emits nothing", 1, "<p>Hello   <b>big</b>\n  world</p>",
     "\nHello big world"},
    {"ul emits nothing, li starts a line", 1, "<ul><li>a</li><li>b</li></ul>", "\na\nb"},
    {"cells and rows", 1, "<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "\na\tb\tc"},
    {"th like td", 1, "<table><th>h</th><th>i</th></table>", "\nh\ti"},
    {"cell at the start emits a tab", 1, "<td>x", "\tx"},
    {"br/ is not br", 1, "a<br/>b<br>c<br />d", "ab\nc\nd"},
    {"upper-case tags", 1, "<P>a<BR>b<DIV>c", "\na\nb\nc"},
    {"pre keeps blanks", 1, "<pre>a  b\nc</pre> x  y", "\na  b\ncx y"},
    {"stray /pre disables a later pre", 1, "</pre><pre>a  b</pre>", "\na b"},
    {"script dropped", 1, "<script>if (a<b) x();</script>after", "after"},
    {"style closing tag in other case", 1, "<STYLE>p{}</Style>x", "x"},
    {"script with attributes", 1, "<script type='t'>x</SCRIPT>y", "y"},
    {"script without its closing tag", 1, "a<script>x<p>y", "a"},
    {"comment dropped", 1, "a<!-- <p> -->b", "ab"},
    {"unterminated comment", 1, "a<!-- b <p> c", "a"},
    {"unterminated tag", 1, "a<p b", "a"},
    {"less-than taken for a tag", 1, "1 < 2 and 3 > 2", "1 2"},
    {"last text trimmed at both ends", 1, "<b>x</b> \t tail  \n ", "xtail"},
    {"text between tags not trimmed", 1, "<i> a </i><i> b </i>", " a  b "},
    {"control bytes are blanks", 1,
     "<i>a\x01\x02"
     "b</i>",
     "a b"},
    {"empty tag name", 1, "a< p>b", "ab"},
    {"empty tag", 1, "a<>b", "ab"},
    {"UTF-8 passes through", 1, "<p>\xC3\xBC\xE2\x82\xAC  \xC3\xA9</p>", "\n\xC3\xBC\xE2\x82\xAC \xC3\xA9"},
    {"href and title notes", 7, "<a href='a%20b+c' title='T'>x</a>", " ( a b c ) ( T ) x"},
    {"plus kept without percent", 7, "<a href='a+b'>x</a>", " ( a+b ) x"},
    {"notes on any tag, name case ignored", 2, "<img TITLE=\"big pic\" href=x>", " ( big pic ) "},
    {"only titles with flag 2", 2, "<a href=x title=y>z</a>", " ( y ) "},
    {"flags 6 without text", 6, "<p title=t>a<td>b<br href=h>", " ( t ) \n ( h ) \n"},
    {"unquoted value ends at blank", 4, "<a href=x y=z>", " ( x ) "},
    {"quote inside unquoted value ends it", 4, "<a href=ab\"cd\">", " ( ab ) "},
    {"other quote inside quotes kept", 6, "<a href=\"it's\" title='say \"hi\"'>",
     " ( it's ) ( say \"hi\" ) "},
    {"backslash escapes", 4, "<a href='a\\'b\\\\c\\ d\\x'>", " ( a'b\\c dx ) "},
    {"blank before = allowed, after it ends the value", 4, "<a href =v title = 't'>", " ( v ) "},
    {"empty value skipped", 4, "<a href='' title=t>", ""},
    {"percent escapes: zero ends, no digit gives ?", 4, "<a href='a%41%g1%4g%00z'>", " ( aA?\x04 ) "},
    {"percent escape cut short", 4, "<a href='ab%4'>", " ( ab ) "},
    {"quotes do not protect >", 5, "<a href='x>y'>t</a>", " ( x ) y'>t"},
    {"references decoded once", 9, "&lt;b&gt; &amp;amp;", "<b> &amp;"},
    {"references decoded after extraction", 9, "<p>a&nbsp;b &#x41;</p>", "\na b A"},
    {"references kept without flag 8", 1, "&lt;b&gt;", "&lt;b&gt;"},
    {"no input", 15, "", ""},
};

// Empty because the base class already supplies GetParam(); the type only ties the test body to
// its table.
class Html2TextTest : public ::testing::TestWithParam<ExtractCase>
{
};

TEST_P(Html2TextTest, Extracts)
{
    const ExtractCase& c = GetParam();
    EXPECT_EQ(html2Text(c.pszHtml, c.nFlags).toStdString(), c.pszText) << c.pszName;
}

// Tests are numbered by row position, so a row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Table, Html2TextTest, ::testing::ValuesIn(s_vCases));

TEST(Html2TextTest, StopsAtZeroByte)
{
    // The length is passed because a plain C string would already end at the zero byte. The six
    // bytes are a, zero, the three of the tag and b; nothing after the zero may come out.
    EXPECT_EQ(html2Text(QByteArray("a\0<p>b", 6), 1), QByteArray("a"));
    EXPECT_EQ(html2Text(QByteArray("<p>x</p>\0", 9), 1), QByteArray("\nx"));
}

TEST(Html2TextTest, BlockTagSet)
{
    // The set holds bare lower-case names. "P" and "/p" are not members, so a caller must fold
    // case and deal with the slash before asking.
    for (const char* psz :
         {"address", "article", "aside",    "blockquote", "details", "dialog", "dd",      "div",
          "dl",      "dt",      "fieldset", "figcaption", "figure",  "footer", "form",    "h1",
          "h2",      "h3",      "h4",       "h5",         "h6",      "header", "hgroup",  "hr",
          "li",      "main",    "nav",      "ol",         "p",       "pre",    "section", "table"})
        EXPECT_TRUE(isBlockTag(psz)) << psz;
    for (const char* psz : {"ul", "tr", "td", "br", "span", "/p", "P", "h7", ""})
        EXPECT_FALSE(isBlockTag(psz)) << psz;
}

// A page of many megabytes with thousands of script elements: every word of the body comes
// out once, no script text does.
TEST(Html2TextTest, LargePageWithManyScripts)
{
    QByteArray sHtml = "<html><head><style>p { color: red }</style></head><body>";
    const int nBlocks = 40000;
    for (int i = 0; i < nBlocks; ++i) {
        sHtml += "<div class='c'>word";
        sHtml += QByteArray::number(i);
        // The script text holds a tag and a lone less-than sign, which would disturb the output if
        // script content were scanned as markup.
        sHtml += "</div><script type='text/javascript'>var s = '<p>not text</p>'; if (a < b) f();</script>\n";
        sHtml += "<SCRIPT>x()</Script><!-- comment <b> -->";
    }
    sHtml += "</body></html>";
    // Each block has about 150 bytes, so 40000 of them make some 6 million, above the limit of
    // 5242880. Shorter blocks would need a higher count.
    ASSERT_GT(sHtml.size(), 5 * 1024 * 1024);

    const QByteArray sText = html2Text(sHtml, 1);
    EXPECT_FALSE(sText.contains("not text"));
    EXPECT_FALSE(sText.contains("x()"));
    EXPECT_FALSE(sText.contains("color"));
    const QList<QByteArray> vLines = sText.split('\n');
    // Each div starts a line, so the text before the first break is empty and word i stands on
    // line i + 1. The count must hold before the lines are indexed.
    ASSERT_EQ(vLines.size(), nBlocks + 1);
    EXPECT_EQ(vLines.first(), QByteArray());
    // Every 997th line is enough, since the count above already covers the rest. Trimming is
    // needed because the line break after the script element leaves a blank behind the word.
    for (int i = 0; i < nBlocks; i += 997)
        EXPECT_EQ(vLines.at(i + 1).trimmed(), "word" + QByteArray::number(i));
}

} // namespace
