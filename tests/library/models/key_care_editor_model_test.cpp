// The similar-key-names table: which keys get rows, writing library names and moving on, moving
// and clearing aliases, names from a code set, and a save that reaches the KeyCare file and the
// key-name library.

#include "core/KeyNameLibrary.h"
#include "core/KeyNameStore.h"
#include "library/models/KeyCareEditorModel.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace ir;
using ir::library::KeyCareEditorModel;
using Cell = KeyCareEditorModel::Cell;

namespace {

// Entries: POWER (KeyID 10), hidden (11), MACRO (12, macro), empty entry, VOL+ (14), VOL- (15).
std::vector<core::ModelKeyEntry> Entries() {
    // Six entries whose KeyId is their position and whose default key id plus one is 11 +
    // position, pairing them with the items below, whose KeyIds run from 10 to 15.
    std::vector<core::ModelKeyEntry> e(6);
    const char* names[] = {"POWER", "HID", "MACRO", "", "VOL+", "VOL-"};
    for (std::size_t i = 0; i < e.size(); ++i) {
        e[i].Name = names[i];
        e[i].KeyId = static_cast<std::uint8_t>(i);
        e[i].DefaultKeyIdPlus1 = static_cast<std::uint16_t>(11 + i);
        e[i].Kind = core::kKeyKindOrdinary;
    }
    // Entry 1 is hidden, entry 2 a macro and entry 3 carries the empty key id; none of the three
    // gets a row.
    e[1].Hidden = 1;
    e[2].Kind = core::kKeyKindMacro;
    e[3].KeyId = core::kEmptyKeyId;
    return e;
}

// One KeyCare item per entry, KeyId 10 + position, with slot 0 copied from the entry's name; only
// VOL+ starts with an alias.
core::KeyCareEntries Items() {
    core::KeyCareEntries items(6);
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].KeyId = static_cast<std::uint8_t>(10 + i);
        items[i].Names[0] = Entries()[i].Name;
    }
    items[4].Names[1] = "VOLUME UP";
    return items;
}

} // namespace

// Only POWER, VOL+ and VOL- make rows; number is the entry's position counted from 1, so VOL+ at
// position 4 is number 5, and item is its index among the KeyCare items.
TEST(KeyCareEditorModel, ShownOrdinaryKeysGetRows) {
    KeyCareEditorModel m(Items(), Entries());
    ASSERT_EQ(m.rows().size(), 3u);
    EXPECT_EQ(m.rows()[0].number, 1);
    EXPECT_EQ(m.rows()[1].number, 5);
    EXPECT_EQ(m.rows()[1].item, 4u);
    // name takes a row and a name slot; slot 1 of row 1 is VOL+'s alias.
    EXPECT_EQ(m.name(1, 1), "VOLUME UP");
    EXPECT_FALSE(m.modified());
}

TEST(KeyCareEditorModel, WritingMovesRightThenToTheNextRow) {
    KeyCareEditorModel m(Items(), Entries());
    // writeName returns the cell to write next: slot 2 moves to slot 3, and the last slot, 31,
    // wraps to slot 0 of the next row.
    EXPECT_EQ(m.writeName({0, 2}, "ON/OFF"), (Cell{0, 3}));
    EXPECT_EQ(m.name(0, 2), "ON/OFF");
    EXPECT_EQ(m.writeName({0, 31}, "X"), (Cell{1, 0}));
    EXPECT_EQ(m.writeName({2, 31}, "Y"), (Cell{2, 31})); // the last cell stays
    EXPECT_TRUE(m.modified());
}

TEST(KeyCareEditorModel, MovesAreForAliasesWithANeighbour) {
    struct Case {
        Cell at;
        bool up;
        bool allowed;
    };
    // Moves need an alias slot (1 or later), a row in the table and a row on the side moved to;
    // the cell's text plays no part, as the empty slot 5 of row 0 may still move down.
    const Case cases[] = {{{0, 1}, true, false}, {{1, 1}, true, true},   {{2, 1}, false, false},
                          {{1, 0}, true, false}, {{1, 0}, false, false}, {{0, 5}, false, true},
                          {{7, 1}, true, false}};
    KeyCareEditorModel m(Items(), Entries());
    for (const Case& c : cases)
        EXPECT_EQ(m.canMove(c.at, c.up), c.allowed) << c.at.row << "," << c.at.name;
    // The alias lands on the row above, its old cell is left empty, and the returned cell follows
    // it.
    EXPECT_EQ(m.move({1, 1}, true), (Cell{0, 1}));
    EXPECT_EQ(m.name(0, 1), "VOLUME UP");
    EXPECT_EQ(m.name(1, 1), "");
    // A refused move returns the cell unchanged.
    EXPECT_EQ(m.move({0, 0}, false), (Cell{0, 0})); // main names stay
    EXPECT_EQ(m.name(0, 0), "POWER");
}

TEST(KeyCareEditorModel, ClearingLeavesMainNames) {
    KeyCareEditorModel m(Items(), Entries());
    m.setName(0, 3, "A");
    m.setName(2, 3, "B");
    // Slot 0 is never cleared: cells, columns and rows alike keep their main names and only
    // aliases are emptied.
    m.clearCells({{1, 0}, {1, 1}});
    EXPECT_EQ(m.name(1, 0), "VOL+");
    EXPECT_EQ(m.name(1, 1), "");
    m.clearColumns({0, 3});
    EXPECT_EQ(m.name(0, 3), "");
    EXPECT_EQ(m.name(2, 3), "");
    EXPECT_EQ(m.name(0, 0), "POWER");
    m.setName(2, 4, "C");
    m.clearRows({2});
    EXPECT_EQ(m.name(2, 4), "");
    EXPECT_EQ(m.name(2, 0), "VOL-");
}

TEST(KeyCareEditorModel, CodeSetNamesGoToTheKeysOfTheirKeyId) {
    KeyCareEditorModel m(Items(), Entries());
    m.setName(0, 2, "OLD");
    // A call whose key ids match no row returns false and touches nothing, not even the slot's old
    // name.
    EXPECT_FALSE(m.applyCodeSetNames(2, {{99, "NOBODY"}}));
    EXPECT_EQ(m.name(0, 2), "OLD");
    EXPECT_TRUE(m.applyCodeSetNames(2, {{14, "VOL UP"}, {12, "HIDDEN KEY"}, {15, "A NAME LONGER THAN 14"}}));
    EXPECT_EQ(m.name(0, 2), ""); // the column is emptied first
    EXPECT_EQ(m.name(1, 2), "VOL UP");
    // Names are cut to 14 characters, so "A NAME LONGER THAN 14" keeps "A NAME LONGER " with its
    // trailing space.
    EXPECT_EQ(m.name(2, 2), "A NAME LONGER ");
    EXPECT_EQ(m.items()[2].Names[2], ""); // hidden and macro keys are not rows
    // Slot 0 holds main names and refuses code-set names.
    EXPECT_FALSE(m.applyCodeSetNames(0, {{14, "X"}}));
}

TEST(KeyCareEditorModel, SaveWritesTheFileReloadsItAndFillsTheLibrary) {
    // The folder is named with the process id; its data subfolder is where the KeyCare file is
    // written.
    const auto dir =
        std::filesystem::temp_directory_path() / ("keycare_editor_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "data");
    core::KeyNameStore names;
    names.setAppFolder(dir);
    core::KeyNameLibrary library(dir);
    library.load();
    KeyCareEditorModel m(Items(), Entries());
    m.setName(1, 2, "Vol Up");
    // The number 0x0102 appears in the file name as "0102".
    ASSERT_TRUE(m.save(names, library, 0x0102));
    EXPECT_FALSE(m.modified());
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "KeyCare0102.bin"));
    EXPECT_EQ(names.KeyCareItems, m.items());
    EXPECT_EQ(names.KeyCareItems[2].Names[0], "MACRO"); // not a row, saved unchanged
    // The library finds both the typed "Vol Up", asked for as "VOL UP", and the existing alias,
    // asked for as "volume up".
    EXPECT_TRUE(library.contains("VOL UP"));
    EXPECT_TRUE(library.contains("volume up"));
    const auto count = library.names().size();
    ASSERT_TRUE(m.save(names, library, 0x0102));
    EXPECT_EQ(library.names().size(), count); // once, however often saved
    std::filesystem::remove_all(dir);
}
