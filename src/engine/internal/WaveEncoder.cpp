/*
 * Turns a format's frames and field values into durations: a merged wave with repeat bounds,
 * per-sequence lengths, segment lists for the waveform view, and labelled waves. Each public walk
 * calls begin to pick a digit writer and an id index, sends frames through emitFrame, emitField
 * and then writeDigits or writeFixed, and ends with finish. Durations pass through emit and
 * segments through addSegment into the shared CodecState; EncodeLabelled instead collects into its
 * own result and puts the state's raw output back. An emitted-duration count caps every walk at
 * kMaxEncodedDurations, after which full_ stops further frames, fields and digits. MergeGuard
 * decides whether emit also builds the merged wave.
 */
#include "engine/internal/WaveEncoder.h"

#include "base/TextCodec.h"
#include "engine/FormatQueries.h"
#include "engine/TextHelpers.h"
#include "engine/internal/CodecState.h"
#include "engine/internal/ExpressionError.h"
#include "engine/internal/FieldQueries.h"
#include "engine/internal/FormatExpansions.h"
#include "engine/internal/FormatIdIndex.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace ir::engine {

namespace {

// Label suffixes: a frame sent as a same-as or inverted copy of another, a field sent as a copy
// or inverted copy of another. The waveform view may show them in English.
constexpr std::string_view kSameFrameSuffix = "-相同帧";
constexpr std::string_view kInvertedFrameSuffix = "-反码帧";
constexpr std::string_view kSameFieldSuffix = "@同码";
constexpr std::string_view kInvertedFieldSuffix = "@反码";
constexpr std::string_view kSameFrameSuffixEn = "-SF";
constexpr std::string_view kInvertedFrameSuffixEn = "-RF";
constexpr std::string_view kSameFieldSuffixEn = "@S";
constexpr std::string_view kInvertedFieldSuffixEn = "@R";

// Clamps into plus or minus kOpenLength before narrowing, so summed or open-length durations never
// wrap the int32 they are stored in.
std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -kOpenLength, kOpenLength));
}

std::int64_t magnitude(std::int64_t v) {
    return v < 0 ? -v : v;
}

// The label cut through GB18030, for text utf8PrefixWithinGbBytes cannot judge.
std::string cutLabelConverting(const std::string& utf8) {
    // Converted once: text whose GB18030 form fits kLabelBytes comes back unchanged, otherwise the
    // GB bytes are cut to gbPrefixLength and converted back to UTF-8.
    const std::string gb = base::utf8ToGb(utf8);
    if (gb.size() <= WaveEncoder::kLabelBytes) return utf8;
    return base::gbToUtf8(std::string_view(gb).substr(0, base::gbPrefixLength(gb, WaveEncoder::kLabelBytes)));
}

// A field whose value is entered as a user parameter.
bool isUserParameter(const FormatIdIndex& index, const FormatNode& field, bool withToggle) {
    const FieldRecord& fd = field.fieldData();
    // Computed fields are never set and toggles only with withToggle; a field resolving to a copy
    // is skipped because it sends its source's value.
    if (!fd.isData() || !fd.isUserParam() || fd.type == kFieldTypeComputed) return false;
    if (fd.type == kFieldTypeToggle && !withToggle) return false;
    return ResolveField(index, field).copy == nullptr;
}

bool isToggleParameter(const FormatIdIndex& index, const FormatNode& field) {
    const FieldRecord& fd = field.fieldData();
    return fd.type == kFieldTypeToggle && fd.isUserParam() && ResolveField(index, field).copy == nullptr;
}

// Pair number (from 1) of the first pair that starts at or after merged duration `count`.
std::int32_t pairAfter(std::size_t count) {
    // Worked values: count 0 gives 1, count 4 gives 2 + 1 = 3, count 5 gives 3 + 0 = 3.
    const auto c = static_cast<std::int64_t>(count);
    return saturate((c + 1) / 2 + (c % 2 == 0 ? 1 : 0));
}

