// Program and Read of a three-tab project through the simulated 38400-baud serial programmer
// (irsim on a pseudo-terminal, in real time) with the real programming thread and the real
// serial port code. The simulator answers at once, so what is measured is the program's own
// time per exchange: its writes, the protocol's prescribed pauses, and how soon it sees a reply.
//
// Counters per operation: image_bytes (the project's image), and for the Read read_bytes (what
// the Read hands the main window).
//
// Release build (-O3), 8-core x86-64 VM under a load average of about 60 (other builds),
// 2026-12-14, mean of 3 to 9 iterations; a 338-byte image, 342 bytes read back:
//   before (a 20 ms pause whenever the reply was not complete yet): Program 1347 ms, Read 1450 ms
//   after (waiting on the port until the reply is there):           Program  667 ms, Read  503 ms

#include "SimRig.h"
#include "device/link/HidSocketBackend.h"
#include "device/link/TermiosPort.h"

#include <benchmark/benchmark.h>
#include <memory>

using namespace ir::device;
using namespace ir::device::e2e;

namespace {

constexpr std::uint16_t kModelId = 0x1234;
constexpr std::int32_t kKind = 100;

// The simulator and a link that finds it on its pseudo-terminal, both in real time.
struct SerialRig {
    testing::SimProcess sim;
    SteadyLinkClock clock{1.0};
    std::unique_ptr<DeviceManager> link;
    TransferState pub;

    bool Start(std::string& error) {
        // A remote of the project's model, so the Read takes it back into that model.
        if (!sim.Start(kKind, 1.0, {"--model", "1234"}, error)) return false;
        HidLinkParts parts;
        parts.hid = std::make_unique<HidSocketBackend>(std::vector<std::string>{});
        parts.serialPort = std::make_unique<TermiosPort>();
        parts.serialPorts = [port = sim.PortPath()] { return std::vector<std::string>{port}; };
        parts.clock = &clock;
        parts.watchDevices = false;
        link = std::make_unique<DeviceManager>(std::move(parts));
        link->SetAllowSerial(true);
        link->SetWorkModeDevices(0);
        if (!link->Connected() || link->DeviceIndex() != kKind) {
            error = "the link did not find the simulated serial programmer";
            return false;
        }
        return true;
    }
};

struct Fixture {
    SerialRig rig;
    ir::core::Project project;
    ByteArray image;
    std::string error;

    bool Ready() {
        if (Library().empty()) {
            error = "the shipped protocol library did not build";
            return false;
        }
        if (!rig.Start(error)) return false;
        project = ProgrammedProject(kModelId, 3);
        image = BuildProjectImage(project);
        if (image.empty()) error = "the project's image did not build";
        return !image.empty();
    }

    bool Program(Transfer& transfer) {
        transfer.Start(MakeSettings(kModelId, {{kModelId, "RC-Test"}}, true),
                       {TransferOperation::Program, image, {}});
        return transfer.RunToResult() && transfer.Log().value > 0;
    }

    bool Read(Transfer& transfer) {
        transfer.loadedFacts = FactsOf(project, 0, 0);
        TransferSettings settings = MakeSettings(kModelId, {{kModelId, "RC-Test"}}, true);
        settings.projectModel = transfer.loadedFacts;
        transfer.Start(std::move(settings), {TransferOperation::ReadBack, {}, {}});
        return transfer.RunToResult() && transfer.Log().value > 0;
    }
};

void BM_SerialProgram(benchmark::State& state) {
    Fixture f;
    if (!f.Ready()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    for (auto _ : state) {
        Transfer transfer(*f.rig.link, f.rig.pub);
        if (!f.Program(transfer)) {
            state.SkipWithError("a Program failed");
            return;
        }
    }
    state.counters["image_bytes"] = static_cast<double>(f.image.size());
}
BENCHMARK(BM_SerialProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_SerialRead(benchmark::State& state) {
    Fixture f;
    if (!f.Ready()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    {
        // The remote holds the project before the Reads.
        Transfer transfer(*f.rig.link, f.rig.pub);
        if (!f.Program(transfer)) {
            state.SkipWithError("the Program before the Reads failed");
            return;
        }
    }
    std::size_t readBytes = 0;
    for (auto _ : state) {
        Transfer transfer(*f.rig.link, f.rig.pub);
        if (!f.Read(transfer)) {
            state.SkipWithError("a Read failed");
            return;
        }
        readBytes = transfer.Log().bytes.size();
    }
    state.counters["image_bytes"] = static_cast<double>(f.image.size());
    state.counters["read_bytes"] = static_cast<double>(readBytes);
}
BENCHMARK(BM_SerialRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace
