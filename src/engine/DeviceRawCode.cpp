// Device raw code.
//
// Bytes, little-endian:
//   0         u8        0x88
//   1         u16       total length in bytes, checksum included
//   3         u8        0x0C
//   4         u8        P, number of distinct pairs (at most 16)
//   5         u8        carrier period: round(1000000 / carrier Hz) - 1; 0 without a carrier
//   6         u16       I, number of pair indices
//   8         u8        0
//   9         u8        0
//   10        6 x P     per pair: mark in us (u24, held in 16 bits), space magnitude in us (u24)
//   10 + 6P   ceil(I/2) indices, two per byte, the earlier in the low nibble
//   last      u8        checksum: sum of all preceding bytes modulo 256

#include "engine/DeviceRawCode.h"

#include "engine/FormatDecoder.h"
#include "engine/PairTable.h"
#include "engine/WaveHelpers.h"
#include "engine/internal/FormatCodec.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace ir::engine {

namespace {

// Two 24-bit fields per pair, mark then space magnitude, after the 10-byte header.
constexpr std::size_t kPairBytes = 6;
// The largest count the 16-bit index-count field can state.
constexpr std::size_t kMaxIndexCount = 0xFFFF;
// Both tolerances go to DurationMatches for the mark test and again for the space test when
// EncodeToPairs looks for an earlier pair to reuse.
constexpr float kMarkTolerance = 0.15f;
constexpr float kSpaceTolerance = 0.12f;

void put16(ByteArray& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put24(ByteArray& out, std::uint32_t value) {
    put16(out, value);
    out.push_back(static_cast<std::uint8_t>(value >> 16));
}

std::uint32_t get16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t get24(std::span<const std::uint8_t> bytes, std::size_t at) {
    return get16(bytes, at) | (static_cast<std::uint32_t>(bytes[at + 2]) << 16);
}

// Sums in 32 bits and keeps the low byte; for example 0x88 + 0x1A = 0xA2.
std::uint8_t checksum(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), std::uint32_t{0}) & 0xFF);
}

// For example, 2 pairs and 5 indices give 10 + 12 + 3 + 1 = 26 bytes.
std::size_t codeLength(std::size_t pairCount, std::size_t indexCount) {
    return kDeviceRawCodeHeaderSize + kPairBytes * pairCount + (indexCount + 1) / 2 + 1;
}

} // namespace

// 38000 Hz: 1000000 / 38000 = 26.3, which rounds to 26; minus 1 gives 25. nearbyint follows the
// current rounding mode.
std::optional<std::uint8_t> CarrierPeriodByte(std::int32_t carrierHz) {
    if (carrierHz == 0) return std::uint8_t{0};
    if (carrierHz < 0) return std::nullopt;
    const double periodUs = std::nearbyint(1000000.0 / static_cast<double>(carrierHz)) - 1.0;
    if (periodUs < 0.0 || periodUs > 255.0) return std::nullopt;
    return static_cast<std::uint8_t>(periodUs);
}

