#pragma once
// Key code template: a protocol as the programmer emits it for one test send. Durations are
// timing values in thirds of a microsecond (KeyCodeTiming); symbols and fixed pieces are timing
// blocks; the fields are a stream of one-byte entries.
//
// Compiled bytes (a CompiledEntry template puts one length byte in front of them):
//   0   toggle states (symbol count ^ toggle digits) with a toggle field, else the number of
//       alternatives of the first "|" field, else 0
//   1   high nibble: open-length groups (0, 1, 2 = two or more); low nibble: shape
//       (1 a symbol of one duration, 2 regular, 3 irregular)
//   2   carrier byte 2, 3 carrier byte 3 (0 without a carrier)
//   4   bits per digit: 1 (2 symbols), 2 (3-4), 3 (5-8), 4 (9-16)
//   5   stream length    6 stream offset of the first repeat-frame field (0 without one)
//   7   stream offset after the last repeat-frame field
//   8   data bytes of the data fields before the first repeat-frame field
//   9   offset of the stream
//   10  regular: offset of the sequence block; irregular: offset of the symbol length nibbles
//   11  regular: durations per symbol;          irregular: offset of the sequence length nibbles
//   12  regular: durations per sequence;        irregular: 13 + symbol count
//   13  regular: symbol block, sequence block, stream. Irregular: one offset byte per symbol and
//       per sequence, symbol length nibbles, sequence length nibbles (two per byte, the first
//       low), symbol block, sequence block, stream
//   last  sum of all bytes before it, modulo 256
//
// Timing blocks: every list as mark (2 bytes) and space (3 bytes) values in order; a list that
// starts with a space gets two zero bytes in front. Symbols are multiplied by the format's
// multiplier, sequences (the distinct fixed lists, in order of first use) are not.
//
// Stream entries: 110k kkkk data field (digits - 1), 111k kkkk toggle field, 0x25 a "|" field,
// i < 32 sequence i, 0x40 / 0x41 an open length of group 0 / of a later group (its value is in
// the key bytes, after the data bytes).

#include "engine/IrTypes.h"
#include "engine/ProtocolFormat.h"

#include <cstdint>

namespace ir::device {

inline constexpr std::int32_t kKeyCodeThreeSymbols = -1; // also: beyond the layout
inline constexpr std::int32_t kKeyCodeTooFewSymbols = -2;
inline constexpr std::size_t kKeyCodeHeaderSize = 13;
inline constexpr std::uint8_t kEntryAlternatives = 0x25;
inline constexpr std::uint8_t kEntryOpenGroup0 = 0x40;
inline constexpr std::uint8_t kEntryOpenLater = 0x41;
inline constexpr std::size_t kMaxSequences = 32;

// Compiles the format into `compiled`; returns its length, kKeyCodeThreeSymbols when exactly
// three symbol lists are filled or the template would not fit its layout, kKeyCodeTooFewSymbols
// for fewer than two. symbolCount and openCorrection (us, what the key bytes' open lengths leave
// out) are for CompileKeyValues.
std::int32_t CompileCodeData(const engine::ProtocolFormat& format, std::int32_t openBase,
                             std::int32_t markOffset, std::int32_t& symbolCount, std::int32_t& openCorrection,
                             engine::ByteArray& compiled);

} // namespace ir::device
