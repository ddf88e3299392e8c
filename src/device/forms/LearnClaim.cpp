#include "device/forms/LearnClaim.h"

#include "device/forms/DeviceLinkBridge.h"

#include <utility>

namespace ir::device {

LearnClaim::LearnClaim(DeviceLinkBridge& bridge, std::uint64_t ticket) : bridge_(&bridge), ticket_(ticket) {}

LearnClaim::LearnClaim(LearnClaim&& other) noexcept
    : bridge_(std::move(other.bridge_)), ticket_(std::exchange(other.ticket_, 0)) {
    other.bridge_.clear();
}

LearnClaim& LearnClaim::operator=(LearnClaim&& other) noexcept {
    if (this != &other) {
        Release();
        bridge_ = std::move(other.bridge_);
        other.bridge_.clear();
        ticket_ = std::exchange(other.ticket_, 0);
    }
    return *this;
}

LearnClaim::~LearnClaim() {
    Release();
}

bool LearnClaim::Held() const {
    return ticket_ != 0 && bridge_ && bridge_->HoldsClaim(ticket_);
}

void LearnClaim::Release() noexcept {
    const std::uint64_t ticket = std::exchange(ticket_, 0);
    if (ticket != 0 && bridge_) bridge_->ReleaseClaim(ticket);
    bridge_.clear();
}

} // namespace ir::device
