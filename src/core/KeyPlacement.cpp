#include "core/KeyPlacement.h"

#include "core/ModelRecord.h"
#include "core/PlacementNames.h"
#include "core/ProjectState.h"
#include "core/SlotEditing.h"
#include "core/SlotQueries.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ir::core {

namespace {

// Targets (model keys or table entries) by the KeyID they send. Targets without a KeyID are
// left out, so a list key can only find a target that really sends its KeyID.
class KeyIdIndex {
  public:
    KeyIdIndex(const std::vector<std::int32_t>& codes, bool lastFirst) : lastFirst_(lastFirst) {
        for (std::size_t t = 0; t < codes.size(); ++t)
            if (IsRealKeyId(codes[t])) byCode_.emplace_back(codes[t], static_cast<std::int32_t>(t));
        std::sort(byCode_.begin(), byCode_.end());
    }

    std::int32_t Find(std::int64_t keyId) const {
        if (!IsRealKeyId(keyId)) return -1;
        const auto code = static_cast<std::int32_t>(keyId);
        const auto first = std::lower_bound(byCode_.begin(), byCode_.end(), std::pair(code, -1));
        if (first == byCode_.end() || first->first != code) return -1;
        if (!lastFirst_) return first->second;
        const auto last =
            std::upper_bound(first, byCode_.end(), std::pair(code, std::numeric_limits<std::int32_t>::max()));
        return std::prev(last)->second;
    }

  private:
    bool lastFirst_;
    std::vector<std::pair<std::int32_t, std::int32_t>> byCode_; // (KeyID, target), sorted
};

std::vector<std::int32_t> ModelKeyCodes(const Project& info, std::int64_t slot, std::size_t count,
                                        bool mapped) {
    std::vector<std::int32_t> codes(count);
    for (std::size_t k = 0; k < count; ++k)
        codes[k] = GetChipKeyCode(info, slot, static_cast<std::int64_t>(k), mapped);
    return codes;
}

// Learning slots of models with learnable keys hold the later of two keys sharing a KeyID.
bool ScanFromLast(const Project& info, std::int64_t slot) {
    return (info.SplitCount > 0 || info.LearnableKeyCount > 0) && slot % 2 == 1;
}

// The kind of model key a slot takes in the name passes.
bool PassesSlotRule(const Project& info, std::int64_t slot, std::size_t k) {
    if (slot == 0) return info.Keys[k].Learnable == 0;
    if (slot == 1) return info.Keys[k].Learnable != 0;
    return true;
}

// A code slot's learnable keys are the learning grid's: no Program writes them from a code slot,
// so a code placed there would never reach the remote.
bool SlotTakesKey(const Project& info, std::int64_t slot, std::size_t k) {
    return slot % 2 == 1 || info.Keys[k].Learnable == 0;
}

// The same for a learning slot: its keys that are not learnable are the code grid's (on a model
// with macro keys its first keys hold the macro steps). A list key that lands on one by KeyID or
// name is left out, not moved on to another key of another function.
bool LearningSlotTakesKey(const Project& info, std::int64_t slot, std::size_t k) {
    if (slot % 2 == 0 || k >= info.Keys.size()) return true;
    const auto macroStepKeys = static_cast<std::size_t>(kMacroCount) * static_cast<std::size_t>(kMacroSteps);
    if (info.HasMacroKeys != 0 && k < macroStepKeys) return true;
    return info.Keys[k].Learnable != 0 || info.Keys[k].Kind == kKeyKindMacro;
}

std::vector<std::string_view> ModelKeyNames(const Project& info, std::size_t count) {
    std::vector<std::string_view> names(count);
    for (std::size_t k = 0; k < count; ++k)
        names[k] = info.Keys[k].Name;
    return names;
}

const KeyCareEntry* KeyCareRecord(const KeyNameStore& names, std::int64_t k) {
    if (k < 0 || static_cast<std::uint64_t>(k) >= names.KeyCareItems.size()) return nullptr;
    return &names.KeyCareItems[static_cast<std::size_t>(k)];
}

// Some key-name group names the column of this KeyID.
bool IsNamedColumn(const KeyNameStore& names, std::int64_t keyId) {
    if (keyId < 0 || keyId >= static_cast<std::int64_t>(kKeyNameColumns)) return false;
    for (const KeyNameGroup& group : names.KeyNameGroups)
        if (!engine::TrimAscii(group.KeyNames[static_cast<std::size_t>(keyId)]).empty()) return true;
    return false;
}

// Passes 5 to 8 of the placement: the list keys still unplaced, in list order, each to the first
// usable target with the same name, then by alias record, then by key-name column, then, when
// anyTarget(l) allows it, any usable target. take(t, l) places list key l on target t.
template <typename Usable, typename ColumnOf, typename AnyTarget, typename Take>
void NamePasses(CodeKeys& keys, std::size_t listCount, std::size_t targetCount, PlacementNames& names,
                Usable usable, ColumnOf columnOf, AnyTarget anyTarget, Take take) {
    const auto pass = [&](auto find) {
        for (std::size_t l = 0; l < listCount; ++l) {
            if (keys[l].Placed != 0) continue;
            const std::int32_t t = find(l);
            if (t >= 0) take(static_cast<std::size_t>(t), l);
        }
    };
    pass([&](std::size_t l) { return names.FirstTargetNamed(l, usable); });
    pass([&](std::size_t l) { return names.FirstTargetByAlias(l, usable); });
    pass([&](std::size_t l) { return names.FirstTargetInColumn(l, usable, columnOf); });
    pass([&](std::size_t l) {
        if (!anyTarget(l)) return -1;
        for (std::size_t t = 0; t < targetCount; ++t)
            if (usable(t)) return static_cast<std::int32_t>(t);
        return -1;
    });
}

} // namespace

