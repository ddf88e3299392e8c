#pragma once
// Where the program folder is: named by "--app-path DIR" / "--app-path=DIR" on the command line,
// else by the environment variable IR_APP_PATH, else the folder of the executable.

#include <filesystem>
#include <string>
#include <vector>

namespace ir::core {

inline constexpr const char* kAppPathOption = "--app-path";
inline constexpr const char* kAppPathVariable = "IR_APP_PATH";

// args without the program name; envValue null or empty when the variable is not set.
std::filesystem::path ResolveAppPath(const std::vector<std::string>& args, const char* envValue,
                                     const std::filesystem::path& executableFolder);

// The arguments left after the app-path option and its value are taken out, so the positional
// ones ("usb", "ir") keep their places.
std::vector<std::string> WithoutAppPathOption(const std::vector<std::string>& args);

// The folder of the running executable (from /proc/self/exe); empty when it cannot be told.
std::filesystem::path ExecutableFolder();

} // namespace ir::core
