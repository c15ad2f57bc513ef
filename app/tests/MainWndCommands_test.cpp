// The main window's command half: the action table with its texts from the language and
// shortcut files, the state refresh with the idle lock, the menu bar, the Themes menu, the
// tool bars and their layout, the View commands, the language and web-page commands.
#include "app/Application.h"
#include "app/tests/AwaitWindow.h"
#include "app/tests/LookHelpers.h"
#include "app/tests/TestFiles.h"
#include "app/tests/WindowTest.h"
#include "app/QMainWnd.h"
#include "core/Clock.h"
#include "core/KeyValEntries.h"
#include "core/QueryItem.h"
#include "core/TextFile.h"
#include "dialogs/QDlgUndelete.h"
#include "search/QueryResult.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/BookmarkItem.h"
#include "dbview/QDbView.h"
#include "editors/EditInterface.h"
#include "editors/QPlainTextEditEx.h"
#include "editors/QRichTextEditEx.h"
#include "editors/QPanelFindReplace.h"
#include "htmledit/QHtmlEditQwk.h"
#include "model/LinkEntryTable.h"
#include "model/DbTableOps.h"
#include "model/QueryItems.h"
#include "core/LocalFile.h"
#include "panes/QCalendarMonthlyView.h"
#include "panes/QDbCalendarView.h"
#include "panes/QDbOutlineView.h"
#include "search/QSearchResList.h"
#include "settings/NamedTextStyles.h"
#include "search/QDbSearchResPane.h"
#include "settings/AppSettings.h"
#include "settings/NamedColors.h"
#include "settings/UiMacros.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/LogCapture.h"
#include "widgets/EventLogViewer.h"
#include "widgets/QComboBoxFontFamily.h"
#include "widgets/QLineEditQueryInput.h"
#include "widgets/QMsgBox.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/QToolBarEx.h"
#include "widgets/QToolButtonTransparent.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiChoices.h"
#include "widgets/UiResponder.h"
#include "widgets/tests/UrlRecorder.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFontInfo>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QStyleOptionSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

#include <cmath>
#include <functional>
#include <set>

using _CAnswer = _CUiResponder::_CAnswer;

