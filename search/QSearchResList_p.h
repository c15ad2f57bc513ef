// What the results list uses inside: a time zone's offsets kept between two of its
// transitions, so that rows of times close together need one zone look-up.
#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <limits>

class _CZoneOffsets
{
public:
    explicit _CZoneOffsets(const QTimeZone& xZone) : m_xZone(xZone) {}
    bool isValid() const { return m_xZone.isValid(); }

    // The wall-clock date and time of tSecs (seconds since the epoch) in the zone, as
    // QDateTime::fromSecsSinceEpoch(tSecs, zone) gives them.
    QDateTime localTime(qint64 tSecs)
    {
        // Before 1970 and from 2038 on, Qt's own zone rules differ from the zone's offsets
        // (summer time is left out there): such times take its own road.
        if (tSecs < 0 || tSecs >= kEnd32)
            return QDateTime::fromSecsSinceEpoch(tSecs, m_xZone);
        if (tSecs < m_tFrom || tSecs >= m_tTo)
            findSpan(tSecs);
        return QDateTime::fromSecsSinceEpoch(tSecs, Qt::OffsetFromUTC, m_nOffset);
    }

private:
    static constexpr qint64 kEnd32 = qint64(1) << 31;

    // The offset at tSecs, and the span around it without a transition (tSecs alone
    // where the zone tells no transitions).
    void findSpan(qint64 tSecs)
    {
        const QDateTime t = QDateTime::fromSecsSinceEpoch(tSecs, Qt::UTC);
        m_nOffset = m_xZone.offsetFromUtc(t);
        m_tFrom = tSecs;
        m_tTo = tSecs + 1;
        if (!m_xZone.hasTransitions())
            return;
        const QTimeZone::OffsetData xBefore = m_xZone.previousTransition(t.addSecs(1));
        const QTimeZone::OffsetData xAfter = m_xZone.nextTransition(t);
        const qint64 tBefore =
            xBefore.atUtc.isValid() ? xBefore.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        const qint64 tAfter =
            xAfter.atUtc.isValid() ? xAfter.atUtc.toSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        if (tBefore <= tSecs && tAfter > tSecs) {
            m_tFrom = tBefore;
            m_tTo = tAfter;
        }
    }

    // Cache: docs/caches.md, listing.
    QTimeZone m_xZone;
    qint64 m_tFrom = 1, m_tTo = 0; // empty until the first look-up
    int m_nOffset = 0;
};
