// The memory image of a full project, built and read back: the largest model the image holds
// (four tabs, key numbers 1 to 112, the last 48 keys learnable), every key of every slot holding
// a code. Each of the eight slots uses another protocol of the shipped library (built from
// data-src/protocols when the benchmark starts) with values that differ from key to key, so each
// key list mixes two protocols and every key carries bytes of its own.
//
//   BuildFullImage:   BuildRemoteImage of the project (4 lists of 112 keys).
//   DecodeFullImage:  the read-back of that image as the main window runs it (slots emptied,
//                     DecodeChipImage over the four lists).
//
// Before and after the encoder used the id index each format keeps instead of building one or two
// per key (Release, the two builds alternating, load about 14, medians): BuildFullImage 4.05 ->
// 2.75 ms over five rounds, 4.21 -> 3.07 ms over eight more.
// Before and after each key's values were computed without its labelled segments, with the format
// bound once for all its keys (Release, alternating, load 11 to 12, medians of five repetitions
// over six rounds): BuildFullImage 1.20 -> 0.76 ms CPU; 13.5 -> 8.5 million instructions a build
// (valgrind --tool=callgrind, BuildRemoteImage alone).

#include "core/ModelRecord.h"
#include "core/ProjectModel.h"
#include "core/SlotEditing.h"
#include "device/image/ChipImageDecoder.h"
#include "device/image/RemoteImageBuilder.h"
#include "engine/FormatQueries.h"
#include "mkdata/MkdataCommands.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <sstream>
#include <unistd.h>

using namespace ir;

namespace {

constexpr std::uint8_t kKeys = 112;
constexpr std::uint8_t kLearnable = 48;
constexpr std::uint8_t kTabs = 4;
// The learning blocks of a model with four slots or more start here.
constexpr std::int32_t kLearnBase = 0x1000;
const char* const kSlotProtocols[] = {"PID0051", "PID0003", "PID0203", "PID0224",
                                      "PID0237", "PID0235", "PID0219", "PID0338"};

struct FullProject {
    engine::ProtocolList library;
    core::Project info;
    engine::ByteArray image; // the last image built
    core::MessageReporter reporter;
    std::string error;

    FullProject() {
        const auto dir =
            std::filesystem::temp_directory_path() / ("image_bench_" + std::to_string(::getpid()));
        std::ostringstream out, err;
        if (mkdata::RunProtocolsCommand(std::filesystem::path(IR_DATA_SRC_DIR) / "protocols", dir, out, err,
                                        false) != mkdata::kExitOk ||
            engine::LoadProtocolLibrary(dir / "sys02.lib", library) != engine::LibraryLoadResult::Ok)
            error = "the protocol library did not build: " + err.str();
        std::filesystem::remove_all(dir);
        reporter.setHandler([this](std::string_view text, std::string_view) { error = std::string(text); });

        core::ModelRecord record;
        for (core::ModelKeyEntry& entry : record.Keys)
            entry.KeyId = core::kEmptyKeyId;
        for (std::uint8_t k = 1; k <= kKeys; ++k) {
            core::ModelKeyEntry& entry = record.Keys[k - 1u];
            entry.KeyId = k;
            entry.Name = "K" + std::to_string(k);
            entry.Learnable = k > kKeys - kLearnable ? 1 : 0;
            entry.Kind = core::kKeyKindOrdinary;
        }
        record.KeyEntryCount = kKeys;
        record.PageCount = kTabs;
        record.ModelId = 0x1234;
        core::FillModelPart(info, record);
        for (std::size_t slot = 0; slot < info.SlotCount; ++slot) {
            const std::int32_t lib = engine::FindProtocolIn(library, kSlotProtocols[slot]);
            if (lib < 0) {
                error = std::string(kSlotProtocols[slot]) + " is not in the library";
                return;
            }
            const engine::UserParameters params =
                engine::GetTrueParams(*library[static_cast<std::size_t>(lib)].format, false);
            for (std::size_t k = 0; k < info.SlotKeys[slot].size(); ++k) {
                core::SlotKey& key = info.SlotKeys[slot][k];
                key.LibIndex = lib;
                for (std::size_t p = 0; p < params.size() && p < key.Params.size(); ++p) {
                    const std::int64_t range = std::int64_t{1}
                                               << std::min<std::int32_t>(params[p].digitCount, 16);
                    key.Params[p] = static_cast<std::int32_t>((k * 37 + p * 11 + slot) % range);
                }
            }
            info.SlotState[slot] = core::kSlotFromFile;
        }
    }

    bool build() {
        device::RemoteImageSettings settings;
        settings.learnBaseAddress = kLearnBase;
        settings.stamp = {2024, 6, 1, 12};
        engine::FormatDecoder decoder;
        std::optional<engine::ByteArray> built =
            device::BuildRemoteImage(info, library, decoder, settings, reporter);
        if (built) image = std::move(*built);
        return built.has_value();
    }
};

FullProject& project() {
    static FullProject p;
    return p;
}

void BuildFullImage(benchmark::State& state) {
    FullProject& p = project();
    if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
    for (auto _ : state) {
        if (!p.build()) return state.SkipWithError(p.error.c_str());
        benchmark::DoNotOptimize(p.image.data());
    }
    state.counters["imageBytes"] = static_cast<double>(p.image.size());
}
BENCHMARK(BuildFullImage)->Unit(benchmark::kMillisecond);

void DecodeFullImage(benchmark::State& state) {
    FullProject& p = project();
    if (!p.error.empty() || !p.build()) return state.SkipWithError(p.error.c_str());
    device::ChipImageParts parts;
    if (!device::SplitMemoryImage(p.image, parts)) return state.SkipWithError("the image does not split");
    engine::FormatDecoder decoder;
    std::size_t decodedKeys = 0;
    for (auto _ : state) {
        core::Project read = p.info;
        core::ClearAllSlots(read);
        read.SlotCount = read.TabCount;
        if (!device::DecodeChipImage(parts.protocolNumbers, parts.keyArea, parts.header, read, 0, p.library,
                                     decoder))
            return state.SkipWithError("a key was not recognised");
        decodedKeys = 0;
        for (std::size_t s = 0; s < kTabs; ++s)
            for (const core::SlotKey& key : read.SlotKeys[s])
                decodedKeys += key.LibIndex >= 0 ? 1 : 0;
        benchmark::DoNotOptimize(read.SlotKeys[0].data());
    }
    state.counters["keys"] = static_cast<double>(decodedKeys);
}
BENCHMARK(DecodeFullImage)->Unit(benchmark::kMillisecond);

} // namespace
