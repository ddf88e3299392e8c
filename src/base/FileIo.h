#pragma once
// Whole-file reads with a size cap, and atomic writes: a temporary file beside the target is
// written, flushed and renamed over it, so a crash never leaves half a file. A killed save leaves
// its temporary behind ("." name ".tmp" pid "-" counter "-" random); the next save of that file,
// and removeStaleTempFiles, take such leftovers away.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ir::base {

// nullopt when the file is missing, unreadable, not a regular file (a FIFO or a device is never
// waited on) or larger than maxBytes.
std::optional<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& path,
                                                       std::size_t maxBytes = 256u << 20);

enum class LinkPolicy : std::uint8_t {
    Follow, // a link is written through
    Refuse, // a path that is a link is not written at all
};

// False (and the old file untouched) when any step fails, the file is read-only or what it names
// is there but no regular file (a device, FIFO or socket, through a link too). A symbolic link is
// written through: its target is replaced, the link stays; but, as the kernel does for opens, not
// a link in a sticky world-writable folder that belongs neither to this user nor to the folder's
// owner. The new file keeps the old one's mode (a new file gets the umask's); until the rename it
// is readable by its owner only.
bool writeFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     LinkPolicy links = LinkPolicy::Follow);
bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     LinkPolicy links = LinkPolicy::Follow);

// Moves a damaged file out of the way before anything replaces it: renamed beside itself to
// <stem>.damaged-YYYYMMDD-HHMMSS<extension> (local time; "-2", "-3" ... added while the name is
// taken). The new name, or nullopt when the file is missing or cannot be renamed.
std::optional<std::filesystem::path> setDamagedFileAside(const std::filesystem::path& file);

// Removes from folder the temporaries of killed saves (writeFileAtomic's names only, of no save
// still running), for the program to sweep its data folders at start. The number removed.
std::size_t removeStaleTempFiles(const std::filesystem::path& folder);

} // namespace ir::base
