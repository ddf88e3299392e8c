#pragma once
// The device text: one code set as Name=Value lines ended by CR LF, GB18030 on disk and UTF-8 in
// memory. As written:
//
//   FileFormat=NUVASTO
//   Remote control descripe=:␠␠
//   keymap=universal
//   ␠␠Device=TV                          (each of these three left out when empty)
//   ␠␠Brand=Sony
//   ␠␠Model=X1
//   (empty line)
//   Button's counts=2                    keys in the list, written or not
//   12,Power=0051 1 2 C                  protocol digits, then each user parameter's low 32 bits
//   13,Learned=38000 900,-450,560,       raw wave: carrier Hz, then durations in us, each with ","
//   (empty line)
//   ********device file end********
//   (empty line)
//
// A line's name is everything before its first "="; a line without "=" has no name. Names are
// looked up without regard to ASCII case. A project text is the device texts of slots 0, 1, ...
// one after another; a slot's text ends at the next line that contains the end marker.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ir::core {

inline constexpr std::string_view kDeviceTextFormat = "NUVASTO";
inline constexpr std::string_view kProntoTextFormat = "Pronto";
inline constexpr std::string_view kDeviceTextEndMarker = "********device file end********";
inline constexpr std::string_view kFileFormatName = "FileFormat";
inline constexpr std::string_view kDescriptionName = "Remote control descripe";
inline constexpr std::string_view kKeymapName = "keymap";
inline constexpr std::string_view kUniversalKeymap = "universal";
inline constexpr std::string_view kDeviceName = "  Device";
inline constexpr std::string_view kBrandName = "  Brand";
inline constexpr std::string_view kModelName = "  Model";
inline constexpr std::string_view kButtonCountName = "Button's counts";
inline constexpr std::string_view kGroupNamePrefix = "GD";
inline constexpr std::string_view kGroupEndName = "Pic";
inline constexpr std::string_view kDeviceTextEol = "\r\n";

// Longer texts are refused by ParseDeviceText.
inline constexpr std::size_t kMaxDeviceTextLines = 1000;
// A slot takes at most this many keys from one text.
inline constexpr std::size_t kMaxSlotTextKeys = 255;
// Device files are not read past this size.
inline constexpr std::size_t kMaxDeviceFileBytes = 16u << 20;

enum class DeviceTextResult : std::int32_t {
    Ok = 0,
    NoKeys = 1,
    BadNumber = 2,       // a raw value holds a piece that is no integer; the load ends
    TooManyLines = 3,    // more than kMaxDeviceTextLines lines
    TooManyParams = 236, // a protocol of more than 8 user parameters; the load ends
    Missing = -255,      // the file does not exist or cannot be read
};

using DeviceTextLines = std::vector<std::string>;

// Lines of UTF-8 text: CR LF, CR and LF each end a line; a final line end adds no empty line.
DeviceTextLines SplitDeviceTextLines(std::string_view utf8);
// The same for GB18030 bytes.
DeviceTextLines DecodeDeviceTextLines(std::span<const std::uint8_t> gb18030);

// Name and value parts; both empty for a line without "=".
std::string_view LineName(std::string_view line);
std::string_view LineValue(std::string_view line);
// Index of the first line with that name (ASCII case ignored); -1 when none.
std::int32_t IndexOfLineName(const DeviceTextLines& lines, std::string_view name);
// The index of the line after line index, which may be -1 for "no line": 0 then.
inline std::size_t LineAfter(std::int32_t index) {
    return index < 0 ? 0 : static_cast<std::size_t>(index) + 1;
}
// Value of the first line with that name; empty when none.
std::string LineValueOf(const DeviceTextLines& lines, std::string_view name);

// Optional sign and decimal digits that fit 32 bits.
bool ParseDecimal32(std::string_view text, std::int32_t& value);
// 1 to 16 hexadecimal digits, either case.
bool ParseHex64(std::string_view text, std::int64_t& value);
// A key name piece cut to the 64 bytes a key name holds, without the blanks a cut can leave at its
// end (so a name written and read again stays the same).
std::string KeyNameOf(std::string_view piece);
// A key number: a leading "s" or "S" is dropped from a piece of more than one character.
bool ParseKeyNumber(std::string_view piece, std::int32_t& number);

} // namespace ir::core
