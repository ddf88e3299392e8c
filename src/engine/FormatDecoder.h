#pragma once
// Decoder and encoder of one protocol format at a time.
//
// SetFormat binds a format and derives how its digits are written; Decode reads a waveform in us
// into the format's user parameters; the encoder entry points (WaveEncoder does the emission)
// turn the format's current field values back into a waveform in us. The workings and the state
// they share with the segment matcher and WaveEncoder are the engine's own (a FormatCodec, held
// behind a pointer): callers outside the engine see only the accessors below; engine code reaches
// the whole codec through StateOf (engine/internal/FormatCodec.h).
//
// Decoding and encoding write into the bound format: the current value of every field read or
// set, computed values and the frame and field duration sums. The format is not owned. Decoding
// also keeps the format's id index and expansions in it, checked against the tree once per
// decode, so edits take effect without binding again.
//
// Repeat count, alternative index, tolerances and lenient gaps stay as the last caller left them;
// a caller that depends on one sets it first.

#include "engine/IrTypes.h"
#include "engine/ProtocolFormat.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ir::engine {

class FormatCodec;

class FormatDecoder {
  public:
    FormatDecoder();
    ~FormatDecoder();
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
    // True when Decode with this format bound fails, at this decoder's tolerances, on the wave's
    // first duration alone: it fits the leader mark every transmission of the format starts with
    // at no tolerance the decoder tests it with. Told without binding; recognition skips most
    // formats so. False for a format without such a mark or not prepared.
    bool LeaderRulesOut(ProtocolFormat& format, const Int32List& waveUs) const;
    // Whether recognition skips the formats LeaderRulesOut refuses (on when made and after Reset);
    // off, it decodes every format the count and the carrier allow, with the same results.
    bool LeaderFilter() const;
    void SetLeaderFilter(bool on);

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
    // The same walk for what it writes into the bound format (computed values, duration sums),
    // keeping no segments: an image build reads only those, for every key.
    bool ComputeFieldValues();

    // Tolerances of the duration tests, as fractions of the reference duration.
    float SpaceTolerance() const;
    float MarkTolerance() const;
    float LongTolerance() const;
    void SetTolerances(float space, float mark, float longer);
    // On: a long fixed duration (not the last of its list) matches anything, and long durations
    // are not compared when a repeated transmission is verified.
    bool LenientGaps() const;
    void SetLenientGaps(bool on);
    // Repeat sections to send by the next encode (a decode sets the count it found).
    void SetRepeatCount(std::int32_t count);
    // Every duration the last encode emitted, before merging.
    const Int32List& RawOutput() const;

  private:
    // The whole codec, for engine code (the segment matcher, WaveEncoder, recognition).
    friend FormatCodec& StateOf(FormatDecoder& decoder) { return *decoder.codec_; }
    friend const FormatCodec& StateOf(const FormatDecoder& decoder) { return *decoder.codec_; }

    std::unique_ptr<FormatCodec> codec_; // never null
};

} // namespace ir::engine
