/*
 * Reads and checks the text sources of the program's languages. ReadLanguageTexts turns
 * messages.txt into numbered texts and throws DataSourceError at the first bad section;
 * BuildLanguageIni then writes those texts into an ini with one section per language.
 * ReadFormTexts loads the form-text file and throws unless every form has one section per named
 * language, each with the same entry names. CheckTextsUsed and CheckFormNames compare the files
 * against names gathered elsewhere and return a fault text instead of throwing, which is empty
 * when nothing is wrong.
 */
#include "LanguageSources.h"

#include "DataSourceError.h"
#include "SourceDocument.h"
#include "TextSyntax.h"
#include "base/TextCodec.h"
#include "core/LanguageTexts.h"

#include <algorithm>
#include <optional>

namespace ir::mkdata {

namespace {

// The highest text number accepted as a section name.
constexpr std::int64_t kMaxTextNumber = 9999;

// The placeholders of a text in order ("%s", "%d"), which both languages must share.
std::string placeholders(std::string_view text) {
    // Each % and the character after it form one placeholder, and the scan steps past both, so
    // "%%" adds nothing. For example, "%d of %s (100%%)" gives "%d%s". A % as the last character
    // is ignored, and only one character after % is kept, so "%5d" counts as "%5".
    std::string found;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%') {
            if (text[i + 1] != '%') found += text.substr(i, 2);
            ++i;
        }
    return found;
}

bool isBlank(std::string_view text) {
    // An empty text counts as blank, so a missing en or zh, read as "", is caught by the same
    // test.
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// "[n_Form]": the language index and the form name.
std::optional<std::pair<std::int32_t, std::string>> formSection(const std::string& name) {
    // The first underscore splits the name: "1_Main_Form" gives language 1 and form "Main_Form",
    // while "_Main", "1_" and "x_Main" are no form sections.
    const std::size_t underscore = name.find('_');
    if (underscore == std::string::npos || underscore == 0) return std::nullopt;
    const auto index = ParseInteger(name.substr(0, underscore), 0, 99);
    if (!index || underscore + 1 >= name.size()) return std::nullopt;
    return std::pair{static_cast<std::int32_t>(*index), name.substr(underscore + 1)};
}

std::vector<std::string> languageNames(const base::IniFile& ini, const std::string& section) {
    std::vector<std::string> names;
    // Language_1, Language_2 and so on are read until the first missing or empty one, so names
    // after a gap are not seen.
    for (int i = 1;; ++i) {
        const std::string name = ini.readString(section, "Language_" + std::to_string(i));
        if (name.empty()) break;
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> lowerKeys(const base::IniFile& ini, const std::string& section) {
    std::vector<std::string> keys;
    for (const auto& [name, value] : ini.sectionEntries(section))
        keys.push_back(base::toLowerAscii(name));
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

std::vector<LanguageText> ReadLanguageTexts(const std::string& file) {
    const SourceDocument doc =
        ReadSourceDocument(ReadSourceFile(file), file, [](std::string_view) { return false; });
    std::vector<LanguageText> texts;
    for (const SourceSection& section : doc.sections) {
        RequireKnownKeys(doc, section, {"en", "zh", "use", "note"});
        const auto number = ParseInteger(section.name, 1, kMaxTextNumber);
        if (!number) throw DataSourceError(file, section.line, "a section is a text number from 1 to 9999");
        LanguageText text;
        text.number = static_cast<std::int32_t>(*number);
        text.line = section.line;
        text.english = section.value("en").value_or("");
        text.chinese = section.value("zh").value_or("");
        text.use = section.value("use").value_or("");
        text.note = section.value("note").value_or("");
        // The content checks run before the duplicate test, so a repeated section with bad content
        // reports that fault first.
        if (isBlank(text.english) || isBlank(text.chinese))
            throw DataSourceError(file, section.line, "text " + section.name + " needs en and zh");
        if (text.use.empty())
            throw DataSourceError(file, section.line, "say where text " + section.name + " is used");
        if (placeholders(text.english) != placeholders(text.chinese))
            throw DataSourceError(file, section.line, "the two languages have different placeholders");
        // Each number is searched linearly against the texts read so far, and the error points at
        // the second section with that number.
        for (const LanguageText& other : texts)
            if (other.number == text.number)
                throw DataSourceError(file, section.line, "the number is given twice");
        texts.push_back(std::move(text));
    }
    // Texts are sorted only after every section is read, so the file may list them in any order.
    std::sort(texts.begin(), texts.end(),
              [](const LanguageText& a, const LanguageText& b) { return a.number < b.number; });
    return texts;
}

base::IniFile BuildLanguageIni(const std::vector<LanguageText>& texts) {
    base::IniFile ini;
    // The ini starts from these comment lines; all English texts are then written under [1], and
    // after them all Chinese texts under [2].
    ini.loadFromText("; The numbered texts of the program: [1] English, [2] Simplified Chinese.\r\n"
                     "; Built by mkdata from data-src/texts/messages.txt; edit that file, not this one.\r\n");
    for (const LanguageText& text : texts)
        ini.writeString("1", core::LangTextKey(text.number), text.english);
    for (const LanguageText& text : texts)
        ini.writeString("2", core::LangTextKey(text.number), text.chinese);
    return ini;
}

base::IniFile ReadFormTexts(const std::string& file) {
    base::IniFile ini;
    ini.loadFromText(ReadSourceFile(file));
    const std::vector<std::string> names = languageNames(ini, "Language names");
    if (names.empty()) throw DataSourceError(file, 0, "[Language names] needs Language_1");
    // Each translated list [Language names_n] may be left out, but when present it must name as
    // many languages; n runs from 1 to the count minus 1.
    for (std::size_t n = 1; n < names.size(); ++n) {
        const std::string section = "Language names_" + std::to_string(n);
        if (ini.sectionExists(section) && languageNames(ini, section).size() != names.size())
            throw DataSourceError(file, 0, "[" + section + "] does not name every language");
    }
    std::map<std::string, std::vector<std::int32_t>> forms;
    for (const std::string& section : ini.sectionNames()) {
        // Every section whose name starts with "Language names" is skipped here, including the
        // translated lists.
        if (section.rfind("Language names", 0) == 0) continue;
        const auto form = formSection(section);
        if (!form) throw DataSourceError(file, 0, "[" + section + "] is no [language_Form] section");
        if (form->first >= static_cast<std::int32_t>(names.size()))
            throw DataSourceError(file, 0, "[" + section + "] is for a language the file does not name");
        // Forms are grouped under their lower-cased name, collecting the language index of each
        // section, so "0_Main" and "1_main" belong to one form.
        forms[base::toLowerAscii(form->second)].push_back(form->first);
    }
    for (const auto& [form, languages] : forms) {
        // A form needs one section per named language; with two names, for example, "0_Main" alone
        // fails.
        if (languages.size() != names.size())
            throw DataSourceError(file, 0, "form " + form + " lacks a language section");
        const std::string first = "0_" + form;
        // The language-0 section is the reference that every other language's section is compared
        // with.
        for (std::size_t n = 1; n < names.size(); ++n)
            if (lowerKeys(ini, first) != lowerKeys(ini, std::to_string(n) + "_" + form))
                throw DataSourceError(file, 0,
                                      "form " + form + " has other entries in language " + std::to_string(n));
    }
    return ini;
}

std::string CheckTextsUsed(const base::IniFile& languageIni,
                           const std::map<std::int32_t, std::string>& used) {
    std::string missing;
    // For each used number, only the first language lacking the text is reported before moving to
    // the next number; a line reads "text 12 (language 2), used at WHERE".
    for (const auto& [number, where] : used)
        for (std::int32_t language = 1; language <= kLanguageCount; ++language)
            if (isBlank(languageIni.readString(std::to_string(language), core::LangTextKey(number)))) {
                missing += "\n  text " + std::to_string(number) + " (language " + std::to_string(language) +
                           "), used at " + where;
                break;
            }
    // The heading is added only when something is missing, so an empty result means every used
    // text is present.
    return missing.empty() ? std::string() : "texts the code uses are missing:" + missing;
}

std::string CheckFormNames(const base::IniFile& formTexts, const std::set<std::string>& literals) {
    // Literals match form and component names ignoring ASCII case, found by a linear search.
    auto known = [&literals](const std::string& name) {
        return std::any_of(literals.begin(), literals.end(),
                           [&name](const std::string& l) { return base::equalsIgnoreAsciiCase(l, name); });
    };
    for (const std::string& section : formTexts.sectionNames()) {
        const auto form = formSection(section);
        // Sections that are no form section, such as the language-name lists, are not checked.
        if (!form) continue;
        if (!known(form->second)) return "[" + section + "]: no form is named " + form->second;
        for (const auto& [name, value] : formTexts.sectionEntries(section)) {
            const std::size_t dot = name.find('.');
            // Only entries named "Component.Property" are checked, by the part before the first
            // dot; entries without a dot and FONT entries pass.
            if (dot == std::string::npos) continue;
            const std::string component = name.substr(0, dot);
            if (base::equalsIgnoreAsciiCase(component, "FONT")) continue;
            if (known(component)) continue;
            // Only the first unknown name is returned, and the search stops there.
            std::string fault = "[" + section + "] ";
            fault += name;
            fault += ": no component is named ";
            return fault += component;
        }
    }
    return {};
}

} // namespace ir::mkdata
