/*
 * Both actions run the same steps. chooseTemplate picks the file and warns through hooks.show when
 * it is missing. The module is then called, and report turns the result into at most one error
 * message. printResultMessage alone decides whether anything is shown.
 */
#include "main/models/PrintActions.h"

#include "core/LanguageTexts.h"
#include "core/TextIds.h"
#include "main/models/PrintTemplatePicker.h"
#include "printmodule/api/PrintModuleApi.h"

namespace ir::main {

namespace {

std::filesystem::path chooseTemplate(const core::CoreState& core, const core::Project& project,
                                     const PrintActionHooks& hooks) {
    const PrintTemplateChoice choice = pickPrintTemplate(core, project.PrintName, project.SlotCount);
    // The warning does not stop the action: choice.file is returned and used either way.
    if (choice.missing && hooks.show)
        hooks.show(core::GetLangMessage(core, core::msg::kPrintTemplateMissing), "Error");
    return choice.file;
}

void report(const core::CoreState& core, const PrintModuleResult& result, const PrintActionHooks& hooks) {
    const std::string message = printResultMessage(core, result);
    // Without a show hook, messages are dropped; the result is still returned to the caller.
    if (!message.empty() && hooks.show) hooks.show(message, "Error");
}

} // namespace

std::string printResultMessage(const core::CoreState& core, const PrintModuleResult& result) {
    switch (result.outcome) {
    case PrintModuleResult::Outcome::NoModule:
        return {};
    case PrintModuleResult::Outcome::Refused:
        return core::GetLangMessage(core, core::msg::kPrintModuleNotLoaded, {result.error});
    case PrintModuleResult::Outcome::MissingEntry:
        return core::GetLangMessage(core, core::msg::kPrintEntryMissing, {result.error});
    case PrintModuleResult::Outcome::Ran:
        break;
    }
    // A module that ran is reported only when its code is neither done nor cancelled, and then
    // with the text it wrote into error.
    if (result.code == IrPrintDone || result.code == IrPrintCancelled) return {};
    return core::GetLangMessage(core, core::msg::kPrintFailed, {result.error});
}

PrintModuleResult runPrintAction(const core::CoreState& core, const core::Project& project,
                                 const std::string& modelName, const PrintModule& module,
                                 const PrintActionHooks& hooks) {
    const std::filesystem::path file = chooseTemplate(core, project, hooks);
    // The header is read from print.ini on every print. fields keeps a reference to project, which
    // outlives this call.
    const PrintFieldSource fields(project, readPrintHeader(core), modelName);
    PrintModuleResult result = module.print(file, hooks.parentWindow, fields, hooks.pdfFile);
    report(core, result, hooks);
    return result;
}

PrintModuleResult runTemplateEditorAction(const core::CoreState& core, const core::Project& project,
                                          const PrintModule& module, const PrintActionHooks& hooks) {
    const std::filesystem::path file = chooseTemplate(core, project, hooks);
    PrintModuleResult result = module.editTemplate(file, hooks.parentWindow, hooks.translate);
    report(core, result, hooks);
    return result;
}

} // namespace ir::main
