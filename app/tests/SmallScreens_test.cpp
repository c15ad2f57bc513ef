// The window on the screen it runs on, as large as the screen leaves room for: the floating
// panes leave the editor's find bar and the search results usable, and the options dialog,
// the calendar, the status bar and the dashboard fit and can be reached. Run on the test
// screen and, under an X server, at 1280x900 and 1024x600 and at twice the scale.
#include "app/Application.h"
#include "app/QDashboard.h"
#include "app/tests/AwaitWindow.h"
#include "app/tests/LookHelpers.h"
#include "app/tests/TestFiles.h"
#include "app/tests/WindowTest.h"
#include "app/QMainWnd.h"
#include "dbview/QDbView.h"
#include "editors/EditInterface.h"
#include "editors/QPanelFindReplace.h"
#include "model/DbItems.h"
#include "panes/QDbCalendarView.h"
#include "panes/QReminderPane.h"
#include "panes/QTableCalendarMonth.h"
#include "search/QAdvSearchForm.h"
#include "search/QDbSearchResPane.h"
#include "search/QSearchResList.h"
#include "settings/AppSettings.h"
#include "widgets/EventLogViewer.h"
#include "widgets/QLabelElided.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiResponder.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include <memory>

namespace {
using app_test::sampleCopy;
using app_test::showActive;
using app_test::tmp;
using app_test::useRuntimeThemes;
using app_test::waitForEditor;

// The part of p its parents leave in sight (a scroll area's viewport cuts it), in p's
// coordinates.
QRect inSight(QWidget* p, QWidget* pTop)
{
    QRect r = p->rect();
    for (QWidget* pUp = p->parentWidget(); pUp && r.isValid(); pUp = pUp->parentWidget()) {
        r &= QRect(p->mapFrom(pUp, QPoint(0, 0)), pUp->size());
        if (pUp == pTop)
            break;
    }
    return r;
}

// Whether a click, as the window routes it, reaches p (or a part of it) at the middle of
// what is in sight of it, and with bWhole at the corners too, of nearly all of it: nothing
// covers it there and it lies inside the window pTop.
bool reachable(QWidget* pTop, QWidget* p, bool bWhole = false)
{
    if (!p->isVisible())
        return false;
    const QRect r = inSight(p, pTop);
    const bool bCut = r.width() < p->width() * 9 / 10 || r.height() < p->height() * 9 / 10;
    if (r.width() < 2 || r.height() < 2 || (bWhole && bCut)) {
        return false;
    }
    QList<QPoint> vPoints{r.center()};
    if (bWhole)
        vPoints << r.topLeft() + QPoint(1, 1) << r.topRight() + QPoint(-1, 1)
                << r.bottomLeft() + QPoint(1, -1) << r.bottomRight() + QPoint(-1, -1);
    for (const QPoint& ptIn : vPoints) {
        const QPoint pt = p->mapTo(pTop, ptIn);
        QWidget* pAt = pTop->rect().contains(pt) ? pTop->childAt(pt) : nullptr;
        if (!pAt || (pAt != p && !p->isAncestorOf(pAt))) {
            return false;
        }
    }
    return true;
}

// The controls a user works with inside p.
QList<QWidget*> controlsIn(QWidget* p)
{
    QList<QWidget*> v;
    for (QWidget* pChild : p->findChildren<QWidget*>()) {
        const bool bControl = qobject_cast<QAbstractButton*>(pChild) || qobject_cast<QLineEdit*>(pChild) ||
                              qobject_cast<QComboBox*>(pChild) || qobject_cast<QAbstractSpinBox*>(pChild) ||
                              qobject_cast<QAbstractItemView*>(pChild);
        // The parts of a box (a combo box's line edit, a spin box's) count with their box.
        const bool bPart = qobject_cast<QComboBox*>(pChild->parentWidget()) ||
                           qobject_cast<QAbstractSpinBox*>(pChild->parentWidget());
        if (bControl && !bPart && pChild->isVisibleTo(p))
            v << pChild;
    }
    return v;
}

// Puts each control of the scroll area in sight, as its scroll bar does, and lists those a
// click does not reach then.
QStringList unreachableIn(QWidget* pTop, QScrollArea* pArea)
{
    QStringList v;
    for (QWidget* p : controlsIn(pArea->widget())) {
        pArea->ensureWidgetVisible(p, 0, 0);
        if (!reachable(pTop, p))
            v << p->metaObject()->className() + QStringLiteral(" ") + p->objectName();
    }
    return v;
}

class Screens : public app_test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        useRuntimeThemes();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        g_xOpt.m_vMRUDBs.clear();
    }
    // The window as large as the screen leaves room for, shown and active.
    void makeOnScreen()
    {
        ASSERT_NO_FATAL_FAILURE(make());
        ASSERT_TRUE(showActive(m_pWnd.get()));
        // Frame and all on the screen, as a maximized window.
        const QRect rFrame = m_pWnd->frameGeometry(), rInner = m_pWnd->geometry();
        m_pWnd->setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(
            rInner.left() - rFrame.left(), rInner.top() - rFrame.top(), rInner.right() - rFrame.right(),
            rInner.bottom() - rFrame.bottom()));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return m_pWnd->frameGeometry() == QGuiApplication::primaryScreen()->availableGeometry();
            },
            5000));
    }
    // A copy of the sample opened, once it shows its first note.
    QDbView* openNote(const QString& sName)
    {
        QDbView* p = open(sName);
        return waitForEditor(p) ? p : nullptr;
    }
    // A click at the middle of p, through the window as the system hands it over.
    void click(QWidget* p) const
    {
        const QPoint pt = p->mapTo(m_pWnd.get(), inSight(p, m_pWnd.get()).center());
        QTest::mouseClick(m_pWnd->windowHandle(), Qt::LeftButton, {}, pt);
    }
};
} // namespace

