/*
 * Maps the ProgrammerLink calls onto one SerialPortSession. Every port call passes through
 * Checked, so a port that failed during the call turns into a disconnection with a single
 * FireChange(false). The constructor marks the link as serial-only in mode 1.
 */
#include "device/link/SerialLink.h"

#include "device/link/ProductTable.h"

namespace ir::device {

SerialLink::SerialLink(std::unique_ptr<SerialTransport> port, SerialPortLister lister, LinkClock& clock)
    : com_(std::move(port), std::move(lister), clock) {
    SetAllowSerial(true);
    SetTransport(TransportSerial);
    SetMode(1);
}

bool SerialLink::RedetectDevice() noexcept {
    if (com_.FindSerialDevice()) {
        SetTransport(TransportSerial);
        // The kind found by the scan becomes the device index, so ProfileFor picks a serial row.
        SetDeviceIndex(com_.DeviceKind());
        SetConnected(true);
        FireChange(true);
        return true;
    }
    // Clears the lost flag the failed scan may have left, so a later Checked does not fire a
    // second change.
    com_.TakePortLost();
    const bool was = Connected();
    SetConnected(false);
    if (was) FireChange(false);
    return false;
}

void SerialLink::NoteLostPort() noexcept {
    // TakePortLost clears the flag on every call, so a lost port fires only once, and only while
    // connected.
    if (com_.TakePortLost() && Connected()) {
        SetConnected(false);
        FireChange(false);
    }
}

void SerialLink::CancelIoAll() noexcept {
    com_.Purge();
    NoteLostPort();
}

bool SerialLink::WriteReport(const ByteArray& report) noexcept {
    return Checked(com_.WriteReport(report));
}

bool SerialLink::WriteRead(ByteArray& report) noexcept {
    // The read happens only when the write succeeded, and the 300 is ignored by ReadReport.
    return WriteReport(report) && ReadReport(report, 300);
}

bool SerialLink::ReadReport(ByteArray& reply, std::int32_t) noexcept {
    return Checked(com_.ReadReport(reply));
}

bool SerialLink::SerialWrite(const ByteArray& bytes) noexcept {
    return Checked(com_.Write(bytes));
}

bool SerialLink::SerialPoll(ByteArray& bytes) noexcept {
    return Checked(com_.PollBytes(bytes));
}

std::int32_t SerialLink::SerialTransact(ByteArray& bytes, std::int32_t wanted) noexcept {
    return Checked(com_.TransactFor(DeviceIndex(), bytes, wanted));
}

bool SerialLink::ReadDeviceReply(ByteArray& reply) noexcept {
    return ReadReport(reply, 400);
}

bool SerialLink::SendBuffer(const ByteArray& packet) noexcept {
    if (!Connected()) return false;
    // Both directions are purged before the packet goes out.
    CancelIoAll();
    return Checked(com_.SendReports(packet));
}

void SerialLink::SetWorkModeDevices(std::uint8_t) noexcept {
    // The work mode is not used; the ports are scanned again.
    RedetectDevice();
}

bool SerialLink::CanTransmit() noexcept {
    return CanTransmitIndex(DeviceIndex());
}

} // namespace ir::device
