// data/model.RMF: one hand-made record per layout, read into the in-memory record and written
// back byte for byte; damaged files are refused whole.

#include "ModelTestSupport.h"
#include "core/ModelFile.h"

#include <gtest/gtest.h>

using namespace ir::core;
using namespace ir::core::testing;

namespace {

// The same model in every layout: name "电视" (GB18030), id 0x0123, two keys (POWER: key id 1,
// default KeyID 11, shown, ordinary; VOL+: key id 2, hidden, macro), pages Main and Aux,
// a 3-byte picture, device family 1.
constexpr std::string_view kName = "04 B5 E7 CA D3";
// Each of these constants is patched whole at a field offset, and the same constants sit at
// different offsets in each layout below.
constexpr std::string_view kPower = "05 50 4F 57 45 52";
constexpr std::string_view kVolUp = "04 56 4F 4C 2B";
constexpr std::string_view kMain = "04 4D 61 69 6E";
constexpr std::string_view kAux = "03 41 75 78";
constexpr std::string_view kId = "23 01";
constexpr std::string_view kPicLen = "03 00 00 00";

// One file layout. The record patches are applied to a buffer of recordSize bytes, data is
// appended after it, and the remaining fields are the values expected once the record is read.
struct LayoutCase {
    const char* name;
    std::string_view version;
    std::size_t recordSize;
    std::vector<Patch> record;
    std::string_view data; // bytes that follow the record
    // What differs between the layouts in memory.
    std::uint8_t modelType;
    // Expected Learnable of POWER. It is 1 only in layouts whose patches list key id 1 as
    // learnable.
    std::uint8_t learnable0;
    std::uint8_t flag0;
    std::uint8_t flag1;
    // Expected DefaultKeyIdPlus1 of VOL+. The 0x1234 and oldest layouts patch only one byte for
    // it, so their value is smaller.
    std::uint16_t default1Plus1;
    // Expected table counts. In F002 the first count covers the key-sets text that follows the
    // picture, not a table.
    std::int32_t tableCount1;
    std::int32_t tableCount2;
    // Expected Data after reading. It differs from data only in the oldest layout, where the
    // picture bytes sit inside the record and nothing follows it.
    std::string_view expectedData;
};

// Cases run from the newest layout to the oldest. Other tests pick cases by position ([0] F003,
// [1] F002, [3] F000, [4] 1236, [7] 1234, back() oldest), so reordering this list changes what
// they test.
std::vector<LayoutCase> Layouts() {
    // Head of 0xF000 and the 0x123x layouts.
    const std::vector<Patch> head{{0, kName}, {32, "02"},     {33, kId},   {37, "02"},  {38, kMain},
                                  {54, kAux}, {166, kPicLen}, {170, "01"}, {171, "00"}, {172, "00"}};
    // a is taken by value, so head and the entry lists stay unchanged for the next case that
    // reuses them.
    auto with = [](std::vector<Patch> a, const std::vector<Patch>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Key entries 24 bytes apart from offset 174 (198 - 174), shared by the 1235, 1236 and 1237
    // layouts after the common head.
    const std::vector<Patch> entries24{{174, kPower},  {190, "01"}, {192, "0C 00"}, {194, "00"},
                                       {195, "FF"},    {196, "07"}, {198, kVolUp},  {214, "02"},
                                       {216, "05 01"}, {218, "01"}, {219, "FE"},    {220, "00"}};
    std::vector<LayoutCase> cases;
    // F003 uses 25-byte entries at the record start. The bytes at 23 and at 3121 land in
    // Keys[0].Unused and Unused1, which the next test checks. Its 13 data bytes are the 3-byte
    // picture, two 4-byte table-1 values and one 2-byte table-2 value (3 + 8 + 2), matching table
    // counts 2 and 1.
    cases.push_back({"F003",
                     "03 F0",
                     3280,
                     {{0, kPower},
                      {16, "01"},
                      {17, "0C 00"},
                      {19, "00"},
                      {20, "FF"},
                      {21, "07"},
                      {22, "01"},
                      {23, "AA BB"},
                      {25, kVolUp},
                      {41, "02"},
                      {42, "05 01"},
                      {44, "01"},
                      {45, "FE"},
                      {46, "00"},
                      {47, "00"},
                      {3100, "04"},
                      {3101, kName},
                      {3121, "01 02 03 04 05 06"},
                      {3127, "02"},
                      {3128, kId},
                      {3130, "09 08"},
                      {3132, "02"},
                      {3133, kMain},
                      {3149, kAux},
                      {3261, kPicLen},
                      {3265, "01"},
                      {3266, "00"},
                      {3267, "00"},
                      {3268, "02 00 00 00"},
                      {3272, "01 00 00 00"},
                      {3276, "0D 00 00 00"}},
                     "FF D8 FF 78 56 34 12 01 00 00 00 CD AB",
                     4,
                     1,
                     0x07,
                     0x00,
                     0x0105,
                     2,
                     1,
                     "FF D8 FF 78 56 34 12 01 00 00 00 CD AB"});
    // 23-byte key entries at the record start (23 - 0), used by F001 and F002.
    const std::vector<Patch> entries23{{0, kPower}, {16, "01"}, {17, "0C 00"}, {19, "00"}, {20, "FF"},
                                       {21, "07"},  {22, "01"}, {23, kVolUp},  {39, "02"}, {40, "05 01"},
                                       {42, "01"},  {43, "FE"}, {44, "00"},    {45, "00"}};
    // In F002 the 7 data bytes are the 3-byte picture followed by 4 bytes of key-sets text, which
    // gives tableCount1 4. The offset 3020 holding that length is what the damaged-file case "key
    // sets text past the data" patches.
    cases.push_back({"F002", "02 F0", 3032,
                     with(entries23, {{2852, "03"},
                                      {2853, kName},
                                      {2879, "02"},
                                      {2880, kId},
                                      {2884, "02"},
                                      {2885, kMain},
                                      {2901, kAux},
                                      {3013, kPicLen},
                                      {3017, "01"},
                                      {3020, "04 00 00 00"},
                                      {3028, "07 00 00 00"}}),
                     "FF D8 FF 47 44 31 0A", 3, 1, 0x07, 0x00, 0x0105, 4, 0, "FF D8 FF 47 44 31 0A"});
    // F001 keeps the F002 entries but starts its head fields 299 bytes earlier (2553 against
    // 2852).
    cases.push_back({"F001", "01 F0", 2733,
                     with(entries23, {{2553, "05"},
                                      {2554, kName},
                                      {2580, "02"},
                                      {2581, kId},
                                      {2585, "02"},
                                      {2586, kMain},
                                      {2602, kAux},
                                      {2714, kPicLen},
                                      {2718, "01"},
                                      {2721, "01 00 00 00"},
                                      {2729, "07 00 00 00"}}),
                     "FF D8 FF 44 33 22 11", 5, 1, 0x07, 0x00, 0x0105, 1, 0, "FF D8 FF 44 33 22 11"});
    // F000 puts the model-type byte at 174 and its 23-byte entries at 175, one byte later than the
    // 0x123x entries that start at 174.
    cases.push_back({"F000", "00 F0", 2728,
                     with(head, {{174, "03"},
                                 {175, kPower},
                                 {191, "01"},
                                 {192, "0C 00"},
                                 {194, "00"},
                                 {195, "FF"},
                                 {196, "07"},
                                 {197, "01"},
                                 {198, kVolUp},
                                 {214, "02"},
                                 {215, "05 01"},
                                 {217, "01"},
                                 {218, "FE"},
                                 {219, "00"},
                                 {220, "00"}}),
                     "FF D8 FF", 3, 1, 0x07, 0x00, 0x0105, 0, 0, "FF D8 FF"});
    // Learnable keys by list: one item naming key id 1.
    cases.push_back({"1237", "37 12", 3198,
                     with(with(head, {{2839, "01"}, {2856, "01"}, {3197, "01"}}), entries24), "FF D8 FF", 1,
                     1, 0x07, 0x00, 0x0105, 0, 0, "FF D8 FF"});
    // 1236 adds a learnable list: the count at 2839 and one item at 2856 naming key id 1. That
    // makes POWER learnable and leaves VOL+ alone. 1237 is the same plus one trailing byte that
    // gives its model type 1.
    cases.push_back({"1236", "36 12", 3197, with(with(head, {{2839, "01"}, {2856, "01"}}), entries24),
                     "FF D8 FF", 0, 1, 0x07, 0x00, 0x0105, 0, 0, "FF D8 FF"});
    // Without the list, 1235 reads Learnable as 0 for both keys.
    cases.push_back({"1235", "35 12", 2838, with(head, entries24), "FF D8 FF", 0, 0, 0x07, 0x00, 0x0105, 0, 0,
                     "FF D8 FF"});
    // 1234 has its own head with 21-byte entries from 37 (58 - 37), and the default key byte is a
    // single byte, so VOL+ expects 0x15 rather than 0x0105.
    cases.push_back({"1234",
                     "34 12",
                     2505,
                     {{0, kName},      {32, "02"},   {33, kId},    {37, kPower}, {53, "01"},    {54, "0C"},
                      {55, "00"},      {56, "FF"},   {57, "07"},   {58, kVolUp}, {74, "02"},    {75, "15"},
                      {76, "01"},      {77, "FE"},   {78, "00"},   {2368, "02"}, {2369, kMain}, {2385, kAux},
                      {2497, kPicLen}, {2501, "01"}, {2502, "00"}, {2503, "00"}},
                     "FF D8 FF",
                     0,
                     0,
                     0x07,
                     0x00,
                     0x15,
                     0,
                     0,
                     "FF D8 FF"});
    // The oldest layout has 20-byte entries from 40 and a 103860-byte record. Its picture is
    // stored inside the record right after the length at 1452, so nothing is appended after the
    // record, yet Data is expected to hold the picture. Both flags are expected as 0xFF.
    cases.push_back({"oldest",
                     "00 00",
                     103860,
                     {{0, kName},
                      {32, "02"},
                      {36, kId},
                      {40, kPower},
                      {56, "01"},
                      {57, "0C"},
                      {58, "00"},
                      {59, "FF"},
                      {60, kVolUp},
                      {76, "02"},
                      {77, "15"},
                      {78, "01"},
                      {79, "FE"},
                      {1320, "02"},
                      {1321, kMain},
                      {1337, kAux},
                      {1452, kPicLen},
                      {1456, "FF D8 FF"},
                      {103857, "01"}},
                     "",
                     0,
                     0,
                     0xFF,
                     0xFF,
                     0x15,
                     0,
                     0,
                     "FF D8 FF"});
    // The cases are returned by value, so callers may change their copy freely, as several tests
    // do.
    return cases;
}

// Builds a file from a 512-byte header, with the layout version at 260 and the count at 0,
// followed by `records` identical copies of the patched record, each with its data appended.
std::vector<std::uint8_t> FileOf(const LayoutCase& c, int records = 1) {
    std::vector<std::uint8_t> file = Filled(512, {{0, "00 00 00 00"}, {260, c.version}});
    // Only the low byte of the count is set, so counts above 255 cannot be built here.
    file[0] = static_cast<std::uint8_t>(records);
    for (int i = 0; i < records; ++i) {
        const std::size_t at = file.size();
        file.resize(at + c.recordSize);
        Apply(file, at, c.record);
        Append(file, Hex(c.data));
    }
    return file;
}

// Reading must turn every layout into the one in-memory record with the same values, and writing
// with the layout number must rebuild the whole file, header included, byte for byte.
TEST(ModelFile, EveryLayoutReadsIntoTheCurrentRecordAndWritesBackTheSameBytes) {
    for (const LayoutCase& c : Layouts()) {
        SCOPED_TRACE(c.name);
        const auto file = FileOf(c);
        ModelRecords list;
        ASSERT_EQ(ReadModelFile(file, list), ModelFileResult::Ok);
        ASSERT_EQ(list.size(), 1u);
        const ModelRecord& rec = list[0];
        EXPECT_EQ(rec.ModelName, "电视");
        EXPECT_EQ(rec.ModelId, 0x0123);
        EXPECT_EQ(rec.KeyEntryCount, 2);
        EXPECT_EQ(rec.ModelType, c.modelType);
        EXPECT_EQ(rec.PageCount, 2);
        EXPECT_EQ(rec.PageNames[0], "Main");
        EXPECT_EQ(rec.PageNames[1], "Aux");
        EXPECT_EQ(rec.PageNames[2], "");
        EXPECT_EQ(rec.PictureLength, 3);
        EXPECT_EQ(rec.DeviceType, 1);
        EXPECT_EQ(rec.TableCount1, c.tableCount1);
        EXPECT_EQ(rec.TableCount2, c.tableCount2);
        EXPECT_EQ(rec.Data, Hex(c.expectedData));

        const ModelKeyEntry& power = rec.Keys[0];
        EXPECT_EQ(power.Name, "POWER");
        EXPECT_EQ(power.KeyId, 1);
        EXPECT_EQ(power.DefaultKeyId(), 11);
        EXPECT_EQ(power.Hidden, 0);
        EXPECT_EQ(power.Kind, kKeyKindOrdinary);
        EXPECT_EQ(power.Flag, c.flag0);
        EXPECT_EQ(power.Learnable, c.learnable0);
        const ModelKeyEntry& volUp = rec.Keys[1];
        EXPECT_EQ(volUp.Name, "VOL+");
        EXPECT_EQ(volUp.KeyId, 2);
        EXPECT_EQ(volUp.DefaultKeyIdPlus1, c.default1Plus1);
        EXPECT_EQ(volUp.Hidden, 1);
        EXPECT_EQ(volUp.Kind, kKeyKindMacro);
        EXPECT_EQ(volUp.Flag, c.flag1);
        EXPECT_EQ(volUp.Learnable, 0);

        EXPECT_EQ(
            WriteModelFile(list, static_cast<std::uint16_t>(Hex(c.version)[0] | Hex(c.version)[1] << 8)),
            file);
    }
}

// With two identical records, reading must start the second exactly where the first record's data
// ends. Otherwise list[1] would not equal list[0].
TEST(ModelFile, CurrentLayoutKeepsItsUnusedBytesAndSplitsItsData) {
    const LayoutCase c = Layouts()[0];
    ModelRecords list;
    ASSERT_EQ(ReadModelFile(FileOf(c, 2), list), ModelFileResult::Ok);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1], list[0]);
    EXPECT_EQ(list[0].Keys[0].Unused, (std::array<std::uint8_t, 2>{0xAA, 0xBB}));
    EXPECT_EQ(list[0].Unused1, (std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 6}));
    const auto picture = ModelPicture(list[0]);
    EXPECT_EQ(std::vector<std::uint8_t>(picture.begin(), picture.end()), Hex("FF D8 FF"));
    EXPECT_EQ(ModelTable1(list[0]), (ir::engine::UInt32List{0x12345678, 1}));
    EXPECT_EQ(ModelTable2(list[0]), (ir::engine::UInt16List{0xABCD}));

    ModelRecords keySets;
    ASSERT_EQ(ReadModelFile(FileOf(Layouts()[1]), keySets), ModelFileResult::Ok);
    // F002 data after the picture is read as key-sets text, and no first table is reported.
    EXPECT_EQ(ModelKeySetsText(keySets[0]), "GD1\n");
    EXPECT_TRUE(ModelTable1(keySets[0]).empty());
}

