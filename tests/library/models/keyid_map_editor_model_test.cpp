// The KeyID map editor's decisions: which keys get rows, what a typed cell stores, the active
// map's single tick, the source list with "only show left keys", and Cancel leaving the project.

#include "library/models/KeyIdMapEditorModel.h"

#include <gtest/gtest.h>

using namespace ir;
using ir::library::KeyIdMapEditorModel;

namespace {

// Builds four keys with default IDs 1 to 4, and HIDDEN (key 1) has Shown 0, so the editor's rows
// should be POWER, VOL+ and VOL- only. Pages are taken from SlotName, and page 2 alone has an
// active map, index 1.
core::Project Model() {
    core::Project p;
    p.ModelId = 0x0102;
    p.SlotCount = 4;
    p.SlotName = {"TV", "Learn", "DVD", "Learn"};
    const char* names[] = {"POWER", "HIDDEN", "VOL+", "VOL-"};
    for (int k = 0; k < 4; ++k) {
        core::ModelTableKey key;
        key.Name = names[k];
        key.DefaultKeyId = static_cast<std::int16_t>(k + 1);
        key.Shown = k == 1 ? 0 : 1;
        p.Keys.push_back(key);
    }
    p.Keys[2].KeyIdMaps[2][1] = 5; // VOL+ sends 5 under map 2 of the DVD page
    p.KeyIdMap[2] = 1;
    return p;
}

// Group 0 names key IDs 1, 3, 5 and 6, so ID 4 has no name in it. Group 1 names nothing, so with
// it selected the default IDs show empty brackets and the source list is empty.
core::KeyNameGroupList Groups() {
    core::KeyNameGroup tv;
    tv.GroupName = "TV";
    tv.KeyNames[1] = "POWER";
    tv.KeyNames[3] = "VOL+";
    tv.KeyNames[5] = "MUTE";
    tv.KeyNames[6] = "MENU";
    core::KeyNameGroup none;
    none.GroupName = "Empty";
    return {tv, none};
}

} // namespace

// HIDDEN is skipped, so VOL+ is row 1 with number 2 (its place among shown rows) but keyIndex 2
// (its place in the project). The default ID reads "id[name]" from the selected group: "1[POWER]"
// for key 1, and "4[]" because group 0 has no name for 4.
TEST(KeyIdMapEditorModel, RowsAreTheShownKeysWithTheirPageMaps) {
    const auto groups = Groups();
    KeyIdMapEditorModel m(Model(), groups);
    EXPECT_EQ(m.pageNames(), (std::vector<std::string>{"TV", "Learn", "DVD", "Learn"}));
    EXPECT_EQ(m.groupNames(), (std::vector<std::string>{"TV", "Empty"}));
    ASSERT_EQ(m.rows().size(), 3u);
    EXPECT_EQ(m.rows()[1].number, 2);
    EXPECT_EQ(m.rows()[1].name, "VOL+");
    EXPECT_EQ(m.rows()[1].keyIndex, 2u);
    EXPECT_EQ(m.rows()[0].defaultKeyId, "1[POWER]");
    EXPECT_EQ(m.rows()[2].defaultKeyId, "4[]");
    // Page 0 is shown first, and there VOL+ has no map value and no map is active.
    EXPECT_EQ(m.rows()[1].maps[1], "");
    EXPECT_EQ(m.activeMap(), core::kNoKeyIdMap);

    m.setPage(2);
    EXPECT_EQ(m.rows()[1].maps[1], "5");
    EXPECT_EQ(m.activeMap(), 1);
    m.setPage(9); // not a page of the model: stays
    EXPECT_EQ(m.page(), 2);
    // Group 1 names nothing, so POWER's bracket becomes empty.
    m.setGroup(1);
    EXPECT_EQ(m.rows()[0].defaultKeyId, "1[]");
}

