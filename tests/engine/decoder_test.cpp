// Decoder: binding a format, the tolerance tests, field assembly and the mark-first strategy.

#include "DecoderFormats.h"
#include "TestFormats.h"
#include "engine/EngineState.h"
#include "engine/FormatDecoder.h"
#include "engine/internal/FormatCodec.h"
#include "engine/internal/FormatExpansions.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ir::engine {
namespace {

using namespace test;

// Pulse distance: every digit opens with a 560 us mark; a 0 has a 560 us space and a 1 a 1690 us
// space.
const DurationGroups kNecSymbols = {{560, -560}, {560, -1690}};
// Pulse width: the mark, 600 or 1200 us, carries the digit, and both digits share the 600 us
// space.
const DurationGroups kSonySymbols = {{600, -600}, {1200, -600}};

// Bitwise complement cut to eight bits; for example, 0x12 becomes 0xED.
std::uint8_t inverted(std::uint8_t v) {
    return static_cast<std::uint8_t>(~v);
}

// Frame L of the NEC-like format, ending with its stop mark.
Int32List necFrame(std::uint8_t addr, std::uint8_t cmd, std::uint8_t inv,
                   const Int32List& header = {9000, -4500}) {
    // The header, then the address, the command and the third byte, eight digits each, least
    // significant first, then the 560 us stop mark: 2 + 48 + 1 = 51 durations, none merged.
    return join({header,
                 digitWave(digitsOf(addr, 8, 2, true), kNecSymbols),
                 digitWave(digitsOf(cmd, 8, 2, true), kNecSymbols),
                 digitWave(digitsOf(inv, 8, 2, true), kNecSymbols),
                 {560}});
}

// L followed by `repeats` repeat frames, as captured (ending with the last mark).
Int32List necWave(std::uint8_t addr, std::uint8_t cmd, std::uint8_t inv, int repeats,
                  const Int32List& header = {9000, -4500}) {
    // The lead frame and its period gap, then `repeats` three-duration repeat frames. A gap goes
    // between two repeat frames but none after the last, so the wave ends on a mark.
    const Int32List lead = necFrame(addr, cmd, inv, header);
    const Int32List repeat = {9000, -2250, 560};
    Int32List wave = lead;
    wave.push_back(fillGap(kNecPeriodUs, lead));
    for (int i = 0; i < repeats; ++i) {
        wave.insert(wave.end(), repeat.begin(), repeat.end());
        if (i + 1 < repeats) wave.push_back(fillGap(kNecPeriodUs, repeat));
    }
    return wave;
}

// The result of one decode: whether it succeeded, and the user parameters it filled.
struct Decoded {
    bool ok = false;
    UserParameters params;
};

// Binds the format again before every decode, then fills a fresh parameter list.
Decoded decode(FormatDecoder& decoder, ProtocolFormat& format, const Int32List& wave) {
    decoder.SetFormat(&format);
    Decoded d;
    d.ok = decoder.Decode(wave, d.params);
    return d;
}

// Walks every node in order and returns the first field with this id as a writable record, so
// tests can change its text, expression or references; an id that is not present throws
// out_of_range.
FieldRecord& fieldOf(ProtocolFormat& format, std::int32_t id) {
    for (FormatNode* node : format.nodesInOrder())
        if (node->level() == FormatNode::Field && node->fieldData().id == id) return node->fieldData();
    throw std::out_of_range("no field");
}

// Reads the value that the last decode left in the field found by id.
std::int64_t fieldValue(const ProtocolFormat& format, std::int32_t id) {
    return format.FindField(id)->fieldData().value;
}

// ---------------------------------------------------------------------------------------------

TEST(DecoderTolerance, ShortAndLongMatch) {
    // Marks and spaces each get their own tolerance, taken as a share of the expected value b.
    // ShortMatch uses that share, and LongMatch uses the wider longTolerance, here 560*0.55 = 308
    // us, which is why every short miss below still matches long.
    FormatDecoder d;
    StateOf(d).markTolerance = 0.1f;
    StateOf(d).spaceTolerance = 0.25f;
    StateOf(d).longTolerance = 0.55f;
    struct Case {
        std::int64_t a, b;
        bool shortMatch, longMatch;
    };
    const Case cases[] = {
        {560, 560, true, true},         {616, 560, true, true}, // mark: 560 +- 56
        {617, 560, false, true},        {504, 560, true, true},
        {503, 560, false, true},        {-700, -560, true, true},  // space: 560 +- 140
        {-701, -560, false, true},      {-560, 560, false, false}, // signs differ
        {560, -560, false, false},      {0, 0, true, true},
        {0, 560, false, false},         {-702, -562, true, true}, // 140.5 rounds to even: 140
        {-703, -562, false, true},      {-708, -566, true, true}, // 141.5 rounds to even: 142
        {-38750, -25000, false, true},                            // 25000 +- 13750
        {-38751, -25000, false, false}, {kOpenLength, kOpenLength, true, true},
    };
    // Each pair is checked with both functions against its expected outcome, and both values go
    // into the failure message.
    for (const Case& c : cases) {
        EXPECT_EQ(StateOf(d).ShortMatch(c.a, c.b), c.shortMatch) << c.a << " vs " << c.b;
        EXPECT_EQ(StateOf(d).LongMatch(c.a, c.b), c.longMatch) << c.a << " vs " << c.b;
    }
}

// UnitCount and RoundCount divide the size of a by unit. 1333/889 is about 1.4995 and gives 1,
// 1334/889 is about 1.5006 and gives 2, and -1778 counts as 1778.
TEST(DecoderTolerance, UnitAndRoundCount) {
    struct Case {
        std::int64_t a, unit;
        std::int32_t units, rounded;
    };
    const Case cases[] = {
        {1778, 889, 2, 2}, {-1778, 889, 2, 2}, {1333, 889, 1, 1},
        {1334, 889, 2, 2}, {15, 10, 1, 1}, // a tie stays below
        {16, 10, 2, 2},    {3, 10, 1, 0},  // unit count is at least 1, round count may be 0
        {0, 10, 1, 0},     {500, 0, 1, 0}, // no unit: no division
    };
    // Both functions are called on CodecState itself, so no decoder is built.
    for (const Case& c : cases) {
        EXPECT_EQ(CodecState::UnitCount(c.a, c.unit), c.units) << c.a << " / " << c.unit;
        EXPECT_EQ(CodecState::RoundCount(c.a, c.unit), c.rounded) << c.a << " / " << c.unit;
    }
}

// ---------------------------------------------------------------------------------------------

struct SymbolCase {
    // Symbol list strings written to protocol lists 0, 1 and so on, in order; an empty string
    // leaves that list blank.
    std::vector<const char*> lists;
    // The distinguishingDuration expected after binding.
    std::int32_t distinguishing;
    // The leadingMark expected after binding.
    std::int32_t leadingMark;
    // The digitBase expected after binding; 2 or 4 in the cases below.
    std::int32_t base;
    // The alternatingOne flag expected after binding.
    bool alternatingOne;
};

class DecoderSetFormat : public ::testing::TestWithParam<SymbolCase> {};

// Only the symbol lists change between cases; every case gets digit order 1 and one frame with a
// single eight-digit data field.
TEST_P(DecoderSetFormat, DerivesHowDigitsAreWritten) {
    const SymbolCase& c = GetParam();
    ProtocolFormat format;
    for (std::size_t i = 0; i < c.lists.size(); ++i)
        format.root().protocol().symbolLists.at(i) = c.lists[i];
    format.root().protocol().digitOrder = 1;
    FormatNode& frame = addFrame(format, 1, "L");
    addData(format, frame, 2, 8);

    FormatDecoder d;
    d.SetFormat(&format);
    EXPECT_FALSE(format.symbols.empty()); // prepared on binding
    EXPECT_EQ(StateOf(d).distinguishingDuration, c.distinguishing);
    EXPECT_EQ(StateOf(d).leadingMark, c.leadingMark);
    EXPECT_EQ(StateOf(d).digitBase, c.base);
    EXPECT_EQ(StateOf(d).alternatingOne, c.alternatingOne);
    EXPECT_EQ(StateOf(d).digitOrder, 1);
    // The decoder's symbol table equals the one that binding prepared on the format.
    EXPECT_EQ(StateOf(d).symbols, format.symbols);
}

// Four lists, with the third blank and the fourth equal to the second, give base 2 with
// alternatingOne set. Three or four distinct lists give base 4.
INSTANTIATE_TEST_SUITE_P(
    Symbols, DecoderSetFormat,
    ::testing::Values(SymbolCase{{"560,-560", "560,-1690"}, 0, 0, 2, false},         // pulse distance
                      SymbolCase{{"600,-600", "1200,-600"}, 1, 0, 2, false},         // pulse width
                      SymbolCase{{"560,-560", "1200,-1690"}, 2, 0, 2, false},        // both differ
                      SymbolCase{{"560,-560", "565,-570"}, -1, 0, 2, false},         // within 8 %
                      SymbolCase{{"560,-560", "560,-560,560,-560"}, 3, 0, 2, false}, // lengths differ
                      SymbolCase{{"-500,500", "-500"}, 3, 0, 2, false},              // also space first
                      SymbolCase{{"889,-889", "-889,889"}, -1, 0, 2, false},         // biphase
                      SymbolCase{{"500,-500", "50,-1000"}, 2, 500, 2, false},        // short marks after 0
                      SymbolCase{{"560,-560", "560,-1690", "", "560,-1690"}, 0, 0, 2, true},
                      SymbolCase{{"560,-560", "560,-1690", "560,-2800"}, 0, 0, 4, false},
                      SymbolCase{{"-500,500", "-1000,500", "-1500,500", "-2000,500"}, -1, 0, 4, false}));

// Unbinding clears only the format pointer. The distinguishingDuration of 1 derived from the
// pulse-width format stays, yet Decode now fails.
TEST(DecoderSetFormat, UnbindingKeepsEverythingElse) {
    ProtocolFormat format;
    buildPulseWidth(format);
    FormatDecoder d;
    d.SetFormat(&format);
    d.SetFormat(nullptr);
    EXPECT_EQ(StateOf(d).format, nullptr);
    EXPECT_EQ(StateOf(d).distinguishingDuration, 1);
    UserParameters params;
    EXPECT_FALSE(d.Decode({2400, -600, 600}, params));
}

// reset() restores the shared decoder's defaults, even after they were changed: 0.2 for both short
// tolerances, 0.55 for the long one, and lenientGaps off.
TEST(DecoderSetFormat, EngineStateOwnsTheSharedDecoder) {
    EngineState state;
    state.reset();
    EXPECT_EQ(StateOf(state.IRDecoder).format, nullptr);
    EXPECT_FLOAT_EQ(StateOf(state.IRDecoder).spaceTolerance, 0.2f);
    EXPECT_FLOAT_EQ(StateOf(state.IRDecoder).markTolerance, 0.2f);
    EXPECT_FLOAT_EQ(StateOf(state.IRDecoder).longTolerance, 0.55f);
    StateOf(state.IRDecoder).longTolerance = 0.3f;
    StateOf(state.IRDecoder).lenientGaps = true;
    state.reset();
    EXPECT_FLOAT_EQ(StateOf(state.IRDecoder).longTolerance, 0.55f);
    EXPECT_FALSE(StateOf(state.IRDecoder).lenientGaps);
}

// ---------------------------------------------------------------------------------------------

TEST(DecoderRefuses, WithoutUsableFormat) {
    // A decoder never bound to a format refuses even a well-formed wave.
    FormatDecoder d;
    UserParameters params;
    EXPECT_FALSE(d.Decode(necWave(1, 2, inverted(2), 1), params));

    // Symbol list 0 blank: the format is never prepared and has no symbols to read with.
    ProtocolFormat blank;
    buildPulseDistance(blank);
    blank.root().protocol().symbolLists[0] = "";
    EXPECT_FALSE(decode(d, blank, necWave(1, 2, inverted(2), 1)).ok);

    // A list that parses to nothing.
    ProtocolFormat garbage;
    buildPulseDistance(garbage);
    // "abc" in list 0 with list 1 blank leaves no symbols to decode with.
    garbage.root().protocol().symbolLists[0] = "abc";
    garbage.root().protocol().symbolLists[1] = "";
    EXPECT_FALSE(decode(d, garbage, necWave(1, 2, inverted(2), 1)).ok);
}

TEST(DecoderRefuses, OneDurationWaveWithEveryStrategy) {
    using Builder = void (*)(ProtocolFormat&);
    // The builders that take an optional second argument are wrapped in lambdas. A default
    // argument is not part of the function type, so the plain name would not convert to Builder.
    const Builder builders[] = {
        [](ProtocolFormat& f) { buildPulseDistance(f); },
        buildPulseWidth,
        buildBiphase,
        [](ProtocolFormat& f) { buildSpaceFirst(f); },
        buildTrailingFrames,
        buildUnitsWithSync,
        buildUnitsRepeat,
        buildFourSymbol,
    };
    for (const Builder build : builders) {
        ProtocolFormat format;
        build(format);
        FormatDecoder d;
        // No wave at all, a lone mark of 9000 or 889 us, and a lone space of -889 us: every
        // strategy must fail on each.
        for (const Int32List& wave : {Int32List{}, Int32List{9000}, Int32List{889}, Int32List{-889}})
            EXPECT_FALSE(decode(d, format, wave).ok) << format.root().name() << " " << wave.size();
    }
}

// ---------------------------------------------------------------------------------------------
// Mark-first strategy

TEST(DecoderMarkFirst, PulseDistanceWithRepeatFrames) {
    ProtocolFormat format;
    buildPulseDistance(format);
    FormatDecoder d;
    // The lead frame is sent once and `repeats` counts only the short repeat frames after it;
    // repeatCount must equal that number.
    for (const int repeats : {1, 2, 3}) {
        const Decoded r = decode(d, format, necWave(0x04, 0x12, inverted(0x12), repeats));
        ASSERT_TRUE(r.ok) << repeats;
        EXPECT_EQ(StateOf(d).repeatCount, repeats);
        // The inverted copy is checked but yields no parameter, so only the address and the
        // command come back.
        ASSERT_EQ(r.params.size(), 2u);
        EXPECT_EQ(r.params[0].name, "addr");
        EXPECT_EQ(r.params[0].value, 0x04);
        EXPECT_EQ(r.params[0].digitCount, 8);
        EXPECT_EQ(r.params[0].digitBase, 2);
        EXPECT_EQ(r.params[0].fieldId, kAddressId);
        EXPECT_FALSE(r.params[0].toggle);
        EXPECT_EQ(r.params[1].name, "cmd");
        EXPECT_EQ(r.params[1].value, 0x12);
        // Every duration is exactly its symbol's value, so the largest deviation is 0.
        EXPECT_EQ(StateOf(d).scoreUs, 0);
    }
    // The values read stay in the format for the next user.
    EXPECT_EQ(fieldValue(format, kAddressId), 0x04);
    EXPECT_EQ(fieldValue(format, kCommandId), 0x12);
}

TEST(DecoderMarkFirst, LengthThatFitsNoWholeNumberOfRepeatsFails) {
    ProtocolFormat format;
    buildPulseDistance(format);
    FormatDecoder d;
    Int32List wave = necWave(0x04, 0x12, inverted(0x12), 2);
    // A 96000 us gap, then a repeat frame cut off before its mark.
    wave.push_back(-96000);
    wave.insert(wave.end(), {9000, -2250}); // a cut-off third repeat
    EXPECT_FALSE(decode(d, format, wave).ok);

    // One whole repeat, then a gap and a lone 560 us mark.
    Int32List extra = necWave(0x04, 0x12, inverted(0x12), 1);
    extra.push_back(-96000);
    extra.push_back(560); // half a ditto
    EXPECT_FALSE(decode(d, format, extra).ok);
}

// A key press learned as the frame alone, without the ditto the format requires: the frame carries
// every parameter, so it is read; a repeat frame with a parameter of its own forbids that.
TEST(DecoderMarkFirst, FrameWithoutItsRequiredRepeatIsReadWhenItHoldsEveryParameter) {
    // Each case says whether the repeat frame gets a parameter, whether the third byte is the true
    // inverse, and whether the decode must succeed.
    struct Case {
        const char* name;
        bool repeatHasOwnParameter;
        bool copyIsRight;
        bool decodes;
    };
    for (const Case& c : {Case{"ditto", false, true, true}, Case{"ditto, wrong copy", false, false, false},
                          Case{"repeat with a parameter", true, true, false}}) {
        ProtocolFormat format;
        buildPulseDistance(format);
        // Adds a user-parameter data field to the repeat frame, child 1 of the root, so that frame
        // has a parameter of its own.
        if (c.repeatHasOwnParameter) {
            FormatNode* repeat = format.root().GetChild(1);
            FormatNode* field = format.CreateNode(*repeat, "extra");
            field->fieldData().id = 7;
            field->fieldData().name = "extra";
            field->fieldData().text = "4";
            field->fieldData().type = kFieldTypeData;
            field->fieldData().dataFlag = 1;
            field->fieldData().userParam = 1;
        }
        FormatDecoder d;
        // Only the lead frame is captured, with no repeat after it; the wrong-copy case sends 0x00
        // where 0xED belongs.
        const Int32List lead = necFrame(0x04, 0x12, c.copyIsRight ? inverted(0x12) : 0x00);
        const Decoded r = decode(d, format, lead);
        EXPECT_EQ(r.ok, c.decodes) << c.name;
        // A failed decode leaves nothing further to check.
        if (!r.ok || !c.decodes) continue;
        ASSERT_EQ(r.params.size(), 2u) << c.name;
        EXPECT_EQ(r.params[0].value, 0x04) << c.name;
        EXPECT_EQ(r.params[1].value, 0x12) << c.name;
        // The frame alone counts as one transmission.
        EXPECT_EQ(StateOf(d).repeatCount, 1) << c.name;
    }
}

// The reading of the frame alone is kept with the format; a repeat frame that gains a parameter
// of its own after a decode forbids it from the next decode on.
TEST(DecoderMarkFirst, FrameAloneFollowsEditsOfTheFormat) {
    ProtocolFormat format;
    buildPulseDistance(format);
    FormatDecoder d;
    const Int32List lead = necFrame(0x04, 0x12, inverted(0x12));
    // Before the edit, the lead frame alone decodes.
    ASSERT_TRUE(decode(d, format, lead).ok);
    FormatNode* field = format.CreateNode(*format.root().GetChild(1), "extra");
    field->fieldData().id = 7;
    field->fieldData().name = "extra";
    field->fieldData().text = "4";
    field->fieldData().type = kFieldTypeData;
    field->fieldData().dataFlag = 1;
    field->fieldData().userParam = 1;
    // Prepare runs after the edit; the next decode binds the format again and no longer accepts
    // the frame alone.
    format.Prepare();
    EXPECT_FALSE(decode(d, format, lead).ok);
}

TEST(DecoderMarkFirst, ScoreIsTheLargestDeviation) {
    ProtocolFormat format;
    buildPulseDistance(format);
    FormatDecoder d;
    // 0x04 sends 0,0,1,...: wave[2..3] is digit 0 (560,-560), wave[6..7] digit 2 (560,-1690).
    Int32List wave = necWave(0x04, 0x12, inverted(0x12), 1);
    // The digit-0 mark is 40 us too long and the digit-2 space 60 us too long, so the score is the
    // larger deviation, 60.
    wave[2] = 600;
    wave[7] = -1750;
    const Decoded r = decode(d, format, wave);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.params[0].value, 0x04);
    EXPECT_EQ(StateOf(d).scoreUs, 60);

