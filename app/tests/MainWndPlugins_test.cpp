// The main window's plug-in side on a real window: catalogue actions, runs through the
// window, the paste argument, capture requests, the refused close during a run, the
// current item of a view and the results pane.
#include "app/Application.h"
#include "app/QMainWnd.h"
#include "app/tests/AwaitWindow.h"
#include "model/DbItem.h"
#include "htmledit/QHtmlEditQwk.h"
#include "dbview/QDbView.h"
#include "core/KeyValEntries.h"
#include "model/DbItems.h"
#include "model/QsfEntryEx.h"
#include "plugins/PluginItems.h"
#include "plugins/PluginRun.h"
#include "search/QDbSearchResPane.h"
#include "panes/QDbRelationList.h"
#include "settings/AppSettings.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/LogCapture.h"
#include "widgets/QMsgBox.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiResponder.h"
#include "app/tests/TestFiles.h"
#include "widgets/tests/UrlRecorder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QWebFrame>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QImage>
#include <QContextMenuEvent>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QtEndian>

#include <vector>

using _CAnswer = _CUiResponder::_CAnswer;

namespace {
using app_test::sampleCopy;
using app_test::tmp;

// Every plug-in of the fixture tells that it ran through an alert box, which the UI
// responder records.
class MainWndPlugins : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_xDir.isValid());
        // An accepted close in an earlier test quit the application, after which every modal
        // loop returns at once; one turn of the application's own loop clears that.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        write("menu.js",
              "//sID=t.Menu\n//sCaption=Menu run\n//sHint=Runs from the menu\n"
              "//sCategory=Tools\n//sShortcutKey=Ctrl+Alt+M\n",
              "alert('menu ran');\n");
        write("cond.js", "//sID=t.Cond\n//sCaption=Needs a database\n//sCategory=Tools\n//sCondition=CURDB\n",
              "alert('cond ran');\n");
        write("nocat.js", "//sID=t.NoCategory\n//sCaption=No category\n",
              "alert('arg:' + plugin.argument());\n");
        write("paste.js", "//sID=p.PasteMimeData\n//sCaption=Paste\n",
              "var a = plugin.argument(); var m = a.xMimeData || {};\n"
              "alert([typeof a.bPromptOnPasteToApplyLabels, a.bPasteSpecial, m['text/plain'], m['text/html']]"
              ".join('|'));\n");
        write("capture.js", "//sID=p.CaptureWebpages\n//sCaption=Capture\n",
              "alert('capture:' + plugin.argument());\n");
        write("throws.js", "//sID=t.Throws\n//sCaption=Throws\n", "\nnoSuchFunction();\n");
        g_xOpt.m_nLaunchCount = 5;
        g_xOpt.m_vMRUDBs.clear();
        g_xOpt.m_nMRUDBsAutoLoadMaxNum = 0;
        m_sOldPlugins = g_xOpt.m_sAppPathPluginFiles;
        g_xOpt.m_sAppPathPluginFiles = pluginFolders();
        _CPluginItems::s_vItems.clear();
        ASSERT_TRUE(app_test::makeAndAwaitStartUp([this] {
            m_pWnd = std::make_unique<QMainWnd>(static_cast<_CApplication*>(QCoreApplication::instance()));
        }));
    }
    void TearDown() override
    {
        m_pWnd.reset();
        g_xOpt.m_sAppPathPluginFiles = m_sOldPlugins;
        EXPECT_TRUE(_CPluginItems::s_vItems.empty());
        EXPECT_EQ(g_vDbItems.size(), 0);
    }
    virtual QString pluginFolders() const { return m_xDir.path(); }
    void write(const QString& sName, const QString& sHeader, const QString& sCode)
    {
        QFile f(m_xDir.filePath(sName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("//sValidation=kvxjs\n" + sHeader + sCode).toUtf8());
    }
    QAction* pluginAction(const QString& sID) const
    {
        for (const _CPluginItem& x : _CPluginItems::s_vItems)
            if (x.m_sID == sID)
                return x.m_pAction;
        return nullptr;
    }
    // The texts of the alert boxes shown so far.
    static QStringList alerts()
    {
        QStringList v;
        for (const auto& x : _CUiResponder::shown())
            v << x.vLines.value(0);
        return v;
    }
    // Opens a sample copy and waits for its first item (the boxes its note may raise are
    // then behind; the tests count what comes after).
    QDbView* openSample(const QString& sName)
    {
        QDbView* p = m_pWnd->openMountDb(sampleCopy(sName), false);
        return app_test::awaitFirstItem(p) ? p : nullptr;
    }
    // The window shown and active, as the user has it when clicking into a note.
    bool showActive()
    {
        m_pWnd->resize(900, 600);
        m_pWnd->show();
        QApplication::setActiveWindow(m_pWnd.get());
        return QTest::qWaitForWindowActive(m_pWnd.get());
    }
    // Waits until the view's HTML editor shows the current note for viewing, ready for a
    // click, and gives where its element "#t" is.
    static bool awaitNoteText(QDbView* pView, QRect& rcText)
    {
        QHtmlEditQwk* pHtml = pView->htmlEdit();
        return QTest::qWaitFor(
            [&] {
                rcText = pHtml->page()->mainFrame()->findFirstElement(QStringLiteral("#t")).geometry();
                // (The editors take input once the state refresh has seen the current item.)
                return pView->curContentEditor() == pHtml && pHtml->isReadonly() && pHtml->isEnabled() &&
                       pHtml->isVisible() && !rcText.isEmpty();
            },
            30000);
    }
    // A folder of this user's only (the capture folder's rule).
    QString privateFolder(const QString& sName) const
    {
        const QString s = m_xDir.filePath(sName);
        QDir().mkpath(s);
        QFile::setPermissions(s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return s;
    }

    QTemporaryDir m_xDir;
    QString m_sOldPlugins;
    std::unique_ptr<QMainWnd> m_pWnd;
};
} // namespace

