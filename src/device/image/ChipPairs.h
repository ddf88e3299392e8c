#pragma once
// Fixed pieces of a chip protocol code: a fixed waveform text cut into (mark, space) pairs, and
// the protocol's table of distinct pairs.
//
// A pair is stored in 5 bytes: a 16-bit mark in ticks, then a 24-bit space word whose bits 20-23
// are the tag and bits 0-19 the space in ticks (little-endian). The low byte of the mark and the
// first byte of the space word are never 0 (a 0 is written as 1).

#include "engine/IrTypes.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace ir::device {

// Space word tags.
inline constexpr std::uint8_t kTagPlain = 0;       // the space follows the mark
inline constexpr std::uint8_t kTagNoSpace = 1;     // a last mark without space (space 0)
inline constexpr std::uint8_t kTagSpaceFirst = 2;  // the space comes before the mark
inline constexpr std::uint8_t kTagSpaceOnly = 4;   // a space without mark (mark 0)
inline constexpr std::uint8_t kTagAlternative = 8; // the first alternative of a "|" field

inline constexpr std::size_t kChipPairBytes = 5;
inline constexpr std::size_t kMaxChipPairs = 64; // a stream byte has 6 bits for the index

struct ChipPair {
    std::int64_t markUs = 0;  // magnitude
    std::int64_t spaceUs = 0; // magnitude
    std::uint8_t tag = kTagPlain;

    bool operator==(const ChipPair&) const = default;
};

// Pairs of a fixed waveform text; "-x" stands for the whole frame period. Empty when the text
// does not parse.
std::vector<ChipPair> SplitFixedWave(std::string_view text, std::int32_t periodUs);

class ChipPairTable {
  public:
    // Index of the pair, added when new.
    std::size_t Add(const ChipPair& pair);
    std::size_t size() const { return pairs_.size(); }
    // False when a mark or space does not fit its ticks field.
    bool Write(engine::ByteArray& out, double tickUs) const;

  private:
    std::vector<ChipPair> pairs_;
};

} // namespace ir::device
