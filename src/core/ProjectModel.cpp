#include "core/ProjectModel.h"

#include "core/SlotEditing.h"

#include <algorithm>

namespace ir::core {

bool FillModelPart(Project& Info, const ModelRecord& Rec) {
    if (Rec.PageCount > kMaxTabs) return false;
    Info.HasMacroKeys = 0;
    Info.HasLearnableSpecialKey = 0;
    Info.PrintName = Rec.ModelName;
    Info.KeyEntryCount = Rec.KeyEntryCount;
    Info.DeviceType = Rec.DeviceType;
    Info.SplitModel = Rec.SplitModel;
    Info.ModelType = Rec.ModelType;

    // The record's count is a byte; the entry table holds 124.
    const std::size_t entries = std::min<std::size_t>(Rec.KeyEntryCount, kModelKeyEntries);
    const auto used = static_cast<std::size_t>(
        std::count_if(Rec.Keys.begin(), Rec.Keys.begin() + static_cast<std::ptrdiff_t>(entries),
                      [](const ModelKeyEntry& e) { return e.KeyId != kEmptyKeyId; }));
    Info.KeysPerGrid = Rec.SplitModel != 0 ? static_cast<std::uint8_t>(std::min(used / 2, kMaxKeysPerGrid))
                                           : Rec.KeyEntryCount;

    Info.ModelId = Rec.ModelId;
    Info.TabCount = Rec.PageCount;
    Info.SlotCount = static_cast<std::uint8_t>(2 * Rec.PageCount);
    for (std::size_t s = 0; s < kSlotCount; ++s) {
        const std::size_t tab = s / 2;
        const bool inModel = s < Info.SlotCount;
        Info.SlotName[s] = !inModel     ? std::string()
                           : s % 2 == 0 ? FitShortString(Rec.PageNames[tab], kSlotNameCapacity)
                                        : std::string(kLearnSlotName);
        Info.SlotKeys[s].assign(inModel ? used : 0, SlotKey{});
        Info.SlotWaves[s].clear();
        Info.KeyIdMap[s] = kNoKeyIdMap;
    }

    Info.SplitCount = Rec.SplitCount;
    Info.LearnableKeyCount = 0;
    Info.Keys.clear();
    Info.Keys.reserve(used);
    for (std::size_t e = 0; e < entries; ++e) {
        const ModelKeyEntry& entry = Rec.Keys[e];
        if (entry.KeyId == kEmptyKeyId) continue;
        ModelTableKey key;
        key.KeyId = entry.KeyId;
        key.DefaultKeyId = static_cast<std::int16_t>(entry.DefaultKeyId());
        key.Kind = entry.Kind;
        // A split model's keys from SplitCount on are learnable without counting as the model's
        // learnable keys; the learnable-key count and special-key flag come from unsplit models.
        if (Rec.SplitCount > 0) {
            key.Learnable = e >= Rec.SplitCount ? 1 : 0;
        } else {
            key.Learnable = entry.Learnable != 0 ? 1 : 0;
            if (key.Learnable != 0) {
                ++Info.LearnableKeyCount;
                if (entry.Kind == kKeyKindSpecial) Info.HasLearnableSpecialKey = 1;
            }
        }
        key.Name = FitShortString(entry.Name, kNetKeyNameCapacity);
        key.Shown = entry.Hidden == 0 ? 1 : 0;
        if (entry.Kind == kKeyKindMacro) Info.HasMacroKeys = 1;
        Info.Keys.push_back(std::move(key));
    }

    Info.FixedCodeCount = Rec.TableCount1;
    const bool tables = Rec.ModelType == 4 || Rec.ModelType == 5;
    Info.ModelTable1 = tables ? ModelTable1(Rec) : engine::UInt32List{};
    Info.ModelTable2 = tables ? ModelTable2(Rec) : engine::UInt16List{};

    ClearAllSlots(Info);
    return true;
}

} // namespace ir::core
