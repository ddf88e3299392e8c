#pragma once
// Configuration > Configuration and Language: the settings the dialog accepted put in force, and
// a language chosen from the menu kept in config.ini. The window shows the texts again.

#include <cstdint>

class QWidget;

namespace ir::app {
class AppContext;
}
namespace ir::core {
class CoreState;
}
namespace ir::core::forms {
class UserPrompts;
}

namespace ir::main::controllers {

class MainWindowView;

// The settings dialog over window, run through prompts; accepted settings are applied and handed
// to the view.
void openSettings(app::AppContext& context, core::forms::UserPrompts& prompts, MainWindowView& view,
                  QWidget* window);
// tag: the language menu's index. False (nothing written) for no language or the one in use.
bool switchLanguage(core::CoreState& core, std::int32_t tag);

} // namespace ir::main::controllers
