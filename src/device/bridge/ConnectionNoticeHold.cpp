/*
 * Binds a hold's ticket to DeviceLinkBridge::releaseHold, so releasing or destroying the hold
 * removes its entry from the bridge.
 */
#include "device/bridge/ConnectionNoticeHold.h"

#include "device/bridge/DeviceLinkBridge.h"

namespace ir::device {

ConnectionNoticeHold::ConnectionNoticeHold(DeviceLinkBridge& bridge, std::uint64_t ticket)
    : ticket_(bridge, ticket, &DeviceLinkBridge::releaseHold) {}

void ConnectionNoticeHold::release() noexcept {
    ticket_.release();
}

} // namespace ir::device
