// Learning blocks.
//
// Block, little-endian (durations in units of 1/3.6 us):
//   0          u8        0 (anything else: no code)
//   1          u8        carrier code: round(3580000 / (carrierHz - 1)), low 8 bits; 0 = none
//   2          u8        N, distinct (mark, space) pairs
//   3 + 5p     u16       mark of pair p
//   5 + 5p     u24       space magnitude of pair p
//   3 + 5N     u8        M, (mark, space) pairs of the waveform
//   4 + 5N     u8        0
//   5 + 5N     ..63      M pair indexes, 4 bits each, two per byte, the earlier in the low nibble

#include "device/image/LearningBlocks.h"

#include "engine/PairTable.h"

namespace ir::device {

using engine::ByteArray;
using engine::DurationPairs;
using engine::Int32List;
using engine::RawWave;

namespace {

constexpr std::int64_t kCarrierClock = 3580000;
constexpr std::size_t kPairBytes = 5;
constexpr std::size_t kPairsOffset = 3;

// num / den to the nearest integer, halves to even; num >= 0, den > 0. Integer arithmetic keeps
// the halves exact (x / 3.6 has real ties, e.g. 9 units).
std::int64_t roundHalfEven(std::int64_t num, std::int64_t den) {
    std::int64_t q = num / den;
    const std::int64_t twiceRest = 2 * (num % den);
    if (twiceRest > den || (twiceRest == den && (q & 1) != 0)) ++q;
    return q;
}

std::int64_t magnitude(std::int64_t v) {
    return v < 0 ? -v : v;
}

// A duration in 0.1 us to us, halves to even, sign kept.
std::int32_t to1us(std::int32_t d01us) {
    const auto us = static_cast<std::int32_t>(roundHalfEven(magnitude(d01us), 10));
    return d01us < 0 ? -us : us;
}

std::size_t indexOffset(std::size_t pairCount) {
    return 5 + kPairBytes * pairCount;
}

} // namespace

std::uint8_t LearnCarrierCode(std::int32_t carrierHz) {
    if (carrierHz <= 1) return 0;
    return static_cast<std::uint8_t>(roundHalfEven(kCarrierClock, std::int64_t{carrierHz} - 1) & 0xFF);
}

std::int32_t LearnCarrierHz(std::uint8_t code) {
    if (code == 0) return 0;
    return static_cast<std::int32_t>(roundHalfEven(kCarrierClock, code) + 1);
}

std::int64_t UsToLearnUnits(std::int64_t us) {
    // x 3.6 = x 18 / 5.
    return roundHalfEven(magnitude(us) * 18, 5);
}

std::int64_t LearnUnitsToUs(std::int64_t units) {
    return roundHalfEven(magnitude(units) * 5, 18);
}

bool LearnBlockFits(std::size_t pairCount, std::size_t indexCount) {
    if (pairCount == 0 || pairCount > kMaxLearnBlockPairs) return false;
    return indexOffset(pairCount) + (indexCount + 1) / 2 <= kLearnBlockSize;
}

LearnBlock EncodeLearnBlock(const RawWave& wave, bool divide) {
    const LearnBlock empty{};
    Int32List waveUs;
    if (divide) {
        if (wave.durations01us.size() < 3) return empty;
        waveUs.reserve(wave.durations01us.size());
        for (const std::int32_t d : wave.durations01us)
            waveUs.push_back(to1us(d));
    } else {
        waveUs = wave.durations01us;
    }

    DurationPairs pairsUs;
    ByteArray indices;
    if (!engine::ReadPairTable(engine::BuildPairTable(waveUs), pairsUs, indices)) return empty;
    if (!LearnBlockFits(pairsUs.size(), indices.size())) return empty;

    LearnBlock block{};
    std::size_t at = kPairsOffset;
    for (const engine::DurationPair& pair : pairsUs) {
        const std::int64_t markUs = magnitude(pair.mark);
        const std::int64_t spaceUs = magnitude(pair.space);
        // Cutting a value to its field would store another duration.
        if (markUs > kMaxLearnMarkUs || spaceUs > kMaxLearnSpaceUs) return empty;
        const auto mark = static_cast<std::uint32_t>(UsToLearnUnits(markUs));
        const auto space = static_cast<std::uint32_t>(UsToLearnUnits(spaceUs));
        block[at] = static_cast<std::uint8_t>(mark);
        block[at + 1] = static_cast<std::uint8_t>(mark >> 8);
        block[at + 2] = static_cast<std::uint8_t>(space);
        block[at + 3] = static_cast<std::uint8_t>(space >> 8);
        block[at + 4] = static_cast<std::uint8_t>(space >> 16);
        at += kPairBytes;
    }
    block[at] = static_cast<std::uint8_t>(indices.size());
    const std::size_t first = indexOffset(pairsUs.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const std::uint8_t nibble = indices[i] & 0x0F;
        block[first + i / 2] |= static_cast<std::uint8_t>(i % 2 == 0 ? nibble : nibble << 4);
    }
    block[2] = static_cast<std::uint8_t>(pairsUs.size());
    block[1] = LearnCarrierCode(wave.carrierHz);
    return block;
}

bool DecodeLearnBlock(std::span<const std::uint8_t> block, RawWave& wave) {
    wave = {};
    if (block.size() != kLearnBlockSize || block[0] != 0) return false;
    const std::size_t pairCount = block[2];
    if (pairCount == 0 || pairCount > kMaxReadLearnBlockPairs) return false;
    const std::size_t countAt = kPairsOffset + kPairBytes * pairCount;
    if (countAt >= block.size()) return false;
    const std::size_t indexCount = block[countAt];
    const std::size_t first = indexOffset(pairCount);
    // A block without indexes holds no waveform.
    if (indexCount == 0 || first + (indexCount + 1) / 2 > block.size()) return false;

    RawWave out;
    out.durations01us.reserve(2 * indexCount);
    for (std::size_t i = 0; i < indexCount; ++i) {
        const std::uint8_t byte = block[first + i / 2];
        const std::size_t index = i % 2 == 0 ? (byte & 0x0F) : (byte >> 4);
        if (index >= pairCount) return false;
        const std::size_t at = kPairsOffset + kPairBytes * index;
        const std::int64_t mark = block[at] | (block[at + 1] << 8);
        const std::int64_t space = block[at + 2] | (block[at + 3] << 8) | (block[at + 4] << 16);
        // At most 4660338 us x 10: within Int32.
        out.durations01us.push_back(static_cast<std::int32_t>(LearnUnitsToUs(mark) * 10));
        out.durations01us.push_back(static_cast<std::int32_t>(-LearnUnitsToUs(space) * 10));
    }
    out.carrierHz = LearnCarrierHz(block[1]);
    wave = std::move(out);
    return true;
}

std::int32_t KeyIdToLearnBlock(const core::Project& info, std::int32_t keyId) {
    if (info.LearnableKeyCount == info.KeyEntryCount) return keyId - 48;
    if (info.SlotCount >= 8) {
        switch (keyId) {
        case 56:
            return 1;
        case 16:
            return 2;
        case 19:
            return 3;
        case 21:
            return 4;
        case 29:
            return 5;
        default:
            return keyId - 56;
        }
    }
    if (info.SlotCount >= 4) {
        switch (keyId) {
        case 13:
            return 1;
        case 16:
            return 2;
        case 19:
            return 3;
        case 21:
            return 4;
        case 29:
            return 5;
        case 56:
            return 0;
        case 57:
            return 6;
        case 65:
            return 7;
        default:
            return keyId;
        }
    }
    return keyId;
}

} // namespace ir::device
