#pragma once
// Trimming bytes from both ends of a text. Each caller names the set it trims: the sets differ on
// purpose (a file format's blanks, what a user may type around a number, padding of fixed-size
// records), so they are written out here once rather than as a copy per caller.

#include <string_view>

namespace ir::base {

// Blank and tab: the padding of INI values and of typed table cells.
inline constexpr std::string_view kSpaceTab = " \t";
// Blank, tab and line ends: what a typed entry or a device string may carry around it.
inline constexpr std::string_view kSpaceTabLineEnds = " \t\r\n";
// What C's isspace() calls white space.
inline constexpr std::string_view kCWhiteSpace = " \t\n\v\f\r";
// The same and NUL: a value read from the system that may keep its terminator.
inline constexpr std::string_view kCWhiteSpaceAndNul{" \t\n\v\f\r\0", 7};
// Blank and NUL: the padding of fixed-size name fields.
inline constexpr std::string_view kSpaceAndNul{" \0", 2};
// Blank and every control character but NUL.
inline constexpr std::string_view kSpaceAndControlButNul{
    " \x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"
    "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F",
    32};

// The text without the bytes of `set` at either end.
std::string_view Trim(std::string_view text, std::string_view set);
// The text without blanks and control characters (every byte up to 0x20, NUL included) at either
// end; bytes of UTF-8 and GB18030 sequences (0x80 and up) stay.
std::string_view TrimControl(std::string_view text);

} // namespace ir::base
