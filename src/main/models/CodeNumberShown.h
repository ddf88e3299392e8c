#pragma once
// What the code-number box shows for a slot's stored code number. The stored text also marks
// where a slot's codes came from ("File", "null" after a Read) and names a fixed set by the
// combo's original item text; those markers are kept in files, but are not code numbers a person
// could type back.

#include "core/TextIds.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ir::main {

// The stored code numbers of the fixed sets 1 and 2, whatever the language shown.
inline constexpr std::array<std::string_view, 2> kFixedSetCodeNumbers = {"固定码1", "固定码2"};
// Language texts naming the fixed sets in the combo.
inline constexpr std::array<std::int32_t, 2> kFixedSetTexts = {core::msg::kFixedCodeSet1,
                                                               core::msg::kFixedCodeSet2};

// The text of the code-number box: empty for the source markers, else the stored text trimmed.
std::string shownCodeNumber(std::string_view stored);
// The fixed set a stored code number names, -1 for none.
std::int32_t fixedSetIndex(std::string_view stored);

} // namespace ir::main