    wave[3] = -1000; // fits neither space
    EXPECT_FALSE(decode(d, format, wave).ok);
}

// Flipping one bit of the copy (0x40) fails, and so does sending the command itself
// uncomplemented.
TEST(DecoderMarkFirst, InvertedCopyMustBeTheInverse) {
    ProtocolFormat format;
    buildPulseDistance(format);
    FormatDecoder d;
    EXPECT_TRUE(decode(d, format, necWave(0x04, 0x12, inverted(0x12), 1)).ok);
    EXPECT_FALSE(decode(d, format, necWave(0x04, 0x12, inverted(0x12) ^ 0x40, 1)).ok);
    EXPECT_FALSE(decode(d, format, necWave(0x04, 0x12, 0x12, 1)).ok);
}

TEST(DecoderMarkFirst, ParamsOfRepeatCopiesAreNotAdded) {
    ProtocolFormat format;
    // With the second argument set, the whole frame sent twice decodes: repeatCount becomes 2, but
    // the second copy adds no parameters.
    buildPulseDistance(format, true);
    FormatDecoder d;
    const Int32List frame = necFrame(0x5A, 0x33, inverted(0x33));
    const Int32List wave = join({frame, {fillGap(kNecPeriodUs, frame)}, frame});
    const Decoded r = decode(d, format, wave);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(StateOf(d).repeatCount, 2);
    ASSERT_EQ(r.params.size(), 2u);
    EXPECT_EQ(r.params[0].value, 0x5A);
    EXPECT_EQ(r.params[1].value, 0x33);
}

