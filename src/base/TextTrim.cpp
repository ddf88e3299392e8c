/*
 * Strips bytes from both ends by narrowing a view into the caller's buffer. Nothing is copied, so
 * the result lives only as long as that buffer.
 */
#include "base/TextTrim.h"

namespace ir::base {

std::string_view Trim(std::string_view text, std::string_view set) {
    const auto first = text.find_first_not_of(set);
    // If every byte is in the set, or the text is empty, the result is an empty view.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(set) - first + 1);
}

std::string_view TrimControl(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace ir::base
