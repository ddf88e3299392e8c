/*
 * Reads the factory database's two source files into one FactorySources: factory.txt first, then
 * codes.txt, each parsed by ReadSourceDocument and then checked section by section and row by row.
 * Every fault throws DataSourceError naming the file and the line (0 for the whole file), so a
 * half-filled FactorySources never reaches the caller. factory.txt must hold a [database] section
 * and at least one device-type row. codes.txt pairs code numbers and collection files one to one
 * in both directions.
 */
#include "FactorySources.h"

#include "DataSourceError.h"
#include "SourceDocument.h"
#include "TextSyntax.h"
#include "core/RemoteDbFile.h"

#include <algorithm>

namespace ir::mkdata {

namespace {

// Accepts 1 .. kDeviceNameCapacity printable ASCII characters with no blank and no lower-case
// letter, so digits and punctuation pass: "DVD" and "TV_2" pass, while "Tv" and "" fail.
bool isDeviceTypeName(const std::string& name) {
    return !name.empty() && name.size() <= core::kDeviceNameCapacity &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return c > ' ' && c < 0x7F && !(c >= 'a' && c <= 'z'); });
}

// A relative path of plain folder names: no "..", no root, no empty part.
bool isPlainRelative(const std::string& path) {
    // Rejecting a leading or trailing "/" and any backslash here leaves the loop only the parts
    // between slashes to check; "TVs/" fails at this point.
    if (path.empty() || path.front() == '/' || path.back() == '/' || path.find('\\') != std::string::npos)
        return false;
    // The bound "<=" lets the last part be checked. For "TVs/Samsung" the parts are "TVs" and
    // "Samsung", and then start becomes 12, past the size of 11. "a//b" fails on its empty middle
    // part, and "a/../b" fails on "..".
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

void readFactoryFile(const std::string& file, FactorySources& sources) {
    // The callback answers true for the two sections read as rows below; [database] is read by key
    // instead.
    const SourceDocument doc = ReadSourceDocument(ReadSourceFile(file), file, [](std::string_view section) {
        return section == "device types" || section == "brands";
    });
    // Set wherever [database] appears in the file, so the check after the loop can demand it
    // independently of section order.
    bool database = false;
    for (const SourceSection& section : doc.sections) {
        if (section.name == "database") {
            RequireKnownKeys(doc, section, {"version", "collection"});
            const SourceEntry* version = section.entry("version");
            const SourceEntry* collection = section.entry("collection");
            if (!version || !collection)
                throw DataSourceError(file, section.line, "needs version and collection");
            // Limiting the range to 0 .. 0xFFFFFFFF makes the cast to 32 bits below exact.
            const auto number = ParseInteger(version->value, 0, 0xFFFFFFFFll);
            if (!number) throw DataSourceError(file, version->line, "the version is 0 .. 4294967295");
            if (!isPlainRelative(collection->value))
                throw DataSourceError(file, collection->line, "the collection is a folder under data-src");
            sources.version = static_cast<std::uint32_t>(*number);
            sources.collection = collection->value;
            database = true;
        } else if (section.name == "device types") {
            for (const SourceRow& row : section.rows) {
                if (row.cells.size() != 2)
                    throw DataSourceError(file, row.line, "a row is a folder and a device type");
                if (!isPlainRelative(row.cells[0]))
                    throw DataSourceError(file, row.line,
                                          "'" + row.cells[0] + "' is no folder of the collection");
                if (!isDeviceTypeName(row.cells[1]))
                    throw DataSourceError(file, row.line, "a device type is 1 .. 8 characters, upper case");
                // A folder may appear only once, but a device type may repeat. Its first row adds
                // it to deviceTypes, which keeps the order of first mention: rows "TVs TV",
                // "Projectors TV", "DVD_Players DVD" give TV, DVD.
                for (const DeviceFolder& other : sources.deviceFolders)
                    if (other.folder == row.cells[0])
                        throw DataSourceError(file, row.line, "folder " + row.cells[0] + " is given twice");
                sources.deviceFolders.push_back({row.cells[0], row.cells[1]});
                if (std::find(sources.deviceTypes.begin(), sources.deviceTypes.end(), row.cells[1]) ==
                    sources.deviceTypes.end())
                    sources.deviceTypes.push_back(row.cells[1]);
            }
        } else if (section.name == "brands") {
            for (const SourceRow& row : section.rows) {
                // The brand name must be non-empty; emplace's false second result signals a brand
                // folder already given.
                if (row.cells.size() != 2 || row.cells[1].empty())
                    throw DataSourceError(file, row.line, "a row is a brand folder and the brand's name");
                if (!sources.brandNames.emplace(row.cells[0], row.cells[1]).second)
                    throw DataSourceError(file, row.line, "brand folder " + row.cells[0] + " is given twice");
            }
        } else {
            throw DataSourceError(file, section.line, "expected [database], [device types] or [brands]");
        }
    }
    if (!database) throw DataSourceError(file, 0, "no [database]");
    if (sources.deviceFolders.empty()) throw DataSourceError(file, 0, "no [device types] rows");
}

// codeNumbers (by file) and the local byNumber (by number) together keep the mapping one to one. A
// reused number is reported with the file that already holds it. A codes.txt without sections
// leaves codeNumbers empty without an error.
void readCodesFile(const std::string& file, FactorySources& sources) {
    const SourceDocument doc = ReadSourceDocument(
        ReadSourceFile(file), file, [](std::string_view section) { return section == "codes"; });
    std::map<std::int32_t, std::string> byNumber;
    for (const SourceSection& section : doc.sections) {
        if (section.name != "codes") throw DataSourceError(file, section.line, "expected [codes]");
        for (const SourceRow& row : section.rows) {
            if (row.cells.size() != 2)
                throw DataSourceError(file, row.line, "a row is a code number and a file");
            // The range 1 .. kMaxFactoryCodeNumber fits 16 bits, so the cast to int32 that follows
            // is exact.
            const auto number = ParseInteger(row.cells[0], 1, kMaxFactoryCodeNumber);
            if (!number) throw DataSourceError(file, row.line, "a code number is 1 .. 65535");
            if (!isPlainRelative(row.cells[1]))
                throw DataSourceError(file, row.line, "'" + row.cells[1] + "' is no file of the collection");
            const auto code = static_cast<std::int32_t>(*number);
            if (const auto it = byNumber.find(code); it != byNumber.end())
                throw DataSourceError(file, row.line,
                                      "code " + row.cells[0] + " is also " + it->second + "'s");
            if (!sources.codeNumbers.emplace(row.cells[1], code).second)
                throw DataSourceError(file, row.line, row.cells[1] + " has a code number already");
            byNumber.emplace(code, row.cells[1]);
        }
    }
}

} // namespace

FactorySources ReadFactorySources(const std::filesystem::path& folder) {
    FactorySources sources;
    // factory.txt is read first, so its faults are reported before any fault of codes.txt.
    readFactoryFile((folder / "factory.txt").string(), sources);
    readCodesFile((folder / "codes.txt").string(), sources);
    return sources;
}

} // namespace ir::mkdata
