/*
 * Works out the program folder from the last non-empty --app-path option, else the environment
 * value, else the executable's folder. It can also remove that option from the argument list so
 * the other arguments keep their order. Both passes share matchOption, so they agree on which
 * arguments the option consumes.
 */
#include "core/AppFolder.h"

#include <string_view>
#include <system_error>
#include <unistd.h>

namespace ir::core {

namespace {

// The value of the option at args[i], with how many arguments it used; 0 when args[i] is not it.
std::size_t matchOption(const std::vector<std::string>& args, std::size_t i, std::string& value) {
    const std::string_view arg = args[i];
    const std::string_view option = kAppPathOption;
    if (arg == option) {
        // A trailing --app-path with no value uses only itself and leaves the value empty.
        if (i + 1 >= args.size()) return 1;
        value = args[i + 1];
        return 2;
    }
    // Only the joined form "--app-path=DIR" matches here; "--app-pathX" is not the option.
    if (arg.size() > option.size() && arg.starts_with(option) && arg[option.size()] == '=') {
        value = std::string(arg.substr(option.size() + 1));
        return 1;
    }
    return 0;
}

} // namespace

std::filesystem::path ResolveAppPath(const std::vector<std::string>& args, const char* envValue,
                                     const std::filesystem::path& executableFolder) {
    std::string named;
    for (std::size_t i = 0; i < args.size();) {
        std::string value;
        const std::size_t used = matchOption(args, i, value);
        if (used == 0) {
            ++i;
            continue;
        }
        // A later option wins. An empty one keeps the earlier value.
        if (!value.empty()) named = value;
        i += used;
    }
    if (named.empty() && envValue) named = envValue;
    if (named.empty()) return executableFolder;
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(named, ec);
    // If the absolute path cannot be formed, the name is returned as given, without normalising.
    return ec ? std::filesystem::path(named) : folder.lexically_normal();
}

std::vector<std::string> WithoutAppPathOption(const std::vector<std::string>& args) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size();) {
        std::string value;
        const std::size_t used = matchOption(args, i, value);
        if (used == 0) rest.push_back(args[i++]);
        i += used;
    }
    return rest;
}

std::filesystem::path ExecutableFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

} // namespace ir::core