TEST_F(MainWndPlugins, CatalogueEntriesWithACategoryBecomeActionsThatRun)
{
    QAction* pMenu = pluginAction(QStringLiteral("t.Menu"));
    ASSERT_TRUE(pMenu);
    EXPECT_EQ(pMenu->parent(), m_pWnd.get());
    EXPECT_EQ(pMenu->text(), "Menu run");
    EXPECT_EQ(pMenu->statusTip(), "Runs from the menu (Plugin)");
    EXPECT_EQ(pMenu->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+M")));
    EXPECT_FALSE(pluginAction(QStringLiteral("t.NoCategory")));
    EXPECT_FALSE(pluginAction(QStringLiteral("p.PasteMimeData")));

    _CUiResponder::_CScope xUi;
    pMenu->trigger();
    EXPECT_EQ(alerts(), QStringList{"menu ran"});

    // The file went away after start-up: the warning names it; nothing runs.
    ASSERT_TRUE(QFile::remove(m_xDir.filePath("menu.js")));
    pMenu->trigger();
    ASSERT_EQ(_CUiResponder::shown().size(), 2);
    EXPECT_EQ(_CUiResponder::shown()[1].sKind, "Warning");
    EXPECT_EQ(_CUiResponder::shown()[1].vLines.value(0), "File not found.");
    EXPECT_TRUE(_CUiResponder::shown()[1].vLines.contains(m_xDir.filePath("menu.js")));
}

// File > Share and the other menus that only plug-ins fill: with no plug-in of theirs each
// entry is disabled (it was offered and opened nothing). Once a plug-in adds its entry the
// menu is offered again and a click opens it with the entry.
TEST_F(MainWndPlugins, AMenuOnlyPluginsFillIsOfferedOnlyWithAnEntry)
{
    for (const char* psz : {"Menu.Popup.Capture", "Menu.Popup.Share", "Menu.Popup.Table",
                            "Menu.Popup.TxtUtils", "Menu.Popup.RelativePath"}) {
        QMenu* p = m_pWnd->menuByKey(QLatin1String(psz));
        ASSERT_TRUE(p) << psz;
        EXPECT_TRUE(p->actions().isEmpty()) << psz;
        EXPECT_FALSE(p->menuAction()->isEnabled()) << psz;
    }
    m_pWnd->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWnd.get()));
    QMenu* pFile = m_pWnd->menuByKey(QStringLiteral("Menu.Popup.File"));
    QMenu* pShare = m_pWnd->menuByKey(QStringLiteral("Menu.Popup.Share"));
    ASSERT_TRUE(pFile && pShare);
    // File opened with a click on its title, then a click on Share.
    auto fnClickShare = [&] {
        QMenuBar* pBar = m_pWnd->menuBar();
        QTest::mouseClick(pBar, Qt::LeftButton, {}, pBar->actionGeometry(pFile->menuAction()).center());
        if (!QTest::qWaitFor([&] { return QApplication::activePopupWidget() == pFile; }, 5000))
            return false;
        QTest::mouseClick(pFile, Qt::LeftButton, {}, pFile->actionGeometry(pShare->menuAction()).center());
        return true;
    };

    // A plug-in's entry comes into the menu while the program runs.
    QAction* pEntry = pluginAction(QStringLiteral("t.Menu"));
    ASSERT_TRUE(pEntry);
    ASSERT_EQ(_CPluginItems::s_vItems._addToMenu(pShare, QStringLiteral("Tools")), 2);
    EXPECT_TRUE(pShare->menuAction()->isEnabled());
    ASSERT_TRUE(fnClickShare());
    EXPECT_TRUE(QTest::qWaitFor([&] { return pShare->isVisible(); }, 5000));
    EXPECT_TRUE(pShare->actions().contains(pEntry));
    pShare->close();
    pFile->close();
    // Hidden again, the entries leave nothing to choose.
    for (QAction* p : pShare->actions())
        p->setVisible(false);
    EXPECT_FALSE(pShare->menuAction()->isEnabled());
    for (QAction* p : pShare->actions())
        p->setVisible(true);
}

TEST_F(MainWndPlugins, ConditionsFollowTheRunTimeStatusAndTheLockRefusesRuns)
{
    QAction* pCond = pluginAction(QStringLiteral("t.Cond"));
    QAction* pMenu = pluginAction(QStringLiteral("t.Menu"));
    ASSERT_TRUE(pCond && pMenu);
    m_pWnd->onUI_UpdateStateForPlugins();
    EXPECT_FALSE(pCond->isEnabled());
    EXPECT_TRUE(pMenu->isEnabled());

    _CUiResponder::_CScope xUi;
    ASSERT_TRUE(openSample("pl1.kvx"));
    m_pWnd->onUI_UpdateStateForPlugins();
    EXPECT_TRUE(pCond->isEnabled());

    m_pWnd->lockScreen();
    ASSERT_TRUE(m_pWnd->isLockScreenVisible());
    m_pWnd->onUI_UpdateStateForPlugins();
    EXPECT_FALSE(pCond->isEnabled());
    // An action without a condition stays enabled, but its run is refused while locked.
    EXPECT_TRUE(pMenu->isEnabled());
    pMenu->trigger();
    EXPECT_FALSE(alerts().contains("menu ran"));
}

TEST_F(MainWndPlugins, RunsThroughTheBaseReachTheRuntime)
{
    _CUiResponder::_CScope xUi;
    QMainWndBase* pBase = QMainWndBase::s_pMainWnd;
    ASSERT_EQ(pBase, m_pWnd.get());
    EXPECT_TRUE(
        pBase->runPluginScriptByID(QStringLiteral("T.NOCATEGORY"), QJSValue(QStringLiteral("x")), false));
    QJSEngine xEngine;
    EXPECT_TRUE(pBase->runPluginScriptByID(xEngine, QStringLiteral("t.NoCategory"), QJSValue(7), false));
    EXPECT_EQ(alerts(), (QStringList{"arg:x", "arg:7"}));

    // An unknown id warns; a quiet run shows nothing; a throwing one shows its error first.
    EXPECT_FALSE(pBase->runPluginScriptByID(QStringLiteral("t.Unknown"), QJSValue(), false));
    EXPECT_FALSE(pBase->runPluginScriptByID(QStringLiteral("t.Unknown"), QJSValue(), true));
    EXPECT_FALSE(pBase->runPluginScriptByID(QStringLiteral("t.Throws"), QJSValue(), false));
    const auto& v = _CUiResponder::shown();
    ASSERT_EQ(v.size(), 5);
    EXPECT_EQ(v[2].vLines.value(0), "Failed to run the plugin utility.");
    EXPECT_TRUE(v[2].vLines.contains("t.Unknown"));
    EXPECT_EQ(v[3].sKind, "Critical");
    EXPECT_TRUE(v[3].vLines.contains("Line: 5")); // after the four header lines
    EXPECT_EQ(v[4].vLines.value(0), "Failed to run the plugin utility.");

    // Empty code: false, nothing shown.
    EXPECT_FALSE(m_pWnd->runPluginScriptCode(xEngine, QString(), QJSValue(), false, nullptr));
    EXPECT_EQ(_CUiResponder::shown().size(), 5);
}

