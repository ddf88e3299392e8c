#pragma once
// The run's objects loaded over a copy of the program folder, made and freed in the program's
// order: the device link's bridge must not outlive the link.

#include "app/AppContext.h"
#include "main/models/DeviceSession.h"

#include <filesystem>

namespace ir::bench {

// A copy of the staged program folder made at the first call and kept for the whole benchmark run
// (every later call answers the same folder).
const std::filesystem::path& ProgramFolderCopyForRun(const std::filesystem::path& staged, const char* prefix);

struct LoadedRun {
    // Aborts when the folder's data files do not load: no figure is worth taking then.
    explicit LoadedRun(const std::filesystem::path& appFolder);
    ~LoadedRun();
    LoadedRun(const LoadedRun&) = delete;
    LoadedRun& operator=(const LoadedRun&) = delete;
    app::AppContext context;
    main::DeviceSession devices{context};
};

} // namespace ir::bench
