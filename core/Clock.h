// The one source of "now" for everything that reads the current date or time, so that
// tests can fix and advance it. The program never sets it and gets the system clock.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtGlobal>

class _CClock
{
public:
    // The current local date and time (a fixed one while a test has set it).
    static QDateTime now();
    static QDate currentDate() { return now().date(); }
    static QTime currentTime() { return now().time(); }

    // Tests: fixes "now"; an invalid value returns to the system clock.
    static void setFixedNow(const QDateTime& tNow);
    // Tests: moves a fixed "now" on by nMsecs (nothing while the system clock is used).
    static void advance(qint64 nMsecs);
    static bool isFixed();

    // Tests: fixes "now" for the life of the guard, then returns to the system clock.
    class _CFixed
    {
    public:
        explicit _CFixed(const QDateTime& tNow) { setFixedNow(tNow); }
        ~_CFixed() { setFixedNow(QDateTime()); }
        _CFixed(const _CFixed&) = delete;
        _CFixed& operator=(const _CFixed&) = delete;
    };
};
