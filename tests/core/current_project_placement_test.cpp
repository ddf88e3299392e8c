// Placing a code set's keys on a slot: the KeyID passes, the alias, name and key-name-column
// passes, the slot's kind of keys, keys without KeyIDs, and the table, index and macro variants.

#include "CurrentProjectFixture.h"
#include "core/KeyPlacement.h"
#include "core/ProjectState.h"
#include "core/SlotEditing.h"
#include "core/SlotExport.h"
#include "core/SlotQueries.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace ir::core;
using namespace ir::core::testing;

namespace {

class Placement : public CurrentProjectTest {
  public:
    KeyPlacement placement() { return KeyPlacement(info, names, library); }

    // Alias records beyond the model's rows are only reachable through a model key's name.
    void AddAliasRecord(std::size_t index, std::initializer_list<const char*> recordNames) {
        if (names.KeyCareItems.size() <= index) names.KeyCareItems.resize(index + 1);
        std::size_t k = 0;
        for (const char* n : recordNames)
            names.KeyCareItems[index].Names[k++] = n;
    }
    void SetColumn(std::size_t column, const char* name) {
        if (names.KeyNameGroups.empty()) names.KeyNameGroups.push_back({"TV", {}});
        names.KeyNameGroups[0].KeyNames[column] = name;
    }
};

TEST_F(Placement, KeyIdBeatsTheKeyName) {
    CodeKeys keys{ProtocolKey("Mute", 21), ProtocolKey("Power", 20)};
    placement().AssignKeysByName(keys, 2);
    EXPECT_EQ(RowOf(2, "Mute"), kVolDown);
    EXPECT_EQ(RowOf(2, "Power"), kVolUp);
    EXPECT_FALSE(IsKeyAssigned(info, 2, kMute));
    EXPECT_FALSE(IsKeyAssigned(info, 2, kPower));
}

TEST_F(Placement, SharedKeyIdLandsOnTheLaterKeyOnLearningSlots) {
    // Power and Learn A both have KeyID 11.
    const std::vector<std::pair<std::int32_t, std::int32_t>> cases{
        {0, kPower}, {1, kLearnA}, {2, kPower}, {3, kLearnA}};
    for (const auto& [slot, row] : cases) {
        CodeKeys keys{ProtocolKey("k", 11)};
        placement().AssignKeysByName(keys, slot);
        EXPECT_EQ(RowOf(static_cast<std::size_t>(slot), "k"), row) << "slot " << slot;
        EXPECT_EQ(placement().FindKeyByKeyId(11, false, slot), row) << "slot " << slot;
    }
}

TEST_F(Placement, ACodeSlotLeavesTheLearningGridsKeysAlone) {
    // Learn B alone sends KeyID 30; its key-name record knows "Netflix".
    AddAliasRecord(kLearnB, {"Learn B", "Netflix"});
    for (const std::int32_t slot : {0, 1, 2, 3}) {
        CodeKeys keys{ProtocolKey("by id", 30), ProtocolKey("Netflix", -1)};
        placement().AssignKeysByName(keys, slot);
        if (slot % 2 == 1) {
            EXPECT_EQ(RowOf(static_cast<std::size_t>(slot), "by id"), kLearnB) << "slot " << slot;
            continue;
        }
        EXPECT_FALSE(IsKeyAssigned(info, slot, kLearnA)) << "slot " << slot;
        EXPECT_FALSE(IsKeyAssigned(info, slot, kLearnB)) << "slot " << slot;
    }
}

TEST_F(Placement, ALearningSlotLeavesTheCodeGridsKeysOutAndNamesThem) {
    // Power and Learn A send KeyID 11, Volume Up 20, Mute 22, Learn B 30; Menu has none. No macro
    // steps: a model with macro keys keeps them in its learning slots' first keys.
    info.HasMacroKeys = 0;
    struct Case {
        std::int32_t slot;
        std::vector<std::pair<std::string, std::int32_t>> set;  // name, KeyID
        std::vector<std::pair<std::string, std::int32_t>> rows; // name, the row it lands on
        std::vector<std::string> notPlaced;
    };
    const std::vector<Case> cases{
        {1,
         {{"Vol+", 20}, {"P", 11}, {"Rec", 30}},
         {{"Vol+", -1}, {"P", kLearnA}, {"Rec", kLearnB}},
         {"Vol+"}},
        // Each name once, trimmed.
        {3, {{"Vol+", 20}, {"Vol+", 20}, {" Mute ", 22}}, {{"Vol+", -1}}, {"Vol+", "Mute"}},
        // By name too: the Menu key is the code grid's.
        {3, {{"Menu", -1}}, {{"Menu", -1}}, {"Menu"}},
        {0, {{"Vol+", 20}}, {{"Vol+", kVolUp}}, {}},
        {2, {{"Vol+", 20}, {"Menu", -1}}, {{"Vol+", kVolUp}, {"Menu", kMenu}}, {}},
    };
    for (const Case& c : cases) {
        CodeKeys keys;
        for (const auto& [name, keyId] : c.set)
            keys.push_back(ProtocolKey(name, keyId));
        const std::vector<std::string> notPlaced = placement().AssignKeysByName(keys, c.slot);
        const auto slot = static_cast<std::size_t>(c.slot);
        EXPECT_EQ(notPlaced, c.notPlaced) << "slot " << c.slot;
        for (const auto& [name, row] : c.rows)
            EXPECT_EQ(RowOf(slot, name), row) << "slot " << c.slot << " " << name;
        for (const CodeKey& key : keys) {
            const bool named = std::find(notPlaced.begin(), notPlaced.end(),
                                         ir::engine::TrimAscii(key.Name)) != notPlaced.end();
            EXPECT_EQ(key.Placed, named ? 0 : 1) << "slot " << c.slot << " " << key.Name;
        }
        if (c.slot % 2 == 0) continue;
        for (const std::int32_t k : {kPower, kVolUp, kVolDown, kMute, kMenu})
            EXPECT_FALSE(IsKeyAssigned(info, c.slot, k)) << "slot " << c.slot << " row " << k;
    }
    info.HasMacroKeys = 1;
    CodeKeys step{ProtocolKey("Vol+", 20)};
    EXPECT_TRUE(placement().AssignKeysByName(step, 1).empty());
    EXPECT_EQ(RowOf(1, "Vol+"), kVolUp);
}

TEST_F(Placement, RemappedKeysAnswerToTheirMapOnly) {
    info.KeyIdMap[2] = 0;
    info.Keys[kPower].KeyIdMaps[2][0] = 40;
    info.Keys[kMute].KeyIdMaps[2][0] = 11;
    CodeKeys keys{ProtocolKey("a", 40), ProtocolKey("b", 11), ProtocolKey("c", 22)};
    placement().AssignKeysByName(keys, 2);
    EXPECT_EQ(RowOf(2, "a"), kPower);
    // Mute sends 11 under the map; Power no longer does. Learn A still sends its default 11, but
    // on the code slot it is the learning grid's key.
    EXPECT_EQ(info.SlotKeys[2][kMute].Source, "b");
    EXPECT_FALSE(IsKeyAssigned(info, 2, kLearnA));
    // 22 is Mute's default KeyID, which the map replaced: no KeyID match, so the first free key.
    EXPECT_EQ(RowOf(2, "c"), kVolUp);
}

TEST_F(Placement, KeysWithoutKeyIdDoNotCollapseOntoOneKey) {
    CodeKeys keys{ProtocolKey("x1", -1), ProtocolKey("x2", -1), ProtocolKey("x3", 0xFFFF),
                  ProtocolKey("x4", 0xFFFF)};
    placement().AssignKeysByName(keys, 2);
    EXPECT_EQ(CountSlotKeys(info, 2), static_cast<std::int32_t>(keys.size()));
    for (const CodeKey& key : keys) {
        EXPECT_EQ(key.Placed, 1) << key.Name;
        EXPECT_GE(RowOf(2, key.Name), 0) << key.Name;
    }
    // The learning slot of tab 1 of a model without macro steps: the first free key is the code
    // grid's, so both are left out and named rather than both put on it.
    info.HasMacroKeys = 0;
    keys.resize(2);
    EXPECT_EQ(placement().AssignKeysByName(keys, 3), (std::vector<std::string>{"x1", "x2"}));
    EXPECT_EQ(CountSlotKeys(info, 3), 0);
    EXPECT_EQ(RowOf(2, "x1"), kPower);
    EXPECT_EQ(RowOf(2, "x4"), kMute);
    EXPECT_EQ(placement().FindKeyByKeyId(-1, true, 2), -1);
    EXPECT_EQ(placement().FindKeyByKeyId(0xFFFF, false, 2), -1);
}

TEST_F(Placement, ExportedSlotPlacesBackOntoTheSameKeys) {
    // Input and Menu have no KeyID: exported, both carry 65535.
    StoreKeyInSlot(info, 2, kPower, ProtocolKey("Power", -1, 0, 1), library);
    StoreKeyInSlot(info, 2, kInput, ProtocolKey("Input", -1, 0, 2), library);
    StoreKeyInSlot(info, 2, kMenu, WaveKey("Menu", -1, {9000, -4500, 560}), library);
    const Project before = info;
    CodeKeys keys;
    ExportSlotKeys(info, 2, keys, false);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[1].KeyIndex, 0xFFFF);
    placement().AssignKeysByName(keys, 2);
    EXPECT_TRUE(info == before);
}

