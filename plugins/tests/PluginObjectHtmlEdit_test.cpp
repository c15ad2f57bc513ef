// The plugin object and the shipped editor plug-ins on the HTML editor's real web page.
#include "ScriptFixture.h"
#include "testsupport/BuildPaths.h"

#include "htmledit/QHtmlEditQwk.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/DbLayout.h"
#include "plugins/PluginItems.h"
#include "plugins/PluginScriptable.h"
#include "settings/AppSettings.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWebFrame>
#include <QWebPage>

#include <gtest/gtest.h>

#include <memory>

using namespace plugins_test;

namespace {
// Runs plugin scripts against one live editor page. SetUp builds a fresh database in a temporary
// folder, shows an editor over it and makes the plugin object's editor lookup answer with that
// editor. A test stores and loads a page with open(), places the caret with caretIn(), runs a
// script and reads the page back through js(). The database list, the plug-in list and the lookup
// are global, so TearDown undoes them.
class PluginHtmlEdit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // As the program completes them after reading: the type lists by which a stored note
        // is served as a page (a type outside them reaches the editor as text).
        g_xOpt._validate_settings();
        m_pDb = std::make_unique<_CDbItem>();
        int nErr = 0;
        ASSERT_TRUE(m_pDb->create(m_xDir.filePath("h.kvx"), 0, QString(), true, nErr)) << nErr;
        // The list gets the bare pointer while m_pDb keeps ownership, so TearDown has to take it
        // out before the database is destroyed.
        g_vDbItems.append(m_pDb.get());
        m_sItem = _CDbLayout::sDataRoot + QStringLiteral("i");
        m_pDb->getFolder(m_sItem, false);
        m_pEdit = std::make_unique<QHtmlEditQwk>(nullptr, m_pDb.get(), _CEditInterface::HtmlEdit);
        m_pEdit->resize(800, 600);
        m_pEdit->show();
        // The lookup ignores the id it is asked for, which is how -1 in the scripts reaches this
        // editor. It captures this, so it must not outlive the fixture.
        _CPluginScriptable::installEditorLookup([this](int) { return m_pEdit.get(); });
        _CPluginItems::s_vItems.clear();
        _CPluginItems::s_vItems._loadEntries(tarnel_test::qBuildPath("PLUGINS_BUILTIN_DIR"));
    }
    void TearDown() override
    {
        _CPluginItems::s_vItems.clear();
        _CPluginScriptable::installEditorLookup(nullptr);
        m_pEdit.reset();
        // Repeated until the list gives nothing back, so that no second entry for this pointer is
        // left dangling after the reset below.
        while (g_vDbItems.take(m_pDb.get())) {
        }
        m_pDb.reset();
    }
    bool open(const QString& sHtml)
    {
        const QString sName = QStringLiteral("_~_~_notes.html");
        const QByteArray x = sHtml.toUtf8();
        if (m_pDb->importFileFromMem(m_sItem + QLatin1Char('/') + sName, x.constData(), x.size(), false) < 0)
            return false;
        m_pEdit->setCurDocPath(m_sItem, sName);
        m_pEdit->loadUrl(m_pDb->makeUrlForQsfFileToOpenInplace(m_sItem + QLatin1Char('/') + sName));
        // The page loads in the event loop, which this wait keeps turning. Without a completed
        // set-up after 30 seconds the result is false.
        return QTest::qWaitFor(
            [this]() { return m_pEdit->_property(QStringLiteral("bInitCompleted")).toBool(); }, 30000);
    }
    QVariant js(const QString& s) { return m_pEdit->page()->mainFrame()->evaluateJavaScript(s); }
    void caretIn(const char* pszSelector)
    {
        // The selector lands inside single quotes and must not hold one itself. If it matches
        // nothing, selectNodeContents throws before the selection is touched, and the caret stays
        // where it was.
        js(QStringLiteral(
               "(function(){var r=document.createRange();r.selectNodeContents(document.querySelector('%1'));"
               "r.collapse(true);var s=getSelection();s.removeAllRanges();s.addRange(r);"
               "dom.refreshCaretProps();})()")
               .arg(QLatin1String(pszSelector)));
    }

    _CRunFolderSettings m_xSettings;
    QTemporaryDir m_xDir;
    std::unique_ptr<_CDbItem> m_pDb;
    QString m_sItem;
    std::unique_ptr<QHtmlEditQwk> m_pEdit;
};
} // namespace

TEST_F(PluginHtmlEdit, PageScriptsInsertionsAndShippedPlugins)
{
    ASSERT_TRUE(open(QStringLiteral("<html><body><p id='p'>first</p></body></html>")));
    m_pEdit->setReadonly(false);
    caretIn("#p");
    // A DOM script's value as text; an empty script or another editor gives undefined.
    EXPECT_EQ(_CScriptFixture::evaluate("plugin.runDomScript(-1, 'document.getElementById(\"p\").tagName')")
                  .sResult,
              "P");
    EXPECT_EQ(_CScriptFixture::evaluate("String(plugin.runDomScript(-1, ''))").sResult, "undefined");
    EXPECT_EQ(_CScriptFixture::evaluate("plugin.getCurEditorType()").sResult, "HtmlEdit");

    // Script HTML is inserted as data: quotes and script-like text stay text of the page.
    EXPECT_EQ(
        _CScriptFixture::evaluate("plugin.replaceSelectedText(-1, '<b id=\"b\">x\\'); bad(\\'</b>', true,"
                                  " {sJsPost: 'document.body.setAttribute(\"data-post\", \"1\")'})")
            .sResult,
        "true");
    // The element is polled for, but data-post below is read without a wait, so sJsPost has to
    // have run by the time #b is seen.
    EXPECT_TRUE(QTest::qWaitFor([this]() { return js("document.getElementById('b') !== null").toBool(); }));
    // The script's \' is a plain quote in the value. Pasted unescaped into a page script, it would
    // end the string there and run bad().
    EXPECT_EQ(js("document.getElementById('b').textContent").toString(), "x'); bad('");
    EXPECT_EQ(js("document.body.getAttribute('data-post')").toString(), "1");

    // Line spacing 1, 1.5 and 2 on the paragraph.
    for (const auto& c : {std::make_pair("p.LineSpacing2x", "2"), std::make_pair("p.LineSpacing15x", "1.5"),
                          std::make_pair("p.LineSpacing1x", "1")}) {
        SCOPED_TRACE(c.first);
        caretIn("#p");
        EXPECT_TRUE(_CScriptFixture::runById(QLatin1String(c.first)).bRan);
        EXPECT_EQ(js("document.getElementById('p').style.lineHeight").toString(), QLatin1String(c.second));
    }

    // The editor's Tab: a visible tab of the configured width (5 rounds down to 4).
    caretIn("#p");
    _CTestMainWnd xWnd;
    const int nKept = g_xOpt.m_nHtmlEditTabWidth;
    // The setting is global, so the old value goes back right after the one call that reads it.
    g_xOpt.m_nHtmlEditTabWidth = 5;
    m_pEdit->insertTabChar();
    g_xOpt.m_nHtmlEditTabWidth = nKept;
    // Picks the first span whose whole text is one tab; without one the result is empty, the match
    // fails and the body is printed.
    const QString sTab = js("var t = Array.prototype.filter.call(document.querySelectorAll('span'),"
                            " function (x) { return x.textContent === '\\t'; })[0]; t ? t.outerHTML : ''")
                             .toString();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^<span style=\"white-space: pre; tab-size: 4;\">\t</span>$"))
            .match(sTab)
            .hasMatch())
        << sTab.toStdString() << " in " << js("document.body.innerHTML").toString().toStdString();
}
