// The MathJax row: folder checks and configuration lists over folders laid out in the
// test as a MathJax 2 copy ("MathJax.js", "config/*.js") and a MathJax 3 "es5" folder.
#include "dialogs/QDlgOptions.h"
#include "dialogs/tests/OptionsTestUtil.h"

#include "settings/AppSettings.h"
#include "testsupport/TempDir.h"
#include "widgets/UiResponder.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace options_test;

namespace {

// Lays out small MathJax folders on disk, builds the options dialog over them and compares the
// configuration list, the chosen name and the colour of the folder field with what the folder
// should give. A test creates its files with layout, stores the renderer and folder through
// resetSettings, and only then constructs the dialog, which reads the settings at that moment. The
// static shown helper takes a snapshot of the widgets, so it is called again after a change of
// renderer or folder. The scratch folder belongs to the fixture object, and googletest makes a new
// one for each test.
class OptionsMathjax : public ::testing::Test
{
protected:
    void SetUp() override { m_sRoot = q(m_xDir.path()); }

    // Creates the files (relative paths) below a new folder of the scratch folder.
    QString layout(const QString& sName, const QStringList& vFiles)
    {
        const QString sDir = m_sRoot + "/" + sName;
        EXPECT_TRUE(QDir().mkpath(sDir));
        for (const QString& sFile : vFiles) {
            const QString sPath = sDir + "/" + sFile;
            // The parent folder comes from the file's own path, so "config/x.js" creates "config"
            // first; opening a file for writing does not create folders.
            EXPECT_TRUE(QDir().mkpath(QFileInfo(sPath).path()));
            EXPECT_TRUE(writeBytes(sPath, "// js"));
        }
        return sDir;
    }

    // What the row shows at one moment. The text is kept apart from the items because the current
    // name need not be one of the listed names.
    struct Shown
    {
        QStringList vItems;
        QString sText;
        QString sSheet;
    };
    static Shown shown(const QDlgOptions& xDlg)
    {
        Shown x;
        QComboBox* pCmb = ctl<QComboBox>(xDlg, "Dlg.Options.Content.Mathjax.Config");
        for (int i = 0; i < pCmb->count(); ++i)
            x.vItems << pCmb->itemText(i);
        x.sText = pCmb->currentText();
        x.sSheet = ctl<QLineEdit>(xDlg, "Dlg.Options.Content.Mathjax.LocalDir")->styleSheet();
        return x;
    }

    tarnel_test::TempDir m_xDir;
    QString m_sRoot;
};

const QString c_sError = QStringLiteral("QLineEdit{color: red;}");

} // namespace

