// The main window frame: status bar, first geometry, auxiliary pane, opening databases
// into tabs with their refusals, the dashboard, saving questions and the capture watch.
#include "app/Application.h"
#include "app/ProgramHooks.h"
#include "app/QDashboard.h"
#include "app/QMainWnd.h"
#include "app/StartUp.h"
#include "app/tests/AwaitWindow.h"
#include "core/FileSizeScale.h"
#include "editors/QCodeSyntaxHighlighter.h"
#include "model/DbItem.h"
#include "panes/QMenuCustomIcons.h"
#include "panes/QMenuQuickCalendar.h"
#include "panes/QMenuQuickLabel.h"
#include "model/DbItems.h"
#include "settings/AppSettings.h"
#include "settings/EventLogItems.h"
#include "testsupport/BuildPaths.h"
#include "widgets/EventLogViewer.h"
#include "settings/MruDbEntry.h"
#include "widgets/QLockScreen.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiResponder.h"
#include "app/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCommandLinkButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QStackedLayout>
#include <QStatusBar>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using _CAnswer = _CUiResponder::_CAnswer;

namespace {
using app_test::sampleCopy;
using app_test::tmp;

// Puts the bytes under tmp(sName), replacing what an earlier run left there, and returns the path.
// The QFile closes, and so flushes, when it goes out of scope, so the caller finds the bytes on
// disk. An empty array gives a file of zero bytes, which one test below opens as a case of its
// own.
QString writeBytes(const QString& sName, const QByteArray& x)
{
    QFile f(tmp(sName));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(x);
    return tmp(sName);
}

// A new database file protected by sPasswd, closed again.
bool createProtectedDb(const QString& sPath, const QString& sPasswd)
{
    // A leftover of an earlier run would stand in the way of create(). The result is ignored,
    // since having nothing to remove is the usual case.
    QFile::remove(sPath);
    _CDbItem xDb;
    int nErr = -1;
    // close() runs only after a successful create(). The file has to be closed here so that the
    // window under test opens it by itself and must ask for the password.
    return xDb.create(sPath, 0, sPasswd, true, nErr) && xDb.close();
}

// Gives each test a fresh main window whose start-up step has already run. The options in g_xOpt
// are global and outlive the window, so the ones that decide what happens at start-up are set
// again before it is made.
class MainWnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_xOpt.m_nLaunchCount = 5; // not the first launch: no first-use question
        // With an empty recent list there is nothing to reopen, so the tests start from a window
        // without tabs; the dashboard and the counts of views depend on that.
        g_xOpt.m_vMRUDBs.clear();
        g_xOpt.m_nMRUDBsAutoLoadMaxNum = 0;
        // The deferred start-up step runs (the test's own arguments open nothing).
        ASSERT_TRUE(app_test::makeAndAwaitStartUp([this] {
            // The window is made inside the callback so that the awaited start-up step is this
            // window's. The cast is unchecked: the test program must have created a _CApplication,
            // not a plain QApplication.
            m_pWnd = std::make_unique<QMainWnd>(static_cast<_CApplication*>(QCoreApplication::instance()));
        }));
    }
    void TearDown() override
    {
        // The window goes first, then the global list is checked. Several tests end with tabs
        // still open, so this also proves that destroying the window releases their databases.
        m_pWnd.reset();
        EXPECT_EQ(g_vDbItems.size(), 0);
    }
    std::unique_ptr<QMainWnd> m_pWnd;
};
} // namespace

