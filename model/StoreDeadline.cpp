#include "model/StoreDeadline.h"

#include <atomic>
#include <chrono>

namespace {
// Milliseconds of the steady clock; 0: no deadline.
std::atomic<qint64> s_nDeadlineMs{0};
// The exemptions alive on this thread.
thread_local int t_nExempt = 0;

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

void _CStoreDeadline::endWithin(int nMs)
{
    qint64 nNone = 0;
    // At least 1: 0 stands for none.
    (void)s_nDeadlineMs.compare_exchange_strong(nNone, qMax<qint64>(1, steadyMs() + qMax(0, nMs)));
}

void _CStoreDeadline::lift()
{
    s_nDeadlineMs = 0;
}

bool _CStoreDeadline::isSet()
{
    return s_nDeadlineMs.load() != 0;
}

_CStoreDeadline::_CExempt::_CExempt()
{
    ++t_nExempt;
}

_CStoreDeadline::_CExempt::~_CExempt()
{
    --t_nExempt;
}

_CStoreDeadline::_CPace::_CPace(qint64 nTotal) : m_nTotal(nTotal)
{
    m_xTimer.start();
}

bool _CStoreDeadline::_CPace::mayGoOn(qint64 nDone) const
{
    const qint64 nEnd = s_nDeadlineMs.load();
    if (nEnd == 0 || t_nExempt > 0)
        return true;
    const qint64 nNow = steadyMs();
    if (nNow >= nEnd)
        return false;
    if (m_nTotal < 0 || nDone <= 0)
        return true;
    const qint64 nLeft = m_nTotal - nDone;
    if (nLeft <= 0)
        return true;
    // The rest takes as long per byte as what was read so far (writing it included).
    const double dRestMs = double(nLeft) * double(qMax<qint64>(1, m_xTimer.elapsed())) / double(nDone);
    return double(nNow) + dRestMs <= double(nEnd);
}
