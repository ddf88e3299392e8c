#include "base/PathResolver.h"

#include "base/TextCodec.h"

#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace ir::base {

namespace fs = std::filesystem;

namespace {

std::vector<std::string_view> splitComponents(std::string_view relative) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= relative.size(); ++i) {
        if (i < relative.size() && relative[i] != '\\' && relative[i] != '/') continue;
        const std::string_view part = relative.substr(start, i - start);
        start = i + 1;
        if (part.empty() || part == "." || part == "..") continue;
        // A drive ("C:") can only start an absolute path; dropping it keeps us inside the folder.
        if (parts.empty() && i == part.size() && part.size() == 2 && part[1] == ':' &&
            ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z')))
            continue;
        parts.push_back(part);
    }
    return parts;
}

// The entry of dir whose name is name, or failing that the first (by name) that equals it
// ignoring ASCII case; nullopt when there is none or dir cannot be listed.
std::optional<std::string> findEntry(const fs::path& dir, std::string_view name) {
    std::error_code ec;
    if (fs::exists(dir / std::string(name), ec)) return std::string(name);
    std::optional<std::string> best;
    fs::directory_iterator it(dir, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (equalsIgnoreAsciiCase(entry, name) && (!best || entry < *best)) best = std::move(entry);
    }
    return best;
}

} // namespace

PathResolver::PathResolver(fs::path appFolder) : app_(std::move(appFolder)) {}

fs::path PathResolver::resolve(std::string_view relative) const {
    fs::path result = app_;
    bool matching = true;
    for (const std::string_view part : splitComponents(relative)) {
        std::optional<std::string> found;
        if (matching) {
            found = findEntry(result, part);
            // Below a component that does not exist nothing can exist either.
            matching = found.has_value();
        }
        result /= found ? *found : std::string(part);
    }
    return result;
}

} // namespace ir::base