// Setting the byte at 103858 marks a split model: each key is repeated once with DefaultKeyIdPlus1
// raised by 43, which turns 2 entries into 4. Writing must fold the copies back, since the result
// equals the file that holds only 2.
TEST(ModelFile, OldestSplitModelRepeatsItsKeysWithDefaultKeyIdsRaisedBy43) {
    LayoutCase c = Layouts().back();
    c.record.push_back({103858, "01"});
    const auto file = FileOf(c);
    ModelRecords list;
    ASSERT_EQ(ReadModelFile(file, list), ModelFileResult::Ok);
    const ModelRecord& rec = list[0];
    ASSERT_EQ(rec.KeyEntryCount, 4);
    for (int i = 0; i < 2; ++i) {
        const ModelKeyEntry& first = rec.Keys[i];
        const ModelKeyEntry& copy = rec.Keys[i + 2];
        EXPECT_EQ(copy.Name, first.Name);
        EXPECT_EQ(copy.KeyId, first.KeyId);
        EXPECT_EQ(copy.Hidden, first.Hidden);
        EXPECT_EQ(copy.Kind, first.Kind);
        EXPECT_EQ(copy.DefaultKeyIdPlus1, first.DefaultKeyIdPlus1 + 43);
    }
    EXPECT_EQ(rec.Keys[2].DefaultKeyId(), 11 + 43);
    EXPECT_EQ(WriteModelFile(list, kModelLayoutOldest), file);
}

