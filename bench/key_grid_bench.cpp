// The key grid's speed over the shipped data (the staged program folder):
//   BM_FillAndWriteBack  a 124-row grid filled from a slot of test codes and written back;
//                        aim under 2 ms
//   BM_Paste124x10       a block of 124 rows x 10 columns pasted and written back; aim under 20 ms
//   BM_TypeCodeNumber    a code number typed onto a filled slot with the shipped factory
//                        database: looked up, placed and shown; aim under 10 ms
// Run: build/bench/key_grid_bench
//
// Release build (clang, -O3 default flags), 8-core x86-64 under a load average of about 12,
// 2026-12-13; mean of 3 repetitions:
//   BM_FillAndWriteBack  169 us
//   BM_Paste124x10       256 us
//   BM_TypeCodeNumber    60 us (code set 12 looked up, placed by name, rows rebuilt)

#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"
#include "core/ModelRecord.h"
#include "core/ProjectModel.h"
#include "core/SlotEditing.h"
#include "main/models/CodeEntryResolver.h"
#include "main/models/KeyGridModel.h"

#include <benchmark/benchmark.h>
#include <filesystem>

using namespace ir;
using namespace ir::main;

namespace {

const std::filesystem::path kData = std::filesystem::path(IR_APP_DIR) / "data";

struct Rig {
    Rig() {
        engine::LoadProtocolLibrary(kData / "sys02.lib", library);
        core::ModelRecord rec;
        rec.ModelName = "Wide";
        rec.PageCount = 1;
        for (std::size_t i = 0; i < core::kModelKeyEntries; ++i) {
            core::ModelKeyEntry& e = rec.Keys[i];
            e.Name = "K" + std::to_string(i);
            e.KeyId = static_cast<std::uint8_t>(i + 1);
            e.DefaultKeyIdPlus1 = static_cast<std::uint16_t>(101 + i);
            e.Kind = -1;
        }
        rec.KeyEntryCount = static_cast<std::uint8_t>(core::kModelKeyEntries);
        core::FillModelPart(project, rec);
        core::ResetSlotDefault(project, 0, core::kTestFillText, library);
    }
    engine::ProtocolList library;
    core::Project project;
};

void BM_FillAndWriteBack(benchmark::State& state) {
    Rig rig;
    KeyGridModel grid(rig.project, rig.library, GridPlace::Upper);
    for (auto _ : state) {
        grid.pageToGrid();
        benchmark::DoNotOptimize(grid.gridToPage());
    }
    state.counters["rows"] = grid.rowCount();
}
BENCHMARK(BM_FillAndWriteBack)->Unit(benchmark::kMicrosecond);

void BM_Paste124x10(benchmark::State& state) {
    Rig rig;
    KeyGridModel grid(rig.project, rig.library, GridPlace::Upper);
    grid.pageToGrid();
    const QString block = grid.copyText({0, 0, grid.rowCount() - 1, 1});
    for (auto _ : state)
        grid.paste(block, 0, 3);
    state.counters["rows"] = grid.rowCount();
}
BENCHMARK(BM_Paste124x10)->Unit(benchmark::kMicrosecond);

void BM_TypeCodeNumber(benchmark::State& state) {
    Rig rig;
    core::FactoryDb factory;
    engine::Int32List numbers;
    factory.LoadKeysDatabase(numbers, kData / "keysData.rif");
    factory.CodeNumbers = numbers;
    core::KeyNameStore names;
    KeyGridModel grid(rig.project, rig.library, GridPlace::Upper);
    grid.pageToGrid();
    CodeEntryResolver resolver(rig.project, rig.library, names, factory, {});
    for (auto _ : state) {
        const CodeLookup lookup = resolver.resolve("s12");
        resolver.apply(0, lookup, false);
        grid.pageToGrid();
    }
}
BENCHMARK(BM_TypeCodeNumber)->Unit(benchmark::kMicrosecond);

} // namespace
