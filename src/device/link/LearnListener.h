#pragma once
// The listener: while learning is on it collects what the device sends and, once 500 ms pass
// without more data, hands the collected upload to the link's owner (HidLink.HandOverLearned).
// On a HID link it reads one report at a time (60 ms reads, 2 ms pauses), drops a lone learning
// acknowledgement (AA F0 00) and re-arms learning; on a serial link it polls the port every 5 ms
// and keeps a kind 100 programmer's learning-start acknowledgement out of the upload.
//
// The thread starts with the object and belongs to it: the destructor stops it and waits. A stop
// request is checked before every blocking call; the longest wait after one is a transfer already
// under way (a 60 ms read, or the learning stop the thread sends on its way out).

#include "engine/IrTypes.h"

#include <atomic>
#include <cstdint>
#include <stop_token>
#include <thread>

namespace ir::device {

class HidLink;
using engine::ByteArray;

class LearnListener {
  public:
    static constexpr std::size_t kInitialBufferSize = 20480;
    static constexpr std::size_t kHidGrowBy = 1024;
    static constexpr std::size_t kSerialGrowBy = 4096;
    // The largest upload a device can describe is about 64 KiB; beyond this the bytes are noise.
    static constexpr std::size_t kMaxCollectSize = 256 * 1024;
    static constexpr std::int32_t kHidReadMs = 60;
    static constexpr std::int32_t kHidPauseMs = 2;
    static constexpr std::int32_t kMaxStaleReports = 64;
    static constexpr std::int32_t kSerialPauseMs = 5;
    static constexpr std::int32_t kKind100StartPauseMs = 10;
    // The kind 100 programmer acknowledges the learning start with 00 FF AC 04 01 B1.
    static constexpr std::size_t kKind100StartReply = 6;
    static constexpr std::int64_t kQuietMs = 500;
    static constexpr std::int64_t kReArmMs = 1000;

    explicit LearnListener(HidLink& link);
    ~LearnListener();
    LearnListener(const LearnListener&) = delete;
    LearnListener& operator=(const LearnListener&) = delete;

    void Terminate() noexcept { thread_.request_stop(); }
    bool IsCurrentThread() const noexcept { return thread_.get_id() == std::this_thread::get_id(); }

  private:
    void Execute(const std::stop_token& stop) noexcept;
    void ExecuteHid(const std::stop_token& stop);
    void ExecuteSerial(const std::stop_token& stop);
    void Collect(const std::uint8_t* data, std::size_t count, std::size_t growBy);
    bool HoldsLoneAck(std::size_t reportPayload) const;
    void HandOver(const std::stop_token& stop);
    // The kind 100 learning-start acknowledgement is not part of an upload, whether it came in
    // the start's read window (with a signal behind it) or after it.
    void DropStartReply();

    HidLink& link_;
    std::atomic<bool> reArm_{true};
    ByteArray buffer_ = ByteArray(kInitialBufferSize);
    std::size_t count_ = 0;
    std::jthread thread_; // last: starts once everything above is ready
};

} // namespace ir::device
