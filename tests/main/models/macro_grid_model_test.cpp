// The macro key grid over a small macro model: tabs and step keys, fixed steps from a device
// text, read-only steps, typed cells, moves, the clipboard, codes from outside, marking changes.

#include "MacroFixture.h"
#include "core/DeviceTextWriter.h"
#include "engine/EncodeFormatWave.h"
#include "main/models/MacroGridModel.h"

#include <filesystem>
#include <fstream>
#include <functional>

using namespace ir;
using namespace ir::main;
using ir::main::test::MacroFixture;

namespace {

class MacroGridTest : public MacroFixture {
  protected:
    // Tabs must be built before pageToGrid fills the rows of the current tab, which starts as tab
    // 0 (M1).
    void SetUp() override {
        MacroFixture::SetUp();
        grid = std::make_unique<MacroGridModel>(project, library, names);
        grid->buildMacroTabs();
        grid->pageToGrid();
    }
    // Key k of slot 1, the slot holding the macro steps in these tests; it is returned by
    // reference, so tests write through it.
    core::SlotKey& slotKey(std::int32_t k) { return project.SlotKeys[1][static_cast<std::size_t>(k)]; }
    std::unique_ptr<MacroGridModel> grid;
};

// A device text as data/macfixed.cod is written, with CR LF line ends.
std::filesystem::path WriteFixedFile(const std::string& keyLines) {
    // The process id keeps the names used by concurrent test runs apart.
    const auto path =
        std::filesystem::temp_directory_path() / ("macfixed_" + std::to_string(::getpid()) + ".cod");
    // Binary mode writes the CR LF line ends unchanged.
    std::ofstream out(path, std::ios::binary);
    // The header states two buttons whatever keyLines holds; a caller passing several key lines
    // joins them with CR LF itself.
    out << "FileFormat=NUVASTO\r\nRemote control descripe=:  \r\nkeymap=macro\r\n\r\nButton's counts=2\r\n"
        << keyLines << "\r\n********device file end********\r\n\r\n";
    return path;
}

// Marks key k of slot 1 in another project as coded by setting LibIndex to 0, and leaves its
// Params untouched.
void putCodeIn(core::Project& project, std::size_t k, const char* id, const char* source) {
    core::SlotKey& key = project.SlotKeys[1][k];
    key.ProtocolId = id;
    key.LibIndex = 0;
    key.Source = source;
}

} // namespace

