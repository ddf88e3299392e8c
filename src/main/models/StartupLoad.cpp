#include "main/models/StartupLoad.h"

#include "app/AppContext.h"
#include "core/FactoryDb.h"
#include "core/UserDatabaseIndex.h"

namespace ir::main {

std::optional<std::string> loadDataFiles(app::AppContext& context,
                                         const std::function<void(std::string_view file)>& onStep) {
    auto step = [&](std::size_t i) {
        if (onStep) onStep(kLoadSteps[i]);
    };
    core::CoreState& core = context.core();
    step(0);
    if (engine::LoadProtocolLibrary(core.appFile("data\\sys02.lib"), context.engine().ProtocolLib) !=
        engine::LibraryLoadResult::Ok)
        return "Error founded:sys02.lib";
    step(1);
    engine::AppendProtocolLibrary(core.appFile("data\\MyProtocol.lib"), context.engine().ProtocolLib);
    core::FactoryDb& db = context.factoryDb();
    step(2);
    if (db.LoadKeysDatabase(db.CodeNumbers, core.appFile(core::kKeysDataFileName)) !=
        core::FactoryDbResult::Ok)
        return "Error founded:keysData.rif";
    step(3);
    if (const auto r = db.LoadRemoteDatabase(core.appFile(core::kRemoteDbFileName), db.RemoteDb);
        r != core::FactoryDbResult::Ok)
        return "Error founded:remote.db:" + std::to_string(static_cast<int>(r));
    step(4);
    core::LoadMyDatabaseIndex(context.userDatabase(), context.userDatabaseIndex().MyDbIndex);
    step(5);
    context.keyNames().LoadKeyNames(core.AppPath);
    return std::nullopt;
}

} // namespace ir::main
