#pragma once
// The device link over a serial programmer alone (kinds 100 and 101): what the link does when its
// transport is serial, on top of SerialPortSession. A port that fails (the programmer was unplugged)
// reports the link as disconnected at once; a later re-detection can find it again.

#include "device/link/ProgrammerLink.h"
#include "device/link/SerialPortSession.h"

#include <memory>

namespace ir::device {

class SerialLink : public ProgrammerLink {
  public:
    // Report lengths a serial link stands in with.
    static constexpr std::int32_t kReportLength = 64;

    SerialLink(std::unique_ptr<SerialTransport> port, SerialPortLister lister,
                  LinkClock& clock = DefaultLinkClock());

    SerialPortSession& Com() { return com_; }
    LinkClock& Clock() noexcept override { return com_.Clock(); }
    std::int32_t WriteLength() const { return kReportLength; }
    std::int32_t ReadLength() const { return kReportLength; }

    // Scans the serial ports. Found: connected with the programmer's kind as device index, and
    // OnChange(true) fires. Not found: OnChange(false) fires only when the link was connected.
    bool RedetectDevice() noexcept;

    void CancelIoAll() noexcept override;
    bool WriteReport(const ByteArray& report) noexcept override;
    bool WriteRead(ByteArray& report) noexcept override;
    // The wrapped reply is read in the serial read window, whatever timeoutMs says.
    bool ReadReport(ByteArray& reply, std::int32_t timeoutMs) noexcept override;
    bool SerialWrite(const ByteArray& bytes) noexcept override;
    bool SerialPoll(ByteArray& bytes) noexcept override;
    std::int32_t SerialTransact(ByteArray& bytes, std::int32_t wanted) noexcept override;
    bool ReadDeviceReply(ByteArray& reply) noexcept override;
    bool CanCancelLearn() noexcept override { return true; }
    bool SendBuffer(const ByteArray& packet) noexcept override;
    bool CanFarLearn() noexcept override { return false; }
    void SetWorkModeDevices(std::uint8_t workMode) noexcept override;
    bool CanTransmit() noexcept override;

  private:
    // Reports a port that failed during the last call as a lost device.
    template <typename T> T Checked(T result) noexcept {
        NoteLostPort();
        return result;
    }
    void NoteLostPort() noexcept;

    SerialPortSession com_;
};

} // namespace ir::device
