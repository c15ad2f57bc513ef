// Calendar links and reminders of info items: the link dialog, unlinking, reminders, the
// calendar's current date applied to picked items, seeking and listing every dated item,
// and the quick calendar menu of the outline's tool bar.
#include "dbview/QDbView.h"

#include "core/Clock.h"
#include "core/LocalFile.h"
#include "model/CalendarItems.h"
#include "model/DbItem.h"
#include "model/DbTableOps.h"
#include "panes/QDbCalendarView.h"
#include "panes/QDbOutlineView.h"
#include "panes/QDbTagResList.h"
#include "panes/QDlgLinkCalendar.h"
#include "panes/QDlgSeekCalendar.h"
#include "panes/QMenuQuickCalendar.h"
#include "settings/AppSettings.h"
#include "widgets/QMainWndBase.h"
#include "widgets/QMsgBox.h"

namespace {
// Sets just the start date; the other fields keep the defaults of _CCalendarItem. It serves as the
// starting value of the link dialog.
_CCalendarItem todayEntry()
{
    _CCalendarItem x;
    x.m_dStart = _CClock::currentDate();
    return x;
}
} // namespace

// Links the items one by one and refreshes only those that succeeded. The failure box appears when
// not a single link was made, so an empty list brings it up as well, and callers test for that
// first.
void QDbView::linkCalendar(const QStringList& vQsfPath, const _CCalendarItem& xCI)
{
    if (refuseChange())
        return;
    QStringList vLinked;
    for (const QString& s : vQsfPath)
        if (m_pDb->linkWithCalendar(s, xCI))
            vLinked << s;
    if (vLinked.isEmpty()) {
        QMsgBox xBox(
            g_xOpt.msgOf(QStringLiteral("Prompt.Failure.LinkWithCalendar"),
                         QStringLiteral("Failed to link the calendar date with selected info item(s).")));
        xBox.m_vMsgLines << xCI.displayText();
        xBox.warning();
        return;
    }
    if (m_pOutlineView)
        m_pOutlineView->refreshInfoItems(vLinked);
    if (m_pCalendarView)
        m_pCalendarView->refreshAll();
    if (m_pTagResList)
        m_pTagResList->reloadItems();
}

void QDbView::linkInfoItemsWithCalendar()
{
    if (refuseChange())
        return;
    QString sFocus;
    // Which items are meant depends on where the input focus is; sFocus comes back with it and is
    // shown when there are none, so the user can see why.
    const QStringList vItems = itemsOfFocus(FocusCalendar, sFocus);
    if (vItems.isEmpty()) {
        QMsgBox xBox(QStringLiteral("No info items selected to link with calendar."));
        xBox.m_vMsgLines << QStringLiteral("Current input focus: ") + sFocus;
        (void)xBox.info();
        return;
    }
    // The dialog opens with the entry of the first item, or today if that has none. Dates of the
    // other items aren't looked at, and the accepted entry is applied to them all.
    _CCalendarItem xStart;
    if (!m_pDb->selectCalendarByInfoItem(vItems.first(), xStart))
        xStart = todayEntry();
    linkInfoItemsWithCalendar(vItems, xStart);
}

void QDbView::linkInfoItemsWithCalendar(const QStringList& vQsfPath, const _CCalendarItem& xCI)
{
    if (vQsfPath.isEmpty() || refuseChange())
        return;
    // The entry is copied out of the dialog inside the block, so the dialog is destroyed before
    // linkCalendar refreshes the panes or shows a message.
    _CCalendarItem xEntry;
    {
        QDlgLinkCalendar xDlg(QMainWndBase::s_pMainWnd, m_pDb, xCI, false);
        if (xDlg.exec() != QDialog::Accepted)
            return;
        xEntry = xDlg.calendarItem();
    }
    linkCalendar(vQsfPath, xEntry);
}

void QDbView::unlinkCalendar()
{
    unlinkCalendar(itemsForCalendarCommand());
}

