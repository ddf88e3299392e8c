#pragma once
// The engine's run-wide state: the protocol library, the shared decoder and the toggle value. The
// application context owns the program's one; tests make their own.

#include "engine/FormatDecoder.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>

namespace ir::engine {

class EngineState {
  public:
    ProtocolList ProtocolLib;
    // Low byte = the toggle value handed to the encoder.
    std::int32_t ToggleState = 0;
    // The shared decoder (GUI thread only); tolerances 0.2, 0.2, 0.55 at creation.
    FormatDecoder IRDecoder;

    void reset();
};

} // namespace ir::engine
