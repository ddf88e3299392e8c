// The code set editor's table on the shipped protocol library: loading keys into rows, what code
// cells accept, the keys a save collects (32-bit values kept non-negative, a stored "FFFFFFFF" kept),
// which record a save goes to, learned codes advancing the row, and when closing asks.

#include "core/CoreState.h"
#include "core/MessageReporter.h"
#include "core/TextIds.h"
#include "core/UserDatabase.h"
#include "engine/FormatDecoder.h"
#include "engine/ProtocolLibrary.h"
#include "library/models/CodeSetEditorModel.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ir;
using ir::library::CodeSetEditorModel;

namespace {

// Fixture whose whole suite shares one protocol library read from the application's data folder;
// each test builds fresh editor models over that one list.
class CodeSetEditorModelTest : public ::testing::Test {
  protected:
    // Loading happens once per suite, not once per test; a result other than Ok fails the
    // assertion, which returns from this setup at once.
    static void SetUpTestSuite() {
        library_ = new engine::ProtocolList;
        ASSERT_EQ(
            engine::LoadProtocolLibrary(std::filesystem::path(IR_APP_DIR) / "data" / "sys02.lib", *library_),
            engine::LibraryLoadResult::Ok);
    }
    // Frees the shared list and nulls the pointer so nothing after the suite can reach it.
    static void TearDownTestSuite() {
        delete library_;
        library_ = nullptr;
    }
    // Looks up "PID0051", which these tests treat as NEC; the first test asserts the index is
    // non-negative before anything relies on it.
    static std::int32_t nec() { return engine::FindProtocolIn(*library_, "PID0051"); }

    // Builds a key with exactly three parameters; a lib of -1 stands for a key without protocol,
    // which loads into a row with an empty protocol id and no code columns.
    core::CodeKey key(std::int32_t keyIndex, const char* name, std::int32_t lib, std::int64_t p0,
                      std::int64_t p1, std::int64_t p2) {
        core::CodeKey k;
        k.KeyIndex = keyIndex;
        k.Name = name;
        k.LibIndex = lib;
        k.Params = {p0, p1, p2};
        return k;
    }

    static engine::ProtocolList* library_;
};
engine::ProtocolList* CodeSetEditorModelTest::library_ = nullptr;

} // namespace

// Two keys become two rows in order. The NEC key's id prints as "3" and its parameters as two
// upper-case hex digits (0x04 as "04", 0xFB as "FB"). The fourth code cell stays empty.
TEST_F(CodeSetEditorModelTest, KeysLoadIntoRowsWithTheirProtocolsParameters) {
    ASSERT_GE(nec(), 0);
    CodeSetEditorModel m(*library_);
    // The argument after the keys is the record index; the record id "12" before them is what the
    // caption shows as "M12".
    m.load("TV", "Acme", "X1", "12", {key(3, "POWER", nec(), 0x04, 0xFB, 0x08), key(7, "RAW", -1, 0, 0, 0)},
           5);
    ASSERT_EQ(m.rows().size(), 2u);
    EXPECT_EQ(m.rows()[0].keyId, "3");
    EXPECT_EQ(m.rows()[0].name, "POWER");
    EXPECT_EQ(m.rows()[0].protocolId, "PID0051");
    EXPECT_EQ(m.rows()[0].codes[0], "04");
    EXPECT_EQ(m.rows()[0].codes[1], "FB");
    EXPECT_EQ(m.rows()[0].codes[2], "08");
    EXPECT_EQ(m.rows()[0].codes[3], "");
    EXPECT_EQ(m.rows()[1].protocolId, "");
    // Code columns follow the row's protocol: 3 for NEC, 0 for the row without protocol, and 0 for
    // row 9, which does not exist, rather than a failure.
    EXPECT_EQ(m.codeColumnCount(0), 3);
    EXPECT_EQ(m.codeColumnCount(1), 0);
    EXPECT_EQ(m.codeColumnCount(9), 0);
    // Loading alone does not count as a change.
    EXPECT_FALSE(m.modified());
    // The caption appends brand, model and "M" plus the record id in brackets; an empty record id
    // gives "[New]" instead.
    EXPECT_EQ(m.caption("Code set editor"), "Code set editor[Acme X1 M12]");
    CodeSetEditorModel fresh(*library_);
    fresh.load("TV", "Acme", "X1", "", {}, -1);
    EXPECT_EQ(fresh.caption("Code set editor"), "Code set editor[New]");
}

