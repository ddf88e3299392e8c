// Chip protocol codes checked against bytes written by hand from the layout: offsets, kind byte,
// carrier code, timing table, stream entries, pair table and constant value bytes.

#include "DeviceTestFormats.h"
#include "device/image/ChipCodeCompiler.h"
#include "device/image/ChipKindCode.h"
#include "device/image/ChipProtocolCode.h"
#include "engine/FormatDecoder.h"

#include <gtest/gtest.h>
#include <ostream>

namespace ir::device::test {
namespace {

using namespace ir::engine;
using ir::engine::test::addData;
using ir::engine::test::addFixed;
using ir::engine::test::addFrame;
using ir::engine::test::setSymbols;

// The result of compile: the flag from CompileUsedProtocol and the used protocol whose chipCode
// and keyBytes the tests compare.
struct Compiled {
    bool ok = false;
    UsedProtocol used;
};

// Always compiles library entry 0 for the given key values with a fresh FormatDecoder; modelId
// defaults to 0.
Compiled compile(ProtocolList& library, const std::vector<Int32List>& keys, std::int32_t modelType,
                 std::int32_t modelId = 0) {
    Compiled c;
    c.used = usedProtocol(library, 0, keys);
    FormatDecoder decoder;
    c.ok = CompileUsedProtocol(decoder, library, c.used, modelType, modelId);
    return c;
}

// Copies up to count bytes starting at `from`; the end is clamped, so a code that is too short
// gives a shorter slice and the comparison fails. `from` itself must not lie past the end.
ByteArray slice(const ByteArray& bytes, std::size_t from, std::size_t count) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(from),
            bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), from + count))};
}

// The whole code is compared byte for byte at model type 10.
TEST(ChipProtocolCode, NecWithRepeatFrameAtOneMicrosecondTicks) {
    ProtocolList library = libraryOf([](ProtocolFormat& f) { buildNec(f, true); }, "PID0900");
    // Two keys with equal first values and different second values.
    const Compiled c = compile(library, {{0x12, 0x34}, {0x12, 0x56}}, 10);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.used.chipCode, hexBytes("2E 20 4E 06 07 05"
                                        " 30 02 30 02 00 00 00 00 30 02 9A 06 00 00 00 00"
                                        " 07 00 97 87 87 41 02 41"
                                        " 28 23 94 11 00  30 02 E0 A5 01  28 23 CA 08 00"
                                        " 12"));
    // The address is the same in both keys, so only the command and its inverted copy vary.
    EXPECT_EQ(c.used.keys[0].keyBytes, hexBytes("34 CB"));
    EXPECT_EQ(c.used.keys[1].keyBytes, hexBytes("56 A9"));
}

// carrierAndTiming is byte 2 followed by the sixteen timing bytes 6 to 21; pairs is the fifteen
// bytes from 30.
struct ModelCase {
    std::int32_t modelType;
    std::int32_t modelId;
    const char* carrierAndTiming; // byte 2, then bytes 6..21
    const char* pairs;
};

void PrintTo(const ModelCase& c, std::ostream* os) {
    *os << "model type " << c.modelType << ", id " << c.modelId;
}

class ChipModels : public ::testing::TestWithParam<ModelCase> {};

// The same NEC format and keys under each model type and id; only the carrier byte, timing table
// and pair table are compared.
TEST_P(ChipModels, CarrierTicksAndPairsFollowTheModel) {
    const ModelCase& m = GetParam();
    ProtocolList library = libraryOf([](ProtocolFormat& f) { buildNec(f, true); }, "PID0900");
    const Compiled c = compile(library, {{0x12, 0x34}, {0x12, 0x56}}, m.modelType, m.modelId);
    ASSERT_TRUE(c.ok);
    // Byte 2 and the timing bytes are joined into one list, so one comparison checks both.
    ByteArray got = slice(c.used.chipCode, 2, 1);
    const ByteArray timing = slice(c.used.chipCode, 6, 16);
    got.insert(got.end(), timing.begin(), timing.end());
    EXPECT_EQ(got, hexBytes(m.carrierAndTiming));
    // The slice is a fixed fifteen bytes starting at byte 30.
    EXPECT_EQ(slice(c.used.chipCode, 30, 15), hexBytes(m.pairs));
}

