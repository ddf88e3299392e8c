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

std::int32_t GetChipKeyCode(const Project& Info, std::int64_t Slot, std::int64_t K, bool Mapped) {
    if (!IsSlotIndex(Slot) || K < 0 || static_cast<std::uint64_t>(K) >= Info.Keys.size()) return kNoKeyId;
    const auto slot = static_cast<std::size_t>(Slot);
    const ModelTableKey& key = Info.Keys[static_cast<std::size_t>(K)];
    const std::uint8_t map = Info.KeyIdMap[slot];
    if (map < kKeyIdMapsPerSlot) {
        const auto remapped = static_cast<std::uint16_t>(key.KeyIdMaps[slot][map]);
        if (remapped != kNoKeyIdUnsigned) return Mapped ? remapped : kNoKeyId;
    }
    return Mapped ? kNoKeyId : static_cast<std::uint16_t>(key.DefaultKeyId);
}

std::int32_t FindModelKey(const Project& Info, std::int64_t KeyId) {
    if (!IsRealKeyId(KeyId)) return -1;
    for (std::size_t k = 0; k < Info.Keys.size(); ++k)
        if (Info.Keys[k].DefaultKeyId == KeyId) return static_cast<std::int32_t>(k);
    return -1;
}

std::string GetModelKeyName(const Project& Info, std::int64_t K) {
    if (K < 0 || static_cast<std::uint64_t>(K) >= Info.Keys.size()) return {};
    return Info.Keys[static_cast<std::size_t>(K)].Name;
}

std::int32_t CountShownKeys(const Project& Info, std::int64_t Last, bool Learnable) {
    if (Last < 0) return 0;
    const std::size_t end = std::min<std::uint64_t>(static_cast<std::uint64_t>(Last) + 1, Info.Keys.size());
    const auto count = std::count_if(
        Info.Keys.begin(), Info.Keys.begin() + static_cast<std::ptrdiff_t>(end),
        [&](const ModelTableKey& key) { return key.Shown != 0 && (key.Learnable != 0) == Learnable; });
    return static_cast<std::int32_t>(count);
}

std::int32_t CountAssignedKeys(const Project& Info) {
    std::int32_t count = 0;
    for (std::size_t s = 0; s < UsedSlots(Info); ++s) {
        const auto& keys = Info.SlotKeys[s];
        const auto& waves = Info.SlotWaves[s];
        for (std::size_t k = 0; k < keys.size(); ++k)
            if (HasProtocol(keys[k]) || (k < waves.size() && !waves[k].durations01us.empty())) ++count;
    }
    return count;
}

std::int32_t CountSlotKeys(const Project& Info, std::int64_t Slot) {
    if (!IsSlotIndex(Slot)) return 0;
    const auto slot = static_cast<std::size_t>(Slot);
    const auto& keys = Info.SlotKeys[slot];
    const auto& waves = Info.SlotWaves[slot];
    const auto protocols = std::count_if(keys.begin(), keys.end(), HasProtocol);
    const auto raw = std::count_if(waves.begin(), waves.end(), [](const engine::RawWave& wave) {
        return !wave.durations01us.empty();
    });
    return static_cast<std::int32_t>(protocols + raw);
}

bool IsKeyAssigned(const Project& Info, std::int64_t Slot, std::int64_t K) {
    if (!IsSlotIndex(Slot) || K < 0) return false;
    const auto slot = static_cast<std::size_t>(Slot);
    const auto k = static_cast<std::uint64_t>(K);
    if (k >= Info.SlotKeys[slot].size()) return false;
    if (HasProtocol(Info.SlotKeys[slot][k])) return true;
    const auto& waves = Info.SlotWaves[slot];
    return k < waves.size() && waves[k].durations01us.size() >= 2;
}

std::int32_t SlotColumnIndex(const Project& Info, std::int64_t A) {
    const auto tab = static_cast<std::int32_t>(std::clamp<std::int64_t>(A, 0, 3));
    return Info.SlotCount < 8 ? tab + 2 : tab;
}

} // namespace ir::core
