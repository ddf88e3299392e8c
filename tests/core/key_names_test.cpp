// KeyCare files and the two key-name tables: hand-made file bytes, building a model's aliases
// when it has no file, the keyname.ini groups and the name matching rules.

#include "ModelTestSupport.h"
#include "base/TextCodec.h"
#include "core/KeyCareFile.h"
#include "core/KeyNameStore.h"
#include "core/ModelFile.h"

#include <gtest/gtest.h>

using namespace ir::core;
using namespace ir::core::testing;

namespace {

// Builds the expected entry: Names[0] holds the main name and Names[k] for k > 0 the aliases, the
// rest left empty, so == compares every name slot.
KeyCareEntry Record(std::uint8_t keyId, std::initializer_list<std::pair<int, const char*>> names) {
    KeyCareEntry r;
    r.KeyId = keyId;
    for (const auto& [k, name] : names)
        r.Names[static_cast<std::size_t>(k)] = name;
    return r;
}

// Two records: KeyID 11 "POWER" with alias 1 "ON/OFF"; no KeyID, "电视" (GB18030), alias 31 "X".
std::vector<std::uint8_t> KeyCareFixture() {
    // Offsets follow an 8-byte header (count 2, size field 970) and 481-byte records, each a KeyID
    // byte and 32 names of 15 bytes: alias 1 of the first record sits at 9 + 15 = 24, the second
    // record at 8 + 481 = 489, its alias 31 at 490 + 31 × 15 = 955, and 8 + 2 × 481 = 970.
    return Filled(970, {{0, "02 00 00 00 CA 03 00 00"},
                        {8, "0B 05 50 4F 57 45 52"},
                        {24, "06 4F 4E 2F 4F 46 46"},
                        {489, "FF 04 B5 E7 CA D3"},
                        {955, "01 58"}});
}

// Writing the two read records gives back the fixture byte for byte; an empty list writes only the
// header, count 0 and size field 8.
TEST(KeyCareFile, ReadsHandMadeRecordsAndWritesThemBack) {
    const auto file = KeyCareFixture();
    KeyCareEntries items;
    ASSERT_EQ(ReadKeyCareFile(file, items), KeyCareResult::Ok);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], Record(11, {{0, "POWER"}, {1, "ON/OFF"}}));
    EXPECT_EQ(items[1], Record(0xFF, {{0, "电视"}, {31, "X"}}));
    EXPECT_EQ(WriteKeyCareFile(items), file);
    EXPECT_EQ(WriteKeyCareFile({}), Hex("00 00 00 00 08 00 00 00"));
}

