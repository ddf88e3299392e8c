// The main window's speed over the shipped data set (the staged program folder, copied per run):
//   BM_StartToShown   process start to the main window shown (the process is started with
//                     --quit-after-show, so the figure also holds its shutdown); aim under 500 ms
//   BM_SwitchModel    loading another model into the open window; aim under 30 ms
//   BM_ClickToRow     a click on a key of the picture to the grid row selected; aim under 5 ms
// Run on the offscreen platform: QT_QPA_PLATFORM=offscreen build/bench/main_window_bench
//
// Release build (clang, -O3 default flags), 8-core x86-64 under a load average of about 26,
// 2026-12-13; wall time, mean of 3 repetitions:
//   BM_StartToShown   340 ms (median 350 ms; start, load, show, close and exit of the process)
//   BM_SwitchModel    16.6 ms (NV-DUO2 and NV-MACRO8 in turn; model.RMF is read anew each time)
//   BM_ClickToRow     81 us

#include "main/forms/KeyGridWidget.h"
#include "main/forms/MainWindow.h"
#include "main/forms/RemotePictureWidget.h"
#include "main/models/PictureClick.h"
#include "support/GuiBench.h"
#include "support/LoadedRun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <benchmark/benchmark.h>
#include <filesystem>

using namespace ir::main;
namespace fs = std::filesystem;

namespace {

const fs::path& appCopy() {
    return ir::bench::ProgramFolderCopyForRun(IR_APP_DIR, "irremote_bench_");
}

void BM_StartToShown(benchmark::State& state) {
    ir::bench::BenchApplication("main_window_bench");
    QTemporaryDir instanceDir;
    for (auto _ : state) {
        QProcess process;
        process.start(QStringLiteral(IR_REMOTE_PATH),
                      {QStringLiteral("--quit-after-show"), QStringLiteral("--no-update-check"),
                       QStringLiteral("--no-gui-boxes"), QStringLiteral("--instance-dir"), instanceDir.path(),
                       QStringLiteral("--app-path"), QString::fromStdString(appCopy().string())});
        process.waitForFinished(30000);
        if (process.exitCode() != 0) state.SkipWithError("the program did not start");
    }
}
BENCHMARK(BM_StartToShown)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_SwitchModel(benchmark::State& state) {
    ir::bench::BenchApplication("main_window_bench");
    ir::bench::LoadedRun run(appCopy());
    forms::MainWindow window(run.context, run.devices);
    window.show();
    const std::int64_t models[] = {0x0102, 0x0401};
    std::size_t i = 0;
    for (auto _ : state) {
        if (!window.selectModel(models[i++ % 2], true, false)) state.SkipWithError("model not loaded");
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_SwitchModel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClickToRow(benchmark::State& state) {
    ir::bench::BenchApplication("main_window_bench");
    ir::bench::LoadedRun run(appCopy());
    forms::MainWindow window(run.context, run.devices);
    window.show();
    window.selectModel(0x0102, true, false);
    forms::RemotePictureWidget* picture = window.picture();
    std::vector<QPoint> centres;
    for (const auto& region : picture->model().regions()) {
        if (region.kind != kRegionKey) continue;
        const PixelBox box = RemotePictureModel::boundsOf(region);
        centres.emplace_back(box.left + box.width() / 2, box.top + box.height() / 2);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const QPoint at = centres[i++ % centres.size()];
        QTest::mouseMove(picture, at);
        QTest::mouseClick(picture, Qt::LeftButton, {}, at);
        benchmark::DoNotOptimize(window.upperGrid()->currentRow());
    }
}
BENCHMARK(BM_ClickToRow)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
