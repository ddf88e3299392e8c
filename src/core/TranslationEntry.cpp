/*
 * Splits the name of one language-file entry at dots and sorts it by its number of parts into a
 * form property, a font name or size, a component property or a grid column heading, keeping the
 * raw value alongside. The same splitters take component values apart: ExpandLineBreaks rebuilds
 * multi-line strings and SplitListValue caps string lists. Nothing here touches a widget, so the
 * caller applies the returned entry itself.
 */
#include "core/TranslationEntry.h"

#include "base/IniFile.h"
#include "base/TextCodec.h"
#include "base/TextTrim.h"

namespace ir::core {

namespace {

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           ir::base::equalsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

} // namespace

// Only the first "[" and the first "]" count. "COLWIDTHS[3]" gives open 9 and close 11 and parses
// "3". "COL[]" and "a]b[" both fail the close <= open + 1 test and give -1.
std::int32_t BracketNumber(std::string_view text) {
    const std::size_t open = text.find('[');
    const std::size_t close = text.find(']');
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open + 1) return -1;
    std::int32_t n = 0;
    return ir::base::tryParseInt32(text.substr(open + 1, close - open - 1), n) ? n : -1;
}

std::vector<std::string> SplitAtChar(std::string_view text, char c) {
    std::vector<std::string> pieces;
    text = base::TrimControl(text);
    std::size_t start = 0;
    // Inner pieces are not trimmed and empty ones are kept, so "A..B" gives "A", "", "B". A
    // trailing "A." gives only "A", so a trailing dot adds no name part.
    for (std::size_t at; (at = text.find(c, start)) != std::string_view::npos; start = at + 1)
        pieces.emplace_back(text.substr(start, at - start));
    const std::string_view last = base::TrimControl(text.substr(start));
    if (!last.empty()) pieces.emplace_back(last);
    return pieces;
}

std::vector<std::string> SplitAtText(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        if (!text.empty()) pieces.emplace_back(text);
        return pieces;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        const std::string_view piece =
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
        // Empty pieces vanish, so "a#$D#$A#$D#$Ab" gives just "a" and "b".
        if (!piece.empty()) pieces.emplace_back(piece);
        if (at == std::string_view::npos) return pieces;
        start = at + separator.size();
    }
}

std::string ExpandLineBreaks(std::string_view value) {
    const std::vector<std::string> pieces = SplitAtText(value, "#$D#$A");
    // A value with the marker only at its end, such as "abc#$D#$A", splits into one piece and
    // comes back with the marker still in it. A doubled marker yields no blank line.
    if (pieces.size() < 2) return std::string(value);
    std::string out;
    for (const std::string& piece : pieces)
        out += piece + "\r\n";
    return out;
}

std::vector<std::string> SplitListValue(std::string_view value) {
    std::vector<std::string> items = SplitAtChar(value, ',');
    if (items.size() > kMaxListItems) items.resize(kMaxListItems);
    return items;
}

TranslationEntry ParseTranslationEntry(std::string_view name, std::string_view value) {
    TranslationEntry entry;
    if (name.empty() || value.empty()) return entry;
    entry.value = std::string(value);
    const std::vector<std::string> parts = SplitAtChar(name, '.');
    switch (parts.size()) {
    case 1:
        entry.kind = TranslationEntry::Kind::FormProperty;
        entry.property = parts[0];
        break;
    case 2:
        if (ir::base::equalsIgnoreAsciiCase(parts[0], "FONT") &&
            ir::base::equalsIgnoreAsciiCase(parts[1], "NAME")) {
            entry.kind = TranslationEntry::Kind::FontName;
        } else if (ir::base::equalsIgnoreAsciiCase(parts[0], "FONT") &&
                   ir::base::equalsIgnoreAsciiCase(parts[1], "SIZE")) {
            entry.kind = TranslationEntry::Kind::FontSize;
        } else {
            entry.kind = TranslationEntry::Kind::ComponentProperty;
            entry.component = parts[0];
            entry.property = parts[1];
            // A COLWIDTHS index that does not parse leaves column at -1, but the kind stays
            // ComponentProperty.
            if (startsWithIgnoreCase(parts[1], "COLWIDTHS[")) entry.column = BracketNumber(parts[1]);
        }
        break;
    case 3:
        entry.kind = TranslationEntry::Kind::ColumnHeading;
        entry.component = parts[0];
        entry.column = BracketNumber(parts[1]);
        // The third part is never read. The name is a heading only when the second part holds a
        // parseable index.
        if (entry.column < 0) entry.kind = TranslationEntry::Kind::None;
        break;
    default:
        break;
    }
    if ((entry.kind == TranslationEntry::Kind::ComponentProperty ||
         entry.kind == TranslationEntry::Kind::ColumnHeading) &&
        entry.component.empty())
        entry.kind = TranslationEntry::Kind::None;
    // Resetting the entry also clears component, property and value, so a None entry carries
    // nothing. ".Caption" ends here because its component is empty.
    if (entry.kind == TranslationEntry::Kind::None) entry = TranslationEntry{};
    return entry;
}

} // namespace ir::core
