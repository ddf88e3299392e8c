#pragma once
// The data files start-up loads before any window but the splash exists, in their fixed order.
// A failure of sys02.lib, keysData.rif or remote.db ends the start with the text of its
// "File Error" box; the user protocol library, the user database and the key names may be missing.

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

// Names shown while each file loads, in load order.
inline constexpr std::string_view kLoadSteps[] = {"sys02.lib", "MyProtocol.lib", "keysData.rif",
                                                  "remote.db", "MyDatabase.dat", "keyname.ini"};

// Loads the data files of the run's program folder into the run-wide objects. onStep is called
// with the file name before each file. nullopt when the start may go on, else the box's text
// ("Error founded:remote.db:2").
std::optional<std::string> loadDataFiles(app::AppContext& context,
                                         const std::function<void(std::string_view file)>& onStep);

} // namespace ir::main
