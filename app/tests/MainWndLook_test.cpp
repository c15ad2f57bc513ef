// What the window shows as a user meets it, read back from the pixels: buttons that draw an
// icon or their text and menu entries that show their state, with and without menu icons;
// overflow chevrons that stand out in every theme; the save-search summary as the form
// fills it.
#include "app/Application.h"
#include "app/tests/AwaitWindow.h"
#include "app/tests/LookHelpers.h"
#include "app/tests/TestFiles.h"
#include "app/tests/WindowTest.h"
#include "app/QMainWnd.h"
#include "dbview/QDbView.h"
#include "model/DbItems.h"
#include "panes/QReminderPane.h"
#include "search/QAdvSearchForm.h"
#include "settings/AppSettings.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/QToolBarEx.h"
#include "widgets/TempValueChange.h"
#include "widgets/UiResponder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
using app_test::bestContrast;
using app_test::chooseTheme;
using app_test::contrastRatio;
using app_test::mostCommonColour;
using app_test::sampleCopy;
using app_test::showActive;
using app_test::startLikeTheProgram;
using app_test::useRuntimeThemes;
using app_test::waitForEditor;

class Look : public app_test::WindowTest
{
protected:
    void TearDown() override
    {
        WindowTest::TearDown();
        g_xOpt.m_sAppPathThemes = m_sThemes;
        g_xOpt.m_xBtnIconEntries = m_xIcons;
        g_xOpt.switchToUiTheme(m_sTheme);
        g_xOpt.loadCommonIcons();
    }
    // Opens a menu of the menu bar by clicking its title; the menu on screen, or null.
    QMenu* clickMenuTitle(const char* pszKey) const
    {
        QMenu* pMenu = m_pWnd->menuByKey(QLatin1String(pszKey));
        if (!pMenu)
            return nullptr;
        QMenuBar* pBar = m_pWnd->menuBar();
        QTest::mouseClick(pBar, Qt::LeftButton, {}, pBar->actionGeometry(pMenu->menuAction()).center());
        return QTest::qWaitFor([pMenu] { return QApplication::activePopupWidget() == pMenu; }, 5000)
                   ? pMenu
                   : nullptr;
    }
    const QString m_sThemes = g_xOpt.m_sAppPathThemes;
    const QString m_sTheme = g_xOpt.m_sAppUICurTheme;
    const _CKeyValEntries m_xIcons = g_xOpt.m_xBtnIconEntries;
};

// The number of pixels of the image that stand out 3:1 from the colour most of it shows,
// outside the rectangle rSkip.
int inkOutside(const QImage& x, const QRect& rSkip)
{
    const QRgb clrBack = mostCommonColour(x);
    int n = 0;
    for (int y = 0; y < x.height(); ++y)
        for (int i = 0; i < x.width(); ++i)
            n += !rSkip.contains(i, y) && contrastRatio(x.pixel(i, y), clrBack) >= 3.0 ? 1 : 0;
    return n;
}

// Where the image shows the badge red.
QRect redPart(const QImage& x)
{
    QRect r;
    for (int y = 0; y < x.height(); ++y)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb c = x.pixel(i, y);
            if (qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90)
                r |= QRect(i, y, 1, 1);
        }
    return r;
}

// The number of pixels two images of one size tell apart 3:1.
int pixelsApart(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int i = 0; i < a.width(); ++i)
            n += contrastRatio(a.pixel(i, y), b.pixel(i, y)) >= 3.0 ? 1 : 0;
    return n;
}
} // namespace

// With menu icons on (after a relaunch) and off: the status bar's reminder button shows its
// icon beside the badge of the waiting reminders (it was a badge on an empty square), and
// the View menu, opened with a click on its title, shows whether a pane is on: clicking
// "Reminder pane" hides the pane, and the entry's check column shows the change (with menu
// icons it showed the icon alone whatever the state).
TEST_F(Look, CommandsShowAnIconOrTheirTextAndMenuEntriesTheirState)
{
    _CTempValueChange<int> xDelay(&g_xOpt.m_nAppTweakDelayRemindingAfterOpenDb, 10);
    for (bool bIcons : {true, false}) {
        SCOPED_TRACE(bIcons ? "menu icons on" : "menu icons off");
        _CTempValueChange<bool> xIcons(&g_xOpt.m_bAppUIShowMenuIcons, bIcons);
        useRuntimeThemes();
        make();
        ASSERT_TRUE(open(QStringLiteral("sample0.kvx")));
        QReminderPane* pPane = m_pWnd->reminderPane();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pPane->isVisible(); }, 5000));
        m_pWnd->resize(1280, 900);
        ASSERT_TRUE(showActive(m_pWnd.get()));

        QBtnReminder* pButton = m_pWnd->reminderButton();
        ASSERT_GT(pButton->badgeNumber(), 0);
        const QImage xButton = pButton->grab().toImage();
        const QRect rBadge = redPart(xButton);
        EXPECT_FALSE(rBadge.isEmpty());
        EXPECT_GE(inkOutside(xButton, rBadge.adjusted(-1, -1, 1, 1)), 12);

        // The check column of an entry: as wide as the entry is high, and a little more.
        const auto fnTickColumn = [](QMenu* pMenu, QAction* p) {
            const QRect r = pMenu->actionGeometry(p);
            return pMenu->grab(QRect(r.left(), r.top(), r.height() + 4, r.height())).toImage();
        };
        QAction* pReminder = act("Menu.View.ReminderPane");
        QAction* pStatus = act("Menu.View.StatusBar");
        QMenu* pView = clickMenuTitle("Menu.Popup.View");
        ASSERT_TRUE(pView);
        ASSERT_TRUE(pReminder->isChecked() && pStatus->isChecked());
        const QImage xReminderOn = fnTickColumn(pView, pReminder);
        const QImage xStatusOn = fnTickColumn(pView, pStatus);
        QTest::mouseClick(pView, Qt::LeftButton, {}, pView->actionGeometry(pReminder).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !pPane->isVisible() && !pView->isVisible(); }, 5000));
        EXPECT_FALSE(pReminder->isChecked());
        pView = clickMenuTitle("Menu.Popup.View");
        ASSERT_TRUE(pView);
        EXPECT_GE(pixelsApart(fnTickColumn(pView, pReminder), xReminderOn), 8);
        EXPECT_EQ(pixelsApart(fnTickColumn(pView, pStatus), xStatusOn), 0);
        pView->hide();
        m_pWnd.reset();
    }
}