TEST_F(Placement, NamePassesKeepToTheSlotsKindOfKeys) {
    struct Case {
        std::int32_t slot;
        std::vector<std::string> listNames;
        std::vector<std::pair<std::string, std::int32_t>> expected; // name -> row, -1 = dropped
    };
    const std::vector<Case> cases{
        {0, {"Learn A"}, {{"Learn A", kPower}}},
        // A code slot's learnable keys belong to the learning grid, on every tab.
        {2, {"Learn A"}, {{"Learn A", kPower}}},
        {1, {"Power", "u2", "u3"}, {{"Power", kLearnA}, {"u2", kLearnB}, {"u3", -1}}},
    };
    for (const Case& c : cases) {
        CodeKeys keys;
        for (const std::string& n : c.listNames)
            keys.push_back(ProtocolKey(n, -1));
        placement().AssignKeysByName(keys, c.slot);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const auto& [name, row] = c.expected[i];
            EXPECT_EQ(RowOf(static_cast<std::size_t>(c.slot), name), row) << "slot " << c.slot << " " << name;
            EXPECT_EQ(keys[i].Placed, row >= 0 ? 1 : 0) << name;
        }
    }
    EXPECT_EQ(CountSlotKeys(info, 1), 2); // more keys than the slot's free keys: the rest dropped
}