// Works in two passes: the first keeps the items that have a date and builds the lines for the
// prompt, the second unlinks them. Undated items are dropped, and the message about missing dates
// appears only if none remains.
void QDbView::unlinkCalendar(const QStringList& vQsfPath)
{
    if (refuseChange())
        return;
    QStringList vItems;
    QStringList vLines;
    for (const QString& s : vQsfPath) {
        _CCalendarItem x;
        if (m_pDb->selectCalendarByInfoItem(s, x)) {
            vItems << s;
            vLines << x.displayText() + QStringLiteral(" %1 ").arg(QChar(0x2794)) +
                          m_pDb->getHint(s, QStringLiteral("...."));
        }
    }
    if (vItems.isEmpty()) {
        (void)QMsgBox(
            g_xOpt.msgOf(QStringLiteral("Prompt.Info.NoCalendarAttr"),
                         QStringLiteral("No calendar date associated with the selected info items.")))
            .info();
        return;
    }
    // With this option off the items are unlinked at once, with no question.
    if (g_xOpt.m_bAppPromptOnInfoItemUncalendar) {
        QMsgBox xBox(g_xOpt.msgOf(
            QStringLiteral("Prompt.Confirm.UnlinkCalendar"),
            QStringLiteral("Unlinking the calendar date from with the selected info item(s); Proceed?")));
        xBox.m_vMsgLines << vLines;
        if (!QMsgBox::isYes(xBox.confirm()))
            return;
    }
    for (const QString& s : vItems)
        (void)m_pDb->unlinkWithCalendar(s);
    if (m_pOutlineView)
        m_pOutlineView->refreshInfoItems(vItems);
    if (m_pCalendarView)
        m_pCalendarView->refreshAll();
    if (m_pTagResList)
        m_pTagResList->reloadItems();
}

// Takes one of three ways. If all items have a date, the reminder is switched on without a dialog;
// if some have one, the dialog opens with the first date found; if none has, it opens with today.
void QDbView::setAsReminder()
{
    if (refuseChange())
        return;
    const QStringList vItems = itemsForCalendarCommand();
    // Stays true for an empty list, which then goes to setReminder and changes nothing there.
    bool bAllDated = true;
    bool bKept = false;
    _CCalendarItem xKept;
    for (const QString& s : vItems) {
        _CCalendarItem x;
        if (m_pDb->selectCalendarByInfoItem(s, x)) {
            if (!bKept) {
                xKept = x;
                bKept = true;
            }
        } else {
            bAllDated = false;
        }
    }
    if (bAllDated) {
        setReminder(vItems, true);
    } else if (bKept) {
        // For A dated 3 May and B undated, the dialog starts at 3 May with the reminder set, and
        // accepting it gives both items the same entry.
        xKept.m_nReminder = 1;
        linkInfoItemsWithCalendar(vItems, xKept);
    } else {
        linkInfoItemsWithCalendar(vItems, todayEntry());
    }
}

// Reads each item's own entry, changes just the reminder and writes it back, so items with
// different dates keep them. Items without a date are skipped, and if nothing was written the
// panes aren't refreshed.
void QDbView::setReminder(const QStringList& vQsfPath, bool bReminder)
{
    if (refuseChange())
        return;
    int n = 0;
    for (const QString& s : vQsfPath) {
        _CCalendarItem x;
        if (!m_pDb->selectCalendarByInfoItem(s, x))
            continue;
        x.m_nReminder = bReminder ? 1 : 0;
        if (m_pDb->linkWithCalendar(s, x))
            ++n;
    }
    if (n <= 0)
        return;
    if (m_pOutlineView)
        m_pOutlineView->refreshInfoItems(vQsfPath);
    if (m_pCalendarView)
        m_pCalendarView->refreshAll();
    if (m_pTagResList)
        m_pTagResList->refreshItems(vQsfPath);
}

