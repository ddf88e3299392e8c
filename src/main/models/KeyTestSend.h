#pragma once
// What a test send of one key puts on the link: the key's code as a single-key packet (or, on
// the device that takes device code, as device code), a macro key's steps of every slot in turn.

#include "core/Project.h"
#include "engine/IrTypes.h"

#include <cstdint>
#include <vector>

namespace ir::engine {
class EngineState;
}

namespace ir::main {

// The programmer that takes codes as device code instead of single-key packets.
inline constexpr std::int32_t kDeviceCodeProgrammer = 11;
// Pause before each step of a macro key's test send.
inline constexpr std::int32_t kMacroStepPauseMs = 100;

struct TestSendPlan {
    std::vector<engine::ByteArray> packets; // in order; empty = nothing to send
    bool macro = false;                     // kMacroStepPauseMs before each packet
    // A refusal (language text, caption text 9): 61 too long, 105 no run-time protocol; 0 none.
    std::int32_t errorText = 0;
};

// Key k of the slot. Nothing for a key the slot lacks and for a macro key whose macro function
// is off; a macro key sends slot 0, 1, ... up to the first slot without a protocol on the key.
TestSendPlan planTestSend(const core::Project& project, std::int32_t slot, std::int32_t k,
                          engine::EngineState& engine, std::int32_t deviceIndex);

} // namespace ir::main