// Each case builds a fresh project and editor, types into VOL+'s map-index-1 cell on page 2 (which
// starts at 5), then applies. Surrounding spaces are trimmed and 0 to 32767 is accepted. Empty or
// blank text clears the cell to -1. A rejected text such as "-1", "32768" or "1.5" also leaves the
// cell blank and -1, not the old 5.
TEST(KeyIdMapEditorModel, TypedCellsStoreWholeNumbersOrNothing) {
    struct Case {
        const char* text;
        KeyIdMapEditorModel::CellResult result;
        std::int16_t stored;
        const char* shown;
    };
    const Case cases[] = {
        {"7", KeyIdMapEditorModel::CellResult::Stored, 7, "7"},
        {"  42 ", KeyIdMapEditorModel::CellResult::Stored, 42, "42"},
        {"0", KeyIdMapEditorModel::CellResult::Stored, 0, "0"},
        {"32767", KeyIdMapEditorModel::CellResult::Stored, 32767, "32767"},
        {"", KeyIdMapEditorModel::CellResult::Stored, -1, ""},
        {"   ", KeyIdMapEditorModel::CellResult::Stored, -1, ""},
        {"12a", KeyIdMapEditorModel::CellResult::NotANumber, -1, ""},
        {"x", KeyIdMapEditorModel::CellResult::NotANumber, -1, ""},
        {"-1", KeyIdMapEditorModel::CellResult::NotANumber, -1, ""},
        {"32768", KeyIdMapEditorModel::CellResult::NotANumber, -1, ""},
        {"1.5", KeyIdMapEditorModel::CellResult::NotANumber, -1, ""},
    };
    const auto groups = Groups();
    for (const Case& c : cases) {
        core::Project p = Model();
        KeyIdMapEditorModel m(p, groups);
        m.setPage(2);
        EXPECT_EQ(m.setCell(1, 1, c.text), c.result) << c.text;
        EXPECT_EQ(m.rows()[1].maps[1], c.shown) << c.text;
        m.applyTo(p);
        EXPECT_EQ(p.Keys[2].KeyIdMaps[2][1], c.stored) << c.text;
    }
    KeyIdMapEditorModel m(Model(), groups);
    // Row 3 is past the three shown rows and column 8 is past the map columns, so both are
    // reported OutOfRange.
    EXPECT_EQ(m.setCell(3, 0, "1"), KeyIdMapEditorModel::CellResult::OutOfRange);
    EXPECT_EQ(m.setCell(0, 8, "1"), KeyIdMapEditorModel::CellResult::OutOfRange);
}

// Ticking a map replaces the page's single tick (3 then 5), and unticking the ticked one leaves
// none. Page 2's tick on map 1 is untouched by these page 0 edits.
TEST(KeyIdMapEditorModel, OneActiveMapPerPage) {
    const auto groups = Groups();
    KeyIdMapEditorModel m(Model(), groups);
    m.setActiveMap(3, true);
    EXPECT_EQ(m.activeMap(), 3);
    m.setActiveMap(5, true);
    EXPECT_EQ(m.activeMap(), 5);
    m.setActiveMap(5, false);
    EXPECT_EQ(m.activeMap(), core::kNoKeyIdMap);
    m.setPage(2);
    EXPECT_EQ(m.activeMap(), 1); // other pages keep theirs
}

// On page 2, map column 1 already holds 5 (VOL+), so "only left keys" for that column drops 5.
// Column 0 uses nothing, and nullopt filters nothing, so both list all of group 0's IDs in order.
// Once assign puts 6 into POWER's column 0, 6 leaves column 0's list.
TEST(KeyIdMapEditorModel, OnlyLeftKeysOmitsKeyIdsTheMapUses) {
    const auto groups = Groups();
    KeyIdMapEditorModel m(Model(), groups);
    m.setPage(2);
    auto ids = [](const std::vector<KeyIdMapEditorModel::SourceEntry>& list) {
        std::vector<int> v;
        for (const auto& e : list)
            v.push_back(e.keyId);
        return v;
    };
    EXPECT_EQ(ids(m.sourceList(false, 1)), (std::vector<int>{1, 3, 5, 6}));
    EXPECT_EQ(m.sourceList(false, 1)[2].text, "5[MUTE]");
    EXPECT_EQ(ids(m.sourceList(true, 1)), (std::vector<int>{1, 3, 6}));    // 5 is used in map 2
    EXPECT_EQ(ids(m.sourceList(true, 0)), (std::vector<int>{1, 3, 5, 6})); // not in map 1
    EXPECT_EQ(ids(m.sourceList(true, std::nullopt)), (std::vector<int>{1, 3, 5, 6}));
    m.assign(0, 0, 6);
    EXPECT_EQ(m.rows()[0].maps[0], "6");
    EXPECT_EQ(ids(m.sourceList(true, 0)), (std::vector<int>{1, 3, 5}));
    // A group with no names and an index past the groups both give an empty source list.
    m.setGroup(1);
    EXPECT_TRUE(m.sourceList(false, 0).empty());
    m.setGroup(7);
    EXPECT_TRUE(m.sourceList(false, 0).empty());
}

// The first editor is destroyed without applyTo, so the project still equals its copy. The second
// applies POWER's page-0 cell and page 0's active map, while VOL+'s page-2 value 5, which it never
// touched, survives.
TEST(KeyIdMapEditorModel, EditsReachTheProjectOnlyThroughApply) {
    const auto groups = Groups();
    const core::Project before = Model();
    core::Project p = before;
    {
        KeyIdMapEditorModel m(p, groups);
        m.setCell(0, 4, "9");
        m.setActiveMap(2, true);
        EXPECT_TRUE(m.modified());
    } // Cancel: dropped
    EXPECT_EQ(p, before);
    KeyIdMapEditorModel m(p, groups);
    m.setCell(0, 4, "9");
    m.setActiveMap(2, true);
    m.applyTo(p);
    EXPECT_EQ(p.Keys[0].KeyIdMaps[0][4], 9);
    EXPECT_EQ(p.KeyIdMap[0], 2);
    EXPECT_EQ(p.Keys[2].KeyIdMaps[2][1], 5);
}