namespace {
using app_test::bestContrast;
using app_test::chooseTheme;
using app_test::contrastRatio;
using app_test::openAnswered;
using app_test::sampleCopy;
using app_test::showActive;
using app_test::startLikeTheProgram;
using app_test::tmp;
using app_test::useRuntimeThemes;
using app_test::waitForEditor;

void writeFile(const QString& sPath, const QByteArray& x)
{
    QDir().mkpath(QFileInfo(sPath).absolutePath());
    QFile f(sPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(x);
}

// Settings the tests change, put back afterwards.
struct _CSavedOptions
{
    QString sToolBars = g_xOpt.m_sAppUIToolBars;
    QString sLangPath = g_xOpt.m_sAppPathLanguages;
    QString sThemesPath = g_xOpt.m_sAppPathThemes;
    QString sCurTheme = g_xOpt.m_sAppUICurTheme;
    QString sLanguage = g_xOpt.m_sAppUILanguage;
    int nIdle = g_xOpt.m_nAppUIIdleMinutesToLock;
    int nRelMode = g_xOpt.m_nViewRelationPaneDisplayMode;
    bool bFull = g_xOpt.m_bAppUIFullScreen;
    bool bStatus = g_xOpt.m_bViewStatusBarVisible;
    int nIconButton = g_xOpt.m_nAppUIIconSizeButton;
    int nZoom = g_xOpt.m_nAppUIIconSizeZoomLevel;
    bool vMenuBar[10] = {g_xOpt.m_bAppUIMenuBarCapture,   g_xOpt.m_bAppUIMenuBarShare,
                         g_xOpt.m_bAppUIMenuBarSearch,    g_xOpt.m_bAppUIMenuBarAttachments,
                         g_xOpt.m_bAppUIMenuBarParagraph, g_xOpt.m_bAppUIMenuBarStylesheet,
                         g_xOpt.m_bAppUIMenuBarBookmarks, g_xOpt.m_bAppUIMenuBarInsert,
                         g_xOpt.m_bAppUIMenuBarTable,     g_xOpt.m_bAppUIMenuBarHistory};
    _CKeyValEntries xLang = g_xOpt.m_xLangEntries;
    _CKeyValEntries xKeys = g_xOpt.m_xShortcutEntries;
    ~_CSavedOptions()
    {
        g_xOpt.m_sAppUIToolBars = sToolBars;
        g_xOpt.m_sAppPathLanguages = sLangPath;
        g_xOpt.m_sAppPathThemes = sThemesPath;
        g_xOpt.m_sAppUICurTheme = sCurTheme;
        g_xOpt.m_sAppUILanguage = sLanguage;
        g_xOpt.m_nAppUIIdleMinutesToLock = nIdle;
        g_xOpt.m_nViewRelationPaneDisplayMode = nRelMode;
        g_xOpt.m_bAppUIFullScreen = bFull;
        g_xOpt.m_bViewStatusBarVisible = bStatus;
        g_xOpt.m_nAppUIIconSizeButton = nIconButton;
        g_xOpt.m_nAppUIIconSizeZoomLevel = nZoom;
        setMenuBar(vMenuBar);
        g_xOpt.m_xLangEntries = xLang;
        g_xOpt.m_xShortcutEntries = xKeys;
    }
    static void setMenuBar(const bool* v)
    {
        g_xOpt.m_bAppUIMenuBarCapture = v[0];
        g_xOpt.m_bAppUIMenuBarShare = v[1];
        g_xOpt.m_bAppUIMenuBarSearch = v[2];
        g_xOpt.m_bAppUIMenuBarAttachments = v[3];
        g_xOpt.m_bAppUIMenuBarParagraph = v[4];
        g_xOpt.m_bAppUIMenuBarStylesheet = v[5];
        g_xOpt.m_bAppUIMenuBarBookmarks = v[6];
        g_xOpt.m_bAppUIMenuBarInsert = v[7];
        g_xOpt.m_bAppUIMenuBarTable = v[8];
        g_xOpt.m_bAppUIMenuBarHistory = v[9];
    }
};

class Commands : public app_test::WindowTest
{
protected:
    QStringList menuBarTitles() const
    {
        QStringList v;
        for (QAction* p : m_pWnd->menuBar()->actions())
            v << p->menu()->objectName().mid(QStringLiteral("Menu.Popup.").size());
        return v;
    }
    static QStringList subMenus(QMenu* pMenu)
    {
        QStringList v;
        for (QAction* p : pMenu->actions()) {
            if (p->menu())
                v << p->menu()->objectName().mid(QStringLiteral("Menu.Popup.").size());
        }
        return v;
    }
    _CSavedOptions m_xSaved;
};
} // namespace

TEST_F(Commands, CommandIdsInCreationOrderWithTheirTexts)
{
    make();
    const QList<QAction*>& v = m_pWnd->dbViewActions();
    ASSERT_EQ(v.size(), 120);
    std::set<uint> sIds;
    for (QAction* p : v) {
        sIds.insert(p->data().toUInt());
        // Every command has a caption and a hint of its own (or its caption as hint).
        EXPECT_FALSE(p->text().isEmpty()) << p->objectName().toStdString();
        EXPECT_FALSE(p->statusTip().isEmpty()) << p->objectName().toStdString();
        EXPECT_EQ(p->data().userType(), int(QMetaType::UInt));
    }
    EXPECT_EQ(sIds.size(), 120u);
    for (uint n = 0; n <= 122; ++n)
        EXPECT_EQ(sIds.count(n), (n == 20 || n == 28 || n == 85) ? 0u : 1u) << n;
    // The order of creation, at its seams.
    const uint vFirst[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,  12, 13, 14, 15,
                           17, 16, 19, 21, 22, 23, 29, 31, 30, 18, 24, 101, 25, 26, 27, 32};
    for (size_t i = 0; i < sizeof(vFirst) / sizeof(vFirst[0]); ++i)
        EXPECT_EQ(v[int(i)]->data().toUInt(), vFirst[i]) << i;
    EXPECT_EQ(v.last()->data().toUInt(), 102u);
    EXPECT_EQ(v[v.size() - 2]->data().toUInt(), 122u);

    // Telling default texts, the misspelt ones as they are.
    EXPECT_EQ(act("Menu.Text.JustifyRight")->statusTip(), QStringLiteral("Rigth justify the paragraph"));
    EXPECT_EQ(act("Menu.Label.ListUnlablled")->text(), QStringLiteral("List unlabelled items"));
    EXPECT_EQ(act("Menu.Text.Indent")->statusTip(), QStringLiteral("Indent"));
    EXPECT_EQ(act("Menu.App.TroubleShooting")->text(), QStringLiteral("Troubeshooting ..."));
    EXPECT_EQ(act("Menu.App.Options")->text(), QStringLiteral("Options ..."));
    EXPECT_EQ(act("Menu.App.Options")->statusTip(), QStringLiteral("Preferences, configurations & settings"));
    // Menu roles.
    EXPECT_EQ(act("Menu.App.Exit")->menuRole(), QAction::QuitRole);
    EXPECT_EQ(act("Menu.App.Options")->menuRole(), QAction::PreferencesRole);
    EXPECT_EQ(act("Menu.App.About")->menuRole(), QAction::AboutRole);
    // Tool-bar toggles: 18 in band order, data the lower-case band name.
    const QList<QAction*>& vTb = m_pWnd->toolBarActions();
    ASSERT_EQ(vTb.size(), 18);
    EXPECT_EQ(vTb[15]->objectName(), QStringLiteral("Menu.View.TB.LineSpacing"));
    EXPECT_EQ(vTb[15]->text(), QStringLiteral("Line Spacing"));
    EXPECT_EQ(vTb[15]->statusTip(), QStringLiteral("Toggle the [LineSpacing] toolbar"));
    EXPECT_EQ(vTb[15]->data().toString(), QStringLiteral("linespacing"));
    // Exclusive groups.
    ASSERT_TRUE(act("Menu.Text.JustifyLeft")->actionGroup());
    EXPECT_EQ(act("Menu.Text.JustifyLeft")->actionGroup(), act("Menu.Text.JustifyCenter")->actionGroup());
    EXPECT_TRUE(act("Menu.Text.JustifyLeft")->actionGroup()->isExclusive());
    EXPECT_EQ(act("Menu.View.Outline")->actionGroup(), act("Menu.View.Overview")->actionGroup());
    EXPECT_EQ(act("Menu.View.RelationPaneAuto")->actionGroup(),
              act("Menu.View.RelationPaneHidden")->actionGroup());
    EXPECT_FALSE(act("Menu.Text.Bold")->actionGroup());
    // Web topics.
    EXPECT_EQ(act("Menu.App.Manual")->data().toString(), QStringLiteral("docs"));
    EXPECT_EQ(act("Menu.App.MoreUIThemes")->data().toString(), QStringLiteral("uithemes"));
}

TEST_F(Commands, LanguageAndShortcutFilesGiveTextsAndLanguageActions)
{
    g_xOpt.m_xLangEntries.unserialize(QStringLiteral("Menu.Edit.Undo=Take back\n"
                                                     "Menu.Edit.Redo=\n"
                                                     "Menu.Edit.Cut=Cut & keep|Cut it\n"));
    g_xOpt.m_xShortcutEntries.unserialize(QStringLiteral("Menu.Edit.Cut=Ctrl+K\n"));
    QTemporaryDir xDir;
    writeFile(xDir.filePath("b.INI"), "App.Language.DisplayName=Beta & Co\nApp.Language.Translator=Tom\n");
    writeFile(xDir.filePath("a.ini"), "Menu.Edit.Undo=x\n");
    writeFile(xDir.filePath("C.ini"), "App.Language.DisplayName=Gamma\n");
    writeFile(xDir.filePath("d.txt"), "App.Language.DisplayName=Delta\n");
    g_xOpt.m_sAppPathLanguages = xDir.path();
    g_xOpt.m_sAppUILanguage = QStringLiteral("C");
    make();

    QAction* pUndo = act("Menu.Edit.Undo");
    EXPECT_EQ(pUndo->text(), QStringLiteral("Take back"));
    EXPECT_EQ(pUndo->statusTip(), QStringLiteral("Take back")); // no bar: the caption is the hint
    EXPECT_TRUE(pUndo->shortcut().isEmpty());
    EXPECT_EQ(pUndo->toolTip(), QStringLiteral("Take back")); // no tool tip of its own
    // A blank entry keeps the built-in text.
    EXPECT_EQ(act("Menu.Edit.Redo")->text(), QStringLiteral("Redo"));
    QAction* pCut = act("Menu.Edit.Cut");
    EXPECT_EQ(pCut->text(), QStringLiteral("Cut && keep"));
    EXPECT_EQ(pCut->iconText(), QStringLiteral("Cut & keep"));
    EXPECT_EQ(pCut->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    EXPECT_EQ(pCut->toolTip(), QStringLiteral("Cut & keep ( ") +
                                   QKeySequence(QStringLiteral("Ctrl+K")).toString(QKeySequence::NativeText) +
                                   QStringLiteral(" )"));

    const QList<QAction*>& v = m_pWnd->langActions();
    ASSERT_EQ(v.size(), 3);
    EXPECT_EQ(v[0]->data().toString(), QStringLiteral("a"));
    EXPECT_EQ(v[0]->text(), QStringLiteral("a"));
    EXPECT_EQ(v[1]->text(), QStringLiteral("Beta && Co"));
    EXPECT_EQ(v[1]->statusTip(), QStringLiteral("Change language to Beta & Co (by Tom)"));
    EXPECT_EQ(v[2]->data().toString(), QStringLiteral("C"));
    EXPECT_EQ(v[0]->actionGroup(), act("Menu.App.DefLang")->actionGroup());
    // The refresh checks the current language; the default entry stays unchecked.
    m_pWnd->onUI_UpdateState();
    EXPECT_TRUE(v[2]->isChecked());
    EXPECT_FALSE(act("Menu.App.DefLang")->isChecked());
    // The Languages menu lists them between the default entry and the language packs.
    QMenu* pLang = m_pWnd->menuByKey(QStringLiteral("Menu.Popup.Languages"));
    ASSERT_TRUE(pLang);
    QStringList vTexts;
    for (QAction* p : pLang->actions())
        vTexts << (p->isSeparator()            ? QStringLiteral("-")
                   : p->objectName().isEmpty() ? p->text()
                                               : p->objectName());
    EXPECT_EQ(vTexts, (QStringList{"Menu.App.DefLang", "-", "a", "Beta && Co", "Gamma", "-",
                                   "Menu.App.MoreLangPacks"}));

    // Choosing a language asks about a restart; No keeps the program running.
    _CUiResponder::_CScope xUi;
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
    v[0]->trigger();
    EXPECT_EQ(g_xOpt.m_sAppUILanguage, QStringLiteral("a"));
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
    act("Menu.App.DefLang")->trigger();
    EXPECT_TRUE(g_xOpt.m_sAppUILanguage.isEmpty());
    EXPECT_EQ(_CUiResponder::shown().size(), 2u);
}

TEST_F(Commands, CommandActionsReachTheCurrentView)
{
    make();
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
    QDbView* pView = open("cmd.kvx");
    ASSERT_TRUE(pView);
    ASSERT_TRUE(QTest::qWaitFor([pView] { return pView->curContentEditor() != nullptr; }, 5000));
    m_pWnd->onUI_UpdateState();
    // Commands the view offers with its first note shown, whatever has the focus.
    for (const char* psz : {"Menu.ExpandToLevel.LevelMax", "Menu.View.ZoomIn", "Menu.View.ZoomReset"}) {
        QAction* p = act(psz);
        ASSERT_TRUE(p->isEnabled()) << psz;
        p->trigger();
        EXPECT_EQ(xLog.countStarting(QStringLiteral("DbView/execCommand: %1 ").arg(p->data().toUInt())), 1)
            << psz;
    }
    // Behind the lock screen the handler refuses too.
    m_pWnd->lockScreen();
    EXPECT_FALSE(act("Menu.View.ZoomIn")->isEnabled());
    emit act("Menu.View.ZoomIn")->triggered();
    EXPECT_EQ(xLog.countStarting(QStringLiteral("DbView/execCommand: 97 ")), 1);
    m_pWnd->onUnlockScreen();
}

TEST_F(Commands, RefreshRulesOverTheWindowStates)
{
    make();
    struct _CExpect
    {
        const char* pszKey;
        bool bEnabled;
    };
    auto fnCheck = [this](const char* pszState, std::initializer_list<_CExpect> v) {
        m_pWnd->onUI_UpdateState();
        for (const _CExpect& x : v)
            EXPECT_EQ(act(x.pszKey)->isEnabled(), x.bEnabled) << pszState << ": " << x.pszKey;
    };
    // No database.
    fnCheck("none", {{"Menu.Database.New", true},
                     {"Menu.Database.Save", false},
                     {"Menu.Database.Close", false},
                     {"Menu.Database.CloseOthers", false},
                     {"Menu.Search.AsYouType", false},
                     {"Menu.View.SearchForm", false},
                     {"Menu.View.SearchResPane", false},
                     {"Menu.View.ReminderPane", false},
                     {"Menu.View.Outline", false},
                     {"Menu.View.ZoomIn", false},
                     {"Menu.App.Options", true},
                     {"Menu.Plugins.Manage", true},
                     {"Menu.View.DbTabNext", false}});
    EXPECT_EQ(m_pWnd->windowTitle(), QMainWnd::appTitle());
    EXPECT_FALSE(m_pWnd->searchInput()->isEnabled());
    EXPECT_EQ(m_pWnd->searchInput()->placeholderText(), QStringLiteral("Search as you type ..."));

    // One read-only database: nothing to save even when changed.
    QDbView* pRo = open("ro.kvx", true);
    ASSERT_TRUE(pRo);
    // The view's own commands are offered once its first note shows.
    ASSERT_TRUE(QTest::qWaitFor([pRo] { return pRo->curContentEditor() != nullptr; }, 5000));
    ASSERT_TRUE(m_pWnd->db(0)->linkEntryTable(0));
    m_pWnd->db(0)->linkEntryTable(0)->setModified(true);
    fnCheck("read-only", {{"Menu.Database.Save", false},
                          {"Menu.Database.SaveAll", false},
                          {"Menu.Database.Close", true},
                          {"Menu.Database.CloseOthers", false},
                          {"Menu.View.SearchForm", true},
                          {"Menu.View.ReminderPane", true},
                          {"Menu.View.Outline", true},
                          {"Menu.View.ZoomIn", true},
                          {"Menu.View.DbTabNext", false}});
    EXPECT_TRUE(act("Menu.View.Outline")->isChecked());
    EXPECT_TRUE(m_pWnd->windowTitle().endsWith(QStringLiteral(" @ ro.kvx - ") + QMainWnd::appTitle()));
    m_pWnd->db(0)->linkEntryTable(0)->setModified(false);

    // A changed database in a background tab: only Save all.
    QDbView* pRw = open("rw.kvx");
    ASSERT_TRUE(pRw);
    ASSERT_TRUE(QTest::qWaitFor([pRw] { return pRw->curContentEditor() != nullptr; }, 5000));
    m_pWnd->db(1)->linkEntryTable(0)->setModified(true);
    m_pWnd->dbTabs()->setCurrentIndex(0);
    fnCheck("dirty background", {{"Menu.Database.Save", false},
                                 {"Menu.Database.SaveAll", true},
                                 {"Menu.Database.CloseOthers", true},
                                 {"Menu.View.DbTabNext", true}});
    m_pWnd->dbTabs()->setCurrentIndex(1);
    fnCheck("dirty current", {{"Menu.Database.Save", true}});
    m_pWnd->db(1)->linkEntryTable(0)->setModified(false);

    // Busy: commands, closing, styles and the plug-in manager are held.
    m_pWnd->setBusy(true);
    fnCheck("busy", {{"Menu.View.ZoomIn", false},
                     {"Menu.Database.Close", false},
                     {"Menu.Database.CloseAll", false},
                     {"Menu.Stylesheet.Define", false},
                     {"Menu.Plugins.Manage", false},
                     {"Menu.Database.Open", true}});
    m_pWnd->setBusy(false);

    // Locked: everything but leaving, refreshed at once.
    m_pWnd->lockScreen();
    for (QAction* p : m_pWnd->dbViewActions())
        EXPECT_FALSE(p->isEnabled());
    fnCheck("locked", {{"Menu.Database.Open", false},
                       {"Menu.App.Options", false},
                       {"Menu.View.Outline", false},
                       {"Menu.App.Exit", true}});
    m_pWnd->onUnlockScreen();
    fnCheck("unlocked", {{"Menu.Database.Open", true}, {"Menu.View.ZoomIn", true}});
}

TEST_F(Commands, IdleCountdownAndLock)
{
    _CClock::_CFixed xClock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    make();
    struct C
    {
        int nMinutes;
        int nIdleSeconds;
        const char* pszLabel;
    };
    const C vCases[] = {{5, 4, "04:56"}, {65, 4, "01:04:56"}, {5, 3, ""}, {0, 100, ""}};
    for (const C& c : vCases) {
        g_xOpt.m_nAppUIIdleMinutesToLock = c.nMinutes;
        app()->resetIdleTimer();
        _CClock::advance(c.nIdleSeconds * 1000);
        m_pWnd->onUI_UpdateState();
        EXPECT_EQ(m_pWnd->appIdleStatus()->text(), QLatin1String(c.pszLabel))
            << c.nMinutes << " " << c.nIdleSeconds;
        EXPECT_FALSE(m_pWnd->isLockScreenVisible());
    }
    g_xOpt.m_nAppUIIdleMinutesToLock = 5;
    app()->resetIdleTimer();
    _CClock::advance(5 * 60 * 1000);
    m_pWnd->onUI_UpdateState();
    EXPECT_TRUE(m_pWnd->isLockScreenVisible());
    EXPECT_TRUE(m_pWnd->appIdleStatus()->text().isEmpty());
    m_pWnd->onUnlockScreen();
}

TEST_F(Commands, MenuBarByTheMenuBarSettings)
{
    make();
    EXPECT_EQ(menuBarTitles(), (QStringList{"File", "Edit", "Organize", "Search", "Format", "Bookmarks",
                                            "Tools", "View", "Help"}));
    QMenu* pEdit = m_pWnd->menuByKey(QStringLiteral("Menu.Popup.Edit"));
    EXPECT_TRUE(pEdit->actions().contains(act("Menu.Edit.FindNext")));
    EXPECT_FALSE(subMenus(pEdit).contains(QStringLiteral("Search")));
    // Expand to level shows once in Organize, right after the expand entry.
    QMenu* pOrg = m_pWnd->menuByKey(QStringLiteral("Menu.Popup.Organize"));
    const QList<QAction*> vOrg = pOrg->actions();
    const int iExpand = vOrg.indexOf(act("Menu.Item.Expand"));
    ASSERT_GE(iExpand, 0);
    EXPECT_EQ(vOrg[iExpand + 1]->menu(), m_pWnd->menuByKey(QStringLiteral("Menu.Popup.ExpandToLevel")));
    EXPECT_EQ(subMenus(pOrg).count(QStringLiteral("ExpandToLevel")), 1);
    m_pWnd.reset();

    const bool vAllOn[10] = {true, true, true, true, true, true, true, true, true, true};
    _CSavedOptions::setMenuBar(vAllOn);
    make();
    EXPECT_EQ(menuBarTitles(), (QStringList{"File", "Edit", "Capture", "Organize", "Share", "Search",
                                            "Attachments", "Format", "Paragraph", "Stylesheet", "Insert",
                                            "Table", "Bookmarks", "History", "Tools", "View", "Help"}));
    EXPECT_EQ(subMenus(m_pWnd->menuByKey(QStringLiteral("Menu.Popup.File"))),
              (QStringList{"RecentDbs", "Maintenance", "RelativePath"}));
    m_pWnd.reset();

    const bool vAllOff[10] = {};
    _CSavedOptions::setMenuBar(vAllOff);
    make();
    EXPECT_EQ(menuBarTitles(), (QStringList{"File", "Edit", "Organize", "Format", "Tools", "View", "Help"}));
    auto fnSubs = [this](const char* psz) { return subMenus(m_pWnd->menuByKey(QLatin1String(psz))); };
    EXPECT_EQ(fnSubs("Menu.Popup.File"),
              (QStringList{"RecentDbs", "Capture", "Share", "Maintenance", "RelativePath"}));
    EXPECT_EQ(fnSubs("Menu.Popup.Edit"),
              (QStringList{"Search", "Insert", "Table", "TxtUtils", "SyntaxHighlight"}));
    EXPECT_TRUE(fnSubs("Menu.Popup.Organize").contains(QStringLiteral("Attachments")));
    EXPECT_EQ(fnSubs("Menu.Popup.Format"), (QStringList{"Paragraph", "Stylesheet"}));
    EXPECT_EQ(fnSubs("Menu.Popup.Tools"), (QStringList{"Bookmarks"}));
    const QStringList vView = fnSubs("Menu.Popup.View");
    EXPECT_EQ(vView.indexOf(QStringLiteral("History")), vView.indexOf(QStringLiteral("Databases")) + 1);
    // Capture and Share follow Print in File.
    const QList<QAction*> vFile = m_pWnd->menuByKey(QStringLiteral("Menu.Popup.File"))->actions();
    const int iPrint = vFile.indexOf(act("Menu.Database.Print"));
    ASSERT_GE(iPrint, 0);
    EXPECT_TRUE(vFile[iPrint + 1]->isSeparator());
    EXPECT_EQ(vFile[iPrint + 2]->menu(), m_pWnd->menuByKey(QStringLiteral("Menu.Popup.Capture")));
}

TEST_F(Commands, ThemesMenuFromTheThemeFolders)
{
    QTemporaryDir xDir;
    for (const char* psz : {"dark", "light", "Ocean", "aqua", "legacy", "My Theme"})
        writeFile(xDir.filePath(QLatin1String(psz) + QStringLiteral("/appui.ini")),
                  QByteArray("Theme.Title=") + (QByteArray(psz) == "Ocean" ? "" : psz) + "\n");
    QDir().mkpath(xDir.filePath("empty")); // no theme file: no entry
    g_xOpt.m_sAppPathThemes = xDir.path();
    g_xOpt.m_sAppUICurTheme.clear();
    make();
    QMenu* pMenu = m_pWnd->menuByKey(QStringLiteral("Menu.Popup.Themes"));
    ASSERT_TRUE(pMenu);
    auto fnEntries = [pMenu] {
        QStringList v;
        for (QAction* p : pMenu->actions())
            v << (p->isSeparator() ? QStringLiteral("-")
                                   : p->text() + (p->isChecked() ? QStringLiteral("*") : QString()));
        return v;
    };
    // Every opening rebuilds the same list, and what an opening made goes with the next one
    // (its separators stayed behind, two more commands of the window at every opening).
    int nActions = -1;
    for (int i = 0; i < 3; ++i) {
        emit pMenu->aboutToShow();
        EXPECT_EQ(fnEntries(), (QStringList{"light*", "dark", "legacy", "-", "aqua", "My Theme", "Ocean", "-",
                                            "More themes ..."}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int n = m_pWnd->findChildren<QAction*>().size();
        if (i > 0)
            EXPECT_EQ(n, nActions) << "opening " << i + 1;
        nActions = n;
    }
    QAction* pMine = nullptr;
    for (QAction* p : pMenu->actions())
        if (p->data().toString() == QStringLiteral("My Theme"))
            pMine = p;
    ASSERT_TRUE(pMine);
    EXPECT_EQ(pMine->objectName(), QStringLiteral("Menu.UITheme.MyTheme"));
    EXPECT_EQ(pMine->statusTip(), QStringLiteral("Switch over to UI theme: My Theme"));
}

TEST_F(Commands, ToolBarsAndTheirLayout)
{
    g_xOpt.m_nAppUIIconSizeButton = 24;
    g_xOpt.m_nAppUIIconSizeZoomLevel = 150;
    g_xOpt.m_sAppUIToolBars = QStringLiteral("database|history||edit|find");
    make();
    const QList<QToolBarEx*>& v = m_pWnd->toolBars();
    ASSERT_EQ(v.size(), 18);
    EXPECT_EQ(v[0]->objectName(), QStringLiteral("TB_database"));
    EXPECT_EQ(v[12]->objectName(), QStringLiteral("TB_linespacing"));
    EXPECT_EQ(v[17]->objectName(), QStringLiteral("TB_find"));
    EXPECT_EQ(v[0]->iconSize(), QSize(36, 36));
    QStringList vShown;
    for (QToolBarEx* p : v)
        if (!p->isHidden())
            vShown << p->windowTitle();
    EXPECT_EQ(vShown, (QStringList{"database", "history", "edit", "find"}));
    m_pWnd->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWnd.get()));
    QToolBarEx* pDb = m_pWnd->getToolbar(QStringLiteral("DATABASE"));
    QToolBarEx* pEdit = m_pWnd->getToolbar(QStringLiteral("edit"));
    ASSERT_TRUE(pDb && pEdit);
    EXPECT_LT(pDb->y(), pEdit->y());
    EXPECT_EQ(m_pWnd->getLayoutOfToolbars(), QStringLiteral("database|history||edit|find"));

    // Toggle, all, none, default: visibility and the text, no re-docking.
    QAction* pContent = act("Menu.View.TB.Content");
    pContent->trigger();
    EXPECT_FALSE(m_pWnd->getToolbar(QStringLiteral("content"))->isHidden());
    EXPECT_EQ(g_xOpt.m_sAppUIToolBars, QStringLiteral("database|history|edit|find|content"));
    m_pWnd->onUI_UpdateState();
    EXPECT_TRUE(pContent->isChecked());
    EXPECT_FALSE(act("Menu.View.TB.Default")->isChecked());
    act("Menu.View.TB.None")->trigger();
    EXPECT_TRUE(g_xOpt.m_sAppUIToolBars.isEmpty());
    m_pWnd->onUI_UpdateState();
    EXPECT_TRUE(act("Menu.View.TB.None")->isChecked());
    EXPECT_FALSE(act("Menu.View.TB.None")->isEnabled());
    EXPECT_TRUE(v[0]->isHidden());
    act("Menu.View.TB.All")->trigger();
    EXPECT_EQ(g_xOpt.m_sAppUIToolBars.split(QLatin1Char('|')).size(), 18);
    m_pWnd->onUI_UpdateState();
    EXPECT_TRUE(act("Menu.View.TB.All")->isChecked());
    act("Menu.View.TB.Default")->trigger();
    EXPECT_EQ(g_xOpt.m_sAppUIToolBars, QStringLiteral("database|history|pane|edit|font|color|format|find"));
    g_xOpt.m_sAppUIToolBars = QStringLiteral("FIND|Format|color|font|edit|pane|history|database");
    m_pWnd->onUI_UpdateState();
    EXPECT_TRUE(act("Menu.View.TB.Default")->isChecked());
    EXPECT_FALSE(act("Menu.View.TB.Default")->isEnabled());
    g_xOpt.m_sAppUIToolBars += QStringLiteral("|misc");
    m_pWnd->onUI_UpdateState();
    EXPECT_FALSE(act("Menu.View.TB.Default")->isChecked());
    EXPECT_TRUE(act("Menu.View.TB.Default")->isEnabled());
    m_pWnd.reset();

    // A name of no tool bar is skipped: the ones after it keep their place.
    g_xOpt.m_sAppUIToolBars = QStringLiteral("bogus|find");
    make();
    m_pWnd->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWnd.get()));
    EXPECT_FALSE(m_pWnd->getToolbar(QStringLiteral("find"))->isHidden());
    EXPECT_EQ(m_pWnd->getLayoutOfToolbars(), QStringLiteral("find"));
}

