#pragma once
// The data files start-up loads before any window but the splash exists, in their fixed order.
// A failure of sys02.lib ends the start with the text of its "File Error" box at once; the factory
// database (keysData.rif, remote.db) goes on loading while the window comes up, and a failure of
// it ends the run with its box when the load ends. The user protocol library, the user database
// and the key names may be missing.

#include "core/FactoryDb.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ir::app {
class AppContext;
}

namespace ir::main {

inline constexpr std::string_view kFileErrorCaption = "File Error";

// Names shown while each file loads (or, for the factory database, starts loading), in order.
inline constexpr std::string_view kLoadSteps[] = {"sys02.lib", "MyProtocol.lib", "keysData.rif",
                                                  "MyDatabase.dat", "keyname.ini"};

// Loads the data files of the run's program folder into the run-wide objects and starts the
// factory database's load. onStep is called with the file name before each file. nullopt when the
// start may go on, else the box's text ("Error founded:sys02.lib").
std::optional<std::string> loadDataFiles(app::AppContext& context,
                                         const std::function<void(std::string_view file)>& onStep);

// The box's text for a factory database load that failed ("Error founded:remote.db:2"); nullopt
// when it loaded or was stopped.
std::optional<std::string> factoryDbFailure(const core::FactoryDbLoadOutcome& outcome);

} // namespace ir::main
