#pragma once
// Text at file and device boundaries is GB18030; inside the program it is UTF-8.

#include <string>
#include <string_view>

namespace ir::base {

// Bytes that are not valid GB18030 become U+FFFD.
std::string gbToUtf8(std::string_view gb18030);

// Characters GB18030 cannot hold (none in practice) and invalid UTF-8 become '?'.
std::string utf8ToGb(std::string_view utf8);

// Length in bytes of the longest prefix of gb18030 that is at most maxBytes long and ends on a
// character boundary.
std::size_t gbPrefixLength(std::string_view gb18030, std::size_t maxBytes);

// For UTF-8 text of ASCII and CJK unified ideographs U+4E00 to U+9FA5 only (one and two bytes
// each in GB18030, and back unchanged): the length in bytes of its longest prefix whose GB18030
// form is at most maxBytes long, without converting it; the same cut as gbPrefixLength on the
// converted text. npos for any other text, which needs the conversion.
std::size_t utf8PrefixWithinGbBytes(std::string_view utf8, std::size_t maxBytes);

// Case-insensitive comparison of ASCII letters; other bytes compare as they are.
bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b);
// ASCII letters only: bytes of UTF-8 and GB18030 sequences stay as they are, whatever the locale.
// Inline: sorts and filters call them per character (the chooser's brand sort among them).
constexpr char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string toUpperAscii(std::string_view s);
std::string toLowerAscii(std::string_view s);

} // namespace ir::base
