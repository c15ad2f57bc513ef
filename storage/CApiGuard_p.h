// The one catch-all every C export body runs in: no exception, std::bad_alloc included,
// ever crosses the C boundary; it becomes that export's failure value instead.
#pragma once

#include <type_traits>
#include <utility>

namespace kestrow_qsf5 {

// Runs body() and returns its result, or failure when it throws.
//   return apiGuard(-1, [&] { return pStream->read(pBuffer, nCount); });
template <typename R, typename F> R apiGuard(R failure, F&& body) noexcept
{
    try {
        return std::forward<F>(body)();
    } catch (...) {
        return failure;
    }
}

// For exports without a result: a throwing body simply ends the call.
template <typename F> void apiGuardVoid(F&& body) noexcept
{
    try {
        std::forward<F>(body)();
    } catch (...) {
    }
}

} // namespace kestrow_qsf5
