#pragma once
// Help > Help: the family's help page from the program's Help folder, opened in the browser
// through the prompts; a page missing or linked outside the folder is told instead.

namespace ir::core {
class CoreState;
}
namespace ir::core::forms {
class UserPrompts;
}

namespace ir::main::controllers {

void openHelp(const core::CoreState& core, core::forms::UserPrompts& prompts);

} // namespace ir::main::controllers
