// The global script functions: log routes, message boxes and prompts, the checksum,
// include and sleep.
#include "ScriptFixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using plugins_test::_CScriptFixture;
using Answer = _CUiResponder::_CAnswer;

// Each log function must write one entry whose text is the argument with "js: " in front and whose
// type number depends on the function.
TEST(GlobalFunctions, LogRoutes)
{
    // The trailing 'done' becomes the result only if all eight calls return, so it also shows that
    // none of them stops the script.
    const auto x = _CScriptFixture::evaluate(
        "logd('d'); logw('w'); logc('c'); loge('e'); logf('f'); logu('u'); logi('i'); log('l'); 'done'");
    EXPECT_EQ(x.sResult, "done"); // logf does not end the program
    // Two pairs share a type: logc and loge both give 2, logi and log both give 4. The one-letter
    // texts differ, so each entry can still be traced to its call.
    const struct
    {
        const char* pszText;
        int nType;
    } vCases[] = {{"js: d", 0}, {"js: w", 1}, {"js: c", 2}, {"js: e", 2},
                  {"js: f", 3}, {"js: u", 5}, {"js: i", 4}, {"js: l", 4}};
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszText);
        // The whole log is searched because it may hold other entries. Exactly one hit means that
        // the message was neither dropped nor written twice.
        int nFound = 0;
        for (const auto& e : x.vLog)
            if (e.second == QLatin1String(c.pszText)) {
                EXPECT_EQ(e.first, c.nType);
                ++nFound;
            }
        EXPECT_EQ(nFound, 1);
    }
}

TEST(GlobalFunctions, AlertKinds)
{
    // The icon word is compared as a whole and without regard to case, so "Fatal" gives Critical.
    // An empty or unknown word falls back to Info, and so does "warning " because of its trailing
    // space.
    const struct
    {
        const char* pszIcon;
        const char* pszKind;
    } vCases[] = {{"", "Info"},          {"WARNING", "Warning"},  {"warn", "Warning"},
                  {"Fatal", "Critical"}, {"failure", "Critical"}, {"confirm", "Question"},
                  {"warning ", "Info"},  {"other", "Info"}};
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszIcon);
        // The typeof runs inside the script, so "undefined" here is a string that proves alert
        // returns no value. The prepared answer closes the box, which would otherwise wait for a
        // user.
        const auto x = _CScriptFixture::evaluate(QStringLiteral("typeof alert('Hello', '%1')").arg(c.pszIcon),
                                                 QJSValue(), nullptr, {Answer::button(0x4000)});
        EXPECT_EQ(x.sResult, "undefined");
        // This has to be an ASSERT, since the lines below index the first box.
        ASSERT_EQ(x.vBoxes.size(), 1);
        EXPECT_EQ(x.vBoxes[0].sKind, QString::fromLatin1(c.pszKind));
        EXPECT_EQ(x.vBoxes[0].vLines.value(0), "Hello");
    }
    // A question offers three buttons, and the list comparison fixes their order as well as their
    // ids.
    const auto xQ =
        _CScriptFixture::evaluate("alert('q', 'question')", QJSValue(), nullptr, {Answer::button(0x4000)});
    EXPECT_EQ(xQ.vBoxes[0].vBtnIds, (QList<int>{0x4000, 0x10000, 0x400000}));
}

TEST(GlobalFunctions, Confirm)
{
    // The first two rows differ only in the button pressed, which decides between true and false.
    // The third row shows that a second argument of true changes neither the result nor the
    // buttons.
    const struct
    {
        const char* pszCall;
        int nAnswer;
        const char* pszResult;
    } vCases[] = {
        {"confirm('Sure?')", 0x4000, "true"},
        {"confirm('Sure?')", 0x10000, "false"},
        {"confirm('Sure?', true)", 0x4000, "true"},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszCall);
        const auto x = _CScriptFixture::evaluate(QString::fromLatin1(c.pszCall), QJSValue(), nullptr,
                                                 {Answer::button(c.nAnswer)});
        EXPECT_EQ(x.sResult, QString::fromLatin1(c.pszResult));
        ASSERT_EQ(x.vBoxes.size(), 1);
        EXPECT_EQ(x.vBoxes[0].vBtnIds, (QList<int>{0x4000, 0x10000})); // no Cancel
    }
    // Closing the box without a choice counts as false. It does not give undefined, as prompt and
    // dropdown do when cancelled.
    const auto xClosed = _CScriptFixture::evaluate("confirm('x')", QJSValue(), nullptr, {Answer::cancel()});
    EXPECT_EQ(xClosed.sResult, "false");
}

