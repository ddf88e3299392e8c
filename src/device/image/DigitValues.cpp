/*
 * Treats each digit as a fixed-width group of bits. A base is rounded up to 1..4 bits, digitAt
 * extracts the group at a position and placeDigit shifts a digit into place. Every public
 * transform is a loop of extract and place, so positions beyond 64 bits drop their digits.
 */
#include "device/image/DigitValues.h"

namespace ir::device {

namespace {

std::uint64_t digitAt(std::uint64_t value, std::int32_t position, std::int32_t base) {
    const std::int32_t bits = BitsOfBase(base);
    // A position whose bits would start at bit 64 or above gives 0, since a shift by 64 or more is
    // undefined for a 64-bit value.
    if (position < 0 || std::int64_t{position} * bits >= 64) return 0;
    return (value >> (position * bits)) & ((std::uint64_t{1} << bits) - 1);
}

std::uint64_t placeDigit(std::uint64_t digit, std::int32_t position, std::int32_t bits) {
    if (position < 0 || std::int64_t{position} * bits >= 64) return 0;
    return digit << (position * bits);
}

} // namespace

std::int32_t BitsOfBase(std::int32_t base) {
    // Bases that are not powers of two round up: base 3 takes 2 bits and base 10 takes 4.
    if (base <= 2) return 1;
    if (base <= 4) return 2;
    if (base <= 8) return 3;
    return 4;
}

std::uint64_t ReverseValueDigits(std::uint64_t value, std::int32_t count, std::int32_t base) {
    const std::int32_t bits = BitsOfBase(base);
    std::uint64_t result = 0;
    for (std::int32_t p = 0; p < count; ++p)
        result |= placeDigit(digitAt(value, p, base), count - 1 - p, bits);
    return result;
}

std::uint64_t ValueDigitRange(std::uint64_t value, std::int32_t low, std::int32_t high, std::int32_t base) {
    const std::int32_t bits = BitsOfBase(base);
    std::uint64_t result = 0;
    for (std::int32_t p = low; p <= high; ++p)
        result |= placeDigit(digitAt(value, p, base), p - low, bits);
    return result;
}

std::uint64_t LowBits(std::uint64_t value, std::int32_t bits) {
    if (bits <= 0) return 0;
    if (bits >= 64) return value;
    return value & ((std::uint64_t{1} << bits) - 1);
}

std::uint64_t ComplementBits(std::uint64_t value, std::int32_t bits) {
    if (bits <= 0) return 0;
    if (bits >= 64) return ~value;
    return ~value & ((std::uint64_t{1} << bits) - 1);
}

std::uint64_t DigitsToHex(std::uint64_t value, std::int32_t count, std::int32_t base) {
    std::uint64_t result = 0;
    for (std::int32_t p = 0; p < count; ++p)
        result |= placeDigit(digitAt(value, p, base), p, 4);
    return result;
}

std::uint64_t MakeAlternatingDigits(std::uint64_t value, std::int32_t count, std::int32_t digitsBefore) {
    std::uint64_t result = 0;
    for (std::int32_t p = 0; p < count && p < 64; ++p) {
        if (((value >> p) & 1) == 0) continue;
        // Parity counts the digit's 1-based position within the frame. With digitsBefore 2, bit 0
        // is the third digit (odd) and becomes 3, and bit 1 becomes 1.
        const bool odd = (std::int64_t{digitsBefore} + p + 1) % 2 != 0;
        result |= placeDigit(odd ? 3 : 1, p, 2);
    }
    return result;
}

void AppendLowBytes(engine::ByteArray& out, std::uint64_t value, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i)
        out.push_back(i < 8 ? static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF) : 0);
}

} // namespace ir::device
