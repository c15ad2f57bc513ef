// The quick-label, quick-calendar and custom-icon menus: what they show after being
// prepared, and the signals their controls send.
#include "panes/tests/NavPanesTestEnv.h"

#include "core/Clock.h"
#include "panes/QCalendarMonthlyView.h"
#include "panes/QDbLabelView.h"
#include "panes/QMenuCustomIcons.h"
#include "panes/QMenuQuickCalendar.h"
#include "panes/QMenuQuickLabel.h"
#include "panes/QTableCalendarMonth.h"
#include "panes/QWidgetCalendarMonth.h"
#include "settings/AppSettings.h"
#include "widgets/QToolButtonTransparent.h"

#include <QCheckBox>
#include <functional>
#include <QGridLayout>
#include <QSignalSpy>
#include <QTest>

using namespace panes_test;

namespace {
// Checks three popup menus over the database of NavDbTest: what prepareMenuItems() makes them show
// for the given items, and which signals their controls send. The menus announce the user's choice
// by signal, and where a test needs the choice stored, a connected lambda writes it to the
// database as the receiving view would. Since the signal is delivered directly, that write is done
// before the menu goes on to refresh itself. Preparing sets the same controls from code and must
// not send those signals.
class QuickMenus : public NavDbTest
{
protected:
    QStringList checkedLabels(QDbLabelView& x)
    {
        QStringList v;
        // The iterator visits nested and collapsed rows too and yields null at the end. Only
        // Qt::Checked counts, so a partly checked label is left out.
        for (QTreeWidgetItemIterator it(&x); *it; ++it) {
            if ((*it)->checkState(0) == Qt::Checked)
                v << x.pathOf(*it);
        }
        return v;
    }
    // Built with the fixture, before SetUp() runs, so noon on 15 May 2024 is set before any menu
    // is created.
    _CClock::_CFixed m_xNow{QDateTime(QDate(2024, 5, 15), QTime(12, 0))};
};
using QuickMenusPopup = QuickMenus;
} // namespace

TEST_F(QuickMenus, QuickLabelChecksCommonLabelsAndReportsChanges)
{
    const QString x = item(QStringLiteral("x")), y = item(QStringLiteral("y"));
    // A is on both items and B/C on x alone, so only A is common to the selection and gets a check
    // mark.
    tag(QStringLiteral("A"), x);
    tag(QStringLiteral("B/C"), x);
    tag(QStringLiteral("A"), y);
    QMenuQuickLabel xMenu(QStringLiteral("Quick labels"), m_pDb.get(), nullptr);
    QSignalSpy xApply(&xMenu, &QMenuQuickLabel::applyLabel), xCancel(&xMenu, &QMenuQuickLabel::cancelLabel);

    xMenu.prepareMenuItems({x, y});
    EXPECT_EQ(checkedLabels(*xMenu.labelTree()), QStringList{QStringLiteral("A")});
    EXPECT_TRUE(xMenu.labelTree()->exactItemOf(QStringLiteral("B"))->isExpanded());
    EXPECT_EQ(xApply.count() + xCancel.count(), 0) << "preparing sends nothing";

    // The view labels on applyLabel; the refresh after it sends nothing more.
    QObject::connect(&xMenu, &QMenuQuickLabel::applyLabel,
                     [&](const QString& s) { m_pDb->labelInfoItem(s, x); });
    // Changing the state from code stands for the user's click. The lambda labels x within this
    // call, so the counts and texts below are already those after the refresh.
    xMenu.labelTree()->exactItemOf(QStringLiteral("B"))->setCheckState(0, Qt::Checked);
    ASSERT_EQ(xApply.count(), 1);
    EXPECT_EQ(xApply[0].at(0).toString(), QStringLiteral("B"));
    // The "(1)" shows that the tree was read again after the lambda had stored the label.
    EXPECT_EQ(xMenu.labelTree()->exactItemOf(QStringLiteral("B"))->text(0), QStringLiteral("B (1)"));
    xMenu.labelTree()->exactItemOf(QStringLiteral("A"))->setCheckState(0, Qt::Unchecked);
    ASSERT_EQ(xCancel.count(), 1);
    EXPECT_EQ(xCancel[0].at(0).toString(), QStringLiteral("A"));
    // Still the one signal from B: unchecking A sends cancelLabel alone.
    EXPECT_EQ(xApply.count(), 1);

    // With no items nothing can be checked, but the tree still offers its top-level labels A and
    // B.
    xMenu.prepareMenuItems({});
    EXPECT_TRUE(checkedLabels(*xMenu.labelTree()).isEmpty());
    EXPECT_EQ(xMenu.labelTree()->topLevelItemCount(), 2);

    // With every label gone the menu offers none of them any more.
    m_pDb->deleteLabel(QStringLiteral("A"));
    // Deleting B takes B/C with it, as the empty tree below shows.
    m_pDb->deleteLabel(QStringLiteral("B"));
    xMenu.prepareMenuItems({x});
    EXPECT_EQ(xMenu.labelTree()->topLevelItemCount(), 0);
}

