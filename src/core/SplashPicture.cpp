#include "core/SplashPicture.h"

#include "core/CoreState.h"

#include <system_error>

namespace ir::core {

// Gives the start picture's path in the program folder, or an empty path when it is not a regular
// file.
std::filesystem::path SplashPicturePath(const CoreState& core) {
    const std::filesystem::path path = core.appFile("help\\images\\Start.JPG");
    std::error_code ec;
    // The error_code overload does not throw; any failure reads as "no file".
    return std::filesystem::is_regular_file(path, ec) ? path : std::filesystem::path();
}

} // namespace ir::core
