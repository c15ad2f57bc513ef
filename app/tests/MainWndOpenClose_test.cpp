// Opening and closing with their questions: the save question before exit with each
// answer, a database another process holds, the backup on opening, and the box for bad
// command-line arguments in the built program.
#include "app/Application.h"
#include "app/QDashboard.h"
#include "app/QMainWnd.h"
#include "app/tests/AwaitWindow.h"
#include "app/tests/LookHelpers.h"
#include "app/tests/ProgramRun.h"
#include "app/tests/TestFiles.h"
#include "testsupport/LiveObjects.h"
#include "testsupport/LogCapture.h"
#include "testsupport/NoPermissionOverride.h"
#include "testsupport/ReadonlyMount.h"
#include "testsupport/TempDir.h"
#include "core/Clock.h"
#include "core/FileSizeScale.h"
#include "core/QueryItem.h"
#include "core/LocalFile.h"
#include "editors/EditInterface.h"
#include "editors/QPlainTextEditEx.h"
#include "htmledit/QHtmlEditQwk.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/DbLayout.h"
#include "model/IndexEngine.h"
#include "model/tests/DamagedFolderTable.h"
#include "panes/QDbOutlineView.h"
#include "search/QDbSearchResPane.h"
#include "search/QSearchResList.h"
#include "search/QueryResult.h"
#include "settings/AppSettings.h"
#include "settings/EventLogItems.h"
#include "widgets/QDialogEx.h"
#include "widgets/QMsgBox.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiResponder.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QPointer>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTest>

#include <csignal>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using _CAnswer = _CUiResponder::_CAnswer;
using app_test::_CProgramRun;

namespace {
using app_test::sampleCopy;
using app_test::tmp;

class MainWndOpenClose : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_xOpt.m_nLaunchCount = 5;
        g_xOpt.m_vMRUDBs.clear();
        g_xOpt.m_nMRUDBsAutoLoadMaxNum = 0;
        ASSERT_TRUE(app_test::makeAndAwaitStartUp([this] {
            m_pWnd = std::make_unique<QMainWnd>(static_cast<_CApplication*>(QCoreApplication::instance()));
        }));
    }
    void TearDown() override
    {
        m_pWnd.reset();
        EXPECT_EQ(g_vDbItems.size(), 0);
    }
    // Opens a copy and writes one new file into its current item, uncommitted.
    QString openModified(const QString& sName, QString& sEntry)
    {
        QDbView* pView = m_pWnd->openMountDb(sampleCopy(sName), false);
        if (!pView)
            return QString();
        sEntry = _CLocalFile::concatenate(pView->curInfoItem(), QStringLiteral("unsaved.txt"));
        m_pWnd->db(0)->saveUtf8(sEntry, QStringLiteral("new text"), false, false);
        return tmp(sName);
    }
    // Whether the entry is in the file as stored (opened afresh after the window let go).
    static bool storedHas(const QString& sFile, const QString& sEntry)
    {
        int nErr = 0;
        _CDbItem* p = g_vDbItems.open(sFile, true, 0, QString(), nErr);
        if (!p)
            return false;
        const bool b = !p->loadText(sEntry, QString()).isEmpty();
        g_vDbItems.clear();
        return b;
    }

    // Runs fn while no file of this process may grow beyond nBytes (writes past it fail).
    static void withoutGrowth(rlim_t nBytes, const std::function<void()>& fn)
    {
        struct rlimit xOld = {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &xOld), 0);
        auto* fnOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit xLow = xOld;
        xLow.rlim_cur = nBytes;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &xLow), 0);
        fn();
        ::setrlimit(RLIMIT_FSIZE, &xOld);
        std::signal(SIGXFSZ, fnOldHandler);
    }

    std::unique_ptr<QMainWnd> m_pWnd;
};
} // namespace

TEST_F(MainWndOpenClose, TheSaveQuestionBeforeExitFollowsItsAnswer)
{
    _CUiResponder::_CScope xUi;
    QString sEntry;
    const QString sFile = openModified(QStringLiteral("oc1.kvx"), sEntry);
    ASSERT_FALSE(sFile.isEmpty());
    ASSERT_TRUE(m_pWnd->dbView(0)->isDirty());

    // Cancel: the window stays with its tab and the change.
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnCancel));
    EXPECT_FALSE(m_pWnd->close());
    EXPECT_FALSE(m_pWnd->isClosing());
    EXPECT_EQ(m_pWnd->countOfDbViews(), 1);
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown()[0].sKind, "Question");
    EXPECT_EQ(_CUiResponder::shown()[0].vLines.value(0),
              "The following database(s) have been modified; Do you want to save the modifications?");
    EXPECT_TRUE(_CUiResponder::shown()[0].vLines.contains(
        sFile + QStringLiteral(" [") +
        _CFileSizeScale(QFileInfo(sFile).size(), QStringLiteral("-- Byte"), true)._format() +
        QLatin1Char(']')));

    // No: leaving is allowed, nothing is committed.
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
    EXPECT_TRUE(m_pWnd->confirmSaveAllDbs());
    EXPECT_TRUE(m_pWnd->dbView(0)->isDirty());

    // Yes: committed, then allowed; no question the next time.
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnYes));
    EXPECT_TRUE(m_pWnd->confirmSaveAllDbs());
    EXPECT_FALSE(m_pWnd->dbView(0)->isDirty());
    EXPECT_TRUE(m_pWnd->confirmSaveAllDbs());
    EXPECT_EQ(_CUiResponder::shown().size(), 3);
    m_pWnd->closeAllDbs();
    EXPECT_TRUE(storedHas(sFile, sEntry));
}

TEST_F(MainWndOpenClose, NoMeansTheChangeIsNotStored)
{
    _CUiResponder::_CScope xUi;
    QString sEntry;
    const QString sFile = openModified(QStringLiteral("oc2.kvx"), sEntry);
    ASSERT_FALSE(sFile.isEmpty());
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
    EXPECT_TRUE(m_pWnd->confirmSaveAllDbs());
    m_pWnd->closeAllDbs();
    EXPECT_FALSE(storedHas(sFile, sEntry));
}

TEST_F(MainWndOpenClose, ADatabaseAnotherProcessHoldsIsRefusedWithTheLockWarning)
{
    const QString sFile = sampleCopy(QStringLiteral("oc-locked.kvx"));
    const QString sHome = tmp(QStringLiteral("ochome"));
    QDir().mkpath(sHome);
    {
        QFile w(sHome + QStringLiteral("/.kvx8edit8.ini"));
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        w.write("Stats.LaunchCount=1\n");
    }
    const QString sLog = tmp(QStringLiteral("oc-locked.log"));
    _CProgramRun xRun(sHome, QDir::tempPath(), false);
    ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=") + sLog, sFile}));
    ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("[OK] [R/W]"))) << xRun.output().toStdString();

    _CUiResponder::_CScope xUi;
    EXPECT_EQ(m_pWnd->openMountDb(sFile, false), nullptr);
    EXPECT_EQ(m_pWnd->countOfDbViews(), 0);
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    const QStringList v = _CUiResponder::shown()[0].vLines;
    EXPECT_EQ(v.value(0), "The database cannot be accessed because it is being used by another process.");
    EXPECT_TRUE(v.contains(sFile));
    EXPECT_TRUE(v.contains("Please press Alt+Tab or Command+Tab to switch over to the process."));
    EXPECT_EQ(xRun.terminate(), 0);

    // Once the other process has let go, the file opens.
    EXPECT_NE(m_pWnd->openMountDb(sFile, false), nullptr);
}

