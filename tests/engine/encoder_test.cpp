/*
 * Drives a FormatDecoder bound to a ProtocolFormat through each encoding path. Encode gives the
 * merged wave with repeat pair positions, BuildSegments gives raw durations with labelled frame,
 * field and digit segments, and EncodeSequence runs on a BuildFrameSequence result. SetValues and
 * SetValuesToggle set parameters, and EncodeFormatWave and EncodeFirstFrame wrap the rest. Formats
 * come from the test builders: symbol lists give digit durations, and an "x" in a fixed list is an
 * open duration that fills the frame up to its period. Tests set values, counts or indexes in the
 * decoder state before encoding and read rawOutput, mergedOutput and segments through StateOf
 * after it. The last tests decode encoded waves to check that both directions agree.
 */
#include "TestFormats.h"
#include "engine/EncodeFormatWave.h"
#include "engine/EngineState.h"
#include "engine/FormatDecoder.h"
#include "engine/ProtocolFormat.h"
#include "engine/internal/FormatCodec.h"
#include "engine/internal/FormatExpansions.h"
#include "engine/internal/WaveEncoder.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace ir::engine {
namespace {

using test::addData;
using test::addFixed;
using test::addFrame;
using test::setSymbols;

struct Encoded {
    // 255 in both positions marks a wave with no repeat section, as the tests without a repeat
    // frame show.
    std::int32_t repeatStart = 0;
    std::int32_t repeatEnd = 0;
    Int32List wave;
};

Encoded encode(FormatDecoder& decoder) {
    // The ok flag is dropped, so a failed encode shows here only as an empty wave.
    EncodedWave w = decoder.Encode();
    return {w.repeatStart, w.repeatEnd, std::move(w.waveUs)};
}

Int32List join(std::initializer_list<Int32List> parts) {
    // Concatenates the parts in the order given.
    Int32List out;
    for (const Int32List& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Durations of binary digits written in the order they are sent.
Int32List bits(std::string_view sent, const Int32List& zero = {560, -560},
               const Int32List& one = {560, -1690}) {
    Int32List out;
    for (const char c : sent) {
        // A '1' appends the one symbol and any other character appends the zero, so bits("0110")
        // is eight durations.
        const Int32List& w = c == '1' ? one : zero;
        out.insert(out.end(), w.begin(), w.end());
    }
    return out;
}

FormatNode& copyOf(ProtocolFormat& format, FormatNode& frame, std::int32_t id, std::int32_t of, bool inverted,
                   const std::string& range = "") {
    // An eight-digit data field that points at field `of` through copyOfId, or through
    // invertedCopyId when inverted. An empty range copies every referenced digit.
    FormatNode& field = addData(format, frame, id, 8, "copy");
    (inverted ? field.fieldData().invertedCopyId : field.fieldData().copyOfId) = of;
    field.fieldData().digitRange = range;
    return field;
}

FieldRecord& fieldRecord(ProtocolFormat& format, std::int32_t id) {
    // The field is looked up without a check, and writable returns an editable record, so tests
    // can change ids, values or expressions after the format is built.
    return format.writable(*format.FindField(id)).fieldData();
}

const WaveSegment* findSegment(const WaveSegments& segments, std::uint8_t kind, std::uint8_t number) {
    // Returns the first segment of that kind and number, or nullptr when none exists.
    for (const WaveSegment& s : segments)
        if (s.kind == kind && s.number == number) return &s;
    return nullptr;
}

// Leader, 8-digit address, its inverted copy, 8-digit command, its inverted copy, stop bit with an
// open space up to a 108 ms period.
void buildAddressCommand(ProtocolFormat& format, std::uint8_t digitOrder) {
    // Symbol 0 (560, -560) is the zero digit and symbol 1 (560, -1690) the one digit, 1120 us and
    // 2250 us long.
    setSymbols(format, {"560,-560", "560,-1690"});
    format.root().protocol().digitOrder = digitOrder;
    FormatNode& lead = addFrame(format, 1, "L");
    lead.frameData().periodUs = 108000;
    addFixed(format, lead, 1, "9000,-4500").fieldData().name = "引导码";
    addData(format, lead, 2, 8, "A");
    copyOf(format, lead, 3, 2, true);
    addData(format, lead, 4, 8, "C");
    copyOf(format, lead, 5, 4, true);
    // The open "-x" space takes whatever the frame lacks of 108000 us.
    addFixed(format, lead, 6, "560,-x").fieldData().name = "结束码";
}

TEST(WaveEncoder, AddressAndCommandInBothDigitOrders) {
    // Address 0x04, command 0x08, written out digit by digit in sending order.
    const struct {
        std::uint8_t digitOrder;
        const char* address;
        const char* notAddress;
        const char* command;
        const char* notCommand;
    } cases[] = {
        {1, "00100000", "11011111", "00010000", "11101111"},
        {0, "00000100", "11111011", "00001000", "11110111"},
    };
    for (const auto& c : cases) {
        // digitOrder 1 sends the least significant digit first, so 0x04 = 00000100 goes out as
        // 00100000, while digitOrder 0 sends the digits as written.
        SCOPED_TRACE(int{c.digitOrder});
        ProtocolFormat format;
        buildAddressCommand(format, c.digitOrder);
        FormatDecoder decoder;
        decoder.SetFormat(&format);
        StateOf(decoder).repeatCount = 1;
        // The address and command take the two values in order, and the copies take none.
        decoder.SetValues({0x04, 0x08}, false);
        const Encoded e = encode(decoder);

        // 13500 leader + 16 zeros x 1120 + 16 ones x 2250 = 67420 before the stop bit.
        const Int32List expected = join({{9000, -4500},
                                         bits(c.address),
                                         bits(c.notAddress),
                                         bits(c.command),
                                         bits(c.notCommand),
                                         {560, -40020}});
        // The stop bit's space is 108000 - 67420 - 560 = 40020.
        EXPECT_EQ(e.wave, expected);
        EXPECT_EQ(e.repeatStart, 255);
        EXPECT_EQ(e.repeatEnd, 255);

        EXPECT_EQ(format.FindFrame(1)->frameData().durationSumUs, 108000);
        // Field 6 adds 560 + 40020 = 40580. 0x04 has a single one, so field 2 sums 7 × 1120 +
        // 2250.
        EXPECT_EQ(fieldRecord(format, 6).durationSumUs, 40580);
        EXPECT_EQ(fieldRecord(format, 2).durationSumUs, 7 * 1120 + 2250);

        const WaveSegment* notAddress = findSegment(StateOf(decoder).segments, WaveSegment::Field, 3);
        ASSERT_NE(notAddress, nullptr);
        // The label is the referenced field's name, "@" and a suffix. The value is 0xFB, the
        // eight-bit complement of 0x04, and eight digits span 16 durations.
        EXPECT_EQ(notAddress->name, "A@反码");
        EXPECT_EQ(notAddress->value, 0xFB);
        EXPECT_EQ(notAddress->bitCount, 8);
        EXPECT_EQ(notAddress->end - notAddress->start + 1, 16);
    }
}

TEST(WaveEncoder, RenumberedFieldsReachTheNextEncodeWithoutBindingAgain) {
    // The encoder reuses the id index the format keeps: ids edited between two encodes must be
    // followed, or the renumbered address's inverted copy would be taken for a parameter.
    ProtocolFormat format;
    buildAddressCommand(format, 0);
    FormatDecoder decoder;
    decoder.SetFormat(&format);
    decoder.SetRepeatCount(1);
    decoder.SetValues({0x04, 0x08}, false);
    const Int32List before = encode(decoder).wave;
    // 68 = 2 leader + 4 fields × 16 + 2 for the stop bit.
    ASSERT_EQ(before.size(), 68u);

    // The copy is repointed to 7 before the address takes id 7, so the copy again refers to the
    // address under its new id.
    fieldRecord(format, 3).invertedCopyId = 7;
    fieldRecord(format, 2).id = 7;
    decoder.SetValues({0x04, 0x08}, false);
    EXPECT_EQ(encode(decoder).wave, before);
    ASSERT_TRUE(decoder.BuildSegments());
    const WaveSegment* notAddress = findSegment(StateOf(decoder).segments, WaveSegment::Field, 3);
    ASSERT_NE(notAddress, nullptr);
    EXPECT_EQ(notAddress->value, 0xFB);
}

TEST(WaveEncoder, PlainCopyRepeatsTheDigitsAndSaysSo) {
    ProtocolFormat format;
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& frame = addFrame(format, 1, "F");
    addData(format, frame, 2, 4, "A");
    copyOf(format, frame, 3, 2, false);
    FormatDecoder decoder;
    decoder.SetFormat(&format);
    decoder.SetValues({0b0110}, false);
    // The plain copy sends A's four digits again unchanged.
    EXPECT_EQ(encode(decoder).wave, bits("01100110"));
    const WaveSegment* copy = findSegment(StateOf(decoder).segments, WaveSegment::Field, 3);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "A@同码");
    EXPECT_EQ(copy->value, 0b0110);
}

// L: leader, two digits, stop bit up to 20 ms. R (repeat): 9000, -2250, 560, open space up to 12 ms.
// E (optional): 3000, -3000.
void buildRepeating(ProtocolFormat& format, bool withEnd) {
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& lead = addFrame(format, 1, "L");
    lead.frameData().periodUs = 20000;
    addFixed(format, lead, 1, "9000,-4500");
    // A's value is preset, so the lead frame carries 10 without any SetValues call.
    addData(format, lead, 2, 2, "A").fieldData().value = 0b10;
    addFixed(format, lead, 3, "560,-x");
    // The last argument marks R as the repeat frame.
    FormatNode& repeat = addFrame(format, 2, "R", true);
    repeat.frameData().periodUs = 12000;
    addFixed(format, repeat, 4, "9000,-2250,560,-x");
    if (withEnd) {
        FormatNode& end = addFrame(format, 3, "E");
        addFixed(format, end, 5, "3000,-3000");
    }
}

TEST(WaveEncoder, RepeatSectionAndItsPairPositions) {
    // The lead stop space is 20000 - (13500 + 2250 + 1120 + 560) = 2570, and the repeat's open
    // space is 12000 - (9000 + 2250 + 560) = 190.
    const Int32List lead = {9000, -4500, 560, -1690, 560, -560, 560, -2570};
    const Int32List repeat = {9000, -2250, 560, -190};
    const struct {
        std::int32_t repeats;
        bool withEnd;
        std::int32_t copies;
        std::int32_t end;
    } cases[] = {
        // The lead frame is 8 durations, so the repeat section starts at pair 5.
        {1, false, 1, 7},
        {3, false, 3, 11},
        {3, true, 3, 11},
        {0, false, 1, 7},                      // below 1 counts as 1
        {1000, false, 64, 8 / 2 + 64 * 2 + 1}, // capped at 64 repeats
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repeats);
        ProtocolFormat format;
        buildRepeating(format, c.withEnd);
        FormatDecoder decoder;
        decoder.SetFormat(&format);
        StateOf(decoder).repeatCount = c.repeats;
        const Encoded e = encode(decoder);
        Int32List expected = lead;
        for (std::int32_t i = 0; i < c.copies; ++i)
            expected = join({expected, repeat});
        if (c.withEnd) expected = join({expected, {3000, -3000}});
        EXPECT_EQ(e.wave, expected);
        // Both positions agree with the merged duration count at the boundary, halved, plus 1. The
        // lead's 8 give 5, and three repeats of 4 give 8 + 12 = 20 and so 11. The frame E after
        // the section moves neither.
        EXPECT_EQ(e.repeatStart, 5);
        EXPECT_EQ(e.repeatEnd, c.end);
        // Encode leaves mergeFlag false.
        EXPECT_FALSE(StateOf(decoder).mergeFlag);
    }
}

TEST(WaveEncoder, RepeatEndFollowsAnOddMergedCount) {
    // The repeat frame ends with a mark that merges with nothing, so the merged count is odd.
    ProtocolFormat format;
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& lead = addFrame(format, 1, "L");
    addFixed(format, lead, 1, "9000,-4500");
    FormatNode& repeat = addFrame(format, 2, "R", true);
    // R ends on a bare mark, and E's leading space follows it directly, so the two stay separate
    // durations.
    addFixed(format, repeat, 2, "560,-1000,560");
    FormatNode& end = addFrame(format, 3, "E");
    addFixed(format, end, 3, "-5000,700,-700");
    FormatDecoder decoder;
    decoder.SetFormat(&format);
    StateOf(decoder).repeatCount = 1;
    const Encoded e = encode(decoder);
    EXPECT_EQ(e.wave, (Int32List{9000, -4500, 560, -1000, 560, -5000, 700, -700}));
    // The lead's 2 merged durations give a section start of 2 / 2 + 1 = 2.
    EXPECT_EQ(e.repeatStart, 2);
    EXPECT_EQ(e.repeatEnd, 3); // merged count 5 when E starts: (5 + 1) div 2
}

TEST(WaveEncoder, OpenLengthFillsThePeriodAndNeverGoesNegative) {
    // 9000 + 4500 + four zero digits (4480) = 17980 before the open field.
    const struct {
        const char* list;
        std::int32_t periodUs;
        Int32List raw;
        std::int32_t frameSum;
    } cases[] = {
        {"x,-x", 30000, {12020, 0}, 30000},      {"x,-x", 10000, {0, 0}, 17980},
        {"560,-x", 30000, {560, -11460}, 30000}, {"560,-x", 18000, {560, 0}, 18540},
        {"560,-x", 0, {560, 0}, 18540},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + std::to_string(c.periodUs));
        ProtocolFormat format;
        setSymbols(format, {"560,-560", "560,-1690"});
        FormatNode& frame = addFrame(format, 1, "F");
        frame.frameData().periodUs = c.periodUs;
        addFixed(format, frame, 1, "9000,-4500");
        addData(format, frame, 2, 4, "A");
        addFixed(format, frame, 3, c.list);
        FormatDecoder decoder;
        decoder.SetFormat(&format);
        const Encoded e = encode(decoder);
        // rawOutput keeps open durations even when they are zero, so the last two show how the
        // remainder was split. With "x,-x" and 30000 us, the whole 12020 goes to the first and the
        // second gets 0. When the fixed part already exceeds the period (10000, or 17980 + 560 >
        // 18000), the open durations are 0. Period 0 fills nothing.
        const Int32List tail(StateOf(decoder).rawOutput.end() - 2, StateOf(decoder).rawOutput.end());
        EXPECT_EQ(tail, c.raw);
        // The frame sum equals the period when the fill fits, and otherwise the plain total of its
        // durations.
        EXPECT_EQ(format.FindFrame(1)->frameData().durationSumUs, c.frameSum);
        // Zeros never reach the merged wave.
        for (const std::int32_t d : e.wave)
            EXPECT_NE(d, 0);
    }
}