// The id index the format keeps (checked against its tree): an image build encodes every key of a
// format, so the index is built once per format instead of for each call.
const FormatIdIndex& keptIndex(ProtocolFormat& format) {
    CheckStructureCache(format);
    return CachedIdIndex(format);
}

// Leaves the merge flag off however the emission ends (a check expression may throw).
class MergeGuard {
  public:
    // The destructor writes false rather than restoring the old value, so after any emission,
    // finished or thrown, the flag is off.
    explicit MergeGuard(CodecState& state, bool on) : d_(state) { d_.mergeFlag = on; }
    ~MergeGuard() { d_.mergeFlag = false; }
    MergeGuard(const MergeGuard&) = delete;
    MergeGuard& operator=(const MergeGuard&) = delete;

  private:
    CodecState& d_;
};

} // namespace

WaveEncoder::WaveEncoder(CodecState& state) : d_(state) {}

// When given, this index serves every call in place of the one the format keeps.
WaveEncoder::WaveEncoder(CodecState& state, const FormatIdIndex* index) : d_(state), givenIndex_(index) {}

std::int64_t WaveEncoder::ToggleFieldValue(std::uint8_t toggle, std::int32_t digits, std::int32_t base) {
    if (digits <= 0 || base < 2) return 0;
    // base^digits - 1, stopped once it passes every toggle value.
    std::int64_t power = 1;
    for (std::int32_t i = 0; i < digits && power <= 256; ++i)
        power *= base;
    // With 2 binary digits power is 4 and modulus 3, so toggle 7 gives 1; one binary digit gives
    // modulus max(1, 2) = 2; ten binary digits stop the loop at 512, so any toggle up to 255
    // passes unchanged.
    const std::int64_t modulus = std::max<std::int64_t>(power - 1, 2);
    return toggle % modulus;
}

std::int32_t WaveEncoder::SetValues(const Int32List& values, bool withToggle) {
    // Values go to user-parameter fields in frame and field order; extra values are ignored, and
    // missing ones leave later fields as they were. The result is always 1.
    if (d_.format == nullptr || values.empty()) return 1;
    const FormatIdIndex& index = givenIndex_ != nullptr ? *givenIndex_ : keptIndex(*d_.format);
    std::size_t next = 0;
    for (const auto& frame : d_.format->root().children()) {
        for (const auto& field : frame->children()) {
            if (next >= values.size()) return 1;
            if (isUserParameter(index, *field, withToggle)) field->fieldData().value = values[next++];
        }
    }
    return 1;
}

std::int32_t WaveEncoder::SetValuesToggle(const Int32List& values, std::uint8_t toggle) {
    // Stored before the format check; Encode later picks fixed-field alternatives by this index
    // modulo their count.
    d_.alternativeIndex = toggle;
    if (d_.format == nullptr) return 1;
    const FormatIdIndex& index = givenIndex_ != nullptr ? *givenIndex_ : keptIndex(*d_.format);
    std::size_t next = 0;
    for (const auto& frame : d_.format->root().children()) {
        for (const auto& field : frame->children()) {
            FieldRecord& fd = field->fieldData();
            // Toggle parameters always take the value derived from toggle and never consume an
            // entry of values; the other user parameters take values in order while they last.
            if (isToggleParameter(index, *field))
                fd.value = ToggleFieldValue(toggle, FieldDigitCount(fd), d_.digitBase);
            else if (next < values.size() && isUserParameter(index, *field, false))
                fd.value = values[next++];
        }
    }
    return 1;
}

