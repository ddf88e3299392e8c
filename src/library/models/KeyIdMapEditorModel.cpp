/*
 * Works on copy_, a full copy of the project, and on the shared group list. shown_ holds the
 * key-table indexes of keys whose Shown flag is set, and rows_ is rebuilt from them whenever the
 * page or group changes. Cell edits write both the copy's map entry and the row's text, so the two
 * stay in step. applyTo copies back only the active-map bytes and each key's KeyID maps.
 */
#include "library/models/KeyIdMapEditorModel.h"

#include "base/TextTrim.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace ir::library {

KeyIdMapEditorModel::KeyIdMapEditorModel(const core::Project& info, const core::KeyNameGroupList& groups)
    : copy_(info), groups_(groups) {
    for (std::size_t k = 0; k < copy_.Keys.size(); ++k)
        if (copy_.Keys[k].Shown != 0) shown_.push_back(k);
    rebuildRows();
}

std::vector<std::string> KeyIdMapEditorModel::pageNames() const {
    // Pages count only up to kSlotCount, whatever SlotCount says.
    const std::size_t slots = std::min<std::size_t>(copy_.SlotCount, core::kSlotCount);
    return {copy_.SlotName.begin(), copy_.SlotName.begin() + static_cast<std::ptrdiff_t>(slots)};
}

std::vector<std::string> KeyIdMapEditorModel::groupNames() const {
    std::vector<std::string> names;
    names.reserve(groups_.size());
    for (const auto& g : groups_)
        names.push_back(g.GroupName);
    return names;
}

void KeyIdMapEditorModel::setPage(int page) {
    // Out-of-range pages are ignored. setGroup takes any value, and sourceList answers an
    // out-of-range group with an empty list.
    if (page < 0 || page >= static_cast<int>(pageNames().size())) return;
    page_ = page;
    rebuildRows();
}

void KeyIdMapEditorModel::setGroup(int group) {
    group_ = group;
    rebuildRows();
}

void KeyIdMapEditorModel::rebuildRows() {
    rows_.clear();
    // A throwaway store carries the groups only so that GetKeyName can name the default KeyID in
    // the chosen group.
    core::KeyNameStore names;
    names.KeyNameGroups = groups_;
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        const core::ModelTableKey& key = copy_.Keys[shown_[i]];
        Row row;
        row.number = static_cast<int>(i) + 1;
        row.name = key.Name;
        row.defaultKeyId =
            std::to_string(key.DefaultKeyId) + "[" + names.GetKeyName(group_, key.DefaultKeyId) + "]";
        for (int m = 0; m < kMaps; ++m) {
            const std::int16_t v =
                key.KeyIdMaps[static_cast<std::size_t>(page_)][static_cast<std::size_t>(m)];
            row.maps.push_back(v == core::kKeyIdNotMapped ? std::string() : std::to_string(v));
        }
        row.keyIndex = shown_[i];
        rows_.push_back(std::move(row));
    }
}

std::uint8_t KeyIdMapEditorModel::activeMap() const {
    return copy_.KeyIdMap[static_cast<std::size_t>(page_)];
}

void KeyIdMapEditorModel::setActiveMap(int map, bool ticked) {
    std::uint8_t& active = copy_.KeyIdMap[static_cast<std::size_t>(page_)];
    // Clearing first means an untick, or a map outside 0 .. kMaps - 1, leaves the page with no
    // active map.
    active = core::kNoKeyIdMap;
    if (ticked && map >= 0 && map < kMaps) active = static_cast<std::uint8_t>(map);
    modified_ = true;
}

std::int16_t& KeyIdMapEditorModel::entry(std::size_t row, int map) {
    return copy_.Keys[rows_[row].keyIndex]
        .KeyIdMaps[static_cast<std::size_t>(page_)][static_cast<std::size_t>(map)];
}

KeyIdMapEditorModel::CellResult KeyIdMapEditorModel::setCell(std::size_t row, int map,
                                                             std::string_view text) {
    if (row >= rows_.size() || map < 0 || map >= kMaps) return CellResult::OutOfRange;
    const std::string_view t = base::Trim(text, base::kSpaceTab);
    std::int16_t value = core::kKeyIdNotMapped;
    CellResult result = CellResult::Stored;
    if (!t.empty()) {
        int parsed = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), parsed);
        // The whole trimmed text must parse: " 12 " stores 12, while "12a", "-1" or "40000" report
        // NotANumber and still empty the cell.
        if (ec != std::errc() || end != t.data() + t.size() || parsed < 0 || parsed > 0x7FFF)
            result = CellResult::NotANumber;
        else
            value = static_cast<std::int16_t>(parsed);
    }
    entry(row, map) = value;
    rows_[row].maps[static_cast<std::size_t>(map)] =
        value == core::kKeyIdNotMapped ? std::string() : std::to_string(value);
    modified_ = true;
    return result;
}

void KeyIdMapEditorModel::assign(std::size_t row, int map, int keyId) {
    // Going through setCell keeps its range checks, so a negative keyId stores no KeyID.
    setCell(row, map, std::to_string(keyId));
}

std::vector<KeyIdMapEditorModel::SourceEntry> KeyIdMapEditorModel::sourceList(bool onlyLeft,
                                                                              std::optional<int> map) const {
    std::vector<SourceEntry> list;
    if (group_ < 0 || group_ >= static_cast<int>(groups_.size())) return list;
    std::set<int> used;
    // Used KeyIDs come from every key of the copy, hidden ones too, not only the shown rows.
    if (onlyLeft && map && *map >= 0 && *map < kMaps)
        for (const core::ModelTableKey& key : copy_.Keys) {
            const std::int16_t v =
                key.KeyIdMaps[static_cast<std::size_t>(page_)][static_cast<std::size_t>(*map)];
            if (v != core::kKeyIdNotMapped) used.insert(v);
        }
    const auto& names = groups_[static_cast<std::size_t>(group_)].KeyNames;
    for (std::size_t n = 0; n < names.size(); ++n) {
        // A KeyID is its position in the group's name list; positions without a name are left out.
        if (names[n].empty() || used.contains(static_cast<int>(n))) continue;
        list.push_back({static_cast<int>(n), std::to_string(n) + "[" + names[n] + "]"});
    }
    return list;
}

void KeyIdMapEditorModel::applyTo(core::Project& info) const {
    info.KeyIdMap = copy_.KeyIdMap;
    // Keys beyond the shorter key table are left alone, and no other project field is touched.
    const std::size_t keys = std::min(info.Keys.size(), copy_.Keys.size());
    for (std::size_t k = 0; k < keys; ++k)
        info.Keys[k].KeyIdMaps = copy_.Keys[k].KeyIdMaps;
}

} // namespace ir::library