TEST(DecoderMarkFirst, NearestSymbolWinsWhenSeveralFit) {
    ProtocolFormat format;
    buildPulseDistance(format);
    FormatDecoder d;
    StateOf(d).spaceTolerance = 2.5f; // symbol 0's space (560 +- 1400) now fits every 1690 space too
    // 0xA5 and 0x3C both mix 0s and 1s, so the values only come back if each long space goes to
    // the nearer 1690 us symbol.
    const Decoded r = decode(d, format, necWave(0xA5, 0x3C, inverted(0x3C), 1));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.params[0].value, 0xA5);
    EXPECT_EQ(r.params[1].value, 0x3C);
}

TEST(DecoderMarkFirst, HeaderMarkMergedWithFirstDigitMarkIsReadWithPartialAmount) {
    ProtocolFormat format;
    buildPulseDistance(format);
    // The leader now ends with a 560 us mark, which measured merges with the first digit's 560 us
    // mark into 1120 us.
    fieldOf(format, kLeaderId).text = "9000,-4500,560";
    FormatDecoder d;
    // 0x00 and 0xFF send all 0s or all 1s, and 0x01 starts with a 1 followed by 0s, so the merged
    // mark is followed by either kind of space.
    for (const std::uint8_t addr : {0x00, 0x01, 0xFF}) {
        // The header's last mark and the first digit's mark are measured as one.
        const Int32List wave = measured(necWave(addr, 0x12, inverted(0x12), 1, {9000, -4500, 560}));
        ASSERT_EQ(wave[2], 1120);
        const Decoded r = decode(d, format, wave);
        ASSERT_TRUE(r.ok) << int(addr);
        EXPECT_EQ(r.params[0].value, addr);
        EXPECT_EQ(r.params[1].value, 0x12);
    }
}