TEST_F(Placement, AliasOfTheModelKeyPlacesATrimmedName) {
    AddAliasRecord(kVolUp, {"Volume Up", "Vol+"});
    CodeKeys keys{ProtocolKey(" vol+ ", -1), ProtocolKey("Vol+", -1)};
    placement().AssignKeysByName(keys, 2);
    EXPECT_EQ(RowOf(2, " vol+ "), kVolUp);
    EXPECT_EQ(RowOf(2, "Vol+"), -1); // its key is taken: a second Vol+ goes on no other key
    EXPECT_EQ(keys[1].Placed, 0);
    EXPECT_EQ(placement().FindKeyForModelKey(keys, kVolUp), 1);
    keys[1].Placed = 1;
    EXPECT_EQ(placement().FindKeyForModelKey(keys, kVolUp), -1);
    EXPECT_EQ(placement().FindKeyForModelKey(keys, 99), -1);
}

TEST_F(Placement, AliasRecordFoundByTheModelKeysName) {
    // Records 9 and 10 belong to no row: only a model key's name leads to them. "Mute" names
    // record 10 (name 0, any case) before record 9, where it is only an alias.
    AddAliasRecord(9, {"Other", "Mute", "Quiet"});
    AddAliasRecord(10, {"MUTE", "Silence"});
    CodeKeys keys{ProtocolKey("Quiet", -1), ProtocolKey("silence", -1)};
    placement().AssignKeysByName(keys, 2);
    EXPECT_EQ(RowOf(2, "silence"), kMute);
    EXPECT_EQ(RowOf(2, "Quiet"), -1); // a known name: left out rather than put on another key
}

