/*
 * Hands a learning ticket back to its bridge; Held asks the bridge whether the ticket still holds
 * the claim.
 */
#include "device/forms/LearnClaim.h"

#include "device/forms/DeviceLinkBridge.h"

namespace ir::device {

LearnClaim::LearnClaim(DeviceLinkBridge& bridge, std::uint64_t ticket)
    : ticket_(bridge, ticket, &DeviceLinkBridge::ReleaseClaim) {}

bool LearnClaim::Held() const {
    const std::uint64_t ticket = ticket_.ticket();
    return ticket != 0 && ticket_.bridge()->HoldsClaim(ticket);
}

void LearnClaim::Release() noexcept {
    ticket_.Release();
}

} // namespace ir::device
