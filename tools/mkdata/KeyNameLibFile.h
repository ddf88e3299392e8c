#pragma once
// data/keynameLib.dat, the key-name library: no header, entries of 14 bytes, each a length byte
// and 13 bytes of GB18030 text (the bytes after the name are written as zero). The entry count is
// the file length divided by 14; a trailing partial entry is ignored.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ir::mkdata {

inline constexpr std::size_t kKeyNameLibEntrySize = 14;

// Names are UTF-8; each is cut to 13 bytes on a character boundary.
std::vector<std::uint8_t> WriteKeyNameLib(const std::vector<std::string>& names);
std::vector<std::string> ReadKeyNameLib(std::span<const std::uint8_t> file);

} // namespace ir::mkdata
