#pragma once
// What a Program does before the transfer dialog opens: refuse an empty project, mark every slot
// as written, build the memory image (with the model's default set 1 in place of an unchanged
// set 0), and on a failed build put every slot's state back, since nothing was written.

#include "core/Project.h"

#include <functional>

namespace ir::main {

enum class ProgramPrepared {
    Ready,
    NothingAssigned, // language text 14, caption "Error"
    BuildFailed,     // language text 101
};

struct ProgramBuildSteps {
    std::function<bool(core::Project&)> buildImage;
    // The key grids: whether slot 0 still holds the model's default set, and putting default set
    // 0 or 1 on it. Empty while no grid is docked.
    std::function<bool()> isCodePageDefault;
    std::function<void(int set)> applyDefaultKeys;
};

ProgramPrepared prepareProgramImage(core::Project& project, const ProgramBuildSteps& steps);

} // namespace ir::main
