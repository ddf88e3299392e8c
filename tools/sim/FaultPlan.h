#pragma once
// Faults the control channel orders for the replies that follow: drop the next n, corrupt the next
// n (one byte XOR 5A, in the middle unless a position is given; negative counts from the end),
// and delay every reply by a fixed time until the delay is set back to 0.

#include "SimBytes.h"

#include <optional>

namespace ir::sim {

class FaultPlan {
  public:
    void Drop(std::int32_t count) { drop_ = count; }
    void Corrupt(std::int32_t count, std::optional<std::int32_t> position) {
        corrupt_ = count;
        position_ = position;
    }
    void SetDelayMs(std::int64_t ms) { delayMs_ = ms; }
    void Clear() { *this = FaultPlan(); }

    // The reply as it leaves the device, or nothing when it is dropped; delayMs gets its delay.
    std::optional<Bytes> Apply(Bytes reply, std::int64_t& delayMs);

  private:
    std::int32_t drop_ = 0;
    std::int32_t corrupt_ = 0;
    std::optional<std::int32_t> position_;
    std::int64_t delayMs_ = 0;
};

} // namespace ir::sim
