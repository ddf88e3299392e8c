#pragma once
// Pronto hex codes as key values: a line of 4-digit hexadecimal words.
//
//   word 1 format | word 2 frequency code | word 3 once pairs | word 4 repeat pairs | data words
//
// Learned codes (0000 modulated, 0100 unmodulated) become a waveform that is recognised against
// the library; predefined codes map directly to a fixed protocol:
//   5000 RC5  PID0045, 6 words: 2, lo(w5), lo(w6)
//   5001 RC5x PID0047, 8 words: 2, lo(w5), lo(w6), lo(w7)
//   6000 RC6  PID0176, 6 words: 1, 0, lo(w5), lo(w6)
//   900A NEC  PID0295, 6 words: hi(w5), lo(w5), hi(w6), lo(w6)
// Data words are durations in carrier periods; period us = frequency code x 0.241246.

#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ir::engine {

class FormatDecoder;

inline constexpr std::size_t kProntoValueCount = 8;
inline constexpr double kProntoPeriodUsPerUnit = 0.241246;

// The protocol code of a Pronto text: the library index and 8 values. A learned code that
// converts gives a code also when no protocol recognises it (index -1, values 0). None for any
// text that is not a usable code.
// Learned codes are recognised with tolerances 0.15, 0.15, 0.55, then 0.23, 0.23, 0.60 when the
// first pass finds nothing; the decoder keeps the last ones.
std::optional<ProtocolCode> ImportProntoCode(ProtocolList& library, FormatDecoder& decoder,
                                             std::string_view text);

// A learned code's durations in us, marks positive. onceEnd = 2 x once pairs + 1; repeatEnd =
// 2 x all pairs, 0 without repeat pairs; carrier 0 for format 0100.
struct ProntoWave {
    Int32List waveUs;
    std::int32_t onceEnd = 0;
    std::int32_t carrierHz = 0;
    std::int32_t repeatEnd = 0;
};

// A learned code's bytes (two per word, high byte first) as its waveform. None for another
// format, no pairs, a frequency code of 0 or too few bytes.
std::optional<ProntoWave> ProntoToWave(std::span<const std::uint8_t> bytes);
// The once part, then the repeat part sent once, in 0.1 us; a final space is dropped.
Int32List BuildProntoWave(const Int32List& waveUs, std::int32_t onceEnd, std::int32_t repeatEnd);

} // namespace ir::engine
