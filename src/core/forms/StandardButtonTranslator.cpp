#include "core/forms/StandardButtonTranslator.h"

#include "core/LanguageTexts.h"

#include <cstring>

namespace ir::core::forms {

namespace {

struct ButtonText {
    const char* qtText; // as Qt's platform theme asks for it
    std::int32_t text;  // language text
};

constexpr ButtonText kButtons[] = {{"&Yes", 280}, {"&No", 281}, {"OK", 282}, {"Cancel", 283}};

} // namespace

StandardButtonTranslator::StandardButtonTranslator(const CoreState& core, QObject* parent)
    : QTranslator(parent), core_(core) {}

QString StandardButtonTranslator::translate(const char* context, const char* sourceText, const char*, int) const {
    if (context == nullptr || sourceText == nullptr || std::strcmp(context, "QPlatformTheme") != 0) return {};
    for (const ButtonText& b : kButtons) {
        if (std::strcmp(sourceText, b.qtText) != 0) continue;
        const std::string text = GetLangMessage(core_, b.text);
        if (text.empty() || text == kMissingLanguageIni) return {};
        return QString::fromStdString(text);
    }
    return {};
}

} // namespace ir::core::forms
