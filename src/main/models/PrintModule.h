#pragma once
// Loads the print module (data/NVSPrint.so in the program folder) for one call and frees it
// again, whatever the call did: print a template through the field answers, or open the
// template editor. A module other users could have changed, or a damaged one, is refused
// unloaded (LoadableModuleCheck.h).

#include "main/models/PrintFieldSource.h"

#include <filesystem>
#include <functional>
#include <string>

namespace ir::main {

struct PrintModuleResult {
    enum class Outcome { NoModule, Refused, MissingEntry, Ran };
    Outcome outcome = Outcome::NoModule;
    int code = 0;      // IrPrintResult of the entry point when it ran
    std::string error; // the module's reason of a failure; the missing entry's name; why refused
};

class PrintModule {
  public:
    explicit PrintModule(std::filesystem::path moduleFile) : file_(std::move(moduleFile)) {}
    static std::filesystem::path defaultFile(const core::CoreState& core);

    // pdfFile empty: the module's printer dialog asks where to print.
    PrintModuleResult print(const std::filesystem::path& templateFile, void* parentWindow,
                            const PrintFieldSource& fields, const std::string& pdfFile = {}) const;
    // translate is handed the editor's form (a QWidget*) before it shows.
    PrintModuleResult editTemplate(const std::filesystem::path& templateFile, void* parentWindow,
                                   std::function<void(void* form)> translate) const;

  private:
    std::filesystem::path file_;
};

} // namespace ir::main
