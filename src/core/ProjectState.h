#pragma once
// Owner of the run's one project. Only the GUI thread changes it; the programming thread reads it
// while the modal transfer dialog keeps the GUI from editing, and the history thread works on a
// copy.

#include "core/Project.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace ir::core {

class ProjectState {
  public:
    Project CurrCodeInfo;

    // Back to the empty project of program start.
    void reset();

    // The project file's bytes as they were when the project was last saved, opened or loaded
    // fresh, and the file it was saved to or opened from (empty: none). The project is modified
    // when a Save would now write other bytes: every change a Save keeps (a code set taken, a
    // key learned or moved, a Read) counts, whichever way it came.
    void markSaved(std::vector<std::uint8_t> fileBytes, std::filesystem::path file);
    bool modified(const std::vector<std::uint8_t>& fileBytes) const { return fileBytes != savedBytes_; }
    const std::filesystem::path& fileName() const { return fileName_; }

  private:
    std::vector<std::uint8_t> savedBytes_;
    std::filesystem::path fileName_;
};

} // namespace ir::core
