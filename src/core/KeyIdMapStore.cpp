#include "core/KeyIdMapStore.h"

#include "base/FileIo.h"
#include "base/PathResolver.h"

#include <algorithm>

namespace ir::core {

namespace {
std::size_t usedSlots(const Project& info) {
    return std::min<std::size_t>(info.SlotCount, kSlotCount);
}
} // namespace

std::filesystem::path KeyIdMapStore::file() const {
    return base::PathResolver(appFolder_).resolve(kKeyIdMapFile);
}

KeyIdMapResult KeyIdMapStore::load(Project& info) const {
    const std::size_t slots = usedSlots(info);
    for (std::size_t s = 0; s < slots; ++s) {
        info.KeyIdMap[s] = kNoKeyIdMap;
        for (ModelTableKey& key : info.Keys)
            key.KeyIdMaps[s].fill(kKeyIdNotMapped);
    }
    const auto bytes = base::readFileBytes(file());
    std::error_code ec;
    if (!bytes) return std::filesystem::exists(file(), ec) ? KeyIdMapResult::Unreadable : KeyIdMapResult::Ok;
    // A damaged file still gives the model's maps from the whole records found in it.
    const bool whole = KeyIdMapFileIsWhole(*bytes);
    const KeyIdMapRecords records = whole ? ReadWholeKeyIdMapRecords(*bytes) : RecoverKeyIdMapRecords(*bytes);
    const KeyIdMapResult result = whole ? KeyIdMapResult::Ok : KeyIdMapResult::Damaged;
    const auto last = std::find_if(records.rbegin(), records.rend(),
                                   [&](const KeyIdMapRecord& r) { return r.ModelId == info.ModelId; });
    if (last == records.rend()) return result;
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
    const bool damaged = bytes && !KeyIdMapFileIsWhole(*bytes);
    if (bytes) records = damaged ? RecoverKeyIdMapRecords(*bytes) : ReadWholeKeyIdMapRecords(*bytes);
    if (damaged && !base::keepDamagedFileCopy(file())) return KeyIdMapResult::WriteFailed;
    const auto same = std::find_if(records.begin(), records.end(),
                                   [&](const KeyIdMapRecord& r) { return r.ModelId == info.ModelId; });
    if (same != records.end())
        *same = rec;
    else
        records.push_back(rec);
    std::filesystem::create_directories(file().parent_path(), ec);
    return base::writeFileAtomic(file(), WriteKeyIdMapFile(records)) ? KeyIdMapResult::Ok
                                                                     : KeyIdMapResult::WriteFailed;
}

} // namespace ir::core
