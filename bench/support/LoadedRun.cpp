#include "support/LoadedRun.h"

#include "main/models/StartupLoad.h"

#include <cstdlib>

namespace ir::bench {

LoadedRun::LoadedRun(const std::filesystem::path& appFolder) {
    context.core().AppPath = appFolder;
    if (main::loadDataFiles(context, nullptr)) std::abort();
}

LoadedRun::~LoadedRun() {
    devices.release();
}

} // namespace ir::bench
