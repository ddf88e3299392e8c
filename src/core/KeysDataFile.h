#pragma once
// keysData.rif, the factory code sets. One zlib stream; inflated, little-endian:
//   0 98 not read | 98 u32 inflated size | 102 u8 flag (non-zero: the groups carry code records)
//   103 u32 group count G | 107 u32 length L0 | 111 125 not read | 236 L0 bytes, skipped
// Then G groups: 801 head, not read | u32 L | L bytes, skipped | with the flag: u32 record
// count N, then N times u32 record length R and R bytes of code record (R = 0: no record).
// Code record: 0 ShortString[5] code number in decimal | 6 u8 key count k | 7 k x 42 key items.
// Key item: 0 ShortString[8] protocol id ("PID0051") | 9 u8 key index (KeyID column) |
//   10 8 x u32 parameter values.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace ir::core {

inline constexpr std::size_t kKeysDataHeaderSize = 236;
inline constexpr std::size_t kKeysDataSizeOffset = 98;
inline constexpr std::size_t kKeysDataFlagOffset = 102;
inline constexpr std::size_t kKeysDataGroupCountOffset = 103;
inline constexpr std::size_t kKeysDataBlockLengthOffset = 107;
inline constexpr std::size_t kKeysDataGroupHeadSize = 801;
inline constexpr std::size_t kCodeTextCapacity = 5;
inline constexpr std::size_t kCodeRecordHeadSize = 7;
inline constexpr std::size_t kKeyItemSize = 42;
inline constexpr std::size_t kKeyItemIdCapacity = 8;
inline constexpr std::size_t kKeyItemParamCount = 8;
// The largest code number a record's five characters hold.
inline constexpr std::int32_t kMaxRecordCodeNumber = 99999;

struct FactoryKey {
    std::string ProtocolId; // as stored, not trimmed
    std::uint8_t KeyIndex = 0;
    std::array<std::uint32_t, kKeyItemParamCount> Params{};
    bool operator==(const FactoryKey&) const = default;
};
using FactoryKeys = std::vector<FactoryKey>;

// One code set in memory.
struct FactoryCodeSet {
    std::int32_t CodeNumber = 0;
    FactoryKeys Items;
    bool operator==(const FactoryCodeSet&) const = default;
};
using FactoryCodeSets = std::vector<FactoryCodeSet>;

// One code record of non-zero length, pointing into the inflated data.
struct KeysDataRecord {
    std::int32_t codeNumber = -1; // -1 when the code text is empty or not all decimal digits
    std::uint8_t keyCount = 0;
    std::span<const std::uint8_t> items; // keyCount x 42 bytes
};

enum class KeysDataCheck : std::uint8_t {
    Ok,
    SizeMismatch, // shorter than the header, or its size field is not the data's size
    Damaged,      // a count or length passes the end of the data, or a record is too short for its keys
};

// The header test alone.
KeysDataCheck CheckKeysDataHeader(std::span<const std::uint8_t> inflated);

// Calls visit for every code record of non-zero length in file order until visit returns false.
// On Damaged the records before the damage have been visited.
KeysDataCheck WalkKeysData(std::span<const std::uint8_t> inflated,
                           const std::function<bool(const KeysDataRecord&)>& visit);

FactoryKeys ReadKeyItems(const KeysDataRecord& record);

// Writers, for the data builder and tests. Each inner list is one group of the file; every code
// set becomes a record. Throws std::out_of_range for a code number outside 0 .. 99999 and
// std::length_error for a code set of more than 255 keys.
std::vector<std::uint8_t> BuildKeysData(const std::vector<FactoryCodeSets>& fileGroups);
// The same as the zlib stream the file holds.
std::vector<std::uint8_t> WriteKeysDataFile(const std::vector<FactoryCodeSets>& fileGroups);

} // namespace ir::core