// Each case edits the first code cell of a fresh NEC row loaded with parameter 1, shown as "01". A
// non-hex refusal leaves the cell empty while a range refusal keeps "01", and the model counts as
// modified exactly when the text was accepted.
TEST_F(CodeSetEditorModelTest, CodeCellsTakeHexDigitsWithinTheFieldsRange) {
    using Refusal = CodeSetEditorModel::Refusal;
    // Hex refusals carry no value or range text, unlike range refusals, which name the typed text
    // and the field's range "0-FF".
    const Refusal notHex{ir::core::msg::kOnlyHexDigits, "", ""};
    struct Case {
        const char* text;
        std::optional<Refusal> refusal;
        const char* kept;
    };
    // NEC's first parameter is 8 bits: 0 to FF.
    const Case cases[] = {
        {"1F", std::nullopt, "1F"},
        {"ff", std::nullopt, "ff"},
        {"00FF", std::nullopt, "00FF"},
        {"", std::nullopt, ""},
        {"  ", std::nullopt, "  "},
        {"1G", notHex, ""},
        {"0x1F", notHex, ""},
        {" 1F", notHex, ""},
        {"1FF", Refusal{ir::core::msg::kOutsideFieldRange, "1FF", "0-FF"}, "01"},
        {"FFFFFFFF", Refusal{ir::core::msg::kOutsideFieldRange, "FFFFFFFF", "0-FF"}, "01"},
        {"123456789", Refusal{ir::core::msg::kOutsideFieldRange, "123456789", "0-FF"}, "01"}};
    // A new model per case keeps one case's accepted edit from marking the next case as modified.
    for (const Case& c : cases) {
        CodeSetEditorModel m(*library_);
        m.load("TV", "Acme", "X1", "1", {key(3, "POWER", nec(), 1, 2, 3)}, 0);
        EXPECT_EQ(m.setCell(0, CodeSetEditorModel::FirstCodeColumn, c.text), c.refusal) << c.text;
        EXPECT_EQ(m.rows()[0].codes[0], c.kept) << c.text;
        EXPECT_EQ(m.modified(), !c.refusal) << c.text;
    }
    // Without a protocol there is no range yet.
    CodeSetEditorModel m(*library_);
    m.load("TV", "Acme", "X1", "1", {key(3, "POWER", -1, 0, 0, 0)}, 0);
    // With lib -1 the same "1FF" that NEC refuses is accepted, since there is no field range to
    // check it against yet.
    EXPECT_FALSE(m.setCell(0, CodeSetEditorModel::FirstCodeColumn, "1FF"));
}