// Step r of a tab is key column + 8 * (r - 1). M4 starts at column 3, so its step 5 is 3 + 32 =
// 35.
TEST_F(MacroGridTest, EachMacroKeyIsATabWhoseStepsStrideByEight) {
    ASSERT_EQ(grid->tabs().size(), 3u);
    struct Case {
        std::int32_t tab;
        const char* name;
        std::array<std::int32_t, 5> keys;
    };
    const Case cases[] = {
        {0, "M1", {0, 8, 16, 24, 32}},
        {1, "M4", {3, 11, 19, 27, 35}}, // key id 60
        {2, "M8", {7, 15, 23, 31, 39}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(grid->setCurrentTab(c.tab));
        EXPECT_EQ(grid->tabs()[static_cast<std::size_t>(c.tab)].name, c.name);
        for (std::int32_t r = 1; r <= 5; ++r)
            EXPECT_EQ(grid->row(r).slotKey, c.keys[static_cast<std::size_t>(r - 1)]) << c.name << r;
    }
    EXPECT_FALSE(grid->setCurrentTab(3));
    EXPECT_EQ(grid->currentTab(), 2);
}

TEST_F(MacroGridTest, FixedStepsAreWrittenAtEveryRefreshAndAreReadOnly) {
    // Steps 1 and 3 of M8 (keys 7 and 23) and a line for a key that is no macro step (5).
    const auto file =
        WriteFixedFile("7,TV POWER=0003 15 1\r\n23,AMP POWER=0045 2 10 C\r\n5,STRAY=0051 1 2 3");
    // The file is deleted right after loading, so later refreshes rely on the steps the grid
    // keeps.
    grid->setFixedSteps(loadFixedMacroSteps(file, library));
    std::filesystem::remove(file);
    ASSERT_TRUE(grid->setCurrentTab(2));
    EXPECT_EQ(slotKey(7).ProtocolId, "PID0003");
    EXPECT_EQ(slotKey(7).Source, "TV POWER");
    EXPECT_EQ(slotKey(23).Params[2], 0xC);
    EXPECT_EQ(slotKey(5).LibIndex, -1) << "a key that is no macro step is left alone";
    // Rows 1 and 3 hold the fixed steps and are read-only, which is why typing an id into row 1 is
    // refused.
    const bool editable[] = {false, true, false, true, true};
    for (std::int32_t r = 1; r <= 5; ++r)
        EXPECT_EQ(grid->row(r).editable, editable[r - 1]) << r;
    EXPECT_FALSE(grid->setProtocolText(1, "PID0051").accepted);

    // A user's change to a fixed step (through a whole-slot load, say) is undone by the next refresh.
    slotKey(7).Source = "CHANGED";
    grid->pageToGrid();
    EXPECT_EQ(slotKey(7).Source, "TV POWER");
}

TEST_F(MacroGridTest, WithoutTheFixedFileOnlyTheSlotsOwnStepsShow) {
    // A missing file yields no fixed steps rather than an error. Only key 8, step 2 of M1, then
    // shows a code.
    grid->setFixedSteps(loadFixedMacroSteps("/nonexistent/macfixed.cod", library));
    putCode(1, 8, "PID0051", "own");
    grid->pageToGrid();
    EXPECT_EQ(grid->row(2).source, "own");
    for (std::int32_t r : {1, 3, 4, 5})
        EXPECT_FALSE(grid->row(r).hasProtocol) << r;
}

TEST_F(MacroGridTest, AStepTheUserEntersBecomesReadOnlyAtTheNextRefresh) {
    // A step gets its read-only state at a refresh. One typed in now stays editable until
    // pageToGrid; after that its source cell is locked too, while the empty row 1 stays editable.
    ASSERT_TRUE(grid->setProtocolText(2, "0051").accepted);
    EXPECT_TRUE(grid->row(2).editable) << "still editable until the tab is shown again";
    ASSERT_TRUE(grid->setParamText(2, 1, "7").accepted);
    grid->pageToGrid();
    EXPECT_FALSE(grid->row(2).editable);
    EXPECT_FALSE(grid->canEditCell(2, kMacColSource));
    EXPECT_TRUE(grid->row(1).editable);
}

TEST_F(MacroGridTest, TypedProtocolIds) {
    struct Case {
        const char* text;
        bool accepted;
        std::int32_t message;
        const char* protocol; // of the step afterwards; "" none
    };
    // A bare number gets the PID prefix and surrounding spaces are trimmed. An unknown or
    // malformed id is refused with message 114 and keeps PID0045. Empty text is accepted and
    // clears the step.
    const Case cases[] = {
        {"0051", true, 0, "PID0051"},
        {" PID0003 ", true, 0, "PID0003"},
        {"PID9999", false, 114, "PID0045"},
        {"zz", false, 114, "PID0045"},
        {"", true, 0, ""},
    };
    for (const Case& c : cases) {
        // Row 1 is emptied before the refresh so it counts as editable, and only then given a code
        // for the typed text to replace.
        project.SlotKeys[1][0] = {};
        grid->pageToGrid(); // row 1 empty at the refresh: editable
        putCode(1, 0, "PID0045", "old");
        const MacroEdit edit = grid->setProtocolText(1, c.text);
        EXPECT_EQ(edit.accepted, c.accepted) << c.text;
        EXPECT_EQ(edit.messageNumber, c.message) << c.text;
        EXPECT_EQ(slotKey(0).LibIndex >= 0 ? slotKey(0).ProtocolId : std::string(), c.protocol) << c.text;
        if (c.accepted) EXPECT_EQ(grid->row(1).protocolId, c.protocol) << c.text;
    }
}

TEST_F(MacroGridTest, ParameterCellsTakeHexadecimalOnlyAndKeepAllThirtyTwoBits) {
    ASSERT_TRUE(grid->setProtocolText(1, "PID0051").accepted);
    ASSERT_TRUE(grid->setParamText(1, 1, "12").accepted);
    struct Case {
        const char* text;
        bool accepted;
        std::int32_t stored; // parameter 1 afterwards
    };
    // A non-hex digit, empty text and nine digits, which overflow 32 bits, are all refused with
    // message 115 and leave 0x12 in place. "80000001" is stored as the negative int32 with the
    // same bits, and " ff " is trimmed to 0xFF.
    const Case cases[] = {
        {"1G", false, 0x12},        {"", false, 0x12},
        {"123456789", false, 0x12}, {"80000001", true, static_cast<std::int32_t>(0x80000001u)},
        {" ff ", true, 0xFF},
    };
    for (const Case& c : cases) {
        const MacroEdit edit = grid->setParamText(1, 1, c.text);
        EXPECT_EQ(edit.accepted, c.accepted) << c.text;
        if (!c.accepted) EXPECT_EQ(edit.messageNumber, 115) << c.text;
        EXPECT_EQ(slotKey(0).Params[0], c.stored) << c.text;
    }
    ASSERT_TRUE(grid->setParamText(1, 1, "80000001").accepted);
    grid->pageToGrid();
    EXPECT_EQ(grid->row(1).params.at(0), "80000001") << "shown as the unsigned value it is";
    const auto count = static_cast<std::int32_t>(grid->row(1).params.size());
    // count is the number of parameter cells, so this column is the first one past them.
    EXPECT_FALSE(grid->canEditCell(1, kMacColFirstParam + count))
        << "no column past the protocol's parameters";
}

TEST_F(MacroGridTest, ParameterColumnsFollowTheWidestProtocol) {
    // With no coded step there are no parameter columns. Keys 0 and 8 are steps 1 and 2 of the
    // current M1 tab.
    EXPECT_EQ(grid->widestParamCount(), 0);
    putCode(1, 0, "PID0003", "a");
    putCode(1, 8, "PID0045", "b");
    grid->pageToGrid();
    const std::int32_t sony = paramCountOf(library, lib("PID0003"));
    const std::int32_t rc5 = paramCountOf(library, lib("PID0045"));
    EXPECT_EQ(static_cast<std::int32_t>(grid->row(1).params.size()), sony);
    EXPECT_EQ(grid->widestParamCount(), std::max(sony, rc5));
}

TEST_F(MacroGridTest, RawWaveStepsShowAsAuto) {
    // SlotWaves is sized first so that index 16, step 3 of M1, exists. A step with a wave but no
    // code shows as PIDAUTO and unknow, and is read-only.
    project.SlotWaves[1].assign(project.SlotKeys[1].size(), {});
    project.SlotWaves[1][16] = {38000, {9000, -4500, 560}};
    grid->pageToGrid();
    EXPECT_EQ(grid->row(3).protocolId, "PIDAUTO");
    EXPECT_EQ(grid->row(3).description, "unknow");
    EXPECT_FALSE(grid->row(3).editable);
}

TEST_F(MacroGridTest, MovesAndDeletesOnlyBetweenEditableSteps) {
    // Key 16 gets its code before the refresh, which makes row 3 read-only. Row 1 gets its code
    // after the refresh, so it stays editable.
    putCode(1, 16, "PID0051", "fixed");
    grid->pageToGrid(); // row 3 read-only
    ASSERT_TRUE(grid->setProtocolText(1, "PID0003").accepted);
    ASSERT_TRUE(grid->setSourceText(1, "first").accepted);
    struct Case {
        const char* what;
        std::function<bool()> act;
        bool done;
    };
    // Every case is refused: the first and last rows have no neighbour beyond them, read-only row
    // 3 can neither take a moved step nor be deleted, and empty row 4 has nothing to delete.
    const Case cases[] = {
        {"row 1 up", [&] { return grid->moveUp(1); }, false},
        {"row 5 down", [&] { return grid->moveDown(5); }, false},
        {"row 2 down into read-only row 3", [&] { return grid->moveDown(2); }, false},
        {"row 4 up into read-only row 3", [&] { return grid->moveUp(4); }, false},
        {"delete read-only row 3", [&] { return grid->deleteStep(3); }, false},
        {"delete empty row 4", [&] { return grid->deleteStep(4); }, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.act(), c.done) << c.what;
    EXPECT_EQ(slotKey(16).Source, "fixed");

    // Moving row 1 down swaps it with empty row 2, so the step lands in key 8 and key 0 is left
    // without a code.
    ASSERT_TRUE(grid->moveDown(1));
    EXPECT_EQ(slotKey(8).Source, "first");
    EXPECT_EQ(slotKey(0).LibIndex, -1);
    EXPECT_EQ(grid->row(2).protocolId, "PID0003");
    ASSERT_TRUE(grid->deleteStep(2));
    EXPECT_EQ(slotKey(8).LibIndex, -1);
    EXPECT_FALSE(grid->row(2).hasProtocol);
}

TEST_F(MacroGridTest, AMovedOrDeletedRawStepTakesItsWaveAlong) {
    project.SlotWaves[1].assign(project.SlotKeys[1].size(), {});
    core::CodeKey wave;
    wave.Name = "learned";
    wave.Wave = {36000, {900, -900, 900}};
    // storeKey keeps a code key that has no protocol as a raw wave on row 4, key 24. Moving it up
    // to row 3 carries the wave from key 24 to key 16.
    ASSERT_TRUE(grid->storeKey(4, wave));
    ASSERT_TRUE(grid->moveUp(4));
    EXPECT_TRUE(grid->row(3).rawWave);
    EXPECT_TRUE(project.SlotWaves[1][24].durations01us.empty());
    EXPECT_EQ(project.SlotWaves[1][16].carrierHz, 36000);
    // Deleting clears the wave itself, not only the row, so the next refresh can't bring the step
    // back.
    ASSERT_TRUE(grid->deleteStep(3));
    EXPECT_TRUE(project.SlotWaves[1][16].durations01us.empty());
    grid->pageToGrid();
    EXPECT_FALSE(grid->row(3).rawWave) << "a deleted step does not come back at the next refresh";
}

TEST_F(MacroGridTest, CutIsRefusedWhenAnyRowIsReadOnly) {
    putCode(1, 16, "PID0051", "fixed");
    grid->pageToGrid();
    ASSERT_TRUE(grid->setProtocolText(1, "PID0003").accepted);
    std::string text;
    // Rows 1 to 3 include read-only row 3, so the whole cut is refused: text stays empty and row 1
    // keeps its code.
    EXPECT_FALSE(grid->cutRows(1, 3, text));
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(slotKey(0).ProtocolId, "PID0003");
    // Rows 1 and 2 are both editable, so the cut clears key 0 and puts its id into text.
    ASSERT_TRUE(grid->cutRows(1, 2, text));
    EXPECT_EQ(slotKey(0).LibIndex, -1);
    EXPECT_NE(text.find("PID0003"), std::string::npos);
}

TEST_F(MacroGridTest, CopiedRowsPasteIntoAnotherMacro) {
    ASSERT_TRUE(grid->setProtocolText(1, "PID0051").accepted);
    ASSERT_TRUE(grid->setParamText(1, 1, "80000001").accepted);
    ASSERT_TRUE(grid->setParamText(1, 2, "F7").accepted);
    ASSERT_TRUE(grid->setSourceText(1, "power").accepted);
    ASSERT_TRUE(grid->setProtocolText(2, "PID0003").accepted);
    // Rows 1 and 2 of M1 are pasted from row 1 of M4, which are keys 3 and 11. Both parameters,
    // including 0x80000001, survive the text round trip.
    const std::string text = grid->copyRows(1, 2);
    ASSERT_TRUE(grid->setCurrentTab(1));
    EXPECT_EQ(grid->paste(1, text), 2);
    EXPECT_EQ(slotKey(3).ProtocolId, "PID0051");
    EXPECT_EQ(slotKey(3).Source, "power");
    EXPECT_EQ(slotKey(3).Params[0], static_cast<std::int32_t>(0x80000001u));
    EXPECT_EQ(slotKey(3).Params[1], 0xF7);
    EXPECT_EQ(slotKey(11).ProtocolId, "PID0003");
    // Unknown ids and bad parameters are not pasted; a paste onto a read-only row skips it.
    grid->pageToGrid();
    EXPECT_EQ(grid->paste(1, "PID0003\t\tx\t\t\t\t1\n"), 0);
    EXPECT_EQ(slotKey(3).ProtocolId, "PID0051");
    // Fields are tab-separated, with the source third. This line counts as one pasted row although
    // only its source lands, at key 19, which is row 3 of M4.
    EXPECT_EQ(grid->paste(3, "0051\tdesc\tname\t\t\t\tZZ\n"), 1);
    EXPECT_EQ(slotKey(19).LibIndex, -1) << "an id is pasted only exactly as the library spells it";
    EXPECT_EQ(slotKey(19).Source, "name");
}

TEST_F(MacroGridTest, CodesFromOutsideGoOnlyIntoEditableSteps) {
    putCode(1, 16, "PID0051", "fixed");
    grid->pageToGrid();
    const core::CodeKey key = protocolKey("VOL+", "PID0045", 5, {0x10, 0x11, 0x1FFFFFFFFLL});
    // Row 3 holds a fixed code after the refresh, so the key is refused there and key 16 keeps its
    // source.
    EXPECT_FALSE(grid->storeKey(3, key));
    EXPECT_EQ(slotKey(16).Source, "fixed");
    ASSERT_TRUE(grid->storeKey(1, key));
    EXPECT_EQ(slotKey(0).ProtocolId, "PID0045");
    EXPECT_EQ(slotKey(0).Params[2], -1) << "the low 32 bits";
    core::CodeKey nothing;
    EXPECT_FALSE(grid->storeKey(2, nothing));

    putCode(0, 4, "PID0003", "Power");
    // Copying slot 0's key 4 into row 2 writes key 8 with the key's source followed by the slot's
    // name, TV, in parentheses.
    EXPECT_TRUE(grid->copyFromSlot(2, 0, 4));
    EXPECT_EQ(slotKey(8).Source, "Power(TV)");
    EXPECT_FALSE(grid->copyFromSlot(4, 0, 5)) << "a key without a code";
    EXPECT_FALSE(grid->copyFromSlot(4, 7, 4)) << "a slot the model does not have";
}

TEST_F(MacroGridTest, EveryEditMarksTheProjectAsChanged) {
    putCode(0, 4, "PID0003", "Power");
    grid->pageToGrid();
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    // Cases that need an existing step first create one with setProtocolText and then reset both
    // marks, so only the edit under test can set them.
    const Case cases[] = {
        {"protocol", [&] { grid->setProtocolText(1, "PID0051"); }},
        {"parameter",
         [&] {
             grid->setProtocolText(1, "PID0051");
             project.HistoryMark = 0;
             project.SlotState[1] = 0;
             grid->setParamText(1, 1, "5");
         }},
        {"source", [&] { grid->setSourceText(1, "x"); }},
        {"move",
         [&] {
             grid->setProtocolText(1, "PID0051");
             project.HistoryMark = 0;
             project.SlotState[1] = 0;
             grid->moveDown(1);
         }},
        {"delete",
         [&] {
             grid->setProtocolText(1, "PID0051");
             project.HistoryMark = 0;
             project.SlotState[1] = 0;
             grid->deleteStep(1);
         }},
        {"paste", [&] { grid->paste(1, "PID0051\t\tp\n"); }},
        {"cut",
         [&] {
             grid->setSourceText(1, "x");
             project.HistoryMark = 0;
             project.SlotState[1] = 0;
             std::string t;
             grid->cutRows(1, 1, t);
         }},
        {"code key", [&] { grid->storeKey(1, protocolKey("k", "PID0051", 0, {1})); }},
        {"copy from slot", [&] { grid->copyFromSlot(1, 0, 4); }},
    };
    for (const Case& c : cases) {
        // All slot 1 keys are cleared and the grid is refreshed, so row 1 starts empty and
        // editable.
        project.SlotKeys[1].assign(project.SlotKeys[1].size(), {});
        grid->pageToGrid();
        project.HistoryMark = 0;
        project.SlotState[1] = 0;
        c.act();
        EXPECT_EQ(project.HistoryMark, -1) << c.what;
        EXPECT_EQ(project.SlotState[1], core::kSlotEdited) << c.what;
    }
    // Refused edits change nothing.
    project.HistoryMark = 0;
    // A bad hex digit, an unknown id and moving the first row up are all refused.
    grid->setParamText(1, 1, "1G");
    grid->setProtocolText(2, "nope");
    grid->moveUp(1);
    EXPECT_EQ(project.HistoryMark, 0);
}

TEST_F(MacroGridTest, TicksFollowTheFirstStepOfEachLearnableMacroKey) {
    // There is one tick per tab, set when the tab's step 1 has a code. Key 3 is M4's first step,
    // while key 8 is only M1's second.
    putCode(1, 3, "PID0051", "m4 step 1");
    putCode(1, 8, "PID0051", "m1 step 2");
    EXPECT_EQ(grid->keyTicks(), (std::vector<bool>{false, true, false}));
}

TEST(MacroGridNoMacros, AModelWithoutMacroKeysHasNoTabsAndTakesNoEdits) {
    // An empty project has no macro keys: row 1 maps to key -1, and edits and pastes are refused.
    core::Project project;
    engine::ProtocolList library;
    core::KeyNameStore names;
    MacroGridModel grid(project, library, names);
    grid.buildMacroTabs();
    grid.pageToGrid();
    EXPECT_TRUE(grid.tabs().empty());
    EXPECT_FALSE(grid.setSourceText(1, "x").accepted);
    EXPECT_EQ(grid.row(1).slotKey, -1);
    EXPECT_EQ(grid.paste(1, "a\tb\tc\n"), 0);
}

TEST_F(MacroGridTest, AWholeCodeReplacesEveryStep) {
    putCode(1, 0, "PID0051", "old step");
    // The slot's photo is cleared along with the old steps.
    project.SlotPhoto[1] = {0xFF, 0xD8};
    MacroSlotCode code;
    // Keys land at their key index: 3 and 11 are steps 1 and 2 of M4, while key 4 is no step and
    // is dropped.
    code.keys = {protocolKey("A", "PID0003", 3, {0x15, 1}), protocolKey("B", "PID0051", 11, {8}),
                 protocolKey("not a step", "PID0051", 4, {1})};
    code.brand = "Acme";
    code.model = "R1";
    code.device = "TV";
    code.codeName = "S0042";
    // Only the low four hex digits, 0x2345, reach CodeSetId.
    code.codeNo = 0x12345;
    grid->assignWholeCode(code);
    EXPECT_EQ(slotKey(0).LibIndex, -1) << "the old steps go";
    EXPECT_EQ(slotKey(3).Source, "A");
    EXPECT_EQ(slotKey(11).Params[0], 8);
    EXPECT_EQ(slotKey(4).LibIndex, -1);
    EXPECT_EQ(project.Brand[1], "Acme");
    EXPECT_EQ(project.CodeNumber[1], "S0042");
    EXPECT_EQ(project.CodeSetId[1], 0x2345);
    EXPECT_TRUE(project.SlotPhoto[1].empty());
    EXPECT_EQ(project.HistoryMark, -1);
    ASSERT_TRUE(grid->setCurrentTab(1));
    EXPECT_FALSE(grid->row(1).editable);
    EXPECT_EQ(grid->row(2).source, "B");
}

// Only a factory code set makes the slot unedited again; a code set of another source keeps the
// slot's state.
TEST_F(MacroGridTest, AWholeCodeMakesTheSlotUneditedOnlyFromTheFactory) {
    // Each pass starts from an edited slot. The non-factory pass runs first, so the factory pass
    // is seen turning the state to kSlotFactoryOrEmpty.
    for (const bool factory : {false, true}) {
        SCOPED_TRACE(factory);
        project.SlotState[1] = core::kSlotEdited;
        MacroSlotCode code;
        code.keys = {protocolKey("A", "PID0003", 3, {0x15, 1})};
        code.factory = factory;
        grid->assignWholeCode(code);
        EXPECT_EQ(project.SlotState[1], factory ? core::kSlotFactoryOrEmpty : core::kSlotEdited);
    }
}

TEST_F(MacroGridTest, ExportedStepsImportBackAndAFailedImportChangesNothing) {
    putCode(1, 0, "PID0003", "first", 0x15);
    putCode(1, 35, "PID0051", "last of M4", static_cast<std::int32_t>(0x80000001u));
    // Only coded steps are exported, each with its KeyIndex, here 0 and 35 (the last step of M4).
    const core::CodeKeys keys = grid->exportKeys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].KeyIndex, 35);
    const auto file =
        std::filesystem::temp_directory_path() / ("macro_export_" + std::to_string(::getpid()) + ".txt");
    ASSERT_TRUE(core::SaveDeviceFile(keys, file, "TV", "Acme", "R1", library));

    // The import goes into a second project through a second grid built over it. Key 8 there holds
    // a code that the import must clear.
    core::Project other;
    ASSERT_TRUE(core::FillModelPart(other, test::MacroModel()));
    putCodeIn(other, 8, "PID0051", "cleared by the import");
    MacroGridModel target(other, library, names);
    target.buildMacroTabs();
    EXPECT_EQ(target.importFile(file), core::DeviceTextResult::Ok);
    std::filesystem::remove(file);
    EXPECT_EQ(other.SlotKeys[1][0].Source, "first");
    EXPECT_EQ(other.SlotKeys[1][0].Params[0], 0x15);
    EXPECT_EQ(other.SlotKeys[1][35].Params[0], static_cast<std::int32_t>(0x80000001u));
    EXPECT_EQ(other.SlotKeys[1][8].LibIndex, -1);
    EXPECT_EQ(other.Brand[1], "Acme");
    // An imported slot gets File as its code number, and the project is marked as changed.
    EXPECT_EQ(other.CodeNumber[1], "File");
    EXPECT_EQ(other.HistoryMark, -1);

    // A missing file and a file with a header but no key line both fail, and the project still
    // compares equal to its earlier copy.
    const core::Project before = other;
    EXPECT_NE(target.importFile("/nonexistent/file.txt"), core::DeviceTextResult::Ok);
    const auto empty = WriteFixedFile("no key line here");
    EXPECT_NE(target.importFile(empty), core::DeviceTextResult::Ok);
    std::filesystem::remove(empty);
    EXPECT_TRUE(other == before);
}

