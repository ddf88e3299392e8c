/*
 * Converts code numbers to and from the text users see. Numbers from 10000 up are shown whole
 * behind a leading 1. Smaller ones get a device digit and four digits shifted through
 * kShowOffsets, which UnmapCodeNumber undoes with kReadOffsets, keyed by the last shown digit.
 * CodeNumberOfDisplay chooses between the two forms by the text's length.
 */
#include "core/CodeNumberForm.h"

#include "base/TextTrim.h"

#include <array>

namespace ir::core {

namespace {

// d + A[d] ends in a different digit for every d, so B (indexed by that digit) undoes A:
// B[(d + A[d]) mod 10] = A[d].
constexpr std::array<std::int32_t, 10> kShowOffsets = {4817, 2763, 5398, 7106, 1528,
                                                       6350, 3942, 8214, 938,  5674};
constexpr std::array<std::int32_t, 10> kReadOffsets = {5398, 8214, 1528, 5674, 2763,
                                                       6350, 938,  4817, 3942, 7106};

constexpr std::int32_t kFourDigits = 10000;

// The remainder is always in [0, m): -3 mod 10000 gives 9997, so negative input still indexes the
// tables correctly.
std::int32_t mod(std::int64_t a, std::int32_t m) {
    const std::int64_t r = a % m;
    return static_cast<std::int32_t>(r < 0 ? r + m : r);
}

// Callers pass only digits that have already been checked as decimal.
std::int64_t decimal(std::string_view digits) {
    std::int64_t n = 0;
    for (const char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

} // namespace

std::int32_t MapCodeNumber(std::int64_t number) {
    const std::int32_t n = mod(number, kFourDigits);
    return mod(std::int64_t{n} + kShowOffsets[static_cast<std::size_t>(n % 10)], kFourDigits);
}

std::int32_t UnmapCodeNumber(std::int64_t number) {
    const std::int32_t n = mod(number, kFourDigits);
    return mod(std::int64_t{n} - kReadOffsets[static_cast<std::size_t>(n % 10)], kFourDigits);
}

std::string FormatCodeNumber(std::int64_t n, std::int64_t deviceIndex) {
    // 12345 is shown as "112345".
    if (n >= kFourDigits) {
        std::string digits = std::to_string(n);
        if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
        return "1" + digits;
    }
    // The device index is clamped to one digit: -2 shows as 0 and 12 as 9.
    const std::int64_t device = deviceIndex < 0 ? 0 : deviceIndex > 9 ? 9 : deviceIndex;
    std::string shown = std::to_string(MapCodeNumber(n));
    shown.insert(0, 4 - shown.size(), '0');
    return std::to_string(device) + shown;
}

std::int64_t CodeNumberOfDisplay(std::string_view text) {
    const std::string_view t = base::TrimControl(text);
    if (t.empty()) return -1;
    for (const char c : t)
        if (c < '0' || c > '9') return -1;
    // "112345" reads back as 12345. A six-digit text not starting with 1 falls through to -1.
    if (t.size() == 6 && t.front() == '1') return decimal(t.substr(1));
    // In five digits, the first is the device digit and is dropped; the other four are unmapped.
    if (t.size() == 5) return UnmapCodeNumber(decimal(t.substr(1)));
    return -1;
}

} // namespace ir::core
