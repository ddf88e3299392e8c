/*
 * Loads the program's data files over a copy of the program folder, and makes that copy only once
 * per run.
 */
#include "support/LoadedRun.h"

#include "fixtures/ProgramFolderCopy.h"
#include "main/models/StartupLoad.h"

#include <cstdlib>

namespace ir::bench {

const std::filesystem::path& ProgramFolderCopyForRun(const std::filesystem::path& staged,
                                                     const char* prefix) {
    // A function-local static: later calls get the first copy and ignore their arguments.
    static const std::filesystem::path folder = fixtures::CopyProgramFolder(staged, prefix);
    return folder;
}

LoadedRun::LoadedRun(const std::filesystem::path& appFolder) {
    context.core().AppPath = appFolder;
    if (main::loadDataFiles(context, nullptr)) std::abort();
}

LoadedRun::~LoadedRun() {
    devices.release();
}

} // namespace ir::bench
