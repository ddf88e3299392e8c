#pragma once
// Learning blocks: the code of one learnable key (or macro step) as the remote keeps it outside
// its memory image, 64 bytes per key at the model's own learning base address.
//
// Block, little-endian (durations in units of 1/3.6 us, i.e. round(us x 3.6)):
//   0          u8        0 (anything else: the block holds no code; erased blocks read 0xFF)
//   1          u8        carrier code: round(3580000 / (carrierHz - 1)), low 8 bits; 0 = none
//   2          u8        N, distinct (mark, space) pairs
//   3 + 5p     u16       mark of pair p
//   5 + 5p     u24       space magnitude of pair p
//   3 + 5N     u8        M, (mark, space) pairs of the waveform
//   4 + 5N     u8        0
//   5 + 5N     ..63      M pair indexes, 4 bits each, two per byte, the earlier in the low nibble
//
// Read back: carrier = round(3580000 / code) + 1 Hz, every value round(units / 3.6) us. Whole
// microseconds survive the trip exactly; a waveform comes back as its pair table, so pairs that
// joined a table entry (within 15 %) read back as that entry.

#include "core/Project.h"
#include "engine/IrTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ir::device {

inline constexpr std::size_t kLearnBlockSize = 64;
// Blocks are written and read as 16 four-byte device words.
inline constexpr std::size_t kLearnBlockWords = 16;
inline constexpr std::size_t kLearnWordBytes = 4;
// An index has 4 bits, so a written block names at most 16 pairs.
inline constexpr std::size_t kMaxLearnBlockPairs = 16;
// Blocks read from a remote are accepted with up to 32 pairs (they still have to fit the block).
inline constexpr std::size_t kMaxReadLearnBlockPairs = 32;
// Largest values the 16-bit mark and 24-bit space fields hold, in us.
inline constexpr std::int64_t kMaxLearnMarkUs = 18204;    // 65535 / 3.6
inline constexpr std::int64_t kMaxLearnSpaceUs = 4660337; // 16777215 / 3.6

using LearnBlock = std::array<std::uint8_t, kLearnBlockSize>;

// round(3580000 / (carrierHz - 1)), low 8 bits; 0 for no carrier (0 or below), and for 1 Hz,
// which has no period to divide by.
std::uint8_t LearnCarrierCode(std::int32_t carrierHz);
// round(3580000 / code) + 1; 0 for code 0.
std::int32_t LearnCarrierHz(std::uint8_t code);

// round(|us| x 3.6) and back, halves to even.
std::int64_t UsToLearnUnits(std::int64_t us);
std::int64_t LearnUnitsToUs(std::int64_t units);

// Whether N distinct pairs and M pair indexes fit one block.
bool LearnBlockFits(std::size_t pairCount, std::size_t indexCount);

// The block of a waveform. divide: durations are in 0.1 us (rounded to us, halves to even; fewer
// than 3 durations give no code); otherwise they are in us. The pairs are those of
// BuildPairTable. A waveform the block cannot hold whole gives 64 zero bytes, which the remote
// treats as no code: no pair, more than 16 distinct pairs, indexes past byte 63, a mark above
// kMaxLearnMarkUs or a space above kMaxLearnSpaceUs.
LearnBlock EncodeLearnBlock(const engine::RawWave& wave, bool divide);

// The waveform (0.1 us, marks positive) and carrier of a block read from a remote. False, wave
// emptied, unless the data is 64 bytes, byte 0 is 0, N is 1 to 32, M is at least 1 and every
// index lies within the block and names one of the N pairs.
bool DecodeLearnBlock(std::span<const std::uint8_t> block, engine::RawWave& wave);

// Block number of a learnable key by its key id. May be negative for a key id the model's rule
// does not expect; callers skip such keys.
std::int32_t KeyIdToLearnBlock(const core::Project& info, std::int32_t keyId);

} // namespace ir::device