TEST(WaveEncoder, ToggleFieldValueAlternatesEvenWithOneBinaryDigit) {
    const struct {
        std::int32_t digits;
        std::int32_t base;
        std::vector<std::int64_t> forToggle0to3;
    } cases[] = {
        {1, 2, {0, 1, 0, 1}},                        // modulus 1 would never toggle; at least 2
        {2, 2, {0, 1, 2, 0}},                        // modulus 3: the largest value is never sent
        {1, 4, {0, 1, 2, 0}},  {0, 2, {0, 0, 0, 0}}, // no digits, nothing to toggle
        {-3, 2, {0, 0, 0, 0}}, {8, 2, {0, 1, 2, 3}}, {64, 16, {0, 1, 2, 3}}, {3, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.digits) + " digits, base " + std::to_string(c.base));
        // The results agree with t mod max(2, base^digits - 1). One binary digit uses 2, two
        // binary digits or one base-4 digit use 3, and eight binary digits use 255, so 255 wraps
        // to 0 and 254 stays. Zero or negative digits and base 0 give 0.
        for (std::uint8_t t = 0; t < 4; ++t)
            EXPECT_EQ(WaveEncoder::ToggleFieldValue(t, c.digits, c.base), c.forToggle0to3[t]);
    }
    EXPECT_EQ(WaveEncoder::ToggleFieldValue(255, 8, 2), 0);
    EXPECT_EQ(WaveEncoder::ToggleFieldValue(254, 8, 2), 254);
    EXPECT_EQ(WaveEncoder::ToggleFieldValue(200, 40, 2), 200);
}

