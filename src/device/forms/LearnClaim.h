#pragma once
// The right to receive learned signals, held by one party at a time (DeviceLinkBridge). Move-only;
// destroying it or calling Release gives the right back. Use it on the bridge's thread.

#include <QPointer>
#include <cstdint>

namespace ir::device {

class DeviceLinkBridge;

class LearnClaim {
  public:
    LearnClaim(LearnClaim&& other) noexcept;
    LearnClaim& operator=(LearnClaim&& other) noexcept;
    LearnClaim(const LearnClaim&) = delete;
    LearnClaim& operator=(const LearnClaim&) = delete;
    ~LearnClaim();

    // False once released, moved from, or taken back because its owner was destroyed.
    bool Held() const;
    void Release() noexcept;

  private:
    friend class DeviceLinkBridge;
    LearnClaim(DeviceLinkBridge& bridge, std::uint64_t ticket);

    QPointer<DeviceLinkBridge> bridge_;
    std::uint64_t ticket_ = 0;
};

} // namespace ir::device
