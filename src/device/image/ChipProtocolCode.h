#pragma once
// Chip protocol code: one protocol of a memory image as the remote's chip runs it, and the key
// bytes of the keys that use it. Durations are chip timer ticks (ChipUnits).
//
// Layout (bytes; multi-byte values little-endian):
//   0        u8      total length L (at most 255)
//   1        u8      kind: frame code and symbol code, 8 binary digits
//   2        u8      carrier code (ChipCarrierCode)
//   3        u8      1 + stream offset of the first field of a repeat frame; 0 without one
//   4        u8      stream offset after the last field of a repeat frame; N without one
//   5        u8      stream offset of the first field of frame 1 or later; N without one
//   6        16      timing table: symbol durations as 16-bit words (zero bytes where unused)
//   22       u8      N, stream length
//   23       N       field stream: 100c kkkk data chunk (c = constant, kkkk = digits - 1),
//                    1010 kkkk toggle, 00ii iiii pair i, 01ii iiii pair i with an open space
//   23 + N   5 x P   pair table (ChipPairs)
//   then             constant value bytes, field by field in stream order
//
// Timing table: 2 symbols: the first symbol (symbol 1 when the two are stored swapped) at 6..12,
// the other at 14..20; 4 symbols: the first one or two durations of each in turn; 5 or more:
// symbol 0, then a step word (model type 10: one step byte per further two-duration symbol).
// The low byte of a duration word is never 0 (written as 1).

#include "device/image/ChipFieldList.h"
#include "engine/FormatDecoder.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ir::device {

// One key of a used protocol.
struct UsedProtocolKey {
    std::int32_t keyListIndex = 0;
    std::int32_t keyNumber = 0;
    engine::Int32List params; // user parameters in tree order, toggles left out
    engine::ByteArray keyBytes;
};

// One protocol used by the keys of an image.
struct UsedProtocol {
    std::int32_t workIndex = -1; // index in the image's working protocol list
    std::string protocolId;
    std::uint8_t paramCount = 0;
    engine::ByteArray chipCode;
    std::int32_t keyCount = 0;
    std::vector<std::uint8_t> digitCounts; // per user parameter
    std::vector<bool> constantParams;      // per user parameter: every key has the same value
    std::vector<UsedProtocolKey> keys;
};
using UsedProtocols = std::vector<UsedProtocol>;

inline constexpr std::int32_t kChipCodeFailed = -1;
inline constexpr std::int32_t kChipCodeTooFewSymbols = -2;
inline constexpr std::size_t kChipTimingOffset = 6;
inline constexpr std::size_t kChipStreamLengthOffset = 22;
inline constexpr std::size_t kChipStreamOffset = 23;

// Compiles a prepared format (see PrepareChipFormat) with the values of the used protocol's first
// key into `code`. Returns the code length, kChipCodeTooFewSymbols for fewer than two symbols,
// kChipCodeFailed for anything else the layout cannot hold. layout receives how the digits are
// stored, for BuildChipKeyData.
std::int32_t BuildChipProtocolCode(engine::FormatDecoder& decoder, engine::ProtocolFormat& format,
                                   const UsedProtocol& used, engine::ByteArray& code, std::int32_t modelId,
                                   std::int32_t modelType, bool alternating, ChipDigitLayout& layout);

// Fills the key bytes of every key: the varying values in stream order. False when a key's check
// expression cannot be evaluated.
bool BuildChipKeyData(engine::FormatDecoder& decoder, engine::ProtocolFormat& format,
                      const ChipDigitLayout& layout, UsedProtocol& used);

} // namespace ir::device