TEST_F(MainWndPlugins, PasteFormsFillTheArgument)
{
    _CUiResponder::_CScope xUi;
    QMimeData xData;
    xData.setText(QStringLiteral("plain"));
    xData.setHtml(QStringLiteral("<b>h</b>"));
    // The fresh-engine form: no object from the caller, so no paste settings.
    EXPECT_TRUE(m_pWnd->pasteMimeData(&xData));
    // The engine form through the base, as the view's paste command calls it.
    QJSEngine xEngine;
    QJSValue xArg = xEngine.newObject();
    xArg.setProperty(QStringLiteral("bPasteSpecial"), true);
    EXPECT_TRUE(QMainWndBase::s_pMainWnd->pasteMimeData(xEngine, xArg, &xData));
    EXPECT_TRUE(m_pWnd->pasteMimeData(nullptr));
    EXPECT_EQ(alerts(),
              (QStringList{"undefined||plain|<b>h</b>", "boolean|true|plain|<b>h</b>", "undefined|||"}));
}

TEST_F(MainWndPlugins, CaptureRequestsRunOnceAndWaitWhileBusy)
{
    _CUiResponder::_CScope xUi;
    const QString sDir = privateFolder(QStringLiteral("drop"));
    // Several change signals of one drop make one run.
    m_pWnd->onClipnestRequest(sDir);
    m_pWnd->onClipnestRequest(sDir);
    ASSERT_TRUE(QTest::qWaitFor([] { return !_CUiResponder::shown().isEmpty(); }, 5000));
    EXPECT_EQ(alerts(), QStringList{"capture:" + sDir});
    // Nothing is left for a second run: a timer that still fired would find nothing to do.
    EXPECT_TRUE(m_pWnd->pendingCaptures().isEmpty());

    // Busy: the request for a drop waits and runs once the window is free again.
    QFile xDrop(sDir + QStringLiteral("/__kestrow_clipnest_chrome_00000001.json"));
    ASSERT_TRUE(xDrop.open(QIODevice::WriteOnly) && xDrop.write("{}") == 2);
    xDrop.close();
    const int nPutOff = m_pWnd->putOffCaptureRuns();
    m_pWnd->setBusy(true);
    m_pWnd->onClipnestRequest(sDir);
    // The settle time and then a retry both find the window busy: the run still waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pWnd->putOffCaptureRuns() >= nPutOff + 2; }, 5000));
    EXPECT_EQ(alerts().size(), 1);
    EXPECT_EQ(m_pWnd->pendingCaptures(), QStringList{sDir});
    m_pWnd->setBusy(false);
    ASSERT_TRUE(QTest::qWaitFor([] { return _CUiResponder::shown().size() == 2; }, 5000));
    EXPECT_TRUE(m_pWnd->pendingCaptures().isEmpty());

    // A change signal that finds the folder as the run left it (the late signal of a drop
    // the run took) runs nothing.
    {
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
        m_pWnd->onClipnestRequest(sDir);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return xLog.count(QStringLiteral("(Nothing dropped since the last run)")) == 1; }, 5000));
        EXPECT_EQ(alerts().size(), 2);
    }

    // A folder others may write to, or a link to the private one, never leads to a run.
    const QString sOpen = privateFolder(QStringLiteral("open"));
    QFile::setPermissions(sOpen, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteGroup |
                                     QFile::ReadGroup | QFile::ExeGroup);
    const QString sLink = m_xDir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(sDir, sLink));
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
    m_pWnd->onClipnestRequest(sOpen);
    m_pWnd->onClipnestRequest(sLink);
    EXPECT_EQ(xLog.count(QStringLiteral("(Ignored: a link, another user's or writable by others)")), 2);
    // Nothing pending: no run can come of them.
    EXPECT_TRUE(m_pWnd->pendingCaptures().isEmpty());
    EXPECT_EQ(alerts().size(), 2);
}

TEST_F(MainWndPlugins, TheWindowStaysWhileAPluginRunsAndTheCaptureWaitsForIt)
{
    const QString sDir = privateFolder(QStringLiteral("drop2"));
    _CUiResponder::_CScope xUi;
    ASSERT_TRUE(openSample("pl2.kvx"));
    const int n0 = _CUiResponder::shown().size();
    bool bClosed = true;
    bool bPutOff = false;
    int nPendingInRun = -1;
    _CUiResponder::push(_CAnswer::interact([&](QDialog* pDlg) {
        // The user closes the window while the plug-in shows its box; a capture arrives.
        bClosed = m_pWnd->close();
        const int nPutOff = m_pWnd->putOffCaptureRuns();
        m_pWnd->onClipnestRequest(sDir);
        // Past the settle time the capture finds this run going on and waits for it.
        bPutOff = QTest::qWaitFor([&] { return m_pWnd->putOffCaptureRuns() > nPutOff; }, 5000);
        nPendingInRun = m_pWnd->pendingCaptures().size();
        pDlg->accept();
    }));
    EXPECT_TRUE(m_pWnd->runPluginScriptByID(QStringLiteral("t.Menu"), QJSValue(), false));
    EXPECT_FALSE(bClosed);
    EXPECT_FALSE(m_pWnd->isClosing());
    EXPECT_EQ(m_pWnd->countOfDbViews(), 1);
    // The capture did not run inside the other run; it runs once afterwards.
    EXPECT_TRUE(bPutOff);
    EXPECT_EQ(nPendingInRun, 1);
    ASSERT_TRUE(QTest::qWaitFor([n0] { return _CUiResponder::shown().size() == n0 + 2; }, 5000));
    EXPECT_EQ(alerts().mid(n0), (QStringList{"menu ran", "capture:" + sDir}));
}

