// Programming a 60 KB memory image into the simulated programmer (irsim, a child process) through
// the real programming thread and the real HID link over the local-socket backend. The simulator
// answers every report at once (no added delays), so what is measured is the program's own cost
// per exchange: identify, the configuration words, then the bulk header and one packet per 6
// bytes of the sealed image, each answered by its echo before the next goes out.
//
// Counters, per program: reportsOut (reports the program wrote), reportsIn (replies the device
// sent), badReplies (over all programs; any would add a 400 ms pause), and bytes_per_second of
// image. On a real full-speed HID device each report takes at least one 1 ms frame, which bounds
// a program from below at about reportsOut + reportsIn milliseconds.
//
// Release build (-O3), 8-core x86-64 VM at 2.1 GHz under a load average of 9 to 15, 2026-12-12:
// 517 to 667 ms per program (median 535 ms), 10254 reports each way (1 identify, 10 configuration
// words, 1 block-mode word, the bulk header and 10241 packets). Nearly all of it is kernel time
// switching between the programming thread and the simulator, two switches per exchange; about a
// fifth is the dialog side waking for the reply and progress report of every exchange.

#include "device/link/DeviceManager.h"
#include "device/link/HidSocketBackend.h"
#include "device/link/SteadyLinkClock.h"
#include "device/transfer/TransferController.h"
#include "device/transfer/TransferState.h"
#include "sim_support/PostedCalls.h"
#include "sim_support/SimProcess.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <random>

using namespace ir::device;
using ir::device::testing::PostedCalls;
using ir::device::testing::SimProcess;

namespace {

constexpr std::size_t kImageBytes = 60 * 1024;
// TK48; whichever programmer it plays, the simulator identifies a chip of type 3.
constexpr std::int32_t kProductIndex = 3;
constexpr std::size_t kHeaderBytes = 32;
// The remote keeps the image from this device address on (its configuration block lies below).
constexpr std::size_t kSimBulkImageAddress = 16;
// The thread retries without limit; a program that takes this long has hung.
constexpr auto kProgramLimit = std::chrono::seconds(60);

std::int64_t StatusCount(SimProcess& sim, const std::string& name) {
    const std::string status = sim.Command("status");
    const auto at = status.find(" " + name + "=");
    if (at == std::string::npos) return -1;
    return std::stoll(status.substr(at + name.size() + 2));
}

ByteArray SampleImage() {
    std::mt19937 random(60);
    ByteArray image(kImageBytes);
    for (std::uint8_t& b : image)
        b = static_cast<std::uint8_t>(random());
    return image;
}

// Everything past the 32-byte header (which the thread stamps) arrived where the simulator keeps a
// bulk-written image.
bool ImageLanded(const SimProcess& sim, const ByteArray& image) {
    std::ifstream in(sim.MemoryPath(), std::ios::binary);
    const ByteArray memory{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t from = kSimBulkImageAddress + kHeaderBytes;
    return memory.size() >= kSimBulkImageAddress + image.size() &&
           std::equal(image.begin() + kHeaderBytes, image.end(), memory.begin() + from);
}

void BM_ProgramImage60K(benchmark::State& state) {
    SimProcess sim;
    std::string error;
    if (!sim.Start(100, 1.0, {"--hid", std::to_string(kProductIndex)}, error)) {
        state.SkipWithError(("the simulator did not start: " + error).c_str());
        return;
    }
    SteadyLinkClock clock(1.0);
    HidLinkParts parts;
    parts.hid = std::make_unique<HidSocketBackend>(std::vector<std::string>{sim.PortPath()});
    parts.serialPorts = [] { return std::vector<std::string>{}; };
    parts.clock = &clock;
    parts.watchDevices = false;
    DeviceManager link(std::move(parts));
    link.SetWorkModeDevices(0xFF);
    if (!link.Connected()) {
        state.SkipWithError("the link did not find the simulated programmer");
        return;
    }

    TransferSettings settings;
    settings.modelName = [](std::int64_t) { return std::string(); };
    settings.text = [](std::int32_t, const std::vector<std::string>&) { return std::string(); };
    const ByteArray image = SampleImage();

    PostedCalls dialog; // the transfer dialog's event loop
    TransferState pub;
    TransferController controller(link, pub, dialog.Poster());
    std::optional<std::int32_t> result;
    std::int64_t badReplies = 0;
    TransferController::Events events;
    events.result = [&](std::int32_t value, const ByteArray&, bool) { result = value; };
    events.reply = [&](bool good, const ByteArray&) {
        if (!good) ++badReplies;
    };
    events.question = [&](const std::string&) { controller.Answer(true); };
    controller.SetEvents(std::move(events));
    const auto programOnce = [&] {
        result.reset();
        controller.Start(settings, {TransferOperation::Program, image, {}});
        const bool finished = dialog.RunUntil([&] { return result.has_value(); }, kProgramLimit);
        controller.Stop();
        return finished && *result > 0;
    };
    // One program outside the measure, so every measured one finds an image in the remote.
    if (!programOnce()) {
        state.SkipWithError("the first program failed");
        return;
    }

    const std::int64_t reportsBefore = StatusCount(sim, "reports");
    const std::int64_t repliesBefore = StatusCount(sim, "replies");
    badReplies = 0;
    for (auto _ : state) {
        if (!programOnce()) {
            state.SkipWithError("a program failed or hung");
            return;
        }
    }
    const auto perProgram = [&](std::int64_t after, std::int64_t before) {
        return benchmark::Counter(static_cast<double>(after - before), benchmark::Counter::kAvgIterations);
    };
    state.counters["reportsOut"] = perProgram(StatusCount(sim, "reports"), reportsBefore);
    state.counters["reportsIn"] = perProgram(StatusCount(sim, "replies"), repliesBefore);
    // Every exchange of the good path is answered at once; a bad reply would cost a 400 ms pause.
    state.counters["badReplies"] = static_cast<double>(badReplies);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kImageBytes));
    if (!ImageLanded(sim, image)) state.SkipWithError("the device memory does not hold the image");
}
BENCHMARK(BM_ProgramImage60K)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
