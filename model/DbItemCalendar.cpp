// Calendar links of info items and their reminders.
#include "model/DbItem.h"

#include "core/Clock.h"
#include "core/NamedVar.h"
#include "model/CalendarItems.h"
#include "model/DbTableOps.h"

#include <QDebug>

#include <map>

namespace {
// Keeps the calendar entries of info items and answers queries about them. Callers mostly name an
// item by path; the code turns the path into an item id and looks that id up in the list from
// _CDbTableOps::calendar, where a null list means failure or no results. Methods that change an
// entry work on that shared list in memory and then call setModified. Period and alarm queries go
// the other way: they pick entries by date first and turn the ids back into paths.
void logCalendar(const _CDbItem& xDb, const char* pszOp, const QString& sItem, const QString& sDescr,
                 bool bOk)
{
    qDebug() << pszOp << xDb.getHint(sItem, QStringLiteral("....")) << "-->" << sDescr
             << _CNamedVar<QString>("sQsfPath", sItem) << (bOk ? "[OK]" : "[Failed]");
}

// The entries occurring in the period, one per item id, in ascending id order.
std::map<qint64, _CCalendarItem> entriesWithin(const _CCalendarItems* pCal, const QDate& dFirst,
                                               const QDate& dLast)
{
    // emplace keeps the first entry stored under an id, so a later one with the same id is
    // dropped.
    std::map<qint64, _CCalendarItem> m;
    if (pCal)
        for (const _CCalendarItem& x : pCal->m_vItems)
            if (x.occursWithin(dFirst, dLast))
                m.emplace(x.m_nItemId, x);
    return m;
}
} // namespace

bool _CDbItem::linkWithCalendar(const QString& sItemPath, const QDate& dStart, const QDate& dEnd, int nRepeat,
                                int nReminder)
{
    // The id -1 is only a placeholder; the other overload puts the item's real id in its place.
    return linkWithCalendar(sItemPath, _CCalendarItem(-1, dStart, dEnd, nRepeat, nReminder));
}

bool _CDbItem::linkWithCalendar(const QString& sItemPath, const _CCalendarItem& xItem)
{
    _CCalendarItems* pCal = _CDbTableOps::calendar(*this);
    bool bOk = false;
    if (pCal && !isReadonly() && !sItemPath.isEmpty() && xItem.m_dStart.isValid() && isFolder(sItemPath)) {
        // Asked for only after the other checks pass, so a refused link does not ensure an id for
        // the path.
        const qint64 nId = idOfQsfPathEnsure(sItemPath);
        if (nId >= 0) {
            // The entry is copied so that its id can be set; whatever id the caller's entry
            // carried is ignored.
            _CCalendarItem x = xItem;
            x.m_nItemId = nId;
            (void)pCal->insert(x);
            pCal->setModified();
            bOk = true;
        }
    }
    logCalendar(*this, "linkWithCalendar:", sItemPath, xItem.displayText(), bOk);
    return bOk;
}

bool _CDbItem::unlinkWithCalendar(const QString& sItemPath)
{
    _CCalendarItems* pCal = _CDbTableOps::calendar(*this);
    _CCalendarItem xFound;
    // Looked up before the removal, because the id to remove and the text for the log both come
    // from the entry.
    const bool bHas = selectCalendarByInfoItem(sItemPath, xFound);
    bool bOk = false;
    if (pCal && bHas && !isReadonly() && !sItemPath.isEmpty() && isFolder(sItemPath)) {
        bOk = pCal->remove(xFound.m_nItemId) > 0;
        if (bOk)
            pCal->setModified();
    }
    logCalendar(*this, "unlinkWithCalendar:", sItemPath, bHas ? xFound.displayText() : QString(), bOk);
    return bOk;
}

bool _CDbItem::selectCalendarByInfoItem(const QString& sItemPath, _CCalendarItem& xItem) const
{
    // An empty calendar needs no id (every row of the outline asks).
    return hasCalendarItems() && selectCalendarByItemId(idOfQsfPathReadonly(sItemPath), xItem);
}

bool _CDbItem::hasCalendarItems() const
{
    const _CCalendarItems* pCal = _CDbTableOps::calendar(*this);
    return pCal && !pCal->m_vItems.isEmpty();
}

// xItem is written only on a match; on false it keeps what the caller had in it.
bool _CDbItem::selectCalendarByItemId(qint64 nId, _CCalendarItem& xItem) const
{
    const _CCalendarItems* pCal = _CDbTableOps::calendar(*this);
    if (!pCal || nId < 0)
        return false;
    for (const _CCalendarItem& x : pCal->m_vItems) {
        if (x.m_nItemId == nId) {
            xItem = x;
            return true;
        }
    }
    return false;
}

bool _CDbItem::hasCalendarAttr(const QString& sItemPath) const
{
    _CCalendarItem x;
    return selectCalendarByInfoItem(sItemPath, x);
}

// On a read-only database this is false even for an entry with a reminder set, while
// hasCalendarAttr still finds the link.
bool _CDbItem::isReminder(const QString& sItemPath) const
{
    if (isReadonly() || sItemPath.isEmpty() || !isFolder(sItemPath))
        return false;
    _CCalendarItem x;
    return selectCalendarByInfoItem(sItemPath, x) && x.m_nReminder != 0;
}

