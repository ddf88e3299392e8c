#include "engine/Recognizer.h"

#include "base/TextCodec.h"
#include "engine/DateTimeStamp.h"
#include "engine/FormatDecoder.h"
#include "engine/WaveHelpers.h"
#include "engine/internal/DecodeQuality.h"
#include "engine/internal/FormatCodec.h"
#include "engine/internal/FormatExpansions.h"
#include "engine/internal/LeaderFilter.h"

#include <algorithm>
#include <cstdlib>

namespace ir::engine {

namespace {

// Carriers up to this are no carrier at all; formats below it are unmodulated.
constexpr std::int32_t kUnmodulatedLimitHz = 1000;
constexpr float kCarrierTolerance = 0.2f;
// Single-duration formats read almost any wave, so they rank behind every other format.
constexpr std::int32_t kSingleDurationKey = 2147483646;
// Each digit a result checks less than the best-checked one puts it this far back: beyond every
// window below, so that only results that explain as much compete on their deviation.
constexpr std::int64_t kPerUncheckedDigit = 100000;
constexpr std::int64_t kLargestKey = kSingleDurationKey - 1;
constexpr std::int64_t kPreferredWindow = 25;
constexpr std::int64_t kCloseScores = 5;
constexpr std::int64_t kNearerCarrierHz = 1001;
constexpr std::string_view kPreferredProtocol = "PID0051";
// Another format's leader is one the cut leader fits as closely as a capture first gets tried.
constexpr float kLeaderTolerance = 0.15f;

bool isModulated(std::int32_t carrierHz) {
    return carrierHz == kCarrierNotMeasured || carrierHz > kUnmodulatedLimitHz;
}

// The wave in us, each duration cut toward zero.
void toMicroseconds(const Int32List& wave01us, Int32List& waveUs) {
    waveUs.resize(wave01us.size());
    std::transform(wave01us.begin(), wave01us.end(), waveUs.begin(), [](std::int32_t d) { return d / 10; });
}

const LibraryEntry* entryAt(const ProtocolList& library, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= library.size()) return nullptr;
    const LibraryEntry& entry = library[static_cast<std::size_t>(index)];
    return entry.format ? &entry : nullptr;
}

RecognitionResult makeResult(const LibraryEntry& entry, std::int32_t libIndex, std::int32_t carrierHz,
                             const FormatDecoder& decoder, double timeStamp, const UserParameters& params) {
    const ProtocolRecord& protocol = entry.format->root().protocol();
    RecognitionResult result;
    result.libIndex = libIndex;
    result.protocolId = protocol.protocolId;
    result.description = FirstUtf8Chars(protocol.description, kResultDescriptionChars);
    result.carrierHz = carrierHz;
    result.repeatCount = StateOf(decoder).repeatCount;
    result.timeStamp = timeStamp;
    result.flag = 0;
    result.parameters = params;
    return result;
}

// Whether a later frame of the wave starts with the first mark the format sends, whole: the
// learner cuts only what came before it started, so the remote sends that mark.
bool firstMarkSentWholeLater(const Int32List& waveUs, const Int32List& encodedUs) {
    const std::size_t n = std::min(waveUs.size(), encodedUs.size());
    for (std::size_t i = 2; i < n; ++i) {
        if (encodedUs[i] != encodedUs[0] || encodedUs[i - 1] > -kFrameGapUs) continue;
        if (DurationMatches(waveUs[i], encodedUs[i], kLeaderTolerance, kLeaderTolerance)) return true;
    }
    return false;
}

// The durations of the format's first frame when the wave starts with it whole (the wave up to
// the end of that frame decodes with it at the tolerances the options give); 0 when it does not.
std::size_t leadingFrameRead(ProtocolFormat& format, const Int32List& waveUs, const DecodeOptions& options) {
    // One probe per thread: a decoder costs more to make than most probes to run.
    thread_local FormatDecoder probe;
    options.applyTo(probe);
    probe.SetFormat(&format);
    std::int64_t& known = CachedFacts(format).firstFrameDurations;
    if (known < 0) {
        probe.SetRepeatCount(1);
        const Int32List encoded = probe.Encode().waveUs;
        std::size_t length = 0;
        while (length < encoded.size() && (length == 0 || encoded[length] > -kFrameGapUs))
            ++length;
        while (length > 0 && encoded[length - 1] < 0)
            --length;
        known = static_cast<std::int64_t>(length);
    }
    const auto length = static_cast<std::size_t>(known);
    if (length < 2 || length > waveUs.size()) return 0;
    UserParameters params;
    return probe.Decode(Int32List(waveUs.begin(), waveUs.begin() + static_cast<std::ptrdiff_t>(length)),
                        params)
               ? length
               : 0;
}

// Durations of the wave's first frame, up to its first frame gap.
std::size_t firstFrameLength(const Int32List& waveUs) {
    for (std::size_t i = 1; i < waveUs.size(); ++i)
        if (waveUs[i] <= -kFrameGapUs) return i;
    return waveUs.size();
}

// A learner that starts recording late cuts the first mark short, often to a half or a quarter;
// nothing shortens a later duration that far. A reading is refused when a later duration lies far
// short, or when the cut first mark and the space after it are the leader of another format of
// the library (a 4.5 ms leader taken for a 9 ms one) whose whole first frame the wave starts
// with: that format explains the start as sent, where this one needs the learner's cut. A format
// that checks no digit reads the start of almost any frame of its unit, so it explains the start
// only when its frame is the wave's whole first frame. A later frame that sends the format's own
// leader mark whole settles it for the format.
bool implausiblyShortened(ProtocolList& library, std::size_t self, const Int32List& waveUs,
                          const Int32List& encodedUs, const DecodeOptions& options) {
    const Int32List far = FarShortPositions(waveUs, encodedUs);
    if (far.empty()) return false;
    if (far.size() > 1 || far.front() != 0 || waveUs.size() < 2 || waveUs[0] <= 0) return true;
    if (firstMarkSentWholeLater(waveUs, encodedUs)) return false;
    for (std::size_t k = 0; k < library.size(); ++k) {
        if (k == self || !library[k].format || library[k].category == kCategoryRunTime) continue;
        const Int32List leader = LeaderDurations(*library[k].format);
        if (leader.size() >= 2 && DurationMatches(waveUs[0], leader[0], kLeaderTolerance, kLeaderTolerance) &&
            DurationMatches(waveUs[1], leader[1], kLeaderTolerance, kLeaderTolerance)) {
            const std::size_t read = leadingFrameRead(*library[k].format, waveUs, options);
            if (read > 0 && (read >= firstFrameLength(waveUs) || CheckedDigitCount(*library[k].format) > 0))
                return true;
        }
    }
    return false;
}

} // namespace

