/*
 * Fills, clears and copies the per-slot data of a Project: SlotKeys and SlotWaves are parallel
 * per-key lists for each slot, and Brand, Model, Device, CodeNumber, CodeSetId and SlotState are
 * per-slot fields. Each public function checks the slot with IsSlotIndex, and key indices against
 * SlotKeys, before changing anything. A slot's wave list may be shorter than its key list;
 * SizedWaves brings it to full length only when a wave is stored, and readers test each key index
 * against the wave list's own size. The test fills look up their protocol's library index at each
 * call.
 */
#include "core/SlotEditing.h"

#include "base/TextCodec.h"
#include "core/ModelRecord.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <vector>

namespace ir::core {

namespace {

// Gives null both for an index outside the list and for an entry without a format, so callers
// treat either as "no protocol".
const engine::ProtocolRecord* ProtocolAt(const engine::ProtocolList& library, std::int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= library.size()) return nullptr;
    const auto& format = library[static_cast<std::size_t>(index)].format;
    return format ? &format->root().protocol() : nullptr;
}

// Keys beyond the model table count as non-macro keys.
bool IsMacroKey(const Project& info, std::size_t k) {
    return k < info.Keys.size() && info.Keys[k].Kind == kKeyKindMacro;
}

// The slot's wave list, made as long as its keys (every entry emptied) when it is not.
engine::RawWaves& SizedWaves(Project& info, std::size_t slot) {
    engine::RawWaves& waves = info.SlotWaves[slot];
    // Assign replaces every entry, so waves already stored are lost when the sizes differ: with 3
    // waves and 5 keys, all five entries come back empty.
    if (waves.size() != info.SlotKeys[slot].size()) waves.assign(info.SlotKeys[slot].size(), {});
    return waves;
}

// Shared start of both test fills; unlike ClearSlot it also empties Device, and it leaves the keys
// for the caller to overwrite.
void ResetSlotHeader(Project& info, std::size_t slot, std::string_view codeText) {
    info.CodeNumber[slot] = FitShortString(codeText, kSlotCodeNumberCapacity);
    info.Brand[slot].clear();
    info.Model[slot].clear();
    info.Device[slot].clear();
    info.CodeSetId[slot] = -1;
    info.SlotState[slot] = kSlotFactoryOrEmpty;
    info.SlotWaves[slot].clear();
}

void SetTestCode(SlotKey& key, std::int32_t libIndex, std::int32_t p0, std::int32_t p1, std::int32_t p2) {
    key.LibIndex = libIndex;
    key.ProtocolId = std::string(kTestProtocolId);
    key.Params[0] = p0;
    key.Params[1] = p1;
    key.Params[2] = p2;
}

} // namespace

void StoreKeyInSlot(Project& info, std::int64_t slotIndex, std::int64_t keyIndex, const CodeKey& codeKey,
                    const engine::ProtocolList& protocols) {
    if (!IsSlotIndex(slotIndex) || keyIndex < 0) return;
    const auto slot = static_cast<std::size_t>(slotIndex);
    const auto k = static_cast<std::size_t>(keyIndex);
    // A key index past the slot's key list is ignored rather than growing the list.
    if (k >= info.SlotKeys[slot].size()) return;
    SlotKey& target = info.SlotKeys[slot][k];
    // A library index the library does not hold is no protocol; the key can still carry a wave.
    if (const engine::ProtocolRecord* protocol = ProtocolAt(protocols, codeKey.LibIndex)) {
        target.ProtocolId = FitShortString(protocol->protocolId, kProtocolIdCapacity);
        target.Description = FitShortString(protocol->description, kDescriptionCapacity);
        target.LibIndex = codeKey.LibIndex;
        for (std::size_t i = 0; i < kSlotKeyParams; ++i)
            target.Params[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(codeKey.Params[i]));
        target.Source = FitShortString(codeKey.Name, kSourceCapacity);
    } else if (codeKey.Wave.durations01us.size() >= 2) {
        SizedWaves(info, slot)[k] = codeKey.Wave;
        target.Source = FitShortString(codeKey.Name, kSourceCapacity);
    }
}

