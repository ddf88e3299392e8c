#pragma once
// Whole-file reads with a size cap, and atomic writes: a temporary file beside the target is
// written, flushed and renamed over it, so a crash never leaves half a file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ir::base {

// nullopt when the file is missing, unreadable or larger than maxBytes.
std::optional<std::vector<std::uint8_t>> readFileBytes(const std::filesystem::path& path,
                                                       std::size_t maxBytes = 256u << 20);

// False (and the old file untouched) when any step fails.
bool writeFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes);

} // namespace ir::base
