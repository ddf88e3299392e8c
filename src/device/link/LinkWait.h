#pragma once
// Waiting on the link's clock from a worker thread that must stop promptly.

#include "device/link/LinkClock.h"

#include <stop_token>

namespace ir::device {

// Real milliseconds that one millisecond of this clock lasts: the scale of a SteadyLinkClock,
// 1 for any other clock.
double RealMsPerLinkMs(LinkClock& clock) noexcept;
// Link milliseconds as real milliseconds for a platform wait, at least 0.
std::int32_t RealWaitMs(LinkClock& clock, std::int64_t linkMs) noexcept;
// Sleeps ms on the clock; wakes at once when stop is requested. False when stopped.
bool SleepUnlessStopped(LinkClock& clock, std::int64_t ms, const std::stop_token& stop) noexcept;

} // namespace ir::device
