/*
 * Loads the start-up data files in kLoadSteps order, calling onStep with each file name before its
 * load. Only a failed sys02.lib stops the load. The factory database load is only started here,
 * and factoryDbFailure turns its outcome into box text once it ends.
 */
#include "main/models/StartupLoad.h"

#include "app/AppContext.h"
#include "core/ConfigFile.h"
#include "core/FactoryDb.h"
#include "core/UserDatabaseIndex.h"
#include "main/models/SettingsEffects.h"

namespace ir::main {

std::optional<std::string> loadDataFiles(app::AppContext& context,
                                         const std::function<void(std::string_view file)>& onStep) {
    // i indexes kLoadSteps, so the step numbers below must follow that array's order.
    auto step = [&](std::size_t i) {
        if (onStep) onStep(kLoadSteps[i]);
    };
    core::CoreState& core = context.core();
    step(0);
    if (engine::LoadProtocolLibrary(core.appFile("data\\sys02.lib"), context.engine().ProtocolLib) !=
        engine::LibraryLoadResult::Ok)
        return "Error founded:sys02.lib";
    step(1);
    // The result is not checked; a missing user library does not stop the start.
    engine::AppendProtocolLibrary(core.appFile("data\\MyProtocol.lib"), context.engine().ProtocolLib);
    core::FactoryDb& db = context.factoryDbWithoutWaiting();
    step(2);
    // The window comes up while a full database inflates; whatever reads it waits for the end.
    db.SearchIgnoreChars = searchIgnoreCharsOf(core::LoadConfigIni(core));
    db.StartLoad(core.appFile(core::kKeysDataFileName), core.appFile(core::kRemoteDbFileName));
    step(3);
    core::LoadMyDatabaseIndex(context.userDatabase(), context.userDatabaseIndex().MyDbIndex);
    step(4);
    context.keyNames().LoadKeyNames(core.AppPath);
    return std::nullopt;
}

std::optional<std::string> factoryDbFailure(const core::FactoryDbLoadOutcome& outcome) {
    if (outcome.stopped()) return std::nullopt;
    // keysData.rif is checked first, so when both files fail, only it is named.
    if (outcome.keys != core::FactoryDbResult::Ok) return "Error founded:keysData.rif";
    if (outcome.remote != core::FactoryDbResult::Ok)
        return "Error founded:remote.db:" + std::to_string(static_cast<int>(outcome.remote));
    return std::nullopt;
}

} // namespace ir::main
