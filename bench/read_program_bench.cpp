// Program then Read of a full project through the real main window against the simulated
// programmer (irsim over the local-socket HID backend; it answers every report at once, so the
// figures are the program's own cost): NV-TRIO3, three tabs, every code key of every tab holding
// a code. Each iteration programs the project (image build, transfer dialog, history save), then
// reads it back into the emptied slots and decodes it.
//
// Counters per iteration: program_ms and read_ms (each step's wall time), program_reports and
// read_reports (reports the program wrote; the device answers each with one reply), and
// image_bytes. The protocol's minimum for a Program is one report per 6 image bytes plus the
// identify, configuration and bulk header exchanges; for a Read one report per 4 bytes read.
// Run on the offscreen platform: QT_QPA_PLATFORM=offscreen build/bench/read_program_bench
//
// Debug build with sanitizers (-O1), 8-core x86-64 VM shared by six builds, 2026-12-13, mean of
// 5 iterations (ASAN_OPTIONS=detect_leaks=0 for fontconfig's own leaks):
//   image 432 bytes; Program 573 ms, 102 reports (72 image packets at 6 bytes, the rest identify,
//   configuration words and the bulk header); Read 730 ms, 139 reports (108 at 4 bytes for the
//   image read, the rest identify and the configuration block). Both steps are dominated by the
//   transfer dialog's own waits (its start delay and the link wait), not by the exchanges.

#include "FakePrompts.h"
#include "app/AppContext.h"
#include "core/SlotEditing.h"
#include "core/SlotQueries.h"
#include "device/link/DeviceManager.h"
#include "device/link/HidSocketBackend.h"
#include "fixtures/CodeKeyFill.h"
#include "fixtures/ModelIdPoke.h"
#include "fixtures/ProgramFolderCopy.h"
#include "main/controllers/ProgramImageBuild.h"
#include "main/controllers/ProjectFiles.h"
#include "main/controllers/ReadProgram.h"
#include "main/forms/MainWindow.h"
#include "main/models/DeviceSession.h"
#include "main/models/DiscardQuestion.h"
#include "main/models/StartupLoad.h"
#include "sim_support/SimProcess.h"
#include "support/GuiBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <filesystem>

using namespace ir;
using namespace ir::main;
namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t kModel = 0x0103;

std::int64_t StatusCount(device::testing::SimProcess& sim, const std::string& name) {
    const std::string status = sim.Command("status");
    const auto at = status.find(" " + name + "=");
    if (at == std::string::npos) return -1;
    return std::stoll(status.substr(at + name.size() + 2));
}

void BM_ProgramThenRead(benchmark::State& state) {
    bench::BenchApplication("read_program_bench");
    const fs::path folder = fixtures::CopyProgramFolder(IR_APP_DIR, "irremote_rpbench_");
    app::AppContext context;
    DeviceSession devices(context);
    context.core().AppPath = folder;
    if (loadDataFiles(context, nullptr)) {
        state.SkipWithError("the data files did not load");
        return;
    }
    device::testing::SimProcess sim;
    std::string error;
    if (!sim.Start(100, 1.0, {"--hid", "0", "--chip", "09090000", "--report-length", "65"}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    sim.Command(fixtures::ModelIdPoke(kModel));
    device::HidLinkParts parts;
    parts.hid = std::make_unique<device::HidSocketBackend>(std::vector<std::string>{sim.PortPath()});
    parts.serialPorts = [] { return std::vector<std::string>{}; };
    context.installDeviceManager(std::make_unique<device::DeviceManager>(std::move(parts)));
    {
        // Every question is answered Yes; the messages are kept.
        fakes::FakePrompts prompts;
        prompts.standingAnswer = core::forms::PromptAnswer::Yes;
        forms::MainWindow window(context, devices, &prompts);
        window.show();
        if (!window.selectModel(kModel, true, false)) {
            state.SkipWithError("the model did not load");
            return;
        }
        double programMs = 0, readMs = 0, programReports = 0, readReports = 0, imageBytes = 0;
        for (auto _ : state) {
            if (!fixtures::FillEveryCodeKey(context.project().CurrCodeInfo, context.engine().ProtocolLib)) {
                state.SkipWithError("the protocol library has no NEC");
                break;
            }
            const core::Project programmed = context.project().CurrCodeInfo;
            std::int64_t before = StatusCount(sim, "reports");
            QElapsedTimer timer;
            timer.start();
            if (!window.readProgram().prepareTransfer(device::TransferOperation::Program)) break;
            window.readProgram().runTransferDialog();
            window.projectFiles().waitForHistorySave();
            programMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
            programReports += static_cast<double>(StatusCount(sim, "reports") - before);
            // The image the Program wrote, built again from the same project (outside the timings).
            imageBytes += static_cast<double>(main::controllers::buildProgramImage(context).bytes.size());

            core::ClearAllSlots(context.project().CurrCodeInfo);
            before = StatusCount(sim, "reports");
            timer.restart();
            window.readProgram().readOrProgram(device::TransferOperation::ReadBack);
            readMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
            readReports += static_cast<double>(StatusCount(sim, "reports") - before);
            if (core::CountAssignedKeys(context.project().CurrCodeInfo) !=
                core::CountAssignedKeys(programmed)) {
                state.SkipWithError(("the read did not give the project back: " +
                                     (prompts.messages().empty() ? std::string() : prompts.messages().back()))
                                        .c_str());
                break;
            }
        }
        const double n = static_cast<double>(state.iterations());
        if (n > 0) {
            state.counters["program_ms"] = programMs / n;
            state.counters["read_ms"] = readMs / n;
            state.counters["program_reports"] = programReports / n;
            state.counters["read_reports"] = readReports / n;
            state.counters["image_bytes"] = imageBytes / n;
        }
    }
    devices.release();
    fs::remove_all(folder);
}
BENCHMARK(BM_ProgramThenRead)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