// A wave the programmer learned reaches the model raw: a wave of a library protocol becomes the
// step's code, anything else stays a raw wave on the step.
TEST_F(MacroGridTest, ALearnedWaveIsRecognisedOrKeptRaw) {
    // SlotWaves is sized so that key 24, step 4 of M1, can take a raw wave. The learner works
    // against the full library loaded from data/sys02.lib.
    project.SlotWaves[1].assign(project.SlotKeys[1].size(), {});
    engine::EngineState engine;
    ASSERT_EQ(engine::LoadProtocolLibrary(std::string(IR_APP_DIR) + "/data/sys02.lib", engine.ProtocolLib),
              engine::LibraryLoadResult::Ok);
    MacroGridModel learner(project, engine.ProtocolLib, names);
    learner.buildMacroTabs();
    learner.pageToGrid();
    const core::CoreState core;
    const core::MessageReporter reporter;
    const std::int32_t pid51 = engine::FindProtocolIn(engine.ProtocolLib, "PID0051");
    ASSERT_GE(pid51, 0);
    std::int32_t toggle = 0;
    // Builds a PID0051 wave for parameters 0x12, 0x34 and 0x56 from the library's format with the
    // engine's decoder.
    engine::Int32List wave = engine::EncodeFormatWave(
        engine.IRDecoder, toggle, *engine.ProtocolLib[static_cast<std::size_t>(pid51)].format,
        {0x12, 0x34, 0x56});
    for (std::int32_t& d : wave)
        d *= 10; // us to 0.1 us
    ASSERT_TRUE(learner.learnWave(1, wave, 38000, engine, core, reporter));
    EXPECT_EQ(learner.row(1).protocolId, "PID0051");
    EXPECT_FALSE(learner.row(1).rawWave);
    // Three durations of equal length are expected to stay raw, stored at key 24 with their 36000
    // Hz carrier.
    ASSERT_TRUE(learner.learnWave(4, {9000, -9000, 9000}, 36000, engine, core, reporter));
    EXPECT_TRUE(learner.row(4).rawWave);
    EXPECT_EQ(project.SlotWaves[1][24].carrierHz, 36000);
}
