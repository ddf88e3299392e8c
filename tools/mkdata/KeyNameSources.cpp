/*
 * Reads the three key-name sources of a folder into KeyNameSources and answers questions about the
 * names they hold. Each reader parses its file with ReadSourceDocument, checks every value and
 * throws DataSourceError with the file and line of the first fault, so a source loads whole or not
 * at all. Groups are read in two passes because a group may copy another one that appears later,
 * while the alias and macro readers work row by row. IsKnownKeyName and KeyNameLibraryNames only
 * read the loaded sources, and they compare names ignoring ASCII case.
 */
#include "KeyNameSources.h"

#include "DataSourceError.h"
#include "SourceDocument.h"
#include "TextSyntax.h"
#include "base/TextCodec.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <functional>

namespace ir::mkdata {

namespace {

// Library names are cut to 13 bytes, the text room of a 14-byte keynameLib entry.
constexpr std::size_t kLibraryNameCapacity = 13;

// The size in bytes after base::utf8ToGb, so the alias length limit is measured in the converted
// encoding rather than in UTF-8.
std::size_t gbSize(std::string_view utf8) {
    return base::utf8ToGb(utf8).size();
}

void readGroups(const std::string& file, core::KeyNameGroupList& groups) {
    // The predicate is false for every section, so each [group] is read from key = value entries,
    // never as rows.
    const SourceDocument doc =
        ReadSourceDocument(ReadSourceFile(file), file, [](std::string_view) { return false; });
    // A group may copy another one given anywhere in the file ("like"), so the copies are made
    // once every group is read.
    struct Pending {
        const SourceEntry* like = nullptr;
        std::vector<std::pair<std::size_t, std::string>> columns;
        bool done = false;
    };
    std::vector<Pending> pending;
    for (const SourceSection& section : doc.sections) {
        // substr(0, 6) of a shorter name is the whole name, so a section such as "[grp]" fails
        // this test instead of throwing.
        if (section.name.substr(0, 6) != "group ")
            throw DataSourceError(file, section.line, "expected [group NAME]");
        core::KeyNameGroup group;
        group.GroupName = engine::TrimAscii(section.name.substr(6));
        if (group.GroupName.empty()) throw DataSourceError(file, section.line, "a group needs a name");
        // Names are compared ignoring ASCII case, so [group TV] and [group tv] clash.
        for (const core::KeyNameGroup& other : groups)
            if (base::equalsIgnoreAsciiCase(other.GroupName, group.GroupName))
                throw DataSourceError(file, section.line, "group " + group.GroupName + " is given twice");
        Pending work;
        for (const SourceEntry& entry : section.entries) {
            if (entry.key == "like") {
                // If 'like' is given more than once in a section, only the last one is kept.
                work.like = &entry;
                continue;
            }
            // Any key other than 'like' must be a column number; the value "-" stores an empty
            // name, so a copied column can be cleared.
            const auto column = ParseInteger(entry.key, 0, core::kKeyNameColumns - 1);
            if (!column) throw DataSourceError(file, entry.line, "a column is 0 .. 85");
            work.columns.emplace_back(static_cast<std::size_t>(*column),
                                      entry.value == "-" ? "" : entry.value);
        }
        // groups and pending grow together, so pending[i] belongs to groups[i] while groups starts
        // empty, as ReadKeyNameSources passes it.
        groups.push_back(std::move(group));
        pending.push_back(std::move(work));
    }
    if (groups.empty()) throw DataSourceError(file, 0, "no [group]");

    // Works depth first: a group's base is finished first, its KeyNames are copied whole, and then
    // the group's own columns are written over them. For example, B with "like = A" and "5 =
    // POWER" gets all of A's columns and then POWER in column 5.
    std::function<void(std::size_t, std::size_t)> resolve = [&](std::size_t i, std::size_t depth) {
        if (pending[i].done) return;
        // A chain without a ring visits each group at most once, so a depth beyond the group count
        // means the 'like' links loop. Because done is set only after the base returns, a ring
        // would otherwise recurse without end.
        if (depth > groups.size())
            throw DataSourceError(file, pending[i].like->line, "the 'like' groups form a ring");
        if (const SourceEntry* like = pending[i].like) {
            const auto base = std::find_if(groups.begin(), groups.end(), [&](const core::KeyNameGroup& g) {
                return base::equalsIgnoreAsciiCase(g.GroupName, like->value);
            });
            if (base == groups.end()) throw DataSourceError(file, like->line, "no group " + like->value);
            const auto b = static_cast<std::size_t>(base - groups.begin());
            resolve(b, depth + 1);
            // The copy comes after the base is resolved, so in a chain such as C like B like A, C
            // sees A's columns through B.
            groups[i].KeyNames = groups[b].KeyNames;
        }
        for (const auto& [column, name] : pending[i].columns)
            groups[i].KeyNames[column] = name;
        pending[i].done = true;
    };
    // Every group is resolved, including those already finished as another group's base; for
    // those, done makes the call return at once.
    for (std::size_t i = 0; i < groups.size(); ++i)
        resolve(i, 0);
}

void readAliases(const std::string& file, core::KeyCareEntries& records) {
    // Only the [aliases] section is read as rows of cells.
    const SourceDocument doc =
        ReadSourceDocument(ReadSourceFile(file), file, [](std::string_view s) { return s == "aliases"; });
    for (const SourceSection& section : doc.sections) {
        if (section.name != "aliases") throw DataSourceError(file, section.line, "expected [aliases]");
        for (const SourceRow& row : section.rows) {
            // Cell 0 is the KeyID and the cells after it are names, so a row holds from 2 up to 1
            // + kKeyCareNames cells.
            if (row.cells.size() < 2)
                throw DataSourceError(file, row.line, "a record needs a KeyID and a name");
            if (row.cells.size() > 1 + core::kKeyCareNames)
                throw DataSourceError(file, row.line, "at most 32 names per record");
            const auto keyId = ParseInteger(row.cells[0], 0, 254);
            if (!keyId) throw DataSourceError(file, row.line, "the KeyID is 0 .. 254");
            core::KeyCareEntry record;
            record.KeyId = static_cast<std::uint8_t>(*keyId);
            // KeyIDs must be unique across all rows.
            for (const core::KeyCareEntry& other : records)
                if (other.KeyId == record.KeyId)
                    throw DataSourceError(file, row.line, "KeyID " + row.cells[0] + " has a record already");
            for (std::size_t i = 1; i < row.cells.size(); ++i) {
                const std::string& name = row.cells[i];
                // The length is measured by gbSize, and a name too long in that encoding is
                // rejected, not cut.
                if (name.empty() || gbSize(name) > core::kKeyCareNameCapacity)
                    throw DataSourceError(file, row.line, "'" + name + "' is empty or longer than 14 bytes");
                // Only earlier cells are compared, ignoring case, so a repeated name is reported
                // once, at its second occurrence.
                for (std::size_t j = 1; j < i; ++j)
                    if (base::equalsIgnoreAsciiCase(row.cells[j], name))
                        throw DataSourceError(file, row.line, "'" + name + "' is given twice");
                // Name i lands in slot i - 1; slots past the last name are left untouched.
                record.Names[i - 1] = name;
            }
            records.push_back(std::move(record));
        }
    }
    if (records.empty()) throw DataSourceError(file, 0, "no alias records");
}

void readMacroSteps(const std::string& file, std::vector<CodeSetKey>& steps) {
    const SourceDocument doc =
        ReadSourceDocument(ReadSourceFile(file), file, [](std::string_view) { return true; });
    // An empty file yields no steps and no error, unlike the other two readers.
    for (const SourceSection& section : doc.sections) {
        // A section is accepted only as "macro " followed by a number from 57 to 64; anything else
        // leaves keyId empty and throws.
        const auto keyId = section.name.substr(0, 6) == "macro "
                               ? ParseInteger(section.name.substr(6), 57, 64)
                               : std::nullopt;
        if (!keyId)
            throw DataSourceError(file, section.line, "expected [macro KEYID] with a key id of 57 .. 64");
        for (const SourceRow& row : section.rows) {
            if (row.cells.size() < 3)
                throw DataSourceError(file, row.line, "a step needs number, name and protocol");
            const auto step = ParseInteger(row.cells[0], 1, 5);
            if (!step) throw DataSourceError(file, row.line, "a macro has steps 1 .. 5");
            CodeSetKey key;
            // Step slots interleave by step: key 59, step 3 gives 59 - 57 + 8 x 2 = 18, so indexes
            // run from 0 (key 57, step 1) to 39 (key 64, step 5).
            key.keyIndex = static_cast<std::int32_t>(*keyId - 57 + 8 * (*step - 1));
            key.name = row.cells[1];
            key.protocolId = row.cells[2];
            for (std::size_t i = 3; i < row.cells.size(); ++i) {
                std::uint32_t value = 0;
                const std::string& cell = row.cells[i];
                // from_chars in base 16 takes no "0x" prefix: "FF" gives 255, while "0xFF" stops
                // at the x and fails the end test. A value above FFFFFFFF fails with an
                // out-of-range error code.
                const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value, 16);
                if (ec != std::errc() || end != cell.data() + cell.size())
                    throw DataSourceError(file, row.line,
                                          "'" + cell + "' is no 32-bit hexadecimal parameter");
                key.params.push_back(value);
            }
            // Duplicates are checked by key index across all sections, so the same step of one
            // macro given in two sections is refused too.
            for (const CodeSetKey& other : steps)
                if (other.keyIndex == key.keyIndex)
                    throw DataSourceError(file, row.line, "this step is given twice");
            steps.push_back(std::move(key));
        }
    }
}

} // namespace

