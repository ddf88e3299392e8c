/*
 * Applies the values an accepted settings dialog returns to the core, factory data and transfer
 * state, then hands them to the view; also stores a language picked from the menu in config.ini.
 */
#include "main/controllers/SettingsFlow.h"

#include "app/AppContext.h"
#include "core/ConfigFile.h"
#include "core/ConfigureModel.h"
#include "core/forms/SettingsDialog.h"
#include "core/forms/UserPrompts.h"
#include "main/controllers/MainWindowView.h"
#include "main/models/SettingsEffects.h"

namespace ir::main::controllers {

void openSettings(app::AppContext& context, core::forms::UserPrompts& prompts, MainWindowView& view,
                  QWidget* window) {
    core::forms::SettingsDialog dialog(context.core(), window);
    // A rejected dialog applies nothing and leaves the view as it was.
    if (!prompts.runDialog(dialog)) return;
    const core::ConfigureSettings settings = dialog.settingsFromControls();
    applySettings(settings, context.core(), context.factoryDb(), context.transfer());
    view.settingsApplied(settings);
}

bool switchLanguage(core::CoreState& core, std::int32_t tag) {
    // The stored index is tag + 1; for example, tag 2 is stored as 3. A negative tag, or the index
    // already in use, writes nothing.
    if (tag < 0 || core.LangIndex == tag + 1) return false;
    core.LangIndex = static_cast<std::uint8_t>(tag + 1);
    base::IniFile config = core::LoadConfigIni(core);
    config.writeInteger("Config", "lang", core.LangIndex);
    config.save();
    return true;
}

} // namespace ir::main::controllers