TEST_F(QuickMenus, QuickLabelEditClosesFirst)
{
    QMenuQuickLabel xMenu(QStringLiteral("Quick labels"), m_pDb.get(), nullptr);
    xMenu.show();
    // Starts as true so that the last check fails if the signal never arrives. The visibility is
    // taken inside the handler because a look after click() could not tell whether the menu closed
    // before or after sending.
    bool bVisibleAtSignal = true;
    QObject::connect(&xMenu, &QMenuQuickLabel::requestToAddLabels,
                     [&] { bVisibleAtSignal = xMenu.isVisible(); });
    QSignalSpy xSpy(&xMenu, &QMenuQuickLabel::requestToAddLabels);
    EXPECT_EQ(xMenu.editButton()->text(), QStringLiteral("Edit"));
    EXPECT_EQ(xMenu.editButton()->toolTip(), QStringLiteral("Edit the label list"));
    xMenu.editButton()->click();
    EXPECT_EQ(xSpy.count(), 1);
    EXPECT_FALSE(bVisibleAtSignal);
}

TEST_F(QuickMenus, QuickCalendarLinksOnlyWhenTheUserPicks)
{
    const QString x = item(QStringLiteral("x")), y = item(QStringLiteral("y"));
    // The last argument, 1, sets the reminder that the menu must show as a checked box.
    dated(x, QDate(2024, 3, 10), QDate(), 0, 1);
    QMenuQuickCalendar xMenu(QStringLiteral("Quick calendar"), m_pDb.get(), nullptr);
    QSignalSpy xLink(&xMenu, &QMenuQuickCalendar::linkCalendar);

    xMenu.prepareMenuItems({x});
    EXPECT_EQ(xLink.count(), 0) << "preparing never links";
    // The calendar goes to the item's own date, not to the fixed current day in May.
    EXPECT_EQ(xMenu.calendar()->currentDate(), QDate(2024, 3, 10));
    EXPECT_TRUE(xMenu.reminderBox()->isChecked());
    EXPECT_TRUE(xMenu.unlinkButton()->isEnabled());

    // Clearing the box must not link by itself: the count is 1 only after the date click that
    // follows.
    xMenu.reminderBox()->setChecked(false);
    xMenu.calendar()->onDateClicked(QDate(2024, 3, 20));
    ASSERT_EQ(xLink.count(), 1);
    const _CCalendarItem xCI = xLink[0].at(0).value<_CCalendarItem>();
    // The menu sends a date without naming an item, so the id stays -1 and the receiver decides
    // which items it applies to. The end date is invalid for a single day, and the reminder is 0
    // because the box was cleared above.
    EXPECT_EQ(xCI.m_nItemId, -1);
    EXPECT_EQ(xCI.m_dStart, QDate(2024, 3, 20));
    EXPECT_FALSE(xCI.m_dEnd.isValid());
    EXPECT_EQ(xCI.m_nRepeat, 0);
    EXPECT_EQ(xCI.m_nReminder, 0);

    // One undated item: reminder and unlink are off.
    xMenu.prepareMenuItems({x, y});
    EXPECT_FALSE(xMenu.reminderBox()->isEnabled());
    EXPECT_FALSE(xMenu.reminderBox()->isChecked());
    EXPECT_FALSE(xMenu.unlinkButton()->isEnabled());
    EXPECT_EQ(xLink.count(), 1);
}

