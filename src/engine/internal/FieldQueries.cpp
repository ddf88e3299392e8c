/*
 * Answers questions about single fields and fixed lists. It parses a field's digit count from its
 * text and resolves copy references through an id index with the templates shared in the header.
 * It also turns fixed-field text of the form "a,b|c,d" into duration lists.
 */
#include "engine/internal/FieldQueries.h"

#include "engine/TextHelpers.h"

#include <charconv>
#include <cstdlib>

namespace ir::engine {

// Empty text counts as blank too, and every character at or below the space, control characters
// included, counts as blank.
bool IsBlankText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// Surrounding blanks and one leading '+' are dropped before parsing. For example, " +12 " gives
// 12, "-3" is clamped to 0, "12x" and "abc" give 0, and a positive number beyond 64 bits gives
// kMaxFieldDigits.
std::int32_t FieldDigitCount(const FieldRecord& field) {
    std::string_view t = field.text;
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ')
        t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ')
        t.remove_suffix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
        // A number too large for 64 bits still means "more digits than any field holds".
        if (ec == std::errc::result_out_of_range && t.front() != '-') return kMaxFieldDigits;
        return 0;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 0, kMaxFieldDigits));
}

ResolvedFrame ResolveFrame(const FormatIdIndex& index, const FormatNode& frame) {
    return detail::resolveFrameWith([&](std::int32_t id) { return index.frame(id); }, frame);
}

ResolvedField ResolveField(const FormatIdIndex& index, const FormatNode& field) {
    return detail::resolveFieldWith([&](std::int32_t id) { return index.field(id); }, field);
}

// Each '|'-separated piece becomes one alternative. For example, "1,-2|3,-4" gives
// {{1,-2},{3,-4}}.
DurationGroups FixedFieldAlternatives(std::string_view text) {
    DurationGroups alternatives;
    for (const std::string& piece : SplitStr(text, '|'))
        alternatives.push_back(StrToIntList(piece, ','));
    return alternatives;
}

// Without a '|', find gives npos and substr takes the whole text.
Int32List FixedFieldWaveform(std::string_view text) {
    return StrToIntList(text.substr(0, text.find('|')), ',');
}

// An empty root, an empty first frame, a data field, a field with alternatives and an empty list
// all give -1. The result never exceeds kOpenLength.
std::int32_t LargestFixedDuration(const FormatNode& root) {
    const FormatNode* frame = root.GetChild(0);
    const FormatNode* field = frame != nullptr ? frame->GetChild(0) : nullptr;
    if (field == nullptr) return -1;
    const FieldRecord& fd = field->fieldData();
    if (fd.isData() || fd.text.find('|') != std::string::npos) return -1;
    std::int64_t largest = -1;
    for (const std::int32_t d : StrToIntList(fd.text, ',')) {
        const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(d));
        // Open lengths ("x", "-x") say nothing about the signal's real durations.
        if (magnitude != kOpenLength) largest = std::max(largest, magnitude);
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(largest, kOpenLength));
}

} // namespace ir::engine
