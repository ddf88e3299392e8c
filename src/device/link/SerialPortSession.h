#pragma once
// The serial side of the device link: owns one serial port, finds a programmer on the serial
// ports with two identify probes (19200 baud, then 38400 baud) and offers the byte-level
// transactions the link uses on a serial transport. Nothing here throws: a failing port is closed
// and the call answers false or -1. The port is not locked; the listener and the programming
// thread never use it at the same time.

#include "device/link/LinkClock.h"
#include "device/link/SerialPortList.h"
#include "device/link/SerialTransport.h"
#include "engine/IrTypes.h"

#include <functional>
#include <memory>
#include <string>

namespace ir::device {

using engine::ByteArray;

class SerialPortSession {
  public:
    // Lets the owner probe a port first. Both flags are false on entry; Handled says the owner
    // probed the port (for the 19200-baud kind), Found that it found a programmer there.
    using ProbeHandler =
        std::function<void(SerialTransport& port, const std::string& portName, bool& handled, bool& found)>;

    static constexpr std::int32_t kReadWindowMs = 200;
    static constexpr std::int32_t kReadPauseMs = 20;
    static constexpr std::size_t kReadBufferSize = 10240;
    static constexpr std::size_t kAvailableReadSize = 4096;
    static constexpr std::int32_t kProbeTries = 7;

    SerialPortSession(std::unique_ptr<SerialTransport> port, SerialPortLister lister,
                      LinkClock& clock = DefaultLinkClock());

    void SetOnProbe(ProbeHandler handler) { onProbe_ = std::move(handler); }
    // 100 for the 38400-baud programmer, 101 for the 19200-baud one; set by a successful scan.
    std::int32_t DeviceKind() const { return deviceKind_; }
    const std::string& PortName() const { return portName_; }
    bool IsOpen() const noexcept { return port_->IsOpen(); }
    void Close() noexcept { port_->Close(); }
    SerialTransport& Port() { return *port_; }
    LinkClock& Clock() { return clock_; }
    // True once after the port was closed because it failed (the device went away).
    bool TakePortLost() noexcept;

    // The port stays open at the rate of the probe that found the programmer.
    bool FindSerialDevice() noexcept;
    bool Probe19200(const std::string& portName) noexcept;
    bool Probe38400(const std::string& portName) noexcept;

    // Drops what waits, writes bytes, and (wanted above 0) reads the reply into bytes. Result: the
    // reply's byte count, 1 when no reply was wanted, -1 when the port is closed or failed.
    std::int32_t Transact(ByteArray& bytes, std::int32_t wanted) noexcept;
    // Reads for up to 200 ms until at least wanted bytes came and no more follow, waiting on the
    // port for input between reads (20 ms pauses where it cannot wait); bytes becomes
    // what came (possibly fewer than wanted; callers compare). -1 when the port is closed.
    std::int32_t ReadAtLeast(ByteArray& bytes, std::int32_t wanted) noexcept;
    // One read of what waits (at most 4096 bytes).
    std::int32_t ReadAvailable(ByteArray& bytes) noexcept;
    bool Write(const ByteArray& bytes) noexcept;
    void Purge() noexcept;

    // What a link does on a serial transport.
    bool WriteReport(const ByteArray& report) noexcept;
    // A wrapped reply as a report (byte 0 = 0, bytes 1..8).
    bool ReadReport(ByteArray& reply) noexcept;
    // Kind 100 transacts the frame as it is; any other kind gets 20 bytes 00 ahead of it.
    std::int32_t TransactFor(std::int32_t deviceIndex, ByteArray& bytes, std::int32_t wanted) noexcept;
    // A long packet as consecutive report wrappers of 8 bytes each (the last filled with FF),
    // then one reply; true when every byte went out and the device answered.
    bool SendReports(const ByteArray& payload) noexcept;

  private:
    void Fail() noexcept;
    bool OpenAt(const std::string& portName, std::int32_t baud) noexcept;
    bool RunProbe(const std::string& portName, std::int32_t baud, std::int32_t pauseMs,
                  const ByteArray& frame, std::int32_t wanted,
                  const std::function<bool(const ByteArray&, std::int32_t)>& accept) noexcept;

    std::unique_ptr<SerialTransport> port_;
    SerialPortLister lister_;
    LinkClock& clock_;
    ProbeHandler onProbe_;
    std::int32_t deviceKind_ = 0;
    std::string portName_;
    bool portLost_ = false;
};

} // namespace ir::device