// A data field A (4 digits), a toggle field T of the given digit count, a data field B (4 digits).
void buildToggling(ProtocolFormat& format, std::int32_t toggleDigits) {
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& frame = addFrame(format, 1, "F");
    addData(format, frame, 2, 4, "A");
    // T is the toggle field, so its value comes from the toggle index and not from SetValues. With
    // 0 digits it sends nothing.
    addData(format, frame, 3, toggleDigits, "T").fieldData().type = kFieldTypeToggle;
    addData(format, frame, 4, 4, "B");
}

TEST(WaveEncoder, SetValuesToggleSendsTheToggleAndTheOtherValuesInOrder) {
    for (const std::int32_t digits : {1, 2, 0}) {
        SCOPED_TRACE(digits);
        ProtocolFormat format;
        buildToggling(format, digits);
        FormatDecoder decoder;
        decoder.SetFormat(&format);
        for (std::uint8_t t = 0; t < 4; ++t) {
            // SetValuesToggle returns 1, records t as alternativeIndex, and gives the values to A
            // and B in order, passing over T.
            EXPECT_EQ(decoder.SetValuesToggle({5, 9}, t), 1);
            EXPECT_EQ(StateOf(decoder).alternativeIndex, t);
            EXPECT_EQ(fieldRecord(format, 3).value, WaveEncoder::ToggleFieldValue(t, digits, 2));
            EXPECT_EQ(fieldRecord(format, 2).value, 5);
            EXPECT_EQ(fieldRecord(format, 4).value, 9);
            // With two digits the toggle uses modulus 3, so toggle 3 wraps back to 00.
            const std::string toggle = digits == 1   ? std::string(1, char('0' + t % 2))
                                       : digits == 2 ? std::vector<std::string>{"00", "01", "10", "00"}[t]
                                                     : std::string();
            // A = 5 and B = 9 go out most significant digit first, as 0101 and 1001.
            EXPECT_EQ(encode(decoder).wave, bits("0101" + toggle + "1001"));
        }
    }
}

TEST(WaveEncoder, EncodeFormatWaveFlipsTheToggleStateBetweenSends) {
    ProtocolFormat format;
    buildToggling(format, 1);
    FormatDecoder decoder;
    std::int32_t toggleState = 0;
    StateOf(decoder).repeatCount = 7;
    // After the call repeatCount reads 1 and the toggle state has flipped from 0 to 1. The next
    // call flips it back, and the toggle digit in the wave follows it.
    const Int32List first = EncodeFormatWave(decoder, toggleState, format, {3, 12});
    EXPECT_EQ(toggleState, 1);
    EXPECT_EQ(StateOf(decoder).repeatCount, 1);
    const Int32List second = EncodeFormatWave(decoder, toggleState, format, {3, 12});
    EXPECT_EQ(toggleState, 0);
    EXPECT_EQ(first, bits("0011"
                          "0"
                          "1100"));
    EXPECT_EQ(second, bits("0011"
                           "1"
                           "1100"));
    // Any state other than 0 becomes 0; only its low byte is the toggle.
    toggleState = 0x101;
    const Int32List third = EncodeFormatWave(decoder, toggleState, format, {3, 12});
    EXPECT_EQ(toggleState, 0);
    EXPECT_EQ(third, second);
}

