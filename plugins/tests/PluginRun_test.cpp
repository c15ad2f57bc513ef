// Plug-in runs as the main window makes them: menu runs, runs by id, errors and their
// boxes, quiet runs, leaving the program, the paste argument and the document parser.
#include "ScriptFixture.h"

#include "model/IndexEngine.h"
#include "plugins/ByteArrayScriptable.h"
#include "plugins/PluginItems.h"
#include "plugins/PluginRun.h"
#include "settings/AppSettings.h"

#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using plugins_test::_CScriptFixture;
using plugins_test::_CTestMainWnd;
using Answer = _CUiResponder::_CAnswer;

namespace {
// Runs plug-ins through _CPluginRun and checks the return value, the boxes shown and the lines
// logged. Before each PluginRuns test, SetUp refills the static list _CPluginItems::s_vItems from
// scripts written to a temporary folder. Menu runs address that list by position, so its order
// matters: 0 throws, 1 runs well, 2 exits, 3 is empty, 4 names a file that was never written. A
// box opens inside the run itself, so its answer is queued in _CUiResponder beforehand and the box
// is read back afterwards. The paste test stands apart and needs no plug-in list.
class PluginRuns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list is static and outlives a test; starting from empty makes the first script index
        // 0.
        _CPluginItems::s_vItems.clear();
        add("throws.js", "p.Throws", "// 1\n// 2\n// 3\n// 4\n// 5\nvar x = 1;\nundefinedFunction();\n");
        add("fine.js", "p.Fine", "logi('fine ran with ' + plugin.argument());\n");
        // The log call after exit shows whether the script keeps going once it has asked to leave.
        add("exits.js", "p.Exits", "exit(3); logi('after exit');\n");
        add("empty.js", "p.Empty", "");
        // Built without add(), so no file is written, yet the item still takes index 4.
        _CPluginItem xGone = _CScriptFixture::itemFor(m_xDir.filePath("gone.js"), "p.Gone", "Gone");
        _CPluginItems::s_vItems.push_back(xGone);
    }
    // Entries left here would point into m_xDir, which deletes its folder when the fixture is
    // destroyed.
    void TearDown() override { _CPluginItems::s_vItems.clear(); }
    void add(const QString& sName, const QString& sID, const QString& sCode)
    {
        // The item joins the list only after its file is written. The title is the id without its
        // first two characters: "p.Throws" gives "Throws".
        const QString sPath = m_xDir.filePath(sName);
        ASSERT_TRUE(_CScriptFixture::writeFile(sPath, sCode));
        _CPluginItems::s_vItems.push_back(_CScriptFixture::itemFor(sPath, sID, sID.mid(2)));
    }
    QString path(const char* psz) const { return m_xDir.filePath(QString::fromLatin1(psz)); }

    QTemporaryDir m_xDir;
};
} // namespace

TEST_F(PluginRuns, MenuRunThatThrowsShowsOneErrorBox)
{
    _CUiResponder::_CScope xScope;
    _CUiResponder::push(Answer::button(0x400));
    EXPECT_FALSE(_CPluginRun::evaluatePluginByIndex(0));
    const auto& v = _CUiResponder::shown();
    // An ASSERT rather than an EXPECT, because the lines below index v[0].
    ASSERT_EQ(v.size(), 1);
    EXPECT_EQ(v[0].sKind, "Critical");
    EXPECT_EQ(v[0].vLines.value(0), "Uncaught exception running plugin script code.");
    EXPECT_TRUE(v[0].vLines.contains("File: " + path("throws.js")));
    EXPECT_TRUE(v[0].vLines.contains("Line: 7"));
    EXPECT_TRUE(v[0].text().contains("ReferenceError"));
}

