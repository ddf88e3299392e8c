/*
 * Routes chooser messages to the window prompts: tell shows an information box, ask a yes/no
 * question under the language's information caption.
 */
#include "library/forms/ChooserMessages.h"

#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/UserPrompts.h"

namespace ir::library::forms {

void ChooserMessages::tell(const std::string& text, const std::string& caption) const {
    prompts_.tell(text, caption, core::forms::MessageKind::Information);
}

bool ChooserMessages::ask(const std::string& question) const {
    return prompts_.askYesNo(question, core::GetLangMessage(core_, core::msg::kInformationCaption));
}

} // namespace ir::library::forms
