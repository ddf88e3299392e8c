#include "main/models/PrintTemplatePicker.h"

#include "base/FileIo.h"

#include <string>
#include <system_error>

namespace ir::main {

namespace {
// Templates are read up to 1 MiB; a larger default is handed over as it is, never copied.
constexpr std::size_t kMaxCopiedTemplateBytes = 1u << 20;
} // namespace

bool isSafePrintName(std::string_view printName) {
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

PrintTemplateChoice pickPrintTemplate(const core::CoreState& core, std::string_view printName,
                                      std::int32_t slotCount) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path fallback = core.appFile(slotCount < 5 ? "data\\pm4.frf" : "data\\pm6.frf");
    const bool safe = isSafePrintName(printName);
    fs::path own;
    if (safe) {
        own = core.appFile("data\\pm" + std::string(printName) + ".frf");
        if (fs::is_regular_file(own, ec)) return {own, false};
    }
    if (!fs::is_regular_file(fallback, ec)) return {fallback, true};
    // Written whole or not at all: a copy cut short by a crash would be a template every later
    // print refuses. The copy is the user's to edit, whatever the default's permissions.
    if (safe) {
        const auto bytes = base::readFileBytes(fallback, kMaxCopiedTemplateBytes);
        if (bytes && base::writeFileAtomic(own, *bytes)) return {own, false};
    }
    return {fallback, false};
}

} // namespace ir::main
