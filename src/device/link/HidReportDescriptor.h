#pragma once
// Report lengths from a HID report descriptor, as the platform's capabilities call would give them:
// the longest input and output report in bytes, plus the report id byte that every report carries
// on the link (0 for devices without numbered reports).
//
// Short items only matter here: prefix byte = tag (bits 7..4), type (3..2: 0 main, 1 global,
// 2 local), size code (1..0: 0, 1, 2 or 4 data bytes); FE starts a long item (size byte, tag byte).

#include <cstdint>
#include <optional>
#include <span>

namespace ir::device {

struct HidReportLengths {
    std::int32_t input = 0;  // bytes, report id included
    std::int32_t output = 0; // bytes, report id included
};

// Nothing when the descriptor is cut inside an item or declares no input and no output report.
std::optional<HidReportLengths> ReportLengthsFromDescriptor(std::span<const std::uint8_t> descriptor);

} // namespace ir::device
