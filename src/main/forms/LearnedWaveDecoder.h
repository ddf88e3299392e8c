#pragma once
// Decodes a wave the programmer learned, with the retries the key grids use, so every learner
// reads a wave the same way.

#include "engine/IrTypes.h"

namespace ir::app {
class AppContext;
}
namespace ir::device {
struct LearnedSignal;
}

namespace ir::main::forms {

// The protocols the wave matched, best first; empty for a wave to keep raw.
engine::RecognitionResults DecodeLearnedWave(app::AppContext& context, const device::LearnedSignal& signal);

} // namespace ir::main::forms
