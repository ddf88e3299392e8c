/*
 * Gives a numbered ticket back to its DeviceLinkBridge at most once: release zeroes the ticket,
 * calls the stored member on the bridge only while the QPointer still sees it, then drops the
 * pointer. A move leaves the source with ticket 0 and no bridge; move-assignment first releases
 * the target's own ticket.
 */
#include "device/bridge/BridgeTicket.h"

#include "device/bridge/DeviceLinkBridge.h"

#include <utility>

namespace ir::device {

BridgeTicket::BridgeTicket(DeviceLinkBridge& bridge, std::uint64_t ticket, ReleaseCall release)
    : bridge_(&bridge), ticket_(ticket), release_(release) {}

BridgeTicket::BridgeTicket(BridgeTicket&& other) noexcept
    : bridge_(std::move(other.bridge_)), ticket_(std::exchange(other.ticket_, 0)), release_(other.release_) {
    other.bridge_.clear();
}

BridgeTicket& BridgeTicket::operator=(BridgeTicket&& other) noexcept {
    if (this != &other) {
        release();
        bridge_ = std::move(other.bridge_);
        other.bridge_.clear();
        ticket_ = std::exchange(other.ticket_, 0);
        release_ = other.release_;
    }
    return *this;
}

BridgeTicket::~BridgeTicket() {
    release();
}

void BridgeTicket::release() noexcept {
    const std::uint64_t ticket = std::exchange(ticket_, 0);
    // A ticket of 0 or a destroyed bridge makes this a no-op, so repeated releases are harmless.
    if (ticket != 0 && bridge_ && release_ != nullptr) (bridge_.data()->*release_)(ticket);
    bridge_.clear();
}

} // namespace ir::device
