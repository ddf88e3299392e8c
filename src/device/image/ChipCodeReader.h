#pragma once
// Reading a chip protocol code back: one key's waveform from the code and the key's record, as
// the read-back of a memory image needs it before recognising the key.

#include "engine/IrTypes.h"
#include "engine/ProtocolFormat.h"

#include <cstdint>
#include <span>

namespace ir::device {

// keyRecord: the key's record (byte 0 the protocol's index in the image, then the key bytes).
// code: the chip protocol code without its length byte. format: the library format the image
// names (its symbols stand in for codes of 5 or more symbols, and tell which symbols of symbol code 9
// start with a space). Durations in us, spaces negative,
// not merged. Empty when the code cannot be read: an unknown symbol code, a stream, pair or value
// beyond the bytes given, or a digit without symbol. markExtraTicks: what the compiler added to
// every mark of a two-symbol code's symbol words (one tick for model type 1), taken off again.
engine::Int32List ChipCodeToWave(std::span<const std::uint8_t> keyRecord, std::span<const std::uint8_t> code,
                                 const engine::ProtocolFormat* format, double tickUs,
                                 std::int32_t markExtraTicks = 0);

} // namespace ir::device
