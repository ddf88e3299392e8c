#include "server/HashSlots.h"

#include <algorithm>

namespace ir::server {

HashSlots::HashSlots(std::size_t slots, std::size_t maxWaiting)
    : slots_(std::max<std::size_t>(slots, 1)), maxWaiting_(maxWaiting) {}

HashSlots::Slot HashSlots::acquire() {
    std::unique_lock lock(mutex_);
    if (inUse_ >= slots_) {
        if (waiting_ >= maxWaiting_) throw HashingBusy();
        ++waiting_;
        freed_.wait(lock, [this] { return inUse_ < slots_; });
        --waiting_;
    }
    ++inUse_;
    peak_ = std::max(peak_, inUse_);
    return Slot(*this);
}

void HashSlots::release() {
    {
        const std::lock_guard lock(mutex_);
        --inUse_;
    }
    freed_.notify_one();
}

std::size_t HashSlots::peakInUse() const {
    const std::lock_guard lock(mutex_);
    return peak_;
}

} // namespace ir::server
