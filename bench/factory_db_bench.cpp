// Start-up load of the factory code database: keysData.rif with 2000 code sets and remote.db with
// the models that use them, written by the project's own writers into a temporary folder. Also
// the cost of one code-set search, which walks the inflated file every time.

#include "base/FileIo.h"
#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

using namespace ir::core;

namespace {

constexpr int kCodeSets = 2000;
constexpr int kKeysPerSet = 40;
constexpr int kCodeSetsPerGroup = 100;
constexpr int kDeviceTypes = 16;
constexpr int kBrands = 600;
constexpr int kModels = 12000;

class FactoryFiles {
  public:
    FactoryFiles() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "factorydb-bench-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
        folder_ = tmpl;
        std::mt19937 random(2107);
        const char* protocols[] = {"PID0051", "PID0045", "PID0219", "PID0224", "PID0176"};

        std::vector<TLFURmtorKeyDataItemsGroupS> groups;
        for (int c = 0; c < kCodeSets; ++c) {
            if (c % kCodeSetsPerGroup == 0) groups.emplace_back();
            TLFURmtorKeyDataItemsGroup code;
            code.CodeNumber = 1000 + c * 7;
            for (int k = 0; k < kKeysPerSet; ++k) {
                TLFURmtorKeyData item;
                item.ProtocolId = protocols[random() % 5];
                item.KeyIndex = static_cast<std::uint8_t>(k);
                for (std::uint32_t& p : item.Params)
                    p = random() % 256;
                code.Items.push_back(item);
            }
            groups.back().push_back(std::move(code));
        }
        lastCode = groups.back().back().CodeNumber;
        if (!ir::base::writeFileAtomic(keysData(), WriteKeysDataFile(groups))) std::abort();

        TMDFYFile db;
        for (int d = 0; d < kDeviceTypes; ++d)
            db.Devices.push_back({"TYPE" + std::to_string(d)});
        for (int b = 0; b < kBrands; ++b)
            db.Brands.push_back({"Brand " + std::to_string(b), b * (kModels / kBrands)});
        for (int m = 0; m < kModels; ++m)
            db.Models.push_back({m / (kModels / kBrands), "rc-" + std::to_string(m) + " .x",
                                 static_cast<std::uint16_t>(m % kDeviceTypes),
                                 static_cast<std::uint16_t>(1000 + (m % kCodeSets) * 7)});
        if (!ir::base::writeFileAtomic(remoteDb(), WriteRemoteDbFile(db, 2107))) std::abort();
    }
    ~FactoryFiles() {
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }

    std::filesystem::path keysData() const { return folder_ / "keysData.rif"; }
    std::filesystem::path remoteDb() const { return folder_ / "remote.db"; }
    std::int32_t lastCode = 0;

  private:
    std::filesystem::path folder_;
};

const FactoryFiles& files() {
    static const FactoryFiles f;
    return f;
}

void BM_LoadKeysDatabase(benchmark::State& state) {
    const FactoryFiles& f = files();
    for (auto _ : state) {
        FactoryDb db;
        if (db.LoadKeysDatabase(db.CodeNumbers, f.keysData()) != FactoryDbResult::Ok)
            state.SkipWithError("load");
        benchmark::DoNotOptimize(db.CodeNumbers.data());
    }
}
BENCHMARK(BM_LoadKeysDatabase)->Unit(benchmark::kMillisecond);

void BM_LoadRemoteDatabase(benchmark::State& state) {
    const FactoryFiles& f = files();
    for (auto _ : state) {
        FactoryDb db;
        if (db.LoadRemoteDatabase(f.remoteDb(), db.RemoteDb) != FactoryDbResult::Ok)
            state.SkipWithError("load");
        BuildModelSearchKeys(" -.", db.RemoteDb);
        benchmark::DoNotOptimize(db.RemoteDb.SearchKeys.data());
    }
}
BENCHMARK(BM_LoadRemoteDatabase)->Unit(benchmark::kMillisecond);

// Everything start-up does with the factory database.
void BM_StartupLoad(benchmark::State& state) {
    const FactoryFiles& f = files();
    for (auto _ : state) {
        FactoryDb db;
        db.SearchIgnoreChars = " -.";
        if (db.LoadKeysDatabase(db.CodeNumbers, f.keysData()) != FactoryDbResult::Ok ||
            db.LoadRemoteDatabase(f.remoteDb(), db.RemoteDb) != FactoryDbResult::Ok)
            state.SkipWithError("load");
        BuildModelSearchKeys(db.SearchIgnoreChars, db.RemoteDb);
        benchmark::DoNotOptimize(db.CodeCount());
    }
}
BENCHMARK(BM_StartupLoad)->Unit(benchmark::kMillisecond);

// The last code set of the file: the longest walk a search makes.
void BM_KeysOfLastCode(benchmark::State& state) {
    const FactoryFiles& f = files();
    FactoryDb db;
    if (db.LoadKeysDatabase(db.CodeNumbers, f.keysData()) != FactoryDbResult::Ok) state.SkipWithError("load");
    ir::engine::TMyClientGsList library;
    const KeyNameStore names;
    const std::int64_t index = db.IndexOfCodeNumber(f.lastCode);
    for (auto _ : state) {
        _TPX_Keys keys;
        db.KeysOfCode(names, library, "TV", index, keys);
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_KeysOfLastCode)->Unit(benchmark::kMicrosecond);

void BM_LoadAllCodeGroups(benchmark::State& state) {
    const FactoryFiles& f = files();
    FactoryDb db;
    if (db.LoadKeysDatabase(db.CodeNumbers, f.keysData()) != FactoryDbResult::Ok) state.SkipWithError("load");
    for (auto _ : state) {
        TLFURmtorKeyDataItemsGroupS groups;
        db.LoadAllCodeGroups(groups);
        benchmark::DoNotOptimize(groups.data());
    }
}
BENCHMARK(BM_LoadAllCodeGroups)->Unit(benchmark::kMillisecond);

} // namespace
