#include "engine/DigitHelpers.h"

#include "base/TextCodec.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <array>

// Bases outside 2..36 have no digit alphabet: conversions to text give "", conversions from text
// give 0, IsBaseStr is false, MaxDigitValue is 0, and the value-to-value helpers leave the value
// unchanged. Arithmetic on digit values is unsigned 64-bit and wraps, so over-long digit strings
// still give a defined value.

namespace ir::engine {

namespace {

constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The digits of an unsigned 32-bit value never need more positions than this (base 2).
constexpr std::int32_t kMaxDigits32 = 32;

bool ValidBase(std::int32_t base) {
    return base >= 2 && base <= 36;
}

// Alphabet position of the upper-cased character; -1 outside the alphabet.
std::int32_t DigitValue(char c) {
    const std::size_t pos = kAlphabet.find(base::upperAscii(c));
    return pos == std::string_view::npos ? -1 : static_cast<std::int32_t>(pos);
}

std::uint64_t PowWrap(std::uint64_t base, std::uint64_t exponent) {
    std::uint64_t result = 1;
    while (exponent > 0) {
        if (exponent & 1) result *= base;
        base *= base;
        exponent >>= 1;
    }
    return result;
}

// Digits of the low 32 bits read as unsigned, least significant first; count >= 1.
struct Digits32 {
    std::array<std::uint8_t, kMaxDigits32> digit{};
    std::int32_t count = 0;
};

Digits32 ToDigits(std::int32_t base, std::int64_t value) {
    Digits32 digits;
    std::uint32_t rest = static_cast<std::uint32_t>(value);
    const auto unsignedBase = static_cast<std::uint32_t>(base);
    do {
        digits.digit[static_cast<std::size_t>(digits.count++)] =
            static_cast<std::uint8_t>(rest % unsignedBase);
        rest /= unsignedBase;
    } while (rest != 0);
    return digits;
}

// Digit at a position of a number padded with zeros on the left.
std::uint8_t DigitAt(const Digits32& digits, std::int64_t position) {
    return position < digits.count ? digits.digit[static_cast<std::size_t>(position)] : 0;
}

std::int32_t BitsPerDigit(std::int32_t base) {
    if (base == 4) return 2;
    if (base >= 5 && base <= 8) return 3;
    if (base >= 9 && base <= 16) return 4;
    return 1;
}

} // namespace

std::string IntToBinStr(std::int32_t width, std::int64_t value) {
    if (width <= 0) return {};
    const auto bits = static_cast<std::uint64_t>(value);
    std::string text(static_cast<std::size_t>(width), '0');
    for (std::int32_t position = 0; position < width && position < 64; ++position) {
        if ((bits >> position) & 1) text[static_cast<std::size_t>(width - 1 - position)] = '1';
    }
    return text;
}

std::string IntToBaseStr(std::int32_t base, std::int32_t width, std::int64_t value) {
    std::string text = IntToBaseStrRev(base, width, value);
    std::reverse(text.begin(), text.end());
    return text;
}

std::string IntToBaseStrRev(std::int32_t base, std::int32_t width, std::int64_t value) {
    if (!ValidBase(base)) return {};
    const Digits32 digits = ToDigits(base, value);
    const std::int32_t length = width > 0 ? width : digits.count;
    std::string text(static_cast<std::size_t>(length), '0');
    for (std::int32_t position = 0; position < length && position < digits.count; ++position)
        text[static_cast<std::size_t>(position)] =
            kAlphabet[digits.digit[static_cast<std::size_t>(position)]];
    return text;
}

std::int64_t BaseStrToInt(std::string_view text, std::int32_t base) {
    if (!ValidBase(base)) return 0;
    std::uint64_t result = 0;
    for (const char c : text)
        result = result * static_cast<std::uint64_t>(base) +
                 static_cast<std::uint64_t>(std::int64_t{DigitValue(c)});
    return static_cast<std::int64_t>(result);
}

std::int64_t BaseStrToIntRev(std::string_view text, std::int32_t base) {
    if (!ValidBase(base)) return 0;
    std::uint64_t result = 0;
    for (auto it = text.rbegin(); it != text.rend(); ++it)
        result = result * static_cast<std::uint64_t>(base) +
                 static_cast<std::uint64_t>(std::int64_t{DigitValue(*it)});
    return static_cast<std::int64_t>(result);
}

bool IsBaseStr(std::string_view text, std::int32_t base) {
    if (!ValidBase(base)) return false;
    return std::all_of(text.begin(), text.end(), [base](char c) {
        const std::int32_t digit = DigitValue(c);
        return digit >= 0 && digit < base;
    });
}

std::int64_t BinStrToInt(std::string_view text) {
    std::uint64_t result = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        result = result * 2 + static_cast<std::uint64_t>(c - '0');
    }
    return static_cast<std::int64_t>(result);
}