TEST(DecoderMarkFirst, LastDigitSpaceMergedIntoTrailerGapIsReadFromTheMark) {
    ProtocolFormat format;
    buildPulseWidth(format);
    FormatDecoder d;
    // The address is sent last, least significant digit first: 0x10 ends with a 1, 0x01 with a 0.
    for (const std::uint8_t addr : {0x10, 0x01}) {
        // The header 2400,-600, then seven command digits of 0x15 and five address digits, least
        // significant first.
        const Int32List frame = join({{2400, -600},
                                      digitWave(digitsOf(0x15, 7, 2, true), kSonySymbols),
                                      digitWave(digitsOf(addr, 5, 2, true), kSonySymbols)});
        // With the gap appended, measured folds the frame's final -600 space into the gap.
        const Int32List withGap = measured(join({frame, {fillGap(kSonyPeriodUs, frame)}}));
        ASSERT_LT(withGap.back(), -20000); // the last digit's space went into the gap
        Int32List cutAtMark = withGap;
        cutAtMark.pop_back(); // the capture ends with the last mark
        // The capture with its gap and the one cut at the last mark must both decode, for an
        // address ending in a 1 (a 1200 us mark) and one ending in a 0 (a 600 us mark).
        for (const Int32List& wave : {withGap, cutAtMark}) {
            const Decoded r = decode(d, format, wave);
            ASSERT_TRUE(r.ok) << int(addr) << " " << wave.size();
            ASSERT_EQ(r.params.size(), 2u);
            EXPECT_EQ(r.params[0].value, 0x15);
            EXPECT_EQ(r.params[1].value, addr);
        }
    }
}