bool WaveEncoder::begin(Mode mode, bool valuesOnly) {
    mode_ = mode;
    full_ = false;
    // Labels are built outside Sequence mode, and in it only when the state asks for sequence
    // segments; a values-only walk neither labels nor keeps durations, it only counts them.
    labelling_ = !valuesOnly && (mode != Mode::Sequence || d_.sequenceSegments);
    keepOutput_ = !valuesOnly;
    segmentCount_ = 0;
    emitted_ = 0;
    index_ = nullptr;
    if (d_.format == nullptr) return false;
    index_ = givenIndex_ != nullptr ? givenIndex_ : &keptIndex(*d_.format);
    const ProtocolRecord& protocol = d_.format->root().protocol();
    // Sequence mode picks the writer from the state's symbol count and digit base, the other modes
    // from the protocol's symbol lists: a non-blank list 4 means BaseN, a non-empty list 2
    // Quaternary, otherwise Binary.
    if (mode == Mode::Sequence) {
        if (d_.symbolCount >= 5)
            writer_ = Writer::BaseN;
        else if (d_.digitBase == 2)
            writer_ = Writer::Binary;
        else
            writer_ = Writer::Quaternary;
    } else if (!IsBlankText(protocol.symbolLists[4])) {
        writer_ = Writer::BaseN;
    } else if (!protocol.symbolLists[2].empty()) {
        writer_ = Writer::Quaternary;
    } else {
        writer_ = Writer::Binary;
    }
    return true;
}

void WaveEncoder::finish() {
    index_ = nullptr;
}

EncodedWave WaveEncoder::Encode() {
    EncodedWave out;
    std::int32_t& repeatStart = out.repeatStart;
    std::int32_t& repeatEnd = out.repeatEnd;
    repeatStart = kNoRepeatPosition;
    repeatEnd = kNoRepeatPosition;
    d_.mergedOutput.clear();
    d_.rawOutput.clear();
    d_.segments.clear();
    bool startSet = false;
    bool endSet = false;
    {
        MergeGuard merging(d_, true);
        // begin runs inside the guard, so an early return for a missing format still leaves the
        // merge flag off.
        if (!begin(Mode::Encode)) return out;
        const FrameSequence sequence =
            BuildFrameSequence(*d_.format, std::clamp(d_.repeatCount, 1, kMaxRepeatCount), false);
        for (std::size_t i = 0; i < sequence.size() && !full(); ++i) {
            const bool isRepeat = sequence[i].frame->frameData().isRepeat();
            const std::size_t merged = d_.mergedOutput.size();
            if (!startSet && isRepeat) {
                // Pairs in the merged wave so far: 6 merged durations give 3, and the increment
                // after the loop reports the repeat as starting at pair 4.
                repeatStart = saturate((static_cast<std::int64_t>(merged) + 1) / 2);
                startSet = true;
            } else if (startSet && !endSet && !isRepeat) {
                repeatEnd = pairAfter(merged);
                endSet = true;
            }
            emitFrame(*sequence[i].frame, i);
        }
    }
    finish();
    // A repeat section that runs to the end of the sequence, or was cut by the duration cap, ends
    // after the last merged duration.
    if (startSet && !endSet) repeatEnd = pairAfter(d_.mergedOutput.size());
    if (startSet) ++repeatStart;
    out.waveUs = d_.mergedOutput;
    return out;
}

void WaveEncoder::BuildSegments() {
    walkSegments(false);
}

void WaveEncoder::ComputeValues() {
    walkSegments(true);
}

// Fills raw output and segments with merging off, leaving the last Encode's merged wave untouched;
// with valuesOnly no durations are kept, but field values, expressions and duration sums are still
// computed.
void WaveEncoder::walkSegments(bool valuesOnly) {
    d_.rawOutput.clear();
    d_.segments.clear();
    MergeGuard merging(d_, false);
    if (!begin(Mode::Segments, valuesOnly)) return;
    const FrameSequence sequence =
        BuildFrameSequence(*d_.format, std::clamp(d_.repeatCount, 1, kMaxRepeatCount), false);
    for (std::size_t i = 0; i < sequence.size() && !full(); ++i)
        emitFrame(*sequence[i].frame, i);
    finish();
}

