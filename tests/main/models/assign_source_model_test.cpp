// Assigning a code set's keys to learnable keys.

#include "main/models/AssignSourceModel.h"

#include <gtest/gtest.h>

using namespace ir::main;

TEST(AssignSourceModel, AnAssignmentCanBeReplacedButNotRemoved) {
    AssignSourceModel model;
    model.setSourceKeys({"POWER", "MUTE", "VOL+"});
    model.addRow("Learn A", 7);
    model.addRow("Learn B", 8);
    EXPECT_FALSE(model.hasAssignment());
    struct Case {
        std::int32_t item, row;
        bool done;
    };
    // Item 2 replaces item 0 on row 0. Item 3 lies past the three source keys, -1 would take row
    // 1's assignment away, and row 2 lies past the two rows, so these three are refused and change
    // nothing.
    const Case cases[] = {{0, 0, true}, {2, 0, true}, {3, 1, false}, {-1, 1, false}, {1, 2, false}};
    for (const Case& c : cases)
        EXPECT_EQ(model.assign(c.item, c.row), c.done) << c.item << "/" << c.row;
    EXPECT_TRUE(model.hasAssignment());
    EXPECT_EQ(model.rows()[0].assignedKey, "VOL+");
    EXPECT_EQ(model.rows()[0].assignedIndex, 2);
    EXPECT_EQ(model.rows()[0].modelKey, 7);
    // Every attempt on row 1 was refused, so it still has no assignment.
    EXPECT_EQ(model.rows()[1].assignedIndex, -1);
}
