// Pair table of a waveform.
//
// Bytes, little-endian:
//   0       u8        P, number of distinct pairs
//   1 + 5k  u16       pair k: mark in us
//   3 + 5k  u24       pair k: space magnitude in us
//   1 + 5P  n x u8    pair index of each (mark, space) pair of the waveform, in order

#include "engine/PairTable.h"

#include "engine/WaveHelpers.h"

#include <algorithm>
#include <limits>

namespace ir::engine {

namespace {

constexpr std::size_t kTableEntryBytes = 5;
constexpr float kPairTolerance = 0.15f;
// Both compared values are magnitudes, so only the mark tolerance ever applies.
constexpr float kUnusedSpaceTolerance = 0.12f;

// |d|, kept in Int32 for DurationMatches; only INT32_MIN is changed, and it fits no field anyway.
std::int32_t magnitude(std::int32_t d) {
    if (d == std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::max();
    return d < 0 ? -d : d;
}

struct TableEntry {
    std::int32_t markUs = 0;
    std::int32_t spaceUs = 0; // magnitude
};

} // namespace

ByteArray BuildPairTable(const Int32List& waveUs) {
    std::vector<TableEntry> entries;
    ByteArray indices;
    indices.reserve(waveUs.size() / 2);
    for (std::size_t i = 0; i + 1 < waveUs.size(); i += 2) {
        const std::int32_t markUs = magnitude(waveUs[i]);
        const std::int32_t spaceUs = magnitude(waveUs[i + 1]);
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const TableEntry& e) {
            return DurationMatches(markUs, e.markUs, kPairTolerance, kUnusedSpaceTolerance) &&
                   DurationMatches(spaceUs, e.spaceUs, kPairTolerance, kUnusedSpaceTolerance);
        });
        if (found != entries.end()) {
            indices.push_back(static_cast<std::uint8_t>(found - entries.begin()));
            continue;
        }
        // Cutting a value to its field would make another pair of it; such a wave has no table.
        if (markUs > kMaxPairMarkUs || spaceUs > kMaxPairSpaceUs || entries.size() >= kMaxTablePairs)
            return {};
        indices.push_back(static_cast<std::uint8_t>(entries.size()));
        entries.push_back({markUs, spaceUs});
    }

    ByteArray table;
    table.reserve(1 + kTableEntryBytes * entries.size() + indices.size());
    table.push_back(static_cast<std::uint8_t>(entries.size()));
    for (const TableEntry& e : entries) {
        const auto mark = static_cast<std::uint32_t>(e.markUs);
        const auto space = static_cast<std::uint32_t>(e.spaceUs);
        table.push_back(static_cast<std::uint8_t>(mark));
        table.push_back(static_cast<std::uint8_t>(mark >> 8));
        table.push_back(static_cast<std::uint8_t>(space));
        table.push_back(static_cast<std::uint8_t>(space >> 8));
        table.push_back(static_cast<std::uint8_t>(space >> 16));
    }
    table.insert(table.end(), indices.begin(), indices.end());
    return table;
}

bool ReadPairTable(std::span<const std::uint8_t> table, DurationPairs& pairsUs, ByteArray& indices) {
    pairsUs.clear();
    indices.clear();
    if (table.empty()) return false;
    const std::size_t pairCount = table[0];
    const std::size_t indexStart = 1 + kTableEntryBytes * pairCount;
    if (table.size() < indexStart) return false;
    for (std::size_t k = 0; k < pairCount; ++k) {
        const std::size_t at = 1 + kTableEntryBytes * k;
        const std::int64_t mark = table[at] | (table[at + 1] << 8);
        const std::int64_t space = table[at + 2] | (table[at + 3] << 8) | (table[at + 4] << 16);
        pairsUs.push_back({mark, -space});
    }
    const auto rest = table.subspan(indexStart);
    if (std::any_of(rest.begin(), rest.end(), [&](std::uint8_t index) { return index >= pairCount; })) {
        pairsUs.clear();
        return false;
    }
    indices.assign(rest.begin(), rest.end());
    return true;
}

} // namespace ir::engine
