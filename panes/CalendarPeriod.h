// A period of whole days, its first and its last day both included, as the calendar pane
// hands it to the lists that show dated items. Default-constructed, both days are null.
#pragma once

#include <QDate>
#include <QList>
#include <QMetaType>

struct _CCalendarPeriod
{
    _CCalendarPeriod() = default;
    _CCalendarPeriod(const QDate& dFirst, const QDate& dLast) : m_dFirst(dFirst), m_dLast(dLast) {}

    bool isValid() const { return m_dFirst.isValid() && m_dLast.isValid(); }
    bool operator==(const _CCalendarPeriod& x) const { return m_dFirst == x.m_dFirst && m_dLast == x.m_dLast; }

    // Registers the type and its list under their names, for queued signals.
    static void registerMetaTypes()
    {
        static const bool s_bDone = [] {
            qRegisterMetaType<_CCalendarPeriod>("_CCalendarPeriod");
            qRegisterMetaType<QList<_CCalendarPeriod>>("QList<_CCalendarPeriod>");
            return true;
        }();
        Q_UNUSED(s_bDone);
    }

    QDate m_dFirst;
    QDate m_dLast;
};

Q_DECLARE_METATYPE(_CCalendarPeriod)
