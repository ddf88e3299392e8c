#pragma once
// File versions. Our executables carry a version record: the marker "IRFILEVERSION:" followed
// by four decimal numbers (0 to 65535) joined by "." and a NUL byte, somewhere in the file.
// The record of this program is linked in with this module.

#include <filesystem>
#include <string>

namespace ir::core {

// "major.minor.release.build" of the file's first well-formed record; empty when the file does
// not exist or holds no record; "-1" when it exists but cannot be read.
std::string GetFileVersionStr(const std::filesystem::path& fileName);

// This program's own version, as its record holds it.
std::string ProgramVersionStr();

} // namespace ir::core
