#include "main/models/PrintTemplatePicker.h"

#include <string>
#include <system_error>

namespace ir::main {

bool IsSafePrintName(std::string_view printName) {
    if (printName.empty() || printName.find("..") != std::string_view::npos) return false;
    for (const char c : printName) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes of a multi-byte UTF-8 character are kept: they are never separators.
        if (u < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
            c == '>' || c == '|' || u == 0x7F)
            return false;
    }
    return true;
}

PrintTemplateChoice PickPrintTemplate(const core::CoreState& core, std::string_view printName,
                                      std::int32_t slotCount) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path fallback = core.appFile(slotCount < 5 ? "data\\pm4.frf" : "data\\pm6.frf");
    const bool safe = IsSafePrintName(printName);
    fs::path own;
    if (safe) {
        own = core.appFile("data\\pm" + std::string(printName) + ".frf");
        if (fs::is_regular_file(own, ec)) return {own, false};
    }
    if (!fs::is_regular_file(fallback, ec)) return {fallback, true};
    if (safe) {
        fs::copy_file(fallback, own, fs::copy_options::overwrite_existing, ec);
        if (!ec && fs::is_regular_file(own, ec)) return {own, false};
    }
    return {fallback, false};
}

} // namespace ir::main
