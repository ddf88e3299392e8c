/*
 * Converts durations between microseconds and the stored timing values, and the carrier frequency
 * to and from its two header bytes. MarkValue, SpaceValue and the Append functions work in thirds
 * of a microsecond less an overhead and write complemented little-endian words; the read-back
 * functions undo that.
 */
#include "device/image/KeyCodeTiming.h"

#include <algorithm>
#include <cmath>

namespace ir::device {

namespace {

// For example, 38 kHz rounds to a 26 us period.
std::int64_t carrierPeriodUs(std::int32_t carrierHz) {
    return static_cast<std::int64_t>(std::nearbyint(1000000.0 / carrierHz));
}

// Stores the two's complement of the low 16 bits, low byte first; for example, 3 becomes the bytes
// FD FF, and 0 stays 0.
void appendComplementWord(engine::ByteArray& out, std::int64_t value) {
    const auto word = static_cast<std::uint16_t>((0x10000 - (value & 0xFFFF)) & 0xFFFF);
    out.push_back(static_cast<std::uint8_t>(word & 0xFF));
    out.push_back(static_cast<std::uint8_t>(word >> 8));
}

std::int64_t complementWord(std::uint8_t low, std::uint8_t high) {
    const std::int64_t word = low | (high << 8);
    return (0x10000 - word) & 0xFFFF;
}

} // namespace

std::int64_t MarkValue(std::int64_t markUs, std::int32_t markOffset) {
    return std::max<std::int64_t>(3 * markUs - markOffset, kMinMarkValue);
}

std::int64_t SpaceValue(std::int64_t spaceUs, bool withCarrier, std::int64_t markValueBefore,
                        std::int32_t openBase) {
    const std::int64_t thirds = 3 * (spaceUs < 0 ? -spaceUs : spaceUs);
    // For example, 600 us is 1800 thirds, long, giving 1710; 300 us is 900 thirds, short, giving
    // 867.
    std::int64_t a = thirds >= kLongSpaceFrom ? thirds - openBase : thirds - kShortSpaceOffset;
    a = std::max<std::int64_t>(a, 1);
    // Without a carrier, a long mark lowers the floor; for example, w = 100 allows 185.
    return std::max<std::int64_t>(a, withCarrier ? kMinSpaceValue : kMinSpaceValue - markValueBefore);
}

bool AppendMarkValue(engine::ByteArray& out, std::int64_t markValue) {
    if (markValue < 0 || markValue > 0xFFFF) return false;
    appendComplementWord(out, markValue);
    return true;
}

bool AppendSpaceValue(engine::ByteArray& out, std::int64_t spaceValue) {
    if (spaceValue < 0 || spaceValue > 0xFFFFFF) return false;
    appendComplementWord(out, spaceValue);
    out.push_back(static_cast<std::uint8_t>((spaceValue >> 16) & 0xFF));
    return true;
}

std::int32_t MarkUsFromWord(std::uint16_t word, bool irregular) {
    const std::int64_t w =
        complementWord(static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8));
    // Regular templates read a stored 3 as (3 + 52) / 3 = 18 us.
    if (irregular && w <= kMinMarkValue) return kShortestMarkUs;
    return static_cast<std::int32_t>((w + kMarkOffset) / 3);
}

std::int64_t SpaceValueOf(std::span<const std::uint8_t, 3> bytes) {
    return complementWord(bytes[0], bytes[1]) + 0x10000 * std::int64_t{bytes[2]};
}

std::int64_t SpaceUsFromValue(std::int64_t spaceValue) {
    // The compiler chose the short overhead when three times the space stayed below the limit.
    const std::int64_t shortThirds = spaceValue + kShortSpaceOffset;
    // For example, 867 gives 900, below the limit, so 300 us; 1710 gives 1743, not below it, so
    // 1800 thirds and 600 us.
    const std::int64_t thirds = shortThirds < kLongSpaceFrom ? shortThirds : spaceValue + kOpenDurationBase;
    return thirds / 3;
}

std::uint8_t CarrierByte2(std::int32_t carrierHz) {
    if (carrierHz <= 0) return 0;
    // For example, a 26 us period gives 8 - 26 = -18, stored as 0xEE.
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(8 - carrierPeriodUs(carrierHz)) & 0xFF);
}

std::uint8_t CarrierByte3(std::int32_t carrierHz) {
    if (carrierHz <= 0) return 0;
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(7 - 2 * carrierPeriodUs(carrierHz)) & 0xFF);
}

std::int32_t CarrierFromByte2(std::uint8_t byte2) {
    if (byte2 == 0) return 0;
    // For example, (8 - 0xEE) mod 256 = 26, which reads back as 38462 Hz.
    const std::int32_t periodUs = (8 - byte2) & 0xFF;
    if (periodUs == 0) return 0;
    return static_cast<std::int32_t>(std::nearbyint(1000000.0 / periodUs));
}

} // namespace ir::device