TEST_F(OptionsMathjax, VersionTwoListsConfigFilesWithAnUnderscoreAndNoFullVariant)
{
    // Only the first configuration qualifies: the others are a "-full" variant, a name without an
    // underscore, a name that starts with one, and a file that is not a script.
    const QString sGood =
        layout("mj2", {"MathJax.js", "config/TeX-AMS_HTML.js", "config/TeX-AMS_HTML-full.js",
                       "config/MMLorHTML.js", "config/_hidden.js", "config/notes.txt"});
    // Has a usable configuration but no main script, which shows that the list and the error
    // colour are decided separately.
    const QString sNoMain = layout("mj2-nomain", {"config/TeX-AMS_SVG.js"});
    const QString sEmpty = layout("mj2-empty", {"MathJax.js", "config/MMLorHTML.js"});
    const QStringList vBuiltin = QDlgOptions::builtinMathjaxConfigs("mathjax2");
    ASSERT_EQ(vBuiltin.size(), 14);
    // One row per folder and stored name. In the second row "MML_SVG" is not in the folder, so the
    // text becomes the default "TeX-MML-AM_SVG", although the list still holds just
    // "TeX-AMS_HTML". The last two folder rows differ in colour: a missing folder is an error, an
    // empty path is not.
    struct
    {
        QString sDir;
        QString sStored;
        QStringList vItems;
        QString sText;
        QString sSheet;
    } const vCases[] = {
        {sGood, "TeX-AMS_HTML", {"TeX-AMS_HTML"}, "TeX-AMS_HTML", ""},
        {sGood, "MML_SVG", {"TeX-AMS_HTML"}, "TeX-MML-AM_SVG", ""}, // stored name missing: the default
        {sNoMain, "", {"TeX-AMS_SVG"}, "TeX-MML-AM_SVG", c_sError}, // no MathJax.js: error colour
        {sEmpty, "AM_SVG", vBuiltin, "AM_SVG", ""},                 // nothing usable: the built-in names
        {m_sRoot + "/missing", "", vBuiltin, "TeX-MML-AM_SVG", c_sError},
        {"", "", vBuiltin, "TeX-MML-AM_SVG", ""},
    };
    for (const auto& c : vCases) {
        resetSettings({{"Content.Math.Renderers", "mathjax2"},
                       {"App.Path.Mathjax", c.sDir},
                       {"Content.Mathjax.Config", c.sStored}});
        QDlgOptions xDlg(nullptr);
        const Shown x = shown(xDlg);
        EXPECT_EQ(x.vItems, c.vItems) << c.sDir.toStdString();
        EXPECT_EQ(x.sText, c.sText) << c.sDir.toStdString();
        EXPECT_EQ(x.sSheet, c.sSheet) << c.sDir.toStdString();
    }
}

TEST_F(OptionsMathjax, VersionThreeFindsTheEs5FolderFromTheRootOrItself)
{
    // The files are named out of order on purpose to the check: the list comes back sorted,
    // "mml-svg" before "tex-chtml", without the startup and core scripts and without "-svg", which
    // has nothing before its hyphen.
    const QString sRoot =
        layout("mj3", {"es5/tex-chtml.js", "es5/startup.js", "es5/core.js", "es5/mml-svg.js", "es5/-svg.js"});
    // An es5 folder with nothing to list is still accepted: the built-in names appear and the
    // field keeps its normal colour.
    const QString sBare = layout("mj3-bare", {"es5/startup.js"});
    const QStringList vBuiltin = QDlgOptions::builtinMathjaxConfigs("mathjax3");
    EXPECT_EQ(vBuiltin,
              QStringList({"tex-mml-svg", "tex-mml-chtml", "tex-svg", "tex-chtml", "mml-svg", "mml-chtml"}));
    // No text column is needed, since "tex-chtml" is stored in each row and occurs both in the
    // folder's list and among the built-in names.
    struct
    {
        QString sDir;
        QStringList vItems;
        QString sSheet;
    } const vCases[] = {
        {sRoot, {"mml-svg", "tex-chtml"}, ""},
        {sRoot + "/es5", {"mml-svg", "tex-chtml"}, ""},
        {sRoot + "/es5//", {"mml-svg", "tex-chtml"}, ""},
        {sBare, vBuiltin, ""},
        {m_sRoot, vBuiltin, c_sError}, // no es5 folder
    };
    for (const auto& c : vCases) {
        resetSettings({{"Content.Math.Renderers", "mathjax3"},
                       {"App.Path.Mathjax", c.sDir},
                       {"Content.Mathjax.Config", "tex-chtml"}});
        QDlgOptions xDlg(nullptr);
        const Shown x = shown(xDlg);
        EXPECT_EQ(x.vItems, c.vItems) << c.sDir.toStdString();
        EXPECT_EQ(x.sText, "tex-chtml") << c.sDir.toStdString();
        EXPECT_EQ(x.sSheet, c.sSheet) << c.sDir.toStdString();
    }
}

