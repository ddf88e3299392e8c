#pragma once
// Small formats the device compiler tests compile, built node by node, and the helpers that run
// a compile against the encoder. Field ids count from 0 over the whole format, as in the shipped
// library.

#include "../engine/TestFormats.h"
#include "device/image/ChipProtocolCode.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolFormat.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace ir::device::test {

using engine::ByteArray;
using engine::FormatNode;
using engine::Int32List;
using engine::ProtocolFormat;

inline constexpr std::int32_t kNecPeriodUs = 108000;
inline constexpr std::int32_t kSonyPeriodUs = 45000;

// NEC-like, 38 kHz, least significant digit first, symbols 560,-560 / 560,-1690.
// Frame 0 "L" (period 108000): 0 = 9000,-4500 | 1 = address 8 | 2 = command 8 | 3 = inverted
// copy of 2 | 4 = 560,-x. With repeatFrame, frame 1 "R" (repeat, period 108000):
// 5 = 9000,-2250,560,-x.
void buildNec(ProtocolFormat& format, bool repeatFrame);

// Sony-like, 40 kHz, least significant first, symbols 600,-600 / 1200,-600; one frame (period
// 45000): 0 = 2400,-600 | 1 = command 7 | 2 = address 5 | 3 = -x.
void buildSony(ProtocolFormat& format);

// Two symbols, symbol 0 starting with a space: -500,1000 / 700,-300, most significant first,
// 36 kHz; one frame: 0 = 2000,-1000 | 1 = data 8 | 2 = fixed-value field of 4 digits (value 1,
// not a parameter) | 3 = 700,-20000.
void buildSpaceFirstPair(ProtocolFormat& format);

// Alternating ones: lists 0, 1 and 3 (560,-560 / 560,-1690 / 560,-2800), least significant
// first, 38 kHz; one frame: 0 = 4000,-4000 | 1 = data 8 | 2 = data 4 | 3 = 560,-30000.
void buildAlternating(ProtocolFormat& format);

// Four symbols of two durations (500,-500 / 500,-1000 / 500,-1500 / 500,-2000), base 4, most
// significant first, 38 kHz; one frame: 0 = 3000,-3000 | 1 = data 4 | 2 = data 2 | 3 = 500,-25000.
void buildFourSymbols(ProtocolFormat& format);

// Eight symbols 500,-s with s = 500, 600, 800, 1100, 1500, 2000, 2600, 3300, base 8, most
// significant first, 38 kHz; one frame: 0 = 4000,-2000 | 1 = data 3 | 2 = data 2 | 3 = 500,-30000.
void buildEightSymbols(ProtocolFormat& format);

// NEC-like symbols and leader; frame 0 (period 100000): 0 = 9000,-4500 | 1 = address 8 |
// 2 = command 8 | 3 = copy of 1, digits 7-4 | 4 = check "(1: + 2:) AND 255", 8 digits |
// 5 = 560,-x. Frame 1 (same-as frame 0).
void buildCopiesAndCheck(ProtocolFormat& format);

// Frame 0 "L": 0 = data 8; frame 1 "I": inverted copy of frame 0; frame 2 "E": 1 = 560,-20000.
// NEC-like symbols, least significant first.
void buildInvertedFrame(ProtocolFormat& format);

// A format in a one-entry working list.
engine::ProtocolList libraryOf(void (*build)(ProtocolFormat&), const std::string& protocolId);

// The used protocol of one working-list entry with these keys, flagged as the image builder
// flags it: a parameter is constant when every key has the first key's value, and when all are,
// the first one varies.
UsedProtocol usedProtocol(const engine::ProtocolList& library, std::int32_t index,
                          const std::vector<Int32List>& keyValues);

// Random user-parameter values for the format (each within its digits).
Int32List randomValues(const ProtocolFormat& format, std::mt19937& random);

// The encoder's merged waveform of one transmission with the toggle value (which also picks the
// alternative of a "|" field).
Int32List encodeOnce(ProtocolFormat& format, const Int32List& values, std::uint8_t toggle = 0);
// Same-sign durations added up, zeros and leading spaces dropped (as the encoder merges).
Int32List merged(const Int32List& wave);

// Expected and actual agree duration by duration within toleranceUs; durations of at least
// longUs (the gaps that fill a frame) within longToleranceUs.
::testing::AssertionResult wavesMatch(const Int32List& expected, const Int32List& actual,
                                      std::int32_t toleranceUs, std::int32_t longUs = 0,
                                      std::int32_t longToleranceUs = 0);

// "A5 07 50" -> bytes.
ByteArray hexBytes(const std::string& text);

} // namespace ir::device::test