// The open boxes say which check failed, in words, with the code kept: a damaged header,
// an empty file opened read-only, a file of a newer version of the program (not called
// damaged, and sent to that version). No refused file changes by a byte. A database whose
// folder table cannot be read opens read-only, told once which item could not be read.
TEST_F(MainWndOpenClose, OpenFailuresSayWhatIsWrong)
{
    _CUiResponder::_CScope xUi;
    struct Case
    {
        const char* pszName;
        bool bReadonly;
        std::function<void(std::string&)> fnDamage;
        QString sWords;
        QString sInfo =
            QStringLiteral("Please consult the online User's Manual for troubleshooting solutions.");
    };
    const Case vCases[] = {
        {"oc-header.kvx", false, [](std::string& s) { s[102] = char(s[102] ^ 0x80); },
         QStringLiteral("The folder directory in the database header cannot be read")},
        {"oc-cut.kvx", false, [](std::string& s) { s.resize(300); },
         QStringLiteral("The file holds no valid database header")},
        {"oc-zero.kvx", true, [](std::string& s) { s.clear(); },
         QStringLiteral("The file holds no valid database header")},
        // A newer program's file is not called damaged; a version no program wrote still is.
        {"oc-newer.kvx", false, [](std::string& s) { s[8] = 2; },
         QStringLiteral("The file was made by a newer version of the program"),
         QStringLiteral("The file is left unchanged. Open it with the newer version of the program that "
                        "made it.")},
        {"oc-version0.kvx", false, [](std::string& s) { s[8] = 0; },
         QStringLiteral("The file holds no valid database header")},
    };
    for (const Case& c : vCases) {
        const QString sFile = sampleCopy(QString::fromLatin1(c.pszName));
        std::string sBytes = tarnel_test::readFileBytes(sFile.toStdString());
        c.fnDamage(sBytes);
        ASSERT_TRUE(tarnel_test::writeFileBytes(sFile.toStdString(), sBytes));
        const int nShown = _CUiResponder::shown().size();
        _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
        EXPECT_EQ(m_pWnd->openMountDb(sFile, c.bReadonly), nullptr) << c.pszName;
        ASSERT_EQ(_CUiResponder::shown().size(), nShown + 1) << c.pszName;
        const QString sFirst = _CUiResponder::shown().last().vLines.value(0);
        EXPECT_TRUE(sFirst.startsWith(QStringLiteral("Failed to open the database. ") + c.sWords))
            << qPrintable(sFirst);
        EXPECT_TRUE(sFirst.contains(QStringLiteral("(ErrCode: -3"))) << qPrintable(sFirst);
        EXPECT_EQ(_CUiResponder::shown().last().vLines.last(), c.sInfo) << c.pszName;
        EXPECT_TRUE(tarnel_test::readFileBytes(sFile.toStdString()) == sBytes) << c.pszName;
    }
    EXPECT_EQ(m_pWnd->countOfDbViews(), 0);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

TEST_F(MainWndOpenClose, BackupOnOpeningOnlyForWritableDatabases)
{
    const QString sBackups = tmp(QStringLiteral("oc-backups"));
    QDir(sBackups).removeRecursively();
    QDir().mkpath(sBackups);
    _CTempValueChange<bool> xOn(&g_xOpt.m_bBackupOnDbOpen, true);
    _CTempValueChange<bool> xNoPrompt(&g_xOpt.m_bAppPromptOnDbBackup, false);
    _CTempValueChange<QString> xDir(&g_xOpt.m_sBackupCustomPath, sBackups);
    _CUiResponder::_CScope xUi;
    ASSERT_TRUE(m_pWnd->openMountDb(sampleCopy(QStringLiteral("oc-ro.kvx")), true));
    EXPECT_TRUE(QDir(sBackups).entryList(QDir::Files).isEmpty());
    ASSERT_TRUE(m_pWnd->openMountDb(sampleCopy(QStringLiteral("oc-rw.kvx")), false));
    const QStringList vFiles = QDir(sBackups).entryList(QDir::Files);
    ASSERT_EQ(vFiles.size(), 1);
    EXPECT_TRUE(vFiles[0].contains(QLatin1String("oc-rw")));
    EXPECT_GT(QFileInfo(sBackups + QLatin1Char('/') + vFiles[0]).size(), 0);
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
}

// File > Backup database: the backup is open to whom the database file is and to no one
// more (it was the owner's alone while the database was open to others).
TEST_F(MainWndOpenClose, ABackupFromTheFileMenuHasThePermissionsOfTheDatabaseFile)
{
    const QString sBackups = tmp(QStringLiteral("oc-modes"));
    QDir(sBackups).removeRecursively();
    QDir().mkpath(sBackups);
    for (mode_t nMode : {mode_t(0644), mode_t(0600)}) {
        const QString sName = QStringLiteral("oc-mode%1").arg(nMode, 0, 8);
        const QString sFile = sampleCopy(sName + QStringLiteral(".kvx"));
        ASSERT_EQ(::chmod(QFile::encodeName(sFile).constData(), nMode), 0);
        ASSERT_TRUE(app_test::awaitFirstItem(m_pWnd->openMountDb(sFile, false)));
        {
            _CUiResponder::_CScope xUi;
            _CUiResponder::push(_CAnswer::accept({{QStringLiteral("Folder"), sBackups},
                                                  {QStringLiteral("Datestamp"), false},
                                                  {QStringLiteral("KeepSuffix"), false}}));
            _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
            m_pWnd->action(QStringLiteral("Menu.Database.BackupDb"))->trigger();
            EXPECT_EQ(_CUiResponder::unanswered(), 0);
        }
        const QByteArray xBackup =
            QFile::encodeName(sBackups + QLatin1Char('/') + sName + QStringLiteral(".bak"));
        struct stat xStat = {};
        ASSERT_EQ(::stat(xBackup.constData(), &xStat), 0) << xBackup.constData();
        EXPECT_EQ(xStat.st_mode & 07777, nMode) << std::oct << nMode;
        ASSERT_TRUE(m_pWnd->closeDb(0, true));
    }
}

// The end asked for by a signal: every modified database is committed as Save changes does,
// without a question; the settings and the records of the open databases are stored, every
// database let go. A commit that fails is logged, its box is passed over, and the file stays
// as it was (the next test).
TEST_F(MainWndOpenClose, EndedBySignalCommitsWithoutQuestions)
{
    _CUiResponder::_CScope xUi;
    QString sEntry;
    const QString sFile = openModified(QStringLiteral("oc-sig.kvx"), sEntry);
    ASSERT_FALSE(sFile.isEmpty());
    ASSERT_TRUE(m_pWnd->openMountDb(sampleCopy(QStringLiteral("oc-sig-ro.kvx")), true));
    const QString sIni = g_xOpt.getAppIniConfigFilePath(g_xOpt.m_bPortableIni);
    QFile::remove(sIni);
    {
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
        m_pWnd->closeWithoutQuestions();
        EXPECT_EQ(xLog.countStarting(QStringLiteral("Saved on ending: ") + sFile + QStringLiteral(" [OK]")),
                  1);
    }
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
    EXPECT_FALSE(QDialogEx::isProgramEnding());
    EXPECT_EQ(m_pWnd->countOfDbViews(), 0);
    EXPECT_EQ(g_vDbItems.size(), 0);
    EXPECT_TRUE(storedHas(sFile, sEntry));
    const QString sText = _CProgramRun::readText(sIni);
    EXPECT_TRUE(sText.contains(QLatin1String("MRU.DBs.AutoLoad.MaxNum=2")));
    EXPECT_TRUE(sText.contains(sFile));
    EXPECT_TRUE(sText.contains(tmp(QStringLiteral("oc-sig-ro.kvx"))));
    g_xOpt.m_nMRUDBsAutoLoadMaxNum = 0;
}

TEST_F(MainWndOpenClose, EndedBySignalAFailedCommitIsLoggedAndLeavesTheFile)
{
    // The file cannot grow: the commit fails, and the close goes on without waiting.
    _CUiResponder::_CScope xUi;
    QString sEntry;
    const QString sFailing = openModified(QStringLiteral("oc-sig-fail.kvx"), sEntry);
    ASSERT_FALSE(sFailing.isEmpty());
    const std::string sBefore = tarnel_test::readFileBytes(sFailing.toStdString());
    {
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
        withoutGrowth(0, [&] { m_pWnd->closeWithoutQuestions(); });
        EXPECT_EQ(
            xLog.countStarting(QStringLiteral("Saved on ending: ") + sFailing + QStringLiteral(" [Failed]")),
            1);
        EXPECT_GE(xLog.count(QStringLiteral("Failed to commit changes")), 1);
    }
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
    ASSERT_FALSE(_CUiResponder::shown().isEmpty());
    for (const _CUiResponder::_CShown& x : _CUiResponder::shown())
        EXPECT_TRUE(x.bNotShown) << x.text().toStdString();
    EXPECT_EQ(_CUiResponder::shown().last().sKind, QStringLiteral("Critical"));
    EXPECT_EQ(g_vDbItems.size(), 0);
    EXPECT_TRUE(tarnel_test::readFileBytes(sFailing.toStdString()) == sBefore);
    g_xOpt.m_nMRUDBsAutoLoadMaxNum = 0;
}

// A commit that fails after Yes keeps the window, the tab and the change; the same question
// later stores it. Read-only databases are never listed.
TEST_F(MainWndOpenClose, AFailedCommitKeepsTheWindowAndTheChange)
{
    _CUiResponder::_CScope xUi;
    QString sEntry;
    const QString sFile = openModified(QStringLiteral("oc-fail.kvx"), sEntry);
    ASSERT_FALSE(sFile.isEmpty());
    ASSERT_TRUE(m_pWnd->openMountDb(sampleCopy(QStringLiteral("oc-fail-ro.kvx")), true));
    m_pWnd->dbTabs()->setCurrentIndex(0);
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnYes));
    bool bLeave = true;
    withoutGrowth(0, [&] { bLeave = m_pWnd->close(); });
    EXPECT_FALSE(bLeave);
    ASSERT_GE(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown()[0].sKind, "Question");
    EXPECT_TRUE(_CUiResponder::shown()[0].text().contains(sFile));
    EXPECT_FALSE(_CUiResponder::shown()[0].text().contains(QLatin1String("oc-fail-ro.kvx")));
    EXPECT_FALSE(m_pWnd->isClosing());
    EXPECT_EQ(m_pWnd->countOfDbViews(), 2);
    EXPECT_TRUE(m_pWnd->dbView(0)->isDirty());

    // Busy: the window does not close and asks nothing.
    const int nShown = _CUiResponder::shown().size();
    m_pWnd->setBusy(true);
    EXPECT_FALSE(m_pWnd->close());
    m_pWnd->setBusy(false);
    EXPECT_EQ(_CUiResponder::shown().size(), nShown);

    // Close-all stops at the failed commit too.
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnYes));
    withoutGrowth(0, [&] { m_pWnd->onCloseAllDbs(); });
    EXPECT_EQ(m_pWnd->countOfDbViews(), 2);

    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnYes));
    EXPECT_TRUE(m_pWnd->confirmSaveAllDbs());
    m_pWnd->closeAllDbs();
    EXPECT_TRUE(storedHas(sFile, sEntry));
}

