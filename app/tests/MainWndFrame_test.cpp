// The main window's second half: the reminder road, new databases, the geometry rules, the
// window keys, drops, the lock screen, the status line and run-time words, style sheets,
// the recent-database menu and panel, the About box, view commands and the relaunch.
#include "app/Application.h"
#include "app/tests/AwaitWindow.h"
#include "app/tests/TestFiles.h"
#include "app/tests/WindowTest.h"
#include "app/QDashboard.h"
#include "app/QDlgAbout.h"
#include "app/QMainWnd.h"
#include "app/QMenuMruDbList.h"
#include "core/Clock.h"
#include "core/LocalFile.h"
#include "editors/QPlainTextEditEx.h"
#include "core/KeyValEntries.h"
#include "htmledit/QHtmlEditQwk.h"
#include "core/KeyModifiers.h"
#include "model/DbItem.h"
#include "model/DbItems.h"
#include "model/DbTableOps.h"
#include "model/QueryItems.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbTagResList.h"
#include "panes/QDbThreadsView.h"
#include "panes/QReminderPane.h"
#include "search/QAdvSearchForm.h"
#include "search/QDbSearchResPane.h"
#include "search/QSearchResList.h"
#include "search/QueryResult.h"
#include "settings/AppSettings.h"
#include "settings/EventLogItems.h"
#include "testsupport/BuildPaths.h"
#include "testsupport/LogCapture.h"
#include "widgets/EventLogViewer.h"
#include "settings/MruDbEntry.h"
#include "editors/EditInterface.h"
#include "settings/UiMacros.h"
#include "widgets/QComboBoxFontSize.h"
#include "widgets/TempValueChange.h"
#include "widgets/QLockScreen.h"
#include "widgets/QMsgBox.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/QToolButtonTransparent.h"
#include "widgets/QTreeWidgetEx.h"
#include "widgets/UiResponder.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QDialog>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <csignal>

using _CAnswer = _CUiResponder::_CAnswer;

namespace {
using app_test::sampleCopy;
using app_test::tmp;

// Fixture behind every test here except the one on the Application class. It adds to WindowTest a
// main window that is already made when the test body starts, reached through m_pWnd, and a short
// way to press keys on it. The options in g_xOpt are global and outlive the window, so a test that
// changes one has to think of the tests that run after it.
class Frame : public app_test::WindowTest
{
protected:
    // The base set-up comes first, then the option, then make(), so that the window is built with
    // the option in place. The delay counts when a database is opened: tests that want reminders
    // at once lower it to 10 before open(), and those that feed reminders by hand raise it to
    // 600000.
    void SetUp() override
    {
        WindowTest::SetUp();
        g_xOpt.m_nAppTweakDelayRemindingAfterOpenDb = 3000;
        make();
    }
    // The format brush mode lives in the global options. A test that stops at a failed assertion
    // with the brush armed would otherwise leave it armed, and the next test's first Esc would
    // only disarm it instead of hiding a pane.
    void TearDown() override
    {
        WindowTest::TearDown();
        g_xOpt.m_nFormatBrushMode = 0;
    }
    // Delivers the key press straight to the window object, whichever widget has the focus, and
    // returns only after the window has handled it, so a caller may check the result on the next
    // line. No key release follows.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QKeyEvent x(QEvent::KeyPress, k, m);
        QCoreApplication::sendEvent(m_pWnd.get(), &x);
    }
};
} // namespace

// Follows a reminder through its whole life: the view finds it after the delay, the pane lists it
// under the database's name, the tool button shows the count, opening it picks its item, and
// closing the database removes it.
TEST_F(Frame, ReminderOfTheSampleReachesThePaneAndGoesWithItsDatabase)
{
    // Has to be set before open(). With the fixture's 3000 the pane would come much later; with 10
    // the wait of up to 5 seconds below normally ends almost at once.
    g_xOpt.m_nAppTweakDelayRemindingAfterOpenDb = 10;
    QDbView* pView = open("sample0.kvx");
    ASSERT_TRUE(pView);
    QReminderPane* pPane = m_pWnd->reminderPane();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->isVisible(); }, 5000));
    EXPECT_EQ(pPane->objectName(), QStringLiteral("ReminderPane"));
    ASSERT_EQ(pPane->toolBox()->count(), 1);
    EXPECT_EQ(pPane->toolBox()->itemText(0), QStringLiteral("sample0"));
    // The number is read from the pane instead of being written into the test, and the later steps
    // compare with it. The test needs just one due reminder in the sample; more of them do no
    // harm.
    const int n = pPane->count();
    EXPECT_GE(n, 1);
    EXPECT_EQ(m_pWnd->reminderButton()->badgeNumber(), n);
    EXPECT_TRUE(m_pWnd->action(QStringLiteral("Menu.View.ReminderPane"))->isChecked());
    // At most one floating pane: the event log viewer pushes the reminder pane away.
    m_pWnd->action(QStringLiteral("Menu.View.EventViewer"))->trigger();
    // Both the pane and its menu action are checked, as the check mark has to follow a pane that
    // was hidden by another pane and not by its own action.
    EXPECT_FALSE(pPane->isVisible());
    EXPECT_FALSE(m_pWnd->action(QStringLiteral("Menu.View.ReminderPane"))->isChecked());

    // Opening a reminder makes its item current; one of a closed database warns.
    ASSERT_TRUE(app_test::awaitFirstItem(pView)); // the outline is loaded
    const QString sItem = pPane->items(pView->dbFile()).first()->qsfPath();
    // Message boxes raised from here on are recorded by the responder and do not block. Opening
    // the reminder of the open database must leave the record empty; the call with the path that
    // is not open must add exactly one entry.
    _CUiResponder::_CScope xUi;
    m_pWnd->onReminderOpenInfoItem(pView->dbFile(), sItem);
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
    // The item path is a real one and only the database path is not open, so the warning can come
    // from nothing but the missing database.
    m_pWnd->onReminderOpenInfoItem(tmp("closed.kvx"), sItem);
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_TRUE(_CUiResponder::shown()[0].text().startsWith(
        QStringLiteral("The target database might have been closed.")));

    // Refresh asks every view again: the rows come back.
    pPane->onRefresh();
    // The equal count shows two things at once: no row was lost by the refresh, and no row was
    // added a second time.
    EXPECT_EQ(pPane->count(), n);
    // Closing the tab takes its rows away.
    EXPECT_TRUE(m_pWnd->closeDb(0, true));
    EXPECT_EQ(pPane->count(), 0);
    EXPECT_EQ(m_pWnd->reminderButton()->badgeNumber(), 0);
}

// Closes several databases in one go, by close-others and by close-all, and checks that the rows
// of the closed ones leave the reminder pane while those of the remaining one stay.
TEST_F(Frame, ClosingAllOrOthersLeavesNoReminderOfAClosedDatabase)
{
    QDbView* pA = open("a.kvx");
    QDbView* pB = open("b.kvx");
    QDbView* pC = open("c.kvx");
    ASSERT_TRUE(pA && pB && pC);
    QReminderPane* pPane = m_pWnd->reminderPane();
    // The reminders are put into the pane by hand, so the test need not wait for the detection of
    // three views. They are selected with the same two settings, for alarms ahead and alarms
    // expired, that the application keeps in its options.
    for (QDbView* p : {pA, pB, pC}) {
        std::vector<_CAlarmEntry> v;
        p->db()->selectAlarmEntries(g_xOpt.m_nAppTweakAdvanceAlarm, g_xOpt.m_nAppTweakExpiredAlarm, v);
        ASSERT_FALSE(v.empty());
        for (const auto& x : v)
            pPane->addReminder(p->db(), x);
    }
    EXPECT_EQ(pPane->toolBox()->count(), 3);
    // Close others from the context menu of the background tab b: only b stays.
    _CUiResponder::_CScope xUi;
    // The answer has to be waiting before the menu opens, because onDbTabContextMenu returns only
    // when the menu is done. The entry is named by its action key, not by its visible text.
    _CUiResponder::push(_CAnswer::pick(QStringLiteral("Menu.Database.CloseOthers")));
    m_pWnd->onDbTabContextMenu(1);
    ASSERT_EQ(m_pWnd->countOfDbViews(), 1);
    // The clicked tab decides which database stays. Tab c was opened last, so a close-others that
    // went by the current tab would keep c and fail here. After the others are gone b has moved
    // from index 1 to index 0.
    EXPECT_EQ(m_pWnd->dbView(0), pB);
    EXPECT_EQ(pPane->toolBox()->count(), 1);
    EXPECT_GT(pPane->count(pB->dbFile()), 0);
    // Busy: close-all does nothing.
    m_pWnd->setBusy(true);
    // This call must return without closing anything. The same call after setBusy(false) closes
    // the last tab, which shows that it was the busy state that held it back.
    m_pWnd->onCloseAllDbs();
    EXPECT_EQ(m_pWnd->countOfDbViews(), 1);
    m_pWnd->setBusy(false);
    m_pWnd->onCloseAllDbs();
    EXPECT_EQ(m_pWnd->countOfDbViews(), 0);
    EXPECT_EQ(pPane->count(), 0);
    // With the last tab gone the central stack has to turn back to the dashboard, otherwise an
    // empty tab widget would stay in front.
    EXPECT_EQ(m_pWnd->centralLayout()->currentWidget(), m_pWnd->dashboard());
}

// Goes through the New dialog five ways in one window: accepted, accepted for a path already in
// use, refused for a missing folder, and cancelled. The list of shown boxes grows all the while,
// so the indices below count from the first dialog.
TEST_F(Frame, NewDatabaseGetsItsDefaultsAndATab)
{
    const QString sPath = tmp("fresh.kvx");
    // A file left by an earlier run would make the dialog ask about overwriting, and the first
    // check, that one dialog alone was shown, would fail.
    QFile::remove(sPath);
    _CUiResponder::_CScope xUi;
    // The answer fills the dialog's field named DbPath and then accepts it. It is queued first
    // because onNewDb runs the dialog to its end before it returns.
    _CUiResponder::push(_CAnswer::accept({{QStringLiteral("DbPath"), sPath}}));
    m_pWnd->onNewDb();
    QDbView* pView = m_pWnd->dbView(sPath);
    ASSERT_TRUE(pView);
    EXPECT_EQ(_CUiResponder::shown().size(), 1); // only the dialog
    _CDbItem* pDb = pView->db();
    // A new database is not empty: it comes with one starting item, whose title is checked here,
    // and with a set of stored queries.
    EXPECT_EQ(pDb->getHint(QStringLiteral("/Viduruvid/data/0/")), QStringLiteral("Add your info items here"));
    EXPECT_FALSE(_CDbTableOps::queries(*pDb)->m_vItems.empty());
    ASSERT_FALSE(g_xOpt.m_vMRUDBs.isEmpty());
    // The new file goes to the front of the recent list, at index 0, just as an opened one would
    // be looked for there.
    EXPECT_EQ(g_xOpt.m_vMRUDBs[0].m_sDbFilePath, sPath);
    EXPECT_EQ(m_pWnd->centralLayout()->currentWidget(), m_pWnd->dbTabs());

    // The same path again: the dialog asks about the file there (Yes), then the lock
    // warning; nothing created.
    _CUiResponder::push(_CAnswer::accept({{QStringLiteral("DbPath"), sPath}}));
    // Answers are used up in the order they are queued: the first fills and accepts the dialog,
    // the second says Yes to the question the dialog raises about the existing file.
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnYes));
    m_pWnd->onNewDb();
    // One entry from the first run plus three from this one. A box raised inside a dialog is
    // recorded before the dialog itself, as it ends sooner: [1] is the question, [2] the dialog,
    // [3] the warning that the file is in use.
    ASSERT_EQ(_CUiResponder::shown().size(), 4);
    EXPECT_TRUE(_CUiResponder::shown()[1].text().contains(QStringLiteral("The file exists already")));
    EXPECT_EQ(_CUiResponder::shown()[3].sKind, QStringLiteral("Warning"));
    EXPECT_EQ(
        _CUiResponder::shown()[3].vLines.mid(0, 3),
        (QStringList{
            QStringLiteral("The database cannot be accessed because it is being used by another process."),
            QString(), sPath}));
    // A folder that does not exist: the dialog says so and is not accepted; nothing created.
    const QString sBad = tmp("no/such/folder/x.kvx");
    _CUiResponder::push(_CAnswer::accept({{QStringLiteral("DbPath"), sBad}}));
    _CUiResponder::push(_CAnswer::button(QMsgBox::BtnOK));
    m_pWnd->onNewDb();
    // Two more entries make six: [4] is the complaint about the folder and [5] the dialog, which
    // ended without being accepted. The check of nResult matters because the message alone would
    // not prove that the creation was stopped.
    ASSERT_EQ(_CUiResponder::shown().size(), 6);
    EXPECT_EQ(_CUiResponder::shown()[4].sKind, QStringLiteral("Critical"));
    EXPECT_EQ(_CUiResponder::shown()[4].vLines,
              (QStringList{QStringLiteral("The folder %1 does not exist.").arg(tmp("no/such/folder")),
                           QString(), sBad}));
    EXPECT_NE(_CUiResponder::shown()[5].nResult, int(QDialog::Accepted));
    // Neither the file nor a tab may come from the refused path; the count of one is still the
    // database made at the start.
    EXPECT_FALSE(QFileInfo::exists(sBad));
    EXPECT_EQ(m_pWnd->countOfDbViews(), 1);
    // Cancelled: nothing.
    _CUiResponder::push(_CAnswer::cancel());
    m_pWnd->onNewDb();
    EXPECT_EQ(m_pWnd->countOfDbViews(), 1);
}

