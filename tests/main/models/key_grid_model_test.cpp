// The key grid's rows: what a row shows, typed ids and parameters, the clipboard, moves, deletes,
// learned codes, and that every change of the slot marks the project as changed.

#include "KeyGridFixture.h"
#include "core/ModelRecord.h"
#include "core/TextIds.h"
#include "engine/EncodeFormatWave.h"
#include "main/models/KeyGridModel.h"

using namespace ir::main;
using namespace ir::main::grid;
using ir::core::testing::kLearnA;
using ir::core::testing::kMenu;
using ir::core::testing::kMute;
using ir::core::testing::kPower;
using ir::core::testing::kVolDown;
using ir::core::testing::kVolUp;

namespace {

// Every test starts with pid51 codes on Power (1, 2, 3) and Volume Up (0x10, 0x20, 0x30) in slot
// 0, shown in the grid. The slot state is factory, HistoryMark is 0 and the changed flag is clear,
// so any later mark comes from the step under test.
class KeyGridModelTest : public ir::main::test::KeyGridFixture {
  protected:
    void SetUp() override {
        KeyGridFixture::SetUp();
        give51(0, kPower, 1, 2, 3);
        give51(0, kVolUp, 0x10, 0x20, 0x30);
        grid.setSlot(0);
        grid.pageToGrid();
        project.SlotState[0] = ir::core::kSlotFactoryOrEmpty;
        project.HistoryMark = 0;
        grid.clearChangedFlag();
    }
    // Row index of key k among the grid's rows, or the row count when the grid does not list it.
    int rowOf(std::int32_t k) const {
        const auto& keys = grid.rowKeys();
        return static_cast<int>(std::find(keys.begin(), keys.end(), k) - keys.begin());
    }
    // The state every hand change is expected to leave: slot 0 hand-edited and HistoryMark -1.
    bool marked() const { return project.SlotState[0] == ir::core::kSlotEdited && project.HistoryMark == -1; }

