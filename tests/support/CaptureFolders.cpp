/*
 * Builds the paths of the three capture collections, each a folder under sharedRoot/irdata named
 * after its collection, and lists them paired with those names for tests that walk every
 * collection.
 */
#include "support/CaptureFolders.h"

namespace ir::testsupport {

namespace {

std::filesystem::path collection(const std::filesystem::path& sharedRoot, const char* name) {
    return sharedRoot / "irdata" / name;
}

} // namespace

std::filesystem::path flipperFolder(const std::filesystem::path& sharedRoot) {
    return collection(sharedRoot, "flipper-irdb-cc0");
}

std::filesystem::path arduinoFolder(const std::filesystem::path& sharedRoot) {
    return collection(sharedRoot, "Arduino-IRremote");
}

std::filesystem::path sigrokFolder(const std::filesystem::path& sharedRoot) {
    return collection(sharedRoot, "sigrok-dumps");
}

// Each label equals its folder's last path component, listed in the order flipper, Arduino,
// sigrok.
std::vector<CaptureFolder> captureFolders(const std::filesystem::path& sharedRoot) {
    return {
        {"flipper-irdb-cc0", flipperFolder(sharedRoot)},
        {"Arduino-IRremote", arduinoFolder(sharedRoot)},
        {"sigrok-dumps", sigrokFolder(sharedRoot)},
    };
}

} // namespace ir::testsupport
