// The engine's code conversions, with the shipped library (built from data-src/protocols when the
// benchmark starts):
//
//   EncodeProtocolToDevice:  the device raw code of one key of every library format in turn (a
//                            key test-sent through the code programmer); time per format.
//   WaveToUserProtocol:      a learned 40-digit key into an empty run-time list (a new format built
//                            and checked), and into a list that already holds its format.
//   WaveToUserProtocolEx:    an encoded key of each of the image benchmark's formats into an empty
//                            list (a protocol the chip cannot express moved to a run-time one).
//   ImportProntoCode:        a learned Pronto code (recognised against the library) and a
//                            predefined NEC one.
//
// Last measured on this machine (Release, pinned to one core, machine shared with other builds,
// best of 24 runs): EncodeProtocolToDevice 275 us over the 94 formats (2.9 us a format);
// WaveToUserProtocol 6.3 us building the format, 2.5 us reusing it; WaveToUserProtocolEx 3.9 to
// 7.5 us; ImportProntoCode 19 us learned, 1.4 us predefined. The same before the conversions
// returned their results instead of filling out-parameters.

#include "engine/DeviceRawCode.h"
#include "engine/DigitHelpers.h"
#include "engine/EncodeFormatWave.h"
#include "engine/FormatDecoder.h"
#include "engine/FormatQueries.h"
#include "engine/ProntoImport.h"
#include "engine/UserProtocols.h"
#include "engine/WaveHelpers.h"
#include "mkdata/MkdataCommands.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <unistd.h>

using namespace ir::engine;

namespace {

constexpr std::int32_t kZero01us = -5600;
constexpr std::int32_t kOne01us = -16900;
const char* const kEncodedProtocols[] = {"PID0051", "PID0003", "PID0203", "PID0224"};

struct Fixture {
    ProtocolList library;
    std::vector<Int32List> keyValues; // per library entry
    std::string error;

    Fixture() {
        const auto dir =
            std::filesystem::temp_directory_path() / ("code_conversion_bench_" + std::to_string(::getpid()));
        std::ostringstream out, err;
        if (ir::mkdata::RunProtocolsCommand(std::filesystem::path(IR_DATA_SRC_DIR) / "protocols", dir, out,
                                            err, false) != ir::mkdata::kExitOk ||
            LoadProtocolLibrary(dir / "sys02.lib", library) != LibraryLoadResult::Ok)
            error = "the protocol library did not build: " + err.str();
        std::filesystem::remove_all(dir);
        for (LibraryEntry& entry : library) {
            Int32List values;
            std::int32_t k = 0;
            for (const UserParameter& p : GetTrueParams(*entry.format, false)) {
                const std::int64_t top = MaxDigitValue(p.digitCount, p.digitBase > 1 ? p.digitBase : 2);
                values.push_back(static_cast<std::int32_t>((0x5A + 7 * k++) % (top + 1)));
            }
            keyValues.push_back(std::move(values));
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// A NEC-like capture in 0.1 us: leader, 40 pulse-distance digits, trailer.
Int32List learnedWave() {
    Int32List wave = {90000, -45000};
    const std::uint64_t value = 0x35'1200'00F1;
    for (int i = 0; i < 40; ++i) {
        wave.push_back(5600);
        wave.push_back((value >> i) & 1u ? kOne01us : kZero01us);
    }
    wave.push_back(5600);
    wave.push_back(-400000);
    return wave;
}

// A learned Pronto code (format 0000, 38 kHz) of a NEC key: leader, 32 digits, trailer, then the
// repeat frame.
std::string learnedPronto() {
    std::string text = "0000 006D 0022 0002 0156 00AB";
    char word[12];
    const std::uint32_t value = 0xE31C'A758u;
    for (int i = 0; i < 32; ++i) {
        std::snprintf(word, sizeof word, " 0015 %04X", (value >> i) & 1u ? 0x0040u : 0x0015u);
        text += word;
    }
    return text + " 0015 05E0 0156 0056 0015 0E00";
}

void BM_EncodeProtocolToDevice(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
    FormatDecoder decoder;
    std::int32_t toggle = 0;
    std::int64_t encoded = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < f.library.size(); ++i) {
            const std::optional<ByteArray> code = EncodeProtocolToDevice(
                f.library, decoder, toggle, static_cast<std::int32_t>(i), f.keyValues[i]);
            encoded += code ? 1 : 0;
            benchmark::DoNotOptimize(code);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(f.library.size()));
    state.counters["encoded"] = static_cast<double>(encoded) / static_cast<double>(state.iterations());
}

// Arg 0: the list is emptied before each call; 1: the list keeps the format built first.
void BM_WaveToUserProtocol(benchmark::State& state) {
    const Int32List wave = learnedWave();
    const bool reuse = state.range(0) != 0;
    FormatDecoder decoder;
    ProtocolList list;
    std::optional<ProtocolCode> code;
    for (auto _ : state) {
        if (!reuse) FreeProtocolLibrary(list);
        code = WaveToUserProtocol(decoder, wave, 38000, list);
        benchmark::DoNotOptimize(code);
    }
    if (!code || code->libIndex != 0) state.SkipWithError("the learned key made no run-time protocol");
    FreeProtocolLibrary(list);
}

void BM_WaveToUserProtocolEx(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
    const char* id = kEncodedProtocols[state.range(0)];
    const std::int32_t lib = FindProtocolIn(f.library, id);
    if (lib < 0) return state.SkipWithError("a protocol is not in the library");
    FormatDecoder decoder;
    std::int32_t toggle = 0;
    const Int32List waveUs =
        MergeSameSign(EncodeFormatWave(decoder, toggle, *f.library[static_cast<std::size_t>(lib)].format,
                                       f.keyValues[static_cast<std::size_t>(lib)]));
    ProtocolList list;
    std::optional<ProtocolCode> code;
    for (auto _ : state) {
        FreeProtocolLibrary(list);
        code = WaveToUserProtocolEx(decoder, waveUs, 38000, list);
        benchmark::DoNotOptimize(code);
    }
    state.SetLabel(id);
    if (!code || code->libIndex != 0) state.SkipWithError("the encoded key made no run-time protocol");
    FreeProtocolLibrary(list);
}

// Arg 0: a learned code; 1: a predefined NEC code.
void BM_ImportProntoCode(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.error.empty()) return state.SkipWithError(f.error.c_str());
    const std::string text = state.range(0) == 0 ? learnedPronto() : "900A 006D 0000 0002 00E3 00A7";
    FormatDecoder decoder;
    std::optional<ProtocolCode> code;
    for (auto _ : state) {
        code = ImportProntoCode(f.library, decoder, text);
        benchmark::DoNotOptimize(code);
    }
    if (!code || code->libIndex < 0) return state.SkipWithError("the Pronto code was not recognised");
    state.SetLabel(f.library[static_cast<std::size_t>(code->libIndex)].format->root().protocol().protocolId);
}

} // namespace

BENCHMARK(BM_EncodeProtocolToDevice)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaveToUserProtocol)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaveToUserProtocolEx)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImportProntoCode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
