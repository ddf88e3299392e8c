/*
 * Works out, for one slot's key grid, which keys of the remote picture get a tick and which
 * picture key a grid row selects. gridKeyTicks walks the project's model keys in order, numbering
 * from 1 the keys that belong to the grid and restarting at 1 on the shift layer; each tick
 * records whether the slot holds a code on that key. Four-slot projects split keys by their
 * learnable flag, while the others filter by Shown and Kind and split at KeysPerGrid.
 * selectionForRow turns a row's shown-key count into a picture kind, a key number and, where
 * needed, a layer.
 */
#include "main/models/KeyGridPicture.h"

#include "core/ModelRecord.h"
#include "core/SlotQueries.h"

namespace ir::main {

std::vector<KeyTick> gridKeyTicks(const core::Project& project, std::int32_t slot, GridPlace place) {
    std::vector<KeyTick> ticks;
    const bool upper = place == GridPlace::Upper;
    const std::int32_t kind = tickKind(place);
    const auto keyCount = static_cast<std::int32_t>(project.Keys.size());
    auto assigned = [&](std::int32_t i) { return core::IsKeyAssigned(project, slot, i); };
    // In four-slot projects the upper grid ticks non-learnable keys, and each learnable key
    // switches to the shift layer and restarts at 1 without getting a tick: plain, plain,
    // learnable, plain gives ticks 1 and 2, then 1 on the layer. The lower grid ticks learnable
    // keys, and every non-learnable key after the first learnable one does the same switch:
    // learnable, learnable, plain, learnable gives 1 and 2, then 1 on the layer.
    if (project.SlotCount == 4) {
        std::int32_t n = 1;
        bool layer = false;
        bool seenLearnable = false;
        for (std::int32_t i = 0; i < keyCount; ++i) {
            const bool learnable = project.Keys[static_cast<std::size_t>(i)].Learnable != 0;
            if (upper) {
                if (learnable) {
                    layer = true;
                    n = 1;
                    continue;
                }
                // The shift layer of these pictures skips two numbers at keys 86 and 88.
                if (layer && (i == 86 || i == 88)) n += 2;
                ticks.push_back({n, kind, layer, assigned(i)});
                ++n;
            } else if (learnable) {
                seenLearnable = true;
                ticks.push_back({n, kind, layer, assigned(i)});
                ++n;
            } else if (seenLearnable) {
                layer = true;
                n = 1;
            }
        }
        return ticks;
    }
    // When the model splits by learning, the upper grid keeps only non-learnable keys and the
    // lower grid only learnable ones.
    const bool splitByLearning = project.SplitCount > 0 || project.LearnableKeyCount > 0;
    auto passes = [&](std::int32_t i) {
        const core::ModelTableKey& key = project.Keys[static_cast<std::size_t>(i)];
        if (key.Shown == 0) return false;
        // As the grid's rows: a learning slot also lists the special keys it learns, and the
        // picture numbers a grid's keys by its rows.
        if (slot > 0 && (key.Kind < -6 || key.Kind > -1)) return false;
        return !splitByLearning || (key.Learnable != 0) == !upper;
    };
    // The first KeysPerGrid keys are numbered on the base layer. A split model numbers the next
    // KeysPerGrid keys again from 1 on the shift layer, so with KeysPerGrid 40, keys 40 to 79 tick
    // the layer.
    const std::int32_t perGrid = std::min<std::int32_t>(project.KeysPerGrid, keyCount);
    std::int32_t n = 1;
    for (std::int32_t i = 0; i < perGrid; ++i)
        if (passes(i)) ticks.push_back({n++, kind, false, assigned(i)});
    if (project.SplitModel != 0) {
        n = 1;
        const std::int32_t end = std::min<std::int32_t>(2 * project.KeysPerGrid, keyCount);
        for (std::int32_t i = project.KeysPerGrid; i < end; ++i)
            if (passes(i)) ticks.push_back({n++, kind, true, assigned(i)});
    }
    return ticks;
}

PictureSelection selectionForRow(const core::Project& project, GridPlace place, std::int32_t k) {
    const bool upper = place == GridPlace::Upper;
    // c is the row's count of shown keys on the grid's side. A split model moves counts past half
    // of that side's entries onto the shift layer: KeyEntryCount 100 and LearnableKeyCount 20 give
    // h = 40, so c = 45 selects key 5 on the layer.
    const std::int32_t c = core::CountShownKeys(project, k, !upper);
    if (upper) {
        if (project.SplitModel == 0) return {0, c, std::nullopt};
        const std::int32_t h = (project.KeyEntryCount - project.LearnableKeyCount) / 2;
        if (h < c) {
            std::int32_t x = c - h;
            if (project.SlotCount == 4) {
                if (c >= 81)
                    x += 4;
                else if (c == 79 || c == 80)
                    x += 2;
            }
            return {0, x, true};
        }
        return {0, c, false};
    }
    if (project.SplitModel != 0) {
        const std::int32_t h = project.LearnableKeyCount / 2;
        if (h < c) return {2, c - h, true};
        return {2, c, false};
    }
    // The lower grid always names a layer, so selecting a key switches the picture back to the
    // base layer. The unsplit upper grid leaves the layer as it is.
    return {2, c, false};
}

} // namespace ir::main