TEST_F(Commands, ViewCommandsPersistAndReachEveryView)
{
    make();
    // Status bar.
    const bool bStatus = g_xOpt.m_bViewStatusBarVisible;
    act("Menu.View.StatusBar")->trigger();
    EXPECT_EQ(g_xOpt.m_bViewStatusBarVisible, !bStatus);
    act("Menu.View.StatusBar")->trigger();
    EXPECT_EQ(g_xOpt.m_bViewStatusBarVisible, bStatus);

    QDbView* pA = open("a&b.kvx");
    QDbView* pB = open("two.kvx");
    ASSERT_TRUE(pA && pB);
    // Relation modes reach every view and are stored.
    act("Menu.View.RelationPaneVisible")->trigger();
    EXPECT_EQ(g_xOpt.m_nViewRelationPaneDisplayMode, 1);
    EXPECT_TRUE(pA->isRelationPaneVisible() || !pA->isVisible());
    act("Menu.View.RelationPaneHidden")->trigger();
    EXPECT_EQ(g_xOpt.m_nViewRelationPaneDisplayMode, 0);
    EXPECT_FALSE(pA->isRelationPaneVisible());
    EXPECT_FALSE(pB->isRelationPaneVisible());
    m_pWnd->onUI_UpdateState();
    EXPECT_TRUE(act("Menu.View.RelationPaneHidden")->isChecked());

    // Next tab wraps to the first.
    ASSERT_EQ(m_pWnd->dbTabs()->currentIndex(), 1);
    act("Menu.View.DbTabNext")->trigger();
    EXPECT_EQ(m_pWnd->dbTabs()->currentIndex(), 0);
    act("Menu.View.DbTabNext")->trigger();
    EXPECT_EQ(m_pWnd->dbTabs()->currentIndex(), 1);

    // The databases menu: one "&" shows, the current tab is checked, entries switch tabs.
    QMenu* pDbs = m_pWnd->menuByKey(QStringLiteral("Menu.Popup.Databases"));
    emit pDbs->aboutToShow();
    const QList<QAction*> v = pDbs->actions();
    ASSERT_EQ(v.size(), 4);
    EXPECT_EQ(v[0], act("Menu.View.DbTabNext"));
    EXPECT_TRUE(v[2]->text().startsWith(tmp("a&&b.kvx") + QStringLiteral(" (")));
    EXPECT_TRUE(v[3]->isChecked());
    v[2]->trigger();
    EXPECT_EQ(m_pWnd->dbTabs()->currentIndex(), 0);
    m_pWnd->lockScreen();
    emit pDbs->aboutToShow();
    EXPECT_EQ(pDbs->actions().size(), 1);
    m_pWnd->onUnlockScreen();

    // Full screen is stored.
    m_pWnd->show();
    act("Menu.View.FullScreen")->trigger();
    EXPECT_TRUE(g_xOpt.m_bAppUIFullScreen);
    act("Menu.View.FullScreen")->trigger();
    EXPECT_FALSE(g_xOpt.m_bAppUIFullScreen);
}

TEST_F(Commands, WebTopicsOpenPagesOfTheWebsite)
{
    make();
    UrlRecorder xUrls({QStringLiteral("https"), QStringLiteral("http")});
    act("Menu.App.Faq")->trigger();
    act("Menu.App.MorePlugins")->trigger();
    ASSERT_EQ(xUrls.m_vUrls.size(), 2);
    EXPECT_EQ(xUrls.m_vUrls[0], QUrl(QLatin1String(QMainWnd::s_pszWebBase) + QStringLiteral("/faq")));
    EXPECT_EQ(xUrls.m_vUrls[1].path(), QStringLiteral("/plugins"));
}

TEST_F(Commands, RunQuerySelectorsAndTheResultsProtocol)
{
    make();
    _CQueryItem xQuery = g_xOpt.m_xQueryItemDef;
    xQuery.findPhrase(QStringLiteral("*"), 0);
    ASSERT_FALSE(xQuery.needIndexData());
    std::vector<_CQueryResult2> v;
    EXPECT_FALSE(m_pWnd->runQuery(-1, xQuery, v, false)); // no database
    const QString sA = sampleCopy("qa.kvx");
    const QString sB = sampleCopy("qb.kvx");
    {
        _CUiResponder::_CScope xUi;
        ASSERT_TRUE(m_pWnd->openMountDb(sA, false));
        ASSERT_TRUE(m_pWnd->openMountDb(sB, false));
    }
    auto fnDbs = [&v] {
        std::set<QString> s;
        for (const _CQueryResult2& x : v)
            s.insert(QFileInfo(x.m_sDbPath).fileName());
        return s;
    };
    struct C
    {
        int iDb;
        bool bRan;
        std::set<QString> sDbs;
    };
    const C vCases[] = {{-1, true, {"qb.kvx"}},
                        {0, true, {"qa.kvx"}},
                        {7, true, {"qb.kvx"}}, // beyond the tabs: the current one
                        {-2, true, {"qa.kvx", "qb.kvx"}},
                        {-3, false, {}}};
    for (const C& c : vCases) {
        v.clear();
        EXPECT_EQ(m_pWnd->runQuery(c.iDb, xQuery, v, false), c.bRan) << c.iDb;
        EXPECT_EQ(fnDbs(), c.sDbs) << c.iDb;
        EXPECT_EQ(v.empty(), !c.bRan) << c.iDb;
    }

    // Listing: one title and one history entry over both databases.
    const size_t nHistory = m_pWnd->searchResPane()->history().size();
    EXPECT_TRUE(m_pWnd->runQuery(-2, xQuery, v, true));
    EXPECT_EQ(m_pWnd->searchResPane()->history().size(), nHistory + 1);
    EXPECT_GT(m_pWnd->searchResPane()->getCount(false), 0);

    // A search started during another is refused with a logged warning.
    ASSERT_TRUE(m_pWnd->beginUpdateResultsList(QStringLiteral("script"), true));
    {
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
        m_pWnd->onAdvancedSearch(xQuery);
        EXPECT_EQ(xLog.countStarting(QStringLiteral("It is still in process of a search")), 1);
        EXPECT_FALSE(m_pWnd->runQuery(-1, xQuery, v, true));
    }
    // Rows added by a script: a second identical row is refused, as is a closed database.
    v.clear();
    ASSERT_TRUE(m_pWnd->runQuery(0, xQuery, v, false));
    ASSERT_FALSE(v.empty());
    const _CQueryResult2 xHit = v.front();
    EXPECT_TRUE(m_pWnd->appendToResults(sA, xHit.m_sItemPath, xHit.m_sEntryName));
    EXPECT_FALSE(m_pWnd->appendToResults(sA, xHit.m_sItemPath, xHit.m_sEntryName));
    EXPECT_FALSE(m_pWnd->appendToResults(tmp("closed.kvx"), xHit.m_sItemPath, xHit.m_sEntryName));
    EXPECT_EQ(m_pWnd->endUpdateResultsList(QStringLiteral("x"), true), 1);
}

TEST_F(Commands, SearchAsYouTypeIgnoresBlanksAndFollowsTheDelaySetting)
{
    make();
    ASSERT_TRUE(open("sy.kvx"));
    const int nDelay = g_xOpt.m_nAppTweakDelaySearchAsType;
    g_xOpt.m_nAppTweakDelaySearchAsType = -1;
    m_pWnd->onUI_UpdateState();
    EXPECT_EQ(m_pWnd->searchInput()->m_nSearchDelay, -1);
    EXPECT_EQ(m_pWnd->searchInput()->placeholderText(), QStringLiteral("Quick search ..."));
    g_xOpt.m_nAppTweakDelaySearchAsType = nDelay;
    const size_t nHistory = m_pWnd->searchResPane()->history().size();
    m_pWnd->onTriggerSearchAsType(QStringLiteral("   "));
    EXPECT_EQ(m_pWnd->searchResPane()->history().size(), nHistory);
}

namespace {
// A menu as words: action keys, "@" and the key of a sub-menu, "-" for a separator.
QStringList entriesOf(QMenu* pMenu)
{
    QStringList v;
    for (QAction* p : pMenu->actions())
        v << (p->isSeparator() ? QStringLiteral("-")
              : p->menu()      ? QLatin1Char('@') + p->menu()->objectName()
                               : p->objectName());
    return v;
}
} // namespace

TEST_F(Commands, EditorContextMenuByEditorAndRequest)
{
    make();
    using K = QMainWnd::_CEditorKind;
    struct C
    {
        const char* pszName;
        K k;
        std::vector<const char*> vHas, vHasNot, vCategories;
    };
    auto fnKind = [](bool bHtml, bool bRich, bool bPlain, bool bMd, bool bRo, bool bImage, bool bTable,
                     bool bLink) {
        K k;
        k.bHtml = bHtml, k.bRich = bRich, k.bPlain = bPlain, k.bMarkdown = bMd;
        k.bReadonly = bRo, k.bImage = bImage, k.bTable = bTable, k.bLink = bLink;
        return k;
    };
    const C vCases[] = {
        {"image in writable html",
         fnKind(true, false, false, false, false, true, false, false),
         {"Menu.Edit.Undo", "@Menu.Popup.Zoom"},
         {"@Menu.Popup.Format", "@Menu.Popup.Insert", "@Menu.Popup.TxtUtils", "Menu.Hyperlink.Open"},
         {"Context.ImgUtils", "Context.HtmlEdit"}},
        {"link in read-only plain",
         fnKind(false, false, true, false, true, false, false, true),
         {"Menu.Edit.ModeForContent", "Menu.Hyperlink.Open", "Menu.Edit.HtmlSrc", "Menu.View.WordWrap"},
         {"Menu.Edit.Undo"},
         {"Context.Hyperlink"}},
        {"link in writable plain",
         fnKind(false, false, true, false, false, false, false, true),
         {"Menu.Hyperlink.Open", "Menu.Hyperlink.Cancel", "@Menu.Popup.Insert"},
         {"Menu.Edit.HtmlSrc", "@Menu.Popup.Format"},
         {"Context.Hyperlink", "Context.PlainEdit"}},
        {"table in writable rich",
         fnKind(false, true, false, false, false, false, true, false),
         {"@Menu.Popup.Format", "@Menu.Popup.Table", "Menu.Edit.HtmlSrc", "Menu.Hyperlink.Edit"},
         {"Menu.Edit.RenderMarkdown"},
         {"MainMenu.Format", "Context.RichEdit"}},
        {"markdown in writable plain",
         fnKind(false, false, true, true, false, false, false, false),
         {"Menu.Edit.RenderMarkdown", "Menu.View.WordWrap"},
         {"@Menu.Popup.Format"},
         {"Context.PlainEdit", "Context.PlainEdit.Markdown", "Context.Markdown"}},
        {"markdown in read-only plain",
         fnKind(false, false, true, true, true, false, false, false),
         {"Menu.Edit.RenderMarkdown", "Menu.Edit.TextToTitle"},
         {"Menu.Edit.HtmlSrc"},
         {"Context.TextView", "Context.TextView.Markdown", "Context.Markdown"}},
    };
    for (const C& c : vCases) {
        SCOPED_TRACE(c.pszName);
        QMenu xMenu;
        QStringList vCats;
        m_pWnd->fillEditContextMenu(&xMenu, c.k, &vCats);
        const QStringList v = entriesOf(&xMenu);
        for (const char* psz : c.vHas)
            EXPECT_TRUE(v.contains(QLatin1String(psz))) << psz;
        for (const char* psz : c.vHasNot)
            EXPECT_FALSE(v.contains(QLatin1String(psz))) << psz;
        for (const char* psz : c.vCategories)
            EXPECT_TRUE(vCats.contains(QLatin1String(psz))) << psz;
    }
    // The table sub-menu follows the paragraph and stylesheet sub-menus.
    QMenu xMenu;
    m_pWnd->fillEditContextMenu(&xMenu, vCases[3].k, nullptr);
    const QStringList v = entriesOf(&xMenu);
    EXPECT_GT(v.indexOf(QStringLiteral("@Menu.Popup.Table")),
              v.indexOf(QStringLiteral("@Menu.Popup.Stylesheet")));
    EXPECT_GT(v.indexOf(QStringLiteral("@Menu.Popup.Stylesheet")),
              v.indexOf(QStringLiteral("@Menu.Popup.Paragraph")));
}

TEST_F(Commands, RelationContextMenuByItemType)
{
    make();
    struct C
    {
        int nType;
        const char* pszFirst;
        QStringList vCategories;
    };
    const C vCases[] = {
        {1002, "Menu.Attach.Files", {"Context.Attachments", "Context.Relation.Attachments"}},
        {1003, "Menu.Attach.Files", {"Context.Attachment", "Context.Relation.Attachment"}},
        {1004, "Menu.Outline.Label", {"Context.Categories", "Context.Relation.Labels"}},
        {1005, "Menu.Outline.Label", {"Context.Relation.Label"}},
        {1006, "Menu.Results.Open", {"Context.Relation.LabelledItem", "Context.Relation.InfoItem"}},
        {1007, "Menu.Outline.Link", {"Context.Relation.ItemLinks"}},
        {1008, "Menu.Results.Open", {"Context.Relation.ItemLink", "Context.Relation.InfoItem"}},
        {1009, "Menu.Edit.SelectAll", {"Context.Relation.Symlinks"}},
        {1010, "Menu.Results.Open", {"Context.Relation.Symlink", "Context.Relation.InfoItem"}},
        {1011, "Menu.Edit.SelectAll", {"Context.Relation.Threads"}},
        {1012, "Menu.Edit.SelectAll", {"Context.Relation.Thread"}},
        {1013, "Menu.Results.Open", {"Context.Relation.ThreadedItem", "Context.Relation.InfoItem"}},
        {1001, "Menu.Attach.Files", {"Context.Relation"}},
    };
    for (const C& c : vCases) {
        QMenu xMenu;
        QStringList vCats;
        m_pWnd->fillRelationContextMenu(&xMenu, c.nType, &vCats);
        const QStringList v = entriesOf(&xMenu);
        ASSERT_FALSE(v.isEmpty()) << c.nType;
        EXPECT_EQ(v[0], QLatin1String(c.pszFirst)) << c.nType;
        EXPECT_EQ(vCats, c.vCategories) << c.nType;
    }
    // An attachment row: the comment entry opens the one-row selection group.
    QMenu xMenu;
    m_pWnd->fillRelationContextMenu(&xMenu, 1003, nullptr);
    const QStringList v = entriesOf(&xMenu);
    const int i = v.indexOf(QStringLiteral("Menu.Attach.Comment"));
    ASSERT_GE(i, 0);
    EXPECT_EQ(v.mid(i, 5), (QStringList{"Menu.Attach.Comment", "-", "Menu.Edit.SelectAll",
                                        "Menu.Edit.InvertSelection", "Menu.Edit.Deselect"}));
    EXPECT_TRUE(v.contains(QStringLiteral("@Menu.Popup.NewAttachment")));
}

TEST_F(Commands, OnDemandMenusFollowTheViewAndTheFolders)
{
    QTemporaryDir xDir;
    for (const char* psz : {"note.html", "A&B.txt", "readme.md"})
        writeFile(xDir.filePath(QLatin1String(psz)), "x");
    const QString sNewFiles = g_xOpt.m_sAppPathNewFiles;
    g_xOpt.m_sAppPathNewFiles = xDir.path();
    g_xOpt.m_xShortcutEntries.unserialize(QStringLiteral("Menu.ExpandToLevel.Level_3=Ctrl+Alt+3\n"));
    make();
    QMenu* pNew = m_pWnd->menuByKey(QStringLiteral("Menu.Popup.NewAttachment"));
    emit pNew->aboutToShow();
    EXPECT_TRUE(pNew->actions().isEmpty()); // no database
    ASSERT_TRUE(open("nd.kvx", true));
    emit pNew->aboutToShow();
    QStringList vTexts;
    for (QAction* p : pNew->actions()) {
        vTexts << p->text();
        EXPECT_FALSE(p->isEnabled()) << p->text().toStdString();
    }
    EXPECT_EQ(vTexts, (QStringList{"A&&B.txt", "note.html", "readme.md"}));
    EXPECT_EQ(pNew->actions()[0]->data().toString(), xDir.filePath("A&B.txt"));
    QPointer<QAction> pOld = pNew->actions()[0];
    emit pNew->aboutToShow(); // the old entries go with the rebuild
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pOld.isNull());
    g_xOpt.m_sAppPathNewFiles = sNewFiles;

    // The level entries exist with their shortcuts once the preset ran.
    m_pWnd->currentDbView()->showOutlinePane();
    m_pWnd->activateDynamicPopupActions();
    QMenu* pLevel = m_pWnd->menuByKey(QStringLiteral("Menu.Popup.ExpandToLevel"));
    const QStringList v = entriesOf(pLevel);
    ASSERT_EQ(v.size(), 13);
    EXPECT_EQ(v[0], QStringLiteral("Menu.ExpandToLevel.Level_0"));
    EXPECT_EQ(v[12], QStringLiteral("Menu.ExpandToLevel.LevelMax"));
    QAction* p3 = pLevel->actions()[4];
    EXPECT_EQ(p3->text(), QStringLiteral("Level: 3"));
    EXPECT_EQ(p3->statusTip(), QStringLiteral("Expand branches up to level 3"));
    EXPECT_EQ(p3->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+3")));
    // The calendar tab leaves the menu empty.
    m_pWnd->currentDbView()->showCalendarPane();
    emit pLevel->aboutToShow();
    EXPECT_TRUE(pLevel->actions().isEmpty());
}