std::string FirstUtf8Chars(std::string_view text, std::size_t count) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Every byte that is not a continuation byte starts a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == count) return std::string(text.substr(0, i));
            ++chars;
        }
    }
    return std::string(text);
}

bool CarrierAllowsFormat(std::int32_t formatCarrierHz, std::int32_t measuredCarrierHz) {
    const bool modulated = isModulated(measuredCarrierHz);
    if (formatCarrierHz < kUnmodulatedLimitHz) return !modulated;
    if (!modulated) return false;
    return measuredCarrierHz == kCarrierNotMeasured ||
           DurationMatches(measuredCarrierHz, formatCarrierHz, kCarrierTolerance, kCarrierTolerance);
}

RecognitionResults RecognizeAll(ProtocolList& library, FormatDecoder& decoder, const Int32List& wave01us,
                                std::int32_t carrierHz, const DecodeOptions& options,
                                std::span<const std::size_t> onlyEntries) {
    options.applyTo(decoder);
    // Results carry no segments: the decodes skip labelling what they read.
    struct NoSegmentsScope {
        explicit NoSegmentsScope(FormatDecoder& d) : d_(d), was_(StateOf(d).sequenceSegments) {
            StateOf(d_).sequenceSegments = false;
        }
        ~NoSegmentsScope() { StateOf(d_).sequenceSegments = was_; }
        NoSegmentsScope(const NoSegmentsScope&) = delete;
        NoSegmentsScope& operator=(const NoSegmentsScope&) = delete;
        FormatDecoder& d_;
        bool was_;
    } noSegments(decoder);
    RecognitionResults results;
    // Taken at the first result: most formats read nothing, and the local time costs.
    double timeStamp = 0;
    Int32List waveUs;
    toMicroseconds(wave01us, waveUs);
    UserParameters params;
    // Libraries hold runs of formats with one carrier: the last answer is mostly the next one.
    std::int32_t lastFormatCarrierHz = 0;
    bool lastAllowed = CarrierAllowsFormat(lastFormatCarrierHz, carrierHz);
    const bool everyEntry = onlyEntries.empty();
    const std::size_t count = everyEntry ? library.size() : onlyEntries.size();
    // The codec itself in the loop over the library: no call through the face per format.
    FormatCodec& codec = StateOf(decoder);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = everyEntry ? k : onlyEntries[k];
        if (i >= library.size()) break;
        LibraryEntry& entry = library[i];
        if (entry.category == kCategoryRunTime || !entry.format) continue;
        // Filtered before binding: binding prepares the format, which costs more than the tests.
        // The count first: it reads only the format object, the carrier its tree as well.
        if (FormatCodec::CountRulesOut(*entry.format, waveUs)) continue;
        const std::int32_t formatCarrierHz = entry.format->root().protocol().carrierHz;
        if (formatCarrierHz != lastFormatCarrierHz) {
            lastFormatCarrierHz = formatCarrierHz;
            lastAllowed = CarrierAllowsFormat(formatCarrierHz, carrierHz);
        }
        if (!lastAllowed) continue;
        if (codec.leaderFilter && LeaderRulesOut(*entry.format, waveUs, codec)) continue;
        codec.SetFormat(entry.format.get());
        if (!codec.Decode(waveUs, params)) continue;
        // A loose tolerance lets another protocol's timing pass; such a reading is no result.
        if (codec.scoreUs > PlausibleScoreUs(codec.symbols)) continue;
        if (implausiblyShortened(library, i, waveUs, codec.mergedOutput, options)) continue;
        if (PeriodGapCutShort(*entry.format, codec.symbols, waveUs, codec.mergedOutput,
                              options.spaceTolerance))
            continue;
        if (NeighbourDigitsInDoubt(codec.symbols, waveUs, codec.mergedOutput, options.spaceTolerance))
            continue;
        if (results.empty()) timeStamp = LocalDateTimeNow();
        RecognitionResult result =
            makeResult(entry, static_cast<std::int32_t>(i), carrierHz, decoder, timeStamp, params);
        result.scoreUs = codec.scoreUs;
        result.checkedDigits = CheckedDigitCount(*entry.format);
        result.fitUs = EncodingDeviationUs(waveUs, codec.mergedOutput);
        results.push_back(std::move(result));
    }
    return results;
}

