#include "server/HashSlots.h"

#include <algorithm>

namespace ir::server {

HashSlots::HashSlots(std::size_t slots, std::size_t maxWaiting, std::size_t maxRegistrationsWaiting)
    : slots_(std::max<std::size_t>(slots, 1)), maxWaiting_(maxWaiting),
      maxRegistrationsWaiting_(maxRegistrationsWaiting) {}

bool HashSlots::canTake(Use use) const {
    if (inUse_ >= slots_) return false;
    if (use == Use::Login) return true;
    // With a single slot there is no last one to keep free.
    const std::size_t registrationSlots = slots_ > 1 ? slots_ - 1 : 1;
    return loginsWaiting_ == 0 && registrationsInUse_ < registrationSlots;
}

HashSlots::Slot HashSlots::acquire(Use use) {
    std::unique_lock lock(mutex_);
    if (!canTake(use)) {
        std::size_t& waiting = use == Use::Login ? loginsWaiting_ : registrationsWaiting_;
        if (waiting >= (use == Use::Login ? maxWaiting_ : maxRegistrationsWaiting_)) throw HashingBusy();
        ++waiting;
        if (use == Use::Login)
            freed_.wait(lock, [this] { return inUse_ < slots_; });
        else
            freed_.wait(lock, [this] { return canTake(Use::Registration); });
        --waiting;
        // The last waiting login gone: a registration may take a slot still free.
        if (use == Use::Login && loginsWaiting_ == 0 && registrationsWaiting_ > 0) freed_.notify_all();
    }
    ++inUse_;
    if (use == Use::Registration) ++registrationsInUse_;
    peak_ = std::max(peak_, inUse_);
    return Slot(*this, use);
}

void HashSlots::release(Use use) {
    {
        const std::lock_guard lock(mutex_);
        --inUse_;
        if (use == Use::Registration) --registrationsInUse_;
    }
    // Everyone re-checks: a waiting login must be the one that takes the slot.
    freed_.notify_all();
}

std::size_t HashSlots::peakInUse() const {
    const std::lock_guard lock(mutex_);
    return peak_;
}

std::size_t HashSlots::waiting(Use use) const {
    const std::lock_guard lock(mutex_);
    return use == Use::Login ? loginsWaiting_ : registrationsWaiting_;
}

} // namespace ir::server