std::int32_t MaxDigitValue(std::int32_t digits, std::int32_t base) {
    if (digits <= 0 || !ValidBase(base)) return 0;
    // Wider than 32 bits keeps the low 32 bits, as Int32 arithmetic would.
    const std::uint64_t max =
        PowWrap(static_cast<std::uint64_t>(base), static_cast<std::uint64_t>(digits)) - 1;
    return static_cast<std::int32_t>(max);
}

std::string FieldToHex(std::int32_t digits, std::int32_t base, bool even, std::int64_t value) {
    const std::int64_t bits = std::int64_t{BitsPerDigit(base)} * digits;
    std::int64_t hexWidth = bits > 0 ? (bits + 3) / 4 : 0;
    if (even && hexWidth % 2 != 0) ++hexWidth;
    return IntToBaseStr(16, static_cast<std::int32_t>(hexWidth), value);
}

std::int32_t InvertBits(std::int32_t value, std::int32_t width, bool flag) {
    return static_cast<std::int32_t>(ComplementValue(width, flag, value));
}

std::int64_t ComplementValue(std::int32_t width, bool flag, std::int64_t value) {
    if (!flag) return value;
    if (width <= 0) return 0;
    const std::uint64_t inverted = ~static_cast<std::uint64_t>(value);
    // Padding digits above bit 63 turn into ones that the 64-bit read-back drops again.
    if (width >= 64) return static_cast<std::int64_t>(inverted);
    return static_cast<std::int64_t>(inverted & ((std::uint64_t{1} << width) - 1));
}

std::int64_t ReverseDigits(std::int32_t width, std::int32_t base, bool flag, std::int64_t value) {
    if (flag || !ValidBase(base)) return value;
    const Digits32 digits = ToDigits(base, value);
    const std::int64_t length = width > 0 ? width : digits.count;
    // Digit p (least significant first) lands at weight base^(length - 1 - p).
    std::uint64_t result = 0;
    for (std::int64_t position = 0; position < length && position < digits.count; ++position) {
        const std::uint64_t weight =
            PowWrap(static_cast<std::uint64_t>(base), static_cast<std::uint64_t>(length - 1 - position));
        result += DigitAt(digits, position) * weight;
    }
    return static_cast<std::int64_t>(result);
}

std::int64_t ExtractDigits(std::string_view range, std::int32_t width, std::int32_t base, std::int32_t& count,
                           std::int64_t value) {
    std::int32_t low = 0;
    std::int32_t high = 0;
    if (!ValidBase(base) || !ParseRange(range, low, high)) return value;
    if (low < 0 || high > std::int64_t{width} - 1) return value;
    const Digits32 digits = ToDigits(base, value);
    std::uint64_t result = 0;
    std::uint64_t weight = 1;
    for (std::int64_t position = low; position <= high && position < digits.count; ++position) {
        result += DigitAt(digits, position) * weight;
        weight *= static_cast<std::uint64_t>(base);
    }
    count = high - low + 1;
    return static_cast<std::int64_t>(result);
}

bool IsDivisible(std::int64_t a, std::int64_t b) {
    // Nothing divides by 0; -1 divides everything (and INT64_MIN % -1 would overflow).
    if (b == 0) return false;
    if (b == -1) return true;
    return a % b == 0;
}

bool NearlyEqual(std::int64_t a, std::int64_t b) {
    const auto ua = static_cast<std::uint64_t>(a);
    const auto ub = static_cast<std::uint64_t>(b);
    const std::uint64_t distance = a > b ? ua - ub : ub - ua;
    return distance < 2;
}

bool VarBitSet(std::int64_t value, std::int32_t n) {
    // A bit number outside the 64 bits of the value is never set.
    if (n < 0 || n >= 64) return false;
    return ((static_cast<std::uint64_t>(value) >> n) & 1) != 0;
}

} // namespace ir::engine