    KeyGridModel grid{project, library, GridPlace::Upper};
};

TEST_F(KeyGridModelTest, RowsShowTheSlotsCodes) {
    // Upper grid of a model with learnable keys: the keys that are neither learnable nor hidden.
    EXPECT_EQ(grid.rowKeys(), (std::vector<std::int32_t>{kPower, kVolUp, kVolDown, kMute, kMenu,
                                                         ir::core::testing::kMacro1}));
    EXPECT_EQ(grid.cellText(0, kNumber), "1");
    EXPECT_EQ(grid.cellText(0, kKeyName), "Power");
    EXPECT_EQ(grid.cellText(0, kProtocol), "PID0051");
    // Parameters are shown in hex, so 0x10 appears as "10".
    EXPECT_EQ(grid.cellText(1, kFirstParam), "10");
    EXPECT_EQ(grid.cellText(1, kFirstParam + 2), "30");
    EXPECT_EQ(grid.cellText(0, kSource), "src0");
    // A test button appears only on a row with a code. Row 2 is Volume Down, which has none.
    EXPECT_TRUE(grid.hasTestButton(0));
    EXPECT_FALSE(grid.hasTestButton(2));
    // The grid needs exactly as many parameter columns as pid51 has.
    EXPECT_EQ(grid.paramColumnsNeeded(), params51);
}

TEST_F(KeyGridModelTest, TypedProtocolIds) {
    struct Case {
        const char* typed;
        bool accepted;
        const char* shown;
        std::int32_t libIndexIsPid51; // 1 yes, 0 none (-1), -1 unchanged
    };
    // "0051" is accepted with spaces around it or a lower-case "pid" prefix, and shows as
    // "PID0051". "51" is refused, since no zeros are filled in. Empty text is accepted and removes
    // the id (-1).
    const Case cases[] = {
        {"0051", true, "PID0051", 1}, {" 0051 ", true, "PID0051", 1}, {"pid0051", true, "PID0051", 1},
        {"51", false, "", -1},        {"9Z9Z", false, "", -1},        {"", true, "", 0},
    };
    for (const Case& c : cases) {
        SetUp();
        const int row = rowOf(kVolDown);
        const auto refusal = grid.editCell(row, kProtocol, QString::fromLatin1(c.typed));
        EXPECT_EQ(!refusal.has_value(), c.accepted) << c.typed;
        // A refused id leaves the key without one and HistoryMark at 0.
        if (!c.accepted) {
            EXPECT_EQ(refusal->text, ir::core::msg::kNoSuchProtocol) << c.typed;
            EXPECT_EQ(key(0, kVolDown).LibIndex, -1) << c.typed;
            EXPECT_EQ(project.HistoryMark, 0) << c.typed;
            continue;
        }
        EXPECT_EQ(grid.cellText(row, kProtocol), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(key(0, kVolDown).LibIndex, c.libIndexIsPid51 == 1 ? pid51 : -1) << c.typed;
        EXPECT_EQ(grid.hasTestButton(row), c.libIndexIsPid51 == 1) << c.typed;
        if (c.libIndexIsPid51 == 1) {
            EXPECT_FALSE(grid.cellText(row, kDescription).isEmpty()) << c.typed;
            EXPECT_TRUE(marked()) << c.typed;
        }
    }
}

TEST_F(KeyGridModelTest, TypedParameters) {
    struct Case {
        const char* typed;
        bool accepted;
        std::int32_t stored; // Params[0] afterwards
        GridMessage refusal;
    };
    // NEC's first parameter is 8 bits: 0 to FF. A refusal names what was typed.
    const Case cases[] = {
        {"1A", true, 0x1A, {}},
        {"  ff ", true, 0xFF, {}},
        {"0000000012", true, 0x12, {}},
        {"", true, 0, {}},
        {"1G", false, 0x10, {ir::core::msg::kNotHexNumber, "1G", ""}},
        {"-1", false, 0x10, {ir::core::msg::kNotHexNumber, "-1", ""}},
        {" ZZ", false, 0x10, {ir::core::msg::kNotHexNumber, "ZZ", ""}},
        {"123456789", false, 0x10, {ir::core::msg::kNotHexNumber, "123456789", ""}},
        {"100", false, 0x10, {ir::core::msg::kOutsideFieldRange, "100", "0-FF"}},
        {"1FF", false, 0x10, {ir::core::msg::kOutsideFieldRange, "1FF", "0-FF"}},
        {"FFFFFFFF", false, 0x10, {ir::core::msg::kOutsideFieldRange, "FFFFFFFF", "0-FF"}},
    };
    for (const Case& c : cases) {
        SetUp();
        const int row = rowOf(kVolUp);
        const auto refusal = grid.editCell(row, kFirstParam, QString::fromLatin1(c.typed));
        EXPECT_EQ(!refusal.has_value(), c.accepted) << c.typed;
        if (refusal) {
            EXPECT_EQ(*refusal, c.refusal) << c.typed;
            EXPECT_EQ(grid.cellText(row, kFirstParam), "10") << "the old value stays: " << c.typed;
        }
        EXPECT_EQ(key(0, kVolUp).Params[0], c.stored) << c.typed;
        EXPECT_EQ(key(0, kVolUp).Params[1], 0x20) << c.typed;
        // An accepted edit marks only when it changes the value, so retyping 0x10 would not mark.
        // The empty case stores 0 and does mark.
        EXPECT_EQ(marked(), c.accepted && c.stored != 0x10) << c.typed;
    }
}

TEST_F(KeyGridModelTest, OnlyTheProtocolsParametersAndTheTypedColumnsAreEditable) {
    const int row = rowOf(kPower);
    // Editable are the protocol and source columns, and the parameter columns up to pid51's count.
    // The next column and every other column are not.
    EXPECT_TRUE(grid.canEdit(row, kProtocol));
    EXPECT_TRUE(grid.canEdit(row, kSource));
    EXPECT_TRUE(grid.canEdit(row, kFirstParam + params51 - 1));
    EXPECT_FALSE(grid.canEdit(row, kFirstParam + params51));
    for (int col : {kFixed, kNumber, kKeyName, kDescription, kTest, kLibrary, kCopy})
        EXPECT_FALSE(grid.canEdit(row, col)) << col;
    // A row without an id has no parameters to edit.
    EXPECT_FALSE(grid.canEdit(rowOf(kMute), kFirstParam));
}

TEST_F(KeyGridModelTest, HighParametersSurviveShowingAndWritingBack) {
    // Values around int32's sign bit, to check that showing and writing back keep the bit pattern.
    const std::uint32_t values[] = {0u, 0x7Fu, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFFFu};
    for (std::uint32_t v : values) {
        SetUp();
        // The second parameter gets the complement, so both halves of the range are stored at
        // once.
        give51(0, kMute, static_cast<std::int32_t>(v), static_cast<std::int32_t>(~v), 5);
        const ir::core::SlotKey before = key(0, kMute);
        grid.pageToGrid();
        // Parameters are shown as unsigned hex: 0x80000001 as "80000001", and small values padded
        // to two digits, as with 5 giving "05".
        EXPECT_EQ(grid.cellText(rowOf(kMute), kFirstParam), formatParam(static_cast<std::int32_t>(v))) << v;
        // Writing back the grid unchanged returns no refusal, keeps the parameters bit for bit and
        // leaves HistoryMark at 0.
        EXPECT_FALSE(grid.gridToPage().has_value());
        EXPECT_EQ(key(0, kMute).Params, before.Params) << v;
        EXPECT_EQ(project.HistoryMark, 0) << "writing back what is there changes nothing: " << v;
    }
    EXPECT_EQ(formatParam(static_cast<std::int32_t>(0x80000001u)), "80000001");
    EXPECT_EQ(formatParam(5), "05");
}

TEST_F(KeyGridModelTest, CopyWidensToTheCodeColumnsOfTheSelectedRows) {
    struct Case {
        GridSelection in;
        GridSelection out;
    };
    // Fields are top, left, bottom, right. A single cell stays as it is. Any larger block becomes
    // columns 3 to 12 of its rows, with top and bottom put in order, so {3, 9, 1, 16} gives {1, 3,
    // 3, 12}.
    const Case cases[] = {
        {{2, 5, 2, 5}, {2, 5, 2, 5}},   // one cell stays one cell
        {{0, 1, 1, 2}, {0, 3, 1, 12}},  // any block: columns 3 .. 12 of its rows
        {{3, 9, 1, 16}, {1, 3, 3, 12}}, // drawn upwards
    };
    for (const Case& c : cases) {
        const GridSelection s = KeyGridModel::widenForCopy(c.in);
        EXPECT_EQ(std::tie(s.top, s.left, s.bottom, s.right),
                  std::tie(c.out.top, c.out.left, c.out.bottom, c.out.right));
    }
    // Copying rows 0 to 1 at column 0 widens to the code columns. Lines are split by CRLF and
    // cells by tabs. Row 1 gives protocol, description, source, three empty cells, then its
    // parameters in hex, with a fourth "00" only if pid51 has four parameters.
    const QString text = grid.copyText({0, 0, 1, 0});
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].split(QLatin1Char('\t')),
              (QStringList{"PID0051", grid.cellText(1, kDescription), "src1", "", "", "", "10", "20", "30",
                           params51 >= 4 ? "00" : ""}));
}

