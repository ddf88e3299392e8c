// Byte formats the data-set builder writes: hand-made fixtures, so a writer and its reader cannot
// share one misreading.

#include "core/HotSpotMap.h"
#include "mkdata/CodeSetText.h"
#include "mkdata/ColorItemsFile.h"
#include "mkdata/KeyNameLibFile.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ir::mkdata {

using ir::core::HotSpotMapFileName;
using ir::core::HotSpotPoint;
using ir::core::HotSpotRegion;
using ir::core::kSpotKindLower;
using ir::core::kSpotPolygon;
using ir::core::kSpotRectangle;
using ir::core::ReadHotSpotMap;
using ir::core::WriteHotSpotMap;
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each int is cut to its low byte, so both values up to 0xFF and character literals fit.
void append(Bytes& out, std::initializer_list<int> bytes) {
    for (const int b : bytes)
        out.push_back(static_cast<std::uint8_t>(b));
}

// Writes the value as four little-endian bytes; -1, for instance, becomes FF FF FF FF.
void appendI32(Bytes& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    append(out, {static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF),
                 static_cast<int>((u >> 16) & 0xFF), static_cast<int>(u >> 24)});
}

// A rectangle "OK" (key 3 of the upper grid) and a triangle "UP" (key 1 of the lower grid).
std::vector<HotSpotRegion> twoRegions() {
    HotSpotRegion ok;
    ok.shape = kSpotRectangle;
    ok.keyIdx = 3;
    ok.hint = "OK";
    ok.left = 10;
    ok.top = 20;
    ok.right = 40;
    ok.bottom = 50;
    HotSpotRegion up;
    up.shape = kSpotPolygon;
    up.keyIdx = 1;
    up.kind = kSpotKindLower;
    up.hint = "UP";
    up.points = {{5, 9}, {0, 18}, {10, 18}};
    return {ok, up};
}

// The header is the four-letter signature, a first count of zero (a non-zero one means regions
// without shape bytes, as a later test shows) and then the region count 2, each count a
// little-endian 32-bit value.
Bytes twoRegionsFile() {
    Bytes file;
    append(file, {'H', 'M', 'A', 'P', 0, 0, 0, 0, 2, 0, 0, 0});
    // Rectangle: shape, KeyIdx 3, kind 0, lime, fuchsia, enabled, hint "OK", left top right bottom.
    append(file, {1,    3,    0,    0,    0,    0, 0, 0, 0, 0x00, 0xFF, 0x00,
                  0x00, 0xFF, 0x00, 0xFF, 0x00, 1, 2, 0, 0, 0,    'O',  'K'});
    // The rectangle's left, top, right and bottom, 10, 20, 40 and 50, as 32-bit values.
    append(file, {10, 0, 0, 0, 20, 0, 0, 0, 40, 0, 0, 0, 50, 0, 0, 0});
    // Polygon: shape 0, KeyIdx 1, kind 2, colours, enabled, hint "UP", 3 points.
    append(file, {0,    1,    0,    0,    0,    2, 0, 0, 0, 0x00, 0xFF, 0x00,
                  0x00, 0xFF, 0x00, 0xFF, 0x00, 1, 2, 0, 0, 0,    'U',  'P'});
    // The point count 3, then each x and y as 32-bit values: (5, 9), (0, 18), (10, 18), the
    // triangle of twoRegions().
    append(file, {3, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 18, 0, 0, 0, 10, 0, 0, 0, 18, 0, 0, 0});
    return file;
}

// Compares the writer's output with the hand-made bytes, so any change to field order, width or
// padding fails here.
TEST(HotSpotMapFile, WritesTheLayoutByteForByte) {
    EXPECT_EQ(WriteHotSpotMap(twoRegions()), twoRegionsFile());
}

// Equality with twoRegions() means the defaults it leaves untouched must match the colours and
// enabled byte written into the fixture.
TEST(HotSpotMapFile, ReadsAHandMadeMap) {
    std::string error;
    const auto regions = ReadHotSpotMap(twoRegionsFile(), error);
    ASSERT_TRUE(regions) << error;
    EXPECT_EQ(*regions, twoRegions());
}

