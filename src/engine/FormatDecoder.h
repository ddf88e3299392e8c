#pragma once
// Decoder and encoder of one protocol format at a time.
//
// SetFormat binds a format and derives how its digits are written; Decode reads a waveform in us
// into the format's user parameters; the encoder entry points (WaveEncoder does the emission)
// turn the format's current field values back into a waveform in us.
//
// Decoding and encoding write into the bound format: the current value of every field read or
// set, computed values and the frame and field duration sums. The format is not owned. Decoding
// also keeps the format's id index and expansions in it (ProtocolFormat::CheckStructureCache), checked
// against the tree once per decode, so edits take effect without binding again.
//
// Repeat count, alternative index, tolerances and lenient gaps stay as the last caller left them;
// a caller that depends on one sets it first.

#include "engine/IrTypes.h"
#include "engine/ExpressionParser.h"
#include "engine/ProtocolFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace ir::engine {

class FormatIdIndex;

// One digit read from a waveform.
struct DecodedDigit {
    std::int32_t digit = 0; // symbol index (with alternating one, symbol 3 reads as 1)
    bool open = false;      // its distinguishing duration was missing or merged into a gap
};
// Digits in waveform order.
using DecodedDigits = std::vector<DecodedDigit>;

class FormatDecoder {
  public:
    FormatDecoder();
    FormatDecoder(const FormatDecoder&) = delete;
    FormatDecoder& operator=(const FormatDecoder&) = delete;

    // Back to the state of creation: no format, default tolerances, lenient gaps off.
    void Reset();

    // Binds a format (nullptr unbinds and changes nothing else). Prepares the format when its
    // symbols are empty. Call again after the format changes.
    void SetFormat(ProtocolFormat* boundFormat);

    // Decodes a waveform in us. params = the user parameters found, in frame-sequence order;
    // repeatCount, score and failPosition are left in the object. False when no reading fits
    // (also when a computed field's expression cannot be evaluated); params is then not valid.
    bool Decode(const Int32List& waveUs, UserParameters& params);

    // Assembles digits into the fields of a frame sequence, checking copies, toggles and
    // computed fields; writes the values into the format.
    bool AssembleFields(const FrameSequence& sequence, const DecodedDigits& digits, UserParameters& params);

    // Replaces the "id:digit" references of an expression by decimal numbers. False when a
    // reference names no field or no format is bound.
    bool ResolveRefs(std::string& text) const;
    // Value of a computed field's expression; 0 when a reference does not resolve. Lets the
    // evaluator's ExpressionError pass.
    std::int32_t EvalField(const FieldRecord& field);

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

    // Encoder (WaveEncoder does the work).
    // Assigns values in tree order to the user parameters (toggle fields only when withToggle).
    std::int32_t SetValues(const Int32List& values, bool withToggle);
    // alternativeIndex = toggle; toggle fields get toggle mod their digit range; others as above.
    std::int32_t SetValuesToggle(const Int32List& values, std::uint8_t toggle);
    // The merged waveform of repeatCount repeats; repeat positions 255 when there is no repeat.
    void Encode(std::int32_t& repeatStart, std::int32_t& repeatEnd, Int32List& waveformUs);
    // Raw output and segments only.
    void BuildSegments();
    // Merged output of the given sequence; sets outsideLength and repeatLength.
    void EncodeSequence(const FrameSequence& sequence);

    // The nodes handed out by the bound format's analysis are const, but decoding and encoding
    // write their current values and sums into the records of that (mutable) format.
    static FormatNode& Writable(const FormatNode& node) { return const_cast<FormatNode&>(node); }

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
    WaveSegments segments;     // labels of the last encoding

    float spaceTolerance = 0.2f;
    float markTolerance = 0.2f;
    float longTolerance = 0.55f;

    // Largest deviation in us between a measured duration and the symbol duration it was read as.
    std::int32_t scoreUs = 0;

  private:
    enum class SymbolMatcher : std::uint8_t { MarkFirst, Multi };

    // In the header: the segment matcher tests every duration it reads with it.
    static bool WithinTolerance(std::int64_t a, std::int64_t b, float tolerance);

    // The bound format's structure cache, checked once per Decode (at every call outside one).
    void checkStructure();
    const FormatIdIndex& idIndex();
    // ExpandSegments of the bound format (which also stores the segments in it), from its cache
    // when it keeps the repeat count. Valid until the next expand.
    const SegmentExpansion& expand(std::int32_t repeats, bool skipAfter);
    // BuildFrameSequence(repeats, false), from the cache when it keeps the repeat count.
    const FrameSequence& frameSequence(std::int32_t repeats);
    bool assembleFields(const FormatIdIndex& index, const FrameSequence& sequence, const DecodedDigits& digits,
                        UserParameters& params);
    // EncodeSequence with the cached id index.
    void encodeSequence(const FrameSequence& sequence);

    // Expands for `repeats` repeats, reads the wave with the matcher and assembles the fields;
    // sequence = the frame sequence read.
    bool TryRepeats(std::int32_t repeats, SymbolMatcher matcher, const Int32List& wave,
                    UserParameters& params, const FrameSequence*& sequence);
    // The segment matcher, once more with a leading space when a capture lost it.
    std::int32_t ReadSegments(const Int32List& wave, const ExpandedSegments& codeLists, DecodedDigits& digits);
    // Durations of the merged encoding of one transmission as NormalizeWave leaves it, plus the gap.
    std::int64_t NormalizedTransmissionLength() const;

    bool DecodeUnits(const Int32List& wave, UserParameters& params);
    bool DecodeMarkFirst(const Int32List& wave, UserParameters& params);
    bool DecodeTwoSymbol(const Int32List& wave, UserParameters& params);
    bool DecodeTrailingFrames(const Int32List& wave, UserParameters& params);
    bool DecodeMulti(const Int32List& wave, UserParameters& params);
    bool DecodeStrategy(const Int32List& wave, UserParameters& params);

    bool decoding_ = false;
    bool structureChecked_ = false;
    SegmentExpansion expansion_; // expansions the format's cache does not keep
    FrameSequence sequence_;    // frame sequences the format's cache does not keep
    Int32List matchBuffer_;   // the segment matcher's copy of the wave
};

inline bool FormatDecoder::WithinTolerance(std::int64_t a, std::int64_t b, float tolerance) {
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
