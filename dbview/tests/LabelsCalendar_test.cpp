// Labels and calendar entries applied by the view: the check-box dialog, refused pairs,
// label icons, unlabelled items, the calendar commands and the quick menus.
#include "dbview/tests/DbViewTestEnv.h"

#include "core/Clock.h"
#include "core/LocalFile.h"
#include "dbview/DbViewEvents_p.h"
#include "dialogs/QDlgBrowseLabel.h"
#include "dialogs/QDlgBrowseOutline.h"
#include "dialogs/QDlgPickEntries.h"
#include "model/DbTableOps.h"
#include "model/LabelItem.h"
#include "model/LabelRoot.h"
#include "panes/QDbCalendarView.h"
#include "panes/QDbCategoryList.h"
#include "panes/QDbLabelView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbTagResList.h"
#include "panes/QDlgLinkCalendar.h"
#include "panes/QMenuQuickCalendar.h"
#include "panes/QMenuQuickLabel.h"
#include "settings/AppSettings.h"
#include "widgets/QMsgBox.h"
#include "widgets/TempValueChange.h"
#include "widgets/QTabWidgetEx.h"
#include "widgets/UiResponder.h"

#include <QSignalSpy>

using namespace dbview_test;

// Runs the view's label and calendar commands against a live database and checks what the database
// then holds, which dialogs came up and whether the options were left as found. The fixture
// supplies item paths, label creation and outline selection, since several commands take their
// items from the selected rows. Where a dialog is expected, its answer is queued in _CUiResponder
// before the command is called, because the command does not return until the dialog closes.
// shown() keeps growing through a test, so indexes and counts into it depend on the order of the
// calls.
class TagTest : public ViewTest
{
protected:
    // The trailing slash belongs to the path: listedPaths() and infoItems() return items in this
    // form and are compared as plain strings. Messages use the bare name instead, as in "A->Gone".
    QString a() const { return item("A") + QLatin1Char('/'); }
    QString b() const { return item("B") + QLatin1Char('/'); }
    QString c() const { return item("C") + QLatin1Char('/'); }
    // An nIcon of -1 leaves the label's icon as createLabel() set it. A failing ASSERT returns
    // from this helper only, so the calling test still runs on.
    void label(const char* psz, qint64 nIcon = -1)
    {
        const QString s = QLatin1String(psz);
        ASSERT_EQ(m_pDb->createLabel(QStringLiteral("/"), s, -1), s);
        // The icon is written straight into the label item of the model, so the label has to be
        // created first for itemOf() to find it.
        if (nIcon != -1)
            _CDbTableOps::labels(*m_pDb)->itemOf(s)->m_nIconId = nIcon;
    }
    // The order of v matters: the first path becomes the current row, and the calendar link dialog
    // takes its start date from the first item. The result of itemOf() is used unchecked, so each
    // path must already have a row to be found.
    void selectOutline(const QStringList& v)
    {
        QDbOutlineView* p = m_pView->outlineView();
        // setSelected() adds to the selection, so it has to start out empty for v to be the whole
        // of it.
        p->clearSelection();
        for (int i = 0; i < v.size(); ++i) {
            if (i == 0)
                (void)p->setCurItem(p->itemOf(v.at(i), true), true);
            // Also runs for the first row, which is thus selected whatever setCurItem() does to
            // the selection.
            p->itemOf(v.at(i), true)->setSelected(true);
        }
    }
    // Index 0 of the item's app data is where the icon of an applied label is expected to arrive.
    qint64 iconOf(const QString& sItem) const { return m_pDb->getAppDataAt(sItem, 0, -1); }
};

