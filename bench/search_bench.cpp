// The code searches: narrowing a large candidate list after a confirmed key, and sending one
// candidate's single-key packet to the simulated programmer as the transmitting search does.

#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"
#include "core/KeysDataFile.h"
#include "device/link/DeviceManager.h"
#include "device/link/HidSocketBackend.h"
#include "engine/FormatQueries.h"
#include "engine/ProtocolLibrary.h"
#include "library/models/CandidateFilter.h"
#include "library/models/CandidateSource.h"
#include "library/models/LinkKeySender.h"
#include "library/models/TransmitSearchModel.h"
#include "sim_support/SimProcess.h"

#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

using namespace ir;

// The count of factory code sets and of search candidates alike: candidate c names code set c, for
// numbers 0 to 19,999.
constexpr std::int32_t kCandidates = 20000;

engine::ProtocolList& library() {
    // Built once, on first use, and shared by every benchmark here and by power().
    static engine::ProtocolList list = [] {
        engine::ProtocolList l;
        engine::LoadProtocolLibrary(std::filesystem::path(IR_APP_DIR) / "data" / "sys02.lib", l);
        return l;
    }();
    return list;
}

// 20,000 code sets of 30 keys each; one in 16 carries the confirmed power code.
core::FactoryCodeSets codeSets() {
    core::FactoryCodeSets sets;
    sets.reserve(kCandidates);
    for (std::int32_t c = 0; c < kCandidates; ++c) {
        core::FactoryCodeSet set;
        set.CodeNumber = c;
        for (std::uint8_t key = 0; key < 30; ++key) {
            core::FactoryKey item;
            item.ProtocolId = "PID0051";
            item.KeyIndex = key;
            // The first parameter is c % 16. So key 0 of sets 3, 19, 35 and so on, one set in 16
            // (1,250 of the 20,000), carries the parameters {3, 0, 0} that power() gives.
            item.Params = {static_cast<std::uint32_t>(c % 16), 0, key};
            set.Items.push_back(item);
        }
        sets.push_back(std::move(set));
    }
    return sets;
}

library::SearchCandidates candidates() {
    library::SearchCandidates list;
    // One candidate per code set, in code-number order, with c as the middle field.
    for (std::int32_t c = 0; c < kCandidates; ++c)
        list.push_back({0, c, 1});
    return list;
}

library::SearchKeyCode power() {
    library::SearchKeyCode code;
    // The library index comes from looking up the protocol id that every generated key uses. The
    // parameter count is taken from that same format.
    code.libIndex = engine::FindProtocolIn(library(), "PID0051");
    code.paramCount = engine::CountTrueParams(*library()[static_cast<std::size_t>(code.libIndex)].format);
    code.params = {3, 0, 0};
    return code;
}

void BM_NarrowTwentyThousandAfterAConfirmedKey(benchmark::State& state) {
    core::KeyNameStore names;
    const library::CandidateSource source = library::CandidateSource::factory(codeSets(), library(), names);
    library::SearchCandidates list = candidates();
    const std::vector<library::CheckedKey> compared = {{"POWER", 0, power()}};
    // The same list is passed on every iteration, so whatever filterCodeGroups changes in it
    // carries into the next iteration. The counter below reads it after the last iteration.
    for (auto _ : state) {
        library::filterCodeGroups(list, compared, source);
        benchmark::DoNotOptimize(list.data());
    }
    // Reports the candidates whose match is 1 once the narrowing is done.
    state.counters["listed"] = static_cast<double>(std::count_if(
        list.begin(), list.end(), [](const library::SearchCandidate& c) { return c.match == 1; }));
}
BENCHMARK(BM_NarrowTwentyThousandAfterAConfirmedKey)->Unit(benchmark::kMillisecond);

// The first narrowing of a new candidate list also reads every factory code set.
void BM_LoadAndNarrowTwentyThousand(benchmark::State& state) {
    core::KeyNameStore names;
    core::FactoryDb db;
    engine::Int32List numbers;
    // The code sets make a round trip through WriteKeysDataFile's bytes into the factory database.
    // The code numbers it reads back become CodeNumbers.
    db.LoadKeysDatabaseBytes(numbers, core::WriteKeysDataFile({codeSets()}));
    db.CodeNumbers = numbers;
    const std::vector<library::CheckedKey> compared = {{"POWER", 0, power()}};
    for (auto _ : state) {
        // A fresh list and source on each iteration, so the time includes building the source from
        // the database. The benchmark above builds its source once.
        library::SearchCandidates list = candidates();
        const library::CandidateSource source = library::CandidateSource::factory(db, library(), names);
        library::filterCodeGroups(list, compared, source);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_LoadAndNarrowTwentyThousand)->Unit(benchmark::kMillisecond);

// One step of the transmitting search: the packet built and taken by the simulated programmer.
void BM_SendOneCandidateToTheProgrammer(benchmark::State& state) {
    device::testing::SimProcess sim;
    std::string error;
    if (!sim.Start(100, 1.0, {"--hid", "3"}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    device::HidLinkParts parts;
    // The HID backend is given only the simulator's port, and there are no serial ports and no
    // device watching. The link can therefore find only the simulated programmer.
    parts.hid = std::make_unique<device::HidSocketBackend>(std::vector<std::string>{sim.PortPath()});
    parts.serialPorts = [] { return std::vector<std::string>{}; };
    parts.watchDevices = false;
    device::DeviceManager link(std::move(parts));
    link.SetWorkModeDevices(0xFF);
    if (!link.Connected()) {
        state.SkipWithError("the simulated programmer was not found");
        return;
    }
    core::FactoryDb db;
    engine::Int32List numbers;
    core::FactoryCodeSets sets = codeSets();
    // Ten code sets and ten candidates are enough, since only the active candidate is ever sent.
    sets.resize(10);
    db.LoadKeysDatabaseBytes(numbers, core::WriteKeysDataFile({sets}));
    db.CodeNumbers = numbers;
    core::KeyNameStore names;
    library::LinkKeySender sender(link);
    library::TransmitSearchModel model({library(), db, names, "none.dat"}, sender);
    model.buildKeys();
    library::SearchCandidates list = candidates();
    list.resize(10);
    model.setCandidates(library::SearchSource::Factory, list);
    model.refreshCandidates();
    // Candidate 0 is made active, and every iteration sends that same candidate's key again.
    model.picture().setActive(0);
    std::int64_t failed = 0;
    for (auto _ : state) {
        // A failed send is counted, not fatal, so the run completes and reports the count.
        if (model.sendActiveKey() != library::SendResult::Sent) ++failed;
    }
    state.counters["failed"] = static_cast<double>(failed);
    state.counters["bytes"] = static_cast<double>(model.lastPacket().size());
}
// Real time, because each send includes the exchange with the simulated programmer, which CPU time
// would not count.
BENCHMARK(BM_SendOneCandidateToTheProgrammer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