TEST(WaveEncoder, EncodeFormatWaveUsesTheSharedDecoderAndToggleState) {
    EngineState state;
    ProtocolFormat format;
    buildToggling(format, 1);
    const Int32List first = EncodeFormatWave(state.IRDecoder, state.ToggleState, format, {3, 12});
    EXPECT_EQ(state.ToggleState, 1);
    // The shared decoder keeps a pointer to the format after the call.
    EXPECT_EQ(StateOf(state.IRDecoder).format, &format);
    const Int32List second = EncodeFormatWave(state.IRDecoder, state.ToggleState, format, {3, 12});
    EXPECT_EQ(state.ToggleState, 0);
    EXPECT_EQ(first, bits("0011"
                          "0"
                          "1100"));
    EXPECT_EQ(second, bits("0011"
                           "1"
                           "1100"));
    state.reset(); // the format goes out of scope
}

TEST(WaveEncoder, AlternativesFollowTheIndexByEachEntryPointsRule) {
    ProtocolFormat format;
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& frame = addFrame(format, 1, "F");
    // "|" separates alternative duration lists of one fixed field.
    addFixed(format, frame, 1, "100,-100|200,-200|300,-300");
    FormatDecoder decoder;
    decoder.SetFormat(&format);
    const Int32List alt[] = {{100, -100}, {200, -200}, {300, -300}};

    // Encode takes the index modulo the count and leaves it as it was.
    for (std::uint8_t index : {0, 1, 2, 3, 4, 255}) {
        StateOf(decoder).alternativeIndex = index;
        // Encode picks index % 3, so 4 gives 200 and 255 gives 255 % 3 = 0 and so 100.
        EXPECT_EQ(encode(decoder).wave, alt[index % 3]);
        EXPECT_EQ(StateOf(decoder).alternativeIndex, index);
    }
    // BuildSegments and EncodeSequence reset an index beyond the alternatives to 0.
    StateOf(decoder).alternativeIndex = 2;
    // Index 2 is in range and is used as it stands. Index 3 is past the last alternative, so
    // BuildSegments sets it to 0 and sends the first.
    decoder.BuildSegments();
    EXPECT_EQ(StateOf(decoder).rawOutput, alt[2]);
    StateOf(decoder).alternativeIndex = 3;
    decoder.BuildSegments();
    EXPECT_EQ(StateOf(decoder).rawOutput, alt[0]);
    EXPECT_EQ(StateOf(decoder).alternativeIndex, 0);
    StateOf(decoder).alternativeIndex = 7;
    StateOf(decoder).EncodeSequence(BuildFrameSequence(format, 1, false));
    EXPECT_EQ(StateOf(decoder).mergedOutput, alt[0]);
    EXPECT_EQ(StateOf(decoder).alternativeIndex, 0);
}

TEST(WaveEncoder, TwoAlternativesFollowEvenAndOddIndexes) {
    ProtocolFormat format;
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& frame = addFrame(format, 1, "F");
    addFixed(format, frame, 1, "9000,-4500|9000,-2250");
    addData(format, frame, 2, 2, "A");
    FormatDecoder decoder;
    decoder.SetFormat(&format);
    for (std::uint8_t index = 0; index < 6; ++index) {
        StateOf(decoder).alternativeIndex = index;
        // With two alternatives, even indexes pick the first and odd indexes the second.
        EXPECT_EQ(encode(decoder).wave, join({{9000, index % 2 == 0 ? -4500 : -2250}, bits("00")}));
    }
}

using SegmentRow =
    std::tuple<int, int, std::string, int, int, int, int>; // kind, number, name, start, end, value, bits

std::vector<SegmentRow> rows(const WaveSegments& segments) {
    // Flattens the segments into tuples so the whole list compares in one assertion.
    std::vector<SegmentRow> out;
    for (const WaveSegment& s : segments)
        out.emplace_back(s.kind, s.number, s.name, s.start, s.end, s.value, s.bitCount);
    return out;
}

// F: leader, A (4 digits, value 6), inverted copy of A's digits 1..2; S: same as F.
void buildSegmented(ProtocolFormat& format, std::uint8_t digitOrder) {
    setSymbols(format, {"560,-560", "560,-1690"});
    format.root().protocol().digitOrder = digitOrder;
    FormatNode& frame = addFrame(format, 1, "F");
    addFixed(format, frame, 1, "9000,-4500").fieldData().name = "引导码";
    addData(format, frame, 2, 4, "A").fieldData().value = 6;
    // The copy takes A's digits 2 and 1 inverted, and frame S repeats F through sameAsId.
    copyOf(format, frame, 3, 2, true, "2-1");
    FormatNode& same = addFrame(format, 2, "S");
    same.frameData().sameAsId = 1;
}

TEST(WaveEncoder, SegmentsLabelFramesFieldsAndDigits) {
    ProtocolFormat format;
    buildSegmented(format, 1);
    FormatDecoder decoder;
    decoder.SetFormat(&format);
    StateOf(decoder).repeatCount = 1;
    decoder.BuildSegments();

    // Least significant digit first: 6 = 0110 goes out as 0, 1, 1, 0; digits 1..2 (1, 1) go out
    // inverted as 0, 0.
    EXPECT_EQ(StateOf(decoder).rawOutput,
              join({{9000, -4500}, bits("0110"), bits("00"), {9000, -4500}, bits("0110"), bits("00")}));
    // Kind 0 rows are frames, 1 fields and 2 digits. Start and end are inclusive duration indexes.
    // Digit rows come before their field row and field rows before their frame row. The copy's
    // digits 1 and 2 of 0110 are 1 and 1, which invert to value 0 over 2 bits.
    const std::vector<SegmentRow> frameRows = {
        {1, 1, "引导码", 0, 1, 0, 0}, {2, 0, "D0", 2, 3, 0, 1},   {2, 1, "D1", 4, 5, 1, 1},
        {2, 2, "D2", 6, 7, 1, 1},     {2, 3, "D3", 8, 9, 0, 1},   {1, 2, "A", 2, 9, 6, 4},
        {2, 0, "D0", 10, 11, 0, 1},   {2, 1, "D1", 12, 13, 0, 1}, {1, 3, "A@反码", 10, 13, 0, 2},
    };
    std::vector<SegmentRow> expected = frameRows;
    expected.emplace_back(0, 0, "F", 0, 13, 0, 0);
    for (SegmentRow row : frameRows) {
        // S repeats F's 14 durations, so its rows are F's moved by 14.
        std::get<3>(row) += 14;
        std::get<4>(row) += 14;
        expected.push_back(row);
    }
    // The same-frame label is S's name plus a suffix.
    expected.emplace_back(0, 1, "S-相同帧", 14, 27, 0, 0);
    EXPECT_EQ(rows(StateOf(decoder).segments), expected);
    for (const WaveSegment& s : StateOf(decoder).segments)
        EXPECT_EQ(s.base, 2);
    // Without merging nothing goes to the merged output.
    EXPECT_TRUE(StateOf(decoder).mergedOutput.empty());
}