TEST_F(Placement, KeyNameColumnPlacesByDefaultKeyId) {
    SetColumn(22, "MUTING");
    SetColumn(30, "Rec");
    // Learn B's column names REC, but on a code slot Learn B is the learning grid's key.
    // Mute is the code grid's key: the learning slot of a model without macro steps leaves
    // MUTING out.
    info.HasMacroKeys = 0;
    for (const auto& [slot, muteRow, recRow] :
         std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>>{
             {3, -1, kLearnB}, {2, kMute, -1}, {0, kMute, -1}}) {
        CodeKeys keys{ProtocolKey("muting", -1), ProtocolKey("REC", -1)};
        placement().AssignKeysByName(keys, slot);
        EXPECT_EQ(RowOf(static_cast<std::size_t>(slot), "muting"), muteRow) << slot;
        EXPECT_EQ(RowOf(static_cast<std::size_t>(slot), "REC"), recRow) << slot;
    }
}

TEST_F(Placement, KeysOfAFunctionTheModelLacksAreLeftOut) {
    // Known through its KeyID's column, through a column holding its name, through the alias
    // record of a key already taken; a key of unknown function still takes the first free key.
    SetColumn(36, "EPG");
    SetColumn(2, "SLEEP");
    AddAliasRecord(kVolUp, {"Volume Up", "Vol+"});
    CodeKeys keys{ProtocolKey("Guide", 36), ProtocolKey("sleep", -1), ProtocolKey("Vol+", 20),
                  ProtocolKey("VOL+", -1), ProtocolKey("Key A", -1)};
    placement().AssignKeysByName(keys, 2);
    const std::vector<std::pair<std::string, std::int32_t>> expected{
        {"Guide", -1}, {"sleep", -1}, {"Vol+", kVolUp}, {"VOL+", -1}, {"Key A", kPower}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(RowOf(2, expected[i].first), expected[i].second) << expected[i].first;
        EXPECT_EQ(keys[i].Placed, expected[i].second >= 0 ? 1 : 0) << expected[i].first;
    }
    EXPECT_EQ(CountSlotKeys(info, 2), 2);
}

TEST_F(Placement, PassesTakeTurnsInOrder) {
    struct Case {
        const char* what;
        std::function<void(Placement&)> setup;
        CodeKey key;
        std::int32_t row;
    };
    const std::vector<Case> cases{
        {"KeyID before everything", [](Placement& p) { p.AddAliasRecord(kMute, {"Mute"}); },
         ProtocolKey("Mute", 21), kVolDown},
        {"alias of an earlier key before the exact name",
         [](Placement& p) {
             p.AddAliasRecord(kPower, {"Power", "Menu"});
         },
         ProtocolKey("Menu", -1), kPower},
        {"exact name before a name's alias record",
         [](Placement& p) {
             p.AddAliasRecord(9, {"Volume Up", "Menu"});
         },
         ProtocolKey("Menu", -1), kMenu},
        {"alias record before the key-name column",
         [](Placement& p) {
             p.AddAliasRecord(9, {"Volume Down", "Quiet"});
             p.SetColumn(22, "Quiet");
         },
         ProtocolKey("Quiet", -1), kVolDown},
        {"key-name column before the first free key", [](Placement& p) { p.SetColumn(21, "Quiet"); },
         ProtocolKey("Quiet", -1), kVolDown},
    };
    for (const Case& c : cases) {
        names.reset();
        c.setup(*this);
        CodeKeys keys{c.key};
        placement().AssignKeysByName(keys, 2);
        EXPECT_EQ(RowOf(2, c.key.Name), c.row) << c.what;
    }
}

