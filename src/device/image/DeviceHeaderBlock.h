#pragma once
// The 32-byte header block that starts every memory image, and the 36-byte configuration block a
// remote answers with (its model id, the id's complement, then the header).
//
// Header (multi-byte values little-endian; image offsets, image byte 0 at device address 16):
//   0   4 x u16  code-set id of slots 0..3 when the slot holds a factory set, else 0xFFFF
//   8   4 x u8   kind of slots 0..3: 0 factory set, 1 fixed set, 2 other; 0 beyond the tabs
//   12  u16      image offset of the name block
//   14  u8       length of the name block
//   15  4 x u8   key records of key lists 0..3
//   19  u8       tab count
//   20  u8       year - 2000     21 u8 month     22 u8 day     23 u8 hour
//   24  u8       0
//   25  u16      write counter
//   27  u8       sum of image bytes 32 up to the end of the key records; 0 when byte 29 is 0
//   28  u8       check byte: 0xCC + the sum of bytes 0..27
//   29  u8       protocols in the image; 0 when every slot holds a factory set
//   30  u16      image offset just after the last key record
// Configuration block: u16 model id, u16 its bitwise complement, the header.

#include <cstddef>
#include <cstdint>
#include <span>

namespace ir::device {

inline constexpr std::size_t kDeviceHeaderSize = 32;
inline constexpr std::size_t kConfigBlockSize = 36;

inline constexpr std::size_t kHeaderCodeSetIds = 0;
inline constexpr std::size_t kHeaderSlotKinds = 8;
inline constexpr std::size_t kHeaderNameOffset = 12;
inline constexpr std::size_t kHeaderNameLength = 14;
inline constexpr std::size_t kHeaderKeyCounts = 15;
inline constexpr std::size_t kHeaderTabCount = 19;
inline constexpr std::size_t kHeaderYear = 20;
inline constexpr std::size_t kHeaderMonth = 21;
inline constexpr std::size_t kHeaderDay = 22;
inline constexpr std::size_t kHeaderHour = 23;
inline constexpr std::size_t kHeaderZero = 24;
inline constexpr std::size_t kHeaderWriteCounter = 25;
inline constexpr std::size_t kHeaderDataSum = 27;
inline constexpr std::size_t kHeaderCheckByte = 28;
inline constexpr std::size_t kHeaderProtocolCount = 29;
inline constexpr std::size_t kHeaderRecordsEnd = 30;

inline constexpr std::size_t kHeaderSlots = 4;
inline constexpr std::uint16_t kNoCodeSetId = 0xFFFF;
inline constexpr std::uint8_t kCheckByteBase = 0xCC;

// Slot kinds of header bytes 8..11.
inline constexpr std::uint8_t kSlotKindFactory = 0;
inline constexpr std::uint8_t kSlotKindFixed = 1;
inline constexpr std::uint8_t kSlotKindOther = 2;

// Local date and hour as the header stores them.
struct DeviceDateHour {
    std::int32_t year = 2000;
    std::int32_t month = 1; // 1..12
    std::int32_t day = 1;   // 1..31
    std::int32_t hour = 0;  // 0..23
};
DeviceDateHour LocalDateHourNow();

// 0xCC plus the sum of bytes 0..27, modulo 256.
std::uint8_t DeviceHeaderCheckByte(std::span<const std::uint8_t> header);

// True when byte 28 holds the check byte. False for fewer than 32 bytes.
bool VerifyDeviceHeader(std::span<const std::uint8_t> header);
// Writes the check byte into byte 28; nothing for fewer than 32 bytes.
void SetDeviceHeaderChecksum(std::span<std::uint8_t> header);
// True when the second 16-bit word of the configuration block is the complement of the first.
// False for fewer than 4 bytes.
bool IsComplementWord(std::span<const std::uint8_t> configBlock);
// Bytes 20..23: year - 2000 (low 8 bits), month, day, hour. Nothing for fewer than 32 bytes.
void StampDeviceHeaderDate(std::span<std::uint8_t> header, const DeviceDateHour& when);
void StampDeviceHeaderDate(std::span<std::uint8_t> header);

std::uint16_t ImageWord(std::span<const std::uint8_t> bytes, std::size_t offset);
void SetImageWord(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value);

} // namespace ir::device