TEST_F(QuickMenus, QuickCalendarUnlinksWithoutPromptAndWritesAutoLink)
{
    const QString x = item(QStringLiteral("x"));
    dated(x, QDate(2024, 5, 2));
    QMenuQuickCalendar xMenu(QStringLiteral("Quick calendar"), m_pDb.get(), nullptr);
    xMenu.prepareMenuItems({x});
    // g_xOpt is shared by the whole test program, so the value is kept here and put back at the
    // end.
    const bool bSaved = g_xOpt.m_bAppPromptOnInfoItemUncalendar;
    g_xOpt.m_bAppPromptOnInfoItemUncalendar = true;
    // Starts as true, so the check below also fails when unlinkCalendar is not sent at all.
    bool bPromptAtSignal = true;
    QObject::connect(&xMenu, &QMenuQuickCalendar::unlinkCalendar, [&] {
        bPromptAtSignal = g_xOpt.m_bAppPromptOnInfoItemUncalendar;
        // Unlinks while the signal is being handled, so that the menu's refresh afterwards finds x
        // undated, disables the button and removes the mark from 2 May.
        m_pDb->unlinkWithCalendar(x);
    });
    xMenu.unlinkButton()->click();
    EXPECT_FALSE(bPromptAtSignal);
    // The prompt is off only while the signal is handled; afterwards the menu has put the user's
    // setting back.
    EXPECT_TRUE(g_xOpt.m_bAppPromptOnInfoItemUncalendar);
    EXPECT_FALSE(xMenu.unlinkButton()->isEnabled());
    EXPECT_FALSE(xMenu.calendar()->calendars().first()->table()->isDateMarked(QDate(2024, 5, 2)));
    g_xOpt.m_bAppPromptOnInfoItemUncalendar = bSaved;

    QSignalSpy xToggle(&xMenu, &QMenuQuickCalendar::toggleReminder);
    const bool bAuto = g_xOpt.m_bNavOutlineLinkCalendarWithNewItems;
    xMenu.autoLinkBox()->click();
    // The box writes the setting directly. Comparing with !bAuto works whatever value the setting
    // had before.
    EXPECT_EQ(g_xOpt.m_bNavOutlineLinkCalendarWithNewItems, !bAuto);
    EXPECT_EQ(xToggle.count(), 0);
    g_xOpt.m_bNavOutlineLinkCalendarWithNewItems = bAuto;
}

TEST_F(QuickMenus, CustomIconsGridAndDefault)
{
    if (!g_xOpt.m_vExtsImages.contains(QStringLiteral("bmp")))
        g_xOpt.m_vExtsImages << QStringLiteral("bmp"); // icon files are listed by image extension
    QList<qint64> vIds;
    // Hues 15 degrees apart run from 0 to 285, so the 20 images all differ. The first gets an
    // empty title to bring out the "Untitled" tooltip.
    for (int i = 0; i < 20; ++i)
        vIds << icon(QColor::fromHsv(i * 15, 200, 200),
                     i == 0 ? QString() : QStringLiteral("Icon %1").arg(i));
    QMenuCustomIcons xMenu(QStringLiteral("Icons"), m_pDb.get(), nullptr);
    xMenu.prepareMenuItems();
    xMenu.prepareMenuItems(); // reopened: each icon once
    std::vector<qint64> vStored;
    EXPECT_EQ(m_pDb->selectCustomIcons(vStored), 20);
    QGridLayout* pGrid = xMenu.gridLayout();
    ASSERT_EQ(pGrid->count(), 20);
    // Rows of eight: 20 icons fill 8 + 8 + 4 cells, so the last one sits at row 2, column 3 and
    // the next cell is empty.
    EXPECT_EQ(pGrid->rowCount(), 3);
    EXPECT_TRUE(pGrid->itemAtPosition(2, 3));
    EXPECT_FALSE(pGrid->itemAtPosition(2, 4));
    auto* pFirst = qobject_cast<QToolButton*>(pGrid->itemAtPosition(0, 0)->widget());
    ASSERT_TRUE(pFirst);
    EXPECT_EQ(pFirst->defaultAction()->toolTip(), QStringLiteral("Untitled"));

    QSignalSpy xApply(&xMenu, &QMenuCustomIcons::applyIcon);
    // Clicked before the icon, so xApply[0] belongs to the default button, whose id is -1 for no
    // custom icon.
    xMenu.defaultButton()->click();
    pFirst->click();
    ASSERT_EQ(xApply.count(), 2);
    EXPECT_EQ(xApply[0].at(0).value<_TIconID>(), -1);
    // The id sent must be the one kept in the button's action, and the next check confirms that it
    // belongs to an icon stored above.
    EXPECT_EQ(xApply[1].at(0).value<_TIconID>(), pFirst->defaultAction()->data().value<long>());
    EXPECT_TRUE(vIds.contains(xApply[1].at(0).value<_TIconID>()));
    EXPECT_EQ(xMenu.defaultButton()->text(), QStringLiteral("Default icon"));
}