// Text is trimmed of surrounding spaces and read as an unsigned 32-bit value into a 64-bit result,
// so "FFFFFFFF" gives 4294967295 rather than -1. Nine digits pass only while the value fits:
// "000000001" gives 1 but "100000000" is past 32 bits and gives nothing, as do empty and non-hex
// text.
TEST_F(CodeSetEditorModelTest, ParametersAreReadAsUnsigned32BitValues) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    const Case cases[] = {{"FFFFFFFF", 0xFFFFFFFFLL},
                          {"80000000", 0x80000000LL},
                          {"7fffffff", 0x7FFFFFFFLL},
                          {"0", 0},
                          {"000000001", 1},
                          {" 1F ", 0x1F},
                          {"100000000", std::nullopt},
                          {"", std::nullopt},
                          {"G1", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(CodeSetEditorModel::parseParam(c.text), c.value) << c.text;
}

TEST_F(CodeSetEditorModelTest, CollectedKeysAndRefusals) {
    CodeSetEditorModel m(*library_);
    m.load("TV", "Acme", "X1", "1", {key(3, "POWER", nec(), 1, 2, 3), key(4, "MUTE", -1, 0, 0, 0)}, 0);
    // The first code is set to FF and the third cleared; the middle parameter keeps its loaded 2.
    m.setCell(0, CodeSetEditorModel::FirstCodeColumn, "FF");
    m.setCell(0, CodeSetEditorModel::FirstCodeColumn + 2, "");
    m.appendRow(); // left empty: skipped
    core::CodeKeys keys;
    // No refusal returned means the collect succeeded and filled keys.
    ASSERT_FALSE(m.collectKeys(keys).has_value());
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].Params[0], 0xFFLL);
    EXPECT_EQ(keys[0].Params[1], 2);
    // A cleared code cell is collected as 0.
    EXPECT_EQ(keys[0].Params[2], 0);
    EXPECT_EQ(keys[0].LibIndex, nec());
    EXPECT_EQ(keys[1].LibIndex, -1); // no PID: a key without protocol

    struct Case {
        const char* device;
        const char* brand;
        const char* model;
        const char* keyId;
        const char* code;
        std::int32_t text;
    };
    // Each case leaves one thing wrong: a blank device (a lone space counts as blank), an empty
    // brand, a blank model or a key id that is not a number. Each expects the refusal text number
    // given beside it.
    const Case cases[] = {{" ", "Acme", "X1", "3", "1", 11},
                          {"TV", "", "X1", "3", "1", 12},
                          {"TV", "Acme", " ", "3", "1", 13},
                          {"TV", "Acme", "X1", "3x", "1", 123}};
    for (const Case& c : cases) {
        CodeSetEditorModel r(*library_);
        r.load(c.device, c.brand, c.model, "1", {key(3, "POWER", nec(), 1, 2, 3)}, 0);
        r.setCell(0, CodeSetEditorModel::KeyIdColumn, c.keyId);
        r.setCell(0, CodeSetEditorModel::FirstCodeColumn + 1, c.code);
        // The output starts with one key so the test can see that a refused collect leaves it as
        // it was.
        core::CodeKeys out{key(1, "kept", -1, 0, 0, 0)};
        const auto refusal = r.collectKeys(out);
        ASSERT_TRUE(refusal.has_value()) << c.text;
        EXPECT_EQ(refusal->text, c.text);
        EXPECT_EQ(out.size(), 1u) << "a refused collect leaves the keys";
    }
    // A value typed before the row's protocol was chosen is read when collected.
    CodeSetEditorModel late(*library_);
    late.load("TV", "Acme", "X1", "1", {key(3, "POWER", -1, 0, 0, 0)}, 0);
    late.setCell(0, CodeSetEditorModel::FirstCodeColumn, "123456789");
    late.chooseProtocol(0, nec());
    core::CodeKeys out;
    const auto refusal = late.collectKeys(out);
    ASSERT_TRUE(refusal.has_value());
    // The range check runs at collect time against the newly chosen NEC field, refusing with text
    // 115 and the typed text as detail.
    EXPECT_EQ(refusal->text, 115);
    EXPECT_EQ(refusal->detail, "123456789");
}

// Signed 32-bit parameters from older saves display as their bit pattern: -1 as "FFFFFFFF", the
// int32 minimum as "80000000". Collecting reads the cell back as 0xFFFFFFFF, so a load and collect
// turns -1 into 4294967295.
TEST_F(CodeSetEditorModelTest, ValuesStoredNegativeByOlderSavesShowTheir32BitPattern) {
    CodeSetEditorModel m(*library_);
    m.load("TV", "Acme", "X1", "1", {key(3, "POWER", nec(), -1, static_cast<std::int32_t>(0x80000000u), 5)},
           0);
    EXPECT_EQ(m.rows()[0].codes[0], "FFFFFFFF");
    EXPECT_EQ(m.rows()[0].codes[1], "80000000");
    core::CodeKeys keys;
    ASSERT_FALSE(m.collectKeys(keys).has_value());
    EXPECT_EQ(keys[0].Params[0], 0xFFFFFFFFLL);
}