// One accepted dialog both adds and removes: Home is swapped for Work on two items, and each
// direction must be announced by a single signal, not one per item.
TEST_F(TagTest, CheckBoxDialogAppliesNewAndQuietlyRemovesUncheckedLabels)
{
    label("Home");
    label("Work");
    label("Spare");
    for (const QString& s : {a(), b()})
        ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("Home"), s));
    makeView();
    selectOutline({a(), b()});
    // The confirmation is switched on so that its absence means something: with the option off, no
    // question would be expected anyway.
    _CTempValueChange<bool> xPrompt(&g_xOpt.m_bAppPromptOnInfoItemUnlabel, true);
    // A copy taken beforehand, because the global look is expected to be replaced while the dialog
    // is open and put back afterwards.
    const _CTreeViewDispAttr xLook = g_xOpt.m_xNavLabel;
    QSignalSpy xLabelled(m_pView, &QDbView::infoItemsLabelled);
    QSignalSpy xUnlabelled(m_pView, &QDbView::infoItemsUnlabelled);
    _CUiResponder::_CScope xUi;
    // The lambda runs while labelInfoItems() is still waiting for its dialog. The cast is
    // unchecked and relies on that command opening a QDlgBrowseLabel.
    _CUiResponder::push(_CUiResponder::_CAnswer::interact([](QDialog* pDlg) {
        auto& d = *static_cast<QDlgBrowseLabel*>(pDlg);
        EXPECT_TRUE(sameLook(g_xOpt.m_xNavLabel, _CTreeViewDispAttr()));
        QTreeWidgetItem* pHome = d.labelView()->exactItemOf(QStringLiteral("Home"));
        QTreeWidgetItem* pWork = d.labelView()->exactItemOf(QStringLiteral("Work"));
        ASSERT_TRUE(pHome && pWork);
        // Home opens checked because both selected items carry it; a label carried by only some of
        // them opens unchecked in the quick menu test below.
        EXPECT_EQ(pHome->checkState(0), Qt::Checked);
        pHome->setCheckState(0, Qt::Unchecked);
        pWork->setCheckState(0, Qt::Checked);
        d.accept();
    }));
    m_pView->labelInfoItems();
    EXPECT_EQ(_CUiResponder::shown().size(), 1); // the dialog, no confirmation
    for (const QString& s : {a(), b()}) {
        EXPECT_FALSE(m_pDb->labelContains(QStringLiteral("Home"), s));
        EXPECT_TRUE(m_pDb->labelContains(QStringLiteral("Work"), s));
        EXPECT_FALSE(m_pDb->labelContains(QStringLiteral("Spare"), s));
    }
    // The question is left out for this one run, yet the option itself must read true again.
    EXPECT_TRUE(g_xOpt.m_bAppPromptOnInfoItemUnlabel);
    EXPECT_TRUE(sameLook(g_xOpt.m_xNavLabel, xLook));
    ASSERT_EQ(xLabelled.count(), 1);
    EXPECT_EQ(xLabelled.at(0).at(2).toStringList(), QStringList{QStringLiteral("Work")});
    ASSERT_EQ(xUnlabelled.count(), 1);
    // Spare was unchecked as well, but no item carried it, so it must not be named among the
    // removed labels.
    EXPECT_EQ(xUnlabelled.at(0).at(2).toStringList(), QStringList{QStringLiteral("Home")});
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// Calls the overloads that take items and labels explicitly, so no outline row has to be selected.
TEST_F(TagTest, RefusedPairsAreReportedAndTheLastIconBearingLabelWins)
{
    label("One", 11);
    label("Plain");
    label("Two", 22);
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("One"), a()));
    makeView();
    // The icon checks below count on this option being on when the labels are applied.
    _CTempValueChange<bool> xIcons(&g_xOpt.m_bNavOutlineApplyIconOnLabelling, true);
    _CUiResponder::_CScope xUi;
    // A carried label is no failure and still gives its icon; a missing label fails per item.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    m_pView->labelInfoItems({a(), b()}, {QStringLiteral("One"), QStringLiteral("Plain"),
                                         QStringLiteral("Two"), QStringLiteral("Gone")});
    // For A: One is already there and gives 11, Plain has no icon and leaves 11, Two gives 22,
    // Gone fails and changes nothing, so 22 stays.
    EXPECT_EQ(iconOf(a()), 22);
    EXPECT_EQ(iconOf(b()), 22);
    // All failures share one message, raised after the pairs have been tried, not one message per
    // pair.
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    const _CUiResponder::_CShown& x = _CUiResponder::shown().at(0);
    EXPECT_TRUE(x.text().contains(QStringLiteral("Failed to apply the following labels.")));
    EXPECT_TRUE(x.vLines.contains(QStringLiteral("A->Gone")));
    EXPECT_TRUE(x.vLines.contains(QStringLiteral("B->Gone")));
    // Two items by four labels make eight pairs, and only the two with Gone are refused. The count
    // also shows that A with One, already applied, is not reported.
    EXPECT_EQ(x.vLines.filter(QStringLiteral("->")).size(), 2);
    // An icon-less label leaves the icon alone.
    m_pView->labelInfoItems({c()}, {QStringLiteral("Plain")});
    EXPECT_NE(iconOf(c()), 22);

    // Unlabelling where only some carry the label: asked once, the others listed.
    _CTempValueChange<bool> xPrompt(&g_xOpt.m_bAppPromptOnInfoItemUnlabel, true);
    // Answers are used up in the order they are pushed: Yes goes to the question, OK to the list
    // of items that did not carry the label.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    m_pView->unlabelInfoItems({a(), c()}, {QStringLiteral("One")});
    EXPECT_FALSE(m_pDb->labelContains(QStringLiteral("One"), a()));
    // One message from the labelling above, then the question and the list, which is why the
    // indexes below are 1 and 2.
    ASSERT_EQ(_CUiResponder::shown().size(), 3);
    EXPECT_EQ(_CUiResponder::shown().at(1).sKind, QStringLiteral("Question"));
    // Here the label stands before the item, the other way round from the "A->Gone" lines. C never
    // carried One, and that does not stop its removal from A.
    EXPECT_TRUE(_CUiResponder::shown().at(2).vLines.contains(QStringLiteral("One  -->  C")));
    EXPECT_EQ(_CUiResponder::shown().at(2).vLines.filter(QStringLiteral("-->")).size(), 1);
    // No: nothing removed, nothing emitted.
    QSignalSpy xUnlabelled(m_pView, &QDbView::infoItemsUnlabelled);
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    m_pView->unlabelInfoItems({b()}, {QStringLiteral("Two")});
    EXPECT_TRUE(m_pDb->labelContains(QStringLiteral("Two"), b()));
    // The spy was created after the earlier removal, so the zero speaks for the refused question
    // alone.
    EXPECT_EQ(xUnlabelled.count(), 0);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// With no arguments the command works on the outline selection and lets a picker choose the labels