std::optional<ByteArray> WriteDeviceRawCode(std::int32_t carrierHz, const DurationPairs& pairsUs,
                                            const ByteArray& indices) {
    const std::optional<std::uint8_t> period = CarrierPeriodByte(carrierHz);
    if (!period) return std::nullopt;
    // All checks run before any byte is written, so bad input gives none, not a cut code. With at
    // most 16 pairs, any index that passes below also fits its nibble.
    if (pairsUs.size() > kMaxDevicePairs || indices.size() > kMaxIndexCount) return std::nullopt;
    for (const DurationPair& pair : pairsUs) {
        if (pair.mark < 0 || pair.mark > kMaxPairMarkUs || pair.space < -kMaxPairSpaceUs ||
            pair.space > kMaxPairSpaceUs)
            return std::nullopt;
    }
    if (std::any_of(indices.begin(), indices.end(), [&](std::uint8_t i) { return i >= pairsUs.size(); }))
        return std::nullopt;

    // The counts fix the length before writing, so the length field can lead. The largest code, 16
    // pairs and 65535 indices, is 10 + 96 + 32768 + 1 = 32875 bytes, which fits 16 bits.
    const std::size_t length = codeLength(pairsUs.size(), indices.size());
    ByteArray out;
    out.reserve(length);
    out.push_back(kDeviceRawCodeTag);
    put16(out, static_cast<std::uint32_t>(length));
    out.push_back(kDeviceRawCodeKind);
    out.push_back(static_cast<std::uint8_t>(pairsUs.size()));
    out.push_back(*period);
    put16(out, static_cast<std::uint32_t>(indices.size()));
    out.push_back(0);
    out.push_back(0);
    for (const DurationPair& pair : pairsUs) {
        put24(out, static_cast<std::uint32_t>(pair.mark));
        // Only the magnitude is stored; ReadDeviceRawCode hands every space back negative.
        put24(out, static_cast<std::uint32_t>(pair.space < 0 ? -pair.space : pair.space));
    }
    // Indices {1, 2, 3} pack as 0x21 then 0x03; an odd count leaves the last high nibble 0.
    for (std::size_t i = 0; i < indices.size(); i += 2) {
        const std::uint8_t high = i + 1 < indices.size() ? indices[i + 1] : 0;
        out.push_back(static_cast<std::uint8_t>(indices[i] | (high << 4)));
    }
    // Sums every byte written so far, header included.
    out.push_back(checksum(out));
    return out;
}

std::optional<DeviceRawCode> ReadDeviceRawCode(std::span<const std::uint8_t> bytes) {
    // Header plus checksum byte is the least size, so the header fields below can be read without
    // further bounds checks.
    if (bytes.size() < kDeviceRawCodeHeaderSize + 1) return std::nullopt;
    if (bytes[0] != kDeviceRawCodeTag || bytes[3] != kDeviceRawCodeKind || bytes[8] != 0 || bytes[9] != 0)
        return std::nullopt;
    const std::size_t pairCount = bytes[4];
    const std::size_t indexCount = get16(bytes, 6);
    // The stated length must equal both the span size and the size the counts imply; that keeps
    // every later pair and index read inside the span.
    if (get16(bytes, 1) != bytes.size() || pairCount > kMaxDevicePairs ||
        codeLength(pairCount, indexCount) != bytes.size())
        return std::nullopt;
    if (checksum(bytes.first(bytes.size() - 1)) != bytes.back()) return std::nullopt;

    DeviceRawCode read;
    read.carrierPeriod = bytes[5];
    for (std::size_t k = 0; k < pairCount; ++k) {
        const std::size_t at = kDeviceRawCodeHeaderSize + kPairBytes * k;
        read.pairsUs.push_back({get24(bytes, at), -static_cast<std::int64_t>(get24(bytes, at + 3))});
    }
    const std::size_t indexStart = kDeviceRawCodeHeaderSize + kPairBytes * pairCount;
    for (std::size_t i = 0; i < indexCount; ++i) {
        const std::uint8_t packed = bytes[indexStart + i / 2];
        // Even positions take the low nibble and odd ones the high nibble, as the writer packed
        // them; the padding nibble of an odd count is never read.
        const auto index = static_cast<std::uint8_t>(i % 2 == 0 ? packed & 0x0F : packed >> 4);
        if (index >= pairCount) return std::nullopt;
        read.indices.push_back(index);
    }
    return read;
}

std::optional<ByteArray> RawWaveToDeviceCode(const RawWave& wave) {
    if (wave.durations01us.size() < 3) return std::nullopt;
    Int32List waveUs;
    waveUs.reserve(wave.durations01us.size());
    for (const std::int32_t d : wave.durations01us)
        waveUs.push_back(static_cast<std::int32_t>(std::nearbyint(static_cast<double>(d) / 10.0)));
    DurationPairs pairsUs;
    ByteArray indices;
    // The pair table does the reduction to distinct pairs; when it cannot be read back as pairs
    // and indices there is no code.
    if (!ReadPairTable(BuildPairTable(waveUs), pairsUs, indices)) return std::nullopt;
    return WriteDeviceRawCode(wave.carrierHz, pairsUs, indices);
}

