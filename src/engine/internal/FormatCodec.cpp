/*
 * Binds a codec to one protocol format and derives from the format's symbols how digits are told
 * apart, then encodes and decodes with that analysis. Every encoding entry point hands the codec
 * to a fresh WaveEncoder, and an ExpressionError becomes cleared output and a false or failed
 * result. Decode chooses a reading strategy from the shape of the symbols and reads digits with
 * SegmentMatcher against an expansion of the format for some repeat count. It then assembles those
 * digits into field values and user parameters, and re-encodes them to settle or verify the repeat
 * count. The format's structure check runs once per decode, held by a scope that marks the codec
 * as decoding, and SetFormat must come before any encode or decode.
 */
#include "engine/internal/FormatCodec.h"

#include "engine/DigitHelpers.h"
#include "engine/FormatQueries.h"
#include "engine/WaveHelpers.h"
#include "engine/internal/ExpressionError.h"
#include "engine/internal/FieldQueries.h"
#include "engine/internal/FormatExpansions.h"
#include "engine/internal/FormatIdIndex.h"
#include "engine/internal/SegmentMatcher.h"
#include "engine/internal/SequenceSegments.h"
#include "engine/internal/WaveEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace ir::engine {

namespace {

// Symbols whose first (or second) durations agree within this share carry the digit elsewhere.
constexpr float kSymbolAgreement = 0.08f;
// Symbols after symbol 0 starting with a mark this short make symbol 0's mark a leading mark.
constexpr std::int32_t kShortLeadingMarkUs = 60;
// Repeat counts above what the encoder sends could never be verified.
constexpr std::int32_t kMaxRepeatCount = WaveEncoder::kMaxRepeatCount;
// This caps the user parameters reported by one assembly. Fields beyond it still get their value
// written into the format but are not pushed into params.
constexpr std::size_t kMaxParams = 512;
// Below this an encoded duration of a repeated transmission is a symbol part (short match).
constexpr std::int64_t kGapThresholdUs = 10000;
// Digit values index this alphabet, and its size of 36 bounds the bases that DigitCursor reads;
// any other base reads as 0.
constexpr std::string_view kDigitAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Only ever given widened 32-bit values, so negating never overflows.
std::int64_t magnitude(std::int64_t v) {
    return v < 0 ? -v : v;
}

// Saturates rather than wrapping. For example, 2^40 gives INT32_MAX.
std::int32_t clampToInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Empty symbols are ignored, so an empty symbol list also counts as starting with marks.
bool allStartWithMark(const DurationGroups& symbols) {
    return std::none_of(symbols.begin(), symbols.end(),
                        [](const Int32List& s) { return !s.empty() && s.front() < 0; });
}

// True when every non-empty symbol has exactly one duration. Empty symbols and an empty list also
// give true.
bool allSingleDuration(const DurationGroups& symbols) {
    return std::none_of(symbols.begin(), symbols.end(),
                        [](const Int32List& s) { return !s.empty() && s.size() != 1; });
}

bool hasUsableSymbol(const DurationGroups& symbols) {
    return std::any_of(symbols.begin(), symbols.end(), [](const Int32List& s) { return !s.empty(); });
}

// markFirst = allStartWithMark(symbols).
std::int32_t distinguishingDurationOf(const DurationGroups& symbols, bool markFirst) {
    // Equal durations agree without the tolerance arithmetic.
    const auto agree = [](std::int32_t a, std::int32_t b) {
        return a == b || DurationMatches(a, b, kSymbolAgreement, kSymbolAgreement);
    };
    // The result is -1 when no rule below applies. It is 0 when only the second durations differ,
    // 1 when only the first durations differ, 2 when both differ, and 3 when symbol 1's length
    // differs from symbol 0's. For example, {{560,-560},{560,-1690}} gives 0.
    std::int32_t dd = -1;
    if (markFirst && !symbols.empty() && !symbols[0].empty()) {
        const Int32List& s0 = symbols[0];
        bool firstAgree = true;
        bool secondAgree = true;
        for (std::size_t i = 1; i < symbols.size(); ++i) {
            const Int32List& s = symbols[i];
            if (s.empty()) continue;
            if (!agree(s[0], s0[0])) firstAgree = false;
            // A symbol with a second duration, compared against a symbol 0 that has none, counts
            // as disagreeing.
            if (s.size() >= 2 && (s0.size() < 2 || !agree(s[1], s0[1]))) secondAgree = false;
        }
        if (!firstAgree && !secondAgree)
            dd = 2;
        else if (!firstAgree)
            dd = 1;
        else if (!secondAgree)
            dd = 0;
    }
    // This rule overrides every result above, and it applies even when markFirst is false.
    if (symbols.size() > 1 && !symbols[1].empty() && symbols[1].size() != symbols[0].size()) dd = 3;
    return dd;
}

// markFirst = allStartWithMark(symbols).
std::int32_t leadingMarkOf(const DurationGroups& symbols, bool markFirst) {
    // 0 means no leading mark. Any later symbol whose first mark is longer than
    // kShortLeadingMarkUs also gives 0.
    if (!markFirst) return 0;
    for (std::size_t i = 1; i < symbols.size(); ++i)
        if (!symbols[i].empty() && symbols[i].front() > kShortLeadingMarkUs) return 0;
    // An empty symbol 0 gives 1 as the length. Otherwise the magnitude of symbol 0's first
    // duration is returned; for example, {{560,-560},{50,-1690}} gives 560.
    if (symbols.empty() || symbols[0].empty()) return 1;
    return clampToInt32(magnitude(symbols[0].front()));
}

// to = from, in place where the shapes agree (binding copies the symbols of every format in turn).
void copySymbols(const DurationGroups& from, DurationGroups& to) {
    // When the outer size differs, the whole list is replaced. Otherwise inner lists of equal size
    // are overwritten in place, which keeps their storage across repeated bindings.
    if (to.size() != from.size()) {
        to = from;
        return;
    }
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (to[i].size() == from[i].size())
            std::copy(from[i].begin(), from[i].end(), to[i].begin());
        else
            to[i] = from[i];
    }
}

