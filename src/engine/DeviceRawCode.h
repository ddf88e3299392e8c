#pragma once
// Device raw code: a waveform as the programmer sends it as a test code and a remote stores it as
// a learned key, reduced to its distinct (mark, space) pairs and a 4-bit pair index per pair.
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

#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ir::engine {

class FormatDecoder;

inline constexpr std::uint8_t kDeviceRawCodeTag = 0x88;
inline constexpr std::uint8_t kDeviceRawCodeKind = 0x0C;
inline constexpr std::size_t kDeviceRawCodeHeaderSize = 10;
// An index is one nibble.
inline constexpr std::size_t kMaxDevicePairs = 16;

// A device raw code as read back.
struct DeviceRawCode {
    std::uint8_t carrierPeriod = 0;
    DurationPairs pairsUs; // spaces negative
    ByteArray indices;
};

// round(1000000 / carrierHz) - 1 (halves to even), 0 for carrier 0. None for a carrier whose
// period does not fit the byte: negative, below 3899 Hz, or 2 MHz and above (which takes in the
// "not measured" carrier).
std::optional<std::uint8_t> CarrierPeriodByte(std::int32_t carrierHz);

// The code of pairs (us; a space may carry either sign) and pair indices. None when anything
// does not fit its field instead of being cut: more than 16 pairs, a negative mark or one above
// 16 bits, a space above 24 bits, more than 65535 indices, an index naming no pair, or a carrier
// without a period byte.
std::optional<ByteArray> WriteDeviceRawCode(std::int32_t carrierHz, const DurationPairs& pairsUs,
                                            const ByteArray& indices);

// None when the bytes are not one whole code: tags, length, checksum, counts or an index that
// names no pair.
std::optional<DeviceRawCode> ReadDeviceRawCode(std::span<const std::uint8_t> bytes);

// The code of a learned waveform (0.1 us, rounded to us with halves to even). None for fewer
// than 3 durations and for a waveform the code cannot hold (see WriteDeviceRawCode).
std::optional<ByteArray> RawWaveToDeviceCode(const RawWave& wave);

// One transmission reduced to its distinct (mark, space) pairs and one pair index per pair.
struct PairedWave {
    DurationPairs pairsUs; // in order of first use, spaces negative
    ByteArray indices;
};

// Encodes one transmission of library entry libIndex with the values (the low byte of
// toggleState as toggle; toggleState then increases by 1) and reduces it to distinct pairs (us,
// mark within 15 %, space within 12 %). None for an index outside the library, a waveform of
// fewer than 3 durations, or more distinct pairs than a byte can index.
std::optional<PairedWave> EncodeToPairs(ProtocolList& library, FormatDecoder& decoder,
                                        std::int32_t& toggleState, std::int32_t libIndex,
                                        const Int32List& values);

// EncodeToPairs, then the device raw code with the format's carrier; none when either fails.
std::optional<ByteArray> EncodeProtocolToDevice(ProtocolList& library, FormatDecoder& decoder,
                                                std::int32_t& toggleState, std::int32_t libIndex,
                                                const Int32List& values);

} // namespace ir::engine
