#pragma once
// The language sources (data-src/texts) and the two files built from them.
//
// messages.txt: one [number] section per numbered text of data/Language.ini, with
//   en = the English text (language 1)      zh = the Simplified Chinese text (language 2)
//   use = where the program shows it         note = anything a translator must know
// A "%s" in a text is filled by the program; both languages hold the same placeholders.
//
// Language.sil.txt: data/Language.sil itself as readable UTF-8 (the builder writes it GB18030):
//   [Language names] Language_1, Language_2 ...; [Language names_n] the same names in language n;
//   [n_FormName] Name=Value entries of language n (0-based) for the form FormName.

#include "base/IniFile.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ir::mkdata {

// Language 1 is English, language 2 Simplified Chinese.
inline constexpr std::int32_t kLanguageCount = 2;

struct LanguageText {
    std::int32_t number = 0;
    std::string english;
    std::string chinese;
    std::string use;
    std::string note;
    std::int32_t line = 0;
};

// In number order. Throws DataSourceError for a section that is no number from 1 to 9999, a text
// missing in a language, texts whose placeholders differ, and unknown keys.
std::vector<LanguageText> ReadLanguageTexts(const std::string& file);

// data/Language.ini: [1] the English texts, [2] the Chinese ones, keys con_str + the number.
base::IniFile BuildLanguageIni(const std::vector<LanguageText>& texts);

// The form-text source, checked: the language names end at the first gap and every language has
// the same form sections with the same entry names. Throws DataSourceError.
base::IniFile ReadFormTexts(const std::string& file);

// Empty when every number has a text in every language of the file; else the numbers missing,
// each with where the code uses it.
std::string CheckTextsUsed(const base::IniFile& languageIni, const std::map<std::int32_t, std::string>& used);

// Empty when every form and component the form texts name is a name the sources give (literals);
// else the first unknown one.
std::string CheckFormNames(const base::IniFile& formTexts, const std::set<std::string>& literals);

} // namespace ir::mkdata