// Each case appends patches that override the chosen layout's bytes. In layout 4 (1236) the count
// at 2839 is 1, so the item at 2873 lies past it and is ignored; raising the count to 2 makes that
// item count and VOL+ becomes learnable.
TEST(ModelFile, OlderLayoutsTrimPageNamesAndUseOnlyTheCountedLearnableItems) {
    struct Case {
        std::size_t layout;
        std::vector<Patch> patches;
        std::string page0;
        std::uint8_t learnable1;
    };
    const std::vector<Case> cases{
        // 0xF000 trims blanks and control characters; 0x1234 keeps them.
        {3, {{38, "07 20 4D 61 69 6E 09 20"}}, "Main", 0},
        {7, {{2369, "07 20 4D 61 69 6E 09 20"}}, " Main\t ", 0},
        // An item past the count names key id 2: it does not make VOL+ learnable.
        {4, {{2873, "02"}}, "Main", 0},
        {4, {{2839, "02"}, {2873, "02"}}, "Main", 1},
    };
    for (const Case& tc : cases) {
        LayoutCase c = Layouts()[tc.layout];
        c.record.insert(c.record.end(), tc.patches.begin(), tc.patches.end());
        ModelRecords list;
        ASSERT_EQ(ReadModelFile(FileOf(c), list), ModelFileResult::Ok) << c.name;
        EXPECT_EQ(list[0].PageNames[0], tc.page0) << c.name;
        EXPECT_EQ(list[0].Keys[1].Learnable, tc.learnable1) << c.name;
    }
}

