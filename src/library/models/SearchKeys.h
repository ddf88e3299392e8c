#pragma once
// The keys every code search shows and the codes they carry.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ir::library {

inline constexpr std::size_t kSearchKeyParams = 8;

// A key's code: a protocol of the library with its parameter values.
struct SearchKeyCode {
    std::int32_t libIndex = -1; // -1 = the key has no code
    std::int32_t paramCount = 0;
    std::array<std::int32_t, kSearchKeyParams> params{};

    bool hasCode() const { return libIndex >= 0; }
    bool operator==(const SearchKeyCode&) const = default;
};

// One key of the picture.
struct PictureKey {
    std::int32_t x = 0; // centre
    std::int32_t y = 0;
    bool checked = false;
    std::string name;
    std::int32_t keyId = 0; // key-name column
    SearchKeyCode code;
};

// A key the user confirmed (transmitting search).
struct CheckedKey {
    std::string name;
    std::int32_t keyId = 0;
    SearchKeyCode code;
};

struct DefaultSearchKey {
    std::string_view name;
    std::int32_t keyId;
};

inline constexpr std::size_t kDefaultSearchKeyCount = 20;
// The keys of every search, in picture order.
inline constexpr std::array<DefaultSearchKey, kDefaultSearchKeyCount> kDefaultSearchKeys = {{
    {"POWER", 0}, {"OK", 24}, {"AV", 1},    {"MUTE", 9},  {"VOL+", 27},  {"VOL-", 28}, {"CH+", 30},
    {"CH-", 29},  {"UP", 22}, {"DOWN", 26}, {"LEFT", 23}, {"RIGHT", 25}, {"1", 6},     {"2", 7},
    {"3", 8},     {"4", 10},  {"5", 11},    {"6", 12},    {"7", 14},     {"8", 15},
}};

// ASCII case ignored.
bool sameKeyName(std::string_view a, std::string_view b);

} // namespace ir::library
