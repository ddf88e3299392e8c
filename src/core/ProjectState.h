#pragma once
// Owner of the run's one project. Only the GUI thread changes it; the programming thread reads it
// while the modal transfer dialog keeps the GUI from editing, and the history thread works on a
// copy.

#include "core/Project.h"

namespace ir::core {

class ProjectState {
  public:
    Project CurrCodeInfo;

    // Back to the empty project of program start.
    void reset();
};

} // namespace ir::core