TEST(MainWndGeometry, FirstGeometryTable)
{
    // The centred minimum in the table follows from these two sizes: x = (1920 - 600) / 2 = 660
    // and y = (1040 - 400) / 2 = 320.
    const QSize szMin(600, 400), szAvail(1920, 1040);
    struct C
    {
        const char* pszName;
        QRect rc;
        bool bPrimary;
        bool bResize, bMove;
        int x, y, w, h;
    };
    // QRect(-1, -1, 0, 0) is the value for "nothing stored". A QRect built from two points
    // includes both corners, so (10, 20) to (809, 619) is 800 by 600. On the primary screen 3000
    // by 2000 does not fit into 1920 by 1040 and falls back to the centred minimum; on a secondary
    // screen the same rectangle is taken unchanged.
    const C vCases[] = {
        {"no stored rectangle: centred minimum", QRect(-1, -1, 0, 0), true, true, true, 660, 320, 600, 400},
        {"valid rectangle kept", QRect(QPoint(10, 20), QPoint(809, 619)), true, true, true, 10, 20, 800, 600},
        {"larger than the screen", QRect(QPoint(0, 0), QPoint(2999, 1999)), true, true, true, 660, 320, 600,
         400},
        {"secondary screen: as stored", QRect(QPoint(0, 0), QPoint(2999, 1999)), false, true, true, 0, 0,
         3000, 2000},
        {"secondary screen, empty: move only", QRect(-1, -1, 0, 0), false, false, true, -1, -1, 0, 0},
    };
    for (const C& c : vCases) {
        SCOPED_TRACE(c.pszName);
        const auto x = QMainWnd::firstGeometry(c.rc, szMin, szAvail, c.bPrimary);
        EXPECT_EQ(x.bResize, c.bResize);
        EXPECT_EQ(x.bMove, c.bMove);
        EXPECT_EQ(QRect(x.x, x.y, x.w, x.h), QRect(c.x, c.y, c.w, c.h));
    }
    // A screen smaller than the minimum: the centred rectangle starts off screen, so it is
    // resized but not moved; one whose right edge does not pass 30 pixels is not applied.
    auto x = QMainWnd::firstGeometry(QRect(-1, -1, 0, 0), QSize(600, 400), QSize(20, 20), true);
    // Centring gives x = (20 - 600) / 2 = -290 and y = (20 - 400) / 2 = -190. The right edge, near
    // 310, still passes 30, so the size is applied, while the negative start rules out the move.
    EXPECT_TRUE(x.bResize);
    EXPECT_FALSE(x.bMove);
    x = QMainWnd::firstGeometry(QRect(-1, -1, 0, 0), QSize(20, 20), QSize(-20, 100), true);
    // Here x = (-20 - 20) / 2 = -20, and with a width of 20 the right edge lies near 0. That does
    // not pass 30, so neither size nor position is applied.
    EXPECT_FALSE(x.bResize);
    EXPECT_FALSE(x.bMove);
}

TEST(MainWndGeometry, WithoutSettingsMaximizedOverTheCentredMinimum)
{
    // This test does without the fixture because the window has to be made under its own options.
    // They are global, so the old values are kept here and put back at the end.
    const bool bOldMax = g_xOpt.m_bAppUIFrameMaximized;
    const QRect rcOld = g_xOpt.m_rcAppUIFrameGeometry;
    g_xOpt.m_bAppUIFrameMaximized = true; // the defaults of a missing settings file
    g_xOpt.m_rcAppUIFrameGeometry = QRect(-1, -1, 0, 0);
    g_xOpt.m_nLaunchCount = 5;
    _CUiResponder::_CScope xUi;
    {
        // The inner block destroys the window before the options are restored, so anything it
        // might write into them on its way out is overwritten.
        QMainWnd xWnd(static_cast<_CApplication*>(QCoreApplication::instance()));
        EXPECT_TRUE(xWnd.isMaximized());
        const QRect rcAvail = xWnd.screen()->availableGeometry();
        const QRect rcNormal = xWnd.normalGeometry();
        EXPECT_EQ(rcNormal.size(), QSize(600, 400));
        // Measured from the left of the available area, which need not start at 0 when a panel or
        // another screen lies beside it.
        EXPECT_EQ(rcNormal.left() - rcAvail.left(), (rcAvail.width() - 600) / 2);
        xWnd.showNormal();
        // Leaving the maximized state goes through the window system and may take effect later, so
        // the size is compared only after the state has changed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !xWnd.isMaximized(); }, 2000));
        EXPECT_EQ(xWnd.size(), QSize(600, 400));
    }
    g_xOpt.m_bAppUIFrameMaximized = bOldMax;
    g_xOpt.m_rcAppUIFrameGeometry = rcOld;
}

