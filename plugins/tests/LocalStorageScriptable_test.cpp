// localStorage: the pairs, their keys, and the trip through the settings file.
#include "ScriptFixture.h"

#include "settings/AppSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using plugins_test::_CScriptFixture;

namespace {
// Evaluates script snippets against localStorage and checks the strings they return, together with
// the pair map g_xOpt.m_mP that the settings save and load. The map is global, so the fixture
// empties it before and after each test to keep pairs from leaking into the next one. One test
// runs a table of calls; the other saves the settings to a temporary file and loads them into a
// second settings object.
class LocalStorage : public ::testing::Test
{
protected:
    void SetUp() override { g_xOpt.m_mP.clear(); }
    void TearDown() override { g_xOpt.m_mP.clear(); }
    static QString run(const QString& sCode) { return _CScriptFixture::evaluate(sCode).sResult; }
};
} // namespace

TEST_F(LocalStorage, Items)
{
    // The rows share one store and depend on their order: ' k ' is set through config, read
    // through prefs and localStorage, then removed. An empty key yields an empty string even with
    // a default, while a key of blanks yields the default.
    _CScriptFixture::expectResults(
        QString(),
        {
            {"localStorage.getItem('', 'def')", ""},
            {"localStorage.getItem('   ', 'def')", "def"},
            {"localStorage.getItem('nothing', 'def')", "def"},
            {"[localStorage.setItem('', 'v'), localStorage.setItem('a=b', 'v')].join()", "false,false"},
            {"config.setItem('  k  ', 'v'); prefs.getItem('k')", "v"},
            {"localStorage.getItem(' k ')", "v"},
            {"[localStorage.removeItem(''), localStorage.removeItem(' k '), "
             "localStorage.getItem('k')].join()",
             "false,true,"},
            {"localStorage.setItem('u', undefined); localStorage.getItem('u', 'def')", ""},
            {"localStorage.setItem('n', null); localStorage.getItem('n')", "null"},
            {"localStorage.setItem('num', 1.5); localStorage.getItem('num')", "1.5"},
            {"localStorage.setItem('cr', 'x\\r\\r'); localStorage.getItem('cr').length", "1"},
            {"localStorage.clear(); localStorage.getItem('num', 'gone')", "gone"},
        });
}

TEST_F(LocalStorage, PairsSurviveARestart)
{
    QTemporaryDir xDir;
    const QString sIni = xDir.filePath("settings.ini");
    const QString sSavedPlugins = g_xOpt.m_sAppPathPluginFiles;
    // Written unescaped, the line break in 'multi' would put its second half on a line of its own,
    // where loading would take it for the plugin path setting.
    EXPECT_EQ(run("localStorage.setItem('multi', 'x\\nApp.Path.PluginFiles=~/p');"
                  "localStorage.setItem('plain', 'one'); localStorage.setItem('empty', '');"
                  "plugin.getPluginID()"),
              "");
    ASSERT_TRUE(g_xOpt.saveAppSettings(sIni));

    _CAppSettings xNext; // the next start of the program
    xNext.loadAppSettings(sIni);
    EXPECT_EQ(xNext.m_mP.value("multi"), "x\nApp.Path.PluginFiles=~/p");
    EXPECT_EQ(xNext.m_mP.value("plain"), "one");
    EXPECT_FALSE(xNext.m_mP.contains("empty")); // an empty value is not restored
    EXPECT_EQ(xNext.m_sAppPathPluginFiles, sSavedPlugins);

    QFile xFile(sIni);
    ASSERT_TRUE(xFile.open(QIODevice::ReadOnly));
    const QString sText = QString::fromUtf8(xFile.readAll());
    // Counts lines that begin with the key, so the text inside the stored value must not add a
    // second one.
    int nPluginKeys = 0;
    for (const QString& sLine : sText.split('\n'))
        nPluginKeys += sLine.trimmed().startsWith("App.Path.PluginFiles=") ? 1 : 0;
    EXPECT_EQ(nPluginKeys, 1);
    // The count covers multi, plain and empty, although the empty pair does not come back on
    // loading.
    EXPECT_TRUE(sText.contains("p.Count=3"));

    g_xOpt.m_mP.clear();
    ASSERT_TRUE(g_xOpt.saveAppSettings(sIni));
    // QFile refuses to open twice, so it is closed first; reopening also starts reading at the top
    // of the newly saved text.
    xFile.close();
    ASSERT_TRUE(xFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(xFile.readAll()).contains("p.Count=0"));
}
