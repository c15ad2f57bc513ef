// The clock seam: the system clock unless a test fixed the time.
#include "core/Clock.h"

namespace {
// A function-local value, so that objects built during static initialisation (the settings
// object's query item) can read the clock before this file's globals exist.
QDateTime& fixedNow()
{
    static QDateTime tFixedNow; // invalid: the system clock
    return tFixedNow;
}
} // namespace

QDateTime _CClock::now()
{
    return fixedNow().isValid() ? fixedNow() : QDateTime::currentDateTime();
}

void _CClock::setFixedNow(const QDateTime& tNow)
{
    fixedNow() = tNow;
}

void _CClock::advance(qint64 nMsecs)
{
    if (fixedNow().isValid())
        fixedNow() = fixedNow().addMSecs(nMsecs);
}

bool _CClock::isFixed()
{
    return fixedNow().isValid();
}