TEST(DecoderMarkFirst, MissingLastSpaceOfPulseDistanceIsOpen) {
    // No trailer: the inverted copy is the last field and its last space is never captured, so
    // its last digit is read as a 0 and marked open; the copy is compared without it.
    ProtocolFormat format;
    buildPulseDistance(format, true);
    // The frame becomes a non-repeating frame and is rebuilt as leader, address, command and the
    // inverted copy of the command, with no trailer.
    format.root().GetChild(0)->frameData().repeatFrame = 0;
    FormatNode& frame = *format.root().GetChild(0);
    frame.clearChildren();
    addFixed(format, frame, kLeaderId, "9000,-4500");
    addData(format, frame, kAddressId, 8, "addr");
    addData(format, frame, kCommandId, 8, "cmd");
    addData(format, frame, kCopyId, 8, "inv").fieldData().invertedCopyId = kCommandId;
    FormatDecoder d;
    const auto wave = [](std::uint8_t cmd, std::uint8_t inv) {
        Int32List w = join({{9000, -4500},
                            digitWave(digitsOf(0x04, 8, 2, true), kNecSymbols),
                            digitWave(digitsOf(cmd, 8, 2, true), kNecSymbols),
                            digitWave(digitsOf(inv, 8, 2, true), kNecSymbols)});
        // Dropping the final space leaves the inverted copy's last digit without its space.
        w.pop_back();
        return w;
    };
    // ~0x12 = 0xED: its last digit sent (the most significant) is a 1 read as an open 0.
    const Decoded r = decode(d, format, wave(0x12, inverted(0x12)));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.params[1].value, 0x12);
    EXPECT_FALSE(decode(d, format, wave(0x12, inverted(0x12) ^ 0x01)).ok); // a wrong certain digit
}