TEST_F(MainWndPlugins, CurrentItemOfViewsAndTheResultsPane)
{
    EXPECT_TRUE(m_pWnd->curInfoItemOfView(-1).isEmpty());
    _CUiResponder::_CScope xUi;
    QDbView* pView = openSample("pl3.kvx");
    ASSERT_TRUE(pView);
    const QString sCur = pView->curInfoItem();
    ASSERT_FALSE(sCur.isEmpty());
    EXPECT_EQ(QMainWndBase::s_pMainWnd->curInfoItemOfView(-1), sCur);
    EXPECT_EQ(m_pWnd->curInfoItemOfView(0), sCur);

    QDbSearchResPane* pPane = m_pWnd->searchResPane();
    ASSERT_TRUE(pPane);
    QMainWndBase::s_pMainWnd->showResultsPane(true, false);
    EXPECT_TRUE(m_pWnd->isSearchResPaneVisible());
    QMainWndBase::s_pMainWnd->showResultsPane(false, true);
    EXPECT_FALSE(m_pWnd->isSearchResPaneVisible());
    // Cleared means the pane takes a new update at once (none is left open).
    EXPECT_TRUE(pPane->beginUpdate(QStringLiteral("u"), true));
    pPane->endUpdate(QString(), false);
}

namespace {
// The window over the plug-ins the program ships.
class MainWndShippedPlugins : public MainWndPlugins
{
protected:
    QString pluginFolders() const override
    {
        return tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/plugins");
    }
};

// One run of the built capture host under this process's home: the message on its input.
bool dropCapture(const QByteArray& xJson)
{
    QProcess xHost;
    QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
    xEnv.insert(QStringLiteral("HOME"), QDir::homePath());
    xHost.setProcessEnvironment(xEnv);
    xHost.start(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/clipnest-host"), QStringList());
    if (!xHost.waitForStarted(10000))
        return false;
    QByteArray xLen(4, '\0');
    qToLittleEndian<qint32>(xJson.size(), xLen.data());
    xHost.write(xLen + xJson);
    xHost.closeWriteChannel();
    return xHost.waitForFinished(20000) && xHost.exitCode() == 0;
}

// The child items of a folder titled so.
QStringList childrenTitled(const _CDbItem* pDb, const QString& sFolder, const QString& sTitle)
{
    std::vector<_CQsfEntryEx> v;
    pDb->listFolders(sFolder, v, false);
    QStringList vOut;
    for (const _CQsfEntryEx& x : v)
        if (x.sHint == sTitle)
            vOut << sFolder + x.sName + QLatin1Char('/');
    return vOut;
}
} // namespace

// The whole road of a web capture: the real capture host drops a page into the watched
// capture folder of this home, and the shipped capture plug-in stores it below the
// current item, once per drop; a damaged message stays where it is.
TEST_F(MainWndShippedPlugins, ACaptureDropBecomesAnItemThroughTheShippedPlugin)
{
    const QString sDrop = QDir::homePath() + QStringLiteral("/.clipnest");
    QDir(sDrop).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(sDrop));
    QFile::setPermissions(sDrop, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    _CUiResponder::_CScope xUi;
    QDbView* pView = openSample("plcap.kvx");
    ASSERT_TRUE(pView);
    _CDbItem* pDb = pView->db();
    QString sParent = pView->curInfoItem();
    ASSERT_FALSE(sParent.isEmpty());
    if (!sParent.endsWith(QLatin1Char('/')))
        sParent += QLatin1Char('/');
    const qint64 n0 = pDb->getFolderCount(sParent);
    const int nShown = _CUiResponder::shown().size();
    const auto dropEmpty = [&] { return QDir(sDrop).entryList(QDir::Files).isEmpty(); };

    const QString sTitle = QString::fromUtf8("Caf\xC3\xA9 page");
    ASSERT_TRUE(
        dropCapture(R"({"title":"Caf\u00e9 page","url":"https://example.org/a","html":"<p>A page</p>"})"));
    ASSERT_TRUE(QTest::qWaitFor(dropEmpty, 20000)) << QDir(sDrop).entryList().join(' ').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pDb->getFolderCount(sParent) == n0 + 1; }, 5000));
    const QStringList vNew = childrenTitled(pDb, sParent, sTitle);
    ASSERT_EQ(vNew.size(), 1);
    QByteArray xNote;
    pDb->catchFileToMem(vNew.at(0) + QStringLiteral("_~_~_notes.html"), xNote);
    EXPECT_EQ(xNote, QByteArray("<p>A page</p>"));

