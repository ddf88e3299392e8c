#pragma once
// Byte strings of the simulated programmer and their hex text on the control channel.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ir::sim {

using Bytes = std::vector<std::uint8_t>;

// Sum of bytes [from, to) modulo 256.
std::uint8_t SumOf(const Bytes& bytes, std::size_t from, std::size_t to);
// "00FFB0": upper-case hex, no separators.
std::string ToHex(const Bytes& bytes);
// Hex digits with optional spaces; nullopt on anything else or an odd digit count.
std::optional<Bytes> ParseHex(std::string_view text);

} // namespace ir::sim
