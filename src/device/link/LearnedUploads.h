#pragma once
// Learned-signal uploads of the programmers: the bytes a device sends after it learned a signal,
// as durations in 0.1 us (positive mark, negative space) and a carrier in Hz (0 = unmodulated).
// Ticks are device timer counts; rnd() rounds to the nearest integer, halves to the even one.
//
// Generic (HID devices other than 11 and 12), 3 MHz ticks, little-endian:
//   0 kind AA|66   1 -   2 P pairs   3 S symbols   4..5 carrier cycles in the first mark (0 = none)
//   6..7 final mark   8+8i mark of pair i (2)   10+8i space of pair i (3)   13+8i - (3)
//   8(P+1) S symbols, 4-bit pair indexes, low nibble first
// Device 11 (12 MHz ticks): 0 kind   1 variant (2 = carrier fixed at 38 kHz)   2..3 N values LE
//   4..5 L upload length LE   6.. N unsigned varints (7 bits a byte, low group first, bit 7 = more),
//   even positions marks, odd positions spaces
// Device 12 (2 MHz ticks, big-endian): 0 kind   1 -   2..3 S   4 P   5..6 carrier edge count   7 -
//   8+8i mark of pair i (2)   10+8i space of pair i (4)   14+8i - (2)   8(P+1) symbols
// Serial programmers (4 MHz ticks, little-endian): 0 -   1 carrier divisor d (3.58 MHz / (d + 1);
//   0 = none)   2 P   3+5i mark (2)   5+5i space (3)   5P+3 S   5P+4 -   5P+5 symbols

#include "engine/IrTypes.h"

#include <cstdint>
#include <optional>
#include <span>

namespace ir::device {

struct LearnedSignal {
    engine::Int32List durations01us;
    std::int32_t carrierHz = 0;
};

using UploadBytes = std::span<const std::uint8_t>;

// Whole upload present: the generic and big-endian families fill their symbol area up to whole
// 8-byte groups, (P + 1 + ceil(ceil(S / 2) / 8)) x 8 bytes; device 11 counts L bytes.
bool GenericUploadComplete(UploadBytes upload);
bool VarintUploadComplete(UploadBytes upload);

// Nothing when the upload is dropped: a symbol beyond the pair table, fewer than 3 symbols, or
// (device 11) values that run past L.
std::optional<LearnedSignal> DecodeGenericUpload(UploadBytes upload);
std::optional<LearnedSignal> DecodeVarintUpload(UploadBytes upload);
std::optional<LearnedSignal> DecodePairsBigEndianUpload(UploadBytes upload);
// A symbol beyond the pair table ends the durations there (what came before is kept, ending with
// a space); nothing only when the upload is too short or has fewer than 3 symbols.
std::optional<LearnedSignal> DecodeSerialUpload(UploadBytes upload);

} // namespace ir::device
