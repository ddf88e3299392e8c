// The model part of the project taken from a model record.

#include "CurrentProjectFixture.h"
#include "core/ProjectState.h"
#include "core/SlotQueries.h"

#include <gtest/gtest.h>

using namespace ir::core;
using namespace ir::core::testing;

namespace {

TEST(CurrentProjectModel, UsedEntriesBecomeTheKeyTable) {
    Project info;
    info.Device[0] = "kept";
    info.SlotKeys[7].resize(3); // left from a larger model
    // FillModelPart fills only the model fields. Device[0] survives, while SlotKeys[7], left over
    // from before, is cut back to empty, because only the first SlotCount slots (4 here, two per
    // tab) get kRows entries.
    ASSERT_TRUE(FillModelPart(info, SmallModel()));
    EXPECT_EQ(info.ModelId, 0x0123);
    EXPECT_EQ(info.PrintName, "Test Remote");
    EXPECT_EQ(info.KeyEntryCount, 10);
    EXPECT_EQ(info.KeysPerGrid, 10);
    EXPECT_EQ(info.TabCount, 2);
    EXPECT_EQ(info.SlotCount, 4);
    EXPECT_EQ(info.SlotName[0], "TV");
    EXPECT_EQ(info.SlotName[1], "LEARN");
    EXPECT_EQ(info.SlotName[2], "DVD");
    EXPECT_EQ(info.SlotName[4], "");
    ASSERT_EQ(info.Keys.size(), static_cast<std::size_t>(kRows));
    for (std::size_t s = 0; s < kSlotCount; ++s)
        EXPECT_EQ(info.SlotKeys[s].size(), s < 4 ? static_cast<std::size_t>(kRows) : 0u) << s;

    EXPECT_EQ(info.Keys[kInput].Name, "Input"); // the empty entry before it gives no row
    EXPECT_EQ(info.Keys[kInput].DefaultKeyId, -1);
    EXPECT_EQ(info.Keys[kInput].Shown, 0);
    EXPECT_EQ(info.Keys[kMute].DefaultKeyId, 22);
    EXPECT_EQ(info.Keys[kMute].KeyId, 4);
    EXPECT_EQ(info.Keys[kLearnA].Learnable, 1);
    EXPECT_EQ(info.LearnableKeyCount, 2);
    EXPECT_EQ(info.HasMacroKeys, 1);
    EXPECT_EQ(info.HasLearnableSpecialKey, 0);
    // KeyIdMap[1] has no map, so no chip key code exists for slot 1 and GetChipKeyCode returns -1.
    EXPECT_EQ(info.KeyIdMap[1], kNoKeyIdMap);
    EXPECT_EQ(GetChipKeyCode(info, 1, kMute, true), -1);
    EXPECT_EQ(info.HistoryMark, -1);
    EXPECT_EQ(info.CodeSetId[0], -1);
    EXPECT_EQ(info.SlotKeys[0][kPower].LibIndex, -1);
    EXPECT_EQ(info.Device[0], "kept");
}

TEST(CurrentProjectModel, SplitModelsHaveLearnableSecondHalves) {
    ModelRecord rec = WideModel(120);
    rec.SplitModel = 1;
    rec.SplitCount = 60;
    rec.Keys[70].Kind = kKeyKindSpecial;
    rec.Keys[3].Name = "A name longer than 18";
    Project info;
    ASSERT_TRUE(FillModelPart(info, rec));
    // 120 keys over 2 tabs would be 60 per grid, but the value is capped at 56.
    EXPECT_EQ(info.KeysPerGrid, 56); // 120 / 2, capped
    EXPECT_EQ(info.Keys[59].Learnable, 0);
    // With SplitModel set, entries from index SplitCount (60) on become learnable and those before
    // it do not.
    EXPECT_EQ(info.Keys[60].Learnable, 1);
    // Split halves are not counted as learnable keys of the model.
    EXPECT_EQ(info.LearnableKeyCount, 0);
    EXPECT_EQ(info.HasLearnableSpecialKey, 0);
    EXPECT_EQ(info.SplitCount, 60);
    // Key names are cut to 18 characters.
    EXPECT_EQ(info.Keys[3].Name, "A name longer than");
}

TEST(CurrentProjectModel, LearnableSpecialKeyAndModelTables) {
    ModelRecord rec = WideModel(4);
    rec.Keys[2].Learnable = 1;
    rec.Keys[2].Kind = kKeyKindSpecial;
    rec.ModelType = 4;
    rec.PictureLength = 2;
    rec.TableCount1 = 1;
    rec.TableCount2 = 2;
    // PictureLength skips the first 2 bytes. TableCount1 four-byte little-endian values follow (01
    // 02 03 04 gives 0x04030201), then TableCount2 two-byte ones (10 00, 20 00).
    rec.Data = {0xFF, 0xD8, 0x01, 0x02, 0x03, 0x04, 0x10, 0x00, 0x20, 0x00};
    Project info;
    ASSERT_TRUE(FillModelPart(info, rec));
    EXPECT_EQ(info.HasLearnableSpecialKey, 1);
    EXPECT_EQ(info.LearnableKeyCount, 1);
    EXPECT_EQ(info.FixedCodeCount, 1);
    EXPECT_EQ(info.ModelTable1, (std::vector<std::uint32_t>{0x04030201}));
    EXPECT_EQ(info.ModelTable2, (std::vector<std::uint16_t>{0x10, 0x20}));

    rec.ModelType = 3;
    // With ModelType 3 the first table is left empty, yet FixedCodeCount stays 1.
    ASSERT_TRUE(FillModelPart(info, rec));
    EXPECT_TRUE(info.ModelTable1.empty());
    EXPECT_EQ(info.FixedCodeCount, 1);
}

TEST(CurrentProjectModel, RecordsThatDoNotFitAreRefused) {
    Project info;
    ASSERT_TRUE(FillModelPart(info, SmallModel()));
    const Project before = info;
    ModelRecord six = WideModel(3, 6);
    // A record with 6 tabs is refused and the project is left exactly as it was.
    EXPECT_FALSE(FillModelPart(info, six));
    EXPECT_TRUE(info == before);

    // A key-entry count above the table's 124 entries reads only the table.
    ModelRecord wide = WideModel(124, 5);
    wide.KeyEntryCount = 200;
    // The row count is limited to the 124-entry key table, and 5 tabs give 10 slots.
    ASSERT_TRUE(FillModelPart(info, wide));
    EXPECT_EQ(info.Keys.size(), 124u);
    EXPECT_EQ(info.SlotCount, 10);
    EXPECT_EQ(info.SlotKeys[9].size(), 124u);
}

TEST(CurrentProjectModel, ProjectStateResetsToTheEmptyProject) {
    ProjectState state;
    state.CurrCodeInfo.Brand[0] = "x";
    ASSERT_TRUE(FillModelPart(state.CurrCodeInfo, SmallModel()));
    // reset restores a default Project, where KeyIdMap entries hold kNoKeyIdMap and SlotCount is
    // 0.
    state.reset();
    EXPECT_TRUE(state.CurrCodeInfo == Project{});
    EXPECT_EQ(state.CurrCodeInfo.KeyIdMap[0], kNoKeyIdMap);
    EXPECT_EQ(state.CurrCodeInfo.SlotCount, 0);
}

} // namespace
