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
};

// The real clock; shared by every link that is not given another.
LinkClock& DefaultLinkClock();

} // namespace ir::device
