#include "FaultPlan.h"

namespace ir::sim {

std::optional<Bytes> FaultPlan::Apply(Bytes reply, std::int64_t& delayMs) {
    delayMs = delayMs_;
    if (drop_ > 0) {
        --drop_;
        return std::nullopt;
    }
    if (corrupt_ > 0 && !reply.empty()) {
        --corrupt_;
        const auto size = static_cast<std::int64_t>(reply.size());
        std::int64_t at = position_ ? *position_ : size / 2;
        if (at < 0) at += size;
        if (at >= 0 && at < size) reply[static_cast<std::size_t>(at)] ^= 0x5A;
    }
    return reply;
}

} // namespace ir::sim
