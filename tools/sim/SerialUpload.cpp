/*
 * Encodes a mark/space signal as the serial upload. Durations become 4 ticks per microsecond and
 * are grouped into mark/space pairs. Each distinct pair is stored once, and the signal becomes a
 * list of 4-bit indexes into that table. The carrier becomes a one-byte divisor. Any failure
 * leaves upload unchanged and sets error.
 */
#include "SerialUpload.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace ir::sim {

namespace {

constexpr std::int64_t kTicksPerUs = 4;
constexpr std::int32_t kClosingSpaceUs = 20000;

// Signs are dropped and the result is clamped to max. For example, 9000 us gives 36000 ticks,
// while a 20000 us mark gives 80000, clamped to 65535.
std::uint32_t Ticks(std::int32_t us, std::uint32_t max) {
    const std::int64_t ticks = std::llabs(static_cast<std::int64_t>(us)) * kTicksPerUs;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(ticks, max));
}

} // namespace

bool EncodeSerialUpload(std::int32_t carrierHz, const std::vector<std::int32_t>& durationsUs, Bytes& upload,
                        std::string& error) {
    std::vector<std::int32_t> values = durationsUs;
    // An odd count ends with a mark, so a closing space is added to give every mark a space.
    if (values.size() % 2 == 1) values.push_back(kClosingSpaceUs);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    std::vector<std::uint8_t> symbols;
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) {
        // Marks are limited to 16 bits and spaces to 24 bits.
        const std::pair<std::uint32_t, std::uint32_t> pair{Ticks(values[i], 0xFFFF),
                                                           Ticks(values[i + 1], 0xFFFFFF)};
        // Pairs that are equal after clamping share one index, numbered in order of first
        // appearance.
        auto it = std::find(pairs.begin(), pairs.end(), pair);
        if (it == pairs.end()) {
            if (pairs.size() == 16) {
                error = "more than 16 distinct pairs";
                return false;
            }
            pairs.push_back(pair);
            it = pairs.end() - 1;
        }
        symbols.push_back(static_cast<std::uint8_t>(it - pairs.begin()));
    }
    // The symbol count must fit in the one byte written below.
    if (symbols.size() > 255) {
        error = "more than 255 symbols";
        return false;
    }
    std::uint8_t divisor = 0;
    if (carrierHz > 0) {
        // For example, 38000 Hz gives lround(94.2) - 1 = 93. The result is clamped to 1..255, and
        // no carrier (0 or below) leaves 0.
        const long d = std::lround(3580000.0 / carrierHz) - 1;
        divisor = static_cast<std::uint8_t>(std::clamp<long>(d, 1, 255));
    }
    upload = {0x00, divisor, static_cast<std::uint8_t>(pairs.size())};
    for (const auto& [mark, space] : pairs) {
        // Five bytes per pair: the mark as 2 bytes little-endian, then the space as 3 bytes
        // little-endian.
        upload.insert(upload.end(), {static_cast<std::uint8_t>(mark), static_cast<std::uint8_t>(mark >> 8),
                                     static_cast<std::uint8_t>(space), static_cast<std::uint8_t>(space >> 8),
                                     static_cast<std::uint8_t>(space >> 16)});
    }
    upload.push_back(static_cast<std::uint8_t>(symbols.size()));
    upload.push_back(0x00);
    for (std::size_t i = 0; i < symbols.size(); i += 2) {
        const std::uint8_t high = i + 1 < symbols.size() ? symbols[i + 1] : 0;
        // Each byte packs two indexes, the even one in the low nibble. An odd count pads the high
        // nibble with 0; for example, symbols 0 1 2 give 10 02.
        upload.push_back(static_cast<std::uint8_t>(symbols[i] | (high << 4)));
    }
    return true;
}

} // namespace ir::sim
