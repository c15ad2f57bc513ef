// Character reference decoding: named references of the HTML table, numeric references and
// everything that must be left as written.
#include "core/CharRefDecoder.h"

#include <gtest/gtest.h>

namespace {

// Runs decodeCharRefs on short inputs and compares the bytes it puts out. The HTML cases form one
// table that feeds a parameterised test, so each row is reported as a test of its own, with its
// input printed by PrintTo. Further tests pass an empty table or a small one of their own, which
// shows the numeric decoding and the table lookup apart from the HTML names. The last test covers
// appendUtf8 directly.
struct DecodeCase
{
    const char* pszInput;
    const char* pszExpected;
};

// Shows the case in test names and failure messages.
void PrintTo(const DecodeCase& c, std::ostream* pOut)
{
    *pOut << '"' << c.pszInput << '"';
}

// Decoding is a single pass, so "&amp;lt;" ends as "&lt;". Numeric references hold for 1 to 65535
// with a small "x" and at most eleven decimal digits. 2047 is the last code of two UTF-8 bytes,
// 2048 the first of three.
const DecodeCase s_vHtmlCases[] = {
    {"x &lt; y &amp;&amp; z", "x < y && z"},
    {"&ndash;&mdash;", "--"},
    {"&copy; &trade;", "(c) (tm)"},
    {"[&ensp;][&emsp;][&nbsp;][&thinsp;]", "[  ][    ][ ][ ]"},
    {"a&zwj;b&zwnj;c&lrm;d&rlm;e", "abcde"},
    {"&lsquo;&rsquo;&sbquo;&bdquo;&ldquo;&rdquo;&lsaquo;&rsaquo;", "'''\"\"\"<>"},
    {"&quot;&apos;&circ;&tilde;", "\"'^~"},
    {"&lt", "&lt"},
    {"AT&T", "AT&T"},
    {"a &", "a &"},
    {"&", "&"},
    {"&eacute;", "&eacute;"},
    {"&#65;&#x41;&#x4a;&#x4A;", "AAJJ"},
    {"&#X41;", "&#X41;"},
    {"&#0;|&#65536;|&#x;|&#;", "&#0;|&#65536;|&#x;|&#;"},
    {"&#000000000065;", "&#000000000065;"}, // twelve digits
    {"&#00000000065;", "A"},                // eleven digits
    {"&#xE9;", "\xC3\xA9"},
    {"&#x20AC;", "\xE2\x82\xAC"},
    {"&#xFFFF;", "\xEF\xBF\xBF"},
    {"&#127;&#128;&#2047;&#2048;", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80"},
    {"&#1x2;", "&#1x2;"},
    {"&#65", "&#65"},
    {"&#65 ;", "&#65 ;"},
    {"&amp;lt;", "&lt;"},
    {"&&lt;", "&<"},
    {"\xC3\xBC&lt;\xC3\xBC", "\xC3\xBC<\xC3\xBC"},
    {"", ""},
};

class CharRefHtmlTest : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(CharRefHtmlTest, Decodes)
{
    QByteArray sOut;
    decodeCharRefs(sOut, GetParam().pszInput, g_aHtmlCharRefs, g_nHtmlCharRefs);
    EXPECT_EQ(sOut.toStdString(), GetParam().pszExpected);
}

INSTANTIATE_TEST_SUITE_P(Table, CharRefHtmlTest, ::testing::ValuesIn(s_vHtmlCases));

// References stand at even indices and their replacements after them: 54 entries are 27 pairs, and
// index 52 begins the last one.
TEST(CharRefDecoderTest, TableHasTwentySevenPairsWithAmpLast)
{
    ASSERT_EQ(g_nHtmlCharRefs, 54);
    EXPECT_STREQ(g_aHtmlCharRefs[52], "&amp;");
    EXPECT_STREQ(g_aHtmlCharRefs[0], "&lt;");
}

TEST(CharRefDecoderTest, EmptyTableDecodesNumericOnly)
{
    QByteArray sOut;
    decodeCharRefs(sOut, "&lt;&#65;&amp;", nullptr, 0);
    EXPECT_EQ(sOut, QByteArray("&lt;A&amp;"));
}

TEST(CharRefDecoderTest, AppendsToOutputAndFirstPairWins)
{
    const char* const aTable[] = {"&ab;", "1", "&ab;", "2", "&a", "3"};
    QByteArray sOut("pre:");
    // "&ab;" takes the first of its two pairs and gives "1". "&a" has no semicolon in the table
    // and needs none in the text, so "&ax" gives "3x".
    decodeCharRefs(sOut, "&ab;&ax&a", aTable, 6);
    EXPECT_EQ(sOut, QByteArray("pre:13x3"));
}

TEST(CharRefDecoderTest, AppendUtf8Lengths)
{
    // The zero ends the list and, with true passed, is written as the last byte. 0x80000000 adds
    // nothing to the expected bytes.
    const quint32 aCodes[] = {0x41, 0xE9, 0x20AC, 0x1F600, 0x200000, 0x4000000, 0x7FFFFFFF, 0x80000000u, 0};
    QByteArray s;
    appendUtf8(s, aCodes, true);
    const QByteArray sExpected = QByteArray::fromHex("41"
                                                     "c3a9"
                                                     "e282ac"
                                                     "f09f9880"
                                                     "f888808080"
                                                     "fc8480808080"
                                                     "fdbfbfbfbfbf"
                                                     "00");
    EXPECT_EQ(s.toHex(), sExpected.toHex());
}

} // namespace