// to remove.
TEST_F(TagTest, UnlabellingFromTheOutlineTakesOffWhatThePickerChose)
{
    label("One");
    label("Two");
    for (const char* psz : {"One", "Two"})
        ASSERT_TRUE(m_pDb->labelInfoItem(QLatin1String(psz), a()));
    makeView();
    selectOutline({a()});
    _CTempValueChange<bool> xPrompt(&g_xOpt.m_bAppPromptOnInfoItemUnlabel, true);
    // The label list gets a distinct look, alternating colours included, so that the plain look
    // expected in the picker can be told from it.
    const auto xOwnLook = ownLook(g_xOpt.m_xRelationCategory);
    _CUiResponder::_CScope xUi;
    // The picker's rows in the plain look, not the label list's own; the row picked goes,
    // without a question.
    _CUiResponder::push(pickRowsOf<QDlgUnlabelInfoItem>(g_xOpt.m_xRelationCategory, QStringLiteral("One")));
    m_pView->unlabelInfoItems();
    EXPECT_FALSE(m_pDb->labelContains(QStringLiteral("One"), a()));
    EXPECT_TRUE(m_pDb->labelContains(QStringLiteral("Two"), a()));
    // Picking the rows counts as the consent: the picker is the only dialog although the
    // confirmation option is on.
    EXPECT_EQ(_CUiResponder::shown().size(), 1);
    EXPECT_TRUE(g_xOpt.m_xRelationCategory.m_bAlternatingColors); // the list's own look again
    EXPECT_TRUE(g_xOpt.m_bAppPromptOnInfoItemUnlabel);
    // Cancelled: nothing goes.
    _CUiResponder::push(_CUiResponder::_CAnswer::cancel());
    // A is still selected from above, so this run differs from the first only in the cancelled
    // picker.
    m_pView->unlabelInfoItems();
    EXPECT_TRUE(m_pDb->labelContains(QStringLiteral("Two"), a()));
    // No item selected: told so, no picker.
    m_pView->outlineView()->clearSelection();
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    m_pView->unlabelInfoItems();
    // The first picker, the cancelled one and the message make three; a picker without a selection
    // would have made it four.
    ASSERT_EQ(_CUiResponder::shown().size(), 3);
    EXPECT_TRUE(
        _CUiResponder::shown().back().text().contains(QStringLiteral("No info item is currently selected.")));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// Nested folders count as items of their own: Sub is listed beside its parent A, and only the
// labelled B is left out.
TEST_F(TagTest, UnlabelledItemsFillTheTagResults)
{
    label("L");
    ASSERT_TRUE(m_pDb->getFolder(a() + QStringLiteral("Sub/"), true));
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("L"), b()));
    makeView(1);
    m_pView->listUnlabelledItems();
    QStringList v = m_pView->tagResList()->listedPaths();
    // Sorted because the order of the result list is not what is being tested.
    v.sort();
    EXPECT_EQ(v, (QStringList{a(), a() + QStringLiteral("Sub/"), c()}));
}

