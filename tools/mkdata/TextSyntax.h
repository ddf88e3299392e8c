#pragma once
// How values are spelled in protocol sources, shared by the reader and the writer so the two
// cannot drift apart.
//
// A value is the text after "=", trimmed. Text that must keep leading or trailing blanks, is
// empty, starts with a quote or holds control characters is written in double quotes with the
// escapes \\ \" \t \r \n \xHH. Byte runs are hex digits, two per byte. Flags are yes/no, digit
// orders lsb/msb, field types fixed/toggle/data/computed; any of them may also be a number 0-255.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ir::mkdata {

// The value as written in a source line.
std::string QuoteText(std::string_view text);
// nullopt (with the reason in error) when a quoted value is malformed.
std::optional<std::string> UnquoteText(std::string_view value, std::string& error);

std::string HexBytes(std::span<const std::uint8_t> bytes);
// Exactly count bytes; nullopt otherwise.
std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view value, std::size_t count);
bool AllZero(std::span<const std::uint8_t> bytes);

// Decimal with an optional sign; nullopt when it is no number or lies outside [low, high].
std::optional<std::int64_t> ParseInteger(std::string_view value, std::int64_t low, std::int64_t high);

// A non-blank comma list of durations in us ("x" for an open length); with alternatives, such
// lists joined by "|".
bool IsDurationList(std::string_view text, bool alternatives);

// A byte spelled with a word list: words[i].second is the byte of words[i].first.
struct ByteWord {
    std::string_view word;
    std::uint8_t value;
};
inline constexpr ByteWord kFlagWords[] = {{"no", 0}, {"yes", 1}};
inline constexpr ByteWord kDigitOrderWords[] = {{"msb", 0}, {"lsb", 1}};
inline constexpr ByteWord kFieldTypeWords[] = {{"fixed", 0}, {"toggle", 4}, {"data", 5}, {"computed", 6}};

std::optional<std::uint8_t> ParseByteWord(std::string_view value, std::span<const ByteWord> words);
std::string ByteWordText(std::uint8_t value, std::span<const ByteWord> words);

} // namespace ir::mkdata
