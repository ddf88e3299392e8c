/*
 * Reads seed.json from a folder and hands its three sections to CodeLists: settings by name,
 * shared code sets read from device texts inside the folder, and factory download entries.
 * seedFrom rejects a missing, oversize or non-object file outright and marks the report
 * unreadable. After that, a bad section or entry only adds a line to report.problems and is
 * skipped, so the entries after it are still loaded. The report's counters count only what was
 * handed to CodeLists.
 */
#include "server/Seeder.h"

#include "server/DeviceTextHeader.h"
#include "server/UploadRoutes.h"
#include "server/WireText.h"

#include <fstream>

namespace ir::server {

namespace {

// This is 16 MiB. seed.json is read whole into memory and then parsed, so this caps what parsing
// must take in.
constexpr std::uintmax_t kMaxSeedJsonBytes = std::uintmax_t{16} << 20;

std::optional<std::string> readFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    std::error_code ec;
    // A missing path, a non-regular file, an error reading the size and a size over maxBytes all
    // give nothing.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > maxBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A read that stops short leaves the stream failed, so a file that shrank after its size was
    // taken gives nothing rather than zero padding.
    if (!in) return std::nullopt;
    return bytes;
}

// A relative path that stays inside the seed folder.
bool isInsideName(const std::filesystem::path& relative) {
    // The path arrives after lexically_normal, so "codes/../x.txt" has already become "x.txt" and
    // passes, while "../x.txt" keeps its ".." and is refused.
    if (relative.empty() || relative.is_absolute()) return false;
    for (const auto& part : relative)
        if (part == ".." || part == ".") return false;
    return true;
}

std::string textOf(const nlohmann::json& object, const char* key, std::string_view fallback = {}) {
    const auto it = object.find(key);
    // A missing key or a value of another JSON type gives the fallback, so "provider": 5 reads as
    // "irremote" for that entry.
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

std::int64_t countOf(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    // Missing keys and non-integer values, floating-point ones included, count as 0.
    return it != object.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

} // namespace

SeedReport Seeder::seedFrom(const std::filesystem::path& dir) {
    SeedReport report;
    const auto text = readFile(dir / kSeedFile, kMaxSeedJsonBytes);
    if (!text) {
        report.readable = false;
        report.problems.push_back((dir / kSeedFile).string() + ": missing or too large");
        return report;
    }
    // With exceptions off, bad JSON comes back as a discarded value instead of throwing.
    const nlohmann::json seed = nlohmann::json::parse(*text, nullptr, false);
    if (seed.is_discarded() || !seed.is_object()) {
        report.readable = false;
        report.problems.push_back((dir / kSeedFile).string() + ": not a JSON object");
        return report;
    }
    // Each section is optional, and a missing one adds no problem.
    if (const auto it = seed.find("settings"); it != seed.end()) seedSettings(*it, report);
    if (const auto it = seed.find("shared"); it != seed.end()) seedShared(dir, *it, report);
    if (const auto it = seed.find("sysdown"); it != seed.end()) seedSysDown(*it, report);
    return report;
}

void Seeder::seedSettings(const nlohmann::json& settings, SeedReport& report) {
    if (!settings.is_object()) {
        report.problems.push_back("settings: not an object");
        return;
    }
    for (const auto& [name, value] : settings.items()) {
        // Only the two known names are stored; any other name is reported and ignored.
        if (name != CodeLists::kTips && name != CodeLists::kShowAll) {
            report.problems.push_back("settings: unknown name " + name);
        } else if (!value.is_number_integer()) {
            report.problems.push_back("settings: " + name + " is not an integer");
        } else {
            lists_.setSetting(name, value.get<std::int64_t>());
            ++report.settings;
        }
    }
}

void Seeder::seedShared(const std::filesystem::path& dir, const nlohmann::json& entries, SeedReport& report) {
    if (!entries.is_array()) {
        report.problems.push_back("shared: not an array");
        return;
    }
    for (const auto& entry : entries) {
        // A non-object entry yields an empty name and is reported with the same line as an entry
        // that has no "file".
        const std::string file = entry.is_object() ? textOf(entry, "file") : std::string();
        const std::filesystem::path relative = std::filesystem::path(file).lexically_normal();
        if (file.empty() || !isInsideName(relative)) {
            report.problems.push_back("shared: an entry without a file inside the seed folder");
            continue;
        }
        // Each code text is held to the upload size limit, and any NUL byte marks it as binary.
        const auto bytes = readFile(dir / relative, UploadRoutes::kMaxTextBytes);
        if (!bytes || bytes->find('\0') != std::string::npos) {
            report.problems.push_back(file + ": missing, too large or binary");
            continue;
        }
        // The device header is read from, and the body stored as, the text after ToUtf8Text, not
        // the raw file bytes.
        const std::string body = ToUtf8Text(*bytes);
        const auto header = ReadDeviceTextHeader(body);
        if (!header || (header->brand.empty() && header->model.empty())) {
            report.problems.push_back(file + ": not a device text with a brand or model");
            continue;
        }
        // The key is "seed:" plus the normalized path with forward slashes, so
        // "codes/./sony-tv.txt" and "codes/sony-tv.txt" give the same key. That shared key is what
        // lets a rerun replace the earlier entry.
        lists_.putShared("seed:" + relative.generic_string(), *header, textOf(entry, "provider", "irremote"),
                         countOf(entry, "downloads"), body);
        ++report.sharedCodes;
    }
}

void Seeder::seedSysDown(const nlohmann::json& entries, SeedReport& report) {
    if (!entries.is_array()) {
        report.problems.push_back("sysdown: not an array");
        return;
    }
    for (const auto& entry : entries) {
        if (!entry.is_object()) {
            report.problems.push_back("sysdown: an entry that is not an object");
            continue;
        }
        // The fields are filled in SysDownEntry's member order: brand from pp, model from xh, and
        // then dev, code and ct. Absent texts read as empty and absent numbers as 0.
        SysDownEntry e{textOf(entry, "pp"), textOf(entry, "xh"), textOf(entry, "dev"), countOf(entry, "code"),
                       countOf(entry, "ct")};
        if (e.brand.empty() || e.model.empty()) {
            report.problems.push_back("sysdown: an entry without pp or xh");
            continue;
        }
        lists_.putSysDown(e);
        ++report.sysDownEntries;
    }
}

} // namespace ir::server
