// Recognition against libraries larger than the shipped one: how the time per signal grows with
// the count of formats. The library is the shipped one (built from data-src/protocols) followed
// by copies of it whose durations are all scaled (x 0.4, 0.6, 1.6, 2.4, 3.6, 0.25, 5.4), so the
// added formats are as many and as varied as the shipped ones but read none of its signals. The
// benchmark argument is the count of copies kept: 1, 2, 4 and 8 times the shipped formats.
//
// The signals are one encoded key per shipped format (as a capture: in 0.1 us, without the final
// gap) and a wave no format explains.
//
//   BM_RecognizeScaled:  Recognize with keep best at 15 % (one pass over the library) per signal.
//   BM_LearnScaled:      a learned key the way the program reads it (the tolerance ladder, then
//                        the mends) per signal.
//
// Measured on this machine (Release, clang-19, machine shared with other builds at a load of about
// 14), the builds before and after alternating five times, medians, us per signal at 95 / 190 /
// 380 / 760 formats. Before the leader filter: Recognize 25.4 / 42.1 / 98.7 / 193, the program's
// reading 34.6 / 56.1 / 112 / 276. With it: Recognize 20.8 / 31.9 / 67.8 / 101, the program's
// reading 27.0 / 37.6 / 78.2 / 168.

#include "core/CoreState.h"
#include "core/DecodeRetries.h"
#include "core/MessageReporter.h"
#include "engine/FormatDecoder.h"
#include "engine/ProtocolLibrary.h"
#include "engine/Recognizer.h"
#include "mkdata/MkdataCommands.h"
#include "support/FormatSignals.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ir::engine;
namespace fs = std::filesystem;

namespace {

constexpr double kScales[] = {0.4, 0.6, 1.6, 2.4, 3.6, 0.25, 5.4};
constexpr int kMaxCopies = 8;

// Every whole number of a duration list scaled; "x", separators and alternatives kept.
std::string scaleList(const std::string& value, double scale) {
    std::string out;
    std::size_t i = 0;
    while (i < value.size()) {
        const char c = value[i];
        if ((c >= '0' && c <= '9') ||
            (c == '-' && i + 1 < value.size() && value[i + 1] >= '0' && value[i + 1] <= '9')) {
            std::size_t end = i + 1;
            while (end < value.size() && value[end] >= '0' && value[end] <= '9')
                ++end;
            const long long n = std::stoll(value.substr(i, end - i));
            out += std::to_string(std::llround(static_cast<double>(n) * scale));
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// One source file as a copy with scaled durations and the id PID<copy><nnn>.
std::string scaledSource(const fs::path& file, double scale, int copy, int ordinal) {
    std::ifstream in(file);
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t eq = line.find('=');
        std::string key = eq == std::string::npos ? "" : line.substr(0, eq);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        const bool durations = key.rfind("symbol", 0) == 0 || key == "waveform" || key == "digit0" ||
                               key == "digit1" || key == "periodUs";
        if (key == "id" && line.find("PID") != std::string::npos) {
            char id[16];
            std::snprintf(id, sizeof id, "PID%d%03d", copy, ordinal);
            out << "id = " << id << '\n';
        } else if (durations) {
            out << line.substr(0, eq + 1) << ' ' << scaleList(line.substr(eq + 1), scale) << '\n';
        } else {
            out << line << '\n';
        }
    }
    return out.str();
}

using Signal = ir::bench::FormatSignal;

struct Fixture {
    // Index: copies kept - 1.
    std::map<int, ProtocolList> libraries;
    std::size_t shipped = 0;
    std::vector<Signal> signals;
    ir::core::CoreState core;
    ir::core::MessageReporter reporter;
    std::string error;

    Fixture() {
        const fs::path work =
            fs::temp_directory_path() / ("recognize_scale_bench_" + std::to_string(::getpid()));
        const fs::path sources = work / "src";
        fs::create_directories(sources);
        const fs::path shippedDir = fs::path(IR_DATA_SRC_DIR) / "protocols";
        std::vector<fs::path> files;
        for (const fs::directory_entry& item : fs::directory_iterator(shippedDir))
            if (item.path().extension() == ".txt") files.push_back(item.path());
        std::sort(files.begin(), files.end());
        int ordinal = 0;
        for (const fs::path& file : files) {
            fs::copy_file(file, sources / file.filename());
            if (file.filename() == "library.txt") continue;
            for (int copy = 1; copy < kMaxCopies; ++copy) {
                // Named after the shipped files, so the copies follow them in the library.
                std::ofstream(sources / ("q" + std::to_string(copy) + "-" + file.filename().string()))
                    << scaledSource(file, kScales[copy - 1], copy, ordinal);
            }
            ++ordinal;
        }
        std::ostringstream out;
        std::ostringstream err;
        ProtocolList all;
        if (ir::mkdata::RunProtocolsCommand(sources, work / "out", out, err, false) != 0 ||
            LoadProtocolLibrary(work / "out" / "sys02.lib", all) != LibraryLoadResult::Ok) {
            error = "the scaled library did not build: " + err.str();
            fs::remove_all(work);
            return;
        }
        shipped = static_cast<std::size_t>(ordinal);
        for (const int copies : {1, 2, 4, 8}) {
            ProtocolList& library = libraries[copies];
            LoadProtocolLibrary(work / "out" / "sys02.lib", library);
            library.resize(std::min(library.size(), shipped * static_cast<std::size_t>(copies)));
        }
        fs::remove_all(work);

        signals = ir::bench::EncodeOneKeyPerFormat(libraries[1]);
        signals.push_back(ir::bench::UnknownSignal());
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void report(benchmark::State& state, const ProtocolList& library, std::size_t signals) {
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(signals));
    state.counters["formats"] = static_cast<double>(library.size());
    state.counters["us_per_signal"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(signals) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RecognizeScaled(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
    ProtocolList& library = f.libraries.at(static_cast<int>(state.range(0)));
    FormatDecoder decoder;
    DecodeOptions options;
    options.spaceTolerance = options.markTolerance = 0.15f;
    options.bestOnly = true;
    for (auto _ : state) {
        for (const Signal& s : f.signals) {
            RecognitionResults results = Recognize(library, decoder, s.wave01us, s.carrierHz, options);
            benchmark::DoNotOptimize(results.data());
        }
    }
    report(state, library, f.signals.size());
}

void BM_LearnScaled(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
    ProtocolList& library = f.libraries.at(static_cast<int>(state.range(0)));
    FormatDecoder decoder;
    for (auto _ : state) {
        for (const Signal& s : f.signals) {
            RecognitionResults results = ir::core::DecodeWaveWithRetries(
                library, decoder, s.wave01us, s.carrierHz, true, f.core, f.reporter);
            benchmark::DoNotOptimize(results.data());
        }
    }
    report(state, library, f.signals.size());
}

} // namespace

BENCHMARK(BM_RecognizeScaled)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LearnScaled)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
