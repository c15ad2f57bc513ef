// The progress hook: a simulated Esc at a chosen step of long operations.
#include "widgets/ProgressHook.h"

namespace {
// Simulates one Esc by counting steps: escAtStep sets the target, countStep raises the pending
// flag when the count reaches it, and takeEsc hands the flag out once and disarms. The state is
// global, so all indicators share one count.
long g_nEscStep = 0; // 0: disarmed
bool g_bConfirmed = true;
long g_nSteps = 0;
bool g_bPending = false;
int g_nInterval = 100;
} // namespace

int _CProgressHook::updateInterval()
{
    return g_nInterval;
}

_CProgressHook::_CInterval::_CInterval(int nMsecs) : m_nKept(g_nInterval)
{
    g_nInterval = nMsecs > 0 ? nMsecs : 0;
}

_CProgressHook::_CInterval::~_CInterval()
{
    g_nInterval = m_nKept;
}

void _CProgressHook::escAtStep(long nStep, bool bConfirmed)
{
    g_nEscStep = nStep > 0 ? nStep : 0;
    g_bConfirmed = bConfirmed;
    g_nSteps = 0;
    g_bPending = false;
}

void _CProgressHook::reset()
{
    escAtStep(0, true);
}

long _CProgressHook::stepsSeen()
{
    return g_nSteps;
}

void _CProgressHook::countStep()
{
    ++g_nSteps;
    if (g_nEscStep > 0 && g_nSteps == g_nEscStep)
        g_bPending = true;
}

bool _CProgressHook::takeEsc(bool& bConfirmed)
{
    if (!g_bPending)
        return false;
    // The flag waits until it is taken: armed for step 3, it still works when step 3 pumps no
    // events and step 4 does.
    g_bPending = false;
    g_nEscStep = 0;
    bConfirmed = g_bConfirmed;
    return true;
}