TEST_F(TagTest, QuickLabelMenuActsOnTheOutlineSelectionWithoutAsking)
{
    label("Home");
    label("Work");
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("Home"), a()));
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("Home"), b()));
    ASSERT_TRUE(m_pDb->labelInfoItem(QStringLiteral("Work"), a()));
    makeView();
    selectOutline({a(), b()});
    // Another tab is brought to the front, and the menu must still work on the rows selected in
    // the outline.
    m_pView->navTabs()->setCurrentIndex(3);
    QMenuQuickLabel xMenu(QStringLiteral("Quick"), m_pDb.get(), nullptr);
    QObject::connect(&xMenu, &QMenu::aboutToShow, m_pView, &QDbView::onPrepareMenuQuickLabel);
    QObject::connect(&xMenu, &QMenuQuickLabel::applyLabel, m_pView, &QDbView::onApplyQuickLabel);
    QObject::connect(&xMenu, &QMenuQuickLabel::cancelLabel, m_pView, &QDbView::onCancelQuickLabel);
    // Emitted by hand so that the view fills in the check marks without a menu popping up; the
    // connections above must exist by then.
    emit xMenu.aboutToShow();
    QTreeWidgetItem* pHome = xMenu.labelTree()->exactItemOf(QStringLiteral("Home"));
    QTreeWidgetItem* pWork = xMenu.labelTree()->exactItemOf(QStringLiteral("Work"));
    ASSERT_TRUE(pHome && pWork);
    EXPECT_EQ(pHome->checkState(0), Qt::Checked);
    // Only A carries Work, and a label held by part of the selection shows as unchecked, so
    // applying it completes the set on B.
    EXPECT_EQ(pWork->checkState(0), Qt::Unchecked);

    _CTempValueChange<bool> xPrompt(&g_xOpt.m_bAppPromptOnInfoItemUnlabel, true);
    _CUiResponder::_CScope xUi;
    // A already carries Work, and applying it again must not raise a message.
    m_pView->onApplyQuickLabel(QStringLiteral("Work"));
    EXPECT_TRUE(m_pDb->labelContains(QStringLiteral("Work"), b()));
    m_pView->onCancelQuickLabel(QStringLiteral("Home"));
    EXPECT_FALSE(m_pDb->labelContains(QStringLiteral("Home"), a()));
    EXPECT_FALSE(m_pDb->labelContains(QStringLiteral("Home"), b()));
    // No answer was queued in this test, as neither applying nor removing from the quick menu may
    // open a dialog.
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
    EXPECT_TRUE(g_xOpt.m_bAppPromptOnInfoItemUnlabel);
    // No selection: nothing at all.
    m_pView->outlineView()->clearSelection();
    // Home was taken off A just above, so it would turn up again if the slot still acted on the
    // earlier selection.
    m_pView->onApplyQuickLabel(QStringLiteral("Home"));
    m_pView->onLinkQuickCalendar(
        _CDbViewEvents::calendarItemOfPeriod({QDate(2026, 1, 1), QDate(2026, 1, 1)}));
    EXPECT_FALSE(m_pDb->labelContains(QStringLiteral("Home"), a()));
    EXPECT_FALSE(m_pDb->hasCalendarAttr(a()));
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
}

