/*
 * Implements the chooser's text tests on top of the base ASCII helpers: filters are trimmed and
 * then upper-cased, brand and model texts are matched as substrings, and ordering compares bytes
 * after ASCII upper-casing.
 */
#include "library/models/ChooserText.h"

#include "base/TextCodec.h"
#include "base/TextTrim.h"
#include "core/ModelSearchKey.h"

#include <algorithm>

namespace ir::library {

std::string AsciiUpper(std::string_view text) {
    return base::toUpperAscii(text);
}

std::string TrimAscii(std::string_view text) {
    return std::string(base::Trim(text, base::kSpaceAndControlButNul));
}

std::string NormaliseFilter(std::string_view text) {
    return AsciiUpper(TrimAscii(text));
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool BrandPasses(std::string_view filter, std::string_view brandName, bool brandLeft) {
    if (filter.empty()) return true;
    const std::string name = AsciiUpper(brandName);
    // The filter is taken as already normalised and only the name is upper-cased here; with
    // brandLeft, filter "SO" passes "Sony" but not "Aiso", and without it both pass.
    return brandLeft ? std::string_view(name).starts_with(filter) : Contains(name, filter);
}

bool UpperModelMatches(std::string_view filter, std::string_view upperText, std::string_view ignoreChars) {
    if (filter.empty()) return false;
    if (Contains(upperText, filter)) return true;
    if (ignoreChars.empty()) return false;
    // A second try runs against the text with the ignore characters taken out, so a filter typed
    // without them still matches; an empty ignore set skips building that key.
    return Contains(core::ModelSearchKey(upperText, ignoreChars), filter);
}

bool LessNoCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Bytes compare as unsigned after upper-casing, so "apple" sorts before "Banana" and UTF-8
        // bytes, all 0x80 or above, sort after every ASCII character.
        return static_cast<unsigned char>(base::upperAscii(x)) <
               static_cast<unsigned char>(base::upperAscii(y));
    });
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return base::equalsIgnoreAsciiCase(a, b);
}

} // namespace ir::library
