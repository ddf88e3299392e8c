/*
 * Implements the link to a HID or serial IR programmer and keeps its state consistent across the
 * owner, the device watch and the learning listener. Detection matches the backend's interfaces
 * against the allowed product list, opens the match and reads its report lengths; when none
 * matches and serial ports are allowed, the serial session takes over and Transport() routes all
 * report I/O to it. structureMutex_ serialises open, re-detection and listener start and stop,
 * deviceMutex_ guards the shared device handle, and dispatchMutex_ guards the dispatcher and the
 * alive_ token that queued owner tasks check. Shutdown expires alive_, stops the watch, waits for
 * the listeners and then releases the device and the serial port.
 */
#include "device/link/HidLink.h"

#include "base/TextCodec.h"
#include "base/TextTrim.h"
#include "device/link/DeviceReports.h"
#include "device/link/LearnListener.h"
#include "device/link/LinkWait.h"
#include "device/link/ProductTable.h"
#include "device/link/ProgrammerProfile.h"
#include "device/link/TermiosPort.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>

namespace ir::device {

namespace {

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return base::equalsIgnoreAsciiCase(a, b);
}

std::unique_ptr<SerialTransport> OrPosixPort(std::unique_ptr<SerialTransport> port) {
    return port ? std::move(port) : std::make_unique<TermiosPort>();
}

SerialPortLister OrSystemPorts(SerialPortLister lister) {
    return lister ? std::move(lister) : SystemSerialPortLister({});
}

// What the listener and the owner share for one hand-over. The owner's task may run after the
// listener stopped waiting; it then finds the hand-over abandoned and does nothing.
struct HandOverCell {
    // Queued until the owner's task starts, Running while it calls the handler, Done once it
    // finishes; the listener sets Abandoned only when it stops waiting before Done.
    enum class State { Queued, Running, Done, Abandoned };
    std::mutex mutex;
    // The _any variant is needed for the wait that also returns on a stop request.
    std::condition_variable_any done;
    State state = State::Queued;
    // In and out: the listener's reArm goes in, and the handler's choice comes back.
    bool reArm = false;
};

} // namespace

// Members initialise in declaration order, so com_ receives the already built clock_ and
// serialPorts_; a null part falls back to the system lister, the POSIX port or the real clock.
HidLink::HidLink(HidLinkParts parts)
    : clock_(parts.clock != nullptr ? *parts.clock : DefaultLinkClock()), hid_(std::move(parts.hid)),
      serialPorts_(OrSystemPorts(std::move(parts.serialPorts))),
      com_(OrPosixPort(std::move(parts.serialPort)), serialPorts_, clock_) {
    SetMode(1);
    // handled stays false when the owner set no probe handler, which leaves the port to the
    // session's built-in probes.
    com_.SetOnProbe([this](SerialTransport& port, const std::string& portName, bool& handled, bool& found) {
        handled = static_cast<bool>(onSerialProbe_);
        if (handled) onSerialProbe_(port, portName, found);
    });
    // The watch compares DeviceSignature snapshots and calls OnDevicesSettled on its own thread.
    if (parts.watchDevices) {
        watch_ = std::make_unique<DeviceChangeWatch>(
            clock_, [this] { return DeviceSignature(); }, [this] { OnDevicesSettled(); });
    }
}

HidLink::~HidLink() {
    Shutdown();
}

// Expiring alive_ first turns any queued owner task into a no-op, and shuttingDown_ ends the read
// loops and blocks re-opening; the watch stops before the listeners and the device are torn down.
void HidLink::Shutdown() noexcept {
    {
        std::lock_guard lock(dispatchMutex_);
        alive_.reset();
    }
    shuttingDown_ = true;
    if (watch_) watch_->Stop();
    std::unique_ptr<LearnListener> listener;
    std::vector<std::unique_ptr<LearnListener>> retired;
    {
        std::lock_guard lock(structureMutex_);
        listener = std::move(listener_);
        retired = std::move(retired_);
        listening_ = false;
    }
    // The listeners were moved out under the lock but are destroyed only after it is released,
    // because destroying one waits for its thread.
    listener.reset();
    retired.clear();
    SetDevice(nullptr, {});
    com_.Close();
}

