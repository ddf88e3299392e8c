#pragma once
// Small formats the decoder tests read waves against, and helpers that write those waves by hand
// (in us), so a reading is checked against the format as written here, not against the encoder.

#include "engine/IrTypes.h"
#include "engine/ProtocolFormat.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace ir::engine::test {

// Field ids the builders use.
enum DecoderFieldId : std::int32_t {
    kLeaderId = 1,
    kAddressId = 2,
    kCommandId = 3,
    kCopyId = 4, // inverted copy, checksum or second data field, by format
    kTrailerId = 5,
};

// NEC-like pulse distance, mark first, least significant digit first, symbols 560,-560 and
// 560,-1690. Frame L (period 108000): 9000,-4500 | address 8 | command 8 | inverted copy of the
// command 8 | 560,-x. Frame R (repeat, period 108000): 9000,-2250,560,-x.
// wholeFrameRepeats: no R; L itself is the repeat frame.
void buildPulseDistance(ProtocolFormat& format, bool wholeFrameRepeats = false);
inline constexpr std::int32_t kNecPeriodUs = 108000;

// Mark first like the NEC-like format: 9000,-4500 | address 8 | command 8 | checksum 8 computed as
// "(2: + 3:) AND 255" | 560,-x when withTrailer (period 108000). Without the trailer the checksum
// is the last field of the last frame.
void buildChecksum(ProtocolFormat& format, bool withTrailer);

// Sony-like pulse width: symbols 600,-600 and 1200,-600 (the mark carries the digit), least
// significant first; one frame (period 45000): 2400,-600 | command 7 | address 5 | -x.
void buildPulseWidth(ProtocolFormat& format);
inline constexpr std::int32_t kSonyPeriodUs = 45000;

// Mark first: 9000,-4500 | toggle 1 digit | address 8 | toggle 1 digit | 560,-20000.
void buildToggles(ProtocolFormat& format);

// RC5-like biphase with two-duration symbols: digit 0 = 889,-889, digit 1 = -889,889, most
// significant first. One repeat frame (period 113792): start 2 digits (must be 3) | toggle 1 |
// address 5 | command 6 | -x.
void buildBiphase(ProtocolFormat& format);
inline constexpr std::int32_t kRc5PeriodUs = 113792;

// Space-first pulse distance, two symbols -500,500 and -1500,500, most significant first:
// 3000 | first 8 | -25000,3000 | second 8 | -30000. With checksumLast the second field is computed
// as "255 - 2:" and is the last field (no -30000).
void buildSpaceFirst(ProtocolFormat& format, bool checksumLast = false);

// The space-first symbols in three frames: L = 3000 | A 4 | -20000, R (repeat) = 3000 | B 4 |
// -20000, E = 3000 | C 4 | -20000. E is a plain frame after the repeat section.
void buildTrailingFrames(ProtocolFormat& format);

// Biphase in units: symbol 0 = -889 (space), symbol 1 = 889 (mark), most significant first:
// A 8 | 889,-4445 | B 8 | -20000.
void buildUnitsWithSync(ProtocolFormat& format);

// Units, one repeat frame (period 40000): 2667,-889 | D 8 | -x.
void buildUnitsRepeat(ProtocolFormat& format);
inline constexpr std::int32_t kUnitsPeriodUs = 40000;

// Four symbols starting with a space: -500,500 | -1000,500 | -1500,500 | -2000,500, base 4, most
// significant first: 3000 | D 4 | -20000.
void buildFourSymbol(ProtocolFormat& format);

// Durations of digits written in the order they are sent ('0'..'9' = symbol index).
Int32List digitWave(std::string_view sent, const DurationGroups& symbols);
// Digits of value as sent: least significant first (order 1) or most significant first.
std::string digitsOf(std::uint64_t value, std::int32_t count, std::int32_t base, bool leastFirst);
Int32List join(std::initializer_list<Int32List> parts);
// Same-sign neighbours added up, as a capture measures them; a leading space is dropped.
Int32List measured(const Int32List& wave);
// The open space that fills a frame of these durations up to the period.
std::int32_t fillGap(std::int32_t periodUs, const Int32List& frame);

} // namespace ir::engine::test
