#pragma once
// Device arrival and removal by polling: every 100 ms (link clock) the watch takes a signature of
// the devices present; a signature that differs from the last one, or a Notify, counts as a
// device-change notification. Re-detection runs once, 600 ms after the last notification of a
// burst, so a device that is plugged while another is pulled causes one re-detection. A
// re-detection asked for elsewhere sets the signature it starts from (Rebase).
//
// The thread is the watch's own: it starts with the object and is stopped and joined by Stop or
// the destructor. Settled runs on that thread.

#include "device/link/LinkClock.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace ir::device {

class DeviceChangeWatch {
  public:
    static constexpr std::int64_t kTickMs = 100;
    static constexpr std::int32_t kDebounceTicks = 6;
    using Signature = std::function<std::string()>;
    using Settled = std::function<void()>;

    DeviceChangeWatch(LinkClock& clock, Signature signature, Settled settled);
    ~DeviceChangeWatch();
    DeviceChangeWatch(const DeviceChangeWatch&) = delete;
    DeviceChangeWatch& operator=(const DeviceChangeWatch&) = delete;

    // A change noticed elsewhere (a device that stopped answering).
    void Notify() noexcept { notified_ = true; }
    // A re-detection is about to look at the devices this signature describes: differences up
    // to it need no re-detection of their own, and a pending one is dropped.
    void Rebase(std::string signature) noexcept;
    void Stop() noexcept;

  private:
    void Run(const std::stop_token& stop) noexcept;

    LinkClock& clock_;
    Signature signature_;
    Settled settled_;
    std::atomic<bool> notified_{false};
    std::mutex rebaseMutex_;
    std::optional<std::string> rebase_;
    std::jthread thread_;
};

} // namespace ir::device
