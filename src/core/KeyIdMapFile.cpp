#include "core/KeyIdMapFile.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

#include <algorithm>

namespace ir::core {

namespace {
std::size_t entryOffset(std::size_t slot, std::size_t map, std::size_t key) {
    return 2 + kSlotCount + slot * kKeyIdMapSlotSize + map * kKeyIdMapKeys * 2 + key * 2;
}
} // namespace

KeyIdMapRecord::KeyIdMapRecord() {
    ActiveMap.fill(kNoKeyIdMap);
    for (auto& slot : Maps)
        for (auto& map : slot)
            map.fill(kKeyIdNotMapped);
}

bool ReadKeyIdMapFile(std::span<const std::uint8_t> file, KeyIdMapRecords& records) {
    if (file.size() % kKeyIdMapRecordSize != 0) return false;
    records = ReadWholeKeyIdMapRecords(file);
    return true;
}

namespace {
KeyIdMapRecord readRecordAt(const base::BinaryReader& r, std::size_t at) {
    KeyIdMapRecord rec;
    rec.ModelId = r.u16(at);
    for (std::size_t s = 0; s < kSlotCount; ++s) {
        rec.ActiveMap[s] = r.u8(at + 2 + s);
        for (std::size_t m = 0; m < kKeyIdMapsPerSlot; ++m)
            for (std::size_t k = 0; k < kKeyIdMapKeys; ++k)
                rec.Maps[s][m][k] = r.i16(at + entryOffset(s, m, k));
    }
    return rec;
}

std::uint16_t modelIdAt(std::span<const std::uint8_t> file, std::size_t at) {
    return static_cast<std::uint16_t>(file[at] | (file[at + 1] << 8));
}

const KnownModel* findKnown(KnownModels known, std::uint16_t id) {
    const auto it = std::lower_bound(known.begin(), known.end(), id,
                                     [](const KnownModel& m, std::uint16_t v) { return m.id < v; });
    return it != known.end() && it->id == id ? &*it : nullptr;
}

// The model id and active maps of the record at at could have been written by a save.
bool headLooksWhole(std::span<const std::uint8_t> file, std::size_t at) {
    // 0xFFFF is no model: it is what a window reads that starts on the unmapped keys that end
    // the record before it.
    if (modelIdAt(file, at) == 0xFFFF) return false;
    for (std::size_t s = 0; s < kSlotCount; ++s) {
        const std::uint8_t active = file[at + 2 + s];
        if (active >= kKeyIdMapsPerSlot && active != kNoKeyIdMap) return false;
    }
    return true;
}

// The record at at is one a save of a known model writes: nothing beyond the model's slots and
// keys. A window read across a lost or stray byte carries bytes of its neighbour there.
bool fitsKnownModel(std::span<const std::uint8_t> file, std::size_t at, KnownModels known) {
    if (known.empty()) return true;
    const KnownModel* model = findKnown(known, modelIdAt(file, at));
    if (model == nullptr) return false;
    for (std::size_t s = 0; s < kSlotCount; ++s) {
        const bool inModel = s < model->slotCount;
        if (!inModel && file[at + 2 + s] != kNoKeyIdMap) return false;
        for (std::size_t m = 0; m < kKeyIdMapsPerSlot; ++m)
            for (std::size_t k = inModel ? model->keyCount : 0; k < kKeyIdMapKeys; ++k) {
                const std::size_t p = at + entryOffset(s, m, k);
                if (file[p] != 0xFF || file[p + 1] != 0xFF) return false;
            }
    }
    return true;
}
} // namespace

bool KeyIdMapFileIsWhole(std::span<const std::uint8_t> file, KnownModels known) {
    if (file.size() % kKeyIdMapRecordSize != 0) return false;
    std::vector<std::size_t> fitting;
    for (std::size_t at = 0; at < file.size(); at += kKeyIdMapRecordSize) {
        if (!headLooksWhole(file, at)) return false;
        for (std::size_t p = at + 2 + kSlotCount; p < at + kKeyIdMapRecordSize; p += 2)
            if (static_cast<std::int16_t>(file[p] | (file[p + 1] << 8)) < kKeyIdNotMapped) return false;
        if (fitsKnownModel(file, at, known)) fitting.push_back(at);
    }
    if (fitting.size() == file.size() / kKeyIdMapRecordSize) return true;
    // The other records are sound too (of models an update removed, or changed) when no other cut
    // of the file finds other records of the known models.
    const KeyIdMapRecords found = RecoverKeyIdMapRecords(file, known);
    if (found.size() != fitting.size()) return false;
    const base::BinaryReader r(file);
    for (std::size_t i = 0; i < found.size(); ++i)
        if (!(found[i] == readRecordAt(r, fitting[i]))) return false;
    return true;
}

KeyIdMapRecords ReadWholeKeyIdMapRecords(std::span<const std::uint8_t> file) {
    const base::BinaryReader r(file);
    KeyIdMapRecords read;
    read.reserve(file.size() / kKeyIdMapRecordSize);
    for (std::size_t i = 0; i < file.size() / kKeyIdMapRecordSize; ++i)
        read.push_back(readRecordAt(r, i * kKeyIdMapRecordSize));
    return read;
}

KeyIdMapRecords RecoverKeyIdMapRecords(std::span<const std::uint8_t> file, KnownModels known) {
    constexpr std::size_t R = kKeyIdMapRecordSize;
    const std::size_t n = file.size();
    if (n < R) return {};
    // badBefore[p]: how many KeyIDs below -1 lie at the offsets before p that share p's parity,
    // so that a record at any offset is checked in one step. Kept modulo 2^16, which is exact for
    // the difference over one record (it holds fewer values).
    std::vector<std::uint16_t> badBefore(n + 2, 0);
    for (std::size_t p = 0; p + 1 < n; ++p) {
        const auto value = static_cast<std::int16_t>(file[p] | (file[p + 1] << 8));
        badBefore[p + 2] = static_cast<std::uint16_t>(badBefore[p] + (value < kKeyIdNotMapped ? 1 : 0));
    }
    const auto looksWhole = [&](std::size_t at) {
        return headLooksWhole(file, at) &&
               static_cast<std::uint16_t>(badBefore[at + R] - badBefore[at + 2 + kSlotCount]) == 0 &&
               fitsKnownModel(file, at, known);
    };
    // Of all ways to cut the file into records and runs of stray bytes: the most records, then the
    // fewest runs, then the fewest stray bytes (a window that looks whole across two records would
    // otherwise cost the second). Worked out from the end: per offset the best cut from there that
    // starts with a record (T) and the best that starts with a stray byte (S); only the next R + 1
    // offsets are kept, with the choice made at each.
    struct Cut {
        bool valid = false;
        std::uint32_t records = 0;
        std::uint32_t runs = 0;
        std::size_t stray = 0;
    };
    const auto better = [](const Cut& a, const Cut& b) {
        if (a.valid != b.valid) return a.valid;
        if (a.records != b.records) return a.records > b.records;
        if (a.runs != b.runs) return a.runs < b.runs;
        return a.stray < b.stray;
    };
    const std::size_t ring = R + 1;
    std::vector<Cut> takeFrom(ring);
    std::vector<Cut> strayFrom(ring);
    takeFrom[n % ring] = Cut{true, 0, 0, 0}; // the end
    // Per offset: the record taken there goes on with S (else T); the stray byte there goes on
    // with S (else T).
    std::vector<bool> takeThenStray(n, false);
    std::vector<bool> strayThenStray(n, false);
    for (std::size_t at = n; at-- > 0;) {
        const std::size_t next = (at + 1) % ring;
        Cut skip = takeFrom[next];
        if (skip.valid) ++skip.runs;
        const Cut& onStray = strayFrom[next];
        if (better(onStray, skip)) {
            skip = onStray;
            strayThenStray[at] = true;
        }
        if (skip.valid) ++skip.stray;
        Cut take;
        if (at + R <= n && looksWhole(at)) {
            const std::size_t after = (at + R) % ring;
            take = takeFrom[after];
            if (better(strayFrom[after], take)) {
                take = strayFrom[after];
                takeThenStray[at] = true;
            }
            if (take.valid) ++take.records;
        }
        takeFrom[at % ring] = take;
        strayFrom[at % ring] = skip;
    }
    bool inStray = better(strayFrom[0], takeFrom[0]);
    const base::BinaryReader r(file);
    KeyIdMapRecords found;
    for (std::size_t at = 0; at < n;) {
        if (inStray) {
            inStray = strayThenStray[at];
            ++at;
            continue;
        }
        found.push_back(readRecordAt(r, at));
        inStray = takeThenStray[at];
        at += R;
    }
    return found;
}

std::vector<std::uint8_t> WriteKeyIdMapFile(const KeyIdMapRecords& records) {
    base::BinaryWriter w(records.size() * kKeyIdMapRecordSize);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::size_t at = i * kKeyIdMapRecordSize;
        const KeyIdMapRecord& rec = records[i];
        w.u16(at, rec.ModelId);
        for (std::size_t s = 0; s < kSlotCount; ++s) {
            w.u8(at + 2 + s, rec.ActiveMap[s]);
            for (std::size_t m = 0; m < kKeyIdMapsPerSlot; ++m)
                for (std::size_t k = 0; k < kKeyIdMapKeys; ++k)
                    w.i16(at + entryOffset(s, m, k), rec.Maps[s][m][k]);
        }
    }
    return w.take();
}

} // namespace ir::core
