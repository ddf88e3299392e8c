// Codes into and out of a slot: chooser keys, copies, whole code sets, device files (plain and
// Pronto), the learning slot's assignment and the user database.

#include "../../core/DeviceTextFixture.h"
#include "KeyGridFixture.h"
#include "core/CoreState.h"
#include "core/DeviceTextLoader.h"
#include "core/MessageReporter.h"
#include "core/SlotEditing.h"
#include "core/UserDatabase.h"
#include "engine/FormatDecoder.h"
#include "main/models/SlotCodeSources.h"

#include <gtest/gtest.h>

namespace ir::main::test {
namespace {

using core::testing::kLearnA;
using core::testing::kLearnB;
using core::testing::kMute;
using core::testing::kPower;
using core::testing::kVolUp;
using core::testing::TempDir;

// Every line, the last one included, ends in CR LF; an empty list gives an empty string.
std::string CrLfText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    return text;
}

class SlotCodeSourcesTest : public KeyGridFixture {
  protected:
    // Builds a key for the library protocol pid51 whose first parameter is p0, with 1 and 2 after
    // it and zeros in the remaining five places.
    core::CodeKey protocolKey(std::string name, std::int64_t p0) const {
        core::CodeKey k;
        k.Name = std::move(name);
        k.LibIndex = pid51;
        k.Params = {p0, 1, 2, 0, 0, 0, 0, 0};
        return k;
    }
    // Builds a fresh loader over the fixture's library, decoder, names, core state and reporter.
    core::DeviceTextLoader loader() {
        return core::DeviceTextLoader(library, decoder, names, core, reporter);
    }