void HidLink::SetOwnerDispatcher(OwnerDispatcher dispatcher) {
    std::lock_guard lock(dispatchMutex_);
    dispatcher_ = std::move(dispatcher);
}

HidLink::OwnerDispatcher HidLink::Dispatcher() const {
    std::lock_guard lock(dispatchMutex_);
    return dispatcher_;
}

void HidLink::SetProductList(std::vector<std::string> products) {
    std::lock_guard lock(structureMutex_);
    products_ = std::move(products);
}

// Replaces the whole set; indexes below 0 or at 256 and beyond are dropped without notice.
void HidLink::SetAllowedSet(const std::vector<std::int32_t>& indexes) {
    std::lock_guard lock(structureMutex_);
    allowed_.reset();
    for (const std::int32_t index : indexes) {
        if (index >= 0 && index < static_cast<std::int32_t>(allowed_.size()))
            allowed_.set(static_cast<std::size_t>(index));
    }
}

std::string HidLink::DevInst() const {
    std::lock_guard lock(deviceMutex_);
    return devInst_;
}

std::shared_ptr<HidDevice> HidLink::Device() const {
    std::lock_guard lock(deviceMutex_);
    return device_;
}

void HidLink::SetDevice(std::shared_ptr<HidDevice> device, const std::string& devInst) {
    std::shared_ptr<HidDevice> old;
    {
        std::lock_guard lock(deviceMutex_);
        // The old handle moves into a local and is released only after the lock is gone.
        old = std::move(device_);
        device_ = std::move(device);
        devInst_ = devInst;
        // A new device starts without the lost flag, so NoteDeviceTrouble can notify once for it.
        deviceLost_ = false;
    }
    // A transfer still holding the old device finishes with it; it closes with the last holder.
}

bool HidLink::DeviceGone() const {
    // True either when a transfer already reported trouble or when the handle itself reports the
    // device gone.
    if (deviceLost_) return true;
    const auto device = Device();
    return device && device->Gone();
}

bool HidLink::FindHidDevice(std::string& devInst, std::unique_ptr<HidDevice>& handle) noexcept {
    // Any handle already in the out-parameter is closed, even when nothing is found.
    handle.reset();
    if (!hid_) return false;
    std::lock_guard lock(structureMutex_);
    for (const HidInterface& candidate : hid_->Enumerate()) {
        // Spaces, tabs and line ends around the product string do not hinder the match.
        const std::string product = std::string(base::Trim(candidate.productString, base::kSpaceTabLineEnds));
        std::int32_t match = -1;
        // Scans from the highest index down: with "X" at index 1 and 3, both allowed, an interface
        // named "x" matches index 3.
        for (auto i = static_cast<std::int32_t>(products_.size()) - 1; i >= 0; --i) {
            if (i >= static_cast<std::int32_t>(allowed_.size()) ||
                !allowed_.test(static_cast<std::size_t>(i)))
                continue;
            if (EqualsIgnoringCase(products_[static_cast<std::size_t>(i)], product)) {
                match = i;
                break;
            }
        }
        if (match < 0) continue;
        auto device = hid_->Open(candidate);
        // An interface we cannot open for I/O is of no use as a programmer.
        if (!device) continue;
        // DeviceIndex is set as a side effect, even when the caller only wants to know what is
        // present.
        SetDeviceIndex(match);
        devInst = candidate.instance;
        handle = std::move(device);
        return true;
    }
    return false;
}

