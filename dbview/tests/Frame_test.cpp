// The frame of the view: names, tab captions, the read-only start, the mouse Back and
// Forward buttons, the timers and their open-database guard, and the state queries.
#include "dbview/tests/DbViewTestEnv.h"

#include "editors/QPanelFindReplace.h"
#include "editors/QPlainTextEditEx.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbOverviewList.h"
#include "settings/AppSettings.h"
#include "widgets/QTabWidgetEx.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>

using namespace dbview_test;

namespace {
// Waits until a marker timer of nMs has fired: every timer of the view due before it has run.
// The marker is precise: a coarse one may fire up to 5 % early, before a coarse timer of the
// view started a little sooner with a shorter delay.
void waitPast(int nMs)
{
    bool bDone = false;
    QTimer::singleShot(nMs, Qt::PreciseTimer, [&bDone] { bDone = true; });
    ASSERT_TRUE(QTest::qWaitFor([&bDone] { return bDone; }, nMs + 5000));
}

void release(QObject* pTarget, Qt::MouseButton nButton, Qt::KeyboardModifiers nMods)
{
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(5, 5), nButton, Qt::NoButton, nMods);
    QApplication::sendEvent(pTarget, &e);
}
} // namespace

TEST_F(ViewTest, NamesAndWidgetTree)
{
    makeView();
    EXPECT_EQ(m_pView->objectName(), QStringLiteral("DbView"));
    EXPECT_EQ(m_pView->navTabs()->objectName(), QStringLiteral("DbView"));
    EXPECT_EQ(m_pView->navTabs()->tabBar()->objectName(), QStringLiteral("DbView"));
    EXPECT_EQ(m_pView->outlineView()->objectName(), QStringLiteral("NavOutlineTree"));
    EXPECT_EQ(m_pView->plainEdit()->objectName(), QStringLiteral("PlainEdit"));
    EXPECT_EQ(m_pView->textFindPanel()->objectName(), QStringLiteral("PanelTextFindReplace"));
    EXPECT_EQ(m_pView->navFindPanel()->objectName(), QStringLiteral("PanelNavFind"));
    EXPECT_EQ(m_pView->navArea()->objectName(), QStringLiteral("NavArea"));
    EXPECT_EQ(m_pView->relationPane()->objectName(), QStringLiteral("RelationPane"));
    ASSERT_TRUE(m_pView->contentSplitter());
    EXPECT_EQ(m_pView->contentSplitter()->objectName(), QStringLiteral("ContentArea"));
    EXPECT_EQ(m_pView->windowTitle(), QStringLiteral("t"));
    EXPECT_FALSE(m_pView->tagResArea()->isVisible());
    EXPECT_FALSE(m_pView->textFindPanel()->isVisible());
    EXPECT_FALSE(m_pView->navFindPanel()->isVisible());
    EXPECT_TRUE(m_pView->textFindPanel()->isReplaceEnabled());
    EXPECT_FALSE(m_pView->navFindPanel()->isReplaceEnabled());
    EXPECT_EQ(m_pView->plainEdit()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(m_pView->navTabs()->tabText(0), QStringLiteral("Outline"));
    EXPECT_EQ(m_pView->navTabs()->tabPosition(), QTabWidget::West);
    EXPECT_TRUE(m_pView->outlineView()->m_bEditable);
    EXPECT_FALSE(m_pView->isReadonly());
}

TEST(ViewTabs, CaptionKeysWithAndWithoutIcons)
{
    struct Case
    {
        int nTab;
        bool bIcons;
        const char* pszKey;
        const char* pszDefault;
    };
    const Case vCases[] = {
        {0, false, "Info.NavTab.Outline", "Outline"},   {1, true, "Info.NavTab.Label", "Label"},
        {2, false, "Info.NavTab.Thread", "Thread"},     {3, true, "Info.NavTab.Calendar", "Calendar"},
        {4, false, "Info.NavTab.SearchPane", "Search"}, {4, true, "Info.NavTab.Searches", "Search"},
        {5, false, "Info.NavTab.Overview", "Overview"}, {6, false, "", ""},
    };
    for (const Case& c : vCases) {
        const QDbView::_CNavTabInfo x = QDbView::navTabInfo(c.nTab, c.bIcons);
        EXPECT_EQ(x.sCaptionKey, QLatin1String(c.pszKey)) << c.nTab << c.bIcons;
        EXPECT_EQ(x.sDefault, QLatin1String(c.pszDefault)) << c.nTab;
    }
    EXPECT_EQ(QDbView::navTabInfo(4, false).sIconKey, QStringLiteral("Tab.NavTab.Searches"));
}

TEST_F(ViewTest, ReadonlyStorageStartsLocked)
{
    reopen(true);
    EXPECT_TRUE(m_pView->isReadonly());
    EXPECT_FALSE(m_pView->outlineView()->m_bEditable);
    EXPECT_FALSE(m_pView->labelView()->m_bEditable);
}

TEST_F(ViewTest, MouseBackForwardWalkTheListButNotWithShift)
{
    makeView();
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    ASSERT_TRUE(m_pView->setCurInfoItem(item("B"), QString(), false));
    ASSERT_EQ(m_pView->goBackForwardPos(), 1);
    release(m_pView->outlineView(), Qt::BackButton, Qt::ShiftModifier);
    EXPECT_EQ(m_pView->goBackForwardPos(), 1);
    release(m_pView->outlineView(), Qt::BackButton, Qt::NoModifier);
    EXPECT_EQ(m_pView->goBackForwardPos(), 0);
    EXPECT_EQ(m_pView->curInfoItem(), item("A") + QLatin1Char('/'));
    release(m_pView->outlineView(), Qt::ForwardButton, Qt::NoModifier);
    EXPECT_EQ(m_pView->goBackForwardPos(), 1);
    EXPECT_EQ(m_pView->curInfoItem(), item("B") + QLatin1Char('/'));
    EXPECT_EQ(m_pView->goBackForwardList().size(), 2u);
}

// Each deferred action acts only while the main window still has the database open.
TEST_F(ViewTest, TimersActOnlyWhileTheDatabaseIsOpen)
{
    ASSERT_TRUE(m_pDb->linkWithCalendar(item("A") + QLatin1Char('/'), QDate::currentDate(), QDate(), 0, 1));
    const int nDelay = g_xOpt.m_nAppTweakDelayRemindingAfterOpenDb;
    // Sooner than the layout timer's 2 s, and longer than showing the view takes.
    g_xOpt.m_nAppTweakDelayRemindingAfterOpenDb = 1000;
    for (const bool bOpen : {true, false}) {
        SCOPED_TRACE(bOpen);
        delete m_pView;
        m_pView = nullptr;
        // Closed before any timer can fire: the reminder delay is short, and showing the
        // window may take longer on a loaded machine.
        if (!bOpen)
            m_pWnd->m_vOpen.clear();
        makeView();
        QSignalSpy xReminders(m_pView, &QDbView::reminderDetected);
        QSignalSpy xEditor(m_pView, &QDbView::contentEditorChanged);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_pView->contentSplitter()->sizes().at(0) > 0; }, 5000));
        const QList<int> vBefore = m_pView->contentSplitter()->sizes();
        const bool bTabsBefore = !m_pView->navTabs()->tabBar()->isHidden();
        g_xOpt.m_bViewNavigationPaneTabsVisible = !bTabsBefore;
        m_pView->updateContentFacilities();
        const auto acted = [&] {
            return xReminders.count() > 0 && xEditor.count() > 0 &&
                   m_pView->navTabs()->tabBar()->isHidden() == bTabsBefore;
        };
        if (bOpen) {
            // The layout timer is a coarse one of 2 s: it may fire up to 5 % late.
            EXPECT_TRUE(QTest::qWaitFor(acted, 5000));
        } else {
            // Past the latest moment the layout timer could fire.
            waitPast(2300);
        }
        EXPECT_EQ(xReminders.count(), bOpen ? 1 : 0);
        EXPECT_EQ(xEditor.count(), bOpen ? 1 : 0);
        EXPECT_EQ(!m_pView->navTabs()->tabBar()->isHidden(), bOpen ? !bTabsBefore : bTabsBefore);
        if (bOpen) {
            // No recent entry: the relation pane takes a quarter of the content width, to the
            // splitter's rounding (the pane's width before the timer is only a few pixels off).
            const QList<int> v = m_pView->contentSplitter()->sizes();
            ASSERT_EQ(v.size(), 2);
            EXPECT_NEAR(v.at(1), (v.at(0) + v.at(1)) / 4, 2);
        } else {
            EXPECT_EQ(m_pView->contentSplitter()->sizes(), vBefore);
        }
        g_xOpt.m_bViewNavigationPaneTabsVisible = true;
        m_pWnd->m_vOpen = QStringList{dbPath()};
    }
    g_xOpt.m_nAppTweakDelayRemindingAfterOpenDb = nDelay;
}