TEST(GlobalFunctions, PromptAndDropdown)
{
    // The item supplies the title that each dialog below must carry.
    _CPluginItem xItem = _CScriptFixture::itemFor("/p/t.js", QString(), "Tool Title");
    // With false as its last argument dropdown returns the index of the chosen entry, with true
    // the text itself. 'a\n\nc' splits into three entries with the empty one kept, so "c" is 2 and
    // "" is 1. With the duplicate 'x' the first match wins: the result is 0 although entry 2 was
    // preselected. A list that is neither string nor array, such as 42, still opens the box. An
    // empty text is a valid prompt answer and differs from cancelling, which gives undefined.
    const struct
    {
        const char* pszCall;
        Answer xAnswer;
        const char* pszResult;
    } vCases[] = {
        {"prompt('Name', 'def')", Answer::text("typed"), "typed"},
        {"prompt('Name', 'def')", Answer::text(""), ""},
        {"String(prompt('Name', 'def'))", Answer::cancel(), "undefined"},
        {"dropdown('Pick', 'a\\n\\nc', 0, false)", Answer::text("c"), "2"},
        {"dropdown('Pick', 'a\\n\\nc', 0, false)", Answer::text(""), "1"},
        {"dropdown('Pick', ['x', 'y', 'x'], 2, false)", Answer::text("x"), "0"},
        {"dropdown('Pick', 42, 0, true)", Answer::text("typed"), "typed"},
        {"dropdown('Pick', ['x'], 0, true)", Answer::text("new"), "new"},
        {"String(dropdown('Pick', ['x'], 0, false))", Answer::cancel(), "undefined"},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszCall);
        const auto x =
            _CScriptFixture::evaluate(QString::fromLatin1(c.pszCall), QJSValue(), &xItem, {c.xAnswer});
        EXPECT_FALSE(x.bError) << x.sResult.toStdString();
        EXPECT_EQ(x.sResult, QString::fromLatin1(c.pszResult));
        ASSERT_EQ(x.vBoxes.size(), 1);
        EXPECT_EQ(x.vBoxes[0].sClass, "QInputDialog");
        EXPECT_EQ(x.vBoxes[0].sTitle, "Tool Title");
    }
}

// The sum runs over UTF-8 bytes. For U+00E9 these are C3 A9: the low half is 1+195+169 = 365, the
// high half 196+365 = 561, and 561*65536+365 = 36766061. Empty input gives 0, not the 1 that
// standard Adler-32 starts from.
TEST(GlobalFunctions, Adler32)
{
    const auto x =
        _CScriptFixture::evaluate("[adler32('Wikipedia'), adler32('\\u00e9'), adler32('')].join(' ')");
    EXPECT_EQ(x.sResult, "300286872 36766061 0");
}

TEST(GlobalFunctions, IncludeFromThePluginFolder)
{
    QTemporaryDir xDir;
    QDir(xDir.path()).mkdir("lib");
    ASSERT_TRUE(_CScriptFixture::writeFile(xDir.filePath("util.js"), "function twice(n) { return 2 * n; }"));
    ASSERT_TRUE(_CScriptFixture::writeFile(xDir.filePath("lib/x.js"), "var fromLib = 'lib';"));
    // The syntax error keeps this file from being parsed, so not even its first line runs.
    ASSERT_TRUE(_CScriptFixture::writeFile(xDir.filePath("bad.js"), "var before = 1;\nfunction (\n"));
    // This one parses and fails only on its second line, after early has been assigned.
    ASSERT_TRUE(_CScriptFixture::writeFile(xDir.filePath("runtime.js"), "var early = 'kept';\nnull.x;\n"));
    ASSERT_TRUE(_CScriptFixture::writeFile(xDir.filePath("empty.js"), ""));
    // Array elements are evaluated from left to right, so twice and fromLib exist by the time they
    // are used. The names come with and without ".js" and with a subfolder.
    ASSERT_TRUE(_CScriptFixture::writeFile(xDir.filePath("main.js"),
                                           "[include('util'), include('lib/x'), twice(21), fromLib,"
                                           " include('missing'), include('empty.js')].join(' ')"));
    const auto x = _CScriptFixture::evaluateFile(xDir.filePath("main.js"));
    EXPECT_EQ(x.sResult, "true true 42 lib false false");
    // A missing file and an empty one both yield false quietly; only an error inside a file opens
    // a box.
    EXPECT_TRUE(x.vBoxes.isEmpty());

    // an error inside the included file: the box, false; what ran before stays defined
    ASSERT_TRUE(_CScriptFixture::writeFile(xDir.filePath("errs.js"),
                                           "[include('bad'), include('runtime'), early].join(' ')"));
    // One answer is queued for each of the two failing includes.
    const auto xErr = _CScriptFixture::evaluateFile(xDir.filePath("errs.js"), QJSValue(),
                                                    {Answer::button(0x400), Answer::button(0x400)});
    EXPECT_EQ(xErr.sResult, "false false kept");
    ASSERT_EQ(xErr.vBoxes.size(), 2);
    EXPECT_EQ(xErr.vBoxes[0].vLines.value(0), "Uncaught exception importing the module.");
    EXPECT_TRUE(xErr.vBoxes[0].vLines.contains("File: " + xDir.filePath("bad.js")));
    EXPECT_TRUE(xErr.vBoxes[1].vLines.contains("Line: 2"));

    // without a plugin object that can tell its file, the name is tried as it is
    const auto xNoPlugin = _CScriptFixture::evaluate("plugin = {}; include('nowhere-at-all')");
    EXPECT_EQ(xNoPlugin.sResult, "false");
    // The failed lookup is logged once, with type 2, and the script carries on.
    EXPECT_EQ(xNoPlugin.logLines("plugin.getScriptFile() not defined.", 2).size(), 1);
}

TEST(GlobalFunctions, SleepAndBeep)
{
    // a negative delay sleeps nothing (it would otherwise hang this test)
    const auto x = _CScriptFixture::evaluate("sleep(-1000); sleep(0); beep(); _gc(); 'ok'");
    // Reaching 'ok' means that none of the four calls threw.
    EXPECT_EQ(x.sResult, "ok");
}