// A new database whose first commit fails says so with the error code and still gets its
// tab; its changes stay, so a later commit stores them.
TEST_F(MainWndOpenClose, ANewDatabaseWhoseFirstCommitFailsKeepsItsTab)
{
    const QString sPath = tmp(QStringLiteral("oc-new.kvx"));
    QFile::remove(sPath);
    _CUiResponder::_CScope xUi;
    _CUiResponder::push(_CAnswer::accept({{QStringLiteral("DbPath"), sPath}}));
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
    // Room for the empty container, not for its first tables: the first commit fails
    // while writing them.
    withoutGrowth(1500, [&] { m_pWnd->onNewDb(); });
    ASSERT_EQ(_CUiResponder::shown().size(), 2);
    EXPECT_EQ(_CUiResponder::shown()[1].sKind, "Critical");
    EXPECT_TRUE(_CUiResponder::shown()[1].vLines.value(0).startsWith(
        QLatin1String("Failed to create the new database. (ErrCode: ")));
    QDbView* pView = m_pWnd->dbView(sPath);
    ASSERT_TRUE(pView);
    EXPECT_TRUE(pView->isDirty());
    m_pWnd->onCommitDb();
    EXPECT_FALSE(pView->isDirty());
    m_pWnd->closeAllDbs();
    int nErr = 0;
    _CDbItem* p = g_vDbItems.open(sPath, true, 0, QString(), nErr);
    ASSERT_TRUE(p) << nErr;
    EXPECT_EQ(p->getHint(QStringLiteral("/Viduruvid/data/0/")), QStringLiteral("Add your info items here"));
    g_vDbItems.clear();
}

// No commit runs under a long operation: the auto-save tick waits for the next one.
TEST_F(MainWndOpenClose, TheAutoSaveTickCommitsOnlyWhenNotBusy)
{
    _CUiResponder::_CScope xUi;
    QString sEntry;
    const QString sFile = openModified(QStringLiteral("oc-auto.kvx"), sEntry);
    ASSERT_FALSE(sFile.isEmpty());
    _CTempValueChange<int> xMinutes(&g_xOpt.m_nAppTweakIntervalAutoSave, 1);
    m_pWnd->initTimerAutoSave();
    QTimer* pTick = nullptr;
    for (QTimer* p : m_pWnd->findChildren<QTimer*>()) {
        if (p->isActive() && p->interval() == 60000)
            pTick = p;
    }
    ASSERT_TRUE(pTick);
    m_pWnd->setBusy(true);
    QMetaObject::invokeMethod(pTick, "timeout");
    // Nor does anything close meanwhile.
    m_pWnd->closeAllDbs();
    m_pWnd->setBusy(false);
    EXPECT_EQ(m_pWnd->countOfDbViews(), 1);
    EXPECT_TRUE(m_pWnd->dbView(0)->isDirty());
    QMetaObject::invokeMethod(pTick, "timeout");
    EXPECT_FALSE(m_pWnd->dbView(0)->isDirty());
    m_pWnd->closeAllDbs();
    EXPECT_EQ(m_pWnd->centralLayout()->currentWidget(), m_pWnd->dashboard());
    EXPECT_TRUE(storedHas(sFile, sEntry));
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
}

// Ctrl+Q, and then the window's close as the window manager asks it, while Ctrl+S's save is
// still bringing the index up to date (its parse of the new file lets events run, the window
// busy): the quit is kept, the status line says the save is being finished first, and the
// window closes as soon as the save has ended, the change stored (the quit was passed over
// without a word). The second request changes nothing.
TEST_F(MainWndOpenClose, AQuitAskedDuringASaveIsCarriedOutWhenTheSaveEnds)
{
    _CUiResponder::_CScope xUi; // a box would fail the test, not wait
    _CTempValueChange<bool> xIndex(&g_xOpt.m_bIndexAutoExecOnSave, true);
    const QString sFile = sampleCopy(QStringLiteral("oc-quit.kvx"));
    QDbView* pView = m_pWnd->openMountDb(sFile, false);
    ASSERT_TRUE(app_test::awaitFirstItem(pView));
    const QString sEntry = _CLocalFile::concatenate(pView->curInfoItem(), QStringLiteral("unsaved.txt"));
    ASSERT_GT(pView->db()->saveUtf8(sEntry, QStringLiteral("new text"), false, false), 0);
    m_pWnd->action(QStringLiteral("Menu.Database.Save"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    m_pWnd->action(QStringLiteral("Menu.App.Exit"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    ASSERT_TRUE(app_test::showActive(m_pWnd.get()));
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Warnings);
    int nParsed = 0;
    bool bBusy = false, bOpenAfterKey = false, bOpenAfterClose = false;
    QString sStatus;
    g_xIndexEngine.setParserRunner([&](const _CDocParserArgs& x) {
        if (++nParsed == 1) {
            bBusy = m_pWnd->isBusy();
            QTest::keyClick(m_pWnd.get(), Qt::Key_Q, Qt::ControlModifier);
            bOpenAfterKey = m_pWnd->isVisible() && !m_pWnd->isClosing();
            QEvent xClose(QEvent::Close);
            QCoreApplication::sendEvent(m_pWnd->windowHandle(), &xClose);
            bOpenAfterClose = m_pWnd->isVisible() && !m_pWnd->isClosing();
            sStatus = m_pWnd->statusBar()->currentMessage();
        }
        return g_xIndexEngine.runBuiltInParser(x);
    });
    QTest::keyClick(m_pWnd.get(), Qt::Key_S, Qt::ControlModifier);
    g_xIndexEngine.setParserRunner(nullptr);
    ASSERT_GE(nParsed, 1);
    EXPECT_TRUE(bBusy);
    EXPECT_TRUE(bOpenAfterKey);
    EXPECT_TRUE(bOpenAfterClose);
    EXPECT_TRUE(sStatus.startsWith(QLatin1String("Finishing the save; the program quits when it has ended")))
        << sStatus.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_pWnd->isClosing(); }, 10000));
    EXPECT_EQ(m_pWnd->countOfDbViews(), 0);
    EXPECT_EQ(
        xLog.count(QStringLiteral("Quit asked during a save: the program quits once the save has ended")), 1);
    EXPECT_TRUE(storedHas(sFile, sEntry));
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
}