TEST_F(Commands, AfterOptionsStep)
{
    make();
    const QString sCharset = g_xOpt.m_sAppTweakCharset;
    QWebSettings::globalSettings()->setDefaultTextEncoding(QStringLiteral("marker"));
    _CUiResponder::_CScope xUi;
    // A charset changed only in letter case is no change; nothing to restart, no question.
    g_xOpt.m_sAppTweakCharset = QStringLiteral("utf-8");
    QMainWnd::_COptionsBefore xBefore = QMainWnd::optionsBefore();
    g_xOpt.m_sAppTweakCharset = QStringLiteral(" UTF-8 ");
    m_pWnd->afterOptions(xBefore, {});
    EXPECT_EQ(QWebSettings::globalSettings()->defaultTextEncoding(), QStringLiteral("marker"));
    EXPECT_TRUE(_CUiResponder::shown().empty());
    // A real change reaches the web settings.
    g_xOpt.m_sAppTweakCharset = QStringLiteral("GB18030");
    m_pWnd->afterOptions(xBefore, {});
    EXPECT_EQ(QWebSettings::globalSettings()->defaultTextEncoding(), QStringLiteral("GB18030"));
    // Restart-only changes: one question listing them; No keeps running.
    int nStarts = 0;
    const QMainWnd::_TStarter fnOld = QMainWnd::s_fnStarter;
    QMainWnd::s_fnStarter = [&nStarts](const QString&, const QStringList&, qint64*) { return ++nStarts > 0; };
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
    m_pWnd->afterOptions(QMainWnd::optionsBefore(), {QStringLiteral("Storage")});
    ASSERT_EQ(_CUiResponder::shown().size(), 1u);
    EXPECT_TRUE(_CUiResponder::shown()[0].vLines.contains(QStringLiteral("[ Storage ]")));
    EXPECT_EQ(_CUiResponder::shown()[0].vBtnIds, (QList<int>{QMsgBox::BtnYes, QMsgBox::BtnNo}));
    EXPECT_EQ(nStarts, 0);
    QMainWnd::s_fnStarter = fnOld;
    g_xOpt.m_sAppTweakCharset = sCharset;
}

TEST_F(Commands, AdvancedSearchAsksOnceAboutOutdatedIndexes)
{
    make();
    const bool bPrompt = g_xOpt.m_bAppPromptOnDbIndexOutdated, bAuto = g_xOpt.m_bIndexAutoExecOnSave;
    g_xOpt.m_bAppPromptOnDbIndexOutdated = true;
    g_xOpt.m_bIndexAutoExecOnSave = false;
    QDbView* pA = open("ia.kvx");
    QDbView* pB = open("ib.kvx");
    ASSERT_TRUE(pA && pB);
    for (QDbView* p : {pA, pB})
        QFile::remove(p->db()->makeIndexFileName());
    _CQueryItem xQuery(QStringLiteral("sample"));
    xQuery.m_bRangeAllDbs = true;
    ASSERT_TRUE(xQuery.needIndexData());
    _CUiResponder::_CScope xUi;

    // Cancel: one question naming both index files; an empty list titled by the query.
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnCancel));
    m_pWnd->onAdvancedSearch(xQuery);
    ASSERT_EQ(_CUiResponder::shown().size(), 1u);
    const QStringList vLines = _CUiResponder::shown()[0].vLines;
    EXPECT_TRUE(vLines.contains(pA->db()->makeIndexFileName()));
    EXPECT_TRUE(vLines.contains(pB->db()->makeIndexFileName()));
    EXPECT_EQ(m_pWnd->searchResPane()->getCount(false), 0);
    EXPECT_TRUE(m_pWnd->searchResPane()->titleBar()->title().contains(xQuery.toString()));
    EXPECT_FALSE(m_pWnd->searchResPane()->isUpdating());

    // No: each index then fails to load (skipped with No); missing indexes are asked about again.
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
    m_pWnd->onAdvancedSearch(xQuery);
    EXPECT_EQ(_CUiResponder::shown().size(), 4u);
    EXPECT_TRUE(pA->db()->m_bAskOnOutdatedIndex);
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnCancel));
    m_pWnd->onAdvancedSearch(xQuery);
    EXPECT_EQ(_CUiResponder::shown().size(), 5u);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
    g_xOpt.m_bAppPromptOnDbIndexOutdated = bPrompt;
    g_xOpt.m_bIndexAutoExecOnSave = bAuto;
}

namespace {
// Clicks into the editor's text (at pt of its viewport; by default near the top in the
// middle), as a user goes into a note, and waits until the window's focus is in the
// editor; the widget that has it, or null.
QWidget* clickIntoEditor(QMainWnd* pWnd, QWidget* pEditor, QPoint pt = QPoint(-1, -1))
{
    auto* pScroll = qobject_cast<QAbstractScrollArea*>(pEditor);
    QWidget* pArea = pScroll ? pScroll->viewport() : pEditor;
    QTest::mouseClick(pArea, Qt::LeftButton, Qt::NoModifier,
                      pt.x() < 0 ? QPoint(pArea->width() / 2, 10) : pt);
    const auto inEditor = [&] {
        QWidget* p = pWnd->focusWidget();
        return p && (p == pEditor || pEditor->isAncestorOf(p));
    };
    if (!inEditor())
        pEditor->setFocus(Qt::MouseFocusReason); // the click came before the window was active
    return QTest::qWaitFor(inEditor, 5000) ? pWnd->focusWidget() : nullptr;
}

// One titled item with one note, for writeNotes.
struct _CNoteItem
{
    const char* pszItem;
    const char* pszHint;
    const char* pszNote;
    const char* pszText;
};

// Adds the items with their notes to a database file and commits them.
bool writeNotes(const QString& sFile, std::initializer_list<_CNoteItem> vItems)
{
    _CDbItem xDb;
    int nErr = 0;
    if (!xDb.open(sFile, false, 0, QString(), nErr))
        return false;
    for (const _CNoteItem& c : vItems) {
        const QString sItem = QLatin1String(c.pszItem);
        if (!xDb.getFolder(sItem, true) || !xDb.setHint(sItem, QLatin1String(c.pszHint)) ||
            xDb.saveUtf8(sItem + QLatin1String(c.pszNote), QLatin1String(c.pszText), false, false) <= 0)
            return false;
    }
    return xDb.commitChanges(nErr) && xDb.close();
}

// A menu's entries as texts, "-" for a separator.
QStringList textsOf(QMenu* pMenu)
{
    QStringList v;
    for (QAction* p : pMenu->actions())
        v << (p->isSeparator() ? QStringLiteral("-") : p->text());
    return v;
}
} // namespace

TEST_F(Commands, ViewSignalsPopTheirContextMenus)
{
    make();
    QDbView* pView = open("cm.kvx");
    ASSERT_TRUE(waitForEditor(pView));
    ASSERT_TRUE(pView->curContentEditor()->isHtmlEdit());
    m_pWnd->onUI_UpdateState();
    _CContextMenuData xReadonly;
    xReadonly.bReadonly = true;
    struct C
    {
        const char* pszName;
        std::function<void()> fnEmit;
        std::vector<const char*> vKeys; // the menu's own entries, sub-menus left out
    };
    const C vCases[] = {
        {"outline",
         [pView] { emit pView->infoItemContextMenu(); },
         {"Menu.Item.NewChild", "Menu.Item.NewBefore", "Menu.Item.NewAfter", "Menu.Edit.ModeByFocus",
          "Menu.Edit.Delete", "Menu.Edit.Copy", "Menu.Edit.Paste", "Menu.Edit.PasteSpecial",
          "Menu.Icon.Custom", "Menu.Icon.Default", "Menu.Item.CustomStyles", "Menu.View.ImageGallery",
          "Menu.Item.Sort", "Menu.Item.Expand"}},
        {"labels",
         [pView] { emit pView->labelItemContextMenu(); },
         {"Menu.Item.NewChild", "Menu.Item.NewBefore", "Menu.Item.NewAfter", "Menu.Edit.ModeByFocus",
          "Menu.Edit.Delete", "Menu.Edit.Copy", "Menu.Edit.Paste", "Menu.Icon.Custom", "Menu.Icon.Default",
          "Menu.Item.Sort", "Menu.Item.Expand", "Menu.Item.LinkWithInfoItems", "Menu.Label.ListUnlablled",
          "Menu.Label.SearchSubLabels"}},
        {"threads",
         [pView] { emit pView->threadItemContextMenu(); },
         {"Menu.Thread.SearchFor", "Menu.Thread.HowToUse"}},
        {"calendar",
         [pView] { emit pView->calendarContextMenu(); },
         {"Menu.Calendar.MonthlyView", "Menu.Calendar.YearlyView", "Menu.Calendar.SeekCalendar",
          "Menu.Calendar.GoToToday", "Menu.Calendar.GoToThisMonth", "Menu.Item.LinkWithInfoItems",
          "Menu.Calendar.ListAll"}},
        {"saved searches",
         [pView] { emit pView->savedSearchContextMenu(); },
         {"Menu.Query.RunSavedSearch", "Menu.Query.RunSavedSearchInResults", "Menu.View.SearchForm",
          "Menu.Edit.ModeByFocus", "Menu.Edit.Delete", "Menu.Icon.Custom", "Menu.Icon.Default",
          "Menu.Item.MoveUp", "Menu.Item.MoveDown"}},
        {"overview",
         [pView] { emit pView->overviewContextMenu(); },
         {"Menu.Overview.Refresh", "Menu.Overview.ShowDetails", "Menu.Edit.SelectAll",
          "Menu.Edit.InvertSelection", "Menu.Edit.Deselect", "Menu.Edit.Copy", "Menu.Database.ClearIndexes",
          "Menu.Database.UpdateIndexes", "Menu.Database.EmptyTrash", "Menu.Database.OptimizeForSize"}},
        {"tag results",
         [pView] { emit pView->infoItemListContextMenu(); },
         {"Menu.Results.Open", "Menu.Item.NewInfoItemLinked", "Menu.Edit.SelectAll",
          "Menu.Edit.InvertSelection", "Menu.Edit.Deselect", "Menu.Edit.ModeByFocus", "Menu.Edit.Delete",
          "Menu.Edit.Copy", "Menu.Icon.Custom", "Menu.Icon.Default", "Menu.Outline.Label",
          "Menu.Outline.Unlabel", "Menu.Outline.Calendar", "Menu.Outline.Uncalendar",
          "Menu.Outline.SetReminder"}},
        {"search results",
         [this] { emit m_pWnd->searchResPane()->searchResContextMenuRequest(); },
         {"Menu.Results.Open", "Menu.Outline.Link", "Menu.Outline.Label", "Menu.Outline.Calendar",
          "Menu.Results.Clear", "Menu.Edit.SelectAll", "Menu.Edit.InvertSelection", "Menu.Edit.Deselect",
          "Menu.Edit.Copy", "Menu.Edit.Paste", "Menu.Edit.Delete"}},
        {"relation, symbolic link",
         [pView] { emit pView->relationListContextMenu(1010); },
         {"Menu.Results.Open", "Menu.Edit.SelectAll", "Menu.Edit.InvertSelection", "Menu.Edit.Deselect",
          "Menu.Edit.Copy", "Menu.Edit.Paste", "Menu.Edit.PasteSpecial", "Menu.Edit.PasteUnformatted",
          "Menu.Edit.Delete"}},
        {"read-only HTML editor",
         [pView, xReadonly] { emit pView->editContextMenu(QPoint(1, 1), xReadonly); },
         {"Menu.Edit.ModeForContent", "Menu.Edit.Copy", "Menu.Edit.SelectAll", "Menu.Edit.TextToTitle",
          "Menu.Edit.HtmlSrc"}},
    };
    // Entries of the sub-menus these menus hold are recorded as "Title/Entry".
    QSet<QString> sSubTitles;
    for (const char* psz :
         {"Menu.Popup.Link", "Menu.Popup.Move", "Menu.Popup.ExpandToLevel", "Menu.Popup.Zoom"}) {
        QMenu* p = m_pWnd->menuByKey(QLatin1String(psz));
        ASSERT_TRUE(p) << psz;
        sSubTitles.insert(p->title());
    }
    _CUiResponder::_CScope xUi;
    for (const C& c : vCases) {
        SCOPED_TRACE(c.pszName);
        _CUiResponder::push(_CAnswer::pick(QString()));
        const int n = _CUiResponder::shown().size();
        c.fnEmit();
        ASSERT_EQ(_CUiResponder::shown().size(), n + 1);
        const _CUiResponder::_CShown& x = _CUiResponder::shown().last();
        EXPECT_EQ(x.sClass, QStringLiteral("QMenu"));
        QStringList vOwn;
        for (const QString& s : x.vLines) {
            const int i = s.indexOf(QLatin1Char('/'));
            if (i < 0 || !sSubTitles.contains(s.left(i)))
                vOwn << s;
        }
        QStringList vExpected;
        for (const char* psz : c.vKeys) {
            QAction* p = act(psz);
            ASSERT_TRUE(p) << psz;
            vExpected << p->text();
        }
        // Plug-in entries may follow.
        EXPECT_EQ(vOwn.mid(0, vExpected.size()).join(QStringLiteral(" | ")).toStdString(),
                  vExpected.join(QStringLiteral(" | ")).toStdString());
    }
    // An entry picked from such a menu runs the shared action: the thread how-to box.
    _CUiResponder::push(_CAnswer::pick(QStringLiteral("Menu.Thread.HowToUse")));
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
    const int nBefore = _CUiResponder::shown().size();
    emit pView->threadItemContextMenu();
    ASSERT_EQ(_CUiResponder::shown().size(), nBefore + 2);
    EXPECT_EQ(_CUiResponder::shown().last().sClass, QStringLiteral("QMsgBox"));
    // Behind the lock screen no menu opens.
    m_pWnd->lockScreen();
    emit pView->infoItemContextMenu();
    emit pView->relationListContextMenu(1003);
    EXPECT_EQ(_CUiResponder::shown().size(), nBefore + 2);
    m_pWnd->onUnlockScreen();
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(Commands, SearchBookmarksAndNewAttachmentMenusReachTheView)
{
    QTemporaryDir xDir;
    writeFile(xDir.filePath(QStringLiteral("memo.txt")), "memo");
    const QString sNewFiles = g_xOpt.m_sAppPathNewFiles;
    g_xOpt.m_sAppPathNewFiles = xDir.path();
    make();
    QDbView* pView = open("od.kvx");
    ASSERT_TRUE(waitForEditor(pView));
    _CDbItem* pDb = pView->db();
    const QString sItem = pView->curInfoItem();
    ASSERT_FALSE(sItem.isEmpty());
    _CQueryItem xQuery = g_xOpt.m_xQueryItemDef;
    xQuery.findPhrase(QStringLiteral("memo"), 0);
    xQuery.m_sName = QStringLiteral("Memo search");
    ASSERT_TRUE(_CDbTableOps::queries(*pDb));
    _CDbTableOps::queries(*pDb)->add(xQuery, false);
    ASSERT_GE(_CDbTableOps::addBookmark(*pDb, QStringLiteral("Memo mark"), sItem, QString(), QString()), 0);

    // The fixed entries first, the database's own after a separator; a second opening repeats nothing.
    QMenu* pSearch = m_pWnd->menuByKey(QStringLiteral("Menu.Popup.Search"));
    QMenu* pMarks = m_pWnd->menuByKey(QStringLiteral("Menu.Popup.Bookmarks"));
    ASSERT_TRUE(pSearch && pMarks);
    for (int i = 0; i < 2; ++i) {
        emit pSearch->aboutToShow();
        QStringList v = textsOf(pSearch);
        EXPECT_EQ(v.mid(0, 3),
                  (QStringList{act("Menu.Edit.Find")->text(), act("Menu.Edit.FindPrevious")->text(),
                               act("Menu.Edit.FindNext")->text()}));
        // The saved searches, the new one last, after a separator of their own.
        const int nQueries =
            std::min(_CDbTableOps::queries(*pDb)->m_vItems.size(), g_xOpt.m_nQueryMenuMaxSavedSearches);
        ASSERT_GT(v.size(), nQueries + 6);
        EXPECT_EQ(v[v.size() - nQueries - 1], QStringLiteral("-"));
        EXPECT_EQ(v.last(), QStringLiteral("Memo search"));
        EXPECT_EQ(v.count(QStringLiteral("Memo search")), 1);
        emit pMarks->aboutToShow();
        v = textsOf(pMarks);
        EXPECT_EQ(v.mid(0, 2),
                  (QStringList{act("Menu.Bookmark.Add")->text(), act("Menu.Bookmark.Manage")->text()}));
        const int nMarks = _CDbTableOps::countOfBookmarks(*pDb);
        ASSERT_GT(v.size(), nMarks + 2);
        EXPECT_EQ(v[v.size() - nMarks - 1], QStringLiteral("-"));
        EXPECT_EQ(v.last(), QStringLiteral("Memo mark"));
        EXPECT_EQ(v.count(QStringLiteral("Memo mark")), 1);
    }
    // Behind the lock screen only the fixed entries.
    m_pWnd->lockScreen();
    emit pSearch->aboutToShow();
    emit pMarks->aboutToShow();
    EXPECT_FALSE(textsOf(pSearch).contains(QStringLiteral("Memo search")));
    EXPECT_FALSE(textsOf(pMarks).contains(QStringLiteral("Memo mark")));
    m_pWnd->onUnlockScreen();

    // A template entry makes a new attachment of the current item.
    QMenu* pNew = m_pWnd->menuByKey(QStringLiteral("Menu.Popup.NewAttachment"));
    ASSERT_TRUE(pNew);
    {
        _CUiResponder::_CScope xUi;
        _CUiResponder::push(_CAnswer::pick(QStringLiteral("memo.txt")));
        _CUiChoices::execMenu(pNew, QPoint());
        EXPECT_EQ(_CUiResponder::shown().last().sPicked, QStringLiteral("memo.txt"));
        EXPECT_EQ(_CUiResponder::unanswered(), 0);
    }
    EXPECT_TRUE(pDb->exists(_CLocalFile::concatenate(sItem, QStringLiteral("memo.txt"))));
    g_xOpt.m_sAppPathNewFiles = sNewFiles;
}

TEST_F(Commands, StyleEntriesStyleTheSelectedOutlineItems)
{
    const _CNamedTextStyles xStyles = g_xOpt.m_xTextStyle;
    _CNamedTextStyle xBold;
    xBold.m_sName = QStringLiteral("Bold mark");
    xBold.m_bBold = true;
    xBold.m_bStyleSet = true;
    const qint64 nID = g_xOpt.m_xTextStyle.add(xBold, true);
    make();
    ASSERT_TRUE(showActive(m_pWnd.get()));
    QDbView* pView = open("st.kvx");
    ASSERT_TRUE(waitForEditor(pView));
    const QString sItem = pView->curInfoItem();
    QStringList vSelected;
    pView->outlineView()->selectedInfoItems(vSelected);
    ASSERT_EQ(vSelected, QStringList{sItem});
    pView->outlineView()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([pView] { return pView->outlinePaneHasFocus(); }, 2000));

    // The entry of the style, enabled by the outline's focus, styles the selected item.
    QMenu* pMenu = m_pWnd->menuByKey(QStringLiteral("Menu.Popup.Stylesheet"));
    ASSERT_TRUE(pMenu);
    emit pMenu->aboutToShow();
    QAction* pEntry = nullptr;
    for (QAction* p : pMenu->actions())
        if (p->objectName() == QLatin1String("Menu.Stylesheet.Item") && p->data().toLongLong() == nID)
            pEntry = p;
    ASSERT_TRUE(pEntry);
    ASSERT_TRUE(pEntry->isEnabled());
    _CTextStyle xItemStyle;
    EXPECT_FALSE(_CDbTableOps::styleOfInfoItem(*pView->db(), sItem, xItemStyle));
    pEntry->trigger();
    ASSERT_TRUE(_CDbTableOps::styleOfInfoItem(*pView->db(), sItem, xItemStyle));
    EXPECT_TRUE(xItemStyle.m_bBold);
    EXPECT_TRUE(xItemStyle.m_bStyleSet);
    EXPECT_FALSE(xItemStyle.m_bSizeSet);

    // Defining a style with the outline focused starts from that item's style.
    {
        _CUiResponder::_CScope xUi;
        _CUiResponder::push(_CAnswer::accept({{QStringLiteral("Name"), QStringLiteral("From item")}}));
        m_pWnd->onDefineStylesheet();
        EXPECT_EQ(_CUiResponder::unanswered(), 0);
    }
    const int i = g_xOpt.m_xTextStyle.indexOf(QStringLiteral("From item"));
    ASSERT_GE(i, 0);
    EXPECT_TRUE(g_xOpt.m_xTextStyle.m_vStyles[i].m_bBold);
    EXPECT_TRUE(g_xOpt.m_xTextStyle.m_vStyles[i].m_bStyleSet);
    g_xOpt.m_xTextStyle = xStyles;
}

