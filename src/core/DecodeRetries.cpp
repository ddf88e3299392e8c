#include "core/DecodeRetries.h"

#include "core/LanguageTexts.h"
#include "core/MessageReporter.h"
#include "engine/EngineState.h"
#include "engine/Recognizer.h"
#include "engine/FormatDecoder.h"

#include <exception>

namespace ir::core {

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
