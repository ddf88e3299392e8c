// Opening the dialogs a user opens over and over, over the shipped data set (the staged program
// folder, copied per run), each built, shown, painted and closed; aim under one frame (16 ms):
//   BM_OpenKeyNames      the key names editor of NV-MACRO8
//   BM_OpenModelSelector the model selector
//   BM_OpenKeyIdMaps     the KeyID map editor of NV-MACRO8
//   BM_SwitchModelPair   NV-DUO2 and NV-MACRO8 in turn in the main window
// and the later openings of the three dialogs, which the window keeps once made and refills:
//   BM_ReopenKeyNames, BM_ReopenModelSelector, BM_ReopenKeyIdMaps
// Under X as a user sees it: xvfb-run -a build/bench/dialog_open_bench (QT_QPA_PLATFORM=xcb);
// offscreen otherwise.

#include "core/ModelRecord.h"
#include "library/forms/KeyCareDialog.h"
#include "library/forms/KeyIdMapDialog.h"
#include "main/forms/MainWindow.h"
#include "main/forms/ModelSelectorDialog.h"
#include "support/GuiBench.h"
#include "support/LoadedRun.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <vector>

using namespace ir::main;
namespace fs = std::filesystem;

namespace {

const fs::path& appCopy() {
    return ir::bench::ProgramFolderCopyForRun(IR_APP_DIR, "irremote_dialog_bench_");
}

constexpr std::int64_t kMacro8 = 0x0401;

// A run with NV-MACRO8 loaded in a main window, as the key dialogs are opened over it.
struct MacroRun {
    ir::bench::LoadedRun run{appCopy()};
    forms::MainWindow window{run.context, run.devices};
    std::vector<ir::core::ModelKeyEntry> keys;

    explicit MacroRun(benchmark::State& state) {
        if (!window.selectModel(kMacro8, true, false)) state.SkipWithError("model not loaded");
        ir::core::ModelRecord record;
        run.context.models().FindModelById(record, kMacro8);
        keys.assign(record.Keys.begin(), record.Keys.begin() + record.KeyEntryCount);
    }
};

// Shows the dialog until it has painted once, then closes it.
void showAndClose(QDialog& dialog) {
    dialog.show();
    QCoreApplication::processEvents();
    dialog.close();
}

void BM_OpenKeyNames(benchmark::State& state) {
    ir::bench::BenchApplication("dialog_open_bench");
    MacroRun macro(state);
    auto& run = macro.run;
    const std::vector<ir::core::ModelKeyEntry>& entries = macro.keys;
    for (auto _ : state) {
        ir::library::forms::KeyCareDialog dialog(run.context.core(), run.context.keyNames(), kMacro8,
                                                 entries);
        showAndClose(dialog);
    }
}
BENCHMARK(BM_OpenKeyNames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenModelSelector(benchmark::State& state) {
    ir::bench::BenchApplication("dialog_open_bench");
    ir::bench::LoadedRun run(appCopy());
    for (auto _ : state) {
        forms::ModelSelectorDialog dialog(run.context.core(), run.context.models());
        showAndClose(dialog);
    }
}
BENCHMARK(BM_OpenModelSelector)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenKeyIdMaps(benchmark::State& state) {
    ir::bench::BenchApplication("dialog_open_bench");
    MacroRun macro(state);
    auto& run = macro.run;
    for (auto _ : state) {
        ir::library::forms::KeyIdMapDialog dialog(run.context.core(), run.context.project().CurrCodeInfo,
                                                  run.context.keyNames().KeyNameGroups);
        showAndClose(dialog);
    }
}
BENCHMARK(BM_OpenKeyIdMaps)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReopenKeyNames(benchmark::State& state) {
    ir::bench::BenchApplication("dialog_open_bench");
    MacroRun macro(state);
    auto& run = macro.run;
    const std::vector<ir::core::ModelKeyEntry>& entries = macro.keys;
    ir::library::forms::KeyCareDialog dialog(run.context.core(), run.context.keyNames(), kMacro8, entries);
    showAndClose(dialog);
    for (auto _ : state) {
        dialog.refill(kMacro8, entries);
        showAndClose(dialog);
    }
}
BENCHMARK(BM_ReopenKeyNames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReopenModelSelector(benchmark::State& state) {
    ir::bench::BenchApplication("dialog_open_bench");
    ir::bench::LoadedRun run(appCopy());
    forms::ModelSelectorDialog dialog(run.context.core(), run.context.models());
    showAndClose(dialog);
    for (auto _ : state) {
        dialog.refill();
        showAndClose(dialog);
    }
}
BENCHMARK(BM_ReopenModelSelector)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReopenKeyIdMaps(benchmark::State& state) {
    ir::bench::BenchApplication("dialog_open_bench");
    MacroRun macro(state);
    auto& run = macro.run;
    ir::core::Project& project = run.context.project().CurrCodeInfo;
    ir::library::forms::KeyIdMapDialog dialog(run.context.core(), project,
                                              run.context.keyNames().KeyNameGroups);
    showAndClose(dialog);
    for (auto _ : state) {
        dialog.refill(project, run.context.keyNames().KeyNameGroups);
        showAndClose(dialog);
    }
}
BENCHMARK(BM_ReopenKeyIdMaps)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SwitchModelPair(benchmark::State& state) {
    ir::bench::BenchApplication("dialog_open_bench");
    ir::bench::LoadedRun run(appCopy());
    forms::MainWindow window(run.context, run.devices);
    window.show();
    const std::int64_t models[] = {0x0102, kMacro8};
    std::size_t i = 0;
    for (auto _ : state) {
        if (!window.selectModel(models[i++ % 2], true, false)) state.SkipWithError("model not loaded");
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SwitchModelPair)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