TEST(KeyCareFile, DamagedFilesAreNotRead) {
    struct Case {
        const char* what;
        std::vector<Patch> patches;
        std::size_t size;
        KeyCareResult expected;
    };
    // A size field that differs from the file length gives SizeMismatch, as with 7 bytes, a field
    // of 971, a 971-byte file or a negative field; a count that is negative or needs more records
    // than 970 bytes hold, such as 3 × 481 + 8 = 1451, gives Damaged.
    const std::vector<Case> cases{
        {"7 bytes", {}, 7, KeyCareResult::SizeMismatch},
        {"size field one too large", {{4, "CB 03 00 00"}}, 970, KeyCareResult::SizeMismatch},
        {"file one byte longer", {}, 971, KeyCareResult::SizeMismatch},
        {"count past the file", {{0, "03 00 00 00"}}, 970, KeyCareResult::Damaged},
        {"negative count", {{0, "FF FF FF FF"}}, 970, KeyCareResult::Damaged},
        {"huge count", {{0, "FF FF FF 7F"}}, 970, KeyCareResult::Damaged},
        {"negative size", {{4, "FF FF FF FF"}}, 970, KeyCareResult::SizeMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = KeyCareFixture();
        Apply(file, 0, c.patches);
        // resize runs after the patches, so the 7-byte case cuts into the header and the 971-byte
        // case adds one zero byte behind a size field of 970.
        file.resize(c.size);
        // items starts non-empty, so each failing read is shown to leave it as it was rather than
        // cleared.
        KeyCareEntries items{Record(1, {{0, "KEEP"}})};
        EXPECT_EQ(ReadKeyCareFile(file, items), c.expected);
        EXPECT_EQ(items, KeyCareEntries{Record(1, {{0, "KEEP"}})});
    }
}

TEST(KeyCareFile, FileNamesCarryTheModelIdInUpperCaseHex) {
    // The id becomes four upper-case hex digits, zero-padded, so 0x7 gives 0007.
    EXPECT_EQ(KeyCareFileName(0x0123), "data\\KeyCare0123.bin");
    EXPECT_EQ(KeyCareFileName(0xABCD), "data\\KeyCareABCD.bin");
    EXPECT_EQ(KeyCareFileName(0x7), "data\\KeyCare0007.bin");
}

class KeyCareStore : public ::testing::Test {
  protected:
    // Only the first three keys count, so Keys[3] never reaches the store; DefaultKeyIdPlus1 less
    // one names the generic record a key takes aliases from, 12 for POWER giving KeyID 11 and 6
    // for MUTE giving 5, while 0 gives none.
    void SetUp() override {
        store.setAppFolder(folder.path());
        ModelRecord rec;
        rec.ModelId = 0x0123;
        rec.KeyEntryCount = 3;
        rec.Keys[0] = {.Name = "POWER", .KeyId = 1, .DefaultKeyIdPlus1 = 12};
        // 15 bytes in GB18030: cutting it to 14 must not split the last character.
        rec.Keys[1] = {.Name = "A静音静音静音静", .KeyId = 2, .DefaultKeyIdPlus1 = 0};
        rec.Keys[2] = {.Name = "MUTE", .KeyId = 3, .DefaultKeyIdPlus1 = 6};
        rec.Keys[3] = {.Name = "NOT COUNTED", .KeyId = 4, .DefaultKeyIdPlus1 = 7};
        folder.put("model.RMF", WriteModelFile({rec}, kModelLayoutF003));
    }
    TempAppFolder folder;
    KeyNameStore store;
};

TEST_F(KeyCareStore, ModelWithoutItsFileGetsItsKeyNamesAndTheGenericAliases) {
    folder.put("KeyCare.bin",
               WriteKeyCareFile({
                   Record(11, {{0, "IGNORED"}, {1, "ON/OFF"}, {2, "power"}, {3, "   "}, {4, "PWR"}}),
                   Record(0x63, {{1, "NOPE"}}),
                   Record(5, {{1, "SILENCE"}}),
               }));
    store.LoadKeyCare(0x0123);
    // One item per counted key, in key order, named by the key itself, so the generic record's own
    // main name IGNORED is dropped and the record for KeyID 0x63 is used by no key.
    ASSERT_EQ(store.KeyCareItems.size(), 3u);
    // The alias equal to the key's own name is not repeated; the blank one takes no place.
    EXPECT_EQ(store.KeyCareItems[0], Record(11, {{0, "POWER"}, {1, "ON/OFF"}, {2, "PWR"}}));
    // The 15-byte name is cut to 13 bytes, not 14, since byte 14 would be half of the last
    // two-byte character; with no default the entry gets KeyID 0xFF and no aliases.
    EXPECT_EQ(store.KeyCareItems[1], Record(0xFF, {{0, "A静音静音静音"}}));
    EXPECT_EQ(store.KeyCareItems[2], Record(5, {{0, "MUTE"}, {1, "SILENCE"}}));
    // Building the items from the model writes no per-model file.
    EXPECT_FALSE(std::filesystem::exists(folder.data("KeyCare0123.bin")));
}

TEST_F(KeyCareStore, SavedFileIsLoadedAndDamagedFilesChangeNothing) {
    const KeyCareEntries saved{Record(11, {{0, "POWER"}, {1, "ON/OFF"}})};
    // The saved file holds exactly WriteKeyCareFile's bytes, and loading then reads it back in
    // place of building the items from the model.
    ASSERT_TRUE(store.SaveKeyCare(saved, 0x0123));
    EXPECT_EQ(folder.get("KeyCare0123.bin"), WriteKeyCareFile(saved));
    store.LoadKeyCare(0x0123);
    EXPECT_EQ(store.KeyCareItems, saved);

    const KeyCareEntries previous{Record(7, {{0, "PREVIOUS"}})};
    auto wrongSize = WriteKeyCareFile({Record(1, {{0, "X"}})});
    // Flipping the low bit of the size field makes it disagree with the file length, a
    // SizeMismatch case.
    wrongSize[4] ^= 1;
    for (const auto& damaged : {std::vector<std::uint8_t>(7, 0), wrongSize}) {
        // The items are reset before each try, so the check shows that a damaged file leaves the
        // previous list untouched rather than emptied.
        store.KeyCareItems = previous;
        folder.put("KeyCare0123.bin", damaged);
        store.LoadKeyCare(0x0123);
        EXPECT_EQ(store.KeyCareItems, previous);
    }
    // A damaged generic file merges nothing.
    std::filesystem::remove(folder.data("KeyCare0123.bin"));
    folder.put("KeyCare.bin", wrongSize);
    store.LoadKeyCare(0x0123);
    // With neither file usable, the items come from the model alone, and POWER gets no alias.
    EXPECT_EQ(store.KeyCareItems[0], Record(11, {{0, "POWER"}}));
}

TEST(KeyNameMatching, AliasesAreLookedUpOneSided) {
    KeyNameStore store;
    store.KeyCareItems = {
        Record(11, {{0, "POWER"}, {1, "ON/OFF"}, {5, "MUTE"}}),
        Record(12, {{0, "VOL+"}, {1, "VOLUME UP"}}),
        Record(13, {{0, "Mute"}}),
    };
    // Lookups trim spaces and ignore case.
    EXPECT_EQ(store.FindKeyCareItem("power"), 0);
    EXPECT_EQ(store.FindKeyCareItem(" vol+ "), 1);
    EXPECT_EQ(store.FindKeyCareItem("Volume Up"), 1);
    EXPECT_EQ(store.FindKeyCareItem("MUTE"), 2); // a main name beats an earlier record's alias
    // A blank name, or a name in no record, gives -1.
    EXPECT_EQ(store.FindKeyCareItem("   "), -1);
    EXPECT_EQ(store.FindKeyCareItem("PWR"), -1);
    // IsNameInKeyCareItem looks in one record by index; index 3 is past the three records and
    // gives false.
    EXPECT_TRUE(store.IsNameInKeyCareItem("on/off", 0));
    EXPECT_FALSE(store.IsNameInKeyCareItem("on/off", 3));

    struct Case {
        const char* a;
        const char* b;
        bool match;
    };
    // The cases show that a name in no record, such as PWR, matches only an equal name of any
    // case, and that a blank name matches nothing.
    const Case cases[] = {
        {"Power", "POWER", true},
        {"ON/OFF", "power", true},
        {"power", "ON/OFF", true},
        {"VOL+", "volume up", true},
        {"PWR", "pwr", true},
        {"PWR", "POWER", false},
        {"POWER", "VOL+", false},
        {" ", " ", false},
        {"", "POWER", false},
        // MUTE is an alias of POWER, but looked up it finds the record named Mute.
        {"POWER", "MUTE", true},
        {"MUTE", "POWER", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store.KeyNamesMatch(c.a, c.b), c.match) << c.a << " / " << c.b;
}

class KeyNameGroups : public ::testing::Test {
  protected:
    TempAppFolder folder;
    KeyNameStore store;
};

TEST_F(KeyNameGroups, GroupsWithEmptyNamesAreSkippedAndLookupsStayInRange) {
    // count=4 reads entries 0 to 3: entry 1 is empty and skipped, " DVD " becomes DVD, and 4=VCR
    // lies past the count; the section [dvd] still fills group DVD, so section names are matched
    // without case.
    folder.putText("KEYNAME.INI", "[option]\r\ncount=4\r\n0=TV\r\n1=\r\n2= DVD \r\n4=VCR\r\n"
                                  "[TV]\r\n0=POWER\r\n5=VOL+\r\n[dvd]\r\n0=Power\r\n85=LAST\r\n");
    store.LoadKeyNames(folder.path());
    ASSERT_EQ(store.KeyNameGroups.size(), 2u);
    EXPECT_EQ(store.KeyNameGroups[0].GroupName, "TV");
    EXPECT_EQ(store.KeyNameGroups[1].GroupName, "DVD");

    // Columns run 0 to 85; an unset slot, a column of 86 or -1, or a group index past the two
    // loaded each give an empty name.
    EXPECT_EQ(store.GetKeyName(0, 5), "VOL+");
    EXPECT_EQ(store.GetKeyName(1, 85), "LAST");
    EXPECT_EQ(store.GetKeyName(0, 1), "");
    EXPECT_EQ(store.GetKeyName(0, 86), "");
    EXPECT_EQ(store.GetKeyName(0, -1), "");
    EXPECT_EQ(store.GetKeyName(2, 0), "");

    // The first group whose name occurs in the text is returned, so TV/DVD, holding both, gives 0.
    EXPECT_EQ(store.IndexOfKeyNameGroup("SONY DVD PLAYER"), 1);
    EXPECT_EQ(store.IndexOfKeyNameGroup("TV/DVD"), 0);
    EXPECT_EQ(store.IndexOfKeyNameGroup("dvd"), -1); // the text is expected in upper case
    EXPECT_EQ(store.IndexOfKeyNameGroup("VCR"), -1);

    // A name is in a column when a group has it there, case-blind, so power matches TV's POWER in
    // column 0 and VOL+ sits only in column 5.
    EXPECT_TRUE(store.IsKeyNameInColumn("power", 0));
    EXPECT_TRUE(store.IsKeyNameInColumn("VOL+", 5));
    EXPECT_FALSE(store.IsKeyNameInColumn("VOL+", 0));
    EXPECT_FALSE(store.IsKeyNameInColumn("POWER", 86));
    EXPECT_FALSE(store.IsKeyNameInColumn(" ", 1)); // column 1 holds only empty names

    // Loading with no file clears the groups of the earlier load instead of keeping them.
    std::filesystem::remove(folder.data("KEYNAME.INI"));
    store.LoadKeyNames(folder.path());
    EXPECT_TRUE(store.KeyNameGroups.empty());
    EXPECT_FALSE(store.IsKeyNameInColumn("POWER", 0));
}

TEST_F(KeyNameGroups, SavedGroupsLoadBackAndTheFileIsGb18030) {
    KeyNameGroup tv{.GroupName = "电视"};
    tv.KeyNames[0] = "电源";
    tv.KeyNames[85] = "LAST";
    KeyNameGroup dvd{.GroupName = "DVD"};
    dvd.KeyNames[3] = "PLAY";
    store.KeyNameGroups = {tv, dvd};
    // The file is written in GB18030, so the group header is searched for as its GB18030 bytes,
    // and loading gives back equal groups, columns 0 and 85 included.
    ASSERT_TRUE(store.SaveKeyNames(folder.path()));
    const auto bytes = folder.get("keyname.ini");
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find(ir::base::utf8ToGb("[电视]")), std::string::npos);

    KeyNameStore loaded;
    loaded.LoadKeyNames(folder.path());
    EXPECT_EQ(loaded.KeyNameGroups, store.KeyNameGroups);
}

} // namespace
