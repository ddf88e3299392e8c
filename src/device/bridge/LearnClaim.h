#pragma once
// The right to receive learned signals, held by one party at a time (DeviceLinkBridge). Move-only;
// destroying it or calling release gives the right back. Use it on the bridge's thread.

#include "device/bridge/BridgeTicket.h"

#include <cstdint>

namespace ir::device {

class DeviceLinkBridge;

class LearnClaim {
  public:
    LearnClaim(LearnClaim&& other) noexcept = default;
    LearnClaim& operator=(LearnClaim&& other) noexcept = default;

    // False once released, moved from, or taken back because its owner was destroyed.
    bool held() const;
    void release() noexcept;

  private:
    friend class DeviceLinkBridge;
    LearnClaim(DeviceLinkBridge& bridge, std::uint64_t ticket);

    BridgeTicket ticket_;
};

} // namespace ir::device