void WaveEncoder::EncodeSequence(const FrameSequence& sequence) {
    d_.mergedOutput.clear();
    d_.rawOutput.clear();
    d_.segments.clear();
    d_.outsideLength = 0;
    d_.repeatLength = 0;
    std::int64_t firstRepeat = -1; // merged position (from 1) of the first repeat duration
    std::int64_t afterRepeat = -1; // merged count when the first frame after the section starts
    {
        MergeGuard merging(d_, true);
        if (!begin(Mode::Sequence)) return;
        for (std::size_t i = 0; i < sequence.size() && !full(); ++i) {
            // Null entries are skipped without touching the repeat bookkeeping.
            if (sequence[i].frame == nullptr) continue;
            const bool isRepeat = sequence[i].frame->frameData().isRepeat();
            const auto merged = static_cast<std::int64_t>(d_.mergedOutput.size());
            if (isRepeat && firstRepeat < 0) firstRepeat = merged + 1;
            if (firstRepeat >= 0 && !isRepeat && afterRepeat < 0) afterRepeat = merged;
            emitFrame(*sequence[i].frame, i);
        }
    }
    finish();
    const auto merged = static_cast<std::int64_t>(d_.mergedOutput.size());
    if (firstRepeat < 0) {
        d_.outsideLength = saturate(merged);
        d_.repeatLength = 0;
        return;
    }
    if (afterRepeat < 0) afterRepeat = merged;
    // firstRepeat counts from 1 and afterRepeat from 0: a section starting after 4 merged
    // durations with the next frame starting after 12 gives 5 and 12, so the repeat holds 12 − 5 +
    // 1 = 8 durations and the rest count as outside.
    const std::int64_t repeatLength = afterRepeat - firstRepeat + 1;
    d_.repeatLength = saturate(repeatLength);
    d_.outsideLength = saturate(merged - repeatLength);
}

LabelledWave WaveEncoder::EncodeLabelled(const std::vector<const FormatNode*>& frames,
                                         const LabelOptions& options) {
    LabelledWave out;
    out.digitBase = d_.digitBase;
    // The state's own output stays as the last encode left it.
    Int32List raw = std::move(d_.rawOutput);
    d_.rawOutput.clear();
    labelled_ = &out;
    labelOptions_ = options;
    {
        MergeGuard merging(d_, false);
        if (begin(Mode::Labelled)) {
            for (std::size_t i = 0; i < frames.size() && !full(); ++i)
                if (frames[i] != nullptr) emitFrame(*frames[i], i);
        }
    }
    finish();
    labelled_ = nullptr;
    // The labelled durations are taken before the saved raw output is moved back; the reverse
    // order would hand back the previous encode's durations.
    out.durationsUs = std::move(d_.rawOutput);
    d_.rawOutput = std::move(raw);
    return out;
}

// Every call counts toward kMaxEncodedDurations, kept or not; the call that meets the cap sets
// full_ and drops its own duration.
void WaveEncoder::emit(std::int32_t durationUs) {
    if (full_) return;
    if (emitted_ >= kMaxEncodedDurations) {
        full_ = true;
        return;
    }
    ++emitted_;
    if (!keepOutput_) return;
    d_.rawOutput.push_back(durationUs);
    // Zero durations stay in the raw output but never reach the merged wave.
    if (!d_.mergeFlag || durationUs == 0) return;
    Int32List& merged = d_.mergedOutput;
    if (merged.empty()) {
        // The merged wave starts with a mark.
        if (durationUs > 0) merged.push_back(durationUs);
    } else if ((merged.back() > 0) == (durationUs > 0)) {
        // Same sign joins: a space of -560 followed by -1690 becomes one space of -2250.
        merged.back() = saturate(static_cast<std::int64_t>(merged.back()) + durationUs);
    } else {
        merged.push_back(durationUs);
    }
}

