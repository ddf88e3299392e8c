#pragma once
// Closing the main window with changes that a Save would keep: the user is asked whether to save
// them (Yes saves, under the last file's name or else a chosen one; No closes without saving;
// Cancel keeps the window).

#include "core/ProjectState.h"
#include "engine/ProtocolLibrary.h"
#include "main/models/DiscardQuestion.h"

#include <cstdint>
#include <filesystem>

namespace ir::main {

// True when a Save would write a project with some code that differs from what was last saved,
// opened or loaded.
bool hasUnsavedChanges(const core::ProjectState& state, const engine::ProtocolList& library);
// The project as it is now counts as saved to file (empty: to no file, as after a model load).
void markProjectSaved(core::ProjectState& state, const engine::ProtocolList& library,
                      std::filesystem::path file);

enum class CloseStep : std::uint8_t {
    Close,         // No: the changes go
    SaveThenClose, // Yes: closes only once the save has worked
    Stay,          // Cancel
};
CloseStep decideClose(DiscardAnswer answer);

} // namespace ir::main
