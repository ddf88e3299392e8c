#include "main/models/SettingsEffects.h"

#include "core/RemoteDbFile.h"

namespace ir::main {

SettingsEffects ApplySettings(const core::ConfigureSettings& settings, core::CoreState& core,
                              core::FactoryDb& factory, device::TransferState& transfer) {
    SettingsEffects effects;
    if (settings.LangItemIndex >= 0 && settings.LangItemIndex + 1 != core.LangIndex) {
        core.LangIndex = static_cast<std::uint8_t>(settings.LangItemIndex + 1);
        effects.languageChanged = true;
    }
    if (settings.IgnoreChars != factory.SearchIgnoreChars) {
        factory.SearchIgnoreChars = settings.IgnoreChars;
        core::BuildModelSearchKeys(factory.SearchIgnoreChars, factory.RemoteDb);
        effects.searchKeysRebuilt = true;
    }
    transfer.IgnoreExtKeys = settings.IgnoreKey;
    core.AutoIdentify = settings.AutoIdentify;
    return effects;
}

} // namespace ir::main