void ResetSlotDefault(Project& info, std::int64_t slotIndex, std::string_view codeText,
                      const engine::ProtocolList& library) {
    if (!IsSlotIndex(slotIndex)) return;
    const auto slot = static_cast<std::size_t>(slotIndex);
    ResetSlotHeader(info, slot, codeText);
    // One lookup serves every key of the fill.
    const std::int32_t libIndex = engine::FindProtocolIn(library, kTestProtocolId);
    const auto s = static_cast<std::int32_t>(slot);
    auto& keys = info.SlotKeys[slot];
    for (std::size_t k = 0; k < keys.size(); ++k) {
        // Example: slot 5, key 0 gets parameters 5, 2 (integer division) and 1.
        SetTestCode(keys[k], libIndex, s, s / 2, static_cast<std::int32_t>(k) + 1);
        // Keys beyond the model table get an empty source.
        keys[k].Source =
            k < info.Keys.size() ? FitShortString(info.Keys[k].Name, kSourceCapacity) : std::string();
        // Non-macro keys keep whatever delay they held.
        if (IsMacroKey(info, k)) keys[k].MacroDelay = kTestMacroDelayMs;
    }
}

void ResetSlotMatrix(Project& info, std::int64_t slotIndex, std::string_view codeText,
                     const engine::ProtocolList& library) {
    if (!IsSlotIndex(slotIndex)) return;
    const auto slot = static_cast<std::size_t>(slotIndex);
    ResetSlotHeader(info, slot, codeText);
    const std::int32_t libIndex = engine::FindProtocolIn(library, kTestProtocolId);
    auto& keys = info.SlotKeys[slot];
    // A slot with fewer than 40 keys gets only as many matrix codes as it has keys.
    const std::size_t filled = std::min(keys.size(), kTestMatrixKeys);
    for (std::size_t k = 0; k < filled; ++k) {
        // Example: k = 13 gives row 2, column 6, so the source becomes "m26".
        const auto row = static_cast<std::int32_t>(k / 8) + 1;
        const auto column = static_cast<std::int32_t>(k % 8) + 1;
        SetTestCode(keys[k], libIndex, static_cast<std::int32_t>(slot), row, column);
        keys[k].Source = "m" + std::to_string(row) + std::to_string(column);
    }
    // Only key 40 loses its library index; keys 41 and on keep their codes.
    if (keys.size() > kTestMatrixKeys) keys[kTestMatrixKeys].LibIndex = -1;
}

void ClearAllSlots(Project& info) {
    // At least slots 0 .. 3 are cleared even for smaller models: SlotCount 2 gives last = 3, so
    // four slots go; the loop bound also keeps it below kSlotCount.
    const std::size_t last = std::max<std::size_t>(3, std::min<std::size_t>(info.SlotCount, kSlotCount) - 1);
    for (std::size_t s = 0; s <= std::min(last, kSlotCount - 1); ++s)
        ClearSlot(info, static_cast<std::int64_t>(s), true);
    info.HistoryMark = -1;
}

void ClearSlot(Project& info, std::int64_t slotIndex, bool force) {
    if (!IsSlotIndex(slotIndex)) return;
    const auto slot = static_cast<std::size_t>(slotIndex);
    info.Brand[slot].clear();
    info.Model[slot].clear();
    info.CodeNumber[slot].clear();
    info.CodeSetId[slot] = -1;
    info.SlotState[slot] = kSlotFactoryOrEmpty;
    ClearSlotKeys(info, slotIndex, force);
}

