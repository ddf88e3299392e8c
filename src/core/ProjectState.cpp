#include "core/ProjectState.h"

namespace ir::core {

void ProjectState::reset() {
    CurrCodeInfo = TCurrCodeInfo{};
}

ProjectState& projectState() {
    static ProjectState state;
    return state;
}

} // namespace ir::core