TEST(HotSpotMapFile, ANonZeroFirstCountMeansPolygonsWithoutShapeBytes) {
    Bytes file;
    // Here the signature ends in a lower-case p and the first count is 1, with no second count
    // before the region.
    append(file, {'H', 'M', 'A', 'p'});
    appendI32(file, 1); // one region, no shape byte
    // KeyIdx 7, then zeros for kind, both colours, the enabled byte and the hint length: the
    // rectangle layout of twoRegionsFile() without its shape byte, 21 bytes.
    append(file, {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    appendI32(file, 2);
    for (const int v : {1, 2, 3, 4})
        appendI32(file, v);
    std::string error;
    const auto regions = ReadHotSpotMap(file, error);
    ASSERT_TRUE(regions) << error;
    ASSERT_EQ(regions->size(), 1u);
    EXPECT_EQ((*regions)[0].shape, kSpotPolygon);
    EXPECT_EQ((*regions)[0].keyIdx, 7);
    EXPECT_FALSE((*regions)[0].enabled);
    EXPECT_EQ((*regions)[0].points, (std::vector<HotSpotPoint>{{1, 2}, {3, 4}}));
}

TEST(HotSpotMapFile, WalksAMaskSectionOfAnyItemSize) {
    for (const std::int32_t itemSize : {8, 16, 20}) {
        Bytes file;
        // A header with both counts zero and no regions, then the MASK section with its item size,
        // its item count 2 and the items.
        append(file, {'H', 'M', 'A', 'P', 0, 0, 0, 0, 0, 0, 0, 0, 'M', 'A', 'S', 'K'});
        appendI32(file, itemSize);
        appendI32(file, 2);
        appendI32(file, -1); // an item without bytes
        appendI32(file, 0);
        file.push_back(1);
        // The last item's bytes end the file, so removing one of them must make the read fail at
        // every item size.
        file.insert(file.end(), static_cast<std::size_t>(itemSize), 0);
        std::string error;
        EXPECT_TRUE(ReadHotSpotMap(file, error)) << itemSize << ": " << error;
        file.pop_back(); // one byte short of the last item
        EXPECT_FALSE(ReadHotSpotMap(file, error)) << itemSize;
    }
}

TEST(HotSpotMapFile, RefusesDamagedMaps) {
    const Bytes good = twoRegionsFile();
    struct Case {
        const char* what;
        Bytes file;
    };
    Bytes badSignature = good;
    badSignature[3] = 'X';
    Bytes hugeCount = good;
    // The top byte of the region count, making it 0x7F000002, far more regions than the remaining
    // bytes can hold.
    hugeCount[11] = 0x7F;
    Bytes badShape = good;
    // The first region's shape byte, right after the 12-byte header, set to 3.
    badShape[12] = 3;
    Bytes longHint = good;
    // The first region's hint length, 18 bytes into the region, raised from 2 to 127.
    longHint[30] = 0x7F;
    const Case cases[] = {{"signature", badSignature},
                          {"count beyond the data", hugeCount},
                          {"unknown shape", badShape},
                          {"hint beyond the data", longHint},
                          {"truncated", Bytes(good.begin(), good.end() - 1)}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ReadHotSpotMap(c.file, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(HotSpotMapFile, NamesTheFileAfterTheModelIdInUpperCaseHex) {
    // The id is written as four upper-case hex digits: 0x0101 gives 0101.
    EXPECT_EQ(HotSpotMapFileName(0x0101), "Model0101.hmt");
    EXPECT_EQ(HotSpotMapFileName(0xABCD), "ModelABCD.hmt");
}

TEST(KeyNameLibFile, EntriesAreALengthByteAndThirteenBytes) {
    // "VOL+" and "音量+" (GB18030: D2 F4 C1 BF 2B); a 14-byte name is cut to 13 bytes.
    const Bytes file = WriteKeyNameLib({"VOL+", "\xE9\x9F\xB3\xE9\x87\x8F+", "ABCDEFGHIJKLMN"});
    Bytes expected;
    // Each entry is 14 bytes: a length byte, then up to 13 name bytes padded with zeros; the
    // second name goes in as UTF-8 and is stored in GB18030.
    append(expected, {4, 'V', 'O', 'L', '+', 0, 0, 0, 0, 0, 0, 0, 0, 0});
    append(expected, {5, 0xD2, 0xF4, 0xC1, 0xBF, '+', 0, 0, 0, 0, 0, 0, 0, 0});
    // The 14-letter name keeps only its first 13 letters and records length 13.
    append(expected, {13, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M'});
    EXPECT_EQ(file, expected);
    Bytes withTail = expected;
    append(withTail, {3, 'X'}); // a partial entry is not an entry
    // Reading converts back to UTF-8, drops the 2-byte tail that is shorter than an entry, and
    // returns the cut name as it was written.
    EXPECT_EQ(ReadKeyNameLib(withTail),
              (std::vector<std::string>{"VOL+", "\xE9\x9F\xB3\xE9\x87\x8F+", "ABCDEFGHIJKLM"}));
}

TEST(ColorItemsFile, HeaderAndEntryLayout) {
    ColorItems items;
    items.author = "me";
    items.madeDays = 2.5;
    items.owner = "system";
    items.selected = 1;
    ColorScheme a;
    a.name = "A";
    a.colors.fill(ColorValue(0x11, 0x22, 0x33));
    ColorScheme b = a;
    b.name = "B";
    b.colors[18] = ColorValue(1, 2, 3);
    b.flag = 7;
    items.schemes = {a, b};
    const Bytes file = WriteColorItems(items);
    // A 72-byte header and 100 bytes per scheme: 72 + 2 × 100 = 272.
    ASSERT_EQ(file.size(), 72u + 2 * 100u);
    // Four zero bytes, then the author as a length byte followed by its letters.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 7), (Bytes{0, 0, 0, 0, 2, 'm', 'e'}));
    // 2.5 as a little-endian double: 00 00 00 00 00 00 04 40.
    EXPECT_EQ(Bytes(file.begin() + 40, file.begin() + 48), (Bytes{0, 0, 0, 0, 0, 0, 0x04, 0x40}));
    EXPECT_EQ(Bytes(file.begin() + 48, file.begin() + 55), (Bytes{6, 's', 'y', 's', 't', 'e', 'm'}));
    EXPECT_EQ(Bytes(file.begin() + 66, file.begin() + 72), (Bytes{2, 0, 1, 0, 0, 0}));
    const std::size_t second = 72 + 100;
    EXPECT_EQ(Bytes(file.begin() + second, file.begin() + second + 2), (Bytes{1, 'B'}));
    // Colours start 20 bytes into a scheme, four bytes each: red, green, blue and a zero.
    EXPECT_EQ(Bytes(file.begin() + second + 20, file.begin() + second + 24), (Bytes{0x11, 0x22, 0x33, 0}));
    // colors[18] lies at 20 + 18 × 4 = 92, and the flag 7 follows it as a 32-bit value at 96.
    EXPECT_EQ(Bytes(file.begin() + second + 92, file.begin() + second + 100),
              (Bytes{1, 2, 3, 0, 7, 0, 0, 0}));
    const auto back = ReadColorItems(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, items);
    // A file one byte short of complete must be refused.
    EXPECT_FALSE(ReadColorItems(Bytes(file.begin(), file.end() - 1)));
}

TEST(CodeSetText, GroupsAndKeyLinesAsTheProgramReadsThem) {
    // Two groups, GD0 and GD1, with one key each. Each key line drops the protocol id's first
    // three characters (PID0051 becomes 0051) and writes the values in upper-case hex without
    // padding, so 0x0D becomes D; Button's counts totals the keys of all groups.
    const std::string text = WriteCodeSetText(
        {{0, {{12, "POWER", "PID0051", {4, 0xFB, 8}}}}, {1, {{1, "MUTE", "PID0045", {2, 0, 0x0D}}}}}, "TV",
        "", "X1");
    EXPECT_EQ(text, "FileFormat=NUVASTO\r\n"
                    "Remote control descripe=:  \r\n"
                    "keymap=universal\r\n"
                    "  Device=TV\r\n"
                    "  Model=X1\r\n"
                    "\r\n"
                    "Button's counts=2\r\n"
                    "GD0=\r\n"
                    "12,POWER=0051 4 FB 8\r\n"
                    "GD1=\r\n"
                    "1,MUTE=0045 2 0 D\r\n"
                    "\r\n"
                    "********device file end********\r\n"
                    "\r\n");
}

} // namespace
} // namespace ir::mkdata
