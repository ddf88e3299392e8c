#pragma once
// The run's objects loaded over a copy of the program folder, made and freed in the program's
// order: the device link's bridge must not outlive the link.

#include "app/AppContext.h"
#include "main/models/DeviceSession.h"

#include <filesystem>

namespace ir::bench {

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
