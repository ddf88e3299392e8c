#pragma once
// File listing shared by the loaders: sorted, so "the first capture" means the same file on every machine.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ir::testsupport {

// Regular files under root (recursively) whose name ends with extension (".ir"), sorted by path.
// Empty when root is missing; unreadable subfolders are passed over.
std::vector<std::filesystem::path> filesWithExtension(const std::filesystem::path& root,
                                                      std::string_view extension);

// file relative to base, '/' separated.
std::string relativeName(const std::filesystem::path& file, const std::filesystem::path& base);

} // namespace ir::testsupport
