#pragma once
// The HID side of the device link as the platform offers it: a list of the HID interfaces present
// and, for one of them, whole-report I/O. Reports are written and read with the report id at byte
// 0 (0 for the programmers, which use no numbered reports). No call throws.
//
// Backends: hidapi over hidraw (real devices, and uhid devices of the simulator) and a local socket
// that carries whole reports (the simulator without uhid).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ir::device {

struct HidInterface {
    std::string path;          // what Open takes
    std::string productString; // as the device reports it, untrimmed
    std::string instance;      // the same while the same device stays attached
};

class HidDevice {
  public:
    virtual ~HidDevice() = default;
    // Report lengths, report id included.
    virtual std::int32_t InputReportLength() const noexcept = 0;
    virtual std::int32_t OutputReportLength() const noexcept = 0;
    // Bytes written (the whole report or nothing), or -1 when the device failed or went away.
    virtual std::int32_t Write(const std::uint8_t* report, std::size_t count,
                               std::int32_t timeoutMs) noexcept = 0;
    // One input report into buffer within timeoutMs (real milliseconds, 0 = do not wait): its byte
    // count, 0 when none came, -1 when the device failed or went away.
    virtual std::int32_t Read(std::uint8_t* buffer, std::size_t size, std::int32_t timeoutMs) noexcept = 0;
    // The device is known to be gone (its reads can only fail).
    virtual bool Gone() const noexcept { return false; }
};

class HidBackend {
  public:
    virtual ~HidBackend() = default;
    // The interfaces present, in the platform's order. Safe to call from any thread.
    virtual std::vector<HidInterface> Enumerate() noexcept = 0;
    // Opened for reading and writing, or nothing.
    virtual std::unique_ptr<HidDevice> Open(const HidInterface& device) noexcept = 0;
};

} // namespace ir::device
