#include "core/DecodeRetries.h"

#include "core/LanguageTexts.h"
#include "core/MessageReporter.h"
#include "engine/FormatDecoder.h"
#include "engine/Recognizer.h"

#include <exception>

namespace ir::core {

engine::RecognitionResults DecodeWaveWithRetries(engine::ProtocolList& library,
                                                 engine::FormatDecoder& decoder,
                                                 const engine::Int32List& durations, std::int32_t carrier,
                                                 bool BestOnly, const CoreState& core,
                                                 const MessageReporter& reporter) {
    engine::DecodeOptions options;
    options.lenientGaps = true;
    options.bestOnly = BestOnly;
    try {
        for (const DecodeTolerances& t : kDecodeAttempts) {
            options.spaceTolerance = t.space;
            options.markTolerance = t.mark;
            options.longTolerance = t.longer;
            engine::RecognitionResults results =
                engine::Recognize(library, decoder, durations, carrier, options);
            if (!results.empty()) return results;
        }
    } catch (const std::exception&) {
        // The caller goes on without a result, usually treating the wave as raw.
        reporter.show(GetLangMessage(core, 19), "Error");
    }
    return {};
}

} // namespace ir::core
