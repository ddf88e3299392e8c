#pragma once
// The settings and language files a start reads as INI text. A damaged one is still read for
// what it holds, the program's defaults standing in for the rest; its bytes are kept aside before
// any save replaces them, and the user is told once per start, naming the file.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ir::core {
class CoreState;
}

namespace ir::main {

struct DamagedStartFile {
    std::filesystem::path file;
    // The copy kept aside; nullopt when none could be made.
    std::optional<std::filesystem::path> copy;
};

// Checks the program folder's start files (a missing one is no damage: the defaults are meant
// for it) and keeps a copy aside of each damaged one. Run before anything rewrites them.
std::vector<DamagedStartFile> keepDamagedStartFiles(const core::CoreState& core);

// What the user is told of one, in the program's language.
std::string damagedStartFileMessage(const core::CoreState& core, const DamagedStartFile& damaged);

} // namespace ir::main
