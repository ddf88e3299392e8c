/*
 * Reads and writes the factory remote database. Its header holds a version, three record counts
 * and the total size; fixed-size device, brand and model records follow in that order. Reading
 * checks the stored size and the space the counts need before allocating, and it fills a separate
 * index that replaces the caller's only on success. Writing lays out the same layout and
 * zlib-compresses it; model search keys are not stored and are rebuilt separately.
 */
#include "core/RemoteDbFile.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Compression.h"
#include "base/TextCodec.h"
#include "core/ModelSearchKey.h"

#include <algorithm>

namespace ir::core {

void FactoryIndex::clear() {
    Devices.clear();
    Brands.clear();
    Models.clear();
    SearchKeys.clear();
}

RemoteDbResult ReadRemoteDb(std::span<const std::uint8_t> inflated, FactoryIndex& db,
                            std::uint32_t& version) {
    // The outputs are emptied first, so any failure leaves an empty index and version 0.
    db.clear();
    version = 0;
    if (inflated.size() < kRemoteDbHeaderSize) return RemoteDbResult::SizeMismatch;
    const base::BinaryReader r(inflated);
    // The stored size must equal the inflated length exactly, so a buffer with trailing bytes is
    // refused as well as a short one.
    if (r.u32(kRemoteDbSizeOffset) != inflated.size()) return RemoteDbResult::SizeMismatch;
    const std::uint64_t devices = r.u32(4);
    const std::uint64_t brands = r.u32(8);
    const std::uint64_t models = r.u32(12);
    // 64-bit sums of 32-bit counts cannot overflow; counts that do not fit are refused before
    // anything is allocated for them.
    const std::uint64_t needed = kRemoteDbHeaderSize + devices * kDeviceRecordSize +
                                 brands * kBrandRecordSize + models * kModelRecordSize;
    if (needed > inflated.size()) return RemoteDbResult::Unreadable;

    FactoryIndex read;
    std::size_t at = kRemoteDbHeaderSize;
    read.Devices.resize(devices);
    for (FactoryDevice& d : read.Devices) {
        d.Name = r.shortString(at, kDeviceNameCapacity);
        at += kDeviceRecordSize;
    }
    read.Brands.resize(brands);
    for (FactoryBrand& b : read.Brands) {
        b.Name = r.shortString(at, kBrandNameCapacity);
        // The short string takes capacity + 1 bytes, so the next field starts at at + 1 +
        // capacity. The model records below use the same rule.
        b.FirstModel = r.i32(at + 1 + kBrandNameCapacity);
        at += kBrandRecordSize;
    }
    read.Models.resize(models);
    for (FactoryModel& m : read.Models) {
        m.BrandIndex = r.i32(at);
        m.Name = r.shortString(at + 4, kFactoryModelNameCapacity);
        m.DeviceIndex = r.u16(at + 5 + kFactoryModelNameCapacity);
        m.CodeNumber = r.u16(at + 7 + kFactoryModelNameCapacity);
        at += kModelRecordSize;
    }
    // Search keys are not part of the file. One empty key per model keeps SearchKeys index-aligned
    // with Models until BuildModelSearchKeys fills them.
    read.SearchKeys.resize(models);
    db = std::move(read);
    // The version is set only after the index is in place.
    version = r.u32(0);
    return RemoteDbResult::Ok;
}

std::vector<std::uint8_t> BuildRemoteDb(const FactoryIndex& db, std::uint32_t version) {
    const std::size_t size = kRemoteDbHeaderSize + db.Devices.size() * kDeviceRecordSize +
                             db.Brands.size() * kBrandRecordSize + db.Models.size() * kModelRecordSize;
    base::BinaryWriter w(size);
    w.u32(0, version);
    w.u32(4, static_cast<std::uint32_t>(db.Devices.size()));
    w.u32(8, static_cast<std::uint32_t>(db.Brands.size()));
    w.u32(12, static_cast<std::uint32_t>(db.Models.size()));
    // The size field holds the uncompressed length, which matches the check ReadRemoteDb makes on
    // the inflated bytes.
    w.u32(kRemoteDbSizeOffset, static_cast<std::uint32_t>(size));
    std::size_t at = kRemoteDbHeaderSize;
    for (const FactoryDevice& d : db.Devices) {
        w.shortString(at, kDeviceNameCapacity, d.Name);
        at += kDeviceRecordSize;
    }
    for (const FactoryBrand& b : db.Brands) {
        w.shortString(at, kBrandNameCapacity, b.Name);
        w.i32(at + 1 + kBrandNameCapacity, b.FirstModel);
        at += kBrandRecordSize;
    }
    for (const FactoryModel& m : db.Models) {
        w.i32(at, m.BrandIndex);
        w.shortString(at + 4, kFactoryModelNameCapacity, m.Name);
        w.u16(at + 5 + kFactoryModelNameCapacity, m.DeviceIndex);
        w.u16(at + 7 + kFactoryModelNameCapacity, m.CodeNumber);
        at += kModelRecordSize;
    }
    return w.take();
}

std::vector<std::uint8_t> WriteRemoteDbFile(const FactoryIndex& db, std::uint32_t version) {
    return base::deflateAll(BuildRemoteDb(db, version), base::ZFormat::Zlib);
}

void BuildModelSearchKeys(std::string_view ignoreChars, FactoryIndex& db) {
    db.SearchKeys.assign(db.Models.size(), {});
    for (std::size_t i = 0; i < db.Models.size(); ++i)
        db.SearchKeys[i] = ModelSearchKey(db.Models[i].Name, ignoreChars);
}

} // namespace ir::core