    engine::FormatDecoder decoder;
    core::CoreState core;
    core::MessageReporter reporter;
    TempDir dir;
};

// The source is the name followed by the label in parentheses, cut to 32 characters. "Volume Up("
// is 10 characters and "Philips Electronics / " is 22, so the closing part is lost. An empty name
// leaves just the parenthesised label.
TEST_F(SlotCodeSourcesTest, ChosenKeySourceIsCutToTheField) {
    struct Case {
        std::string name, label, expected;
    };
    const std::vector<Case> cases = {
        {"Power", "Sony / RM-1", "Power(Sony / RM-1)"},
        {"", "A / B", "(A / B)"},
        {"Volume Up", "Philips Electronics / RC-12345", "Volume Up(Philips Electronics / "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chosenKeySource(c.name, c.label), c.expected) << c.name;
}

// A protocol key keeps pid51 and its parameters. A raw wave is stored with LibIndex -1 and its
// durations go into SlotWaves. A key with neither is refused, and the project stays equal to its
// copy. Each successful case marks the slot state as 2 and sets HistoryMark to -1.
TEST_F(SlotCodeSourcesTest, TakingAChosenKey) {
    core::CodeKey wave;
    wave.Name = "Raw";
    wave.Wave = {38000, {90000, -45000, 5600, -5600}};
    core::CodeKey empty;
    empty.Name = "Nothing";
    struct Case {
        const char* what;
        core::CodeKey key;
        bool taken;
        std::int32_t libIndex;
        bool waveStored;
    };
    const std::vector<Case> cases = {
        {"protocol", protocolKey("On", 0x80000001LL), true, pid51, false},
        {"raw wave", wave, true, -1, true},
        {"no code", empty, false, pid51, false},
    };
    for (const Case& c : cases) {
        // All cases share one test body, so the fixture is reset before each one.
        SetUp();
        // The slot gets a code first, so the refused case has something that must survive.
        give51(0, kPower, 9);
        const core::Project before = project;
        EXPECT_EQ(takeChosenKey(project, 0, kPower, c.key, "Sony / RM", library), c.taken) << c.what;
        if (!c.taken) {
            EXPECT_TRUE(project == before) << c.what;
            continue;
        }
        EXPECT_EQ(key(0, kPower).LibIndex, c.libIndex) << c.what;
        EXPECT_EQ(key(0, kPower).Source, c.key.Name + "(Sony / RM)") << c.what;
        EXPECT_EQ(project.SlotState[0], 2) << c.what;
        EXPECT_EQ(project.HistoryMark, -1) << c.what;
        if (c.libIndex >= 0)
            EXPECT_EQ(static_cast<std::uint32_t>(key(0, kPower).Params[0]), 0x80000001u) << c.what;
        // The size is checked first, so a slot with no wave entry for the key counts as not
        // stored.
        EXPECT_EQ(project.SlotWaves[0].size() > kPower && !project.SlotWaves[0][kPower].durations01us.empty(),
                  c.waveStored)
            << c.what;
    }
}

// The copy takes the library index and parameters from slot 2's key. Its source is "src1(" plus
// slot 2's name and the label, cut to 32 characters. A source key index of 999 makes the copy
// fail.
TEST_F(SlotCodeSourcesTest, CopyingAKeyFromAnotherSlot) {
    give51(2, kVolUp, 7, 8, 9);
    ASSERT_TRUE(copyKeyFromSlot(project, 0, kPower, 2, kVolUp, "Sony / RM"));
    EXPECT_EQ(key(0, kPower).LibIndex, pid51);
    EXPECT_EQ(key(0, kPower).Params[0], 7);
    EXPECT_EQ(key(0, kPower).Params[2], 9);
    EXPECT_EQ(key(0, kPower).Source, core::CutShortString("src1(" + project.SlotName[2] + "Sony / RM)", 32));
    EXPECT_EQ(project.SlotState[0], 2);
    EXPECT_EQ(project.HistoryMark, -1);
    EXPECT_FALSE(copyKeyFromSlot(project, 0, kPower, 2, 999, ""));
}

// A factory set keeps its code set id 321 and resets the slot state to 0. A user set gets state 2
// and id -1. Both kinds fill the keys, brand and code number, and both set HistoryMark to -1.
TEST_F(SlotCodeSourcesTest, AWholeCodeSet) {
    struct Case {
        bool factory;
        std::uint8_t stateAfter;
        std::int16_t codeSetAfter;
    };
    for (const Case& c : std::vector<Case>{{true, 0, 321}, {false, 2, -1}}) {
        SetUp();
        // The slot starts at state 2, so the factory case shows the state being brought back to 0.
        project.SlotState[0] = 2;
        WholeCodeSet code{
            {protocolKey("Power", 4), protocolKey("Mute", 5)}, "Sony", "RM-1", "TV", "T0321", 321, c.factory};
        ASSERT_TRUE(takeWholeCodeSet(project, 0, code, names, library));
        EXPECT_EQ(key(0, kPower).Params[0], 4);
        EXPECT_EQ(key(0, kMute).Params[0], 5);
        EXPECT_EQ(project.Brand[0], "Sony");
        EXPECT_EQ(project.CodeNumber[0], "T0321");
        EXPECT_EQ(project.SlotState[0], c.stateAfter);
        EXPECT_EQ(project.CodeSetId[0], c.codeSetAfter);
        EXPECT_EQ(project.HistoryMark, -1);
    }
}

// The device is cut to 8 characters ("TELEVISI") and the model to 16 ("RM-1234567890ABC").
// HistoryMark becomes -1 only when a value really changes, so the repeated call leaves it at 0.
TEST_F(SlotCodeSourcesTest, SlotInfoIsCutAndMarksOnlyAChange) {
    struct Case {
        std::string device, brand, model;
        std::string wantDevice, wantModel;
        std::int32_t mark;
    };
    const std::vector<Case> cases = {
        {"TV", "Sony", "RM-1", "TV", "RM-1", -1},
        {"TV", "Sony", "RM-1", "TV", "RM-1", 0}, // the same again: no change
        {"TELEVISION", "Sony", "RM-1234567890ABCDEF", "TELEVISI", "RM-1234567890ABC", -1},
    };
    for (const Case& c : cases) {
        // The mark is reset before each case, so only that case's call can set it to -1.
        project.HistoryMark = 0;
        setSlotInfo(project, 0, c.device, c.brand, c.model);
        EXPECT_EQ(project.Device[0], c.wantDevice);
        EXPECT_EQ(project.Model[0], c.wantModel);
        EXPECT_EQ(project.HistoryMark, c.mark) << c.model;
    }
}

TEST_F(SlotCodeSourcesTest, AnExportedFileImportsBackWithItsHeader) {
    give51(0, kPower, 1, 2, 3);
    give51(0, kMute, 0x7F, 0, 0x80);
    setSlotInfo(project, 0, "TV", "Sony", "RM-ED0123456789LONG");
    const auto file = dir / "slot.txt";
    ASSERT_TRUE(exportSlotFile(project, 0, file, library));
    const core::Project exported = project;
    core::ClearSlot(project, 0, true);
    project.Device[0] = "";
    project.HistoryMark = 0;

    // importSlotFile only reads the file; the project stays untouched until placeImportedFile
    // writes the keys and the header.
    SlotImport import = importSlotFile(project, 0, file, loader(), library);
    ASSERT_EQ(import.result, core::DeviceTextResult::Ok);
    EXPECT_FALSE(import.pronto);
    EXPECT_EQ(project.HistoryMark, 0); // reading alone changes nothing
    placeImportedFile(project, 0, import, names, library);
    EXPECT_EQ(project.HistoryMark, -1);
    EXPECT_EQ(project.CodeNumber[0], "File");
    EXPECT_EQ(project.Device[0], "TV");
    EXPECT_EQ(project.Brand[0], "Sony");
    // The model read back equals the one already cut when the slot info was set before export.
    EXPECT_EQ(project.Model[0], exported.Model[0]);
    for (const std::int32_t k : {kPower, kMute}) {
        EXPECT_EQ(key(0, k).LibIndex, pid51) << k;
        EXPECT_EQ(key(0, k).Params, exported.SlotKeys[0][k].Params) << k;
    }
    // A key that was never exported stays empty after import.
    EXPECT_EQ(key(0, kVolUp).LibIndex, -1);
}

TEST_F(SlotCodeSourcesTest, AFailedImportLeavesTheSlotAndNamesTheLine) {
    std::vector<std::string> tooLong(1001, "x=1");
    struct Case {
        const char* what;
        std::string text; // empty: no file
        core::DeviceTextResult result;
        std::int32_t line;
    };
    const std::vector<Case> cases = {
        {"missing", "", core::DeviceTextResult::Missing, 0},
        {"bad key line",
         CrLfText({"FileFormat=NUVASTO", "  Brand=Sony", "Button's counts=2", "1,Power=00Z1 1 2",
                   "2,Mute=9999 1"}),
         core::DeviceTextResult::NoKeys, 4},
        {"no keys at all", CrLfText({"FileFormat=NUVASTO", "Button's counts=0"}),
         core::DeviceTextResult::NoKeys, 0},
        {"too many lines", CrLfText(tooLong), core::DeviceTextResult::TooManyLines, 1001},
    };
    for (const Case& c : cases) {
        SetUp();
        give51(0, kPower, 5);
        project.Brand[0] = "Kept";
        const core::Project before = project;
        // An empty text means nothing is written, so the import looks for a file that does not
        // exist.
        const auto file = c.text.empty() ? dir / "none.txt" : dir.put("bad.txt", c.text);
        const SlotImport import = importSlotFile(project, 0, file, loader(), library);
        EXPECT_EQ(import.result, c.result) << c.what;
        EXPECT_EQ(import.faultLine, c.line) << c.what;
        EXPECT_TRUE(project == before) << c.what;
        const std::string text = importFailureText(import, "too many");
        EXPECT_NE(text.find(std::to_string(static_cast<int>(c.result))), std::string::npos) << c.what;
        EXPECT_EQ(text.find("Line " + std::to_string(c.line)) != std::string::npos, c.line > 0) << text;
    }
}

// The format value is padded with spaces and is still taken as Pronto. Unlike the plain file, no
// placeImportedFile call is made here, yet a usable code fills the slot. An unusable code leaves
// the project as it was.
TEST_F(SlotCodeSourcesTest, ProntoFilesLoadOnlyWhenTheyHoldKeys) {
    struct Case {
        const char* what;
        std::string value;
        core::DeviceTextResult result;
    };
    const std::vector<Case> cases = {
        {"nec", "900A 006D 0000 0001 04FB 08F7", core::DeviceTextResult::Ok},
        {"nothing usable", "not a code", core::DeviceTextResult::NoKeys},
    };
    for (const Case& c : cases) {
        SetUp();
        give51(0, kMute, 5);
        const core::Project before = project;
        const auto file =
            dir.put("pronto.txt", CrLfText({"FileFormat= Pronto ", "keymap=universal", "  Brand=Acme",
                                            "Button's counts=1", "11,Power=" + c.value}));
        const SlotImport import = importSlotFile(project, 0, file, loader(), library);
        EXPECT_TRUE(import.pronto) << c.what;
        EXPECT_EQ(import.result, c.result) << c.what;
        if (c.result != core::DeviceTextResult::Ok) {
            EXPECT_TRUE(project == before) << c.what;
            continue;
        }
        EXPECT_GE(key(0, kPower).LibIndex, 0) << c.what;
        EXPECT_EQ(project.CodeNumber[0], "File");
        EXPECT_EQ(project.Brand[0], "Acme");
        EXPECT_EQ(project.HistoryMark, -1);
    }
}

// Slot 1 already holds a code on kLearnA. The unnamed source key is listed as "null1", and the
// kLearnB row starts matched to source 0, "Learn B". After assign(1, 0), storing puts parameter 12
// on kLearnA and 11 on kLearnB, and marks a change.
TEST_F(SlotCodeSourcesTest, TheLearningSlotTakesOnlyTheAssignedKeys) {
    give51(1, kLearnA, 3);
    const core::CodeKeys keys{protocolKey("Learn B", 11), protocolKey("", 12)};
    AssignSourceModel model;
    fillLearnAssignment(project, 1, keys, names, library, model);
    EXPECT_EQ(model.sourceKeys(), (std::vector<std::string>{"Learn B", "null1"}));
    ASSERT_EQ(model.rows().size(), 2u);
    EXPECT_EQ(model.rows()[0].modelKey, kLearnA);
    EXPECT_EQ(model.rows()[1].modelKey, kLearnB);
    EXPECT_EQ(model.rows()[1].assignedIndex, 0);
    EXPECT_TRUE(model.assign(1, 0));
    project.HistoryMark = 0;
    ASSERT_TRUE(storeLearnAssignment(project, 1, keys, model, library));
    EXPECT_EQ(key(1, kLearnA).Params[0], 12);
    EXPECT_EQ(key(1, kLearnB).Params[0], 11);
    EXPECT_EQ(project.HistoryMark, -1);
}

TEST_F(SlotCodeSourcesTest, TheSlotIntoTheUserDatabaseAndBack) {
    const core::UserDatabase db(dir / "MyDatabase.dat", library, reporter);
    give51(0, kPower, 0x21, 1, 2);
    setSlotInfo(project, 0, "TV", "Sony", "RM-1");
    // A slot that is not yet in the database is reported as -1. Adding with -1 appends a record
    // and returns its index, 0; adding with 0 replaces that same record.
    EXPECT_EQ(findSlotRecord(project, 0, db), -1);
    ASSERT_EQ(addSlotToMyDatabase(project, 0, -1, db), 0);
    ASSERT_EQ(findSlotRecord(project, 0, db), 0);
    give51(0, kPower, 0x22, 1, 2);
    ASSERT_EQ(addSlotToMyDatabase(project, 0, 0, db), 0); // the same record replaced
    core::UserCodeSets items;
    ASSERT_EQ(db.LoadMyDatabase(items), core::MyDatabaseResult::Ok);
    ASSERT_EQ(items.size(), 1u);
    core::CodeKeys keys;
    core::MyDatabaseItemToKeys(items[0], keys, library);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys[0].Params[0], 0x22);

    // A damaged file is never written over.
    const auto damaged = dir.put("Damaged.dat", "garbage");
    const core::UserDatabase bad(damaged, library, reporter);
    EXPECT_EQ(addSlotToMyDatabase(project, 0, -1, bad), -1);
    EXPECT_EQ(TempDir::get(damaged), "garbage");
}

} // namespace
} // namespace ir::main::test
