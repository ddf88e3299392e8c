#include "main/models/PrintModule.h"

#include "main/models/LoadableModuleCheck.h"
#include "printmodule/api/PrintModuleApi.h"

#include <cstring>
#include <dlfcn.h>

namespace ir::main {

namespace {

int answerField(void* context, const char* fieldName, char* buffer, int capacity) noexcept {
    if (buffer == nullptr || capacity <= 0) return 0;
    buffer[0] = '\0';
    if (context == nullptr || fieldName == nullptr) return 0;
    try {
        const std::string text = static_cast<const PrintFieldSource*>(context)->value(fieldName);
        const std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return static_cast<int>(n);
    } catch (...) {
        // No exception may cross the print module's C boundary: the field prints empty.
        return 0;
    }
}

void translateForm(void* context, void* form) noexcept {
    if (context == nullptr || form == nullptr) return;
    try {
        (*static_cast<const std::function<void(void*)>*>(context))(form);
    } catch (...) {
        // No exception may cross the print module's C boundary: the form stays untranslated.
    }
}

// The library stays loaded exactly as long as the call. It is loaded from the file it was checked
// on (LoadableModuleCheck.h), so a file swapped after the check is never what runs.
class LoadedModule {
  public:
    explicit LoadedModule(const std::filesystem::path& file) : file_(OpenedModuleFile::open(file)) {
        if (file_.accepted()) handle_ = ::dlopen(file_.loadPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~LoadedModule() {
        if (handle_ != nullptr) ::dlclose(handle_);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    bool loaded() const { return handle_ != nullptr; }
    // The result of a call that could not load the module.
    PrintModuleResult notLoaded() const {
        if (file_.reason().empty()) return {};
        return {PrintModuleResult::Outcome::Refused, 0, file_.reason()};
    }
    template <typename Fn> Fn entry(const char* name) { return reinterpret_cast<Fn>(::dlsym(handle_, name)); }

  private:
    OpenedModuleFile file_;
    void* handle_ = nullptr;
};

} // namespace

std::filesystem::path PrintModule::defaultFile(const core::CoreState& core) {
    return core.appFile("data\\NVSPrint.so");
}

PrintModuleResult PrintModule::print(const std::filesystem::path& templateFile, void* parentWindow,
                                     const PrintFieldSource& fields, const std::string& pdfFile) const {
    LoadedModule module(file_);
    if (!module.loaded()) return module.notLoaded();
    const auto entry = module.entry<IrPrintLabelsFn>(IR_PRINT_LABELS_ENTRY);
    if (entry == nullptr) return {PrintModuleResult::Outcome::MissingEntry, 0, IR_PRINT_LABELS_ENTRY};
    char error[512] = {};
    const int code = entry(
        templateFile.string().c_str(), parentWindow, &answerField, const_cast<PrintFieldSource*>(&fields),
        pdfFile.empty() ? nullptr : pdfFile.c_str(), error, static_cast<int>(sizeof error));
    error[sizeof error - 1] = '\0';
    return {PrintModuleResult::Outcome::Ran, code, error};
}

PrintModuleResult PrintModule::editTemplate(const std::filesystem::path& templateFile, void* parentWindow,
                                            std::function<void(void* form)> translate) const {
    LoadedModule module(file_);
    if (!module.loaded()) return module.notLoaded();
    const auto entry = module.entry<IrEditTemplateFn>(IR_EDIT_TEMPLATE_ENTRY);
    if (entry == nullptr) return {PrintModuleResult::Outcome::MissingEntry, 0, IR_EDIT_TEMPLATE_ENTRY};
    const int code = entry(templateFile.string().c_str(), parentWindow, translate ? &translateForm : nullptr,
                           translate ? &translate : nullptr);
    return {PrintModuleResult::Outcome::Ran, code, {}};
}

} // namespace ir::main
