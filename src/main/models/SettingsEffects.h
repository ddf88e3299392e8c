#pragma once
// What the settings dialog's OK changes in the running program (the files it writes itself):
// the language, the search's ignored characters (the model search keys are built again), the
// reading of extra keys and the automatic model identification after a Read.

#include "base/IniFile.h"
#include "core/ConfigureModel.h"
#include "core/CoreState.h"
#include "core/FactoryDb.h"
#include "device/transfer/TransferState.h"

#include <string>

namespace ir::main {

struct SettingsEffects {
    bool languageChanged = false;
    bool searchKeysRebuilt = false;
};

SettingsEffects applySettings(const core::ConfigureSettings& settings, core::CoreState& core,
                              core::FactoryDb& factory, device::TransferState& transfer);

// What the start-up takes from config.ini [Config] (missing keys give the settings dialog's
// defaults): the reading of extra keys and the automatic identification after a Read.
void applyStartupConfig(const base::IniFile& config, core::CoreState& core, device::TransferState& transfer);

// The characters config.ini [Config] ignore leaves out of model names in a search (the settings
// dialog's default when absent). The start-up's load builds the model search keys with them.
std::string searchIgnoreCharsOf(const base::IniFile& config);

} // namespace ir::main
