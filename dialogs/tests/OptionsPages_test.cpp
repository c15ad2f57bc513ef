// The options pages show the settings fixture: the General, Outline, Content, document and
// Prompt pages, the enabling rules, the folder pickers and the outside style-sheet edit.
#include "dialogs/QDlgOptions.h"
#include "dialogs/TextBoxHook.h"
#include "dialogs/tests/OptionsTestUtil.h"

#include "core/KeyValEntries.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/TempDir.h"
#include "widgets/QComboBoxColor.h"
#include "widgets/QPushButtonEx.h"
#include "widgets/QTreeWidgetEx.h"
#include "widgets/UiResponder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QFileInfo>

#include <algorithm>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace options_test;

namespace {

// Builds the options dialog over chosen settings and checks what its pages show, which controls
// are enabled and what the buttons do. Settings go through resetSettings first; language texts and
// direct changes to g_xOpt come after it, because it resets them, and before the dialog is
// constructed, which reads them. Choosers and messages are answered from the _CUiResponder queue,
// filled before the click, while TextBoxRecorder takes the place of the style-sheet text box. One
// check needs a file the process cannot read, so its second half runs in a child process started
// by the first.
QComboBox* cmb(const QDlgOptions& x, const char* psz)
{
    return ctl<QComboBox>(x, psz);
}

QLineEdit* edt(const QDlgOptions& x, const char* psz)
{
    return ctl<QLineEdit>(x, psz);
}

// Installs a text box for one test: records each request and answers with the scripted
// texts, one per call (a null text cancels).
class TextBoxRecorder
{
public:
    // The installed function captures this object, so the recorder has to stay in place and alive
    // for as long as the hook is installed; the destructor takes it out.
    explicit TextBoxRecorder(QStringList vAnswers) : m_vAnswers(std::move(vAnswers))
    {
        _CTextBoxHook::install([this](const _CTextBoxHook::_CRequest& r, QString& sText) {
            m_vShownTexts << sText;
            m_vRequests << r;
            // Once the script is used up the answer is a null text, which cancels. A caller that
            // reopens the box after a failure therefore comes to an end.
            const QString sAnswer = m_vAnswers.isEmpty() ? QString() : m_vAnswers.takeFirst();
            // Tests for null, not for empty: an empty but non-null text counts as an accepted
            // edit.
            if (sAnswer.isNull())
                return false;
            sText = sAnswer;
            return true;
        });
    }
    ~TextBoxRecorder() { _CTextBoxHook::install(nullptr); }

    // The text as it was handed in, before an answer replaces it; entry n belongs to request n.
    QStringList m_vShownTexts;
    QList<_CTextBoxHook::_CRequest> m_vRequests;

private:
    QStringList m_vAnswers;
};

} // namespace

