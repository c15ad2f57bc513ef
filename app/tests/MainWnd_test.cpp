// The main window frame: status bar, first geometry, auxiliary pane, opening databases
// into tabs with their refusals, the dashboard, saving questions and the capture watch.
#include "app/Application.h"
#include "app/QDashboard.h"
#include "app/QMainWnd.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "settings/AppSettings.h"
#include "settings/EventLogViewer.h"
#include "settings/MruDbEntry.h"
#include "widgets/QLockScreen.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/UiResponder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTabBar>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTest>

using _CAnswer = _CUiResponder::_CAnswer;

namespace
{
QString tmp(const QString& sName)
{
    return QDir::tempPath() + QLatin1Char('/') + sName;
}

QString writeBytes(const QString& sName, const QByteArray& x)
{
    QFile f(tmp(sName));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(x);
    return tmp(sName);
}

QString sampleCopy(const QString& sName)
{
    QFile::remove(tmp(sName));
    QFile::copy(QStringLiteral(TARNEL_RUNTIME_DIR "/samples/sample0.kvx"), tmp(sName));
    QFile(tmp(sName)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return tmp(sName);
}

class MainWnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_xOpt.m_nLaunchCount = 5; // not the first launch: no first-use question
        g_xOpt.m_vMRUDBs.clear();
        g_xOpt.m_nMRUDBsAutoLoadMaxNum = 0;
        m_pWnd = std::make_unique<QMainWnd>(static_cast<_CApplication*>(QCoreApplication::instance()));
        // The deferred start-up step runs (the test's own arguments open nothing).
        QTest::qWait(350);
    }
    void TearDown() override
    {
        m_pWnd.reset();
        EXPECT_EQ(g_vDbItems.size(), 0);
    }
    std::unique_ptr<QMainWnd> m_pWnd;
};
} // namespace