TEST_F(TagTest, CalendarLinkDialogStartsFromTheFirstItemsEntryOrToday)
{
    ASSERT_TRUE(m_pDb->linkWithCalendar(b(), QDate(2026, 4, 1), QDate(), 0, 0));
    makeView();
    const QDate dToday(2026, 7, 15);
    // Pins the clock so that "today" is 15 July 2026 on every run.
    _CClock::_CFixed xNow(QDateTime(dToday, QTime(12, 0), Qt::UTC));
    _CUiResponder::_CScope xUi;
    QList<QDate> vStarts;
    // Builds the answers for both runs, which differ only in how the dialog is closed. Each notes
    // the start date the dialog opened with, before anything is changed.
    const auto fnAnswer = [&vStarts](bool bAccept) {
        return _CUiResponder::_CAnswer::interact([&vStarts, bAccept](QDialog* pDlg) {
            auto& d = *static_cast<QDlgLinkCalendar*>(pDlg);
            vStarts << d.entryFromControls().m_dStart;
            if (bAccept)
                d.accept();
            else
                d.reject();
        });
    };
    // The first item's own entry, else today even when a later item has one.
    selectOutline({b(), a()});
    _CUiResponder::push(fnAnswer(false));
    // Rejected on purpose: accepting would link A to 1 April too, and the second run could no
    // longer show an undated first item.
    m_pView->linkInfoItemsWithCalendar();
    selectOutline({a(), b()});
    _CUiResponder::push(fnAnswer(true));
    m_pView->linkInfoItemsWithCalendar();
    ASSERT_EQ(vStarts.size(), 2);
    EXPECT_EQ(vStarts.at(0), QDate(2026, 4, 1));
    EXPECT_EQ(vStarts.at(1), dToday);
    for (const QString& s : {a(), b()}) {
        _CCalendarItem x;
        ASSERT_TRUE(m_pDb->selectCalendarByInfoItem(s, x));
        // B had 1 April before; the accepted dialog replaces that entry, so both items now start
        // on 15 July.
        EXPECT_EQ(x.m_dStart, dToday);
        EXPECT_FALSE(x.m_dLastReminded.isValid());
    }
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// The branch depends on how many of the selected items have a date: all, some or none. Each part
// builds on the dates left by the one before.
TEST_F(TagTest, SetAsReminderTakesOneOfThreeBranches)
{
    makeView();
    _CClock::_CFixed xNow(QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC));
    _CUiResponder::_CScope xUi;
    const QDate dLast(2026, 3, 3);
    // Every item dated: flags on, dates and last-reminded dates kept, no dialog.
    _CCalendarItem xEntry;
    xEntry.m_dStart = QDate(2026, 3, 1);
    xEntry.m_dEnd = QDate(2026, 3, 9);
    xEntry.m_nRepeat = 1;
    xEntry.m_dLastReminded = dLast;
    ASSERT_TRUE(m_pDb->linkWithCalendar(a(), xEntry));
    ASSERT_TRUE(m_pDb->linkWithCalendar(b(), QDate(2026, 5, 5), QDate(), 0, 0));
    selectOutline({a(), b()});
    m_pView->setAsReminder();
    EXPECT_TRUE(_CUiResponder::shown().isEmpty());
    _CCalendarItem x;
    ASSERT_TRUE(m_pDb->selectCalendarByInfoItem(a(), x));
    // Only the flag may change. The end and last-reminded dates stored above must come back
    // untouched, so the entry cannot simply be built anew.
    EXPECT_EQ(x.m_nReminder, 1);
    EXPECT_EQ(x.m_dEnd, QDate(2026, 3, 9));
    EXPECT_EQ(x.m_dLastReminded, dLast);
    // One undated: the dialog opens on the first entry found, reminder on; all get it.
    selectOutline({c(), b()});
    QDate dShown;
    _CUiResponder::push(_CUiResponder::_CAnswer::interact([&dShown](QDialog* pDlg) {
        auto& d = *static_cast<QDlgLinkCalendar*>(pDlg);
        dShown = d.entryFromControls().m_dStart;
        EXPECT_EQ(d.entryFromControls().m_nReminder, 1);
        d.accept();
    }));
    m_pView->setAsReminder();
    // C comes first but is undated, so B's 5 May is used. The link dialog differs here: with an
    // undated first item it falls back to today.
    EXPECT_EQ(dShown, QDate(2026, 5, 5));
    ASSERT_TRUE(m_pDb->selectCalendarByInfoItem(c(), x));
    EXPECT_EQ(x.m_nReminder, 1);
    // None dated: today, reminder off.
    ASSERT_TRUE(m_pDb->getFolder(item("D/"), true));
    // A, B and C all have dates by now, so this case needs a new item. D was created after the
    // view, and the outline has to load it before selectOutline() can find its row.
    m_pView->outlineView()->ensureChildItems(static_cast<QTreeWidgetItem*>(nullptr), false);
    selectOutline({item("D/")});
    _CUiResponder::push(_CUiResponder::_CAnswer::interact([&dShown](QDialog* pDlg) {
        auto& d = *static_cast<QDlgLinkCalendar*>(pDlg);
        dShown = d.entryFromControls().m_dStart;
        EXPECT_EQ(d.entryFromControls().m_nReminder, 0);
        d.reject();
    }));
    m_pView->setAsReminder();
    EXPECT_EQ(dShown, QDate(2026, 7, 15));
    EXPECT_FALSE(m_pDb->hasCalendarAttr(item("D/")));
    // Nothing selected: nothing shown.
    m_pView->outlineView()->clearSelection();
    // Earlier dialogs are still counted in shown(), so the check compares against the count just
    // before the call.
    const int n = _CUiResponder::shown().size();
    m_pView->setAsReminder();
    EXPECT_EQ(_CUiResponder::shown().size(), n);
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}