TEST(OptionsPages, GeneralPageShowsTheFixture)
{
    // The zoom level and the pen style are not among the offered choices and the list length is
    // above its limit, so this round covers the fallbacks.
    resetSettings({{"App.UI.IconSize.ZoomLevel", "105"},
                   {"App.UI.TreeLinePenStyle", "7"},
                   {"MRU.DBs.CacheList.MaxNum", "120"},
                   {"App.UI.IdleMinutesToLock", "5"},
                   {"App.UI.TreeLineColor", "gray"}});
    {
        QDlgOptions xDlg(nullptr);
        // 105 has no entry, so nothing is selected; it is not rounded to a neighbour.
        EXPECT_EQ(cmb(xDlg, "Dlg.Options.General.Icons.Size")->currentIndex(), -1);
        EXPECT_EQ(cmb(xDlg, "Dlg.Options.General.Icons.Size")->count(), 21);
        EXPECT_EQ(cmb(xDlg, "Dlg.Options.General.TreeLineStyle")->currentText(), "None");
        // The stored 120 is cut to 99, the highest value shown.
        EXPECT_EQ(ctl<QSpinBox>(xDlg, "Dlg.Options.General.Mru.MaxNum")->value(), 99);
        EXPECT_EQ(ctl<QSpinBox>(xDlg, "Dlg.Options.General.LockScreen.IdleMinutes")->value(), 5);
        EXPECT_EQ(ctl<QComboBoxColor>(xDlg, "Dlg.Options.General.TreeLine.Color")->currentColor(),
                  QColor("gray"));
        EXPECT_EQ(ctl<QComboBoxColor>(xDlg, "Dlg.Options.General.Selection.ForeColor")->currentIndex(), 0);
        EXPECT_EQ(cmb(xDlg, "Dlg.Options.General.TreeLine.Color")->itemText(0), "Transparent");
        EXPECT_EQ(cmb(xDlg, "Dlg.Options.General.SvgIconColor")->itemText(0), "System defaults");

        // Character sets: UTF-8 but no other UTF name, sorted, the locale's codec current.
        QComboBox* pCharset = cmb(xDlg, "Dlg.Options.General.Charset.Descr");
        // Names are taken from the item data because the visible text can carry a description
        // after the name.
        QStringList vNames;
        for (int i = 0; i < pCharset->count(); ++i)
            vNames << pCharset->itemData(i).toString();
        EXPECT_TRUE(vNames.contains("UTF-8"));
        for (const QString& s : vNames)
            EXPECT_TRUE(s == "UTF-8" || !s.contains("UTF-", Qt::CaseInsensitive)) << s.toStdString();
        QStringList vSorted = vNames;
        // Compares without regard to case, as the list does; a plain sort would put lower-case
        // names behind all upper-case ones.
        std::sort(vSorted.begin(), vSorted.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        EXPECT_EQ(vNames, vSorted);
        EXPECT_EQ(pCharset->currentData().toString(),
                  QString::fromLatin1(QTextCodec::codecForLocale()->name()));
    }
    resetSettings({{"App.UI.IconSize.ZoomLevel", "150"}, {"App.UI.TreeLinePenStyle", "2"}});
    // Set after resetSettings, which empties the language entries. The blanks around the word are
    // trimmed, which gives "ISO-8859-1 (Western)" below.
    iniPut(g_xOpt.m_xLangEntries, "Info.Charset.ISO-8859-1", " Western ");
    iniPut(g_xOpt.m_xLangEntries, "Dlg.Options.General.Icons.Large", " ");
    QDlgOptions xDlg(nullptr);
    EXPECT_EQ(cmb(xDlg, "Dlg.Options.General.Icons.Size")->currentText(), "150% Medium");
    EXPECT_EQ(cmb(xDlg, "Dlg.Options.General.Icons.Size")->itemText(10),
              "200% Large"); // blank text: the default
    EXPECT_EQ(cmb(xDlg, "Dlg.Options.General.TreeLineStyle")->currentText(), "Dash");
    QComboBox* pCharset = cmb(xDlg, "Dlg.Options.General.Charset.Descr");
    EXPECT_EQ(pCharset->itemText(pCharset->findData("ISO-8859-1")), "ISO-8859-1 (Western)");
}

TEST(OptionsPages, PasscodeFieldHoldsTheStoredDigestHidden)
{
    resetSettings();
    const QString sDigest = _CAppSettings::passcodeDigest("1234");
    // Forty characters, so the field cannot be mistaken for one that holds the four typed digits.
    ASSERT_EQ(sDigest.size(), 40);
    // Assigned straight to the settings object after the reset, so the dialog meets a digest that
    // is already stored.
    g_xOpt.m_sAppUIPasscodeToUnlock = sDigest;
    QDlgOptions xDlg(nullptr);
    QLineEdit* pEdit = edt(xDlg, "Dlg.Options.General.SetPasscode");
    EXPECT_EQ(pEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(pEdit->text(), sDigest);
    EXPECT_EQ(edt(xDlg, "Dlg.Options.Content.NetProxy.Passwd")->echoMode(), QLineEdit::Password);
}

TEST(OptionsPages, OutlineCalendarChoicesAndRepeatedCaptions)
{
    // 5 is none of the three positions, and the dialog then shows the choice without a date.
    resetSettings({{"Nav.Outline.CalDatePosition", "5"}});
    {
        QDlgOptions xDlg(nullptr);
        QComboBox* p = cmb(xDlg, "Dlg.Options.Outline.ShowCalDate");
        EXPECT_EQ(p->count(), 3);
        EXPECT_EQ(p->currentText(), "Don't show calendar date");
    }
    // A language file that gives two choices one caption: the later value replaces the first.
    resetSettings({{"Nav.Outline.CalDatePosition", "1"}});
    // Gives the "after" choice the caption of the "before" choice. Items are keyed by caption, so
    // three choices shrink to two and the shared item ends up with the value 2.
    iniPut(g_xOpt.m_xLangEntries, "Dlg.Options.Outline.ShowCalDateAfter",
           "Show calendar date before title text");
    QDlgOptions xDlg(nullptr);
    QComboBox* p = cmb(xDlg, "Dlg.Options.Outline.ShowCalDate");
    ASSERT_EQ(p->count(), 2);
    EXPECT_EQ(p->itemData(1).toUInt(), 2u);
    EXPECT_EQ(p->currentIndex(), 0); // data 1 has no item: the first stays current

    QVector<QPair<QString, int>> vPairs;
    // The helper returns a reference to the value for a key. The second "a" overwrites 4 with 6 in
    // place, so "a" stays ahead of "b".
    findOrAppendPair(vPairs, "a") = 4;
    findOrAppendPair(vPairs, "b") = 5;
    findOrAppendPair(vPairs, "a") = 6;
    EXPECT_EQ(vPairs, (QVector<QPair<QString, int>>{{"a", 6}, {"b", 5}}));
    // Keys are case-sensitive, and a mere lookup of an unknown key appends it with the value 0,
    // which is why the size is 3 afterwards.
    EXPECT_EQ(findOrAppendPair(vPairs, "A"), 0);
    EXPECT_EQ(vPairs.size(), 3);
}

TEST(OptionsPages, ContentChoicesScaleAndTheEnablingRules)
{
    // Each row mixes independent settings. The document type is trimmed (" md ") and an unknown
    // one selects nothing; renderer and proxy names match in either case; an unknown proxy such as
    // "ftp" counts as none. A scale index of -1 means that the index is not checked.
    struct
    {
        const char* pszDocType;
        const char* pszExpectDocType; // empty: no current item
        const char* pszScale;
        const char* pszExpectScale;
        int iExpectScaleIndex;
        const char* pszRenderer;
        bool bMathjaxEnabled;
        const char* pszProxy;
        int iExpectProxy;
    } const vCases[] = {
        {"HTML", "HTML document", "150", "150", 10, "MathJax3", true, "HTTP", 1},
        {"rtf", "", "125", "125", -1, "katex", false, "ftp", 0},
        {" md ", "Markdown document", "100", "100", 5, "", false, "socks5", 2},
        {"", "Always ask on new info items", "300", "300", 25, "mathjax2", true, "", 0},
    };
    for (const auto& c : vCases) {
        resetSettings({{"Content.DefContentType", c.pszDocType},
                       {"Content.Mathjax.Scale", c.pszScale},
                       {"Content.Math.Renderers", c.pszRenderer},
                       {"App.NetworkProxy.Type", c.pszProxy},
                       {"App.NetworkProxy.Port", "0"}});
        QDlgOptions xDlg(nullptr);
        SCOPED_TRACE(c.pszDocType);
        QComboBox* pType = cmb(xDlg, "Dlg.Options.Content.DefDocType");
        // Maps "no current item" to an empty text, so the table can express it.
        EXPECT_EQ(pType->currentIndex() < 0 ? QString() : pType->currentText(), QString(c.pszExpectDocType));
        QComboBox* pScale = cmb(xDlg, "Dlg.Options.Content.Mathjax.Scale");
        EXPECT_EQ(pScale->currentText(), c.pszExpectScale);
        // The listed scales fit index = (scale - 50) / 10: 100 is at 5, 150 at 10 and 300 at 25,
        // the last of 26 items. 125 falls between two items and is checked by its text alone.
        EXPECT_EQ(pScale->count(), 26);
        if (c.iExpectScaleIndex >= 0) {
            EXPECT_EQ(pScale->currentIndex(), c.iExpectScaleIndex);
        }
        QComboBox* pRenderer = cmb(xDlg, "Dlg.Options.Content.MathRender");
        // The MathJax controls are switched through their common parent widget; Qt disables the
        // children of a disabled parent.
        auto* pGroup = qobject_cast<QWidget*>(edt(xDlg, "Dlg.Options.Content.Mathjax.LocalDir")->parent());
        EXPECT_EQ(pGroup->isEnabled(), c.bMathjaxEnabled);
        EXPECT_EQ(cmb(xDlg, "Dlg.Options.Content.NetProxy")->currentIndex(), c.iExpectProxy);
        for (const char* psz : {"Dlg.Options.Content.NetProxy.Host", "Dlg.Options.Content.NetProxy.Port",
                                "Dlg.Options.Content.NetProxy.User", "Dlg.Options.Content.NetProxy.Passwd"})
            EXPECT_EQ(edt(xDlg, psz)->isEnabled(), c.iExpectProxy > 0) << psz;
        // A stored port of 0 means unset and is shown as an empty field, so that the placeholder
        // is visible.
        EXPECT_TRUE(edt(xDlg, "Dlg.Options.Content.NetProxy.Port")->text().isEmpty());
        EXPECT_EQ(edt(xDlg, "Dlg.Options.Content.NetProxy.Port")->placeholderText(), "Port");

        // Switching the renderer and the proxy type applies the rules at once.
        pRenderer->setCurrentIndex(pRenderer->findData("mathjax2"));
        EXPECT_TRUE(pGroup->isEnabled());
        pRenderer->setCurrentIndex(pRenderer->findData("katex"));
        EXPECT_FALSE(pGroup->isEnabled());
        cmb(xDlg, "Dlg.Options.Content.NetProxy")->setCurrentIndex(2);
        EXPECT_TRUE(edt(xDlg, "Dlg.Options.Content.NetProxy.Host")->isEnabled());
        cmb(xDlg, "Dlg.Options.Content.NetProxy")->setCurrentIndex(0);
        EXPECT_FALSE(edt(xDlg, "Dlg.Options.Content.NetProxy.User")->isEnabled());
    }
}

TEST(OptionsPages, HtmlPageParagraphValuesCodeStylesAndTabWidth)
{
    // Covers a value found in the list, margins given in em and px, the word "auto", and a tab
    // width that is not offered.
    resetSettings({{"HtmlEdit.DefLineSpacing", "150%"},
                   {"HtmlEdit.DefMarginTop", "1.25em"},
                   {"HtmlEdit.DefMarginBottom", "auto"},
                   {"HtmlEdit.DefMarginLeft", "10px"},
                   {"HtmlEdit.SyntaxHighlightStyleName", "github"},
                   {"HtmlEdit.TabWidth", "7"}});
    QDlgOptions xDlg(nullptr);
    QComboBox* pLine = cmb(xDlg, "Dlg.Options.HtmlEdit.LineSpacing");
    EXPECT_EQ(pLine->count(), 32);
    EXPECT_EQ(pLine->currentIndex(), 2); // the first "150%", right after "100%"
    EXPECT_EQ(pLine->itemText(0), "Default");
    QComboBox* pTop = cmb(xDlg, "Dlg.Options.HtmlEdit.ParaSpacingBefore");
    EXPECT_EQ(pTop->count(), 36);
    EXPECT_EQ(pTop->currentText(), "1.25em");
    // "auto" selects the first entry.
    EXPECT_EQ(cmb(xDlg, "Dlg.Options.HtmlEdit.ParaSpacingAfter")->currentIndex(), 0);
    EXPECT_EQ(cmb(xDlg, "Dlg.Options.HtmlEdit.LeftIndent")->currentText(), "10px");

    // The styles shipped from the highlighting library, by file name.
    QComboBox* pStyles = cmb(xDlg, "Dlg.Options.HtmlEdit.CodeStyle");
    // The same folder that resetSettings stores as the scripts path, so the expected names follow
    // whatever styles are installed there.
    const QStringList vFiles = QDir(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/scripts/hljs/styles"))
                                   .entryList({"*.css"}, QDir::Files, QDir::Name);
    // Guards against an empty comparison: with the folder missing both counts would be 0 and
    // agree, and vFiles.first() below would have no element.
    ASSERT_GT(vFiles.size(), 20);
    EXPECT_EQ(pStyles->count(), vFiles.size());
    EXPECT_GE(pStyles->findText("default"), 0);
    // completeBaseName drops only the last suffix, so a file named "a.b.css" would be listed as
    // "a.b".
    EXPECT_EQ(pStyles->itemText(0), QFileInfo(vFiles.first()).completeBaseName());
    EXPECT_EQ(pStyles->currentText(), "github");

    QComboBox* pTab = cmb(xDlg, "Dlg.Options.HtmlEdit.TabWidth");
    EXPECT_EQ(pTab->count(), 8);
    // 7 is not one of the eight widths, and no neighbouring width is chosen in its place.
    EXPECT_EQ(pTab->currentIndex(), -1);
    // No key was stored for this box, so it shows the default, which is on.
    EXPECT_TRUE(ctl<QCheckBox>(xDlg, "Dlg.Options.HtmlEdit.ImgMaxWidth")->isChecked());
}

TEST(OptionsPages, MissingStylesFolderLeavesTheCodeStyleEmpty)
{
    // Overrides the scripts path of the base entries, as fixture values are put in after them. A
    // missing folder must give an empty list and no selection.
    resetSettings({{"App.Path.Scripts", QDir::homePath() + "/none/"}});
    QDlgOptions xDlg(nullptr);
    EXPECT_EQ(cmb(xDlg, "Dlg.Options.HtmlEdit.CodeStyle")->count(), 0);
    EXPECT_EQ(cmb(xDlg, "Dlg.Options.HtmlEdit.CodeStyle")->currentIndex(), -1);
}

TEST(OptionsPages, RichAndPlainTabStopsAndSwitchesAreSeparate)
{
    // 45 is shown as stored, while the invalid -1 becomes the default 40. Setting the highlight
    // key for rich text alone shows that the plain-text box does not follow it.
    resetSettings({{"RichEdit.TabStop.Width", "45"},
                   {"PlainEdit.TabStop.Width", "-1"},
                   {"RichEdit.HighlightNumbers", "1"}});
    {
        QDlgOptions xDlg(nullptr);
        EXPECT_EQ(cmb(xDlg, "Dlg.Options.RichEdit.TabWidth")->currentText(), "45");
        EXPECT_EQ(cmb(xDlg, "Dlg.Options.RichEdit.TabWidth")->count(), 15);
        EXPECT_EQ(cmb(xDlg, "Dlg.Options.TextEdit.TabWidth")->currentText(), "40");
        EXPECT_TRUE(ctl<QCheckBox>(xDlg, "Dlg.Options.RichEdit.HighlightNumbers")->isChecked());
        EXPECT_FALSE(ctl<QCheckBox>(xDlg, "Dlg.Options.PlainEdit.HighlightNumbers")->isChecked());
    }
    resetSettings({{"RichEdit.TabStop.Width", "40"}});
    QDlgOptions xDlg(nullptr);
    // A width that is in the list selects its own item; 40 is the fourth.
    EXPECT_EQ(cmb(xDlg, "Dlg.Options.RichEdit.TabWidth")->currentIndex(), 3);
}

TEST(OptionsPages, SearchAsYouTypeAndPromptEntries)
{
    // Zero is a valid delay and keeps the search on; the negative value switches it off.
    struct
    {
        const char* pszDelay;
        bool bOn;
    } const vCases[] = {{"0", true}, {"-1", false}, {"300", true}};
    for (const auto& c : vCases) {
        resetSettings({{"App.Tweak.DelaySearchAsType", c.pszDelay}, {"App.Prompt.OnClearMruList", "0"}});
        QDlgOptions xDlg(nullptr);
        EXPECT_EQ(ctl<QCheckBox>(xDlg, "Dlg.Options.Search.AsYouType")->isChecked(), c.bOn) << c.pszDelay;
        auto* pList = ctl<QTreeWidgetEx>(xDlg, "PromptList");
        // Stops the test here on a wrong count, since the lines below use fixed positions up to 23
        // and would dereference a null item.
        ASSERT_EQ(pList->topLevelItemCount(), 24);
        EXPECT_EQ(pList->topLevelItem(0)->text(0),
                  "Prompt on opening random files within the integrated content editors");
        EXPECT_EQ(pList->topLevelItem(23)->text(0),
                  "Prompt on pasting to save image data as attachment files");
        EXPECT_EQ(pList->selectionMode(), QAbstractItemView::NoSelection);
        // The fixture switches off one prompt, the one for clearing the recent list. Only row 13
        // may lose its tick, which ties that row to its key.
        for (int i = 0; i < 24; ++i)
            EXPECT_EQ(pList->topLevelItem(i)->checkState(0), i == 13 ? Qt::Unchecked : Qt::Checked) << i;
        EXPECT_TRUE(pList->topLevelItem(0)->flags() & Qt::ItemIsUserCheckable);
    }
}

TEST(OptionsPages, FolderPickersStartAtHomeAndKeepTheFieldOnCancel)
{
    // The backup field starts with a path and the index field without one, so the two pickers must
    // open in different places.
    resetSettings({{"Backup.CustomPath", "/var/backups"}});
    _CUiResponder::_CScope xResponder;
    QDlgOptions xDlg(nullptr);
    QLineEdit* pIndex = edt(xDlg, "Dlg.Options.Search.IndexDir.Descr");
    _CUiResponder::push(_CUiResponder::_CAnswer::files({}));
    ctl<QPushButton>(xDlg, "Dlg.Options.Search.IndexDir.Browse")->click();
    // The cancelled picker leaves the field untouched; the home folder was only its start and is
    // not written in.
    EXPECT_TRUE(pIndex->text().isEmpty());
    _CUiResponder::push(_CUiResponder::_CAnswer::files({"/srv/index"}));
    ctl<QPushButton>(xDlg, "Dlg.Options.Backup.DirPath.Browse")->click();
    EXPECT_EQ(edt(xDlg, "Dlg.Options.Backup.DirPath.Descr")->text(), "/srv/index");
    const auto& vShown = _CUiResponder::shown();
    ASSERT_EQ(vShown.size(), 2);
    EXPECT_EQ(vShown[0].sTitle, "Choose a directory to keep index data files");
    // With an empty field the picker starts in the home folder; the backup picker below starts in
    // the stored path instead.
    EXPECT_EQ(vShown[0].vLines.value(0), QDir::homePath());
    EXPECT_EQ(vShown[1].sTitle, "Choose a directory to keep backup files");
    EXPECT_EQ(vShown[1].vLines.value(0), "/var/backups");
}

TEST(OptionsPages, StyleSheetPathIsColouredAndTheEditButtonFollowsIt)
{
    tarnel_test::TempDir xDir;
    const QString sCss = q(xDir.file("custom.css"));
    ASSERT_TRUE(writeBytes(sCss, "p { margin: 0 }"));
    // The colour comes from the configured error colour, trimmed, if there is one, and otherwise
    // from the theme: red for light, orange for dark. In the last row " teal " therefore wins over
    // the dark theme's orange. A leading blank, a missing file and a folder all count as unusable
    // paths.
    struct
    {
        QString sPath;
        const char* pszTheme;
        const char* pszErrColor;
        const char* pszSheet;
    } const vCases[] = {
        {sCss, "light", "", ""},
        {QString(), "light", "", "QLineEdit{color: red;}"},
        {" " + sCss, "light", "", "QLineEdit{color: red;}"},
        {sCss + ".gone", "dark", "", "QLineEdit{color: orange;}"},
        {q(xDir.path()), "dark", " teal ", "QLineEdit{color: teal;}"},
    };
    for (const auto& c : vCases) {
        resetSettings({{"HtmlEdit.ExternalCssFile", c.sPath}});
        // Has to follow resetSettings, which puts the theme back to its initial value.
        g_xOpt.m_sAppUICurTheme = c.pszTheme;
        g_xOpt.m_sAppUIErrMsgColor = c.pszErrColor;
        QDlgOptions xDlg(nullptr);
        QLineEdit* pEdit = edt(xDlg, "Dlg.Options.HtmlEdit.CustomCss.FilePath");
        // An empty expected sheet doubles as the sign for a usable file, so one column drives both
        // the colour and the button check.
        const bool bUsable = QString(c.pszSheet).isEmpty();
        // An empty path stays unstyled when set at construction (no text change).
        if (!c.sPath.isEmpty()) {
            EXPECT_EQ(pEdit->styleSheet(), c.pszSheet) << c.sPath.toStdString();
        }
        // Checked for the empty path too: the button is disabled there even though the colour
        // check is left out.
        EXPECT_EQ(ctl<QPushButton>(xDlg, "Dlg.Options.HtmlEdit.CustomCss.Edit")->isEnabled(), bUsable);
        EXPECT_EQ(pEdit->placeholderText(), "Use a local .css file");
    }
    g_xOpt.m_sAppUICurTheme = "light";

    // The browse button puts the chosen file in, which enables the edit button.
    resetSettings();
    _CUiResponder::_CScope xResponder;
    QDlgOptions xDlg(nullptr);
    _CUiResponder::push(_CUiResponder::_CAnswer::files({sCss}));
    ctl<QPushButton>(xDlg, "Dlg.Options.HtmlEdit.CustomCss.Browse")->click();
    EXPECT_EQ(edt(xDlg, "Dlg.Options.HtmlEdit.CustomCss.FilePath")->text(), sCss);
    EXPECT_TRUE(ctl<QPushButton>(xDlg, "Dlg.Options.HtmlEdit.CustomCss.Edit")->isEnabled());
    // For a file chooser the second recorded line is the name filter; the first is the start
    // folder.
    EXPECT_EQ(_CUiResponder::shown().value(0).vLines.value(1),
              "Cascading style sheets (*.css);;All files(*)");
}

TEST(OptionsPages, EditingTheStyleSheetSavesUtf8WithAMark)
{
    resetSettings();
    tarnel_test::TempDir xDir;
    const QString sCss = q(xDir.file("custom.css"));
    ASSERT_TRUE(writeBytes(sCss, "h1 { color: #ä00 }"));
    _CUiResponder::_CScope xResponder;
    QDlgOptions xDlg(nullptr);
    QLineEdit* pEdit = edt(xDlg, "Dlg.Options.HtmlEdit.CustomCss.FilePath");
    auto* pBtn = ctl<QPushButton>(xDlg, "Dlg.Options.HtmlEdit.CustomCss.Edit");

    // Cancelled: the file stays as it was.
    pEdit->setText(sCss);
    {
        // The single null answer cancels the box.
        TextBoxRecorder xBox({QString()});
        pBtn->click();
        // The bytes are decoded as UTF-8 before they reach the box. The assertion also makes sure
        // that a request exists before first() is called below.
        ASSERT_EQ(xBox.m_vShownTexts, QStringList({QString::fromUtf8("h1 { color: #ä00 }")}));
        const auto& r = xBox.m_vRequests.first();
        EXPECT_EQ(r.sTitle, "Edit external .css file");
        EXPECT_EQ(r.sDescr, "Custom stylesheet code should conform to W3C/CSS Specs (" + sCss + ")");
        EXPECT_EQ(r.sSyntaxExt, "css");
        EXPECT_FALSE(r.bWordWrap);
        EXPECT_FALSE(r.bReadonly);
    }
    // The literal is split because a hex escape takes in all hex digits that follow: "\xa400"
    // would be read as one escape. The comparison after the save needs no split, as "h" is not a
    // hex digit.
    EXPECT_EQ(readBytes(sCss), QByteArray("h1 { color: #\xc3\xa4"
                                          "00 }"));
    {
        TextBoxRecorder xBox({QString::fromUtf8("h2 { margin: 1em } /* é */")});
        pBtn->click();
    }
    // The file had no byte order mark before; saving puts the three bytes EF BB BF in front of the
    // text.
    EXPECT_EQ(readBytes(sCss), QByteArray("\xEF\xBB\xBFh2 { margin: 1em } /* \xc3\xa9 */"));

    // A path that is gone by the time of the click, and an empty one, only inform.
    pEdit->blockSignals(true);
    // Signals are blocked, so the dialog does not react to the new text and its button rule does
    // not run. The button is enabled by hand to reach the click handler's own checks.
    pEdit->setText(sCss + ".gone");
    pBtn->setEnabled(true);
    pBtn->click();
    // Blanks alone count as no path and give the second message, not the one about a missing file.
    pEdit->setText("  ");
    pBtn->click();
    pEdit->blockSignals(false);
    const auto& vShown = _CUiResponder::shown();
    ASSERT_EQ(vShown.size(), 2);
    EXPECT_EQ(vShown[0].sKind, "Info");
    // Only the first two non-empty lines are compared, so further lines of the message do not
    // matter.
    EXPECT_EQ(textLines(vShown[0].vLines).mid(0, 2),
              QStringList({"The external .css file does not exist.", sCss + ".gone"}));
    EXPECT_EQ(vShown[1].vLines.value(0),
              "The external .css file path is not specified. Please try first to specify one.");
}

TEST(OptionsPages, AFailedStyleSheetSaveReopensTheTextBoxWithTheEditedText)
{
    resetSettings();
    tarnel_test::TempDir xDir;
    const QString sCss = q(xDir.file("custom.css"));
    ASSERT_TRUE(writeBytes(sCss, "a{}"));
    _CUiResponder::_CScope xResponder;
    QDlgOptions xDlg(nullptr);
    edt(xDlg, "Dlg.Options.HtmlEdit.CustomCss.FilePath")->setText(sCss);
    // 200 bytes, well over the limit of 64 set below, so the write must fail.
    const QString sLong = QString(200, QLatin1Char('x'));
    // The first answer is the edit that cannot be saved; the null one cancels the reopened box,
    // which ends the retry.
    TextBoxRecorder xBox({sLong, QString()});
    {
        // Lives just for the click, so that later file writes in this process are not limited.
        FileSizeLimit xLimit(64);
        ctl<QPushButton>(xDlg, "Dlg.Options.HtmlEdit.CustomCss.Edit")->click();
    }
    // The second text is the edited one, not the file's content: the user's work survives the
    // failed save.
    EXPECT_EQ(xBox.m_vShownTexts, QStringList({"a{}", sLong}));
    // The failed save must leave the old content whole, neither emptied nor cut at the limit.
    EXPECT_EQ(readBytes(sCss), QByteArray("a{}"));
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown()[0].sKind, "Warning");
    EXPECT_EQ(textLines(_CUiResponder::shown()[0].vLines).mid(0, 2),
              QStringList({"Failed to save changes to the file.", sCss}));
}

TEST(OptionsPages, AnUnreadableStyleSheetIsRefused)
{
    // The child runs the same program with the marker variable set; this half, which starts the
    // child, has no place there.
    if (isChild())
        GTEST_SKIP() << "parent side only";
    // Root reads any file: then the check runs as "nobody", in a folder that user can
    // reach (the test's own scratch folders are private to root).
    const bool bRoot = ::geteuid() == 0;
    QTemporaryDir xDir(bRoot ? QStringLiteral("/tmp/tarnel-options-XXXXXX")
                             : QDir::tempPath() + "/options-XXXXXX");
    ASSERT_TRUE(xDir.isValid());
    const QString sDir = xDir.path();
    // Each hex digit is one class: owner, user, group, other. 0x7755 gives the first two full
    // access and the others read and enter, so another user can reach the file inside.
    ASSERT_TRUE(QFile::setPermissions(sDir, QFileDevice::Permissions(0x7755)));
    ASSERT_TRUE(writeBytes(sDir + "/locked.css", "secret{}"));
    // Removes all permissions, the owner's included. It comes after the write, which needs them.
    ASSERT_TRUE(QFile::setPermissions(sDir + "/locked.css", QFileDevice::Permissions()));
    runChild("OptionsPagesChild.UnreadableStyleSheet", sDir, false, bRoot);
    // Permissions come back first, because a parent that is not root could not read the file for
    // the comparison either.
    QFile::setPermissions(sDir + "/locked.css", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(readBytes(sDir + "/locked.css"), QByteArray("secret{}"));
}

TEST(OptionsPagesChild, UnreadableStyleSheet)
{
    // In a normal run of the whole program this half is skipped. In the child a skip would be an
    // error, and runChild checks for that.
    if (!isChild())
        GTEST_SKIP() << "runs as a child of OptionsPages";
    resetSettings();
    const QString sCss = childDir() + "/locked.css";
    // Shows that the file is visible to the child, so the refusal below is about reading and not
    // about a missing file.
    ASSERT_TRUE(QFileInfo(sCss).isFile());
    _CUiResponder::_CScope xResponder;
    QDlgOptions xDlg(nullptr);
    edt(xDlg, "Dlg.Options.HtmlEdit.CustomCss.FilePath")->setText(sCss);
    // An answer that must stay unused: if the box opened, the text would be recorded here and the
    // save would be attempted.
    TextBoxRecorder xBox({"overwritten{}"});
    ctl<QPushButton>(xDlg, "Dlg.Options.HtmlEdit.CustomCss.Edit")->click();
    EXPECT_TRUE(xBox.m_vShownTexts.isEmpty());
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown()[0].sKind, "Warning");
    EXPECT_EQ(textLines(_CUiResponder::shown()[0].vLines).mid(0, 2),
              QStringList({"The external .css file cannot be read.", sCss}));
}

TEST(OptionsPages, TheStandInTextBoxIsAnsweredLikeAnyDialog)
{
    _CUiResponder::_CScope xResponder;
    _CUiResponder::push(_CUiResponder::_CAnswer::accept({{"Text", "edited"}}));
    _CTextBoxHook::_CRequest r;
    r.sTitle = "Title";
    QString sText = "original";
    EXPECT_FALSE(_CTextBoxHook::isInstalled());
    EXPECT_TRUE(_CTextBoxHook::edit(r, sText));
    EXPECT_EQ(sText, "edited");
    EXPECT_EQ(_CUiResponder::shown().value(0).sClass, "QDlgPlainTextBox");
    _CUiResponder::push(_CUiResponder::_CAnswer::cancel());
    EXPECT_FALSE(_CTextBoxHook::edit(r, sText));
    // A cancel returns false and leaves the caller's text as it was, here with the result of the
    // first edit.
    EXPECT_EQ(sText, "edited");
}
