/*
 * Keeps the alias table in items_ and a row list that maps each visible row to an item index.
 * Every edit goes through cell(), which addresses items_ by row and name index, and sets
 * modified_. The setters ignore cells outside the rows or names, and alias-only operations skip
 * name index 0. save() cuts every name to capacity before writing, then reloads the store and
 * feeds the library.
 */
#include "library/models/KeyCareEditorModel.h"

#include <algorithm>

namespace ir::library {

KeyCareEditorModel::KeyCareEditorModel(core::KeyCareEntries items,
                                       const std::vector<core::ModelKeyEntry>& entries)
    : items_(std::move(items)) {
    // Entries past the shorter of the two lists get no row. Skipped entries leave gaps in the row
    // numbers: if entry 1 is hidden, the rows are numbered 1, 3, 4.
    const std::size_t n = std::min(items_.size(), entries.size());
    for (std::size_t i = 0; i < n; ++i) {
        const core::ModelKeyEntry& e = entries[i];
        if (e.KeyId == core::kEmptyKeyId || e.Hidden != 0 || e.Kind == core::kKeyKindMacro) continue;
        rows_.push_back({static_cast<int>(i) + 1, i});
    }
}

const std::string& KeyCareEditorModel::name(std::size_t row, int name) const {
    return items_[rows_[row].item].Names[static_cast<std::size_t>(name)];
}

void KeyCareEditorModel::setName(std::size_t row, int name, std::string text) {
    if (!valid({row, name})) return;
    cell(row, name) = std::move(text);
    modified_ = true;
}

KeyCareEditorModel::Cell KeyCareEditorModel::writeName(Cell at, const std::string& text) {
    if (!valid(at)) return at;
    setName(at.row, at.name, text);
    // From the last name index the next row's main name follows. On the last cell of the last row
    // the same cell comes back, so further writes overwrite it.
    if (at.name + 1 < kNames) return {at.row, at.name + 1};
    return at.row + 1 < rows_.size() ? Cell{at.row + 1, 0} : at;
}

bool KeyCareEditorModel::canMove(Cell at, bool up) const {
    if (!valid(at) || at.name < 1) return false;
    return up ? at.row > 0 : at.row + 1 < rows_.size();
}

KeyCareEditorModel::Cell KeyCareEditorModel::move(Cell at, bool up) {
    if (!canMove(at, up)) return at;
    const std::size_t other = up ? at.row - 1 : at.row + 1;
    std::swap(cell(at.row, at.name), cell(other, at.name));
    modified_ = true;
    return {other, at.name};
}

void KeyCareEditorModel::clearCells(const std::vector<Cell>& cells) {
    for (const Cell& c : cells)
        if (valid(c) && c.name >= 1) cell(c.row, c.name).clear();
    modified_ = true;
}

void KeyCareEditorModel::clearRows(const std::vector<std::size_t>& rows) {
    for (const std::size_t r : rows)
        if (r < rows_.size())
            for (int n = 1; n < kNames; ++n)
                cell(r, n).clear();
    modified_ = true;
}

void KeyCareEditorModel::clearColumns(const std::vector<int>& names) {
    for (const int n : names)
        if (n >= 1 && n < kNames)
            for (std::size_t r = 0; r < rows_.size(); ++r)
                cell(r, n).clear();
    modified_ = true;
}

bool KeyCareEditorModel::applyCodeSetNames(int name,
                                           const std::vector<std::pair<std::int32_t, std::string>>& keys) {
    if (name < 1 || name >= kNames) return false;
    std::vector<std::pair<std::size_t, std::string>> found;
    for (const auto& key : keys) {
        const std::int32_t keyId = key.first;
        // Only the first row with that KeyID takes the name. When keys holds the same KeyID twice,
        // the later text wins because found is written in order.
        const auto row = std::find_if(rows_.begin(), rows_.end(),
                                      [&](const Row& r) { return items_[r.item].KeyId == keyId; });
        if (row != rows_.end()) found.emplace_back(static_cast<std::size_t>(row - rows_.begin()), key.second);
    }
    // Returning before the clear leaves the column untouched when nothing matched.
    if (found.empty()) return false;
    for (std::size_t r = 0; r < rows_.size(); ++r)
        cell(r, name).clear();
    for (auto& [row, text] : found)
        cell(row, name) = core::CutShortString(text, core::kKeyCareNameCapacity);
    modified_ = true;
    return true;
}

bool KeyCareEditorModel::save(core::KeyNameStore& names, core::KeyNameLibrary& library,
                              std::int64_t modelId) {
    // Cutting happens in items_ itself, so even a failed save leaves the shortened names in place.
    for (auto& item : items_)
        for (auto& n : item.Names)
            n = core::CutShortString(n, core::kKeyCareNameCapacity);
    if (!names.SaveKeyCare(items_, modelId)) return false;
    names.LoadKeyCare(modelId);
    for (const auto& item : items_)
        for (const auto& n : item.Names)
            library.add(n);
    modified_ = false;
    return true;
}

} // namespace ir::library