void WaveEncoder::countEmitted(std::size_t count) {
    if (full_ || count == 0) return;
    // Compared as a subtraction so the sum cannot overflow; a count that fills the cap exactly
    // leaves full_ clear until the next duration.
    if (count > kMaxEncodedDurations - emitted_) {
        emitted_ = kMaxEncodedDurations;
        full_ = true;
        return;
    }
    emitted_ += count;
}

void WaveEncoder::addSegment(std::size_t first, std::uint8_t kind, std::int32_t number,
                             const std::string& name, std::int64_t value, std::int32_t bitCount) {
    // Labelled segments keep the whole number and, as last, the index of the last raw duration,
    // which is first − 1 when the part sent nothing; the value keeps its low 32 bits.
    if (mode_ == Mode::Labelled) {
        if (labelled_->segments.size() >= kMaxEncodedDurations) {
            full_ = true;
            return;
        }
        LabelledSegment& segment = labelled_->segments.emplace_back();
        segment.first = static_cast<std::int32_t>(first);
        segment.last = static_cast<std::int32_t>(d_.rawOutput.size()) - 1;
        segment.kind = kind;
        segment.number = number;
        segment.label = name;
        segment.value = static_cast<std::uint32_t>(value);
        segment.digitCount = bitCount;
        return;
    }
    // Outside labelled mode the number is cut to one byte and the label to kLabelBytes of GB18030
    // text.
    const auto shortNumber = static_cast<std::uint8_t>(number & 0xFF);
    if (!labelling_) {
        pushSegment(first, kind, shortNumber, value, bitCount);
        return;
    }
    // Labels of ASCII and common Chinese characters are cut without converting them.
    const std::size_t cut = base::utf8PrefixWithinGbBytes(name, kLabelBytes);
    if (cut != std::string_view::npos) {
        if (WaveSegment* segment = pushSegment(first, kind, shortNumber, value, bitCount))
            segment->name.assign(name, 0, cut);
        return;
    }
    std::string label = cutLabelConverting(name);
    if (WaveSegment* segment = pushSegment(first, kind, shortNumber, value, bitCount))
        segment->name = std::move(label);
}

WaveSegment* WaveEncoder::pushSegment(std::size_t first, std::uint8_t kind, std::uint8_t number,
                                      std::int64_t value, std::int32_t bitCount) {
    if (segmentCount_ >= kMaxEncodedDurations) {
        full_ = true;
        return nullptr;
    }
    ++segmentCount_;
    // Counted even when no segment is stored, so a walk without labels reaches the cap at the same
    // segment as one with them.
    if (!labelling_) return nullptr;
    WaveSegment& segment = d_.segments.emplace_back();
    segment.start = static_cast<std::int32_t>(first);
    segment.end = static_cast<std::int32_t>(d_.rawOutput.size()) - 1;
    segment.kind = kind;
    segment.number = number;
    segment.value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    segment.bitCount = bitCount;
    segment.base = static_cast<std::uint8_t>(d_.digitBase);
    return &segment;
}

