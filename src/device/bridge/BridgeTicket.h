#pragma once
// A numbered right handed out by DeviceLinkBridge (a learning claim, a hold of connection
// notices): move-only, given back once, on release or destruction, and never after the bridge is
// gone. Use it on the bridge's thread.

#include <QPointer>
#include <cstdint>

namespace ir::device {

class DeviceLinkBridge;

class BridgeTicket {
  public:
    using ReleaseCall = void (DeviceLinkBridge::*)(std::uint64_t) noexcept;

    BridgeTicket() = default;
    BridgeTicket(DeviceLinkBridge& bridge, std::uint64_t ticket, ReleaseCall release);
    BridgeTicket(BridgeTicket&& other) noexcept;
    BridgeTicket& operator=(BridgeTicket&& other) noexcept;
    BridgeTicket(const BridgeTicket&) = delete;
    BridgeTicket& operator=(const BridgeTicket&) = delete;
    ~BridgeTicket();

    // The ticket while it is still out and its bridge lives; 0 otherwise.
    std::uint64_t ticket() const { return bridge_ ? ticket_ : 0; }
    DeviceLinkBridge* bridge() const { return bridge_.data(); }
    void release() noexcept;

  private:
    QPointer<DeviceLinkBridge> bridge_;
    std::uint64_t ticket_ = 0;
    ReleaseCall release_ = nullptr;
};

} // namespace ir::device