std::vector<std::size_t> FormatsCheckingMoreDigits(ProtocolList& library, std::int32_t digits) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < library.size(); ++i) {
        LibraryEntry& entry = library[i];
        if (entry.category == kCategoryRunTime || !entry.format) continue;
        if (CheckedDigitCount(*entry.format) > digits) found.push_back(i);
    }
    return found;
}

bool SendsInvertedFrames(const ProtocolFormat& format) {
    const auto sendsInverted = [](const auto& frame) {
        if (frame->frameData().invertedCopyId != kNoReference) return true;
        const auto& fields = frame->children();
        return std::any_of(fields.begin(), fields.end(), [](const auto& field) {
            return field->fieldData().invertedCopyId != kNoReference;
        });
    };
    const auto& frames = format.root().children();
    return frames.size() > 1 && std::any_of(frames.begin() + 1, frames.end(), sendsInverted);
}

std::vector<std::size_t> FormatsWithInvertedFrames(const ProtocolList& library) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < library.size(); ++i) {
        const LibraryEntry& entry = library[i];
        if (entry.category == kCategoryRunTime || !entry.format) continue;
        if (SendsInvertedFrames(*entry.format)) found.push_back(i);
    }
    return found;
}

RecognitionResults Recognize(ProtocolList& library, FormatDecoder& decoder, const Int32List& wave01us,
                             std::int32_t carrierHz, const DecodeOptions& options,
                             std::span<const std::size_t> onlyEntries) {
    RecognitionResults results = RecognizeAll(library, decoder, wave01us, carrierHz, options, onlyEntries);
    if (!options.bestOnly || results.size() < 2) return results;
    const std::int32_t best = PickBestResult(library, results, carrierHz);
    RecognitionResult chosen = std::move(results[static_cast<std::size_t>(best)]);
    results.clear();
    results.push_back(std::move(chosen));
    return results;
}