// Types 100 and 8 expect identical bytes, and types 0, 1 and 5 expect the same pair table.
INSTANTIATE_TEST_SUITE_P(
    Models, ChipModels,
    ::testing::Values(ModelCase{0, 0, "2E 54 00 54 00 00 00 00 00 54 00 FC 00 00 00 00 00",
                                "3F 05 9F 02 00 54 00 EE 3E 00 3F 05 50 01 00"},
                      // Model type 1 lengthens every symbol mark by one tick; pairs keep their marks.
                      ModelCase{1, 0, "5D 55 00 54 00 00 00 00 00 55 00 FC 00 00 00 00 00",
                                "3F 05 9F 02 00 54 00 EE 3E 00 3F 05 50 01 00"},
                      ModelCase{4, 0x0707, "DE 5D 00 5D 00 00 00 00 00 5D 00 19 01 00 00 00 00",
                                "D9 05 EC 02 00 5D 00 29 46 00 D9 05 76 01 00"},
                      ModelCase{5, 0x0101, "5D 54 00 54 00 00 00 00 00 54 00 FC 00 00 00 00 00",
                                "3F 05 9F 02 00 54 00 EE 3E 00 3F 05 50 01 00"},
                      ModelCase{100, 0, "68 5E 00 5E 00 00 00 00 00 5E 00 1A 01 00 00 00 00",
                                "E0 05 F0 02 00 5E 00 7C 46 00 E0 05 78 01 00"},
                      ModelCase{8, 0, "68 5E 00 5E 00 00 00 00 00 5E 00 1A 01 00 00 00 00",
                                "E0 05 F0 02 00 5E 00 7C 46 00 E0 05 78 01 00"}));

// Symbols whose first duration is a space, with one-value keys 0xA0 and 0x01.
TEST(ChipProtocolCode, SpaceFirstSymbolSwapsTheTimingTableAndComplementsValues) {
    ProtocolList library = libraryOf(buildSpaceFirstPair, "PID0901");
    const Compiled c = compile(library, {{0xA0}, {0x01}}, 10);
    ASSERT_TRUE(c.ok);
    // Symbol 1 (700,-300) stands first; the constant field's value 1 is complemented (1110) and
    // sent most significant first (0111).
    EXPECT_EQ(c.used.chipCode, hexBytes("26 01 52 00 04 04"
                                        " BC 02 2C 01 00 00 00 00 F4 01 E8 03 00 00 00 00"
                                        " 04 00 87 93 01"
                                        " D0 07 E8 03 00  BC 02 20 4E 00"
                                        " 07"));
    // Key bytes expected for 0xA0 and 0x01.
    EXPECT_EQ(c.used.keys[0].keyBytes, hexBytes("FA"));
    EXPECT_EQ(c.used.keys[1].keyBytes, hexBytes("7F"));
}

TEST(ChipProtocolCode, OpenSpaceAloneIsASpaceOnlyPairWithTheOpenFlag) {
    // The Sony format, whose second parameter is the same in both keys.
    ProtocolList library = libraryOf(buildSony, "PID0902");
    const Compiled c = compile(library, {{0x15, 0x01}, {0x2A, 0x01}}, 10);
    ASSERT_TRUE(c.ok);
    // "-x": mark 0 (written 01 00), tag 4 and the period 45000; stream byte 0x41.
    EXPECT_EQ(c.used.chipCode, hexBytes("26 00 4A 00 04 04"
                                        " 58 02 58 02 00 00 00 00 B0 04 58 02 00 00 00 00"
                                        " 04 00 86 94 41"
                                        " 60 09 58 02 00  01 00 C8 AF 40"
                                        " 01"));
    // Only the first parameter reaches the key bytes, as it is the only one that varies.
    EXPECT_EQ(c.used.keys[0].keyBytes, hexBytes("15"));
    EXPECT_EQ(c.used.keys[1].keyBytes, hexBytes("2A"));
}

// Four symbols of three, one, four and two durations, a 2-digit data field and a final fixed
// "100,-x", compiled under the id PID6667 and under another id.
void buildPid6667Like(ProtocolFormat& format) {
    format.root().protocol().carrierHz = 36000;
    format.root().protocol().digitOrder = 0;
    setSymbols(format, {"100,-200,300", "400", "500,-600,700,-800", "900,-1000"});
    FormatNode& frame = addFrame(format, 0, "L");
    frame.frameData().periodUs = 20000;
    addFixed(format, frame, 0, "1000,-500");
    addData(format, frame, 1, 2, "d");
    addFixed(format, frame, 2, "100,-x");
}

