#pragma once
// Decoder and encoder of one protocol format at a time.
//
// SetFormat binds a format and derives how its digits are written; Decode reads a waveform in us
// into the format's user parameters; the encoder entry points (WaveEncoder does the emission)
// turn the format's current field values back into a waveform in us. The state they share with
// the segment matcher and WaveEncoder is a private CodecState: callers outside the engine see only
// the accessors below; engine code reaches the whole state through StateOf.
//
// Decoding and encoding write into the bound format: the current value of every field read or
// set, computed values and the frame and field duration sums. The format is not owned. Decoding
// also keeps the format's id index and expansions in it (ProtocolFormat::CheckStructureCache), checked
// against the tree once per decode, so edits take effect without binding again.
//
// Repeat count, alternative index, tolerances and lenient gaps stay as the last caller left them;
// a caller that depends on one sets it first.

#include "engine/IrTypes.h"
#include "engine/ProtocolFormat.h"
#include "engine/internal/CodecState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ir::engine {

class FormatIdIndex;

class FormatDecoder : private CodecState {
  public:
    friend CodecState& StateOf(FormatDecoder& decoder);
    friend const CodecState& StateOf(const FormatDecoder& decoder);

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
    // True when Decode with this format bound fails on the wave's count of durations alone, told
    // without binding: a recognition run skips most formats so. False for a format not prepared.
    static bool CountRulesOut(const ProtocolFormat& format, const Int32List& waveUs);

    // Assembles digits into the fields of a frame sequence, checking copies, toggles and
    // computed fields; writes the values into the format.
    bool AssembleFields(const FrameSequence& sequence, const DecodedDigits& digits, UserParameters& params);

    // Replaces the "id:digit" references of an expression by decimal numbers. False when a
    // reference names no field or no format is bound.
    bool ResolveRefs(std::string& text) const;

    // Encoder (WaveEncoder does the work).
    // Assigns values in tree order to the user parameters (toggle fields only when withToggle).
    std::int32_t SetValues(const Int32List& values, bool withToggle);
    // alternativeIndex = toggle; toggle fields get toggle mod their digit range; others as above.
    std::int32_t SetValuesToggle(const Int32List& values, std::uint8_t toggle);
    // The encoders below stop at a check expression that cannot be evaluated: the output is then
    // empty and the call reports the failure.
    // The merged waveform of repeatCount repeats; repeat positions 255 when there is no repeat.
    EncodedWave Encode();
    // Raw output and segments only; false on a failed check expression.
    bool BuildSegments();
    // Merged output of the given sequence; sets outsideLength and repeatLength. False as above.
    bool EncodeSequence(const FrameSequence& sequence);

    // Tolerances of the duration tests, as fractions of the reference duration.
    float SpaceTolerance() const { return spaceTolerance; }
    float MarkTolerance() const { return markTolerance; }
    float LongTolerance() const { return longTolerance; }
    void SetTolerances(float space, float mark, float longer) {
        spaceTolerance = space;
        markTolerance = mark;
        longTolerance = longer;
    }
    // On: a long fixed duration (not the last of its list) matches anything, and long durations
    // are not compared when a repeated transmission is verified.
    bool LenientGaps() const { return lenientGaps; }
    void SetLenientGaps(bool on) { lenientGaps = on; }
    // Repeat sections to send by the next encode (a decode sets the count it found).
    void SetRepeatCount(std::int32_t count) { repeatCount = count; }
    // Every duration the last encode emitted, before merging.
    const Int32List& RawOutput() const { return rawOutput; }

  private:
    enum class SymbolMatcher : std::uint8_t { MarkFirst, Multi };

    // The bound format's structure cache, checked once per Decode (at every call outside one).
    void checkStructure();
    const FormatIdIndex& idIndex();
    // ExpandSegments of the bound format (which also stores the segments in it), from its cache
    // when it keeps the repeat count. Valid until the next expand.
    const SegmentExpansion& expand(std::int32_t repeats, bool skipAfter);
    // BuildFrameSequence(repeats, false), from the cache when it keeps the repeat count.
    const FrameSequence& frameSequence(std::int32_t repeats);
    bool assembleFields(const FormatIdIndex& index, const FrameSequence& sequence,
                        const DecodedDigits& digits, UserParameters& params);
    // EncodeSequence with the cached id index; lets ExpressionError pass to Decode.
    void encodeSequence(const FrameSequence& sequence);
    // Empties the encoder output after a failed check expression.
    void clearOutput();

    // Expands for `repeats` repeats, reads the wave with the matcher and assembles the fields;
    // sequence = the frame sequence read.
    bool TryRepeats(std::int32_t repeats, SymbolMatcher matcher, const Int32List& wave,
                    UserParameters& params, const FrameSequence*& sequence);
    // The segment matcher, once more with a leading space when a capture lost it.
    std::int32_t ReadSegments(const Int32List& wave, const ExpandedSegments& codeLists,
                              DecodedDigits& digits);
    // Durations of the merged encoding of one transmission as NormalizeWave leaves it, plus the gap.
    std::int64_t NormalizedTransmissionLength() const;

    bool DecodeUnits(const Int32List& wave, UserParameters& params);
    bool DecodeMarkFirst(const Int32List& wave, UserParameters& params);
    bool DecodeTwoSymbol(const Int32List& wave, UserParameters& params);
    bool DecodeTrailingFrames(const Int32List& wave, UserParameters& params);
    // The frames before the closing ones alone (gapsLeft: the wave's frame count less the format's
    // plain frames, as DecodeTrailingFrames counts them).
    bool readWithoutClosingFrames(const Int32List& wave, std::int64_t gapsLeft, std::int64_t repeatFrames,
                                  UserParameters& params);
    bool DecodeMulti(const Int32List& wave, UserParameters& params);
    bool DecodeStrategy(const Int32List& wave, UserParameters& params);

    bool decoding_ = false;
    bool structureChecked_ = false;
    SegmentExpansion expansion_; // expansions the format's cache does not keep
    FrameSequence sequence_;     // frame sequences the format's cache does not keep
    Int32List matchBuffer_;      // the segment matcher's copy of the wave
};

// The decoder's whole shared state, for engine code (the segment matcher, WaveEncoder, recognition).
inline CodecState& StateOf(FormatDecoder& decoder) {
    return decoder;
}
inline const CodecState& StateOf(const FormatDecoder& decoder) {
    return decoder;
}

} // namespace ir::engine
