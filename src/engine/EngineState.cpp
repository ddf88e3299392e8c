#include "engine/EngineState.h"

namespace ir::engine {

void EngineState::reset() {
    // The decoder is bound to a format of the library; unbind it before the library goes.
    IRDecoder.Reset();
    FreeProtocolLibrary(ProtocolLib);
    ToggleState = 0;
}

} // namespace ir::engine