// The reminder pane, which shows when reminders are due after an opening, and the other
// floating panes leave the find bar under the editor usable: the Replace field, Replace and
// Replace All were under the reminder pane. Each pane stays below the tool bars.
TEST_F(Screens, FloatingPanesLeaveTheFindBarUsable)
{
    _CTempValueChange<int> xDelay(&g_xOpt.m_nAppTweakDelayRemindingAfterOpenDb, 10);
    ASSERT_NO_FATAL_FAILURE(makeOnScreen());
    QDbView* pView = openNote(QStringLiteral("sample0.kvx"));
    ASSERT_TRUE(pView);
    QReminderPane* pReminders = m_pWnd->reminderPane();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pReminders->isVisible(); }, 5000));
    pView->curContentEditor()->setFocus();
    act("Menu.Edit.Find")->trigger();
    QPanelFindReplace* pFind = pView->textFindPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pFind->isVisible(); }, 5000));
    const auto fnPart = [pFind](const char* psz) { return pFind->findChild<QWidget*>(QLatin1String(psz)); };

    for (const char* pszPane : {"Menu.View.ReminderPane", "Menu.View.SearchForm", "Menu.View.EventViewer"}) {
        SCOPED_TRACE(pszPane);
        if (!act(pszPane)->isChecked())
            act(pszPane)->trigger();
        QWidget* pPane = QString::fromLatin1(pszPane) == QLatin1String("Menu.View.ReminderPane") ? pReminders
                         : QString::fromLatin1(pszPane) == QLatin1String("Menu.View.SearchForm")
                             ? static_cast<QWidget*>(m_pWnd->searchForm())
                             : m_pWnd->eventViewer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->isVisible(); }, 5000));
        for (const char* psz :
             {"FindInput", "FindPrevious", "FindNext", "ReplaceInput", "Replace", "ReplaceAll", "Close"}) {
            QWidget* p = fnPart(psz);
            ASSERT_TRUE(p) << psz;
            EXPECT_TRUE(QTest::qWaitFor([&] { return reachable(m_pWnd.get(), p, true); }, 2000)) << psz;
        }
        // Below the tool bars, inside the window.
        const QRect rPane = pPane->geometry();
        EXPECT_GE(rPane.top(), m_pWnd->centralWidget()->geometry().top());
        EXPECT_TRUE(m_pWnd->rect().contains(rPane));
    }
    // A click into the Replace field with the event log shown there types into it.
    QWidget* pReplace = fnPart("ReplaceInput");
    click(pReplace);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pReplace->hasFocus(); }, 2000));
}