std::optional<PairedWave> EncodeToPairs(ProtocolList& library, FormatDecoder& decoder,
                                        std::int32_t& toggleState, std::int32_t libIndex,
                                        const Int32List& values) {
    // Checked before the decoder is touched, so a rejected call changes neither the decoder nor
    // toggleState.
    if (libIndex < 0 || static_cast<std::size_t>(libIndex) >= library.size() ||
        library[static_cast<std::size_t>(libIndex)].format == nullptr)
        return std::nullopt;
    decoder.SetFormat(library[static_cast<std::size_t>(libIndex)].format.get());
    StateOf(decoder).repeatCount = 1;
    decoder.SetValuesToggle(values, static_cast<std::uint8_t>(toggleState & 0xFF));
    // Wraps instead of overflowing; only the low byte is ever used.
    toggleState = static_cast<std::int32_t>(static_cast<std::uint32_t>(toggleState) + 1u);
    Int32List waveUs = MergeSameSign(decoder.Encode().waveUs);
    if (waveUs.size() < 3) return std::nullopt;
    // The last mark needs a space to make a pair; the first space of the wave stands in for the gap.
    if (waveUs.back() > 0) {
        // For example, 9000, -4500, 560 gains -4500 at the end and pairs as (9000, -4500) and
        // (560, -4500).
        const auto space = std::find_if(waveUs.begin(), waveUs.end(), [](std::int32_t d) { return d < 0; });
        if (space != waveUs.end()) waveUs.push_back(*space);
    }
    PairedWave out;
    DurationPairs& pairs = out.pairsUs;
    // Even positions are marks, each followed by its space; an odd leftover, possible only in a
    // wave with no space, makes no pair.
    for (std::size_t i = 0; i + 1 < waveUs.size(); i += 2) {
        const std::int32_t markUs = waveUs[i];
        const std::int32_t spaceUs = waveUs[i + 1];
        // The first earlier pair within tolerance is reused, which keeps pairs in order of first
        // use.
        const auto found = std::find_if(pairs.begin(), pairs.end(), [&](const DurationPair& p) {
            return DurationMatches(markUs, static_cast<std::int32_t>(p.mark), kMarkTolerance,
                                   kSpaceTolerance) &&
                   DurationMatches(spaceUs, static_cast<std::int32_t>(p.space), kMarkTolerance,
                                   kSpaceTolerance);
        });
        if (found != pairs.end()) {
            out.indices.push_back(static_cast<std::uint8_t>(found - pairs.begin()));
            continue;
        }
        // No more new pairs once 256 exist, so every index fits a byte; the device code's 16-pair
        // limit is applied later, by WriteDeviceRawCode.
        if (pairs.size() > std::numeric_limits<std::uint8_t>::max()) return std::nullopt;
        out.indices.push_back(static_cast<std::uint8_t>(pairs.size()));
        pairs.push_back({markUs, spaceUs});
    }
    return out;
}

std::optional<ByteArray> EncodeProtocolToDevice(ProtocolList& library, FormatDecoder& decoder,
                                                std::int32_t& toggleState, std::int32_t libIndex,
                                                const Int32List& values) {
    const std::optional<PairedWave> encoded = EncodeToPairs(library, decoder, toggleState, libIndex, values);
    if (!encoded) return std::nullopt;
    // EncodeToPairs has already checked libIndex and the format pointer, so this lookup is valid.
    const std::int32_t carrierHz =
        library[static_cast<std::size_t>(libIndex)].format->root().protocol().carrierHz;
    return WriteDeviceRawCode(carrierHz, encoded->pairsUs, encoded->indices);
}

} // namespace ir::engine