TEST_F(KeyGridModelTest, APastedBlockStartsAtTheProtocolColumnAndNeverGrows) {
    // Rows 0 and 1 across the code columns, Power first, then Volume Up.
    const QString block = grid.copyText({0, 3, 1, 12});
    const int last = grid.rowCount() - 1;
    // Pasted from a later column, onto the last row but one: only two rows exist there.
    grid.paste(block + QStringLiteral("\r\n") + block, last - 1, 9);
    EXPECT_EQ(grid.cellText(last - 1, kProtocol), "PID0051");
    EXPECT_EQ(grid.cellText(last, kFirstParam), "10");
    const auto& keys = grid.rowKeys();
    // The last row but one took Power's copied row, whose third parameter is 3. The last row took
    // Volume Up's row with source "src1".
    EXPECT_EQ(key(0, static_cast<std::size_t>(keys[static_cast<std::size_t>(last - 1)])).Params[2], 3);
    EXPECT_EQ(key(0, static_cast<std::size_t>(keys[static_cast<std::size_t>(last)])).Source, "src1");
    EXPECT_EQ(grid.rowCount(), last + 1);
    EXPECT_TRUE(marked());
}

TEST_F(KeyGridModelTest, PastedCellsTheirColumnRefusesKeepTheirText) {
    struct Case {
        int col;
        const char* text;
        const char* shown;
    };
    const int row = 0;
    // Per case, the text row 0 shows after the paste, where nullptr means the text it showed
    // before. The key name and description take nothing from a paste, and a pasted source loses
    // its trailing line break.
    const Case cases[] = {
        {kProtocol, "0051", "PID0051"}, // no completion on paste
        {kProtocol, "PIDAUTO", "PID0051"},     {kFirstParam, "XYZ", "01"},   {kFirstParam, "abc", "abc"},
        {kSource, "any text\r\n", "any text"}, {kKeyName, "Other", "Power"}, {kDescription, "Other", nullptr},
    };
    for (const Case& c : cases) {
        SetUp();
        const QString before = grid.cellText(row, c.col);
        grid.paste(QString::fromLatin1(c.text), row, c.col);
        EXPECT_EQ(grid.cellText(row, c.col), c.shown ? QString::fromLatin1(c.shown) : before) << c.text;
    }
    // After the last case, a description paste, Power's first parameter is still 1.
    EXPECT_EQ(key(0, kPower).Params[0], 1);
}

