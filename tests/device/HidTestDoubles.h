#pragma once
// A clock and HID devices for driving the link and its listener without a device or a simulator.
// Virtual time advances only when the link sleeps or waits for a report, and instantly up to a
// horizon the test sets; past it, it follows real time so a thread that is asked to stop still
// sees its waits end. What the link did up to the horizon is therefore the same on every run.

#include "device/link/HidTransport.h"
#include "device/link/LinkClock.h"
#include "engine/IrTypes.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ir::device::testing {

using engine::ByteArray;

class HorizonClock : public LinkClock {
  public:
    explicit HorizonClock(std::int64_t horizonMs = 0) : horizon_(horizonMs) {}
    std::int64_t NowMs() noexcept override { return now_; }
    void SleepMs(std::int64_t ms) noexcept override;
    void SetHorizon(std::int64_t ms) { horizon_ = ms; }
    bool PastHorizon() const { return now_ >= horizon_; }

  private:
    std::atomic<std::int64_t> now_{0};
    std::atomic<std::int64_t> horizon_;
};

// One HID interface: what the program writes is logged with its virtual time; scripted input
// reports become readable at their time; a responder may answer writes.
class FakeHid {
  public:
    struct Written {
        std::int64_t atMs;
        ByteArray report;
    };
    using Responder = std::function<std::vector<ByteArray>(const ByteArray& written)>;

    FakeHid(LinkClock& clock, std::string product, std::string instance, std::int32_t reportLength = 65)
        : clock_(clock), product(std::move(product)), instance(std::move(instance)),
          inputLength(reportLength), outputLength(reportLength) {}

    // An input report with this payload (report id 0 in front, zeros to the length) at atMs.
    void Schedule(std::int64_t atMs, const ByteArray& payload);
    std::vector<Written> Writes() const;
    // The payload bytes 1..8 of every write, as hex, in order.
    std::vector<std::string> WrittenCommands() const;

    std::int32_t Write(const std::uint8_t* report, std::size_t count);
    std::int32_t Read(std::uint8_t* buffer, std::size_t size, std::int32_t timeoutMs);

    LinkClock& clock_;
    std::string product;
    std::string instance;
    std::int32_t inputLength;
    std::int32_t outputLength;
    std::atomic<bool> present{true};
    std::atomic<bool> openable{true};
    std::atomic<bool> gone{false};
    Responder responder;

  private:
    mutable std::mutex mutex_;
    std::deque<std::pair<std::int64_t, ByteArray>> input_;
    std::vector<Written> writes_;
};

// The interfaces of a machine, in enumeration order.
class FakeHidBackend : public HidBackend {
  public:
    explicit FakeHidBackend(std::vector<std::shared_ptr<FakeHid>> devices) : devices_(std::move(devices)) {}
    std::vector<HidInterface> Enumerate() noexcept override;
    std::unique_ptr<HidDevice> Open(const HidInterface& device) noexcept override;
    int opens = 0;

  private:
    std::vector<std::shared_ptr<FakeHid>> devices_;
};

// Threads of this process (from /proc), to show that none outlives its owner.
int ThreadCount();

} // namespace ir::device::testing
