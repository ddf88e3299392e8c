#pragma once
// The concrete device link: finds a programmer among the HID interfaces by its product string,
// does whole-report I/O with it, follows device arrival and removal, falls back to a serial
// programmer when no HID device is present and serial ports are allowed, and switches learning
// on and off. While learning is on, a LearnListener collects the device's learned uploads.
//
// Threads. The owner (the GUI thread in the program) creates, re-detects, starts and stops
// learning and destroys the link. Two workers belong to the link and never outlive it:
// - the device watch polls for device changes and asks for a re-detection 600 ms after the last
//   change of a burst;
// - the listener reads reports while learning is on.
// Their results reach the owner through the owner dispatcher: a function that runs a task on the
// owner's thread later (a queued call in the program). With a dispatcher, the re-detection (and
// with it OnChange) and the learned-data hand-over (with it OnLearned) run on the owner's thread;
// the listener waits for the hand-over unless it is being stopped. Without a dispatcher they run
// on the worker that produced them; the handlers then must not start or stop learning, as that
// waits for the very thread they run on.
// No lock guards the device I/O itself (as with the platform's own handles): the owner may write a
// report while the listener reads.

#include "device/link/DeviceChangeWatch.h"
#include "device/link/HidTransport.h"
#include "device/link/LinkClock.h"
#include "device/link/ProgrammerLink.h"
#include "device/link/SerialPortList.h"
#include "device/link/SerialPortSession.h"
#include "device/link/SerialTransport.h"

#include <atomic>
#include <bitset>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

namespace ir::device {

class LearnListener;

// What a link is made of: the platform's parts in the program, doubles or the simulator in tests.
struct HidLinkParts {
    std::unique_ptr<HidBackend> hid;             // none: no HID devices
    std::unique_ptr<SerialTransport> serialPort; // none: a POSIX serial port
    SerialPortLister serialPorts;                // none: the ports the system lists
    LinkClock* clock = nullptr;                  // none: the real clock
    bool watchDevices = true;                    // poll for device changes
};

class HidLink : public ProgrammerLink {
  public:
    using OwnerDispatcher = std::function<void(std::function<void()> task)>;
    // Lets the owner probe a serial port before the built-in probes (found: a 19200-baud programmer).
    using SerialProbeHandler =
        std::function<void(SerialTransport& port, const std::string& portName, bool& found)>;

    static constexpr std::int32_t kIoTimeoutMs = 300;
    static constexpr std::int32_t kStopReplyMs = 300;
    static constexpr std::int32_t kDefaultLearnTimeout = 180;
    // Longest platform wait inside one transfer, so a shutdown is noticed quickly.
    static constexpr std::int32_t kReadSliceMs = 50;
    // Most reports one DiscardStaleInput drops, so a device that never stops sending cannot hold
    // it (hidraw keeps at most 64 per reader).
    static constexpr std::int32_t kMaxDiscardedReports = 256;

    explicit HidLink(HidLinkParts parts);
    ~HidLink() override;

    void SetOwnerDispatcher(OwnerDispatcher dispatcher);
    // Product strings by device index; detection compares them case-insensitively.
    void SetProductList(std::vector<std::string> products);
    // Device indexes detection accepts (empty at start: nothing is accepted).
    void SetAllowedSet(const std::vector<std::int32_t>& indexes);
    void SetOnSerialProbe(SerialProbeHandler handler) { onSerialProbe_ = std::move(handler); }

    // Report lengths, report id included.
    std::int32_t WriteLength() const { return writeLength_; }
    std::int32_t ReadLength() const { return readLength_; }
    // The opened interface's instance; empty when none is open.
    std::string DevInst() const;
    bool Listening() const { return listening_; }
    SerialPortSession& Com() { return com_; }
    LinkClock& Clock() noexcept override { return clock_; }

    // Closes handle, then opens the first interface (in enumeration order) whose product string
    // equals an allowed entry of the product list (the highest such index); sets DeviceIndex.
    bool FindHidDevice(std::string& devInst, std::unique_ptr<HidDevice>& handle) noexcept;
    // Re-opens the device; the new Connected.
    bool OpenDevice() noexcept;
    // After a device change or a change of the allowed set; fires OnChange when something changed
    // (and always when it connects a serial programmer).
    void RedetectDevice() noexcept;
    void ReadCaps() noexcept;

