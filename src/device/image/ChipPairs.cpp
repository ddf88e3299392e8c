/*
 * Turns fixed waveform text into tagged (mark, space) pairs and stores a protocol's distinct pairs
 * in the five-byte form described in the header. SplitFixedWave handles leading spaces by tag and
 * pads a trailing mark with a zero space. ChipPairTable merges equal pairs so the stream can refer
 * to each by a six-bit index; Write then converts them to ticks.
 */
#include "device/image/ChipPairs.h"

#include "device/image/ChipUnits.h"
#include "engine/TextHelpers.h"

#include <algorithm>

namespace ir::device {

using namespace ir::engine;

namespace {

std::int64_t magnitude(std::int64_t d) {
    return d < 0 ? -d : d;
}

} // namespace

std::vector<ChipPair> SplitFixedWave(std::string_view text, std::int32_t periodUs) {
    Int32List parsed = StrToIntList(text, ',');
    std::vector<std::int64_t> list(parsed.begin(), parsed.end());
    // The open-length value becomes an ordinary space of one whole period.
    for (std::int64_t& d : list)
        if (d == kOpenLengthSpace) d = -std::int64_t{periodUs};
    std::vector<ChipPair> pairs;
    if (list.empty()) return pairs;
    // Leading space, traced: "-500,300" gives (300, 500) tagged space-first; "-500,300,-200" gives
    // (0, 500) space-only, then (300, 200). Four or more values get a 0 mark in front, so
    // "-500,300,-200,400" pairs as (0,500), (300,200), (400,0).
    if (list[0] < 0) {
        switch (list.size()) {
        case 1:
            return {{0, magnitude(list[0]), kTagSpaceOnly}};
        case 2:
            return {{magnitude(list[1]), magnitude(list[0]), kTagSpaceFirst}};
        case 3:
            return {{0, magnitude(list[0]), kTagSpaceOnly},
                    {magnitude(list[1]), magnitude(list[2]), kTagPlain}};
        default:
            list.insert(list.begin(), 0);
            break;
        }
    }
    bool lastMarkAlone = false;
    // A trailing mark gets space 0 to complete its pair, which is then tagged no-space:
    // "600,-300,600" gives (600,300) and (600,0).
    if (list.back() > 0) {
        list.push_back(0);
        lastMarkAlone = true;
    }
    for (std::size_t i = 0; i + 1 < list.size(); i += 2)
        pairs.push_back({magnitude(list[i]), magnitude(list[i + 1]), kTagPlain});
    if (lastMarkAlone) pairs.back().tag = kTagNoSpace;
    return pairs;
}

std::size_t ChipPairTable::Add(const ChipPair& pair) {
    // Equality covers the tag too, so equal durations with different tags take separate entries.
    const auto found = std::find(pairs_.begin(), pairs_.end(), pair);
    if (found != pairs_.end()) return static_cast<std::size_t>(found - pairs_.begin());
    pairs_.push_back(pair);
    return pairs_.size() - 1;
}

bool ChipPairTable::Write(ByteArray& out, double tickUs) const {
    for (const ChipPair& pair : pairs_) {
        const std::int64_t markTicks = UsToTicks(static_cast<double>(pair.markUs), tickUs);
        const std::int64_t spaceTicks = UsToTicks(static_cast<double>(pair.spaceUs), tickUs);
        // Marks have 16 bits and spaces 20 bits, because the tag fills bits 20-23. On false, bytes
        // of earlier pairs stay appended to out.
        if (markTicks > 0xFFFF || spaceTicks > 0xFFFFF) return false;
        const std::uint32_t spaceWord =
            (std::uint32_t{pair.tag} << 20) | static_cast<std::uint32_t>(spaceTicks);
        const auto markLow = static_cast<std::uint8_t>(markTicks & 0xFF);
        const auto spaceLow = static_cast<std::uint8_t>(spaceWord & 0xFF);
        // A low byte of 0 is written as 1, so 256 ticks are stored as 257.
        out.push_back(markLow == 0 ? 1 : markLow);
        out.push_back(static_cast<std::uint8_t>((markTicks >> 8) & 0xFF));
        out.push_back(spaceLow == 0 ? 1 : spaceLow);
        out.push_back(static_cast<std::uint8_t>((spaceWord >> 8) & 0xFF));
        out.push_back(static_cast<std::uint8_t>((spaceWord >> 16) & 0xFF));
    }
    return true;
}

} // namespace ir::device