TEST(ProgramArguments, BadArgumentsAreNamedInOneBox)
{
    const QString sHome = tmp(QStringLiteral("badarghome"));
    QDir().mkpath(sHome);
    {
        QFile w(sHome + QStringLiteral("/.kvx8edit8.ini"));
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        w.write("Stats.LaunchCount=1\n");
    }
    const QString sLog = tmp(QStringLiteral("badarg.log"));
    const QString sDb = sampleCopy(QStringLiteral("badarg.kvx"));
    _CProgramRun xRun(sHome, QDir::tempPath(), false);
    ASSERT_TRUE(xRun.start({QStringLiteral("--logfile=") + sLog, QStringLiteral("no-such.kvx"), sDb,
                            QStringLiteral("a\\b.kvx")}));
    ASSERT_TRUE(xRun.waitForText(sLog, QStringLiteral("Prompt/Warning: Bad arguments or file not found.")))
        << xRun.output().toStdString();
    EXPECT_EQ(xRun.terminate(), 0);
    const QString sText = _CProgramRun::readText(sLog);
    EXPECT_TRUE(sText.contains(QLatin1String("Bad argument or file not found: no-such.kvx")));
    EXPECT_TRUE(sText.contains(QLatin1String("Bad argument or file not found: a/b.kvx")));
    EXPECT_FALSE(sText.contains(QLatin1String("Bad argument or file not found: ") + sDb));
}

// The first item is chosen among the loaded rows: where events run while the panes fill
// (as a box or a progress step would let them) for longer than the delay before the first
// item, that item waits until the fill is done, and it comes then.
TEST_F(MainWndOpenClose, TheFirstItemWaitsForThePanesWhenEventsRunWhileTheyFill)
{
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
    const auto fnFirstItemLogged = [&] { return xLog.countStarting(QStringLiteral("Initial item:")) > 0; };
    QPointer<QDbView> pView = m_pWnd->openMountDb(sampleCopy(QStringLiteral("oc-fill.kvx")), false);
    ASSERT_TRUE(pView);
    QDbOutlineView* pOutline = pView->outlineView();
    bool bWaited = false, bEarly = false;
    const QMetaObject::Connection c =
        QObject::connect(pOutline, &QDbOutlineView::infoItemsCountChanged, pOutline, [&] {
            if (bWaited || xLog.countStarting(QStringLiteral("Load child info items:")) == 0)
                return;
            bWaited = true;
            bEarly = QTest::qWaitFor(fnFirstItemLogged, 700);
        });
    ASSERT_TRUE(QTest::qWaitFor(fnFirstItemLogged, 20000));
    QObject::disconnect(c);
    EXPECT_TRUE(bWaited);
    EXPECT_FALSE(bEarly);
    ASSERT_TRUE(pView);
    EXPECT_FALSE(pView->curInfoItem().isEmpty());
    EXPECT_NE(pOutline->currentItem(), nullptr);
}

// Opened in the program: a database with a folder table that cannot be read turns read-only
// with one warning naming the folder, where the table is read (here by the outline's first
// fill, which asks each top item whether it has children); a file the user may not write asks
// whether to open it read-only, and opens it so only on Yes.
TEST_F(MainWndOpenClose, DamagedFolderAndUnwritableFileAreToldOnOpen)
{
    _CUiResponder::_CScope xUi;
    const QString sDamaged = tmp(QStringLiteral("oc-folder.kvx"));
    const QString R = QStringLiteral("/Viduruvid/data/");
    QFile::remove(sDamaged);
    {
        _CDbItem x;
        int nErr = 0;
        ASSERT_TRUE(x.create(sDamaged, 0, QString(), true, nErr)) << nErr;
        for (int i = 0; i < 3; ++i) {
            const QString sItem = R + QStringLiteral("i%1/").arg(i);
            ASSERT_NE(x.getFolder(sItem, true), nullptr);
            ASSERT_TRUE(x.setHint(sItem, QStringLiteral("Item %1").arg(i)));
            for (int j = 0; j < 5; ++j)
                ASSERT_GE(x.saveUtf8(sItem + QStringLiteral("f%1.txt").arg(j), QStringLiteral("text"), false,
                                     false),
                          0);
        }
        // The first item has a note to open.
        ASSERT_GE(x.saveUtf8(R + QStringLiteral("i0/_~_~_notes.html"),
                             QStringLiteral("<html><body><p>note</p></body></html>"), false, true),
                  0);
        ASSERT_TRUE(x.commitChanges(nErr)) << nErr;
        x.close();
    }
    ASSERT_TRUE(tarnel_test::damageFolderTable(sDamaged, "Viduruvid/data/i1"));
    const std::string sBytes = tarnel_test::readFileBytes(sDamaged.toStdString());

    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
    QPointer<QDbView> pView = m_pWnd->openMountDb(sDamaged, false);
    ASSERT_NE(pView, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return !_CUiResponder::shown().isEmpty(); }, 20000));
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    ASSERT_TRUE(pView);
    EXPECT_TRUE(pView->isReadonly());
    ASSERT_TRUE(QTest::qWaitFor([&] { return pView && !pView->curInfoItem().isEmpty(); }, 20000));
    // Nothing takes edits any more: the note's editor and the outline.
    ASSERT_NE(pView->curContentEditor(), nullptr);
    EXPECT_EQ(pView->curContentEditor()->docFile(), R + QStringLiteral("i0/_~_~_notes.html"));
    EXPECT_TRUE(pView->curContentEditor()->isReadonly());
    EXPECT_FALSE(pView->outlineView()->m_bEditable);
    const _CUiResponder::_CShown& xWarn = _CUiResponder::shown().at(0);
    EXPECT_EQ(xWarn.sKind, QStringLiteral("Warning"));
    EXPECT_TRUE(xWarn.text().contains(QStringLiteral("the table of a folder cannot be read")));
    // The folder by its path (its title lies in the table that cannot be read).
    EXPECT_TRUE(xWarn.vLines.contains(R + QStringLiteral("i1/")))
        << xWarn.vLines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(xWarn.vLines.contains(sDamaged));
    EXPECT_EQ(tarnel_test::readFileBytes(sDamaged.toStdString()), sBytes);

    // A file the user may not write (root's permission override dropped for the test).
    const QString sLocked = sampleCopy(QStringLiteral("oc-locked.kvx"));
    ASSERT_TRUE(QFile::setPermissions(sLocked, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    for (const bool bYes : {false, true}) {
        const int nShown = _CUiResponder::shown().size();
        _CUiResponder::push(_CAnswer::button(bYes ? QMsgBox::BtnYes : QMsgBox::BtnNo));
        QDbView* p = nullptr;
        {
            tarnel_test::NoPermissionOverride xUser;
            ASSERT_TRUE(xUser.ok());
            p = m_pWnd->openMountDb(sLocked, false);
        }
        ASSERT_EQ(_CUiResponder::shown().size(), nShown + 1) << bYes;
        const _CUiResponder::_CShown& x = _CUiResponder::shown().last();
        EXPECT_EQ(x.sKind, QStringLiteral("Question"));
        EXPECT_TRUE(x.text().contains(QStringLiteral("Permission denied"))) << x.text().toStdString();
        EXPECT_TRUE(x.text().contains(QStringLiteral("(ErrCode: -6)")));
        EXPECT_TRUE(x.vLines.contains(QStringLiteral("Open the database read-only?")));
        EXPECT_EQ(p != nullptr, bYes);
        if (p)
            EXPECT_TRUE(p->isReadonly());
    }
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// A tab opened with File > Open and closed with File > Close, fifty times, as a user
// does it: the tabs leave no object behind and the heap does not grow with them.
TEST_F(MainWndOpenClose, ATabOpenedAndClosedFiftyTimesLeavesNothingBehind)
{
    _CUiResponder::_CScope xUi;
    const QString sFile = sampleCopy(QStringLiteral("oc-cycles.kvx"));
    QAction* pOpen = m_pWnd->action(QStringLiteral("Menu.Database.Open"));
    QAction* pClose = m_pWnd->action(QStringLiteral("Menu.Database.Close"));
    ASSERT_TRUE(pOpen && pClose);
    auto fnCycle = [&] {
        _CUiResponder::push(_CAnswer::files({sFile}));
        pOpen->trigger();
        QDbView* pView = m_pWnd->dbView(0);
        if (!pView || !QTest::qWaitFor([pView] { return pView->curContentEditor() != nullptr; }, 5000))
            return false;
        pClose->trigger();
        // The event log keeps every line by design: cleared, as its viewer can, so that
        // the heap shows what the tabs keep.
        _CEventLogItems::s_vEventLogs.clear();
        return m_pWnd->countOfDbViews() == 0;
    };
    // The first tabs fill the caches every later tab shares (icons, fonts, styles).
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(fnCycle()) << i;
    tarnel_test::LiveObjects xLive;
    long long nObjects10 = 0;
    size_t nHeap10 = 0;
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(fnCycle()) << i;
        if (i == 9) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            nObjects10 = xLive.count();
            nHeap10 = ::mallinfo2().uordblks;
        }
    }
    // Whatever the first tabs made once stays; the forty tabs after them leave nothing.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return xLive.count() <= nObjects10;
        },
        5000))
        << xLive.count() - nObjects10 << " more, of those made: " << xLive.survivors().toStdString();
    // A tab used to keep about 120 KB; what is left per tab now is the caches' filling.
    const long long nPerTab =
        (static_cast<long long>(::mallinfo2().uordblks) - static_cast<long long>(nHeap10)) / 40;
    EXPECT_LT(nPerTab, 32 * 1024);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// A save whose index cannot be written (its folder made read-only) is told at once; the
