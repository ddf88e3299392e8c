// Placing a 60-key code set on one slot of an 80-key model, the time per placement.
//
// The model's keys have KeyIDs 0 .. 79 and alias records of their own name and three aliases;
// six key-name groups fill all 86 columns. The code sets:
//   ByNameAliasColumn: no KeyIDs; 20 keys carry a model key's name (other case), 20 an alias,
//                      20 a key-name-column name of a third key.
//   ByKeyId:           a factory set: every key carries a KeyID.
//   Unmatched:         no KeyIDs and no name that any table knows: every pass runs for every key
//                      before the first-free pass places it.

#include "core/KeyNameStore.h"
#include "core/KeyPlacement.h"
#include "core/ProjectModel.h"
#include "engine/ProtocolLibrary.h"

#include <benchmark/benchmark.h>
#include <string>

using namespace ir::core;

namespace {

constexpr std::size_t kModelKeys = 80;
constexpr std::size_t kSetKeys = 60;
constexpr std::size_t kGroups = 6;

std::string ModelKeyName(std::size_t k) {
    return "Key " + std::to_string(k);
}
std::string AliasName(std::size_t k, char which) {
    return "Alias" + std::to_string(k) + which;
}
std::string ColumnName(std::size_t group, std::size_t column) {
    return "G" + std::to_string(group) + "C" + std::to_string(column);
}

struct Setup {
    Project info;
    KeyNameStore names;
    ir::engine::ProtocolList library;

    Setup() {
        ModelRecord rec;
        rec.ModelName = "Bench";
        rec.PageCount = 2;
        for (std::size_t k = 0; k < kModelKeys; ++k) {
            ModelKeyEntry& e = rec.Keys[k];
            e.Name = ModelKeyName(k);
            e.KeyId = static_cast<std::uint8_t>(k + 1);
            e.DefaultKeyIdPlus1 = static_cast<std::uint16_t>(k + 1);
            e.Kind = kKeyKindOrdinary;
        }
        rec.KeyEntryCount = kModelKeys;
        FillModelPart(info, rec);

        names.KeyCareItems.resize(kModelKeys);
        for (std::size_t k = 0; k < kModelKeys; ++k) {
            KeyCareEntry& r = names.KeyCareItems[k];
            r.KeyId = static_cast<std::uint8_t>(k);
            r.Names[0] = ModelKeyName(k);
            r.Names[1] = AliasName(k, 'a');
            r.Names[2] = AliasName(k, 'b');
            r.Names[3] = AliasName(k, 'c');
        }
        for (std::size_t g = 0; g < kGroups; ++g) {
            KeyNameGroup& group = names.KeyNameGroups.emplace_back();
            group.GroupName = "Group" + std::to_string(g);
            for (std::size_t c = 0; c < kKeyNameColumns; ++c)
                group.KeyNames[c] = ColumnName(g, c);
        }
        ir::engine::LibraryEntry& entry = library.emplace_back();
        entry.format->root().protocol().protocolId = "PID0200";
        entry.format->root().protocol().description = "NEC";
    }
};

CodeKey Key(std::string name, std::int32_t keyIndex, std::size_t i) {
    CodeKey key;
    key.Name = std::move(name);
    key.KeyIndex = keyIndex;
    key.LibIndex = 0;
    key.Params = {0x20, static_cast<std::int64_t>(i), 0, 0, 0, 0, 0, 0};
    return key;
}

CodeKeys ByNameAliasColumn() {
    CodeKeys keys;
    for (std::size_t i = 0; i < 20; ++i) {
        keys.push_back(Key("KEY " + std::to_string(i), -1, i));
        keys.push_back(Key(AliasName(20 + i, i % 2 == 0 ? 'a' : 'c'), -1, i));
        keys.push_back(Key(ColumnName(i % kGroups, 40 + i), -1, i));
    }
    return keys;
}

CodeKeys ByKeyId() {
    CodeKeys keys;
    for (std::size_t i = 0; i < kSetKeys; ++i)
        keys.push_back(Key("", static_cast<std::int32_t>((i * 7) % kModelKeys), i));
    return keys;
}

CodeKeys Unmatched() {
    CodeKeys keys;
    for (std::size_t i = 0; i < kSetKeys; ++i)
        keys.push_back(Key("Unknown " + std::to_string(i), -1, i));
    return keys;
}

void Place(benchmark::State& state, CodeKeys keys) {
    Setup setup;
    KeyPlacement placement(setup.info, setup.names, setup.library);
    for (auto _ : state) {
        placement.AssignKeysByName(keys, 2);
        benchmark::DoNotOptimize(setup.info.SlotKeys[2].data());
    }
    std::int64_t placed = 0;
    for (const CodeKey& key : keys)
        placed += key.Placed;
    if (placed != static_cast<std::int64_t>(kSetKeys)) state.SkipWithError("not every key was placed");
}

void BM_PlaceByNameAliasColumn(benchmark::State& state) {
    Place(state, ByNameAliasColumn());
}
void BM_PlaceByKeyId(benchmark::State& state) {
    Place(state, ByKeyId());
}
void BM_PlaceUnmatched(benchmark::State& state) {
    Place(state, Unmatched());
}

} // namespace

BENCHMARK(BM_PlaceByNameAliasColumn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaceByKeyId)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaceUnmatched)->Unit(benchmark::kMicrosecond);