// NodeCount() >= 3 without counting every frame's fields.
bool hasFrameAndField(const ProtocolFormat& format) {
    // The root's children are the frames. Two frames always pass, while a single frame passes only
    // when it has at least one field.
    const auto& frames = format.root().children();
    return frames.size() >= 2 || (frames.size() == 1 && frames.front()->childCount() >= 1);
}

// Durations of a wave as the merged encoding counts them: a wave ending in a mark lacks its gap.
std::int64_t mergedCount(const Int32List& wave) {
    // For example, {500,-500,500} gives 3 + 1 = 4, and {500,-500} gives 2.
    return static_cast<std::int64_t>(wave.size()) + (!wave.empty() && wave.back() > 0 ? 1 : 0);
}

// Every digit of v over n digits becomes base - 1 - d.
std::int64_t invertDigits(std::int64_t v, std::int32_t n, std::int32_t base) {
    // A base below 2 returns v unchanged. Only the lowest n digits are kept; for example, v = 5
    // (101), n = 3, base 2 gives 010 = 2.
    if (base < 2) return v;
    auto rest = static_cast<std::uint64_t>(v);
    std::uint64_t result = 0;
    std::uint64_t weight = 1;
    const auto b = static_cast<std::uint64_t>(base);
    for (std::int32_t i = 0; i < n; ++i) {
        result += (b - 1 - rest % b) * weight;
        rest /= b;
        weight *= b;
    }
    return static_cast<std::int64_t>(result);
}

// Reads the digit list field by field.
class DigitCursor {
  public:
    // The digit list is held by reference, so it must outlive the cursor. order 1 means the least
    // significant digit comes first in the list.
    DigitCursor(const DecodedDigits& digits, std::int32_t base, std::uint8_t order)
        : digits_(digits), base_(base), order_(order) {}

    // The next n digits as a number in waveform order; -1 when fewer remain.
    std::int64_t read(std::int32_t n) {
        // The cursor moves by n even when the read fails. Once it passes the end, start exceeds
        // the size and every later read gives -1 too.
        lastOpen_ = false;
        const std::size_t start = cursor_;
        cursor_ += static_cast<std::size_t>(std::max(n, 0));
        if (n <= 0 || start > digits_.size() || digits_.size() - start < static_cast<std::size_t>(n))
            return -1;
        // This records whether the last digit consumed, by list position, was marked open.
        lastOpen_ = digits_[cursor_ - 1].open;
        // As BaseStrToInt (BaseStrToIntRev for the least significant digit first) reads the digits
        // written in the alphabet, a digit outside it as 0, without writing them.
        if (base_ < 2 || base_ > static_cast<std::int32_t>(kDigitAlphabet.size())) return 0;
        const auto base = static_cast<std::uint64_t>(base_);
        std::uint64_t value = 0;
        for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
            // With order 1, digits are taken from the end of the run backwards. For example,
            // digits [1,0,1,1] in base 2 read as 1011 = 11 with order 0 and as 1101 = 13 with
            // order 1.
            const std::int32_t d = digits_[order_ == 1 ? cursor_ - 1 - k : start + k].digit;
            const bool inAlphabet = d >= 0 && static_cast<std::size_t>(d) < kDigitAlphabet.size();
            value = value * base + (inAlphabet ? static_cast<std::uint64_t>(d) : 0);
        }
        return static_cast<std::int64_t>(value);
    }
    bool lastOpen() const { return lastOpen_; }

  private:
    const DecodedDigits& digits_;
    std::int32_t base_;
    std::uint8_t order_;
    std::size_t cursor_ = 0;
    bool lastOpen_ = false;
};

// Whether a frame after the repeat section sends a user parameter no frame before it sends.
bool closingFramesCarryParameters(const FormatIdIndex& index, const ProtocolFormat& format) {
    // The flag turns true at the first repeat frame. Repeat frames themselves, and every frame
    // before the first one, are never examined.
    bool repeatSeen = false;
    for (const auto& frame : format.root().children()) {
        if (frame->frameData().isRepeat()) {
            repeatSeen = true;
            continue;
        }
        if (!repeatSeen) continue;
        const ResolvedFrame source = ResolveFrame(index, *frame);
        // A frame that copies another frame sends that frame's fields, so none of its own fields
        // count.
        if (source.isCopy) continue;
        for (const auto& node : frame->children()) {
            const FieldRecord& own = node->fieldData();
            // Fields that refer to another field send that field's value, not a parameter of their
            // own.
            if (own.copyOfId != kNoReference || own.invertedCopyId != kNoReference) continue;
            if (own.isData() && own.isUserParam()) return true;
        }
    }
    return false;
}