TEST(ChipProtocolCode, Pid6667TakesSymbolCode1001AndTwoWordsPerSymbol) {
    ProtocolList library = libraryOf(buildPid6667Like, "PID6667");
    // Values 2 and 3 give key bytes 08 and 0C.
    const Compiled c = compile(library, {{2}, {3}}, 10);
    ASSERT_TRUE(c.ok);
    // Symbols cut or filled to two durations: 100,200 | 400,0 (written 01 00) | 500,600 | 900,1000.
    EXPECT_EQ(c.used.chipCode, hexBytes("24 09 52 00 03 03"
                                        " 64 00 C8 00 90 01 01 00 F4 01 58 02 84 03 E8 03"
                                        " 03 00 81 41"
                                        " E8 03 F4 01 00  64 00 20 4E 00"));
    EXPECT_EQ(c.used.keys[0].keyBytes, hexBytes("08"));
    EXPECT_EQ(c.used.keys[1].keyBytes, hexBytes("0C"));

    // The same symbols under another id fit no symbol code.
    ProtocolList other = libraryOf(buildPid6667Like, "PID0903");
    // Refused both by the compiler and by the IsChipCodable check on the format alone.
    EXPECT_FALSE(compile(other, {{2}, {3}}, 10).ok);
    EXPECT_FALSE(IsChipCodable(*other[0].format));
}

// Eight symbols: byte 1 is expected to be 0x03, and the timing bytes depend on the tick of the
// model type.
TEST(ChipProtocolCode, ManySymbolsWriteAStepWordOrStepBytes) {
    ProtocolList library = libraryOf(buildEightSymbols, "PID0904");
    // Model type 10.
    const Compiled unit = compile(library, {{1, 2}, {3, 4}}, 10);
    ASSERT_TRUE(unit.ok);
    EXPECT_EQ(unit.used.chipCode[1], 0x03);
    // The expected timing table for model type 10.
    EXPECT_EQ(slice(unit.used.chipCode, 6, 16), hexBytes("F4 01 F4 01 64 C8 2C 90 F4 58 BC 00 00 00 00 00"));

    // The same format and keys under model type 0.
    const Compiled other = compile(library, {{1, 2}, {3, 4}}, 0);
    ASSERT_TRUE(other.ok);
    // (600 - 500) us in 6.70391 us ticks: 15.
    EXPECT_EQ(slice(other.used.chipCode, 6, 16), hexBytes("4B 00 4B 00 0F 00 00 00 00 00 00 00 00 00 00 00"));
}

// Each duration here is a multiple of 256 (256, 512, 1024), so every low byte is zero; the
// expected bytes show it written as 01, as in 512 -> 01 02.
TEST(ChipProtocolCode, ZeroLowBytesAreWrittenAsOne) {
    ProtocolList library = libraryOf(
        [](ProtocolFormat& f) {
            f.root().protocol().carrierHz = 38000;
            setSymbols(f, {"512,-512", "512,-1024"});
            FormatNode& frame = addFrame(f, 0, "L");
            addFixed(f, frame, 0, "1024,-256");
            addData(f, frame, 1, 8, "d");
        },
        "PID0905");
    const Compiled c = compile(library, {{1}, {2}}, 10);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(slice(c.used.chipCode, 6, 16), hexBytes("01 02 01 02 00 00 00 00 01 02 01 04 00 00 00 00"));
    // Pair: mark 1024 -> 01 04; space word 256 -> 01 01 00.
    EXPECT_EQ(slice(c.used.chipCode, 25, 5), hexBytes("01 04 01 01 00"));
}

