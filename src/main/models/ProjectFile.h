#pragma once
// Project files (*.irp): the device text of every slot in order, each followed by CR LF CR LF, the
// first one naming the remote model it was made for. Saved atomically, so a failed save leaves
// the previous file whole.

#include "core/DeviceTextLoader.h"
#include "core/Project.h"
#include "engine/ProtocolLibrary.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace ir::main {

inline constexpr std::string_view kProjectSeparator = "\r\n\r\n";
inline constexpr std::string_view kProjectFileFilter = "NVS Project File (*.irp)";
inline constexpr std::string_view kProjectFileSuffix = "irp";
// Larger files are not read.
inline constexpr std::size_t kMaxProjectFileBytes = 16u << 20;

std::vector<std::uint8_t> buildProjectFile(const core::Project& project, const engine::ProtocolList& library);
bool saveProjectFile(const std::filesystem::path& file, const core::Project& project,
                     const engine::ProtocolList& library);
std::optional<std::vector<std::uint8_t>> readProjectFile(const std::filesystem::path& file);

// A project (file or history entry) and the loaded model.
enum class ProjectModelMatch {
    Same,  // made for the loaded model, or it records none
    Other, // made for another model: ask before placing its codes
};
ProjectModelMatch matchProjectModel(std::int64_t recorded, std::int64_t loaded);

// The save dialog's name: the suffix added when the user typed none.
std::filesystem::path withProjectSuffix(std::filesystem::path file);

} // namespace ir::main