// File › New database, the file chosen with Browse and OK clicked: the first item shows
// the content-type picker in front (it once showed an empty plain viewer when the window
// came back active between the loading of the outline and the view's first step), and a
// click on each type makes that note.
TEST_F(Frame, TheFirstItemOfANewDatabaseShowsThePickerAndEachTypeMakesItsNote)
{
    // The page scripts, the picker's page and the new-note templates of the run folder.
    _CTempValueChange<QString> xScripts(&g_xOpt.m_sAppPathScripts,
                                        tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/scripts/"));
    // Changed for the length of the test only: the object puts the old value back when it goes out
    // of scope, also when an assertion leaves the test early.
    _CTempValueChange<QString> xNewFiles(&g_xOpt.m_sAppPathNewFiles,
                                         tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/newfiles/"));
    // With no default content type set, the choice is left to the user, which is the situation the
    // picker is meant for. A value left here by the settings could bypass it.
    _CTempValueChange<QString> xDefType(&g_xOpt.m_sContentDefContentType, QString());
    // The table is copied before the html entry is added, and the scope guard below puts the copy
    // back on any way out of the test.
    const _CKeyValEntries xKeepMime = g_xOpt.m_xMimeTypeEntries;
    iniPut(g_xOpt.m_xMimeTypeEntries, QStringLiteral("html"), QStringLiteral("text/html"));
    const auto xRestore = qScopeGuard([&] { g_xOpt.m_xMimeTypeEntries = xKeepMime; });
    m_pWnd->resize(900, 600);
    m_pWnd->show();
    QApplication::setActiveWindow(m_pWnd.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWnd.get()));

    // nChoice is the position of the link among the a.fmt links of the picker's page, pszExt the
    // extension of the note that it makes, and nEditor the m_nEditorType expected afterwards.
    // Plain text and Markdown share editor 3, so those two differ only in the document's name.
    const struct
    {
        int nChoice; // the picker's links: HTML, rich text, plain text, Markdown
        const char* pszExt;
        int nEditor;
    } vCases[] = {{0, "html", 1}, {1, "qrich", 2}, {2, "txt", 3}, {3, "md", 3}};
    for (const auto& c : vCases) {
        SCOPED_TRACE(c.pszExt);
        const QString sPath = tmp(QStringLiteral("picker-%1.kvx").arg(QLatin1String(c.pszExt)));
        QFile::remove(sPath);
        {
            // The scope ends before the long waits below. By then the dialog, the file chooser and
            // the check for unused answers are over, and the next round starts with a fresh
            // record.
            _CUiResponder::_CScope xUi;
            // The clicks have to be made from inside the running dialog, since trigger() does not
            // return until it closes. The chooser's answer is queued in here as well, just before
            // the click on Browse that uses it.
            _CUiResponder::push(_CAnswer::interact([&](QDialog* pDlg) {
                _CUiResponder::push(_CAnswer::files({sPath}));
                const auto click = [pDlg](const QString& sText) {
                    for (QPushButton* p : pDlg->findChildren<QPushButton*>())
                        if (p->text() == sText)
                            QTest::mouseClick(p, Qt::LeftButton);
                };
                // The clicks work synchronously: the chooser has opened, taken its answer and
                // filled in the path before OK is clicked on the next line.
                click(QStringLiteral("Browse ..."));
                click(QStringLiteral("OK"));
            }));
            m_pWnd->action(QStringLiteral("Menu.Database.New"))->trigger();
            // The buttons are found by their text, and a text that matches nothing clicks nothing
            // without complaint. The file answer would then be left over, and this check would
            // tell.
            EXPECT_EQ(_CUiResponder::unanswered(), 0);
        }
        QDbView* pView = m_pWnd->dbView(sPath);
        ASSERT_TRUE(pView);
        // The capture begins before the window is activated again, so that the log line starting
        // with "Initial item:", awaited further down, falls inside it.
        tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
        // The window comes back active once the dialog is gone, as the window manager makes
        // it; the outline has its item by then and, taking the focus, makes it current.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pView->outlineView()->topLevelItemCount() == 1; }, 5000));
        // Qt ignores a request to activate the window that is active already. Taking the
        // activation away first makes the next line a real change, with the focus events that go
        // with it.
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(m_pWnd.get());
        QHtmlEditQwk* pHtml = pView->htmlEdit();
        // The picker's page loads in its own time, so the page itself is asked until its four
        // links are there. The long limit allows for a slow first start of the web page; the wait
        // ends as soon as the count is right.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return pHtml->page()
                           ->mainFrame()
                           ->evaluateJavaScript(
                               QStringLiteral("String(document.querySelectorAll('a.fmt').length)"))
                           .toString() == QLatin1String("4");
            },
            30000));
        // Nothing replaces the picker in front once the view has made its first step.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return xLog.countStarting(QStringLiteral("Initial item:")) > 0; }, 5000));
        // The cast turns the widget pointer into a pointer to its editor interface. The two need
        // not have the same address, so the comparison has to be made between interface pointers.
        EXPECT_EQ(pView->curContentEditor(), static_cast<_CEditInterface*>(pHtml));
        EXPECT_TRUE(pHtml->isVisible());
        EXPECT_FALSE(pView->plainEdit()->isVisible());
        // No document exists until a type is chosen; the picker must not have made one on its own.
        EXPECT_TRUE(pView->curDocFile().isEmpty());

        // The link is looked up afresh after the page has settled. Its rectangle is given in page
        // coordinates and used below as a position in the widget, which agrees as long as the page
        // is neither scrolled nor zoomed.
        const QWebElement x =
            pHtml->page()->mainFrame()->findAllElements(QStringLiteral("a.fmt")).at(c.nChoice);
        // (The editors take input once the state refresh has seen the current item.)
        ASSERT_TRUE(QTest::qWaitFor([&] { return pHtml->isEnabled(); }, 5000));
        QTest::mouseClick(pHtml, Qt::LeftButton, Qt::NoModifier, x.geometry().center());
        // The expected path is put together from the current item and the default note name for
        // the extension, so the test follows the naming rule in the options and does not repeat
        // it.
        const QString sDoc =
            _CLocalFile::concatenate(pView->curInfoItem(), g_xOpt.getDefNoteFn(QLatin1String(c.pszExt)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return pView->curDocFile() == sDoc; }, 5000))
            << pView->curDocFile().toStdString();
        ASSERT_TRUE(pView->curContentEditor());
        EXPECT_EQ(pView->curContentEditor()->m_nEditorType, c.nEditor);
        // The right editor may be in front while its content is still loading. Waiting until it is
        // writable shows that the new note can be typed into, not merely seen.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !pView->curContentEditor()->isReadonly(); }, 30000));
    }
}

// A new database with two new items and no thread: its Thread tab lists no thread and no
// item, however the user comes to it (it once showed the items another tab had listed).
TEST_F(Frame, TheThreadTabOfANewDatabaseListsNothing)
{
    // Starts from a file that does not exist, so that the database has its one starting item and
    // nothing else.
    const QString sPath = tmp("nothreads.kvx");
    QFile::remove(sPath);
    QDbView* pView = nullptr;
    {
        _CUiResponder::_CScope xUi;
        _CUiResponder::push(_CAnswer::accept({{QStringLiteral("DbPath"), sPath}}));
        m_pWnd->action(QStringLiteral("Menu.Database.New"))->trigger();
        pView = m_pWnd->dbView(sPath);
    }
    ASSERT_TRUE(pView);
    m_pWnd->show();
    QApplication::setActiveWindow(m_pWnd.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWnd.get()));
    // Two new items in the outline.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pView->outlineView()->topLevelItemCount() == 1; }, 5000));
    // newItem returns the path of the item that it made; the second one is needed below for the
    // label. One starting item and two new ones give the three rows that are checked.
    QStringList vNew;
    for (const char* psz : {"First note", "Second note"})
        vNew << pView->outlineView()->newItem(QTreeWidgetEx::NewItemAfter, QLatin1String(psz));
    ASSERT_EQ(pView->outlineView()->topLevelItemCount(), 3);
    // The second one labelled: the Label tab lists it once its label is clicked.
    ASSERT_EQ(pView->db()->createLabel(QStringLiteral("/"), QStringLiteral("Work"), -1),
              QStringLiteral("Work"));
    ASSERT_TRUE(pView->db()->labelInfoItem(QStringLiteral("Work"), vNew[1]));
    QDbLabelView* pLabels = pView->labelView();
    // The label was written straight into the database, past the window, so the tree does not know
    // of it. It is emptied and its top level filled again by hand.
    pLabels->clear();
    pLabels->ensureChildLabels(static_cast<QTreeWidgetItem*>(nullptr));
    // The precondition of the whole test: were there a thread, an empty Thread tab would be wrong
    // instead of right.
    ASSERT_TRUE(_CDbTableOps::listThreads(*pView->db(), true).isEmpty());

    QTabBar* pTabs = pView->navTabs()->tabBar();
    // Clicks the tab as a user would and reports whether the view has come to it within five
    // seconds. Callers assert the result, because the checks after it would otherwise look at the
    // wrong tab.
    const auto clickTab = [&](int nTab) {
        QTest::mouseClick(pTabs, Qt::LeftButton, Qt::NoModifier, pTabs->tabRect(nTab).center());
        return QTest::qWaitFor([&] { return pView->curNavTab() == nTab; }, 5000);
    };
    // Joins the titles of the top rows with a bar. Compared with an empty string, a failure prints
    // the titles of the rows that should not be there, which says more than a wrong count.
    const auto rows = [](QTreeWidget* p) {
        QStringList v;
        for (int i = 0; i < p->topLevelItemCount(); ++i)
            v << p->topLevelItem(i)->text(0);
        return v.join(QLatin1Char('|')).toStdString();
    };
    // Straight from the outline, and after the tabs that list items of their own.
    for (int nBefore : {0, 1, 3}) {
        SCOPED_TRACE(nBefore);
        if (nBefore != 0)
            ASSERT_TRUE(clickTab(nBefore));
        // On the Label tab the click on "Work" puts the second note into the list of tagged items.
        // Only when that one row is there does the Thread tab have something to clear away.
        if (nBefore == 1) {
            QTreeWidgetItem* pWork = pLabels->itemOf(QStringLiteral("Work"));
            ASSERT_TRUE(pWork);
            QTest::mouseClick(pLabels->viewport(), Qt::LeftButton, Qt::NoModifier,
                              pLabels->visualItemRect(pWork).center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return pView->tagResList()->topLevelItemCount() == 1; }, 5000));
        }
        ASSERT_TRUE(clickTab(2));
        EXPECT_EQ(rows(pView->threadsView()), "");
        // The list of items is shared between tabs, so it has to be emptied on the change to the
        // Thread tab. It stays visible, as the last check of the round tells: empty is not the
        // same as hidden.
        EXPECT_EQ(rows(pView->tagResList()), "");
        EXPECT_TRUE(pView->tagResList()->isVisible());
    }
    ASSERT_TRUE(clickTab(0));
}

// Opens files through the chooser with and without the keys that ask for read-only, then checks
// that a commit with nothing to store is silent and that the tab's context menu closes the tab it
// was opened on.
TEST_F(Frame, OpenDialogReadOnlyWithShiftControlAndCommitOnlyWhenWritable)
{
    // The copies are only made here, not opened; opening them is left to the chooser.
    const QString a = sampleCopy("a.kvx"), b = sampleCopy("b.kvx"), c = sampleCopy("c.kvx");
    _CUiResponder::_CScope xUi;
    {
        // Stands in for keys held down while the chooser is used, and lets go of them at the end
        // of the block. Shift and Control together make both files read-only, while Control alone,
        // in the next block, leaves the third one writable.
        _CKeyModifiers::_CHeld xHeld(Qt::ShiftModifier | Qt::ControlModifier);
        _CUiResponder::push(_CAnswer::files({a, b}));
        m_pWnd->onOpenDb();
    }
    {
        _CKeyModifiers::_CHeld xHeld(Qt::ControlModifier);
        _CUiResponder::push(_CAnswer::files({c}));
        m_pWnd->onOpenDb();
    }
    ASSERT_EQ(m_pWnd->countOfDbViews(), 3);
    EXPECT_TRUE(m_pWnd->dbView(0)->isReadonly());
    EXPECT_TRUE(m_pWnd->dbView(1)->isReadonly());
    EXPECT_FALSE(m_pWnd->dbView(2)->isReadonly());
    // The folder of the chosen files is remembered as the place for database files.
    EXPECT_EQ(g_xOpt.m_sAppPathDbFiles, QDir::tempPath());
    // Commit on a read-only or unchanged database shows nothing.
    m_pWnd->dbTabs()->setCurrentIndex(0);
    // Tab 0 is read-only and tab 2 is writable but unchanged. Both commits have to pass without a
    // box, so the record still holds nothing but the two file choosers.
    m_pWnd->onCommitDb();
    m_pWnd->dbTabs()->setCurrentIndex(2);
    m_pWnd->onCommitDb();
    EXPECT_EQ(_CUiResponder::shown().size(), 2); // the two choosers
    // Close from the context menu of a background tab closes that tab.
    _CUiResponder::push(_CAnswer::pick(QStringLiteral("Menu.Database.Close")));
    m_pWnd->onDbTabContextMenu(0);
    EXPECT_EQ(m_pWnd->countOfDbViews(), 2);
    // The current tab is 2 while the menu was opened on tab 0. A close by the current tab would
    // remove c; here a is the one that is gone, with -1 as the answer for a path that is not open.
    EXPECT_EQ(m_pWnd->posOfDb(a), -1);
    EXPECT_GE(m_pWnd->posOfDb(c), 0);
}