// The advanced search form stands above the search results (it floated over their
// right-hand columns) and scrolls its fields where the window is short.
TEST_F(Screens, SearchFormLeavesTheResultsInSightAndItsFieldsWithinReach)
{
    ASSERT_NO_FATAL_FAILURE(makeOnScreen());
    ASSERT_TRUE(openNote(QStringLiteral("results.kvx")));
    act("Menu.View.SearchResPane")->trigger();
    QDbSearchResPane* pResults = m_pWnd->searchResPane();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pResults->isVisible(); }, 5000));
    act("Menu.View.SearchForm")->trigger();
    QAdvSearchForm* pForm = m_pWnd->searchForm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pForm->isVisible(); }, 5000));

    QHeaderView* pHeader = pResults->list()->header();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pResults->height() > 2 * pHeader->height(); }, 5000));
    // The columns of the results whose heads a click does not reach.
    int nSections = 0;
    const auto fnCovered = [&] {
        QStringList v;
        nSections = 0;
        for (int i = 0; i < pHeader->count(); ++i) {
            const int x = pHeader->sectionViewportPosition(i) + pHeader->sectionSize(i) / 2;
            if (pHeader->isSectionHidden(i) || x < 0 || x >= pHeader->viewport()->width())
                continue;
            ++nSections;
            const QPoint pt = pHeader->viewport()->mapTo(m_pWnd.get(), QPoint(x, pHeader->height() / 2));
            QWidget* pAt = m_pWnd->childAt(pt);
            if (!pAt || (pAt != pHeader->viewport() && !pHeader->isAncestorOf(pAt)))
                v << QStringLiteral("column %1 under %2")
                         .arg(i)
                         .arg(pAt ? pAt->metaObject()->className() : "nothing");
        }
        return v.join(QStringLiteral(", ")).toStdString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return fnCovered().empty(); }, 5000));
    EXPECT_EQ(fnCovered(), "");
    EXPECT_GE(nSections, 2);

    auto* pArea = pForm->findChild<QScrollArea*>(QStringLiteral("BodyArea"));
    ASSERT_TRUE(pArea);
    EXPECT_EQ(unreachableIn(m_pWnd.get(), pArea).join(QStringLiteral(", ")).toStdString(), "");
    for (const char* psz : {"Close", "Title"}) {
        auto* p = pForm->findChild<QWidget*>(QLatin1String(psz));
        ASSERT_TRUE(p) << psz;
        EXPECT_TRUE(reachable(m_pWnd.get(), p)) << psz;
    }
}

// The search results dragged up over the whole window (their splitter's handle to the top):
// a floating pane shown then stands over them at the size it needs, not in the sliver left
// above them (it was one pixel high there, out of sight, while its menu entry was ticked).
TEST_F(Screens, FloatingPanesKeepTheirRoomWhenTheResultsFillTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(makeOnScreen());
    ASSERT_TRUE(openNote(QStringLiteral("filled.kvx")));
    act("Menu.View.SearchResPane")->trigger();
    QDbSearchResPane* pResults = m_pWnd->searchResPane();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pResults->isVisible(); }, 5000));
    QSplitterHandle* pHandle = m_pWnd->splitter()->handle(1);
    ASSERT_TRUE(pHandle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pHandle->isVisible() && pHandle->height() > 0; }, 5000))
        << pHandle->isVisible() << " " << pHandle->height() << " " << m_pWnd->splitter()->handleWidth();
    const int nTop = m_pWnd->centralWidget()->geometry().top();
    const QPoint ptFrom = pHandle->mapTo(m_pWnd.get(), pHandle->rect().center());
    const QPoint ptTo(ptFrom.x(), nTop);
    QWindow* pWindow = m_pWnd->windowHandle();
    QTest::mousePress(pWindow, Qt::LeftButton, {}, ptFrom);
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(pWindow, ptFrom + (ptTo - ptFrom) * i / 8);
    QTest::mouseRelease(pWindow, Qt::LeftButton, {}, ptTo);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pResults->mapTo(m_pWnd.get(), QPoint(0, 0)).y() < nTop + 20; }, 5000))
        << pResults->mapTo(m_pWnd.get(), QPoint(0, 0)).y() << " " << nTop;

    for (const char* pszPane : {"Menu.View.SearchForm", "Menu.View.EventViewer"}) {
        SCOPED_TRACE(pszPane);
        act(pszPane)->trigger();
        QWidget* pPane = QString::fromLatin1(pszPane) == QLatin1String("Menu.View.SearchForm")
                             ? static_cast<QWidget*>(m_pWnd->searchForm())
                             : m_pWnd->eventViewer();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->isVisible(); }, 5000));
        EXPECT_GE(pPane->height(), pPane->minimumSizeHint().height());
        EXPECT_GE(pPane->geometry().top(), nTop);
        EXPECT_TRUE(m_pWnd->rect().contains(pPane->geometry()));
        act(pszPane)->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pPane->isVisible(); }, 5000));
    }
}