TEST(WaveEncoder, MostSignificantFirstNumbersDigitsBySignificance) {
    ProtocolFormat format;
    buildSegmented(format, 0);
    FormatDecoder decoder;
    decoder.SetFormat(&format);
    StateOf(decoder).repeatCount = 1;
    decoder.BuildSegments();
    std::vector<std::string> digitNames;
    std::vector<std::int32_t> digitValues;
    for (std::size_t i = 0; i < 7; ++i) {
        // Index 0 is the leader's field segment. The next seven are A's digits as sent (D3 first),
        // A itself and the copy's digits.
        digitNames.push_back(StateOf(decoder).segments[i + 1].name);
        digitValues.push_back(StateOf(decoder).segments[i + 1].value);
    }
    EXPECT_EQ(digitNames, (std::vector<std::string>{"D3", "D2", "D1", "D0", "A", "D1", "D0"}));
    EXPECT_EQ(digitValues, (std::vector<std::int32_t>{0, 1, 1, 0, 6, 0, 0}));
    EXPECT_EQ(StateOf(decoder).rawOutput,
              join({{9000, -4500}, bits("0110"), bits("00"), {9000, -4500}, bits("0110"), bits("00")}));
}

TEST(WaveEncoder, RangeOutsideTheReferencedDigitsSendsNothing) {
    // A has digit positions 0 to 3. Any range reaching past them sends nothing, even "0-9", which
    // also covers existing digits. The copy's segment is then empty, with end = start - 1 and 0
    // bits.
    for (const char* range : {"4-1", "0-9", "5"}) {
        SCOPED_TRACE(range);
        ProtocolFormat format;
        setSymbols(format, {"560,-560", "560,-1690"});
        FormatNode& frame = addFrame(format, 1, "F");
        addData(format, frame, 2, 4, "A").fieldData().value = 0b1001;
        copyOf(format, frame, 3, 2, false, range);
        FormatDecoder decoder;
        decoder.SetFormat(&format);
        EXPECT_EQ(encode(decoder).wave, bits("1001"));
        const WaveSegment* copy = findSegment(StateOf(decoder).segments, WaveSegment::Field, 3);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->end, copy->start - 1);
        EXPECT_EQ(copy->bitCount, 0);
    }
}

TEST(WaveEncoder, InvertedCopyFrameInvertsDigitsAndAnInvertedFieldFlipsBack) {
    ProtocolFormat format;
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& frame = addFrame(format, 1, "F");
    addData(format, frame, 2, 4, "A").fieldData().value = 0b0011;
    copyOf(format, frame, 3, 2, true);
    FormatNode& inverted = addFrame(format, 2, "V");
    // Frame V sends F inverted. A's 0011 becomes 1100, while the inverted copy, 1100 in F, flips
    // back to 0011.
    inverted.frameData().invertedCopyId = 1;
    FormatDecoder decoder;
    decoder.SetFormat(&format);
    EXPECT_EQ(encode(decoder).wave, bits("0011"
                                         "1100"
                                         "1100"
                                         "0011"));
    const WaveSegment* second = findSegment(StateOf(decoder).segments, WaveSegment::Frame, 1);
    ASSERT_NE(second, nullptr);
    // The inverted-frame label is V's name plus a suffix.
    EXPECT_EQ(second->name, "V-反码帧");
}

TEST(WaveEncoder, LabelsAreCutToTwelveStoredBytesOnACharacterBoundary) {
    ProtocolFormat format;
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& frame = addFrame(format, 1, "F");
    addData(format, frame, 2, 1, "A");
    FormatNode& same = addFrame(format, 2, "数据帧"); // 6 bytes; with "-相同帧" 13
    same.frameData().sameAsId = 1;
    FormatDecoder decoder;
    decoder.SetFormat(&format);
    encode(decoder);
    const WaveSegment* second = findSegment(StateOf(decoder).segments, WaveSegment::Frame, 1);
    ASSERT_NE(second, nullptr);
    // A cut at 12 bytes would split the suffix's last two-byte character, so the cut falls at 11
    // and drops that whole character.
    EXPECT_EQ(second->name, "数据帧-相同");
}

TEST(WaveEncoder, AlternatingOneUsesSymbolThreeOnOddDigitPositionsOfTheFrame) {
    ProtocolFormat format;
    setSymbols(format, {"560,-560", "560,-1690", "", "560,-2800"});
    FormatNode& frame = addFrame(format, 1, "F");
    addData(format, frame, 2, 4, "A").fieldData().value = 0b1011;
    addData(format, frame, 3, 2, "B").fieldData().value = 0b11;
    FormatNode& next = addFrame(format, 2, "G");
    addData(format, next, 4, 1, "C").fieldData().value = 1;
    FormatDecoder decoder;
    decoder.SetFormat(&format);
    // Binding a format whose fourth symbol list is filled turns on alternatingOne.
    ASSERT_TRUE(StateOf(decoder).alternatingOne);
    const Int32List zero = {560, -560};
    const Int32List one = {560, -1690};
    const Int32List three = {560, -2800};
    // Digit positions 1..6 in the frame: odd positions use symbol 3; the count restarts per frame.
    EXPECT_EQ(encode(decoder).wave, join({three, zero, three, one, three, one, three}));
    const WaveSegment* a = findSegment(StateOf(decoder).segments, WaveSegment::Field, 2);
    ASSERT_NE(a, nullptr);
    // The field's value stays 0b1011 even though symbol 3 carried some of its ones.
    EXPECT_EQ(a->value, 0b1011);
}

