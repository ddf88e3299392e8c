// Model lookups on data/model.RMF in a program folder of the test's own: ids, device families
// and the fallback.

#include "ModelTestSupport.h"
#include "core/ModelFile.h"
#include "core/ModelStore.h"

#include <gtest/gtest.h>

using namespace ir::core;
using namespace ir::core::testing;

namespace {

// Sets only id, device type, model type and name; every other field keeps its default.
ModelRecord Model(std::uint16_t id, std::uint8_t deviceType, std::uint8_t modelType, const char* name) {
    ModelRecord rec;
    rec.ModelId = id;
    rec.DeviceType = deviceType;
    rec.ModelType = modelType;
    rec.ModelName = name;
    return rec;
}

// Each test gets its own program folder with a freshly written model.RMF, so the position of each
// record (A=0 to E=4) is what FindModel returns and what the name check turns back into a letter.
class ModelLookup : public ::testing::Test {
  protected:
    void SetUp() override {
        store.setAppFolder(folder.path());
        folder.put("model.RMF", WriteModelFile(
                                    {
                                        Model(0x10, 0, 0, "A"), // HID family only
                                        Model(0x20, 2, 1, "B"), // both families, chip type 1
                                        Model(0x30, 2, 0, "C"), // both, but not for HID programmers
                                        Model(0x10, 1, 0, "D"), // serial family only
                                        Model(0x10, 2, 0, "E"),
                                    },
                                    kModelLayoutF003));
    }
    TempAppFolder folder;
    ModelStore store;
};

// From the cases: family 0 takes device type 0, and type 2 only with a non-zero model type (B yes,
// C no); family 1 takes types 1 and 2. The first record of the id in the family wins. With
// fallback, an id that finds nothing there gives the family's first record instead: 0x99 in family
// 1 gives B at 1, since D at 3 comes later.
TEST_F(ModelLookup, FindModelPicksTheFirstRecordOfTheIdInTheFamily) {
    struct Case {
        std::int64_t id;
        bool fallback;
        std::uint8_t family;
        std::int32_t index;
    };
    // 0x10010 and -0xFFF0 (as 16 bits, 65536 - 65520 = 16) share their low 16 bits with 0x10, so
    // only a full-width comparison gives -1 for them.
    const Case cases[] = {
        {0x10, false, 0, 0},
        {0x10, false, 1, 3},
        {0x20, false, 0, 1},
        {0x20, false, 1, 1},
        {0x30, false, 0, -1},
        {0x30, false, 1, 2},
        {0x30, true, 0, 0},
        {0x99, true, 0, 0},
        {0x99, true, 1, 1},
        {0x99, false, 0, -1},
        {0x99, false, 1, -1},
        // Ids beyond 16 bits never match, however their low bits look.
        {0x10010, false, 0, -1},
        {-0xFFF0, false, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "id " << c.id << " fallback " << c.fallback << " family " << int(c.family));
        // A sentinel record, so the name check can tell that a miss leaves it untouched and a hit
        // overwrites it.
        ModelRecord rec = Model(0x77, 9, 9, "unchanged");
        EXPECT_EQ(store.FindModel(rec, c.id, c.fallback, c.family), c.index);
        // Index n maps to letter 'A' + n because the records were named in file order.
        EXPECT_EQ(rec.ModelName, c.index < 0 ? "unchanged" : std::string(1, char('A' + c.index)));
    }
}

// With the filter on, device type 0 also counts type-2 records (A and E), while 1 and 2 match only
// their own type; with it off the 7 is ignored and all three 0x10 records count. Unlike FindModel,
// C (type 2, model type 0) is named for filter 0.
TEST_F(ModelLookup, CountAndNameFollowTheDeviceTypeFilter) {
    EXPECT_EQ(store.CountModels(0x10, true, 0), 2); // types 0 and 2
    EXPECT_EQ(store.CountModels(0x10, true, 1), 1);
    EXPECT_EQ(store.CountModels(0x10, true, 2), 1);
    EXPECT_EQ(store.CountModels(0x10, false, 7), 3);
    EXPECT_EQ(store.CountModels(0x99, false, 0), 0);
    EXPECT_EQ(store.GetModelName(0x10, true, 1), "D");
    EXPECT_EQ(store.GetModelName(0x10, true, 0), "A");
    EXPECT_EQ(store.GetModelName(0x30, true, 0), "C");
    EXPECT_EQ(store.GetModelName(0x30, true, 1), "");
    ModelRecord rec;
    // FindModelById takes no family, so C is found though FindModel refuses it for family 0.
    ASSERT_TRUE(store.FindModelById(rec, 0x30));
    EXPECT_EQ(rec.ModelName, "C");
}

// A missing file and a file that ReadModels refuses must both leave every lookup empty-handed.
TEST_F(ModelLookup, MissingOrRefusedFileFailsEveryLookup) {
    const auto refused = Filled(512, {{0, "11 27 00 00"}, {260, "03 F0"}});
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "count above 10000" : "no file");
        std::filesystem::remove(folder.data("model.RMF"));
        if (present) folder.put("MODEL.rmf", refused); // names match without regard to case
        // Starts with two records, so the check below proves a failed load clears the list.
        ModelRecords list(2);
        EXPECT_FALSE(store.LoadModelFile(list));
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(store.ReadModels(list),
                  present ? ModelFileResult::TooManyRecords : ModelFileResult::Missing);
        ModelRecord rec;
        EXPECT_EQ(store.FindModel(rec, 0x10, true, 0), -1);
        EXPECT_FALSE(store.FindModelById(rec, 0x10));
        EXPECT_EQ(store.CountModels(0x10, false, 0), 0);
        EXPECT_EQ(store.GetModelName(0x10, false, 0), "");
    }
}

} // namespace
