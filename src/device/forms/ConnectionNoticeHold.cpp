/*
 * Wraps a bridge ticket bound to DeviceLinkBridge::ReleaseHold, and Release hands the ticket back
 * through it.
 */
#include "device/forms/ConnectionNoticeHold.h"

#include "device/forms/DeviceLinkBridge.h"

namespace ir::device {

ConnectionNoticeHold::ConnectionNoticeHold(DeviceLinkBridge& bridge, std::uint64_t ticket)
    : ticket_(bridge, ticket, &DeviceLinkBridge::ReleaseHold) {}

void ConnectionNoticeHold::Release() noexcept {
    ticket_.Release();
}

} // namespace ir::device
