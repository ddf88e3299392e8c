/*
 * Answers Qt's translation requests from the run's language texts. translate maps standard button
 * texts in the QPlatformTheme context through GetLangMessage. In Chinese it passes every other
 * text to Qt's own Chinese translation, which qtChinese loads once, and it fills in file-kind
 * names from the language texts where that translation gives nothing.
 */
#include "core/forms/StandardButtonTranslator.h"

#include "core/LanguageTexts.h"
#include "core/TextIds.h"

#include <QLibraryInfo>
#include <cstring>

namespace ir::core::forms {

namespace {

struct ButtonText {
    const char* qtText; // as Qt's platform theme asks for it
    std::int32_t text;  // language text
};

constexpr std::uint8_t kChinese = 2; // language 2 of the language files

// The kinds a file dialog shows for its entries; Qt's Chinese translation lacks them.
constexpr ButtonText kFileKinds[] = {{"Folder", msg::kFolderType},
                                     {"File Folder", msg::kFolderType},
                                     {"Drive", msg::kDriveType},
                                     {"File", msg::kFileType},
                                     {"%1 File", msg::kExtensionFileType}};

constexpr ButtonText kButtons[] = {{"&Yes", msg::kButtonYes},
                                   {"&No", msg::kButtonNo},
                                   {"OK", msg::kButtonOk},
                                   {"Cancel", msg::kButtonCancel}};

} // namespace

StandardButtonTranslator::StandardButtonTranslator(const CoreState& core, QObject* parent)
    : QTranslator(parent), core_(core) {}

QString StandardButtonTranslator::translate(const char* context, const char* sourceText,
                                            const char* disambiguation, int n) const {
    // An empty result makes Qt show its source text unchanged; the same fallback applies below to
    // an empty or missing language text.
    if (context == nullptr || sourceText == nullptr) return {};
    if (std::strcmp(context, "QPlatformTheme") == 0) {
        for (const ButtonText& b : kButtons) {
            if (std::strcmp(sourceText, b.qtText) != 0) continue;
            const std::string text = GetLangMessage(core_, b.text);
            if (text.empty() || text == kMissingLanguageIni) return {};
            return QString::fromStdString(text);
        }
    }
    // Button texts not listed above also reach this check, so outside Chinese they stay as Qt
    // wrote them.
    if (core_.LangIndex != kChinese) return {};
    const QTranslator* qt = qtChinese();
    QString text = qt != nullptr ? qt->translate(context, sourceText, disambiguation, n) : QString();
    // Qt's translation wins when it has a text; only the file icon provider's kind names are
    // filled in here.
    if (!text.isEmpty() || std::strcmp(context, "QAbstractFileIconProvider") != 0) return text;
    for (const ButtonText& kind : kFileKinds) {
        if (std::strcmp(sourceText, kind.qtText) != 0) continue;
        const std::string own = GetLangMessage(core_, kind.text);
        // With a language text of "%s file", Qt receives "%1 file" and puts the extension in place
        // of %1.
        if (own.empty() || own == kMissingLanguageIni) return {};
        // Qt fills in "%1"; the language texts write it "%s".
        return QString::fromStdString(own).replace(QStringLiteral("%s"), QStringLiteral("%1"));
    }
    return {};
}

const QTranslator* StandardButtonTranslator::qtChinese() const {
    // Loading is tried once; after a failed load the flag stays set and every later call returns
    // null.
    if (!qtChineseTried_) {
        qtChineseTried_ = true;
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QStringLiteral("qtbase_zh_CN"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            qtChinese_ = std::move(translator);
    }
    return qtChinese_.get();
}

} // namespace ir::core::forms
