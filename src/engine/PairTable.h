#pragma once
// Pair table of a waveform: its distinct (mark, space) pairs and one pair index per pair, the
// form the device raw code, the learning blocks and the run-time protocols start from.
//
// Bytes, little-endian:
//   0       u8        P, number of distinct pairs
//   1 + 5k  u16       pair k: mark in us
//   3 + 5k  u24       pair k: space magnitude in us
//   1 + 5P  n x u8    pair index of each (mark, space) pair of the waveform, in order

#include "engine/IrTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace ir::engine {

inline constexpr std::int64_t kMaxPairMarkUs = 0xFFFF;
inline constexpr std::int64_t kMaxPairSpaceUs = 0xFFFFFF;
// P is one byte.
inline constexpr std::size_t kMaxTablePairs = 255;

// Pairs are durations 2k and 2k + 1 of the waveform (us), compared by magnitude; a final lone
// mark is ignored. A pair joins the first entry whose mark and space both lie within 15 %,
// otherwise it is added. Empty when a pair to be added does not fit its fields (mark above
// 16 bits, space above 24 bits) or a 256th distinct pair turns up: such a wave has no table.
ByteArray BuildPairTable(const Int32List& waveUs);

// The table's pairs (us, spaces negative) and pair indices. False, both cleared, when the data is
// shorter than its count says or an index names no pair. Every byte after the pairs is an index.
bool ReadPairTable(std::span<const std::uint8_t> table, DurationPairs& pairsUs, ByteArray& indices);

} // namespace ir::engine
