#pragma once
// Binn/ColorItems.clr, the colour schemes of the waveform view. Little-endian:
//
//   header, 72 bytes: 0 i32 0 | 4 ShortString[35] author contact | 40 f64 date made (days since
//   1899-12-30) | 48 ShortString[17] owner | 66 u16 count | 68 u16 selected | 70 u16 0
//   entry, 100 bytes: 0 ShortString[19] name | 20 19 x u32 colour (red + 256 green + 65536 blue)
//   | 96 u8 flag | 97 3 reserved

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ir::mkdata {

inline constexpr std::size_t kColorRoles = 19;
inline constexpr std::size_t kColorHeaderSize = 72;
inline constexpr std::size_t kColorEntrySize = 100;

struct ColorScheme {
    std::string name;
    std::array<std::uint32_t, kColorRoles> colors{};
    std::uint8_t flag = 0;
    bool operator==(const ColorScheme&) const = default;
};

struct ColorItems {
    std::string author;
    double madeDays = 0;
    std::string owner;
    std::uint16_t selected = 0;
    std::vector<ColorScheme> schemes;
    bool operator==(const ColorItems&) const = default;
};

// red + 256 green + 65536 blue.
constexpr std::uint32_t ColorValue(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return red | std::uint32_t{green} << 8 | std::uint32_t{blue} << 16;
}

std::vector<std::uint8_t> WriteColorItems(const ColorItems& items);
// nullopt when the file is shorter than its header and entries.
std::optional<ColorItems> ReadColorItems(std::span<const std::uint8_t> file);

// The roles of the 19 colours in entry order, as the source names them.
const std::array<const char*, kColorRoles>& ColorRoleNames();

} // namespace ir::mkdata
