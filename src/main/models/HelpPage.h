#pragma once
// Which help page may be handed to the desktop's viewer: only a file inside the program's Help
// folder, named by a relative path without "..", whose real location (links followed) stays inside.
#include <filesystem>
#include <string_view>

namespace ir::main {

enum class HelpPageCheck { Ok, Outside, Missing };

struct HelpPage {
    HelpPageCheck check = HelpPageCheck::Missing;
    std::filesystem::path file; // the real file when Ok
};

HelpPage resolveHelpPage(const std::filesystem::path& helpFolder, std::string_view name);

} // namespace ir::main
