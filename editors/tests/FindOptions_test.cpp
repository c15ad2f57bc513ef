// Find options: the tree panes' item test and the flag names.
#include "editors/FindOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(FindOptions, MatchTable)
{
    const struct
    {
        const char* pszText;
        const char* pszPattern;
        bool bCaseSensitive;
        bool bMatch;
    } vCases[] = {
        // plain substring, case by the flag
        {"Hello World", "world", false, true},
        {"Hello World", "world", true, false},
        {"Hello World", "World", true, true},
        {"Hello World", "xyz", false, false},
        // slash form: a regular expression, case-insensitive only with the trailing i
        {"Hello World", "/w.rld/i", false, true},
        {"Hello World", "/w.rld/", false, false},
        {"Hello World", "/W.rld/", false, true},
        {"Hello World", "/w.rld/", true, false},
        {"Hello World", "/^hello/i", true, true},
        // everything between the first and the last slash
        {"a/b", "/a/b/", false, true},
        // two slashes: the empty expression matches everything
        {"anything", "//", false, true},
        {"", "//", false, true},
        // one slash is a plain slash
        {"a/b", "/", false, true},
        {"ab", "/", false, false},
        // an invalid expression matches nothing
        {"((", "/((/", false, false},
    };
    for (const auto& c : vCases) {
        _CFindOptions x;
        x.bCaseSensitive = c.bCaseSensitive;
        EXPECT_EQ(x.match(QString::fromUtf8(c.pszText), QString::fromUtf8(c.pszPattern)), c.bMatch)
            << c.pszText << " ~ " << c.pszPattern << " case=" << c.bCaseSensitive;
    }
}

TEST(FindOptions, OnlyTheCaseFlagCountsForMatch)
{
    _CFindOptions x;
    x.bRegExp = true;
    x.bWholeWords = true;
    EXPECT_TRUE(x.match(QStringLiteral("a.b"), QStringLiteral("."))); // still plain text
    EXPECT_FALSE(x.match(QStringLiteral("ab"), QStringLiteral(".")));
    EXPECT_TRUE(x.match(QStringLiteral("wordy"), QStringLiteral("word")));
}

TEST(FindOptions, ToStringTable)
{
    _CFindOptions xNone;
    EXPECT_EQ(xNone.toString(QStringLiteral(",")), QString());

    _CFindOptions x;
    x.bWrapAround = true;
    x.bBackward = true;
    EXPECT_EQ(x.toString(QStringLiteral(",")), QStringLiteral("Backward,WrapAround"));

    _CFindOptions xAll;
    xAll.bRegExp = xAll.bCaseSensitive = xAll.bWholeWords = xAll.bBackward = xAll.bWrapAround =
        xAll.bAllOccurrences = true;
    EXPECT_EQ(xAll.toString(QStringLiteral(" | ")),
              QStringLiteral("RegExp | CaseSensitive | WholeWords | Backward | WrapAround | AllOccurrences"));
}

} // namespace
