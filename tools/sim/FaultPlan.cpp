/*
 * Applies the counted and random fault plans to each reply, in the order Apply checks them. The
 * delay is reported first, then a pending drop, then a pending corruption. The random plan rolls
 * only when neither count applies. The dropped and corrupted totals survive Clear.
 */
#include "FaultPlan.h"

namespace ir::sim {

bool FaultPlan::SetRandom(std::int32_t dropPercent, std::int32_t corruptPercent, std::uint32_t seed) {
    // Negative shares and a sum above 100 are rejected, because both shares are compared against
    // one roll from 0 to 99. A rejected call leaves the earlier plan and the generator as they
    // were.
    if (dropPercent < 0 || corruptPercent < 0 || dropPercent + corruptPercent > 100) return false;
    randomDropPercent_ = dropPercent;
    randomCorruptPercent_ = corruptPercent;
    random_.seed(seed);
    return true;
}

// random_ keeps its state here; SetRandom always reseeds it.
void FaultPlan::Clear() {
    drop_ = 0;
    corrupt_ = 0;
    position_.reset();
    delayMs_ = 0;
    delayCount_.reset();
    randomDropPercent_ = 0;
    randomCorruptPercent_ = 0;
}

void FaultPlan::CorruptAt(Bytes& reply, std::int64_t at) {
    const auto size = static_cast<std::int64_t>(reply.size());
    // A negative position counts from the end: in a 10-byte reply, -1 becomes 9. A position still
    // outside the reply leaves it unchanged and uncounted.
    if (at < 0) at += size;
    if (at < 0 || at >= size) return;
    reply[static_cast<std::size_t>(at)] ^= 0x5A;
    ++corrupted_;
}

std::optional<Bytes> FaultPlan::Apply(Bytes reply, std::int64_t& delayMs) {
    delayMs = delayMs_;
    // The current reply still gets the delay. With a count of 2, the second call reports the delay
    // and then clears it, so the third call gets 0.
    if (delayCount_ && --*delayCount_ <= 0) {
        delayMs_ = 0;
        delayCount_.reset();
    }
    if (drop_ > 0) {
        --drop_;
        ++dropped_;
        return std::nullopt;
    }
    // An empty reply does not use up the corruption count and goes on to the random plan.
    if (corrupt_ > 0 && !reply.empty()) {
        --corrupt_;
        // Without a position the middle byte is hit: a 9-byte reply is changed at index 4.
        CorruptAt(reply, position_ ? *position_ : static_cast<std::int64_t>(reply.size()) / 2);
        return reply;
    }
    if (randomDropPercent_ + randomCorruptPercent_ == 0) return reply;
    // With drop 10 and corrupt 20, rolls 0-9 drop the reply, rolls 10-29 corrupt it and rolls
    // 30-99 let it pass unchanged.
    const auto roll = static_cast<std::int32_t>(std::uniform_int_distribution<int>(0, 99)(random_));
    if (roll < randomDropPercent_) {
        ++dropped_;
        return std::nullopt;
    }
    if (roll < randomDropPercent_ + randomCorruptPercent_ && !reply.empty()) {
        const auto last = static_cast<std::int64_t>(reply.size()) - 1;
        CorruptAt(reply, std::uniform_int_distribution<std::int64_t>(0, last)(random_));
    }
    return reply;
}

} // namespace ir::sim
