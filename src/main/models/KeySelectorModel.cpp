/*
 * Fills the key selector's rows in one of two modes. setKeys lists a code's keys and stores each
 * key's list position as the index read back. setCopyMode points at a project, builds one
 * drop-down item per slot and lists slot 0. chooseSlot lists the keys of a slot that hold a code,
 * numbered from 1, with their source text. chosenIndex gives the hidden index of the current row,
 * or nothing when no valid row is current.
 */
#include "main/models/KeySelectorModel.h"

#include "core/SlotQueries.h"

#include <algorithm>

namespace ir::main {

void KeySelectorModel::setKeys(core::CodeKeys keys, std::string label) {
    copyMode_ = false;
    // Clearing the project pointer makes chooseSlot list nothing while in key-list mode.
    project_ = nullptr;
    keys_ = std::move(keys);
    label_ = std::move(label);
    slotItems_.clear();
    chosenSlot_ = -1;
    rows_.clear();
    for (std::size_t i = 0; i < keys_.size(); ++i)
        rows_.push_back({std::to_string(keys_[i].KeyIndex), keys_[i].Name, static_cast<std::int32_t>(i)});
}

void KeySelectorModel::setCopyMode(const core::Project& project) {
    copyMode_ = true;
    project_ = &project;
    keys_.clear();
    slotItems_.clear();
    // Slots are capped at core::kSlotCount. An odd slot joins the previous slot's name to its own,
    // so names "TV" and "Shift" give item 1 "TV Shift".
    const auto count = std::min<std::size_t>(project.SlotCount, core::kSlotCount);
    for (std::size_t s = 0; s < count; ++s)
        slotItems_.push_back(s % 2 == 1 ? project.SlotName[s - 1] + " " + project.SlotName[s]
                                        : project.SlotName[s]);
    chooseSlot(0);
}

void KeySelectorModel::chooseSlot(std::int32_t s) {
    // The rows are cleared first, so an out-of-range slot or key-list mode leaves an empty list,
    // while chosenSlot_ and label_ keep their earlier values.
    rows_.clear();
    if (!copyMode_ || project_ == nullptr || s < 0 || static_cast<std::size_t>(s) >= slotItems_.size())
        return;
    chosenSlot_ = s;
    const core::Project& p = *project_;
    const auto slot = static_cast<std::size_t>(s);
    label_ = p.Brand[slot] + " / " + p.Model[slot];
    // Models with learning keys keep them apart: even slots list the others, odd slots these.
    const bool byParity = p.SplitCount != 0 || p.LearnableKeyCount != 0;
    const bool wantLearnable = s % 2 == 1;
    const auto& keys = p.SlotKeys[slot];
    for (std::size_t j = 0; j < keys.size(); ++j) {
        if (!core::IsKeyAssigned(p, s, static_cast<std::int64_t>(j))) continue;
        // Keys past the model's key table are skipped under the parity split, since they have no
        // learnable flag to compare.
        if (byParity && (j >= p.Keys.size() || (p.Keys[j].Learnable != 0) != wantLearnable)) continue;
        rows_.push_back({std::to_string(j + 1), keys[j].Source, static_cast<std::int32_t>(j)});
    }
}

bool KeySelectorModel::canAccept(std::int32_t currentRow) const {
    return currentRow >= 0 && static_cast<std::size_t>(currentRow) < rows_.size();
}

std::optional<std::int32_t> KeySelectorModel::chosenIndex(std::int32_t currentRow) const {
    if (!canAccept(currentRow)) return std::nullopt;
    return rows_[static_cast<std::size_t>(currentRow)].index;
}

} // namespace ir::main
