/*
 * Refuses a project with no assigned keys, marks every slot as from file, builds the image through
 * the caller's steps and undoes the slot marks when the build fails.
 */
#include "main/models/ProgramPreparation.h"

#include "core/SlotQueries.h"

namespace ir::main {

ProgramPrepared prepareProgramImage(core::Project& project, const ProgramBuildSteps& steps) {
    if (core::CountAssignedKeys(project) == 0) return ProgramPrepared::NothingAssigned;
    const bool defaultPage = steps.isCodePageDefault && steps.isCodePageDefault();
    project.DefaultCodePage = defaultPage ? 1 : 0;
    if (defaultPage && steps.applyDefaultKeys) steps.applyDefaultKeys(1);
    // The states are copied before the fill so a failed build can put them back.
    const auto states = project.SlotState;
    project.SlotState.fill(core::kSlotFromFile);
    const bool built = steps.buildImage && steps.buildImage(project);
    // Set 0 goes back on the grid whether the build succeeded or not.
    if (defaultPage && steps.applyDefaultKeys) steps.applyDefaultKeys(0);
    if (!built) {
        project.SlotState = states;
        return ProgramPrepared::BuildFailed;
    }
    return ProgramPrepared::Ready;
}

} // namespace ir::main
