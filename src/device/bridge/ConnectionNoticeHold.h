#pragma once
// While held, the bridge's connectionChanged is not emitted: the holder alone is told of
// connection changes (through its callback, when it gave one). Holds nest; the latest one
// gets the notices and, once released, the one before it again. Move-only; use it on the
// bridge's thread.

#include "device/bridge/BridgeTicket.h"

#include <cstdint>

namespace ir::device {

class DeviceLinkBridge;

class ConnectionNoticeHold {
  public:
    ConnectionNoticeHold() = default;
    ConnectionNoticeHold(ConnectionNoticeHold&& other) noexcept = default;
    ConnectionNoticeHold& operator=(ConnectionNoticeHold&& other) noexcept = default;

    bool held() const { return ticket_.ticket() != 0; }
    void release() noexcept;

  private:
    friend class DeviceLinkBridge;
    ConnectionNoticeHold(DeviceLinkBridge& bridge, std::uint64_t ticket);

    BridgeTicket ticket_;
};

} // namespace ir::device
