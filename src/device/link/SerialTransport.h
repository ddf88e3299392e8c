#pragma once
// One serial port as the link uses it: reads return the bytes already waiting without waiting
// for more. No call throws; a failed call means the port is unusable and the caller closes it.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ir::device {

class SerialTransport {
  public:
    virtual ~SerialTransport() = default;

    // 8 data bits, no parity, one stop bit, no flow control.
    virtual bool Open(const std::string& portName, std::int32_t baud) noexcept = 0;
    virtual void Close() noexcept = 0;
    virtual bool IsOpen() const noexcept = 0;
    // Bytes read (0 when none wait), or -1 when the port failed or went away.
    virtual std::int32_t Read(std::uint8_t* buffer, std::size_t maxCount) noexcept = 0;
    // Writes every byte and waits until they left; false on failure.
    virtual bool Write(const std::uint8_t* data, std::size_t count) noexcept = 0;
    // Waits up to timeoutMs real milliseconds until input waits. False when this port cannot wait
    // so (the caller pauses on its clock instead) or the port hung up or failed.
    virtual bool WaitReadable(std::int64_t timeoutMs) noexcept {
        (void)timeoutMs;
        return false;
    }
    virtual bool PurgeInput() noexcept = 0;
    virtual bool PurgeInputOutput() noexcept = 0;
};

} // namespace ir::device