KeyPlacement::KeyPlacement(Project& info, const KeyNameStore& names, const engine::ProtocolList& library)
    : info_(info), names_(names), library_(library) {}

std::int32_t KeyPlacement::FindKeyByKeyId(std::int64_t keyIndex, bool mapped, std::int64_t slot) const {
    const std::size_t count = PlaceableKeyCount(info_, slot);
    return KeyIdIndex(ModelKeyCodes(info_, slot, count, mapped), ScanFromLast(info_, slot)).Find(keyIndex);
}

std::int32_t KeyPlacement::FindKeyForModelKey(const CodeKeys& keys, std::int64_t k) const {
    const KeyCareEntry* record = KeyCareRecord(names_, k);
    if (record == nullptr) return -1;
    return PlacementNames(keys, keys.size(), {}, names_).FirstUnplacedNamedIn(*record, keys);
}

std::vector<std::string> KeyPlacement::AssignKeysByName(CodeKeys& keys, std::int64_t Slot) {
    if (!IsSlotIndex(Slot)) return {};
    ClearSlotKeys(info_, Slot, false);
    for (CodeKey& key : keys)
        key.Placed = 0;
    const std::size_t count = PlaceableKeyCount(info_, Slot);
    std::vector<bool> stored(keys.size()), leftOut(keys.size());
    const auto store = [&](std::size_t k, std::size_t l) {
        keys[l].Placed = 1;
        if (!LearningSlotTakesKey(info_, Slot, k)) {
            leftOut[l] = true;
            return;
        }
        StoreKeyInSlot(info_, Slot, static_cast<std::int64_t>(k), keys[l], library_);
        stored[l] = true;
    };

    // Remapped KeyIDs first, then default KeyIDs; every list key takes part, placed or not.
    for (const bool mapped : {true, false}) {
        std::vector<std::int32_t> codes = ModelKeyCodes(info_, Slot, count, mapped);
        for (std::size_t k = 0; k < count; ++k)
            if (!SlotTakesKey(info_, Slot, k)) codes[k] = kNoKeyId;
        const KeyIdIndex index(codes, ScanFromLast(info_, Slot));
        for (std::size_t l = 0; l < keys.size(); ++l)
            if (const std::int32_t k = index.Find(keys[l].KeyIndex); k >= 0)
                store(static_cast<std::size_t>(k), l);
    }

    PlacementNames names(keys, keys.size(), ModelKeyNames(info_, count), names_);
    const auto isFree = [&](std::size_t k) {
        return !IsKeyAssigned(info_, Slot, static_cast<std::int64_t>(k));
    };
    for (std::size_t k = 0; k < count; ++k) {
        if (!isFree(k) || !SlotTakesKey(info_, Slot, k)) continue;
        const KeyCareEntry* record = KeyCareRecord(names_, static_cast<std::int64_t>(k));
        const std::int32_t l = record != nullptr ? names.FirstUnplacedNamedIn(*record, keys) : -1;
        if (l >= 0) store(k, static_cast<std::size_t>(l));
    }
    // A key whose KeyID or name the key-name tables know stands for one function. When no free
    // key of that function took it, the first free key would give it another function (a volume
    // code on the input key), so it is left out; only keys of unknown function fill free keys.
    const auto ofUnknownFunction = [&](std::size_t l) {
        return !IsNamedColumn(names_, keys[l].KeyIndex) && !names.IsKnownName(l);
    };
    NamePasses(
        keys, keys.size(), count, names,
        [&](std::size_t k) {
            return isFree(k) && PassesSlotRule(info_, Slot, k) && SlotTakesKey(info_, Slot, k);
        },
        [&](std::size_t k) { return info_.Keys[k].DefaultKeyId; }, ofUnknownFunction, store);

    std::vector<std::string> notPlaced;
    for (std::size_t l = 0; l < keys.size(); ++l) {
        if (!leftOut[l] || stored[l]) continue;
        keys[l].Placed = 0;
        std::string name(engine::TrimAscii(keys[l].Name));
        if (name.empty()) name = "KeyID " + std::to_string(keys[l].KeyIndex);
        if (std::find(notPlaced.begin(), notPlaced.end(), name) == notPlaced.end())
            notPlaced.push_back(std::move(name));
    }
    return notPlaced;
}

