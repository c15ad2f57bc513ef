// The plugin object: database addressing, application and script information.
#include "ScriptFixture.h"

#include "plugins/PluginScriptable.h"
#include "settings/AppSettings.h"

#include <QFile>
#include <QJSEngine>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using plugins_test::_CScriptFixture;
using plugins_test::_CTestMainWnd;

// Checks the object that scripts see as plugin, in two ways. Static helpers are called directly
// with tables of cases, while script calls go through _CScriptFixture::evaluate, which returns the
// result as text; several calls are joined with bars into one string. Some results depend on a
// live _CTestMainWnd, on the plug-in item passed in, or on the global settings g_xOpt, which the
// note name test changes and puts back.
TEST(PluginObject, DatabasePositions)
{
    // Has to come before the loop, whose cases each create a main window.
    EXPECT_EQ(_CPluginScriptable::dbViewAt(0), nullptr); // no main window
    // A position inside the range picks that tab; any other falls back to the current one. With
    // two tabs and current 1, position 0 gives view0, but 99 and -2 give view1. Position 2 is
    // already one past the end. With no tabs there is no view at all.
    const struct
    {
        int nTabs;
        int iCurrent;
        int iPos;
        const char* pszView; // "" for none
    } vCases[] = {
        {0, 0, -1, ""},      {0, 0, 0, ""},       {1, 0, -1, "view0"}, {1, 0, 0, "view0"},
        {1, 0, 1, "view0"},  {1, 0, -7, "view0"}, {2, 1, 0, "view0"},  {2, 1, 1, "view1"},
        {2, 1, -1, "view1"}, {2, 0, 2, "view0"},  {2, 1, 99, "view1"}, {2, 1, -2, "view1"},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(testing::Message()
                     << c.nTabs << " tabs, current " << c.iCurrent << ", iDbPos " << c.iPos);
        // A fresh window for each case; it is gone before the next one is made.
        _CTestMainWnd xWnd(c.nTabs);
        xWnd.m_iCurrent = c.iCurrent;
        QWidget* p = _CPluginScriptable::dbViewAt(c.iPos);
        // A null view is turned into an empty name, so it can be compared with the "" of the
        // table.
        EXPECT_EQ(p ? p->objectName() : QString(), QString::fromLatin1(c.pszView));
    }
}

TEST(PluginObject, VersionText)
{
    // A zero revision is dropped but a zero minor number stays: 4, 0, 0 gives "4.0". The
    // encryption mark follows the number directly and the state comes after a blank, as in "4.6.1e
    // beta". Revision 10 makes sure that only a whole zero is cut, not a trailing digit.
    const struct
    {
        int nMajor, nMinor, nRevision;
        const char* pszState;
        bool bEncrypt;
        const char* pszText;
    } vCases[] = {
        {4, 6, 1, "", false, "4.6.1"},
        {4, 6, 0, "", false, "4.6"},
        {4, 0, 0, "", false, "4.0"},
        {4, 6, 10, "", false, "4.6.10"},
        {4, 6, 1, "beta", true, "4.6.1e beta"},
        {8, 3, 0, "", true, "8.3e"},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszText);
        EXPECT_EQ(_CPluginScriptable::formatAppVersion(c.nMajor, c.nMinor, c.nRevision,
                                                       QString::fromLatin1(c.pszState), c.bEncrypt),
                  QString::fromLatin1(c.pszText));
    }
}

