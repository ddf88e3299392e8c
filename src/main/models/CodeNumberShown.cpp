/*
 * Trims spaces and tabs from a stored code number, then hides the two source markers or matches
 * the fixed-set names.
 */
#include "main/models/CodeNumberShown.h"

#include "base/TextCodec.h"

namespace ir::main {

namespace {

std::string_view trimmedText(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

} // namespace

std::string shownCodeNumber(std::string_view stored) {
    const std::string_view text = trimmedText(stored);
    // The markers compare case-insensitively after trimming, so " NULL " shows empty, while " 123
    // " shows "123".
    if (base::equalsIgnoreAsciiCase(text, "File") || base::equalsIgnoreAsciiCase(text, "null")) return {};
    return std::string(text);
}

std::int32_t fixedSetIndex(std::string_view stored) {
    const std::string_view text = trimmedText(stored);
    for (std::size_t i = 0; i < kFixedSetCodeNumbers.size(); ++i)
        if (text == kFixedSetCodeNumbers[i]) return static_cast<std::int32_t>(i);
    return -1;
}

} // namespace ir::main
