#pragma once
// Our own leftovers in the temporary folder, cleared at start: the private copies the updater was
// started from ("irremote-signed-XXXXXX", SignedProgramStarter) once a day old, and the image
// hand-over sockets of main windows that crashed ("irremote-image-<pid>-<hex>", ImageHandOver, and
// the folder Qt makes while it sets one up) once their process is gone or a day has passed. Only
// entries of exactly these names, owned by this user, that are no symbolic link are touched.

#include <chrono>
#include <cstddef>
#include <filesystem>

namespace ir::main {

inline constexpr std::chrono::hours kTempLeftoverAge{24};

// The number of entries removed from folder (the temporary folder).
std::size_t sweepTempLeftovers(const std::filesystem::path& folder);

} // namespace ir::main