TEST(MainWndGeometry, FirstGeometryTable)
{
    const QSize szMin(600, 400), szAvail(1920, 1040);
    struct C
    {
        const char* pszName;
        QRect rc;
        bool bPrimary;
        bool bResize, bMove;
        int x, y, w, h;
    };
    const C vCases[] = {
        {"no stored rectangle: centred minimum", QRect(-1, -1, 0, 0), true, true, true, 660, 320, 600, 400},
        {"valid rectangle kept", QRect(QPoint(10, 20), QPoint(809, 619)), true, true, true, 10, 20, 800, 600},
        {"larger than the screen", QRect(QPoint(0, 0), QPoint(2999, 1999)), true, true, true, 660, 320, 600, 400},
        {"secondary screen: as stored", QRect(QPoint(0, 0), QPoint(2999, 1999)), false, true, true, 0, 0, 3000, 2000},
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
    EXPECT_TRUE(x.bResize);
    EXPECT_FALSE(x.bMove);
    x = QMainWnd::firstGeometry(QRect(-1, -1, 0, 0), QSize(20, 20), QSize(-20, 100), true);
    EXPECT_FALSE(x.bResize);
    EXPECT_FALSE(x.bMove);
}

TEST_F(MainWnd, FrameStatusBarAndAuxiliaryPane)
{
    for (const char* psz : {"DefStatus", "CurContentStatus", "AppIdleStatus", "EventLogViewer", "Reminder",
                            "SearchForm", "CornerBtnNavPane"})
        EXPECT_TRUE(m_pWnd->statusBar()->findChild<QWidget*>(QLatin1String(psz))) << psz;
    EXPECT_TRUE(m_pWnd->statusBar()->findChild<QLabel*>(QStringLiteral("DefStatus"))->text().startsWith(
        g_xOpt.m_sProductName));
    EXPECT_EQ(m_pWnd->dbTabs()->objectName(), QStringLiteral("OpenedDbs"));
    // No database: the dashboard is in front, the status says so, nothing is watched.
    EXPECT_EQ(m_pWnd->centralLayout()->currentWidget(), m_pWnd->dashboard());
    EXPECT_EQ(m_pWnd->statusBar()->findChild<QLabel*>(QStringLiteral("CurContentStatus"))->text(),
              QStringLiteral("No database opened"));
    // The event log viewer floats at the bottom right, above the status bar.
    m_pWnd->showNormal();
    m_pWnd->resize(900, 700);
    m_pWnd->action(QStringLiteral("Menu.View.EventViewer"))->trigger();
    auto* pPane = m_pWnd->findChild<QEventLogViewer*>(QStringLiteral("EventLogViewer"));
    ASSERT_TRUE(pPane && pPane->isVisible());
    m_pWnd->repositionAuxiliaryPanes();
    EXPECT_EQ(pPane->geometry().right(), m_pWnd->rect().right() - 1);
    EXPECT_EQ(pPane->geometry().bottom(), m_pWnd->rect().bottom() - m_pWnd->statusBar()->height() - 1);
    EXPECT_TRUE(m_pWnd->action(QStringLiteral("Menu.View.EventViewer"))->isChecked());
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
    const C vCases[] = {
        {"folder", tmp("folder.kvx"), "Info", "File not found."},
        {"missing", tmp("missing.kvx"), "Info", "File not found."},
        {"one byte", writeBytes("b1.kvx", "\\"), "Critical", "Invalid file identifier detected."},
        {"three bytes", writeBytes("b3.kvx", "\\QS"), "Critical", "Invalid file identifier detected."},
        {"legacy", writeBytes("old.kvx", QByteArray("\x75\x54\x31\x01rest", 8)), "Info", "6.5.1"},
        {"other signature", writeBytes("zip.kvx", "PK\x03\x04"), "Critical", "Invalid file identifier detected."},
    };
    for (const C& c : vCases) {
        SCOPED_TRACE(c.pszName);
        _CUiResponder::_CScope xUi;
        _CUiResponder::push(_CAnswer::button(0x400));
        EXPECT_EQ(m_pWnd->openMountDb(c.sPath, false), nullptr);
        ASSERT_EQ(_CUiResponder::shown().size(), 1);
        EXPECT_EQ(_CUiResponder::shown()[0].sKind, QLatin1String(c.pszKind));
        EXPECT_TRUE(_CUiResponder::shown()[0].text().contains(QLatin1String(c.pszText)));
        EXPECT_TRUE(_CUiResponder::shown()[0].text().contains(c.sPath));
        EXPECT_EQ(m_pWnd->countOfDbViews(), 0);
    }
    // An empty file opened writable becomes a new database.
    const QString sEmpty = writeBytes("empty.kvx", QByteArray());
    _CUiResponder::_CScope xUi;
    EXPECT_NE(m_pWnd->openMountDb(sEmpty, false), nullptr);
    EXPECT_EQ(m_pWnd->countOfDbViews(), 1);
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
}

TEST_F(MainWnd, PasswordAskedOnceAndCancelIsSilent)
{
    const QString sPath = tmp("locked.kvx");
    QFile::remove(sPath);
    {
        _CDbItem xDb;
        int nErr = -1;
        ASSERT_TRUE(xDb.create(sPath, 0, QStringLiteral("right"), true, nErr)) << nErr;
        ASSERT_TRUE(xDb.close());
    }
    {
        _CUiResponder::_CScope xUi;
        _CUiResponder::push(_CAnswer::cancel());
        EXPECT_EQ(m_pWnd->openMountDb(sPath, false), nullptr);
        ASSERT_EQ(_CUiResponder::shown().size(), 1);
        EXPECT_EQ(_CUiResponder::shown()[0].sClass, QStringLiteral("QDlgGetPasswd"));
    }
    {
        _CUiResponder::_CScope xUi;
        _CUiResponder::push(_CAnswer::accept({{QStringLiteral("Passwd"), QStringLiteral("wrong")}}));
        _CUiResponder::push(_CAnswer::button(0x400));
        EXPECT_EQ(m_pWnd->openMountDb(sPath, false), nullptr);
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

TEST_F(MainWnd, TabsDashboardAndCaptureWatch)
{
    QDir().mkpath(QDir::homePath() + QStringLiteral("/.clipnest"));
    QFile::setPermissions(QDir::homePath() + QStringLiteral("/.clipnest"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString sA = sampleCopy("a.kvx");
    const QString sB = sampleCopy("b.kvx");
    _CUiResponder::_CScope xUi;
    QDbView* pA = m_pWnd->openMountDb(sA, false);
    ASSERT_TRUE(pA);
    EXPECT_EQ(m_pWnd->centralLayout()->currentWidget(), m_pWnd->dbTabs());
    EXPECT_EQ(m_pWnd->watchedClipnestDirs().size(), 1);
    EXPECT_FALSE(m_pWnd->dbTabs()->tabBar()->isVisibleTo(m_pWnd->dbTabs()));
    // Another spelling of the same file: the same tab, no second view.
    EXPECT_EQ(m_pWnd->openMountDb(QDir::tempPath() + QStringLiteral("/./a.kvx"), false), pA);
    QDbView* pB = m_pWnd->openMountDb(sB, true);
    ASSERT_TRUE(pB);
    EXPECT_EQ(m_pWnd->countOfDbViews(), 2);
    EXPECT_EQ(m_pWnd->watchClipnestCacheDir(false), 1);
    EXPECT_TRUE(m_pWnd->dbTabs()->styleSheet().contains(QLatin1String("::pane{border-top: 1px solid")));
    EXPECT_EQ(m_pWnd->dbView(99), pB);
    EXPECT_EQ(m_pWnd->dbView(-1), pB);
    EXPECT_EQ(m_pWnd->posOfDb(QString()), -1);
    EXPECT_FALSE(m_pWnd->closeDb(-1, false));
    // Busy: nothing closes.
    m_pWnd->setBusy(true);
    EXPECT_FALSE(m_pWnd->closeDb(0, true));
    m_pWnd->setBusy(false);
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

TEST_F(MainWnd, CaptureFolderWritableByOthersIsNotWatched)
{
    const QString sDir = QDir::homePath() + QStringLiteral("/.clipnest");
    QDir().mkpath(sDir);
    QFile::setPermissions(sDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::WriteOther |
                                    QFile::ReadOther | QFile::ExeOther);
    EXPECT_EQ(m_pWnd->watchClipnestCacheDir(false), 0);
    QFile::setPermissions(sDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(m_pWnd->watchClipnestCacheDir(false), 1);
    EXPECT_EQ(m_pWnd->unwatchClipnestCacheDir(), 1);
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
    g_xOpt.m_nAppTweakSizeLimitOfDbFile = nSize;
    {
        _CUiResponder::_CScope xUi;
        _CUiResponder::push(_CAnswer::button(0x400));
        EXPECT_TRUE(m_pWnd->openMountDb(sPath, false));
        ASSERT_EQ(_CUiResponder::shown().size(), 1);
        EXPECT_EQ(_CUiResponder::shown()[0].sKind, QStringLiteral("Warning"));
        EXPECT_TRUE(_CUiResponder::shown()[0].text().contains(sPath));
    }
    EXPECT_TRUE(m_pWnd->closeDb(0, true));
    {
        _CUiResponder::_CScope xUi;
        EXPECT_TRUE(m_pWnd->openMountDb(sPath, true));
        EXPECT_TRUE(_CUiResponder::shown().isEmpty());
    }
    g_xOpt.m_bAppPromptOnLoadLargeKvxFiles = false;
}