// next open in the program asks whether to update the index. No opens as ever and asks
// again next time; Yes brings the index up to date, so the search finds the new text, and
// the open after that asks nothing.
TEST_F(MainWndOpenClose, AnIndexThatCouldNotBeSavedIsOfferedForUpdateAtTheNextOpen)
{
    _CTempValueChange<bool> xAuto(&g_xOpt.m_bIndexAutoExecOnSave, true);
    _CTempValueChange<bool> xMaint(&g_xOpt.m_bAppPromptOnDbMaintenance, true);
    const QString sFolder = tmp(QStringLiteral("oc-index"));
    QDir(sFolder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(sFolder));
    const QString sFile = sFolder + QStringLiteral("/indexed.kvx");
    ASSERT_TRUE(QFile::rename(sampleCopy(QStringLiteral("oc-index.kvx")), sFile));
    QAction* pOpen = m_pWnd->action(QStringLiteral("Menu.Database.Open"));
    QAction* pSave = m_pWnd->action(QStringLiteral("Menu.Database.Save"));
    QAction* pClose = m_pWnd->action(QStringLiteral("Menu.Database.Close"));
    ASSERT_TRUE(pOpen && pSave && pClose);
    _CUiResponder::_CScope xUi;
    // The message boxes shown since the n-th thing shown (the file dialogs are listed too).
    auto fnBoxes = [](int nFrom) {
        QList<_CUiResponder::_CShown> v;
        for (int i = nFrom; i < _CUiResponder::shown().size(); ++i)
            if (!_CUiResponder::shown().at(i).sKind.isEmpty())
                v << _CUiResponder::shown().at(i);
        return v;
    };
    // Opens through File > Open; nAnswer answers the box the opening may show.
    auto fnOpen = [&](int nAnswer = 0) {
        _CUiResponder::push(_CAnswer::files({sFile}));
        if (nAnswer)
            _CUiResponder::push(_CAnswer::button(nAnswer));
        pOpen->trigger();
        QDbView* p = m_pWnd->dbView(0);
        return p && QTest::qWaitFor([p] { return p->curContentEditor() != nullptr; }, 5000) ? p : nullptr;
    };
    const QString sWord = QStringLiteral("quillwortunsaved");
    auto fnFound = [&] {
        _CQueryItem xQuery(sWord);
        std::vector<_CQueryResult2> v;
        return m_pWnd->runQuery(-1, xQuery, v, false) && !v.empty();
    };

    QDbView* pView = fnOpen();
    ASSERT_NE(pView, nullptr);
    pView->db()->indexDb();
    ASSERT_FALSE(pView->db()->isIndexOutdated());
    pClose->trigger(); // the save below opens the index afresh
    pView = fnOpen();
    ASSERT_NE(pView, nullptr);
    ASSERT_TRUE(fnBoxes(0).isEmpty());
    // Entries count as changed in whole seconds: the note below comes a second later.
    const qint64 tIndexed = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDateTime::currentSecsSinceEpoch() > tIndexed; }, 3000));
    const QString sEntry = _CLocalFile::concatenate(pView->curInfoItem(), QStringLiteral("found.txt"));
    ASSERT_GE(pView->db()->saveUtf8(sEntry, QStringLiteral("a note with ") + sWord, false, false), 0);
    const QFileDevice::Permissions xOld = QFile::permissions(sFolder);
    ASSERT_TRUE(QFile::setPermissions(sFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    {
        tarnel_test::NoPermissionOverride xUser;
        ASSERT_TRUE(xUser.ok());
        _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
        pSave->trigger();
    }
    ASSERT_TRUE(QFile::setPermissions(sFolder, xOld));
    ASSERT_EQ(fnBoxes(0).size(), 1);
    EXPECT_TRUE(fnBoxes(0).at(0).text().contains(QStringLiteral("could not be saved")));
    EXPECT_FALSE(pView->isDirty());
    EXPECT_FALSE(fnFound());
    pClose->trigger();
    ASSERT_EQ(m_pWnd->countOfDbViews(), 0);

    // No: the database opens as ever; the index stays as it was.
    int nShown = _CUiResponder::shown().size();
    ASSERT_NE(fnOpen(QMsgBox::BtnNo), nullptr);
    QList<_CUiResponder::_CShown> vBoxes = fnBoxes(nShown);
    ASSERT_EQ(vBoxes.size(), 1);
    EXPECT_EQ(vBoxes.at(0).sKind, QStringLiteral("Question"));
    EXPECT_TRUE(vBoxes.at(0).text().contains(QStringLiteral("Update the search index now?")));
    EXPECT_TRUE(vBoxes.at(0).vLines.contains(m_pWnd->db(0)->makeIndexFileName()));
    EXPECT_EQ(vBoxes.at(0).vBtnIds, (QList<int>{QMsgBox::BtnYes, QMsgBox::BtnNo}));
    EXPECT_FALSE(fnFound());
    pClose->trigger();

    // Yes: asked again, and the update runs without a question of its own.
    nShown = _CUiResponder::shown().size();
    ASSERT_NE(fnOpen(QMsgBox::BtnYes), nullptr);
    vBoxes = fnBoxes(nShown);
    ASSERT_EQ(vBoxes.size(), 1);
    EXPECT_TRUE(vBoxes.at(0).text().contains(QStringLiteral("Update the search index now?")));
    EXPECT_TRUE(fnFound());
    EXPECT_FALSE(m_pWnd->db(0)->isIndexOutdated());
    pClose->trigger();

    // Whole again: the next open asks nothing.
    nShown = _CUiResponder::shown().size();
    ASSERT_NE(fnOpen(), nullptr);
    EXPECT_TRUE(fnBoxes(nShown).isEmpty());
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
    pClose->trigger();
}

// The index beside the database is another user's file in a folder this user may not write:
// a commit cannot save the index, nor date the index file back. The database file itself
// keeps the mark then (also through a later commit), so opening the database again offers
// to update the index.
TEST_F(MainWndOpenClose, AnIndexThatCannotBeDatedBackIsStillOfferedAtTheNextOpen)
{
    _CTempValueChange<bool> xAuto(&g_xOpt.m_bIndexAutoExecOnSave, true);
    const QString sDir = tmp(QStringLiteral("oc-idxdir"));
    QDir(sDir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(sDir));
    const QString sDb = sDir + QStringLiteral("/idx.kvx");
    const QString sIndex = sDir + QStringLiteral("/idx.dbindex");
    {
        _CDbItem x;
        int nErr = 0;
        ASSERT_TRUE(x.create(sDb, 0, QString(), true, nErr)) << nErr;
        ASSERT_TRUE(x.getFolder(QStringLiteral("/Viduruvid/data/a/"), true));
        ASSERT_GE(x.saveUtf8(QStringLiteral("/Viduruvid/data/a/_~_~_notes.txt"), QStringLiteral("first"),
                             false, false),
                  0);
        ASSERT_TRUE(x.commitChanges(nErr)) << nErr;
        x.indexDb();
        ASSERT_TRUE(x.close());
    }
    ASSERT_TRUE(QFileInfo(sIndex).size() > 0);
    ASSERT_EQ(::chown(QFile::encodeName(sIndex).constData(), 12345, 12345), 0);
    ASSERT_TRUE(QFile::setPermissions(sIndex, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(sDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther));
    _CUiResponder::_CScope xUi;
    {
        tarnel_test::NoPermissionOverride xUser;
        ASSERT_TRUE(xUser.ok());
        QDbView* pView = m_pWnd->openMountDb(sDb, false);
        ASSERT_NE(pView, nullptr);
        ASSERT_FALSE(pView->isReadonly());
        EXPECT_TRUE(_CUiResponder::shown().isEmpty());
        ASSERT_GE(m_pWnd->db(0)->saveUtf8(QStringLiteral("/Viduruvid/data/a/later.txt"),
                                          QStringLiteral("later words"), false, false),
                  0);
        // Told at once that the index could not be saved.
        _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
        EXPECT_TRUE(pView->commitChanges());
        ASSERT_EQ(_CUiResponder::shown().size(), 1);
        EXPECT_TRUE(_CUiResponder::shown()[0].text().contains(QStringLiteral("could not be saved")));
        // A later commit that does not touch the index gives the file a new time; the mark stays.
        g_xOpt.m_bIndexAutoExecOnSave = false;
        ASSERT_GE(m_pWnd->db(0)->saveUtf8(QStringLiteral("/Viduruvid/data/a/last.txt"),
                                          QStringLiteral("last"), false, false),
                  0);
        EXPECT_TRUE(pView->commitChanges());
        m_pWnd->closeAllDbs();

        // Opened again: the offer to bring the index up to date.
        _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
        ASSERT_NE(m_pWnd->openMountDb(sDb, false), nullptr);
        m_pWnd->closeAllDbs();
    }
    (void)QFile::setPermissions(sDir,
                                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(_CUiResponder::shown().size(), 2);
    const _CUiResponder::_CShown& x = _CUiResponder::shown()[1];
    EXPECT_EQ(x.sKind, QStringLiteral("Question"));
    EXPECT_TRUE(x.text().contains(QStringLiteral("could not be saved when it was last changed")))
        << x.text().toStdString();
    EXPECT_TRUE(x.vLines.contains(sIndex));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// A link to a database opens the file it leads to, as the same database as the target (one
// tab, one object, one lock); a file on a read-only file system is told as that, with the
// offer to open it read-only.
TEST_F(MainWndOpenClose, LinksOpenTheirTargetAndAReadonlyFileSystemIsTold)
{
    _CUiResponder::_CScope xUi;
    const QString sTarget = sampleCopy(QStringLiteral("oc-target.kvx"));
    const QString sLink = tmp(QStringLiteral("oc-link.kvx"));
    QFile::remove(sLink);
    ASSERT_TRUE(QFile::link(sTarget, sLink));
    QDbView* pView = m_pWnd->openMountDb(sLink, false);
    ASSERT_NE(pView, nullptr) << qPrintable(
        _CUiResponder::shown().isEmpty() ? QString() : _CUiResponder::shown().last().text());
    EXPECT_FALSE(pView->isReadonly());
    EXPECT_EQ(pView->dbFile(), QFileInfo(sTarget).canonicalFilePath());
    EXPECT_EQ(m_pWnd->openMountDb(sTarget, false), pView);
    EXPECT_EQ(m_pWnd->countOfDbViews(), 1);
    EXPECT_EQ(g_vDbItems.size(), 1);
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
    m_pWnd->closeAllDbs();

    tarnel_test::TempDir xFolder;
    tarnel_test::ReadonlyMount xMount(xFolder.path());
    if (!xMount.ok())
        GTEST_SKIP() << "no right to mount a file system here";
    const QString sFile = QString::fromStdString(xFolder.file("oc-rofs.kvx"));
    ASSERT_TRUE(QFile::copy(sTarget, sFile));
    ASSERT_TRUE(xMount.readonly());
    for (const bool bYes : {false, true}) {
        const int nShown = _CUiResponder::shown().size();
        _CUiResponder::push(_CAnswer::button(bYes ? QMsgBox::BtnYes : QMsgBox::BtnNo));
        QDbView* p = m_pWnd->openMountDb(sFile, false);
        ASSERT_EQ(_CUiResponder::shown().size(), nShown + 1) << bYes;
        const _CUiResponder::_CShown& x = _CUiResponder::shown().last();
        EXPECT_EQ(x.sKind, QStringLiteral("Question"));
        EXPECT_TRUE(x.text().contains(QStringLiteral("read-only file system"))) << qPrintable(x.text());
        EXPECT_FALSE(x.text().contains(QStringLiteral("Permission denied"))) << qPrintable(x.text());
        EXPECT_TRUE(x.vLines.contains(QStringLiteral("Open the database read-only?")));
        EXPECT_EQ(p != nullptr, bYes);
        if (p)
            EXPECT_TRUE(p->isReadonly());
    }
    m_pWnd->closeAllDbs();
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

namespace {
// Save changes as the user chooses it.
void saveChanges(QMainWnd& xWnd)
{
    xWnd.onUI_UpdateState();
    QAction* p = xWnd.action(QStringLiteral("Menu.Database.Save"));
    ASSERT_TRUE(p && p->isEnabled());
    p->trigger();
}
} // namespace

// A sync tool renames another copy over the open database: Save changes writes nothing to
// the file now at that path, says so in one box and offers to save the database, with its
// unsaved change, under another name, where it then goes on.
TEST_F(MainWndOpenClose, ADatabaseFileRenamedOverIsNeverWrittenAndGoesOnUnderANewName)
{
    _CUiResponder::_CScope xUi;
    QString sEntry;
    const QString sFile = openModified(QStringLiteral("oc-sync.kvx"), sEntry);
    ASSERT_FALSE(sFile.isEmpty());
    QDbView* pView = m_pWnd->dbView(0);
    const QString sOther = sampleCopy(QStringLiteral("oc-sync-other.kvx"));
    ASSERT_EQ(::rename(QFile::encodeName(sOther).constData(), QFile::encodeName(sFile).constData()), 0);
    const std::string sForeign = tarnel_test::readFileBytes(sFile.toStdString());

    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
    saveChanges(*m_pWnd);
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    const _CUiResponder::_CShown& x = _CUiResponder::shown().at(0);
    EXPECT_EQ(x.sKind, QStringLiteral("Question"));
    EXPECT_TRUE(x.text().contains(QStringLiteral("replaced, moved or removed by another program")))
        << qPrintable(x.text());
    EXPECT_TRUE(x.vLines.contains(sFile));
    EXPECT_EQ(tarnel_test::readFileBytes(sFile.toStdString()), sForeign);
    EXPECT_TRUE(pView->isDirty());

    // Saved under a new name: the database goes on from there with the change.
    const QString sNew = tmp(QStringLiteral("oc-sync-saved.kvx"));
    QFile::remove(sNew);
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnYes));
    _CUiResponder::push(_CAnswer::files({sNew}));
    saveChanges(*m_pWnd);
    ASSERT_EQ(_CUiResponder::shown().size(), 3);
    EXPECT_EQ(_CUiResponder::shown().at(2).sClass, QStringLiteral("QFileDialog"));
    EXPECT_EQ(tarnel_test::readFileBytes(sFile.toStdString()), sForeign);
    EXPECT_EQ(pView->dbFile(), sNew);
    EXPECT_FALSE(pView->isDirty());
    EXPECT_EQ(m_pWnd->dbTabs()->tabText(0), QStringLiteral("oc-sync-saved"));
    const QString sLater = _CLocalFile::concatenate(pView->curInfoItem(), QStringLiteral("later.txt"));
    ASSERT_GE(m_pWnd->db(0)->saveUtf8(sLater, QStringLiteral("later text"), false, false), 0);
    saveChanges(*m_pWnd);
    EXPECT_EQ(_CUiResponder::shown().size(), 3);
    m_pWnd->closeAllDbs();
    EXPECT_TRUE(storedHas(sNew, sEntry));
    EXPECT_TRUE(storedHas(sNew, sLater));
    EXPECT_EQ(tarnel_test::readFileBytes(sFile.toStdString()), sForeign);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// Saved under another name after a sync tool renamed another copy over it: the new
// database's search finds every note and title, the new change too, with no step by the
// user, also after it is opened again.
TEST_F(MainWndOpenClose, ADatabaseSavedUnderAnotherNameKeepsItsWholeIndex)
{
    _CTempValueChange<bool> xAuto(&g_xOpt.m_bIndexAutoExecOnSave, true);
    _CUiResponder::_CScope xUi;
    const QString sFile = sampleCopy(QStringLiteral("oc-saveas-index.kvx"));
    QFile::remove(tmp(QStringLiteral("oc-saveas-index.dbindex")));
    ASSERT_TRUE(m_pWnd->openMountDb(sFile, false));
    m_pWnd->db(0)->indexDb();
    const QString sItem = app_test::itemTitled(*m_pWnd->db(0), QStringLiteral("Welcome to Tarnel"));
    ASSERT_FALSE(sItem.isEmpty());
    ASSERT_GT(m_pWnd->db(0)->saveUtf8(_CLocalFile::concatenate(sItem, QStringLiteral("quill.txt")),
                                      QStringLiteral("a note of quillwortsaveas"), false, false),
              0);
    const QString sOther = sampleCopy(QStringLiteral("oc-saveas-index-other.kvx"));
    ASSERT_EQ(::rename(QFile::encodeName(sOther).constData(), QFile::encodeName(sFile).constData()), 0);
    const QString sNew = tmp(QStringLiteral("oc-saveas-index-saved.kvx"));
    QFile::remove(sNew);
    QFile::remove(tmp(QStringLiteral("oc-saveas-index-saved.dbindex")));
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnYes));
    _CUiResponder::push(_CAnswer::files({sNew}));
    saveChanges(*m_pWnd);
    ASSERT_EQ(m_pWnd->dbView(0)->dbFile(), sNew);
    auto fnHits = [&](const char* pszWord) {
        _CQueryItem xQuery{QString::fromLatin1(pszWord)};
        std::vector<_CQueryResult2> v;
        return m_pWnd->runQuery(-1, xQuery, v, false) ? int(v.size()) : -1;
    };
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n ? "opened again" : "saved");
        EXPECT_FALSE(m_pWnd->db(0)->isIndexOutdated());
        EXPECT_EQ(fnHits("quillwortsaveas"), 1);
        EXPECT_GT(fnHits("Welcome"), 0);   // a title saved before the rename
        EXPECT_GT(fnHits("vegetable"), 0); // a note's word
        m_pWnd->closeAllDbs();
        ASSERT_TRUE(m_pWnd->openMountDb(sNew, false));
    }
    m_pWnd->closeAllDbs();
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// The open database's file replaced by another database between two opens: the index
// beside it answered searches with the old file's words, and the results showed an empty
// database row. Opened again, its search finds the new file's words only, and a search
// without a hit lists no row at all.
TEST_F(MainWndOpenClose, AnIndexOfTheFileThatWasThereBeforeIsNotUsed)
{
    _CTempValueChange<bool> xAuto(&g_xOpt.m_bIndexAutoExecOnSave, true);
    _CUiResponder::_CScope xUi;
    const QString sFile = sampleCopy(QStringLiteral("oc-foreign.kvx"));
    QFile::remove(tmp(QStringLiteral("oc-foreign.dbindex")));
    ASSERT_TRUE(m_pWnd->openMountDb(sFile, false));
    m_pWnd->db(0)->indexDb();
    m_pWnd->closeAllDbs();
    const QString sOther = tmp(QStringLiteral("oc-foreign-other.kvx"));
    QFile::remove(sOther);
    {
        _CDbItem x;
        int nErr = 0;
        ASSERT_TRUE(x.create(sOther, 0, QString(), true, nErr)) << nErr;
        const QString sItem = _CDbLayout::sDataRoot + QStringLiteral("f/");
        ASSERT_TRUE(x.getFolder(sItem, true));
        ASSERT_TRUE(x.setHint(sItem, QStringLiteral("Foreign quillwortforeign")));
        _CTempValueChange<bool> xNoIndex(&g_xOpt.m_bIndexAutoExecOnSave, false);
        ASSERT_TRUE(x.commitChanges(nErr)) << nErr;
        ASSERT_TRUE(x.close());
    }
    ASSERT_EQ(::rename(QFile::encodeName(sOther).constData(), QFile::encodeName(sFile).constData()), 0);

    ASSERT_TRUE(m_pWnd->openMountDb(sFile, false));
    QSearchResList* pList = m_pWnd->searchResPane()->list();
    auto fnListed = [&](const char* pszWord) {
        _CQueryItem xQuery{QString::fromLatin1(pszWord)};
        std::vector<_CQueryResult2> v;
        EXPECT_TRUE(m_pWnd->runQuery(-1, xQuery, v, true)) << pszWord;
        QStringList vRows;
        for (int i = 0; i < pList->topLevelItemCount(); ++i) {
            vRows << QStringLiteral("db");
            for (int k = 0; k < pList->topLevelItem(i)->childCount(); ++k)
                vRows << pList->topLevelItem(i)->child(k)->text(QSearchResList::ColTitle);
        }
        return vRows;
    };
    EXPECT_EQ(fnListed("Welcome"), QStringList());
    EXPECT_EQ(fnListed("vegetable"), QStringList());
    EXPECT_EQ(fnListed("quillwortforeign"),
              (QStringList{QStringLiteral("db"), QStringLiteral("Foreign quillwortforeign")}));
    m_pWnd->closeAllDbs();
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// A folder table is found damaged by a read after a change was made (no pane had read it
// before): the view turns read-only, and the box says the change cannot go into the
// damaged file and offers a copy. Declined, the change stays and Save offers the copy
// again; saved under a new name, the database goes on there with the change, its panes and
// editors taking edits again as they did, and the damaged file is not written.
TEST_F(MainWndOpenClose, ADamagedTableMetAfterAChangeOffersACopyThatGoesOn)
{
    _CUiResponder::_CScope xUi;
    const QString sFile = tmp(QStringLiteral("oc-late.kvx"));
    const QString R = QStringLiteral("/Viduruvid/data/");
    QFile::remove(sFile);
    {
        _CDbItem x;
        int nErr = 0;
        ASSERT_TRUE(x.create(sFile, 0, QString(), true, nErr)) << nErr;
        ASSERT_TRUE(x.getFolder(R + QStringLiteral("i0/"), true) &&
                    x.getFolder(R + QStringLiteral("late/deep/"), true));
        ASSERT_GE(x.saveUtf8(R + QStringLiteral("i0/_~_~_notes.html"),
                             QStringLiteral("<html><body><p>note</p></body></html>"), false, true),
                  0);
        ASSERT_GE(x.saveUtf8(R + QStringLiteral("late/deep/a.txt"), QStringLiteral("a"), false, false), 0);
        ASSERT_TRUE(x.commitChanges(nErr)) << nErr;
        x.close();
    }
    ASSERT_TRUE(tarnel_test::damageFolderTable(sFile, "Viduruvid/data/late/deep"));

    QPointer<QDbView> pView = m_pWnd->openMountDb(sFile, false);
    ASSERT_NE(pView, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pView && !pView->curInfoItem().isEmpty(); }, 20000));
    QHtmlEditQwk* pHtml = pView->htmlEdit();
    _CEditInterface* pEditor = pView->curContentEditor();
    ASSERT_TRUE(pHtml && pEditor == pHtml);
    // The note's page has its mode once its scripts have set it up.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pHtml->_property(QStringLiteral("bInitCompleted")).toBool(); }, 30000));
    const bool bEditorReadonly = pEditor->isReadonly();
    ASSERT_FALSE(pView->isReadonly());
    // A change (its bytes are stored at once; the commit that would make them part of the
    // database is what the damage must not let through).
    const QString sEntry = R + QStringLiteral("i0/unsaved.txt");
    ASSERT_GE(m_pWnd->db(0)->saveUtf8(sEntry, QStringLiteral("new text"), false, false), 0);
    const std::string sBytes = tarnel_test::readFileBytes(sFile.toStdString());

    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
    std::vector<_CQsfEntryEx> v;
    m_pWnd->db(0)->listFiles(R + QStringLiteral("late/deep/"), v, true);
    EXPECT_TRUE(pView->isReadonly());
    ASSERT_TRUE(QTest::qWaitFor([] { return _CUiResponder::shown().size() == 1; }, 20000));
    const _CUiResponder::_CShown& x = _CUiResponder::shown().at(0);
    EXPECT_EQ(x.sKind, QStringLiteral("Question"));
    EXPECT_TRUE(x.text().contains(QStringLiteral("cannot go into the damaged file"))) << qPrintable(x.text());
    EXPECT_TRUE(x.vLines.contains(sFile));
    EXPECT_TRUE(x.vLines.contains(R + QStringLiteral("late/deep/")));
    EXPECT_TRUE(pEditor->isReadonly());
    EXPECT_FALSE(pView->outlineView()->m_bEditable);
    EXPECT_TRUE(pView->isDirty());

    const QString sNew = tmp(QStringLiteral("oc-late-saved.kvx"));
    QFile::remove(sNew);
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnYes));
    _CUiResponder::push(_CAnswer::files({sNew}));
    saveChanges(*m_pWnd);
    ASSERT_EQ(_CUiResponder::shown().size(), 3);
    EXPECT_EQ(_CUiResponder::shown().at(1).text(), x.text());
    EXPECT_EQ(_CUiResponder::shown().at(2).sClass, QStringLiteral("QFileDialog"));
    EXPECT_EQ(pView->dbFile(), sNew);
    EXPECT_FALSE(pView->isReadonly());
    EXPECT_FALSE(pView->isDirty());
    EXPECT_EQ(pEditor->isReadonly(), bEditorReadonly);
    EXPECT_TRUE(pView->outlineView()->m_bEditable);
    m_pWnd->closeAllDbs();
    EXPECT_TRUE(storedHas(sNew, sEntry));
    EXPECT_EQ(tarnel_test::readFileBytes(sFile.toStdString()), sBytes);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// Ended by a signal while the open database is damaged and its plain note holds typed text
