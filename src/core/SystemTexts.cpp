/*
 * Shows the program's fixed English texts through the language files. The English-only overload
 * maps a known text to its message number and goes through the numbered overload, which falls back
 * to the English text when the language text is blank or the missing-file marker.
 */
#include "core/SystemTexts.h"

#include "core/LanguageTexts.h"
#include "core/TextIds.h"

namespace ir::core {

namespace {

struct FixedText {
    std::string_view english;
    std::int32_t number;
};

constexpr FixedText kFixedTexts[] = {
    {"Error", msg::kErrorCaption},          {"Infomation", msg::kInfomationCaption},
    {"File Error", msg::kFileErrorCaption}, {"BOX", msg::kCodeGridTitle},
    {"LEARN", msg::kLearnGridTitle},        {"unknow", msg::kRawWaveDescription},
    {"Learned", msg::kLearnedBrand},
};

bool isBlank(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) > ' ') return false;
    return true;
}

} // namespace

std::string SystemText(const CoreState& core, std::int32_t n, std::string_view english) {
    std::string text = GetLangMessage(core, n);
    // A language text made only of spaces or control characters counts as absent.
    if (isBlank(text) || text == kMissingLanguageIni) return std::string(english);
    return text;
}

std::string SystemText(const CoreState& core, std::string_view english) {
    // Compared exactly and case-sensitively; an unknown text is returned as given.
    for (const FixedText& fixed : kFixedTexts)
        if (fixed.english == english) return SystemText(core, fixed.number, english);
    return std::string(english);
}

} // namespace ir::core
