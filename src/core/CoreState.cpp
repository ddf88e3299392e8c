/*
 * Resolves program-folder files, puts the shared run state back to its start values, and picks the
 * per-user settings path from the environment.
 */
#include "core/CoreState.h"

#include "base/PathResolver.h"
#include "core/ConfigSaver.h"
#include "core/LanguageSil.h"

#include <cstdlib>

namespace ir::core {

std::filesystem::path CoreState::appFile(std::string_view relative) const {
    return ir::base::PathResolver(AppPath).resolve(relative);
}

void CoreState::reset() {
    AppPath.clear();
    UpdateBaseUrl.clear();
    AutoIdentify = false;
    UsbMode = 0;
    PcIdentifier.clear();
    LearnBaseAddress = 0;
    FirstLearnKeyId = 0;
    LearnBlocksPerTab = 0;
    ShowAllShares = false;
    LangIndex = 0;
    UserSettingsFile = defaultUserSettingsFile();
    LanguageTexts.reset();
    LanguageForms.reset();
    // A new saver rather than a cleared one: the old one, still owned by whoever holds it, waits
    // for its pending save when its last owner releases it.
    ConfigSaves = std::make_shared<ConfigSaver>();
    LanguageFormsTime = {};
    LanguageFormsSize = 0;
    ColorNoticeGiven = false;
}

std::filesystem::path defaultUserSettingsFile() {
    std::filesystem::path base;
    // XDG_CONFIG_HOME counts only when it is an absolute path; an empty or relative value falls
    // back to HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".config";
    else
        return {}; // nowhere private to keep it: nothing is remembered
    return base / "irremote" / "settings.ini";
}

} // namespace ir::core
