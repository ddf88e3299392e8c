// The factory code database: keysData.rif and remote.db read from hand-made bytes, damaged files,
// the writers, the code-number display form, the keys of a code set and the model search keys.

#include "../engine/TestLibrary.h"
#include "ModelTestSupport.h"
#include "base/Compression.h"
#include "core/CodeNumberForm.h"
#include "core/FactoryDb.h"
#include "core/KeyNameStore.h"
#include "core/MessageReporter.h"
#include "engine/EngineState.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ir::core;
using namespace ir::core::testing;
using ir::engine::Int32List;

namespace {

// The loaders accept only zlib streams, so every inflated fixture passes through this before it is
// read; a raw deflate stream of the same bytes is refused as unreadable.
std::vector<std::uint8_t> Zlib(std::span<const std::uint8_t> inflated) {
    return ir::base::deflateAll(inflated, ir::base::ZFormat::Zlib);
}

// keysData.rif inflated, 2035 bytes: flag on, two groups, a 3-byte block after the header.
// Group 1: an empty record; code "01234" with one key (PID0051, KeyID 12, parameters 0x12, 0x34,
// 0xFFFFFFFF, 0x80000000, then 0) and two bytes past its key; code "77777" without keys.
// Group 2: code text "ABCD" with one key; code "950" (length 3, then stray "XY") with one key
// (PID0002, KeyID 3, parameters 1, 2, then 0).
std::vector<std::uint8_t> KeysDataFixture() {
    // The load test compares KeysDbStream with these bytes exactly, so every offset patched here
    // must stay inside the 2035-byte length.
    return Filled(2035, {
                            {0, "52 49 46 00"},
                            {98, "F3 07 00 00"},
                            {102, "01"},
                            {103, "02 00 00 00"},
                            {107, "03 00 00 00"},
                            {111, "FF FF FF FF"},
                            {236, "AA BB CC"},
                            // group 1: head 239 .. 1039
                            {239, "EE EE EE EE"},
                            {1036, "EE EE EE EE"},
                            {1040, "02 00 00 00 DD DD"},
                            {1046, "03 00 00 00"},
                            {1050, "00 00 00 00"},
                            {1054, "33 00 00 00"},
                            {1058, "05 30 31 32 33 34 01"},
                            {1065, "07 50 49 44 30 30 35 31 00 0C"},
                            {1075, "12 00 00 00 34 00 00 00 FF FF FF FF 00 00 00 80"},
                            {1107, "99 99"},
                            {1109, "07 00 00 00"},
                            {1113, "05 37 37 37 37 37 00"},
                            // group 2: head 1120 .. 1920
                            {1120, "EE"},
                            {1921, "00 00 00 00"},
                            {1925, "02 00 00 00"},
                            {1929, "31 00 00 00"},
                            {1933, "04 41 42 43 44 00 01"},
                            {1940, "07 50 49 44 30 30 35 31 00 01"},
                            {1982, "31 00 00 00"},
                            {1986, "03 39 35 30 58 59 01"},
                            {1993, "07 50 49 44 30 30 30 32 00 03"},
                            {2003, "01 00 00 00 02 00 00 00"},
                        });
}

// Only the leading Params slots are overwritten; the remaining slots keep what FactoryKey's own
// initialisation gives, and the expected keys in the tests compare against those values too.
FactoryKey Item(const char* id, std::uint8_t keyIndex, std::vector<std::uint32_t> params) {
    FactoryKey item;
    item.ProtocolId = id;
    item.KeyIndex = keyIndex;
    std::copy(params.begin(), params.end(), item.Params.begin());
    return item;
}

// remote.db inflated, 275 bytes, version 0x12345678: device types "TV", "DVD"; brands "索尼"
// (GB18030 CB F7 C4 E1, first model 0) and "ACME" (first model 2); models "KDL-32EX" (brand 0,
// type 0, code 1234), "rc-5 .x" (brand 0, type 1, code 950), "A1" (brand 1, type 5, code 12345).
std::vector<std::uint8_t> RemoteDbFixture() {
    // The writer test requires BuildRemoteDb to reproduce these bytes exactly, so a change here
    // must be matched in RemoteDbFixtureTables and in the writer's output.
    return Filled(275, {
                           {0, "78 56 34 12 02 00 00 00 02 00 00 00 03 00 00 00 13 01 00 00"},
                           {20, "02 54 56"},
                           {29, "03 44 56 44"},
                           {38, "04 CB F7 C4 E1"},
                           {67, "00 00 00 00"},
                           {71, "04 41 43 4D 45"},
                           {100, "02 00 00 00"},
                           {104, "00 00 00 00 08 4B 44 4C 2D 33 32 45 58"},
                           {157, "00 00 D2 04"},
                           {161, "00 00 00 00 07 72 63 2D 35 20 2E 78"},
                           {214, "01 00 B6 03"},
                           {218, "01 00 00 00 02 41 31"},
                           {271, "05 00 39 30"},
                       });
}

// The same tables serve both directions: the reader's result is compared against them, and the
// writer turns them back into the fixture bytes.
FactoryIndex RemoteDbFixtureTables() {
    FactoryIndex db;
    db.Devices = {{"TV"}, {"DVD"}};
    db.Brands = {{"索尼", 0}, {"ACME", 2}};
    db.Models = {{0, "KDL-32EX", 0, 1234}, {0, "rc-5 .x", 1, 950}, {1, "A1", 5, 12345}};
    return db;
}

// Every message the core shows during a test.
class MessageCapture {
  public:
    // The second argument of the handler is ignored, and texts are kept in the order the core
    // reports them, so a test can compare the whole sequence at once.
    MessageCapture() {
        reporter.setHandler([this](std::string_view text, std::string_view) { texts.emplace_back(text); });
    }
    // Handed to FactoryDb::setReporter, so the database reports through this capture and not
    // through any default handler.
    MessageReporter reporter;
    std::vector<std::string> texts;
};

// ---------------------------------------------------------------------------------------------
// keysData.rif

TEST(KeysDatabase, ReadsHandMadeFile) {
    // The fixture's size is checked first, so a patch that grows the buffer shows up as a fixture
    // error rather than as a loader failure.
    const auto inflated = KeysDataFixture();
    ASSERT_EQ(inflated.size(), 2035u);
    TempAppFolder folder;
    folder.put("keysData.rif", Zlib(inflated));

    FactoryDb db;
    // The list starts non-empty to show that a load replaces the list's contents rather than
    // appending to them.
    Int32List numbers = {7};
    ASSERT_EQ(db.LoadKeysDatabase(numbers, folder.data("keysData.rif")), FactoryDbResult::Ok);
    // Not listed: the empty record, the code without keys and the code text that is not decimal.
    EXPECT_EQ(numbers, (Int32List{1234, 950}));
    // The loader keeps the whole inflated file; later lookups search this stream instead of a
    // parsed copy.
    EXPECT_TRUE(std::ranges::equal(db.KeysDbStream, inflated));

    FactoryKeys items;
    // The lookup searches the stored stream and fills items with the keys of the first matching
    // record.
    db.FindKeysForCode(1234, items);
    EXPECT_EQ(items, (FactoryKeys{Item("PID0051", 12, {0x12, 0x34, 0xFFFFFFFF, 0x80000000})}));
    db.FindKeysForCode(950, items);
    EXPECT_EQ(items, (FactoryKeys{Item("PID0002", 3, {1, 2})}));
    // The same vector is reused, so an empty result here also shows that a lookup with no match
    // clears the output.
    db.FindKeysForCode(4321, items);
    EXPECT_TRUE(items.empty());

    FactoryCodeSets groups;
    // Unlike the number list, the full listing includes the keyless code 77777, in file order
    // across both groups; it still leaves out the empty record and the non-decimal code text.
    db.LoadAllCodeGroups(groups);
    EXPECT_EQ(groups, (FactoryCodeSets{
                          {1234, {Item("PID0051", 12, {0x12, 0x34, 0xFFFFFFFF, 0x80000000})}},
                          {77777, {}},
                          {950, {Item("PID0002", 3, {1, 2})}},
                      }));
}

// A file whose only group has the flag off is read as head and block alone, so the load succeeds
// with an empty list.
TEST(KeysDatabase, GroupsWithoutTheFlagCarryNoRecords) {
    // One group, flag off: head and block only, so nothing after the block is a record count.
    const auto inflated = Filled(1041, {{98, "11 04 00 00"}, {102, "00"}, {103, "01 00 00 00"}});
    FactoryDb db;
    Int32List numbers = {7};
    EXPECT_EQ(db.LoadKeysDatabaseBytes(numbers, Zlib(inflated)), FactoryDbResult::Ok);
    EXPECT_TRUE(numbers.empty());
}

// Two groups hold code 500: the number list keeps both entries, but a lookup returns only the keys
// of the first record.
TEST(KeysDatabase, FirstRecordOfANumberWins) {
    const FactoryCodeSets first = {{500, {Item("PID0001", 1, {1})}}};
    const FactoryCodeSets second = {{600, {Item("PID0002", 2, {2})}}, {500, {Item("PID0003", 3, {3})}}};
    FactoryDb db;
    Int32List numbers;
    ASSERT_EQ(db.LoadKeysDatabaseBytes(numbers, WriteKeysDataFile({first, second})), FactoryDbResult::Ok);
    // Duplicates stay in the list in file order, 500 from the first group, then 600 and 500 from
    // the second.
    EXPECT_EQ(numbers, (Int32List{500, 600, 500}));
    FactoryKeys items;
    db.FindKeysForCode(500, items);
    EXPECT_EQ(items, first[0].Items);
}

// One named corruption: the patches are applied to KeysDataFixture before compression.
struct DamagedKeysData {
    const char* name;
    std::vector<Patch> patches;
};

class KeysDatabaseDamaged : public ::testing::TestWithParam<DamagedKeysData> {};

// Each case damages a single field; the load must report Unreadable and leave the number list
// empty, even though the list held 7 beforehand.
TEST_P(KeysDatabaseDamaged, GivesOneAndNoNumbers) {
    auto inflated = KeysDataFixture();
    Apply(inflated, 0, GetParam().patches);
    FactoryDb db;
    Int32List numbers = {7};
    EXPECT_EQ(db.LoadKeysDatabaseBytes(numbers, Zlib(inflated)), FactoryDbResult::Unreadable);
    EXPECT_TRUE(numbers.empty());
}

// The lambda turns each case's name into the test-name suffix, so gtest names must stay unique and
// identifier-like.
INSTANTIATE_TEST_SUITE_P(
    Fields, KeysDatabaseDamaged,
    ::testing::Values(DamagedKeysData{"SizeFieldOneShort", {{98, "F2 07 00 00"}}},
                      DamagedKeysData{"SizeFieldOneLong", {{98, "F4 07 00 00"}}},
                      DamagedKeysData{"GroupCountPastTheData", {{103, "03 00 00 00"}}},
                      DamagedKeysData{"HugeGroupCount", {{103, "FF FF FF FF"}}},
                      DamagedKeysData{"HeaderBlockPastTheData", {{107, "FF FF FF FF"}}},
                      DamagedKeysData{"GroupBlockPastTheData", {{1040, "00 10 00 00"}}},
                      DamagedKeysData{"RecordCountPastTheData", {{1925, "03 00 00 00"}}},
                      DamagedKeysData{"HugeRecordCount", {{1046, "FF FF FF FF"}}},
                      DamagedKeysData{"RecordLengthPastTheData", {{1982, "32 00 00 00"}}},
                      DamagedKeysData{"RecordTooShortForItsKeys", {{1064, "02"}}},
                      DamagedKeysData{"RecordShorterThanItsHead", {{1109, "03 00 00 00"}}}),
    [](const ::testing::TestParamInfo<DamagedKeysData>& info) { return std::string(info.param.name); });

// Bytes that never inflate to a usable file all give Unreadable: nothing, plain text, a zlib
// stream cut in half, raw deflate, and an inflated file shorter than the header.
TEST(KeysDatabase, UnreadableFilesGiveOne) {
    TempAppFolder folder;
    const auto zlib = Zlib(KeysDataFixture());
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> files = {
        {"empty", {}},
        {"text", Hex("68 65 6C 6C 6F")},
        {"truncated", {zlib.begin(), zlib.begin() + static_cast<std::ptrdiff_t>(zlib.size() / 2)}},
        {"raw deflate", ir::base::deflateAll(KeysDataFixture(), ir::base::ZFormat::Raw)},
        {"shorter than the header", Zlib(std::vector<std::uint8_t>(100, 0))},
    };
    for (const auto& [name, bytes] : files) {
        folder.put("keysData.rif", bytes);
        FactoryDb db;
        Int32List numbers = {7};
        EXPECT_EQ(db.LoadKeysDatabase(numbers, folder.data("keysData.rif")), FactoryDbResult::Unreadable)
            << name;
        EXPECT_TRUE(numbers.empty()) << name;
    }
    // A path to a file that does not exist takes the same Unreadable path as a damaged file.
    FactoryDb db;
    Int32List numbers;
    EXPECT_EQ(db.LoadKeysDatabase(numbers, folder.data("missing.rif")), FactoryDbResult::Unreadable);
}

// The inflated size is one byte over kMaxFactoryDbBytes; the load is refused and no stream is
// kept, unlike the size-field failure below.
TEST(KeysDatabase, StreamInflatingPastTheCapIsRefused) {
    const std::vector<std::uint8_t> huge(kMaxFactoryDbBytes + 1, 0);
    FactoryDb db;
    Int32List numbers;
    EXPECT_EQ(db.LoadKeysDatabaseBytes(numbers, Zlib(huge)), FactoryDbResult::Unreadable);
    EXPECT_TRUE(db.KeysDbStream.empty());
}

// With a size field of zero the load fails, yet the inflated stream is kept, so later queries run
// against bad data and must fail without returning anything.
TEST(KeysDatabase, SearchInAStreamWithAWrongSizeFieldReportsAndFindsNothing) {
    auto inflated = KeysDataFixture();
    Apply(inflated, 0, std::vector<Patch>{{98, "00 00 00 00"}});
    FactoryDb db;
    Int32List numbers;
    ASSERT_EQ(db.LoadKeysDatabaseBytes(numbers, Zlib(inflated)), FactoryDbResult::Unreadable);
    ASSERT_FALSE(db.KeysDbStream.empty()); // the inflated file stays, as loaded

    MessageCapture messages;
    db.setReporter(messages.reporter);
    // The output is filled beforehand to show that a failed search clears it.
    FactoryKeys items = {Item("PID0001", 1, {})};
    db.FindKeysForCode(1234, items);
    EXPECT_TRUE(items.empty());
    FactoryCodeSets groups = {{1, {}}};
    db.LoadAllCodeGroups(groups);
    EXPECT_TRUE(groups.empty());
    // Each of the two queries reports the same text once, so one message per failed query.
    EXPECT_EQ(messages.texts, (std::vector<std::string>{"sys file keysdb:error!", "sys file keysdb:error!"}));
}

// An empty middle group and a keyless code 42 are included: 42 is left out of the number list but
// appears in the full listing, which must equal all groups flattened in order.
TEST(KeysDatabase, WriterRoundTrip) {
    const std::vector<FactoryCodeSets> groups = {
        {{0, {Item("PID0051", 0, {0, 1, 2, 3, 4, 5, 6, 7})}},
         {99999, {Item("PID0045", 85, {0xFFFFFFFF}), Item("PID0119", 255, {}), Item("PID0051", 7, {9})}}},
        {},
        {{42, {}}, {5000, {Item("PID5000", 1, {0x80000000})}}},
    };
    FactoryDb db;
    Int32List numbers;
    ASSERT_EQ(db.LoadKeysDatabaseBytes(numbers, WriteKeysDataFile(groups)), FactoryDbResult::Ok);
    // Code 0 and code 99999 both survive the round trip, so the writer accepts both ends of the
    // range it allows.
    EXPECT_EQ(numbers, (Int32List{0, 99999, 5000}));
    FactoryCodeSets all;
    db.LoadAllCodeGroups(all);
    FactoryCodeSets expected;
    for (const auto& group : groups)
        expected.insert(expected.end(), group.begin(), group.end());
    EXPECT_EQ(all, expected);
}

// The writer refuses a code of 100000 or -1 with out_of_range, and a code set of 256 keys with
// length_error, before any bytes are produced.
TEST(KeysDatabase, WriterRefusesWhatARecordCannotHold) {
    EXPECT_THROW(BuildKeysData({{{100000, {}}}}), std::out_of_range);
    EXPECT_THROW(BuildKeysData({{{-1, {}}}}), std::out_of_range);
    FactoryCodeSet tooMany{1, FactoryKeys(256, Item("PID0051", 0, {}))};
    EXPECT_THROW(BuildKeysData({{tooMany}}), std::length_error);
}

// ---------------------------------------------------------------------------------------------
// remote.db

TEST(RemoteDatabase, ReadsHandMadeFile) {
    // LoadRemoteDatabase reads the file, sets CodeDbVersion and fills the given index, here the
    // database's own RemoteDb.
    TempAppFolder folder;
    folder.put("remote.db", Zlib(RemoteDbFixture()));
    FactoryDb db;
    ASSERT_EQ(db.LoadRemoteDatabase(folder.data("remote.db"), db.RemoteDb), FactoryDbResult::Ok);
    EXPECT_EQ(db.CodeDbVersion, 0x12345678u);
    const FactoryIndex expected = RemoteDbFixtureTables();
    EXPECT_EQ(db.RemoteDb.Devices, expected.Devices);
    EXPECT_EQ(db.RemoteDb.Brands, expected.Brands);
    EXPECT_EQ(db.RemoteDb.Models, expected.Models);
    // One search key is built for each model, even though SearchIgnoreChars is left at its
    // default.
    EXPECT_EQ(db.RemoteDb.SearchKeys.size(), 3u);

    EXPECT_EQ(db.DeviceTypeName(1), "DVD");
    // Model 2 names device type 5 while only two types exist, so the name lookup gives an empty
    // string instead of failing.
    EXPECT_EQ(db.DeviceTypeName(db.RemoteDb.Models[2].DeviceIndex), "");
    EXPECT_EQ(db.DeviceTypeName(-1), "");
    EXPECT_EQ(db.BrandName(0), "索尼");
    // Only brands 0 and 1 exist, so index 2 gives an empty name.
    EXPECT_EQ(db.BrandName(2), "");
    // Brand 0's run of models starts at model 0 and covers models 0 and 1; brand 1's run is model
    // 2 alone, giving 2 + 1.
    EXPECT_EQ(db.CodeCount(), 2 + 1);
}

// Byte-for-byte equality ties the writer's layout to the reader's: both rest on the same fixture.
TEST(RemoteDatabase, WriterGivesTheHandMadeBytes) {
    EXPECT_EQ(BuildRemoteDb(RemoteDbFixtureTables(), 0x12345678), RemoteDbFixture());
}

// Names longer than their fields are cut by the writer, and the read-back shows how much remains:
// SATELLITE becomes 8 characters, and 30 B's become 28.
TEST(RemoteDatabase, WriterCutsNamesToTheirFields) {
    FactoryIndex tables;
    tables.Devices = {{"SATELLITE"}};
    tables.Brands = {{std::string(30, 'B'), 0}};
    // 25 two-byte GB18030 characters: the cut falls between two, never inside one.
    std::string chinese;
    for (int i = 0; i < 25; ++i)
        chinese += "电";
    tables.Models = {{0, chinese, 0, 65535}};
    // WriteRemoteDbFile gives the compressed file, so the names are checked after a full write,
    // compress and read cycle.
    FactoryDb db;
    ASSERT_EQ(db.LoadRemoteDatabaseBytes(WriteRemoteDbFile(tables, 7), db.RemoteDb), FactoryDbResult::Ok);
    EXPECT_EQ(db.RemoteDb.Devices[0].Name, "SATELLIT");
    EXPECT_EQ(db.RemoteDb.Brands[0].Name, std::string(28, 'B'));
    std::string cut;
    for (int i = 0; i < 24; ++i)
        cut += "电";
    // Of the 25 two-byte characters, 24 survive; the cut never leaves half a character behind.
    EXPECT_EQ(db.RemoteDb.Models[0].Name, cut);
    // The largest code value tried, 65535, reads back whole.
    EXPECT_EQ(db.RemoteDb.Models[0].CodeNumber, 65535);
}

// The size field lets a case shorten or lengthen the inflated fixture before its patches are
// applied.
struct DamagedRemoteDb {
    const char* name;
    std::vector<Patch> patches;
    std::size_t size; // of the inflated data
    FactoryDbResult result;
};

class RemoteDatabaseDamaged : public ::testing::TestWithParam<DamagedRemoteDb> {};

// A good database is loaded first, so each case also proves that a failed load clears earlier
// tables and the version instead of leaving them in place.
TEST_P(RemoteDatabaseDamaged, GivesItsCodeAndLeavesNothing) {
    const DamagedRemoteDb& c = GetParam();
    auto inflated = RemoteDbFixture();
    // Resizing to 276 adds a trailing byte; resizing to 12 cuts into the header.
    inflated.resize(c.size);
    Apply(inflated, 0, c.patches);
    FactoryDb db;
    // A database loaded before: a failed load leaves no tables and no version.
    ASSERT_EQ(db.LoadRemoteDatabaseBytes(Zlib(RemoteDbFixture()), db.RemoteDb), FactoryDbResult::Ok);
    EXPECT_EQ(db.LoadRemoteDatabaseBytes(Zlib(inflated), db.RemoteDb), c.result);
    EXPECT_TRUE(db.RemoteDb.Devices.empty());
    EXPECT_TRUE(db.RemoteDb.Brands.empty());
    EXPECT_TRUE(db.RemoteDb.Models.empty());
    EXPECT_TRUE(db.RemoteDb.SearchKeys.empty());
    EXPECT_EQ(db.CodeDbVersion, 0u);
}

// Cases where the size field and the data length disagree give SizeMismatch; counts that would run
// past the data give Unreadable.
INSTANTIATE_TEST_SUITE_P(
    Fields, RemoteDatabaseDamaged,
    ::testing::Values(
        DamagedRemoteDb{"SizeFieldOneLong", {{16, "14 01 00 00"}}, 275, FactoryDbResult::SizeMismatch},
        DamagedRemoteDb{"SizeFieldZero", {{16, "00 00 00 00"}}, 275, FactoryDbResult::SizeMismatch},
        DamagedRemoteDb{"TrailingByte", {}, 276, FactoryDbResult::SizeMismatch},
        DamagedRemoteDb{"ShorterThanTheHeader", {}, 12, FactoryDbResult::SizeMismatch},
        DamagedRemoteDb{"OneModelMoreThanTheData", {{12, "04 00 00 00"}}, 275, FactoryDbResult::Unreadable},
        DamagedRemoteDb{"HugeBrandCount", {{8, "FF FF FF FF"}}, 275, FactoryDbResult::Unreadable},
        DamagedRemoteDb{"HugeCountsEverywhere",
                        {{4, "FF FF FF FF FF FF FF FF FF FF FF FF"}},
                        275,
                        FactoryDbResult::Unreadable}),
    [](const ::testing::TestParamInfo<DamagedRemoteDb>& info) { return std::string(info.param.name); });

// Besides empty, text and a truncated stream, a file stored already inflated is unreadable too,
// since only zlib input is accepted.
TEST(RemoteDatabase, UnreadableFilesGiveOne) {
    TempAppFolder folder;
    const auto zlib = Zlib(RemoteDbFixture());
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> files = {
        {"empty", {}},
        {"text", Hex("68 65 6C 6C 6F")},
        {"truncated", {zlib.begin(), zlib.end() - 6}},
        {"inflated", RemoteDbFixture()},
    };
    for (const auto& [name, bytes] : files) {
        folder.put("remote.db", bytes);
        FactoryDb db;
        EXPECT_EQ(db.LoadRemoteDatabase(folder.data("remote.db"), db.RemoteDb), FactoryDbResult::Unreadable)
            << name;
    }
    FactoryDb db;
    EXPECT_EQ(db.LoadRemoteDatabase(folder.data("missing.db"), db.RemoteDb), FactoryDbResult::Unreadable);
    // A stream inflating to one byte past kMaxFactoryDbBytes is refused here as for keysData.rif.
    EXPECT_EQ(
        db.LoadRemoteDatabaseBytes(Zlib(std::vector<std::uint8_t>(kMaxFactoryDbBytes + 1, 0)), db.RemoteDb),
        FactoryDbResult::Unreadable);
}

// CodeCount walks each brand's run of models from its first model while the models carry that
// brand's index; a negative start or one past the last model adds nothing.
TEST(RemoteDatabase, CodeCountFollowsEachBrandsRunOfModels) {
    FactoryDb db;
    db.RemoteDb.Brands = {
        {"A", 0},  // models 0, 1 (model 2 belongs to B, model 3 is A's again but not counted)
        {"B", 2},  // model 2
        {"C", 3},  // model 3 carries brand 0: nothing
        {"D", -1}, // no first model
        {"E", 4},  // past the last model
    };
    db.RemoteDb.Models = {{0, "a1", 0, 1}, {0, "a2", 0, 2}, {1, "b1", 0, 3}, {0, "a3", 0, 4}};
    // A gives 2 (models 0 and 1), B gives 1, C gives 0 because model 3 names brand 0, and D and E
    // give 0, so 3.
    EXPECT_EQ(db.CodeCount(), 3);
    // After clear, no brands remain, so the count falls to zero.
    db.RemoteDb.clear();
    EXPECT_EQ(db.CodeCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Model search keys

struct SearchKeyCase {
    const char* ignore;
    const char* name;
    const char* key;
};

// Each case gives the characters to drop, a model name, and the expected key.
class ModelSearchKeys : public ::testing::TestWithParam<SearchKeyCase> {};

TEST_P(ModelSearchKeys, UpperCaseWithoutTheIgnoredCharacters) {
    FactoryIndex db;
    db.Models = {{0, GetParam().name, 0, 0}};
    // The key is the name in upper case with every ignored character removed, one key per model in
    // model order.
    BuildModelSearchKeys(GetParam().ignore, db);
    ASSERT_EQ(db.SearchKeys.size(), 1u);
    EXPECT_EQ(db.SearchKeys[0], GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModelSearchKeys,
                         ::testing::Values(SearchKeyCase{" -.", "rc-5 .x", "RC5X"},
                                           SearchKeyCase{"", "rc-5 .x", "RC-5 .X"},
                                           // compared exactly: after upper case a lower-case x is gone
                                           SearchKeyCase{"x", "rc-5 .x", "RC-5 .X"},
                                           SearchKeyCase{"型 ", "电视 型号-a", "电视号-A"},
                                           // a character sharing bytes with an ignored one stays
                                           SearchKeyCase{"电", "电视", "视"}));

// ---------------------------------------------------------------------------------------------
// Code number display form

TEST(CodeNumberForm, EveryFourDigitNumberReadsBackToItself) {
    // Marking each shown value proves MapCodeNumber never maps two numbers to one value within
    // 0..9999, and UnmapCodeNumber must undo each mapping.
    std::vector<bool> seen(10000, false);
    for (std::int32_t n = 0; n < 10000; ++n) {
        const std::int32_t shown = MapCodeNumber(n);
        ASSERT_GE(shown, 0);
        ASSERT_LT(shown, 10000);
        ASSERT_FALSE(seen[static_cast<std::size_t>(shown)]) << n;
        seen[static_cast<std::size_t>(shown)] = true;
        ASSERT_EQ(UnmapCodeNumber(shown), n);
    }
}

// The number to show, the device digit, and the expected display text.
struct FormatCase {
    std::int64_t number;
    std::int64_t device;
    const char* shown;
};

class CodeNumberDisplay : public ::testing::TestWithParam<FormatCase> {};

TEST_P(CodeNumberDisplay, Formats) {
    EXPECT_EQ(FormatCodeNumber(GetParam().number, GetParam().device), GetParam().shown);
}

// Numbers of five or more digits are shown with a leading 1 and no device digit; smaller numbers
// take the device digit first, with 12 shown as 9 and -1 as 0.
INSTANTIATE_TEST_SUITE_P(Cases, CodeNumberDisplay,
                         ::testing::Values(FormatCase{12345, 3, "112345"}, FormatCase{10000, 0, "110000"},
                                           FormatCase{123456, 2, "1123456"},
                                           // 0 + A[0], 1234 + A[4], 9999 + A[9] past 10000
                                           FormatCase{0, 0, "04817"}, FormatCase{1234, 3, "32762"},
                                           FormatCase{9999, 9, "95673"}, FormatCase{1234, 12, "92762"},
                                           FormatCase{1234, -1, "02762"}));

// ParseCodeNumber returns an index into CodeNumbers, not the code itself, and -1 when the text is
// no display form or names no listed code.
TEST(CodeNumberDisplay, ParsesToTheCodeListIndex) {
    FactoryDb db;
    db.CodeNumbers = {950, 12345, 123456, 1234, 12345};
    struct Case {
        std::string text;
        std::int32_t index;
    };
    const std::vector<Case> cases = {
        {"112345", 1},                     // five digits: first of two entries
        {" 112345\t", 1},                  // trimmed
        {"1123456", -1},                   // seven characters: never a display form
        {FormatCodeNumber(123456, 0), -1}, // even the program's own
        {"212345", -1},                    // six characters must begin with "1"
        {"100950", 0},                     // six characters: the five digits as they are
        {"1234", -1},                      // four characters
        {"", -1},
        {"   ", -1},
        {"12a45", -1}, // a letter
        {"+1234", -1},
        {"3276 ", -1},
        {"54321", -1}, // a valid form of a code not in the list
    };
    // The quotes in the failure message make whitespace-only cases visible.
    for (const Case& c : cases)
        EXPECT_EQ(db.ParseCodeNumber(c.text), c.index) << '"' << c.text << '"';
    // A four-digit code reads back whatever the device digit.
    for (int device = 0; device <= 9; ++device) {
        std::string shown = FormatCodeNumber(1234, 3);
        shown[0] = static_cast<char>('0' + device);
        EXPECT_EQ(db.ParseCodeNumber(shown), 3) << shown;
    }
    // Code 950 is listed at index 0, and its display form parses back there.
    EXPECT_EQ(db.ParseCodeNumber(FormatCodeNumber(950, 4)), 0);
    // Both index lookups return the first of the two 12345 entries.
    EXPECT_EQ(db.IndexOfCodeNumber(12345), 1);
    EXPECT_EQ(db.IndexOfCodeNumber2(12345), 1);
    EXPECT_EQ(db.IndexOfCodeNumber(7), -1);
}

// ---------------------------------------------------------------------------------------------
// Keys of a code set

class KeysOfCodeTest : public ::testing::Test {
  protected:
    // Library order sets LibIndex: PID0002 is entry 0 and PID0051 entry 1.
    void SetUp() override {
        const auto entry = [&](const char* id) {
            ir::engine::test::addEntry(
                library, [](ir::engine::ProtocolFormat&) {}, id, 38000);
        };
        entry("PID0002");
        entry("PID0051");
        // Group TV names columns 12 and 3; group DVD names only column 12.
        KeyNameGroup tv{"TV", {}};
        tv.KeyNames[12] = "POWER";
        tv.KeyNames[3] = "MUTE";
        KeyNameGroup dvd{"DVD", {}};
        dvd.KeyNames[12] = "OPEN";
        names.KeyNameGroups = {tv, dvd};

        // Code 777 mixes keys of known protocols with an unknown id, an all-blank id, a padded
        // lower-case id and a key index no group names.
        const FactoryCodeSets codes = {
            {777,
             {Item("PID0051", 12, {0x12, 0xFFFFFFFF}), Item("PID9999", 5, {1}), Item("        ", 6, {}),
              Item(" pid0002 ", 3, {7, 8, 9, 10, 11, 12, 13, 14}), Item("PID0051", 200, {})}},
            {778, {}},
        };
        // Loading straight into db.CodeNumbers fills the list KeysOfCode indexes; code 778 has no
        // keys, so only 777 is listed.
        ASSERT_EQ(db.LoadKeysDatabaseBytes(db.CodeNumbers, WriteKeysDataFile({codes})), FactoryDbResult::Ok);
    }

    // Only protocol ids found in this list produce keys.
    ir::engine::ProtocolList library;
    KeyNameStore names;
    FactoryDb db;
};

// "DVD PLAYER" selects the DVD group, and the padded lower-case " pid0002 " still matches PID0002.
TEST_F(KeysOfCodeTest, KeysOfKnownProtocolsNamedThroughTheGroup) {
    CodeKeys keys;
    db.KeysOfCode(names, library, "DVD PLAYER", 0, keys);
    ASSERT_EQ(keys.size(), 3u); // unknown protocol and blank id dropped
    EXPECT_EQ(keys[0].LibIndex, 1);
    EXPECT_EQ(keys[0].KeyIndex, 12);
    EXPECT_EQ(keys[0].Name, "OPEN");
    EXPECT_EQ(keys[0].Params[0], 0x12);
    EXPECT_EQ(keys[0].Params[1], 0xFFFFFFFFll); // unsigned, not -1
    // Keys come back without a built waveform.
    EXPECT_TRUE(keys[0].Wave.durations01us.empty());
    EXPECT_EQ(keys[1].LibIndex, 0);
    EXPECT_EQ(keys[1].KeyIndex, 3);
    EXPECT_EQ(keys[1].Params, (std::array<std::int64_t, 8>{7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(keys[2].KeyIndex, 200);
    EXPECT_EQ(keys[2].Name, ""); // no such column
}

// When no group matches the device name, names come from group 0, here TV; with no groups at all,
// names are empty but the keys remain.
TEST_F(KeysOfCodeTest, NoMatchingGroupNamesFromGroupZero) {
    CodeKeys keys;
    db.KeysOfCode(names, library, "SATELLITE", 0, keys);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].Name, "POWER");
    EXPECT_EQ(keys[1].Name, "MUTE");
    names.KeyNameGroups.clear();
    db.KeysOfCode(names, library, "TV", 0, keys);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].Name, "");
}

// Index 1 is past the one-entry list and -1 is negative; both clear the output, which starts with
// one element.
TEST_F(KeysOfCodeTest, IndexOutsideTheCodeListGivesNoKeys) {
    ASSERT_EQ(db.CodeNumbers, (Int32List{777}));
    CodeKeys keys(1);
    db.KeysOfCode(names, library, "TV", 1, keys);
    EXPECT_TRUE(keys.empty());
    db.KeysOfCode(names, library, "TV", -1, keys);
    EXPECT_TRUE(keys.empty());
}

// The engine's library holds only PID0051, so the PID0002 key drops out and PID0051 becomes
// LibIndex 0.
TEST_F(KeysOfCodeTest, EngineStateLibraryAndKeyNameStore) {
    ir::engine::EngineState engine;
    ir::engine::test::addEntry(
        engine.ProtocolLib, [](ir::engine::ProtocolFormat&) {}, "PID0051", 38000);
    KeyNameStore store;
    store.KeyNameGroups = names.KeyNameGroups;
    CodeKeys keys;
    db.KeysOfCode(store, engine.ProtocolLib, "TV", 0, keys);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].LibIndex, 0);
    EXPECT_EQ(keys[0].Name, "POWER");
    // Both objects are reset at the end to show that reset runs on a store and engine that have
    // been used.
    engine.reset();
    store.reset();
}

// Both files are loaded and the ignore characters set, so reset must clear loaded data, settings
// and the version alike.
TEST(FactoryDbState, ResetEmptiesEverything) {
    FactoryDb db;
    ASSERT_EQ(db.LoadKeysDatabaseBytes(db.CodeNumbers, Zlib(KeysDataFixture())), FactoryDbResult::Ok);
    ASSERT_EQ(db.LoadRemoteDatabaseBytes(Zlib(RemoteDbFixture()), db.RemoteDb), FactoryDbResult::Ok);
    db.SearchIgnoreChars = " -.";
    db.reset();
    EXPECT_TRUE(db.CodeNumbers.empty());
    EXPECT_TRUE(db.KeysDbStream.empty());
    EXPECT_TRUE(db.RemoteDb.Models.empty());
    EXPECT_TRUE(db.SearchIgnoreChars.empty());
    EXPECT_EQ(db.CodeDbVersion, 0u);
    EXPECT_EQ(db.CodeCount(), 0);
}

} // namespace
