/*
 * Implements the test clock and fake HID devices that the link runs against. HorizonClock moves
 * virtual time forward on every sleep, waiting for real only once a sleep ends past the horizon.
 * FakeHid keeps, under one mutex, a time-ordered queue of input reports and a log of writes. Write
 * logs the report and queues the responder's replies at the current time. Read returns the first
 * report that is due, or else sleeps the clock up to the next report within the timeout, or for
 * the whole timeout. The backend hands out handles that forward to a shared FakeHid.
 */
#include "HidTestDoubles.h"

#include "SerialTestDoubles.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace ir::device::testing {

void HorizonClock::SleepMs(std::int64_t ms) noexcept {
    // Zero or negative sleeps leave the time as it is.
    if (ms <= 0) return;
    // A sleep that would end past the horizon waits for real: with now 900 and horizon 1000,
    // SleepMs(200) waits 200 ms and leaves now at 1100.
    if (now_ + ms > horizon_) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    now_ += ms;
}

void FakeHid::Schedule(std::int64_t atMs, const ByteArray& payload) {
    // Byte 0 stays the zero report id and the payload starts at byte 1, cut to length minus 1, so
    // 65-byte reports carry at most 64 payload bytes.
    ByteArray report(static_cast<std::size_t>(inputLength), 0);
    std::copy_n(payload.begin(), std::min(payload.size(), report.size() - 1), report.begin() + 1);
    std::lock_guard lock(mutex_);
    input_.emplace_back(atMs, std::move(report));
    // Read only ever takes the front, so the queue is kept ordered by time; the stable sort keeps
    // reports of equal time in the order they were scheduled.
    std::stable_sort(input_.begin(), input_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::vector<FakeHid::Written> FakeHid::Writes() const {
    std::lock_guard lock(mutex_);
    // The log is copied under the lock, so callers read it while the link thread may still be
    // writing.
    return writes_;
}

std::vector<std::string> FakeHid::WrittenCommands() const {
    std::vector<std::string> commands;
    for (const auto& w : Writes())
        commands.push_back(ToHex(
            ByteArray(w.report.begin() + 1, w.report.begin() + std::min<std::size_t>(9, w.report.size()))));
    return commands;
}

std::int32_t FakeHid::Write(const std::uint8_t* report, std::size_t count) {
    if (gone) return -1;
    ByteArray bytes(report, report + count);
    std::vector<ByteArray> replies;
    // The responder runs before the lock is taken, so it may call Schedule, which locks the same
    // non-recursive mutex.
    if (responder) replies = responder(bytes);
    std::lock_guard lock(mutex_);
    writes_.push_back({clock_.NowMs(), bytes});
    for (const auto& payload : replies) {
        ByteArray reply(static_cast<std::size_t>(inputLength), 0);
        std::copy_n(payload.begin(), std::min(payload.size(), reply.size() - 1), reply.begin() + 1);
        input_.emplace_back(clock_.NowMs(), std::move(reply));
    }
    return static_cast<std::int32_t>(count);
}

std::int32_t FakeHid::Read(std::uint8_t* buffer, std::size_t size, std::int32_t timeoutMs) {
    if (gone) return -1;
    const auto take = [&]() -> std::int32_t {
        std::lock_guard lock(mutex_);
        // 0 means nothing is due yet, either because the queue is empty or because its front lies
        // in the future.
        if (input_.empty() || input_.front().first > clock_.NowMs()) return 0;
        const ByteArray report = std::move(input_.front().second);
        input_.pop_front();
        // A report longer than the buffer is cut to the buffer's size.
        const std::size_t n = std::min(size, report.size());
        std::copy_n(report.begin(), n, buffer);
        return static_cast<std::int32_t>(n);
    };
    if (const std::int32_t n = take()) return n;
    std::int64_t nextMs = -1;
    {
        std::lock_guard lock(mutex_);
        if (!input_.empty()) nextMs = input_.front().first;
    }
    const std::int64_t now = clock_.NowMs();
    // With now 100, the next report at 150 and a timeout of 200, the clock sleeps 50 and the
    // report is returned; a report later than 300 waits, and the full timeout is slept.
    if (nextMs >= 0 && nextMs <= now + timeoutMs) {
        clock_.SleepMs(nextMs - now);
        return take();
    }
    clock_.SleepMs(timeoutMs);
    return 0;
}

namespace {

class FakeHidHandle : public HidDevice {
  public:
    explicit FakeHidHandle(std::shared_ptr<FakeHid> device) : device_(std::move(device)) {}
    std::int32_t InputReportLength() const noexcept override { return device_->inputLength; }
    std::int32_t OutputReportLength() const noexcept override { return device_->outputLength; }
    std::int32_t Write(const std::uint8_t* report, std::size_t count, std::int32_t) noexcept override {
        return device_->Write(report, count);
    }
    std::int32_t Read(std::uint8_t* buffer, std::size_t size, std::int32_t timeoutMs) noexcept override {
        return device_->Read(buffer, size, timeoutMs);
    }
    bool Gone() const noexcept override { return device_->gone; }

  private:
    // The handle shares ownership of the device with the backend, so toggling gone or present on
    // the FakeHid is seen through open handles.
    std::shared_ptr<FakeHid> device_;
};

} // namespace

std::vector<HidInterface> FakeHidBackend::Enumerate() noexcept {
    std::vector<HidInterface> list;
    for (const auto& device : devices_) {
        if (device->present) list.push_back({device->instance, device->product, device->instance});
    }
    return list;
}

std::unique_ptr<HidDevice> FakeHidBackend::Open(const HidInterface& wanted) noexcept {
    for (const auto& device : devices_) {
        // Only a present, openable device with the wanted instance opens; opens counts successful
        // opens only.
        if (device->present && device->instance == wanted.instance && device->openable) {
            ++opens;
            return std::make_unique<FakeHidHandle>(device);
        }
    }
    return nullptr;
}

int ThreadCount() {
    std::error_code ec;
    int count = 0;
    // The error_code overloads end the loop instead of throwing; without /proc the count is 0.
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++count;
    return count;
}

} // namespace ir::device::testing
