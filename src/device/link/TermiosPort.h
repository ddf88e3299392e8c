#pragma once
// A POSIX serial port (a tty, a USB serial adapter or a pseudo-terminal) in raw mode.

#include "device/link/SerialTransport.h"

namespace ir::device {

class TermiosPort : public SerialTransport {
  public:
    TermiosPort() = default;
    ~TermiosPort() override;
    TermiosPort(const TermiosPort&) = delete;
    TermiosPort& operator=(const TermiosPort&) = delete;

    bool Open(const std::string& portName, std::int32_t baud) noexcept override;
    void Close() noexcept override;
    bool IsOpen() const noexcept override { return fd_ >= 0; }
    std::int32_t Read(std::uint8_t* buffer, std::size_t maxCount) noexcept override;
    bool Write(const std::uint8_t* data, std::size_t count) noexcept override;
    bool WaitReadable(std::int64_t timeoutMs) noexcept override;
    bool PurgeInput() noexcept override;
    bool PurgeInputOutput() noexcept override;

  private:
    int fd_ = -1;
    std::int32_t baud_ = 0;
};

} // namespace ir::device