// Tools › Options fits the screen (it asked for 1065x626 at least) and every control of
// every page can be scrolled to and reached.
TEST_F(Screens, OptionsDialogFitsAndEveryControlCanBeReached)
{
    ASSERT_NO_FATAL_FAILURE(makeOnScreen());
    const QRect rScreen = QGuiApplication::primaryScreen()->availableGeometry();
    QStringList vUnreachable;
    int nPages = 0;
    _CUiResponder::_CScope xUi;
    _CUiResponder::push(_CAnswer::interact([&](QDialog* pDlg) {
        EXPECT_LE(pDlg->frameGeometry().width(), rScreen.width());
        EXPECT_LE(pDlg->frameGeometry().height(), rScreen.height());
        EXPECT_TRUE(rScreen.contains(pDlg->frameGeometry()))
            << pDlg->frameGeometry().x() << "," << pDlg->frameGeometry().y();
        QTabWidget* pTabs = pDlg->findChild<QTabWidget*>();
        if (!pTabs) {
            ADD_FAILURE() << "no pages";
            pDlg->reject();
            return;
        }
        for (int i = 0; i < pTabs->count(); ++i) {
            QTabBar* pBar = pTabs->tabBar();
            pBar->setCurrentIndex(i); // as a click on the tab, which may first need the bar's arrows
            auto* pArea = qobject_cast<QScrollArea*>(pTabs->widget(i));
            if (!pArea) {
                vUnreachable << pTabs->tabText(i) + QStringLiteral(": no scroll area");
                continue;
            }
            ++nPages;
            for (const QString& s : unreachableIn(pDlg, pArea))
                vUnreachable << pTabs->tabText(i) + QStringLiteral(": ") + s;
        }
        for (QAbstractButton* p : pDlg->findChildren<QAbstractButton*>())
            if (p->parentWidget() == pDlg || !pTabs->isAncestorOf(p)) {
                if (p->isVisible() && !reachable(pDlg, p))
                    vUnreachable << QStringLiteral("button ") + p->text();
            }
        pDlg->reject();
    }));
    act("Menu.App.Options")->trigger();
    EXPECT_GT(nPages, 10);
    EXPECT_EQ(vUnreachable.join(QLatin1Char('\n')).toStdString(), "");
}

// The calendar pane at its width on opening shows the whole week: every weekday column, with
// its name whole, lies inside the pane (Saturday was cut off).
TEST_F(Screens, CalendarPaneShowsTheWholeWeek)
{
    ASSERT_NO_FATAL_FAILURE(makeOnScreen());
    QDbView* pView = openNote(QStringLiteral("calendar.kvx"));
    ASSERT_TRUE(pView);
    QTabBar* pTabs = pView->navTabs()->tabBar();
    QTest::mouseClick(pTabs, Qt::LeftButton, {}, pTabs->tabRect(3).center());
    ASSERT_TRUE(pView->isCalendarPaneVisible());
    QWidget* pNav = pView->navArea();
    const QRect rNav(pNav->mapTo(m_pWnd.get(), QPoint(0, 0)), pNav->size());
    int nGrids = 0;
    for (QTableCalendarMonth* pGrid : pView->calendarView()->findChildren<QTableCalendarMonth*>()) {
        if (!pGrid->isVisible())
            continue;
        ++nGrids;
        const QDate dMonday(2026, 5, 4);
        for (int nDay = 0; nDay < 7; ++nDay) {
            const int nCol = pGrid->colForDate(dMonday.addDays(nDay));
            QTableWidgetItem* pName = pGrid->item(0, nCol);
            ASSERT_TRUE(pName);
            const QRect rCell = pGrid->visualItemRect(pName);
            const QRect rInWnd(pGrid->viewport()->mapTo(m_pWnd.get(), rCell.topLeft()), rCell.size());
            EXPECT_TRUE(pGrid->viewport()->rect().contains(rCell)) << pName->text().toStdString();
            EXPECT_TRUE(rNav.contains(rInWnd)) << pName->text().toStdString();
            EXPECT_LE(pGrid->fontMetrics().horizontalAdvance(pName->text()), rCell.width())
                << pName->text().toStdString();
            EXPECT_FALSE(pName->text().isEmpty());
        }
    }
    EXPECT_GE(nGrids, 1);
}

