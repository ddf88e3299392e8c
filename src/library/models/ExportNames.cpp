/*
 * Replaces refused characters in each name part, joins three parts into a base name, and probes
 * candidate paths through a caller-given existence test until one is free.
 */
#include "library/models/ExportNames.h"

namespace ir::library {

std::string safeNamePart(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        const bool refused = u < 32 || u == 127 || c == '/' || c == '\\' || c == ':' || c == '*' ||
                             c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
        out.push_back(refused ? '_' : c);
    }
    // An all-dot part such as ".." would name the parent folder, so it becomes "__".
    if (!out.empty() && out.find_first_not_of('.') == std::string::npos) out.assign(out.size(), '_');
    return out;
}

std::string exportBaseName(std::string_view brand, std::string_view device, std::string_view model) {
    return safeNamePart(brand) + "_" + safeNamePart(device) + "_" + safeNamePart(model);
}

std::optional<std::filesystem::path>
freeExportPath(const std::filesystem::path& folder, const std::string& base,
               const std::function<bool(const std::filesystem::path&)>& exists) {
    std::string name = base;
    for (int digit = 0; digit <= 10; ++digit) {
        std::filesystem::path candidate = folder / (name + ".txt");
        if (!exists(candidate)) return candidate;
        // Digits accumulate rather than replace: base.txt, base0.txt, base01.txt up to
        // base0123456789.txt, eleven tries in all.
        if (digit < 10) name.push_back(static_cast<char>('0' + digit));
    }
    return std::nullopt;
}

} // namespace ir::library
