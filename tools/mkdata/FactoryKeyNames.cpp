/*
 * Maps collection key names to KeyIDs on a device type. NormalizedKeyName makes every comparison
 * ignore case, "_" versus blank, and blank runs. The constructor reads the keynames.txt rows and
 * rejects any of our names that no group column or alias record holds. keyIdOf normalizes the
 * collection name and picks the device type's group through the KeyNameStore. It then tries the
 * row's names in table order through keyIdInGroup, or the name itself when no row lists it.
 */
#include "FactoryKeyNames.h"

#include "DataSourceError.h"
#include "SourceDocument.h"
#include "base/TextCodec.h"

#include <algorithm>

namespace ir::mkdata {

// blank is set only after something has been written, so leading blanks are dropped, and trailing
// blanks are never written. "  vol__up\t" gives "VOL UP".
std::string NormalizedKeyName(std::string_view name) {
    std::string out;
    bool blank = false;
    for (const char raw : base::toUpperAscii(name)) {
        const char c = raw == '_' || raw == '\t' ? ' ' : raw;
        if (c == ' ') {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

namespace {

bool recordHolds(const core::KeyCareEntry& record, const std::string& normalized) {
    // Empty aliases are skipped so they cannot match an empty normalized name.
    return std::any_of(record.Names.begin(), record.Names.end(), [&](const std::string& alias) {
        return !alias.empty() && NormalizedKeyName(alias) == normalized;
    });
}

// Searches every group, not only one device type's group, so the constructor can only check that
// the name exists somewhere.
bool anyGroupOrAliasHolds(const KeyNameSources& names, const std::string& normalized) {
    for (const core::KeyNameGroup& group : names.groups)
        for (const std::string& column : group.KeyNames)
            if (!column.empty() && NormalizedKeyName(column) == normalized) return true;
    return std::any_of(names.aliases.begin(), names.aliases.end(),
                       [&](const core::KeyCareEntry& record) { return recordHolds(record, normalized); });
}

} // namespace

FactoryKeyNames::FactoryKeyNames(const KeyNameSources& names, std::string_view tableText,
                                 const std::string& tableFile)
    : names_(names) {
    store_.KeyNameGroups = names.groups;
    const SourceDocument doc =
        ReadSourceDocument(tableText, tableFile, [](std::string_view) { return true; });
    for (const SourceSection& section : doc.sections) {
        // Every section of the table must be [keys].
        if (section.name != "keys") throw DataSourceError(tableFile, section.line, "expected [keys]");
        for (const SourceRow& source : section.rows) {
            if (source.cells.size() < 2)
                throw DataSourceError(tableFile, source.line, "a row is the collection's name and our names");
            KeyNameRow row;
            row.collectionName = NormalizedKeyName(source.cells[0]);
            row.line = source.line;
            // Earlier rows are searched in order, so the error cites the first line that gave the
            // name.
            for (const KeyNameRow& other : rows_)
                if (other.collectionName == row.collectionName)
                    throw DataSourceError(tableFile, source.line,
                                          "'" + source.cells[0] + "' is given at line " +
                                              std::to_string(other.line));
            // Cells after the first are our names, kept in table order, which is the order keyIdOf
            // tries them.
            for (std::size_t i = 1; i < source.cells.size(); ++i) {
                const std::string ours = NormalizedKeyName(source.cells[i]);
                if (!anyGroupOrAliasHolds(names, ours))
                    throw DataSourceError(tableFile, source.line,
                                          "'" + source.cells[i] +
                                              "' is no key name of keynames/groups.txt or "
                                              "keynames/aliases.txt");
                row.ourNames.push_back(ours);
            }
            rows_.push_back(std::move(row));
        }
    }
}

std::int32_t FactoryKeyNames::groupOf(std::string_view deviceType) const {
    // A negative index from the store is clamped to group 0.
    return std::max(store_.IndexOfKeyNameGroup(base::toUpperAscii(deviceType)), 0);
}

std::optional<std::uint8_t> FactoryKeyNames::keyIdInGroup(const std::string& ourName,
                                                          std::size_t group) const {
    if (group >= names_.groups.size()) return std::nullopt;
    const auto& columns = names_.groups[group].KeyNames;
    // A direct column match is tried first, and the lowest matching column wins.
    for (std::size_t k = 0; k < columns.size(); ++k)
        if (!columns[k].empty() && NormalizedKeyName(columns[k]) == ourName)
            return static_cast<std::uint8_t>(k);
    // Alias fallback: the record's KeyId must lie within the group's columns, the record must hold
    // the name, and the column at that KeyId must still be a name of the same record, so a column
    // naming a different key blocks the alias.
    for (const core::KeyCareEntry& record : names_.aliases) {
        if (record.KeyId >= columns.size() || !recordHolds(record, ourName)) continue;
        const std::string& column = columns[record.KeyId];
        if (!column.empty() && recordHolds(record, NormalizedKeyName(column))) return record.KeyId;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> FactoryKeyNames::keyIdOf(std::string_view collectionName,
                                                     std::string_view deviceType) const {
    const std::string name = NormalizedKeyName(collectionName);
    // An empty or all-blank name names no key.
    if (name.empty()) return std::nullopt;
    const auto group = static_cast<std::size_t>(groupOf(deviceType));
    const auto row = std::find_if(rows_.begin(), rows_.end(),
                                  [&](const KeyNameRow& r) { return r.collectionName == name; });
    if (row == rows_.end()) return keyIdInGroup(name, group);
    // The first of our names that resolves wins. When none resolves, the collection name itself is
    // not tried.
    for (const std::string& ours : row->ourNames)
        if (const auto keyId = keyIdInGroup(ours, group)) return keyId;
    return std::nullopt;
}

} // namespace ir::mkdata
