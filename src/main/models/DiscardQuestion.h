#pragma once
// The one question before anything replaces the slots (closing the window, choosing another
// model, opening a project): asked only when a slot edited by hand holds keys.

#include "core/Project.h"

#include <cstdint>

namespace ir::main {

enum class DiscardAnswer : std::uint8_t { Yes, No, Cancel };
enum class DiscardDecision : std::uint8_t {
    GoOn,  // nothing to lose, or Yes
    Stop,  // No: the action does not run
    Abort, // Cancel: the action ends silently
};

// True when some slot below the slot count was edited by hand and has keys with a code.
bool needsDiscardQuestion(const core::Project& project);

DiscardDecision decideDiscard(DiscardAnswer answer);

} // namespace ir::main