// Starting from a list of one record proves that a failed read clears the list. Offsets are file
// offsets, so record fields sit 512 bytes further on. A count above 10000 is refused as
// TooManyRecords, while 10000 itself passes that check and then fails because the file is too
// short.
TEST(ModelFile, DamagedFilesAreRefusedWhole) {
    struct Case {
        const char* what;
        std::size_t layout;
        std::vector<Patch> patches; // at file offsets (header 512, record from 512)
        std::ptrdiff_t resize;      // bytes added (negative: cut) at the end
        ModelFileResult expected;
    };
    const std::vector<Case> cases{
        {"count above 10000", 0, {{0, "11 27 00 00"}}, 0, ModelFileResult::TooManyRecords},
        {"negative count", 0, {{0, "FF FF FF FF"}}, 0, ModelFileResult::Damaged},
        {"count beyond the file", 0, {{0, "10 27 00 00"}}, 0, ModelFileResult::Damaged},
        {"second record missing", 0, {{0, "02 00 00 00"}}, 0, ModelFileResult::Damaged},
        {"data cut short", 0, {}, -1, ModelFileResult::Damaged},
        {"record cut short", 8, {}, -103000, ModelFileResult::Damaged},
        {"negative data length", 0, {{512 + 3276, "FF FF FF FF"}}, 0, ModelFileResult::Damaged},
        {"data length past the end", 0, {{512 + 3276, "FF FF FF 7F"}}, 0, ModelFileResult::Damaged},
        {"picture longer than the data", 0, {{512 + 3261, "0E 00 00 00"}}, 0, ModelFileResult::Damaged},
        {"table 1 past the data", 0, {{512 + 3268, "00 00 00 40"}}, 0, ModelFileResult::Damaged},
        {"negative table 2", 0, {{512 + 3272, "FF FF FF FF"}}, 0, ModelFileResult::Damaged},
        {"key sets text past the data", 1, {{512 + 3020, "05 00 00 00"}}, 0, ModelFileResult::Damaged},
        {"125 key entries", 0, {{512 + 3127, "7D"}}, 0, ModelFileResult::Damaged},
        {"9 pages", 0, {{512 + 3132, "09"}}, 0, ModelFileResult::Damaged},
        {"112 entries in 0xF001", 2, {{512 + 2580, "70"}}, 0, ModelFileResult::Damaged},
        {"negative picture in 0xF000", 3, {{512 + 166, "FD FF FF FF"}}, 0, ModelFileResult::Damaged},
        {"21 learnable keys", 4, {{512 + 2839, "15"}}, 0, ModelFileResult::Damaged},
        {"picture past the area", 8, {{512 + 1452, "02 90 01 00"}}, 0, ModelFileResult::Damaged},
        {"65 keys in the oldest layout", 8, {{512 + 32, "41"}}, 0, ModelFileResult::Damaged},
        {"split model of 63 keys", 8, {{512 + 32, "3F"}, {512 + 103858, "01"}}, 0, ModelFileResult::Damaged},
        {"header cut short", 0, {{0, "00 00 00 00"}}, -3500, ModelFileResult::Damaged},
        // 0x1234 stores no data for a picture length of 0 or less.
        {"0x1234 negative picture", 7, {{512 + 2497, "FF FF FF FF"}}, -3, ModelFileResult::Ok},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        // A fresh file is built for each case, so patches from one case never reach the next.
        auto file = FileOf(Layouts()[tc.layout]);
        Apply(file, 0, tc.patches);
        // A negative resize cuts bytes from the end. -103000 cuts into the oldest layout's large
        // record, and -3500 removes everything after most of the header.
        file.resize(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(file.size()) + tc.resize));
        ModelRecords list(1);
        EXPECT_EQ(ReadModelFile(file, list), tc.expected);
        EXPECT_EQ(list.empty(), tc.expected != ModelFileResult::Ok);
    }
    ModelRecords list(1);
    // Empty input is reported as Damaged, not as a file with no records.
    EXPECT_EQ(ReadModelFile({}, list), ModelFileResult::Damaged);
    EXPECT_TRUE(list.empty());
}

