#include "core/KeyIdMapFile.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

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

KeyIdMapRecords ReadWholeKeyIdMapRecords(std::span<const std::uint8_t> file) {
    const base::BinaryReader r(file);
    KeyIdMapRecords read(file.size() / kKeyIdMapRecordSize);
    for (std::size_t i = 0; i < read.size(); ++i) {
        const std::size_t at = i * kKeyIdMapRecordSize;
        KeyIdMapRecord& rec = read[i];
        rec.ModelId = r.u16(at);
        for (std::size_t s = 0; s < kSlotCount; ++s) {
            rec.ActiveMap[s] = r.u8(at + 2 + s);
            for (std::size_t m = 0; m < kKeyIdMapsPerSlot; ++m)
                for (std::size_t k = 0; k < kKeyIdMapKeys; ++k)
                    rec.Maps[s][m][k] = r.i16(at + entryOffset(s, m, k));
        }
    }
    return read;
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
