/*
 * Splits text into lines, trims ASCII whitespace and parses whole strings as numbers. Every line
 * and trimmed result is a view into the caller's text, so it is valid only while that text lives.
 */
#include "support/TextLines.h"

#include <charconv>

namespace ir::testsupport {

std::vector<std::string_view> splitLines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string_view> lines;
    // Empty input gives no lines, and a final '\n' adds no empty line: "a\n\nb" gives "a", "", "b"
    // while "a\n" gives only "a".
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

std::string_view trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

bool parseUnsigned(std::string_view s, std::uint64_t& value, int base) {
    if (s.starts_with('+')) s.remove_prefix(1);
    if (base == 16 && (s.starts_with("0x") || s.starts_with("0X"))) s.remove_prefix(2);
    if (s.empty()) return false;
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    // An overflow sets an error code, and stopping short of the end (as in "12a") means trailing
    // characters; both are refused.
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    value = v;
    return true;
}

bool parseInt(std::string_view s, std::int64_t& value, int base) {
    bool negative = false;
    if (s.starts_with('-')) {
        negative = true;
        s.remove_prefix(1);
    } else if (s.starts_with('+')) {
        s.remove_prefix(1);
    }
    std::uint64_t magnitude = 0;
    // parseUnsigned would strip one more '+', so without this check "-+5" would be accepted.
    if (s.starts_with('+') || s.starts_with('-') || !parseUnsigned(s, magnitude, base)) return false;
    constexpr std::uint64_t kMax = 0x7FFFFFFFFFFFFFFFull;
    // A negative value may be one larger: "-9223372036854775808" has magnitude 2^63 = kMax + 1,
    // and 0 - magnitude wraps to the same bits, which convert to INT64_MIN.
    if (magnitude > kMax + (negative ? 1 : 0)) return false;
    value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

} // namespace ir::testsupport