TEST_F(Commands, ColourCommandsAndStyleDefinitionEdgeCases)
{
    const _CWidgetDispAttr xPlainFmt = g_xOpt.m_xPlainEditDefTxtFmt;
    const _CNamedTextStyles xStyles = g_xOpt.m_xTextStyle;
    make();
    QDbView* pView = open("co.kvx");
    ASSERT_TRUE(waitForEditor(pView));
    _CUiResponder::_CScope xUi;
    ASSERT_TRUE(pView->openQsfFileWithPlainEditor(pView->curContentEditor()->docFile(), QString()));
    ASSERT_TRUE(pView->curContentEditor() && pView->curContentEditor()->isPlainEdit());
    ASSERT_TRUE(_CUiResponder::shown().isEmpty());

    // Transparent text is written black; a transparent background stays transparent.
    act("Menu.Text.ForeColor")->setData(QColor(Qt::transparent));
    m_pWnd->onSetForeColor();
    EXPECT_EQ(g_xOpt.m_xPlainEditDefTxtFmt.m_clrForeground, QColor(Qt::black));
    act("Menu.Text.BackColor")->setData(QColor(Qt::transparent));
    m_pWnd->onSetBackColor();
    EXPECT_EQ(g_xOpt.m_xPlainEditDefTxtFmt.m_clrBackground, QColor(Qt::transparent));
    // A colour picked from the named colours becomes the current one and is applied.
    m_pWnd->onApplyForeColor(QColor(Qt::red));
    EXPECT_EQ(g_xOpt.m_xPlainEditDefTxtFmt.m_clrForeground, QColor(Qt::red));
    EXPECT_EQ(act("Menu.Text.ForeColor")->data().value<QColor>(), QColor(Qt::red));
    // No current colour: the button's colour menu opens and nothing is applied.
    act("Menu.Text.ForeColor")->setData(QVariant());
    _CUiResponder::push(_CAnswer::pick(QString()));
    m_pWnd->onSetForeColor();
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown().last().sClass, QStringLiteral("QMenu"));
    EXPECT_EQ(g_xOpt.m_xPlainEditDefTxtFmt.m_clrForeground, QColor(Qt::red));

    // A caret font of exactly 1.0 pt sets no size; 12 pt does.
    auto fnDefine = [this](double dSize, const QString& sName, std::initializer_list<_CAnswer> vMore) {
        g_xOpt.m_xPlainEditDefTxtFmt.m_dFontSize = dSize;
        _CUiResponder::push(_CAnswer::accept({{QStringLiteral("Name"), sName}}));
        for (const _CAnswer& x : vMore)
            _CUiResponder::push(x);
        m_pWnd->onDefineStylesheet();
        const int i = g_xOpt.m_xTextStyle.indexOf(sName);
        return i < 0 ? -1 : int(g_xOpt.m_xTextStyle.m_vStyles[i].m_bSizeSet);
    };
    EXPECT_EQ(fnDefine(1.0, QStringLiteral("Tiny"), {}), 0);
    EXPECT_EQ(fnDefine(12.0, QStringLiteral("Sized"), {}), 1);
    // The same name again: only Yes to the overwrite question replaces the style.
    EXPECT_EQ(fnDefine(12.0, QStringLiteral("Tiny"), {_CAnswer::button(QMsgBox::BtnNo)}), 0);
    EXPECT_EQ(fnDefine(12.0, QStringLiteral("Tiny"), {_CAnswer::button(QMsgBox::BtnCancel)}), 0);
    EXPECT_EQ(_CUiResponder::shown().last().vBtnIds,
              (QList<int>{QMsgBox::BtnYes, QMsgBox::BtnNo, QMsgBox::BtnCancel}));
    EXPECT_EQ(fnDefine(12.0, QStringLiteral("Tiny"), {_CAnswer::button(QMsgBox::BtnYes)}), 1);
    int nTiny = 0;
    for (const _CNamedTextStyle& x : g_xOpt.m_xTextStyle.m_vStyles)
        nTiny += x.m_sName == QLatin1String("Tiny");
    EXPECT_EQ(nTiny, 1);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
    g_xOpt.m_xPlainEditDefTxtFmt = xPlainFmt;
    g_xOpt.m_xTextStyle = xStyles;
}

TEST_F(Commands, SearchBoxWaitsForThePauseOrEnter)
{
    const int nDelay = g_xOpt.m_nAppTweakDelaySearchAsType;
    const bool bPartial = g_xOpt.m_xQueryItemDef.m_bMatchPartialWords;
    g_xOpt.m_xQueryItemDef.m_bMatchPartialWords = true; // needs no index
    make();
    ASSERT_TRUE(open("kd.kvx"));
    QLineEditQueryInput* pBox = m_pWnd->searchInput();
    auto fnSearches = [this] { return m_pWnd->searchResPane()->history().size(); };
    _CUiResponder::_CScope xUi;

    // Three quick keystrokes: one search once the pause ran out.
    g_xOpt.m_nAppTweakDelaySearchAsType = 500;
    m_pWnd->onUI_UpdateState();
    ASSERT_TRUE(pBox->isEnabled());
    size_t n = fnSearches();
    QTest::keyClicks(pBox, QStringLiteral("abc"));
    EXPECT_EQ(fnSearches(), n);
    ASSERT_TRUE(pBox->delayTimer()->isActive());
    EXPECT_EQ(pBox->delayTimer()->interval(), 500);
    // The timer's end, without waiting for it.
    QMetaObject::invokeMethod(pBox->delayTimer(), "timeout");
    EXPECT_EQ(fnSearches(), n + 1);
    EXPECT_FALSE(pBox->delayTimer()->isActive());

    // A negative delay: only Enter searches.
    g_xOpt.m_nAppTweakDelaySearchAsType = -1;
    m_pWnd->onUI_UpdateState();
    pBox->clear();
    n = fnSearches();
    QTest::keyClicks(pBox, QStringLiteral("de"));
    EXPECT_FALSE(pBox->delayTimer()->isActive());
    EXPECT_EQ(fnSearches(), n);
    QTest::keyClick(pBox, Qt::Key_Return);
    EXPECT_EQ(fnSearches(), n + 1);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
    g_xOpt.m_nAppTweakDelaySearchAsType = nDelay;
    g_xOpt.m_xQueryItemDef.m_bMatchPartialWords = bPartial;
}

TEST_F(Commands, FocusedResultsPaneAnswersItsCommands)
{
    make();
    ASSERT_TRUE(showActive(m_pWnd.get()));
    QDbView* pView = open("rp.kvx");
    ASSERT_TRUE(waitForEditor(pView));
    _CQueryItem xQuery = g_xOpt.m_xQueryItemDef;
    xQuery.findPhrase(QStringLiteral("*"), 0);
    std::vector<_CQueryResult2> v;
    ASSERT_TRUE(m_pWnd->runQuery(-1, xQuery, v, true));
    QDbSearchResPane* pPane = m_pWnd->searchResPane();
    ASSERT_TRUE(pPane->isVisible());
    QList<QTreeWidgetItem*> vHits;
    for (int i = 0; i < pPane->list()->topLevelItemCount(); ++i)
        for (int j = 0; j < pPane->list()->topLevelItem(i)->childCount(); ++j)
            vHits << pPane->list()->topLevelItem(i)->child(j);
    ASSERT_GE(vHits.size(), 2);
    pPane->list()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return pPane->hasFocus(); }, 2000));

    struct C
    {
        int nSelected;
        bool bSelectAll, bInvert, bDeselect, bOpen;
    };
    const C vCases[] = {
        {0, true, false, false, false}, {1, true, true, true, true}, {2, true, true, true, false}};
    for (const C& c : vCases) {
        pPane->list()->clearSelection();
        for (int i = 0; i < c.nSelected; ++i)
            vHits[i]->setSelected(true);
        m_pWnd->onUI_UpdateState();
        EXPECT_EQ(act("Menu.Edit.SelectAll")->isEnabled(), c.bSelectAll) << c.nSelected;
        EXPECT_EQ(act("Menu.Edit.InvertSelection")->isEnabled(), c.bInvert) << c.nSelected;
        EXPECT_EQ(act("Menu.Edit.Deselect")->isEnabled(), c.bDeselect) << c.nSelected;
        EXPECT_EQ(act("Menu.Results.Open")->isEnabled(), c.bOpen) << c.nSelected;
        EXPECT_TRUE(act("Menu.Results.Clear")->isEnabled()) << c.nSelected;
    }
    // Without the focus the view answers again, and the pane's clear command is off. The
    // selection stays: closing the window with selected results must not reach the window
    // while it is being destroyed.
    pView->outlineView()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([pPane] { return !pPane->hasFocus(); }, 2000));
    m_pWnd->onUI_UpdateState();
    EXPECT_FALSE(act("Menu.Results.Clear")->isEnabled());
}

namespace {
// The theme keys as the settings file stores them.
QMap<QString, QString> themeKeys()
{
    _CKeyValEntries x;
    g_xOpt._ddx_uitheme_settings(x, false);
    return x.entries();
}

// The darkest pixel of the outline's first title, as gray level (0 black).
int darkestOfFirstTitle(QDbView* pView)
{
    QTreeWidget* pTree = pView->outlineView();
    QTreeWidgetItem* pItem = pTree->topLevelItem(0);
    if (!pItem)
        return -1;
    const QImage x = pTree->viewport()->grab(pTree->visualItemRect(pItem)).toImage();
    int nMin = 256;
    for (int y = 0; y < x.height(); ++y)
        for (int i = 0; i < x.width(); ++i)
            nMin = std::min(nMin, qGray(x.pixel(i, y)));
    return nMin;
}
} // namespace

// View › Themes: Dark, Light, Dark, Light ends as a fresh light start (the keys the light
// theme's file leaves out at their defaults, those it names at its values) and the
// outline's titles are drawn as before, not with the dark theme's light grey.
TEST_F(Commands, DarkThenLightGivesTheColoursOfAFreshLightStart)
{
    useRuntimeThemes();
    const QString sThemes = g_xOpt.getPathToUIThemes();
    ASSERT_TRUE(QFileInfo(sThemes + QStringLiteral("/dark/appui.ini")).isFile()) << sThemes.toStdString();
    const QMap<QString, QString> mFresh = themeKeys();
    _CKeyValEntries xLight;
    xLight.unserialize(_CTextFile::load(sThemes + QStringLiteral("/light/appui.ini"), QString()));
    make();
    QDbView* pView = open("th.kvx");
    ASSERT_TRUE(waitForEditor(pView));
    ASSERT_TRUE(showActive(m_pWnd.get()));
    const int nFreshGray = darkestOfFirstTitle(pView);
    ASSERT_GE(nFreshGray, 0);
    ASSERT_LT(nFreshGray, 100);

    ASSERT_TRUE(chooseTheme(m_pWnd.get(), "dark"));
    EXPECT_EQ(g_xOpt.m_xNavOutline.m_clrForeground, QColor(0xde, 0xdd, 0xda));
    for (const char* psz : {"light", "dark", "light"})
        ASSERT_TRUE(chooseTheme(m_pWnd.get(), psz)) << psz;
    EXPECT_EQ(g_xOpt.m_sAppUICurTheme, QStringLiteral("light"));

    const QMap<QString, QString> mNow = themeKeys();
    QSet<QString> vKeys;
    for (const QString& s : mFresh.keys() + mNow.keys())
        vKeys.insert(s);
    for (const QString& s : vKeys) {
        const QString sWanted = xLight.entries().contains(s) ? xLight.entries().value(s) : mFresh.value(s);
        EXPECT_EQ(mNow.value(s), sWanted) << s.toStdString();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return darkestOfFirstTitle(pView) == nFreshGray; }, 5000))
        << darkestOfFirstTitle(pView) << " vs " << nFreshGray;
}

