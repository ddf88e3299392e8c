#pragma once
// The program's handler for the messages the lower layers report: a warning box over the active
// window, or a line on stderr when the run shows no boxes. A message reported from a worker
// thread is shown on the GUI thread.

#include "core/CoreState.h"
#include "core/MessageReporter.h"

#include <QString>

namespace ir::main::forms {

// core gives the language of the captions; it outlives the reporter's use.
void installReporterBoxes(core::MessageReporter& reporter, const core::CoreState& core,
                          const QString& programTitle, bool guiBoxes);

} // namespace ir::main::forms
