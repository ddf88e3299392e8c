// Printing a two-page label sheet to PDF through the print module, loaded and freed each time as
// the program does.

#include "main/models/PrintActions.h"
#include "printmodule/TemplateReader.h"
#include "printmodule/TemplateWriter.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Builds an eight-slot project of 40 shown keys per slot; its PrintName "NV-T8" is the name passed
// to the print action and the name in the saved template file pmNV-T8.frf.
ir::core::Project eightSlots() {
    ir::core::Project p;
    p.SlotCount = 8;
    p.PrintName = "NV-T8";
    for (int k = 0; k < 40; ++k) {
        ir::core::ModelTableKey key;
        key.Name = "KEY" + std::to_string(k);
        key.Shown = 1;
        p.Keys.push_back(key);
    }
    for (int d = 0; d < 8; ++d) {
        p.SlotName[d] = "Page " + std::to_string(d);
        p.Brand[d] = "Brand";
        for (int k = 0; k < 40; ++k) {
            ir::core::SlotKey key;
            key.Source = "code " + std::to_string(k);
            p.SlotKeys[d].push_back(key);
        }
    }
    return p;
}

void BM_PrintTwoPageSheetToPdf(benchmark::State& state) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    fs::create_directories(root / "data");
    // The template is read from the source data folder, cut or padded to two pages, and saved
    // under the temporary root's data folder.
    ir::print::TemplateReadResult sheet =
        ir::print::ReadTemplateFile(QStringLiteral(IR_DATA_SRC_DIR "/print/pm6.frf"));
    if (!sheet.sheet) {
        state.SkipWithError("pm6.frf unreadable");
        return;
    }
    sheet.sheet->pages.resize(2);
    ir::print::SaveTemplateFile(QString::fromStdString((root / "data/pmNV-T8.frf").string()), *sheet.sheet);
    ir::core::CoreState core;
    // The temporary root, which holds that data folder, serves as the application path.
    core.AppPath = root;
    const ir::core::Project project = eightSlots();
    const ir::main::PrintModule module(IR_PRINT_MODULE);
    ir::main::PrintActionHooks hooks;
    hooks.pdfFile = (root / "labels.pdf").string();
    for (auto _ : state) {
        const auto result = ir::main::runPrintAction(core, project, "NV-T8", module, hooks);
        // A failing print reports the action's error text and skips the benchmark.
        if (result.code != 0) state.SkipWithError(result.error.c_str());
    }
}
BENCHMARK(BM_PrintTwoPageSheetToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication is built, so the offscreen platform is used and no display is
    // needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Runs after QGuiApplication has taken its own arguments from argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
