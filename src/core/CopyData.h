#pragma once
// The single-instance hand-off: a second start sends the running one a 256-byte block over a
// local socket and ends.
//
// Block layout (256 bytes): offset 0, 1 byte: text length n (0..255)
//                           offset 1, n bytes: the text in GB18030, cut on a character boundary
//                           the rest: zero

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ir::core {

inline constexpr std::size_t kCopyDataSize = 256;
using CopyDataBlock = std::array<std::uint8_t, kCopyDataSize>;

CopyDataBlock MakeCopyDataBlock(std::string_view text);
// nullopt unless exactly one block; the text in UTF-8.
std::optional<std::string> ParseCopyDataBlock(std::span<const std::uint8_t> bytes);

// Sends the block to the local socket at socketPath (the running instance's server). Nothing is
// sent when socketPath is empty (no running instance was found). False when nothing was sent.
bool SendCopyData(const std::filesystem::path& socketPath, std::string_view text);

} // namespace ir::core
