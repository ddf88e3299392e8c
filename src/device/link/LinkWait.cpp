/*
 * Converts link-clock milliseconds into real waits, and sleeps a worker thread so that it can stop
 * quickly. A SteadyLinkClock is recognised by dynamic_cast and its TimeScale is used. Any other
 * clock is stepped through its own SleepMs.
 */
#include "device/link/LinkWait.h"

#include "device/link/SteadyLinkClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace ir::device {

double RealMsPerLinkMs(LinkClock& clock) noexcept {
    const auto* steady = dynamic_cast<const SteadyLinkClock*>(&clock);
    return steady != nullptr ? steady->TimeScale() : 1.0;
}

std::int32_t RealWaitMs(LinkClock& clock, std::int64_t linkMs) noexcept {
    if (linkMs <= 0) return 0;
    // The value is rounded up so a short pause never becomes 0: 5 link ms at scale 0.5 wait 3 real
    // ms. The clamp keeps the cast within int32.
    const double real = std::ceil(static_cast<double>(linkMs) * RealMsPerLinkMs(clock));
    return static_cast<std::int32_t>(std::clamp(real, 0.0, 2147483647.0));
}

bool SleepUnlessStopped(LinkClock& clock, std::int64_t ms, const std::stop_token& stop) noexcept {
    if (stop.stop_requested()) return false;
    if (ms <= 0) return true;
    if (dynamic_cast<const SteadyLinkClock*>(&clock) == nullptr) {
        // A clock of its own kind (a simulated one) advances only through SleepMs.
        constexpr std::int64_t kSliceMs = 10;
        // Worked: 25 ms runs as slices of 10, 10 and 5, with the stop request checked before each
        // slice.
        for (std::int64_t left = ms; left > 0; left -= kSliceMs) {
            if (stop.stop_requested()) return false;
            clock.SleepMs(std::min(left, kSliceMs));
        }
        return !stop.stop_requested();
    }
    try {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        const auto real =
            std::chrono::duration<double, std::milli>(static_cast<double>(ms) * RealMsPerLinkMs(clock));
        // The predicate is always false, so wait_for returns only at the timeout or when stop is
        // requested through the token.
        wake.wait_for(lock, stop, std::chrono::duration_cast<std::chrono::microseconds>(real),
                      [] { return false; });
    } catch (...) {
        // Without a wait primitive the pause is skipped; the stop request still decides.
    }
    return !stop.stop_requested();
}

} // namespace ir::device
