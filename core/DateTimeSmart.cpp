// Brief date-time display.
#include "core/DateTimeSmart.h"

#include "core/Clock.h"

#include <QLocale>

QString _CDateTimeSmart::smartString() const
{
    return smartString(_CClock::currentDate());
}

QString _CDateTimeSmart::smartString(const QDate& dToday) const
{
    if (m_tTime.isValid() && m_tTime.date() == dToday)
        return m_tTime.time().toString(QStringLiteral("hh:mm"));
    return QLocale().toString(m_tTime.date(), QLocale::ShortFormat);
}