bool HidLink::OpenDevice() noexcept {
    std::lock_guard lock(structureMutex_);
    // Whatever listens now listens to the old device (or the serial port closed below).
    StopListener();
    SetDevice(nullptr, {});
    std::string devInst;
    std::unique_ptr<HidDevice> handle;
    // During shutdown no scan happens, and the link ends up disconnected.
    const bool found = !shuttingDown_ && FindHidDevice(devInst, handle);
    SetDevice(std::move(handle), found ? devInst : std::string());
    SetConnected(found);
    if (!found) return false;
    // A HID device takes over from any serial programmer, whose port is closed.
    SetTransport(TransportHid);
    com_.Close();
    ReadCaps();
    // Listening survives a re-open: a device with its own learn set-up is sent it again, and a new
    // listener starts on the new handle.
    if (listening_) {
        if (HasOwnLearnSetupIndex(DeviceIndex())) StartLearning();
        StartListener();
    }
    return true;
}

void HidLink::ReadCaps() noexcept {
    const auto device = Device();
    if (!device) return;
    // These are stored in atomics, so WriteReport and ReadReport on other threads read them
    // without a lock.
    writeLength_ = device->OutputReportLength();
    readLength_ = device->InputReportLength();
}

void HidLink::RedetectDevice() noexcept {
    std::lock_guard lock(structureMutex_);
    if (shuttingDown_) return;
    // What this re-detection finds covers every change the watch saw so far (such as serial ports
    // becoming allowed): a debounced re-detection of its own would re-probe a serial programmer in
    // use and stop its listener.
    if (watch_) watch_->Rebase(DeviceSignature());
    SetTransport(TransportHid);
    std::string devInst;
    std::unique_ptr<HidDevice> scanned;
    // The scan only finds out what is present: its handle is closed at once, and OpenDevice opens
    // the device again if needed.
    const bool found = FindHidDevice(devInst, scanned);
    scanned.reset();
    // A device that went away and came back under the same instance still needs a new handle.
    const bool changed = found != Connected() || devInst != DevInst() || DeviceGone();
    if (!found) {
        StopListener();
        if (AllowSerial() && com_.FindSerialDevice()) {
            // Forget the HID instance, or the same device plugged back would not count as a change.
            SetDevice(nullptr, {});
            SetTransport(TransportSerial);
            SetDeviceIndex(com_.DeviceKind());
            // Serial report lengths come from the device kind's profile, as there are no HID caps
            // to read.
            const std::int32_t length = ProfileFor(com_.DeviceKind()).reportLength;
            writeLength_ = length;
            readLength_ = length;
            SetConnected(true);
            // This fires even when the same serial programmer was already connected.
            FireChange(true);
            return;
        }
    }
    // With neither a HID nor a serial device, a link that was connected counts as changed and
    // OpenDevice returns false, so OnChange reports the disconnect.
    if (changed) FireChange(OpenDevice());
}

// Builds one line per HID interface as path|instance|product, then one per listed serial port with
// + when it exists or -; the watch counts any difference between two snapshots as a change.
std::string HidLink::DeviceSignature() noexcept {
    std::string signature;
    try {
        if (hid_) {
            for (const HidInterface& device : hid_->Enumerate())
                signature += device.path + "|" + device.instance + "|" + device.productString + "\n";
        }
        if (AllowSerial() && serialPorts_) {
            for (const std::string& port : serialPorts_()) {
                std::error_code ec;
                // The error_code overload does not throw; an error shows the port as missing.
                signature += port + (std::filesystem::exists(port, ec) ? "+" : "-") + "\n";
            }
        }
    } catch (...) {
        // A signature left short only makes the next poll look for the device again.
    }
    return signature;
}

void HidLink::OnDevicesSettled() noexcept {
    const OwnerDispatcher dispatch = Dispatcher();
    // Without a dispatcher, the re-detection runs right here on the watch's thread.
    if (!dispatch) {
        RedetectDevice();
        return;
    }
    // One re-detection waiting in the owner's queue is enough.
    if (redetectQueued_.exchange(true)) return;
    std::weak_ptr<int> alive;
    {
        std::lock_guard lock(dispatchMutex_);
        alive = alive_;
    }
    try {
        dispatch([this, alive] {
            // A task that runs after Shutdown has expired alive_ touches nothing of the link.
            if (alive.expired()) return;
            // The flag is cleared before re-detecting, so a change seen during this re-detection
            // queues another.
            redetectQueued_ = false;
            RedetectDevice();
        });
    } catch (...) {
        // Nothing was queued: clear the flag so the next change queues the look again.
        redetectQueued_ = false;
    }
}

