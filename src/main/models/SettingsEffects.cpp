/*
 * Carries configuration values into the running state. applySettings copies the dialog's values
 * and reports whether the language or the search keys changed. The start-up functions read the
 * same keys from config.ini.
 */
#include "main/models/SettingsEffects.h"

#include "core/ConfigFile.h"
#include "core/HexText.h"
#include "core/RemoteDbFile.h"

namespace ir::main {

SettingsEffects applySettings(const core::ConfigureSettings& settings, core::CoreState& core,
                              core::FactoryDb& factory, device::TransferState& transfer) {
    SettingsEffects effects;
    // The dialog's zero-based item maps to the one-based LangIndex (item 2 gives 3); a negative
    // item leaves the language unchanged.
    if (settings.LangItemIndex >= 0 && settings.LangItemIndex + 1 != core.LangIndex) {
        core.LangIndex = static_cast<std::uint8_t>(settings.LangItemIndex + 1);
        effects.languageChanged = true;
    }
    // The model search keys over the whole RemoteDb are rebuilt only when the ignored characters
    // actually changed.
    if (settings.IgnoreChars != factory.SearchIgnoreChars) {
        factory.SearchIgnoreChars = settings.IgnoreChars;
        core::BuildModelSearchKeys(factory.SearchIgnoreChars, factory.RemoteDb);
        effects.searchKeysRebuilt = true;
    }
    // These two are copied on every call and raise no effect flag.
    transfer.IgnoreExtKeys = settings.IgnoreKey;
    core.AutoIdentify = settings.AutoIdentify;
    return effects;
}

void applyStartupConfig(const base::IniFile& config, core::CoreState& core, device::TransferState& transfer) {
    transfer.IgnoreExtKeys = config.readBool(core::kConfigSection, "IgnoreKey", core::kDefaultIgnoreKey);
    core.AutoIdentify = config.readBool(core::kConfigSection, "AutoIdentify", core::kDefaultAutoIdentify);
}

std::string searchIgnoreCharsOf(const base::IniFile& config) {
    // The value is stored as hex text and turned into its characters here.
    return core::HexStrToStr(config.readString(core::kConfigSection, "ignore", core::kDefaultIgnoreHex));
}

} // namespace ir::main
