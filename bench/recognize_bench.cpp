// Recognition of learned keys against a whole library: the time per signal, and where it goes
// (binding each format, decoding against it).
//
// The library is read from the file named by IR_SYS02 when set (the shipped data/sys02.lib);
// otherwise a small in-code library of four formats is used. The signals are one encoded key per
// format of the library (as a capture: in 0.1 us, without the final gap) and a wave that no
// format explains, which every allowed format has to refuse.
//
// Last measured on this machine (Release, one core, IR_SYS02 = the shipped library of 94
// formats built by mkdata, 94 signals, machine shared with other builds): BM_RecognizeSignal
// median over the signals 11.4 us (mean 15.1 us), BM_RecognizeEverySignal 17.0 us a signal;
// BM_RetriesMissPath (ladder and mends of a wave the ladder cannot read) median 34 us, the wave
// nobody knows 41 us. With 83 formats, before the plausibility check, the ranking by checked
// digits and the reading of leading frames alone: median 8.6 us, 11.3 us a signal. Before the
// formats kept their expansions and id index between decodes: median 25 us, mean 34 us, 35 us a
// signal.

#include "core/DecodeRetries.h"
#include "engine/FormatDecoder.h"
#include "engine/FormatQueries.h"
#include "engine/ProtocolLibrary.h"
#include "engine/Recognizer.h"
#include "support/FormatSignals.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ir::engine;

namespace {

using Signal = ir::bench::FormatSignal;

void setSymbols(ProtocolFormat& format, std::initializer_list<const char*> lists) {
    std::size_t i = 0;
    for (const char* list : lists)
        format.root().protocol().symbolLists.at(i++) = list;
}

FormatNode& addFrame(ProtocolFormat& format, std::int32_t id, bool repeat, std::int32_t periodUs) {
    FormatNode* frame = format.CreateNode(format.root(), "F" + std::to_string(id));
    frame->frameData().id = id;
    frame->frameData().repeatFrame = repeat ? 1 : 0;
    frame->frameData().lastDigitWithSymbols = 1;
    frame->frameData().periodUs = periodUs;
    return *frame;
}

FormatNode& addField(ProtocolFormat& format, FormatNode& frame, std::int32_t id, const std::string& text,
                     std::uint8_t type) {
    FormatNode* field = format.CreateNode(frame, "D" + std::to_string(id));
    FieldRecord& data = field->fieldData();
    data.id = id;
    data.name = field->name();
    data.text = text;
    data.type = type;
    if (type != kFieldTypeFixed) {
        data.dataFlag = 1;
        data.userParam = type == kFieldTypeData ? 1 : 0;
    }
    return *field;
}

ProtocolFormat& addEntry(ProtocolList& library, const char* id, std::int32_t carrierHz,
                         std::uint8_t digitOrder) {
    LibraryEntry& entry = library.emplace_back();
    ProtocolRecord& protocol = entry.format->root().protocol();
    protocol.protocolId = id;
    protocol.description = id;
    protocol.carrierHz = carrierHz;
    protocol.digitOrder = digitOrder;
    entry.category = kCategorySystem;
    return *entry.format;
}

void buildSmallLibrary(ProtocolList& library) {
    { // NEC-like pulse distance with a repeat frame.
        ProtocolFormat& f = addEntry(library, "PID0051", 38000, 1);
        setSymbols(f, {"560,-560", "560,-1690"});
        FormatNode& lead = addFrame(f, 1, false, 108000);
        addField(f, lead, 1, "9000,-4500", kFieldTypeFixed);
        addField(f, lead, 2, "8", kFieldTypeData);
        addField(f, lead, 3, "8", kFieldTypeData);
        addField(f, lead, 4, "8", kFieldTypeData).fieldData().invertedCopyId = 3;
        f.nodesInOrder().back()->fieldData().userParam = 0;
        addField(f, lead, 5, "560,-x", kFieldTypeFixed);
        FormatNode& repeat = addFrame(f, 2, true, 108000);
        addField(f, repeat, 6, "9000,-2250,560,-x", kFieldTypeFixed);
    }
    { // Sony-like pulse width.
        ProtocolFormat& f = addEntry(library, "PID0003", 40000, 1);
        setSymbols(f, {"600,-600", "1200,-600"});
        FormatNode& frame = addFrame(f, 1, true, 45000);
        addField(f, frame, 1, "2400,-600", kFieldTypeFixed);
        addField(f, frame, 2, "7", kFieldTypeData);
        addField(f, frame, 3, "5", kFieldTypeData);
        addField(f, frame, 4, "-x", kFieldTypeFixed);
    }
    { // RC5-like biphase with a toggle.
        ProtocolFormat& f = addEntry(library, "PID0002", 36000, 0);
        setSymbols(f, {"889,-889", "-889,889"});
        FormatNode& frame = addFrame(f, 1, true, 114000);
        addField(f, frame, 1, "889,-889,889", kFieldTypeFixed);
        addField(f, frame, 2, "1", kFieldTypeToggle);
        addField(f, frame, 3, "5", kFieldTypeData);
        addField(f, frame, 4, "6", kFieldTypeData);
        addField(f, frame, 5, "-x", kFieldTypeFixed);
    }
    { // Checksummed 32-bit pulse distance at 38 kHz, a rival of the NEC-like format.
        ProtocolFormat& f = addEntry(library, "PID0209", 38000, 1);
        setSymbols(f, {"560,-560", "560,-1690"});
        FormatNode& frame = addFrame(f, 1, true, 108000);
        addField(f, frame, 1, "4500,-4500", kFieldTypeFixed);
        addField(f, frame, 2, "8", kFieldTypeData);
        addField(f, frame, 3, "8", kFieldTypeData);
        addField(f, frame, 4, "16", kFieldTypeData);
        addField(f, frame, 5, "560,-x", kFieldTypeFixed);
    }
    for (LibraryEntry& entry : library)
        entry.singleDuration = HasSingleDurationSymbol(*entry.format);
}

struct Fixture {
    ProtocolList library;
    std::vector<Signal> signals;
    std::string source;