TEST(WaveEncoder, FramesOwnListsSendTheLastDigitOfTheLastField) {
    const struct {
        std::uint8_t lastWithSymbols;
        bool endsWithFixed;
        std::int64_t value;
        Int32List wave;
    } cases[] = {
        {0, false, 0b01, {560, -560, 300, -900}},
        {0, false, 0b10, {560, -1690, 300, -300}},
        {1, false, 0b01, {560, -560, 560, -1690}},
        {0, true, 0b01, {560, -560, 560, -1690, 100, -100}},
    };
    for (const auto& c : cases) {
        ProtocolFormat format;
        setSymbols(format, {"560,-560", "560,-1690"});
        FormatNode& frame = addFrame(format, 1, "F");
        // With lastDigitWithSymbols 0, the final digit of the frame's last field uses the frame's
        // own lists. 0b01 sends 0 normally and then 1 as 300,-900, and 0b10 ends with 300,-300.
        // Flag 1 keeps the protocol symbols. A fixed field after the data makes A no longer last,
        // so it is sent normally.
        frame.frameData().lastDigitWithSymbols = c.lastWithSymbols;
        frame.frameData().digit0List = "300,-300";
        frame.frameData().digit1List = "300,-900";
        addData(format, frame, 2, 2, "A").fieldData().value = c.value;
        if (c.endsWithFixed) addFixed(format, frame, 3, "100,-100");
        FormatDecoder decoder;
        decoder.SetFormat(&format);
        EXPECT_EQ(encode(decoder).wave, c.wave);
    }
}

void setSymbolRange(ProtocolFormat& format, int count) {
    // Symbol i becomes 100,-100 × (i + 1), so each digit can be read from its space length.
    for (int i = 0; i < count; ++i)
        format.root().protocol().symbolLists.at(static_cast<std::size_t>(i)) =
            "100,-" + std::to_string(100 * (i + 1));
}

TEST(WaveEncoder, QuaternaryWriterSendsTwoBitDigits) {
    const struct {
        std::uint8_t digitOrder;
        bool inverted;
        std::vector<int> sent; // symbol indexes in sending order
        std::int32_t value;
    } cases[] = {
        // 0x1B = 0123 in base 4.
        {0, false, {0, 1, 2, 3}, 0x1B},
        {1, false, {3, 2, 1, 0}, 0x1B},
        {0, true, {3, 2, 1, 0}, 0xE4},
    };
    for (const auto& c : cases) {
        ProtocolFormat format;
        setSymbolRange(format, 4);
        format.root().protocol().digitOrder = c.digitOrder;
        FormatNode& frame = addFrame(format, 1, "F");
        addData(format, frame, 2, 4, "A").fieldData().value = 0x1B;
        // The inverted frame sends 0x1B complemented in 8 bits, 0xE4 = 3210 in base 4. The last
        // field segment belongs to that frame.
        if (c.inverted) {
            FormatNode& plain = addFrame(format, 2, "V");
            plain.frameData().invertedCopyId = 1;
        }
        FormatDecoder decoder;
        decoder.SetFormat(&format);
        encode(decoder);
        Int32List expected;
        for (const int s : c.sent)
            expected = join({expected, {100, -100 * (s + 1)}});
        // The last eight durations are the four digits of the frame sent last.
        const Int32List sent(StateOf(decoder).rawOutput.end() - 8, StateOf(decoder).rawOutput.end());
        EXPECT_EQ(sent, expected);
        const WaveSegment* field = nullptr;
        for (const WaveSegment& s : StateOf(decoder).segments)
            if (s.kind == WaveSegment::Field) field = &s; // the last one
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->value, c.value);
        // Four base-4 digits of two bits each count as 8 bits.
        EXPECT_EQ(field->bitCount, 8);
    }
}

TEST(WaveEncoder, QuaternaryDigitWithoutSymbolSendsNothing) {
    ProtocolFormat format;
    setSymbolRange(format, 3); // lists 0..2: base 4 without a symbol for 3
    FormatNode& frame = addFrame(format, 1, "F");
    // Sent most significant first, digit 2 becomes 100,-300, and digit 3 has no symbol list.
    addData(format, frame, 2, 2, "A").fieldData().value = 0b1011; // digits 2, 3
    FormatDecoder decoder;
    decoder.SetFormat(&format);
    EXPECT_EQ(encode(decoder).wave, (Int32List{100, -300}));
    // The segments are D1, the empty D0, field A and the frame.
    ASSERT_EQ(StateOf(decoder).segments.size(), 4u);
    EXPECT_EQ(StateOf(decoder).segments[1].name, "D0");
    EXPECT_EQ(StateOf(decoder).segments[1].end, StateOf(decoder).segments[1].start - 1);
    EXPECT_EQ(StateOf(decoder).segments[2].value, 0xB);
}

TEST(WaveEncoder, BaseNWriterSendsHexAndOctalDigits) {
    const struct {
        int symbols;
        std::uint8_t digitOrder;
        std::int64_t value;
        Int32List wave;
    } cases[] = {
        {16, 0, 0xA5, {100, -1100, 100, -600}},
        {16, 1, 0xA5, {100, -600, 100, -1100}},
        {5, 0, 017, {100, -200}}, // octal digit 7 has no symbol and sends nothing
    };
    for (const auto& c : cases) {
        ProtocolFormat format;
        setSymbolRange(format, c.symbols);
        format.root().protocol().digitOrder = c.digitOrder;
        FormatNode& frame = addFrame(format, 1, "F");
        addData(format, frame, 2, 2, "A").fieldData().value = c.value;
        FormatDecoder decoder;
        decoder.SetFormat(&format);
        EXPECT_EQ(encode(decoder).wave, c.wave);
        const WaveSegment* field = findSegment(StateOf(decoder).segments, WaveSegment::Field, 2);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->value, c.value);
        EXPECT_EQ(field->bitCount, 8); // four bits per digit in any base-N format
    }
}