TEST_F(PluginRuns, MenuRunsThatDoNotStart)
{
    {
        // This block runs with no main window, so neither the missing file warning nor the silent
        // refusals depend on one.
        _CUiResponder::_CScope xScope;
        _CUiResponder::push(Answer::button(0x400));
        EXPECT_FALSE(_CPluginRun::evaluatePluginByIndex(4)); // file deleted after start-up
        ASSERT_EQ(_CUiResponder::shown().size(), 1);
        EXPECT_EQ(_CUiResponder::shown()[0].sKind, "Warning");
        // Only the first three lines are compared; anything the box says after the path is left
        // open.
        EXPECT_EQ(_CUiResponder::shown()[0].vLines.mid(0, 3),
                  (QStringList{"File not found.", "", path("gone.js")}));
        EXPECT_FALSE(_CPluginRun::evaluatePluginByIndex(3)); // empty file: nothing at all
        EXPECT_FALSE(_CPluginRun::evaluatePluginByIndex(-1));
        EXPECT_FALSE(_CPluginRun::evaluatePluginByIndex(99));
        // Still the one box from index 4: the empty file and both out-of-range indexes failed
        // silently.
        EXPECT_EQ(_CUiResponder::shown().size(), 1);
    }
    // From here a main window exists, and its state decides whether a menu run may start.
    _CTestMainWnd xWnd;
    xWnd.setBusy(true);
    _CUiResponder::_CScope xScope;
    EXPECT_FALSE(_CPluginRun::evaluatePluginByIndex(1));
    // Busy is cleared before the lock is set, so each state is shown to refuse the run by itself.
    xWnd.setBusy(false);
    xWnd.m_bLocked = true;
    EXPECT_FALSE(_CPluginRun::evaluatePluginByIndex(1));
    xWnd.m_bLocked = false;
    // The same index now runs, which proves that the two refusals came from the window and not
    // from the script.
    EXPECT_TRUE(_CPluginRun::evaluatePluginByIndex(1));
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
}

TEST_F(PluginRuns, RunsById)
{
    // The list holds "p.Fine", so ids match whatever their case. The value passed here is what
    // plugin.argument() returns in the script.
    const auto xFine = _CScriptFixture::runById("P.FINE", QJSValue("arg"));
    EXPECT_TRUE(xFine.bRan);
    EXPECT_EQ(xFine.logLines("js: fine ran with arg").size(), 1);
    EXPECT_TRUE(xFine.vBoxes.isEmpty());

    // unknown id, missing file, empty file: the warning with the id, nothing else
    for (const char* pszId : {"p.unknown", "p.Gone", "p.Empty"}) {
        SCOPED_TRACE(pszId);
        // Only one answer is queued, as one box is expected. By id an empty file does warn, unlike
        // the menu run of index 3, which stays silent.
        const auto x =
            _CScriptFixture::runById(QString::fromLatin1(pszId), QJSValue(), false, {Answer::button(0x400)});
        EXPECT_FALSE(x.bRan);
        ASSERT_EQ(x.vBoxes.size(), 1);
        EXPECT_EQ(x.vBoxes[0].sKind, "Warning");
        EXPECT_EQ(x.vBoxes[0].vLines.mid(0, 3),
                  (QStringList{"Failed to run the plugin utility.", "", pszId}));
    }

    // a script error: the error box, then the warning
    const auto xThrows = _CScriptFixture::runById("p.Throws", QJSValue(), false,
                                                  {Answer::button(0x400), Answer::button(0x400)});
    EXPECT_FALSE(xThrows.bRan);
    // The queued answers are used in order: the first closes the error box, the second the warning
    // that follows it.
    ASSERT_EQ(xThrows.vBoxes.size(), 2);
    EXPECT_EQ(xThrows.vBoxes[0].sKind, "Critical");
    EXPECT_EQ(xThrows.vBoxes[1].vLines.value(0), "Failed to run the plugin utility.");

    // quiet: no box at all, the failure logged with file and line
    const auto xQuiet = _CScriptFixture::runById("p.Throws", QJSValue(), true);
    // With the quiet flag true no answers are passed, since no box may open to take one.
    EXPECT_FALSE(xQuiet.bRan);
    EXPECT_TRUE(xQuiet.vBoxes.isEmpty());
    const QStringList v = xQuiet.logLines("Uncaught exception running plugin script code.");
    ASSERT_EQ(v.size(), 1);
    // The log writes the place as sFile= and nLine=, where the box writes "File: " and "Line: ".
    EXPECT_TRUE(v[0].contains("sFile=" + path("throws.js")));
    EXPECT_TRUE(v[0].contains("nLine=7"));
    EXPECT_EQ(xQuiet.logLines("Failed to run the plugin utility.").size(), 1);
}

TEST_F(PluginRuns, EmptyCodeMakesNoContext)
{
    const auto x = _CScriptFixture::runCode(QString());
    EXPECT_FALSE(x.bRan);
    // The result keeps its engine, so its globals can be looked at after the run. Empty code
    // returns before the context is set up.
    EXPECT_FALSE(x.pEngine->globalObject().hasProperty("g_xPluginContext"));
    EXPECT_TRUE(x.vBoxes.isEmpty());

    // code without an entry: the error box has no file line
    const auto xErr = _CScriptFixture::runCode("\nthrow new Error('boom');", QJSValue(), nullptr, false,
                                               {Answer::button(0x400)});
    EXPECT_FALSE(xErr.bRan);
    ASSERT_EQ(xErr.vBoxes.size(), 1);
    EXPECT_FALSE(xErr.vBoxes[0].text().contains("File:"));
    EXPECT_TRUE(xErr.vBoxes[0].vLines.contains("Line: 2"));
}