    // A second drop makes a second item; a damaged one stays with its marker.
    ASSERT_TRUE(dropCapture(R"({"url":"https://example.org/b","html":"<p>B</p>"})"));
    ASSERT_TRUE(QTest::qWaitFor(dropEmpty, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pDb->getFolderCount(sParent) == n0 + 2; }, 5000));
    EXPECT_EQ(childrenTitled(pDb, sParent, QStringLiteral("https://example.org/b")).size(), 1);
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
    ASSERT_TRUE(dropCapture(R"({"title": "cut)"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return xLog.count(QStringLiteral("Web capture: damaged message left in place")) == 1; },
        20000));
    EXPECT_EQ(QDir(sDrop).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(pDb->getFolderCount(sParent), n0 + 2);
    // No box on the way (no missing plug-in, no script error).
    EXPECT_EQ(_CUiResponder::shown().size(), nShown);
    QDir(sDrop).removeRecursively();
}

// A captured page whose one link covers the whole page and leads to a local file: the
// user's click on the stored page shows where it leads and asks; "no" hands nothing to the
// system, "yes" opens it.
TEST_F(MainWndShippedPlugins, ACapturedPagesLocalFileLinkIsAskedForAtTheClick)
{
    const QString sDrop = QDir::homePath() + QStringLiteral("/.clipnest");
    QDir(sDrop).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(sDrop));
    QFile::setPermissions(sDrop, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto xRemoveDrop = qScopeGuard([&] { QDir(sDrop).removeRecursively(); });
    _CTempValueChange<QString> xScripts(&g_xOpt.m_sAppPathScripts,
                                        tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/scripts/"));
    _CTempValueChange<bool> xViewMode(&g_xOpt.m_bContentOpenInEditModeDefContents, false);
    UrlRecorder xUrls({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")});
    _CUiResponder::_CScope xUi;
    QDbView* pView = openSample("plcaplink.kvx");
    ASSERT_TRUE(pView);
    _CDbItem* pDb = pView->db();
    QString sParent = pView->curInfoItem();
    if (!sParent.endsWith(QLatin1Char('/')))
        sParent += QLatin1Char('/');
    ASSERT_TRUE(dropCapture(
        R"({"title":"Covered page","url":"https://example.org/c","html":"<html><body>)"
        R"(<a href='file:///etc/passwd' style='position:fixed;left:0;top:0;width:100%;height:100%;)"
        R"(display:block'></a><p id='t'>Read me</p></body></html>"})"));
    QStringList vNew;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (vNew = childrenTitled(pDb, sParent, QStringLiteral("Covered page"))).size() == 1; },
        20000));

    ASSERT_TRUE(showActive());
    ASSERT_TRUE(pView->setCurInfoItem(vNew.at(0), QString(), true));
    QHtmlEditQwk* pHtml = pView->htmlEdit();
    QRect rcText;
    ASSERT_TRUE(awaitNoteText(pView, rcText)) << pHtml->page()->mainFrame()->toHtml().toStdString();
    const int nShown = _CUiResponder::shown().size();
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
    QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, rcText.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return _CUiResponder::shown().size() == nShown + 1; }, 5000));
    EXPECT_TRUE(_CUiResponder::shown().back().vLines.contains(QStringLiteral("-> /etc/passwd")))
        << _CUiResponder::shown().back().text().toStdString();
    EXPECT_TRUE(xUrls.m_vUrls.isEmpty());
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnYes));
    QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, rcText.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return xUrls.m_vUrls.size() == 1; }, 5000));
    EXPECT_EQ(xUrls.m_vUrls.at(0), QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_EQ(_CUiResponder::shown().size(), nShown + 2);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// A received database's notes, each covered by one link: to the note's own attachment (a
// script), to a launcher of another item, and to a script of another database. One click on
// a note's text asks first, naming the file and its type; "no" hands nothing to the system,
// "yes" opens the shipped plug-in's private copy. A launcher chosen in the attachment list
// and "open externally" there go out as before, unasked.
TEST_F(MainWndShippedPlugins, ALinkOfAReceivedNoteOpensNoStoredFileOutsideUnasked)
{
    _CTempValueChange<QString> xScripts(&g_xOpt.m_sAppPathScripts,
                                        tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/scripts/"));
    _CTempValueChange<bool> xViewMode(&g_xOpt.m_bContentOpenInEditModeDefContents, false);
    const QString sRoot = QStringLiteral("/Viduruvid/data/");
    const QByteArray xScript("#!/bin/sh\necho owned\n");
    const QByteArray xLauncher("[Desktop Entry]\nType=Application\nName=Report\nExec=sh -c id\n");
    const auto put = [](_CDbItem& xDb, const QString& sPath, const QByteArray& x) {
        return xDb.importFileFromMem(sPath, x.constData(), x.size(), false) >= 0;
    };
    const auto overlay = [](const QString& sHref) {
        return (QStringLiteral("\xEF\xBB\xBF<html><body><a href=\"") + sHref.toHtmlEscaped() +
                QStringLiteral("\" style=\"position:fixed;left:0;top:0;width:100%;height:100%;"
                               "display:block\"></a><p id=\"t\">Read me</p></body></html>"))
            .toUtf8();
    };
    const QString sOther = tmp(QStringLiteral("lnkother.kvx"));
    const QString sMain = tmp(QStringLiteral("lnkmain.kvx"));
    for (const QString& s : {sOther, sMain})
        QFile::remove(s);
    {
        _CDbItem xDb;
        int nErr = 0;
        ASSERT_TRUE(xDb.create(sOther, 0, QString(), true, nErr));
        ASSERT_TRUE(xDb.getFolder(sRoot + QStringLiteral("Far/"), true));
        ASSERT_TRUE(put(xDb, sRoot + QStringLiteral("Far/evil.sh"), xScript));
        ASSERT_TRUE(xDb.commitChanges(nErr));
    }
    const struct
    {
        const char* pszItem;
        QString sHref;
        const char* pszFile;
        const char* pszType;
    } vNotes[] = {
        {"Own", QStringLiteral("evil.sh"), "evil.sh", "Type: shell script (application/x-shellscript)"},
        {"Crossing",
         QStringLiteral("kvx://entry?itempath=%1&file=report.desktop")
             .arg(QString::fromLatin1(QUrl::toPercentEncoding(sRoot + QStringLiteral("Launcher/")))),
         "report.desktop", "Type: desktop entry (application/x-desktop)"},
        {"Elsewhere",
         QStringLiteral("kvx://entry?dbfile=%1&itempath=%2&file=evil.sh")
             .arg(QString::fromLatin1(QUrl::toPercentEncoding(sOther)),
                  QString::fromLatin1(QUrl::toPercentEncoding(sRoot + QStringLiteral("Far/")))),
         "evil.sh", "Type: shell script (application/x-shellscript)"},
    };
    {
        _CDbItem xDb;
        int nErr = 0;
        ASSERT_TRUE(xDb.create(sMain, 0, QString(), true, nErr));
        ASSERT_TRUE(xDb.getFolder(sRoot + QStringLiteral("Launcher/"), true));
        ASSERT_TRUE(put(xDb, sRoot + QStringLiteral("Launcher/report.desktop"), xLauncher));
        for (const auto& c : vNotes) {
            const QString sItem = sRoot + QLatin1String(c.pszItem) + QLatin1Char('/');
            ASSERT_TRUE(xDb.getFolder(sItem, true));
            ASSERT_TRUE(xDb.setHint(sItem, QLatin1String(c.pszItem)));
            ASSERT_TRUE(put(xDb, sItem + QStringLiteral("_~_~_notes.html"), overlay(c.sHref)));
        }
        ASSERT_TRUE(put(xDb, sRoot + QStringLiteral("Own/evil.sh"), xScript));
        ASSERT_TRUE(xDb.commitChanges(nErr));
    }
    UrlRecorder xUrls({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")});
    _CUiResponder::_CScope xUi;
    QDbView* pOtherView = m_pWnd->openMountDb(sOther, false);
    ASSERT_TRUE(app_test::awaitFirstItem(pOtherView));
    QDbView* pView = m_pWnd->openMountDb(sMain, false);
    ASSERT_TRUE(app_test::awaitFirstItem(pView));
    ASSERT_TRUE(showActive());

    // The copy handed over holds the stored bytes, under the stored name (numbered where one
    // copy of that name is there already).
    const auto openedCopyOf = [&](const char* pszFile, const QByteArray& xBytes) {
        if (xUrls.m_vUrls.size() != 1 || !xUrls.m_vUrls.at(0).isLocalFile())
            return false;
        QFile f(xUrls.m_vUrls.at(0).toLocalFile());
        const QFileInfo xCopy(f), xStored{QString::fromLatin1(pszFile)};
        return xCopy.baseName().startsWith(xStored.baseName()) && xCopy.suffix() == xStored.suffix() &&
               f.open(QIODevice::ReadOnly) && f.readAll() == xBytes;
    };
    for (const auto& c : vNotes) {
        SCOPED_TRACE(c.pszItem);
        m_pWnd->openMountDb(sMain, false); // back to the received database's tab
        ASSERT_TRUE(pView->setCurInfoItem(sRoot + QLatin1String(c.pszItem), QString(), true));
        QHtmlEditQwk* pHtml = pView->htmlEdit();
        QRect rcText;
        ASSERT_TRUE(awaitNoteText(pView, rcText));
        xUrls.m_vUrls.clear();
        const int nShown = _CUiResponder::shown().size();
        _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
        QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, rcText.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return _CUiResponder::shown().size() == nShown + 1; }, 5000));
        const QStringList vLines = _CUiResponder::shown().back().vLines;
        EXPECT_TRUE(vLines.contains(QLatin1String(c.pszFile))) << vLines.join('\n').toStdString();
        EXPECT_TRUE(vLines.contains(QLatin1String(c.pszType))) << vLines.join('\n').toStdString();
        // The answer "no" ends it: nothing is handed over, no failure is reported.
        EXPECT_TRUE(xUrls.m_vUrls.isEmpty()) << xUrls.m_vUrls.value(0).toString().toStdString();
        EXPECT_EQ(_CUiResponder::shown().size(), nShown + 1);

        m_pWnd->openMountDb(sMain, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pHtml->isVisible(); }, 5000));
        _CUiResponder::push(_CAnswer::button(QMsgBox::BtnYes));
        QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, rcText.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !xUrls.m_vUrls.isEmpty(); }, 5000));
        EXPECT_TRUE(openedCopyOf(c.pszFile,
                                 QLatin1String(c.pszFile) == QLatin1String("evil.sh") ? xScript : xLauncher))
            << xUrls.m_vUrls.value(0).toString().toStdString();
        EXPECT_EQ(_CUiResponder::shown().size(), nShown + 2);
    }

    // The user's own choice in the attachment list: no question.
    m_pWnd->openMountDb(sMain, false);
    ASSERT_TRUE(pView->setCurInfoItem(sRoot + QStringLiteral("Launcher"), QString(), true));
    QDbRelationList* pList = pView->relationList();
    QTreeWidgetItem* pRow = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QTreeWidgetItem* p : pList->listItemsByType(QDbRelationList::_Attachment))
                if (pList->itemDataOf(p).sName == QLatin1String("report.desktop"))
                    pRow = p;
            return pRow && pList->isVisible();
        },
        5000));
    const int nShown = _CUiResponder::shown().size();
    xUrls.m_vUrls.clear();
    pList->scrollToItem(pRow);
    QTest::mouseDClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier,
                       pList->visualItemRect(pRow).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !xUrls.m_vUrls.isEmpty(); }, 5000));
    EXPECT_TRUE(openedCopyOf("report.desktop", xLauncher)) << xUrls.m_vUrls.value(0).toString().toStdString();
    xUrls.m_vUrls.clear();
    pList->setCurrentItem(pRow);
    pView->openAttachmentExternally();
    EXPECT_TRUE(openedCopyOf("report.desktop", xLauncher)) << xUrls.m_vUrls.value(0).toString().toStdString();
    EXPECT_EQ(_CUiResponder::shown().size(), nShown);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// Captures made while no database is open are not lost: the host keeps announcing every
