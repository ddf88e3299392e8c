// The waveform view: building and painting a 120 ms signal at every zoom level, 1920 px wide (a
// pan or zoom must feel instant: under 8 ms a frame); and the protocol selector's filter over the
// whole shipped library (under 5 ms a keystroke).
#include "base/PathResolver.h"
#include "engine/FormatDecoder.h"
#include "engine/ProtocolFormat.h"
#include "engine/ProtocolLibrary.h"
#include "library/forms/WaveformWidget.h"
#include "library/models/ProtocolSelectorModel.h"
#include "library/models/WaveScale.h"
#include "support/GuiBench.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <string>

using namespace ir;

namespace {

// Four frames of a 32-bit code with short symbols, each filled to 30 ms: 120 ms, ~280 durations.
void denseFormat(engine::ProtocolFormat& f) {
    engine::ProtocolRecord& p = f.root().protocol();
    p.protocolId = "PID0999";
    p.carrierHz = 38000;
    p.symbolLists[0] = "200,-200";
    p.symbolLists[1] = "200,-600";
    for (int i = 0; i < 4; ++i) {
        engine::FormatNode& frame = *f.CreateNode(f.root(), "F");
        frame.frameData().id = i + 1;
        frame.frameData().name = "F" + std::to_string(i);
        frame.frameData().periodUs = 30000;
        engine::FormatNode& lead = *f.CreateNode(frame, "L");
        lead.fieldData().id = 10 * i + 1;
        lead.fieldData().text = "2000,-1000";
        engine::FormatNode& data = *f.CreateNode(frame, "D");
        data.fieldData().id = 10 * i + 2;
        data.fieldData().name = "D";
        data.fieldData().text = "32";
        data.fieldData().dataFlag = 1;
        data.fieldData().type = engine::kFieldTypeData;
        data.fieldData().value = 0x5A3C96E1 + i;
        engine::FormatNode& tail = *f.CreateNode(frame, "T");
        tail.fieldData().id = 10 * i + 3;
        tail.fieldData().text = "200,-x";
    }
}

void BM_WaveformFrame(benchmark::State& state) {
    bench::BenchApplication("waveform_view_bench");
    engine::ProtocolFormat format;
    denseFormat(format);
    engine::FormatDecoder decoder;
    library::forms::WaveformWidget view;
    view.resize(1920, 200);
    view.setZoom(static_cast<std::int32_t>(state.range(0)));
    view.setFormat(&format, &decoder);
    // Scrolled to the middle of the signal where the wave is wider than the view.
    const std::int64_t middle = view.scale().timeToPixels(view.model().totalLength / 2);
    view.setPosition(static_cast<std::int32_t>(std::max<std::int64_t>(0, middle - 960)));
    for (auto _ : state) {
        view.rebuild();
        benchmark::DoNotOptimize(view.buffer().constBits());
    }
    state.counters["durations"] = static_cast<double>(view.model().durations.size());
}
BENCHMARK(BM_WaveformFrame)->DenseRange(0, library::WaveScale::kMaxLevel)->Unit(benchmark::kMillisecond);

const engine::ProtocolList& shipped() {
    static const engine::ProtocolList library = [] {
        engine::ProtocolList list;
        engine::LoadProtocolLibrary(base::PathResolver(IR_APP_DIR).resolve("data\\sys02.lib"), list);
        return list;
    }();
    return library;
}

void BM_SelectorFilterKeystroke(benchmark::State& state) {
    library::ProtocolSelectorModel model(shipped());
    // The texts a user types letter by letter, and a miss.
    const std::string typed[] = {"n", "ne", "nec", "r", "rc", "rc6", "pid00", "sony", "zzzz", ""};
    std::size_t i = 0;
    for (auto _ : state) {
        model.setFilter(typed[i++ % std::size(typed)]);
        benchmark::DoNotOptimize(model.rows().data());
    }
    state.counters["entries"] = static_cast<double>(shipped().size());
}
BENCHMARK(BM_SelectorFilterKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace
