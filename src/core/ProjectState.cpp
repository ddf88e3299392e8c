#include "core/ProjectState.h"

namespace ir::core {

void ProjectState::reset() {
    CurrCodeInfo = Project{};
}

} // namespace ir::core