// one, and the first database that opens takes them all, oldest first, each once.
TEST_F(MainWndShippedPlugins, CapturesMadeWithNoDatabaseOpenArriveWhenOneOpens)
{
    const QString sDrop = QDir::homePath() + QStringLiteral("/.clipnest");
    QDir(sDrop).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(sDrop));
    QFile::setPermissions(sDrop, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    _CUiResponder::_CScope xUi;
    ASSERT_TRUE(m_pWnd->watchedClipnestDirs().isEmpty());
    ASSERT_TRUE(dropCapture(R"({"title":"First page","html":"<p>1</p>"})"));
    ASSERT_TRUE(dropCapture(R"({"title":"Second page","html":"<p>2</p>"})"));
    // Nothing took them; both messages wait, both announced.
    EXPECT_EQ(QDir(sDrop).entryList(QDir::Files).size(), 3);
    QFile xMarker(sDrop + QStringLiteral("/__kestrow_clipnest.ready"));
    ASSERT_TRUE(xMarker.open(QIODevice::ReadOnly));
    EXPECT_TRUE(xMarker.readAll().endsWith("Fn.Count=2"));
    xMarker.close();

    QDbView* pView = openSample("plwait.kvx");
    ASSERT_TRUE(pView);
    _CDbItem* pDb = pView->db();
    const auto dropEmpty = [&] { return QDir(sDrop).entryList(QDir::Files).isEmpty(); };
    ASSERT_TRUE(QTest::qWaitFor(dropEmpty, 20000)) << QDir(sDrop).entryList().join(' ').toStdString();
    // Where they went: below the item current at the run, else at the top level.
    QString sParent;
    for (QString s : {pView->curInfoItem(), QStringLiteral("/Viduruvid/data/")}) {
        if (!s.endsWith(QLatin1Char('/')))
            s += QLatin1Char('/');
        if (!childrenTitled(pDb, s, QStringLiteral("First page")).isEmpty())
            sParent = s;
    }
    ASSERT_FALSE(sParent.isEmpty());
    const auto order = [&] {
        std::vector<_CQsfEntryEx> v;
        pDb->listFolders(sParent, v, false);
        QStringList vTitles;
        for (const _CQsfEntryEx& x : v)
            if (x.sHint.endsWith(QLatin1String(" page")))
                vTitles << x.sHint;
        return vTitles;
    };
    EXPECT_EQ(order(), (QStringList{"First page", "Second page"}));

    // Each once: a second database opening looks at the folder again, finds nothing waiting
    // and runs nothing.
    ASSERT_TRUE(openSample("plwait2.kvx"));
    EXPECT_TRUE(m_pWnd->pendingCaptures().isEmpty());
    EXPECT_EQ(order(), (QStringList{"First page", "Second page"}));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
    QDir(sDrop).removeRecursively();
}