// Goes the other way round from linkInfoItemsWithCalendar: the date is given by the calendar pane,
// and the items are picked in a dialog.
void QDbView::linkCalendarWithInfoItems()
{
    if (refuseChange() || !m_pCalendarView)
        return;
    // Mode 1 takes the current day and mode 2 the current month. The date is read before the
    // picker opens, so the one named in its description is the one that gets linked.
    const int nMode = int(m_pCalendarView->viewMode());
    QDate dDay;
    int nYear = 0;
    int nMonth = 0;
    QString sDate;
    if (nMode == 1) {
        dDay = m_pCalendarView->currentDay();
        sDate = dDay.toString(Qt::TextDate);
    } else if (nMode == 2) {
        m_pCalendarView->currentMonth(&nYear, &nMonth);
        sDate = QDate(nYear, nMonth, 1).toString(QStringLiteral("yyyy/M"));
    }
    QStringList vChosen;
    bool bOutlineChanged = false;
    const bool bAccepted = pickInfoItemsFor(
        QStringLiteral("Dlg.BrowseOutline.LinkCalendar"),
        g_xOpt.msgOf(QStringLiteral("Dlg.BrowseOutline.LinkCalendar.Caption"),
                     QStringLiteral("Link calendar date with ...")),
        g_xOpt.msgOf(QStringLiteral("Dlg.BrowseOutline.LinkCalendar.Descr"),
                     QStringLiteral("Please select info items to link with the calendar date")) +
            QStringLiteral(": ") + sDate,
        vChosen, bOutlineChanged);
    if (bAccepted) {
        QStringList vFailed;
        for (const QString& s : vChosen) {
            bool bOk = true;
            if (nMode == 1) {
                bOk = m_pDb->linkWithCalendar(s, dDay, dDay, 0, 0);
            } else if (nMode == 2) {
                // A month is linked as a range from its first to its last day: for February 2024
                // daysInMonth gives 29, so the range is 1 to 29 February.
                const QDate dFirst(nYear, nMonth, 1);
                bOk = m_pDb->linkWithCalendar(s, dFirst, QDate(nYear, nMonth, dFirst.daysInMonth()), 1, 0);
            }
            // A failure doesn't end the loop; the titles are collected and shown together in one
            // box.
            if (!bOk)
                vFailed << m_pDb->getHint(s, QStringLiteral("...."));
        }
        if (m_pOutlineView)
            m_pOutlineView->refreshInfoItems(vChosen);
        if (!vFailed.isEmpty()) {
            QMsgBox xBox(g_xOpt.msgOf(
                QStringLiteral("Prompt.Failure.LinkCalendarWith"),
                QStringLiteral("Failed to link the current calendar date with the following info item(s).")));
            xBox.m_vMsgLines << vFailed;
            xBox.warning();
        }
    }
    // The picker can change the outline even when it is then cancelled, so this doesn't depend on
    // bAccepted. The cast selects the overload that takes a tree item, as a bare nullptr wouldn't
    // name a type.
    if (bOutlineChanged && m_pOutlineView)
        m_pOutlineView->ensureChildItems(static_cast<QTreeWidgetItem*>(nullptr), false);
    if (bOutlineChanged || bAccepted) {
        m_pCalendarView->refreshAll();
        if (m_pTagResList)
            m_pTagResList->reloadItems();
    }
}

// Moves the calendar pane to a chosen date and writes nothing to the database, so there is no
// refuseChange test here.
void QDbView::seekCalendar()
{
    if (!m_pCalendarView)
        return;
    const bool bYearly = int(m_pCalendarView->viewMode()) == 2;
    QDate dStart = m_pCalendarView->currentDay();
    // In mode 2 the unit is the month, so the dialog starts on its first day, and only the year
    // and month of the answer are used.
    if (bYearly) {
        int nYear = 0;
        int nMonth = 0;
        m_pCalendarView->currentMonth(&nYear, &nMonth);
        dStart = QDate(nYear, nMonth, 1);
    }
    QDlgSeekCalendar xDlg(QMainWndBase::s_pMainWnd, dStart, bYearly);
    if (xDlg.exec() != QDialog::Accepted)
        return;
    const QDate d = xDlg.m_tDate;
    if (bYearly)
        m_pCalendarView->setCurrentMonth(d.year(), d.month());
    else
        m_pCalendarView->setCurrentDay(d);
}

// Goes through the calendar table and hands the paths of its items to the result list. Without a
// table the list is loaded empty.
void QDbView::onCalendarListAll()
{
    if (!m_pDb)
        return;
    QStringList v;
    if (const _CCalendarItems* pItems = _CDbTableOps::calendar(*static_cast<const _CDbItem*>(m_pDb)))
        for (const _CCalendarItem& x : pItems->m_vItems) {
            // An entry with ID -1 or without a path has no item to show. The contains test keeps
            // an item with several entries from being listed more than once, at the place of its
            // first.
            if (x.m_nItemId == -1)
                continue;
            const QString s = m_pDb->itemIds().pathOf(x.m_nItemId);
            if (!s.isEmpty() && !v.contains(s))
                v << s;
        }
    if (m_pTagResList)
        m_pTagResList->loadInfoItems(v);
}

// ---- the quick calendar menu ----

void QDbView::onPrepareMenuQuickCalendar()
{
    // The menu to fill is the signal's sender, so a direct call, where sender() is null, does
    // nothing.
    if (auto* pMenu = qobject_cast<QMenuQuickCalendar*>(sender()))
        pMenu->prepareMenuItems(selectedOutlineItems());
}

void QDbView::onLinkQuickCalendar(const _CCalendarItem& xCI)
{
    const QStringList v = selectedOutlineItems();
    // linkCalendar would report a failure for an empty list, so with no selection it isn't called
    // at all.
    if (!v.isEmpty())
        linkCalendar(v, xCI);
}

// Applies to the selected items that already have a date; setReminder passes over the others and
// opens no dialog for them, unlike setAsReminder.
void QDbView::onToggleReminder(bool bReminder)
{
    const QStringList v = selectedOutlineItems();
    if (!v.isEmpty())
        setReminder(v, bReminder);
}
