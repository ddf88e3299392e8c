/*
 * Builds the empty KeyID map table and compares whole projects field by field. Also counts the
 * keys of a slot that also have a model key, and fits UTF-8 text into ShortString capacities.
 */
#include "core/Project.h"

#include "core/KeyCareFile.h"

#include <algorithm>

namespace ir::core {

KeyIdMapTable NoKeyIdMaps() {
    KeyIdMapTable maps;
    // Every slot and every map starts as kKeyIdNotMapped (stored as 0xFFFF), so a freshly made key
    // remaps nothing.
    for (auto& slot : maps)
        slot.fill(kKeyIdNotMapped);
    return maps;
}

bool Project::operator==(const Project& o) const {
    return ModelId == o.ModelId && KeysPerGrid == o.KeysPerGrid && KeyEntryCount == o.KeyEntryCount &&
           CodeSetId == o.CodeSetId && Brand == o.Brand && Model == o.Model && Device == o.Device &&
           CodeNumber == o.CodeNumber && SlotState == o.SlotState && SlotCount == o.SlotCount &&
           TabCount == o.TabCount && SlotName == o.SlotName && SplitCount == o.SplitCount &&
           LearnableKeyCount == o.LearnableKeyCount && Keys == o.Keys && SlotKeys == o.SlotKeys &&
           SlotWaves == o.SlotWaves && DeviceType == o.DeviceType && SplitModel == o.SplitModel &&
           HistoryMark == o.HistoryMark && HasMacroKeys == o.HasMacroKeys &&
           HasLearnableSpecialKey == o.HasLearnableSpecialKey && KeyIdMap == o.KeyIdMap &&
           PrintName == o.PrintName && ModelType == o.ModelType && SlotPhoto == o.SlotPhoto &&
           ModelTable1 == o.ModelTable1 && ModelTable2 == o.ModelTable2 &&
           FixedCodeCount == o.FixedCodeCount && DefaultCodePage == o.DefaultCodePage;
}

std::size_t PlaceableKeyCount(const Project& info, std::int64_t slot) {
    if (!IsSlotIndex(slot)) return 0;
    // Takes the shorter of the two lists: with 40 model keys and a slot of 38 codes, only 38 keys
    // can be placed.
    return std::min(info.Keys.size(), info.SlotKeys[static_cast<std::size_t>(slot)].size());
}

std::string FitShortString(std::string_view utf8, std::size_t capacity) {
    // ASCII is one byte in both encodings, so the common case needs no conversion.
    const bool ascii =
        std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // substr cuts at capacity bytes: 20 ASCII characters with capacity 16 keep the first 16.
    if (ascii) return std::string(utf8.substr(0, capacity));
    return CutShortString(utf8, capacity);
}

} // namespace ir::core
