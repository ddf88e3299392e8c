/*
 * Serves the files of one folder by name. IsServableName screens every name first. find prefers
 * the exact name and falls back to a case-insensitive match among names(), and read loads the
 * found file up to kMaxFileBytes. liesInside resolves both the file and the folder to canonical
 * paths, so a link that leads out of the folder is refused.
 */
#include "server/ServedFolder.h"

#include "base/TextCodec.h"

#include <algorithm>
#include <fstream>

namespace ir::server {

bool ServedFolder::IsServableName(std::string_view name) {
    // A single segment of these characters has no '/' or '\', and refusing a leading dot excludes
    // "." and "..", so dir_ / name cannot leave the folder through its spelling.
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
               ch == ' ' || ch == '-' || ch == '_' || ch == '.';
    });
}

bool ServedFolder::liesInside(const std::filesystem::path& file) const {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(file, ec);
    if (ec) return false;
    const std::filesystem::path root = std::filesystem::canonical(dir_, ec);
    if (ec) return false;
    // The file's real folder is the folder itself or one below it.
    const auto [rootEnd, realAt] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    return rootEnd == root.end() && realAt != real.end();
}

std::optional<std::filesystem::path> ServedFolder::find(std::string_view name) const {
    if (!IsServableName(name)) return std::nullopt;
    std::error_code ec;
    const std::filesystem::path exact = dir_ / std::string(name);
    if (std::filesystem::is_regular_file(exact, ec))
        return liesInside(exact) ? std::optional(exact) : std::nullopt;
    // Candidates from names() have already passed liesInside. When several case variants exist,
    // the first one in sorted order wins.
    for (const std::string& candidate : names())
        if (ir::base::equalsIgnoreAsciiCase(candidate, name)) return dir_ / candidate;
    return std::nullopt;
}

std::optional<std::string> ServedFolder::read(std::string_view name) const {
    const auto path = find(name);
    if (!path) return std::nullopt;
    std::error_code ec;
    const auto size = std::filesystem::file_size(*path, ec);
    if (ec || size > kMaxFileBytes) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank under us is served as far as it was read.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::vector<std::string> ServedFolder::names() const {
    std::vector<std::string> result;
    std::error_code ec;
    // A directory error ends the listing early, and the names gathered so far are returned.
    for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code fileEc;
        if (IsServableName(name) && it->is_regular_file(fileEc) && liesInside(it->path()))
            result.push_back(name);
    }
    std::sort(result.begin(), result.end());
    return result;
}

} // namespace ir::server
