#pragma once
// Data\Language.sil: the form texts of every language.
//
//   [Language names]     Language_1, Language_2 ... names in the base language; the list ends at
//                        the first missing or empty value
//   [Language names_n]   the same names written in language n (n = 1, 2 ...)
//   [n_FormName]         Name=Value entries of language n (0-based) for the form FormName

#include "base/IniFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ir::core {

class LanguageSil {
  public:
    using Entry = ir::base::IniFile::Entry;

    // Reads folder's Data\Language.sil (names matched without regard to case).
    explicit LanguageSil(const std::filesystem::path& folder);

    bool exists() const { return exists_; }

    std::vector<std::string> LoadLanguageNames() const;
    // Names written in language n; the base names for n = 0 or when that section has none.
    std::vector<std::string> LoadLanguageNamesIn(std::int32_t n) const;

    // Entries of [languageIndex_formName] in file order.
    std::vector<Entry> SectionEntries(std::int32_t languageIndex, std::string_view formName) const;
    // What a form shows in a language: its own section when that has entries or is language 0,
    // else the language-0 section.
    std::vector<Entry> FormEntries(std::int32_t languageIndex, std::string_view formName) const;

  private:
    std::vector<std::string> namesOf(std::string_view section) const;

    ir::base::IniFile ini_;
    bool exists_ = false;
};

class CoreState;

// The parsed file of core's program folder, read once and again only when the file's write time
// changed since (an update replaced it): forms open without parsing the whole file each time.
std::shared_ptr<const LanguageSil> LanguageSilOf(const CoreState& core);

// The file's path under a program folder.
std::filesystem::path LanguageSilPath(const std::filesystem::path& folder);

} // namespace ir::core
