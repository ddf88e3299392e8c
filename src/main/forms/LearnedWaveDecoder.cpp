/*
 * Runs a learned wave's durations and carrier through DecodeWaveWithRetries with the engine's
 * protocol library and decoder, so every learner in the program decodes a wave the same way.
 */
#include "main/forms/LearnedWaveDecoder.h"

#include "app/AppContext.h"
#include "core/DecodeRetries.h"
#include "device/link/LearnedUploads.h"
#include "engine/EngineState.h"

namespace ir::main::forms {

// Takes the context's engine, core state and reporter; the signal's durations and carrier are the
// only parts of the wave that are used.
engine::RecognitionResults DecodeLearnedWave(app::AppContext& context, const device::LearnedSignal& signal) {
    engine::EngineState& engine = context.engine();
    return core::DecodeWaveWithRetries(engine.ProtocolLib, engine.IRDecoder, signal.durations01us, signal.carrierHz,
                                       true, context.core(), context.reporter());
}

} // namespace ir::main::forms