// Find in the plain and the rich editor after View › Themes (Dark, then Light): the matches
// are marked and their words stay readable on the mark, as at a start that never chose a
// theme ("transparent" once named the themes' black, and the words vanished in the mark).
TEST_F(Commands, FindMatchesStayReadableAfterChoosingATheme)
{
    _CTempValueChange<bool> xEditMode(&g_xOpt.m_bContentOpenInEditModeDefContents, true);
    _CTempValueChange<bool> xAll(&g_xOpt.m_bFindTextHighlightAll, true);
    startLikeTheProgram();
    make();
    const QString sFile = sampleCopy(QStringLiteral("found.kvx"));
    const _CNoteItem vNotes[] = {
        {"/Viduruvid/data/found1/", "Found", "_~_~_notes.txt", "alpha beta gamma"},
        {"/Viduruvid/data/found2/", "Found", "_~_~_notes.qrich",
         "<html><body><p>alpha beta gamma</p></body></html>"},
    };
    ASSERT_TRUE(writeNotes(sFile, {vNotes[0], vNotes[1]}));
    QDbView* pView = openAnswered(m_pWnd.get(), sFile);
    ASSERT_TRUE(waitForEditor(pView));
    m_pWnd->resize(1000, 700);
    ASSERT_TRUE(showActive(m_pWnd.get()));
    QWidget* vEditors[] = {pView->plainEdit(), pView->richEdit()};
    for (const char* pszTheme : {"", "dark", "light"}) {
        if (*pszTheme)
            ASSERT_TRUE(chooseTheme(m_pWnd.get(), pszTheme));
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(std::string(*pszTheme ? pszTheme : "no theme chosen") + ", " + vNotes[i].pszNote);
            ASSERT_TRUE(pView->setCurInfoItem(QLatin1String(vNotes[i].pszItem), QString(), false));
            auto* pEdit = static_cast<QAbstractScrollArea*>(vEditors[i]);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return dynamic_cast<QWidget*>(pView->curContentEditor()) == pEdit && pEdit->isEnabled() &&
                           pView->curContentEditor()->toPlainText().contains(QLatin1String("gamma"));
                },
                5000));
            QWidget* pArea = pEdit->viewport();
            QTest::mouseClick(pArea, Qt::LeftButton, Qt::NoModifier,
                              QPoint(pArea->width() - 5, pArea->height() - 5));
            // Ctrl+F's command, then the word typed into the find box.
            act("Menu.Edit.Find")->trigger();
            QPanelFindReplace* pPanel = pView->textFindPanel();
            ASSERT_TRUE(QTest::qWaitFor([&] { return pPanel->isVisible(); }, 5000));
            pPanel->findInput()->clear();
            QTest::keyClicks(pPanel->findInput(), QStringLiteral("beta"));
            // The mark: the coloured pixels (letters and page are grey); on it, the letters.
            QRgb clrMark = 0;
            double dBest = 0;
            const auto fnMarked = [&] {
                const QImage x = pArea->grab().toImage();
                QRect r;
                QHash<QRgb, int> m;
                for (int y = 0; y < x.height(); ++y)
                    for (int i = 0; i < x.width(); ++i) {
                        const QColor c(x.pixel(i, y));
                        if (c.hsvSaturation() > 60 && c.value() > 120) {
                            r |= QRect(i, y, 1, 1);
                            ++m[x.pixel(i, y)];
                        }
                    }
                if (r.width() * r.height() < 100)
                    return false;
                int n = -1;
                for (auto it = m.cbegin(); it != m.cend(); ++it)
                    if (it.value() > n) {
                        n = it.value();
                        clrMark = it.key();
                    }
                dBest = 0;
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int i = r.left(); i <= r.right(); ++i)
                        dBest = std::max(dBest, contrastRatio(x.pixel(i, y), clrMark));
                return true;
            };
            const bool bMarked = QTest::qWaitFor(fnMarked, 5000);
            ASSERT_TRUE(bMarked);
            EXPECT_GT(QColor(clrMark).hsvSaturation(), 60)
                << QColor(clrMark).name().toStdString(); // a coloured mark
            EXPECT_GE(dBest, 4.5) << "letters on " << QColor(clrMark).name().toStdString();
            pView->showTextFindPanel(false);
        }
    }
}

// View › Themes › Dark, then Light at once: the program looks as at a first start with
// the light theme (the same style sheet and colour macros, the navigation tabs drawn the
// same, the tool bars built the same), and so it stays after a restart. (The tabs turned
// flat and grey, a second choice within two seconds of the first was not applied at all,
// the font-size box came out wider and the text colour button lost its colour bar.)
TEST_F(Commands, LightAfterDarkLooksAsAFirstStartWithLight)
{
    startLikeTheProgram();
    make();
    // As the program starts: the window on screen first, then the database it opens.
    m_pWnd->resize(1280, 800);
    ASSERT_TRUE(showActive(m_pWnd.get()));
    QDbView* pView = open("look.kvx");
    ASSERT_TRUE(waitForEditor(pView));
    const auto fnTabs = [&] { return m_pWnd->dbView(-1)->navTabs()->tabBar()->grab().toImage(); };
    const QString sFreshQss = qApp->styleSheet();
    const QString sFreshMacros = uiMacros().dumpText();
    const QImage xFreshTabs = fnTabs();
    ASSERT_FALSE(sFreshQss.isEmpty());
    // The window's tool bars: where each bar and each of its widgets sits, and what each
    // draws (the font-size box was wider, the text colour button's bar gone, the chevron
    // over the format brush).
    const auto fnBars = [&] {
        QStringList v;
        for (QToolBarEx* pBar : m_pWnd->toolBars()) {
            if (!pBar->isVisible())
                continue;
            const QRect r = pBar->geometry();
            v << QStringLiteral("%1 %2,%3 %4x%5")
                     .arg(pBar->objectName())
                     .arg(r.x())
                     .arg(r.y())
                     .arg(r.width())
                     .arg(r.height());
            for (QWidget* p : pBar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (p->isVisible())
                    v << QStringLiteral("  %1 %2,%3 %4x%5")
                             .arg(p->metaObject()->className())
                             .arg(p->x())
                             .arg(p->y())
                             .arg(p->width())
                             .arg(p->height());
        }
        return v.join(QLatin1Char('\n'));
    };
    const auto fnBarImages = [&] {
        QList<QImage> v;
        for (QToolBarEx* pBar : m_pWnd->toolBars())
            if (pBar->isVisible())
                v << pBar->grab().toImage();
        return v;
    };
    // The start has settled when the note's page is loaded and set up, open for editing as
    // a note opens, the editor button names the editor and its mode, the commands' states
    // are brought up to date as the window's next state tick would (the formatting boxes
    // and buttons were read still disabled), and the bars read and draw the same across a
    // round of the events due (one pass of a bar's layout leads to more: the snapshot caught
    // an overflow button about to go).
    const auto fnSettled = [&] {
        const bool bNote = QTest::qWaitFor(
            [&] {
                QHtmlEditQwk* pEdit = m_pWnd->dbView(-1)->htmlEdit();
                const QString sMode = m_pWnd->editorModeText();
                return pEdit && pEdit->isDomLoaded() &&
                       pEdit->_property(QStringLiteral("bInitCompleted")).toBool() && !pEdit->isReadonly() &&
                       !sMode.isEmpty() && m_pWnd->editorModeButton()->text() == sMode;
            },
            5000);
        m_pWnd->onUI_UpdateState();
        QString sBars;
        QList<QImage> vImages;
        return bNote && QTest::qWaitFor(
                            [&] {
                                const QString s = fnBars();
                                const QList<QImage> v = fnBarImages();
                                const bool bSame = s == sBars && v == vImages;
                                sBars = s;
                                vImages = v;
                                return bSame;
                            },
                            5000);
    };
    ASSERT_TRUE(fnSettled());
    QString sFreshBars = fnBars();
    QList<QImage> vFreshBarImages = fnBarImages();

    // The lines of one text that the other lacks, each with a mark of its side.
    const auto fnDiff = [](const QString& sNow, const QString& sFresh) {
        const QStringList vNow = sNow.split(QLatin1Char('\n')), vFresh = sFresh.split(QLatin1Char('\n'));
        QStringList v;
        for (const QString& s : vNow)
            if (!vFresh.contains(s))
                v << QStringLiteral("+ ") + s;
        for (const QString& s : vFresh)
            if (!vNow.contains(s))
                v << QStringLiteral("- ") + s;
        return v.join(QLatin1Char('\n')).toStdString();
    };
    const auto fnSame = [&](const char* pszWhen) {
        SCOPED_TRACE(pszWhen);
        EXPECT_EQ(fnDiff(qApp->styleSheet(), sFreshQss), "");
        EXPECT_EQ(fnDiff(uiMacros().dumpText(), sFreshMacros), "");
        EXPECT_TRUE(QTest::qWaitFor([&] { return fnTabs() == xFreshTabs; }, 5000));
    };
    // The tool bars a theme switch rebuilds, against those of the start.
    const auto fnSameBars = [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return fnBars() == sFreshBars; }, 5000));
        EXPECT_EQ(fnDiff(fnBars(), sFreshBars), "");
        EXPECT_TRUE(QTest::qWaitFor([&] { return fnBarImages() == vFreshBarImages; }, 5000));
    };
    ASSERT_TRUE(chooseTheme(m_pWnd.get(), "dark"));
    ASSERT_TRUE(qApp->styleSheet() != sFreshQss);
    ASSERT_TRUE(chooseTheme(m_pWnd.get(), "light"));
    fnSame("after Dark, Light");
    fnSameBars();

    // A restart: the settings as the file keeps them, read into the settings object again,
    // and a new window.
    _CKeyValEntries xFile;
    g_xOpt._ddx_settings(xFile, false);
    m_pWnd.reset();
    g_xOpt._ddx_settings(xFile, true);
    g_xOpt._validate_settings();
    g_xOpt.updateAppUiMacros();
    make();
    ASSERT_TRUE(open("look.kvx"));
    ASSERT_TRUE(waitForEditor(m_pWnd->dbView(-1)));
    m_pWnd->resize(1280, 800);
    ASSERT_TRUE(showActive(m_pWnd.get()));
    fnSame("after a restart");

    // A start on a small screen, where bars run into their overflow, and the switch there.
    m_pWnd.reset();
    startLikeTheProgram();
    make();
    m_pWnd->resize(1024, 600);
    ASSERT_TRUE(showActive(m_pWnd.get()));
    ASSERT_TRUE(waitForEditor(open("look.kvx")));
    ASSERT_TRUE(fnSettled());
    sFreshBars = fnBars();
    vFreshBarImages = fnBarImages();
    ASSERT_TRUE(chooseTheme(m_pWnd.get(), "dark"));
    ASSERT_TRUE(chooseTheme(m_pWnd.get(), "light"));
    SCOPED_TRACE("1024x600");
    fnSameBars();
}

// The menu-bar titles carry mnemonics; in the plain and the rich editor Alt+F opens File,
// and no Alt+letter, a menu's or not, puts its letter into the note.
TEST_F(Commands, AltWithALetterOpensItsMenuAndNeverTypesIntoTheEditor)
{
    _CTempValueChange<bool> xEditMode(&g_xOpt.m_bContentOpenInEditModeDefContents, true);
    make();
    QStringList vTitles;
    for (QAction* p : m_pWnd->menuBar()->actions())
        vTitles << p->text();
    EXPECT_EQ(vTitles, (QStringList{"&File", "&Edit", "&Organize", "&Search", "Fo&rmat", "&Bookmarks",
                                    "&Tools", "&View", "&Help"}));
    // Two items with a plain and a rich note.
    const QString sFile = sampleCopy(QStringLiteral("alt.kvx"));
    const _CNoteItem vCases[] = {
        {"/Viduruvid/data/alt1/", "Alt", "_~_~_notes.txt", "plain words"},
        {"/Viduruvid/data/alt2/", "Alt", "_~_~_notes.qrich", "<html><body><p>rich words</p></body></html>"},
    };
    ASSERT_TRUE(writeNotes(sFile, {vCases[0], vCases[1]}));
    QDbView* pView = openAnswered(m_pWnd.get(), sFile);
    ASSERT_TRUE(waitForEditor(pView));
    ASSERT_TRUE(showActive(m_pWnd.get()));
    QMenu* pFile = m_pWnd->menuByKey(QStringLiteral("Menu.Popup.File"));
    ASSERT_TRUE(pFile);
    QWidget* vEdits[] = {pView->plainEdit(), pView->richEdit()};
    for (int i = 0; i < 2; ++i) {
        const auto& c = vCases[i];
        QWidget* pEdit = vEdits[i];
        SCOPED_TRACE(c.pszNote);
        ASSERT_TRUE(pView->setCurInfoItem(QLatin1String(c.pszItem), QString(), false));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return pView->curContentEditor() && !pView->curContentEditor()->isReadonly(); }, 5000));
        ASSERT_EQ(dynamic_cast<QWidget*>(pView->curContentEditor()), pEdit);
        ASSERT_TRUE(showActive(m_pWnd.get()));
        // Into the text with the mouse, as a user goes.
        QWidget* pArea = static_cast<QAbstractScrollArea*>(pEdit)->viewport();
        QTest::mouseClick(pArea, Qt::LeftButton, Qt::NoModifier,
                          QPoint(pArea->width() - 5, pArea->height() - 5));
        const QString sBefore = pView->curContentEditor()->toPlainText();
        // Letters no menu title claims type nothing (the editors' own tests show that plain
        // keys do).
        for (Qt::Key k : {Qt::Key_Q, Qt::Key_Z, Qt::Key_2})
            QTest::keyClick(pEdit, k, Qt::AltModifier);
        EXPECT_EQ(pView->curContentEditor()->toPlainText(), sBefore);
        // Alt+F opens File and types nothing either.
        QTest::keyClick(pEdit, Qt::Key_F, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == pFile; }, 5000));
        QTest::keyClick(pFile, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 5000));
        QTest::keyClick(m_pWnd->menuBar(), Qt::Key_Escape);
        EXPECT_EQ(pView->curContentEditor()->toPlainText(), sBefore);
    }
}

// F10 opens the first menu wherever the focus is (the outline, the plain, the rich and the
// HTML editor), the arrow keys go on from there and Esc closes it; typed into no note. A
// command the user bound to F10 keeps the key.
TEST_F(Commands, F10OpensTheFirstMenuFromEveryPane)
{
    _CTempValueChange<bool> xEditMode(&g_xOpt.m_bContentOpenInEditModeDefContents, true);
    make();
    const QString sFile = sampleCopy(QStringLiteral("f10.kvx"));
    const _CNoteItem vCases[] = {
        {"/Viduruvid/data/f1/", "F10", "_~_~_notes.txt", "plain words"},
        {"/Viduruvid/data/f2/", "F10", "_~_~_notes.qrich", "<html><body><p>rich words</p></body></html>"},
        {"/Viduruvid/data/f3/", "F10", "_~_~_notes.html", "<html><body><p>html words</p></body></html>"},
    };
    ASSERT_TRUE(writeNotes(sFile, {vCases[0], vCases[1], vCases[2]}));
    QDbView* pView = openAnswered(m_pWnd.get(), sFile);
    ASSERT_TRUE(waitForEditor(pView));
    ASSERT_TRUE(showActive(m_pWnd.get()));
    QMenu* pFile = m_pWnd->menuByKey(QStringLiteral("Menu.Popup.File"));
    QMenu* pEdit = m_pWnd->menuByKey(QStringLiteral("Menu.Popup.Edit"));
    ASSERT_TRUE(pFile && pEdit);
    ASSERT_EQ(m_pWnd->menuBar()->actions().value(0), pFile->menuAction());
    const auto pressF10 = [&](QWidget* pFocus) {
        QTest::keyClick(pFocus, Qt::Key_F10);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == pFile; }, 5000));
        QTest::keyClick(pFile, Qt::Key_Right);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == pEdit; }, 5000));
        QTest::keyClick(pEdit, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 5000));
        QTest::keyClick(m_pWnd->menuBar(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !m_pWnd->menuBar()->activeAction(); }, 5000));
        // The focus is back where the user was (the window's, which the platform here may
        // leave inactive after a pop-up).
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_pWnd->focusWidget() == pFocus; }, 5000));
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszNote);
        ASSERT_TRUE(pView->setCurInfoItem(QLatin1String(c.pszItem), QString(), false));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return pView->curContentEditor() && !pView->curContentEditor()->isReadonly(); }, 5000));
        auto* pEditor = dynamic_cast<QWidget*>(pView->curContentEditor());
        ASSERT_TRUE(pEditor);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pEditor->isEnabled(); }, 5000));
        ASSERT_TRUE(showActive(m_pWnd.get()));
        QWidget* pFocus = clickIntoEditor(m_pWnd.get(), pEditor);
        ASSERT_TRUE(pFocus);
        const QString sBefore = pView->curContentEditor()->toPlainText();
        pressF10(pFocus);
        EXPECT_EQ(pView->curContentEditor()->toPlainText(), sBefore);
    }
    {
        SCOPED_TRACE("outline");
        ASSERT_TRUE(showActive(m_pWnd.get()));
        QWidget* pTree = pView->outlineView();
        pTree->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_pWnd->focusWidget() == pTree; }, 5000));
        pressF10(pTree);
    }
    // Bound to a command by the user, F10 runs that command and opens no menu.
    QAction* pViewer = act("Menu.View.EventViewer");
    ASSERT_TRUE(pViewer);
    pViewer->setShortcut(QKeySequence(Qt::Key_F10));
    const bool bShown = m_pWnd->eventViewer() && m_pWnd->eventViewer()->isVisible();
    QTest::keyClick(m_pWnd->focusWidget(), Qt::Key_F10);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m_pWnd->eventViewer() && m_pWnd->eventViewer()->isVisible() != bShown; }, 5000));
    EXPECT_FALSE(QApplication::activePopupWidget());
    pViewer->setShortcut(QKeySequence());
}

