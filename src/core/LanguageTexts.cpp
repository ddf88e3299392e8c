/*
 * Looks up numbered texts in data\Language.ini for the current LangIndex and fills %s and %d
 * placeholders by plain substitution. The parsed file is cached in CoreState on the first
 * successful load, under a lock shared by all callers. The language count comes from Language.sil
 * through LanguageSilOf. InitLangIndex combines that count with the config value through
 * ClampLangIndex, and FillLanguageList reads the names written in the current language.
 */
#include "core/LanguageTexts.h"

#include "core/ConfigFile.h"
#include "core/CoreState.h"
#include "core/LanguageSil.h"

#include <mutex>

namespace ir::core {

namespace {

bool isBlankText(std::string_view s) {
    // Every byte up to and including space counts as blank. The unsigned cast makes bytes above
    // 0x7F count as text.
    for (const char c : s)
        if (static_cast<unsigned char>(c) > ' ') return false;
    return true;
}

} // namespace

std::string LangTextKey(std::int32_t n) {
    // Widened to 64 bits so negating the smallest int32 cannot overflow.
    const std::int64_t magnitude = n < 0 ? -static_cast<std::int64_t>(n) : n;
    std::string digits = std::to_string(magnitude);
    // Pads to three digits: 7 gives con_str007 and -7 gives con_str-007; 1000 is left unchanged.
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return std::string("con_str") + (n < 0 ? "-" : "") + digits;
}

std::string GetLangMessage(const CoreState& state, std::int32_t n) {
    // The transfer and web threads ask for texts too; the cache is filled once under the lock.
    static std::mutex lock;
    // The lock covers both the load and the reads of the shared cached file.
    const std::lock_guard guard(lock);
    if (!state.LanguageTexts) {
        ir::base::IniFile ini;
        // A failed load is not cached, so the next call tries again.
        if (!ini.load(state.appFile("data\\Language.ini"))) return std::string(kMissingLanguageIni);
        state.LanguageTexts = std::move(ini);
    }
    const std::string key = LangTextKey(n);
    // The section is LangIndex in decimal, e.g. "2".
    std::string text = state.LanguageTexts->readString(std::to_string(state.LangIndex), key);
    // Whitespace-only text also triggers the language-1 lookup. If that is blank too, it is
    // returned anyway.
    if (isBlankText(text) && state.LangIndex != 1) text = state.LanguageTexts->readString("1", key);
    return text;
}

std::string GetLangMessage(const CoreState& core, std::int32_t n,
                           std::initializer_list<std::string_view> args) {
    return FormatLangText(GetLangMessage(core, n), std::span(args.begin(), args.size()));
}

std::string FormatLangText(std::string_view text, std::span<const std::string_view> args) {
    std::string out;
    out.reserve(text.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone '%' at the end is copied as is.
        if (text[i] != '%' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char directive = text[i + 1];
        if (directive == '%') {
            out += '%';
            ++i;
        } else if ((directive == 's' || directive == 'd') && next < args.size()) {
            // The argument is appended and never rescanned, so a '%' inside it stays literal.
            out += args[next++];
            ++i;
        } else {
            out += '%';
        }
    }
    return out;
}

std::int32_t LanguageCount(const CoreState& core) {
    return static_cast<std::int32_t>(LanguageSilOf(core)->LoadLanguageNames().size());
}

std::uint8_t ClampLangIndex(std::int32_t configValue, std::int32_t languageCount) {
    // Values above 255 also give 1, since the index is kept in one byte. Example: 3 with 2
    // languages gives 1.
    if (configValue <= 0 || configValue > languageCount || configValue > 255) return 1;
    return static_cast<std::uint8_t>(configValue);
}

void InitLangIndex(CoreState& core) {
    core.LangIndex = ClampLangIndex(ReadConfigInt(core, kConfigSection, "lang"), LanguageCount(core));
}

std::vector<std::string> FillLanguageList(const CoreState& core) {
    // LangIndex is 1-based, so language 1 gets the base names and language 3 reads [Language
    // names_2].
    return LanguageSilOf(core)->LoadLanguageNamesIn(static_cast<std::int32_t>(core.LangIndex) - 1);
}

} // namespace ir::core
