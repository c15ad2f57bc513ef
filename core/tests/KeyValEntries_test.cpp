// Grammar of key=value text: parsing, serialising, string lookup and store, and the
// escape form that keeps values with line breaks on one line.
#include "core/KeyValEntries.h"

#include <gtest/gtest.h>

namespace {

// Fixes the text grammar of key=value entries in both directions. One table feeds text to
// unserialize and looks a key up with iniGet; the other stores a value with iniPut, serializes,
// parses the result into fresh entries and expects the same value back. The single tests cover
// what the tables do not: parsing into entries that already hold a key, output order and line
// separator, and how keys are trimmed, refused and compared.
struct KeyValParseCase
{
    const char* pszName;
    const char* pszText;
    // The number of lines accepted as key=value, which unserialize returns. Repeated keys count
    // too, so k=1 followed by k=2 gives 2 although one entry remains.
    int nLines;
    const char* pszKey;
    bool bFound;
    // Compared only when bFound is true; otherwise the lookup must give its default.
    const char* pszValue;
};

// Blanks are trimmed around the whole line and around the key, but those right after the equals
// sign belong to the value. So a line of blank, tab, k = v, blank, tab gives key k and value v
// with one leading blank. LF, CRLF and a lone CR each end a line.
const KeyValParseCase s_vKeyValParseCases[] = {
    {"blank after = kept", "k= v", 1, "k", true, " v"},
    {"ends with first =", "k=", 1, "k", true, ""},
    {"later = belong to value", "k=a=b=c", 1, "k", true, "a=b=c"},
    {"line starting with = skipped", "=v", 0, "", false, ""},
    {"line without = skipped", "novalue", 0, "novalue", false, ""},
    {"hash is no comment", "#k=1", 1, "#k", true, "1"},
    {"slashes are no comment", "//sCaption=Hello", 1, "//sCaption", true, "Hello"},
    {"first duplicate wins", "k=1\nk=2", 2, "k", true, "1"},
    {"CRLF", "a=1\r\nk=2\r\n", 2, "k", true, "2"},
    {"lone CR", "a=1\rk=2\r", 2, "k", true, "2"},
    {"blank lines and lines of blanks", "\n\n   \n\t\nk=2\n\n", 1, "k", true, "2"},
    {"blanks and tabs around the line", " \t k = v \t ", 1, "k", true, " v"},
    {"inner blanks of a key", "a b = v", 1, "a b", true, " v"},
    {"key trimmed before =", "k\t=v", 1, "k", true, "v"},
};

// Empty on purpose: the base class supplies GetParam(), and TEST_P needs a class of its own to
// attach the rows to.
class ParseTest : public ::testing::TestWithParam<KeyValParseCase>
{
};

TEST_P(ParseTest, LineGivesEntry)
{
    const KeyValParseCase& c = GetParam();
    _CKeyValEntries xEntries;
    EXPECT_EQ(xEntries.unserialize(QString::fromUtf8(c.pszText)), c.nLines) << c.pszName;
    QString sVal;
    EXPECT_EQ(iniGet(xEntries, QString::fromUtf8(c.pszKey), sVal, QStringLiteral("DEF")), c.bFound)
        << c.pszName;
    // No row has DEF as its value, so a default returned for a key that should be found cannot
    // pass as a match.
    EXPECT_EQ(sVal, c.bFound ? QString::fromUtf8(c.pszValue) : QStringLiteral("DEF")) << c.pszName;
}

// TEST_P only defines the body; without this line no row of the table would run.
INSTANTIATE_TEST_SUITE_P(KeyValEntries, ParseTest, ::testing::ValuesIn(s_vKeyValParseCases));

TEST(KeyValEntries, ParsingKeepsExistingValue)
{
    _CKeyValEntries xEntries(QStringLiteral("k=old"));
    // The line k=new is counted in the result of 2 but does not overwrite old, the same rule as
    // for duplicates within one text. Only n is added, which makes two entries.
    EXPECT_EQ(xEntries.unserialize(QStringLiteral("k=new\nn=1")), 2);
    QString sVal;
    ASSERT_TRUE(iniGet(xEntries, QStringLiteral("k"), sVal, QString()));
    EXPECT_EQ(sVal, QStringLiteral("old"));
    EXPECT_EQ(xEntries.count(), 2);
}

TEST(KeyValEntries, SerialiseInOrdinalKeyOrder)
{
    _CKeyValEntries xEntries;
    EXPECT_EQ(xEntries.serialize(), QString());
    ASSERT_TRUE(iniPut(xEntries, QStringLiteral("b"), QStringLiteral("1")));
    EXPECT_EQ(xEntries.serialize(), QStringLiteral("b=1"));
    ASSERT_TRUE(iniPut(xEntries, QStringLiteral("B"), QStringLiteral("2")));
    ASSERT_TRUE(iniPut(xEntries, QStringLiteral("a"), QStringLiteral("3")));
    // Keys sort by character code, not alphabetically: B (0x42) comes before a (0x61), and a
    // before b.
    EXPECT_EQ(xEntries.serialize(), QStringLiteral("B=2\na=3\nb=1"));

    // The second argument is the separator used by serialize. It stands between entries only, so
    // the text does not end with a line break.
    _CKeyValEntries xCrLf(QString(), QStringLiteral("\r\n"));
    ASSERT_TRUE(iniPut(xCrLf, QStringLiteral("x"), QStringLiteral("1")));
    ASSERT_TRUE(iniPut(xCrLf, QStringLiteral("y"), QStringLiteral("2")));
    EXPECT_EQ(xCrLf.serialize(), QStringLiteral("x=1\r\ny=2"));
}

// Keys are trimmed both when stored and when looked up, so either side may carry blanks. A key
// that is empty after trimming is refused: iniPut returns false and adds nothing, which keeps the
// count at 2, and iniGet returns false but still writes the default.
TEST(KeyValEntries, KeysAreTrimmedAndNeverEmpty)
{
    _CKeyValEntries xEntries;
    ASSERT_TRUE(iniPut(xEntries, QStringLiteral("  k \t"), QStringLiteral("v")));
    QString sVal;
    EXPECT_TRUE(iniGet(xEntries, QStringLiteral("k"), sVal, QString()));
    EXPECT_EQ(sVal, QStringLiteral("v"));
    ASSERT_TRUE(iniPut(xEntries, QStringLiteral("m"), QStringLiteral("w")));
    EXPECT_TRUE(iniGet(xEntries, QStringLiteral(" m "), sVal, QString()));
    EXPECT_EQ(sVal, QStringLiteral("w"));

    EXPECT_FALSE(iniPut(xEntries, QString(), QStringLiteral("x")));
    EXPECT_FALSE(iniPut(xEntries, QStringLiteral("   "), QStringLiteral("x")));
    EXPECT_FALSE(iniGet(xEntries, QStringLiteral("  "), sVal, QStringLiteral("d")));
    EXPECT_EQ(sVal, QStringLiteral("d"));
    EXPECT_EQ(xEntries.count(), 2);
}

TEST(KeyValEntries, CaseSensitiveKeys)
{
    _CKeyValEntries xEntries(QStringLiteral("Key=1\nkey=2"));
    QString sVal;
    EXPECT_TRUE(iniGet(xEntries, QStringLiteral("Key"), sVal, QString()));
    EXPECT_EQ(sVal, QStringLiteral("1"));
    EXPECT_TRUE(iniGet(xEntries, QStringLiteral("key"), sVal, QString()));
    EXPECT_EQ(sVal, QStringLiteral("2"));
    EXPECT_FALSE(iniGet(xEntries, QStringLiteral("KEY"), sVal, QString()));
}

TEST(KeyValEntries, TrailingCarriageReturnsDropped)
{
    _CKeyValEntries xEntries;
    // Carriage returns at the very end of a value are dropped for good and do not trigger the
    // escape form. One inside a value, as in the inner CRLF row below, is kept and escaped.
    ASSERT_TRUE(iniPut(xEntries, QStringLiteral("k"), QStringLiteral("v\r\r")));
    EXPECT_EQ(xEntries.serialize(), QStringLiteral("k=v"));
}

// A folder setting ending in a blank used to lose the blank at the next start, since
// reading trims each line: the last white space is now written in the escape form.
TEST(KeyValEntries, TrailingBlanksSurviveAReparse)
{
    _CKeyValEntries xEntries;
    ASSERT_TRUE(iniPut(xEntries, QStringLiteral("k"), QStringLiteral(" v  ")));
    QString sVal;
    ASSERT_TRUE(iniGet(xEntries, QStringLiteral("k"), sVal, QString()));
    EXPECT_EQ(sVal, QStringLiteral(" v  "));
    // The first lookup reads the value from memory; only parsing the serialized text again runs it
    // through the trimming that would eat the last blanks.
    _CKeyValEntries xReread(xEntries.serialize());
    ASSERT_TRUE(iniGet(xReread, QStringLiteral("k"), sVal, QString()));
    EXPECT_EQ(sVal, QStringLiteral(" v  "));
}

// The escape form covers values, not keys. A key with an equals sign is stored and written as it
// is, but a line is split at its first one, so a=b with value c comes back as key a with value
// b=c.
TEST(KeyValEntries, KeyWithInnerEqualsSplitsOnReparse)
{
    _CKeyValEntries xEntries;
    ASSERT_TRUE(iniPut(xEntries, QStringLiteral("a=b"), QStringLiteral("c")));
    EXPECT_EQ(xEntries.serialize(), QStringLiteral("a=b=c"));
    _CKeyValEntries xReread(xEntries.serialize());
    QString sVal;
    ASSERT_TRUE(iniGet(xReread, QStringLiteral("a"), sVal, QString()));
    EXPECT_EQ(sVal, QStringLiteral("b=c"));
}

// A value with a line break used to be cut at the break, its tail turning into a line
// (or a stray key) of its own; it must come back whole after a save and load.
struct RoundTripCase
{
    const char* pszName;
    const char* pszValue;
    const char* pszStored; // the text after "k=" in the file
};

const RoundTripCase s_vRoundTrips[] = {
    {"inner LF", "line1\nline2", "\\:line1\\nline2"},
    {"inner CRLF", "a\r\nb", "\\:a\\r\\nb"},
    {"stray key after break", "x\nother=1", "\\:x\\nother=1"},
    {"backslashes with break", "C:\\dir\n\\n", "\\:C:\\\\dir\\n\\\\n"},
    {"leading LF", "\nv", "\\:\\nv"},
    {"value that looks escaped", "\\:abc", "\\:\\\\:abc"},
    {"plain backslashes untouched", "C:\\new\\r", "C:\\new\\r"},
    {"plain value untouched", " a=b", " a=b"},
    {"blank inside and at the end", " a=b ", "\\: a=b\\u0020"},
    {"trailing blank", "/home/me/My Notes ", "\\:/home/me/My Notes\\u0020"},
    {"trailing blanks and tab", "x \t", "\\:x \\u0009"},
    {"trailing no-break space", "x\xc2\xa0", "\\:x\\u00a0"},
    {"only a blank", " ", "\\:\\u0020"},
    {"break then blank", "a\n ", "\\:a\\n\\u0020"},
    {"code-like text kept", "\\:\\u00zz", "\\:\\\\:\\\\u00zz"},
};

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(RoundTripTest, ValueSurvivesSaveAndLoad)
{
    const RoundTripCase& c = GetParam();
    const QString sValue = QString::fromUtf8(c.pszValue);
    _CKeyValEntries xEntries;
    ASSERT_TRUE(iniPut(xEntries, QStringLiteral("k"), sValue));
    // A second entry sorted after k shows that the value neither spills into the next line nor
    // swallows it.
    ASSERT_TRUE(iniPut(xEntries, QStringLiteral("z"), QStringLiteral("last")));
    const QString sText = xEntries.serialize();
    EXPECT_EQ(sText, QStringLiteral("k=") + QString::fromUtf8(c.pszStored) + QStringLiteral("\nz=last"))
        << c.pszName;

    _CKeyValEntries xReread(sText);
    // A third entry would mean that the tail of a value became a key of its own, as other=1 would
    // in the stray key row.
    EXPECT_EQ(xReread.count(), 2) << c.pszName;
    QString sVal;
    ASSERT_TRUE(iniGet(xReread, QStringLiteral("k"), sVal, QString())) << c.pszName;
    EXPECT_EQ(sVal, sValue) << c.pszName;
}

INSTANTIATE_TEST_SUITE_P(KeyValEntries, RoundTripTest, ::testing::ValuesIn(s_vRoundTrips));

} // namespace
