/*
 * Turns a slot's SlotKey entries and raw waves into CodeKey lists. Both public functions empty the
 * output first and pass each key through ExportKey, which prefers the protocol: a key with a
 * library index is exported with its parameters even when a wave is also stored, and only keys
 * without one fall back to the wave.
 */
#include "core/SlotExport.h"

#include "core/ModelRecord.h"

#include <algorithm>

namespace ir::core {

namespace {

// False for a key with neither a protocol nor a wave.
bool ExportKey(const Project& info, std::size_t slot, std::size_t k, std::int32_t keyIndex, CodeKey& out) {
    const SlotKey& code = info.SlotKeys[slot][k];
    // Reset so a skipped key leaves no fields from an earlier call.
    out = CodeKey{};
    out.Name = code.Source;
    out.KeyIndex = keyIndex;
    if (code.LibIndex < 0) {
        const auto& waves = info.SlotWaves[slot];
        // One duration is enough here, whereas IsKeyAssigned asks for two.
        if (k >= waves.size() || waves[k].durations01us.empty()) return false;
        out.LibIndex = -1;
        out.Wave = waves[k];
        return true;
    }
    out.LibIndex = code.LibIndex;
    std::copy(code.Params.begin(), code.Params.end(), out.Params.begin());
    return true;
}

} // namespace

void ExportSlotKeys(const Project& info, std::int64_t slot, CodeKeys& keys, bool filter) {
    keys.clear();
    const std::size_t count = PlaceableKeyCount(info, slot);
    for (std::size_t k = 0; k < count; ++k) {
        const ModelTableKey& model = info.Keys[k];
        // Filtering happens before ExportKey, so hidden or macro keys are never looked at.
        if (filter && (model.Shown == 0 || model.Kind == kKeyKindMacro)) continue;
        CodeKey key;
        if (ExportKey(info, static_cast<std::size_t>(slot), k, static_cast<std::uint16_t>(model.DefaultKeyId),
                      key))
            keys.push_back(std::move(key));
    }
}

void ExportSlotKeys40(const Project& info, std::int64_t slotIndex, CodeKeys& keys) {
    keys.clear();
    if (!IsSlotIndex(slotIndex)) return;
    const auto slot = static_cast<std::size_t>(slotIndex);
    // Fixed at 40 keys and independent of the model table, so it works for slots whose keys have
    // no model entry.
    const std::size_t count = std::min<std::size_t>(info.SlotKeys[slot].size(), 40);
    for (std::size_t k = 0; k < count; ++k) {
        CodeKey key;
        if (ExportKey(info, slot, k, static_cast<std::int32_t>(k), key)) keys.push_back(std::move(key));
    }
}

} // namespace ir::core
