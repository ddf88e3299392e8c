#pragma once
// The code number as users read and type it.
//   Five or more decimal digits: "1" followed by the number with at least five digits
//   ("112345" for 12345).
//   Smaller: a device digit (the device-type index; 9 for 9 and above, 0 below 0) and four
//   digits of (N + A[N mod 10]) mod 10000; read back through a second table B indexed by the
//   last shown digit: N = (N' - B[N' mod 10]) mod 10000.

#include <cstdint>
#include <string>
#include <string_view>

namespace ir::core {

std::string FormatCodeNumber(std::int64_t n, std::int64_t deviceIndex);

// The four shown digits of a number below 10000 (taken mod 10000), and back.
std::int32_t MapCodeNumber(std::int64_t n);
std::int32_t UnmapCodeNumber(std::int64_t n);

// The code number a display text names: trimmed, all decimal digits, and six characters beginning
// with "1" or five characters (the device digit is ignored). -1 for any other text.
std::int64_t CodeNumberOfDisplay(std::string_view text);

} // namespace ir::core