// Appends to vOut without clearing it and returns only the number added: with 2 elements in it and
// 3 matches, it ends with 5 and the result is 3.
int _CDbItem::listAllReminderItems(std::vector<_CCalendarItem>& vOut) const
{
    const _CCalendarItems* pCal = _CDbTableOps::calendar(*this);
    int n = 0;
    if (pCal)
        for (const _CCalendarItem& x : pCal->m_vItems)
            if (x.m_nReminder != 0) {
                vOut.push_back(x);
                ++n;
            }
    return n;
}

// Picks the entries with a reminder that isDueForReminder turns down; selectAlarmEntries requires
// the opposite answer.
int _CDbItem::selectRemindedEntries(std::vector<_CCalendarItem>& vOut) const
{
    const _CCalendarItems* pCal = _CDbTableOps::calendar(*this);
    int n = 0;
    if (pCal)
        for (const _CCalendarItem& x : pCal->m_vItems)
            if (x.m_nReminder != 0 && !x.isDueForReminder()) {
                vOut.push_back(x);
                ++n;
            }
    return n;
}

// True means that an entry was changed. One whose m_nReminder is already 1 gives false, just as a
// refusal does, so false alone does not tell that the reminder is missing.
bool _CDbItem::setReminder(const QString& sItemPath)
{
    _CCalendarItems* pCal = _CDbTableOps::calendar(*this);
    if (!pCal || isReadonly() || sItemPath.isEmpty() || !hasCalendarAttr(sItemPath) || !isFolder(sItemPath))
        return false;
    const qint64 nId = idOfQsfPathEnsure(sItemPath);
    if (nId < 0)
        return false;
    bool bChanged = false;
    for (_CCalendarItem& x : pCal->m_vItems) {
        if (x.m_nItemId == nId && x.m_nReminder != 1) {
            x.m_nReminder = 1;
            bChanged = true;
        }
    }
    if (bChanged)
        pCal->setModified();
    return bChanged;
}

// Stamps today's date on the item's entry whether or not it has a reminder. The read-only id
// lookup is enough, since a path without an id can have no entry to stamp.
void _CDbItem::setReminded(const QString& sItemPath)
{
    _CCalendarItems* pCal = _CDbTableOps::calendar(*this);
    const qint64 nId = idOfQsfPathReadonly(sItemPath);
    if (!pCal || isReadonly() || nId < 0)
        return;
    const QDate dToday = _CClock::currentDate();
    bool bHas = false;
    for (_CCalendarItem& x : pCal->m_vItems) {
        if (x.m_nItemId == nId) {
            x.m_dLastReminded = dToday;
            bHas = true;
        }
    }
    if (bHas)
        pCal->setModified();
}

int _CDbItem::selectInfoItemsInPeriod(const QDate& dFirst, const QDate& dLast,
                                      const std::function<void(const QString&)>& fnOut) const
{
    int n = 0;
    // entriesWithin returns copies, so the loop does not depend on the calendar's own list staying
    // unchanged while fnOut runs.
    for (const auto& x : entriesWithin(_CDbTableOps::calendar(*this), dFirst, dLast)) {
        if (x.first == -1)
            continue;
        fnOut(itemIds().pathOf(x.first));
        ++n;
    }
    return n;
}

int _CDbItem::selectInfoItemsInPeriod(const QDate& dFirst, const QDate& dLast, QStringList& vOut) const
{
    return selectInfoItemsInPeriod(
        dFirst, dLast, std::function<void(const QString&)>([&vOut](const QString& s) { vOut << s; }));
}

// Reports each item at most once, with the latest day in the window on which it occurs. With today
// the 10th, nDaysAhead 3 and nDaysBack 2, the window runs from the 8th to the 13th; an entry
// occurring on the 9th and the 12th is reported for the 12th.
int _CDbItem::selectAlarmEntries(int nDaysAhead, int nDaysBack, std::vector<_CAlarmEntry>& vOut) const
{
    const QDate dToday = _CClock::currentDate();
    const QDate dHigh = dToday.addDays(nDaysAhead);
    // Widened before the negation, so that even the smallest int can be negated without overflow.
    const QDate dLow = dToday.addDays(-qint64(nDaysBack));
    int n = 0;
    for (const auto& x : entriesWithin(_CDbTableOps::calendar(*this), dLow, dHigh)) {
        const _CCalendarItem& xItem = x.second;
        if (xItem.m_nReminder == 0 || !xItem.isDueForReminder() || x.first == -1)
            continue;
        const QString sPath = itemIds().pathOf(x.first);
        // An entry can outlast its item: an id without a path, or a path that no longer exists,
        // raises no alarm.
        if (sPath.isEmpty() || !exists(sPath))
            continue;
        // The window holds a real occurrence (entriesWithin), so the walk finds a day.
        QDate dDue = dHigh;
        // The walk stops at dLow without testing it: if no later day matched, the occurrence known
        // to be in the window must fall on that day.
        while (dDue > dLow && !xItem.occursWithin(dDue, dDue))
            dDue = dDue.addDays(-1);
        vOut.push_back({m_sDbFilePath, sPath, dDue});
        ++n;
    }
    return n;
}
