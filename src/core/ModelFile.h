#pragma once
// data/model.RMF: every model the program can program. Read only by the program; written by the
// data-set builder and the tests. Little-endian; ShortString[n] = length byte + n bytes GB18030.
//
// File: 0 i32 record count (above 10000: rejected) | 4 256 - | 260 u16 layout version | 262 250 -
//       512 the records, each followed by its data bytes (none in the oldest layout).
//
// Layout 0xF003, 3280 bytes (the in-memory field order):
//   0 124 key entries x 25 | 3100 u8 ModelType | 3101 SS[19] ModelName | 3121 6 unused
//   3127 u8 KeyEntryCount | 3128 u16 ModelId | 3130 2 unused | 3132 u8 PageCount
//   3133 8 x SS[15] PageNames | 3261 i32 PictureLength | 3265 u8 DeviceType | 3266 u8 SplitModel
//   3267 u8 SplitCount | 3268 i32 TableCount1 | 3272 i32 TableCount2 | 3276 i32 data length
// Key entry, 25 bytes: 0 SS[15] name | 16 u8 key id | 17 u16 default KeyID + 1 | 19 u8 hidden
//   20 i8 kind | 21 u8 flag | 22 u8 learnable | 23 2 unused
//
// 0xF002 (3032) and 0xF001 (2733): 124 (F002) or 111 (F001) key entries of 23 bytes (the first 23
// of the entry above), K = 2852 or 2553, then the fields of 0xF003 from ModelType on at K + 0 ..
// K + 176 with the same spacing (page names trimmed).
//
// 0xF000 (2728) and 0x1237 (3198), 0x1236 (3197), 0x1235 (2838) share a head:
//   0 SS[19] ModelName | 20 12 - | 32 u8 KeyEntryCount | 33 u16 ModelId | 35 2 -
//   37 u8 PageCount | 38 8 x SS[15] PageNames (trimmed) | 166 i32 PictureLength (= data bytes that
//   follow) | 170 u8 DeviceType | 171 u8 SplitModel | 172 u8 SplitCount | 173 1 -
// 0xF000: 174 u8 ModelType | 175 111 entries x 23.
// 0x123x: 174 111 entries x 24 (0 SS[15] name | 16 key id | 17 - | 18 u16 default + 1 | 20 hidden
//   21 kind | 22 flag | 23 -) | 2838 1 - | 2839 u8 learnable-key count m (<= 20) | 2840 16 -
//   2856 20 items x 17 (byte 0 = a learnable key id) | 3196 1 - | 3197 u8 ModelType (0x1237 only).
//   0x1236 ends at 3197 (ModelType 0); 0x1235 ends at 2838 and has no learnable keys.
//
// 0x1234 (2505): 0 SS[19] ModelName | 20 12 - | 32 u8 KeyEntryCount | 33 u16 ModelId | 35 2 -
//   37 111 entries x 21 (name 16, key id, default + 1 as u8, hidden, kind, flag) | 2368 u8 PageCount
//   2369 8 x SS[15] PageNames | 2497 i32 PictureLength (data bytes follow only when above 0)
//   2501 u8 DeviceType | 2502 u8 SplitModel | 2503 u8 SplitCount | 2504 1 -
//
// Oldest (any other version, 103860 bytes, no data bytes follow): 0 SS[19] ModelName | 20 12 -
//   32 u8 key count c | 33 3 - | 36 u16 ModelId | 38 2 - | 40 64 entries x 20 (name 16, key id,
//   default + 1 as u8, hidden, kind; flag = 0xFF) | 1320 u8 PageCount | 1321 8 x SS[15] PageNames
//   1449 3 - | 1452 i32 PictureLength | 1456 102401 picture area | 103857 u8 DeviceType
//   103858 u8 SplitModel | 103859 u8 SplitCount. A split model has 2c entries: c .. 2c-1 repeat
//   0 .. c-1 (name, key id, hidden, kind) with default + 1 raised by 43.
//
// Older layouts leave the fields they lack 0 in memory. A record whose counts do not fit its
// layout or its data (key entries, pages, learnable keys, picture, tables) makes the whole file
// invalid, as does a file that ends inside a record.

#include "core/ModelRecord.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ir::core {

inline constexpr std::uint16_t kModelLayoutF003 = 0xF003;
inline constexpr std::uint16_t kModelLayoutF002 = 0xF002;
inline constexpr std::uint16_t kModelLayoutF001 = 0xF001;
inline constexpr std::uint16_t kModelLayoutF000 = 0xF000;
inline constexpr std::uint16_t kModelLayout1237 = 0x1237;
inline constexpr std::uint16_t kModelLayout1236 = 0x1236;
inline constexpr std::uint16_t kModelLayout1235 = 0x1235;
inline constexpr std::uint16_t kModelLayout1234 = 0x1234;
inline constexpr std::uint16_t kModelLayoutOldest = 0x0000; // any value not listed above

inline constexpr std::size_t kModelFileHeaderSize = 512;
inline constexpr std::int32_t kMaxModelRecords = 10000;

enum class ModelFileResult : std::uint8_t {
    Ok = 0,
    Missing = 1,        // no file, or it cannot be read
    TooManyRecords = 2, // the count is above kMaxModelRecords
    Damaged = 3,        // a count, size or length does not fit the layout or the data
};

// On any failure the list is left empty.
ModelFileResult ReadModelFile(std::span<const std::uint8_t> file, ModelRecords& list);

// The whole file in the given layout. Fields the layout cannot hold are dropped. Throws
// std::invalid_argument for a record the layout cannot carry (more key entries or learnable keys
// than it holds, more than 8 pages, a picture or tables larger than the data, an odd entry count
// for an oldest-layout split model, more than kMaxModelRecords records).
std::vector<std::uint8_t> WriteModelFile(const ModelRecords& list, std::uint16_t version);

} // namespace ir::core
