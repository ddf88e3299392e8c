#include "device/forms/ConnectionNoticeHold.h"

#include "device/forms/DeviceLinkBridge.h"

#include <utility>

namespace ir::device {

ConnectionNoticeHold::ConnectionNoticeHold(DeviceLinkBridge& bridge, std::uint64_t ticket)
    : bridge_(&bridge), ticket_(ticket) {}

ConnectionNoticeHold::ConnectionNoticeHold(ConnectionNoticeHold&& other) noexcept
    : bridge_(std::move(other.bridge_)), ticket_(std::exchange(other.ticket_, 0)) {
    other.bridge_.clear();
}

ConnectionNoticeHold& ConnectionNoticeHold::operator=(ConnectionNoticeHold&& other) noexcept {
    if (this != &other) {
        Release();
        bridge_ = std::move(other.bridge_);
        other.bridge_.clear();
        ticket_ = std::exchange(other.ticket_, 0);
    }
    return *this;
}

ConnectionNoticeHold::~ConnectionNoticeHold() {
    Release();
}

void ConnectionNoticeHold::Release() noexcept {
    const std::uint64_t ticket = std::exchange(ticket_, 0);
    if (ticket != 0 && bridge_) bridge_->ReleaseHold(ticket);
    bridge_.clear();
}

} // namespace ir::device