// (the copy its box offered declined): the text goes into a recovery file beside the
// database, never through a link that stands at the file's name (the next name is taken,
// and the link's target keeps its bytes), and into the settings folder when the database's
// folder takes no new file. The settings the end writes name the file for the next start.
TEST_F(MainWndOpenClose, EndedBySignalTheTextADamagedDatabaseCannotTakeGoesIntoARecoveryFile)
{
    tarnel_test::NoPermissionOverride xAsUser;
    ASSERT_TRUE(xAsUser.ok());
    _CTempValueChange<bool> xEditMode(&g_xOpt.m_bContentOpenInEditModeDefContents, true);
    _CClock::_CFixed xNow(QDateTime(QDate(2026, 5, 4), QTime(3, 2, 1)));
    const QString R = QStringLiteral("/Viduruvid/data/");
    const QString sWord = QStringLiteral("zqxRECOVERzqx");
    const QString sIni = g_xOpt.getAppIniConfigFilePath(g_xOpt.m_bPortableIni);
    for (bool bWritable : {true, false}) {
        SCOPED_TRACE(bWritable ? "a link at the name" : "the database's folder takes no file");
        _CUiResponder::_CScope xUi;
        const QString sFolder = tmp(QStringLiteral("oc-recover-%1").arg(int(bWritable)));
        QDir(sFolder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(sFolder));
        const QString sFile = sFolder + QStringLiteral("/rec.kvx");
        {
            _CDbItem x;
            int nErr = 0;
            ASSERT_TRUE(x.create(sFile, 0, QString(), true, nErr)) << nErr;
            ASSERT_TRUE(x.getFolder(R + QStringLiteral("i0/"), true) &&
                        x.setHint(R + QStringLiteral("i0/"), QStringLiteral("Plan")) &&
                        x.getFolder(R + QStringLiteral("late/deep/"), true));
            ASSERT_GE(
                x.saveUtf8(R + QStringLiteral("i0/_~_~_notes.txt"), QStringLiteral("note"), false, false), 0);
            ASSERT_GE(x.saveUtf8(R + QStringLiteral("late/deep/a.txt"), QStringLiteral("a"), false, false),
                      0);
            ASSERT_TRUE(x.commitChanges(nErr)) << nErr;
            x.close();
        }
        ASSERT_TRUE(tarnel_test::damageFolderTable(sFile, "Viduruvid/data/late/deep"));
        const QString sTarget = tmp(QStringLiteral("oc-recover-target.txt"));
        const QString sLink = sFolder + QStringLiteral("/rec.Plan.recovered-20260504-030201.txt");
        if (bWritable) {
            QFile::remove(sTarget);
            QFile f(sTarget);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("keep") == 4);
            f.close();
            ASSERT_TRUE(QFile::link(sTarget, sLink));
        }
        if (!m_pWnd) {
            // A window as the fixture makes it: nothing of the last round to reopen.
            g_xOpt.m_vMRUDBs.clear();
            g_xOpt.m_nMRUDBsAutoLoadMaxNum = 0;
            ASSERT_TRUE(app_test::makeAndAwaitStartUp([this] {
                m_pWnd =
                    std::make_unique<QMainWnd>(static_cast<_CApplication*>(QCoreApplication::instance()));
            }));
        }
        QPointer<QDbView> pView = m_pWnd->openMountDb(sFile, false);
        ASSERT_TRUE(pView);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return pView && pView->curContentEditor() == pView->plainEdit() &&
                       !pView->plainEdit()->isReadOnly();
            },
            20000));
        ASSERT_TRUE(app_test::showActive(m_pWnd.get()));
        QPlainTextEdit* pEdit = pView->plainEdit();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pEdit->isEnabled(); }, 5000));
        QTest::mouseClick(pEdit->viewport(), Qt::LeftButton, {}, QPoint(pEdit->viewport()->width() / 2, 10));
        QTest::keyClicks(pEdit->viewport(), sWord);
        ASSERT_TRUE(pView->isDirty());
        // The damage met: the box's offer of a copy is declined.
        _CUiResponder::push(_CAnswer::button(QMsgBox::BtnNo));
        std::vector<_CQsfEntryEx> v;
        pView->db()->listFiles(R + QStringLiteral("late/deep/"), v, true);
        ASSERT_TRUE(QTest::qWaitFor([] { return _CUiResponder::shown().size() == 1; }, 20000));
        EXPECT_TRUE(
            _CUiResponder::shown().at(0).text().contains(QLatin1String("cannot go into the damaged file")))
            << qPrintable(_CUiResponder::shown().at(0).text());
        const std::string sBytes = tarnel_test::readFileBytes(sFile.toStdString());
        if (!bWritable)
            ASSERT_TRUE(QFile::setPermissions(sFolder, QFile::ReadOwner | QFile::ExeOwner));
        g_xOpt.m_vAppRecoveryFiles.clear();
        m_pWnd->closeWithoutQuestions();
        QFile::setPermissions(sFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_pWnd.reset();

        EXPECT_TRUE(tarnel_test::readFileBytes(sFile.toStdString()) == sBytes)
            << "the damaged file was written";
        ASSERT_EQ(g_xOpt.m_vAppRecoveryFiles.size(), 1);
        const QString sKept = g_xOpt.m_vAppRecoveryFiles.at(0);
        EXPECT_EQ(QFileInfo(sKept).absolutePath(), bWritable ? sFolder : QFileInfo(sIni).absolutePath());
        EXPECT_TRUE(
            QFileInfo(sKept).fileName().startsWith(QLatin1String("rec.Plan.recovered-20260504-030201")))
            << sKept.toStdString();
        EXPECT_TRUE(_CProgramRun::readText(sKept).contains(sWord)) << sKept.toStdString();
        EXPECT_TRUE(_CProgramRun::readText(sIni).contains(sKept));
        if (bWritable) {
            EXPECT_NE(sKept, sLink);
            EXPECT_EQ(_CProgramRun::readText(sTarget), QStringLiteral("keep"));
        }
        QFile::remove(sKept);
        g_xOpt.m_vAppRecoveryFiles.clear();
        g_xOpt.m_nMRUDBsAutoLoadMaxNum = 0;
        EXPECT_EQ(_CUiResponder::unanswered(), 0);
    }
}

