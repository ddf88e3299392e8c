// The macro key dialog's model: steps in the last slot, typed cells, copies from slots and codes,
// moves, and the working copy that only OK writes back.

#include "MacroFixture.h"
#include "main/models/MacroKeysModel.h"

#include <functional>

using namespace ir;
using namespace ir::main;
using ir::main::test::MacroFixture;

namespace {

class MacroKeysTest : public MacroFixture {
  protected:
    void SetUp() override {
        MacroFixture::SetUp();
        // One page: the macro slot is slot 1. Macro keys with key ids 57, 58 and 59.
        core::ModelRecord rec = test::MacroModel(1);
        rec.Keys[test::kM4].KeyId = 58;
        rec.Keys[test::kM8].KeyId = 59;
        ASSERT_TRUE(core::FillModelPart(project, rec));
        // HistoryMark starts at 0 so tests can see whether the model sets it. Slot 0's key 4 is
        // the source for copies, with Params[0] 0x15.
        project.HistoryMark = 0;
        putCode(0, 4, "PID0003", "Power", 0x15);
    }
    // Reads the project, not the model's working copy, so it shows only what commit wrote.
    const core::SlotKey& macroKey(std::size_t k) const { return project.SlotKeys[1][k]; }
};

} // namespace

// Step r of a tab is key column + 8 * (r - 1), so step 3 of tab 2 is 2 + 16 = 18. A sixth step
// doesn't exist.
TEST_F(MacroKeysTest, StepThreeOfTabTwoIsKeyEighteenOfTheLastSlot) {
    MacroKeysModel model(project, library);
    EXPECT_EQ(model.macroSlot(), 1);
    ASSERT_EQ(model.tabs().size(), 3u);
    ASSERT_TRUE(model.setCurrentTab(2));
    EXPECT_EQ(model.stepKey(3), 18);
    EXPECT_EQ(model.stepKey(6), -1);
    EXPECT_FALSE(model.setCurrentTab(3));
}

TEST_F(MacroKeysTest, TypedCells) {
    MacroKeysModel model(project, library);
    struct Case {
        const char* what;
        std::function<bool()> act;
        bool accepted;
        const char* protocol;
        std::int32_t param0;
    };
    // Refused edits keep the step as it was. Switching to PID0003 keeps Params[0] at 0xFE, and
    // parameter 8 lies past PID0003's parameters.
    const Case cases[] = {
        {"0051", [&] { return model.setProtocolText(1, "0051"); }, true, "PID0051", 0},
        {"1G keeps the value", [&] { return model.setParamText(1, 1, "1G"); }, false, "PID0051", 0},
        {"hex value", [&] { return model.setParamText(1, 1, "fe"); }, true, "PID0051", 0xFE},
        {"PID0003", [&] { return model.setProtocolText(1, "PID0003"); }, true, "PID0003", 0xFE},
        {"unknown id keeps the code", [&] { return model.setProtocolText(1, "PID9999"); }, false, "PID0003",
         0xFE},
        {"parameter past the protocol's", [&] { return model.setParamText(1, 8, "1"); }, false, "PID0003",
         0xFE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.act(), c.accepted) << c.what;
        EXPECT_EQ(model.row(1).protocolId, c.protocol) << c.what;
        EXPECT_EQ(model.step(1)->Params[0], c.param0) << c.what;
    }
    // Parameters show as uppercase hex. An empty id clears the parameter cells, and a source is
    // cut to 32 characters.
    EXPECT_EQ(model.row(1).params.at(0), "FE");
    ASSERT_TRUE(model.setParamText(1, 1, "fffffffe"));
    EXPECT_EQ(model.row(1).params.at(0), "FFFFFFFE") << "a value wider than its field is shown whole";
    ASSERT_TRUE(model.setProtocolText(1, ""));
    EXPECT_EQ(model.row(1).protocolId, "");
    EXPECT_TRUE(model.row(1).params.empty());
    ASSERT_TRUE(model.setSourceText(1, std::string(40, 'x')));
    EXPECT_EQ(model.row(1).source.size(), 32u);
}

// moveUp and moveDown return the row that is current afterwards: the same row at an edge,
// otherwise the neighbour the step moved to.
TEST_F(MacroKeysTest, MovesStopAtTheFirstAndLastStep) {
    MacroKeysModel model(project, library);
    model.setSourceText(1, "one");
    EXPECT_FALSE(model.canMoveUp(1));
    EXPECT_FALSE(model.canMoveDown(5));
    EXPECT_EQ(model.moveUp(1), 1);
    EXPECT_EQ(model.moveDown(5), 5);
    EXPECT_EQ(model.moveDown(1), 2);
    EXPECT_EQ(model.row(2).source, "one");
    EXPECT_EQ(model.moveUp(2), 1);
    EXPECT_EQ(model.row(1).source, "one");
}