void HidLink::NoteDeviceTrouble() noexcept {
    // Once per device: a transfer that keeps retrying a gone device would otherwise renew the
    // notification on every try, and the debounced re-detection would never come.
    if (!deviceLost_.exchange(true) && watch_) watch_->Notify();
}

void HidLink::CheckSerialPort() noexcept {
    // A serial failure reaches the device watch the same way as HID trouble does.
    if (com_.TakePortLost()) NoteDeviceTrouble();
}

void HidLink::CancelIoAll() noexcept {
    // HID transfers finish or time out inside their own call: nothing is left pending.
    if (Transport() != TransportSerial) return;
    com_.Purge();
    CheckSerialPort();
}

bool HidLink::WriteReport(const ByteArray& report) noexcept {
    if (Transport() == TransportSerial) return SerialChecked(com_.WriteReport(report));
    const auto device = Device();
    const std::int32_t length = writeLength_;
    if (!device || length <= 0) return false;
    try {
        ByteArray buffer(static_cast<std::size_t>(length), 0);
        // The report is zero-padded or cut to the output report length: a 9-byte report on a
        // 65-byte interface goes out as 65 bytes.
        std::copy_n(report.begin(), std::min(report.size(), buffer.size()), buffer.begin());
        const std::int32_t written =
            device->Write(buffer.data(), buffer.size(), RealWaitMs(clock_, kIoTimeoutMs));
        if (written < 0) NoteDeviceTrouble();
        // Only a complete report counts as sent.
        return written == length;
    } catch (...) {
        // noexcept face: a failed write (allocation, device error) is a report not sent.
        return false;
    }
}

bool HidLink::WriteRead(ByteArray& report) noexcept {
    // The reply replaces the report in place, and nothing is read when the write failed.
    return WriteReport(report) && ReadReport(report, kIoTimeoutMs);
}

bool HidLink::ReadReport(ByteArray& reply, std::int32_t timeoutMs) noexcept {
    if (Transport() == TransportSerial) return SerialChecked(com_.ReadReport(reply));
    const auto device = Device();
    const std::int32_t length = readLength_;
    if (!device || length <= 0) return false;
    try {
        // Only a whole input report counts; a shorter read returns false.
        reply.assign(static_cast<std::size_t>(length), 0);
        return WaitRead(*device, reply, timeoutMs) == length;
    } catch (...) {
        // noexcept face: a failed read is a report not received.
        return false;
    }
}

void HidLink::DiscardStaleInput() noexcept {
    if (Transport() == TransportSerial || listening_) return;
    const auto device = Device();
    const std::int32_t length = readLength_;
    if (!device || length <= 0) return;
    try {
        ByteArray buffer(static_cast<std::size_t>(length), 0);
        // Each read waits 0 ms, so the loop ends at the first empty read, on an error, or at the
        // cap.
        for (std::int32_t i = 0; i < kMaxDiscardedReports && !shuttingDown_; ++i) {
            const std::int32_t count = device->Read(buffer.data(), buffer.size(), 0);
            if (count < 0) NoteDeviceTrouble();
            if (count <= 0) return;
        }
    } catch (...) {
        // Draining is best effort; the next read sees whatever is left.
    }
}

std::int32_t HidLink::WaitRead(HidDevice& device, ByteArray& buffer, std::int32_t timeoutMs) noexcept {
    // A timeout of 0 or less makes the loop end after its first read.
    const std::int64_t deadline = clock_.NowMs() + std::max(timeoutMs, 0);
    for (;;) {
        // Waiting in slices of at most kReadSliceMs lets a shutdown cut a 300 ms read short within
        // about 50 ms.
        const std::int32_t slice = std::min(RealWaitMs(clock_, deadline - clock_.NowMs()), kReadSliceMs);
        const std::int32_t count = device.Read(buffer.data(), buffer.size(), slice);
        if (count > 0) return count;
        if (count < 0) {
            NoteDeviceTrouble();
            // An error and a timeout both return 0, a count that never equals a report length.
            return 0;
        }
        if (shuttingDown_ || clock_.NowMs() >= deadline) return 0;
    }
}