// The menus hold widgets in a layout: popped up they must be large enough for them, and
// Esc must close them. Also run under Xvfb.
TEST_F(QuickMenusPopup, MenusShowTheirWidgetsAndCloseOnEsc)
{
    const QString x = item(QStringLiteral("x"));
    tag(QStringLiteral("A/B"), x);
    icon(Qt::red, QStringLiteral("r"));
    QMenuQuickLabel xLabels(QStringLiteral("Quick labels"), m_pDb.get(), nullptr);
    QMenuQuickCalendar xCalendar(QStringLiteral("Quick calendar"), m_pDb.get(), nullptr);
    QMenuCustomIcons xIcons(QStringLiteral("Icons"), m_pDb.get(), nullptr);
    xLabels.prepareMenuItems({x});
    xCalendar.prepareMenuItems({x});
    xIcons.prepareMenuItems();
    // The list type is spelled out because the three addresses have different types, from which no
    // common element type could be deduced.
    for (QMenu* pMenu : std::initializer_list<QMenu*>{&xLabels, &xCalendar, &xIcons}) {
        pMenu->popup(QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pMenu)) << qPrintable(pMenu->title());
        // Compared with what the layout asks for instead of fixed pixels, so the check holds for
        // any font or style.
        const QSize xNeeded = pMenu->layout()->minimumSize();
        EXPECT_GE(pMenu->width(), xNeeded.width()) << qPrintable(pMenu->title());
        EXPECT_GE(pMenu->height(), xNeeded.height()) << qPrintable(pMenu->title());
        QTest::keyClick(pMenu, Qt::Key_Escape);
        // Waits up to two seconds, as the menu may need the event loop to close.
        EXPECT_TRUE(QTest::qWaitFor([pMenu] { return !pMenu->isVisible(); }, 2000))
            << qPrintable(pMenu->title());
    }
}

// A quick menu opened the first time straight away, before anything prepared it (a tool
// button's menu the user opens), shows its controls, sized as they need.
TEST_F(QuickMenusPopup, FirstOpenedUnpreparedShowsItsControlsSizedToThem)
{
    tag(QStringLiteral("A/B"), item(QStringLiteral("x")));
    QMenuQuickLabel xLabels(QStringLiteral("Quick labels"), m_pDb.get(), nullptr);
    QMenuQuickCalendar xCalendar(QStringLiteral("Quick calendar"), m_pDb.get(), nullptr);
    // Each control is fetched by a function, called only after popup(), so the test does not touch
    // it before the menu's first opening and a menu may create it then.
    const QList<QPair<QMenu*, std::function<QWidget*()>>> vMenus = {
        {&xLabels, [&] { return static_cast<QWidget*>(xLabels.labelTree()); }},
        {&xCalendar, [&] { return static_cast<QWidget*>(xCalendar.calendar()); }}};
    for (const auto& x : vMenus) {
        QMenu* pMenu = x.first;
        pMenu->popup(QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pMenu)) << qPrintable(pMenu->title());
        // The next line uses the layout, so the test stops here if opening the menu did not
        // provide one.
        ASSERT_TRUE(pMenu->layout()) << qPrintable(pMenu->title());
        const QSize xNeeded = pMenu->layout()->minimumSize();
        EXPECT_GE(pMenu->width(), xNeeded.width()) << qPrintable(pMenu->title());
        EXPECT_GE(pMenu->height(), xNeeded.height()) << qPrintable(pMenu->title());
        // Size alone would not show that the control appears, so its visibility is checked too,
        // while the menu is still open.
        EXPECT_TRUE(x.second()->isVisible()) << qPrintable(pMenu->title());
        QTest::keyClick(pMenu, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([pMenu] { return !pMenu->isVisible(); }, 2000))
            << qPrintable(pMenu->title());
    }
}