TEST_F(ViewTest, FocusPaneAndBackForwardState)
{
    makeView();
    EXPECT_FALSE(m_pView->canGoBack());
    EXPECT_FALSE(m_pView->canGoForward());
    EXPECT_TRUE(m_pView->curDocFile().isEmpty());
    writeNote(item("A"), QStringLiteral("_~_~_notes.txt"), QStringLiteral("text"));
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    ASSERT_TRUE(m_pView->setCurInfoItem(item("B"), QString(), false));
    ASSERT_TRUE(m_pView->setCurInfoItem(item("C"), QString(), false));
    struct Case
    {
        int nStep;
        bool bBack, bForward;
    };
    for (const Case& c :
         {Case{0, true, false}, Case{-1, true, true}, Case{-1, false, true}, Case{2, true, false}}) {
        if (c.nStep) {
            EXPECT_TRUE(m_pView->goBackForward(c.nStep));
        }
        EXPECT_EQ(m_pView->canGoBack(), c.bBack) << m_pView->goBackForwardPos();
        EXPECT_EQ(m_pView->canGoForward(), c.bForward) << m_pView->goBackForwardPos();
    }
    EXPECT_FALSE(m_pView->goBackForward(1));
    EXPECT_FALSE(m_pView->goBackForward(0));

    m_pView->outlineView()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pView->outlineView()->hasFocus(); }, 5000));
    EXPECT_EQ(m_pView->getFocusPane(), QStringLiteral("Outline"));
    m_pWnd->m_bSearchResFocus = true;
    EXPECT_EQ(m_pView->getFocusPane(), QStringLiteral("SearchResults"));
    m_pWnd->m_bSearchResFocus = false;
    ASSERT_TRUE(m_pView->setCurInfoItem(item("A"), QString(), false));
    m_pView->plainEdit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_pView->plainEdit()->hasFocus(); }, 5000));
    EXPECT_EQ(m_pView->getFocusPane(), QStringLiteral("PlainEdit"));
    m_pView->plainEdit()->setReadonly(true);
    EXPECT_EQ(m_pView->getFocusPane(), QStringLiteral("PlainView"));
    EXPECT_EQ(m_pView->curDocFile(), item("A") + QStringLiteral("/_~_~_notes.txt"));
}

