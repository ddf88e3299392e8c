// Recognition of real learned signals the way the program reads a learned key (the tolerance
// ladder, then the mends), over every capture of the public collections in data-src/irdata:
// IRremote receiver logs, sigrok key presses and transmissions, Flipper raw signals. Each capture
// is timed alone; hits (a result) and misses (none) are reported apart as the median and the
// 95th percentile over the captures of the fastest of the rounds.
//
// The library is built from data-src/protocols with the data builder, as the program ships it.
//
// Last measured on this machine (Release, clang-19, one core, machine shared with other builds at a
// load of about 5, 95 formats, 403 hits and 170 misses), five runs interleaved with the builds
// before, median of the runs: hits median 14.3 us (p95 37 us), misses median 7.4 us (p95 46 us).
// Before comparing a kept expansion's segments with the format's once instead of at every decode,
// re-encoding readings without labelling their segments and reading digits without text: hits
// 16.4 us (p95 43 us), misses 8.8 us (p95 51 us). Before passing over formats whose symbols fix
// the count of durations a wave lacks and trying each format's own skew on that format alone:
// hits 19.2 us (p95 48 us), misses 30.7 us (p95 107 us).
//
// The misses that hold a whole code (40 captures of protocols without a format, 20 durations and
// more) are timed apart as well. Before and after the ladder's next step among the formats that
// check more digits, the cut-leader rule that reads the other format's frame and the start-frame
// mends, one run with the two builds alternating three times (load 40-60, best of the three
// medians): hits 14.9 -> 16.3 us (p95 38 -> 43 us), misses 7.7 -> 9.3 us (p95 74 -> 93 us), whole
// codes missed 38.2 -> 40.5 us (p95 328 -> 272 us).
//
// Before and after the pass over formats whose leader mark the capture's first duration cannot be,
// five rounds alternating the two builds (load about 14), medians of the rounds: hits 26.4 ->
// 22.2 us (p95 71 -> 65 us), misses 15.0 -> 9.2 us (p95 159 -> 154 us), whole codes missed 68.0 ->
// 51.1 us (p95 440 -> 376 us).
//
// Before and after the mends' formats looked up once per format (the start frame put back only
// where the capture starts as the key frame does) and the rules that give no reading rather than a
// wrong one, five runs alternating the two builds (g++ Release, load about 20), medians of the runs:
// hits 19.5 -> 14.6 us (p95 51 -> 41 us; per pair 0.67-1.03 of before), misses 8.8 -> 5.5 us (p95
// 138 -> 78 us; per pair 0.60-0.91), whole codes missed 50.3 -> 26.6 us (p95 320 -> 166 us); 401
// hits and 172 misses in both. Three earlier runs with the build before the ladder's next step and
// the start-frame mends beside them: misses 7.8 us there, 6.0 us before, 5.6 us after.

#include "core/CoreState.h"
#include "core/DecodeRetries.h"
#include "core/MessageReporter.h"
#include "engine/FormatDecoder.h"
#include "engine/ProtocolLibrary.h"
#include "mkdata/MkdataCommands.h"
#include "support/ArduinoLogLoader.h"
#include "support/CaptureFolders.h"
#include "support/FlipperIrLoader.h"
#include "support/SigrokLoader.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ir::engine;
namespace fs = std::filesystem;

namespace {

// Key presses in the sigrok recordings are 148 ms apart or more (as the recognition tests split them).
constexpr std::int64_t kKeyPressGapUs = 120000;
constexpr int kRounds = 5;
// A capture of this many durations holds a code's frame (8 bits and more), not a repeat code.
constexpr std::size_t kWholeCodeDurations = 20;

struct Learned {
    Int32List wave01us;
    std::int32_t carrierHz = kCarrierNotMeasured;
};

struct Fixture {
    ProtocolList library;
    std::vector<Learned> hits;
    std::vector<Learned> misses;
    // The misses that hold a whole code: captures of protocols the library has no format for, not
    // the repeat codes without a key (NEC dittos) that most misses are.
    std::vector<Learned> wholeMisses;
    ir::core::CoreState core;
    ir::core::MessageReporter reporter;

    Fixture() {
        const fs::path work =
            fs::temp_directory_path() / ("recognize_real_bench_" + std::to_string(::getpid()));
        std::ostringstream out;
        std::ostringstream err;
        if (ir::mkdata::RunProtocolsCommand(fs::path(IR_DATA_SRC_DIR) / "protocols", work, out, err, false) ==
            0)
            LoadProtocolLibrary(work / "sys02.lib", library);
        fs::remove_all(work);
        const fs::path dataSrc = IR_DATA_SRC_DIR;
        std::vector<ir::testsupport::Capture> captures =
            ir::testsupport::loadArduinoLogs(ir::testsupport::arduinoFolder(dataSrc));
        for (auto&& list : {ir::testsupport::loadSigrokCaptures(ir::testsupport::sigrokFolder(dataSrc)),
                            ir::testsupport::loadSigrokCaptures(ir::testsupport::sigrokFolder(dataSrc),
                                                                nullptr, kKeyPressGapUs),
                            ir::testsupport::loadFlipperRaw(ir::testsupport::flipperFolder(dataSrc))})
            captures.insert(captures.end(), list.begin(), list.end());
        FormatDecoder decoder;
        for (const ir::testsupport::Capture& c : captures) {
            Learned l{c.durations01us, c.carrierHz > 0 ? c.carrierHz : kCarrierNotMeasured};
            const bool hit = !ir::core::DecodeWaveWithRetries(library, decoder, l.wave01us, l.carrierHz, true,
                                                              core, reporter)
                                  .empty();
            if (!hit && l.wave01us.size() >= kWholeCodeDurations) wholeMisses.push_back(l);
            (hit ? hits : misses).push_back(std::move(l));
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Every learned signal of the set timed alone; the fastest of the rounds per signal.
void timeEach(benchmark::State& state, const std::vector<Learned>& set) {
    Fixture& f = fixture();
    FormatDecoder decoder;
    std::vector<double> best(set.size(), 1e300);
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            for (std::size_t i = 0; i < set.size(); ++i) {
                const auto start = std::chrono::steady_clock::now();
                RecognitionResults results = ir::core::DecodeWaveWithRetries(
                    f.library, decoder, set[i].wave01us, set[i].carrierHz, true, f.core, f.reporter);
                benchmark::DoNotOptimize(results.data());
                const std::chrono::duration<double, std::micro> took =
                    std::chrono::steady_clock::now() - start;
                best[i] = std::min(best[i], took.count());
            }
        }
    }
    std::vector<double> sorted = best;
    std::sort(sorted.begin(), sorted.end());
    const auto at = [&](double share) {
        return sorted.empty()
                   ? 0.0
                   : sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(share * sorted.size()))];
    };
    state.counters["signals"] = static_cast<double>(set.size());
    state.counters["median_us"] = at(0.5);
    state.counters["p95_us"] = at(0.95);
    state.counters["formats"] = static_cast<double>(f.library.size());
}

void BM_RealHits(benchmark::State& state) {
    timeEach(state, fixture().hits);
}

void BM_RealMisses(benchmark::State& state) {
    timeEach(state, fixture().misses);
}

void BM_RealMissesWholeCodes(benchmark::State& state) {
    timeEach(state, fixture().wholeMisses);
}

} // namespace

BENCHMARK(BM_RealHits)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RealMisses)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RealMissesWholeCodes)->Unit(benchmark::kMillisecond)->Iterations(3);