bool HidLink::SerialWrite(const ByteArray& bytes) noexcept {
    return Transport() == TransportSerial && SerialChecked(com_.Write(bytes));
}

std::int32_t HidLink::SerialTransact(ByteArray& bytes, std::int32_t wanted) noexcept {
    if (Transport() != TransportSerial) return -1;
    // -1 marks the wrong transport; otherwise the session's result is returned after a port check.
    return SerialChecked(com_.TransactFor(DeviceIndex(), bytes, wanted));
}

bool HidLink::CanCancelLearn() noexcept {
    return CanCancelLearnIndex(DeviceIndex());
}

bool HidLink::CanFarLearn() noexcept {
    return Transport() == TransportHid && CanFarLearnIndex(DeviceIndex());
}

bool HidLink::CanTransmit() noexcept {
    return CanTransmitIndex(DeviceIndex());
}

bool HidLink::IsSelfArming() noexcept {
    return Transport() == TransportHid && IsSelfArmingIndex(DeviceIndex());
}

bool HidLink::StartLearning() noexcept {
    CancelIoAll();
    if (Transport() == TransportSerial) return false; // the serial listener sends its own frames
    // Profiles with their own set-up report send that instead of the generic start.
    switch (ProfileFor(DeviceIndex()).learnSetup) {
    case LearnSetup::Marker11Setup:
        return SendLearnSetup11(true);
    case LearnSetup::F1F2Setup:
        return SendLearnSetup12(true);
    default:
        break;
    }
    // The 9-byte start on an 8-byte interface is cut to 8 bytes, which drops only its trailing
    // zero.
    if (writeLength_ < 8) return false;
    return WriteReport(LearnStartReport(Mode()));
}

bool HidLink::StopLearning() noexcept {
    CancelIoAll();
    if (Transport() == TransportSerial) return false;
    switch (ProfileFor(DeviceIndex()).learnSetup) {
    case LearnSetup::Marker11Setup:
        return SendLearnSetup11(false);
    case LearnSetup::F1F2Setup:
        return SendLearnSetup12(false);
    default:
        break;
    }
    if (writeLength_ < static_cast<std::int32_t>(kCommandReportSize)) return false;
    if (!WriteReport(LearnStopReport())) return false;
    ByteArray reply;
    // Waits up to kStopReplyMs for any whole report; its contents are not checked.
    return ReadReport(reply, kStopReplyMs);
}

bool HidLink::SendLearnSetup11(bool on) noexcept {
    CancelIoAll();
    const ByteArray report =
        LearnSetup11Report(kDefaultLearnTimeout, static_cast<std::uint8_t>(on ? Mode() : 0));
    if (writeLength_ < static_cast<std::int32_t>(report.size())) return false;
    return WriteReport(report);
}

bool HidLink::SendLearnSetup12(bool on) noexcept {
    CancelIoAll();
    const ByteArray report = LearnSetup12Report(kDefaultLearnTimeout, on);
    if (writeLength_ < static_cast<std::int32_t>(report.size())) return false;
    return WriteReport(report);
}

// Runs after a mode change: device 11 gets its set-up again, and a mode of 0 or less switches
// learning off.
void HidLink::ResendLearnSetup() noexcept {
    if (Transport() == TransportHid && ProfileFor(DeviceIndex()).learnSetup == LearnSetup::Marker11Setup &&
        Connected())
        SendLearnSetup11(Mode() > 0);
}

