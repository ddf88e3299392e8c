#pragma once
// Time as the device link sees it: the pauses and read windows of the serial protocol are in
// milliseconds of this clock. Tests run them on a scaled or simulated clock.

#include <cstdint>

namespace ir::device {

class LinkClock {
  public:
    virtual ~LinkClock() = default;
    virtual std::int64_t NowMs() noexcept = 0;
    virtual void SleepMs(std::int64_t ms) noexcept = 0;
    // Real milliseconds that ms of this clock last, so a wait on a port can stand in for a pause;
    // -1 for a clock whose time is not real time (a port's wait would not move it).
    virtual std::int64_t RealMs(std::int64_t ms) noexcept {
        (void)ms;
        return -1;
    }
};

// The real clock; shared by every link that is not given another.
LinkClock& DefaultLinkClock();

} // namespace ir::device
