// Calendar entry: construction rule, table line and display texts.
#include "widgets/CalendarItem.h"

#include "core/Clock.h"
#include "settings/AppSettings.h"

#include <QLocale>
#include <QStringList>

namespace {
const int s_nMetaTypeId = qRegisterMetaType<_CCalendarItem>("_CCalendarItem");

// The number of a field of one to nine digits, worked out by hand (what the table writes;
// the conversion through the locale costs more than the rest of a line), or -1 for any
// other field, which toUInt or toInt reads.
int plainNumber(const QStringRef& s)
{
    if (s.size() < 1 || s.size() > 9)
        return -1;
    int nValue = 0;
    for (const QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        nValue = nValue * 10 + (c.unicode() - '0');
    }
    return nValue;
}

uint numberOf(const QStringRef& s)
{
    const int n = plainNumber(s);
    return n >= 0 ? uint(n) : s.toUInt();
}

int intOf(const QStringRef& s)
{
    const int n = plainNumber(s);
    return n >= 0 ? n : s.toInt();
}

// The first nMax parts of s between the separators into v (as split gives them); the ones
// past the parts s has are left empty.
template <int nMax> void partsOf(const QStringRef& s, QChar cSep, QStringRef (&v)[nMax])
{
    int iStart = 0;
    for (int k = 0; k < nMax; ++k) {
        if (iStart > s.size()) {
            v[k] = QStringRef();
            continue;
        }
        int iEnd = iStart;
        while (iEnd < s.size() && s.at(iEnd) != cSep)
            ++iEnd;
        v[k] = s.mid(iStart, iEnd - iStart);
        iStart = iEnd + 1;
    }
}
} // namespace

_CCalendarItem::_CCalendarItem(qint64 nItemId, const QDate& dStart, const QDate& dEnd, int nRepeat,
                               int nReminder)
    : m_nItemId(nItemId), m_dStart(dStart), m_dEnd(dEnd), m_nRepeat(nRepeat), m_nReminder(nReminder)
{
    Q_UNUSED(s_nMetaTypeId);
    if (m_nRepeat == 0)
        m_dEnd = QDate();
    if (m_dStart.isValid() && m_dEnd == m_dStart)
        m_dEnd = QDate();
    if (m_dEnd.isValid() && m_dEnd < m_dStart)
        std::swap(m_dStart, m_dEnd);
}

QDate _CCalendarItem::unserializeDate(const QString& s)
{
    return unserializeDate(QStringRef(&s));
}

QDate _CCalendarItem::unserializeDate(const QStringRef& s)
{
    if (s.isEmpty())
        return QDate();
    QStringRef v[3];
    partsOf(s, QLatin1Char('-'), v);
    auto part = [&v](int n) { return intOf(v[n]); };
    const int y = part(0), m = part(1), d = part(2);
    if (y > 0 && m > 0 && d > 0)
        return QDate(y, m, d); // invalid combinations give a null date
    return QDate();
}

QString _CCalendarItem::serializeDate(const QDate& d)
{
    if (!d.isValid())
        return QString();
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}

void _CCalendarItem::unserialize(const QString& sLine)
{
    unserialize(QStringRef(&sLine));
}

void _CCalendarItem::unserialize(const QStringRef& sLine)
{
    // The fields are seen in the line (a table has a line per dated item), never copied.
    QStringRef v[6];
    partsOf(sLine, QLatin1Char('\t'), v);
    auto field = [&v](int n) { return v[n]; };
    const qint64 nItemId = numberOf(field(0));
    const QDate dStart = unserializeDate(field(1));
    const QDate dEnd = unserializeDate(field(2));
    const int nRepeat = intOf(field(3));
    const int nReminder = intOf(field(4));
    *this = _CCalendarItem(nItemId, dStart, dEnd, nRepeat, nReminder);
    m_dLastReminded = unserializeDate(field(5));
}