std::int32_t PickBestResult(const ProtocolList& library, const RecognitionResults& results,
                            std::int32_t carrierHz) {
    if (results.empty()) return -1;
    if (results.size() == 1) return 0;
    const auto singleDuration = [&](const RecognitionResult& r) {
        const LibraryEntry* entry = entryAt(library, r.libIndex);
        return entry != nullptr && entry->singleDuration;
    };
    const auto formatCarrier = [&](const RecognitionResult& r) -> std::int64_t {
        const LibraryEntry* entry = entryAt(library, r.libIndex);
        return entry != nullptr ? entry->format->root().protocol().carrierHz : 0;
    };

    const bool allSingle = std::all_of(results.begin(), results.end(), singleDuration);
    std::int64_t mostChecked = 0;
    for (const RecognitionResult& r : results)
        if (allSingle || !singleDuration(r))
            mostChecked = std::max<std::int64_t>(mostChecked, r.checkedDigits);
    KeyIndexPairs pairs;
    pairs.reserve(results.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        const RecognitionResult& r = results[i];
        std::int32_t key = kSingleDurationKey;
        if (allSingle || !singleDuration(r)) {
            const std::int64_t deviation = std::max(r.scoreUs, r.fitUs);
            const std::int64_t unchecked = std::max<std::int64_t>(mostChecked - r.checkedDigits, 0);
            key =
                static_cast<std::int32_t>(std::min(deviation + unchecked * kPerUncheckedDigit, kLargestKey));
        }
        pairs.push_back({key, static_cast<std::int32_t>(i)});
    }
    SortPairsByKey(pairs);

    const std::int64_t bestKey = pairs[0].key;
    for (std::size_t k = 1; k < pairs.size(); ++k) {
        const RecognitionResult& r = results[static_cast<std::size_t>(pairs[k].index)];
        if (std::llabs(pairs[k].key - bestKey) <= kPreferredWindow &&
            base::equalsIgnoreAsciiCase(r.protocolId, kPreferredProtocol))
            return pairs[k].index;
    }

    const KeyIndexPair& best = pairs[0];
    const KeyIndexPair& second = pairs[1];
    if (std::llabs(std::int64_t{second.key} - bestKey) > kCloseScores || carrierHz == kCarrierNotMeasured)
        return best.index;
    const std::int64_t toBest =
        std::llabs(formatCarrier(results[static_cast<std::size_t>(best.index)]) - carrierHz);
    const std::int64_t toSecond =
        std::llabs(formatCarrier(results[static_cast<std::size_t>(second.index)]) - carrierHz);
    if (toSecond < toBest && toBest - toSecond >= kNearerCarrierHz) return second.index;
    return best.index;
}

RecognitionResults DecodeWithEntry(ProtocolList& library, FormatDecoder& decoder, const Int32List& wave01us,
                                   std::int32_t carrierHz, std::int32_t libIndex,
                                   const DecodeOptions& options, bool reportFailure) {
    options.applyTo(decoder);
    RecognitionResults results;
    const double timeStamp = LocalDateTimeNow();
    Int32List waveUs;
    toMicroseconds(wave01us, waveUs);
    UserParameters params;
    const LibraryEntry* entry = entryAt(library, libIndex);
    bool decoded = false;
    if (entry != nullptr) {
        decoder.SetFormat(entry->format.get());
        decoded = decoder.Decode(waveUs, params);
    }
    if (decoded) {
        results.push_back(makeResult(*entry, libIndex, carrierHz, decoder, timeStamp, params));
        return results;
    }
    if (reportFailure) {
        RecognitionResult failure;
        failure.libIndex = -1;
        failure.carrierHz = carrierHz;
        failure.repeatCount = StateOf(decoder).repeatCount;
        failure.timeStamp = timeStamp;
        results.push_back(std::move(failure));
    }
    return results;
}

} // namespace ir::engine
