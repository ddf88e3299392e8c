/*
 * Locates and parses a program folder's Language.sil and answers lookups against it. LanguageSilOf
 * keeps one parsed LanguageSil in CoreState and replaces it when the file's write time or size
 * differs from the recorded values, or when either cannot be read. Name lists are read as numbered
 * Language_i keys up to the first empty value. Form entries fall back from a language's own
 * section to the language-0 section.
 */
#include "core/LanguageSil.h"

#include "base/PathResolver.h"
#include "core/CoreState.h"

#include <system_error>

namespace ir::core {

std::filesystem::path LanguageSilPath(const std::filesystem::path& folder) {
    return ir::base::PathResolver(folder).resolve("Data\\Language.sil");
}

std::shared_ptr<const LanguageSil> LanguageSilOf(const CoreState& core) {
    const std::filesystem::path path = LanguageSilPath(core.AppPath);
    // Separate error codes keep a failed stat from throwing; either error forces a fresh parse on
    // every call.
    std::error_code timeError;
    std::error_code sizeError;
    const auto time = std::filesystem::last_write_time(path, timeError);
    const auto size = std::filesystem::file_size(path, sizeError);
    if (timeError || sizeError || !core.LanguageForms || time != core.LanguageFormsTime ||
        size != core.LanguageFormsSize) {
        // A missing file still yields a LanguageSil whose exists() is false, and it is cached like
        // any other.
        core.LanguageForms = std::make_shared<const LanguageSil>(core.AppPath);
        // After an error, placeholders are recorded; the error check alone already forces a
        // reparse next time.
        core.LanguageFormsTime = timeError ? std::filesystem::file_time_type{} : time;
        core.LanguageFormsSize = sizeError ? 0 : size;
    }
    // Callers share the object; one that was replaced stays alive for callers still holding it.
    return core.LanguageForms;
}

LanguageSil::LanguageSil(const std::filesystem::path& folder) {
    exists_ = ini_.load(LanguageSilPath(folder));
}

std::vector<std::string> LanguageSil::namesOf(std::string_view section) const {
    std::vector<std::string> names;
    // The list ends at the first gap, so a count well past any real list is a safe bound.
    for (int i = 1; i <= 1000; ++i) {
        // Keys are Language_1, Language_2 ... in order.
        std::string name = ini_.readString(section, "Language_" + std::to_string(i));
        // A gap ends the list: if Language_3 is empty, Language_4 and later are never read.
        if (name.empty()) break;
        names.push_back(std::move(name));
    }
    return names;
}

std::vector<std::string> LanguageSil::LoadLanguageNames() const {
    return namesOf("Language names");
}

std::vector<std::string> LanguageSil::LoadLanguageNamesIn(std::int32_t n) const {
    if (n == 0) return LoadLanguageNames();
    std::vector<std::string> names = namesOf("Language names_" + std::to_string(n));
    // Falls back to the base names when the section is missing or its first name is empty.
    return names.empty() ? LoadLanguageNames() : names;
}

std::vector<LanguageSil::Entry> LanguageSil::SectionEntries(std::int32_t languageIndex,
                                                            std::string_view formName) const {
    // Example: language 2 and form "Main" read section "2_Main".
    return ini_.sectionEntries(std::to_string(languageIndex) + "_" + std::string(formName));
}

std::vector<LanguageSil::Entry> LanguageSil::FormEntries(std::int32_t languageIndex,
                                                         std::string_view formName) const {
    std::vector<Entry> entries = SectionEntries(languageIndex, formName);
    // Language 0 has no further fallback, so an empty result is returned as is.
    if (!entries.empty() || languageIndex == 0) return entries;
    return SectionEntries(0, formName);
}

} // namespace ir::core