// ---------------------------------------------------------------------------------------------
// Computed fields and toggles

Int32List checksumWave(std::uint8_t addr, std::uint8_t cmd, std::uint8_t chk, bool trailer) {
    // The header and three bytes, least significant first. With a trailer a 560 us stop mark
    // follows; without one, the last byte's final space is dropped.
    Int32List w = join({{9000, -4500},
                        digitWave(digitsOf(addr, 8, 2, true), kNecSymbols),
                        digitWave(digitsOf(cmd, 8, 2, true), kNecSymbols),
                        digitWave(digitsOf(chk, 8, 2, true), kNecSymbols)});
    if (trailer)
        w.push_back(560);
    else
        w.pop_back();
    return w;
}

TEST(DecoderAssembly, ChecksumMismatchFails) {
    ProtocolFormat format;
    buildChecksum(format, true);
    FormatDecoder d;
    // The format accepts 0x64 as the checksum for 0x21 and 0x43, and rejects 0x65.
    const Decoded r = decode(d, format, checksumWave(0x21, 0x43, 0x64, true));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.params.size(), 2u); // the computed field is no parameter
    EXPECT_EQ(fieldValue(format, kCopyId), 0x64);
    EXPECT_FALSE(decode(d, format, checksumWave(0x21, 0x43, 0x65, true)).ok);
}

