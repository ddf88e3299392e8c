#pragma once
// While held, the bridge's connectionChanged is not emitted: the holder alone is told of
// connection changes (through its callback, when it gave one). Holds nest; the latest one
// gets the notices and, once released, the one before it again. Move-only; use it on the
// bridge's thread.

#include <QPointer>
#include <cstdint>

namespace ir::device {

class DeviceLinkBridge;

class ConnectionNoticeHold {
  public:
    ConnectionNoticeHold() = default;
    ConnectionNoticeHold(ConnectionNoticeHold&& other) noexcept;
    ConnectionNoticeHold& operator=(ConnectionNoticeHold&& other) noexcept;
    ConnectionNoticeHold(const ConnectionNoticeHold&) = delete;
    ConnectionNoticeHold& operator=(const ConnectionNoticeHold&) = delete;
    ~ConnectionNoticeHold();

    bool Held() const { return ticket_ != 0 && bridge_; }
    void Release() noexcept;

  private:
    friend class DeviceLinkBridge;
    ConnectionNoticeHold(DeviceLinkBridge& bridge, std::uint64_t ticket);

    QPointer<DeviceLinkBridge> bridge_;
    std::uint64_t ticket_ = 0;
};

} // namespace ir::device