TEST_F(Placement, ListKeysWithoutCodeAreMarkedButLeaveTheKeyFree) {
    CodeKeys keys{WaveKey("one duration", -1, {9000}), ProtocolKey("p", -1)};
    placement().AssignKeysByName(keys, 2);
    EXPECT_EQ(keys[0].Placed, 1);
    EXPECT_EQ(RowOf(2, "p"), kPower);
}

TEST_F(Placement, PlacementClearsTheSlotButKeepsMacroCodes) {
    StoreKeyInSlot(info, 2, kMacro1, ProtocolKey("macro", -1), library);
    StoreKeyInSlot(info, 2, kMute, ProtocolKey("old", -1), library);
    StoreKeyInSlot(info, 2, kMenu, WaveKey("old wave", -1, {1, -2}), library);
    CodeKeys keys{ProtocolKey("Power", 11)};
    placement().AssignKeysByName(keys, 2);
    EXPECT_EQ(RowOf(2, "macro"), kMacro1);
    EXPECT_EQ(RowOf(2, "old"), -1);
    EXPECT_TRUE(info.SlotWaves[2].empty());
    EXPECT_EQ(CountSlotKeys(info, 2), 2);
}

TEST_F(Placement, ArrangeIgnoresKeyIdsAndLimitsAliasesToTheSlotParity) {
    CodeKeys keys{ProtocolKey("Mute", 21)};
    placement().ArrangeSlotKeys(keys, 2);
    EXPECT_EQ(RowOf(2, "Mute"), kMute);

    // By name, the alias pass looks at every free key the slot's grid shows (a code slot's
    // learnable keys are the learning grid's); rearranging looks only at the keys of the slot's
    // parity, and the later passes keep to the slot's kind of keys.
    AddAliasRecord(kLearnA, {"Learn A", "LA"});
    CodeKeys byName{ProtocolKey("LA", -1)};
    placement().AssignKeysByName(byName, 0);
    EXPECT_EQ(RowOf(0, "LA"), -1);
    placement().AssignKeysByName(byName, 1);
    EXPECT_EQ(RowOf(1, "LA"), kLearnA);
    CodeKeys arranged{ProtocolKey("LA", -1)};
    placement().ArrangeSlotKeys(arranged, 0);
    EXPECT_EQ(RowOf(0, "LA"), kPower);
    placement().ArrangeSlotKeys(arranged, 1);
    EXPECT_EQ(RowOf(1, "LA"), kLearnA);
}

TEST_F(Placement, ByIndexStoresAtTheKeyIndexAndLaterKeysWin) {
    StoreKeyInSlot(info, 2, kPower, ProtocolKey("old", -1), library);
    StoreKeyInSlot(info, 2, kMacro1, ProtocolKey("macro", -1), library);
    const CodeKeys keys{ProtocolKey("a", 2), ProtocolKey("b", 2), ProtocolKey("beyond", kRows),
                        ProtocolKey("none", -1), WaveKey("w", 5, {100, -200})};
    placement().AssignKeysByIndex(keys, 2);
    EXPECT_EQ(Sources(2), (std::vector<std::string>{"", "", "b", "", "", "w", "", "", "macro"}));
    EXPECT_EQ(info.SlotWaves[2][5].durations01us, (std::vector<std::int32_t>{100, -200}));
}

