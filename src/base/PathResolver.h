#pragma once
// Resolves the program's relative data paths ("data\x", "Data\x", "help\y") under the program
// folder: backslashes are separators and every component is matched case-insensitively against
// what exists, so "data\sys02.lib" and "Data\SYS02.LIB" name one file.

#include <filesystem>
#include <string_view>

namespace ir::base {

class PathResolver {
  public:
    explicit PathResolver(std::filesystem::path appFolder);

    const std::filesystem::path& appFolder() const { return app_; }

    // Components that exist are taken with their real spelling; the rest are kept as written,
    // so the result also names files about to be created. ".." components and absolute paths
    // never leave the program folder: they are dropped.
    std::filesystem::path resolve(std::string_view relative) const;

  private:
    std::filesystem::path app_;
};

} // namespace ir::base