TEST_F(PluginRuns, ExitWaitsForTheRunToReturn)
{
    // The window has to exist before the run, as it records the exit requests checked below.
    _CTestMainWnd xWnd;
    const auto x = _CScriptFixture::runById("p.Exits");
    // Asking to leave is no failure: the run still counts as done.
    EXPECT_TRUE(x.bRan);
    EXPECT_EQ(x.logLines("js: after exit").size(), 1); // the script went on
    // The request has reached the window by the time the run is back, once and with the script's
    // code 3.
    EXPECT_EQ(xWnd.m_vExitRequests, QList<int>{3});
    EXPECT_EQ(_CPluginRun::runDepth(), 0);
    // exit(5) returns its code, so r is 5. quit() then replaces the pending 5 with 0, and the
    // window's list grows from {3} to {3, 0}.
    const auto xReturn = _CScriptFixture::runCode("var r = exit(5); quit(); logi('r=' + r);");
    EXPECT_EQ(xReturn.logLines("js: r=5").size(), 1);
    EXPECT_EQ(xWnd.m_vExitRequests, (QList<int>{3, 0})); // the last request wins, once
}

TEST_F(PluginRuns, TheDocumentParserRunsThroughTheMainWindow)
{
    _CDocParserArgs x;
    // Four characters but five bytes in UTF-8, so the script's size() must give 5 while
    // toStr('UTF8') gives the text back.
    x.m_vData = QByteArray("d\xC3\xA4ta");
    x.m_sSrc = QStringLiteral("/v/d/1/a.pdf");
    x.m_sExt = QStringLiteral("pdf");
    x.m_sInfo = QStringLiteral("A/a.pdf");
    x.m_nLimit = 99;
    add("parser.js", "p.DocParser", "");
    EXPECT_EQ(_CPluginRun::runDocParser(x).m_nKind, _CDocParserAnswer::Failure); // no main window

    // Created only after the call above, which needs to find no window.
    _CTestMainWnd xWnd;
    struct _CCase
    {
        const char* pszCode;
        _CDocParserAnswer::_TKind nKind;
        const char* pszText;
    };
    // Each case pairs a script with the kind and text of its answer. A number becomes text, so 42
    // gives "42". Null, undefined and a value never set all count as no text. A script that throws
    // is a failure with empty text, even if it had already set returnValue, as 'lost' shows.
    const _CCase vCases[] = {
        {"var a = plugin.argument();\n"
         "returnValue = [a.data.toStr('UTF8'), a.data.size(), a.src, a.ext, a.info, a.limit].join('|');",
         _CDocParserAnswer::Text, "d\xC3\xA4ta|5|/v/d/1/a.pdf|pdf|A/a.pdf|99"},
        {"returnValue = 42;", _CDocParserAnswer::Text, "42"},
        {"returnValue = null;", _CDocParserAnswer::NoText, ""},
        {"returnValue = undefined;", _CDocParserAnswer::NoText, ""},
        {"var nothing = 1;", _CDocParserAnswer::NoText, ""},
        {"returnValue = 'lost'; undefinedFunction();", _CDocParserAnswer::Failure, ""},
    };
    for (const _CCase& c : vCases) {
        SCOPED_TRACE(c.pszCode);
        // Leaves a single p.DocParser in the list, so the lookup by id can't find the entry of an
        // earlier case.
        _CPluginItems::s_vItems.clear();
        add("parser.js", "p.DocParser", QString::fromUtf8(c.pszCode));
        _CUiResponder::_CScope xScope; // a failed run shows its boxes; each is rejected
        const _CDocParserAnswer a = _CPluginRun::runDocParser(x);
        EXPECT_EQ(a.m_nKind, c.nKind);
        EXPECT_EQ(a.m_sText, QString::fromUtf8(c.pszText));
        // The run is quiet: a failing parser shows no box.
        EXPECT_TRUE(_CUiResponder::shown().isEmpty());
    }

    // Installed as the index engine's runner, parse answers with the plug-in's text.
    _CPluginItems::s_vItems.clear();
    // The script builds its answer from the argument's ext, so "through pdf" proves that the
    // engine's own parameters reach it.
    add("parser.js", "p.DocParser", "returnValue = 'through ' + plugin.argument().ext;");
    _CIndexEngine xEngine;
    xEngine.setParserRunner(&_CPluginRun::runDocParser);
    EXPECT_EQ(xEngine.parse(x.m_vData, QString(), x.m_sSrc, x.m_sExt, 0, QString()),
              QStringLiteral("through pdf"));
}

