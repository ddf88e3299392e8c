#include "core/ModelSearchKey.h"

#include "base/TextCodec.h"

#include <algorithm>
#include <vector>

namespace ir::core {

namespace {

// Length of the UTF-8 character that starts with lead; an invalid lead byte counts as one.
std::size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

// The text cut into characters (byte sequences), never inside one.
std::vector<std::string_view> charactersOf(std::string_view text) {
    std::vector<std::string_view> chars;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = std::min(utf8Length(static_cast<unsigned char>(text[i])), text.size() - i);
        chars.push_back(text.substr(i, n));
        i += n;
    }
    return chars;
}

} // namespace

std::string ModelSearchKey(std::string_view modelName, std::string_view ignoreChars) {
    const std::vector<std::string_view> ignored = charactersOf(ignoreChars);
    const std::string upper = base::toUpperAscii(modelName);
    std::string key;
    key.reserve(upper.size());
    for (const std::string_view c : charactersOf(upper))
        if (std::find(ignored.begin(), ignored.end(), c) == ignored.end()) key.append(c);
    return key;
}

} // namespace ir::core