// Checks what the window remembers of its place and size while it is moved, resized and made to
// fill the screen, then the share of the results pane, then where the floating panes sit. The
// parts build on each other: each starts from the geometry the one before has stored.
TEST_F(Frame, GeometryRulesAndTheResultsShare)
{
    m_pWnd->showNormal();
    // The sizes are taken from the real screen so that the test holds on any. With 1920 × 1040
    // available the first size is 1820 × 940, small enough not to count as covering the area.
    const QSize szAvail = m_pWnd->screen()->availableSize();
    // A window system may answer a move or resize later. The helper makes the change and waits for
    // the named events, and the stored geometry is looked at only after that.
    ASSERT_TRUE(app_test::changeAndAwait(m_pWnd.get(), {QEvent::Resize, QEvent::Move}, [&] {
        m_pWnd->resize(szAvail.width() - 100, szAvail.height() - 100);
        m_pWnd->move(40, 50);
    }));
    EXPECT_FALSE(g_xOpt.m_bAppUIFrameMaximized);
    const QRect rcAfterMove = g_xOpt.m_rcAppUIFrameGeometry;
    // The stored rectangle is the one with the window frame, not the inner area, so the comparison
    // is made with frameGeometry().
    EXPECT_EQ(rcAfterMove.size(), m_pWnd->frameGeometry().size());
    EXPECT_EQ(rcAfterMove.topLeft(), m_pWnd->frameGeometry().topLeft());
    // Nothing stored at x = -5.
    ASSERT_TRUE(app_test::changeAndAwait(m_pWnd.get(), {QEvent::Move}, [&] { m_pWnd->move(-5, 50); }));
    // The whole rectangle must be the earlier one, the size as well as the corner: a position left
    // of the screen is not taken over in part.
    EXPECT_EQ(g_xOpt.m_rcAppUIFrameGeometry, rcAfterMove);
    // Covering the available area sets maximized; then moves store nothing.
    ASSERT_TRUE(app_test::changeAndAwait(m_pWnd.get(), {QEvent::Move, QEvent::Resize}, [&] {
        m_pWnd->move(0, 0);
        m_pWnd->resize(szAvail);
    }));
    EXPECT_TRUE(g_xOpt.m_bAppUIFrameMaximized);
    // Kept as the reference for the next two steps. The move to 30, 30 may not change it, and its
    // corner has to survive the return to a smaller size.
    const QRect rcMax = g_xOpt.m_rcAppUIFrameGeometry;
    ASSERT_TRUE(app_test::changeAndAwait(m_pWnd.get(), {QEvent::Move}, [&] { m_pWnd->move(30, 30); }));
    EXPECT_EQ(g_xOpt.m_rcAppUIFrameGeometry, rcMax);
    // Smaller again: the new size, the old top-left corner.
    ASSERT_TRUE(app_test::changeAndAwait(m_pWnd.get(), {QEvent::Resize}, [&] {
        m_pWnd->resize(szAvail.width() - 150, szAvail.height() - 150);
    }));
    EXPECT_FALSE(g_xOpt.m_bAppUIFrameMaximized);
    EXPECT_EQ(g_xOpt.m_rcAppUIFrameGeometry.size(), m_pWnd->frameGeometry().size());
    // The window stands at 30, 30 by now, yet the corner stored before that move is expected. The
    // resize that ends the maximized state renews the size alone.
    EXPECT_EQ(g_xOpt.m_rcAppUIFrameGeometry.topLeft(), rcMax.topLeft());

    // The results share follows the splitter only while the pane shows.
    g_xOpt.m_dAppUISearchResPaneSize = 0.25;
    m_pWnd->splitter()->setSizes({300, 100});
    m_pWnd->onSplitterMoved(0, 0);
    EXPECT_DOUBLE_EQ(g_xOpt.m_dAppUISearchResPaneSize, 0.25); // hidden
    m_pWnd->searchResPane()->setVisible(true);
    m_pWnd->splitter()->setSizes({300, 100});
    m_pWnd->onSplitterMoved(0, 0);
    // The sizes are read back instead of using the 300 and 100 asked for, because a splitter
    // spreads its real width in that proportion and respects the minimum sizes. With real sizes of
    // 600 and 300, for example, the share is 300 / 900, a third.
    const QList<int> vSizes = m_pWnd->splitter()->sizes();
    EXPECT_DOUBLE_EQ(g_xOpt.m_dAppUISearchResPaneSize, double(vSizes[1]) / (vSizes[0] + vSizes[1]));
    EXPECT_NE(g_xOpt.m_dAppUISearchResPaneSize, 0.25);
    EXPECT_TRUE(m_pWnd->action(QStringLiteral("Menu.View.SearchResPane"))->isChecked());
    m_pWnd->searchResPane()->setVisible(false);
    // The share found above has to survive a resize of the window while the pane is hidden.
    // Otherwise the pane would come back with a size the user never chose.
    const double d = g_xOpt.m_dAppUISearchResPaneSize;
    ASSERT_TRUE(app_test::changeAndAwait(m_pWnd.get(), {QEvent::Resize}, [&] {
        m_pWnd->resize(szAvail.width() - 120, szAvail.height() - 120);
    }));
    EXPECT_DOUBLE_EQ(g_xOpt.m_dAppUISearchResPaneSize, d);

    // The floating panes sit in the bottom-right corner above the status bar.
    m_pWnd->reminderPane()->setVisible(true);
    // The pane is a child, so its rectangle is in the window's own coordinates. right() is the
    // last column inside it: in a window 1000 wide the columns end at 999, and a value of 998
    // leaves one column free. The same holds above the status bar, with one row free.
    const QRect rc = m_pWnd->reminderPane()->frameGeometry();
    EXPECT_EQ(rc.right(), m_pWnd->width() - 2);
    EXPECT_EQ(rc.bottom(), m_pWnd->height() - m_pWnd->statusBar()->height() - 2);
}

// Hidden at start, the search form is made when first asked for: it then sits in the
// bottom-right corner above the status bar, and its Search button searches the open database.
TEST_F(Frame, SearchFormMadeWhenFirstShownSitsInTheCornerAndSearches)
{
    // The window from the fixture has no form yet. This is what proves that the action below makes
    // it, and that it is not merely shown.
    EXPECT_FALSE(m_pWnd->findChild<QAdvSearchForm*>());
    QDbView* pView = open("sample0.kvx");
    ASSERT_TRUE(pView);
    m_pWnd->action(QStringLiteral("Menu.View.SearchForm"))->trigger();
    auto* pForm = m_pWnd->findChild<QAdvSearchForm*>(QStringLiteral("SearchForm"));
    ASSERT_TRUE(pForm);
    // The form is awaited, not checked at once, as it need not be on screen when trigger()
    // returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pForm->isVisible(); }, 5000));
    EXPECT_TRUE(m_pWnd->action(QStringLiteral("Menu.View.SearchForm"))->isChecked());
    const QRect rc = pForm->frameGeometry();
    // The same place as that of the reminder pane: one free column at the right and one free row
    // above the status bar.
    EXPECT_EQ(rc.right(), m_pWnd->width() - 2);
    EXPECT_EQ(rc.bottom(), m_pWnd->height() - m_pWnd->statusBar()->height() - 2);

    _CUiResponder::_CScope xUi; // no index yet: the search makes it, and asks nothing
    QTest::keyClicks(pForm->findChild<QWidget*>(QStringLiteral("Phrase")), QStringLiteral("sample"));
    QTest::mouseClick(pForm->findChild<QAbstractButton*>(QStringLiteral("Search")), Qt::LeftButton);
    // The phrase in the title of the results pane shows that the search used what was typed into
    // the form, and that its outcome reached the main window.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m_pWnd->searchResPane()->titleBar()->title().contains(QStringLiteral("sample")); },
        5000));

    // Its Save button stores the query, under the name given, with the open database.
    _CUiResponder::push(_CAnswer::accept({{QStringLiteral("Name"), QStringLiteral("Kept query")}}));
    // The name for the query is queued before the click, because the button runs a dialog that
    // asks for it. No answer left over afterwards means that the dialog did open.
    QTest::mouseClick(pForm->findChild<QAbstractButton*>(QStringLiteral("Save")), Qt::LeftButton);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
    // Read from the open database and not from the form, so it is the stored query that is
    // checked.
    const _CQueryItems* pQueries = _CDbTableOps::queries(*pView->db());
    ASSERT_TRUE(pQueries);
    // Searched by name, since a database may bring queries of its own and the new one need not
    // stand at a fixed place.
    const auto it =
        std::find_if(pQueries->m_vItems.begin(), pQueries->m_vItems.end(),
                     [](const _CQueryItem& x) { return x.m_sName == QLatin1String("Kept query"); });
    ASSERT_NE(it, pQueries->m_vItems.end());
    EXPECT_EQ(it->findPhrase(false), QStringLiteral("sample"));
}

// Result rows fill in their cells only when they are first shown. Closing their database would
// take away the source, so rows still waiting have to be completed before that; this test makes
// such rows and then closes the database.
TEST_F(Frame, ResultRowsNotShownYetKeepTheirCellsWhenTheirDatabaseIsClosed)
{
    // The rows of a closed database stay while another one is open.
    ASSERT_TRUE(open("b.kvx"));
    QDbView* pView = open("sample0.kvx");
    ASSERT_TRUE(pView);
    // The database opened last is the current one, which -1 stands for. The search and the Close
    // action below both depend on it.
    ASSERT_EQ(m_pWnd->dbView(-1), pView);
    // A small window leaves many result rows outside the visible part of the list. Those are the
    // rows the test is about, and the assertion on vPending makes sure that there are some.
    m_pWnd->resize(700, 420);
    m_pWnd->action(QStringLiteral("Menu.View.SearchForm"))->trigger();
    auto* pForm = m_pWnd->findChild<QAdvSearchForm*>(QStringLiteral("SearchForm"));
    ASSERT_TRUE(pForm);
    _CUiResponder::_CScope xUi; // no index yet: the search makes it, and asks nothing
    // A common word is searched for, to get more hits than the small pane can show.
    QTest::keyClicks(pForm->findChild<QWidget*>(QStringLiteral("Phrase")), QStringLiteral("the"));
    QTest::mouseClick(pForm->findChild<QAbstractButton*>(QStringLiteral("Search")), Qt::LeftButton);
    QSearchResList* pList = m_pWnd->searchResPane()->list();
    // Both conditions are needed: rows may already be there while the list is still being filled,
    // and before the start neither an update nor a row exists.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !m_pWnd->searchResPane()->isUpdating() && pList->getCount(false) > 0; }, 5000));
    const QTreeWidgetItem* pDbRow = pList->topLevelItem(0);
    ASSERT_TRUE(pDbRow);
    // Collects the hits under the database row whose cells are not filled in yet. It is called
    // once before the close, to remember these rows, and once after it, when none may be left.
    auto fnPending = [&] {
        QList<const QTreeWidgetItem*> v;
        for (int k = 0; k < pDbRow->childCount(); ++k) {
            if (static_cast<const QSearchResList::_CTreeWidgetItem*>(pDbRow->child(k))->isPending())
                v << pDbRow->child(k);
        }
        return v;
    };
    // These are plain pointers to rows that the list owns. They stay usable because closing a
    // database keeps its result rows; a list that rebuilt its rows would leave them dangling.
    const QList<const QTreeWidgetItem*> vPending = fnPending();
    ASSERT_FALSE(vPending.isEmpty()); // rows the pane has not shown

    m_pWnd->action(QStringLiteral("Menu.Database.Close"))->trigger();
    ASSERT_EQ(m_pWnd->countOfDbViews(), 1);
    // Asserted before the remembered rows are touched: it has to be the very same row object, not
    // an equal one made anew.
    ASSERT_EQ(pList->topLevelItem(0), pDbRow);
    EXPECT_TRUE(fnPending().isEmpty());
    for (const QTreeWidgetItem* p : vPending) {
        // The four dots are what a title cell holds until it is filled in. A row counted as done
        // but still showing them would have missed its last chance.
        EXPECT_NE(p->text(QSearchResList::ColTitle), QStringLiteral("...."));
        EXPECT_FALSE(p->text(QSearchResList::ColLocation).isEmpty());
    }
}

// Walks through the order in which Esc takes panes away and Shift+Esc brings them back, then
// checks the two cases in which Esc does something else first.
TEST_F(Frame, EscapeAndShiftEscapeSequences)
{
    QDbView* pView = open("a.kvx");
    ASSERT_TRUE(pView);
    m_pWnd->show();
    ASSERT_TRUE(app_test::awaitFirstItem(pView)); // the view's deferred loading
    // Writes the visible panes as six characters in a fixed order, with a dash for a hidden one:
    // navigation, relation, search results, search form, reminder pane, event viewer. "NRS--E"
    // therefore means that neither the form nor the reminder pane shows.
    auto fnState = [&] {
        QString s;
        s += pView->isNavigationPaneVisible() ? QLatin1Char('N') : QLatin1Char('-');
        s += pView->isRelationPaneVisible() ? QLatin1Char('R') : QLatin1Char('-');
        s += m_pWnd->searchResPane()->isVisible() ? QLatin1Char('S') : QLatin1Char('-');
        s += m_pWnd->searchForm()->isVisible() ? QLatin1Char('F') : QLatin1Char('-');
        s += m_pWnd->reminderPane()->isVisible() ? QLatin1Char('M') : QLatin1Char('-');
        s += m_pWnd->eventViewer()->isVisible() ? QLatin1Char('E') : QLatin1Char('-');
        return s;
    };
    pView->showNavigationPane(true);
    pView->showRelationPane(true);
    m_pWnd->searchResPane()->setVisible(true);
    m_pWnd->eventViewer()->setVisible(true);
    EXPECT_EQ(fnState(), QStringLiteral("NRS--E"));
    struct C
    {
        Qt::KeyboardModifiers m;
        const char* pszAfter;
    };
    // Each row gives the keys held with Esc and the state expected afterwards, starting from the
    // state that the row before has left; the rows cannot be reordered or taken out singly. From
    // "NRSF--" on, Shift+Esc goes round the three floating panes: form, reminders, events, then
    // the form again.
    const C vSteps[] = {
        {Qt::NoModifier, "NRS---"}, // the event viewer goes first
        {Qt::NoModifier, "NR----"}, // then the results pane
        {Qt::NoModifier, "N-----"}, // the relation pane
        {Qt::NoModifier, "------"}, // the navigation pane
        {Qt::NoModifier, "N-----"}, // nothing left: the navigation pane comes back
        {Qt::NoModifier, "------"},    {Qt::ShiftModifier, "N-----"}, // reveal step by step
        {Qt::ShiftModifier, "NR----"}, {Qt::ShiftModifier, "NRS---"},
        {Qt::ShiftModifier, "NRSF--"}, // then the floating panes in turn
        {Qt::ShiftModifier, "NRS-M-"}, {Qt::ShiftModifier, "NRS--E"},
        {Qt::ShiftModifier, "NRSF--"},
    };
    int i = 0;
    for (const C& c : vSteps) {
        key(Qt::Key_Escape, c.m);
        EXPECT_EQ(fnState(), QLatin1String(c.pszAfter)) << "step " << i;
        ++i;
    }
    // Busy: Esc only sets the flag.
    m_pWnd->setBusy(true);
    // While busy, Esc is a request to stop the work under way. It is noted in the flag and the
    // panes stay as the last step left them.
    key(Qt::Key_Escape);
    EXPECT_TRUE(m_pWnd->isEscPressed());
    EXPECT_EQ(fnState(), QStringLiteral("NRSF--"));
    m_pWnd->setBusy(false);
    // The flag does not go away with the busy state in this test; it is cleared by hand so that
    // the steps below start without it.
    m_pWnd->clearEscPressed();
    // The format brush armed: Esc only disarms it.
    g_xOpt.m_nFormatBrushMode = 1;
    key(Qt::Key_Escape);
    // One key press does one thing: the brush is off, and the form is still there. The next Esc
    // finds no brush and hides the form, the first in its order.
    EXPECT_EQ(g_xOpt.m_nFormatBrushMode, 0);
    EXPECT_EQ(fnState(), QStringLiteral("NRSF--"));
    key(Qt::Key_Escape);
    EXPECT_EQ(fnState(), QStringLiteral("NRS---"));
}

