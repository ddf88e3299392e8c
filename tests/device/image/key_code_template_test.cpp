// Key code templates and key bytes checked against bytes written by hand from the layout, the
// timing values' edge cases, and the fixed PID0119 block.

#include "DeviceTestFormats.h"
#include "device/image/KeyCodeCompiler.h"
#include "device/image/KeyCodeTemplate.h"
#include "device/image/KeyCodeTiming.h"
#include "device/image/Pid0119Keys.h"
#include "engine/FormatDecoder.h"

#include <gtest/gtest.h>

namespace ir::device::test {
namespace {

using namespace ir::engine;
using ir::engine::test::addData;
using ir::engine::test::addFixed;
using ir::engine::test::addFrame;
using ir::engine::test::setSymbols;

EntryKeys keysOf(const std::vector<Int32List>& values) {
    EntryKeys keys;
    for (const Int32List& v : values) {
        EntryKey key;
        key.protocolIndex = 0;
        key.params = v;
        keys.push_back(key);
    }
    return keys;
}

CompiledEntry compileEntry(ProtocolList& library, const std::vector<Int32List>& values) {
    CompiledEntry data;
    FormatDecoder decoder;
    EXPECT_TRUE(CompileClientCode(library, decoder, 0, data, keysOf(values)));
    return data;
}

TEST(KeyCodeTemplate, NecFrameWithLeadMarkOfTheOpenLength) {
    ProtocolList library = libraryOf([](ProtocolFormat& f) { buildNec(f, false); }, "PID0920");
    const CompiledEntry data = compileEntry(library, {{0x12, 0x34}});
    // P = 26 us; symbols 560,-560 / 560,-1690; sequences 9000,-4500 and the lead pair 560,-1680
    // that AddLeadMark appends for "560,-x"; stream: seq 0, three data fields, seq 1, open group 0.
    EXPECT_EQ(data.templ, hexBytes("28"
                                   " 00 12 EE D3 01 06 00 00 00 21 17 02 02"
                                   " A4 F9 CA F9 00 A4 F9 8C EC 00"
                                   " BC 96 9E CB 00 A4 F9 AA EC 00"
                                   " 00 C7 C7 C7 01 40"
                                   " 0F"));
    // 12, 34, CB, then the open length 55760 us less the correction 1650 (3 x 560 - 30) in
    // thirds: 162330 = 0x27A1A.
    EXPECT_EQ(data.keyData, hexBytes("12 34 CB E6 85 02"));
    EXPECT_EQ(data.keyCount, 1);
}

void buildIrregular(ProtocolFormat& f) {
    f.root().protocol().carrierHz = 38000;
    f.root().protocol().digitOrder = 1;
    setSymbols(f, {"600,-600", "600,-600,600"});
    FormatNode& frame = addFrame(f, 0, "L");
    addFixed(f, frame, 0, "-3000,600");
    addData(f, frame, 1, 4, "d");
}

TEST(KeyCodeTemplate, SymbolsOfTwoAndThreeDurationsAreIrregular) {
    ProtocolList library = libraryOf(buildIrregular, "PID0921");
    const CompiledEntry data = compileEntry(library, {{0x5}});
    // Offsets 18 and 23 of the symbols, 30 of the sequence; nibbles 2,3 and 2; the sequence
    // starts with a space, so two zero bytes stand in front of it.
    EXPECT_EQ(data.templ, hexBytes("28"
                                   " 00 03 EE D3 01 02 00 00 00 25 10 11 0F"
                                   " 12 17 1E 32 02"
                                   " 2C F9 52 F9 00 2C F9 52 F9 00 2C F9"
                                   " 00 00 32 DD 00 2C F9"
                                   " 00 C3"
                                   " 93"));
    EXPECT_EQ(data.keyData, hexBytes("05"));
}

TEST(KeyCodeTemplate, TwoOpenLengthsWithOneLeadMarkShareTheSecondCorrection) {
    ProtocolFormat format;
    format.root().protocol().carrierHz = 38000;
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& first = addFrame(format, 0, "A");
    first.frameData().periodUs = 50000;
    addFixed(format, first, 0, "9000,-4500");
    addData(format, first, 1, 8, "d");
    addFixed(format, first, 2, "560,-x");
    FormatNode& second = addFrame(format, 1, "B");
    second.frameData().periodUs = 50000;
    addFixed(format, second, 3, "9000,-2250");
    addFixed(format, second, 4, "560,-x");
    std::int32_t symbolCount = 0;
    std::int32_t correction = 0;
    ByteArray compiled;
    ASSERT_GT(CompileCodeData(format, kOpenDurationBase, kMarkOffset, symbolCount, correction, compiled), 0);
    EXPECT_EQ(correction, 1680 - 90);
    EXPECT_EQ(compiled[1], 0x22); // two groups, regular
    EXPECT_EQ(ByteArray(compiled.begin() + compiled[9], compiled.end() - 1),
              hexBytes("00 C7 01 40 02 01 41"));

    ProtocolFormat single;
    buildNec(single, false);
    ASSERT_GT(CompileCodeData(single, kOpenDurationBase, kMarkOffset, symbolCount, correction, compiled), 0);
    EXPECT_EQ(correction, 3 * 560 - 30);
}

TEST(KeyCodeTemplate, ToggleStatesWinOverTheAlternativesCount) {
    ProtocolFormat format;
    format.root().protocol().carrierHz = 36000;
    setSymbols(format, {"889,-889", "-889,889"});
    FormatNode& frame = addFrame(format, 0, "L", true);
    addFixed(format, frame, 0, "889,-889|889,-1778|889,-2667");
    addData(format, frame, 1, 2, "t").fieldData().type = kFieldTypeToggle;
    addData(format, frame, 2, 5, "d");
    std::int32_t symbolCount = 0;
    std::int32_t correction = 0;
    ByteArray compiled;
    ASSERT_GT(CompileCodeData(format, kOpenDurationBase, kMarkOffset, symbolCount, correction, compiled), 0);
    EXPECT_EQ(compiled[0], 4); // 2 symbols ^ 2 toggle digits
    EXPECT_EQ(ByteArray(compiled.begin() + compiled[9], compiled.end() - 1), hexBytes("25 E1 C4"));
    EXPECT_EQ(compiled[6], 0); // the repeat frame starts the stream
    EXPECT_EQ(compiled[7], 3);

    // Without the toggle the byte counts the alternatives.
    frame.clearChildren();
    addFixed(format, frame, 0, "889,-889|889,-1778|889,-2667");
    addData(format, frame, 2, 5, "d");
    ASSERT_GT(CompileCodeData(format, kOpenDurationBase, kMarkOffset, symbolCount, correction, compiled), 0);
    EXPECT_EQ(compiled[0], 3);
}

TEST(KeyCodeTemplate, RepeatFrameOffsetsAndDataBytesBeforeIt) {
    ProtocolFormat format;
    buildNec(format, false);
    FormatNode& repeat = addFrame(format, 1, "R", true);
    repeat.frameData().periodUs = kNecPeriodUs;
    addData(format, repeat, 5, 12, "r");
    addFixed(format, repeat, 6, "560,-20000");
    std::int32_t symbolCount = 0;
    std::int32_t correction = 0;
    ByteArray compiled;
    ASSERT_GT(CompileCodeData(format, kOpenDurationBase, kMarkOffset, symbolCount, correction, compiled), 0);
    // Stream: 00 C7 C7 C7 01 40 | CB 02 ; the repeat part is entries 6 and 7, after 3 data bytes.
    EXPECT_EQ(compiled[5], 8);
    EXPECT_EQ(compiled[6], 6);
    EXPECT_EQ(compiled[7], 8);
    EXPECT_EQ(compiled[8], 3);
}

TEST(KeyCodeTiming, EdgeValues) {
    EXPECT_EQ(MarkValue(10), 3);                // 30 - 52 is raised to 3
    EXPECT_EQ(SpaceValue(450, true, 0), 1260);  // 1350 - 90
    EXPECT_EQ(SpaceValue(449, true, 0), 1314);  // 1347 - 33
    EXPECT_EQ(SpaceValue(-449, true, 0), 1314); // spaces count by magnitude
    EXPECT_EQ(SpaceValue(50, true, 0), 285);    // raised with a carrier
    EXPECT_EQ(SpaceValue(20, false, 200), 85);  // 285 - 200 after that mark
    EXPECT_EQ(SpaceValue(20, false, 600), 27);  // the mark covers the minimum
    EXPECT_EQ(SpaceValue(5, false, 600), 1);    // at least 1

    ByteArray bytes;
    ASSERT_TRUE(AppendMarkValue(bytes, 1628));
    ASSERT_TRUE(AppendSpaceValue(bytes, 0x27A1A));
    EXPECT_EQ(bytes, hexBytes("A4 F9 E6 85 02"));
    EXPECT_FALSE(AppendMarkValue(bytes, 0x10000));
    EXPECT_FALSE(AppendSpaceValue(bytes, 0x1000000));
    EXPECT_EQ(bytes.size(), 5u);
}

TEST(KeyCodeTiming, CarrierBytesReadBackAsTheCarrier) {
    EXPECT_EQ(CarrierByte2(38000), 0xEE);
    EXPECT_EQ(CarrierByte3(38000), 0xD3);
    EXPECT_EQ(CarrierByte2(0), 0);
    EXPECT_EQ(CarrierFromByte2(0), 0);
    // 38 kHz has a period of 26 us, which reads back as 38462 Hz.
    EXPECT_EQ(CarrierFromByte2(CarrierByte2(38000)), 38462);
    for (const std::int32_t hz : {30000, 33000, 36000, 37900, 40000, 45500, 56000}) {
        const std::int32_t back = CarrierFromByte2(CarrierByte2(hz));
        EXPECT_LT(std::abs(back - hz), hz / 50) << hz; // within the rounding of a 1 us period
    }
}

TEST(KeyCodeTiming, TimingValuesReadBackAsTheirDurations) {
    // 3 x 21862 - 52 is the largest mark value of 16 bits.
    ByteArray tooLong;
    EXPECT_FALSE(AppendMarkValue(tooLong, MarkValue(21863)));
    for (std::int64_t us = 19; us <= 21862; ++us) {
        ByteArray bytes;
        ASSERT_TRUE(AppendMarkValue(bytes, MarkValue(us)));
        const auto word = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
        ASSERT_EQ(MarkUsFromWord(word, false), us);
        ASSERT_EQ(MarkUsFromWord(word, true), us);
    }
    EXPECT_EQ(MarkUsFromWord(0xFFFD, true), kShortestMarkUs); // the value 3
    for (std::int64_t us = 106; us <= 200000; ++us) {
        // Below 1350 thirds less 33 and from it less 90 overlap; the overlap reads as the shorter.
        if (us >= 450 && us <= 468) continue;
        ByteArray bytes;
        ASSERT_TRUE(AppendSpaceValue(bytes, SpaceValue(us, true, 0)));
        ASSERT_EQ(SpaceUsFromValue(SpaceValueOf(std::span<const std::uint8_t, 3>(bytes.data(), 3))), us)
            << us;
    }
    EXPECT_EQ(SpaceUsFromValue(SpaceValue(450, true, 0)), 431);
    EXPECT_EQ(SpaceUsFromValue(SpaceValue(469, true, 0)), 469);
    // Without a carrier short spaces after a long mark are kept too.
    EXPECT_EQ(SpaceUsFromValue(SpaceValue(50, false, 600)), 50);
}

TEST(KeyCodeTemplate, Refusals) {
    std::int32_t symbolCount = 0;
    std::int32_t correction = 0;
    ByteArray compiled;
    ProtocolFormat three;
    buildNec(three, false);
    setSymbols(three, {"560,-560", "560,-1690", "560,-2800"});
    EXPECT_EQ(CompileCodeData(three, kOpenDurationBase, kMarkOffset, symbolCount, correction, compiled),
              kKeyCodeThreeSymbols);
    ProtocolFormat one;
    buildNec(one, false);
    one.root().protocol().symbolLists[1].clear();
    EXPECT_EQ(CompileCodeData(one, kOpenDurationBase, kMarkOffset, symbolCount, correction, compiled),
              kKeyCodeTooFewSymbols);

    // An index beyond the list is the only false answer; an uncompilable protocol still answers
    // true with an empty template.
    ProtocolList library = libraryOf([](ProtocolFormat& f) { buildNec(f, false); }, "PID0922");
    FormatDecoder decoder;
    CompiledEntry data;
    EXPECT_FALSE(CompileClientCode(library, decoder, 1, data, keysOf({{1, 2}})));
    EXPECT_FALSE(CompileClientCode(library, decoder, -1, data, keysOf({{1, 2}})));
    library[0].format->root().protocol().symbolLists[2] = "560,-2800";
    EXPECT_TRUE(CompileClientCode(library, decoder, 0, data, keysOf({{1, 2}})));
    EXPECT_TRUE(data.templ.empty());
}

TEST(KeyCodeTemplate, KeysOfOneEntryAreLaidOutInTurn) {
    ProtocolList library = libraryOf([](ProtocolFormat& f) { buildNec(f, false); }, "PID0923");
    const CompiledEntry data = compileEntry(library, {{0x12, 0x34}, {0x00, 0xFF}});
    ASSERT_EQ(data.keyCount, 2);
    ASSERT_EQ(data.keyData.size(), 12u);
    EXPECT_EQ(ByteArray(data.keyData.begin(), data.keyData.begin() + 3), hexBytes("12 34 CB"));
    EXPECT_EQ(ByteArray(data.keyData.begin() + 6, data.keyData.begin() + 9), hexBytes("00 FF 00"));
}

TEST(Pid0119, FixedTemplateAndDigitPairs) {
    ProtocolList library = libraryOf([](ProtocolFormat& f) { buildNec(f, false); }, "pid0119");
    const CompiledEntry data = compileEntry(library, {{0x55, 0x0A}, {0x00, 0x1F}});
    EXPECT_EQ(
        data.templ,
        hexBytes("59 08 04 00 00 02 07 02 07 01 4a 22 02 04 51 b5 ff 3d f9 00 b5 ff 2c f2 00 b5 ff 02 dd 00"
                 " b5 ff 1c e4 00 b5 ff 3d f9 00 b5 ff 05 dd 00 b5 ff 0d e4 00 b5 ff 2c f2 00 b5 ff 3d f9"
                 " 00 b5 ff 0d e4 00 b5 ff 0d e4 00 b5 ff 3d f9 00 2e c0 cd c9 cd c9 c0 21 31 25 35 20 30"
                 " 24 34"));
    // 1010101 -> 13 20 13 20 13 20 13; 01010 -> 20 13 20 13 20; inverted 20 13 20 13 20 13 20;
    // inverted with the first-bit rule 03 20 13 20 13.
    EXPECT_EQ(data.keyData, hexBytes("00 87 87 87 07 78 78 08 78 78 78 08 87 87 03 00"
                                     " 00 88 88 88 08 77 77 07 77 77 77 07 88 88 0C 00"));
    EXPECT_EQ(data.keyCount, 2);
}

} // namespace
} // namespace ir::device::test
