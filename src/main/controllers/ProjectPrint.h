#pragma once
// Printing the project's labels and editing the label template, each through the print module
// (loaded for the one call); what the module reports is told through the prompts.

#include <string>

class QWidget;

namespace ir::app {
class AppContext;
}
namespace ir::core::forms {
class UserPrompts;
}

namespace ir::main::controllers {

// modelName: the model as the status line shows it; pdfFile set: printed to it without the
// printer dialog.
void printProject(app::AppContext& context, core::forms::UserPrompts& prompts, QWidget* window,
                  const std::string& modelName, const std::string& pdfFile);
// The template editor, its form in the current language.
void openPrintEditor(app::AppContext& context, core::forms::UserPrompts& prompts, QWidget* window);

} // namespace ir::main::controllers