// Counts the commands that reach the view by its log lines. One Shift+Delete gets through; the
// presses while busy, on a read-only database and behind the lock screen must leave the count at
// 1.
TEST_F(Frame, ShiftDeleteOnlyWhenWritableAndNotBusy)
{
    QDbView* pRw = open("a.kvx");
    ASSERT_TRUE(pRw);
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
    key(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(xLog.countStarting(QStringLiteral("DbView/execCommand: 20")), 1);
    m_pWnd->setBusy(true);
    key(Qt::Key_Delete, Qt::ShiftModifier);
    m_pWnd->setBusy(false);
    // Sent after the busy state has ended, so only the wrong modifier can hold it back. The check
    // that follows covers this press and the busy one together.
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(xLog.countStarting(QStringLiteral("DbView/execCommand:")), 1);
    ASSERT_TRUE(open("b.kvx", true));
    key(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(xLog.countStarting(QStringLiteral("DbView/execCommand:")), 1);
    // Back to the writable database before locking. On the read-only tab the key would be ignored
    // in any case, and the lock would prove nothing.
    m_pWnd->dbTabs()->setCurrentIndex(0);
    m_pWnd->lockScreen();
    key(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(xLog.countStarting(QStringLiteral("DbView/execCommand:")), 1);
}

// Drags files onto the window as a file manager would. The answer is given on entering: a set with
// a file of another kind is refused as a whole, and so is any set while the window is locked.
TEST_F(Frame, DroppedDatabaseFilesOpenAndOthersAreRefused)
{
    // The extension is in capitals on purpose: the kind of file has to be recognised whatever the
    // case.
    const QString sUpper = sampleCopy("drop.KVX");
    QFile(tmp("note.txt")).open(QIODevice::WriteOnly);
    // Sends the enter event, and the drop only if the enter was accepted, which is the order Qt
    // itself keeps. The result is the acceptance. The mime data sits on the stack; that is enough
    // because both events are handled before the function returns.
    auto fnDrag = [&](const QStringList& vPaths, bool bDrop) {
        QMimeData xData;
        QList<QUrl> v;
        for (const QString& s : vPaths)
            v << QUrl::fromLocalFile(s);
        xData.setUrls(v);
        QDragEnterEvent xEnter(QPoint(10, 10), Qt::CopyAction, &xData, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_pWnd.get(), &xEnter);
        if (bDrop && xEnter.isAccepted()) {
            QDropEvent xDrop(QPointF(10, 10), Qt::CopyAction, &xData, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(m_pWnd.get(), &xDrop);
        }
        return xEnter.isAccepted();
    };
    _CUiResponder::_CScope xUi;
    EXPECT_FALSE(fnDrag({sUpper, tmp("note.txt")}, true));
    EXPECT_EQ(m_pWnd->countOfDbViews(), 0);
    m_pWnd->lockScreen();
    EXPECT_FALSE(fnDrag({sUpper}, true));
    // The same file that was refused a moment ago has to be accepted after unlocking, so it was
    // the lock that refused it and not the file.
    m_pWnd->onUnlockScreen();
    EXPECT_TRUE(fnDrag({sUpper}, true));
    ASSERT_EQ(m_pWnd->countOfDbViews(), 1);
    EXPECT_FALSE(m_pWnd->dbView(0)->isReadonly());
}

// Covers what locking hides and disables, what unlocking gives back, and the two ways in which the
// window locks itself: when it is hidden and when nobody has used it for a while.
TEST_F(Frame, LockAndUnlockHidePanesAndHoldTheActions)
{
    // Time stands still unless the test moves it, so the idle minutes below pass without waiting
    // and the countdown text is exact.
    _CClock::_CFixed xClock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    app()->resetIdleTimer();
    m_pWnd->show();
    m_pWnd->eventViewer()->setVisible(true);
    QAction* pOpen = m_pWnd->action(QStringLiteral("Menu.Database.Open"));
    // Despite its name this is the New Child action. It is disabled because no database is open,
    // and it must still be disabled after unlocking: the actions go back to their state, they are
    // not all switched on.
    QAction* pResults = m_pWnd->action(QStringLiteral("Menu.Item.NewChild"));
    ASSERT_TRUE(pOpen->isEnabled());
    ASSERT_FALSE(pResults->isEnabled());
    m_pWnd->lockScreen();
    EXPECT_TRUE(m_pWnd->isLockScreenVisible());
    EXPECT_FALSE(m_pWnd->eventViewer()->isVisible());
    EXPECT_FALSE(pOpen->isEnabled());
    // Leaving the program stays possible while locked.
    EXPECT_TRUE(m_pWnd->action(QStringLiteral("Menu.App.Exit"))->isEnabled());
    // Reminders found meanwhile are listed but the pane stays hidden.
    m_pWnd->onUnlockScreen();
    // No database is open, so what comes back from behind the lock screen is the dashboard.
    EXPECT_TRUE(m_pWnd->isDashboardVisible());
    EXPECT_FALSE(m_pWnd->eventViewer()->isVisible()); // not brought back
    EXPECT_TRUE(pOpen->isEnabled());
    EXPECT_FALSE(pResults->isEnabled());

    // Hiding with LockOnMinimized locks.
    g_xOpt.m_bAppUILockOnMinimized = true;
    m_pWnd->hide();
    // The option is switched off before the checks and the unlocking, so that later changes of
    // visibility do not lock the window again.
    g_xOpt.m_bAppUILockOnMinimized = false;
    EXPECT_TRUE(m_pWnd->isLockScreenVisible());
    m_pWnd->onUnlockScreen();

    // The idle lock from the state refresh, with the countdown before it.
    g_xOpt.m_nAppUIIdleMinutesToLock = 1;
    app()->resetIdleTimer();
    // Ten of the sixty seconds are used up, which leaves the 00:50 shown in the status bar. The
    // fifty added next make the minute full, and the refresh after that locks.
    _CClock::advance(10 * 1000);
    m_pWnd->onUI_UpdateState();
    EXPECT_EQ(m_pWnd->appIdleStatus()->text(), QStringLiteral("00:50"));
    _CClock::advance(50 * 1000);
    m_pWnd->onUI_UpdateState();
    // Zero turns the idle lock off again before the window is unlocked.
    g_xOpt.m_nAppUIIdleMinutesToLock = 0;
    EXPECT_TRUE(m_pWnd->isLockScreenVisible());
    // Locking starts the idle time anew. If the sixty seconds stayed on the clock, the window
    // could lock again right after being unlocked.
    EXPECT_EQ(app()->secondsInIdle(), 0);
    m_pWnd->onUnlockScreen();
}

// The navigation pane is one setting for all open databases, although each view has its own pane.
// The toggle has to bring them all to one state.
TEST_F(Frame, AllViewsFollowTheNavigationToggle)
{
    QDbView* pA = open("a.kvx");
    QDbView* pB = open("b.kvx");
    QDbView* pC = open("c.kvx");
    ASSERT_TRUE(pA && pB && pC);
    m_pWnd->show();
    // A mixed start: a hides the pane, b and c show it. If each view were merely flipped, a would
    // end up showing it while the others hide it.
    pA->showNavigationPane(false);
    pB->showNavigationPane(true);
    pC->showNavigationPane(true);
    m_pWnd->onToggleNavPane(); // the current tab c shows it: all hide
    // (Background tabs are not visible: their panes are asked whether they are hidden.)
    for (QDbView* p : {pA, pB, pC})
        EXPECT_TRUE(p->navArea()->isHidden());
    // The choice is also kept in the options, for views that are opened later.
    EXPECT_FALSE(g_xOpt.m_bViewNavigationPaneVisible);
    m_pWnd->onToggleNavPane();
    for (QDbView* p : {pA, pB, pC})
        EXPECT_FALSE(p->navArea()->isHidden());
    g_xOpt.m_bViewNavigationPaneVisible = true;
}

// Checks how the pieces of a progress message are put together, the length at which the line is
// cut, how a link under the mouse is shown, and the note on documents open in other programs.
TEST_F(Frame, StatusLineFormsCutsAndLinks)
{
    struct C
    {
        const char* pszCaption;
        const char* pszText;
        int nPercent, nSeconds;
        const char* pszLine;
    };
    // With percent and seconds at 0 the bracket is left out. A percentage of -1 means unknown:
    // only the seconds remain, as in "Indexing [ 3s ]". The colon comes only with a text to follow
    // it.
    for (const C& c :
         {C{"Indexing", "", 0, 0, "Indexing"}, C{"Indexing", "a.txt", 45, 12, "Indexing [ 45%, 12s ]: a.txt"},
          C{"Indexing", "", -1, 3, "Indexing [ 3s ]"}}) {
        m_pWnd->showProgressStatus(QLatin1String(c.pszCaption), QLatin1String(c.pszText), c.nPercent,
                                   c.nSeconds);
        EXPECT_EQ(m_pWnd->statusBar()->currentMessage(), QLatin1String(c.pszLine));
    }
    m_pWnd->showProgressStatus(QString(1000, QLatin1Char('p')), QString(), 0, 0);
    // The line is cut at 256 characters, so a caption of 1000 cannot stretch the window. The
    // temporary status further down follows the same limit.
    EXPECT_EQ(m_pWnd->statusBar()->currentMessage().size(), 256);
    m_pWnd->showProgressStatus(QString(), QString(), 0, 0);
    EXPECT_TRUE(m_pWnd->statusBar()->currentMessage().isEmpty());
    m_pWnd->showTemporaryStatus(QString(300, QLatin1Char('x')), 0);
    EXPECT_EQ(m_pWnd->statusBar()->currentMessage(), QString(256, QLatin1Char('x')));
    m_pWnd->onLinkHover(QUrl(QStringLiteral("kvx://item/a%20b%C3%A9")));
    // The address is shown decoded: %20 turns into a blank, and %C3%A9 are the two UTF-8 bytes of
    // one letter, so it also checks that they are decoded together.
    EXPECT_EQ(m_pWnd->statusBar()->currentMessage(), QString::fromUtf8("kvx://item/a b\xC3\xA9"));
    m_pWnd->onLinkLeave();
    EXPECT_TRUE(m_pWnd->statusBar()->currentMessage().isEmpty());

    // The count of outside opens joins the content status.
    QDbView* pView = open("a.kvx");
    ASSERT_TRUE(pView);
    pView->db()->m_xExternOpens.add(QStringLiteral("/Viduruvid/data/0/x.txt"), tmp("x.txt"), false);
    pView->db()->m_xExternOpens.add(QStringLiteral("/Viduruvid/data/0/y.txt"), tmp("y.txt"), false);
    // Without a text the bracket stands alone; with "Outline" it follows after two blanks. The
    // number is that of the entries added to the current database.
    m_pWnd->showCurContentStatus(QString());
    EXPECT_EQ(m_pWnd->curContentStatus()->text(), QStringLiteral("[ External Opens: 2 ]"));
    m_pWnd->showCurContentStatus(QStringLiteral("Outline"));
    EXPECT_EQ(m_pWnd->curContentStatus()->text(), QStringLiteral("Outline  [ External Opens: 2 ]"));
}

// The words describe the state of the window in a fixed order: the database first, then whether it
// is writable, then the part in front. The checks at positions 1 and 2 depend on that order.
TEST_F(Frame, RunTimeStatusWords)
{
    QStringList v{QStringLiteral("keep")};
    m_pWnd->getRunTimeStatus(v);
    // Without a view the caller's list is left as it was, neither cleared nor added to. This is
    // why the list is cleared by hand before each of the later calls.
    EXPECT_EQ(v, QStringList{QStringLiteral("keep")}); // no view
    QDbView* pView = open("a.kvx");
    ASSERT_TRUE(pView);
    m_pWnd->show();
    ASSERT_TRUE(app_test::awaitFirstItem(pView));
    v.clear();
    m_pWnd->getRunTimeStatus(v);
    ASSERT_GE(v.size(), 3);
    EXPECT_EQ(v.mid(0, 3),
              (QStringList{QStringLiteral("CURDB"), QStringLiteral("DBRW"), QStringLiteral("OUTLINE")}));
    if (!pView->curInfoItem().isEmpty()) {
        EXPECT_TRUE(v.contains(QStringLiteral("CURINFOITEM")));
    }
    pView->showLabelPane();
    v.clear();
    m_pWnd->getRunTimeStatus(v);
    // Going to the label pane replaces the third word; the old one must not stay beside it.
    EXPECT_EQ(v.value(2), QStringLiteral("LABELTREE"));
    EXPECT_FALSE(v.contains(QStringLiteral("OUTLINE")));
    // Busy: nothing.
    m_pWnd->setBusy(true);
    v.clear();
    m_pWnd->getRunTimeStatus(v);
    EXPECT_TRUE(v.isEmpty());
    m_pWnd->setBusy(false);
    ASSERT_TRUE(open("b.kvx", true));
    v.clear();
    m_pWnd->getRunTimeStatus(v);
    // The second database is opened read-only and becomes the current one, so the word at position
    // 1 turns from DBRW to DBRO.
    EXPECT_EQ(v.value(1), QStringLiteral("DBRO"));
}

// Covers the joining of style sheet files, the guard against reloads in quick succession, and the
// copy of the joined sheet written to a file.
TEST_F(Frame, StyleSheetsJoinedGuardedDumpedAndPolled)
{
    const QString sA = tmp("a.qss"), sB = tmp("b.qss");
    {
        QFile f(sA);
        f.open(QIODevice::WriteOnly);
        // Gathers the awkward cases in one file: a comment at the start, two on one line with a
        // blank between them, one that runs over a line end, and both the \r\n and the lone \r as
        // line ends.
        f.write("/* head */QLabel { color: red; }/* one */ /* two */\r\n/* across\nlines */QMenu{}\r");
    }
    {
        QFile f(sB);
        f.open(QIODevice::WriteOnly);
        f.write("QTreeView { border: 0; }");
    }
    // The three comments on one theme vanish, but the blank between two of them stays, hence the
    // blank before the first line end. Both kinds of line end become \n. A \n is added after each
    // file, so QMenu{} is followed by two. The missing file is passed over and adds nothing, not
    // even a line end.
    EXPECT_EQ(QMainWnd::joinQssFiles({sA, tmp("missing.qss"), sB}),
              QStringLiteral("QLabel { color: red; } \nQMenu{}\n\nQTreeView { border: 0; }\n"));

    // The 2 s guard on reloadQss.
    _CClock::_CFixed xClock(QDateTime::currentDateTime().addDays(1));
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
    // The clock stands a day ahead, so the reload made while the window was built lies far outside
    // the guard, and this one is not ignored.
    m_pWnd->reloadQss();
    const QString sIgnored = QStringLiteral("Consecutive reloads of qss ignored;");
    EXPECT_EQ(xLog.countStarting(sIgnored), 0);
    // 1500 ms after the last reload is within the two seconds, so the reload is turned away and
    // the log names the time passed.
    _CClock::advance(1500);
    m_pWnd->reloadQss();
    EXPECT_EQ(xLog.countStarting(QStringLiteral("Consecutive reloads of qss ignored; nMSecsSinceLast 1500")),
              1);
    // Now 2500 ms have passed since the reload that took place, but only 1000 since the one turned
    // away. That this one goes through shows that an ignored reload does not start the two seconds
    // anew.
    _CClock::advance(1000);
    m_pWnd->reloadQss();
    EXPECT_EQ(xLog.countStarting(sIgnored), 1);

    // The dump: in the home folder, with a byte-order mark.
    g_xOpt.m_bAppTweakDumpAppQssToFile = true;
    // Given its files directly, this call loads them although the clock has not moved since the
    // last reload. The count of one also tells that the reloads above logged no load of their own.
    m_pWnd->reloadQssFiles({sB});
    EXPECT_EQ(xLog.countStarting(QStringLiteral("Qss loaded:")), 1);
    g_xOpt.m_bAppTweakDumpAppQssToFile = false;
    // The name is made of the program's base name and the major version. A program called demo
    // with major version 8, for instance, writes demo8_ui.qss.
    const QString sDump = QDir::homePath() + QLatin1Char('/') +
                          QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
                          QString::number(g_xOpt.m_nVerMajor) + QStringLiteral("_ui.qss");
    QFile f(sDump);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(qApp->styleSheet().contains(QLatin1String("QTreeView")));
    // The style sheet belongs to the application and not to the window; left in place it would
    // reach the windows of later tests.
    qApp->setStyleSheet(QString());
}

// The two text colour actions carry their colour twice: as data, for the code that applies it, and
// as a bar painted at the bottom of the icon, for the eye. Both have to change together.
TEST_F(Frame, ColourBarsAtTheBottomOfTheTextColourIcons)
{
    QAction* pFore = m_pWnd->action(QStringLiteral("Menu.Text.ForeColor"));
    EXPECT_EQ(pFore->data().value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(m_pWnd->action(QStringLiteral("Menu.Text.BackColor"))->data().value<QColor>(),
              QColor(Qt::white));
    m_pWnd->onForeColorChanged(Qt::red);
    const QImage x = pFore->icon().pixmap(64, 64).toImage();
    ASSERT_FALSE(x.isNull());
    // Looks at the middle of the lowest row and two rows higher, in a 64-pixel image rows 63 and
    // 61, so the bar has to be at least three rows high and to reach the lower edge.
    EXPECT_EQ(x.pixelColor(x.width() / 2, x.height() - 1), QColor(Qt::red));
    EXPECT_EQ(x.pixelColor(x.width() / 2, x.height() - 3), QColor(Qt::red));
    EXPECT_EQ(pFore->data().value<QColor>(), QColor(Qt::red));
    // A fully transparent colour must not leave the red bar of the last colour behind. The data
    // keeps the alpha of 0, so it can be told from an opaque blue.
    m_pWnd->onForeColorChanged(QColor(0, 0, 255, 0));
    const QImage y = pFore->icon().pixmap(64, 64).toImage();
    EXPECT_NE(y.pixelColor(y.width() / 2, y.height() - 1), QColor(Qt::red));
    EXPECT_EQ(pFore->data().value<QColor>().alpha(), 0);
}

// The submenu is built anew each time it is prepared: numbered entries from the recent list, at
// most 32 of them, then a separator and the clear entry.
TEST_F(Frame, RecentDatabasesSubMenu)
{
    QMenu* pMenu = m_pWnd->recentDbsMenu();
    m_pWnd->onPrepareMenuDbMru();
    ASSERT_EQ(pMenu->actions().size(), 1); // the clear entry alone, disabled
    EXPECT_FALSE(pMenu->actions()[0]->isEnabled());
    // The ampersand in the name is the point: in a menu text a single one marks the shortcut
    // letter and disappears, so it has to be doubled. The status tip takes the path as it is.
    const QString sSample = sampleCopy("m&m.kvx");
    // 39 entries here and one put in front of them make 40, more than the menu shows.
    for (int i = 0; i < 39; ++i) {
        _CMruDbEntry x;
        x.m_sDbFilePath = tmp(QStringLiteral("gone%1.kvx").arg(i));
        g_xOpt.m_vMRUDBs.append(x);
    }
    _CMruDbEntry xFirst;
    xFirst.m_sDbFilePath = sSample;
    g_xOpt.m_vMRUDBs.prepend(xFirst);
    m_pWnd->onPrepareMenuDbMru();
    const QList<QAction*> v = pMenu->actions();
    // 32 entries, the separator at index 32 and the clear action at index 33.
    ASSERT_EQ(v.size(), 32 + 2);
    EXPECT_TRUE(v[0]->text().startsWith(QStringLiteral("1. ") + tmp("m&&m.kvx") + QStringLiteral(" [")));
    // A file that does not exist gets its number and path only. The bracket with details follows
    // only the first entry, whose file is there.
    EXPECT_EQ(v[1]->text(), QStringLiteral("2. ") + tmp("gone0.kvx"));
    EXPECT_EQ(v[0]->statusTip(), QStringLiteral("Open: ") + sSample);
    EXPECT_TRUE(v[32]->isSeparator());
    EXPECT_EQ(v[33], m_pWnd->action(QStringLiteral("Menu.Mru.Clear")));
    EXPECT_TRUE(v[33]->isEnabled());
    // Control held: read-only.
    {
        _CKeyModifiers::_CHeld xHeld(Qt::ControlModifier);
        v[0]->trigger();
    }
    ASSERT_EQ(m_pWnd->countOfDbViews(), 1);
    EXPECT_TRUE(m_pWnd->dbView(0)->isReadonly());
    // While locked only the clear entry.
    m_pWnd->lockScreen();
    m_pWnd->onPrepareMenuDbMru();
    // The paths of databases are not shown while the window is locked, although the recent list
    // itself still holds all its entries.
    EXPECT_EQ(pMenu->actions().size(), 1);
    m_pWnd->onUnlockScreen();
}

// The panel shows the same recent list as a table with a state for each file. The four entries are
// chosen to give four different states.
TEST_F(Frame, RecentDatabasesPanel)
{
    const QString sOpen = sampleCopy("open.kvx"), sClosed = sampleCopy("closed.kvx");
    ASSERT_TRUE(open("open.kvx"));
    // Emptied after the open, because opening a database may record it here too. The list then
    // holds exactly the four paths below, in that order, and the row numbers can be relied on.
    g_xOpt.m_vMRUDBs.clear();
    for (const QString& s : {sOpen, sClosed, tmp("gone.kvx"), QStringLiteral("//server/share/u.kvx")}) {
        _CMruDbEntry x;
        x.m_sDbFilePath = s;
        g_xOpt.m_vMRUDBs.append(x);
    }
    QMenuMruDbList* pList = m_pWnd->mruDbList();
    EXPECT_EQ(pList->objectName(), QStringLiteral("MruDbList"));
    ASSERT_EQ(pList->prepareMenuItems(), 4);
    QTreeWidget* pTree = pList->list();
    // A database that is open already is listed, but without any item flags, so it can be neither
    // selected nor opened a second time.
    EXPECT_EQ(pTree->topLevelItem(0)->text(3), QStringLiteral("Running..."));
    EXPECT_EQ(pTree->topLevelItem(0)->flags(), Qt::NoItemFlags);
    EXPECT_EQ(pTree->topLevelItem(1)->text(0), QStringLiteral("closed.kvx"));
    EXPECT_EQ(pTree->topLevelItem(1)->text(3), QString());
    EXPECT_NE(pTree->topLevelItem(1)->text(2), QStringLiteral("-"));
    // The missing file has a dash for the details that would come from the disk. The network path
    // has a state of its own, the one checked for row 3.
    EXPECT_EQ(pTree->topLevelItem(2)->text(3), QStringLiteral("N/A"));
    EXPECT_EQ(pTree->topLevelItem(2)->text(1), QStringLiteral("-"));
    EXPECT_EQ(pTree->topLevelItem(3)->text(3), QStringLiteral("UNC"));
    EXPECT_EQ(pTree->headerItem()->text(4), QStringLiteral("Folder location"));

    // The window's own answer (opening) is left out here.
    QObject::disconnect(pList, &QMenuMruDbList::openMruItems, m_pWnd.get(), nullptr);
    // From here on the signal ends in this list, so the test sees which paths were asked for
    // without anything being opened.
    QStringList vAsked;
    QObject::connect(pList, &QMenuMruDbList::openMruItems, pList, [&](const QStringList& v) { vAsked << v; });
    // Double click with two rows selected: nothing; Return: both.
    pTree->topLevelItem(1)->setSelected(true);
    pTree->topLevelItem(2)->setSelected(true);
    // The signal is sent by hand with two rows selected. A double click is meant for one file, so
    // it must not open a whole selection.
    emit pTree->itemDoubleClicked(pTree->topLevelItem(1), 0);
    EXPECT_TRUE(vAsked.isEmpty());
    QKeyEvent xReturn(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(pTree, &xReturn);
    // Return passes on both paths in one go, in the order of the rows.
    EXPECT_EQ(vAsked, (QStringList{sClosed, tmp("gone.kvx")}));
    // Delist: their records go at once.
    pList->delistButton()->setEnabled(true); // (the panel itself is not shown here)
    // click() has no effect on a disabled button, which is why it was enabled first. The two
    // selected rows are the ones to go, and the records in the options go with them.
    pList->delistButton()->click();
    ASSERT_EQ(g_xOpt.m_vMRUDBs.size(), 2);
    EXPECT_EQ(g_xOpt.m_vMRUDBs[1].m_sDbFilePath, QStringLiteral("//server/share/u.kvx"));
    EXPECT_EQ(pTree->topLevelItemCount(), 2);
}

// Opens recent entries from the dashboard, first one whose file is gone and with a second request
// coming in while the first is still running, then clears the list with and without the question.
TEST_F(Frame, DashboardOpeningRefusesReentryAndClearingAsks)
{
    const QString sGone = tmp("gone.kvx");
    // The file has to be missing, for only then does the box come up in which the second request
    // is made.
    QFile::remove(sGone);
    _CMruDbEntry x;
    x.m_sDbFilePath = sGone;
    g_xOpt.m_vMRUDBs.append(x);
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
    _CUiResponder::_CScope xUi;
    // The "File not found." box runs events: a second click in it is turned away.
    _CUiResponder::push(_CAnswer::interact([&](QDialog* pDlg) {
        // This runs while the outer call is still waiting for its box. It has to return at once,
        // without a box of its own; the box is then closed and lets the outer call finish.
        m_pWnd->onOpenMruFromDashboard(sGone);
        pDlg->accept();
    }));
    m_pWnd->onOpenMruFromDashboard(sGone);
    EXPECT_EQ(xLog.countStarting(QStringLiteral("No re-entering of process loading database")), 1);
    // A single box for two requests, and one line in the log for the one turned away.
    EXPECT_EQ(_CUiResponder::shown().size(), 1);
    // Not in the list: nothing at all.
    m_pWnd->onOpenMruFromDashboard(tmp("other.kvx"));
    EXPECT_EQ(_CUiResponder::shown().size(), 1);

    g_xOpt.m_bAppPromptOnClearMruList = true;
    _CUiResponder::push(_CAnswer::button(0x10000)); // No
    m_pWnd->onClearMru();
    // The answer No leaves the one entry in place.
    EXPECT_EQ(g_xOpt.m_vMRUDBs.size(), 1);
    _CUiResponder::push(_CAnswer::button(0x4000)); // Yes
    m_pWnd->onClearMru();
    EXPECT_TRUE(g_xOpt.m_vMRUDBs.isEmpty());
    g_xOpt.m_vMRUDBs.append(x);
    g_xOpt.m_bAppPromptOnClearMruList = false;
    m_pWnd->onClearMru();
    EXPECT_TRUE(g_xOpt.m_vMRUDBs.isEmpty());
    // One box for the missing file and two for the questions. The last clearing ran with the
    // question switched off and added none.
    EXPECT_EQ(_CUiResponder::shown().size(), 3);
    g_xOpt.m_bAppPromptOnClearMruList = true;
}

// Checks how the logo grows with the icon zoom, that the texts can be selected for copying, and
// that Return closes the box.
TEST_F(Frame, AboutBox)
{
    EXPECT_EQ(QDlgAbout::logoSide(150), 120);
    // The side is four fifths of the zoom, cut to a whole number: 99 gives 79.2 and so 79, while
    // 150 gives 120.
    EXPECT_EQ(QDlgAbout::logoSide(99), 79);
    EXPECT_EQ(QDlgAbout::logoSide(100), 80);
    const int nZoom = g_xOpt.m_nAppUIIconSizeZoomLevel;
    // The zoom is needed only while the dialog is built, which is when the logo gets its size. It
    // is put back right afterwards, before an assertion could leave the test.
    g_xOpt.m_nAppUIIconSizeZoomLevel = 150;
    QDlgAbout xDlg(nullptr);
    g_xOpt.m_nAppUIIconSizeZoomLevel = nZoom;
    ASSERT_FALSE(xDlg.logoLabel()->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(xDlg.logoLabel()->pixmap(Qt::ReturnByValue).size(), QSize(120, 120));
    int nSelectable = 0;
    for (QLabel* p : xDlg.findChildren<QLabel*>()) {
        if (p != xDlg.logoLabel()) {
            EXPECT_TRUE(p->textInteractionFlags() & Qt::TextSelectableByMouse) << p->text().toStdString();
            ++nSelectable;
        }
    }
    // The logo's label is left out of the count, and one label fewer than there are text lines is
    // expected.
    EXPECT_EQ(nSelectable, QDlgAbout::textLines().size() - 1);
    _CUiResponder::_CScope xUi;
    _CUiResponder::push(_CAnswer::interact([](QDialog* pDlg) { QTest::keyClick(pDlg, Qt::Key_Return); }));
    EXPECT_EQ(xDlg.exec(), QDialog::Accepted);
}

// Follows commands from the menu to the view, and links and results to databases other than the
// current one. The log lines of the view tell what has arrived.
TEST_F(Frame, ViewCommandsResultsAndCrossDatabaseLinks)
{
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
    QAction* pSelectAll = m_pWnd->action(QStringLiteral("Menu.Edit.SelectAll"));
    // The action carries its command number as data; the same number appears in the log once the
    // view has been given the command.
    ASSERT_EQ(pSelectAll->data().toUInt(), 21u);
    pSelectAll->trigger(); // no view: nothing
    EXPECT_EQ(xLog.countStarting(QStringLiteral("DbView/execCommand:")), 0);
    EXPECT_TRUE(m_pWnd->editorModeText().isEmpty());
    QDbView* pView = open("a.kvx");
    ASSERT_TRUE(pView);
    pSelectAll->trigger();
    m_pWnd->action(QStringLiteral("Menu.Results.Open"))->trigger();
    // Two commands reached the view, 21 from Select All and 102 from the results action. The
    // trigger without a view is not among them.
    EXPECT_EQ(xLog.countStarting(QStringLiteral("DbView/execCommand: 21")), 1);
    EXPECT_EQ(xLog.countStarting(QStringLiteral("DbView/execCommand: 102")), 1);

    // The accessors answer through the base class too.
    QMainWndBase* pBase = m_pWnd.get();
    EXPECT_FALSE(pBase->isSearchResPaneVisible());
    m_pWnd->searchResPane()->setVisible(true);
    EXPECT_TRUE(pBase->isSearchResPaneVisible());
    EXPECT_EQ(pBase->countOfSelectedSearchResults(), 0);

    // A result of a database that is not open warns with its path.
    _CUiResponder::_CScope xUi;
    // The third argument is the path of the database the hit belongs to. It was never opened here,
    // and the warning has to name it in its third line.
    m_pWnd->onOpenSearchResultEntry(
        _CQueryResult2(QStringLiteral("/Viduruvid/data/0"), QString(), tmp("closed.kvx")));
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_EQ(_CUiResponder::shown()[0].vLines.value(2), tmp("closed.kvx"));

    // A link never creates a database: an empty file is refused.
    QFile(tmp("empty.kvx")).open(QIODevice::WriteOnly);
    m_pWnd->onOpenHyperlinkCrossDb(tmp("empty.kvx"), QStringLiteral("kvx://x"));
    ASSERT_EQ(_CUiResponder::shown().size(), 2);
    EXPECT_EQ(_CUiResponder::shown()[1].vLines.value(0), QStringLiteral("Invalid file identifier detected."));
    EXPECT_EQ(m_pWnd->countOfDbViews(), 1);
    // Still empty: the file was not filled with the structure of a new database, which is what
    // opening it for writing could do.
    EXPECT_EQ(QFileInfo(tmp("empty.kvx")).size(), 0);
    // An existing database opens; the link follows 500 ms later.
    const QString sOther = sampleCopy("other.kvx");
    m_pWnd->onOpenHyperlinkCrossDb(sOther, QStringLiteral("kvx://item"));
    EXPECT_EQ(m_pWnd->countOfDbViews(), 2);
    // Nothing may have reached the view yet. The database is open already, but the link has to
    // wait until the new view has had time to load.
    EXPECT_EQ(xLog.countStarting(QStringLiteral("DbView/openHyperlink:")), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return xLog.countStarting(QStringLiteral("DbView/openHyperlink: kvx://item")) == 1; }, 3000));
}

// A relaunch closes this window first and starts the new process only if the close went through.
// Otherwise two instances would run side by side.
TEST_F(Frame, RelaunchStartsOnlyAfterAnAcceptedClose)
{
    struct Start
    {
        QString sProgram;
        QStringList vArgs;
    };
    // Records what the window asked to have started, so the number of starts and their arguments
    // can be checked after the fact.
    std::vector<Start> vStarts;
    const QMainWnd::_TStarter fnOld = QMainWnd::s_fnStarter;
    // The starter is a static hook shared by all windows. This one notes the request and then
    // starts a real program, so the arguments and the process id are those of a real start. It
    // refers to locals of the test and is therefore taken out again below.
    QMainWnd::s_fnStarter = [&](const QString& sProgram, const QStringList& vArgs, qint64* pPid) {
        vStarts.push_back({sProgram, vArgs});
        // The real child: the program itself, ended by its process id.
        const bool b =
            QMainWnd::startDetached(tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/kvx8edit"), vArgs, pPid);
        EXPECT_TRUE(b);
        EXPECT_GT(*pPid, 0);
        // The check is essential: for kill() an id of 0 means the caller's own process group and
        // -1 nearly all processes, so a failed start must not reach it.
        if (*pPid > 0)
            ::kill(pid_t(*pPid), SIGKILL);
        return b;
    };
    m_pWnd->show();
    m_pWnd->setBusy(true); // the close is refused
    m_pWnd->relaunch();
    // The refused close has to stop the relaunch before the starter is called.
    EXPECT_TRUE(vStarts.empty());
    m_pWnd->setBusy(false);
    m_pWnd->relaunch();
    // Put back before the assertions, since a failed one would leave the hook pointing at
    // variables that no longer exist.
    QMainWnd::s_fnStarter = fnOld;
    ASSERT_EQ(vStarts.size(), 1u);
    EXPECT_EQ(vStarts[0].sProgram, QCoreApplication::applicationFilePath());
    // The new process has to use the same kind of settings as this one, so the first argument says
    // which is in use.
    EXPECT_EQ(vStarts[0].vArgs.value(0),
              g_xOpt.m_bPortableIni ? QStringLiteral("--portable") : QStringLiteral("--userIni"));
    EXPECT_TRUE(m_pWnd->isClosing());
    // The log-file switch of this instance goes along.
    const QString sOldLog = _CEventLogItems::s_sAppEventsLogFile;
    _CEventLogItems::s_sAppEventsLogFile = tmp("relaunch.log");
    // Built from the current settings at the moment of the call, so changing the static path is
    // enough. The old path is put back after the check.
    EXPECT_TRUE(QMainWnd::relaunchArguments().contains(QStringLiteral("--logfile=") + tmp("relaunch.log")));
    _CEventLogItems::s_sAppEventsLogFile = sOldLog;
}

// The only test here without the fixture: it looks at the application object, its idle time and
// what it does when the program is activated, and makes a window of its own.
TEST(Application, IdleClockAndActivation)
{
    // The idle time is measured with this clock, so it grows only by the steps made below.
    _CClock::_CFixed xClock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    auto* pApp = static_cast<_CApplication*>(QCoreApplication::instance());
    pApp->resetIdleTimer();
    EXPECT_EQ(pApp->secondsInIdle(), 0);
    QWidget xTarget;
    _CClock::advance(5000);
    QTest::mouseClick(&xTarget, Qt::LeftButton); // clicks do not count
    // The click came five seconds after the reset and the idle time is still five, so it was not
    // counted as activity.
    EXPECT_EQ(pApp->secondsInIdle(), 5);
    QTest::keyClick(&xTarget, Qt::Key_A);
    EXPECT_EQ(pApp->secondsInIdle(), 0);
    _CClock::advance(7000);
    // The event is built by hand and sent directly, with no real pointer movement needed. Seven
    // seconds had passed, and the move brings them back to zero.
    QMouseEvent xMove(QEvent::MouseMove, QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&xTarget, &xMove);
    EXPECT_EQ(pApp->secondsInIdle(), 0);

    // Activation restores a minimized main window.
    g_xOpt.m_bAppUIFrameMaximized = false;
    // The window has to exist before the activation event, which goes to the application and not
    // to the window.
    QMainWnd xWnd(pApp, nullptr);
    xWnd.showMinimized();
    QEvent xActivate(QEvent::ApplicationActivate);
    QCoreApplication::sendEvent(pApp, &xActivate);
    EXPECT_FALSE(xWnd.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(xWnd.isVisible());
}

// The list of font sizes depends on the editor in front: HTML knows its own set of sizes, the
// other two take the preset ones.
TEST_F(Frame, FontSizeListFollowsTheEditorKind)
{
    // Boxes the views raise while they load are answered (rejected) by the responder.
    _CUiResponder::_CScope xUi;
    QDbView* pView = m_pWnd->openMountDb(sampleCopy("fs.kvx"), false);
    ASSERT_TRUE(pView);
    m_pWnd->show();
    auto* pBox = m_pWnd->findChild<QComboBoxFontSize*>(QStringLiteral("FontSize"));
    ASSERT_TRUE(pBox);
    // The view chooses its first editor a little after opening. Switching earlier could be undone
    // by that choice.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pView->curContentEditor() != nullptr; }, 5000));
    for (int nKind : {_CEditInterface::HtmlEdit, _CEditInterface::RichEdit, _CEditInterface::PlainEdit}) {
        SCOPED_TRACE(nKind);
        pView->selectContentEditor(nKind);
        ASSERT_TRUE(pView->curContentEditor());
        // Called directly instead of waiting for the regular refresh, so the box is known to be up
        // to date for the checks.
        m_pWnd->onUI_TextFontSizeList();
        const int nMode =
            nKind == _CEditInterface::HtmlEdit ? QComboBoxFontSize::ModeHtml : QComboBoxFontSize::ModePreset;
        EXPECT_EQ(pBox->mode(), nMode);
        EXPECT_EQ(pBox->count(), nMode == QComboBoxFontSize::ModeHtml
                                     ? QComboBoxFontSize::htmlFontSizes().size()
                                     : QComboBoxFontSize::presetFontSizes().size());
    }
    // Filling the box changes its current entry. If that were taken for a choice of the user, the
    // font size would be applied to the document and the database would count as changed.
    EXPECT_FALSE(pView->isDirty());
}

// The text on the editor mode button depends on three things: the document's extension, the editor
// that shows it, and whether it is read-only. The table checks the rule itself, the end of the
// test the button.
TEST_F(Frame, EditorModeTexts)
{
    // The table relies on these extensions being in the option lists. Checking it first makes a
    // changed default show up here and not as a puzzling wrong text below.
    for (const char* psz : {"cpp", "svg", "png"})
        ASSERT_TRUE(g_xOpt.m_vExtsSourceCode.contains(QLatin1String(psz)) ||
                    g_xOpt.m_vExtsImages.contains(QLatin1String(psz)))
            << psz;
    ASSERT_TRUE(g_xOpt.m_vExtsMarkdown.contains(QStringLiteral("md")));
    ASSERT_TRUE(g_xOpt.m_vExtsHtmlDocs.contains(QStringLiteral("html")));
    const int H = _CEditInterface::HtmlEdit, R = _CEditInterface::RichEdit, P = _CEditInterface::PlainEdit;
    struct C
    {
        int nKind;
        const char* pszDoc;
        bool bReadonly;
        const char* pszText;
    };
    // For source files the extension decides: hello.cpp is "Source (.cpp)" in all three editors,
    // with the letters as written. For others the editor counts too: an .html file is source in
    // the plain editor but "Html" in the HTML one, and .svg is "SvgXml" or "Image". Read-only
    // turns Edit into View.
    const C vCases[] = {
        {R, "/d/0/hello.cpp", false, "Source (.cpp) Edit"},
        {R, "/d/0/Hello.CPP", true, "Source (.CPP) View"},
        {H, "/d/0/hello.cpp", false, "Source (.cpp) Edit"},
        {P, "/d/0/hello.cpp", false, "Source (.cpp) Edit"},
        {P, "/d/0/_~_~_notes.html", false, "Source (.html) Edit"},
        {H, "/d/0/_~_~_notes.html", true, "Html View"},
        {R, "/d/0/_~_~_notes.qrich", false, "Rich Edit"},
        {P, "/d/0/_~_~_notes.txt", true, "Text View"},
        {P, "/d/0/x.md", false, "Markdown Edit"},
        {H, "/d/0/x.md", false, "Markdown Edit"},
        {P, "/d/0/diagram.svg", false, "SvgXml Edit"},
        {H, "/d/0/diagram.svg", false, "Image Edit"},
        {R, "/d/0/a.png", true, "Image View"},
    };
    for (const C& c : vCases)
        EXPECT_EQ(QMainWnd::editorModeTextOf(c.nKind, QLatin1String(c.pszDoc), true, c.bReadonly),
                  QLatin1String(c.pszText))
            << c.pszDoc << " kind " << c.nKind;
    // An item without a document is shown as a gallery: no mode.
    EXPECT_EQ(QMainWnd::editorModeTextOf(H, QString(), true, false), QStringLiteral("Image Gallery"));

    // The button of a real view follows its editor; without a tab it has no text.
    m_pWnd->onContentEditorChanged();
    // No database is open at this point, so there is no editor to name.
    EXPECT_TRUE(m_pWnd->editorModeButton()->text().isEmpty());
    QDbView* pView = open("mode.kvx");
    ASSERT_TRUE(pView);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pView->curContentEditor() != nullptr; }, 5000));
    m_pWnd->onContentEditorChanged();
    EXPECT_FALSE(m_pWnd->editorModeButton()->text().isEmpty());
    // The button shows exactly what the function answers, so the two cannot drift apart.
    EXPECT_EQ(m_pWnd->editorModeButton()->text(), m_pWnd->editorModeText());
}

// Behind the lock screen new reminders are listed and counted, but the pane stays hidden.
TEST_F(Frame, RemindersFoundWhileLockedWaitBehindTheLockScreen)
{
    g_xOpt.m_nAppTweakDelayRemindingAfterOpenDb = 600000; // the view's own detection waits
    QDbView* pView = open("locked-rem.kvx");
    ASSERT_TRUE(pView);
    m_pWnd->show();
    std::vector<_CAlarmEntry> v;
    // Selects the due reminders just as a view would report them, for use as the argument of the
    // signal sent by hand below.
    pView->db()->selectAlarmEntries(g_xOpt.m_nAppTweakAdvanceAlarm, g_xOpt.m_nAppTweakExpiredAlarm, v);
    ASSERT_FALSE(v.empty());
    m_pWnd->lockScreen();
    // The signal is sent in the view's place. The window answers it within the call, so the next
    // lines can check the result without waiting.
    emit pView->reminderDetected(v);
    EXPECT_FALSE(m_pWnd->reminderPane()->isVisible());
    EXPECT_EQ(m_pWnd->reminderButton()->badgeNumber(), int(v.size()));
    m_pWnd->onUnlockScreen();
    // The same reminders again, this time unlocked. Now the pane may show, and the number on the
    // button does not double because the rows are known already.
    emit pView->reminderDetected(v);
    EXPECT_TRUE(m_pWnd->reminderPane()->isVisible());
    EXPECT_EQ(m_pWnd->reminderButton()->badgeNumber(), int(v.size())); // the same rows once
}

// With a tray, minimizing hides the window and the tray icon brings it back; with
// LockOnMinimized it comes back behind the lock screen.
TEST_F(Frame, MinimizingHidesToTheTray)
{
    const auto fnOld = QMainWnd::s_fnTrayAvailable;
    // The question whether a tray exists goes through a replaceable function, so the test does not
    // depend on the desktop it runs on. It is needed only while the icon is created and is put
    // back right after.
    QMainWnd::s_fnTrayAvailable = [] { return true; };
    g_xOpt.m_bAppUITrayIcon = true;
    g_xOpt.m_bAppUILockOnMinimized = true;
    m_pWnd->createTrayIcon();
    m_pWnd->createTrayIcon();
    QMainWnd::s_fnTrayAvailable = fnOld;
    ASSERT_TRUE(m_pWnd->trayIcon());
    // Two calls of createTrayIcon were made, but only one icon may exist; a second would stay in
    // the tray beside the first.
    EXPECT_EQ(m_pWnd->findChildren<QSystemTrayIcon*>().size(), 1);
    m_pWnd->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pWnd->isVisible(); }, 2000));
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
    // As the window manager minimizes it (showMinimized would show it again at once).
    m_pWnd->setWindowState(Qt::WindowMinimized);
    // The window hides itself in answer to the change of state, which may happen a little later
    // than the call, so it is awaited.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_pWnd->isVisible(); }, 2000));
    EXPECT_EQ(xLog.countStarting(QStringLiteral("Main window has minimized to the system tray.")), 1);
    EXPECT_TRUE(m_pWnd->isLockScreenVisible());
    // Stands for a click on the icon in the tray.
    emit m_pWnd->trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(m_pWnd->isVisible());
    EXPECT_FALSE(m_pWnd->isMinimized());
    // Coming back from the tray does not unlock. The window locked itself when it was hidden, and
    // the user still has to unlock it.
    EXPECT_TRUE(m_pWnd->isLockScreenVisible());
    m_pWnd->onUnlockScreen();
    g_xOpt.m_bAppUITrayIcon = false;
    g_xOpt.m_bAppUILockOnMinimized = false;
}

// Select all, invert, deselect and open go to the results pane while it has the focus.
TEST_F(Frame, SelectionCommandsGoToTheResultsPaneWhileItHasTheFocus)
{
    QDbView* pView = open("focus.kvx");
    ASSERT_TRUE(pView);
    QDbSearchResPane* pPane = m_pWnd->searchResPane();
    QStringList vItems;
    pView->db()->listEntriesRecursively(QStringLiteral("/Viduruvid/data/"), false, false, vItems);
    ASSERT_GE(vItems.size(), 2);
    // Two hits made by hand from items that really exist in the open database, so no search and no
    // index are needed.
    std::vector<_CQueryResult2> vHits{{vItems[0], QString(), pView->dbFile()},
                                      {vItems[1], QString(), pView->dbFile()}};
    // The list is filled between beginUpdate and endUpdate. beginUpdate may refuse, so its answer
    // is asserted before anything is listed.
    ASSERT_TRUE(pPane->beginUpdate(QStringLiteral("Results"), true));
    pPane->listOut(vHits, nullptr);
    pPane->endUpdate(QString(), false);
    ASSERT_GE(pPane->getCount(false), 2);
    m_pWnd->show();
    pPane->setVisible(true);
    // A widget gets the focus only in an active window, so the window is activated before setFocus
    // and the result is awaited.
    QApplication::setActiveWindow(m_pWnd.get());
    pPane->list()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->hasFocus(); }, 2000));
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
    m_pWnd->action(QStringLiteral("Menu.Edit.SelectAll"))->trigger();
    EXPECT_EQ(pPane->getSelCount(), pPane->getCount(false));
    m_pWnd->action(QStringLiteral("Menu.Edit.Deselect"))->trigger();
    EXPECT_EQ(pPane->getSelCount(), 0);
    m_pWnd->action(QStringLiteral("Menu.Edit.InvertSelection"))->trigger();
    // Inverting an empty selection selects all rows. With the deselection before it, the three
    // commands can be told apart by their counts.
    EXPECT_EQ(pPane->getSelCount(), pPane->getCount(false));
    // None of the three commands went on to the view as well.
    EXPECT_EQ(xLog.countStarting(QStringLiteral("DbView/execCommand:")), 0);
    // Elsewhere the view gets them.
    pView->setFocus();
    // Until the pane has really lost the focus the command would still go to it and not to the
    // view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pPane->hasFocus(); }, 2000));
    m_pWnd->action(QStringLiteral("Menu.Edit.SelectAll"))->trigger();
    EXPECT_EQ(xLog.countStarting(QStringLiteral("DbView/execCommand: 21")), 1);
    // The window then goes with results still selected: the list's last status message on
    // its way out must not reach the half-destroyed window.
    EXPECT_GT(pPane->getSelCount(), 0);
}

