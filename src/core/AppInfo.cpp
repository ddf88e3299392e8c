/*
 * Reads and updates the Name=Value lines of data\App.info in the program folder. Every call
 * reloads the whole file (at most 1 MiB), converted from GB18030 to UTF-8. A read takes the first
 * line whose name matches. A write changes, removes or appends that line, then saves every line
 * with CR LF, back in GB18030, through an atomic write.
 */
#include "core/AppInfo.h"

#include "base/FileIo.h"
#include "base/TextCodec.h"
#include "core/CoreState.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace ir::core {

namespace {

constexpr std::size_t kMaxAppInfoBytes = 1u << 20;

std::filesystem::path appInfoPath(const CoreState& core) {
    return core.appFile("data\\App.info");
}

std::vector<std::string> loadLines(const CoreState& core) {
    std::vector<std::string> lines;
    const auto bytes = ir::base::readFileBytes(appInfoPath(core), kMaxAppInfoBytes);
    // When readFileBytes returns nothing, the file counts as having no lines.
    if (!bytes) return lines;
    const std::string text =
        ir::base::gbToUtf8(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end;
        // CR LF, a lone CR or a lone LF each end one line, so "a\r\nb" gives two lines, while
        // "a\n\nb" keeps the empty line between them.
        if (pos < text.size()) pos += text.compare(pos, 2, "\r\n") == 0 ? 2 : 1;
    }
    return lines;
}

bool nameMatches(const std::string& line, std::string_view name) {
    // Lines without '=' never match. The name is everything before the first '=', untrimmed.
    const std::size_t eq = line.find('=');
    return eq != std::string::npos &&
           ir::base::equalsIgnoreAsciiCase(std::string_view(line).substr(0, eq), name);
}

} // namespace

std::string ReadAppInfo(const CoreState& core, std::string_view name) {
    for (const std::string& line : loadLines(core))
        if (nameMatches(line, name)) return line.substr(line.find('=') + 1);
    return {};
}

bool WriteAppInfo(const CoreState& core, std::string_view name, std::string_view value) {
    // A name containing '=' or a line end would break the line format, so it is refused.
    if (name.empty() || name.find_first_of("=\r\n") != std::string_view::npos) return false;
    std::string clean(value);
    // Line ends in the value become blanks, so the value stays on its own line.
    std::replace_if(
        clean.begin(), clean.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');

    std::vector<std::string> lines = loadLines(core);
    const auto it = std::find_if(lines.begin(), lines.end(),
                                 [&](const std::string& line) { return nameMatches(line, name); });
    if (clean.empty()) {
        if (it != lines.end()) lines.erase(it);
    } else if (it != lines.end()) {
        *it = it->substr(0, it->find('=') + 1) + clean;
    } else {
        lines.push_back(std::string(name) + "=" + clean);
    }

    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    const std::filesystem::path path = appInfoPath(core);
    std::error_code ec;
    // An error here is ignored, and the write that follows reports any failure.
    std::filesystem::create_directories(path.parent_path(), ec);
    return ir::base::writeFileAtomic(path, ir::base::utf8ToGb(text));
}

} // namespace ir::core
