/*
 * Copies a model record into the project's model part in this order: header fields, keys per grid,
 * per-slot names and empty code lists, one ModelTableKey per used key entry, and the model tables.
 * Every slot is then cleared. The page-count check comes before any write, so a refused record
 * leaves the project untouched.
 */
#include "core/ProjectModel.h"

#include "core/SlotEditing.h"

#include <algorithm>

namespace ir::core {

bool FillModelPart(Project& info, const ModelRecord& rec) {
    if (rec.PageCount > kMaxTabs) return false;
    info.HasMacroKeys = 0;
    info.HasLearnableSpecialKey = 0;
    info.PrintName = rec.ModelName;
    info.KeyEntryCount = rec.KeyEntryCount;
    info.DeviceType = rec.DeviceType;
    info.SplitModel = rec.SplitModel;
    info.ModelType = rec.ModelType;

    // The record's count is a byte; the entry table holds 124.
    const std::size_t entries = std::min<std::size_t>(rec.KeyEntryCount, kModelKeyEntries);
    // used counts only entries that have a KeyId. It sizes both the slot code lists and Keys,
    // which keeps them index-aligned with the rows added below.
    const auto used = static_cast<std::size_t>(
        std::count_if(rec.Keys.begin(), rec.Keys.begin() + static_cast<std::ptrdiff_t>(entries),
                      [](const ModelKeyEntry& e) { return e.KeyId != kEmptyKeyId; }));
    // A split model shows half its used keys per grid, capped: 120 used keys give 60, cut to 56.
    // Unsplit models use the record's entry count as it stands.
    info.KeysPerGrid = rec.SplitModel != 0 ? static_cast<std::uint8_t>(std::min(used / 2, kMaxKeysPerGrid))
                                           : rec.KeyEntryCount;

    info.ModelId = rec.ModelId;
    info.TabCount = rec.PageCount;
    info.SlotCount = static_cast<std::uint8_t>(2 * rec.PageCount);
    for (std::size_t s = 0; s < kSlotCount; ++s) {
        const std::size_t tab = s / 2;
        const bool inModel = s < info.SlotCount;
        // Even slots are named after their page and odd slots get kLearnSlotName. Slots beyond the
        // model's pages get an empty name.
        info.SlotName[s] = !inModel     ? std::string()
                           : s % 2 == 0 ? FitShortString(rec.PageNames[tab], kSlotNameCapacity)
                                        : std::string(kLearnSlotName);
        info.SlotKeys[s].assign(inModel ? used : 0, SlotKey{});
        info.SlotWaves[s].clear();
        info.KeyIdMap[s] = kNoKeyIdMap;
    }

    info.SplitCount = rec.SplitCount;
    info.LearnableKeyCount = 0;
    info.Keys.clear();
    info.Keys.reserve(used);
    for (std::size_t e = 0; e < entries; ++e) {
        const ModelKeyEntry& entry = rec.Keys[e];
        if (entry.KeyId == kEmptyKeyId) continue;
        ModelTableKey key;
        key.KeyId = entry.KeyId;
        key.DefaultKeyId = static_cast<std::int16_t>(entry.DefaultKeyId());
        key.Kind = entry.Kind;
        // A split model's keys from SplitCount on are learnable without counting as the model's
        // learnable keys; the learnable-key count and special-key flag come from unsplit models.
        if (rec.SplitCount > 0) {
            // e is the entry position and counts empty entries too, so SplitCount is compared
            // against record positions rather than rows of Keys.
            key.Learnable = e >= rec.SplitCount ? 1 : 0;
        } else {
            key.Learnable = entry.Learnable != 0 ? 1 : 0;
            if (key.Learnable != 0) {
                ++info.LearnableKeyCount;
                if (entry.Kind == kKeyKindSpecial) info.HasLearnableSpecialKey = 1;
            }
        }
        key.Name = FitShortString(entry.Name, kNetKeyNameCapacity);
        key.Shown = entry.Hidden == 0 ? 1 : 0;
        if (entry.Kind == kKeyKindMacro) info.HasMacroKeys = 1;
        info.Keys.push_back(std::move(key));
    }

    info.FixedCodeCount = rec.TableCount1;
    const bool tables = rec.ModelType == 4 || rec.ModelType == 5;
    info.ModelTable1 = tables ? ModelTable1(rec) : engine::UInt32List{};
    info.ModelTable2 = tables ? ModelTable2(rec) : engine::UInt16List{};

    ClearAllSlots(info);
    return true;
}

} // namespace ir::core