TEST_F(KeyGridModelTest, CutEmptiesTheCellsAndTheSlot) {
    // Cutting row 0's code columns returns the copied text, starting with the id. It then empties
    // the row and the key's id, drops the test button and marks the project.
    const QString text = grid.cut({0, 3, 0, 12});
    EXPECT_TRUE(text.startsWith(QStringLiteral("PID0051\t")));
    EXPECT_EQ(grid.cellText(0, kProtocol), "");
    EXPECT_EQ(grid.cellText(0, kDescription), "");
    EXPECT_FALSE(grid.hasTestButton(0));
    EXPECT_EQ(key(0, kPower).LibIndex, -1);
    EXPECT_TRUE(marked());
}

TEST_F(KeyGridModelTest, MovesCarryTheTextsAndLeaveRawWavesWithTheirKeys) {
    // One empty wave per key, then a raw wave (38000 and four durations) on Volume Down, so its
    // row shows kRawId instead of a protocol.
    project.SlotWaves[0].assign(project.SlotKeys[0].size(), {});
    project.SlotWaves[0][kVolDown] = {38000, {9000, 4500, 560, 560}};
    grid.pageToGrid();
    const int raw = rowOf(kVolDown);
    EXPECT_EQ(grid.cellText(raw, kProtocol), kRawId);
    // The first row cannot move up and the last cannot move down.
    EXPECT_FALSE(grid.canMoveUp(0));
    EXPECT_FALSE(grid.canMoveDown(grid.rowCount() - 1));
    // moveRow returns the row's new index, so moving the raw row up one swaps it with Volume Up's
    // row.
    EXPECT_EQ(grid.moveRow(raw, -1), raw - 1);
    EXPECT_TRUE(marked());
    // The protocol went down onto the raw key; the raw text went up without its wave.
    EXPECT_EQ(key(0, kVolDown).LibIndex, pid51);
    EXPECT_EQ(key(0, kVolDown).Params[0], 0x10);
    EXPECT_EQ(key(0, kVolUp).LibIndex, -1);
    EXPECT_FALSE(grid.hasTestButton(raw - 1));
    // Volume Down keeps its four-duration wave after the swap.
    EXPECT_EQ(project.SlotWaves[0][kVolDown].durations01us.size(), 4u);
}

