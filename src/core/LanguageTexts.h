#pragma once
// The numbered run-time texts of data\Language.ini and the current language LangIndex.
//
// data\Language.ini: section [LangIndex] (decimal, 1-based), key "con_str" + the number with at
// least three digits (text 7 is con_str007, text 1000 con_str1000).
//
// Texts are data: a "%s" in them is filled by FormatLangText, never by a printf-style
// formatter, so a text or an argument holding "%d" or "%n" is only ever shown.

#include "core/CoreState.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ir::core {

inline constexpr std::string_view kMissingLanguageIni = "error in language.ini";

// "con_str007".
std::string LangTextKey(std::int32_t n);

// Text n of the current language; the language-1 text when that one is empty; "error in
// language.ini" when the file is missing (looked for again next time).
std::string GetLangMessage(const CoreState& core, std::int32_t n);
// The same with each "%s" or "%d" replaced by the next argument, in order.
std::string GetLangMessage(const CoreState& core, std::int32_t n,
                           std::initializer_list<std::string_view> args);

// Each "%s" or "%d" becomes the next argument (placeholders past the last argument stay as they
// are); "%%" becomes "%". What is put in is never looked at again.
std::string FormatLangText(std::string_view text, std::span<const std::string_view> args);

// The number of names in Data\Language.sil [Language names].
std::int32_t LanguageCount(const CoreState& core);

// The language start-up uses for config.ini [Config] lang: 1 when the value is 0 or less or
// above languageCount.
std::uint8_t ClampLangIndex(std::int32_t configValue, std::int32_t languageCount);

// Start-up: LangIndex from config.ini and Data\Language.sil.
void InitLangIndex(CoreState& core);

// The language names written in the current language, for the language lists.
std::vector<std::string> FillLanguageList(const CoreState& core);

} // namespace ir::core
