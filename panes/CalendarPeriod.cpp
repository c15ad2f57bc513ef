/*
 * Makes the period type and lists of it known to Qt's meta-type system, once per process.
 */
#include "panes/CalendarPeriod.h"

void _CCalendarPeriod::registerMetaType()
{
    static const bool s_bDone = [] {
        qRegisterMetaType<_CCalendarPeriod>("_CCalendarPeriod");
        qRegisterMetaType<QList<_CCalendarPeriod>>("QList<_CCalendarPeriod>");
        return true;
    }();
    Q_UNUSED(s_bDone);
}