void KeyPlacement::ArrangeSlotKeys(CodeKeys& keys, std::int64_t Slot) {
    if (!IsSlotIndex(Slot)) return;
    ClearSlotKeys(info_, Slot, false);
    for (CodeKey& key : keys)
        key.Placed = 0;
    const std::size_t count = PlaceableKeyCount(info_, Slot);
    const auto store = [&](std::size_t k, std::size_t l) {
        StoreKeyInSlot(info_, Slot, static_cast<std::int64_t>(k), keys[l], library_);
        keys[l].Placed = 1;
    };

    PlacementNames names(keys, keys.size(), ModelKeyNames(info_, count), names_);
    const bool learningSlot = Slot % 2 == 1;
    for (std::size_t k = 0; k < count; ++k) {
        if ((info_.Keys[k].Learnable != 0) != learningSlot) continue;
        const KeyCareEntry* record = KeyCareRecord(names_, static_cast<std::int64_t>(k));
        const std::int32_t l = record != nullptr ? names.FirstUnplacedNamedIn(*record, keys) : -1;
        if (l >= 0) store(k, static_cast<std::size_t>(l));
    }
    const auto isFree = [&](std::size_t k) {
        return !IsKeyAssigned(info_, Slot, static_cast<std::int64_t>(k));
    };
    NamePasses(
        keys, keys.size(), count, names,
        [&](std::size_t k) { return isFree(k) && PassesSlotRule(info_, Slot, k); },
        [&](std::size_t k) { return info_.Keys[k].DefaultKeyId; }, [](std::size_t) { return true; }, store);
}