TEST(PluginObject, ScriptInformation)
{
    // No such file is needed: the evaluated code is the expression below, and the item only
    // supplies what the calls report.
    _CPluginItem xItem = _CScriptFixture::itemFor("/p/tool.js", "p.Tool", "Tool");
    xItem.m_sHint = "Does things";
    // The typeof part checks that getPluginID is no global function. The same calls are reachable
    // through plugin, ui and app, so the parts mix all three.
    const auto x = _CScriptFixture::evaluate(
        "[typeof getPluginID === 'undefined', plugin.getPluginID(), ui.getLocaleID(), app.getScriptFile(),"
        " plugin.getScriptTitle(), plugin.getScriptHint(), plugin.getDefRootContainer()].join('|')",
        QJSValue(), &xItem);
    EXPECT_EQ(x.sResult, "true|p.Tool|p.Tool|/p/tool.js|Tool|Does things|/Viduruvid/data/");

    // With an empty id both id calls give empty text, which leaves two bare bars before the title.
    _CPluginItem xNoId = _CScriptFixture::itemFor("/p/anon.js", QString(), "Anonymous");
    const auto xAnon = _CScriptFixture::evaluate(
        "[plugin.getPluginID(), plugin.getLocaleID(), plugin.getScriptTitle()].join('|')", QJSValue(),
        &xNoId);
    EXPECT_EQ(xAnon.sResult, "||Anonymous");
    // No item is passed here, yet the calls still return empty text instead of failing.
    const auto xNone =
        _CScriptFixture::evaluate("[plugin.getScriptFile(), plugin.getScriptTitle()].join('|')");
    EXPECT_EQ(xNone.sResult, "|");

    // without a context (an engine the script context never prepared) nothing is known
    QJSEngine e;
    // The object has no parent, so the script engine owns it and deletes it.
    e.globalObject().setProperty("p", e.newQObject(new _CPluginScriptable));
    // The two calls differ without a context: the argument is undefined, while the title is an
    // empty string.
    EXPECT_TRUE(e.evaluate("p.argument()").isUndefined());
    EXPECT_EQ(e.evaluate("p.getScriptTitle()").toString(), "");
}

TEST(PluginObject, NoteNames)
{
    // The settings object is shared by the tests of this program, so the old value is kept for the
    // end.
    const QString sSaved = g_xOpt.m_sContentDefContentType;
    g_xOpt.m_sContentDefContentType = "html";
    // With html as the default type, the html name is not reserved but the rtf name is, and case
    // is ignored. A type passed as second argument replaces the default. ' .MD ' is trimmed, loses
    // its dot and is lowered, giving "_~_~_notes.md".
    _CScriptFixture::expectResults(QString(), {
                                                  {"plugin.isReservedNoteFn('_~_~_notes.HTML')", "false"},
                                                  {"plugin.isReservedNoteFn('_~_~_notes.rtf')", "true"},
                                                  {"plugin.isDefNoteFn('')", "false"},
                                                  {"plugin.isDefNoteFn('_~_~_notes.html')", "true"},
                                                  {"plugin.isDefNoteFn('_~_~_notes.md', 'md')", "true"},
                                                  {"plugin.getDefNoteFn(' .MD ')", "_~_~_notes.md"},
                                                  {"plugin.getDefNoteFn()", "_~_~_notes.html"},
                                              });
    // With neither a default type nor an argument the result is empty, not a name without its
    // ending.
    g_xOpt.m_sContentDefContentType.clear();
    EXPECT_EQ(_CScriptFixture::evaluate("plugin.getDefNoteFn()").sResult, "");
    // Restored by hand, so an ASSERT added above would return early and leave the setting empty
    // for later tests.
    g_xOpt.m_sContentDefContentType = sSaved;
}

TEST(PluginObject, ApplicationInformation)
{
    const auto x =
        _CScriptFixture::evaluate("[plugin.getAppTitle(), plugin.getPathToPlugins(), "
                                  "plugin.getLocaleMsg('No.Such.Key', 'Default text'),"
                                  " plugin.isDarkMode(), plugin.getAppExeFile().length > 0].join('|')");
    // Trimmed because an empty edition name would leave a blank at the end.
    const QString sTitle = (g_xOpt.m_sProductName + " " + g_xOpt.m_sEditionName).trimmed();
    EXPECT_EQ(x.sResult, sTitle + "|" + g_xOpt.getPathToPlugins() + "|Default text|" +
                             (g_xOpt.isDarkMode() ? "true" : "false") + "|true");
}

TEST(PluginObject, DeferDeleteFile)
{
    QTemporaryDir xDir;
    const QString sFile = xDir.filePath("later.tmp");
    ASSERT_TRUE(_CScriptFixture::writeFile(sFile, "x"));
    bool bDuringRun = false;
    // The empty name comes first and must not stop the second call. The last argument is called
    // while the engine still lives, so it sees the file before the deferred deletion. The path
    // goes into a quoted script string unescaped, so it may hold no single quote or backslash.
    _CScriptFixture::evaluate(
        QStringLiteral("plugin.deferDeleteFile(''); plugin.deferDeleteFile('%1')").arg(sFile), QJSValue(),
        nullptr, {}, QString(), [&](QJSEngine&) { bDuringRun = QFile::exists(sFile); });
    EXPECT_TRUE(bDuringRun);
    EXPECT_FALSE(QFile::exists(sFile));
}
