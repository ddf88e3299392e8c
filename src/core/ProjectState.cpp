/*
 * Resets the project together with its saved-state record, and records a save's bytes and file for
 * later comparison.
 */
#include "core/ProjectState.h"

#include <utility>

namespace ir::core {

void ProjectState::reset() {
    CurrCodeInfo = Project{};
    savedBytes_.clear();
    fileName_.clear();
}

void ProjectState::markSaved(std::vector<std::uint8_t> fileBytes, std::filesystem::path file) {
    savedBytes_ = std::move(fileBytes);
    fileName_ = std::move(file);
}

} // namespace ir::core