void KeyPlacement::AssignKeysByIndex(const CodeKeys& keys, std::int64_t slot) {
    if (!IsSlotIndex(slot)) return;
    ClearSlotKeys(info_, slot, false);
    const std::size_t size = info_.SlotKeys[static_cast<std::size_t>(slot)].size();
    for (const CodeKey& key : keys)
        if (key.KeyIndex >= 0 && static_cast<std::size_t>(key.KeyIndex) < size)
            StoreKeyInSlot(info_, slot, key.KeyIndex, key, library_);
}

void KeyPlacement::AssignMacroKeys(const CodeKeys& keys, std::int64_t slot) {
    if (!IsSlotIndex(slot)) return;
    const std::size_t size = info_.SlotKeys[static_cast<std::size_t>(slot)].size();
    for (const ModelTableKey& model : info_.Keys) {
        if (model.Kind != kKeyKindMacro) continue;
        // Only key ids 57 .. 64 are macro numbers; any other id would reach other macros' steps.
        const std::int32_t macro = model.KeyId - kFirstMacroKeyId;
        if (macro < 0 || macro >= kMacroCount) continue;
        for (std::int32_t step = 0; step < kMacroSteps; ++step) {
            const std::int32_t index = macro + kMacroCount * step;
            if (static_cast<std::size_t>(index) >= size) continue;
            for (const CodeKey& key : keys)
                if (key.KeyIndex == index) StoreKeyInSlot(info_, slot, index, key, library_);
        }
    }
}

void KeyPlacement::MatchKeysToTable(CodeKeys& Keys, std::int64_t slot, ModelTableKeys& table) {
    for (CodeKey& key : Keys)
        key.Placed = 0;
    if (!IsSlotIndex(slot)) return;
    // An entry records its list key's index in a byte whose 255 means "free".
    const std::size_t listCount = std::min<std::size_t>(Keys.size(), kTableEntryFree);
    const auto modelKeyOf = [&](std::size_t e) -> std::int64_t {
        const std::int8_t k = table[e].Kind;
        return k >= 0 && static_cast<std::size_t>(k) < info_.Keys.size() ? k : -1;
    };
    const auto take = [&](std::size_t e, std::size_t l) {
        table[e].KeyId = static_cast<std::uint8_t>(l);
        Keys[l].Placed = 1;
    };

    for (const bool mapped : {true, false}) {
        std::vector<std::int32_t> codes(table.size(), kNoKeyId);
        for (std::size_t e = 0; e < table.size(); ++e)
            if (const std::int64_t k = modelKeyOf(e); k >= 0)
                codes[e] = GetChipKeyCode(info_, slot, k, mapped);
        const KeyIdIndex index(codes, false);
        for (std::size_t l = 0; l < listCount; ++l)
            if (const std::int32_t e = index.Find(Keys[l].KeyIndex); e >= 0)
                take(static_cast<std::size_t>(e), l);
    }

    std::vector<std::string_view> entryNames(table.size());
    for (std::size_t e = 0; e < table.size(); ++e)
        entryNames[e] = table[e].Name;
    PlacementNames names(Keys, listCount, std::move(entryNames), names_);
    const auto isFree = [&](std::size_t e) { return table[e].KeyId == kTableEntryFree; };
    for (std::size_t e = 0; e < table.size(); ++e) {
        if (!isFree(e)) continue;
        const KeyCareEntry* record = KeyCareRecord(names_, modelKeyOf(e));
        const std::int32_t l = record != nullptr ? names.FirstUnplacedNamedIn(*record, Keys) : -1;
        if (l >= 0) take(e, static_cast<std::size_t>(l));
    }
    NamePasses(
        Keys, listCount, table.size(), names, isFree, [&](std::size_t e) { return table[e].DefaultKeyId; },
        [](std::size_t) { return true; }, take);
}

} // namespace ir::core
