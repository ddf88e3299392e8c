#pragma once
// KeyCare files: per model key, its name and up to 31 other names it is known by.
// data/KeyCare<model id as 4 upper-case hex digits>.bin for a model, data/KeyCare.bin for the
// generic records that are matched to a model's keys by KeyID.
//
// Little-endian:
//   0 i32 record count n | 4 i32 total file size (8 + 481 n) | 8 n records of 481 bytes
// Record: 0 u8 KeyID (0xFF = none) | 1 + 15 k, k = 0 .. 31: ShortString[14] name k
//   (name 0 = the key's name, 1 .. 31 = aliases; empty = length 0).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ir::core {

inline constexpr std::size_t kKeyCareNames = 32;
inline constexpr std::size_t kKeyCareNameCapacity = 14;
inline constexpr std::size_t kKeyCareRecordSize = 1 + kKeyCareNames * (1 + kKeyCareNameCapacity);
inline constexpr std::size_t kKeyCareHeaderSize = 8;

struct KeyCareEntry {
    std::uint8_t KeyId = 0xFF;                      // the model key's default KeyID
    std::array<std::string, kKeyCareNames> Names{}; // UTF-8, at most 14 bytes once encoded
    bool operator==(const KeyCareEntry&) const = default;
};
using KeyCareEntries = std::vector<KeyCareEntry>;

enum class KeyCareResult : std::uint8_t {
    Ok = 0,
    Missing = 1,      // no file, or it cannot be read
    SizeMismatch = 2, // the size field is not the file's size
    Damaged = 3,      // the count does not fit the file
};

// The records when the size field equals the file's size and the count fits it.
KeyCareResult ReadKeyCareFile(std::span<const std::uint8_t> file, KeyCareEntries& items);
std::vector<std::uint8_t> WriteKeyCareFile(const KeyCareEntries& items);

inline constexpr const char* kGenericKeyCareFile = "data\\KeyCare.bin";
// "data\KeyCare0123.bin" for model 0x0123 (at least four upper-case hexadecimal digits).
std::string KeyCareFileName(std::int64_t modelId);

// Text cut so that it fits a ShortString of the capacity (in GB18030 bytes, on a character
// boundary).
std::string CutShortString(std::string_view utf8, std::size_t capacity);

} // namespace ir::core
