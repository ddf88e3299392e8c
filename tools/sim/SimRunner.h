#pragma once
// irsim's event loop: the programmer's pseudo-terminal (serial kinds) or HID interface (local
// socket and uhid), the control channel, and the replies waiting for their time. A device
// millisecond lasts timeScale real milliseconds, so tests can run the protocol's pauses and
// delays fast.

#include "ControlServer.h"
#include "FaultPlan.h"
#include "HidDeviceModel.h"
#include "HidSocketServer.h"
#include "PtyPort.h"
#include "RemoteMemory.h"
#include "SerialDeviceModel.h"
#include "SimOptions.h"
#include "UhidDevice.h"

#include <atomic>
#include <chrono>
#include <iosfwd>
#include <map>
#include <memory>

namespace ir::sim {

class SimRunner {
  public:
    explicit SimRunner(SimOptions options);

    // Runs until RequestStop or the "quit" command; the exit code.
    int Run(std::ostream& out, std::ostream& err);
    void RequestStop() { stop_ = true; }
    // One control line; the answer line.
    std::string Command(const std::string& line);

  private:
    bool Hid() const { return options_.hidIndex >= 0; }
    // HID chips of types 1, 2 and 4 (by their identify bytes) keep the model id at address 8.
    bool ModelIdAtAddress8() const;
    bool Plugged() const { return Hid() ? hidPlugged_ : pty_.IsOpen(); }
    bool Plug(std::string& error);
    bool PlugHid(std::string& error);
    void Unplug();
    bool PublishPort(std::string& error);
    bool PublishHid(std::string& error);
    void ReadProgram();
    void ReadHid();
    std::string Learn(std::int32_t carrierHz, const std::vector<std::int32_t>& durations);
    // A reply (a serial byte string, or a HID reply payload) through the fault plan.
    void Send(const Bytes& reply, bool withFaults);
    // A unit as it leaves: serial bytes, or a whole HID input report.
    void Enqueue(Bytes unit, std::int64_t delayMs);
    void FlushDue();
    std::int64_t RealUs() const;
    std::int64_t DeviceMs() const;

    SimOptions options_;
    RemoteMemory memory_;
    std::unique_ptr<SerialDeviceModel> model_;
    FaultPlan faults_;
    PtyPort pty_;
    std::unique_ptr<HidDeviceModel> hidModel_;
    HidSocketServer hidServer_;
    UhidDevice uhid_;
    bool hidPlugged_ = false;
    std::uint32_t hidInstance_ = 0;
    ControlServer control_;
    std::multimap<std::int64_t, Bytes> outgoing_; // real us -> bytes
    std::int64_t lastDueUs_ = 0;
    std::uint32_t repliesSent_ = 0;
    std::ostream* out_ = nullptr;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::atomic<bool> stop_{false};
};

} // namespace ir::sim
