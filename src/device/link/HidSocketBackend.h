#pragma once
// HID interfaces that are local sockets (SOCK_SEQPACKET, one packet = one whole report), for
// running the program against the simulated programmer without a HID device. Each configured
// socket path stands for one interface, present while something listens on it. On every
// connection the device side first sends a hello packet:
//
//   offset 0   6  "IRHID1"
//          6   2  input report length, report id included, little-endian
//          8   2  output report length, report id included, little-endian
//         10   4  instance: changes when the device is attached anew, little-endian
//         14   .. product string, UTF-8, to the end of the packet
//
// After the hello every packet either way is one report, report id at byte 0.

#include "device/link/HidTransport.h"

namespace ir::device {

class HidSocketBackend : public HidBackend {
  public:
    static constexpr std::size_t kHelloHeaderSize = 14;
    static constexpr std::int32_t kHelloWaitMs = 500;
    // Reports longer than this are refused as a hello's report length.
    static constexpr std::int32_t kMaxReportLength = 4096;

    // The interfaces, in enumeration order.
    explicit HidSocketBackend(std::vector<std::string> socketPaths);
    // "a:b:c" -> {"a", "b", "c"}; empty pieces are dropped.
    static std::vector<std::string> SplitPaths(const std::string& list);

    std::vector<HidInterface> Enumerate() noexcept override;
    std::unique_ptr<HidDevice> Open(const HidInterface& device) noexcept override;

  private:
    std::vector<std::string> paths_;
};

} // namespace ir::device