TEST_F(MainWnd, FrameStatusBarAndAuxiliaryPane)
{
    for (const char* psz : {"DefStatus", "CurContentStatus", "AppIdleStatus", "EventLogViewer", "Reminder",
                            "SearchForm", "CornerBtnNavPane"})
        EXPECT_TRUE(m_pWnd->statusBar()->findChild<QWidget*>(QLatin1String(psz))) << psz;
    EXPECT_TRUE(m_pWnd->statusBar()
                    ->findChild<QLabel*>(QStringLiteral("DefStatus"))
                    ->text()
                    .startsWith(g_xOpt.m_sProductName));
    EXPECT_EQ(m_pWnd->dbTabs()->objectName(), QStringLiteral("OpenedDbs"));
    // No database: the dashboard is in front, the status says so, nothing is watched.
    EXPECT_EQ(m_pWnd->centralLayout()->currentWidget(), m_pWnd->dashboard());
    EXPECT_EQ(m_pWnd->statusBar()->findChild<QLabel*>(QStringLiteral("CurContentStatus"))->text(),
              QStringLiteral("No database opened"));
    // The event log viewer floats at the bottom right, above the status bar.
    m_pWnd->showNormal();
    // A known size, set after the window has left any maximized state, gives the pane room to
    // float at the corner.
    m_pWnd->resize(900, 700);
    m_pWnd->action(QStringLiteral("Menu.View.EventViewer"))->trigger();
    auto* pPane = m_pWnd->findChild<QEventLogViewer*>(QStringLiteral("EventLogViewer"));
    ASSERT_TRUE(pPane && pPane->isVisible());
    // Called directly, so the check does not depend on when the resize event is delivered.
    m_pWnd->repositionAuxiliaryPanes();
    // The pane's geometry is in the window's coordinates, and QRect::right() is the last pixel
    // inside. For a width of 900 the window's right is 899 and the pane must end at 898, one pixel
    // short of the edge; the bottom leaves the same pixel above the status bar.
    EXPECT_EQ(pPane->geometry().right(), m_pWnd->rect().right() - 1);
    EXPECT_EQ(pPane->geometry().bottom(), m_pWnd->rect().bottom() - m_pWnd->statusBar()->height() - 1);
    EXPECT_TRUE(m_pWnd->action(QStringLiteral("Menu.View.EventViewer"))->isChecked());
}