// The process id in the folder name keeps simultaneous runs from sharing a database file.
TEST_F(CodeSetEditorModelTest, FFFFFFFFSurvivesAUserDatabaseSaveAndReload) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("code_set_editor_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    core::MessageReporter reporter;
    core::UserDatabase db(dir / "MyDatabase.dat", *library_, reporter);
    CodeSetEditorModel m(*library_);
    m.load("TV", "Acme", "X1", "", {key(3, "POWER", nec(), 1, -1, 3)}, -1); // stored by an older save
    core::CodeKeys keys;
    ASSERT_FALSE(m.collectKeys(keys).has_value());
    core::UserCodeSets items;
    // With an empty record list nothing can match, so by the save-target cases below the target is
    // a new record; the store returns the index it wrote, which then selects the record to reload.
    const auto target = m.saveTarget(false, items);
    const std::int32_t index =
        db.StoreKeysInMyDatabase(target.index, keys, m.brand, items, m.device, m.model);
    ASSERT_GE(index, 0);
    core::UserCodeSets back;
    ASSERT_EQ(db.LoadMyDatabase(back), core::MyDatabaseResult::Ok);
    core::CodeKeys reloaded;
    db.MyDatabaseItemToKeys(back[static_cast<std::size_t>(index)], reloaded);
    CodeSetEditorModel again(*library_);
    again.load("TV", "Acme", "X1", back[0].RecordId, reloaded, index);
    // The trip through the database file keeps the second code's 32-bit pattern.
    EXPECT_EQ(again.rows()[0].codes[1], "FFFFFFFF");
    EXPECT_EQ(reloaded[0].Params[1], 0xFFFFFFFFLL); // the form the decoder and the searches give
    std::filesystem::remove_all(dir);
}

// Record 0 is TV/Acme/X1 and record 1 is DVD/Other/Y; each model is loaded as "tv"/"x1" with the
// case's brand, so only brands equal to "acme" apart from case match record 0.
TEST_F(CodeSetEditorModelTest, SaveTargetsAndTheReplaceQuestion) {
    core::UserCodeSets items(2);
    items[0].Device = "TV";
    items[0].Brand = "Acme";
    items[0].Model = "X1";
    items[1].Device = "DVD";
    items[1].Brand = "Other";
    items[1].Model = "Y";
    struct Case {
        std::int32_t recordIndex;
        bool addNew;
        const char* brand;
        std::int32_t index;
        bool ask;
    };
    const Case cases[] = {
        {1, false, "acme", 1, false}, // the edited record
        {-1, false, "acme", 0, true}, // new, but brand/device/model exist (case ignored)
        {-1, false, "Nobody", -1, false}, {1, true, "Acme", 0, true},      // add ignores the edited record
        {1, true, "Nobody", -1, false},   {7, false, "Nobody", -1, false}, // a stale record index
    };
    // An edited record inside the list is the target even when its fields differ from the form.
    // Otherwise, and whenever adding, a record matching device, brand and model ignoring case is
    // the target and asks before replacing; with no match the index is -1.
    for (const Case& c : cases) {
        CodeSetEditorModel m(*library_);
        m.load("tv", c.brand, "x1", "1", {}, c.recordIndex);
        const auto t = m.saveTarget(c.addNew, items);
        EXPECT_EQ(t.index, c.index) << c.recordIndex << c.addNew << c.brand;
        EXPECT_EQ(t.askReplace, c.ask) << c.recordIndex << c.addNew << c.brand;
    }
}

TEST_F(CodeSetEditorModelTest, ActionsFollowTheGridAndClosingAsksOnAnyChange) {
    CodeSetEditorModel m(*library_);
    // The editor starts on an unsaved record with one protocol-less row: adding is off and closing
    // does not ask.
    m.load("TV", "Acme", "X1", "", {key(3, "POWER", -1, 0, 0, 0)}, -1);
    EXPECT_FALSE(m.canAdd());
    EXPECT_FALSE(m.closeNeedsQuestion());
    m.setCell(0, CodeSetEditorModel::NameColumn, "POWER2");
    EXPECT_TRUE(m.closeNeedsQuestion()); // no protocol yet, but a change all the same
    // Save stays off while the only row has no protocol, and turns on once NEC is chosen for it.
    EXPECT_FALSE(m.canSave());
    m.chooseProtocol(0, nec());
    EXPECT_EQ(m.rows()[0].protocolId, "PID0051");
    EXPECT_TRUE(m.canSave());
    EXPECT_TRUE(m.canExport());
    core::CodeKeys keys;
    ASSERT_FALSE(m.collectKeys(keys).has_value());
    EXPECT_EQ(keys[0].LibIndex, nec()); // the chosen protocol is what is saved
    // Marking the keys stored under record index 4 and id "9" ends the pending change, so save
    // turns off, add turns on and the caption shows "M9".
    m.stored(4, "9", keys);
    EXPECT_FALSE(m.canSave());
    EXPECT_TRUE(m.canAdd());
    EXPECT_EQ(m.caption("T"), "T[Acme X1 M9]");
    // Clearing the only row resets it to a default Row, which turns add off again.
    m.clearRow(0);
    EXPECT_EQ(m.rows()[0], CodeSetEditorModel::Row{});
    EXPECT_FALSE(m.canAdd());
}

