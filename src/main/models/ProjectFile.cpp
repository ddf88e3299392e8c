/*
 * Builds, saves and reads project files, and compares a project's recorded model with the loaded
 * one; saving goes through buildProjectFile, so a saved file equals the built bytes.
 */
#include "main/models/ProjectFile.h"

#include "base/FileIo.h"
#include "core/DeviceTextWriter.h"
#include "core/ProjectModelLine.h"

namespace ir::main {

std::vector<std::uint8_t> buildProjectFile(const core::Project& project,
                                           const engine::ProtocolList& library) {
    std::vector<std::uint8_t> text = core::BuildProjectText(project, kProjectSeparator, library);
    core::AddProjectModelLine(text, project.ModelId);
    return text;
}

bool saveProjectFile(const std::filesystem::path& file, const core::Project& project,
                     const engine::ProtocolList& library) {
    const std::vector<std::uint8_t> text = buildProjectFile(project, library);
    return base::writeFileAtomic(file, std::span<const std::uint8_t>(text));
}

std::optional<std::vector<std::uint8_t>> readProjectFile(const std::filesystem::path& file) {
    return base::readFileBytes(file, kMaxProjectFileBytes);
}

ProjectModelMatch matchProjectModel(std::int64_t recorded, std::int64_t loaded) {
    // A recorded id of 0 names no model and matches any loaded one: 0 against 42 is Same, 7
    // against 42 is Other.
    return recorded == 0 || recorded == loaded ? ProjectModelMatch::Same : ProjectModelMatch::Other;
}

std::filesystem::path withProjectSuffix(std::filesystem::path file) {
    // Any extension the user typed is kept: "remote.txt" stays as it is, "remote" becomes
    // "remote.irp".
    if (!file.has_extension()) file += "." + std::string(kProjectFileSuffix);
    return file;
}

} // namespace ir::main
