/*
 * Picks the HID backend: a non-empty socket option wins, else the environment variable is read,
 * and hidapi is used only when both are empty or unset.
 */
#include "device/link/HidBackendChoice.h"

#include "device/link/HidSocketBackend.h"
#include "device/link/HidapiBackend.h"

#include <cstdlib>

namespace ir::device {

std::unique_ptr<HidBackend> MakeHidBackend(const std::string& socketOption) {
    std::string sockets = socketOption;
    if (sockets.empty()) {
        if (const char* env = std::getenv(kHidSocketVariable)) sockets = env;
    }
    if (!sockets.empty()) return std::make_unique<HidSocketBackend>(HidSocketBackend::SplitPaths(sockets));
    return std::make_unique<HidapiBackend>();
}

} // namespace ir::device
