// Waiting for a condition in the tests that have no Qt (the capture host's): what
// QTest::qWaitFor is to the others.
#pragma once

#include <chrono>
#include <thread>

namespace tarnel_test {

// Whether fnDone() became true within nTimeoutMs, asked again every few milliseconds; for
// conditions nothing announces (a lock another process waits for, as the kernel lists it).
template <typename TFn> bool waitFor(TFn fnDone, int nTimeoutMs)
{
    const auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    for (;;) {
        if (fnDone())
            return true;
        if (std::chrono::steady_clock::now() >= tEnd)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace tarnel_test
