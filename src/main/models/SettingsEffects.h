#pragma once
// What the settings dialog's OK changes in the running program (the files it writes itself):
// the language, the search's ignored characters (the model search keys are built again), the
// reading of extra keys and the automatic model identification after a Read.

#include "base/IniFile.h"
#include "core/ConfigureModel.h"
#include "core/CoreState.h"
#include "core/FactoryDb.h"
#include "device/transfer/TransferState.h"

namespace ir::main {

struct SettingsEffects {
    bool languageChanged = false;
    bool searchKeysRebuilt = false;
};

SettingsEffects applySettings(const core::ConfigureSettings& settings, core::CoreState& core,
                              core::FactoryDb& factory, device::TransferState& transfer);

// What the start-up takes from config.ini [Config] (missing keys give the settings dialog's
// defaults): the ignored characters of the search (the model search keys built with them), the
// reading of extra keys and the automatic identification after a Read.
void applyStartupConfig(const base::IniFile& config, core::CoreState& core, core::FactoryDb& factory,
                        device::TransferState& transfer);

} // namespace ir::main