void ClearSlotKeys(Project& info, std::int64_t slotIndex, bool force) {
    if (!IsSlotIndex(slotIndex)) return;
    const auto slot = static_cast<std::size_t>(slotIndex);
    auto& keys = info.SlotKeys[slot];
    for (std::size_t k = 0; k < keys.size(); ++k) {
        // Without force, macro keys keep protocol, source and macro switch, yet their raw waves
        // still go with the wave list below.
        if (!force && IsMacroKey(info, k)) continue;
        keys[k].LibIndex = -1;
        keys[k].Source.clear();
        keys[k].MacroEnabled = 0;
    }
    // Emptying the whole list stands for "no waves"; SizedWaves regrows it when a wave is next
    // stored.
    info.SlotWaves[slot].clear();
}

void CopySlotKey(Project& info, std::int64_t slotA, std::int64_t keyA, std::int64_t slotB,
                 std::int64_t keyB) {
    if (!IsSlotIndex(slotA) || !IsSlotIndex(slotB) || keyA < 0 || keyB < 0) return;
    const auto s1 = static_cast<std::size_t>(slotA), s2 = static_cast<std::size_t>(slotB);
    const auto k1 = static_cast<std::size_t>(keyA), k2 = static_cast<std::size_t>(keyB);
    if (k1 >= info.SlotKeys[s1].size() || k2 >= info.SlotKeys[s2].size()) return;
    // The wave is taken before the target list changes: source and target may be one list.
    const auto& sourceWaves = info.SlotWaves[s1];
    // An empty duration list counts as no wave here.
    const bool hasWave = k1 < sourceWaves.size() && !sourceWaves[k1].durations01us.empty();
    // Copied by value because SizedWaves below may reassign the list this would refer to.
    const engine::RawWave wave = hasWave ? sourceWaves[k1] : engine::RawWave{};

    const SlotKey& from = info.SlotKeys[s1][k1];
    SlotKey& to = info.SlotKeys[s2][k2];
    // The whole SlotKey is copied, macro fields included.
    to = from;

    auto& targetWaves = info.SlotWaves[s2];
    // The target's old wave is emptied so a protocol-only source leaves no wave behind; the list
    // is not resized for this.
    if (k2 < targetWaves.size()) targetWaves[k2] = {};
    // If the target's wave list is not full length, SizedWaves first empties all of that slot's
    // waves.
    if (hasWave) SizedWaves(info, s2)[k2] = wave;
}

std::string GetSlotBrandModels(const Project& info) {
    if (base::equalsIgnoreAsciiCase(info.CodeNumber[0], kTestFillText)) return {};
    std::string text;
    for (std::size_t s = 0; s < std::min<std::size_t>(info.SlotCount, kSlotCount); ++s) {
        // Every used slot yields two CR-terminated pieces, even when empty; brands A, B with
        // models X and blank give "A\rX\rB\r\r".
        text += engine::TrimAscii(info.Brand[s]);
        text += '\r';
        text += engine::TrimAscii(info.Model[s]);
        text += '\r';
    }
    return text;
}

void SetSlotBrandModels(Project& info, std::string_view text) {
    std::vector<std::string_view> pieces;
    // Empty pieces between consecutive CRs are kept, so blank brands or models hold their
    // positions.
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\r', start);
        pieces.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // A trailing CR yields one empty last piece, dropped here: "A\rX\r" gives A, X. The loop
    // always pushes at least one piece, so back() has an element.
    if (pieces.back().empty()) pieces.pop_back();
    for (std::size_t s = 0; s < std::min<std::size_t>(info.SlotCount, kSlotCount); ++s) {
        if (2 * s < pieces.size()) info.Brand[s] = FitShortString(pieces[2 * s], kSlotBrandCapacity);
        // A brand without a following model is still stored before reading stops: pieces A, X, B
        // set slot 0 to A / X and slot 1's brand to B, then return.
        if (2 * s + 1 >= pieces.size()) return;
        info.Model[s] = FitShortString(pieces[2 * s + 1], kSlotModelCapacity);
    }
}

} // namespace ir::core
