/*
 * Opens the family's help page. UsbMode picks the page name's language text, and resolveHelpPage
 * checks it under the Help folder. An Ok page opens in the browser; any other check is told as a
 * warning.
 */
#include "main/controllers/HelpOpening.h"

#include "core/CoreState.h"
#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "core/forms/UserPrompts.h"
#include "main/models/HelpPage.h"

namespace ir::main::controllers {

void openHelp(const core::CoreState& core, core::forms::UserPrompts& prompts) {
    const std::string name =
        core::GetLangMessage(core, core.UsbMode == 1 ? core::msg::kHelpPageSerial : core::msg::kHelpPageHid);
    const HelpPage page = resolveHelpPage(core.appFile("Help"), name);
    if (page.check == HelpPageCheck::Ok) {
        prompts.openAddress(page.file.string());
        return;
    }
    // Every check other than Ok and Outside is told as missing.
    const std::int32_t text =
        page.check == HelpPageCheck::Outside ? core::msg::kHelpFileOutside : core::msg::kHelpFileMissing;
    prompts.tell(core::GetLangMessage(core, text, {name}),
                 core::GetLangMessage(core, core::msg::kInformationCaption),
                 core::forms::MessageKind::Warning);
}

} // namespace ir::main::controllers