// Every tool bar's overflow chevron, on the window's bars and on the panes', stands out 3:1
// from its bar in the start theme, in Dark and in Light after Dark (in Dark the outline's was
// near-black on near-black).
TEST_F(Look, OverflowChevronsStandOutInEveryTheme)
{
    startLikeTheProgram();
    make();
    QDbView* pView = open(QStringLiteral("chevron.kvx"));
    ASSERT_TRUE(waitForEditor(pView));
    pView->showRelationPane(true);
    ASSERT_TRUE(showActive(m_pWnd.get()));
    // The window as narrow as it goes, and the panes narrow too, as a user drags them.
    m_pWnd->resize(m_pWnd->minimumSizeHint().width(), 700);
    for (const char* pszTheme : {"", "dark", "light"}) {
        SCOPED_TRACE(*pszTheme ? pszTheme : "start");
        if (*pszTheme) {
            ASSERT_TRUE(chooseTheme(m_pWnd.get(), pszTheme));
        }
        QStringList vSeen;
        for (int nTab = 0; nTab < pView->navTabs()->count(); ++nTab) {
            QTabBar* pTabs = pView->navTabs()->tabBar();
            QTest::mouseClick(pTabs, Qt::LeftButton, {}, pTabs->tabRect(nTab).center());
            ASSERT_EQ(pView->navTabs()->currentIndex(), nTab);
            pView->setSizes({120, pView->width() - 120});
            if (QSplitter* pContent = pView->contentSplitter())
                pContent->setSizes({pContent->width() - 100, 100});
            // The bars laid out in their new widths: an overflow button shows now or not at all.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            for (QToolBarEx* pBar : m_pWnd->findChildren<QToolBarEx*>()) {
                auto* pExt = pBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
                if (!pBar->isVisible() || !pExt || !pExt->isVisible())
                    continue;
                if (vSeen.contains(pBar->objectName()))
                    continue;
                vSeen << pBar->objectName();
                EXPECT_GE(bestContrast(pExt, pExt->rect()), 3.0) << pBar->objectName().toStdString();
            }
        }
        for (const char* psz : {"TbNavOutlineTree", "TbNavRelationList"})
            EXPECT_TRUE(vSeen.contains(QLatin1String(psz))) << psz << " in " << vSeen.join(' ').toStdString();
        EXPECT_GE(vSeen.size(), 6) << vSeen.join(' ').toStdString();
    }
}

// The save-search dialog's summary tells what the search will use: labels typed in the form
// whose Labels box was ticked off again are not listed ("Labels: Travel" was).
TEST_F(Look, SaveSearchSummaryListsOnlyTheLabelsTheSearchUses)
{
    useRuntimeThemes();
    make();
    ASSERT_TRUE(waitForEditor(open(QStringLiteral("saved.kvx"))));
    m_pWnd->resize(1280, 900);
    ASSERT_TRUE(showActive(m_pWnd.get()));
    act("Menu.View.SearchForm")->trigger();
    QAdvSearchForm* pForm = m_pWnd->searchForm();
    ASSERT_TRUE(pForm && QTest::qWaitFor([&] { return pForm->isVisible(); }, 5000));
    auto* pBox = pForm->findChild<QCheckBox*>(QStringLiteral("Labels"));
    auto* pEdit = pForm->findChild<QLineEdit*>(QStringLiteral("EditLabels"));
    auto* pSave = pForm->findChild<QToolButton*>(QStringLiteral("Save"));
    ASSERT_TRUE(pBox && pEdit && pSave);
    const auto fnClick = [](QWidget* p) {
        QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(6, p->height() / 2));
    };

    struct _CCase
    {
        bool bTicked;
        const char* pszLine;
    };
    for (const _CCase& x : {_CCase{false, "Labels: --"}, _CCase{true, "Labels: Travel"}}) {
        SCOPED_TRACE(x.pszLine);
        if (!pBox->isChecked())
            fnClick(pBox);
        ASSERT_TRUE(pEdit->isEnabled());
        pEdit->clear();
        QTest::mouseClick(pEdit, Qt::LeftButton);
        QTest::keyClicks(pEdit, QStringLiteral("Travel"));
        if (!x.bTicked)
            fnClick(pBox);
        ASSERT_EQ(pBox->isChecked(), x.bTicked);
        QString sLine;
        _CUiResponder::_CScope xUi;
        _CUiResponder::push(_CAnswer::interact([&](QDialog* pDlg) {
            if (auto* p = pDlg->findChild<QLabel*>(QStringLiteral("Labels")))
                sLine = p->text();
            pDlg->reject();
        }));
        fnClick(pSave);
        EXPECT_EQ(sLine.toStdString(), x.pszLine);
    }
}
