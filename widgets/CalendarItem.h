// One calendar link of an info item: a day, or a first day with a repeat rule and an
// optional last day, with its reminder state; its table line and display texts. It lives
// here so the outline delegates can read it; the calendar table belongs to the model.
#pragma once

#include <QDate>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

class _CCalendarItem
{
public:
    enum TRepeat { RepeatNone = 0, RepeatDaily = 1, RepeatWeekly = 2, RepeatMonthly = 3, RepeatYearly = 4 };

    _CCalendarItem() = default;
    // Normalised: repeat 0 drops the end, an end equal to the start is dropped, a reversed
    // range is swapped; last reminded stays null.
    _CCalendarItem(qint64 nItemId, const QDate& dStart, const QDate& dEnd, int nRepeat, int nReminder);

    // Entries are ordered by item id alone.
    bool operator<(const _CCalendarItem& x) const { return m_nItemId < x.m_nItemId; }

    // Reads one TAB-separated table line; missing or bad fields read as 0 or null dates.
    void unserialize(const QString& sLine);
    // The same for a line seen in a table's text, which is not copied.
    void unserialize(const QStringRef& sLine);
    [[nodiscard]] QString serialize() const;

    // "yyyy-M-d" without leading zeros; empty for an invalid date.
    static QString serializeDate(const QDate& d);
    // A date from "y-m-d" (leading zeros allowed); null unless all three parts are above 0
    // and form a real date.
    static QDate unserializeDate(const QString& s);
    static QDate unserializeDate(const QStringRef& s);
    // "" for 0, the translated "Daily", "Weekly", "Monthly", "Yearly" for 1..4, else "".
    static QString textOfRepeat(int nRepeat);

    // "start", or "start - end", in the locale's short date form, then the repeat text and
    // " *" with a reminder; empty when the start date is null.
    [[nodiscard]] QString displayText() const;
    // Whether the entry has an occurrence on a day from dFirst to dLast (inclusive). A
    // repeating entry occurs on its start and, from there on, on the same weekday, day of
    // the month or month and day (no clamping to month ends) up to its end, when it has one.
    bool occursWithin(const QDate& dFirst, const QDate& dLast) const;
    // Whether the reminder is to be shown again, by the program clock's date: never
    // dismissed, or (daily) dismissed before today, or (weekly, monthly, yearly) more
    // than 7, 28 or 365 days ago. Never for an unknown repeat kind.
    bool isDueForReminder() const;

    // An item title shown with its calendar entry: nPos 1 "[date] title", 2 "title [date]",
    // anything else (or no entry) the title alone.
    static QString titleWithDate(const QString& sTitle, const _CCalendarItem* pItem, int nPos);

    qint64 m_nItemId = -1;
    QDate m_dStart;
    QDate m_dEnd;
    int m_nRepeat = 0; // 0 none, 1 daily, 2 weekly, 3 monthly, 4 yearly
    int m_nReminder = 0;
    QDate m_dLastReminded;
};

Q_DECLARE_METATYPE(_CCalendarItem)