QString _CCalendarItem::serialize() const
{
    const QChar cTab = QLatin1Char('\t');
    return QString::number(m_nItemId) + cTab + serializeDate(m_dStart) + cTab + serializeDate(m_dEnd) + cTab +
           QString::number(m_nRepeat) + cTab + QString::number(m_nReminder) + cTab +
           serializeDate(m_dLastReminded);
}

QString _CCalendarItem::textOfRepeat(int nRepeat)
{
    static const QStringList vNames = {QString(), QStringLiteral("Daily"), QStringLiteral("Weekly"),
                                       QStringLiteral("Monthly"), QStringLiteral("Yearly")};
    if (nRepeat < 0 || nRepeat >= vNames.size())
        return QString();
    const QString& sName = vNames.at(nRepeat);
    if (sName.isEmpty())
        return sName;
    return g_xOpt.msgOf(QStringLiteral("Info.Repeat.") + sName, sName);
}

QString _CCalendarItem::displayText() const
{
    if (!m_dStart.isValid())
        return QString();
    const QLocale xLoc;
    QString s = xLoc.toString(m_dStart, QLocale::ShortFormat);
    if (m_dEnd.isValid() && m_dEnd != m_dStart)
        s += QStringLiteral(" - ") + xLoc.toString(m_dEnd, QLocale::ShortFormat);
    const QString sRepeat = textOfRepeat(m_nRepeat);
    if (!sRepeat.isEmpty())
        s += QLatin1Char(' ') + sRepeat;
    if (m_nReminder)
        s += QStringLiteral(" *");
    return s;
}

QString _CCalendarItem::titleWithDate(const QString& sTitle, const _CCalendarItem* pItem, int nPos)
{
    if (!pItem || (nPos != 1 && nPos != 2))
        return sTitle;
    const QString sDate = QLatin1Char('[') + pItem->displayText() + QLatin1Char(']');
    return nPos == 2 ? sTitle + QLatin1Char(' ') + sDate : sDate + QLatin1Char(' ') + sTitle;
}

bool _CCalendarItem::occursWithin(const QDate& dFirst, const QDate& dLast) const
{
    if (!m_dStart.isValid() || !dFirst.isValid() || !dLast.isValid())
        return false;
    if (m_nRepeat == RepeatNone)
        return dFirst <= m_dStart && m_dStart <= dLast;
    if (m_nRepeat < RepeatDaily || m_nRepeat > RepeatYearly)
        return false;
    // Only the days that are real candidates: on or after the start, not after the end.
    const QDate dFrom = qMax(dFirst, m_dStart);
    const QDate dTo = m_dEnd.isValid() ? qMin(dLast, m_dEnd) : dLast;
    if (dFrom > dTo)
        return false;
    if (m_nRepeat == RepeatDaily)
        return true;
    auto valueOf = [this](const QDate& d) {
        switch (m_nRepeat) {
        case RepeatWeekly:
            return d.dayOfWeek();
        case RepeatMonthly:
            return d.day();
        default:
            return d.month() * 100 + d.day();
        }
    };
    // Every value comes round within four years (29 February), so the walk is short.
    const int nWanted = valueOf(m_dStart);
    for (QDate d = dFrom; d <= dTo; d = d.addDays(1)) {
        if (valueOf(d) == nWanted)
            return true;
    }
    return false;
}

bool _CCalendarItem::isDueForReminder() const
{
    const QDate& dLast = m_dLastReminded;
    const QDate dToday = _CClock::currentDate();
    const bool bNever = dLast.isNull();
    const qint64 nDays = bNever ? 0 : dLast.daysTo(dToday);
    switch (m_nRepeat) {
    case RepeatNone:
        return bNever;
    case RepeatDaily:
        return bNever || dLast < dToday;
    case RepeatWeekly:
        return bNever || (dLast < dToday && nDays > 7);
    case RepeatMonthly:
        return bNever || (dLast < dToday && nDays > 28);
    case RepeatYearly:
        return bNever || (dLast < dToday && nDays > 365);
    default:
        return false;
    }
}
