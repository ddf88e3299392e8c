// The selector lists what choosing loads: the family's models, each id once.

#include "main/models/ModelSelectorModel.h"

#include <gtest/gtest.h>

using namespace ir::main;

namespace {

ir::core::ModelRecord record(std::uint16_t id, std::uint8_t deviceType, std::uint8_t modelType = 0,
                             std::uint8_t pages = 1) {
    ir::core::ModelRecord r;
    r.ModelId = id;
    r.ModelName = "M" + std::to_string(id);
    r.DeviceType = deviceType;
    r.ModelType = modelType;
    r.PageCount = pages;
    r.KeyEntryCount = 2;
    r.Keys[0].Name = "POWER";
    r.Keys[1].KeyId = ir::core::kEmptyKeyId;
    for (std::uint8_t p = 0; p < pages; ++p)
        r.PageNames[p] = "P" + std::to_string(p);
    return r;
}

std::vector<std::uint16_t> listed(const ModelSelectorModel& m) {
    std::vector<std::uint16_t> ids;
    for (const auto& row : m.rows())
        ids.push_back(row.modelId);
    return ids;
}

} // namespace

TEST(ModelSelectorModel, ListsOnlyWhatALoadInTheFamilyFinds) {
    const ir::core::ModelRecords records = {
        record(1, 0),       record(2, 1), record(3, 2, 1), // both families, chip type 1
        record(4, 2, 0),                                   // both, but HID programmers need chip type 1
        record(1, 0),                                      // a second record of id 1 would never load
        record(6, 0, 0, 6),                                // more pages than a project holds
        record(7, 3),
    };
    struct Case {
        std::uint8_t family;
        std::vector<std::uint16_t> ids;
    };
    const Case cases[] = {{0, {1, 3}}, {1, {2, 3, 4, 7}}};
    for (const Case& c : cases) {
        ModelSelectorModel m;
        m.setRecords(records, c.family);
        EXPECT_EQ(listed(m), c.ids) << "family " << int(c.family);
    }
}

TEST(ModelSelectorModel, RowsTellTheirRecordAndDetails) {
    ModelSelectorModel m;
    m.setRecords({record(2, 1), record(9, 0, 0, 3)}, 0);
    ASSERT_EQ(m.rows().size(), 1u);
    EXPECT_EQ(m.rows()[0].recordIndex, 1);
    EXPECT_EQ(m.rowOfModel(9), 0);
    EXPECT_EQ(m.rowOfModel(2), -1); // not listed: the current row stays
    EXPECT_EQ(m.keyNames(0), (std::vector<std::string>{"POWER", ""}));
    EXPECT_EQ(m.pageNames(0), (std::vector<std::string>{"P0", "P1", "P2"}));
    EXPECT_EQ(m.pageCount(0), 3);
    EXPECT_TRUE(m.picture(0).empty());
    EXPECT_TRUE(m.keyNames(5).empty());
}