TEST_F(Placement, MacroStepsGoToTheirIndexesWithoutClearing) {
    ModelRecord rec = WideModel(45);
    rec.Keys[40] = Entry("M0", 57, -1, 0, kKeyKindMacro);
    rec.Keys[41] = Entry("M1", 58, -1, 0, kKeyKindMacro);
    rec.Keys[42] = Entry("M9", 66, -1, 0, kKeyKindMacro); // not a macro number
    rec.Keys[43] = Entry("Plain", 59, -1);                // key id of macro 2, but no macro key
    ASSERT_TRUE(FillModelPart(info, rec));
    StoreKeyInSlot(info, 1, 5, ProtocolKey("kept", -1), library);
    const CodeKeys keys{ProtocolKey("m0s1", 0),  ProtocolKey("m0s2", 8),  ProtocolKey("m0s5", 32),
                        ProtocolKey("m1s1", 1),  ProtocolKey("m1s5", 33), ProtocolKey("m2s1", 2),
                        ProtocolKey("m9s5", 41), ProtocolKey("neg", -57)};
    placement().AssignMacroKeys(keys, 1);
    for (const auto& [name, row] : std::vector<std::pair<std::string, std::int32_t>>{
             {"m0s1", 0}, {"m0s2", 8}, {"m0s5", 32}, {"m1s1", 1}, {"m1s5", 33}, {"kept", 5}})
        EXPECT_EQ(RowOf(1, name), row) << name;
    EXPECT_EQ(RowOf(1, "m2s1"), -1);
    EXPECT_EQ(RowOf(1, "m9s5"), -1);
    EXPECT_EQ(CountSlotKeys(info, 1), 6);
}

TEST_F(Placement, TableRecordsTheMatchedListKeys) {
    const auto table = [&] {
        ModelTableKeys t;
        for (std::size_t k = 0; k < info.Keys.size(); ++k)
            if (info.Keys[k].Learnable != 0) {
                t.push_back(info.Keys[k]);
                t.back().KeyId = kTableEntryFree;
                t.back().Kind = static_cast<std::int8_t>(k);
            }
        return t;
    };
    {
        ModelTableKeys t = table();
        CodeKeys keys{ProtocolKey("x", -1), ProtocolKey("y", 30), ProtocolKey(" learn a", -1),
                      ProtocolKey("z", -1)};
        placement().MatchKeysToTable(keys, 1, t);
        EXPECT_EQ(t[0].KeyId, 2);
        EXPECT_EQ(t[1].KeyId, 1);
        EXPECT_EQ(keys[0].Placed, 0);
        EXPECT_EQ(keys[3].Placed, 0);
        EXPECT_EQ(CountSlotKeys(info, 1), 0); // only the table changes
    }
    {
        // Two keys without KeyID take one entry each.
        ModelTableKeys t = table();
        CodeKeys keys{ProtocolKey("p", -1), ProtocolKey("q", -1)};
        placement().MatchKeysToTable(keys, 1, t);
        EXPECT_EQ(t[0].KeyId, 0);
        EXPECT_EQ(t[1].KeyId, 1);
    }
    {
        // List key 255 cannot be recorded (255 means free): it takes no part.
        ModelTableKeys t = table();
        CodeKeys keys(256, ProtocolKey("n", -1));
        keys[255] = ProtocolKey("Learn B", 30);
        placement().MatchKeysToTable(keys, 1, t);
        EXPECT_EQ(t[0].KeyId, 0);
        EXPECT_EQ(t[1].KeyId, 1);
        EXPECT_EQ(keys[255].Placed, 0);
    }
}

TEST_F(Placement, PlacementWorksOnTheProjectStatesProject) {
    ProjectState state;
    ASSERT_TRUE(FillModelPart(state.CurrCodeInfo, SmallModel()));
    CodeKeys keys{WaveKey("w", 22, {10, -10})};
    KeyPlacement(state.CurrCodeInfo, names, library).AssignKeysByName(keys, 2);
    EXPECT_TRUE(IsKeyAssigned(state.CurrCodeInfo, 2, kMute));
    state.reset();
    EXPECT_TRUE(state.CurrCodeInfo == Project{});
}

TEST_F(Placement, SlotsOutsideTheProjectChangeNothing) {
    const Project before = info;
    CodeKeys keys{ProtocolKey("k", 11)};
    for (std::int32_t slot : {-1, 10, 4}) {
        placement().AssignKeysByName(keys, slot);
        placement().ArrangeSlotKeys(keys, slot);
        placement().AssignKeysByIndex(keys, slot);
        placement().AssignMacroKeys(keys, slot);
    }
    EXPECT_TRUE(info == before);
}

} // namespace
