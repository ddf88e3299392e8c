/*
 * Holds the code set's key names and the learnable-key rows; assign copies one source key's name
 * and index into a row after both are range-checked, and hasAssignment reports whether any row got
 * one.
 */
#include "main/models/AssignSourceModel.h"

#include <algorithm>

namespace ir::main {

void AssignSourceModel::addRow(std::string learnableKey, std::int32_t modelKey, std::string assignedKey,
                               std::int32_t assignedIndex) {
    rows_.push_back({std::move(learnableKey), std::move(assignedKey), modelKey, assignedIndex});
}

bool AssignSourceModel::canAssign(std::int32_t sourceItem, std::int32_t row) const {
    // Negative values and indices past either vector's end are refused, not clamped.
    return sourceItem >= 0 && static_cast<std::size_t>(sourceItem) < sourceKeys_.size() && row >= 0 &&
           static_cast<std::size_t>(row) < rows_.size();
}

bool AssignSourceModel::assign(std::int32_t sourceItem, std::int32_t row) {
    if (!canAssign(sourceItem, row)) return false;
    AssignSourceRow& target = rows_[static_cast<std::size_t>(row)];
    target.assignedKey = sourceKeys_[static_cast<std::size_t>(sourceItem)];
    target.assignedIndex = sourceItem;
    return true;
}

bool AssignSourceModel::hasAssignment() const {
    // A row counts as assigned only when its index is 0 or more, so rows added with the default -1
    // do not count.
    return std::any_of(rows_.begin(), rows_.end(),
                       [](const AssignSourceRow& r) { return r.assignedIndex >= 0; });
}

} // namespace ir::main
