// The words of a find phrase that match highlighting uses.
#include "core/QueryItem.h"

#include <gtest/gtest.h>

namespace {

// Feeds phrases to findPhraseStripped and compares the words left, joined by single spaces. Plain
// phrases lose operator words, negated terms and punctuation; regular expressions lose classes,
// quantifiers and escapes. The static form takes phrase and mode as arguments, the member form
// takes them from the query.
TEST(QueryItemStripped, TableOfPhrases)
{
    const struct
    {
        const char* pszPhrase;
        bool bRegExp;
        const char* pszWords;
    } vCases[] = {
        {"  red   apple ", false, "red apple"},
        {"red and apple", false, "red apple"},
        {"red AND apple OR pear", false, "red apple pear"},
        {"red -apple pear", false, "red pear"},
        {"red not apple", false, "red"},
        {"!apple red", false, "red"},
        {"red|pear", false, "red pear"}, // one term; the bar is punctuation
        {"| red | pear", false, "red pear"},
        {"* + - |", false, ""},
        {"c++ & c#", false, "c c"},
        {"\xc3\xa4pfel, birnen.", false, "\xc3\xa4pfel birnen"},
        {"foo[a-z]+bar", true, "foo bar"},
        {"a[0-9]b[x]c", true, "a c"}, // greedy: first "[" to last "]"
        {"x{2,3}y", true, "x y"},
        {"\\bword\\b", true, "word"},
        {"\\x41BC", true, "41BC"}, // the plain backslash alternative wins first
        {"^(one|two)$", true, "one two"},
    };
    for (const auto& c : vCases) {
        EXPECT_EQ(_CQueryItem::findPhraseStripped(QString::fromUtf8(c.pszPhrase), c.bRegExp),
                  QString::fromUtf8(c.pszWords))
            << c.pszPhrase << " regexp=" << c.bRegExp;
    }
}

TEST(QueryItemStripped, MemberFormUsesTheStoredPhraseAndFlag)
{
    _CQueryItem q(QStringLiteral("alpha -beta"), 2);
    EXPECT_EQ(q.findPhraseStripped(), QStringLiteral("alpha"));
    // Only the flag changes, not the phrase. As a regular expression the minus no longer negates
    // and merely separates, so "beta" returns to the result.
    q.m_bMatchRegExp = true;
    EXPECT_EQ(q.findPhraseStripped(), QStringLiteral("alpha beta"));
}

} // namespace
