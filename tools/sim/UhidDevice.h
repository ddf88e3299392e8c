#pragma once
// The simulated HID interface as a kernel uhid device, so the program's hidapi (hidraw) path runs
// against it. Needs /dev/uhid (and the right to open it); where the machine lacks it, Create
// fails with a message and the simulator runs on its socket alone.
//
// The report descriptor declares one vendor-defined input and one output report of
// reportLength - 1 bytes without report ids; the program sees report id 0 at byte 0. The product
// string reaches hidapi as the device name.

#include "SimBytes.h"

#include <string>
#include <string_view>
#include <vector>

namespace ir::sim {

class UhidDevice {
  public:
    static constexpr const char* kPath = "/dev/uhid";

    UhidDevice() = default;
    ~UhidDevice();
    UhidDevice(const UhidDevice&) = delete;
    UhidDevice& operator=(const UhidDevice&) = delete;

    static Bytes ReportDescriptor(std::int32_t reportLength);

    bool Create(std::string_view product, std::int32_t reportLength, std::uint32_t instance,
                std::string& error);
    void Destroy();
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // Kernel events: the program's output reports (report id at byte 0), in order.
    std::vector<Bytes> Service();
    // An input report (report id at byte 0).
    bool Send(const Bytes& report);

  private:
    bool WriteEvent(const void* event, std::size_t size);

    int fd_ = -1;
    std::int32_t reportLength_ = 0;
};

} // namespace ir::sim
