#pragma once
// Where a file named by the update list goes, and where it is fetched from.
//
// A listed path is relative to the program folder; "\" and "/" both separate folders. The list
// comes from a server, so a path is refused when it is absolute ("/x", "\x", "C:x"), holds an
// empty, "." or ".." component, a ":" or a control character, would resolve outside the program
// folder, or passes a symbolic link below it (the link itself included, dangling or not): an
// update never writes through a link. Only the file name is sent to the server.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ir::web {

// The part after the last "\" or "/".
std::string_view UpdateFileName(std::string_view listedPath);

// The file under appFolder that listedPath names (existing components matched without regard to
// case); nothing when the path is refused.
std::optional<std::filesystem::path> UpdateTargetPath(const std::filesystem::path& appFolder,
                                                      std::string_view listedPath);

// baseUrl followed by the file name of listedPath, every byte but letters, digits and "-._~"
// written as %XX.
std::string UpdateFileUrl(std::string_view baseUrl, std::string_view listedPath);

// Whether a listed path names one of the user's own files (the user database, the history, the
// key maps, config.ini, the wave colours), which an update never takes, signed or not.
bool IsUserOwnedFile(std::string_view listedPath);

// The running executable (/proc/self/exe); empty when it cannot be told.
std::filesystem::path RunningProgramPath();

// Whether a listed entry stands for the running program, which an update never overwrites: the
// listed path equals its file name (ASCII case ignored), or the target is that very file.
bool IsRunningProgram(std::string_view listedPath, const std::filesystem::path& target,
                      const std::filesystem::path& runningProgram);

} // namespace ir::web
