// A period of whole days, its first and its last day both included; the calendars turn
// their selections into lists of them.
#pragma once

#include <QDate>
#include <QList>
#include <QMetaType>

class _CCalendarPeriod
{
public:
    _CCalendarPeriod() = default;
    _CCalendarPeriod(const QDate& dFirst, const QDate& dLast) : m_dFirst(dFirst), m_dLast(dLast) {}
    bool operator==(const _CCalendarPeriod& x) const
    {
        return m_dFirst == x.m_dFirst && m_dLast == x.m_dLast;
    }

    QDate m_dFirst;
    QDate m_dLast;

    // Registers the type (and its list) for queued use and QVariant; idempotent.
    static void registerMetaType();
};

Q_DECLARE_METATYPE(_CCalendarPeriod)
