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

// Keeps a damaged file's bytes before a save replaces it: a copy beside it named
// <stem>.damaged-YYYYMMDD-HHMMSS<extension> (local time; "-2", "-3" ... added while the name is
// taken), a hard link where the file system allows one. The file itself stays under its name
// until writeFileAtomic replaces it, so a failed or killed save leaves it as it was. A copy kept
// by an earlier failed save (the same file, linked) is used again rather than doubled. The copy's
// name, or nullopt when the file is missing, no regular file, or no copy could be made.
std::optional<std::filesystem::path> keepDamagedFileCopy(const std::filesystem::path& file);

// Removes from folder the temporaries of killed saves (writeFileAtomic's names only, of no save
// still running), for the program to sweep its data folders at start. The number removed.
std::size_t removeStaleTempFiles(const std::filesystem::path& folder);

} // namespace ir::base
