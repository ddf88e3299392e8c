/*
 * Reads a model's built-in key sets from the model store and puts one onto slot 0, either whole,
 * only on code keys, or only on learnable keys. readModelDefaultKeys parses one set, heldFixedSets
 * calls it per index to tell which sets exist, and loadFixedCodeSet applies a set and marks slot 0
 * as a fixed set. isCodePageDefault compares slot 0's code keys with a set.
 */
#include "main/models/FixedCodeSets.h"

#include "core/DeviceTextReader.h"
#include "core/ModelRecord.h"
#include "core/ModelStore.h"
#include "core/SlotEditing.h"
#include "core/SlotQueries.h"
#include "engine/FormatQueries.h"

#include <algorithm>

namespace ir::main {

namespace {

bool passes(const core::ModelTableKey& key, std::int32_t filter) {
    // Any filter other than the two named values lets every key through.
    if (filter == kFixedSetCodeKeys) return key.Learnable == 0;
    if (filter == kFixedSetLearnableKeys) return key.Learnable != 0;
    return true;
}

} // namespace

core::CodeKeys readModelDefaultKeys(const core::ModelStore& models, std::int64_t modelId, std::int64_t set,
                                    const engine::ProtocolList& library) {
    core::CodeKeys keys;
    core::ModelRecord record;
    // A missing model or a zero TableCount1 gives no keys.
    if (models.FindModel(record, modelId, false, 0) < 0 || record.TableCount1 <= 0) return keys;
    // The set text starts at PictureLength (a negative length counts as 0) and is TableCount1
    // bytes long.
    const auto start = static_cast<std::size_t>(std::max(record.PictureLength, 0));
    const auto length = static_cast<std::size_t>(record.TableCount1);
    // Written as length > size - start so start + length cannot overflow: with 100 bytes of data,
    // a picture length of 90 and a count of 20, 20 > 10 refuses it.
    if (start > record.Data.size() || length > record.Data.size() - start) return keys;
    const std::span<const std::uint8_t> text(record.Data.data() + start, length);
    // A parse that fails partway drops the keys it had already added, so a set is all or nothing.
    if (core::ParseDeviceTextGroup(text, set, keys, library) != core::DeviceTextResult::Ok) keys.clear();
    return keys;
}

std::vector<bool> heldFixedSets(const core::ModelStore& models, std::int64_t modelId, std::size_t count,
                                const engine::ProtocolList& library) {
    std::vector<bool> held(count, false);
    for (std::size_t set = 0; set < count; ++set)
        held[set] = !readModelDefaultKeys(models, modelId, static_cast<std::int64_t>(set), library).empty();
    return held;
}

void applyModelDefaultKeys(core::Project& project, const core::CodeKeys& keys, std::int32_t filter,
                           const engine::ProtocolList& library) {
    // An empty set leaves slot 0 untouched.
    if (keys.empty()) return;
    auto& slotKeys = project.SlotKeys[0];
    auto& waves = project.SlotWaves[0];
    // Every key that passes the filter is emptied first, so keys the set does not name stay empty
    // rather than keeping older codes.
    for (std::size_t k = 0; k < project.Keys.size() && k < slotKeys.size(); ++k) {
        if (!passes(project.Keys[k], filter)) continue;
        slotKeys[k].LibIndex = -1;
        if (k < waves.size()) waves[k] = engine::RawWave{};
    }
    for (const core::CodeKey& key : keys) {
        for (std::size_t k = 0; k < project.Keys.size(); ++k) {
            // Each set key goes to the first project key with the same KeyId; a match that fails
            // the filter is skipped, and a KeyIndex with no project key is dropped.
            if (project.Keys[k].KeyId != key.KeyIndex) continue;
            if (passes(project.Keys[k], filter))
                core::StoreKeyInSlot(project, 0, static_cast<std::int64_t>(k), key, library);
            break;
        }
    }
}

bool isCodePageDefault(const core::Project& project, const core::CodeKeys& keys,
                       const engine::ProtocolList& library) {
    if (keys.empty()) return false;
    // An empty slot 0 matches any non-empty set.
    if (core::CountSlotKeys(project, 0) == 0) return true;
    const auto& slotKeys = project.SlotKeys[0];
    for (std::size_t k = 0; k < project.Keys.size() && k < slotKeys.size(); ++k) {
        // Only code keys are compared; learnable keys may hold anything.
        if (project.Keys[k].Learnable != 0) continue;
        const core::SlotKey& have = slotKeys[k];
        const auto wanted = std::find_if(keys.begin(), keys.end(), [&](const core::CodeKey& key) {
            return key.KeyIndex == project.Keys[k].KeyId;
        });
        if (wanted == keys.end()) {
            // A code key the set does not name must be empty in the slot.
            if (have.LibIndex >= 0) return false;
            continue;
        }
        if (have.LibIndex != wanted->LibIndex) return false;
        if (have.LibIndex < 0) continue;
        const auto index = static_cast<std::size_t>(have.LibIndex);
        // An unknown library index or a missing format counts as a difference.
        if (index >= library.size() || !library[index].format) return false;
        const auto count =
            static_cast<std::size_t>(std::max(engine::CountTrueParams(*library[index].format), 0));
        // The slot keeps 32 bits; the set's values are compared with them sign-extended.
        for (std::size_t i = 0; i < count && i < have.Params.size() && i < wanted->Params.size(); ++i)
            if (static_cast<std::int64_t>(have.Params[i]) != wanted->Params[i]) return false;
    }
    return true;
}

void loadFixedCodeSet(core::Project& project, const core::CodeKeys& keys, std::int32_t filter,
                      std::string_view itemText, const engine::ProtocolList& library) {
    // Since an empty set returns early there, loading one still marks slot 0 as a fixed set and
    // resets its texts.
    applyModelDefaultKeys(project, keys, filter, library);
    project.SlotState[0] = core::kSlotFixedSet;
    project.CodeNumber[0] = core::FitShortString(itemText, core::kSlotCodeNumberCapacity);
    project.Brand[0].clear();
    project.Model[0].clear();
    project.CodeSetId[0] = -1;
    project.HistoryMark = -1;
}

} // namespace ir::main
