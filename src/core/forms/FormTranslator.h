#pragma once
// Puts the texts of Data\Language.sil on a Qt form, by objectName (the form's section is
// [language_FormObjectName]; components are found by objectName, ignoring case).
//
// Property names are those the language files use:
//   Caption  window title of the form; text of buttons, labels and actions; title of group
//            boxes and menus; tab text of a tab page
//   Hint     tool tip
//   Items    entries of a combo box or list (the selected entry is kept)
//   Lines    lines of a plain-text or rich-text edit
//   Width, Height, Left, Top   geometry in pixels
// and any other writable Qt property (int, 64-bit int, string, string list) by its own name.
// Grids are QTableViews: Grid.COLWIDTHS[n] sets a column width, Grid.COL[n].Heading a header.

#include "core/CoreState.h"

#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ir::core::forms {

class FormTranslator {
  public:
    // owner may be null: then only the language names can be loaded.
    explicit FormTranslator(QWidget* owner);

    std::vector<std::string> languages;
    // The program folder that holds Data\Language.sil.
    std::filesystem::path folder;
    // The parsed file when the caller has it already; otherwise Folder's is read.
    std::shared_ptr<const LanguageSil> languageFile;
    // The language last applied, 0-based; -1 before the first.
    std::int32_t languageIndex = -1;

    void setLanguage(std::int32_t index);
    // The form's section of LanguageIndex, or language 0 when that section is empty.
    void apply();
    void applyDefault();
    // One Name=Value entry; anything that does not fit is passed over.
    void applyEntry(std::string_view name, std::string_view value);
    void loadLanguageNamesIn(std::int32_t n);

  private:
    std::shared_ptr<const LanguageSil> file() const;
    void applyEntries(const std::vector<std::pair<std::string, std::string>>& entries);
    QWidget* owner_;
};

// The texts of the current language (LangIndex) on form.
void translateForm(QWidget* form, const CoreState& core);

} // namespace ir::core::forms
