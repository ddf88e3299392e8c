// The steps of one macro key of the upper grid: loading from slots 0 .. 5, taking keys, moves,
// delays, and how OK spreads the steps over the slots.

#include "MacroFixture.h"
#include "core/TextIds.h"
#include "main/models/MacroStepsModel.h"

using namespace ir;
using namespace ir::main;
using ir::main::test::MacroFixture;

namespace {

// Fixture for one macro key. SetUp gives slot 0 a code on key 4 and slot 1 a code on key 6, so
// each of these two slots offers exactly one key as a step source.
class MacroStepsTest : public MacroFixture {
  protected:
    void SetUp() override {
        MacroFixture::SetUp();
        putCode(0, 4, "PID0003", "Power", 0x15);
        putCode(1, 6, "PID0051", "Learned", 0x7);
    }
    // The macro key under test. Step n of the macro is this key's entry in slot n - 1, so the
    // model reads and writes the same key index in every slot.
    static constexpr std::int32_t kKey = test::kM1;
};

} // namespace

// Only slot 1's entry holds a source and delay, so it alone fills row 2; every other row shows
// empty text and the default delay of 500. The macro counts as switched on because slot 0's entry
// has MacroEnabled set.
TEST_F(MacroStepsTest, StepsComeFromKeyKOfEachSlot) {
    putCode(1, kKey, "PID0051", "in slot 1");
    project.SlotKeys[1][kKey].MacroDelay = 1200;
    project.SlotKeys[0][kKey].MacroEnabled = 1;
    MacroStepsModel model(project, kKey);
    EXPECT_TRUE(model.enabled());
    EXPECT_EQ(model.slotNames(), (std::vector<std::string>{"TV", "LEARN", "SAT", "LEARN"}));
    const MacroStepRow rows[] = {{"1", "", "500"}, {"2", "in slot 1", "1200"}, {"3", "", "500"},
                                 {"4", "", "500"}, {"5", "", "500"},           {"6", "", "500"}};
    // Rows are numbered 1 .. 6, while the expectation array is indexed from 0.
    for (std::int32_t r = 1; r <= 6; ++r) {
        EXPECT_EQ(model.row(r).text, rows[r - 1].text) << r;
        EXPECT_EQ(model.row(r).delay, rows[r - 1].delay) << r;
    }
    // The step keeps everything except its source text, and a fresh model then shows a fixed
    // placeholder for row 2 rather than an empty cell.
    project.SlotKeys[1][kKey].Source.clear();
    EXPECT_EQ(MacroStepsModel(project, kKey).row(2).text, "Unkonw");
}

// take(item, row) copies the listed key of the chosen source slot into that row and returns the
// row that becomes current. The stored source is "<slot name>\<source text>", the delay starts at
// 500 and the code's parameters come along.
TEST_F(MacroStepsTest, TakingAKeyNamesItsSlotAndMovesToTheNextRow) {
    MacroStepsModel model(project, kKey);
    model.setEnabled(true);
    ASSERT_EQ(model.sourceItems().size(), 1u);
    EXPECT_EQ(model.sourceItems()[0].text, "K4");
    EXPECT_EQ(model.take(0, 2), 3);
    EXPECT_EQ(model.steps()[1].Source, "TV\\Power");
    EXPECT_EQ(model.steps()[1].MacroDelay, 500);
    EXPECT_EQ(model.steps()[1].Params[0], 0x15);
    // At row 6 there is no next row, so take returns 6 rather than 7.
    EXPECT_EQ(model.take(0, 6), 6) << "the last row stays current";
    // Switching the source slot to 1 lists only key 6, the one code that SetUp put there.
    model.chooseSourceSlot(1);
    ASSERT_EQ(model.sourceItems().size(), 1u);
    EXPECT_EQ(model.take(0, 1), 2);
    EXPECT_EQ(model.steps()[0].Source, "LEARN\\Learned");
    model.setEnabled(false);
    EXPECT_FALSE(model.canTake(0, 1)) << "controls are off while the macro is switched off";
}