    Fixture() {
        const char* path = std::getenv("IR_SYS02");
        if (path != nullptr && LoadProtocolLibrary(path, library) == LibraryLoadResult::Ok &&
            !library.empty()) {
            source = path;
        } else {
            library.clear();
            buildSmallLibrary(library);
            source = "in-code library";
        }
        signals = ir::bench::EncodeOneKeyPerFormat(library);
        signals.push_back(ir::bench::UnknownSignal());
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// One signal recognised with keep best, the way a learned key is.
void BM_RecognizeSignal(benchmark::State& state) {
    Fixture& f = fixture();
    const Signal& s = f.signals.at(static_cast<std::size_t>(state.range(0)));
    FormatDecoder decoder;
    DecodeOptions options;
    options.spaceTolerance = options.markTolerance = 0.15f;
    options.bestOnly = true;
    RecognitionResults results;
    for (auto _ : state) {
        results = Recognize(f.library, decoder, s.wave01us, s.carrierHz, options);
        benchmark::DoNotOptimize(results.data());
    }
    state.SetLabel(s.name + (results.empty() ? " -> none" : " -> " + results[0].protocolId) + " (" +
                   std::to_string(f.library.size()) + " formats, " + f.source + ")");
}

// Every signal in turn; the time per signal.
void BM_RecognizeEverySignal(benchmark::State& state) {
    Fixture& f = fixture();
    FormatDecoder decoder;
    DecodeOptions options;
    options.spaceTolerance = options.markTolerance = 0.15f;
    options.bestOnly = true;
    RecognitionResults results;
    for (auto _ : state) {
        for (const Signal& s : f.signals) {
            results = Recognize(f.library, decoder, s.wave01us, s.carrierHz, options);
            benchmark::DoNotOptimize(results.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(f.signals.size()));
}

// Binding alone: what SetFormat costs over the whole library.
void BM_BindEveryFormat(benchmark::State& state) {
    Fixture& f = fixture();
    FormatDecoder decoder;
    for (auto _ : state) {
        for (LibraryEntry& entry : f.library)
            decoder.SetFormat(entry.format.get());
        benchmark::DoNotOptimize(decoder);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(f.library.size()));
}

// Decoding alone: every signal against every format, bound once beforehand.
void BM_DecodeEveryPair(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<Int32List> wavesUs;
    for (const Signal& s : f.signals) {
        Int32List us;
        for (const std::int32_t d : s.wave01us)
            us.push_back(d / 10);
        wavesUs.push_back(std::move(us));
    }
    std::vector<FormatDecoder> decoders(f.library.size());
    for (std::size_t i = 0; i < f.library.size(); ++i)
        decoders[i].SetFormat(f.library[i].format.get());
    UserParameters params;
    for (auto _ : state) {
        for (const Int32List& wave : wavesUs)
            for (FormatDecoder& decoder : decoders)
                benchmark::DoNotOptimize(decoder.Decode(wave, params));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(wavesUs.size() * decoders.size()));
}

// A learned key the way the program reads it (the tolerance ladder, then the mends) when the ladder
// reads nothing: every mark of the signal 160 us longer and every space as much shorter, which
// no tolerance of the ladder takes for the short-unit formats, or the wave nobody knows. The
// time of the whole path, ladder and mends.
void BM_RetriesMissPath(benchmark::State& state) {
    Fixture& f = fixture();
    const Signal& s = f.signals.at(static_cast<std::size_t>(state.range(0)));
    Int32List wave = s.wave01us;
    if (s.name != "unknown")
        for (std::int32_t& d : wave)
            d = d > 0 ? d + 1600 : std::min(d + 1600, -400);
    FormatDecoder decoder;
    const ir::core::CoreState core;
    const ir::core::MessageReporter reporter;
    RecognitionResults results;
    for (auto _ : state) {
        results =
            ir::core::DecodeWaveWithRetries(f.library, decoder, wave, s.carrierHz, true, core, reporter);
        benchmark::DoNotOptimize(results.data());
    }
    state.SetLabel(s.name + (results.empty() ? " -> none" : " -> " + results[0].protocolId));
}

void signalArgs(benchmark::internal::Benchmark* b) {
    for (std::size_t i = 0; i < fixture().signals.size(); ++i)
        b->Arg(static_cast<std::int64_t>(i));
}

} // namespace

BENCHMARK(BM_RecognizeSignal)->Apply(signalArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RetriesMissPath)->Apply(signalArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecognizeEverySignal)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BindEveryFormat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeEveryPair)->Unit(benchmark::kMicrosecond);
