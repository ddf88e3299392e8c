/*
 * Binds a claim's ticket to DeviceLinkBridge::releaseClaim; held also asks the bridge, so a claim
 * dropped when its owner was destroyed reads as not held.
 */
#include "device/bridge/LearnClaim.h"

#include "device/bridge/DeviceLinkBridge.h"

namespace ir::device {

LearnClaim::LearnClaim(DeviceLinkBridge& bridge, std::uint64_t ticket)
    : ticket_(bridge, ticket, &DeviceLinkBridge::releaseClaim) {}

bool LearnClaim::held() const {
    const std::uint64_t ticket = ticket_.ticket();
    return ticket != 0 && ticket_.bridge()->holdsClaim(ticket);
}

void LearnClaim::release() noexcept {
    ticket_.release();
}

} // namespace ir::device
