#pragma once
// Small text helpers the log and signal-file readers share. Numbers are parsed whole or not at all.

#include <cstdint>
#include <string_view>
#include <vector>

namespace ir::testsupport {

// Lines without their '\n' or "\r\n"; a leading UTF-8 byte-order mark is dropped.
std::vector<std::string_view> splitLines(std::string_view text);

std::string_view trim(std::string_view s);

// The whole of s as a number (an optional '+' or '-', then digits of base); false otherwise,
// including on overflow. base 16 accepts a "0x" prefix.
bool parseInt(std::string_view s, std::int64_t& value, int base = 10);
bool parseUnsigned(std::string_view s, std::uint64_t& value, int base = 10);

} // namespace ir::testsupport