void HidLink::SetListening(bool on) noexcept {
    std::lock_guard lock(structureMutex_);
    if (on == listening_) return;
    if (on)
        StartListener();
    else
        StopListener();
    // listening_ follows whether a listener really exists, so a failed start leaves it false.
    listening_ = listener_ != nullptr;
}

void HidLink::StartListener() noexcept {
    // The recursive mutex lets OpenDevice call this while holding it; any existing listener is
    // stopped first.
    std::lock_guard lock(structureMutex_);
    StopListener();
    if (shuttingDown_) return;
    try {
        listener_ = std::make_unique<LearnListener>(*this);
    } catch (...) {
        // Without a listener the link still works; learning then reports nothing.
        listener_.reset();
    }
}

void HidLink::StopListener() noexcept {
    std::unique_ptr<LearnListener> old;
    {
        std::lock_guard lock(structureMutex_);
        old = std::move(listener_);
        // A listener cannot wait for its own thread, so when this runs on it, the listener is told
        // to terminate and parked in retired_ for a later call from another thread to free.
        if (old && old->IsCurrentThread()) {
            old->Terminate();
            retired_.push_back(std::move(old));
            return;
        }
    }
    // Destroyed outside the lock, because this waits for the listener's thread.
    old.reset();
    ReapRetiredListeners();
}

void HidLink::ReapRetiredListeners() noexcept {
    std::vector<std::unique_ptr<LearnListener>> done;
    {
        std::lock_guard lock(structureMutex_);
        for (auto it = retired_.begin(); it != retired_.end();) {
            if ((*it)->IsCurrentThread()) {
                ++it;
                continue;
            }
            // Listeners move into a local that is destroyed after the lock is released; the one
            // running this call stays retired.
            done.push_back(std::move(*it));
            it = retired_.erase(it);
        }
    }
}

bool HidLink::HandOverLearned(const ByteArray& data, std::int32_t count, bool& reArm,
                              const std::stop_token& stop) noexcept {
    const OwnerDispatcher dispatch = Dispatcher();
    // Without a dispatcher, the handler runs on the listener's thread and the hand-over always
    // counts as run.
    if (!dispatch) {
        try {
            LearnedDataArrived(data, count, reArm);
        } catch (...) {
            // The owner's failure must not stop the listener's thread.
        }
        return true;
    }
    try {
        // Shared ownership keeps the cell valid for whichever side, the task or the listener,
        // finishes last.
        auto cell = std::make_shared<HandOverCell>();
        cell->reArm = reArm;
        std::weak_ptr<int> alive;
        {
            std::lock_guard lock(dispatchMutex_);
            alive = alive_;
        }
        // data is copied into the task, which may run after this call has returned.
        dispatch([this, alive, cell, data, count] {
            {
                std::lock_guard lock(cell->mutex);
                if (cell->state == HandOverCell::State::Abandoned) return;
                cell->state = HandOverCell::State::Running;
            }
            // Starts from the listener's reArm, so the handler can read and change it.
            bool value = cell->reArm;
            // After shutdown the handler is skipped, but Done is still set so the waiter wakes.
            if (!alive.expired()) {
                try {
                    LearnedDataArrived(data, count, value);
                } catch (...) {
                    // The owner's failure must not leave the waiting listener blocked.
                }
            }
            std::lock_guard lock(cell->mutex);
            cell->reArm = value;
            cell->state = HandOverCell::State::Done;
            cell->done.notify_all();
        });
        std::unique_lock lock(cell->mutex);
        // Returns on Done or on a stop request, whichever comes first.
        cell->done.wait(lock, stop, [&] { return cell->state == HandOverCell::State::Done; });
        // A task not yet started then skips the handler; one already running finishes, but nobody
        // reads its reArm.
        if (cell->state != HandOverCell::State::Done) {
            // Being stopped: the owner may be the one waiting for this thread.
            cell->state = HandOverCell::State::Abandoned;
            return false;
        }
        reArm = cell->reArm;
        return true;
    } catch (...) {
        // The hand-over could not be made; the listener treats it as not re-armed.
        return false;
    }
}

} // namespace ir::device