KeyNameSources ReadKeyNameSources(const std::filesystem::path& folder) {
    KeyNameSources sources;
    readGroups((folder / "groups.txt").string(), sources.groups);
    readAliases((folder / "aliases.txt").string(), sources.aliases);
    readMacroSteps((folder / "macfixed.txt").string(), sources.macroSteps);
    return sources;
}

// Checks that column in every group first, then the alias record with that KeyID. A keyId beyond
// the columns skips the groups, and one above 255 can match no record, since KeyId is stored as a
// byte.
bool IsKnownKeyName(const KeyNameSources& sources, std::string_view name, std::int32_t keyId) {
    if (keyId < 0) return false;
    if (static_cast<std::size_t>(keyId) < core::kKeyNameColumns)
        for (const core::KeyNameGroup& group : sources.groups)
            if (base::equalsIgnoreAsciiCase(group.KeyNames[static_cast<std::size_t>(keyId)], name))
                return true;
    for (const core::KeyCareEntry& record : sources.aliases)
        if (record.KeyId == keyId)
            for (const std::string& alias : record.Names)
                if (!alias.empty() && base::equalsIgnoreAsciiCase(alias, name)) return true;
    return false;
}

std::vector<std::string> KeyNameLibraryNames(const KeyNameSources& sources) {
    std::vector<std::string> names;
    // Each name is trimmed, upper-cased and cut before the duplicate test, so names that share
    // their first 13 bytes collapse into the first one met, and blank names are dropped. Groups
    // come first, column by column, then the alias records.
    auto add = [&names](const std::string& name) {
        const std::string trimmedName = engine::TrimAscii(name);
        if (trimmedName.empty()) return;
        const std::string upper = core::CutShortString(base::toUpperAscii(trimmedName), kLibraryNameCapacity);
        for (const std::string& known : names)
            if (base::equalsIgnoreAsciiCase(known, upper)) return;
        names.push_back(upper);
    };
    for (const core::KeyNameGroup& group : sources.groups)
        for (const std::string& name : group.KeyNames)
            add(name);
    for (const core::KeyCareEntry& record : sources.aliases)
        for (const std::string& name : record.Names)
            add(name);
    return names;
}

} // namespace ir::mkdata
