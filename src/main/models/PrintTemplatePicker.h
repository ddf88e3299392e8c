#pragma once
// Which label sheet template a print or the template editor uses: the model's own data\pm<print
// name>.frf; else the default for its slot count (pm4 below five slots, pm6 otherwise), first
// copied to the model's name so the user's later edits stay with the model. A print name comes
// from the model file, so one that could leave the data folder is never turned into a path.

#include "core/CoreState.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace ir::main {

struct PrintTemplateChoice {
    std::filesystem::path file; // the template handed to the print module
    bool missing = false;       // neither template exists: language text 100, the module runs anyway
};

// Letters, digits, space, '-', '_' and single dots; no separators, drive colons or "..".
bool isSafePrintName(std::string_view printName);

PrintTemplateChoice pickPrintTemplate(const core::CoreState& core, std::string_view printName,
                                      std::int32_t slotCount);

} // namespace ir::main