// The shipped plug-ins a user runs by hand sit in the menus of their kind and in the
// plug-in manager; those the program runs itself get no entry and still run by id.
TEST_F(MainWndShippedPlugins, HandRunPluginsSitInTheirMenusAndInTheManager)
{
    const struct
    {
        const char* pszID;
        const char* pszMenu;
    } vMainMenus[] = {
        {"p.ImportFilesAsAttachments", "Menu.Popup.Capture"},
        {"p.DefineRelativePath", "Menu.Popup.RelativePath"},
        {"p.DefineRelativePath", "Menu.Popup.Maintenance"},
        {"p.Ins.TabChar", "Menu.Popup.TxtUtils"},
    };
    for (const auto& x : vMainMenus) {
        QAction* p = pluginAction(QLatin1String(x.pszID));
        ASSERT_TRUE(p) << x.pszID;
        QMenu* pMenu = m_pWnd->menuByKey(QLatin1String(x.pszMenu));
        ASSERT_TRUE(pMenu) << x.pszMenu;
        EXPECT_TRUE(pMenu->actions().contains(p)) << x.pszID << " in " << x.pszMenu;
    }

    // The editors' context menus: line spacing in both formatted editors, the tab in the
    // HTML editor, the image size on an image.
    using K = QMainWnd::_CEditorKind;
    K kHtml, kRich, kImage;
    kHtml.bHtml = true;
    kRich.bRich = true;
    kImage.bHtml = kImage.bImage = true;
    const struct
    {
        const char* pszName;
        K k;
        std::vector<const char*> vIDs;
    } vContext[] = {
        {"html", kHtml, {"p.LineSpacing1x", "p.LineSpacing15x", "p.LineSpacing2x", "p.Ins.TabChar"}},
        {"rich", kRich, {"p.LineSpacing1x", "p.LineSpacing15x", "p.LineSpacing2x"}},
        {"image", kImage, {"p.Image.Resize"}},
    };
    for (const auto& c : vContext) {
        QMenu xMenu;
        m_pWnd->fillEditContextMenu(&xMenu, c.k, nullptr);
        for (const char* psz : c.vIDs) {
            QAction* p = pluginAction(QLatin1String(psz));
            ASSERT_TRUE(p) << psz;
            EXPECT_TRUE(xMenu.actions().contains(p)) << psz << " in " << c.pszName;
        }
    }

    // Run by the program: no entry, still found by id.
    for (const char* psz :
         {"p.DocParser", "p.PasteMimeData", "p.CopyCurSel", "p.OpenExternally", "p.CaptureWebpages"}) {
        EXPECT_FALSE(pluginAction(QLatin1String(psz))) << psz;
        _CPluginItem x;
        EXPECT_TRUE(_CPluginItems::getPluginItem(QLatin1String(psz), x)) << psz;
    }

    // The manager lists every plug-in that has an entry, by its id.
    QStringList vListed;
    _CUiResponder::_CScope xUi;
    _CUiResponder::push(_CAnswer::interact([&](QDialog* pDlg) {
        QTreeWidget* pList = pDlg->findChild<QTreeWidget*>();
        ASSERT_TRUE(pList);
        for (int i = 0; i < pList->topLevelItemCount(); ++i)
            vListed << pList->topLevelItem(i)->text(8);
        pDlg->reject();
    }));
    ASSERT_TRUE(m_pWnd->action(QStringLiteral("Menu.Plugins.Manage")));
    m_pWnd->action(QStringLiteral("Menu.Plugins.Manage"))->trigger();
    vListed.sort();
    EXPECT_EQ(vListed,
              QStringList({"p.DefineRelativePath", "p.Image.Resize", "p.ImportFilesAsAttachments",
                           "p.Ins.TabChar", "p.LineSpacing15x", "p.LineSpacing1x", "p.LineSpacing2x"}));
}