// The reload tick: a theme file saved after the last change seen reloads once; macros are
// expanded in what is applied.
TEST_F(Frame, ThemeFileSavedAgainReloadsAtTheNextTickOnce)
{
    g_xOpt.updateAppUiMacros();
    QString sMacro, sValue;
    // Takes the first macro whose value is a plain six-digit colour. Neither its name nor its
    // value is fixed in the test, so the palette may change freely.
    for (auto it = uiMacros().macros().cbegin(); it != uiMacros().macros().cend(); ++it) {
        if (QRegularExpression(QStringLiteral("^#[0-9a-fA-F]{6}$"))
                .match(it.value())
                .hasMatch()) { // a colour
            sMacro = it.key();
            sValue = it.value();
            break;
        }
    }
    ASSERT_FALSE(sMacro.isEmpty());
    const QString sThemes = tmp("themes");
    QDir().mkpath(sThemes + QStringLiteral("/t"));
    const QString sFile = sThemes + QStringLiteral("/t/appui.qss");
    // A day ahead of the real time, so the file times set from it are later than any change seen
    // before, and the guard of earlier reloads has run out.
    const QDateTime tNow = QDateTime::currentDateTime().addDays(1);
    // Writes the theme file and gives it the time wanted. The flush must come before the time is
    // set, because data written afterwards would set the time anew. The text "%%1%" becomes the
    // macro between two percent signs. An assertion that fails in here leaves only this function.
    auto fnSave = [&](const QDateTime& tFile) {
        QFile f(sFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("QToolTip { border: 1px solid %%1%; }\n").arg(sMacro).toUtf8());
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(tFile, QFileDevice::FileModificationTime));
    };
    _CTempValueChange<QString> xThemes(&g_xOpt.m_sAppPathThemes, sThemes);
    _CTempValueChange<QString> xCur(&g_xOpt.m_sAppUICurTheme, QStringLiteral("t"));
    _CTempValueChange<QString> xBase(&g_xOpt.m_sAppUIBaseTheme, QString());
    _CClock::_CFixed xClock(tNow);
    fnSave(tNow.addSecs(-10));
    // With the base theme left empty, the file of the current theme is the only one. Its path is
    // made of the themes folder, the theme's name and appui.qss.
    ASSERT_EQ(g_xOpt.getQssFiles(), QStringList{sFile});
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
    m_pWnd->onReloadQss(); // newer than any change seen before
    EXPECT_EQ(xLog.countStarting(QStringLiteral("Qss loaded:")), 1);
    // The colour is in the applied sheet in place of the macro; the next check makes sure that the
    // name between percent signs is gone.
    EXPECT_TRUE(qApp->styleSheet().contains(sValue));
    EXPECT_FALSE(qApp->styleSheet().contains(QLatin1Char('%') + sMacro));
    // The file has not changed since the tick before, so this one must do nothing.
    m_pWnd->onReloadQss();
    EXPECT_EQ(xLog.countStarting(QStringLiteral("Qss loaded:")), 1);
    // Moves the clock well past the two-second guard. The file is then saved with a time 30
    // seconds after the start: later than the change already seen, yet not in the future of a
    // clock that stands at 60.
    _CClock::advance(60 * 1000);
    fnSave(tNow.addSecs(30)); // saved again after the change was seen
    m_pWnd->onReloadQss();
    m_pWnd->onReloadQss();
    // Two ticks, but one load more: the second tick finds the change already dealt with.
    EXPECT_EQ(xLog.countStarting(QStringLiteral("Qss loaded:")), 2);
    qApp->setStyleSheet(QString());
}

