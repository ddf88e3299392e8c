#pragma once
// Digit arithmetic on field values as the device compilers need it: 64 bits wide, digits counted
// from 0 = least significant. Bases are 2 to 16; digits beyond 64 bits are lost.

#include "engine/IrTypes.h"

#include <cstdint>

namespace ir::device {

// Bits one digit of a base takes: 1, 2, 3 or 4 (base 2, 4, 8, 16).
std::int32_t BitsOfBase(std::int32_t base);

// The `count` low digits in reverse order (digit 0 becomes digit count - 1).
std::uint64_t ReverseValueDigits(std::uint64_t value, std::int32_t count, std::int32_t base);
// Digits low..high of the value, as a number of high - low + 1 digits.
std::uint64_t ValueDigitRange(std::uint64_t value, std::int32_t low, std::int32_t high, std::int32_t base);
// The low `bits` bits of the value.
std::uint64_t LowBits(std::uint64_t value, std::int32_t bits);
// The low `bits` bits inverted, the rest cleared.
std::uint64_t ComplementBits(std::uint64_t value, std::int32_t bits);
// Each of the `count` low digits of the value as one hexadecimal digit.
std::uint64_t DigitsToHex(std::uint64_t value, std::int32_t count, std::int32_t base);
// A binary value whose ones alternate between two symbols: bit p (least significant first)
// becomes base-4 digit 0 for a 0, and for a 1 digit 3 when digitsBefore + p + 1 is odd, else 1.
std::uint64_t MakeAlternatingDigits(std::uint64_t value, std::int32_t count, std::int32_t digitsBefore);
// The low `count` bytes, least significant first.
void AppendLowBytes(engine::ByteArray& out, std::uint64_t value, std::int32_t count);

} // namespace ir::device