// The writer throws invalid_argument instead of writing a truncated record. 112 key entries fit
// F002 but not F001, matching the read-side check on "112 entries in 0xF001". 21 learnable keys
// are refused by 1237, while 1235 accepts them because it stores no learnable list.
TEST(ModelFile, WriterRefusesRecordsItsLayoutCannotCarry) {
    ModelRecord rec;
    rec.KeyEntryCount = 112;
    EXPECT_THROW(WriteModelFile({rec}, kModelLayoutF001), std::invalid_argument);
    EXPECT_NO_THROW(WriteModelFile({rec}, kModelLayoutF002));

    ModelRecord learnable;
    for (int i = 0; i < 21; ++i) {
        learnable.Keys[i].KeyId = static_cast<std::uint8_t>(i);
        learnable.Keys[i].Learnable = 1;
    }
    EXPECT_THROW(WriteModelFile({learnable}, kModelLayout1237), std::invalid_argument);
    EXPECT_NO_THROW(WriteModelFile({learnable}, kModelLayout1235));

    ModelRecord tables;
    tables.ModelType = 4;
    tables.TableCount1 = 1;
    tables.Data = {1, 2, 3};
    // A table count of 1 set with only three data bytes is refused by F003.
    EXPECT_THROW(WriteModelFile({tables}, kModelLayoutF003), std::invalid_argument);
}

} // namespace