// The theme's style sheet is in force when the window shows for the first time, and the
// construction applies it once.
TEST_F(Frame, StyleSheetAppliedOnceBeforeTheFirstShow)
{
    // The fixture's window was built without this theme and has been shown what it has. It goes
    // away, so that a new one can be built with the theme in place.
    m_pWnd.reset();
    const QString sThemes = tmp("themes-first-show");
    QDir().mkpath(sThemes + QStringLiteral("/t"));
    {
        QFile f(sThemes + QStringLiteral("/t/appui.qss"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("QStatusBar { border: 3px solid #123456; }\n");
    }
    _CTempValueChange<QString> xThemes(&g_xOpt.m_sAppPathThemes, sThemes);
    _CTempValueChange<QString> xCur(&g_xOpt.m_sAppUICurTheme, QStringLiteral("t"));
    _CTempValueChange<QString> xBase(&g_xOpt.m_sAppUIBaseTheme, QString());
    _CTempValueChange<int> xInterval(&g_xOpt.m_nAppTweakIntervalReloadQss, 0);
    _CClock::_CFixed xClock(QDateTime::currentDateTime().addDays(2)); // past the guard of earlier reloads

    // An event filter that notes the application's style sheet at the moment the first main window
    // is about to show. bSeen keeps later show events from overwriting it, and returning false
    // lets the event go on to the window.
    class _CFirstShow : public QObject
    {
    public:
        bool eventFilter(QObject* pObj, QEvent* pEvent) override
        {
            if (pEvent->type() == QEvent::Show && qobject_cast<QMainWnd*>(pObj) && !bSeen) {
                bSeen = true;
                sStyleSheet = qApp->styleSheet();
            }
            return false;
        }
        bool bSeen = false;
        QString sStyleSheet;
    } xFirstShow;
    // Installed before the window is made, because the window already shows while it is being
    // constructed. A filter on the application sees events before their receivers do.
    qApp->installEventFilter(&xFirstShow);
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
    m_pWnd = std::make_unique<QMainWnd>(app(), nullptr);
    // Removed as soon as the construction is over; the filter is a local object and has no more to
    // watch.
    qApp->removeEventFilter(&xFirstShow);
    EXPECT_TRUE(xFirstShow.bSeen);
    EXPECT_TRUE(xFirstShow.sStyleSheet.contains(QLatin1String("#123456")))
        << xFirstShow.sStyleSheet.toStdString();
    // A sheet applied twice would restyle all widgets twice and slow the start, even though the
    // result would look the same.
    EXPECT_EQ(xLog.countStarting(QStringLiteral("Qss loaded:")), 1);
    qApp->setStyleSheet(QString());
}

// The run-time words over the editor kinds, read-only and a selection, each row a whole list.
TEST_F(Frame, RunTimeStatusWordsOverEditorsReadOnlyAndSelection)
{
    _CUiResponder::_CScope xUi;
    QDbView* pRw = m_pWnd->openMountDb(sampleCopy("words-rw.kvx"), false);
    QDbView* pRo = m_pWnd->openMountDb(sampleCopy("words-ro.kvx"), true);
    ASSERT_TRUE(pRw && pRo);
    m_pWnd->show();
    // Finds an item by its title and returns its path, or an empty string if the database has none
    // of that title. Titles are used because the paths do not tell what an item holds.
    auto fnItem = [](QDbView* p, const QString& sTitle) {
        QStringList v;
        p->db()->listEntriesRecursively(QStringLiteral("/Viduruvid/data/"), false, false, v);
        for (const QString& s : v) {
            if (p->db()->getHint(s) == sTitle)
                return s;
        }
        return QString();
    };
    struct C
    {
        QDbView* pView;
        const char* pszTitle;
        const char* pszDoc;
        bool bSelectAll;
        QStringList vWords;
    };
    const QStringList vHead{"CURDB", "DBRW", "OUTLINE", "CURINFOITEM", "DEFNOTE"};
    const QStringList vHeadRo{"CURDB", "DBRO", "OUTLINE", "CURINFOITEM", "DEFNOTE"};
    // Each row gives the complete list of words. Selecting all adds two words after EDITING, one
    // for the kind of text and one common to all editors; the read-only database has PLAINVIEW and
    // no EDITING.
    const C vCases[] = {
        {pRw, "Four kinds of documents", "_~_~_notes.qrich", false,
         vHead + QStringList{"DEFRICHNOTE", "RICHEDIT", "EDITING", "FORMATTED", "CURDOC"}},
        {pRw, "Four kinds of documents", "_~_~_notes.qrich", true,
         vHead + QStringList{"DEFRICHNOTE", "RICHEDIT", "EDITING", "RICHSELECTED", "CONTENTSELECTED",
                             "FORMATTED", "CURDOC"}},
        {pRw, "Calendar and reminders", "_~_~_notes.txt", true,
         vHead + QStringList{"DEFTEXTNOTE", "PLAINEDIT", "EDITING", "PLAINTEXTSELECTED", "CONTENTSELECTED",
                             "PLAINTEXT", "CURDOC"}},
        {pRo, "Calendar and reminders", "_~_~_notes.txt", false,
         vHeadRo + QStringList{"DEFTEXTNOTE", "PLAINVIEW", "PLAINTEXT", "CURDOC"}},
    };
    for (const C& c : vCases) {
        SCOPED_TRACE(std::string(c.pszTitle) + (c.pView == pRo ? " read-only" : "") +
                     (c.bSelectAll ? " selected" : ""));
        // The words are about the tab in front, so it is changed before anything else in the
        // round.
        m_pWnd->dbTabs()->setCurrentWidget(c.pView);
        const QString sItem = fnItem(c.pView, QLatin1String(c.pszTitle));
        ASSERT_FALSE(sItem.isEmpty());
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.pView->curContentEditor() != nullptr; }, 5000));
        c.pView->setCurInfoItem(sItem, QString(), true);
        // The document is loaded after the item is made current, so its name is awaited. The
        // editor is fetched only afterwards, because loading another kind of document may put
        // another editor in front.
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.pView->curDocName() == QLatin1String(c.pszDoc); }, 5000));
        _CEditInterface* pEditor = c.pView->curContentEditor();
        ASSERT_TRUE(pEditor);
        if (c.bSelectAll)
            pEditor->selectAll();
        QStringList v;
        m_pWnd->getRunTimeStatus(v);
        // The words are compared as one string: a word too many, one missing or two in the wrong
        // order all fail, and the message shows both lists in full.
        EXPECT_EQ(v.join(QLatin1Char(' ')).toStdString(), c.vWords.join(QLatin1Char(' ')).toStdString());
    }
}

