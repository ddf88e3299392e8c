#pragma once
// The device link every form and the programming thread talk to a programmer through. It holds
// the connection state, the learning switch and mode, and the two events; the operations do
// nothing here and are filled in by the concrete links (HID, serial). No operation throws: each
// reports failure through its result, and exceptions from event handlers are swallowed.

#include "device/link/LinkClock.h"
#include "engine/IrTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace ir::device {

using engine::ByteArray;
using engine::Int32List;

class ProgrammerLink {
  public:
    enum : std::uint8_t { TransportHid = 0, TransportSerial = 2 };
    // Fired after every re-detection (possibly from the thread that noticed the change).
    using ChangeHandler = std::function<void(bool connected)>;
    // A decoded learned signal: durations in 0.1 us (positive mark, negative space), carrier in Hz.
    using LearnedHandler = std::function<void(const Int32List& durations01us, std::int32_t carrierHz)>;

    ProgrammerLink() = default;
    virtual ~ProgrammerLink() = default;
    ProgrammerLink(const ProgrammerLink&) = delete;
    ProgrammerLink& operator=(const ProgrammerLink&) = delete;

    std::uint8_t Transport() const { return transport_; }
    std::int32_t DeviceIndex() const { return deviceIndex_; }
    bool Connected() const { return connected_; }
    bool Learning() const { return learning_; }
    std::int32_t Mode() const { return mode_; }
    bool AllowSerial() const { return allowSerial_; }
    void SetAllowSerial(bool allow) { allowSerial_ = allow; }

    // Equal values change nothing and call nothing.
    void SetLearning(bool value) noexcept;
    void SetMode(std::int32_t value) noexcept;

    // One handler of each kind at a time, a later one replacing the earlier: the GUI thread's
    // DeviceLinkBridge sets both when it is made and clears them when it goes.
    ChangeHandler OnChange() const { return onChange_; }
    void SetOnChange(ChangeHandler handler) { onChange_ = std::move(handler); }
    LearnedHandler OnLearned() const { return onLearned_; }
    void SetOnLearned(LearnedHandler handler) { onLearned_ = std::move(handler); }

    // The clock the link's read windows run on; the programming thread pauses on it too.
    virtual LinkClock& Clock() noexcept { return DefaultLinkClock(); }

    virtual void LearningChanged() noexcept {}
    virtual void ModeChanged() noexcept {}
    virtual void CancelIoAll() noexcept {}
    virtual bool WriteReport(const ByteArray& report) noexcept { return false; }
    // WriteReport, then on success a reply within 300 ms into the same array.
    virtual bool WriteRead(ByteArray& report) noexcept { return false; }
    virtual bool ReadReport(ByteArray& reply, std::int32_t timeoutMs) noexcept { return false; }
    // Drops the input that is already waiting, without waiting for more: replies to earlier
    // commands that came too late, so the next read cannot take one for its own command's reply.
    // For the link's one reader between commands (the programming thread), never while a
    // listener collects uploads.
    virtual void DiscardStaleInput() noexcept {}
    virtual bool SerialWrite(const ByteArray& bytes) noexcept { return false; }
    virtual std::int32_t SerialTransact(ByteArray& bytes, std::int32_t wanted) noexcept { return 0; }
    virtual bool ReadDeviceReply(ByteArray& reply) noexcept { return false; }
    virtual bool CanCancelLearn() noexcept { return false; }
    virtual bool SendBuffer(const ByteArray& packet) noexcept { return false; }
    virtual bool CanFarLearn() noexcept { return false; }
    virtual void SetWorkModeDevices(std::uint8_t workMode) noexcept {}
    virtual bool CanTransmit() noexcept { return false; }

  protected:
    void SetTransport(std::uint8_t transport) { transport_ = transport; }
    void SetDeviceIndex(std::int32_t index) { deviceIndex_ = index; }
    void SetConnected(bool connected) { connected_ = connected; }
    void FireChange(bool connected) noexcept;
    void FireLearned(const Int32List& durations01us, std::int32_t carrierHz) noexcept;

  private:
    std::atomic<std::uint8_t> transport_{TransportHid};
    std::atomic<std::int32_t> deviceIndex_{0};
    std::atomic<bool> connected_{false};
    std::atomic<bool> learning_{false};
    std::atomic<std::int32_t> mode_{0};
    std::atomic<bool> allowSerial_{false};
    ChangeHandler onChange_;
    LearnedHandler onLearned_;
};

} // namespace ir::device
