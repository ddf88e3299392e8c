#pragma once
// data/keyid.map: the KeyID maps of every model the user edited, one fixed-size record per model,
// no header. Little-endian:
//   0 u16 model id | 2 u8 x 10 active map per slot (255 = none)
//   12 + 1808 s + 226 m + 2 k: i16 KeyID of model key k in map m of slot s (-1 = none)
// A record has room for 113 keys per map.

#include "core/Project.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace ir::core {

inline constexpr std::size_t kKeyIdMapKeys = 113;
inline constexpr std::size_t kKeyIdMapSlotSize = kKeyIdMapsPerSlot * kKeyIdMapKeys * 2;
inline constexpr std::size_t kKeyIdMapRecordSize = 2 + kSlotCount + kSlotCount * kKeyIdMapSlotSize;

struct KeyIdMapRecord {
    std::uint16_t ModelId = 0;
    PerSlot<std::uint8_t> ActiveMap{};
    // [slot][map][key]
    std::array<std::array<std::array<std::int16_t, kKeyIdMapKeys>, kKeyIdMapsPerSlot>, kSlotCount> Maps{};

    KeyIdMapRecord();
    bool operator==(const KeyIdMapRecord&) const = default;
};
using KeyIdMapRecords = std::vector<KeyIdMapRecord>;

// False (Records untouched) when the length is not a whole number of records.
bool ReadKeyIdMapFile(std::span<const std::uint8_t> file, KeyIdMapRecords& records);
// A model the program knows, and what a save leaves in its record: no active map and no KeyID in
// the slots beyond its own, none for the keys beyond its key table.
struct KnownModel {
    std::uint16_t id = 0;
    std::size_t slotCount = 0;
    std::size_t keyCount = 0;
};
// Ascending by id, one per id. Empty when the models are not known; any id but 0xFFFF then passes.
using KnownModels = std::span<const KnownModel>;

// True when the length is a whole number of records and each record looks whole as
// RecoverKeyIdMapRecords checks it: a stray byte and a lost one elsewhere keep the length but not
// the records between them. A record that is no known model's as a save leaves it (a model an
// update removed) is no damage, unless another cut of the file finds other records of known
// models: the records between a lost and a stray byte, read one byte off, carry ids no model has.
bool KeyIdMapFileIsWhole(std::span<const std::uint8_t> file, KnownModels known = {});
// The whole records the file holds, whatever follows the last of them.
KeyIdMapRecords ReadWholeKeyIdMapRecords(std::span<const std::uint8_t> file);
// The records of a file that is no whole number of records (stray or missing bytes anywhere),
// found where they lie: a record looks whole when its model id is not 0xFFFF, its active maps
// are 0 .. 7 or 255 and no KeyID is below -1, which a record read one byte off fails as soon as a
// KeyID is followed by an unmapped key, and, when known is given, it is a known model's record as
// a save leaves it.
// Of all ways to cut the file, the one with the most records, then the fewest runs of stray
// bytes, then the fewest stray bytes.
// A run of unmapped keys reads alike one byte off, so without known ids a record without KeyIDs
// between a stray and a lost byte is read one byte off, under an id no save wrote.
KeyIdMapRecords RecoverKeyIdMapRecords(std::span<const std::uint8_t> file, KnownModels known = {});
std::vector<std::uint8_t> WriteKeyIdMapFile(const KeyIdMapRecords& records);

} // namespace ir::core
