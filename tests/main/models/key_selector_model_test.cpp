// The key selector: a code's key list, or the keys of a project slot in copy mode.

#include "MacroFixture.h"
#include "main/models/KeySelectorModel.h"

using namespace ir;
using namespace ir::main;
using ir::main::test::MacroFixture;

using KeySelectorTest = MacroFixture;

// Row 1 is the second key: its number column shows the key's own number, 20, while chosenIndex(1)
// returns its position in the list, 1. Rows 2 and -1 lie outside the two rows, so they can't be
// accepted and choose nothing.
TEST_F(KeySelectorTest, KeyListRowsCarryTheListIndex) {
    KeySelectorModel model;
    model.setKeys({protocolKey("POWER", "PID0003", 12, {1}), protocolKey("MUTE", "PID0003", 20, {2})},
                  "Sony / X1");
    ASSERT_EQ(model.rows().size(), 2u);
    EXPECT_EQ(model.rows()[1].number, "20");
    EXPECT_EQ(model.rows()[1].name, "MUTE");
    EXPECT_EQ(model.chosenIndex(1), 1);
    EXPECT_EQ(model.label(), "Sony / X1");
    EXPECT_FALSE(model.copyMode());
    EXPECT_FALSE(model.canAccept(2));
    EXPECT_FALSE(model.canAccept(-1));
    EXPECT_EQ(model.chosenIndex(-1), std::nullopt);
}

// Each item at an odd position repeats the name before it with LEARN added, and copy mode starts
// on slot 0.
TEST_F(KeySelectorTest, CopyModeItemsNameTheTabOfOddSlots) {
    KeySelectorModel model;
    model.setCopyMode(project);
    EXPECT_EQ(model.slotItems(), (std::vector<std::string>{"TV", "TV LEARN", "SAT", "SAT LEARN"}));
    EXPECT_EQ(model.chosenSlot(), 0);
}

// With LearnableKeyCount at 3, slot 0 lists key 4 but not kM1, and slot 1 lists kM4 but not key 5.
// Key 4 shows as number "5", while chosenIndex(0) still returns the key index 4.
TEST_F(KeySelectorTest, CopyModeListsKeysWithCodesOfTheSlotsKind) {
    putCode(0, 4, "PID0003", "Power");
    putCode(0, test::kM1, "PID0003", "learnable key on a code slot");
    putCode(1, test::kM4, "PID0051", "Learned");
    putCode(1, 5, "PID0051", "plain key on a learning slot");
    project.Brand[1] = "Acme";
    project.Model[1] = "R1";
    project.LearnableKeyCount = 3;
    KeySelectorModel model;
    model.setCopyMode(project);
    ASSERT_EQ(model.rows().size(), 1u);
    EXPECT_EQ(model.rows()[0].number, "5");
    EXPECT_EQ(model.rows()[0].name, "Power");
    EXPECT_EQ(model.chosenIndex(0), 4);
    model.chooseSlot(1);
    ASSERT_EQ(model.rows().size(), 1u);
    EXPECT_EQ(model.rows()[0].name, "Learned");
    // The label joins slot 1's Brand and Model with " / ".
    EXPECT_EQ(model.label(), "Acme / R1");
    // Without learnable or split keys every key with a code is listed.
    project.LearnableKeyCount = 0;
    model.setCopyMode(project);
    EXPECT_EQ(model.rows().size(), 2u);
    // Choosing a slot beyond the four items leaves no rows.
    model.chooseSlot(9);
    EXPECT_TRUE(model.rows().empty());
}
