#pragma once
// Name look-ups of one placement run. A run asks the same questions of the same names many times
// (which list key carries one of a model key's aliases, which model key has a list key's name,
// which alias record a model key belongs to, which key-name columns hold a name), so every name
// is hashed once and the questions become table lookups. Built for one key list, one set of
// targets (model keys or table entries) and the key-name tables; none of them may change while it
// is in use. Names compare as KeyNameStore compares them: ASCII letters without regard to case.

#include "base/TextCodec.h"
#include "core/CodeKey.h"
#include "core/KeyNameStore.h"
#include "core/NameHashTable.h"

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ir::core {

class PlacementNames {
  public:
    // The first listCount keys of keys take part; targetNames are the targets' names in order.
    PlacementNames(const CodeKeys& keys, std::size_t listCount, std::vector<std::string_view> targetNames,
                   const KeyNameStore& names);

    // The first list key not yet placed whose trimmed name is one of the record's names; -1 when
    // none.
    std::int32_t FirstUnplacedNamedIn(const KeyCareEntry& record, const CodeKeys& keys) const;

    // The first target, in order, for which usable(t) holds and ...
    // ... whose name equals the list key's trimmed name;
    template <typename Usable> std::int32_t FirstTargetNamed(std::size_t listKey, Usable usable) const;
    // ... whose name's alias record (FindKeyCareItem) holds the list key's name;
    template <typename Usable> std::int32_t FirstTargetByAlias(std::size_t listKey, Usable usable);
    // ... whose key-name column (columnOf(t)) holds the list key's name in some group.
    template <typename Usable, typename ColumnOf>
    std::int32_t FirstTargetInColumn(std::size_t listKey, Usable usable, ColumnOf columnOf);

    // The list key's trimmed name is a name of some key-name column or of some alias record.
    bool IsKnownName(std::size_t listKey);

  private:
    using ColumnSet = std::bitset<kKeyNameColumns>;

    void BuildAliasTables();
    // FindKeyCareItem of the target's name.
    std::int32_t RecordOfTarget(std::size_t target);
    // Records one of whose names is the list key's name, ascending.
    std::vector<std::int32_t> RecordsHolding(std::size_t listKey);
    // Key-name columns where some group has the list key's name.
    ColumnSet ColumnsHolding(std::size_t listKey);

    const KeyNameStore& names_;
    std::vector<std::string> listNames_; // trimmed
    std::vector<std::uint64_t> listHashes_;
    NameHashTable listTable_; // list keys with a name
    std::vector<std::string_view> targetNames_;
    NameHashTable targetTable_;
    // Built on the first alias question.
    bool aliasTablesBuilt_ = false;
    NameHashTable firstNames_; // records by name 0
    NameHashTable aliases_;    // records by names 1 .. 31
    std::vector<std::optional<std::int32_t>> targetRecords_;
    // Built on the first key-name-column question.
    bool columnTableBuilt_ = false;
    NameHashTable columnNames_; // columns by every group's names
};

template <typename Usable>
std::int32_t PlacementNames::FirstTargetNamed(std::size_t listKey, Usable usable) const {
    const std::string& name = listNames_[listKey];
    if (name.empty()) return -1;
    std::int32_t found = -1;
    targetTable_.forEach(listHashes_[listKey], [&](std::int32_t t) {
        const auto target = static_cast<std::size_t>(t);
        if (!usable(target) || !base::equalsIgnoreAsciiCase(targetNames_[target], name)) return false;
        found = t;
        return true;
    });
    return found;
}

template <typename Usable>
std::int32_t PlacementNames::FirstTargetByAlias(std::size_t listKey, Usable usable) {
    if (listNames_[listKey].empty()) return -1;
    const std::vector<std::int32_t> holders = RecordsHolding(listKey);
    if (holders.empty()) return -1;
    for (std::size_t t = 0; t < targetNames_.size(); ++t) {
        if (!usable(t)) continue;
        const std::int32_t record = RecordOfTarget(t);
        if (record >= 0 && std::binary_search(holders.begin(), holders.end(), record))
            return static_cast<std::int32_t>(t);
    }
    return -1;
}

template <typename Usable, typename ColumnOf>
std::int32_t PlacementNames::FirstTargetInColumn(std::size_t listKey, Usable usable, ColumnOf columnOf) {
    if (listNames_[listKey].empty()) return -1;
    const ColumnSet columns = ColumnsHolding(listKey);
    if (columns.none()) return -1;
    for (std::size_t t = 0; t < targetNames_.size(); ++t) {
        if (!usable(t)) continue;
        const std::int64_t column = columnOf(t);
        if (column >= 0 && column < static_cast<std::int64_t>(kKeyNameColumns) &&
            columns.test(static_cast<std::size_t>(column)))
            return static_cast<std::int32_t>(t);
    }
    return -1;
}

} // namespace ir::core