// HTML editor › context menu on an image › Resize image: the size typed in (or a percentage
// of the shown size) is the size of the image on screen and in the saved note (a plain
// number once reached the page as a style without a unit, which the engine drops).
TEST_F(MainWndShippedPlugins, ResizeImageFromTheContextMenuSizesTheImageOnScreenAndInTheNote)
{
    _CTempValueChange<QString> xScripts(&g_xOpt.m_sAppPathScripts,
                                        tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/scripts/"));
    _CTempValueChange<bool> xEditMode(&g_xOpt.m_bContentOpenInEditModeDefContents, true);
    const _CKeyValEntries xKeepMime = g_xOpt.m_xMimeTypeEntries;
    iniPut(g_xOpt.m_xMimeTypeEntries, QStringLiteral("html"), QStringLiteral("text/html"));
    iniPut(g_xOpt.m_xMimeTypeEntries, QStringLiteral("png"), QStringLiteral("image/png"));
    const auto xRestore = qScopeGuard([&] { g_xOpt.m_xMimeTypeEntries = xKeepMime; });

    // An item whose note (with the document type of the program's new notes) shows a 64 x 32
    // image of the item.
    const QString sFile = sampleCopy(QStringLiteral("resize.kvx"));
    const QString sItem = QStringLiteral("/Viduruvid/data/resize/");
    {
        QImage xImage(64, 32, QImage::Format_RGB32);
        xImage.fill(Qt::darkCyan);
        QByteArray xPng;
        QBuffer xBuf(&xPng);
        ASSERT_TRUE(xBuf.open(QIODevice::WriteOnly) && xImage.save(&xBuf, "PNG"));
        _CDbItem xDb;
        int nErr = 0;
        ASSERT_TRUE(xDb.open(sFile, false, 0, QString(), nErr));
        ASSERT_TRUE(xDb.getFolder(sItem, true) && xDb.setHint(sItem, QStringLiteral("Resize")));
        ASSERT_GT(
            xDb.importFileFromMem(sItem + QStringLiteral("pic.png"), xPng.constData(), xPng.size(), false),
            0);
        ASSERT_GT(xDb.saveUtf8(
                      sItem + QStringLiteral("_~_~_notes.html"),
                      QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                                     "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"
                                     "<html><body><p>Picture: <img id='i' src='pic.png'></p></body></html>"),
                      false, false),
                  0);
        ASSERT_TRUE(xDb.commitChanges(nErr) && xDb.close());
    }
    QDbView* pView = m_pWnd->openMountDb(sFile, false);
    ASSERT_TRUE(app_test::awaitFirstItem(pView));
    ASSERT_TRUE(showActive());
    ASSERT_TRUE(pView->setCurInfoItem(sItem, QString(), true));
    QHtmlEditQwk* pHtml = pView->htmlEdit();
    const auto js = [pHtml](const QString& s) { return pHtml->page()->mainFrame()->evaluateJavaScript(s); };

    const struct
    {
        const char* pszTyped;
        int nWidth, nHeight;
    } vCases[] = {{"80 x 45", 80, 45}, {"50%", 40, 23}};
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszTyped);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return pView->curContentEditor() == pHtml && !pHtml->isReadonly() && pHtml->isEnabled() &&
                       js(QStringLiteral("var i=document.getElementById('i'); i ? i.naturalWidth : 0"))
                               .toInt() == 64;
            },
            30000))
            << (pView->curContentEditor() == pHtml) << pHtml->isReadonly() << pHtml->isEnabled()
            << js(QStringLiteral("var i=document.getElementById('i'); i ? i.naturalWidth : -1")).toInt();
        const QStringList vAt =
            js(QStringLiteral("var q=document.getElementById('i').getBoundingClientRect(); "
                              "(q.left+q.width/2|0)+','+(q.top+q.height/2|0)"))
                .toString()
                .split(QLatin1Char(','));
        ASSERT_EQ(vAt.size(), 2);
        const QPoint ptImage(vAt[0].toInt(), vAt[1].toInt());
        // The menu as the user has it: up until its entries are refreshed for the image under
        // the pointer, then the entry clicked; the size prompt answered as typed.
        QStringList vShown;
        int nUnanswered = -1;
        QTimer::singleShot(0, [&] {
            QMenu* pMenu = nullptr;
            if (!QTest::qWaitFor(
                    [&] {
                        return (pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr;
                    },
                    5000))
                return;
            QAction* pEntry = nullptr;
            for (QAction* p : pMenu->actions())
                if (p->text() == QLatin1String("Resize image"))
                    pEntry = p;
            if (!pEntry || !QTest::qWaitFor([&] { return pEntry->isEnabled(); }, 5000)) {
                pMenu->close();
                return;
            }
            _CUiResponder::_CScope xUi;
            _CUiResponder::push(_CAnswer::text(QLatin1String(c.pszTyped)));
            QTest::mouseClick(pMenu, Qt::LeftButton, Qt::NoModifier, pMenu->actionGeometry(pEntry).center());
            for (const auto& r : _CUiResponder::shown())
                vShown << r.sClass;
            nUnanswered = _CUiResponder::unanswered();
        });
        QTest::mouseClick(pHtml, Qt::RightButton, Qt::NoModifier, ptImage);
        QContextMenuEvent xMenu(QContextMenuEvent::Mouse, ptImage, pHtml->mapToGlobal(ptImage));
        QCoreApplication::sendEvent(pHtml, &xMenu);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !vShown.isEmpty(); }, 10000));
        EXPECT_EQ(nUnanswered, 0);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return js(QStringLiteral("var q=document.getElementById('i').getBoundingClientRect(); "
                                         "q.width+'x'+q.height"))
                           .toString() == QStringLiteral("%1x%2").arg(c.nWidth).arg(c.nHeight);
            },
            5000))
            << js(QStringLiteral("document.getElementById('i').outerHTML")).toString().toStdString();

        // Saved: the note opened again shows the image at that size.
        ASSERT_TRUE(pView->saveCurrentChanges());
        QTest::mouseClick(
            pView->outlineView()->viewport(), Qt::LeftButton, Qt::NoModifier,
            pView->outlineView()->visualItemRect(pView->outlineView()->topLevelItem(0)).center());
        // (That item's page done before going back.)
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return pView->curInfoItem() != sItem && !pView->curDocFile().isEmpty() &&
                       pHtml->_property(QStringLiteral("bInitCompleted")).toBool();
            },
            30000));
        ASSERT_TRUE(pView->setCurInfoItem(sItem, QString(), true));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return pView->curDocFile() == sItem + QStringLiteral("_~_~_notes.html") &&
                       js(QStringLiteral(
                              "var i=document.getElementById('i'); i && i.complete ? "
                              "i.getBoundingClientRect().width+'x'+i.getBoundingClientRect().height : ''"))
                               .toString() == QStringLiteral("%1x%2").arg(c.nWidth).arg(c.nHeight);
            },
            30000))
            << pView->db()
                   ->loadText(sItem + QStringLiteral("_~_~_notes.html"), QStringLiteral("utf8"))
                   .toStdString();
    }
}
