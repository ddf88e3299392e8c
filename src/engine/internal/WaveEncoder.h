#pragma once
// Turns the bound format of a codec state and the current values of its fields into a waveform in us,
// with the labelled segments the waveform view and the chip-code compiler read.
//
// Four entry points share one field emitter:
//   Encode          merged waveform of the state's repeat count, and the repeat pair positions;
//   BuildSegments   raw durations and segments only;
//   ComputeValues   only what the walk writes into the format (no output is kept);
//   EncodeSequence  merged waveform of a given frame sequence, with the outside and repeat lengths
//                   the decoder checks a transmission against; segments unless the state's
//                   sequenceSegments is off.
//   EncodeLabelled  raw durations of given frames with the waveform view's labels.
// Encoding writes into the bound format: computed values, frame sums and field sums.
//
// Output is bounded: at most kMaxRepeatCount repeats are sent and emission stops after
// kMaxEncodedDurations durations or segments, so a damaged format cannot exhaust memory.

#include "engine/EncodeFormatWave.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolFormat.h"
#include "engine/internal/FrameSegments.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ir::engine {

class FormatIdIndex;
class CodecState;
struct ResolvedField;

class WaveEncoder {
  public:
    // Repeat positions when the sequence has no repeat frame.
    static constexpr std::int32_t kNoRepeatPosition = 255;
    static constexpr std::int32_t kMaxRepeatCount = 64;
    static constexpr std::size_t kMaxEncodedDurations = std::size_t{1} << 20;
    // Labels are stored in 12 bytes (GB18030) and cut on a character boundary.
    static constexpr std::size_t kLabelBytes = 12;

    explicit WaveEncoder(CodecState& state);
    // With the id index of the bound format, current for its tree (FormatCodec keeps one);
    // without, the encoder uses the one the format keeps, checked against its tree first.
    WaveEncoder(CodecState& state, const FormatIdIndex* index);

    // Assigns values in tree order to the user parameters (data, user flag, not a copy, not
    // computed; toggle fields only when withToggle), sign-extended. Stops when the values run out.
    std::int32_t SetValues(const Int32List& values, bool withToggle);
    // alternativeIndex = toggle; every toggle field gets ToggleFieldValue; the other user
    // parameters take the values in order.
    std::int32_t SetValuesToggle(const Int32List& values, std::uint8_t toggle);

    EncodedWave Encode();
    void BuildSegments();
    void ComputeValues();
    void EncodeSequence(const FrameSequence& sequence);
    // Leaves rawOutput and segments of the state as they were.
    LabelledWave EncodeLabelled(const std::vector<const FormatNode*>& frames, const LabelOptions& options);

    // The value a toggle field of `digits` digits sends for a toggle value: toggle modulo the
    // field's largest value, but at least modulo 2 so that a one-digit binary field alternates
    // 0, 1 (modulo 1 it could never toggle); 0 for a field without digits.
    static std::int64_t ToggleFieldValue(std::uint8_t toggle, std::int32_t digits, std::int32_t base);

  private:
    enum class Mode : std::uint8_t { Encode, Segments, Sequence, Labelled };
    enum class Writer : std::uint8_t { BaseN, Quaternary, Binary };

    // What the fields of one frame entry share.
    struct FrameContext {
        std::int32_t periodUs = 0;
        bool ownLists = false; // the last digit of the last field uses the frame's own lists
        Int32List own0;
        Int32List own1;
        std::int64_t sumUs = 0;        // durations of the frame so far
        std::int32_t digitsBefore = 0; // digits of the frame's earlier data fields
    };

    struct DigitRun {
        std::int64_t sumUs = 0;
        std::int32_t fieldDigits = 0; // FieldDigitCount of the field
        std::int32_t digitCount = 0;  // digits sent
        std::uint64_t value = 0;      // the sent digits read as a number in the writer's base
    };

    // valuesOnly: durations and segments are counted (for the bound on output), not stored.
    bool begin(Mode mode, bool valuesOnly = false);
    void walkSegments(bool valuesOnly);
    void finish();
    void emit(std::int32_t durationUs);
    // As count calls of emit when no output is kept.
    void countEmitted(std::size_t count);
    bool full() const { return full_; }
    // Labelled: bitCount is the segment's digit count, and number is kept whole.
    void addSegment(std::size_t first, std::uint8_t kind, std::int32_t number, const std::string& name,
                    std::int64_t value, std::int32_t bitCount);
    // Appends a segment from duration `first` to the last one emitted, without its label;
    // nullptr when the list is full or segments are only counted.
    WaveSegment* pushSegment(std::size_t first, std::uint8_t kind, std::uint8_t number, std::int64_t value,
                             std::int32_t bitCount);

    void emitFrame(const FormatNode& frame, std::size_t position);
    void emitField(const FormatNode& field, bool frameInverted, bool lastField, FrameContext& frame);
    DigitRun writeDigits(const ResolvedField& field, bool inverted, bool lastField,
                         const FrameContext& frame);
    std::int64_t writeFixed(const Int32List& list, bool inverted, const FrameContext& frame);
    // The alternative a "|" field sends, by the mode's range rule.
    std::size_t alternativeFor(std::size_t count);
    std::int32_t writerBase() const;

    CodecState& d_;
    Mode mode_ = Mode::Encode;
    Writer writer_ = Writer::Binary;
    const FormatIdIndex* givenIndex_ = nullptr;
    const FormatIdIndex* index_ = nullptr; // the given one, else the format's kept one
    bool full_ = false;
    LabelledWave* labelled_ = nullptr; // the output of EncodeLabelled while it runs
    LabelOptions labelOptions_;
    // Segments are stored (else only counted, for the bound on output) and then labelled.
    bool labelling_ = true;
    bool keepOutput_ = true;
    std::size_t segmentCount_ = 0;
    std::size_t emitted_ = 0;
    Int32List fixedList_; // the durations of the fixed field being sent, its room kept
};

} // namespace ir::engine
