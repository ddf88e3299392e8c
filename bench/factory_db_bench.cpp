// Start-up load of the factory code database: keysData.rif with 2000 code sets and remote.db with
// the models that use them, written by the project's own writers into a temporary folder. Also
// the cost of one code-set search, which walks the inflated file every time.

#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"
#include "support/FactoryDbGenerator.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace ir::core;

namespace {

// Owns a unique temporary folder holding the generated keysData.rif and remote.db; the constructor
// writes both files, and the destructor removes the folder with everything in it.
class FactoryFiles {
  public:
    FactoryFiles() {
        // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so it needs the
        // string's writable buffer; if it fails, the process aborts because no benchmark could run
        // without the files.
        std::string tmpl = (std::filesystem::temp_directory_path() / "factorydb-bench-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
        folder_ = tmpl;
        const ir::bench::FactoryDbGenerator generator;
        // Kept for BM_KeysOfLastCode, which looks up the code set at the very end of the file.
        lastCode = generator.LastCodeNumber();
        if (!generator.Write(keysData(), remoteDb())) std::abort();
    }
    ~FactoryFiles() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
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
    // A function-local static, so the files are generated once, on first use, and shared by every
    // benchmark below.
    static const FactoryFiles f;
    return f;
}

void BM_LoadKeysDatabase(benchmark::State& state) {
    const FactoryFiles& f = files();
    for (auto _ : state) {
        // A fresh FactoryDb each iteration, so every load starts empty and the whole load is
        // timed.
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
        // The search keys are built inside the timed loop, because start-up builds them right
        // after loading remote.db (see BM_StartupLoad).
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
        // The same ignore characters are then passed to BuildModelSearchKeys.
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
    // The file is loaded once, outside the loop, so only the search itself is timed.
    if (db.LoadKeysDatabase(db.CodeNumbers, f.keysData()) != FactoryDbResult::Ok) state.SkipWithError("load");
    ir::engine::ProtocolList library;
    const KeyNameStore names;
    // The index is resolved once, so each iteration measures only KeysOfCode's walk to the last
    // code set.
    const std::int64_t index = db.IndexOfCodeNumber(f.lastCode);
    for (auto _ : state) {
        CodeKeys keys;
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
        // A new container each iteration, so groups from earlier runs do not pile up.
        FactoryCodeSets groups;
        db.LoadAllCodeGroups(groups);
        benchmark::DoNotOptimize(groups.data());
    }
}
BENCHMARK(BM_LoadAllCodeGroups)->Unit(benchmark::kMillisecond);

} // namespace
