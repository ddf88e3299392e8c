/*
 * Runs the print action and the template editor with hooks that parent their dialogs on the window
 * and show their messages as warnings through the prompts. Each call builds a PrintModule from its
 * default file for that call alone.
 */
#include "main/controllers/ProjectPrint.h"

#include "app/AppContext.h"
#include "core/forms/FormTranslator.h"
#include "core/forms/UserPrompts.h"
#include "main/models/PrintActions.h"
#include "main/models/PrintModule.h"

#include <QWidget>

namespace ir::main::controllers {

namespace {

PrintActionHooks hooksFor(core::forms::UserPrompts& prompts, QWidget* window) {
    PrintActionHooks hooks;
    hooks.parentWindow = window;
    // prompts is captured by reference; it holds while runPrintAction or runTemplateEditorAction
    // runs with these hooks.
    hooks.show = [&prompts](const std::string& text, const std::string& caption) {
        prompts.tell(text, caption, core::forms::MessageKind::Warning);
    };
    return hooks;
}

} // namespace

void printProject(app::AppContext& context, core::forms::UserPrompts& prompts, QWidget* window,
                  const std::string& modelName, const std::string& pdfFile) {
    PrintActionHooks hooks = hooksFor(prompts, window);
    hooks.pdfFile = pdfFile;
    runPrintAction(context.core(), context.project().CurrCodeInfo, modelName,
                   PrintModule(PrintModule::defaultFile(context.core())), hooks);
}

void openPrintEditor(app::AppContext& context, core::forms::UserPrompts& prompts, QWidget* window) {
    PrintActionHooks hooks = hooksFor(prompts, window);
    const core::CoreState& core = context.core();
    // The form arrives as void* and is cast back to QWidget for translateForm; core is captured by
    // reference for the length of the call.
    hooks.translate = [&core](void* form) { core::forms::translateForm(static_cast<QWidget*>(form), core); };
    runTemplateEditorAction(core, context.project().CurrCodeInfo, PrintModule(PrintModule::defaultFile(core)),
                            hooks);
}

} // namespace ir::main::controllers