// With the program's hooks installed, the event log viewer colours its lines with the log
// syntax, and a refresh of the interface keeps the one highlighter.
TEST_F(MainWnd, EventLogViewerIsHighlightedWithTheLogSyntax)
{
    _CProgramHooks::install();
    // The syntax definitions and highlight styles as installed.
    _CTempValueChange<QString> xScripts(&g_xOpt.m_sAppPathScripts,
                                        tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/scripts"));
    _CTempValueChange<QString> xThemes(&g_xOpt.m_sAppPathThemes,
                                       tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/themes"));
    // The log list is static and shared by the whole test program, so its content is set aside and
    // replaced by two known lines.
    const auto vBefore = _CEventLogItems::s_vEventLogs;
    _CEventLogItems::s_vEventLogs.clear();
    _CEventLogItems::s_vEventLogs.append(_CEventLogItem(2, QStringLiteral("Failed to open the file [OK]")));
    _CEventLogItems::s_vEventLogs.append(_CEventLogItem(1, QStringLiteral("Warning: key=1")));
    QEventLogViewer xViewer(nullptr);
    xViewer.refreshInterface();
    xViewer.show();
    xViewer.refreshLogs();
    // The viewer has taken its text by now, so the list can go back before the first ASSERT, which
    // would otherwise leave the two test lines behind when it fails.
    _CEventLogItems::s_vEventLogs = vBefore;
    QTextDocument* pDoc = xViewer.findChild<QPlainTextEdit*>(QStringLiteral("Text"))->document();
    // A QSyntaxHighlighter made for a document is its child, so counting the document's children
    // shows whether the refresh above added a second one.
    const auto vHighlighters = pDoc->findChildren<QCodeSyntaxHighlighter*>();
    ASSERT_EQ(vHighlighters.size(), 1);
    EXPECT_EQ(vHighlighters[0]->syntaxNames(), QStringList{QStringLiteral("kvxlog")});
    int nFormatted = 0;
    // A syntax highlighter leaves its colours as extra formats in the layout of a block, not in
    // the text's own character formats. Blocks with at least one such range are counted, and both
    // log lines must be among them.
    for (QTextBlock b = pDoc->begin(); b.isValid(); b = b.next())
        nFormatted += b.layout()->formats().isEmpty() ? 0 : 1;
    EXPECT_GE(nFormatted, 2) << pDoc->toPlainText().toStdString();
}

TEST_F(MainWnd, OpeningRefusesBadFilesWithTheirMessages)
{
    QDir().mkpath(tmp("folder.kvx"));
    struct C
    {
        const char* pszName;
        QString sPath;
        const char* pszKind;
        const char* pszText;
    };
    // The files are written while the table is built, so they exist before the loop starts. The
    // short cases hold one and three bytes, as "\\" is a single backslash. The legacy bytes carry
    // an explicit length: four of signature and four of "rest" make 8.
    const C vCases[] = {
        {"folder", tmp("folder.kvx"), "Info", "File not found."},
        {"missing", tmp("missing.kvx"), "Info", "File not found."},
        {"one byte", writeBytes("b1.kvx", "\\"), "Critical", "Invalid file identifier detected."},
        {"three bytes", writeBytes("b3.kvx", "\\QS"), "Critical", "Invalid file identifier detected."},
        {"legacy", writeBytes("old.kvx", QByteArray("\x75\x54\x31\x01rest", 8)), "Info", "from within "},
        {"other signature", writeBytes("zip.kvx", "PK\x03\x04"), "Critical",
         "Invalid file identifier detected."},
    };
    for (const C& c : vCases) {
        SCOPED_TRACE(c.pszName);
        _CUiResponder::_CScope xUi;
        // The answer is queued beforehand because the box comes up inside openMountDb, which
        // returns only once the box is done.
        _CUiResponder::push(_CAnswer::button(0x400));
        EXPECT_EQ(m_pWnd->openMountDb(c.sPath, false), nullptr);
        ASSERT_EQ(_CUiResponder::shown().size(), 1);
        EXPECT_EQ(_CUiResponder::shown()[0].sKind, QLatin1String(c.pszKind));
        EXPECT_TRUE(_CUiResponder::shown()[0].text().contains(QLatin1String(c.pszText)));
        EXPECT_TRUE(_CUiResponder::shown()[0].text().contains(c.sPath));
        // The text also holds the path, so this check works only as long as the temporary folder's
        // path has no percent sign.
        EXPECT_FALSE(_CUiResponder::shown()[0].text().contains(QLatin1Char('%'))) << "a placeholder left";
        EXPECT_EQ(m_pWnd->countOfDbViews(), 0);
    }
    // The legacy box names the program and the last version that can upgrade the file.
    {
        _CUiResponder::_CScope xUi;
        _CUiResponder::push(_CAnswer::button(0x400));
        m_pWnd->openMountDb(tmp("old.kvx"), false);
        ASSERT_EQ(_CUiResponder::shown().size(), 1);
        EXPECT_TRUE(_CUiResponder::shown()[0].text().contains(_CStartUp::applicationName() +
                                                              QStringLiteral(" 6.5.1+ for Windows")));
    }
    // An empty file opened writable becomes a new database.
    const QString sEmpty = writeBytes("empty.kvx", QByteArray());
    _CUiResponder::_CScope xUi;
    // Zero bytes are treated differently from the one-byte file above, which is refused. No answer
    // is queued, as no box may appear; the view stays open and TearDown releases it.
    EXPECT_NE(m_pWnd->openMountDb(sEmpty, false), nullptr);
    EXPECT_EQ(m_pWnd->countOfDbViews(), 1);
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
}

TEST_F(MainWnd, PasswordAskedOnceAndCancelIsSilent)
{
    const QString sPath = tmp("locked.kvx");
    ASSERT_TRUE(createProtectedDb(sPath, QStringLiteral("right")));
    {
        _CUiResponder::_CScope xUi;
        _CUiResponder::push(_CAnswer::cancel());
        EXPECT_EQ(m_pWnd->openMountDb(sPath, false), nullptr);
        // One box only: after the cancelled password dialog no error message may follow.
        ASSERT_EQ(_CUiResponder::shown().size(), 1);
        EXPECT_EQ(_CUiResponder::shown()[0].sClass, QStringLiteral("QDlgGetPasswd"));
    }
    {
        _CUiResponder::_CScope xUi;
        _CUiResponder::push(_CAnswer::accept({{QStringLiteral("Passwd"), QStringLiteral("wrong")}}));
        _CUiResponder::push(_CAnswer::button(0x400));
        EXPECT_EQ(m_pWnd->openMountDb(sPath, false), nullptr);
        // Exactly two boxes, the password dialog and the message: a wrong password ends the
        // attempt and the dialog is not shown again.
        ASSERT_EQ(_CUiResponder::shown().size(), 2);
        EXPECT_TRUE(_CUiResponder::shown()[1].text().contains(QLatin1String("Incorrect database password.")));
    }
    {
        _CUiResponder::_CScope xUi;
        _CUiResponder::push(_CAnswer::accept({{QStringLiteral("Passwd"), QStringLiteral("right")}}));
        EXPECT_NE(m_pWnd->openMountDb(sPath, false), nullptr);
        EXPECT_EQ(_CUiResponder::unanswered(), 0);
    }
}

// While the password box is open, the same file may be opened by another road (a timer, a
// link): the database that comes back already mounted keeps its one tab.
TEST_F(MainWnd, ADatabaseMountedWhileThePasswordBoxIsOpenKeepsItsOneTab)
{
    const QString sPath = tmp("locked2.kvx");
    ASSERT_TRUE(createProtectedDb(sPath, QStringLiteral("right")));
    _CUiResponder::_CScope xUi;
    QDbView* pInner = nullptr;
    // This runs while the outer openMountDb still waits in its password box. The nested call
    // brings up a second box, which takes the next queued answer, and mounts the file. Only then
    // is the first box filled in and accepted, so the outer call goes on with a database that is
    // already mounted.
    _CUiResponder::push(_CAnswer::interact([&](QDialog* pDlg) {
        pInner = m_pWnd->openMountDb(sPath, false);
        for (QLineEdit* p : pDlg->findChildren<QLineEdit*>())
            p->setText(QStringLiteral("right"));
        pDlg->accept();
    }));
    _CUiResponder::push(_CAnswer::accept({{QStringLiteral("Passwd"), QStringLiteral("right")}}));
    QDbView* pOuter = m_pWnd->openMountDb(sPath, false);
    ASSERT_TRUE(pInner);
    EXPECT_EQ(pOuter, pInner);
    EXPECT_EQ(m_pWnd->countOfDbViews(), 1);
    // The tab count alone would not show a second database object mounted without a tab, so the
    // global list is checked too.
    EXPECT_EQ(g_vDbItems.size(), 1);
}

TEST_F(MainWnd, TabsDashboardAndCaptureWatch)
{
    QDir().mkpath(QDir::homePath() + QStringLiteral("/.clipnest"));
    // Only a private folder is watched, and the rights mkpath gives depend on the process's umask,
    // so they are set explicitly.
    QFile::setPermissions(QDir::homePath() + QStringLiteral("/.clipnest"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString sA = sampleCopy("a.kvx");
    const QString sB = sampleCopy("b.kvx");
    _CUiResponder::_CScope xUi;
    QDbView* pA = m_pWnd->openMountDb(sA, false);
    ASSERT_TRUE(pA);
    EXPECT_EQ(m_pWnd->centralLayout()->currentWidget(), m_pWnd->dbTabs());
    EXPECT_EQ(m_pWnd->watchedClipnestDirs().size(), 1);
    // With a single tab the tab bar is hidden. isVisibleTo asks about the bar relative to its tab
    // widget, whether or not the window itself is on screen.
    EXPECT_FALSE(m_pWnd->dbTabs()->tabBar()->isVisibleTo(m_pWnd->dbTabs()));
    // Another spelling of the same file: the same tab, no second view.
    EXPECT_EQ(m_pWnd->openMountDb(QDir::tempPath() + QStringLiteral("/./a.kvx"), false), pA);
    QDbView* pB = m_pWnd->openMountDb(sB, true);
    ASSERT_TRUE(pB);
    EXPECT_EQ(m_pWnd->countOfDbViews(), 2);
    // A second database adds no second watch: the folder is shared, so the count stays 1.
    EXPECT_EQ(m_pWnd->watchClipnestCacheDir(false), 1);
    EXPECT_TRUE(m_pWnd->dbTabs()->styleSheet().contains(QLatin1String("::pane{border-top: 1px solid")));
    // Positions outside 0 to 1 do not give null but fall back to a view, here pB, which was opened
    // last. closeDb below is stricter and refuses -1.
    EXPECT_EQ(m_pWnd->dbView(99), pB);
    EXPECT_EQ(m_pWnd->dbView(-1), pB);
    EXPECT_EQ(m_pWnd->posOfDb(QString()), -1);
    EXPECT_FALSE(m_pWnd->closeDb(-1, false));
    // Busy: nothing closes.
    m_pWnd->setBusy(true);
    EXPECT_FALSE(m_pWnd->closeDb(0, true));
    m_pWnd->setBusy(false);
    // b.kvx, at position 1, goes first, so a.kvx is the last one closed and must head the recent
    // list checked below.
    EXPECT_TRUE(m_pWnd->closeDb(1, false));
    EXPECT_TRUE(m_pWnd->closeDb(0, false));
    EXPECT_EQ(m_pWnd->countOfDbViews(), 0);
    EXPECT_EQ(m_pWnd->centralLayout()->currentWidget(), m_pWnd->dashboard());
    EXPECT_TRUE(m_pWnd->watchedClipnestDirs().isEmpty());
    // The recent list: the last closed first; the dashboard shows both.
    ASSERT_GE(g_xOpt.m_vMRUDBs.size(), 2);
    EXPECT_EQ(g_xOpt.m_vMRUDBs[0].m_sDbFilePath, sA);
    EXPECT_EQ(m_pWnd->dashboard()->findChildren<QCommandLinkButton*>().size() >= 2 + 2, true);
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
}

// The view is made inside the tab widget, which is narrower than the window and not yet laid
// out: its first pane sizes still come from the window's width.
TEST_F(MainWnd, AViewsFirstPaneSizesFollowTheWindowsWidth)
{
    const QString sA = sampleCopy("a.kvx");
    _CUiResponder::_CScope xUi;
    const int nWidth = m_pWnd->width();
    QDbView* pA = m_pWnd->openMountDb(sA, false);
    ASSERT_TRUE(pA);
    // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the view's
    // grandparent.
    EXPECT_EQ(pA->parentWidget()->parentWidget(), m_pWnd->dbTabs());
    // The last pane takes what the integer division leaves, so the sizes add up to the window's
    // width. For 1000 pixels this gives {250, 0, 750} with one list and {166, 166, 668} with two.
    EXPECT_EQ(pA->sizesOneList(), (QList<int>{nWidth / 4, 0, nWidth - nWidth / 4}));
    EXPECT_EQ(pA->sizesTwoLists(), (QList<int>{nWidth / 6, nWidth / 6, nWidth - 2 * (nWidth / 6)}));
}

TEST_F(MainWnd, OnlyAPrivateCaptureFolderIsWatched)
{
    const QString sDir = QDir::homePath() + QStringLiteral("/.clipnest");
    const QString sReal = tmp(QStringLiteral("clipnest-real"));
    const auto nPrivate = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    struct C
    {
        const char* pszName;
        std::function<bool()> fnMake; // false: the case cannot be made here
        int nWatched;
    };
    // The order matters: QFile::remove takes away a link left by another case and fails harmlessly
    // on a real folder. Were the link still there, removeRecursively would go through it and empty
    // the folder it points to. The rights are set after mkpath so that the umask has no say.
    auto fnFolder = [&](QFile::Permissions n) {
        QFile::remove(sDir);
        QDir(sDir).removeRecursively();
        return QDir().mkpath(sDir) && QFile::setPermissions(sDir, n);
    };
    const C vCases[] = {
        {"private", [&] { return fnFolder(nPrivate); }, 1},
        {"writable by others",
         [&] { return fnFolder(nPrivate | QFile::WriteOther | QFile::ReadOther | QFile::ExeOther); }, 0},
        {"writable by the group",
         [&] { return fnFolder(nPrivate | QFile::WriteGroup | QFile::ReadGroup | QFile::ExeGroup); }, 0},
        {"a link to a private folder",
         [&] {
             // The case before left a real folder here, and a link cannot be made under a name
             // that is taken. The target gets private rights, so the expected 0 comes from the
             // link itself.
             QDir(sDir).removeRecursively();
             QDir().mkpath(sReal);
             QFile::setPermissions(sReal, nPrivate);
             return QFile::link(sReal, sDir);
         },
         0},
        {"another user's",
         [&] {
             // Only the superuser can hand a folder to someone else.
             return ::geteuid() == 0 && fnFolder(nPrivate) &&
                    ::chown(QFile::encodeName(sDir).constData(), 65534, 65534) == 0;
         },
         0},
    };
    for (const C& c : vCases) {
        SCOPED_TRACE(c.pszName);
        if (!c.fnMake())
            continue;
        EXPECT_EQ(m_pWnd->watchClipnestCacheDir(false), c.nWatched);
        // Returns how many folders were being watched and leaves none, so the next case starts
        // clean.
        EXPECT_EQ(m_pWnd->unwatchClipnestCacheDir(), c.nWatched);
    }
    // What remains depends on the last case that could be made: for an ordinary user it is the
    // link, for the superuser a folder. The two calls cover both.
    QFile::remove(sDir);
    QDir(sDir).removeRecursively();
}

TEST_F(MainWnd, FirstUseQuestionYesOpensTheSampleNoShowsTheDashboard)
{
    // Set only now, because the fixture's window has already been through its start-up step with a
    // count of 5. The step is then called directly, once for No and once for Yes.
    g_xOpt.m_nLaunchCount = 1;
    {
        _CUiResponder::_CScope xUi;
        _CUiResponder::push(_CAnswer::button(0x10000)); // No
        m_pWnd->onPostProcessAtStartup();
        ASSERT_EQ(_CUiResponder::shown().size(), 1);
        EXPECT_EQ(_CUiResponder::shown()[0].sKind, QStringLiteral("Question"));
        EXPECT_TRUE(
            _CUiResponder::shown()[0].text().startsWith(QLatin1String("This is the first time you use ")));
        EXPECT_EQ(m_pWnd->countOfDbViews(), 0);
        EXPECT_EQ(m_pWnd->centralLayout()->currentWidget(), m_pWnd->dashboard());
    }
    {
        // Return takes the default answer, Yes: the sample of the program's folder is opened
        // (the test program's folder has none, so that box follows).
        _CUiResponder::_CScope xUi;
        // A real key press instead of a queued button, so that the dialog's own default button
        // decides.
        _CUiResponder::push(_CAnswer::interact([](QDialog* pDlg) { QTest::keyClick(pDlg, Qt::Key_Return); }));
        _CUiResponder::push(_CAnswer::button(0x400));
        m_pWnd->onPostProcessAtStartup();
        ASSERT_EQ(_CUiResponder::shown().size(), 2);
        EXPECT_TRUE(_CUiResponder::shown()[1].text().contains(QCoreApplication::applicationDirPath() +
                                                              QStringLiteral("/samples/sample0.kvx")));
    }
    g_xOpt.m_nLaunchCount = 5;
}

TEST_F(MainWnd, ClosingTheLastTabDisarmsTheFormatBrush)
{
    _CUiResponder::_CScope xUi;
    ASSERT_TRUE(m_pWnd->openMountDb(sampleCopy("brush-a.kvx"), false));
    ASSERT_TRUE(m_pWnd->openMountDb(sampleCopy("brush-b.kvx"), false));
    // The brush mode is global, not kept per tab. Closing one of two tabs must leave it at 1;
    // closing the last one must set it back to 0.
    g_xOpt.m_nFormatBrushMode = 1;
    EXPECT_TRUE(m_pWnd->closeDb(1, true));
    EXPECT_EQ(g_xOpt.m_nFormatBrushMode, 1);
    EXPECT_TRUE(m_pWnd->closeDb(0, true));
    EXPECT_EQ(g_xOpt.m_nFormatBrushMode, 0);
}

TEST_F(MainWnd, RecentDatabasesReopenOldestFirst)
{
    QStringList vPaths;
    for (int i = 0; i < 10; ++i) {
        vPaths << sampleCopy(QStringLiteral("r%1.kvx").arg(i));
        _CMruDbEntry x;
        x.m_sDbFilePath = vPaths.last();
        g_xOpt.m_vMRUDBs.append(x);
    }
    g_xOpt.m_bMRUDBsAutoLoadEnabled = true;
    g_xOpt.m_nMRUDBsAutoLoadMaxNum = 3;
    _CUiResponder::_CScope xUi;
    // The list holds r0 to r9, newest first, and the limit of 3 picks r0, r1 and r2. They are
    // opened backwards, r2, r1, r0, so r0 is opened last and still heads the recent list
    // afterwards.
    m_pWnd->openRecentDbs();
    ASSERT_EQ(m_pWnd->countOfDbViews(), 3);
    EXPECT_EQ(m_pWnd->dbView(0)->dbFile(), vPaths[2]);
    EXPECT_EQ(m_pWnd->dbView(1)->dbFile(), vPaths[1]);
    EXPECT_EQ(m_pWnd->dbView(2)->dbFile(), vPaths[0]);
    EXPECT_EQ(g_xOpt.m_vMRUDBs[0].m_sDbFilePath, vPaths[0]);
    g_xOpt.m_nMRUDBsAutoLoadMaxNum = 0;
}

TEST_F(MainWnd, LargeFileWarningAtTheLimitWhenWritable)
{
    const QString sPath = sampleCopy("large.kvx");
    const qint64 nSize = QFileInfo(sPath).size();
    g_xOpt.m_bAppPromptOnLoadLargeKvxFiles = true;
    // The limit equals the file's size exactly, so the warning must come when the limit is
    // reached, not only when it is passed.
    g_xOpt.m_nAppTweakSizeLimitOfDbFile = nSize;
    {
        _CUiResponder::_CScope xUi;
        _CUiResponder::push(_CAnswer::button(0x400));
        EXPECT_TRUE(m_pWnd->openMountDb(sPath, false));
        ASSERT_EQ(_CUiResponder::shown().size(), 1);
        EXPECT_EQ(_CUiResponder::shown()[0].sKind, QStringLiteral("Warning"));
        EXPECT_TRUE(_CUiResponder::shown()[0].text().contains(sPath));
        // The limit and the file's size are written in, nothing of the placeholder is left.
        const QString sSize = _CFileSizeScale(nSize, QStringLiteral("-- Byte"), true)._format();
        // Limit and size are the same number here, so one formatted string serves both checks.
        EXPECT_TRUE(_CUiResponder::shown()[0].text().contains(QStringLiteral("limit (%1)").arg(sSize)));
        EXPECT_TRUE(_CUiResponder::shown()[0].vLines.contains(QStringLiteral("%1 (%2)").arg(sPath, sSize)));
        EXPECT_FALSE(_CUiResponder::shown()[0].text().contains(QLatin1String("%nLargeFileSize%")));
    }
    // The tab has to go first: opening a file that is already mounted only returns its existing
    // view, and the read-only round below would prove nothing.
    EXPECT_TRUE(m_pWnd->closeDb(0, true));
    {
        _CUiResponder::_CScope xUi;
        EXPECT_TRUE(m_pWnd->openMountDb(sPath, true));
        EXPECT_TRUE(_CUiResponder::shown().isEmpty());
    }
    g_xOpt.m_bAppPromptOnLoadLargeKvxFiles = false;
}

TEST_F(MainWnd, EveryTabGetsItsPaneToolBarsQuickMenusAndConnections)
{
    _CUiResponder::_CScope xUi;
    QDbView* pView = m_pWnd->openMountDb(sampleCopy("bars.kvx"), false);
    ASSERT_TRUE(pView);
    auto* pIcons = pView->findChild<QMenuCustomIcons*>(QStringLiteral("QuickIcon"));
    auto* pLabels = pView->findChild<QMenuQuickLabel*>(QStringLiteral("QuickLabel"));
    auto* pCalendar = pView->findChild<QMenuQuickCalendar*>(QStringLiteral("QuickCalendar"));
    ASSERT_TRUE(pIcons && pLabels && pCalendar);
    struct C
    {
        const char* pszBar;
        const char* pszInContext;   // an entry of the context menu
        QList<QMenu*> vButtonMenus; // the menus of the buttons after the context button
        const char* pszOnBar;       // an action on the bar
    };
    // This menu is looked up under the window, unlike the three above, which are found under the
    // view.
    QMenu* pLinking = m_pWnd->findChild<QMenu*>(QStringLiteral("ItemLinking"));
    ASSERT_TRUE(pLinking);
    // The button menus are compared as lists, so their order on the bar counts as well. A null
    // last entry means that no action on the bar is checked.
    const C vCases[] = {
        {"TbNavOutlineTree", "Menu.Item.Sort", {pIcons, pLinking, pLabels, pCalendar}, "Menu.Item.NewChild"},
        {"TbNavLabelTree", "Menu.Label.SearchSubLabels", {pIcons}, "Menu.Item.LinkWithInfoItems"},
        {"TbNavThreadList", "Menu.Thread.HowToUse", {}, nullptr},
        {"TbNavCalendar", "Menu.Calendar.Quarter4", {}, "Menu.Calendar.YearlyView"},
        {"TbNavSavedSearches", "Menu.Edit.ModeByFocus", {pIcons}, "Menu.Query.RunSavedSearch"},
        {"TbNavOverview", "Menu.Database.BackupDb", {}, "Menu.Database.EmptyTrash"},
        {"TbNavRelationList", "Menu.View.ShowIndirectLinks", {}, "Menu.View.ImageGallery"},
    };
    for (const C& c : vCases) {
        SCOPED_TRACE(c.pszBar);
        auto* pBar = pView->findChild<QToolBar*>(QLatin1String(c.pszBar));
        ASSERT_TRUE(pBar);
        auto* pContext = pBar->findChild<QToolButton*>(QStringLiteral("ContextButton"));
        ASSERT_TRUE(pContext && pContext->menu());
        EXPECT_EQ(pContext->popupMode(), QToolButton::MenuButtonPopup);
        // The menu must hold the window's own QAction object, not a copy with the same text, since
        // contains() compares pointers.
        EXPECT_TRUE(pContext->menu()->actions().contains(m_pWnd->action(QLatin1String(c.pszInContext))));
        QList<QMenu*> vMenus;
        for (QToolButton* p : pBar->findChildren<QToolButton*>()) {
            // (The tool bar's own extension button is not one of the tab's.)
            if (p != pContext && p->menu() && p->objectName() != QLatin1String("qt_toolbar_ext_button"))
                vMenus << p->menu();
        }
        EXPECT_EQ(vMenus, c.vButtonMenus);
        if (c.pszOnBar) {
            EXPECT_TRUE(pBar->actions().contains(m_pWnd->action(QLatin1String(c.pszOnBar))));
        }
    }
    // The view's status and link hovers reach the status bar.
    emit pView->statusMsgChanged(QStringLiteral("Outline: 3 items"));
    EXPECT_TRUE(m_pWnd->statusBar()
                    ->findChild<QLabel*>(QStringLiteral("CurContentStatus"))
                    ->text()
                    .startsWith(QLatin1String("Outline: 3 items")));
    emit pView->linkHover(QUrl(QStringLiteral("https://example.org/a%20b")));
    // The link is shown decoded for reading: %20 appears as a space.
    EXPECT_EQ(m_pWnd->statusBar()->currentMessage(), QStringLiteral("https://example.org/a b"));
    emit pView->linkLeave();
    EXPECT_TRUE(m_pWnd->statusBar()->currentMessage().isEmpty());
}
