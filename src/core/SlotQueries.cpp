/*
 * Answers read-only questions about a Project's model keys (Keys) and slots (SlotKeys, SlotWaves).
 * A key counts as assigned when its library index is non-negative or it has a stored wave, but the
 * wave threshold differs: CountAssignedKeys and CountSlotKeys accept one duration, IsKeyAssigned
 * needs two. The counting functions only look at the first min(SlotCount, kSlotCount) slots.
 */
#include "core/SlotQueries.h"

#include <algorithm>

namespace ir::core {

namespace {

bool HasProtocol(const SlotKey& key) {
    return key.LibIndex >= 0;
}

std::size_t UsedSlots(const Project& info) {
    return std::min<std::size_t>(info.SlotCount, kSlotCount);
}

} // namespace

std::int32_t GetChipKeyCode(const Project& info, std::int64_t slotIndex, std::int64_t k, bool mapped) {
    if (!IsSlotIndex(slotIndex) || k < 0 || static_cast<std::uint64_t>(k) >= info.Keys.size())
        return kNoKeyId;
    const auto slot = static_cast<std::size_t>(slotIndex);
    const ModelTableKey& key = info.Keys[static_cast<std::size_t>(k)];
    const std::uint8_t map = info.KeyIdMap[slot];
    // A map number of kKeyIdMapsPerSlot or more means the slot uses no remapping.
    if (map < kKeyIdMapsPerSlot) {
        const auto remapped = static_cast<std::uint16_t>(key.KeyIdMaps[slot][map]);
        // A remapped key gives -1 when unmapped codes are asked for, so each key answers in
        // exactly one of the two modes.
        if (remapped != kNoKeyIdUnsigned) return mapped ? remapped : kNoKeyId;
    }
    // The int16-to-uint16 cast turns a default KeyID of -1 into 65535.
    return mapped ? kNoKeyId : static_cast<std::uint16_t>(key.DefaultKeyId);
}

std::int32_t FindModelKey(const Project& info, std::int64_t keyId) {
    if (!IsRealKeyId(keyId)) return -1;
    for (std::size_t k = 0; k < info.Keys.size(); ++k)
        if (info.Keys[k].DefaultKeyId == keyId) return static_cast<std::int32_t>(k);
    return -1;
}

std::string GetModelKeyName(const Project& info, std::int64_t k) {
    if (k < 0 || static_cast<std::uint64_t>(k) >= info.Keys.size()) return {};
    return info.Keys[static_cast<std::size_t>(k)].Name;
}

std::int32_t CountShownKeys(const Project& info, std::int64_t last, bool learnable) {
    if (last < 0) return 0;
    // Last is clamped to the table, so Last 99 on a 20-key table counts keys 0 .. 19.
    const std::size_t end = std::min<std::uint64_t>(static_cast<std::uint64_t>(last) + 1, info.Keys.size());
    const auto count = std::count_if(
        info.Keys.begin(), info.Keys.begin() + static_cast<std::ptrdiff_t>(end),
        [&](const ModelTableKey& key) { return key.Shown != 0 && (key.Learnable != 0) == learnable; });
    return static_cast<std::int32_t>(count);
}

std::int32_t CountAssignedKeys(const Project& info) {
    std::int32_t count = 0;
    for (std::size_t s = 0; s < UsedSlots(info); ++s) {
        const auto& keys = info.SlotKeys[s];
        const auto& waves = info.SlotWaves[s];
        for (std::size_t k = 0; k < keys.size(); ++k)
            if (HasProtocol(keys[k]) || (k < waves.size() && !waves[k].durations01us.empty())) ++count;
    }
    return count;
}

std::int32_t CountSlotKeys(const Project& info, std::int64_t slotIndex) {
    if (!IsSlotIndex(slotIndex)) return 0;
    const auto slot = static_cast<std::size_t>(slotIndex);
    const auto& keys = info.SlotKeys[slot];
    const auto& waves = info.SlotWaves[slot];
    const auto protocols = std::count_if(keys.begin(), keys.end(), HasProtocol);
    const auto raw = std::count_if(waves.begin(), waves.end(),
                                   [](const engine::RawWave& wave) { return !wave.durations01us.empty(); });
    return static_cast<std::int32_t>(protocols + raw);
}

bool IsKeyAssigned(const Project& info, std::int64_t slotIndex, std::int64_t keyIndex) {
    if (!IsSlotIndex(slotIndex) || keyIndex < 0) return false;
    const auto slot = static_cast<std::size_t>(slotIndex);
    const auto k = static_cast<std::uint64_t>(keyIndex);
    if (k >= info.SlotKeys[slot].size()) return false;
    if (HasProtocol(info.SlotKeys[slot][k])) return true;
    const auto& waves = info.SlotWaves[slot];
    // A one-duration wave does not make the key assigned here.
    return k < waves.size() && waves[k].durations01us.size() >= 2;
}

std::int32_t SlotColumnIndex(const Project& info, std::int64_t a) {
    const auto tab = static_cast<std::int32_t>(std::clamp<std::int64_t>(a, 0, 3));
    // Example: tab 5 is clamped to 3; with 6 slots the result is 5, with 8 slots 3.
    return info.SlotCount < 8 ? tab + 2 : tab;
}

} // namespace ir::core
