// A date-time shown briefly: the time of day when it falls on today, else the date.
#pragma once

#include <QDateTime>
#include <QString>

class _CDateTimeSmart
{
public:
    explicit _CDateTimeSmart(const QDateTime& tTime) : m_tTime(tTime) {}

    // "hh:mm" for today (local time), else the locale's short date; empty when invalid.
    QString smartString() const;
    // The same against a given today (for callers that show many times at once).
    QString smartString(const QDate& dToday) const;

    QDateTime m_tTime;
};
