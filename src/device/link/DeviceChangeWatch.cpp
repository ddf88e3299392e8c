#include "device/link/DeviceChangeWatch.h"

#include "device/link/LinkWait.h"

namespace ir::device {

DeviceChangeWatch::DeviceChangeWatch(LinkClock& clock, Signature signature, Settled settled)
    : clock_(clock), signature_(std::move(signature)), settled_(std::move(settled)) {
    thread_ = std::jthread([this](const std::stop_token& stop) { Run(stop); });
}

DeviceChangeWatch::~DeviceChangeWatch() {
    Stop();
}

void DeviceChangeWatch::Stop() noexcept {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    if (thread_.get_id() == std::this_thread::get_id()) {
        // Asked from its own Settled: it ends when Settled returns; the destructor joins it.
        return;
    }
    thread_.join();
}

void DeviceChangeWatch::Rebase(std::string signature) noexcept {
    std::lock_guard lock(rebaseMutex_);
    rebase_ = std::move(signature);
}

void DeviceChangeWatch::Run(const std::stop_token& stop) noexcept {
    const auto take = [this]() -> std::string {
        try {
            return signature_ ? signature_() : std::string();
        } catch (...) {
            // A signature that cannot be read looks like no device; the watch thread goes on.
            return {};
        }
    };
    std::string last = take();
    std::int32_t ticksLeft = 0;
    while (SleepUnlessStopped(clock_, kTickMs, stop)) {
        const std::string now = take();
        if (stop.stop_requested()) break;
        {
            std::lock_guard lock(rebaseMutex_);
            if (rebase_) {
                last = std::move(*rebase_);
                rebase_.reset();
                ticksLeft = 0;
            }
        }
        if (now != last || notified_.exchange(false)) {
            last = now;
            ticksLeft = kDebounceTicks;
            continue;
        }
        if (ticksLeft > 0 && --ticksLeft == 0 && settled_) {
            try {
                settled_();
            } catch (...) {
                // A handler's failure must not end the watch thread.
            }
        }
    }
}

} // namespace ir::device