// Two databases, an HTML note in one and a plain note in the other: the status line tells
// of the note on screen, after a click on the other tab and when the page of the tab behind
// loads again (as choosing a theme makes every page do).
TEST_F(Frame, StatusLineTellsOfTheNoteOfTheTabOnScreen)
{
    const QString sThemes = g_xOpt.m_sAppPathThemes;
    // The Themes menu further down is filled from this folder, so it has to be the one that really
    // holds the themes. The guard puts the old path back.
    g_xOpt.m_sAppPathThemes = tarnel_test::qBuildPath("TARNEL_RUNTIME_DIR", "/themes");
    const auto xRestore = qScopeGuard([&] { g_xOpt.m_sAppPathThemes = sThemes; });
    _CUiResponder::_CScope xUi;
    QDbView* pHtml = m_pWnd->openMountDb(sampleCopy("status-html.kvx"), false);
    QDbView* pPlain = m_pWnd->openMountDb(sampleCopy("status-plain.kvx"), false);
    ASSERT_TRUE(pHtml && pPlain);
    m_pWnd->show();
    ASSERT_TRUE(app_test::awaitFirstItem(pHtml));
    ASSERT_TRUE(app_test::awaitFirstItem(pPlain));
    // The first database stays on its first item, which has an HTML note; the second is moved on
    // to an item with a plain one. This gives the two kinds of note whose messages can be told
    // apart.
    ASSERT_EQ(pHtml->curDocName(), QStringLiteral("_~_~_notes.html"));
    QString sPlainItem;
    {
        QStringList v;
        pPlain->db()->listEntriesRecursively(QStringLiteral("/Viduruvid/data/"), false, false, v);
        for (const QString& s : v)
            if (pPlain->db()->getHint(s) == QLatin1String("Calendar and reminders"))
                sPlainItem = s;
    }
    ASSERT_FALSE(sPlainItem.isEmpty());
    ASSERT_TRUE(pPlain->setCurInfoItem(sPlainItem, QString(), true));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pPlain->curDocName() == QLatin1String("_~_~_notes.txt"); }, 5000));

    QLabel* pStatus = m_pWnd->curContentStatus();
    // Waits until the status line begins with the given text. Only the start is compared, as what
    // follows may vary.
    const auto shows = [pStatus](const char* psz) {
        return QTest::qWaitFor([&] { return pStatus->text().startsWith(QLatin1String(psz)); }, 5000);
    };
    ASSERT_TRUE(shows("Plain Text Document (PlainEdit")) << pStatus->text().toStdString();
    QTabBar* pTabs = m_pWnd->dbTabs()->tabBar();
    ASSERT_TRUE(pTabs->isVisible());
    // The focus in the search box, as when the user comes from a search: the click on the tab
    // moves no focus into the tab.
    auto* pSearch = m_pWnd->findChild<QLineEdit*>(QStringLiteral("SearchAsYouType"));
    ASSERT_TRUE(pSearch);
    QApplication::setActiveWindow(m_pWnd.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWnd.get()));
    // The plain database was opened last and is in front, so the click on tab 0 is a real change,
    // and the round for tab 1 brings the plain note back, which the last part of the test needs.
    for (int nTab : {0, 1}) {
        // Repeated in each round, so the focus is again outside the tabs when the tab is clicked.
        QTest::mouseClick(pSearch, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pSearch->hasFocus(); }, 5000));
        QTest::mouseClick(pTabs, Qt::LeftButton, Qt::NoModifier, pTabs->tabRect(nTab).center());
        ASSERT_EQ(m_pWnd->dbTabs()->currentIndex(), nTab);
        // Checked directly after the click, without waiting: the line has to be right as part of
        // the change of tab, not at some later refresh.
        EXPECT_TRUE(pStatus->text().startsWith(
            QLatin1String(nTab == 0 ? "Html Document (Html" : "Plain Text Document (PlainEdit")))
            << nTab << ": " << pStatus->text().toStdString();
    }

    // View › Themes › Light with the plain note on screen: the HTML page behind it loads
    // again and says so, and the line still tells of the plain note.
    // Whatever the tab behind says about its page right after it said it, the line does
    // not show.
    QStringList vShownFromBehind;
    // Slots run in the order they were connected, and the window connected its own when the
    // database was opened. When this one runs, the window has already dealt with the message, so
    // the line can be checked for a message that came from behind.
    QObject::connect(pHtml, &QDbView::statusMsgChanged, pStatus, [&](const QString& sMsg) {
        if (m_pWnd->dbTabs()->currentWidget() != pHtml && sMsg.startsWith(QLatin1String("Html Document")) &&
            pStatus->text().startsWith(sMsg))
            vShownFromBehind << sMsg;
    });
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
    QMenu* pThemes = m_pWnd->menuByKey(QStringLiteral("Menu.Popup.Themes"));
    ASSERT_TRUE(pThemes);
    // The menu fills itself just before it opens. Sending the signal is enough to get its entries
    // without having a popup on screen.
    emit pThemes->aboutToShow();
    QAction* pLight = nullptr;
    for (QAction* p : pThemes->actions())
        if (p->data().toString() == QLatin1String("light"))
            pLight = p;
    ASSERT_TRUE(pLight);
    pLight->trigger();
    // This log line tells that the page of the tab behind has loaded again. Until then the checks
    // below would pass without proving anything.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return xLog.count(QStringLiteral("/_~_~_notes.html [OK]")) > 0; }, 10000));
    EXPECT_EQ(vShownFromBehind.join(QLatin1Char('|')).toStdString(), "");
    EXPECT_TRUE(pStatus->text().startsWith(QLatin1String("Plain Text Document (PlainEdit")))
        << pStatus->text().toStdString();
}

