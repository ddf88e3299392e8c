#pragma once
// The entries of a form section of Data\Language.sil, taken apart without touching a widget.
//
//   Prop                     property of the form
//   FONT.NAME / FONT.Size    font name of the form and its components / font size of the form
//   Component.Prop           property of a component; Grid.COLWIDTHS[n] is a column width
//   Grid.COL[n].Heading      heading of a grid column (the third part is not looked at)
// Names are compared without regard to case.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ir::core {

struct TranslationEntry {
    enum class Kind { None, FormProperty, FontName, FontSize, ComponentProperty, ColumnHeading };
    Kind kind = Kind::None;
    std::string component;
    std::string property;
    // ColumnHeading: the column; ComponentProperty: n of a COLWIDTHS[n] property, else -1.
    std::int32_t column = -1;
    std::string value;
};

// Kind None for an empty name or value and for names of four or more parts.
TranslationEntry ParseTranslationEntry(std::string_view name, std::string_view value);

// The integer between the first "[" and the first "]"; -1 when either is missing, nothing lies
// between them or it is not an integer.
std::int32_t BracketNumber(std::string_view text);

// Pieces of the trimmed text between occurrences of c: inner pieces as they stand (empty ones
// too), the last one trimmed and kept only when not empty; none for an empty text.
std::vector<std::string> SplitAtChar(std::string_view text, char c);

// Pieces between occurrences of separator, empty pieces dropped.
std::vector<std::string> SplitAtText(std::string_view text, std::string_view separator);

// A component's string value: "#$D#$A" marks a line break. With at least two pieces every piece
// is followed by CR LF (the last one too); otherwise the value is kept as it is.
std::string ExpandLineBreaks(std::string_view value);

// A string-list value: split at "," (SplitAtChar), at most kMaxListItems items.
inline constexpr std::size_t kMaxListItems = 1024;
std::vector<std::string> SplitListValue(std::string_view value);

} // namespace ir::core