// A learned key press that stopped before the transmission was whole (the frames before a required
// repeat section once, or the first of the repeat section's frames): read with the frames that came
// when they carry every user parameter. The repeat count stays 1, the least the encoder sends. The
// expansion read, or nullptr.
const SegmentExpansion* readPartialTransmission(FormatCodec& codec, Int32List& buffer, const Int32List& wave,
                                                UserParameters& params, bool markFirst) {
    // Formats with frames after the repeat section never read a partial transmission.
    if (codec.format->framesAfterRepeat) return nullptr;
    const std::int32_t scoreBefore = codec.scoreUs;
    const std::int64_t n = mergedCount(wave);
    // Each candidate starts from the score held on entry, so a failed candidate's score does not
    // carry into the next one.
    for (const PartialExpansion& candidate : CachedPartialExpansions(*codec.format)) {
        // Mark-first symbols all have one length, so a capture of these frames has their count.
        if (markFirst && n != candidate.mergedCount) continue;
        const SegmentExpansion& partial = candidate.expansion;
        codec.scoreUs = scoreBefore;
        DecodedDigits digits;
        SegmentMatcher reader(codec, wave, buffer, partial.segments);
        // All of the capture: the first frames of a longer one are not that capture.
        const bool read = markFirst ? reader.MatchMarkFirst(digits) && reader.remaining() == 0
                                    : reader.MatchSegments(digits) == 0;
        // When the digits are read but fail to assemble, the next candidate is tried. A later
        // success overwrites the params that AssembleFields filled.
        if (!read || !codec.AssembleFields(partial.sequence, digits, params)) continue;
        codec.repeatCount = 1;
        return &partial;
    }
    return nullptr;
}

} // namespace

// Resets every public setting to its default: tolerances 0.2, 0.2 and 0.55, base 2, one repeat,
// and no bound format. The structure flags and the match buffer are not touched.
void FormatCodec::Reset() {
    format = nullptr;
    symbolCount = 0;
    digitBase = 2;
    symbols.clear();
    digitOrder = 0;
    alternatingOne = false;
    distinguishingDuration = -1;
    leadingMark = 0;
    outsideLength = 0;
    repeatLength = 0;
    alternativeIndex = 0;
    parser = ExpressionParser();
    repeatCount = 1;
    lenientGaps = false;
    sequenceSegments = true;
    longLimitUs = 0;
    leaderFilter = true;
    failPosition = 0;
    rawOutput.clear();
    mergeFlag = false;
    mergedOutput.clear();
    segments.clear();
    spaceTolerance = 0.2f;
    markTolerance = 0.2f;
    longTolerance = 0.55f;
    scoreUs = 0;
}

// Binding nullptr keeps the symbol analysis of the previous binding. Order matters here:
// symbolCount is computed before GetDigitBase, which takes it as an argument.
void FormatCodec::SetFormat(ProtocolFormat* boundFormat) {
    format = boundFormat;
    if (format == nullptr) return;
    if (format->symbols.empty()) format->Prepare();
    copySymbols(format->symbols, symbols);
    digitOrder = GetDigitOrder(*format);
    symbolCount = SymbolCount(*format);
    digitBase = GetDigitBase(*format, symbolCount);
    // Set only for base 2 with three symbols.
    alternatingOne = digitBase == 2 && symbolCount == 3;
    const bool markFirst = allStartWithMark(symbols);
    distinguishingDuration = distinguishingDurationOf(symbols, markFirst);
    leadingMark = leadingMarkOf(symbols, markFirst);
}

// Each call builds a fresh WaveEncoder over this codec, so every state the encoder keeps between
// calls lives in the codec's own fields.
std::int32_t FormatCodec::SetValues(const Int32List& values, bool withToggle) {
    return WaveEncoder(*this).SetValues(values, withToggle);
}

std::int32_t FormatCodec::SetValuesToggle(const Int32List& values, std::uint8_t toggle) {
    return WaveEncoder(*this).SetValuesToggle(values, toggle);
}

void FormatCodec::clearOutput() {
    rawOutput.clear();
    mergedOutput.clear();
    segments.clear();
}

// When an ExpressionError escapes, the three output lists are cleared and a result with ok false
// is returned.
EncodedWave FormatCodec::Encode() {
    try {
        return WaveEncoder(*this).Encode();
    } catch (const ExpressionError&) {
        clearOutput();
        EncodedWave failed;
        failed.ok = false;
        return failed;
    }
}

bool FormatCodec::BuildSegments() {
    try {
        WaveEncoder(*this).BuildSegments();
        return true;
    } catch (const ExpressionError&) {
        clearOutput();
        return false;
    }
}

bool FormatCodec::ComputeFieldValues() {
    try {
        WaveEncoder(*this).ComputeValues();
        return true;
    } catch (const ExpressionError&) {
        clearOutput();
        return false;
    }
}

