/*
 * Answers the placement's name questions through hash tables. The constructor indexes the trimmed
 * list-key names and the target names; the alias-record tables and the key-name-column table are
 * built by the first question that needs them. A hash match only picks a candidate, and each
 * candidate is confirmed by a case-insensitive ASCII comparison. Each target's record is looked up
 * once and then cached.
 */
#include "core/PlacementNames.h"

#include "engine/TextHelpers.h"

#include <algorithm>

namespace ir::core {

PlacementNames::PlacementNames(const CodeKeys& keys, std::size_t listCount,
                               std::vector<std::string_view> targetNames, const KeyNameStore& names)
    : names_(names), targetNames_(std::move(targetNames)) {
    // listCount is clamped to the size of the key list. listNames_ and listHashes_ keep an entry
    // for every such key, empty names included, so they index like keys.
    listCount = std::min(listCount, keys.size());
    listNames_.reserve(listCount);
    listHashes_.reserve(listCount);
    for (std::size_t l = 0; l < listCount; ++l) {
        listNames_.push_back(engine::TrimAscii(keys[l].Name));
        listHashes_.push_back(NameHashTable::Hash(listNames_.back()));
        if (!listNames_.back().empty()) listTable_.add(listHashes_.back(), static_cast<std::int32_t>(l));
    }
    listTable_.build();
    for (std::size_t t = 0; t < targetNames_.size(); ++t)
        if (!targetNames_[t].empty())
            targetTable_.add(NameHashTable::Hash(targetNames_[t]), static_cast<std::int32_t>(t));
    targetTable_.build();
}

std::int32_t PlacementNames::FirstUnplacedNamedIn(const KeyCareEntry& record, const CodeKeys& keys) const {
    std::int32_t best = -1;
    for (const std::string& name : record.Names) {
        if (name.empty()) continue;
        // A name's list keys come in list order, so the first that fits is this name's best.
        listTable_.forEach(NameHashTable::Hash(name), [&](std::int32_t l) {
            // A name's candidates come in list order, so a candidate that is not before the best
            // from an earlier name ends this name's scan. For example, with best 3, candidate 5
            // returns true.
            if (best >= 0 && l >= best) return true;
            const auto key = static_cast<std::size_t>(l);
            // Placed keys and hash collisions return false, and the scan goes on.
            if (keys[key].Placed != 0 || !base::equalsIgnoreAsciiCase(listNames_[key], name)) return false;
            best = l;
            return true;
        });
    }
    return best;
}

void PlacementNames::BuildAliasTables() {
    aliasTablesBuilt_ = true;
    const KeyCareEntries& records = names_.KeyCareItems;
    for (std::size_t r = 0; r < records.size(); ++r) {
        const auto& recordNames = records[r].Names;
        // Name 0 goes into its own table so that RecordOfTarget can prefer a first-name match over
        // an alias.
        if (!recordNames[0].empty())
            firstNames_.add(NameHashTable::Hash(recordNames[0]), static_cast<std::int32_t>(r));
        for (std::size_t k = 1; k < recordNames.size(); ++k)
            if (!recordNames[k].empty())
                aliases_.add(NameHashTable::Hash(recordNames[k]), static_cast<std::int32_t>(r));
    }
    firstNames_.build();
    aliases_.build();
    // nullopt marks a target not yet asked. A cached -1 means the target was asked and no record
    // matched.
    targetRecords_.assign(targetNames_.size(), std::nullopt);
}

std::int32_t PlacementNames::RecordOfTarget(std::size_t target) {
    if (!aliasTablesBuilt_) BuildAliasTables();
    std::optional<std::int32_t>& cached = targetRecords_[target];
    if (cached) return *cached;
    // FindKeyCareItem: the first record named so, else the first with such an alias.
    const std::string text = engine::TrimAscii(targetNames_[target]);
    const KeyCareEntries& records = names_.KeyCareItems;
    std::int32_t found = -1;
    if (!text.empty()) {
        const std::uint64_t hash = NameHashTable::Hash(text);
        firstNames_.forEach(hash, [&](std::int32_t r) {
            if (!base::equalsIgnoreAsciiCase(records[static_cast<std::size_t>(r)].Names[0], text))
                return false;
            found = r;
            return true;
        });
        // Aliases are searched only when no record has the text as name 0. In each table the
        // lowest record index wins.
        if (found < 0)
            aliases_.forEach(hash, [&](std::int32_t r) {
                const auto& recordNames = records[static_cast<std::size_t>(r)].Names;
                if (std::none_of(recordNames.begin() + 1, recordNames.end(),
                                 [&](const std::string& n) { return base::equalsIgnoreAsciiCase(n, text); }))
                    return false;
                found = r;
                return true;
            });
    }
    cached = found;
    return found;
}

std::vector<std::int32_t> PlacementNames::RecordsHolding(std::size_t listKey) {
    if (!aliasTablesBuilt_) BuildAliasTables();
    std::vector<std::int32_t> holders;
    // collect returns false, so both tables are scanned to the end. A record holding the name both
    // as name 0 and as an alias, or as two aliases, is collected twice; the sort and unique below
    // remove the duplicates.
    const auto collect = [&](std::int32_t r) {
        if (names_.IsNameInKeyCareItem(listNames_[listKey], r)) holders.push_back(r);
        return false;
    };
    firstNames_.forEach(listHashes_[listKey], collect);
    aliases_.forEach(listHashes_[listKey], collect);
    std::sort(holders.begin(), holders.end());
    holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
    return holders;
}

bool PlacementNames::IsKnownName(std::size_t listKey) {
    if (listNames_[listKey].empty()) return false;
    // Records are searched only when no column holds the name.
    return ColumnsHolding(listKey).any() || !RecordsHolding(listKey).empty();
}

PlacementNames::ColumnSet PlacementNames::ColumnsHolding(std::size_t listKey) {
    if (!columnTableBuilt_) {
        columnTableBuilt_ = true;
        for (const KeyNameGroup& group : names_.KeyNameGroups)
            for (std::size_t c = 0; c < kKeyNameColumns; ++c)
                if (!group.KeyNames[c].empty())
                    columnNames_.add(NameHashTable::Hash(group.KeyNames[c]), static_cast<std::int32_t>(c));
        columnNames_.build();
    }
    ColumnSet columns;
    columnNames_.forEach(listHashes_[listKey], [&](std::int32_t c) {
        const auto column = static_cast<std::size_t>(c);
        // The same column comes back once for each group that has a name with this hash, so a
        // column already confirmed is not compared again.
        if (!columns.test(column) && names_.IsKeyNameInColumn(listNames_[listKey], c)) columns.set(column);
        return false;
    });
    return columns;
}

} // namespace ir::core
