/*
 * Loads and saves one project's KeyID maps in the shared keyid.map file, which holds the records
 * of every model. Load and save both first decide whether the file is whole, using the known
 * models from the model file, and then either read it record by record or recover the records
 * found in it. Save keeps the other models' records, replaces or appends the project's own and
 * writes the file atomically. Only the project's used slots, capped at kSlotCount, are read or
 * written.
 */
#include "core/KeyIdMapStore.h"

#include "base/FileIo.h"
#include "base/PathResolver.h"
#include "core/ModelStore.h"

#include <algorithm>

namespace ir::core {

namespace {
// The cap keeps a larger SlotCount from indexing past the per-slot arrays.
std::size_t usedSlots(const Project& info) {
    return std::min<std::size_t>(info.SlotCount, kSlotCount);
}
} // namespace

std::vector<KnownModel> KeyIdMapStore::knownModels() const {
    ModelStore store;
    store.setAppFolder(appFolder_);
    ModelRecords list;
    std::vector<KnownModel> models;
    // When the model file cannot be loaded the list is empty, which makes the whole-file and
    // recovery checks accept any model id but 0xFFFF.
    if (!store.LoadModelFile(list)) return models;
    for (const ModelRecord& rec : list) {
        // The model's keys are its used entries, as the project takes them.
        const std::size_t entries = std::min<std::size_t>(rec.KeyEntryCount, kModelKeyEntries);
        const auto keys = static_cast<std::size_t>(
            std::count_if(rec.Keys.begin(), rec.Keys.begin() + static_cast<std::ptrdiff_t>(entries),
                          [](const ModelKeyEntry& e) { return e.KeyId != kEmptyKeyId; }));
        // Two slots per page, capped; e.g. 3 pages give 6 slots.
        models.push_back({rec.ModelId, std::min<std::size_t>(2u * rec.PageCount, kSlotCount), keys});
    }
    // Sorted so that the known-model lookup, a binary search, works over the list.
    std::sort(models.begin(), models.end(),
              [](const KnownModel& a, const KnownModel& b) { return a.id < b.id; });
    // A model listed once per device family: the widest of its records.
    std::vector<KnownModel> merged;
    // Runs after the sort and leaves one entry per id, taking the maximum of each field
    // separately.
    for (const KnownModel& m : models) {
        if (!merged.empty() && merged.back().id == m.id) {
            merged.back().slotCount = std::max(merged.back().slotCount, m.slotCount);
            merged.back().keyCount = std::max(merged.back().keyCount, m.keyCount);
        } else {
            merged.push_back(m);
        }
    }
    return merged;
}

std::filesystem::path KeyIdMapStore::file() const {
    return base::PathResolver(appFolder_).resolve(kKeyIdMapFile);
}

KeyIdMapResult KeyIdMapStore::load(Project& info) const {
    const std::size_t slots = usedSlots(info);
    // The reset comes before any reading, so a missing file or a missing record leaves the used
    // slots with no active map and with unmapped keys.
    for (std::size_t s = 0; s < slots; ++s) {
        info.KeyIdMap[s] = kNoKeyIdMap;
        for (ModelTableKey& key : info.Keys)
            key.KeyIdMaps[s].fill(kKeyIdNotMapped);
    }
    const auto bytes = base::readFileBytes(file());
    std::error_code ec;
    // A missing file is not an error: the project simply has no maps yet.
    if (!bytes) return std::filesystem::exists(file(), ec) ? KeyIdMapResult::Unreadable : KeyIdMapResult::Ok;
    // A damaged file still gives the model's maps from the whole records found in it.
    const std::vector<KnownModel> known = knownModels();
    const bool whole = KeyIdMapFileIsWhole(*bytes, known);
    const KeyIdMapRecords records =
        whole ? ReadWholeKeyIdMapRecords(*bytes) : RecoverKeyIdMapRecords(*bytes, known);
    const KeyIdMapResult result = whole ? KeyIdMapResult::Ok : KeyIdMapResult::Damaged;
    // The last record of the model wins when the file holds more than one.
    const auto last = std::find_if(records.rbegin(), records.rend(),
                                   [&](const KeyIdMapRecord& r) { return r.ModelId == info.ModelId; });
    if (last == records.rend()) return result;
    // Keys beyond the record's 113 keep the unmapped values set above.
    const std::size_t keys = std::min(info.Keys.size(), kKeyIdMapKeys);
    for (std::size_t s = 0; s < slots; ++s) {
        info.KeyIdMap[s] = last->ActiveMap[s];
        for (std::size_t k = 0; k < keys; ++k)
            for (std::size_t m = 0; m < kKeyIdMapsPerSlot; ++m)
                info.Keys[k].KeyIdMaps[s][m] = last->Maps[s][m][k];
    }
    return result;
}

KeyIdMapResult KeyIdMapStore::save(const Project& info) const {
    if (!fitsRecord(info)) return KeyIdMapResult::TooManyKeys;
    KeyIdMapRecord rec;
    rec.ModelId = info.ModelId;
    // Slots beyond the used ones keep the constructor's none and -1 entries.
    for (std::size_t s = 0; s < usedSlots(info); ++s) {
        rec.ActiveMap[s] = info.KeyIdMap[s];
        for (std::size_t k = 0; k < info.Keys.size(); ++k)
            for (std::size_t m = 0; m < kKeyIdMapsPerSlot; ++m)
                rec.Maps[s][m][k] = info.Keys[k].KeyIdMaps[s][m];
    }
    KeyIdMapRecords records;
    const auto bytes = base::readFileBytes(file());
    std::error_code ec;
    // Other models' records are never thrown away for want of reading them.
    if (!bytes && std::filesystem::exists(file(), ec)) return KeyIdMapResult::Unreadable;
    // A damaged file keeps every whole record found in it, and is itself kept aside as it was; it
    // stays under its name until the new file replaces it.
    const std::vector<KnownModel> known = bytes ? knownModels() : std::vector<KnownModel>();
    // A missing file is treated as empty, and the known models are then not loaded.
    const bool damaged = bytes && !KeyIdMapFileIsWhole(*bytes, known);
    if (bytes) records = damaged ? RecoverKeyIdMapRecords(*bytes, known) : ReadWholeKeyIdMapRecords(*bytes);
    // The copy is made before the write; if it fails nothing is written and the damaged file stays
    // as it is.
    if (damaged && !base::keepDamagedFileCopy(file())) return KeyIdMapResult::WriteFailed;
    const auto same = std::find_if(records.begin(), records.end(),
                                   [&](const KeyIdMapRecord& r) { return r.ModelId == info.ModelId; });
    // Replaces the first record of the model in place, keeping the order of the other records.
    if (same != records.end())
        *same = rec;
    else
        records.push_back(rec);
    // A failure here is only held in ec; the write result alone decides the return value.
    std::filesystem::create_directories(file().parent_path(), ec);
    return base::writeFileAtomic(file(), WriteKeyIdMapFile(records)) ? KeyIdMapResult::Ok
                                                                     : KeyIdMapResult::WriteFailed;
}

} // namespace ir::core