// Goes the opposite way to the link dialog: the calendar supplies the period and an outline dialog
// supplies the items.
TEST_F(TagTest, YearlyViewLinksAMonthAndListAllNamesEachItemOnce)
{
    makeView(3);
    m_pView->calendarView()->setViewMode(QDbCalendarView::Yearly);
    m_pView->calendarView()->setCurrentMonth(2026, 2);
    _CUiResponder::_CScope xUi;
    _CUiResponder::push(_CUiResponder::_CAnswer::interact([this](QDialog* pDlg) {
        auto& d = *static_cast<QDlgBrowseOutline*>(pDlg);
        // The rows are picked in the dialog's own outline, not in the outline of the view.
        QDbOutlineView* p = d.curOutline();
        (void)p->setCurItem(p->itemOf(a(), true), true);
        p->itemOf(c(), true)->setSelected(true);
        d.accept();
    }));
    m_pView->linkCalendarWithInfoItems();
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    for (const QString& s : {a(), c()}) {
        _CCalendarItem x;
        ASSERT_TRUE(m_pDb->selectCalendarByInfoItem(s, x));
        EXPECT_EQ(x.m_dStart, QDate(2026, 2, 1));
        // The whole month becomes the period: February 2026 has 28 days, so it runs from the 1st
        // to the 28th.
        EXPECT_EQ(x.m_dEnd, QDate(2026, 2, 28));
        EXPECT_EQ(x.m_nRepeat, 1);
    }
    m_pView->onCalendarListAll();
    QStringList v = m_pView->tagResList()->listedPaths();
    v.sort();
    // Each entry covers 28 days, yet its item may appear only once.
    EXPECT_EQ(v, (QStringList{a(), c()}));
}

