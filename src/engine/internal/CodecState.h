#pragma once
// The state a format's decoder and encoder share: the bound format, what SetFormat derives from
// its symbols, the tolerances, what the last decode found and what the last encode emitted.
// FormatCodec (the workings of FormatDecoder) is this state with the decoding strategies and the
// buffers of the format's expansions; SegmentMatcher and WaveEncoder, which it drives, work on the
// state alone.

#include "engine/IrTypes.h"
#include "engine/ProtocolFormat.h"
#include "engine/internal/ExpressionParser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ir::engine {

// One digit read from a waveform.
struct DecodedDigit {
    std::int32_t digit = 0; // symbol index (with alternating one, symbol 3 reads as 1)
    bool open = false;      // its distinguishing duration was missing or merged into a gap
};
// Digits in waveform order.
using DecodedDigits = std::vector<DecodedDigit>;

class CodecState {
  public:
    // Tolerance tests: measured a against reference b, both signed (sums of two durations may
    // pass Int32, hence the width). Values of different sign never match; otherwise |a| must lie
    // within |b| +- round(|b| x t): t = mark tolerance for a mark, space tolerance else.
    bool ShortMatch(std::int64_t a, std::int64_t b) const {
        return WithinTolerance(a, b, a < 1 ? spaceTolerance : markTolerance);
    }
    // The same with the long tolerance for both signs.
    bool LongMatch(std::int64_t a, std::int64_t b) const { return WithinTolerance(a, b, longTolerance); }
    // |a| in whole units, nearest (ties down), at least 1. unit 0 gives 1.
    static std::int32_t UnitCount(std::int64_t a, std::int64_t unit);
    // |a| in whole b's, nearest (ties down), may be 0. b 0 gives 0.
    static std::int32_t RoundCount(std::int64_t a, std::int64_t b);

    // Value of a computed field's expression; 0 when a reference does not resolve. Lets the
    // evaluator's ExpressionError pass.
    std::int32_t EvalField(const FieldRecord& field);

    // --- state derived by SetFormat ---
    std::int32_t symbolCount = 0;
    std::int32_t digitBase = 2;
    // The symbols in use (while a segment of a frame with its own lists is read: the format's
    // alternative pair), index = digit value, us.
    DurationGroups symbols;
    std::uint8_t digitOrder = 0; // 1 = least significant digit first
    // Base 2 with three symbols: a 1 is sent as symbol 1 or symbol 3, both read as 1.
    bool alternatingOne = false;
    // Which duration of a symbol carries the digit: 0 second (space), 1 first (mark), 2 both,
    // 3 symbols 0 and 1 differ in length, -1 none.
    std::int32_t distinguishingDuration = -1;
    // |symbol 0's first duration| when all symbols start with a mark and the others with a short
    // one (at most 60 us); 0 otherwise.
    std::int32_t leadingMark = 0;

    // --- set by the sequence encoder ---
    std::int32_t outsideLength = 0; // merged durations outside the repeat section
    std::int32_t repeatLength = 0;  // merged durations of one repeat section, 0 without one

    ProtocolFormat* format = nullptr; // not owned
    // Alternative of a "|" fixed field found by the last decode and sent by the next encode.
    std::uint8_t alternativeIndex = 0;
    ExpressionParser parser;
    // Repeat sections found by the last decode; to send by the next encode.
    std::int32_t repeatCount = 1;
    // A fixed duration (not the last of its list) above longLimitUs matches anything, and long
    // durations are not compared when a repeated transmission is verified.
    bool lenientGaps = false;
    std::int32_t longLimitUs = 0;
    // Where the last decode stopped (0 when nothing failed).
    std::int32_t failPosition = 0;

    // --- encoder output ---
    Int32List rawOutput; // every emitted duration
    bool mergeFlag = false;
    Int32List mergedOutput; // same-sign durations merged, starts with a mark
    WaveSegments segments;  // labels of the last encoding
    // EncodeSequence (a decode's check of what it read) stores segments; a caller that reads only
    // the durations may turn this off.
    bool sequenceSegments = true;

    float spaceTolerance = 0.2f;
    float markTolerance = 0.2f;
    float longTolerance = 0.55f;

    // Largest deviation in us between a measured duration and the symbol duration it was read as.
    std::int32_t scoreUs = 0;

  private:
    // In the header: the segment matcher tests every duration it reads with it.
    static bool WithinTolerance(std::int64_t a, std::int64_t b, float tolerance);
};

inline bool CodecState::WithinTolerance(std::int64_t a, std::int64_t b, float tolerance) {
    if (a == b) return true;
    if ((a > 0 && b < 0) || (a < 0 && b > 0)) return false;
    const std::int64_t ma = a < 0 ? -a : a;
    const std::int64_t mb = b < 0 ? -b : b;
    // The band rounds halves to even (std::nearbyint), here without the library call for the
    // usual bands: below 2^52 the fraction of a double is exact.
    const double x = static_cast<double>(mb) * static_cast<double>(tolerance);
    double band = 0.0;
    if (x >= 0.0 && x < 4503599627370496.0) {
        auto whole = static_cast<std::int64_t>(x);
        const double fraction = x - static_cast<double>(whole);
        if (fraction > 0.5 || (fraction == 0.5 && (whole & 1) != 0)) ++whole;
        band = static_cast<double>(whole);
    } else {
        band = std::nearbyint(x);
    }
    if (!(band >= 0.0)) return false;
    const auto allowed = static_cast<std::int64_t>(std::min(band, 1e15));
    return mb - allowed <= ma && ma <= mb + allowed;
}

} // namespace ir::engine
