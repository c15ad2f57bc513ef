// The clock seam: the system clock unless a test fixed the time.
#include "core/Clock.h"

namespace {
QDateTime g_tFixedNow; // invalid: the system clock
}

QDateTime _CClock::now()
{
    return g_tFixedNow.isValid() ? g_tFixedNow : QDateTime::currentDateTime();
}

void _CClock::setFixedNow(const QDateTime& tNow)
{
    g_tFixedNow = tNow;
}

void _CClock::advance(qint64 nMsecs)
{
    if (g_tFixedNow.isValid())
        g_tFixedNow = g_tFixedNow.addMSecs(nMsecs);
}

bool _CClock::isFixed()
{
    return g_tFixedNow.isValid();
}
