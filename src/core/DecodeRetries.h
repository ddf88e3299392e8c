#pragma once
// Turning a learned, read or typed wave into a protocol code: recognition with tight tolerances
// first and looser ones only when nothing was recognised. Callers that get no result keep the
// wave as a raw wave.
//
// The decoder keeps lenient gaps on and the last attempt's tolerances after the call; the next
// user of a shared decoder finds them so unless it sets its own. The program's shared decoder is
// not guarded: GUI thread only.

#include "core/CoreState.h"
#include "core/MessageReporter.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolLibrary.h"

#include <array>
#include <cstdint>

namespace ir::engine {
class FormatDecoder;
}

namespace ir::core {

struct DecodeTolerances {
    float space;
    float mark;
    float longer;
};
// The attempts in order; the first that recognises anything ends the sequence.
inline constexpr std::array<DecodeTolerances, 3> kDecodeAttempts = {{
    {0.15f, 0.15f, 0.55f},
    {0.30f, 0.30f, 0.60f},
    {0.30f, 0.30f, 0.80f},
}};

// The tolerance ladder alone, without the mends: the results of the first attempt that reads the
// wave, and of the next attempt among the formats that check more digits than its best reading
// (the best of both wins); empty when no attempt reads it, and when a reading made only at the
// looser tolerances is matched by a format that checks more digits once its marks may stretch 45 %:
// the stretch hides which of them sent the wave, and the mends are not tried on it either.
engine::RecognitionResults RecognizeWithLadder(engine::ProtocolList& library, engine::FormatDecoder& decoder,
                                               const engine::Int32List& durations, std::int32_t carrier,
                                               bool bestOnly);

// Durations in 0.1 us (marks positive), Carrier in Hz (0 = unmodulated). The results of the last
// attempt made (at most one with BestOnly); empty = not recognised. An error inside recognition is
// reported (language text 19, caption "Error") through reporter and gives no results.
engine::RecognitionResults DecodeWaveWithRetries(engine::ProtocolList& library,
                                                 engine::FormatDecoder& decoder,
                                                 const engine::Int32List& durations, std::int32_t carrier,
                                                 bool bestOnly, const CoreState& core,
                                                 const MessageReporter& reporter);

} // namespace ir::core
