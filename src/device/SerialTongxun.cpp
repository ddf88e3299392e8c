/*
 * Adapts the serial port object com_ to the device-link interface whose state setters it calls.
 * The connection flag, transport, device index and mode live in the base. RedetectDevice and
 * NoteLostPort change that flag and announce the change through FireChange. Each read, write or
 * transaction is forwarded to com_ and its result is passed through Checked before it is returned.
 */
#include "device/SerialTongxun.h"

#include "device/ProductTable.h"

namespace ir::device {

SerialTongxun::SerialTongxun(std::unique_ptr<SerialTransport> port, SerialPortLister lister, LinkClock& clock)
    : com_(std::move(port), std::move(lister), clock) {
    SetAllowSerial(true);
    SetTransport(TransportSerial);
    SetMode(1);
}

bool SerialTongxun::RedetectDevice() noexcept {
    // On success it records the found device kind as the index and fires a change even when
    // already connected. On failure it fires only on a real connected-to-disconnected transition.
    if (com_.FindSerialDevice()) {
        SetTransport(TransportSerial);
        SetDeviceIndex(com_.DeviceKind());
        SetConnected(true);
        FireChange(true);
        return true;
    }
    // Called only for its side effect here; its result is not used.
    com_.TakePortLost();
    const bool was = Connected();
    SetConnected(false);
    if (was) FireChange(false);
    return false;
}

void SerialTongxun::NoteLostPort() noexcept {
    // A loss reported while already disconnected changes nothing and fires nothing.
    if (com_.TakePortLost() && Connected()) {
        SetConnected(false);
        FireChange(false);
    }
}

void SerialTongxun::CancelIoAll() noexcept {
    // Pending I/O is purged first; a port loss seen then drops the connection.
    com_.Purge();
    NoteLostPort();
}

bool SerialTongxun::WriteReport(const TSSByteArray& report) noexcept {
    return Checked(com_.WriteReport(report));
}

bool SerialTongxun::WriteRead(TSSByteArray& report) noexcept {
    // The reply overwrites the request buffer. Because of &&, nothing is read when the write
    // fails.
    return WriteReport(report) && ReadReport(report, 300);
}

// The timeout argument is ignored; the wait is whatever com_.ReadReport uses.
bool SerialTongxun::ReadReport(TSSByteArray& reply, std::int32_t) noexcept {
    return Checked(com_.ReadReport(reply));
}

bool SerialTongxun::SerialWrite(const TSSByteArray& bytes) noexcept {
    return Checked(com_.Write(bytes));
}

bool SerialTongxun::SerialPoll(TSSByteArray& bytes) noexcept {
    return Checked(com_.PollBytes(bytes));
}

std::int32_t SerialTongxun::SerialTransact(TSSByteArray& bytes, std::int32_t wanted) noexcept {
    return Checked(com_.TransactFor(DeviceIndex(), bytes, wanted));
}

bool SerialTongxun::ReadDeviceReply(TSSByteArray& reply) noexcept {
    return ReadReport(reply, 400);
}

bool SerialTongxun::SendBuffer(const TSSByteArray& packet) noexcept {
    // Refuses while disconnected, then clears pending I/O before the reports go out.
    if (!Connected()) return false;
    CancelIoAll();
    return Checked(com_.SendReports(packet));
}

// The mode argument is unused; the call only re-detects the device.
void SerialTongxun::SetWorkModeDevices(std::uint8_t) noexcept {
    RedetectDevice();
}

bool SerialTongxun::CanTransmit() noexcept {
    return CanTransmitIndex(DeviceIndex());
}

} // namespace ir::device