TEST(DecoderAssembly, ChecksumInLastFieldOfMarkFirstFormatIsNotChecked) {
    ProtocolFormat format;
    buildChecksum(format, false);
    FormatDecoder d;
    // Without a trailer the checksum field is last and its final space is missing, so the wrong
    // checksum 0x0F is accepted.
    const Decoded r = decode(d, format, checksumWave(0x21, 0x43, 0x0F, false));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.params[1].value, 0x43);
    EXPECT_EQ(fieldValue(format, kCopyId), 0x64); // the computed value is stored
}

TEST(DecoderAssembly, ExpressionThatCannotBeEvaluatedIsAFailedDecode) {
    ProtocolFormat broken;
    buildChecksum(broken, true);
    fieldOf(broken, kCopyId).expression = ""; // the evaluator raises on nothing
    ProtocolFormat good;
    buildChecksum(good, true);
    FormatDecoder d;
    bool ok = true;
    // The evaluator's failure is caught inside decode and becomes a false result instead of an
    // exception.
    EXPECT_NO_THROW(ok = decode(d, broken, checksumWave(0x21, 0x43, 0x64, true)).ok);
    EXPECT_FALSE(ok);
    // The next format decodes as if nothing happened.
    EXPECT_TRUE(decode(d, good, checksumWave(0x21, 0x43, 0x64, true)).ok);
}

