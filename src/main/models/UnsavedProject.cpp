/*
 * Decides whether the current project has unsaved changes by building its project file and
 * comparing it with the saved state, records a save, and maps the answer of the discard question
 * to a close step.
 */
#include "main/models/UnsavedProject.h"

#include "core/SlotQueries.h"
#include "main/models/ProjectFile.h"

#include <utility>

namespace ir::main {

bool hasUnsavedChanges(const core::ProjectState& state, const engine::ProtocolList& library) {
    // A project without codes is one a Save refuses, so nothing is lost with it.
    if (core::CountAssignedKeys(state.CurrCodeInfo) == 0) return false;
    // The comparison is made on the project file built now, not on the in-memory project.
    return state.modified(buildProjectFile(state.CurrCodeInfo, library));
}

void markProjectSaved(core::ProjectState& state, const engine::ProtocolList& library,
                      std::filesystem::path file) {
    state.markSaved(buildProjectFile(state.CurrCodeInfo, library), std::move(file));
}

CloseStep decideClose(DiscardAnswer answer) {
    switch (answer) {
    case DiscardAnswer::Yes:
        return CloseStep::SaveThenClose;
    case DiscardAnswer::No:
        return CloseStep::Close;
    case DiscardAnswer::Cancel:
        break;
    }
    // Cancel, and any value outside the enum, keep the window open.
    return CloseStep::Stay;
}

} // namespace ir::main
