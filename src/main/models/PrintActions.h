#pragma once
// The print and template-editor actions without their window: pick the template, tell the user
// when it is missing (the module still runs, with the default's name), call the module, and turn
// what came back into the one message to show (empty: nothing to say).

#include "core/CoreState.h"
#include "core/Project.h"
#include "main/models/PrintModule.h"

#include <functional>
#include <string>

namespace ir::main {

struct PrintActionHooks {
    void* parentWindow = nullptr; // the main window, as the module's dialogs' owner
    std::string pdfFile;          // set: print to this PDF without the printer dialog
    std::function<void(const std::string& text, const std::string& caption)> show;
    std::function<void(void* form)> translate; // the editor's form before it shows
};

// modelName: what the status bar shows for the model (the NVSM field).
PrintModuleResult runPrintAction(const core::CoreState& core, const core::Project& project,
                                 const std::string& modelName, const PrintModule& module,
                                 const PrintActionHooks& hooks);
PrintModuleResult runTemplateEditorAction(const core::CoreState& core, const core::Project& project,
                                          const PrintModule& module, const PrintActionHooks& hooks);

// The message a result asks for, or an empty text.
std::string printResultMessage(const core::CoreState& core, const PrintModuleResult& result);

} // namespace ir::main