TEST_F(KeyGridModelTest, DeleteEmptiesTheRowAndTheKeysRawWave) {
    project.SlotWaves[0].assign(project.SlotKeys[0].size(), {});
    // Power has both a protocol and a leftover wave, while Volume Down has only a wave once its id
    // is removed.
    project.SlotWaves[0][kPower] = {38000, {9000, 4500}};
    project.SlotWaves[0][kVolDown] = {38000, {9000, 4500, 560, 560}};
    key(0, kVolDown).LibIndex = -1;
    grid.pageToGrid();
    EXPECT_TRUE(grid.canDelete(0));
    // Mute has neither a code nor a wave, so there is nothing to delete.
    EXPECT_FALSE(grid.canDelete(rowOf(kMute)));
    // A key with a protocol and a wave left over, and a key with only its learned wave.
    for (const int row : {0, rowOf(kVolDown)}) {
        SCOPED_TRACE(row);
        grid.deleteRow(row);
        EXPECT_EQ(grid.cellText(row, kProtocol), "");
        EXPECT_FALSE(grid.canDelete(row));
    }
    EXPECT_EQ(key(0, kPower).LibIndex, -1);
    EXPECT_TRUE(project.SlotWaves[0][kPower].durations01us.empty());
    EXPECT_TRUE(project.SlotWaves[0][kVolDown].durations01us.empty());
    EXPECT_TRUE(project.SlotWaves[0][kVolUp].durations01us.empty());
    EXPECT_TRUE(marked());
    // Rebuilding from the project shows the rows still empty, so the deletes reached the slot and
    // not just the grid.
    grid.pageToGrid();
    EXPECT_EQ(grid.cellText(0, kProtocol), "");
    EXPECT_EQ(grid.cellText(rowOf(kVolDown), kProtocol), "");
    EXPECT_FALSE(grid.hasTestButton(rowOf(kVolDown)));
}

TEST_F(KeyGridModelTest, LearnedCodesFillTheRowAndMoveOn) {
    ir::engine::RecognitionResult best;
    best.libIndex = pid51;
    // Per the checks below, Params[0] gets 7 and Params[1] gets 0x80000002, the third entry's
    // value, not the second's. 0x80000002 lies above int32's range and must come back as its bit
    // pattern.
    best.parameters = {{1, "a", 7}, {2, "t", 1, 1, 2, true}, {3, "b", 0x80000002}};
    const ir::engine::RawWave wave{36000, {100, 200, 300}};
    struct Case {
        bool recognised;
        int row;
        const char* sourceBefore;
        int nextRow;
        const char* source;
    };
    // A recognised code takes the source "<key name>(learned)" unless the key already had one. An
    // unrecognised wave is kept raw with the key name as source. The returned row is the next one,
    // except that the last row returns itself.
    const Case cases[] = {
        {true, 2, "", 3, "Volume Down(learned)"},
        {true, 2, "kept", 3, "kept"},
        {false, 3, "", 4, "Mute"},
        {false, 5, "", 5, nullptr}, // the last row stays
    };
    for (const Case& c : cases) {
        SetUp();
        const std::int32_t k = grid.rowKeys()[static_cast<std::size_t>(c.row)];
        key(0, static_cast<std::size_t>(k)).Source = c.sourceBefore;
        const int next = grid.storeLearned(c.recognised ? ir::engine::RecognitionResults{best}
                                                        : ir::engine::RecognitionResults{},
                                           wave, c.row);
        EXPECT_EQ(next, c.nextRow);
        EXPECT_TRUE(marked());
        // Any learned code sets the slot's brand to "Learned" and clears its code number.
        EXPECT_EQ(project.Brand[0], "Learned");
        EXPECT_EQ(project.CodeNumber[0], "");
        if (c.source) EXPECT_EQ(key(0, static_cast<std::size_t>(k)).Source, c.source);
        if (c.recognised) {
            EXPECT_EQ(key(0, static_cast<std::size_t>(k)).LibIndex, pid51);
            EXPECT_EQ(key(0, static_cast<std::size_t>(k)).Params[0], 7);
            EXPECT_EQ(key(0, static_cast<std::size_t>(k)).Params[1], static_cast<std::int32_t>(0x80000002u));
            EXPECT_EQ(grid.cellText(c.row, kFirstParam + 1), "80000002");
        } else {
            EXPECT_EQ(key(0, static_cast<std::size_t>(k)).LibIndex, -1);
            EXPECT_EQ(grid.cellText(c.row, kProtocol), kRawId);
            EXPECT_EQ(project.SlotWaves[0][static_cast<std::size_t>(k)].durations01us, wave.durations01us);
            EXPECT_TRUE(grid.hasTestButton(c.row));
        }
    }
}

