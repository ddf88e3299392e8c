#pragma once
// Where the public capture collections live under data-src. Tests pass their
// IR_DATA_SRC_DIR (data-src, which holds irdata/) so the library holds no path of its own.

#include <filesystem>
#include <string>
#include <vector>

namespace ir::testsupport {

struct CaptureFolder {
    std::string source;         // the collection's folder name, as Capture::source
    std::filesystem::path path; // sharedRoot / irdata / source: what its loader takes
};

// The three collections in a fixed order: Flipper, Arduino-IRremote, sigrok.
std::vector<CaptureFolder> captureFolders(const std::filesystem::path& sharedRoot);

std::filesystem::path flipperFolder(const std::filesystem::path& sharedRoot);
std::filesystem::path arduinoFolder(const std::filesystem::path& sharedRoot);
std::filesystem::path sigrokFolder(const std::filesystem::path& sharedRoot);

} // namespace ir::testsupport