TEST_F(MacroKeysTest, CopiesFromTheListAndFromSlotsAndCodes) {
    MacroKeysModel model(project, library);
    ASSERT_EQ(model.sourceItems().size(), 1u);
    // copyFromList returns the row that becomes current, 5 here, and row 2 gets slot 0's key 4
    // with its 0x15.
    EXPECT_EQ(model.copyFromList(0, 2), 5) << "the last row becomes current";
    EXPECT_EQ(model.step(2)->Source, "Power");
    EXPECT_EQ(model.step(2)->Params[0], 0x15);

    // A slot key's source gets the slot's name in parentheses.
    ASSERT_TRUE(model.takeSlotKey(3, 0, 4));
    EXPECT_EQ(model.row(3).source, "Power(TV)");
    EXPECT_EQ(model.row(3).protocolId, "PID0003");
    EXPECT_FALSE(model.takeSlotKey(3, 4, 4)) << "a slot the model does not have";

    // A code key's name gets the given label in parentheses.
    ASSERT_TRUE(model.takeCodeKey(4, protocolKey("MUTE", "PID0045", 9, {1, 2, 0x100000003LL}), "Acme / R1"));
    EXPECT_EQ(model.row(4).source, "MUTE(Acme / R1)");
    EXPECT_EQ(model.step(4)->Params[2], 3) << "the low 32 bits";
    core::CodeKey raw;
    raw.Name = "RAW";
    raw.Wave = {38000, {9000, -4500, 560}};
    // A code key without a protocol becomes a raw step: LibIndex is -1 and its wave sits in the
    // working copy at the step's key.
    ASSERT_TRUE(model.takeCodeKey(5, raw, "Acme / R1"));
    EXPECT_EQ(model.step(5)->LibIndex, -1);
    EXPECT_EQ(model.working().SlotWaves[1].at(static_cast<std::size_t>(model.stepKey(5))).carrierHz, 38000);
    // A raw step taken from a slot brings its wave; clearing the step takes it away.
    ASSERT_TRUE(model.clearStep(5));
    EXPECT_TRUE(
        model.working().SlotWaves[1][static_cast<std::size_t>(model.stepKey(5))].durations01us.empty());
}

// Edits go only to the working copy, so dropping the model without a commit leaves the project
// equal and unmarked.
TEST_F(MacroKeysTest, CancelLeavesTheSlotsAsTheyWere) {
    const core::Project before = project;
    {
        MacroKeysModel model(project, library);
        model.setProtocolText(1, "0051");
        model.takeSlotKey(2, 0, 4);
        model.moveDown(1);
        EXPECT_TRUE(model.changed());
    }
    EXPECT_TRUE(project == before);
    EXPECT_EQ(project.HistoryMark, 0);
}

TEST_F(MacroKeysTest, OkWritesTheMacroSlotAndMarksTheProjectChanged) {
    MacroKeysModel model(project, library);
    model.setProtocolText(1, "0051");
    model.setParamText(1, 1, "80000001");
    // commit writes the working slot back and sets both HistoryMark and the slot's state.
    model.commit(project);
    EXPECT_EQ(macroKey(0).ProtocolId, "PID0051");
    EXPECT_EQ(macroKey(0).Params[0], static_cast<std::int32_t>(0x80000001u));
    EXPECT_EQ(project.HistoryMark, -1);
    EXPECT_EQ(project.SlotState[1], core::kSlotEdited);

    // OK without an edit is no change.
    project.HistoryMark = 0;
    MacroKeysModel(project, library).commit(project);
    EXPECT_EQ(project.HistoryMark, 0);
}

TEST_F(MacroKeysTest, AModelWithoutMacroKeysOpensWithNoSteps) {
    // Refilling the model and setting every key's Kind to -1 leaves no macro keys. There are then
    // no tabs, step(1) is null, and edits are refused without any change.
    ASSERT_TRUE(core::FillModelPart(project, test::MacroModel(1)));
    for (auto& key : project.Keys)
        key.Kind = -1;
    MacroKeysModel model(project, library);
    EXPECT_TRUE(model.tabs().empty());
    EXPECT_EQ(model.step(1), nullptr);
    EXPECT_FALSE(model.setSourceText(1, "x"));
    EXPECT_FALSE(model.clearStep(1));
    EXPECT_FALSE(model.changed());
}