void WaveEncoder::emitFrame(const FormatNode& frame, std::size_t position) {
    FrameRecord& record = d_.format->writable(frame).frameData();
    const ResolvedFrame source = ResolveFrame(*index_, frame);

    // The entry's own record gives the period and the last-digit lists, also for a copied frame,
    // as the format's analysis reads them.
    FrameContext context;
    context.periodUs = record.periodUs;
    // A frame's own last-digit lists apply only when lastDigitWithSymbols is 0 and digit0List is
    // non-blank, and are used only if both parsed lists hold durations.
    if (record.lastDigitWithSymbols == 0 && !IsBlankText(record.digit0List)) {
        context.own0 = StrToIntList(record.digit0List, ',');
        context.own1 = StrToIntList(record.digit1List, ',');
        context.ownLists = !context.own0.empty() && !context.own1.empty();
    }

    const std::size_t first = d_.rawOutput.size();
    const auto& fields = source.fieldsOf->children();
    // Fields come from the resolved source frame, which may be another frame this entry copies,
    // and are sent inverted when the entry is an inverted copy.
    for (std::size_t k = 0; k < fields.size() && !full(); ++k)
        emitField(*fields[k], source.inverted, k + 1 == fields.size(), context);

    record.durationSumUs = saturate(context.sumUs);
    std::string label;
    if (labelling_) {
        label = record.name;
        if (source.isCopy) {
            // English suffixes only in labelled mode without chineseSuffixes; every other
            // labelling walk uses the first set.
            if (mode_ == Mode::Labelled && !labelOptions_.chineseSuffixes)
                label += source.inverted ? kInvertedFrameSuffixEn : kSameFrameSuffixEn;
            else
                label += source.inverted ? kInvertedFrameSuffix : kSameFrameSuffix;
        }
    }
    // Labelled frames keep their whole position; the others one byte of it.
    const std::int32_t number = mode_ == Mode::Labelled ? static_cast<std::int32_t>(position)
                                                        : static_cast<std::int32_t>(position & 0xFF);
    // Added after the fields, so the frame segment spans every raw duration they sent.
    addSegment(first, WaveSegment::Frame, number, label, 0, 0);
}

void WaveEncoder::emitField(const FormatNode& field, bool frameInverted, bool lastField,
                            FrameContext& frame) {
    const ResolvedField resolved = ResolveField(*index_, field);
    FieldRecord& own = d_.format->writable(field).fieldData();
    FieldRecord& sent = d_.format->writable(*resolved.node).fieldData();
    // An inverted copy inside an inverted-copy frame is sent plain again.
    const bool inverted = frameInverted != resolved.inverted;
    const bool labelled = mode_ == Mode::Labelled;
    std::string label;
    if (labelling_) {
        label = own.name;
        if (resolved.copy != nullptr) {
            if (labelled && !labelOptions_.chineseSuffixes)
                label =
                    sent.name + std::string(resolved.inverted ? kInvertedFieldSuffixEn : kSameFieldSuffixEn);
            else
                label = sent.name + std::string(resolved.inverted ? kInvertedFieldSuffix : kSameFieldSuffix);
        }
    }
    const std::size_t first = d_.rawOutput.size();
    // Labelled fields keep their whole id; the others its low byte, like frame positions.
    const std::int32_t number = labelled ? own.id : (own.id & 0xFF);

    if (sent.isData()) {
        if (!IsBlankText(sent.expression)) {
            try {
                // The expression is evaluated into the source record, so a copied field sends the
                // source's fresh value.
                sent.value = d_.EvalField(sent);
            } catch (const ExpressionError&) {
                // The view shows the rest of the wave; every other encode stops at the error.
                if (!labelled) throw;
                sent.value = 0;
            }
        }
        const DigitRun run = writeDigits(resolved, inverted, lastField, frame);
        frame.digitsBefore += run.fieldDigits;
        frame.sumUs += run.sumUs;
        own.durationSumUs = saturate(run.sumUs);
        // Labelled segments report the field's digit count and Sequence mode the digits sent; the
        // others scale digits to bits, so 8 BaseN digits report 32 and 8 Quaternary digits 16.
        std::int32_t bitCount = run.digitCount;
        if (labelled)
            bitCount = run.fieldDigits;
        else if (mode_ != Mode::Sequence)
            bitCount *= writer_ == Writer::BaseN ? 4 : writer_ == Writer::Quaternary ? 2 : 1;
        addSegment(first, WaveSegment::Field, number, label, static_cast<std::int64_t>(run.value), bitCount);
        return;
    }

    Int32List& list = fixedList_;
    list.clear();
    if (sent.text.find('|') != std::string::npos) {
        const DurationGroups alternatives = FixedFieldAlternatives(sent.text);
        if (!alternatives.empty()) list = alternatives[alternativeFor(alternatives.size())];
    } else {
        StrToIntList(sent.text, ',', list);
    }
    // An empty list sends nothing and leaves the field's sum at 0; outside labelled mode it adds
    // no segment.
    if (list.empty()) {
        own.durationSumUs = 0;
        // The view shows the field even when it sends nothing.
        if (labelled) addSegment(first, WaveSegment::Field, number, label, 0, 0);
        return;
    }
    const std::int64_t sum = writeFixed(list, inverted, frame);
    frame.sumUs += sum;
    own.durationSumUs = saturate(sum);
    addSegment(first, WaveSegment::Field, number, label, 0, 0);
}

