#pragma once
// Faults the control channel orders for the replies that follow: drop the next n, corrupt the next
// n (one byte XOR 5A, in the middle unless a position is given; negative counts from the end),
// and delay every reply by a fixed time until the delay is set back to 0 (or only the next n
// replies, after which it is 0 again). A random plan drops or corrupts (one byte at a random
// position) a share of all later replies, drawn from a seeded generator so a run can be
// repeated; the counted faults come first.

#include "SimBytes.h"

#include <optional>
#include <random>

namespace ir::sim {

class FaultPlan {
  public:
    void Drop(std::int32_t count) { drop_ = count; }
    void Corrupt(std::int32_t count, std::optional<std::int32_t> position) {
        corrupt_ = count;
        position_ = position;
    }
    // count: the delay holds for that many replies only.
    void SetDelayMs(std::int64_t ms, std::optional<std::int32_t> count = std::nullopt) {
        delayMs_ = ms;
        delayCount_ = count;
    }
    // Percentages of replies to drop and to corrupt (together at most 100); 0 and 0 ends the plan.
    bool SetRandom(std::int32_t dropPercent, std::int32_t corruptPercent, std::uint32_t seed);
    // Ends every plan; the counts of faults so far stay.
    void Clear();

    // The reply as it leaves the device, or nothing when it is dropped; delayMs gets its delay.
    std::optional<Bytes> Apply(Bytes reply, std::int64_t& delayMs);

    // Replies dropped and corrupted so far, by either plan.
    std::uint32_t Dropped() const { return dropped_; }
    std::uint32_t Corrupted() const { return corrupted_; }

  private:
    void CorruptAt(Bytes& reply, std::int64_t at);

    std::int32_t drop_ = 0;
    std::int32_t corrupt_ = 0;
    std::optional<std::int32_t> position_;
    std::int64_t delayMs_ = 0;
    std::optional<std::int32_t> delayCount_;
    std::int32_t randomDropPercent_ = 0;
    std::int32_t randomCorruptPercent_ = 0;
    std::mt19937 random_;
    std::uint32_t dropped_ = 0;
    std::uint32_t corrupted_ = 0;
};

} // namespace ir::sim