    void ModeChanged() noexcept override { ResendLearnSetup(); }
    void CancelIoAll() noexcept override;
    bool WriteReport(const ByteArray& report) noexcept override;
    bool WriteRead(ByteArray& report) noexcept override;
    bool ReadReport(ByteArray& reply, std::int32_t timeoutMs) noexcept override;
    // HID: reads with no wait until nothing comes; does nothing while a listener runs, whose
    // reports those are. Serial: nothing to do, each serial write drops stale input itself.
    void DiscardStaleInput() noexcept override;
    bool SerialWrite(const ByteArray& bytes) noexcept override;
    std::int32_t SerialTransact(ByteArray& bytes, std::int32_t wanted) noexcept override;
    bool CanCancelLearn() noexcept override;
    bool CanFarLearn() noexcept override;
    bool CanTransmit() noexcept override;
    bool IsSelfArming() noexcept;

    // Reports that do not fit the device's report length are not sent (false): the learning
    // start needs 8 bytes, the stop and the device 12 set-up 9, the device 11 set-up 14.
    bool StartLearning() noexcept;
    bool StopLearning() noexcept;
    void ResendLearnSetup() noexcept;
    bool SendLearnSetup11(bool on) noexcept;
    bool SendLearnSetup12(bool on) noexcept;

    void SetListening(bool on) noexcept;
    void StartListener() noexcept;
    // Stops the listener and waits for it (from the listener's own thread: only asks it to stop).
    void StopListener() noexcept;

    // The upload a listener collected; runs where the hand-over runs (see above).
    virtual void LearnedDataArrived(const ByteArray& data, std::int32_t count, bool& reArm) {}

    // For the listener: hands data over to the owner and waits for LearnedDataArrived, unless stop
    // is requested first. False when it did not run.
    bool HandOverLearned(const ByteArray& data, std::int32_t count, bool& reArm,
                         const std::stop_token& stop) noexcept;
    // A transfer found the device gone, or the serial port failed: counts as a device change.
    void NoteDeviceTrouble() noexcept;
    // Reports a serial port that failed since the last check.
    void CheckSerialPort() noexcept;

  protected:
    // Stops both workers and closes the device; the most derived destructor calls it first, so no
    // worker calls into a half-destroyed object.
    void Shutdown() noexcept;

  private:
    std::shared_ptr<HidDevice> Device() const;
    void SetDevice(std::shared_ptr<HidDevice> device, const std::string& devInst);
    bool DeviceGone() const;
    std::int32_t WaitRead(HidDevice& device, ByteArray& buffer, std::int32_t timeoutMs) noexcept;
    template <typename T> T SerialChecked(T result) noexcept {
        CheckSerialPort();
        return result;
    }
    std::string DeviceSignature() noexcept;
    void OnDevicesSettled() noexcept;
    OwnerDispatcher Dispatcher() const;
    void ReapRetiredListeners() noexcept;

    LinkClock& clock_;
    std::unique_ptr<HidBackend> hid_;
    SerialPortLister serialPorts_;
    SerialPortSession com_;
    SerialProbeHandler onSerialProbe_;

    // Open, close, re-detect and the listener's start and stop; recursive since re-detection
    // opens and opening restarts the listener.
    mutable std::recursive_mutex structureMutex_;
    std::vector<std::string> products_;
    std::bitset<256> allowed_;
    std::unique_ptr<LearnListener> listener_;
    std::vector<std::unique_ptr<LearnListener>> retired_;
    std::atomic<bool> listening_{false};

    mutable std::mutex deviceMutex_;
    std::shared_ptr<HidDevice> device_;
    std::string devInst_;
    std::atomic<bool> deviceLost_{false};
    std::atomic<std::int32_t> writeLength_{0};
    std::atomic<std::int32_t> readLength_{0};

    mutable std::mutex dispatchMutex_;
    OwnerDispatcher dispatcher_;
    // Tasks queued to the owner check it: expired once the link is shutting down.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::atomic<bool> redetectQueued_{false};
    std::atomic<bool> shuttingDown_{false};

    std::unique_ptr<DeviceChangeWatch> watch_;
};

} // namespace ir::device
