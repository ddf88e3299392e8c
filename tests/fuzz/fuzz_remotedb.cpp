// remote.db is downloaded from the web service and may be damaged or replaced. The input is taken
// as the inflated file (once as it is, once with its size field made to match, so the tables are
// reached) and as the compressed file. Whatever loads must be safe to look up and write again.

#include "core/FactoryDb.h"
#include "core/RemoteDbFile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using namespace ir::core;

namespace {

void exercise(std::span<const std::uint8_t> inflated) {
    FactoryDb db;
    std::uint32_t version = 0;
    const RemoteDbResult result = ReadRemoteDb(inflated, db.RemoteDb, version);
    const FactoryIndex& tables = db.RemoteDb;
    if (result != RemoteDbResult::Ok) {
        if (!tables.Models.empty() || !tables.Brands.empty() || !tables.Devices.empty()) __builtin_trap();
        return;
    }
    if (tables.SearchKeys.size() != tables.Models.size()) __builtin_trap();
    BuildModelSearchKeys(" -.", db.RemoteDb);
    if (tables.SearchKeys.size() != tables.Models.size()) __builtin_trap();
    if (db.CodeCount() < 0 || static_cast<std::size_t>(db.CodeCount()) > tables.Models.size())
        __builtin_trap();
    for (const FactoryModel& m : tables.Models) {
        (void)db.DeviceTypeName(m.DeviceIndex);
        (void)db.BrandName(m.BrandIndex);
    }
    FactoryIndex again;
    std::uint32_t versionAgain = 0;
    if (ReadRemoteDb(BuildRemoteDb(tables, version), again, versionAgain) != RemoteDbResult::Ok ||
        versionAgain != version || again.Models.size() != tables.Models.size() ||
        again.Brands.size() != tables.Brands.size() || again.Devices.size() != tables.Devices.size())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span input(data, size);
    {
        FactoryDb db;
        (void)db.LoadRemoteDatabaseBytes(input, db.RemoteDb);
    }
    exercise(input);
    if (size >= kRemoteDbHeaderSize) {
        std::vector<std::uint8_t> patched(input.begin(), input.end());
        const auto n = static_cast<std::uint32_t>(patched.size());
        for (std::size_t i = 0; i < 4; ++i)
            patched[16 + i] = static_cast<std::uint8_t>(n >> (8 * i));
        exercise(patched);
    }
    return 0;
}
