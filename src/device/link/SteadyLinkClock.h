#pragma once
// A monotonic clock whose milliseconds last timeScale real milliseconds (1 = real time; 0.1 runs
// every pause ten times faster).

#include "device/link/LinkClock.h"

#include <chrono>

namespace ir::device {

class SteadyLinkClock : public LinkClock {
  public:
    explicit SteadyLinkClock(double timeScale = 1.0);

    std::int64_t NowMs() noexcept override;
    void SleepMs(std::int64_t ms) noexcept override;
    std::int64_t RealMs(std::int64_t ms) noexcept override;
    double TimeScale() const { return timeScale_; }

  private:
    double timeScale_;
    std::chrono::steady_clock::time_point start_;
};

} // namespace ir::device