TEST_F(KeyGridModelTest, EveryHandChangeMarksTheProjectAndAPlainWriteBackDoesNot) {
    struct Case {
        const char* what;
        std::function<void(KeyGridModel&)> act;
        bool marks;
    };
    // Writing back and rebuilding mark nothing, and neither does setting the source it already
    // has. Every other step here marks the project, and changedSlot must agree with the mark each
    // time.
    const Case cases[] = {
        {"write back", [](KeyGridModel& g) { g.gridToPage(); }, false},
        {"rebuild", [](KeyGridModel& g) { g.pageToGrid(); }, false},
        {"source", [](KeyGridModel& g) { g.editCell(0, kSource, "new"); }, true},
        {"same source", [](KeyGridModel& g) { g.editCell(0, kSource, "src0"); }, false},
        {"id", [](KeyGridModel& g) { g.editCell(2, kProtocol, "0051"); }, true},
        {"param", [](KeyGridModel& g) { g.editCell(0, kFirstParam, "9"); }, true},
        {"paste", [](KeyGridModel& g) { g.paste("PID0051", 3, kProtocol); }, true},
        {"move", [](KeyGridModel& g) { g.moveRow(0, 1); }, true},
        {"delete", [](KeyGridModel& g) { g.deleteRow(0); }, true},
        {"cut",
         [](KeyGridModel& g) {
             g.cut({1, 9, 1, 9});
         },
         true},
    };
    for (const Case& c : cases) {
        SetUp();
        c.act(grid);
        EXPECT_EQ(marked(), c.marks) << c.what;
        EXPECT_EQ(grid.changedSlot(), c.marks) << c.what;
    }
}

TEST_F(KeyGridModelTest, TheLearningGridShowsTheLearnableKeys) {
    // The lower grid over slot 1 lists only the learnable keys.
    KeyGridModel lower(project, library, GridPlace::Lower);
    lower.setSlot(1);
    lower.pageToGrid();
    EXPECT_EQ(lower.rowKeys(), (std::vector<std::int32_t>{kLearnA, ir::core::testing::kLearnB}));
}

} // namespace

// A wave the programmer learned reaches the model raw and is recognised there: a wave of a
// library protocol fills the row with its code, anything else is kept raw; the next row follows.
TEST_F(KeyGridModelTest, ALearnedWaveIsRecognisedInTheModel) {
    ir::engine::EngineState engine;
    // The real protocol library is loaded, so that recognition runs on an actual pid51 format.
    ASSERT_EQ(ir::engine::LoadProtocolLibrary(std::filesystem::path(IR_APP_DIR) / "data" / "sys02.lib",
                                              engine.ProtocolLib),
              ir::engine::LibraryLoadResult::Ok);
    KeyGridModel learner{project, engine.ProtocolLib, GridPlace::Upper};
    learner.setSlot(0);
    learner.pageToGrid();
    const ir::core::CoreState core;
    const ir::core::MessageReporter reporter;
    std::int32_t toggle = 0;
    // The encoder produces a pid51 wave for parameters 0x12, 0x34, 0x56, the toggle passed by
    // reference.
    ir::engine::Int32List wave = ir::engine::EncodeFormatWave(
        engine.IRDecoder, toggle, *engine.ProtocolLib[static_cast<std::size_t>(pid51)].format,
        {0x12, 0x34, 0x56});
    for (std::int32_t& d : wave)
        d *= 10; // us to 0.1 us
    const int row = rowOf(kVolDown);
    // The wave is recognised as pid51 with first parameter 0x12 and stored on Volume Down, and the
    // next row is returned.
    const KeyGridModel::LearnedStore recognised = learner.learnWave(row, wave, 38000, engine, core, reporter);
    EXPECT_TRUE(recognised.recognised);
    EXPECT_EQ(recognised.next, row + 1);
    EXPECT_EQ(key(0, kVolDown).LibIndex, pid51);
    EXPECT_EQ(key(0, kVolDown).Params[0], 0x12);
    const KeyGridModel::LearnedStore raw =
        learner.learnWave(row + 1, {9000, -9000, 9000}, 36000, engine, core, reporter);
    EXPECT_FALSE(raw.recognised);
    EXPECT_EQ(raw.next, row + 2);
    // Row -1 stores nothing and returns -1 as the next row.
    EXPECT_EQ(learner.learnWave(-1, wave, 38000, engine, core, reporter).next, -1);
}