// A word typed into a note and Ctrl+S pressed at once are saved, in each kind of editor,
// though the state refresh has not run since the typing (its timer does not fire within
// this test): the save commands' states are brought up to date as the key comes. The words
// are in the file afterwards.
TEST_F(Commands, CtrlSRightAfterTypingSavesTheWordInEveryEditor)
{
    _CTempValueChange<bool> xEditMode(&g_xOpt.m_bContentOpenInEditModeDefContents, true);
    _CTempValueChange<int> xTick(&g_xOpt.m_nAppTweakIntervalUpdateUI, 24 * 3600 * 1000);
    // The HTML editor's page scripts, which make the page editable.
    _CTempValueChange<QString> xScripts(&g_xOpt.m_sAppPathScripts,
                                        tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/scripts/"));
    g_xOpt.m_xShortcutEntries.unserialize(
        QStringLiteral("Menu.Database.Save=Ctrl+S\nMenu.Database.SaveAll=Ctrl+Shift+S\n"));
    make();
    _CUiResponder::_CScope xUi; // a box would fail the test, not wait
    const QString sFile = sampleCopy(QStringLiteral("ctrl-s.kvx"));
    struct _CCase
    {
        _CNoteItem xNote;
        const char* pszWord;
        Qt::KeyboardModifiers nKeys; // with S
    };
    const _CCase vCases[] = {
        {{"/Viduruvid/data/s1/", "Plain", "_~_~_notes.txt", "plain words"}, "zqxplain", Qt::ControlModifier},
        {{"/Viduruvid/data/s2/", "Rich", "_~_~_notes.qrich", "<html><body><p>rich words</p></body></html>"},
         "zqxrich",
         Qt::ControlModifier},
        {{"/Viduruvid/data/s3/", "Html", "_~_~_notes.html", "<html><body><p>html words</p></body></html>"},
         "zqxhtml",
         Qt::ControlModifier},
        {{"/Viduruvid/data/s4/", "All", "_~_~_notes.txt", "more words"},
         "zqxall",
         Qt::ControlModifier | Qt::ShiftModifier},
    };
    ASSERT_TRUE(writeNotes(sFile, {vCases[0].xNote, vCases[1].xNote, vCases[2].xNote, vCases[3].xNote}));
    QDbView* pView = openAnswered(m_pWnd.get(), sFile);
    ASSERT_TRUE(waitForEditor(pView));
    for (const _CCase& c : vCases) {
        SCOPED_TRACE(c.pszWord);
        ASSERT_TRUE(pView->setCurInfoItem(QLatin1String(c.xNote.pszItem), QString(), false));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                _CEditInterface* p = pView->curContentEditor();
                return p && !p->isReadonly() && p->docFile().endsWith(QLatin1String(c.xNote.pszNote)) &&
                       p->docFile().startsWith(QLatin1String(c.xNote.pszItem));
            },
            5000));
        // The last refresh before the typing: it enables the editor; nothing to save then.
        m_pWnd->onUI_UpdateState();
        ASSERT_FALSE(pView->isDirty());
        ASSERT_FALSE(act("Menu.Database.Save")->isEnabled());
        auto* pEditor = dynamic_cast<QWidget*>(pView->curContentEditor());
        ASSERT_TRUE(pEditor && pEditor->isEnabled());
        ASSERT_TRUE(showActive(m_pWnd.get()));
        QPoint ptText(-1, -1);
        if (QHtmlEditQwk* pHtml = pView->htmlEdit(); pEditor == pHtml) {
            // The page takes keys once its scripts have set it up; the click goes onto the text.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return pHtml->_property(QStringLiteral("bInitCompleted")).toBool(); }, 30000));
            ptText = pHtml->page()->mainFrame()->findFirstElement(QStringLiteral("p")).geometry().center();
        }
        QWidget* pFocus = clickIntoEditor(m_pWnd.get(), pEditor, ptText);
        ASSERT_TRUE(pFocus);
        QTest::keyClicks(pFocus, QLatin1String(c.pszWord));
        ASSERT_TRUE(pView->isDirty());
        QTest::keyClick(pFocus, Qt::Key_S, c.nKeys);
        // Saved, and nothing left to save: the HTML editor's word still being typed is no
        // change after the save.
        EXPECT_FALSE(pView->isDirty());
        const QString sText = pView->curContentEditor()->toPlainText();
        EXPECT_TRUE(sText.contains(QLatin1String(c.pszWord))) << sText.toStdString();
        EXPECT_FALSE(sText.contains(QLatin1String(c.pszWord) + QLatin1Char('s'), Qt::CaseInsensitive))
            << sText.toStdString();
    }
    m_pWnd->closeAllDbs();
    ASSERT_EQ(m_pWnd->countOfDbViews(), 0);
    _CDbItem xDb;
    int nErr = 0;
    ASSERT_TRUE(xDb.open(sFile, true, 0, QString(), nErr)) << nErr;
    for (const _CCase& c : vCases) {
        const QString sNote = xDb.loadText(QLatin1String(c.xNote.pszItem) + QLatin1String(c.xNote.pszNote),
                                           QStringLiteral("auto"));
        EXPECT_TRUE(sNote.contains(QLatin1String(c.pszWord))) << sNote.toStdString();
    }
    (void)xDb.close();
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// With menu icons on: every command the default tool bars show has an icon from the icon
// map, a command without one shows its text rather than an empty square, and a menu
// draws the icons of its commands.
TEST_F(Commands, ToolBarCommandsShowMappedIconsOrTheirTextAndMenusShowIcons)
{
    _CTempValueChange<bool> xIcons(&g_xOpt.m_bAppUIShowMenuIcons, true);
    useRuntimeThemes();
    make();
    int nButtons = 0;
    for (const char* psz : {"database", "history", "pane", "edit", "font", "color", "format", "find"}) {
        QToolBarEx* pBar = m_pWnd->getToolbar(QLatin1String(psz));
        ASSERT_TRUE(pBar) << psz;
        for (QAction* p : pBar->actions()) {
            auto* pButton = qobject_cast<QToolButton*>(pBar->widgetForAction(p));
            QAction* pCmd = pButton ? pButton->defaultAction() : nullptr;
            if (!pCmd)
                continue; // the editor button and the boxes carry their own texts
            ++nButtons;
            EXPECT_FALSE(g_xOpt.idOfAppAction(pCmd).isEmpty()) << psz << ": " << pCmd->text().toStdString();
            EXPECT_FALSE(pCmd->icon().isNull()) << pCmd->text().toStdString();
            EXPECT_EQ(pButton->toolButtonStyle(), Qt::ToolButtonIconOnly) << pCmd->text().toStdString();
        }
    }
    EXPECT_EQ(nButtons, 21);
    // On every bar, a command without an icon of its own (the zoom of the content bar and
    // others) shows its text: its button has no icon (only the menus' blank one, dropped)
    // and draws the text.
    QList<QToolButton*> vTextButtons;
    for (QToolBarEx* pBar : m_pWnd->toolBars())
        for (QAction* p : pBar->actions()) {
            auto* pButton = qobject_cast<QToolButton*>(pBar->widgetForAction(p));
            QAction* pCmd = pButton ? pButton->defaultAction() : nullptr;
            if (pCmd && g_xOpt.idOfAppAction(pCmd).isEmpty())
                vTextButtons << pButton;
        }
    EXPECT_GT(vTextButtons.size(), 5);
    for (QToolButton* p : vTextButtons) {
        EXPECT_TRUE(QTest::qWaitFor([p] { return p->icon().isNull(); }, 5000)) << p->text().toStdString();
        EXPECT_FALSE(p->text().isEmpty());
    }

    // With a database open: every button on screen, on the tool bars of the window and of
    // the panes and in the status bar, draws its icon or its text (the outline's "New child
    // item" and "New item before", the relation pane's "Attach files" and the status bar's
    // reminder and event-log buttons were empty squares; the panes' menu buttons, which have
    // no caption, show their icon).
    QDbView* pView = open("icons.kvx");
    ASSERT_TRUE(waitForEditor(pView));
    m_pWnd->resize(1400, 900);
    ASSERT_TRUE(showActive(m_pWnd.get()));
    pView->showRelationPane(true);
    const auto fnFaceInk = [](QToolButton* p) {
        QImage x = p->grab().toImage();
        if (p->popupMode() == QToolButton::MenuButtonPopup) // the drop-down arrow is no face
            x = x.copy(0, 0, x.width() - p->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, p),
                       x.height());
        const QRgb c0 = x.pixel(0, 0);
        int n = 0;
        for (int y = 0; y < x.height(); ++y)
            for (int i = 0; i < x.width(); ++i)
                n += qAbs(qGray(x.pixel(i, y)) - qGray(c0)) > 25 ? 1 : 0; // disabled texts are pale
        return n;
    };
    QStringList vSeen;
    for (QToolButton* p : m_pWnd->findChildren<QToolButton*>()) {
        const bool bOnBar =
            qobject_cast<QToolBar*>(p->parentWidget()) || p->parentWidget() == m_pWnd->statusBar();
        if (!bOnBar || !p->isVisibleTo(m_pWnd.get()) ||
            p->objectName() == QLatin1String("qt_toolbar_ext_button"))
            continue;
        const QString sName = p->defaultAction() ? p->defaultAction()->text() : p->text();
        vSeen << sName;
        EXPECT_TRUE(QTest::qWaitFor([&] { return fnFaceInk(p) >= 6; }, 5000))
            << sName.toStdString() << " on " << p->parentWidget()->objectName().toStdString();
    }
    for (const char* psz :
         {"New child item", "New item before", "Attach files ...", "Reminder pane", "Event log viewer"})
        EXPECT_TRUE(vSeen.contains(QLatin1String(psz))) << psz;

    // The File menu draws the icon of "New": its row's icon column is not blank.
    ASSERT_TRUE(showActive(m_pWnd.get()));
    QMenu* pFile = m_pWnd->menuByKey(QStringLiteral("Menu.Popup.File"));
    ASSERT_TRUE(pFile);
    pFile->popup(m_pWnd->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pFile));
    auto fnInk = [pFile](QAction* p) {
        const QRect r = pFile->actionGeometry(p);
        const QImage x = pFile->grab(QRect(r.left(), r.top(), r.height() + 4, r.height())).toImage();
        const QRgb c0 = x.pixel(0, 0);
        int n = 0;
        for (int y = 0; y < x.height(); ++y)
            for (int i = 0; i < x.width(); ++i)
                n += x.pixel(i, y) != c0 ? 1 : 0;
        return n;
    };
    EXPECT_GT(fnInk(act("Menu.Database.New")), 10);
    pFile->hide();
}

// In the dark theme the small controls stand out from what is around them at least 3:1:
// the tool bars' overflow chevron (an empty box), the check boxes of the options dialog and
// of lists (dark grey on dark grey), the arrows of its spin boxes (not seen at all).
TEST_F(Commands, DarkThemeSmallControlsStandOutFromTheirBackground)
{
    startLikeTheProgram();
    make();
    ASSERT_TRUE(showActive(m_pWnd.get()));
    ASSERT_TRUE(chooseTheme(m_pWnd.get(), "dark"));
    ASSERT_TRUE(g_xOpt.isDarkMode());
    const auto fnContrast = &bestContrast;
    // The chevron of a tool bar too narrow for its buttons.
    m_pWnd->resize(400, 500);
    QToolBarEx* pBar = m_pWnd->getToolbar(QStringLiteral("edit"));
    ASSERT_TRUE(pBar);
    QToolButton* pExt = pBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_TRUE(pExt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pExt->isVisible(); }, 5000));
    EXPECT_GE(fnContrast(pExt, pExt->rect()), 3.0);

    // Tools › Options: its check boxes, checked and not, and its spin boxes' arrows.
    int nChecks = 0, nSpins = 0;
    {
        _CUiResponder::_CScope xUi;
        _CUiResponder::push(_CAnswer::interact([&](QDialog* pDlg) {
            for (QCheckBox* p : pDlg->findChildren<QCheckBox*>()) {
                if (!p->isVisible())
                    continue;
                QStyleOptionButton xOpt;
                xOpt.initFrom(p);
                const QRect r = p->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &xOpt, p);
                ++nChecks;
                EXPECT_GE(fnContrast(p, r.adjusted(-2, -2, 2, 2)), 3.0)
                    << p->text().toStdString() << (p->isChecked() ? " checked" : "");
            }
            for (QAbstractSpinBox* p : pDlg->findChildren<QAbstractSpinBox*>()) {
                if (!p->isVisible())
                    continue;
                ++nSpins;
                QStyleOptionSpinBox xOpt;
                xOpt.initFrom(p);
                xOpt.subControls = QStyle::SC_All;
                xOpt.frame = true;
                for (QStyle::SubControl n : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
                    const QRect r = p->style()->subControlRect(QStyle::CC_SpinBox, &xOpt, n, p);
                    EXPECT_GE(fnContrast(p, r), 3.0) << (n == QStyle::SC_SpinBoxUp ? "up" : "down");
                }
            }
            pDlg->reject();
        }));
        act("Menu.App.Options")->trigger();
    }
    EXPECT_GT(nChecks, 5);
    EXPECT_GT(nSpins, 1);

    // A checked item of a list (the lists of the dialogs).
    QDialog xDlg(m_pWnd.get());
    auto* pTree = new QTreeWidget(&xDlg);
    auto* pItem = new QTreeWidgetItem(pTree, QStringList{QStringLiteral("Item")});
    pItem->setCheckState(0, Qt::Checked);
    pTree->setGeometry(0, 0, 200, 100);
    xDlg.resize(220, 120);
    xDlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&xDlg));
    const QRect rItem = pTree->visualItemRect(pItem);
    EXPECT_GE(
        fnContrast(pTree->viewport(), QRect(rItem.left(), rItem.top(), rItem.height() + 8, rItem.height())),
        3.0);
}

// A rich note whose text names no font: the tool bar's font box shows the font the text is
// drawn in, not nothing.
TEST_F(Commands, FontBoxNamesTheRichEditorsFont)
{
    make();
    const QString sFile = sampleCopy(QStringLiteral("fontbox.kvx"));
    const QString sItem = QStringLiteral("/Viduruvid/data/rich1/");
    ASSERT_TRUE(writeNotes(sFile, {{"/Viduruvid/data/rich1/", "Rich", "_~_~_notes.qrich",
                                    "<html><body><p>rich words</p></body></html>"}}));
    QDbView* pView = openAnswered(m_pWnd.get(), sFile);
    ASSERT_TRUE(waitForEditor(pView));
    ASSERT_TRUE(showActive(m_pWnd.get()));
    ASSERT_TRUE(pView->setCurInfoItem(sItem, QString(), false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pView->curContentEditor() == pView->richEdit(); }, 5000));
    ASSERT_TRUE(pView->richEdit()->fontFamily().isEmpty());
    auto* pBox = m_pWnd->findChild<QComboBox*>(QStringLiteral("FontFamily"));
    ASSERT_TRUE(pBox);
    // A click into the text moves the caret; the box follows.
    QTest::mouseClick(pView->richEdit()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pBox->currentIndex() >= 0; }, 5000));
    EXPECT_EQ(pBox->currentData(Qt::UserRole).toString(),
              QFontInfo(pView->richEdit()->document()->defaultFont()).family());
}

