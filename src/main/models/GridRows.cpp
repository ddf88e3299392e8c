/*
 * Works out which model keys a key grid shows as rows for one slot, in model-key order. Hidden
 * keys are left out, and the slot decides which key kinds pass. When the model splits its keys,
 * learnable keys go to the lower grid and the others to the upper.
 */
#include "main/models/GridRows.h"

#include "core/ModelRecord.h"

namespace ir::main {

std::vector<std::int32_t> gridRowKeys(const core::Project& project, std::int32_t slot, GridPlace place) {
    std::vector<std::int32_t> rows;
    // An invalid slot gives no rows, and so a grid with only its header row.
    if (!core::IsSlotIndex(slot)) return rows;
    const auto& keys = project.SlotKeys[static_cast<std::size_t>(slot)];
    const bool splitByLearning = project.SplitCount > 0 || project.LearnableKeyCount > 0;
    // The loop stops at the shorter of the slot's keys and the model's keys, so an index always
    // names both.
    for (std::size_t i = 0; i < keys.size() && i < project.Keys.size(); ++i) {
        const core::ModelTableKey& key = project.Keys[i];
        if (key.Shown == 0) continue;
        if (slot == 0) {
            // On slot 0, a key that is not ordinary is dropped only in a split model and only from
            // index KeysPerGrid on. Every other slot keeps only kinds -6 .. -1.
            if (key.Kind != core::kKeyKindOrdinary && project.SplitModel != 0 && i >= project.KeysPerGrid)
                continue;
        } else if (key.Kind < -6 || key.Kind > -1) {
            continue;
        }
        if (splitByLearning && (key.Learnable != 0) != (place == GridPlace::Lower)) continue;
        rows.push_back(static_cast<std::int32_t>(i));
    }
    return rows;
}

} // namespace ir::main