TEST(DecoderAssembly, ToggleFieldsMustAgree) {
    ProtocolFormat format;
    buildToggles(format);
    FormatDecoder d;
    // Two one-digit toggle fields around the byte 0x81, followed by the stop mark.
    const auto wave = [](char t1, char t2) {
        return join({{9000, -4500},
                     digitWave(std::string(1, t1), kNecSymbols),
                     digitWave(digitsOf(0x81, 8, 2, true), kNecSymbols),
                     digitWave(std::string(1, t2), kNecSymbols),
                     {560}});
    };
    for (const char t : {'0', '1'}) {
        const Decoded r = decode(d, format, wave(t, t));
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.params.size(), 1u); // toggles are no parameters
        EXPECT_EQ(r.params[0].value, 0x81);
        EXPECT_EQ(fieldValue(format, 10), t - '0');
    }
    // Toggles that disagree fail, in either order.
    EXPECT_FALSE(decode(d, format, wave('1', '0')).ok);
    EXPECT_FALSE(decode(d, format, wave('0', '1')).ok);
}

TEST(DecoderAssembly, MissingReferencedFieldFails) {
    ProtocolFormat format;
    buildPulseDistance(format);
    // The inverted copy now points at id 77, which no field has.
    fieldOf(format, kCopyId).invertedCopyId = 77;
    FormatDecoder d;
    EXPECT_FALSE(decode(d, format, necWave(0x04, 0x12, inverted(0x12), 1)).ok);
}

TEST(DecoderAssembly, NothingToAssemble) {
    ProtocolFormat format;
    buildPulseDistance(format);
    FormatDecoder d;
    d.SetFormat(&format);
    UserParameters params;
    // Called directly on the bound decoder with an empty second argument, AssembleFields returns
    // false.
    EXPECT_FALSE(StateOf(d).AssembleFields(BuildFrameSequence(format, 1, false), {}, params));
}

} // namespace
} // namespace ir::engine
