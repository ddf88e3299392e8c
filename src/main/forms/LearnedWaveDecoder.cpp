#include "main/forms/LearnedWaveDecoder.h"

#include "core/DecodeRetries.h"
#include "device/link/LearnedUploads.h"
#include "engine/EngineState.h"
#include "main/models/RunContext.h"

namespace ir::main::forms {

engine::RecognitionResults DecodeLearnedWave(const device::LearnedSignal& signal) {
    engine::EngineState& engine = RunContext::engine();
    return core::DecodeWaveWithRetries(engine.ProtocolLib, engine.IRDecoder, signal.durations01us, signal.carrierHz,
                                       true, RunContext::core(), RunContext::reporter());
}

} // namespace ir::main::forms
