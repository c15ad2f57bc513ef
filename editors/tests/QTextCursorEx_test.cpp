// URL and thread-tag detection around a text cursor, with the shipped definitions and
// with definitions whose patterns overlap.
#include "EditorsTestEnv.h"
#include "editors/QTextCursorEx.h"
#include "widgets/UiResponder.h"
#include "testsupport/LogCapture.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

QTextCursorEx cursorAt(QTextDocument& xDoc, int nPos)
{
    QTextCursor c(&xDoc);
    c.setPosition(nPos);
    return QTextCursorEx(c);
}

// The class-wide lists are filled once per process; the tests that need their own
// definitions run first in a fresh process (each test case is its own process under
// CTest) and are skipped when another test has filled the lists already.
bool freshPatterns()
{
    return QTextCursorEx::urlPatterns().isEmpty() && QTextCursorEx::threadPatterns().isEmpty();
}

void loadShipped()
{
    editors_test::resetSettings();
    if (QTextCursorEx::urlPatterns().isEmpty())
        QTextCursorEx::loadUrlPatterns();
    if (QTextCursorEx::threadPatterns().isEmpty())
        QTextCursorEx::loadThreadPatterns();
}

TEST(TextCursorEx, ShippedUrlsAroundTheCaret)
{
    loadShipped();
    ASSERT_FALSE(QTextCursorEx::urlPatterns().isEmpty());
    QTextDocument xDoc;
    xDoc.setPlainText(QStringLiteral("see https://www.example.org/a?b=1, then www.x.org.\n\nnothing"));
    const struct
    {
        int nPos;
        const char* pszUrl;
    } vCases[] = {
        {0, ""},
        {4, "https://www.example.org/a?b=1"},  // at its first character
        {12, "https://www.example.org/a?b=1"}, // both patterns cover it: the first one decides
        {33, "https://www.example.org/a?b=1"}, // right after its last character
        {34, ""},                              // the comma is left outside
        {45, "www.x.org"},
        {51, ""}, // an empty block
        {55, ""},
    };
    for (const auto& c : vCases) {
        const auto x = cursorAt(xDoc, c.nPos).detectUrl();
        EXPECT_EQ(x.first, QString::fromUtf8(c.pszUrl)) << c.nPos;
        if (x.first.isEmpty()) {
            EXPECT_TRUE(x.second.isNull()) << c.nPos;
        } else {
            EXPECT_EQ(x.second.selectedText(), x.first) << c.nPos;
        }
    }
    // Any column.
    const QTextCursorEx c = cursorAt(xDoc, 0);
    EXPECT_EQ(c._matchUrl(QStringLiteral("a www.b.c and http://d.e"), -1).captured(),
              QStringLiteral("http://d.e"));
    EXPECT_FALSE(QTextCursorEx(QTextCursor())._matchUrl(QStringLiteral("http://x.y"), -1).hasMatch());
    EXPECT_TRUE(QTextCursorEx(QTextCursor()).detectUrl().first.isEmpty());
}

TEST(TextCursorEx, ShippedThreadTags)
{
    loadShipped();
    QTextDocument xDoc;
    xDoc.setPlainText(QStringLiteral("a [[  Big \t  Plan ]] b \u3010\u3010\u5de5\u4f5c\u3011\u3011 [[ ]]"));
    auto x = cursorAt(xDoc, 5).detectThread();
    EXPECT_EQ(x.first, QStringLiteral("Big Plan"));
    EXPECT_EQ(x.second.selectedText(), QStringLiteral("Big \t  Plan")); // as written
    EXPECT_EQ(x.second.selectionStart(), 6);
    x = cursorAt(xDoc, 2).detectThread(); // at the opening brackets
    EXPECT_EQ(x.first, QStringLiteral("Big Plan"));
    x = cursorAt(xDoc, 25).detectThread();
    EXPECT_EQ(x.first, QStringLiteral("\u5de5\u4f5c"));
    EXPECT_TRUE(cursorAt(xDoc, 31).detectThread().first.isEmpty()); // blank name
    EXPECT_TRUE(cursorAt(xDoc, 0).detectThread().second.isNull());
}

// Nothing loads the lists at start-up: the first detection in an editor (here a URL's, what
// a document without thread tags and the rich editor look for) reads both definitions, once
// for the process. The editors' input tests meet the thread detection as the first one.
TEST(TextCursorEx, TheFirstDetectionLoadsBothListsOnce)
{
    if (!freshPatterns())
        GTEST_SKIP() << "the patterns of this process are loaded already";
    editors_test::resetSettings();
    tarnel_test::LogCapture xLog;
    QTextDocument xDoc;
    xDoc.setPlainText(QStringLiteral("see https://www.example.org/a now [[T]]"));
    EXPECT_EQ(cursorAt(xDoc, 10).detectUrl().first, QStringLiteral("https://www.example.org/a"));
    EXPECT_FALSE(QTextCursorEx::urlPatterns().isEmpty());
    EXPECT_FALSE(QTextCursorEx::threadPatterns().isEmpty());
    EXPECT_EQ(cursorAt(xDoc, 36).detectThread().first, QStringLiteral("T"));
    EXPECT_TRUE(cursorAt(xDoc, 0)._matchUrl(QStringLiteral("www.x.org"), -1).hasMatch());
    EXPECT_EQ(xLog.containing(QStringLiteral("Url patterns:")).size(), 1);
    EXPECT_EQ(xLog.containing(QStringLiteral("Thread patterns:")).size(), 1);
}

