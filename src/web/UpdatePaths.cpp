/*
 * Turns listed update paths into places to write and names to fetch. UpdateTargetPath checks each
 * component and resolves the path under the program folder. It refuses any symlink along the way
 * and requires the canonical result to lie strictly below the folder. UpdateFileName and
 * UpdateFileUrl use only the last component, and the remaining helpers tell the download loop
 * which entries are the running program or the user's own files.
 */
#include "web/UpdatePaths.h"

#include "base/PathResolver.h"
#include "base/TextCodec.h"

#include <algorithm>
#include <system_error>

namespace ir::web {

namespace fs = std::filesystem;

namespace {

// Rejects empty components (from doubled, leading or trailing separators), dot names, colons and
// control characters.
bool componentIsSafe(std::string_view part) {
    if (part.empty() || part == "." || part == "..") return false;
    return std::none_of(part.begin(), part.end(),
                        [](char c) { return c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Whether inner lies strictly below outer; both canonical.
bool isBelow(const fs::path& inner, const fs::path& outer) {
    // With outer /opt/app, the inner path /opt/app/x gives true and /opt/app itself gives false
    // because nothing remains. /opt/apple also gives false because the element "apple" differs
    // from "app".
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        // A trailing separator of outer shows as an empty last element.
        if (o->empty() && std::next(o) == outer.end()) break;
        if (i == inner.end() || *i != *o) return false;
    }
    return i != inner.end();
}

} // namespace

std::string_view UpdateFileName(std::string_view listedPath) {
    const std::size_t slash = listedPath.find_last_of("\\/");
    return slash == std::string_view::npos ? listedPath : listedPath.substr(slash + 1);
}

std::optional<fs::path> UpdateTargetPath(const fs::path& appFolder, std::string_view listedPath) {
    if (listedPath.empty() || appFolder.empty()) return std::nullopt;
    std::size_t start = 0;
    std::size_t components = 0;
    // The loop runs up to size() inclusive so that the last component is checked too.
    for (std::size_t i = 0; i <= listedPath.size(); ++i) {
        if (i < listedPath.size() && listedPath[i] != '\\' && listedPath[i] != '/') continue;
        if (!componentIsSafe(listedPath.substr(start, i - start))) return std::nullopt;
        start = i + 1;
        ++components;
    }

    const fs::path target = ir::base::PathResolver(appFolder).resolve(listedPath);
    // Nothing is written through a link below the program folder, dangling or not: a link there
    // may name a place outside it or one of the user's own files under another name.
    fs::path at = target;
    // Walks up as many levels as the listed path has components, testing the target and each
    // folder it adds below the program folder.
    for (std::size_t i = 0; i < components; ++i, at = at.parent_path()) {
        std::error_code linkError;
        if (fs::is_symlink(fs::symlink_status(at, linkError))) return std::nullopt;
    }
    std::error_code ec;
    // weakly_canonical resolves the part that exists and keeps the rest, so targets that do not
    // exist yet can still be compared.
    const fs::path app = fs::weakly_canonical(appFolder, ec);
    if (ec) return std::nullopt;
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (ec || !isBelow(resolved, app)) return std::nullopt;
    // The resolved but uncanonicalized target is returned once every check has passed.
    return target;
}

std::string UpdateFileUrl(std::string_view baseUrl, std::string_view listedPath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url(baseUrl);
    for (const char ch : UpdateFileName(listedPath)) {
        const auto b = static_cast<unsigned char>(ch);
        // Unreserved characters pass and every other byte becomes %XX in uppercase hex, so "a
        // b.dll" becomes "a%20b.dll".
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
            b == '.' || b == '_' || b == '~') {
            url += ch;
        } else {
            url += '%';
            url += kHex[b >> 4];
            url += kHex[b & 0x0F];
        }
    }
    return url;
}

fs::path RunningProgramPath() {
    std::error_code ec;
    // On error the path is empty, and IsRunningProgram then returns false for every entry.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

bool IsRunningProgram(std::string_view listedPath, const fs::path& target, const fs::path& runningProgram) {
    if (runningProgram.empty()) return false;
    if (ir::base::equalsIgnoreAsciiCase(listedPath, runningProgram.filename().string())) return true;
    std::error_code ec;
    // Compares file identity, which catches the program under another listed name; an error, such
    // as a missing target, counts as a different file.
    return fs::equivalent(target, runningProgram, ec) && !ec;
}

bool IsUserOwnedFile(std::string_view listedPath) {
    const std::string_view name = UpdateFileName(listedPath);
    using ir::base::equalsIgnoreAsciiCase;
    for (const std::string_view own :
         {"MyDatabase.dat", "keyid.map", "keynameLib.dat", "config.ini", "ColorItems.clr"})
        if (equalsIgnoreAsciiCase(name, own)) return true;
    // History.dat and its numbered siblings.
    constexpr std::string_view kHistory = "History";
    constexpr std::string_view kDat = ".dat";
    // "History3.dat" and "history.DAT" match, while "History.txt" does not.
    return name.size() >= kHistory.size() + kDat.size() &&
           equalsIgnoreAsciiCase(name.substr(0, kHistory.size()), kHistory) &&
           equalsIgnoreAsciiCase(name.substr(name.size() - kDat.size()), kDat);
}

} // namespace ir::web
