#pragma once
// Real HID devices through hidapi on hidraw. Product strings come from the enumeration; report
// lengths from the interface's report descriptor in sysfs (65 bytes each when it cannot be read).
// hidraw hands input reports of devices without numbered reports over without a report id, so a
// read puts the id 0 in front to keep byte 0 the report id, as everywhere in the link.

#include "device/link/HidTransport.h"

#include <mutex>

namespace ir::device {

class HidapiBackend : public HidBackend {
  public:
    static constexpr std::int32_t kFallbackReportLength = 65;

    HidapiBackend();

    std::vector<HidInterface> Enumerate() noexcept override;
    std::unique_ptr<HidDevice> Open(const HidInterface& device) noexcept override;

  private:
    // hidapi's enumeration and open keep global state.
    std::mutex mutex_;
    bool ready_ = false;
};

} // namespace ir::device
