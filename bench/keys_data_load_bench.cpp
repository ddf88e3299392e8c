// Loading keysData.rif at start-up as the factory database grows: the file's zlib stream is
// inflated and its records walked for the code numbers (FactoryDb::LoadKeysDatabaseBytes). Code
// sets of 20 keys over five protocols with random values from a fixed seed, 100 to a group,
// written by the project's own writer; the argument is the number of code sets.
//
// Counters: inflated_bytes (the stream's size) and file_bytes (the file's).
//
// Release build (-O3), 8-core x86-64 VM under a load average of about 60 (other builds),
// 2026-12-14, CPU time per load (real time swings with the load of the machine); the streams
// inflate to 1.7, 17 and 49 MB:
//   code sets                                                           2000     20000    57000
//   before (64 KiB chunks copied into a result that grows by doubling): 5.9 ms   52.7 ms  143 ms
//   after (inflated straight into room for the stated size):           4.3 ms   46.7 ms  132 ms

#include "core/FactoryDb.h"
#include "core/KeysDataFile.h"

#include <benchmark/benchmark.h>
#include <map>
#include <random>

using namespace ir::core;

namespace {

const std::vector<std::uint8_t>& KeysDataFile(int codeSets) {
    static std::map<int, std::vector<std::uint8_t>> files;
    auto [it, made] = files.try_emplace(codeSets);
    if (!made) return it->second;
    std::mt19937 random(2026);
    const char* const protocols[] = {"PID0051", "PID0045", "PID0219", "PID0224", "PID0176"};
    std::vector<FactoryCodeSets> groups;
    for (int c = 0; c < codeSets; ++c) {
        if (c % 100 == 0) groups.emplace_back();
        FactoryCodeSet code;
        code.CodeNumber = 1 + c;
        for (int k = 0; k < 20; ++k) {
            FactoryKey item;
            item.ProtocolId = protocols[random() % 5];
            item.KeyIndex = static_cast<std::uint8_t>(k);
            for (std::uint32_t& p : item.Params)
                p = random() % 256;
            code.Items.push_back(item);
        }
        groups.back().push_back(std::move(code));
    }
    it->second = WriteKeysDataFile(groups);
    return it->second;
}

void BM_LoadKeysData(benchmark::State& state) {
    const int codeSets = static_cast<int>(state.range(0));
    const std::vector<std::uint8_t>& file = KeysDataFile(codeSets);
    std::size_t inflated = 0;
    for (auto _ : state) {
        FactoryDb db;
        ir::engine::Int32List numbers;
        if (db.LoadKeysDatabaseBytes(numbers, file) != FactoryDbResult::Ok ||
            numbers.size() != static_cast<std::size_t>(codeSets)) {
            state.SkipWithError("the file did not load");
            return;
        }
        inflated = db.KeysDbStream.size();
        benchmark::DoNotOptimize(numbers.data());
    }
    state.counters["inflated_bytes"] = static_cast<double>(inflated);
    state.counters["file_bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_LoadKeysData)->Arg(2000)->Arg(20000)->Arg(57000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
