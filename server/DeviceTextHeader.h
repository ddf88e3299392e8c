#pragma once
// The header of a device text (the "Name=Value" lines before "Button's counts"): the service lists
// uploaded code sets by the brand, model and device type written there.
//
//   FileFormat=NUVASTO
//   Remote control descripe=:
//   keymap=universal
//     Device=TV            (each of these three lines may be missing)
//     Brand=Sony
//     Model=RM-ED009
//
//   Button's counts=12
//   ...key lines...

#include <optional>
#include <string>
#include <string_view>

namespace ir::server {

struct DeviceTextHeader {
    std::string fileFormat;
    std::string device;
    std::string brand;
    std::string model;
};

// Names are compared trimmed and without regard to case, values are trimmed; the first line of a
// name counts. Nothing when the text has no "FileFormat" line before "Button's counts".
std::optional<DeviceTextHeader> ReadDeviceTextHeader(std::string_view text);

} // namespace ir::server