TEST(TextCursorEx, LoadingTwiceChangesNothing)
{
    loadShipped();
    const auto vUrls = QTextCursorEx::urlPatterns();
    const auto vThreads = QTextCursorEx::threadPatterns();
    tarnel_test::LogCapture xLog;
    EXPECT_TRUE(QTextCursorEx::loadUrlPatterns());
    EXPECT_TRUE(QTextCursorEx::loadThreadPatterns());
    EXPECT_EQ(QTextCursorEx::urlPatterns(), vUrls);
    EXPECT_EQ(QTextCursorEx::threadPatterns(), vThreads);
    EXPECT_EQ(xLog.containing(QStringLiteral("Url patterns: %1").arg(vUrls.size())).size(), 1);
    EXPECT_EQ(xLog.containing(QStringLiteral("Thread patterns: %1").arg(vThreads.size())).size(), 1);
}

TEST(TextCursorEx, FirstUrlPatternAndLastThreadPatternWin)
{
    if (!freshPatterns())
        GTEST_SKIP() << "the patterns of this process are loaded already";
    editors_test::_CScratchSupport xSupport;
    ASSERT_TRUE(xSupport.definition(QStringLiteral("url"),
                                    QStringLiteral("var vTags = [{classname: 'url', pattern: 'ab[0-9]'},"
                                                   " {classname: 'url', pattern: 'xab[0-9]+'},"
                                                   " {classname: 'url', pattern: 'ab[0-9]'}];")));
    ASSERT_TRUE(xSupport.definition(
        QStringLiteral("thread"), QStringLiteral("var vTags = [{classname: 'thread', pattern: '<(\\\\w+)>'},"
                                                 " {classname: 'thread', pattern: '<(\\\\w)'}];")));
    EXPECT_TRUE(QTextCursorEx::loadUrlPatterns());
    EXPECT_TRUE(QTextCursorEx::loadThreadPatterns());
    EXPECT_EQ(QTextCursorEx::urlPatterns().size(), 2); // the repeated pattern is kept once

    QTextDocument xDoc;
    xDoc.setPlainText(QStringLiteral("xab123 <name>"));
    const auto xUrl = cursorAt(xDoc, 2).detectUrl();
    EXPECT_EQ(xUrl.first, QStringLiteral("ab1"));
    EXPECT_EQ(xUrl.second.selectionStart(), 1);
    // Both thread patterns match; the later one decides.
    const auto xThread = cursorAt(xDoc, 8).detectThread();
    EXPECT_EQ(xThread.first, QStringLiteral("n"));
    EXPECT_EQ(xThread.second.selectionStart(), 8);
    EXPECT_EQ(xThread.second.selectionEnd(), 9);
}

// Start-up runs both definitions in one script engine: the thread definition's own list is
// read, not the one the URL definition left in the engine under the other name.
TEST(TextCursorEx, BothDefinitionsInOneEngineReadTheirOwnLists)
{
    if (!freshPatterns())
        GTEST_SKIP() << "the patterns of this process are loaded already";
    editors_test::_CScratchSupport xSupport;
    ASSERT_TRUE(xSupport.definition(QStringLiteral("url"),
                                    QStringLiteral("var vTags = [{classname: 'url', pattern: 'ab[0-9]'}];")));
    ASSERT_TRUE(xSupport.definition(
        QStringLiteral("thread"),
        QStringLiteral("var vKeywords = [{classname: 'thread', pattern: '<(\\\\w+)>'}];")));
    tarnel_test::LogCapture xLog;
    QTextCursorEx::loadUrlAndThreadPatterns();
    ASSERT_EQ(QTextCursorEx::urlPatterns().size(), 1);
    EXPECT_EQ(QTextCursorEx::urlPatterns().at(0).pattern(), QStringLiteral("ab[0-9]"));
    ASSERT_EQ(QTextCursorEx::threadPatterns().size(), 1);
    EXPECT_EQ(QTextCursorEx::threadPatterns().at(0).pattern(), QStringLiteral("<(\\w+)>"));
    const QStringList vLines = xLog.containing(QStringLiteral(" patterns: 1"));
    ASSERT_EQ(vLines.size(), 2);
    EXPECT_TRUE(vLines.at(0).contains(QLatin1String("Url patterns: 1")));
    EXPECT_TRUE(vLines.at(1).contains(QLatin1String("Thread patterns: 1")));
}

TEST(TextCursorEx, AFailingDefinitionLeavesTheListEmpty)
{
    if (!freshPatterns())
        GTEST_SKIP() << "the patterns of this process are loaded already";
    editors_test::_CScratchSupport xSupport;
    ASSERT_TRUE(xSupport.definition(QStringLiteral("url"), QStringLiteral("var vTags = ;")));
    _CUiResponder::_CScope xScope;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(0x400));
    tarnel_test::LogCapture xLog;
    EXPECT_FALSE(QTextCursorEx::loadUrlPatterns());
    EXPECT_TRUE(QTextCursorEx::urlPatterns().isEmpty());
    EXPECT_EQ(xLog.containing(QStringLiteral("Url patterns: 0")).size(), 1);
    QTextDocument xDoc;
    xDoc.setPlainText(QStringLiteral("http://a.b"));
    EXPECT_TRUE(cursorAt(xDoc, 3).detectUrl().first.isEmpty());
}

} // namespace