namespace {
// The widgets the Tab key visits from the pane of a navigation tab, as a user walks them
// with the keyboard: "tabs" for the navigation tab bar, else each widget's object name.
QStringList tabWalkFrom(QDbView* pView, int nNavTab, QWidget* pStart, Qt::KeyboardModifiers nMods, int nSteps)
{
    pView->navTabs()->setCurrentIndex(nNavTab);
    pStart->setFocus(Qt::OtherFocusReason);
    if (!QTest::qWaitFor([pStart] { return pStart->hasFocus(); }, 5000))
        return {QStringLiteral("no focus at the start")};
    QStringList v;
    for (int i = 0; i < nSteps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, nMods);
        const QWidget* p = QApplication::focusWidget();
        v << (!p                                ? QStringLiteral("-")
              : p == pView->navTabs()->tabBar() ? QStringLiteral("tabs")
                                                : p->objectName());
    }
    return v;
}
} // namespace

// The panes are made inside the navigation tabs, after the tabs: the window still comes up
// with the keyboard in the pane, Tab goes from the pane to the tab bar and on to the editor,
// and Shift+Tab back the same way.
TEST_F(ViewTest, TabKeyWalksFromThePaneToTheNavigationTabsAndTheEditor)
{
    makeView();
    QApplication::setActiveWindow(m_pWnd.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pWnd.get()));
    // The window comes up with the keyboard in the pane, not on the tabs.
    EXPECT_EQ(QApplication::focusWidget(), m_pView->outlineView());
    struct Case
    {
        int nNavTab;
        QWidget* pStart;
        Qt::KeyboardModifiers nMods;
        QStringList vExpected;
    };
    const Case vCases[] = {
        {0, m_pView->outlineView(), Qt::NoModifier, {"tabs", "HtmlEdit"}},
        {0, m_pView->outlineView(), Qt::ShiftModifier, {"HtmlEdit", "tabs", "NavOutlineTree"}},
        {5, m_pView->overviewList(), Qt::NoModifier, {"tabs", "HtmlEdit"}},
        {5, m_pView->overviewList(), Qt::ShiftModifier, {"HtmlEdit", "tabs", "NavOverview"}},
        {1, m_pView->labelView(), Qt::NoModifier, {"tabs", "TagResList", "HtmlEdit"}},
        {1, m_pView->labelView(), Qt::ShiftModifier, {"HtmlEdit", "TagResList", "tabs", "NavLabelTree"}},
    };
    for (const Case& c : vCases)
        EXPECT_EQ(
            tabWalkFrom(m_pView, c.nNavTab, c.pStart, c.nMods, c.vExpected.size()).join(QLatin1Char(',')),
            c.vExpected.join(QLatin1Char(',')))
            << c.nNavTab << " " << int(c.nMods);
}