// The fields of the status bar stand apart and inside it; a text too long for its room
// shows cut with an ellipsis and whole in its tool tip (with twice the scale the texts ran
// into the next field, cut off there).
TEST_F(Screens, StatusBarFieldsStandApart)
{
    ASSERT_NO_FATAL_FAILURE(makeOnScreen());
    ASSERT_TRUE(openNote(QStringLiteral("status.kvx")));
    QStatusBar* pBar = m_pWnd->statusBar();
    ASSERT_TRUE(pBar->isVisible());
    QList<QWidget*> vFields;
    for (QWidget* p : pBar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (p->isVisible() && p->width() > 0 && !p->inherits("QSizeGrip"))
            vFields << p;
    ASSERT_GE(vFields.size(), 6);
    const auto fnName = [](QWidget* p) {
        return (p->metaObject()->className() + QStringLiteral(" ") + p->objectName()).toStdString();
    };
    for (int i = 0; i < vFields.size(); ++i) {
        EXPECT_TRUE(pBar->rect().contains(vFields[i]->geometry())) << fnName(vFields[i]);
        for (int j = i + 1; j < vFields.size(); ++j)
            EXPECT_FALSE(vFields[i]->geometry().intersects(vFields[j]->geometry()))
                << fnName(vFields[i]) << " and " << fnName(vFields[j]);
    }
    // Each text shows whole, or cut with an ellipsis and whole where the pointer rests on it.
    for (QLabel* p : pBar->findChildren<QLabel*>()) {
        if (p->text().isEmpty() || !p->isVisible())
            continue;
        auto* pElided = qobject_cast<QLabelElided*>(p);
        const QString sShown = pElided ? pElided->shownText() : p->text();
        if (sShown == p->text()) {
            EXPECT_LE(p->fontMetrics().horizontalAdvance(sShown), p->contentsRect().width()) << fnName(p);
            continue;
        }
        EXPECT_TRUE(sShown.endsWith(QChar(0x2026))) << fnName(p) << ": " << sShown.toStdString();
        const QPoint pt = p->rect().center();
        QHelpEvent xHover(QEvent::ToolTip, pt, p->mapToGlobal(pt));
        QApplication::sendEvent(p, &xHover);
        EXPECT_TRUE(
            QTest::qWaitFor([p] { return QToolTip::isVisible() && QToolTip::text() == p->text(); }, 2000))
            << fnName(p);
        QToolTip::hideText();
    }
}

// The dashboard lists eight recent databases and "More" for the rest (of twelve, four were
// out of reach); every button shows its whole description and can be scrolled to, and a
// click on the last opens it.
TEST_F(Screens, DashboardReachesEveryRecentDatabase)
{
    QStringList vPaths;
    for (int i = 0; i < 11; ++i)
        vPaths << tmp(QStringLiteral("recent%1.kvx").arg(i));
    vPaths << sampleCopy(QStringLiteral("last.kvx"));
    for (const QString& s : vPaths) {
        _CMruDbEntry x;
        x.m_sDbFilePath = s;
        g_xOpt.m_vMRUDBs.append(x);
    }
    ASSERT_NO_FATAL_FAILURE(makeOnScreen());
    QDashboard* pBoard = m_pWnd->dashboard();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pBoard->isVisible(); }, 5000));
    QScrollArea* pArea = pBoard->scrollArea();
    const auto fnRecent = [pBoard] {
        QList<QCommandLinkButton*> v;
        for (QCommandLinkButton* p : pBoard->findChildren<QCommandLinkButton*>())
            if (!p->property("_data").toString().isEmpty())
                v << p;
        return v;
    };
    EXPECT_EQ(fnRecent().size(), 8);
    auto* pMore = pBoard->findChild<QCommandLinkButton*>(QStringLiteral("MoreRecentDbs"));
    ASSERT_TRUE(pMore);
    pArea->ensureWidgetVisible(pMore, 0, 0);
    ASSERT_TRUE(reachable(m_pWnd.get(), pMore));
    click(pMore);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fnRecent().size() == 12; }, 5000));
    EXPECT_FALSE(pBoard->findChild<QCommandLinkButton*>(QStringLiteral("MoreRecentDbs")));

    QCommandLinkButton* pLast = nullptr;
    for (QCommandLinkButton* p : pBoard->findChildren<QCommandLinkButton*>()) {
        if (!p->isVisibleTo(pBoard))
            continue;
        SCOPED_TRACE(p->text().toStdString());
        EXPECT_TRUE(QTest::qWaitFor(
            [p] { return p->height() >= static_cast<QWidget*>(p)->heightForWidth(p->width()); }, 2000))
            << p->height() << " < " << static_cast<QWidget*>(p)->heightForWidth(p->width());
        pArea->ensureWidgetVisible(p, 0, 0);
        EXPECT_TRUE(reachable(m_pWnd.get(), p));
        if (p->property("_data").toString() == vPaths.last())
            pLast = p;
    }
    ASSERT_TRUE(pLast);
    pArea->ensureWidgetVisible(pLast, 0, 0);
    {
        _CUiResponder::_CScope xUi;
        click(pLast);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_pWnd->countOfDbViews() == 1; }, 5000));
    }
    EXPECT_EQ(m_pWnd->dbView(0)->dbFile(), vPaths.last());
}