TEST_F(OptionsMathjax, ChangingTheRendererRebuildsTheListForTheFolder)
{
    // One folder that satisfies both versions, so a change in the list can come only from the
    // renderer.
    const QString sDir = layout("both", {"MathJax.js", "config/TeX-AMS_SVG.js", "es5/tex-svg.js"});
    // The stored name belongs to version 3. Under version 2 it is not listed and the default text
    // shows; after the switch the text is "tex-svg".
    resetSettings({{"Content.Math.Renderers", "mathjax2"},
                   {"App.Path.Mathjax", sDir},
                   {"Content.Mathjax.Config", "tex-svg"}});
    QDlgOptions xDlg(nullptr);
    EXPECT_EQ(shown(xDlg).vItems, QStringList({"TeX-AMS_SVG"}));
    EXPECT_EQ(shown(xDlg).sText, "TeX-MML-AM_SVG");
    QComboBox* pRenderer = ctl<QComboBox>(xDlg, "Dlg.Options.Content.MathRender");
    pRenderer->setCurrentIndex(pRenderer->findData("mathjax3"));
    EXPECT_EQ(shown(xDlg).vItems, QStringList({"tex-svg"}));
    EXPECT_EQ(shown(xDlg).sText, "tex-svg");
    // KaTeX: no list, no text, and a folder is shown as an error.
    pRenderer->setCurrentIndex(pRenderer->findData("katex"));
    EXPECT_TRUE(shown(xDlg).vItems.isEmpty());
    EXPECT_TRUE(shown(xDlg).sText.isEmpty());
    EXPECT_EQ(shown(xDlg).sSheet, c_sError);
    // The theme's error colour wins.
    g_xOpt.m_sAppUIErrMsgColor = "magenta";
    // The added slash makes the text differ from before; QLineEdit sends no change signal for an
    // equal text, and the colour would not be worked out again. KaTeX is still selected, so the
    // folder remains an error.
    ctl<QLineEdit>(xDlg, "Dlg.Options.Content.Mathjax.LocalDir")->setText(sDir + "/");
    EXPECT_EQ(shown(xDlg).sSheet, "QLineEdit{color: magenta;}");
    // The colour lives in the global settings object and would otherwise reach later tests.
    g_xOpt.m_sAppUIErrMsgColor.clear();
}

TEST_F(OptionsMathjax, TheFolderChooserSetsTheFolderAndACancelKeepsFieldAndList)
{
    // The two folders hold different configurations, so the list tells which of them was read
    // last.
    const QString sOld = layout("old", {"MathJax.js", "config/TeX-AMS_HTML.js"});
    const QString sNew = layout("new", {"MathJax.js", "config/TeX-AMS_SVG.js"});
    resetSettings({{"Content.Math.Renderers", "mathjax2"}, {"App.Path.Mathjax", sOld}});
    _CUiResponder::_CScope xResponder;
    QDlgOptions xDlg(nullptr);
    QPushButton* pBtn = ctl<QPushButton>(xDlg, "Dlg.Options.Content.Mathjax.Browse");
    // The answer is queued before the click, because the chooser runs inside the click. An empty
    // file list stands for a cancel.
    _CUiResponder::push(_CUiResponder::_CAnswer::files({}));
    pBtn->click();
    EXPECT_EQ(ctl<QLineEdit>(xDlg, "Dlg.Options.Content.Mathjax.LocalDir")->text(), sOld);
    EXPECT_EQ(shown(xDlg).vItems, QStringList({"TeX-AMS_HTML"}));
    _CUiResponder::push(_CUiResponder::_CAnswer::files({sNew}));
    pBtn->click();
    EXPECT_EQ(ctl<QLineEdit>(xDlg, "Dlg.Options.Content.Mathjax.LocalDir")->text(), sNew);
    EXPECT_EQ(shown(xDlg).vItems, QStringList({"TeX-AMS_SVG"}));
    ASSERT_EQ(_CUiResponder::shown().size(), 2);
    EXPECT_EQ(_CUiResponder::shown()[0].sTitle, "Specify the path to local copy of MathJax library");
    // The first line recorded for a chooser is its start folder: here the folder that was in the
    // field when it opened.
    EXPECT_EQ(_CUiResponder::shown()[0].vLines.value(0), sOld);
}
