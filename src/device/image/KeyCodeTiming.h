#pragma once
// Timing values of a key code template: durations counted in thirds of a microsecond, less what
// the programmer itself spends on each (its overheads), and the carrier bytes.
//
//   mark d      w = max(3d - markOffset, 3), stored as the 16-bit two's complement of w
//   space s     a = 3|s| - openBase when 3|s| >= 1350, else 3|s| - 33; at least 1; with a
//               carrier at least 285, without one at least 285 - w of the mark before it;
//               stored as the 16-bit two's complement of a's low 16 bits, then bits 16-23 of a
//   carrier     byte 2 = 8 - P, byte 3 = 7 - 2P (low 8 bits), P = round(1000000 / carrier Hz)
//
// Reading back inverts these: the carrier period is (8 - byte 2) mod 256, and a space value takes
// back the overhead the compiler took off. A space value between 1260 and 1316 can come from both
// sides of the 1350 limit (3|s| - 33 below it, 3|s| - 90 above); it is read as the shorter one.

#include "engine/IrTypes.h"

#include <cstdint>
#include <span>

namespace ir::device {

inline constexpr std::int32_t kOpenDurationBase = 90; // overhead of long spaces and open lengths
inline constexpr std::int32_t kMarkOffset = 52;       // overhead of a mark
inline constexpr std::int32_t kShortSpaceOffset = 33; // overhead of a short space
inline constexpr std::int32_t kLongSpaceFrom = 1350;  // thirds of a microsecond
inline constexpr std::int32_t kMinSpaceValue = 285;
inline constexpr std::int32_t kMinMarkValue = 3;
// A mark read back from the smallest mark value.
inline constexpr std::int32_t kShortestMarkUs = 10;

std::int64_t MarkValue(std::int64_t markUs, std::int32_t markOffset = kMarkOffset);
std::int64_t SpaceValue(std::int64_t spaceUs, bool withCarrier, std::int64_t markValueBefore,
                        std::int32_t openBase = kOpenDurationBase);
// False when the value does not fit (16 bits for a mark, 24 for a space); nothing is appended then.
bool AppendMarkValue(engine::ByteArray& out, std::int64_t markValue);
bool AppendSpaceValue(engine::ByteArray& out, std::int64_t spaceValue);

// Read-back. irregular: the template's shape is not the regular one (a mark value of 3 or less
// then reads as kShortestMarkUs).
std::int32_t MarkUsFromWord(std::uint16_t word, bool irregular);
// The value of three stored space bytes.
std::int64_t SpaceValueOf(std::span<const std::uint8_t, 3> bytes);
// A space value back in us (positive).
std::int64_t SpaceUsFromValue(std::int64_t spaceValue);

std::uint8_t CarrierByte2(std::int32_t carrierHz);
std::uint8_t CarrierByte3(std::int32_t carrierHz);
// 0 when byte 2 is 0.
std::int32_t CarrierFromByte2(std::uint8_t byte2);

} // namespace ir::device
