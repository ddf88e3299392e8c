#pragma once
// How the code chooser compares texts: filters are trimmed and upper-cased in ASCII only (other
// bytes, such as the UTF-8 of Chinese names, stay as they are) and matched as plain substrings.

#include <string>
#include <string_view>

namespace ir::library {

std::string AsciiUpper(std::string_view text);
std::string TrimAscii(std::string_view text);
// Trimmed and upper-cased; empty means no filter.
std::string NormaliseFilter(std::string_view text);
bool Contains(std::string_view text, std::string_view part);
// The brand test: with brandLeft the filter must stand at the start of the upper-cased name.
bool BrandPasses(std::string_view filter, std::string_view brandName, bool brandLeft);
// The filter occurs in the upper-cased text, or in it without the characters of ignoreChars.
// An empty filter fails.
bool UpperModelMatches(std::string_view filter, std::string_view upperText, std::string_view ignoreChars);
// Case-insensitive ASCII order, as the sorted lists show names.
bool LessNoCase(std::string_view a, std::string_view b);
bool EqualNoCase(std::string_view a, std::string_view b);

} // namespace ir::library
