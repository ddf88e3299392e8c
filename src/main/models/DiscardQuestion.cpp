/*
 * Scans the slots for hand-edited keys and maps the user's three-way answer onto go on, stop or
 * abort.
 */
#include "main/models/DiscardQuestion.h"

#include "core/SlotQueries.h"

namespace ir::main {

bool needsDiscardQuestion(const core::Project& project) {
    // Bounded by both SlotCount and kSlotCount, so a larger stored count never reads past the slot
    // arrays.
    for (std::int32_t slot = 0;
         slot < project.SlotCount && slot < static_cast<std::int32_t>(core::kSlotCount); ++slot) {
        if (project.SlotState[static_cast<std::size_t>(slot)] == core::kSlotEdited &&
            core::CountSlotKeys(project, slot) > 0)
            return true;
    }
    return false;
}

DiscardDecision decideDiscard(DiscardAnswer answer) {
    switch (answer) {
    case DiscardAnswer::Yes:
        return DiscardDecision::GoOn;
    case DiscardAnswer::No:
        return DiscardDecision::Stop;
    case DiscardAnswer::Cancel:
        break;
    }
    // Cancel, and any value outside the enum, ends as Abort.
    return DiscardDecision::Abort;
}

} // namespace ir::main
