/*
 * Implements the link clock on std::chrono::steady_clock, stretching or shrinking every link
 * millisecond by the time scale, and hands out one shared real-time instance.
 */
#include "device/link/SteadyLinkClock.h"

#include <cmath>
#include <thread>

namespace ir::device {

SteadyLinkClock::SteadyLinkClock(double timeScale)
    : timeScale_(timeScale > 0 ? timeScale : 1.0), start_(std::chrono::steady_clock::now()) {}

std::int64_t SteadyLinkClock::NowMs() noexcept {
    const std::chrono::duration<double, std::milli> real = std::chrono::steady_clock::now() - start_;
    return static_cast<std::int64_t>(real.count() / timeScale_);
}

void SteadyLinkClock::SleepMs(std::int64_t ms) noexcept {
    if (ms <= 0) return;
    std::this_thread::sleep_for(
        std::chrono::duration<double, std::milli>(static_cast<double>(ms) * timeScale_));
}

std::int64_t SteadyLinkClock::RealMs(std::int64_t ms) noexcept {
    // Rounds up so a scaled wait is never shorter than asked: 3 ms at scale 0.1 gives 0.3, ceiled
    // to 1.
    return ms <= 0 ? 0 : static_cast<std::int64_t>(std::ceil(static_cast<double>(ms) * timeScale_));
}

LinkClock& DefaultLinkClock() {
    static SteadyLinkClock clock;
    return clock;
}

} // namespace ir::device
