#pragma once
// A folder whose files are served by name (the factory database files, the update files).
// Only plain names are served: one path segment, no leading dot, so no request reaches outside;
// and a symbolic link is followed only when the file it leads to lies inside the folder too.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ir::server {

class ServedFolder {
  public:
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

    explicit ServedFolder(std::filesystem::path dir) : dir_(std::move(dir)) {}

    const std::filesystem::path& dir() const { return dir_; }

    // Letters, digits, blank, "-", "_", "." only, not starting with "."; at most 128 bytes.
    static bool IsServableName(std::string_view name);

    // The path of the named regular file: the exact name, else the one name that equals it
    // ignoring ASCII case. Nothing for a name that is not servable or not there.
    std::optional<std::filesystem::path> find(std::string_view name) const;
    // The file's bytes; nothing when find() fails, the file is larger than kMaxFileBytes or
    // cannot be read.
    std::optional<std::string> read(std::string_view name) const;
    // Servable regular files, sorted by name.
    std::vector<std::string> names() const;

  private:
    // Whether the file's real location (all links resolved) is inside the folder's.
    bool liesInside(const std::filesystem::path& file) const;

    std::filesystem::path dir_;
};

} // namespace ir::server