TEST(WaveEncoder, EncodeSequenceRecordsOutsideAndRepeatLengths) {
    ProtocolFormat format;
    buildRepeating(format, true);
    FormatDecoder decoder;
    decoder.SetFormat(&format);
    StateOf(decoder).EncodeSequence(BuildFrameSequence(format, 1, false));
    // L 8 + R 4 + E 2 merged durations.
    EXPECT_EQ(StateOf(decoder).mergedOutput.size(), 14u);
    // The repeat section R gives 4 durations, and the other 10 come from L and E.
    EXPECT_EQ(StateOf(decoder).repeatLength, 4);
    EXPECT_EQ(StateOf(decoder).outsideLength, 10);
    EXPECT_FALSE(StateOf(decoder).mergeFlag);
    // The sequence encoder counts digits, not bits.
    EXPECT_EQ(findSegment(StateOf(decoder).segments, WaveSegment::Field, 2)->bitCount, 2);

    StateOf(decoder).EncodeSequence(BuildFrameSequence(format, 2, true));
    EXPECT_EQ(StateOf(decoder).repeatLength, 8); // both copies of the section, up to the end
    EXPECT_EQ(StateOf(decoder).outsideLength, 8);

    ProtocolFormat plain;
    buildRepeating(plain, true);
    // Clearing repeatFrame makes R an ordinary frame, so all 14 durations count as outside.
    plain.writable(*plain.FindFrame(2)).frameData().repeatFrame = 0;
    decoder.SetFormat(&plain);
    StateOf(decoder).EncodeSequence(BuildFrameSequence(plain, 1, false));
    EXPECT_EQ(StateOf(decoder).outsideLength, 14);
    EXPECT_EQ(StateOf(decoder).repeatLength, 0);
}

TEST(WaveEncoder, SequenceEncoderChoosesTheWriterBySymbolCount) {
    ProtocolFormat format;
    setSymbolRange(format, 4);
    FormatNode& frame = addFrame(format, 1, "F");
    addData(format, frame, 2, 4, "A").fieldData().value = 0x1B;
    FormatDecoder decoder;
    decoder.SetFormat(&format);
    StateOf(decoder).EncodeSequence(BuildFrameSequence(format, 1, false));
    // Four symbols select the base-4 writer, so 0x1B sends digits 0,1,2,3 as symbols 0 to 3.
    EXPECT_EQ(StateOf(decoder).mergedOutput, (Int32List{100, -100, 100, -200, 100, -300, 100, -400}));
    // Here bitCount is 4, one per digit, where Encode reports 8 for the same field.
    EXPECT_EQ(findSegment(StateOf(decoder).segments, WaveSegment::Field, 2)->bitCount, 4);
    EXPECT_EQ(StateOf(decoder).outsideLength, 8);
}

TEST(WaveEncoder, ComputedFieldIsEvaluatedStoredAndSent) {
    ProtocolFormat format;
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& frame = addFrame(format, 1, "F");
    addData(format, frame, 2, 4, "A");
    FormatNode& check = addData(format, frame, 3, 4, "K");
    check.fieldData().type = kFieldTypeComputed;
    check.fieldData().expression = "15-2:";
    FormatDecoder decoder;
    decoder.SetFormat(&format);
    decoder.SetValues({0b0011, 99}, false); // the computed field takes no value
    EXPECT_EQ(encode(decoder).wave, bits("0011"
                                         "1100"));
    // The computed value 12 is stored in the field and sent as 1100.
    EXPECT_EQ(fieldRecord(format, 3).value, 12);
}

TEST(WaveEncoder, AnExpressionThatCannotBeEvaluatedFailsTheEncodeWithNoOutput) {
    ProtocolFormat format;
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& frame = addFrame(format, 1, "A");
    addData(format, frame, 1, 4, "D").fieldData().value = 5;
    addData(format, frame, 2, 4, "K").fieldData().expression = "(1+";
    FormatDecoder decoder;
    decoder.SetFormat(&format);

    const EncodedWave wave = decoder.Encode();
    // Every entry point below reports failure and leaves its output empty, including the two
    // wrappers.
    EXPECT_FALSE(wave.ok);
    EXPECT_TRUE(wave.waveUs.empty());
    EXPECT_FALSE(StateOf(decoder).mergeFlag);
    EXPECT_FALSE(decoder.BuildSegments());
    EXPECT_TRUE(StateOf(decoder).rawOutput.empty());
    EXPECT_TRUE(StateOf(decoder).segments.empty());
    EXPECT_FALSE(StateOf(decoder).EncodeSequence(BuildFrameSequence(format, 1, false)));
    EXPECT_TRUE(StateOf(decoder).mergedOutput.empty());
    std::int32_t toggle = 0;
    EXPECT_TRUE(EncodeFormatWave(decoder, toggle, format, {5}).empty());
    EXPECT_TRUE(EncodeFirstFrame(decoder, format, {5}).empty());

    // The same format with an expression that evaluates sends both fields.
    fieldRecord(format, 2).expression = "1+1";
    EXPECT_TRUE(decoder.Encode().ok);
    EXPECT_TRUE(decoder.BuildSegments());
    // 16 = two four-digit fields × 2 durations.
    EXPECT_EQ(StateOf(decoder).rawOutput.size(), 16u);
}

TEST(WaveEncoder, SetValuesFillsUserParametersInTreeOrder) {
    ProtocolFormat format;
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& frame = addFrame(format, 1, "F");
    addData(format, frame, 1, 8, "A");
    copyOf(format, frame, 2, 1, false);
    addData(format, frame, 3, 1, "T").fieldData().type = kFieldTypeToggle;
    addData(format, frame, 4, 8, "K").fieldData().type = kFieldTypeComputed;
    addData(format, frame, 5, 8, "N").fieldData().userParam = 0;
    FormatNode& other = addFrame(format, 2, "G");
    addData(format, other, 6, 8, "Z");
    FormatDecoder decoder;
    decoder.SetFormat(&format);
    const auto values = [&format] {
        std::vector<std::int64_t> out;
        for (std::int32_t id = 1; id <= 6; ++id)
            out.push_back(fieldRecord(format, id).value);
        return out;
    };

    // Only A and Z take values. The copy, the toggle, the computed field and N, whose userParam is
    // 0, are passed over.
    EXPECT_EQ(decoder.SetValues({-1, 7}, false), 1);
    EXPECT_EQ(values(), (std::vector<std::int64_t>{-1, 0, 0, 0, 0, 7}));
    // With the flag set the toggle field takes a value too, so A = 1, T = 2 and Z = 3.
    decoder.SetValues({1, 2, 3}, true);
    EXPECT_EQ(values(), (std::vector<std::int64_t>{1, 0, 2, 0, 0, 3}));
    decoder.SetValues({9}, false); // stops when the values run out
    EXPECT_EQ(values(), (std::vector<std::int64_t>{9, 0, 2, 0, 0, 3}));
    decoder.SetValues({}, false);
    EXPECT_EQ(values(), (std::vector<std::int64_t>{9, 0, 2, 0, 0, 3}));
}