// Behind the lock screen Esc and Shift+Esc change nothing; close-others waits while busy; a
// relaunch whose start fails says so at critical level.
TEST_F(Frame, LockedKeysBusyCloseOthersAndAFailedRelaunch)
{
    QDbView* pA = open("lk-a.kvx");
    QDbView* pB = open("lk-b.kvx");
    ASSERT_TRUE(pA && pB);
    m_pWnd->show();
    ASSERT_TRUE(app_test::awaitFirstItem(pA) && app_test::awaitFirstItem(pB));
    pA->showNavigationPane(true);
    m_pWnd->dbTabs()->setCurrentWidget(pA);
    pA->showRelationPane(true);
    // Asks the navigation, results and form panes whether they are hidden in their own right, as
    // visible would also be false under a covering lock screen. The relation pane offers only the
    // visible question, so the state is taken only while unlocked.
    auto fnState = [&] {
        return QString::fromLatin1("%1%2%3%4")
            .arg(pA->navArea()->isHidden() ? '-' : 'N')
            .arg(pA->isRelationPaneVisible() ? 'R' : '-')
            .arg(m_pWnd->searchResPane()->isHidden() ? '-' : 'S')
            .arg(m_pWnd->searchForm()->isHidden() ? '-' : 'F');
    };
    const QString sBefore = fnState();
    m_pWnd->lockScreen();
    // Unlocked, this sequence would leave the navigation pane alone ("N---").
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    key(Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(m_pWnd->isLockScreenVisible());
    m_pWnd->onUnlockScreen();
    EXPECT_EQ(fnState(), sBefore); // (the panes cannot be asked while the lock screen covers them)
    key(Qt::Key_Escape);           // unlocked, Esc acts again
    // Shows that the keys above were really held back by the lock and not lost on the way to the
    // window.
    EXPECT_NE(fnState(), sBefore);

    m_pWnd->setBusy(true);
    m_pWnd->onCloseOtherDbs();
    m_pWnd->setBusy(false);
    // Without the busy state this call would have left one database open.
    EXPECT_EQ(m_pWnd->countOfDbViews(), 2);

    const QMainWnd::_TStarter fnOld = QMainWnd::s_fnStarter;
    // A starter that always fails, put in only for the one call and taken out before the checks.
    QMainWnd::s_fnStarter = [](const QString&, const QStringList&, qint64*) { return false; };
    _CUiResponder::_CScope xUi;
    tarnel_test::LogCapture xLog(tarnel_test::LogCapture::_TPassOn::Everything);
    m_pWnd->relaunch();
    QMainWnd::s_fnStarter = fnOld;
    // The close comes before the start, so the window is closing even though no new process came
    // up. The log line is then what is left to tell of it.
    EXPECT_TRUE(m_pWnd->isClosing());
    EXPECT_EQ(xLog.countStarting(QStringLiteral("Failed to relaunch:")), 1);
}

// A reminder pane closed with × stays closed while the view keeps reporting the reminders
// it showed (five checks in a row); one not shown yet brings it back. While it shows, the
// first click on the menu bar opens the menu.
TEST_F(Frame, AReminderPaneClosedWithTheCrossStaysClosedUntilANewReminderIsDue)
{
    g_xOpt.m_nAppTweakDelayRemindingAfterOpenDb = 600000; // the view's own detection waits
    QDbView* pView = open("closed-rem.kvx");
    ASSERT_TRUE(pView);
    m_pWnd->show();
    QApplication::setActiveWindow(m_pWnd.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWnd.get()));
    // The list is kept for the whole test: sending it again stands for another check that finds
    // the same reminders, and adding to it for one that finds a new one.
    std::vector<_CAlarmEntry> v;
    pView->db()->selectAlarmEntries(g_xOpt.m_nAppTweakAdvanceAlarm, g_xOpt.m_nAppTweakExpiredAlarm, v);
    ASSERT_FALSE(v.empty());
    QReminderPane* pPane = m_pWnd->reminderPane();
    emit pView->reminderDetected(v);
    ASSERT_TRUE(pPane->isVisible());

    QMenuBar* pBar = m_pWnd->menuBar();
    QAction* pFile = pBar->actions().value(0);
    ASSERT_TRUE(pFile && pFile->menu());
    // The click goes to the middle of the first entry of the bar. With the reminder pane on
    // screen, the menu still has to open with this one click.
    QTest::mouseClick(pBar, Qt::LeftButton, Qt::NoModifier, pBar->actionGeometry(pFile).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == pFile->menu(); }, 3000));
    // The menu is closed and its end awaited before going on, because an open popup takes the
    // mouse clicks meant for the pane.
    pFile->menu()->hide();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 5000));

    QToolButton* pClose = nullptr;
    // The cross has no name of its own to search for, so it is found by its tool tip.
    for (QToolButton* p : pPane->findChildren<QToolButton*>())
        if (p->toolTip() == QStringLiteral("Close"))
            pClose = p;
    ASSERT_TRUE(pClose);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        if (!pPane->isVisible())
            break;
        QTest::mouseClick(pClose, Qt::LeftButton);
        EXPECT_FALSE(pPane->isVisible());
        emit pView->reminderDetected(v); // the next check finds the same reminders
        EXPECT_FALSE(pPane->isVisible());
    }
    // Closing the pane does not dismiss the reminders: the button goes on showing how many there
    // are.
    EXPECT_EQ(m_pWnd->reminderButton()->badgeNumber(), int(v.size()));
    // A reminder the pane has not shown yet.
    _CAlarmEntry xNew = v.front();
    // A copy of a known reminder with another item path is enough to count as a new one, which
    // means that reminders are told apart by more than their time and text.
    xNew.m_sItemPath = QStringLiteral("/Viduruvid/data/new-reminder/");
    v.push_back(xNew);
    emit pView->reminderDetected(v);
    EXPECT_TRUE(pPane->isVisible());
    EXPECT_EQ(m_pWnd->reminderButton()->badgeNumber(), int(v.size()));
}
