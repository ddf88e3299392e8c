#pragma once
// Switching the main window's model: the question before the slots are replaced, the model
// selector, a Read's model load, and a project or history entry made for another model.

#include "device/transfer/TransferHost.h"

#include <cstdint>

namespace ir::app {
class AppContext;
}
namespace ir::core::forms {
class UserPrompts;
}

namespace ir::main::controllers {

class MainWindowView;

class ModelSwitch {
  public:
    ModelSwitch(app::AppContext& context, core::forms::UserPrompts& prompts, MainWindowView& view)
        : context_(context), prompts_(prompts), view_(view) {}

    // The shared question before the slots are replaced: true = stop the action.
    bool confirmDiscardEdits();
    // The model selector after the question (menu and picture double click).
    void chooseModel();
    // The selector's model loaded; a model that does not load is told. False: nothing loaded.
    bool pickAndLoadModel();
    // A Read's model load (the programming thread waits for it): the model the remote holds, never
    // the family's first in its place; a model that does not load gives loadFailure, which the
    // transfer shows before it ends the Read failed.
    device::TransferModelFacts loadModelForRead(std::int64_t modelId);
    // A project or history entry made for another model: asks, then loads that model; false = stop.
    bool acceptProjectModel(std::int64_t recorded);

  private:
    app::AppContext& context_;
    core::forms::UserPrompts& prompts_;
    MainWindowView& view_;
};

} // namespace ir::main::controllers