TEST(WaveEncoder, OutputStaysBoundedForHostileCounts) {
    ProtocolFormat format;
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& frame = addFrame(format, 1, "F", true);
    addData(format, frame, 1, 8, "A").fieldData().text = "99999999999999999999";
    fieldRecord(format, 1).value = -1;
    FormatDecoder decoder;
    decoder.SetFormat(&format);
    // The huge count is capped at 64 repeats. The repeat frame opens the wave, so the section
    // starts at 0 / 2 + 1 = 1.
    StateOf(decoder).repeatCount = 2147483647;
    const Encoded e = encode(decoder);
    EXPECT_EQ(e.wave.size(), 64u * 64u * 2u);
    EXPECT_EQ(e.repeatStart, 1);
}

// What the encoder sends, the decoder reads back to the same parameters.
TEST(WaveEncoder, EncodedWavesDecodeToTheSameValues) {
    struct Case {
        const char* name;
        void (*build)(ProtocolFormat&);
        Int32List values;
        std::int32_t repeats;
    };
    const Case cases[] = {
        {"address/command, least significant first",
         [](ProtocolFormat& f) { buildAddressCommand(f, 1); },
         {0x04, 0x08},
         1},
        {"address/command, most significant first",
         [](ProtocolFormat& f) { buildAddressCommand(f, 0); },
         {0xC1, 0x3E},
         1},
        {"alternating one",
         [](ProtocolFormat& f) {
             setSymbols(f, {"560,-560", "560,-1690", "", "560,-2800"});
             FormatNode& frame = addFrame(f, 1, "F");
             addFixed(f, frame, 1, "9000,-4500");
             addData(f, frame, 2, 8, "A");
             addFixed(f, frame, 3, "560,-20000");
         },
         {0xB5},
         1},
        {"frame's own last digit",
         [](ProtocolFormat& f) {
             setSymbols(f, {"560,-560", "560,-1690"});
             FormatNode& frame = addFrame(f, 1, "F");
             addFixed(f, frame, 1, "9000,-4500");
             addData(f, frame, 2, 8, "A");
             FormatNode& tail = addFrame(f, 2, "G");
             // B is the format's last field, so its single digit uses the frame G's own lists.
             tail.frameData().lastDigitWithSymbols = 0;
             tail.frameData().digit0List = "300,-3000";
             tail.frameData().digit1List = "300,-6000";
             addFixed(f, tail, 3, "560,-20000");
             addData(f, tail, 4, 1, "B");
         },
         {0xB4, 1},
         1},
        {"base 4",
         [](ProtocolFormat& f) {
             // Four symbol lists make base 4, so the eight-bit value fits in A's four digits.
             setSymbols(f, {"500,-500", "500,-1000", "500,-1500", "500,-2000"});
             FormatNode& frame = addFrame(f, 1, "F");
             addFixed(f, frame, 1, "3000,-3000");
             addData(f, frame, 2, 4, "A");
             addFixed(f, frame, 3, "500,-20000");
         },
         {0xB5},
         1},
        {"base 16",
         [](ProtocolFormat& f) {
             for (std::size_t i = 0; i < 16; ++i)
                 f.root().protocol().symbolLists[i] = "500,-" + std::to_string(500 * (i + 1));
             FormatNode& frame = addFrame(f, 1, "F");
             addFixed(f, frame, 1, "9000,-9000");
             addData(f, frame, 2, 2, "A");
             addFixed(f, frame, 3, "500,-20000");
         },
         {0xB5},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProtocolFormat format;
        c.build(format);
        FormatDecoder encoder;
        encoder.SetFormat(&format);
        StateOf(encoder).repeatCount = c.repeats;
        encoder.SetValues(c.values, false);
        const Encoded e = encode(encoder);

        FormatDecoder decoder;
        decoder.SetFormat(&format);
        UserParameters params;
        // A fresh decoder bound to the same format must read the wave back into parameters that
        // match the values in order.
        ASSERT_TRUE(decoder.Decode(e.wave, params));
        ASSERT_EQ(params.size(), c.values.size());
        for (std::size_t i = 0; i < params.size(); ++i)
            EXPECT_EQ(params[i].value, c.values[i]);
    }
}

TEST(WaveEncoder, RepeatedTransmissionDecodesToItsRepeatCount) {
    for (const std::int32_t repeats : {1, 2, 3}) {
        SCOPED_TRACE(repeats);
        ProtocolFormat format;
        buildAddressCommand(format, 1);
        // Adding a repeat frame lets the decoder count the transmissions it finds in the encoded
        // wave.
        FormatNode& repeat = addFrame(format, 2, "R", true);
        repeat.frameData().periodUs = 108000;
        addFixed(format, repeat, 7, "9000,-2250,560,-x");
        FormatDecoder encoder;
        encoder.SetFormat(&format);
        StateOf(encoder).repeatCount = repeats;
        encoder.SetValues({0x5A, 0x81}, false);
        const Encoded e = encode(encoder);

        FormatDecoder decoder;
        decoder.SetFormat(&format);
        UserParameters params;
        ASSERT_TRUE(decoder.Decode(e.wave, params));
        EXPECT_EQ(StateOf(decoder).repeatCount, repeats);
        ASSERT_EQ(params.size(), 2u);
        EXPECT_EQ(params[0].value, 0x5A);
        EXPECT_EQ(params[1].value, 0x81);
    }
}

TEST(WaveEncoder, NothingBoundGivesNothing) {
    FormatDecoder decoder;
    // Leftover output and segments let the test show that Encode clears them even with no format
    // bound.
    StateOf(decoder).rawOutput = {1, -1};
    StateOf(decoder).segments.resize(3);
    const Encoded e = encode(decoder);
    EXPECT_TRUE(e.wave.empty());
    EXPECT_EQ(e.repeatStart, 255);
    EXPECT_EQ(e.repeatEnd, 255);
    EXPECT_TRUE(StateOf(decoder).rawOutput.empty());
    EXPECT_TRUE(StateOf(decoder).segments.empty());
    decoder.BuildSegments();
    EXPECT_TRUE(StateOf(decoder).rawOutput.empty());
    // With no format, SetValuesToggle still returns 1 and records the index.
    EXPECT_EQ(decoder.SetValuesToggle({1}, 3), 1);
    EXPECT_EQ(StateOf(decoder).alternativeIndex, 3);
}

} // namespace
} // namespace ir::engine