// "New child item" on an item whose names are all taken says so once and makes no row; the
// free names before it each made one. (The name space is shrunk so that it can be filled.)
TEST_F(Commands, NewChildItemInAFullItemIsTold)
{
    make();
    QDbView* pView = open("full.kvx");
    ASSERT_TRUE(pView);
    QDbOutlineView* pOutline = pView->outlineView();
    ASSERT_TRUE(pOutline);
    ASSERT_TRUE(QTest::qWaitFor([pOutline] { return pOutline->topLevelItemCount() > 0; }, 5000));
    QTreeWidgetItem* pRow = pOutline->topLevelItem(0);
    pOutline->setCurrentItem(pRow);
    pRow->setExpanded(true);
    const int nBefore = pRow->childCount();
    const _CDbItem::_CChildNameSpace xSpace(2);
    m_pWnd->onUI_UpdateState();
    QAction* pNew = act("Menu.Item.NewChild");
    ASSERT_TRUE(pNew->isEnabled());
    _CUiResponder::_CScope xUi;
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    int nMade = 0;
    for (int i = 0; i < 4 && _CUiResponder::shown().isEmpty(); ++i) {
        pOutline->setCurrentItem(pRow);
        pNew->trigger();
        if (_CUiResponder::shown().isEmpty())
            ++nMade;
    }
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    const _CUiResponder::_CShown& x = _CUiResponder::shown().at(0);
    EXPECT_EQ(x.sKind, QStringLiteral("Warning"));
    EXPECT_TRUE(x.text().contains(QStringLiteral("No new item can be made here"))) << qPrintable(x.text());
    EXPECT_EQ(pRow->childCount(), nBefore + nMade);
    EXPECT_LE(nMade, 2);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

namespace {
using app_test::itemTitled;

// What the database holds of an item: its id, labels, calendar entry (its reminder
// included), the items linked with it either way, and its bookmarks.
QStringList carriedBy(const _CDbItem& xDb, const QString& sItem)
{
    const qint64 nId = xDb.idOfQsfPathReadonly(sItem);
    QStringList v{QStringLiteral("id %1").arg(nId)};
    QStringList vLabels;
    xDb.listAppliedLabels({sItem}, vLabels, 1);
    v << QStringLiteral("labels ") + vLabels.join(QLatin1Char(','));
    _CCalendarItem xCal;
    v << QStringLiteral("calendar ") +
             (xDb.selectCalendarByInfoItem(sItem, xCal) ? xCal.serialize() : QString());
    QStringList vLinked;
    xDb.selectItemLinks(sItem, vLinked, false);
    v << QStringLiteral("links ") + vLinked.join(QLatin1Char(','));
    QList<_CBookmarkItem> vBookmarks;
    _CDbTableOps::bookmarks(xDb, vBookmarks);
    for (const _CBookmarkItem& x : vBookmarks)
        if (x.m_nItemId == nId)
            v << QStringLiteral("bookmark ") + x.serialize();
    return v;
}
} // namespace

// The user's road with the sample's "Monday meeting notes", which carries a label, a weekly
// date with its reminder, links to and from other items and a bookmark: Del in the
// outline trashes it (it then shows in no label search), the recycle bin puts it back,
// Ctrl+S saves; the database opened again holds all of it, under the same item id.
TEST_F(Commands, AnItemPutBackFromTheRecycleBinKeepsWhatItCarried)
{
    const QString sFile = sampleCopy("undelete.kvx");
    QString sMon;
    QStringList vCarried;
    {
        _CDbItem xDb;
        int nErr = 0;
        ASSERT_TRUE(xDb.open(sFile, false, 0, QString(), nErr));
        sMon = itemTitled(xDb, QStringLiteral("Monday meeting notes"));
        ASSERT_FALSE(sMon.isEmpty());
        ASSERT_TRUE(xDb.makeItemLink(sMon, itemTitled(xDb, QStringLiteral("Quarterly review"))));
        ASSERT_TRUE(xDb.makeItemLink(itemTitled(xDb, QStringLiteral("Garden plan")), sMon));
        ASSERT_GE(
            xDb.addBookmark(QStringLiteral("Agenda"), sMon, QStringLiteral("_~_~_notes.txt"), QString()), 0);
        ASSERT_TRUE(xDb.setReminder(sMon));
        vCarried = carriedBy(xDb, sMon);
        ASSERT_TRUE(xDb.commitChanges(nErr));
        ASSERT_TRUE(xDb.close());
    }
    ASSERT_TRUE(vCarried.at(1).contains(QStringLiteral("Work/Meetings"))) << qPrintable(vCarried.join('|'));
    ASSERT_EQ(vCarried.size(), 5) << qPrintable(vCarried.join('|'));
    const QString sMonBin = _CLocalFile::eliminateTrailingSlashes(sMon) + QStringLiteral(".~.1/");

    // The keys as the program has them (Del, Ctrl+S).
    g_xOpt.m_xShortcutEntries.unserialize(_CTextFile::load(
        tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/keyboard_shortcuts.def"), QString()));
    make();
    QDbView* pView = openAnswered(m_pWnd.get(), sFile);
    ASSERT_TRUE(app_test::awaitFirstItem(pView));
    ASSERT_TRUE(showActive(m_pWnd.get()));
    _CDbItem* pDb = pView->db();
    QDbOutlineView* pOutline = pView->outlineView();
    QTreeWidgetItem* pRow = pOutline->itemOf(sMon, true);
    ASSERT_TRUE(pRow);
    pOutline->scrollToItem(pRow);
    QTest::mouseClick(pOutline->viewport(), Qt::LeftButton, Qt::NoModifier,
                      pOutline->visualItemRect(pRow).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pView->curInfoItem() == sMon && pOutline->hasFocus(); }, 5000));

    QAction* pDelete = act("Menu.Edit.Delete");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pDelete->isEnabled(); }, 5000));
    _CUiResponder::_CScope xUi;
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnYes));
    QTest::keyClick(pOutline, Qt::Key_Delete);
    ASSERT_TRUE(pDb->isFolder(sMonBin));
    _CQueryItem xQuery = g_xOpt.m_xQueryItemDef;
    xQuery.m_bLabels = true;
    xQuery.m_vLabels = QStringList{QStringLiteral("Work/Meetings")};
    xQuery.findPhrase(QStringLiteral("*"), 0);
    std::vector<_CQueryResult2> vHits;
    ASSERT_TRUE(m_pWnd->runQuery(-1, xQuery, vHits, false));
    EXPECT_FALSE(vHits.empty());
    for (const _CQueryResult2& x : vHits)
        EXPECT_FALSE(_CLocalFile::contains(sMonBin, x.m_sItemPath)) << qPrintable(x.m_sItemPath);

    _CUiResponder::push(_CAnswer::interact([&](QDialog* pDlg) {
        auto& d = *static_cast<QDlgUndelete*>(pDlg);
        QTreeWidgetItem* p = d.outline()->itemOf(sMonBin, true);
        ASSERT_NE(p, nullptr);
        d.outline()->scrollToItem(p);
        QTest::mouseClick(d.outline()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          d.outline()->visualItemRect(p).center());
        QPushButton* pUndelete = d.findChild<QPushButton*>(QStringLiteral("UndeleteFolders"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return pUndelete->isEnabled(); }, 5000));
        QTest::mouseClick(pUndelete, Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Close")), Qt::LeftButton);
    }));
    act("Menu.Database.Undelete")->trigger();
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
    ASSERT_TRUE(pDb->isFolder(sMon));
    EXPECT_EQ(carriedBy(*pDb, sMon), vCarried);

    // Back in the window (the browser had the focus), Ctrl+S.
    ASSERT_TRUE(showActive(m_pWnd.get()));
    QAction* pSave = act("Menu.Database.Save");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pSave->isEnabled(); }, 5000));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : pOutline, Qt::Key_S,
                    Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pDb->hasUncommittedChanges(); }, 5000));
    ASSERT_TRUE(m_pWnd->closeDb(0, true));

    _CDbItem xDb;
    int nErr = 0;
    ASSERT_TRUE(xDb.open(sFile, true, 0, QString(), nErr)) << nErr;
    EXPECT_EQ(carriedBy(xDb, sMon), vCarried);
    EXPECT_TRUE(xDb.trashKept().isEmpty());
}

// Edit > Find chosen with the mouse opens the find bar of the current document wherever the
// focus is: from the outline (it opened the outline's title search there, a box at the foot
// of the outline, and no find bar) and from the calendar while the item has no note (the
// entry was disabled, and the click did nothing). Ctrl+F in the outline still searches its
// titles.
TEST_F(Commands, EditFindFromTheMenuOpensTheDocumentsFindBarFromEveryPane)
{
    g_xOpt.m_xShortcutEntries.unserialize(QStringLiteral("Menu.Edit.Find=Ctrl+F\n"));
    make();
    QDbView* pView = open(QStringLiteral("sample0.kvx"));
    ASSERT_TRUE(waitForEditor(pView));
    m_pWnd->resize(1000, 700);
    ASSERT_TRUE(showActive(m_pWnd.get()));
    QDbOutlineView* pTree = pView->outlineView();
    QTreeWidgetItem* pJournal = nullptr;
    for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
        if (pTree->topLevelItem(i)->text(0) == QLatin1String("Journal"))
            pJournal = pTree->topLevelItem(i);
    }
    ASSERT_TRUE(pJournal);
    QAction* pFind = act("Menu.Edit.Find");
    QMenu* pEdit = m_pWnd->menuByKey(QStringLiteral("Menu.Popup.Edit"));
    ASSERT_TRUE(pFind && pEdit && pEdit->actions().contains(pFind));
    QPanelFindReplace* pText = pView->textFindPanel();
    const auto fnFocusIn = [](QWidget* p) {
        return QTest::qWaitFor(
            [p] {
                return QApplication::focusWidget() &&
                       (QApplication::focusWidget() == p || p->isAncestorOf(QApplication::focusWidget()));
            },
            5000);
    };
    // Edit > Find with two clicks, once the entry shows enabled.
    const auto fnChooseFind = [&] {
        QMenuBar* pBar = m_pWnd->menuBar();
        QTest::mouseClick(pBar, Qt::LeftButton, {}, pBar->actionGeometry(pEdit->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == pEdit; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return pFind->isEnabled(); }, 5000));
        QTest::mouseClick(pEdit, Qt::LeftButton, {}, pEdit->actionGeometry(pFind).center());
        if (QApplication::activePopupWidget())
            pEdit->hide();
    };
    const auto fnCloseBars = [&] {
        pView->showTextFindPanel(false);
        pView->showNavFindPanel(false);
    };

    QWidget* pViewport = pTree->viewport();
    QTest::mouseClick(pViewport, Qt::LeftButton, {}, pTree->visualItemRect(pJournal).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pTree->currentItem() == pJournal; }, 5000));
    {
        SCOPED_TRACE("outline");
        ASSERT_TRUE(fnFocusIn(pTree));
        fnChooseFind();
        EXPECT_TRUE(QTest::qWaitFor([&] { return pText->isVisible(); }, 5000));
        EXPECT_FALSE(pView->isNavFindPanelVisible());
        EXPECT_TRUE(fnFocusIn(pText));
        fnCloseBars();
    }
    {
        SCOPED_TRACE("calendar, an item without a note");
        pView->selectNavigationTab(3);
        QWidget* pMonth = pView->calendarView()->monthlyView();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pMonth->isVisible(); }, 5000));
        QTest::mouseClick(pMonth, Qt::LeftButton, {}, pMonth->rect().center());
        ASSERT_TRUE(fnFocusIn(pView->calendarView()));
        ASSERT_TRUE(pView->curContentEditor() && pView->curContentEditor()->docFile().isEmpty());
        fnChooseFind();
        EXPECT_TRUE(QTest::qWaitFor([&] { return pText->isVisible(); }, 5000));
        EXPECT_TRUE(fnFocusIn(pText));
        fnCloseBars();
    }
    {
        SCOPED_TRACE("Ctrl+F in the outline");
        pView->selectNavigationTab(0);
        // (A click on the current row would start the editing of its title.)
        pTree->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(fnFocusIn(pTree));
        QTest::keyClick(pTree, Qt::Key_F, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pView->isNavFindPanelVisible(); }, 5000));
        EXPECT_FALSE(pText->isVisible());
        fnCloseBars();
    }
}

// The everyday road across a restart, where no test followed it yet: what one session made
// is there after the window closed (its save question answered Yes) and the next window
// opened the database again from the recent list. A saved search with a boolean phrase is
// listed and finds what it found; a password set through its dialog is asked at the open,
// and the database opens with it.
TEST_F(Commands, SavedBooleanSearchesAndThePasswordHoldAcrossARestart)
{
    const QString sFile = sampleCopy(QStringLiteral("restart.kvx"));
    const _CNoteItem vNotes[] = {
        {"/Viduruvid/data/r1/", "One", "_~_~_notes.txt", "zqxalpha zqxbeta"},
        {"/Viduruvid/data/r2/", "Two", "_~_~_notes.txt", "zqxalpha zqxgamma"},
    };
    ASSERT_TRUE(writeNotes(sFile, {vNotes[0], vNotes[1]}));
    const QString sPasswd = QStringLiteral("road-pw");
    const auto fnFound = [this](const char* pszPhrase) {
        _CQueryItem x = g_xOpt.m_xQueryItemDef;
        x.findPhrase(QLatin1String(pszPhrase), 0);
        std::vector<_CQueryResult2> v;
        QStringList vItems;
        if (m_pWnd->runQuery(-1, x, v, false))
            for (const _CQueryResult2& r : v)
                vItems << r.m_sItemPath;
        vItems.removeDuplicates();
        vItems.sort();
        return vItems.join(QLatin1Char(' ')).toStdString();
    };
    struct _CStep
    {
        const char* pszName;
        std::function<void(QDbView&)> fnDo;    // in the first session
        std::function<void(QDbView&)> fnCheck; // after the restart
    };
    const _CStep vSteps[] = {
        {"a saved search with a boolean phrase",
         [&](QDbView& v) {
             _CQueryItem x = g_xOpt.m_xQueryItemDef;
             x.findPhrase(QStringLiteral("zqxalpha NOT zqxbeta"), 0);
             _CUiResponder::push(_CAnswer::accept({{"Name", "Alpha without beta"}}));
             v.onSaveSearch(x);
         },
         [&](QDbView& v) {
             const _CQueryItems* p = _CDbTableOps::queries(*v.db());
             ASSERT_TRUE(p);
             const auto it = std::find_if(p->m_vItems.begin(), p->m_vItems.end(), [](const _CQueryItem& x) {
                 return x.m_sName == QLatin1String("Alpha without beta");
             });
             ASSERT_NE(it, p->m_vItems.end());
             EXPECT_EQ(fnFound(qPrintable(it->findPhrase(false))), "/Viduruvid/data/r2/");
         }},
        {"the password",
         [&](QDbView&) {
             _CUiResponder::push(_CAnswer::accept({{"Passwd1", sPasswd}, {"Passwd2", sPasswd}}));
             _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
             act("Menu.Database.SetPasswd")->trigger();
         },
         [&](QDbView&) {
             ASSERT_GE(_CUiResponder::shown().size(), 1);
             EXPECT_EQ(_CUiResponder::shown().at(0).sClass, QStringLiteral("QDlgGetPasswd"));
         }},
    };
    make();
    {
        _CUiResponder::_CScope xUi;
        QDbView* pView = m_pWnd->openMountDb(sFile, false);
        ASSERT_TRUE(app_test::awaitFirstItem(pView));
        for (const _CStep& x : vSteps) {
            SCOPED_TRACE(x.pszName);
            x.fnDo(*pView);
        }
        // The window closes as the user closes it; a question about the changes is answered Yes.
        _CUiResponder::push(_CAnswer::button(QMsgBox::BtnYes));
        m_pWnd->close();
        ASSERT_TRUE(m_pWnd->isClosing());
        EXPECT_EQ(_CUiResponder::unanswered(), 0);
    }
    ASSERT_EQ(g_xOpt.m_nMRUDBsAutoLoadMaxNum, 1);
    m_pWnd.reset();
    _CUiResponder::_CScope xUi;
    _CUiResponder::push(_CAnswer::accept({{"Passwd", sPasswd}}));
    make();
    QDbView* pView = m_pWnd->dbView(-1);
    ASSERT_TRUE(pView && pView->dbFile() == sFile);
    ASSERT_TRUE(app_test::awaitFirstItem(pView));
    for (const _CStep& x : vSteps) {
        SCOPED_TRACE(x.pszName);
        x.fnCheck(*pView);
    }
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
    g_xOpt.m_nMRUDBsAutoLoadMaxNum = 0;
}
