/*
 * Checks a help page name in two stages. First it looks at the name alone and rejects it when it
 * is empty, has a root or contains a ".." part. Then it checks that the canonical path of the file
 * lies inside the canonical help folder, which also catches links that lead out. Backslashes are
 * turned into separators first, so a Windows-style name gets the same checks.
 */
#include "main/models/HelpPage.h"

#include <algorithm>
#include <system_error>

namespace ir::main {

namespace fs = std::filesystem;

HelpPage resolveHelpPage(const fs::path& helpFolder, std::string_view name) {
    std::string text(name);
    std::replace(text.begin(), text.end(), '\\', '/');
    const fs::path relative(text);
    if (text.empty() || relative.has_root_path()) return {HelpPageCheck::Outside, {}};
    for (const fs::path& part : relative)
        if (part == "..") return {HelpPageCheck::Outside, {}};
    std::error_code ec;
    // fs::canonical fails for a folder or file that does not exist, and that failure is reported
    // as Missing, not Outside.
    const fs::path folder = fs::canonical(helpFolder, ec);
    if (ec) return {HelpPageCheck::Missing, {}};
    const fs::path real = fs::canonical(folder / relative, ec);
    if (ec) return {HelpPageCheck::Missing, {}};
    auto [f, r] = std::mismatch(folder.begin(), folder.end(), real.begin(), real.end());
    // Every part of the folder must start the real path, and the real path must go further. Naming
    // the help folder itself therefore counts as Outside.
    if (f != folder.end() || r == real.end()) return {HelpPageCheck::Outside, {}};
    if (!fs::is_regular_file(real, ec)) return {HelpPageCheck::Missing, {}};
    return {HelpPageCheck::Ok, real};
}

} // namespace ir::main