// The editor's learned wave comes raw; the model recognises it (best reading only).
TEST_F(CodeSetEditorModelTest, ALearnedWaveIsRecognisedIntoTheRow) {
    CodeSetEditorModel m(*library_);
    m.load("TV", "Acme", "X1", "", {key(1, "A", -1, 0, 0, 0), key(2, "B", -1, 0, 0, 0)}, -1);
    core::CoreState core;
    core::MessageReporter reporter;
    engine::FormatDecoder decoder;
    // NEC 2/0/12, in 0.1 us.
    engine::Int32List wave = {90000, -45000};
    // The bytes from low to high are 2, 0, 12 and the complement of 12, 0xF3, so bits is
    // 0xF30C0002.
    const std::uint32_t bits = 2u | (0u << 8) | (12u << 16) | ((~12u & 0xFFu) << 24);
    // Bits go out lowest first, each a 560 us mark followed by a 1.69 ms space for a one or a 560
    // us space for a zero.
    for (int b = 0; b < 32; ++b) {
        wave.push_back(5600);
        wave.push_back((bits >> b) & 1u ? -16900 : -5600);
    }
    // A last mark closes the final bit and a 40 ms space ends the frame.
    wave.push_back(5600);
    wave.push_back(-400000);
    const CodeSetEditorModel::LearnedWave learned =
        m.learnWave(0, wave, 38000, *library_, decoder, core, reporter);
    EXPECT_TRUE(learned.stored);
    EXPECT_EQ(learned.next, std::optional<std::size_t>(1));
    EXPECT_FALSE(m.rows()[0].protocolId.empty()); // the best of the NEC family's readings
    // The first NEC field reads "02", the wave's first byte.
    EXPECT_EQ(m.rows()[0].codes[0], "02");
    EXPECT_TRUE(m.modified());
    // Noise is nothing the library knows: the row stays as it was.
    const CodeSetEditorModel::LearnedWave noise =
        m.learnWave(1, {100, -100}, 38000, *library_, decoder, core, reporter);
    EXPECT_FALSE(noise.stored);
    EXPECT_TRUE(m.rows()[1].protocolId.empty());
}

TEST_F(CodeSetEditorModelTest, LearnedCodesFillTheRowAndMoveOn) {
    CodeSetEditorModel m(*library_);
    m.load("TV", "Acme", "X1", "", {key(1, "A", -1, 0, 0, 0), key(2, "B", -1, 0, 0, 0)}, -1);
    engine::RecognitionResult r;
    r.libIndex = nec();
    // A hand-built recognition result with NEC's library index and three parameters 0x10, 0xEF and
    // 0x45.
    for (std::int64_t v : {0x10, 0xEF, 0x45}) {
        engine::UserParameter p;
        p.value = v;
        p.digitCount = 8;
        r.parameters.push_back(p);
    }
    // Applying fills the row's protocol and codes and returns the index of the row after it.
    EXPECT_EQ(m.applyLearned(0, r), std::optional<std::size_t>(1));
    EXPECT_EQ(m.rows()[0].protocolId, "PID0051");
    EXPECT_EQ(m.rows()[0].codes[2], "45");
    EXPECT_EQ(m.applyLearned(1, r), std::nullopt); // the last row
    EXPECT_TRUE(m.modified());
    engine::RecognitionResult none;
    // A result without a protocol and a row past the table both return nothing.
    EXPECT_EQ(m.applyLearned(0, none), std::nullopt);
    EXPECT_EQ(m.applyLearned(5, r), std::nullopt);
}
