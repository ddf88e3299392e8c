// The picture side of the key grids: which keys get ticks (and their numbers and layers), and the
// work-mode byte and text of a tab.

#include "KeyGridFixture.h"
#include "device/transfer/TransferState.h"
#include "main/models/KeyGridPicture.h"
#include "main/models/WorkModeText.h"

using namespace ir::main;
using ir::core::testing::kLearnA;
using ir::core::testing::kMute;
using ir::core::testing::kPower;

namespace {

class KeyGridPictureTest : public ir::main::test::KeyGridFixture {};

// Four slots: the upper grid numbers every key up to the learnable ones, then starts again in the
// shift layer; the lower grid numbers the learnable keys.
TEST_F(KeyGridPictureTest, FourSlotModelsNumberTheirTicksByLayer) {
    ASSERT_EQ(project.SlotCount, 4);
    give51(0, kPower, 1);
    give51(0, kMute, 1);
    give51(1, kLearnA, 1);
    const std::vector<KeyTick> upper = {
        {1, 0, false, true},  {2, 0, false, false}, {3, 0, false, false}, {4, 0, false, true},
        {5, 0, false, false}, {6, 0, false, false}, {1, 0, true, false},
    };
    EXPECT_EQ(gridKeyTicks(project, 0, GridPlace::Upper), upper);
    const std::vector<KeyTick> lower = {{1, 2, false, true}, {2, 2, false, false}};
    EXPECT_EQ(gridKeyTicks(project, 1, GridPlace::Lower), lower);
}

TEST_F(KeyGridPictureTest, OtherModelsTickTheShownKeysOfTheGrid) {
    project.SlotCount = 6;
    project.KeysPerGrid = static_cast<std::uint8_t>(project.Keys.size());
    give51(2, kPower, 1);
    const auto ticks = gridKeyTicks(project, 2, GridPlace::Upper);
    // The grid's rows, shown and not learnable: Power, Volume Up, Volume Down, Mute, Menu, Macro 1.
    ASSERT_EQ(ticks.size(), 6u);
    EXPECT_EQ(ticks.size(), gridRowKeys(project, 2, GridPlace::Upper).size());
    EXPECT_EQ(ticks[0], (KeyTick{1, 0, false, true}));
    EXPECT_EQ(ticks[4], (KeyTick{5, 0, false, false}));
    EXPECT_EQ(ticks[5], (KeyTick{6, 0, false, false}));
}

// A one-tab model whose learnable keys are special keys: its learning grid lists them, and the
// picture ticks the ones that hold a learned code, numbered as the grid's rows.
TEST(KeyGridPictureTicks, TheLearningGridTicksItsSpecialKeys) {
    ir::core::Project project;
    project.SlotCount = 2;
    project.TabCount = 1;
    for (int k = 0; k < 6; ++k) {
        ir::core::ModelTableKey key;
        key.Name = "K" + std::to_string(k);
        key.Shown = 1;
        key.Kind = k < 3 ? ir::core::kKeyKindOrdinary : ir::core::kKeyKindSpecial;
        key.Learnable = k < 3 ? 0 : 1;
        project.Keys.push_back(key);
    }
    project.KeysPerGrid = 6;
    project.LearnableKeyCount = 3;
    project.HasLearnableSpecialKey = 1;
    for (int s = 0; s < 2; ++s)
        project.SlotKeys[s].assign(6, ir::core::SlotKey{});
    project.SlotKeys[0][1].LibIndex = 0;
    project.SlotKeys[1][4].LibIndex = 0;
    EXPECT_EQ(gridKeyTicks(project, 0, GridPlace::Upper),
              (std::vector<KeyTick>{{1, 0, false, false}, {2, 0, false, true}, {3, 0, false, false}}));
    EXPECT_EQ(gridKeyTicks(project, 1, GridPlace::Lower),
              (std::vector<KeyTick>{{1, 2, false, false}, {2, 2, false, true}, {3, 2, false, false}}));
    for (const GridPlace place : {GridPlace::Upper, GridPlace::Lower})
        EXPECT_EQ(gridKeyTicks(project, place == GridPlace::Upper ? 0 : 1, place).size(),
                  gridRowKeys(project, place == GridPlace::Upper ? 0 : 1, place).size());
}

TEST_F(KeyGridPictureTest, ARowSelectsItsPictureKey) {
    EXPECT_EQ(selectionForRow(project, GridPlace::Upper, kMute), (PictureSelection{0, 4, std::nullopt}));
    EXPECT_EQ(selectionForRow(project, GridPlace::Lower, kLearnA), (PictureSelection{2, 1, false}));
}

TEST_F(KeyGridPictureTest, WorkModeOfEachTab) {
    using namespace ir::device;
    const std::array<std::uint8_t, 4> modes{kModeProgramProgram, kModeFixedLearn, kModeProgramLearn,
                                            kModeFixedProgram};
    struct Case {
        std::uint8_t slotCount;
        std::int64_t tab;
        std::optional<std::size_t> column;
        std::int32_t text;
        int item;
    };
    const Case cases[] = {
        {4, 0, 2, 203, 1},                                // fewer than 8 slots: tab 0 is byte 2
        {4, 1, 3, 204, 0},  {4, 2, std::nullopt, 204, 0}, // byte 4 of 4: none
        {10, 0, 0, 202, 0}, {10, 1, 1, 203, 1},           {10, 4, 3, 204, 0}, // tabs from 3 on share byte 3
    };
    for (const Case& c : cases) {
        project.SlotCount = c.slotCount;
        EXPECT_EQ(workModeColumn(project, c.tab, modes.size()), c.column) << int(c.slotCount) << " " << c.tab;
        const auto mode = workModeOfTab(project, modes, c.tab);
        EXPECT_EQ(workModeTextNumber(mode), c.text) << int(c.slotCount) << " " << c.tab;
        EXPECT_EQ(workModeItem(mode), c.item) << int(c.slotCount) << " " << c.tab;
    }
    EXPECT_EQ(workModeByte(kWorkModeNvs), kModeProgramProgram);
    EXPECT_EQ(workModeByte(kWorkModeLearning), kModeFixedLearn);
}

} // namespace