// The leader is a fixed field with two alternatives, "600,-600" and "1200,-300".
TEST(ChipProtocolCode, FirstAlternativeIsAPairTaggedEight) {
    ProtocolList library = libraryOf(
        [](ProtocolFormat& f) {
            f.root().protocol().carrierHz = 38000;
            setSymbols(f, {"560,-560", "560,-1690"});
            FormatNode& frame = addFrame(f, 0, "L");
            addFixed(f, frame, 0, "600,-600 | 1200,-300");
            addData(f, frame, 1, 8, "d");
        },
        "PID0906");
    const Compiled c = compile(library, {{1}, {2}}, 10);
    ASSERT_TRUE(c.ok);
    // The three bytes from 22.
    EXPECT_EQ(slice(c.used.chipCode, 22, 3), hexBytes("02 00 87"));
    // The first alternative's mark and space are written as a pair whose last byte is 0x80.
    EXPECT_EQ(slice(c.used.chipCode, 25, 5), hexBytes("58 02 58 02 80"));
}

// Formats the compiler refuses, with the result BuildChipProtocolCode gives.
struct Refusal {
    // Name shown by PrintTo and used for the instance name.
    const char* name;
    void (*build)(ProtocolFormat&);
    // One of the kChipCode* results BuildChipProtocolCode returns.
    std::int32_t result;
};

void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

class ChipRefusals : public ::testing::TestWithParam<Refusal> {};

// Each format must fail twice: in BuildChipProtocolCode with model type and id 0 and the flag
// false, giving the expected result, and in CompileUsedProtocol.
TEST_P(ChipRefusals, BuildGivesTheFailureResult) {
    ProtocolList library = libraryOf(GetParam().build, "PID0907");
    UsedProtocol used = usedProtocol(library, 0, {{1}, {2}});
    FormatDecoder decoder;
    ChipDigitLayout layout;
    ByteArray code;
    // A fresh ChipDigitLayout and an empty code buffer are passed to the builder.
    EXPECT_EQ(BuildChipProtocolCode(decoder, *library[0].format, used, code, 0, 0, false, layout),
              GetParam().result);
    EXPECT_FALSE(CompileUsedProtocol(decoder, library, used, 0, 0));
}