// Another program writes over the open database in place (the same file, its lock not
// honoured): Save changes writes nothing into it and says so; the change stays in memory.
TEST_F(MainWndOpenClose, ADatabaseFileWrittenOverInPlaceIsNotWrittenAgain)
{
    _CUiResponder::_CScope xUi;
    QString sEntry;
    const QString sFile = openModified(QStringLiteral("oc-inplace.kvx"), sEntry);
    ASSERT_FALSE(sFile.isEmpty());
    // The other program's own file: another database with bytes of its own after it.
    const std::string sOther =
        tarnel_test::readFileBytes(sampleCopy(QStringLiteral("oc-inplace-other.kvx")).toStdString()) +
        std::string(3000, 'x');
    {
        QFile f(sFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(sOther.data(), qint64(sOther.size())), qint64(sOther.size()));
    }
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
    saveChanges(*m_pWnd);
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    const _CUiResponder::_CShown& x = _CUiResponder::shown().at(0);
    EXPECT_EQ(x.sKind, QStringLiteral("Critical"));
    EXPECT_TRUE(x.text().contains(QStringLiteral("written by another program"))) << qPrintable(x.text());
    EXPECT_EQ(tarnel_test::readFileBytes(sFile.toStdString()), sOther);
    EXPECT_TRUE(m_pWnd->dbView(0)->isDirty());
    // Asked again, the same: nothing reaches the file.
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
    saveChanges(*m_pWnd);
    EXPECT_EQ(_CUiResponder::shown().size(), 2);
    m_pWnd->closeAllDbs();
    EXPECT_EQ(tarnel_test::readFileBytes(sFile.toStdString()), sOther);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}