// The stored source is the slot name, a backslash and the key's text; here that is longer than 32
// bytes and only the first 32 are kept.
TEST_F(MacroStepsTest, ALongSourceIsCutToThirtyTwoCharacters) {
    putCode(0, 4, "PID0003", "A source text that is far too long for the field");
    MacroStepsModel model(project, kKey);
    model.setEnabled(true);
    model.take(0, 1);
    EXPECT_EQ(model.steps()[0].Source.size(), 32u);
}

// moveUp and moveDown return the row that becomes current and never go past rows 1 or 6. Moving
// row 1 down and then row 2 up swaps the step there and back, so step 1 ends where it started.
TEST_F(MacroStepsTest, MovesStayWithinSixRows) {
    MacroStepsModel model(project, kKey);
    model.setEnabled(true);
    model.take(0, 1);
    struct Case {
        const char* what;
        std::int32_t row;
        bool up;
        std::int32_t result;
    };
    const Case cases[] = {
        {"1 up", 1, true, 1}, {"6 down", 6, false, 6}, {"1 down", 1, false, 2}, {"2 up", 2, true, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.up ? model.moveUp(c.row) : model.moveDown(c.row), c.result) << c.what;
    EXPECT_EQ(model.steps()[0].Source, "TV\\Power");
}

// Cases run in order on the same row. A rejected text leaves the previous delay in place, which is
// why every case after " 65535 " still shows 65535. Accepted texts are integers from 0 to 65535,
// and surrounding spaces are allowed.
TEST_F(MacroStepsTest, DelayText) {
    struct Case {
        const char* text;
        bool accepted;
        std::int32_t shown;
    };
    const Case cases[] = {{"750", true, 750},   {" 65535 ", true, 65535}, {"65536", false, 65535},
                          {"-1", false, 65535}, {"1e3", false, 65535},    {"", false, 65535}};
    MacroStepsModel model(project, kKey);
    model.setEnabled(true);
    model.take(0, 1);
    for (const Case& c : cases) {
        EXPECT_EQ(model.setDelayText(1, c.text), c.accepted) << c.text;
        EXPECT_EQ(model.row(1).delay, std::to_string(c.shown)) << c.text;
    }
}

// Slot 0's code goes into step 1 and slot 1's code into step 3, and the empty step 6 gets a delay
// of 900 before commit writes the steps back.
TEST_F(MacroStepsTest, OkSpreadsTheStepsThatHoldCodesOverTheSlots) {
    // Steps 1 and 3 hold codes, 2, 4, 5 and 6 are empty.
    MacroStepsModel model(project, kKey);
    model.setEnabled(true);
    model.take(0, 1);
    model.chooseSourceSlot(1);
    model.take(0, 3);
    ASSERT_TRUE(model.setDelayText(6, "900"));
    model.commit(project);
    // Step 1 to slot 0, step 2 to slot 1 then overwritten there by step 3, steps 4 .. 6 to slot 2.
    EXPECT_EQ(project.SlotKeys[0][kKey].Source, "TV\\Power");
    EXPECT_EQ(project.SlotKeys[1][kKey].Source, "LEARN\\Learned");
    EXPECT_EQ(project.SlotKeys[2][kKey].LibIndex, -1);
    // Step 6 holds no code, yet its delay still reaches slot 2.
    EXPECT_EQ(project.SlotKeys[2][kKey].MacroDelay, 900) << "the last empty step ends the macro in slot 2";
    EXPECT_EQ(project.SlotKeys[3][kKey].LibIndex, -1);
    EXPECT_EQ(project.SlotKeys[0][kKey].MacroEnabled, 1);
    // Commit sets HistoryMark to -1. A model dropped without commit leaves it at 0, as the next
    // test shows.
    EXPECT_EQ(project.HistoryMark, -1);
}

TEST_F(MacroStepsTest, NothingReachesTheProjectBeforeOk) {
    // Snapshot taken before any edit; the whole project is compared against it once the model is
    // gone.
    const core::Project before = project;
    {
        MacroStepsModel model(project, kKey);
        model.setEnabled(true);
        model.take(0, 1);
        model.setDelayText(1, "100");
        model.clearAll();
        model.take(0, 2);
    } // Cancel: the model goes without commit
    EXPECT_TRUE(project == before);
    EXPECT_EQ(project.HistoryMark, 0);
}

// anyProtocol is true only while at least one step holds a code. Taking into row 4 sets it, and
// clearAll removes the step's code and its text.
TEST_F(MacroStepsTest, OkNeedsAStepWithACode) {
    MacroStepsModel model(project, kKey);
    EXPECT_FALSE(model.anyProtocol());
    model.setEnabled(true);
    model.take(0, 4);
    EXPECT_TRUE(model.anyProtocol());
    model.clearAll();
    EXPECT_FALSE(model.anyProtocol());
    EXPECT_EQ(model.row(4).text, "");
}

// okRefusal gives kNoStepHoldsCode only when the macro is switched on, no step holds a code and
// the key held no steps when it was loaded. Clearing steps that were loaded, or switching the
// macro off, lets OK through.
TEST_F(MacroStepsTest, OkRefusesOnlyASwitchedOnMacroThatNeverHeldAStep) {
    struct Case {
        const char* what;
        bool heldSteps;
        bool enabled;
        bool takeOne;
        bool refused;
    };
    const core::Project clean = project;
    for (const Case& c : {Case{"empty, switched on", false, true, false, true},
                          Case{"empty, switched off", false, false, false, false},
                          Case{"empty, a step taken", false, true, true, false},
                          Case{"held steps, all cleared", true, true, false, false},
                          Case{"held steps, switched off and cleared", true, false, false, false}}) {
        // Each case starts again from the snapshot, so steps written by an earlier case cannot
        // leak into a later one.
        project = clean;
        if (c.heldSteps) {
            putCode(0, kKey, "PID0003", "TV\\Power", 0x15);
            putCode(1, kKey, "PID0051", "LEARN\\Learned", 0x7);
            project.SlotKeys[0][kKey].MacroEnabled = 1;
        }
        MacroStepsModel model(project, kKey);
        // Clearing first means the only step that can hold a code is the one that takeOne adds.
        model.clearAll();
        model.setEnabled(c.enabled);
        if (c.takeOne) model.take(0, 1);
        EXPECT_EQ(model.okRefusal(),
                  c.refused ? std::optional<std::int32_t>(ir::core::msg::kNoStepHoldsCode) : std::nullopt)
            << c.what;
    }
}

// A macro that was loaded with two steps and then fully cleared still passes OK. Commit then
// empties the key in every slot and switches the macro off.
TEST_F(MacroStepsTest, OkWithEveryStepClearedClearsTheMacro) {
    putCode(0, kKey, "PID0003", "TV\\Power", 0x15);
    putCode(1, kKey, "PID0051", "LEARN\\Learned", 0x7);
    project.SlotKeys[0][kKey].MacroEnabled = 1;
    MacroStepsModel model(project, kKey);
    ASSERT_TRUE(model.enabled());
    model.clearAll();
    ASSERT_FALSE(model.okRefusal());
    model.commit(project);
    // Checks the four slots named in the fixture.
    for (std::size_t s = 0; s < 4; ++s) {
        EXPECT_EQ(project.SlotKeys[s][kKey].LibIndex, -1) << s;
        EXPECT_EQ(project.SlotKeys[s][kKey].Source, "") << s;
    }
    EXPECT_EQ(project.SlotKeys[0][kKey].MacroEnabled, 0) << "a macro without steps is switched off";
    EXPECT_EQ(project.HistoryMark, -1);
}

// In a split model the keys from KeysPerGrid onward form the second half. There the source list
// shows a key's source text and keeps its real index, here k + 2.
TEST_F(MacroStepsTest, ASplitModelListsTheSecondHalfBySourceText) {
    core::ModelRecord rec = test::MacroModel(1);
    rec.SplitModel = 1;
    ASSERT_TRUE(core::FillModelPart(project, rec));
    const auto k = static_cast<std::size_t>(project.KeysPerGrid);
    ASSERT_GT(project.SlotKeys[0].size(), k + 2);
    putCode(0, k + 2, "PID0051", "second half");
    MacroStepsModel model(project, 0);
    const auto& items = model.sourceItems();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back().text, "second half");
    EXPECT_EQ(items.back().key, static_cast<std::int32_t>(k + 2));
}
