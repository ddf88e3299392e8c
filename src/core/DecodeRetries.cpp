#include "core/DecodeRetries.h"

#include "core/LanguageTexts.h"
#include "core/MessageReporter.h"
#include "engine/EngineState.h"
#include "engine/Recognizer.h"
#include "engine/FormatDecoder.h"
#include "engine/LearnedWaveRepair.h"

#include <exception>

namespace ir::core {

namespace {

// Mended waves are read at the first `attempts` tolerances of the ladder; true when one gave a result.
bool recognizeMended(engine::ProtocolList& library, engine::FormatDecoder& decoder, const engine::Int32List& wave,
                     std::int32_t carrier, bool bestOnly, std::size_t attempts, engine::RecognitionResults& results) {
    for (std::size_t k = 0; k < attempts && k < kDecodeAttempts.size(); ++k) {
        decoder.spaceTolerance = kDecodeAttempts[k].space;
        decoder.markTolerance = kDecodeAttempts[k].mark;
        decoder.longTolerance = kDecodeAttempts[k].longer;
        engine::Recognize(library, decoder, wave, results, carrier, bestOnly);
        if (!results.empty()) return true;
    }
    return false;
}

// Nothing read the wave as learned: the wave without a fragment of a frame cut off at its end,
// then with the receiver's skew corrected (a corrected wave is trusted at the tighter tolerances
// only). The ladder's last tolerances stay set when no mend helps either.
bool recognizeMends(engine::ProtocolList& library, engine::FormatDecoder& decoder, const engine::Int32List& wave,
                    std::int32_t carrier, bool bestOnly, engine::RecognitionResults& results) {
    using engine::LearnedWaveRepair;
    constexpr std::size_t kSkewAttempts = 2;
    const engine::Int32List trimmed = LearnedWaveRepair::WithoutTrailingFragment(wave);
    bool found = !trimmed.empty() &&
                 recognizeMended(library, decoder, trimmed, carrier, bestOnly, kDecodeAttempts.size(), results);
    for (const engine::Int32List* source : {&wave, &trimmed}) {
        if (found || source->empty()) continue;
        for (const std::int32_t skew : LearnedWaveRepair::SkewCandidates(library, *source)) {
            found = recognizeMended(library, decoder, LearnedWaveRepair::WithoutSkew(*source, skew), carrier, bestOnly,
                                    kSkewAttempts, results);
            if (found) break;
        }
    }
    if (!found) {
        decoder.spaceTolerance = kDecodeAttempts.back().space;
        decoder.markTolerance = kDecodeAttempts.back().mark;
        decoder.longTolerance = kDecodeAttempts.back().longer;
    }
    return found;
}

} // namespace

void DecodeWaveWithRetries(engine::ProtocolList& library, engine::FormatDecoder& decoder,
                           const engine::Int32List& Durations, std::int32_t Carrier, bool BestOnly,
                           engine::RecognitionResults& Results) {
    decoder.lenientGaps = true;
    try {
        for (const DecodeTolerances& t : kDecodeAttempts) {
            decoder.spaceTolerance = t.space;
            decoder.markTolerance = t.mark;
            decoder.longTolerance = t.longer;
            engine::Recognize(library, decoder, Durations, Results, Carrier, BestOnly);
            if (!Results.empty()) return;
        }
        recognizeMends(library, decoder, Durations, Carrier, BestOnly, Results);
    } catch (const std::exception&) {
        // The caller goes on with what the attempt left, usually treating the wave as raw.
        messageReporter().show(GetLangMessage(19), "Error");
    }
}

void DecodeWaveWithRetries(const engine::Int32List& Durations, std::int32_t Carrier, bool BestOnly,
                           engine::RecognitionResults& Results) {
    engine::EngineState& state = engine::engineState();
    DecodeWaveWithRetries(state.ProtocolLib, state.IRDecoder, Durations, Carrier, BestOnly, Results);
}

} // namespace ir::core
