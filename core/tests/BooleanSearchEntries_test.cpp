// Boolean search phrases: parsing, the text test under the one rule both search routes
// share, the words to highlight, the operator words, and combining hit sets.
#include "core/BooleanSearchEntries.h"

#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Checks phrase parsing, matching, logging and the combining of hit sets against tables and small
// sets built by hand. termsOf parses a phrase and writes each stored term as its operator word and
// text, so that one string comparison covers the terms, their operators and their order. The
// matching test parses in the same way but then calls the object with a text. Tests that read log
// lines create their LogCapture before the calls that write them.
QString termsOf(const char* pszPhrase)
{
    _CBooleanSearchEntries v;
    v.init(QString::fromUtf8(pszPhrase));
    QStringList vOut;
    for (const auto& x : v)
        vOut << logicOprText(x.first) + QLatin1Char(' ') + x.second;
    return vOut.join(QStringLiteral(", "));
}

// A sign is an operator when it stands alone or begins a word; inside a word it is text. A term
// with no operator before it gets AND, the first one included, which is why "alpha or beta" starts
// with "AND alpha". Quotes do not hold words together, and operators with no word after them leave
// no term.
TEST(BooleanSearchEntries, ParsesPhrasesIntoTerms)
{
    const struct
    {
        const char* pszPhrase;
        const char* pszTerms;
    } vCases[] = {
        {"alpha beta", "AND alpha, AND beta"},
        {"alpha and beta", "AND alpha, AND beta"},
        {"alpha AND beta", "AND alpha, AND beta"},
        {"a+b", "AND a+b"}, // glued between letters: one term
        {"alpha or beta", "AND alpha, OR beta"},
        {"alpha Or beta", "AND alpha, OR beta"},
        {"alpha -beta", "AND alpha, NOT beta"},
        {"alpha not beta", "AND alpha, NOT beta"},
        {"alpha NOT beta", "AND alpha, NOT beta"},
        {"-beta alpha", "AND alpha, NOT beta"}, // glued NOT terms are deferred
        {"!beta alpha", "AND alpha, NOT beta"},
        {"not beta alpha", "NOT beta, AND alpha"}, // a standalone NOT keeps its place
        {"- beta alpha", "NOT beta, AND alpha"},
        {"or alpha or beta", "OR alpha, OR beta"},
        {"|alpha ||beta", "OR alpha, OR |beta"}, // "||" glued: one "|" cut
        {"+alpha &beta &&gamma", "AND alpha, AND beta, AND &gamma"},
        {"alpha | beta || gamma", "AND alpha, OR beta, OR gamma"},
        {"alpha & beta && gamma + delta", "AND alpha, AND beta, AND gamma, AND delta"},
        {"* alpha *", "AND alpha"},
        {"\"quoted words\"", "AND \"quoted, AND words\""},
        {"  alpha\t\r\n beta  ", "AND alpha, AND beta"},
        {"- beta", "NOT beta"},
        {"*", ""},
        {"+ - | &&", ""},
        {"-", ""},
        {"", ""},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(termsOf(c.pszPhrase), QString::fromUtf8(c.pszTerms)) << c.pszPhrase;
}

// "alpha or beta" is stored as AND alpha, OR beta. For the text "beta" the AND part fails, but the
// OR term occurs, so the phrase holds.
TEST(BooleanSearchEntries, TextTestFollowsTheSharedRule)
{
    // No NOT term, and every AND term (when there are any) or at least one OR term; a
    // phrase of NOT terms only holds for every text without them.
    const struct
    {
        const char* pszPhrase;
        const char* pszText;
        bool bMatch;
    } vCases[] = {
        {"alpha beta", "Beta and ALPHA", true},
        {"alpha beta", "alpha only", false},
        {"alpha", "alphabet", true}, // substrings, any case
        {"alpha or beta", "beta", true},
        {"alpha or beta", "alpha", true},
        {"alpha or beta", "gamma", false},
        {"or alpha or beta", "beta", true},
        {"or alpha or beta", "gamma", false}, // OR terms only: one must occur
        {"alpha -beta", "alpha", true},
        {"alpha -beta", "alpha beta", false},
        {"alpha or gamma -beta", "gamma beta", false}, // NOT excludes OR hits too
        {"-beta", "gamma", true},
        {"-beta", "beta", false},
        {"not beta not gamma", "delta", true},
        {"*", "anything", true},
        {"", "", true},
    };
    for (const auto& c : vCases) {
        // Each row gets its own object, so no term of an earlier phrase can take part in the
        // result.
        _CBooleanSearchEntries v;
        v.init(QString::fromUtf8(c.pszPhrase));
        EXPECT_EQ(v(QString::fromUtf8(c.pszText)), c.bMatch) << c.pszPhrase << " / " << c.pszText;
    }
}

TEST(BooleanSearchEntries, TextToFindAndLog)
{
    tarnel_test::LogCapture xLog;
    _CBooleanSearchEntries v;
    // The glued NOT term is moved behind the others, which is the order the log line shows. The
    // words to find leave it out, since a hit does not contain it.
    v.init(QStringLiteral("alpha -beta or gamma"));
    EXPECT_EQ(v.textToFind(), QStringLiteral("alpha gamma"));
    EXPECT_TRUE(
        xLog.texts(QtDebugMsg).contains(QStringLiteral("Boolean phrase: AND alpha, OR gamma, NOT beta")))
        << xLog.lines().join(QLatin1Char('\n')).toStdString();

    // Drops the line of the first phrase; the check for an empty log below would otherwise fail
    // because of it.
    xLog.clear();
    _CBooleanSearchEntries vNone;
    vNone.init(QStringLiteral("* + -"));
    EXPECT_TRUE(vNone.textToFind().isEmpty());
    EXPECT_TRUE(xLog.lines().isEmpty()); // no terms, no line
}

// The codes are 0 for AND, 1 for OR, 2 for NOT and -1 for a word that is no operator. Case and
// surrounding blanks do not count. The doubled signs give -1 here, although the parser accepts
// them standing alone.
TEST(BooleanSearchEntries, OperatorWords)
{
    const struct
    {
        const char* psz;
        int n;
    } vCases[] = {
        {"+", 0},       {"&", 0},   {" AND ", 0}, {"all", 0}, {"|", 1},    {"Or", 1},   {"any", 1},
        {"-", 2},       {"!", 2},   {"^", 2},     {"~", 2},   {"not", 2},  {"None", 2}, {"no", 2},
        {"without", 2}, {"&&", -1}, {"||", -1},   {"", -1},   {"xor", -1},
    };
    for (const auto& c : vCases)
        EXPECT_EQ(logicOprOf(QString::fromLatin1(c.psz)), c.n) << c.psz;
    EXPECT_EQ(logicOprText(1), QStringLiteral("OR"));
    EXPECT_EQ(logicOprText(7), QStringLiteral("?"));
}

TEST(BooleanSearchEntries, CombinesHitSets)
{
    auto set = [](std::initializer_list<const char*> v) {
        _CPredSet<QString> x;
        for (const char* p : v)
            x(QString::fromLatin1(p));
        return x;
    };
    // One set runs through all the steps, so their order matters: {1,2,3} AND {2,3,4} leaves
    // {2,3}, OR {9} makes {2,3,9}, and NOT {3} leaves {2,9}.
    _CPredSet<QString> r;
    _CBooleanSearchEntry(0, QStringLiteral("a"))(r, set({"1", "2", "3"})); // AND into empty: the hits
    EXPECT_EQ(r, set({"1", "2", "3"}));
    _CBooleanSearchEntry(0, QStringLiteral("b"))(r, set({"2", "3", "4"}));
    EXPECT_EQ(r, set({"2", "3"}));
    _CBooleanSearchEntry(1, QStringLiteral("c"))(r, set({"9"}));
    EXPECT_EQ(r, set({"2", "3", "9"}));
    _CBooleanSearchEntry(2, QStringLiteral("d"))(r, set({"3"}));
    EXPECT_EQ(r, set({"2", "9"}));

    _CPredSet<QString> vEmpty;
    _CBooleanSearchEntry(2, QStringLiteral("d"))(vEmpty, set({"3"})); // NOT into empty stays empty
    EXPECT_TRUE(vEmpty.empty());

    tarnel_test::LogCapture xLog;
    // An unknown operator empties the result and logs a warning. The debug line gives the sizes
    // before and after, here 2 for {2,9} and then 0.
    _CBooleanSearchEntry(5, QStringLiteral("x"))(r, set({"2"}));
    EXPECT_TRUE(r.empty());
    EXPECT_TRUE(xLog.texts(QtWarningMsg).contains(QStringLiteral("Bad boolean operator.")));
    EXPECT_TRUE(xLog.texts(QtDebugMsg).contains(QStringLiteral("boolean/?: 2 --> 0")));
}

} // namespace