// Shared base of the refusals: a 38000 Hz frame with a fixed 9000,-4500 field and an 8-digit data
// field; each case adds its own symbols or fields.
void oneFrameWithData(ProtocolFormat& f) {
    f.root().protocol().carrierHz = 38000;
    FormatNode& frame = addFrame(f, 0, "L");
    addFixed(f, frame, 0, "9000,-4500");
    addData(f, frame, 1, 8, "d");
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ChipRefusals,
    ::testing::Values(Refusal{"OneSymbol",
                              [](ProtocolFormat& f) {
                                  oneFrameWithData(f);
                                  setSymbols(f, {"560,-560"});
                              },
                              kChipCodeTooFewSymbols},
                      Refusal{"ThreeSymbols",
                              [](ProtocolFormat& f) {
                                  oneFrameWithData(f);
                                  setSymbols(f, {"500,-500", "500,-1000", "500,-1500"});
                              },
                              kChipCodeFailed},
                      Refusal{"ThreeAlternatives",
                              [](ProtocolFormat& f) {
                                  oneFrameWithData(f);
                                  setSymbols(f, {"560,-560", "560,-1690"});
                                  // Three alternatives in one fixed field are refused.
                                  addFixed(f, *f.root().GetChild(0), 2, "600,-600|700,-700|800,-800");
                              },
                              kChipCodeFailed},
                      Refusal{"FirstAlternativeNotAPair",
                              [](ProtocolFormat& f) {
                                  oneFrameWithData(f);
                                  setSymbols(f, {"560,-560", "560,-1690"});
                                  // The first alternative has three durations, not a mark and
                                  // space.
                                  addFixed(f, *f.root().GetChild(0), 2, "600,-600,600|700,-700");
                              },
                              kChipCodeFailed},
                      Refusal{"ToggleBeyondSixteenDigits",
                              [](ProtocolFormat& f) {
                                  oneFrameWithData(f);
                                  setSymbols(f, {"560,-560", "560,-1690"});
                                  // The field is 17 digits long and typed as a toggle.
                                  addData(f, *f.root().GetChild(0), 2, 17, "t").fieldData().type =
                                      kFieldTypeToggle;
                              },
                              kChipCodeFailed},
                      Refusal{"MoreThan64Pairs",
                              [](ProtocolFormat& f) {
                                  oneFrameWithData(f);
                                  setSymbols(f, {"560,-560", "560,-1690"});
                                  // 65 fixed fields with marks 100 to 164, so no two pairs are
                                  // equal.
                                  for (std::int32_t i = 0; i < 65; ++i)
                                      addFixed(f, *f.root().GetChild(0), 2 + i,
                                               std::to_string(100 + i) + ",-100");
                              },
                              kChipCodeFailed}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// workIndex 1 points past the library's only entry.
TEST(ChipProtocolCode, CompileUsedProtocolRefusesAMissingEntry) {
    ProtocolList library = libraryOf(buildSony, "PID0908");
    UsedProtocol used = usedProtocol(library, 0, {{1, 2}});
    used.workIndex = 1;
    FormatDecoder decoder;
    EXPECT_FALSE(CompileUsedProtocol(decoder, library, used, 0, 0));
}

// Both keys carry the same values, yet each still has a key byte holding the first parameter,
// 0x15.
TEST(ChipProtocolCode, AllConstantKeysStillCarryTheFirstParameter) {
    ProtocolList library = libraryOf(buildSony, "PID0909");
    const Compiled c = compile(library, {{0x15, 0x01}, {0x15, 0x01}}, 10);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.used.keys[0].keyBytes, hexBytes("15"));
    EXPECT_EQ(c.used.keys[1].keyBytes, hexBytes("15"));
}

// A carrier of 0 and a multiplier of 2; the call returns false for this format.
TEST(PrepareChipFormat, UnmodulatedFormatMovesOntoTheChipCarrier) {
    ProtocolFormat format;
    format.root().protocol().carrierHz = 0;
    format.root().protocol().multiplier = 2;
    setSymbols(format, {"500,-1000", "-300,500"});
    FormatNode& frame = addFrame(format, 0, "L");
    addFixed(format, frame, 0, "9000,-4500");
    addData(format, frame, 1, 8, "d");
    addFixed(format, frame, 2, "560,-x");
    EXPECT_FALSE(PrepareChipFormat(format));
    const ProtocolRecord& p = format.root().protocol();
    // The carrier becomes kUnmodulatedCarrierHz and the multiplier 1, the durations having already
    // been multiplied.
    EXPECT_EQ(p.carrierHz, kUnmodulatedCarrierHz);
    EXPECT_EQ(p.multiplier, 1);
    // (1000, -2000) after the multiplier: the mark becomes 13 and the space takes 978 us more.
    EXPECT_EQ(p.symbolLists[0], "13,-2978");
    EXPECT_EQ(p.symbolLists[1], "-1578,13");
    EXPECT_EQ(frame.GetChild(0)->fieldData().text, "13,-5478");
    // An open space "-x" keeps its "x"; only the mark is replaced.
    EXPECT_EQ(frame.GetChild(2)->fieldData().text, "13,-x");
}

// For the alternating format the call returns true and leaves the carrier at 38000.
TEST(PrepareChipFormat, AlternatingOnesGetList3CopiedIntoList2) {
    ProtocolFormat format;
    buildAlternating(format);
    EXPECT_TRUE(PrepareChipFormat(format));
    EXPECT_EQ(format.root().protocol().symbolLists[2], "560,-2800");
    EXPECT_EQ(format.root().protocol().carrierHz, 38000);
}

// The Sony format with its carrier set to 0, compiled at model type 10.
TEST(ChipProtocolCode, UnmodulatedFormatCompilesOnTheChipCarrier) {
    ProtocolList library = libraryOf(
        [](ProtocolFormat& f) {
            buildSony(f);
            f.root().protocol().carrierHz = 0;
        },
        "PID0910");
    const Compiled c = compile(library, {{1, 2}, {3, 2}}, 10);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.used.chipCode[1], 0x00); // marks first on a carrier: symbol code 0000
    EXPECT_EQ(c.used.chipCode[2], 88);   // 3000000 / 33623 - 1
    // 13,-1178 (shift 22 - 600) and 13,-1778 (shift 22 - 1200).
    EXPECT_EQ(slice(c.used.chipCode, 6, 4), hexBytes("0D 00 9A 04"));
    // The second timing entry.
    EXPECT_EQ(slice(c.used.chipCode, 14, 4), hexBytes("0D 00 F2 06"));
}

} // namespace
} // namespace ir::device::test
