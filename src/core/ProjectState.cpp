#include "core/ProjectState.h"

namespace ir::core {

void ProjectState::reset() {
    CurrCodeInfo = Project{};
}

ProjectState& projectState() {
    static ProjectState state;
    return state;
}

} // namespace ir::core