TEST(PasteArgument, SettingsAndMimeFormats)
{
    QJSEngine e;
    QMimeData xData;
    // The upper case name is recognised and kept as the property key, which is why it is read back
    // in the same case below.
    xData.setData("TEXT/HTML", "<b>bold</b>");
    xData.setData("text/plain", "plain text");
    // The middle line holds only blanks and is dropped, so two addresses remain of three lines.
    xData.setData("text/uri-list", "http://a.example/x\r\n  \r\nfile:///tmp/b%20c\r\n");
    xData.setData("application/x-unknown", "zz");
    const auto xNoImage = _CPluginRun::pasteArgument(e, e.newObject(), &xData);
    const QJSValue xMime = xNoImage.property("xMimeData");
    EXPECT_EQ(xMime.property("TEXT/HTML").toString(), "<b>bold</b>");
    EXPECT_EQ(xMime.property("text/plain").toString(), "plain text");
    EXPECT_EQ(xMime.property("text/uri-list").property("length").toInt(), 2);
    EXPECT_EQ(xMime.property("text/uri-list").property(0).toString(), "http://a.example/x");
    EXPECT_FALSE(xMime.hasProperty("application/x-unknown"));

    QMimeData xImageData;
    xImageData.setText("with image");
    QImage xImage(4, 3, QImage::Format_ARGB32);
    xImage.fill(Qt::red);
    xImageData.setImageData(xImage);
    xImageData.setData("text/rtf", "{\\rtf1 x}");
    QJSValue xArg = e.newObject();
    // A property the caller has already set must survive beside the added ones.
    xArg.setProperty("bPasteSpecial", true);
    const auto x = _CPluginRun::pasteArgument(e, xArg, &xImageData);
    // The keys are compared as one joined string, so their order counts: the caller's own
    // property, then the settings, then xMimeData. A new setting in the argument needs its place
    // here.
    const QStringList vKeys = {"bPasteSpecial",
                               "bPromptOnPasteToApplyLabels",
                               "bPromptOnPasteToReplicateInfoItems",
                               "bPromptOnPasteToNewAttachment",
                               "bPromptOnPasteToNewImgFile",
                               "sPasteImgIntoHtmlAs",
                               "sPasteImgIntoMdAs",
                               "xMimeData"};
    EXPECT_EQ(e.evaluate("(function(o){ return Object.keys(o).join(','); })").call({x}).toString(),
              vKeys.join(','));
    EXPECT_EQ(x.property("bPromptOnPasteToApplyLabels").toBool(), g_xOpt.m_bAppPromptOnPasteToApplyLabels);
    const QJSValue xImg = x.property("xMimeData").property("application/x-qt-image");
    const auto* pPng = _CByteArrayScriptable::fromJSValue(xImg);
    // fromJSValue gives null for a value that is no byte array, so this is checked before the
    // pointer is used.
    ASSERT_NE(pPng, nullptr);
    // The image arrives as PNG bytes; decoding them must give back the 4 by 3 pixels drawn above.
    EXPECT_EQ(QImage::fromData(pPng->bytes(), "PNG").size(), QSize(4, 3));
    // while an image is there, text/rtf goes to the image row too
    EXPECT_FALSE(x.property("xMimeData").hasProperty("text/rtf"));

    QMimeData xRtf;
    xRtf.setData("text/rtf", "{\\rtf1 x}");
    const auto xR = _CPluginRun::pasteArgument(e, QJSValue(7), &xRtf);
    EXPECT_FALSE(xR.hasProperty("bPromptOnPasteToApplyLabels")); // not an object: replaced
    // With no image present text/rtf comes under its own name, and as a byte array rather than a
    // string like text/html.
    const auto* pRtf = _CByteArrayScriptable::fromJSValue(xR.property("xMimeData").property("text/rtf"));
    ASSERT_NE(pRtf, nullptr);
    EXPECT_EQ(pRtf->bytes(), QByteArray("{\\rtf1 x}"));
    // Without clipboard data the property is left out altogether, not set to an empty object.
    EXPECT_FALSE(_CPluginRun::pasteArgument(e, e.newObject(), nullptr).hasProperty("xMimeData"));
}
