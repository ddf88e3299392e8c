/*
 * Encodes a learned signal, given as alternating mark and space durations in microseconds, into
 * three upload layouts. The generic and big-endian layouts scale durations to ticks and reduce the
 * signal to a table of at most 16 distinct (mark, space) pairs. A list of 4-bit indexes into that
 * table follows, packed two per byte; the two layouts differ in tick rate, field widths, byte
 * order and limits. The varint layout instead writes every duration at 12 ticks per us as a
 * base-128 value, spelling marks out as carrier pulses unless the carrier is 38 kHz or unknown. On
 * failure each encoder sets error and leaves upload untouched.
 */
#include "HidUploads.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace ir::sim {

namespace {

// Space added by the big-endian layout when the signal ends with a mark, so that the last pair is
// complete.
constexpr std::int32_t kClosingSpaceUs = 20000;
constexpr std::size_t kMaxPairs = 16;

using Pair = std::pair<std::uint64_t, std::uint64_t>; // ticks

// Signs are dropped: -560 and 560 both become 560.
std::vector<std::uint64_t> Magnitudes(const std::vector<std::int32_t>& durationsUs) {
    std::vector<std::uint64_t> values;
    for (const std::int32_t d : durationsUs)
        values.push_back(static_cast<std::uint64_t>(std::llabs(static_cast<std::int64_t>(d))));
    return values;
}

// Pairs of (mark, space) in ticks and the symbol list; false beyond 16 distinct pairs.
bool CollectPairs(const std::vector<std::uint64_t>& us, std::size_t pairCount, std::uint64_t ticksPerUs,
                  std::uint64_t maxMark, std::uint64_t maxSpace, std::vector<Pair>& pairs,
                  std::vector<std::uint8_t>& symbols, std::string& error) {
    // Pair i is made of durations 2i and 2i+1, scaled and then clamped to the layout's field
    // maxima, so pairs that differ only above a maximum merge. Indexes follow first appearance:
    // pairs P, Q, P, R give symbols 0 1 0 2.
    for (std::size_t i = 0; i < pairCount; ++i) {
        const Pair pair{std::min(us[2 * i] * ticksPerUs, maxMark),
                        std::min(us[2 * i + 1] * ticksPerUs, maxSpace)};
        auto it = std::find(pairs.begin(), pairs.end(), pair);
        if (it == pairs.end()) {
            // A 17th distinct pair fails, because a symbol is a 4-bit index.
            if (pairs.size() == kMaxPairs) {
                error = "more than 16 distinct pairs";
                return false;
            }
            pairs.push_back(pair);
            it = pairs.end() - 1;
        }
        symbols.push_back(static_cast<std::uint8_t>(it - pairs.begin()));
    }
    return true;
}

void PutSymbols(const std::vector<std::uint8_t>& symbols, Bytes& out) {
    for (std::size_t i = 0; i < symbols.size(); i += 2) {
        // The first symbol goes in the low nibble and the second in the high one; an odd count
        // pads the last high nibble with 0. Symbols 1, 2, 3 pack as 21 03.
        const std::uint8_t high = i + 1 < symbols.size() ? symbols[i + 1] : 0;
        out.push_back(static_cast<std::uint8_t>(symbols[i] | (high << 4)));
    }
}

void PutLe(Bytes& out, std::uint64_t value, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutBe(Bytes& out, std::uint64_t value, std::size_t count) {
    // Most significant byte first: 0x1234 with count 3 gives 00 12 34.
    for (std::size_t i = count; i-- > 0;)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Seven bits per byte, lowest group first, with the top bit set while more groups follow: 300
// gives AC 02.
void PutVarint(Bytes& out, std::uint64_t value) {
    do {
        std::uint8_t b = value & 0x7F;
        value >>= 7;
        if (value != 0) b |= 0x80;
        out.push_back(b);
    } while (value != 0);
}

} // namespace

bool EncodeGenericUpload(std::int32_t carrierHz, const std::vector<std::int32_t>& durationsUs, Bytes& upload,
                         std::string& error) {
    std::vector<std::uint64_t> us = Magnitudes(durationsUs);
    // A trailing space is dropped so the list ends on a mark. Seven values make 3 pairs plus that
    // final mark, which gets its own field.
    if (us.size() % 2 == 0 && !us.empty()) us.pop_back();
    if (us.size() < 7) {
        error = "needs at least 3 mark/space pairs and a final mark";
        return false;
    }
    std::vector<Pair> pairs;
    std::vector<std::uint8_t> symbols;
    // 3 ticks per us; marks are clamped to 16 bits and spaces to 24.
    if (!CollectPairs(us, us.size() / 2, 3, 0xFFFF, 0xFFFFFF, pairs, symbols, error)) return false;
    // The symbol count has to fit a one-byte header field.
    if (symbols.size() > 255) {
        error = "more than 255 symbols";
        return false;
    }
    std::uint64_t cycles = 0;
    // Carrier cycles in the first pair's mark. A 9000 us mark is 27000 ticks, which is 9000 us
    // again, and at 38000 Hz that gives 342 cycles.
    if (carrierHz > 0)
        cycles = std::min<std::uint64_t>(
            std::llround(static_cast<double>(pairs[0].first / 3) * carrierHz / 1e6), 0xFFFF);
    // Header: AA 00, the pair count, the symbol count, then the cycles and the final mark in
    // ticks, each 2 bytes little-endian. Each pair then takes 8 bytes: mark 2, space 3 and zero 3.
    upload = {0xAA, 0x00, static_cast<std::uint8_t>(pairs.size()), static_cast<std::uint8_t>(symbols.size())};
    PutLe(upload, cycles, 2);
    PutLe(upload, std::min<std::uint64_t>(us.back() * 3, 0xFFFF), 2);
    for (const auto& [mark, space] : pairs) {
        PutLe(upload, mark, 2);
        PutLe(upload, space, 3);
        PutLe(upload, 0, 3);
    }
    PutSymbols(symbols, upload);
    return true;
}

bool EncodeVarintUpload(std::int32_t carrierHz, const std::vector<std::int32_t>& durationsUs, Bytes& upload,
                        std::string& error) {
    constexpr std::uint64_t kTicksPerUs = 12;
    const bool fixed38k = carrierHz == 38000;
    std::vector<std::uint64_t> ticks;
    const std::vector<std::uint64_t> us = Magnitudes(durationsUs);
    for (std::size_t i = 0; i < us.size(); ++i) {
        const std::uint64_t total = us[i] * kTicksPerUs;
        // Spaces, zero-length marks and marks with a 38 kHz or unknown carrier stay a single
        // value.
        if (i % 2 == 1 || fixed38k || carrierHz <= 0 || total == 0) {
            ticks.push_back(total);
            continue;
        }
        // At 40000 Hz the period is 300 ticks, 150 on and 150 off. A 560 us mark is 6720 ticks, or
        // 22 pulses, written as 21 on/off pairs and a final value of 420.
        const auto period = static_cast<std::uint64_t>(std::llround(12e6 / carrierHz));
        const std::uint64_t on = std::max<std::uint64_t>(period / 2, 1);
        const std::uint64_t off = std::max<std::uint64_t>(period - on, 1);
        const std::uint64_t pulses = std::max<std::uint64_t>(total / (on + off), 1);
        for (std::uint64_t p = 0; p + 1 < pulses; ++p) {
            ticks.push_back(on);
            ticks.push_back(off);
        }
        // The last value takes the remainder, so the values written for one mark always add up to
        // its total.
        ticks.push_back(total - (pulses - 1) * (on + off));
    }
    if (ticks.size() > 0xFFFF) {
        error = "more than 65535 values";
        return false;
    }
    Bytes values;
    for (const std::uint64_t t : ticks)
        PutVarint(values, t);
    // The length counts the 6 header bytes plus the varint values.
    const std::size_t length = 6 + values.size();
    if (length > 0xFFFF) {
        error = "upload longer than 65535 bytes";
        return false;
    }
    // The second byte is 2 when the carrier is exactly 38000 Hz and 4 otherwise, including an
    // unknown carrier.
    upload = {0xAA, static_cast<std::uint8_t>(fixed38k ? 2 : 4)};
    PutLe(upload, ticks.size(), 2);
    PutLe(upload, length, 2);
    upload.insert(upload.end(), values.begin(), values.end());
    return true;
}

bool EncodePairsBigEndianUpload(std::int32_t carrierHz, const std::vector<std::int32_t>& durationsUs,
                                Bytes& upload, std::string& error) {
    std::vector<std::uint64_t> us = Magnitudes(durationsUs);
    // An odd count gets the closing space, so every mark has a pair.
    if (us.size() % 2 == 1) us.push_back(kClosingSpaceUs);
    std::vector<Pair> pairs;
    std::vector<std::uint8_t> symbols;
    // 2 ticks per us; spaces may use the full 32 bits.
    if (!CollectPairs(us, us.size() / 2, 2, 0xFFFF, 0xFFFFFFFF, pairs, symbols, error)) return false;
    if (symbols.size() < 3 || symbols.size() > 0xFFFF) {
        error = "needs 3 to 65535 mark/space pairs";
        return false;
    }
    std::uint64_t edges = 0;
    if (carrierHz > 0)
        edges = std::min<std::uint64_t>(
            std::llround(2.0 * static_cast<double>(pairs[0].first / 2) * carrierHz / 1e6), 0xFFFF);
    // Header: AA 00, the symbol count (2, BE), the pair count, the edges (2, BE) and 00. Each pair
    // then takes 8 bytes: mark 2, space 4 and zero 2.
    upload = {0xAA, 0x00};
    PutBe(upload, symbols.size(), 2);
    upload.push_back(static_cast<std::uint8_t>(pairs.size()));
    PutBe(upload, edges, 2);
    upload.push_back(0x00);
    for (const auto& [mark, space] : pairs) {
        PutBe(upload, mark, 2);
        PutBe(upload, space, 4);
        PutBe(upload, 0, 2);
    }
    PutSymbols(symbols, upload);
    return true;
}

} // namespace ir::sim