WaveEncoder::DigitRun WaveEncoder::writeDigits(const ResolvedField& field, bool inverted, bool lastField,
                                               const FrameContext& frame) {
    DigitRun run;
    const FieldRecord& data = field.data();
    const std::int32_t n = FieldDigitCount(data);
    run.fieldDigits = n;
    // A field without digits sends nothing (the decoder skips it too).
    if (n <= 0) return run;
    const std::int32_t base = writerBase();
    // The value's digits, least significant first, as IntToBinStr (64 bits) and IntToBaseStr (the
    // low 32 bits read as unsigned) write them; positions past the value's digits are 0.
    std::array<std::uint8_t, kMaxFieldDigits> valueDigits{};
    // Binary digits come from the full 64-bit value; other bases from its low 32 bits read as
    // unsigned, stopping once the quotient reaches 0.
    if (writer_ == Writer::Binary) {
        const auto bits = static_cast<std::uint64_t>(data.value);
        for (std::int32_t p = 0; p < n; ++p)
            valueDigits[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>((bits >> p) & 1);
    } else {
        if (base < 2 || base > 36) return run; // a base without digits
        auto rest = static_cast<std::uint32_t>(data.value);
        const auto unsignedBase = static_cast<std::uint32_t>(base);
        for (std::size_t p = 0; rest != 0 && p < valueDigits.size(); ++p) {
            valueDigits[p] = static_cast<std::uint8_t>(rest % unsignedBase);
            rest /= unsignedBase;
        }
    }
    std::int32_t low = 0;
    std::int32_t high = n - 1;
    // A range must lie within the field's digits with low not above high, or the field sends
    // nothing.
    if (field.hasRange) {
        low = field.rangeLow;
        high = field.rangeHigh;
        if (low < 0 || high > n - 1 || low > high) return run;
    }

    const bool lsbFirst = d_.digitOrder == 1;
    const std::int32_t count = high - low + 1;
    const DurationGroups& symbols = d_.format->symbols;
    const auto symbol = [&symbols](std::int32_t digit) -> const Int32List* {
        return digit >= 0 && static_cast<std::size_t>(digit) < symbols.size() ? &symbols[digit] : nullptr;
    };

    // The sent digits as a number, most significant first (the last sent first when the least
    // significant digit goes first); wraps like BaseStrToInt.
    const auto unsignedBase = static_cast<std::uint64_t>(base);
    std::uint64_t weight = 1;
    for (std::int32_t j = 0; j < count && !full(); ++j) {
        // With 8 digits and no range, most significant first sends position 7 at j = 0; least
        // significant first sends position 0.
        const std::int32_t position = lsbFirst ? low + j : high - j; // 0 = least significant
        std::int32_t digit = valueDigits[static_cast<std::size_t>(position)];
        // Inverting reflects within the base: in base 4 digit 1 is sent as 2.
        if (inverted) digit = base - 1 - digit;

        const Int32List* wave = nullptr;
        if (writer_ == Writer::Binary) {
            // The last digit of a frame's last field uses the frame's own lists when it has them;
            // otherwise, with alternatingOne, a 1 at an odd place, counting the frame's digits
            // from 1 across earlier fields, uses symbol 3.
            if (lastField && j == count - 1 && frame.ownLists)
                wave = digit == 0 ? &frame.own0 : &frame.own1;
            else if (digit == 0)
                wave = symbol(0);
            else if (d_.alternatingOne && (frame.digitsBefore + j + 1) % 2 == 1)
                wave = symbol(3);
            else
                wave = symbol(1);
        } else {
            wave = symbol(digit);
        }

        const std::size_t first = d_.rawOutput.size();
        // A missing symbol sends nothing, yet the digit still counts in the run's value and digit
        // count.
        if (wave != nullptr) {
            if (keepOutput_) {
                for (const std::int32_t d : *wave)
                    emit(d);
            } else {
                countEmitted(wave->size());
            }
            for (const std::int32_t d : *wave)
                run.sumUs += magnitude(d);
        }
        const auto sentDigit = static_cast<std::uint64_t>(std::clamp(digit, 0, 35));
        // Sending 1, 0, 1 in base 2 gives 1 + 0·2 + 1·4 = 5 least significant first, and (1·2 +
        // 0)·2 + 1 = 5 most significant first.
        if (lsbFirst) {
            run.value += sentDigit * weight;
            weight *= unsignedBase;
        } else {
            run.value = run.value * unsignedBase + sentDigit;
        }
        ++run.digitCount;
        // At most 64 digits: "D0" to "D63" never need cutting.
        const std::int32_t significance = position - low;
        // Labels number from the range's low end, so a range of 4 to 7 gives D0 to D3; labelled
        // digits go through addSegment and its cap, the others are pushed directly with a label
        // written in place.
        if (mode_ == Mode::Labelled) {
            addSegment(first, WaveSegment::Digit, significance, "D" + std::to_string(significance), digit, 1);
            continue;
        }
        if (WaveSegment* segment = pushSegment(first, WaveSegment::Digit,
                                               static_cast<std::uint8_t>(significance & 0xFF), digit, 1)) {
            std::array<char, 8> label{'D'};
            const auto written = std::to_chars(label.data() + 1, label.data() + label.size(), significance);
            segment->name.assign(label.data(), written.ptr);
        }
    }
    return run;
}

std::int64_t WaveEncoder::writeFixed(const Int32List& list, bool inverted, const FrameContext& frame) {
    std::int64_t sum = 0;
    for (const std::int32_t d : list) {
        std::int64_t v = d;
        // An open length fills the frame up to its period, never below nothing.
        const std::int64_t rest = std::max<std::int64_t>(std::int64_t{frame.periodUs} - frame.sumUs - sum, 0);
        // With a 108000 us period, 67500 already sent by the frame and 560 earlier in this list,
        // an open length sends 39940 and an open space -39940; inversion flips the sign
        // afterwards.
        if (d == kOpenLength)
            v = rest;
        else if (d == kOpenLengthSpace)
            v = -rest;
        if (inverted) v = -v;
        const std::int32_t out = saturate(v);
        emit(out);
        sum += magnitude(out);
    }
    return sum;
}

std::size_t WaveEncoder::alternativeFor(std::size_t count) {
    // Encode takes the state's index modulo count without changing it: 5 with 3 alternatives gives
    // 2.
    if (mode_ == Mode::Encode) return d_.alternativeIndex % count;
    if (mode_ == Mode::Labelled) {
        const std::uint32_t asked = labelOptions_.alternative;
        labelled_->alternativeUsed = asked < count ? asked : 0;
        return labelled_->alternativeUsed;
    }
    // Other walks reset an index past the end to 0 in the shared state, so index 5 with 3
    // alternatives becomes 0 for later calls too.
    if (d_.alternativeIndex >= count) d_.alternativeIndex = 0;
    return d_.alternativeIndex;
}

std::int32_t WaveEncoder::writerBase() const {
    // BaseN follows the state's digit base; the other writers use fixed bases whatever the state
    // holds.
    switch (writer_) {
    case Writer::BaseN:
        return d_.digitBase;
    case Writer::Quaternary:
        return 4;
    case Writer::Binary:
        break;
    }
    return 2;
}

} // namespace ir::engine