// Besides clearing the output, a failure also zeroes outsideLength and repeatLength, so no length
// from a half-done encoding remains.
bool FormatCodec::EncodeSequence(const FrameSequence& sequence) {
    try {
        WaveEncoder(*this).EncodeSequence(sequence);
        return true;
    } catch (const ExpressionError&) {
        clearOutput();
        outsideLength = 0;
        repeatLength = 0;
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// The bound format's cached analysis

void FormatCodec::checkStructure() {
    // Outside a decode, structureChecked_ stays false, so every idIndex, expand and frameSequence
    // call checks the structure again.
    if (structureChecked_) return;
    CheckStructureCache(*format);
    // Nothing a decode does changes the structure, so one check holds until it ends.
    structureChecked_ = decoding_;
}

const FormatIdIndex& FormatCodec::idIndex() {
    checkStructure();
    return CachedIdIndex(*format);
}

// An expansion missing from the format's cache is built into the codec's own expansion_. The
// returned reference then stays valid only until the next uncached expand.
const SegmentExpansion& FormatCodec::expand(std::int32_t repeats, bool skipAfter) {
    checkStructure();
    const SegmentExpansion* expansion = CachedExpansion(*format, repeats, skipAfter);
    if (expansion == nullptr) {
        CachedExpand(*format, repeats, skipAfter, expansion_);
        expansion = &expansion_;
    }
    HoldSegments(*format, *expansion);
    return *expansion;
}

// As with expand, an uncached sequence lives in sequence_ and is replaced by the next uncached
// call.
const FrameSequence& FormatCodec::frameSequence(std::int32_t repeats) {
    checkStructure();
    if (const SegmentExpansion* cached = CachedExpansion(*format, repeats, false)) return cached->sequence;
    sequence_ = BuildFrameSequence(*format, repeats, false);
    return sequence_;
}

// Unlike EncodeSequence, this passes the id index and lets an ExpressionError reach Decode's
// handler, which turns it into a failed decode.
void FormatCodec::encodeSequence(const FrameSequence& sequence) {
    WaveEncoder(*this, &idIndex()).EncodeSequence(sequence);
}

// ---------------------------------------------------------------------------------------------
// Decoding

bool FormatCodec::Decode(const Int32List& waveUs, UserParameters& params) {
    // Params and failPosition are reset before any check, so a refused format leaves no result
    // from an earlier decode.
    params.clear();
    failPosition = 0;
    if (format == nullptr || !hasFrameAndField(*format)) return false;
    scoreUs = 0;
    // A format without symbols has nothing to read digits with.
    if (!hasUsableSymbol(symbols)) return false;
    // The format's structure is checked once per decode, at first need.
    struct DecodingScope {
        // The destructor clears both flags on every exit, exceptions included, so calls after the
        // decode check the structure again.
        explicit DecodingScope(FormatCodec& d) : d_(d) { d_.decoding_ = true; }
        ~DecodingScope() { d_.decoding_ = d_.structureChecked_ = false; }
        DecodingScope(const DecodingScope&) = delete;
        DecodingScope& operator=(const DecodingScope&) = delete;
        FormatCodec& d_;
    } scope(*this);
    // Only ExpressionError is caught here, and any other exception leaves Decode. Params are still
    // empty in that case, since they were cleared on entry.
    try {
        if (DecodeStrategy(waveUs, params)) return true;
    } catch (const ExpressionError&) {
        // A check expression that cannot be evaluated is this format's failed decode; recognition
        // goes on with the other formats.
    }
    // A strategy that failed may have filled params on the way, so they are cleared again.
    params.clear();
    return false;
}

// True means the wave cannot be this format. Formats that do not read by count are never ruled
// out, and a wave of fewer than two durations always is.
bool FormatCodec::CountRulesOut(const ProtocolFormat& format, const Int32List& waveUs) {
    // The tests DecodeMarkFirst makes before reading (Decode takes that way for these symbols).
    // A format without frames and fields may be ruled out too: Decode refuses it anyway.
    if (!format.readsByCount) return false;
    if (waveUs.size() < 2) return true;
    const std::int64_t n = mergedCount(waveUs);
    const std::int32_t repeats = format.RepeatsForLength(clampToInt32(n));
    // A length that fits no repeat count can still be one of the partial transmissions' counts.
    if (repeats < 1 && format.hasRepeat) {
        const auto& counts = format.partialCounts;
        return std::find(counts.begin(), counts.end(), n) == counts.end();
    }
    return repeats < 1 || repeats > kMaxRepeatCount;
}

// Order matters: single-duration symbols go to DecodeUnits before the mark-first test, since empty
// symbols pass both tests.
bool FormatCodec::DecodeStrategy(const Int32List& wave, UserParameters& params) {
    if (allSingleDuration(symbols)) return DecodeUnits(wave, params);
    if (allStartWithMark(symbols)) return DecodeMarkFirst(wave, params);
    checkStructure();
    // The limit is the largest fixed duration, or failing that the first duration of the first
    // non-empty symbol. Twice that becomes longLimitUs; for example, a fixed list with largest
    // 9000 gives 18000.
    std::int64_t limit = CachedLargestFixedDuration(*format);
    if (limit == -1) {
        const auto first =
            std::find_if(symbols.begin(), symbols.end(), [](const Int32List& s) { return !s.empty(); });
        limit = magnitude(first->front());
    }
    longLimitUs = clampToInt32(2 * limit);
    if (symbolCount < 3) {
        // Two-symbol formats go to DecodeTwoSymbol when they have no frames after the repeat
        // section, or only copies there. The rest go to DecodeTrailingFrames.
        if (!format->framesAfterRepeat || format->copiesAfterRepeatOnly) return DecodeTwoSymbol(wave, params);
        return DecodeTrailingFrames(wave, params);
    }
    return DecodeMulti(wave, params);
}

// sequence is set before reading, even when the read fails. It points into the expansion, which
// may be the codec's expansion_.
bool FormatCodec::TryRepeats(std::int32_t repeats, SymbolMatcher matcher, const Int32List& wave,
                             UserParameters& params, const FrameSequence*& sequence) {
    const SegmentExpansion& expansion = expand(repeats, false);
    sequence = &expansion.sequence;
    DecodedDigits digits;
    SegmentMatcher reader(*this, wave, matchBuffer_, expansion.segments);
    const bool read =
        matcher == SymbolMatcher::MarkFirst ? reader.MatchMarkFirst(digits) : reader.MatchMulti(digits);
    return read && AssembleFields(idIndex(), expansion.sequence, digits, params);
}

// Returns what the matcher leaves: 0 for a whole read, and a negative value for a failure. The
// retry runs only after a failure, when the first segment is data.
std::int32_t FormatCodec::ReadSegments(const Int32List& wave, const ExpandedSegments& codeLists,
                                       DecodedDigits& digits) {
    const std::int32_t scoreBefore = scoreUs;
    digits.clear();
    std::int32_t left = SegmentMatcher(*this, wave, matchBuffer_, codeLists).MatchSegments(digits);
    if (left >= 0 || codeLists.empty() || !codeLists.front().data) return left;
    // A capture that starts with the first mark lost the leading space of the first digit.
    std::int32_t leadingSpace = 0;
    // The prepended duration is the first leading space of any symbol. When no symbol starts with
    // a space, 0 is prepended.
    for (const Int32List& s : symbols) {
        if (!s.empty() && s.front() < 0) {
            leadingSpace = s.front();
            break;
        }
    }
    // The score is restored so that the failed first attempt does not count against the retry.
    scoreUs = scoreBefore;
    digits.clear();
    return SegmentMatcher(*this, PrependValue(wave, leadingSpace), matchBuffer_, codeLists)
        .MatchSegments(digits);
}

// The +1 puts the last encoding in the same count that mergedCount gives a captured wave, which
// DecodeMarkFirst and DecodeMulti divide by. It is at least 1, so those divisions never divide by
// zero.
std::int64_t FormatCodec::NormalizedTransmissionLength() const {
    Int32List merged;
    NormalizeWave(rawOutput, -1, merged);
    return static_cast<std::int64_t>(merged.size()) + 1;
}

// Reads one transmission and encodes it to learn outsideLength and repeatLength, then derives the
// repeat count from the wave's length. For example, with outside 10 and repeat 20, n = 50 gives
// (50 - 10) / 20 = 2, while n = 45 fails.
bool FormatCodec::DecodeUnits(const Int32List& wave, UserParameters& params) {
    if (wave.size() < 2) return false;
    repeatCount = 1;
    const SegmentExpansion& single = expand(1, false);
    DecodedDigits digits;
    if (SegmentMatcher(*this, wave, matchBuffer_, single.segments).MatchUnits(digits) < 0) return false;
    if (!AssembleFields(idIndex(), single.sequence, digits, params)) return false;
    encodeSequence(single.sequence);
    // A zero repeatLength means the format has no repeat section, so one transmission is the whole
    // reading.
    if (repeatLength <= 0) return true;
    const std::int64_t n = mergedCount(wave) - outsideLength;
    if (n < 0 || n % repeatLength != 0) return false;
    const std::int64_t count = n / repeatLength;
    if (count > kMaxRepeatCount) return false;
    repeatCount = static_cast<std::int32_t>(count);
    if (repeatCount <= 1) return true;
    encodeSequence(expand(repeatCount, false).sequence);
    // A wave longer than the encoding fails at the end of the encoding. Otherwise every duration
    // is held to the encoding with the long tolerance.
    if (wave.size() > mergedOutput.size()) {
        failPosition = static_cast<std::int32_t>(mergedOutput.size());
        return false;
    }
    for (std::size_t i = 0; i < wave.size(); ++i) {
        if (!LongMatch(wave[i], mergedOutput[i])) {
            failPosition = static_cast<std::int32_t>(i);
            return false;
        }
    }
    return true;
}

bool FormatCodec::DecodeMarkFirst(const Int32List& wave, UserParameters& params) {
    if (wave.size() < 2) return false;
    const std::int64_t n = mergedCount(wave);
    const FrameSequence* sequence = nullptr;
    // Here the count cannot come from the length alone. One transmission is read and encoded, and
    // its length is the period; for example, n = 136 with period 68 gives 2 repeats.
    if (format->symbolLengthsDiffer) {
        if (!TryRepeats(1, SymbolMatcher::MarkFirst, wave, params, sequence)) return false;
        encodeSequence(*sequence);
        const std::int64_t period = NormalizedTransmissionLength();
        if (n % period != 0 || n / period > kMaxRepeatCount) return false;
        repeatCount = static_cast<std::int32_t>(n / period);
        if (!TryRepeats(repeatCount, SymbolMatcher::MarkFirst, wave, params, sequence)) return false;
        encodeSequence(*sequence);
        return true;
    }
    // Otherwise the format maps a merged length straight to a repeat count.
    const std::int32_t repeats = format->RepeatsForLength(clampToInt32(n));
    if (repeats < 1 && format->hasRepeat) {
        // Most waves that fit no repeat count fit no partial transmission either.
        const auto& counts = format->partialCounts;
        if (std::find(counts.begin(), counts.end(), n) == counts.end()) return false;
        // The score is reset before the partial reading, as every candidate of
        // readPartialTransmission starts from it.
        scoreUs = 0;
        checkStructure();
        const SegmentExpansion* partial = readPartialTransmission(*this, matchBuffer_, wave, params, true);
        if (partial == nullptr) return false;
        encodeSequence(partial->sequence);
        return true;
    }
    if (repeats < 1 || repeats > kMaxRepeatCount) return false;
    repeatCount = repeats;
    if (!TryRepeats(repeats, SymbolMatcher::MarkFirst, wave, params, sequence)) return false;
    encodeSequence(*sequence);
    return true;
}

bool FormatCodec::DecodeTwoSymbol(const Int32List& wave, UserParameters& params) {
    if (wave.size() < 2) return false;
    const std::int64_t n = mergedCount(wave);
    repeatCount = 1;
    // skipAfter is true here, unlike the expansion used to verify several transmissions below.
    const SegmentExpansion& single = expand(1, true);
    DecodedDigits digits;
    const std::int32_t scoreBefore = scoreUs;
    if (ReadSegments(wave, single.segments, digits) < 0) {
        // Shorter than the frames before the repeat section and one repeat: perhaps those alone.
        if (!format->hasRepeat || n >= std::int64_t{format->outsideCount} + format->repeatPeriod)
            return false;
        scoreUs = scoreBefore;
        const SegmentExpansion* partial = readPartialTransmission(*this, matchBuffer_, wave, params, false);
        if (partial == nullptr) return false;
        encodeSequence(partial->sequence);
        return true;
    }
    if (!AssembleFields(idIndex(), single.sequence, digits, params)) return false;
    // Encoding at the current count, which is still 1, yields outsideLength and repeatLength for
    // the length check below.
    encodeSequence(frameSequence(repeatCount));
    if (repeatLength <= 0) return true;

    // For example, with outside 34 and repeat 33, n = 100 gives c = 2, and 2 * 33 + 34 = 100
    // passes. n = 101 fails the product check.
    const std::int64_t c = (n - outsideLength) / repeatLength;
    if (c * repeatLength + outsideLength != n || c < 0 || c > kMaxRepeatCount) return false;
    repeatCount = static_cast<std::int32_t>(c);
    if (c <= 1) return true;

    // Several transmissions: the whole wave must be the encoding of the values read.
    encodeSequence(expand(repeatCount, false).sequence);
    // The threshold is the encoding's final gap when it ends in a space, or else 10000 µs. Shorter
    // encoded durations are held with ShortMatch, and longer ones with LongMatch, unless
    // lenientGaps accepts them unchecked.
    std::int64_t threshold = kGapThresholdUs;
    if (!mergedOutput.empty() && mergedOutput.back() < 0) threshold = magnitude(mergedOutput.back());
    // The encoding has exactly one more duration than the wave, namely its final gap.
    if (mergedOutput.size() != wave.size() + 1) return false;
    for (std::size_t i = 0; i < wave.size(); ++i) {
        const std::int32_t encoded = mergedOutput[i];
        bool ok = true;
        if (magnitude(encoded) < threshold)
            ok = ShortMatch(wave[i], encoded);
        else if (!lenientGaps)
            ok = LongMatch(wave[i], encoded);
        if (!ok) {
            failPosition = static_cast<std::int32_t>(i);
            return false;
        }
    }
    return true;
}

bool FormatCodec::DecodeTrailingFrames(const Int32List& wave, UserParameters& params) {
    if (wave.size() < 2) return false;
    // Counts one gap for each space longer than longLimitUs, plus one for the end of the wave. For
    // example, three long spaces give 4.
    std::int64_t gaps = 1;
    for (const std::int32_t d : wave)
        if (d < 0 && magnitude(d) > longLimitUs) ++gaps;
    std::int64_t plainFrames = 0;
    std::int64_t frames = 0;
    for (const auto& frame : format->root().children()) {
        ++frames;
        if (!frame->frameData().isRepeat()) ++plainFrames;
    }
    // Only formats with a repeat section come here; a damaged one must not divide by zero.
    if (frames == plainFrames) return false;
    // For example, 2 plain frames, 1 repeat frame and 5 gaps give (5 - 2) / 1 = 3 repeats. A count
    // below 1 is raised to 1.
    const std::int64_t count = (gaps - plainFrames) / (frames - plainFrames);
    if (count > kMaxRepeatCount) return false;
    repeatCount = static_cast<std::int32_t>(std::max<std::int64_t>(count, 1));
    scoreUs = 0;
    const SegmentExpansion& expansion = expand(repeatCount, false);
    DecodedDigits digits;
    // Success here requires the whole wave to be read, so that ReadSegments leaves 0.
    if (ReadSegments(wave, expansion.segments, digits) == 0 &&
        AssembleFields(idIndex(), expansion.sequence, digits, params)) {
        encodeSequence(expansion.sequence);
        return true;
    }
    // When that fails, the wave is tried as a capture cut off before the closing frames.
    return readWithoutClosingFrames(wave, gaps - plainFrames, frames - plainFrames, params);
}

bool FormatCodec::readWithoutClosingFrames(const Int32List& wave, std::int64_t gapsLeft,
                                           std::int64_t repeatFrames, UserParameters& params) {
    // Learning stops while the key is still held, before the closing frames are sent: the frames
    // that came are the reading when the closing ones carry no parameter of their own.
    if (closingFramesCarryParameters(idIndex(), *format)) return false;
    // Counts the frames before the first repeat frame; the frames after the repeat section are the
    // closing ones.
    std::int64_t before = 0;
    for (const auto& frame : format->root().children()) {
        if (frame->frameData().isRepeat()) break;
        ++before;
    }
    // The frames before the repeat section and each repeat frame but the last end in a gap.
    const std::int64_t closing =
        static_cast<std::int64_t>(format->root().childCount()) - before - repeatFrames;
    // The count reduces to (gaps - before) / repeatFrames. For example, before 1, repeat 1,
    // closing 1 and gaps 4 give gapsLeft 2 and a count of (2 + 1) / 1 = 3.
    const std::int64_t count = (gapsLeft + closing) / repeatFrames;
    if (count < 1 || count > kMaxRepeatCount) return false;
    repeatCount = static_cast<std::int32_t>(count);
    scoreUs = 0;
    const SegmentExpansion& present = expand(repeatCount, true);
    DecodedDigits digits;
    if (ReadSegments(wave, present.segments, digits) != 0) return false;
    if (!AssembleFields(idIndex(), present.sequence, digits, params)) return false;
    encodeSequence(present.sequence);
    return true;
}

// Reads one transmission and encodes it to get the period. It then reads again with the count the
// wave's length gives, and a length that is no whole number of periods fails.
bool FormatCodec::DecodeMulti(const Int32List& wave, UserParameters& params) {
    if (wave.size() < 2) return false;
    const FrameSequence* sequence = nullptr;
    if (!TryRepeats(1, SymbolMatcher::Multi, wave, params, sequence)) return false;
    encodeSequence(*sequence);
    const std::int64_t period = NormalizedTransmissionLength();
    const std::int64_t n = mergedCount(wave);
    if (n % period != 0 || n / period > kMaxRepeatCount) return false;
    repeatCount = static_cast<std::int32_t>(n / period);
    return TryRepeats(repeatCount, SymbolMatcher::Multi, wave, params, sequence);
}

// ---------------------------------------------------------------------------------------------
// Field assembly

bool FormatCodec::AssembleFields(const FrameSequence& sequence, const DecodedDigits& digits,
                                 UserParameters& params) {
    // An unbound codec clears params and refuses; the overload below needs a format to write into.
    if (format == nullptr) {
        params.clear();
        return false;
    }
    return AssembleFields(idIndex(), sequence, digits, params);
}

bool FormatCodec::AssembleFields(const FormatIdIndex& index, const FrameSequence& sequence,
                                 const DecodedDigits& digits, UserParameters& params) {
    // The first pass defers computed checks that fail. The second pass runs only when one was
    // deferred; it does not defer, so any mismatch fails, and by then every field holds its read
    // value.
    bool checkDeferred = false;
    if (!assemblePass(index, sequence, digits, params, true, checkDeferred)) return false;
    if (!checkDeferred) return true;
    // A check sent before fields it covers (XMP's) is held to them once every field is read.
    return assemblePass(index, sequence, digits, params, false, checkDeferred);
}

bool FormatCodec::assemblePass(const FormatIdIndex& index, const FrameSequence& sequence,
                               const DecodedDigits& digits, UserParameters& params, bool deferChecks,
                               bool& checkDeferred) {
    // Params are cleared at the start of each pass, so the second pass rebuilds them from scratch.
    params.clear();
    if (digits.empty()) return false;
    // A single cursor consumes the digits in the order of the sequence's data fields. A field
    // whose read fails leaves every later read failing.
    DigitCursor cursor(digits, digitBase, digitOrder);
    const bool markFirst = allStartWithMark(symbols);
    bool toggleSet = false;
    std::int64_t toggleValue = 0;

    for (std::size_t e = 0; e < sequence.size(); ++e) {
        const FrameSequenceItem& entry = sequence[e];
        const ResolvedFrame source = ResolveFrame(index, *entry.frame);

        // For a copied frame, its source's data fields must read back the values already stored in
        // them.
        if (source.isCopy) {
            // The frame repeats (or inverts) the fields of another frame, which were read before.
            for (const auto& node : source.fieldsOf->children()) {
                const ResolvedField field = ResolveField(index, *node);
                if (!field.data().isData()) continue;
                const std::int32_t n = field.digitCount;
                std::int64_t v = cursor.read(n);
                if (v == -1) return false;
                // Digits are inverted when exactly one of frame and field is an inverted copy. An
                // inverted field in an inverted frame therefore reads straight.
                if (source.inverted != field.inverted) v = invertDigits(v, n, digitBase);
                std::int64_t expected = field.data().value;
                const std::int32_t referencedDigits = FieldDigitCount(field.data());
                // When the digit count differs from the referenced field's, only the referenced
                // digits named by the copy's digit range are compared.
                if (field.copy != nullptr && n != referencedDigits) {
                    std::int32_t count = 0;
                    expected = ExtractDigits(field.copy->fieldData().digitRange, referencedDigits, digitBase,
                                             count, expected);
                }
                if (v != expected) return false;
            }
            continue;
        }

        const auto& fields = entry.frame->children();
        for (std::size_t k = 0; k < fields.size(); ++k) {
            const FormatNode& node = *fields[k];
            const FieldRecord& own = node.fieldData();
            const ResolvedField field = ResolveField(index, node);
            const bool refers = own.copyOfId != kNoReference || own.invertedCopyId != kNoReference;
            // A field whose reference resolves to nothing makes the whole assembly fail.
            if (refers && field.copy == nullptr) return false;
            const FieldRecord& data = field.data();
            if (!data.isData()) continue;
            std::int32_t n = field.digitCount;
            // A data field with no digits consumes nothing and keeps its stored value.
            if (n == 0) continue;
            // v may be -1 here. Copies fail on it, computed fields fail rather than defer, and
            // toggles and user parameters store it.
            std::int64_t v = cursor.read(n);
            // Values are written into the referenced node of the bound format, so later computed
            // fields and copies see them.
            FieldRecord& target = format->writable(*field.node).fieldData();

            if (field.copy != nullptr) {
                if (v == -1) return false;
                std::int64_t expected = data.value;
                const std::int32_t referencedDigits = FieldDigitCount(data);
                // With an uncertain last digit, both values lose one digit before comparing. For
                // example, base 2, 4 digits, order 0: 1011 becomes "101", which is 5, and with
                // order 1 the first character is dropped instead.
                if (cursor.lastOpen()) {
                    // The last digit received is not certain: compare without it.
                    const auto shorten = [&](std::int64_t value) {
                        std::string text = IntToBaseStr(digitBase, referencedDigits, value);
                        if (digitOrder == 1)
                            text.erase(0, std::min<std::size_t>(1, text.size()));
                        else
                            text.resize(std::min(text.size(), static_cast<std::size_t>(n - 1)));
                        return BaseStrToInt(text, digitBase);
                    };
                    expected = shorten(expected);
                    v = shorten(v);
                    n -= 1;
                } else if (n != referencedDigits) {
                    std::int32_t count = 0;
                    expected = ExtractDigits(own.digitRange, referencedDigits, digitBase, count, expected);
                }
                if (field.inverted) v = invertDigits(v, n, digitBase);
                if (v != expected) return false;
            } else if (data.type == kFieldTypeComputed) {
                // The expression is evaluated from the values stored so far. In the first pass,
                // fields after the check may still hold their values from earlier.
                const std::int32_t computed = EvalField(data);
                target.value = computed;
                const bool lastOfSequence = e + 1 == sequence.size() && k + 1 == fields.size();
                // In mark-first reading, the last field of the whole sequence is exempt from the
                // check.
                if (computed != v && !(markFirst && lastOfSequence)) {
                    if (!deferChecks || v == -1) return false;
                    checkDeferred = true;
                    // Until the second pass, the read value stands in place of the computed one.
                    target.value = v;
                }
            } else if (data.type == kFieldTypeToggle) {
                // The first toggle field fixes the value; every later toggle field must read the
                // same.
                if (!toggleSet) {
                    toggleSet = true;
                    toggleValue = v;
                    target.value = v;
                } else if (v != toggleValue) {
                    return false;
                }
            } else if (data.isUserParam()) {
                target.value = v;
                // Entries that are repeat copies store their value but are never reported. At most
                // kMaxParams parameters are reported.
                if (!entry.repeatCopy && params.size() < kMaxParams) {
                    UserParameter p;
                    p.value = v;
                    p.digitCount = static_cast<std::uint8_t>(n);
                    p.toggle = false;
                    p.name = data.name;
                    // Only the low 8 bits of the id are kept, and the base is clamped to 0..255.
                    p.fieldId = static_cast<std::uint8_t>(data.id & 0xFF);
                    p.digitBase = static_cast<std::uint8_t>(std::clamp(digitBase, 0, 255));
                    params.push_back(std::move(p));
                }
            } else if (v != data.value) {
                return false;
            }
        }
    }
    return true;
}

} // namespace ir::engine