TEST_F(TagTest, UnlinkAsksUnlessThePromptIsOffAndTheQuickMenuNeverAsks)
{
    for (const QString& s : {a(), b()})
        ASSERT_TRUE(m_pDb->linkWithCalendar(s, QDate(2026, 1, 2), QDate(), 0, 0));
    makeView();
    _CTempValueChange<bool> xPrompt(&g_xOpt.m_bAppPromptOnInfoItemUncalendar, true);
    _CUiResponder::_CScope xUi;
    selectOutline({a(), c()});
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnNo));
    m_pView->unlinkCalendar();
    ASSERT_EQ(_CUiResponder::shown().size(), 1);
    // A has a date and C has none, so the question holds a single arrow line.
    EXPECT_EQ(_CUiResponder::shown().at(0).vLines.filter(QChar(0x2794)).size(), 1);
    EXPECT_TRUE(m_pDb->hasCalendarAttr(a()));
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnYes));
    m_pView->unlinkCalendar();
    EXPECT_FALSE(m_pDb->hasCalendarAttr(a()));
    // The quick menu's unlink button: no question, the prompt setting kept.
    selectOutline({b()});
    QMenuQuickCalendar xMenu(QStringLiteral("Quick"), m_pDb.get(), nullptr);
    QObject::connect(&xMenu, &QMenuQuickCalendar::unlinkCalendar, m_pView, &QDbView::onUnlinkCalendar);
    QObject::connect(&xMenu, &QMenuQuickCalendar::linkCalendar, m_pView, &QDbView::onLinkQuickCalendar);
    QObject::connect(&xMenu, &QMenu::aboutToShow, m_pView, &QDbView::onPrepareMenuQuickCalendar);
    // Preparing the menu is what hands it the selected items, so this must come before the unlink
    // slot is called.
    emit xMenu.aboutToShow();
    EXPECT_EQ(xMenu.infoItems(), QStringList{b()});
    const int n = _CUiResponder::shown().size();
    xMenu.onUnlinkCalendarDate();
    EXPECT_FALSE(m_pDb->hasCalendarAttr(b()));
    EXPECT_EQ(_CUiResponder::shown().size(), n);
    EXPECT_TRUE(g_xOpt.m_bAppPromptOnInfoItemUncalendar);
    // Nothing dated among the items: the information.
    _CUiResponder::push(_CUiResponder::_CAnswer::button(QMsgBox::BtnOK));
    // B is still selected but has just lost its date, so the command ends with the information
    // instead of a question.
    m_pView->unlinkCalendar();
    EXPECT_TRUE(_CUiResponder::shown().back().text().contains(QStringLiteral("No calendar date associated")));
    EXPECT_EQ(_CUiResponder::unanswered(), 0);
}
