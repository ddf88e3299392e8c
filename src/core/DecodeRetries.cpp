#include "core/DecodeRetries.h"

#include "core/LanguageTexts.h"
#include "core/MessageReporter.h"
#include "core/TextIds.h"
#include "engine/FormatDecoder.h"
#include "engine/LearnedWaveRepair.h"
#include "engine/Recognizer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
#include <span>
#include <vector>

namespace ir::core {

namespace {

// A space this long ends a half of Sharp or Denon (0.1 us), as it ends a frame.
constexpr std::int32_t kHalfGap01us = 100000;

// Mended waves are read at the first `attempts` tolerances of the ladder (by the given entries
// only, when there are any); empty when none read it.
engine::RecognitionResults recognizeMended(engine::ProtocolList& library, engine::FormatDecoder& decoder,
                                           const engine::Int32List& wave, std::int32_t carrier,
                                           engine::DecodeOptions options, std::size_t attempts,
                                           std::span<const std::size_t> onlyEntries = {}) {
    for (std::size_t k = 0; k < attempts && k < kDecodeAttempts.size(); ++k) {
        options.spaceTolerance = kDecodeAttempts[k].space;
        options.markTolerance = kDecodeAttempts[k].mark;
        options.longTolerance = kDecodeAttempts[k].longer;
        engine::RecognitionResults results =
            engine::Recognize(library, decoder, wave, carrier, options, onlyEntries);
        if (!results.empty()) return results;
    }
    return {};
}

// A lone second half read with its first half rebuilt, by each format of `halves` on its own; a
// receiver's stretch of marks is undone first when the half as learned reads as nothing.
engine::RecognitionResults recognizeHalves(engine::ProtocolList& library, engine::FormatDecoder& decoder,
                                           const engine::Int32List& half, std::int32_t carrier,
                                           const engine::DecodeOptions& options,
                                           std::span<const std::size_t> halves) {
    using engine::LearnedWaveRepair;
    constexpr std::size_t kSkewAttempts = 2;
    for (const std::size_t k : halves) {
        const engine::Int32List mended = LearnedWaveRepair::WithFirstHalfBack(*library[k].format, half);
        if (mended.empty()) continue;
        const std::size_t only[] = {k};
        engine::RecognitionResults results =
            recognizeMended(library, decoder, mended, carrier, options, kDecodeAttempts.size(), only);
        if (!results.empty()) return results;
    }
    std::vector<LearnedWaveRepair::Skew> skews;
    bool skewsKnown = false;
    for (const std::size_t k : halves) {
        if (!skewsKnown) {
            skews = LearnedWaveRepair::SkewCandidates(library, half);
            skewsKnown = true;
        }
        const std::size_t only[] = {k};
        for (const LearnedWaveRepair::Skew& skew : skews) {
            if (!skew.formats.empty() && !std::binary_search(skew.formats.begin(), skew.formats.end(), k))
                continue;
            const engine::Int32List mended = LearnedWaveRepair::WithFirstHalfBack(
                *library[k].format, LearnedWaveRepair::WithoutSkew(half, skew.excess01us));
            if (mended.empty()) continue;
            engine::RecognitionResults results =
                recognizeMended(library, decoder, mended, carrier, options, kSkewAttempts, only);
            if (!results.empty()) return results;
        }
    }
    return {};
}

// Nothing read the wave as learned: the wave without a fragment of a frame cut off at its end,
// then without one at its start (learning started late), then with the receiver's skew corrected
// (a corrected wave is trusted at the tighter tolerances only). The ladder's last tolerances stay
// set when no mend helps either.
engine::RecognitionResults recognizeMends(engine::ProtocolList& library, engine::FormatDecoder& decoder,
                                          const engine::Int32List& wave, std::int32_t carrier,
                                          const engine::DecodeOptions& options) {
    using engine::LearnedWaveRepair;
    constexpr std::size_t kSkewAttempts = 2;
    const LearnedWaveRepair::Mendable mendable = LearnedWaveRepair::MendableFormats(library);
    engine::RecognitionResults results;
    const engine::Int32List trimmed = LearnedWaveRepair::WithoutTrailingFragment(wave);
    if (!trimmed.empty())
        results = recognizeMended(library, decoder, trimmed, carrier, options, kDecodeAttempts.size());
    if (results.empty()) {
        const engine::Int32List started =
            LearnedWaveRepair::WithoutLeadingFragment(trimmed.empty() ? wave : trimmed);
        if (!started.empty())
            results = recognizeMended(library, decoder, started, carrier, options, kDecodeAttempts.size());
        // What is left may start with the second of two alternating halves (Sharp, Denon): read by
        // the formats whose later frames send fields inverted.
        if (results.empty() && !started.empty() && !mendable.inverted.empty()) {
            const engine::Int32List later = LearnedWaveRepair::WithoutFirstFrame(started);
            if (!later.empty())
                results = recognizeMended(library, decoder, later, carrier, options, kDecodeAttempts.size(),
                                          mendable.inverted);
        }
        // Only second halves caught: read with the first half rebuilt before them, each such
        // format on its own (the fixed digits that differ between the halves check it). A half is
        // digits of a mark and a space and a stop mark: its first frame has an odd count.
        for (const engine::Int32List* source : {&started, &trimmed, &wave}) {
            if (!results.empty() || source->size() < 5 || mendable.halves.empty()) continue;
            std::size_t frameEnd = 0;
            while (frameEnd < source->size() && (*source)[frameEnd] > -kHalfGap01us)
                ++frameEnd;
            if (frameEnd % 2 == 0) continue;
            results = recognizeHalves(library, decoder, *source, carrier, options, mendable.halves);
        }
    }
    for (const engine::Int32List* source : {&wave, &trimmed}) {
        if (!results.empty() || source->empty()) continue;
        // A skew of one format's own unit is tried on that format alone.
        for (const LearnedWaveRepair::Skew& skew : LearnedWaveRepair::SkewCandidates(library, *source)) {
            results =
                recognizeMended(library, decoder, LearnedWaveRepair::WithoutSkew(*source, skew.excess01us),
                                carrier, options, kSkewAttempts, skew.formats);
            if (!results.empty()) break;
        }
    }
    for (const engine::Int32List* source : {&wave, &trimmed}) {
        if (!results.empty() || source->empty()) continue;
        // The key's frames alone, their fixed start frame missed, or that start pulse sent again
        // before every frame: each such format on its own.
        for (const std::size_t k : mendable.startFrames) {
            const std::size_t only[] = {k};
            const engine::Int32List mended =
                LearnedWaveRepair::WithLeadingFramesOf(*library[k].format, *source);
            if (!mended.empty())
                results =
                    recognizeMended(library, decoder, mended, carrier, options, kDecodeAttempts.size(), only);
            if (!results.empty()) break;
        }
        for (const std::size_t k : mendable.startPulses) {
            if (!results.empty()) break;
            const std::size_t only[] = {k};
            const engine::Int32List mended =
                LearnedWaveRepair::WithoutRepeatedStartPulse(*library[k].format, *source);
            if (!mended.empty())
                results =
                    recognizeMended(library, decoder, mended, carrier, options, kDecodeAttempts.size(), only);
        }
    }
    if (results.empty()) {
        engine::DecodeOptions last = options;
        last.spaceTolerance = kDecodeAttempts.back().space;
        last.markTolerance = kDecodeAttempts.back().mark;
        last.longTolerance = kDecodeAttempts.back().longer;
        last.applyTo(decoder);
    }
    return results;
}

} // namespace

namespace {

// A receiver stretches a short mark this far (a share of it) and more.
constexpr float kStretchedMarkTolerance = 0.45f;

// The first mark of the reading format's first symbol (us); 0 when it starts with a space.
std::int32_t firstSymbolMarkUs(const engine::ProtocolList& library, const engine::RecognitionResult& result) {
    if (result.libIndex < 0 || static_cast<std::size_t>(result.libIndex) >= library.size()) return 0;
    const engine::LibraryEntry& entry = library[static_cast<std::size_t>(result.libIndex)];
    if (!entry.format || entry.format->symbols.empty() || entry.format->symbols[0].empty()) return 0;
    return std::max(entry.format->symbols[0][0], 0);
}

// RecognizeWithLadder; undecided is set when the wave read only at the looser tolerances and a
// format that checks more digits reads it too once its marks may stretch further: which of them
// sent it the stretch hides, and no reading is the answer.
engine::RecognitionResults ladder(engine::ProtocolList& library, engine::FormatDecoder& decoder,
                                  const engine::Int32List& durations, std::int32_t carrier, bool bestOnly,
                                  bool& undecided) {
    undecided = false;
    engine::DecodeOptions options;
    options.lenientGaps = true;
    const auto withTolerances = [&](std::size_t k) {
        engine::DecodeOptions at = options;
        at.spaceTolerance = kDecodeAttempts[k].space;
        at.markTolerance = kDecodeAttempts[k].mark;
        at.longTolerance = kDecodeAttempts[k].longer;
        return at;
    };
    for (std::size_t k = 0; k < kDecodeAttempts.size(); ++k) {
        const engine::DecodeOptions tight = withTolerances(k);
        engine::RecognitionResults results =
            engine::RecognizeAll(library, decoder, durations, carrier, tight);
        if (results.empty()) continue;
        // A receiver's stretch can push a format's stop mark past the tight tolerance while a
        // format of a slightly longer unit that checks fewer digits still reads the frame: the
        // next step is asked too, of the formats that check more digits than the best reading.
        std::int32_t best = engine::PickBestResult(library, results, carrier);
        const std::size_t next = std::min(k + 1, kDecodeAttempts.size() - 1);
        bool readLooser = false;
        if (k + 1 < kDecodeAttempts.size()) {
            const std::vector<std::size_t> stricter = engine::FormatsCheckingMoreDigits(
                library, results[static_cast<std::size_t>(best)].checkedDigits);
            if (!stricter.empty()) {
                engine::RecognitionResults looser = engine::RecognizeAll(library, decoder, durations, carrier,
                                                                         withTolerances(next), stricter);
                if (!looser.empty()) {
                    results.insert(results.end(), std::make_move_iterator(looser.begin()),
                                   std::make_move_iterator(looser.end()));
                    best = engine::PickBestResult(library, results, carrier);
                    readLooser = static_cast<std::size_t>(best) >= results.size() - looser.size();
                }
            }
        }
        // Read only at the looser tolerances: a format that checks more digits and reads the wave
        // once its marks may stretch further would be the better reading, and the stretch hides
        // which of the two sent it.
        if (k > 0) {
            // Only a format of shorter marks than the reading's can be hidden by a stretch.
            const std::int32_t readMark = firstSymbolMarkUs(library, results[static_cast<std::size_t>(best)]);
            std::vector<std::size_t> stricter = engine::FormatsCheckingMoreDigits(
                library, results[static_cast<std::size_t>(best)].checkedDigits);
            std::erase_if(stricter, [&](std::size_t i) {
                const engine::ProtocolFormat& format = *library[i].format;
                return readMark <= 0 || format.symbols.empty() || format.symbols[0].empty() ||
                       format.symbols[0][0] <= 0 || format.symbols[0][0] >= readMark;
            });
            engine::DecodeOptions stretched = withTolerances(next);
            stretched.markTolerance = kStretchedMarkTolerance;
            if (!stricter.empty() &&
                !engine::RecognizeAll(library, decoder, durations, carrier, stretched, stricter).empty()) {
                withTolerances(kDecodeAttempts.size() - 1).applyTo(decoder);
                undecided = true;
                return {};
            }
        }
        // The decoder keeps the tolerances of the attempt that read the result.
        (readLooser ? withTolerances(next) : tight).applyTo(decoder);
        if (bestOnly && results.size() > 1) {
            engine::RecognitionResult chosen = std::move(results[static_cast<std::size_t>(best)]);
            results.clear();
            results.push_back(std::move(chosen));
        }
        return results;
    }
    return {};
}

} // namespace

engine::RecognitionResults RecognizeWithLadder(engine::ProtocolList& library, engine::FormatDecoder& decoder,
                                               const engine::Int32List& durations, std::int32_t carrier,
                                               bool bestOnly) {
    bool undecided = false;
    return ladder(library, decoder, durations, carrier, bestOnly, undecided);
}

engine::RecognitionResults DecodeWaveWithRetries(engine::ProtocolList& library,
                                                 engine::FormatDecoder& decoder,
                                                 const engine::Int32List& durations, std::int32_t carrier,
                                                 bool bestOnly, const CoreState& core,
                                                 const MessageReporter& reporter) {
    engine::DecodeOptions options;
    options.lenientGaps = true;
    options.bestOnly = bestOnly;
    try {
        bool undecided = false;
        engine::RecognitionResults results =
            ladder(library, decoder, durations, carrier, bestOnly, undecided);
        if (!results.empty() || undecided) return results;
        return recognizeMends(library, decoder, durations, carrier, options);
    } catch (const std::exception&) {
        // The caller goes on without a result, usually treating the wave as raw.
        reporter.show(GetLangMessage(core, msg::kRecognitionFailed), "Error");
    }
    return {};
}

} // namespace ir::core
