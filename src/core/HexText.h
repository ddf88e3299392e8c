#pragma once
// Texts kept as hexadecimal digit pairs in config.ini ([Config] ignore). Each pair is one byte of
// the text's GB18030 form, so "202D2E" is blank, "-" and ".".

#include <string>
#include <string_view>

namespace ir::core {

// Every byte as two upper-case hexadecimal digits.
std::string StrToHexStr(std::string_view text);

// Each pair of digits becomes one byte; an odd last digit is ignored; the first pair that is
// not hexadecimal makes the whole result kBadHexText.
std::string HexStrToStr(std::string_view hex);

inline constexpr std::string_view kBadHexText = "-. ";

} // namespace ir::core
