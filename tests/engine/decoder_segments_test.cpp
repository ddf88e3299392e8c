// Decoder: the two-symbol, trailing-frames and multi-symbol strategies (segment and multi-symbol
// matchers). Repeated transmissions are verified against the encoder's output.

#include "DecoderFormats.h"
#include "engine/FormatDecoder.h"
#include "engine/internal/FormatCodec.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace ir::engine {
namespace {

using namespace test;

// Digit 0 is a mark then a space of 889 us and digit 1 the reverse, so a 0 followed by a 1 puts
// two -889 spaces side by side, and a 1 followed by a 0 puts two 889 marks side by side.
const DurationGroups kBiphaseSymbols = {{889, -889}, {-889, 889}};
// Both digits end with the same 500 us mark and differ only in the leading space: 500 us for a 0,
// 1500 us for a 1.
const DurationGroups kSpaceFirstSymbols = {{-500, 500}, {-1500, 500}};
// Digit values 0 to 3 differ only in the space, which grows by 500 us per step, so the four lists
// make base 4.
const DurationGroups kFourSymbols = {{-500, 500}, {-1000, 500}, {-1500, 500}, {-2000, 500}};

// The result of one decode: whether it succeeded, and the user parameters it filled.
struct Decoded {
    bool ok = false;
    UserParameters params;
};

// Binds the format again before every decode, then decodes into a fresh parameter list.
Decoded decode(FormatDecoder& decoder, ProtocolFormat& format, const Int32List& wave) {
    decoder.SetFormat(&format);
    Decoded d;
    d.ok = decoder.Decode(wave, d.params);
    return d;
}

// One RC5-like transmission as sent (it starts with a space when the first digit is a 1).
Int32List rc5Sent(std::uint8_t toggle, std::uint8_t addr, std::uint8_t cmd) {
    // Two fixed start digits 1,1, one toggle digit, five address digits and six command digits,
    // most significant first: 14 digits, or 28 halves of 889 us before neighbouring halves are
    // merged.
    return digitWave("11" + digitsOf(toggle, 1, 2, false) + digitsOf(addr, 5, 2, false) +
                         digitsOf(cmd, 6, 2, false),
                     kBiphaseSymbols);
}

// Each copy is followed by the gap that fillGap computes for kRc5PeriodUs. measured then merges
// neighbouring durations of one sign, so a copy that ends in a 0 loses its last space into that
// gap.
Int32List rc5Wave(std::uint8_t toggle, std::uint8_t addr, std::uint8_t cmd, int transmissions) {
    const Int32List sent = rc5Sent(toggle, addr, cmd);
    Int32List all;
    for (int i = 0; i < transmissions; ++i) {
        all.insert(all.end(), sent.begin(), sent.end());
        all.push_back(fillGap(kRc5PeriodUs, sent));
    }
    Int32List wave = measured(all);
    wave.pop_back(); // the capture ends with the last mark
    return wave;
}

// ---------------------------------------------------------------------------------------------
// Two-symbol strategy

TEST(DecoderTwoSymbol, BiphaseCaptureThatLostItsLeadingSpace) {
    ProtocolFormat format;
    buildBiphase(format);
    FormatDecoder d;
    // cmd 0x21 ends with a 1 (a mark), 0x20 with a 0 whose space goes into the gap.
    for (const std::uint8_t cmd : {0x21, 0x20}) {
        const Int32List wave = rc5Wave(1, 0x05, cmd, 1);
        // The first start digit is a 1, and its leading space is not part of the capture, so the
        // wave must open with a mark.
        ASSERT_GT(wave.front(), 0);
        const Decoded r = decode(d, format, wave);
        ASSERT_TRUE(r.ok) << int(cmd);
        EXPECT_EQ(StateOf(d).repeatCount, 1);
        // Only the address and the command come back; the toggle digit is read into its field
        // (checked below) but is no parameter.
        ASSERT_EQ(r.params.size(), 2u);
        EXPECT_EQ(r.params[0].name, "addr");
        EXPECT_EQ(r.params[0].value, 0x05);
        EXPECT_EQ(r.params[0].digitCount, 5);
        EXPECT_EQ(r.params[1].value, cmd);
        EXPECT_EQ(format.FindField(21)->fieldData().value, 1); // the toggle read
    }
}

TEST(DecoderTwoSymbol, MergedHalvesAreReadWithPartialAmounts) {
    // 0 then 1 gives two spaces measured as one, 1 then 0 two marks measured as one.
    ProtocolFormat format;
    buildBiphase(format);
    FormatDecoder d;
    const Int32List wave = rc5Wave(0, 0x15, 0x2A, 1);
    // 0x15 and 0x2A alternate 1s and 0s, so the wave must hold both merged marks of 1778 and
    // merged spaces of -1778 before it is decoded.
    ASSERT_TRUE(std::find(wave.begin(), wave.end(), 1778) != wave.end());
    ASSERT_TRUE(std::find(wave.begin(), wave.end(), -1778) != wave.end());
    const Decoded r = decode(d, format, wave);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.params[0].value, 0x15);
    EXPECT_EQ(r.params[1].value, 0x2A);
}

// Every duration a share too long: a merged pair of halves holds that share of each half, so the
// half left after the split is as long as its neighbours, not the whole excess long.
TEST(DecoderTwoSymbol, MergedHalvesSplitInProportion) {
    ProtocolFormat format;
    buildBiphase(format);
    // At 112 % a single half becomes 889*112/100 = 995 and a merged pair 1778*112/100 = 1991.
    // Split in proportion, each part is about 995, close to its neighbours. 92 % checks durations
    // that are too short.
    for (const int percent : {100, 108, 112, 92}) {
        Int32List wave = rc5Wave(0, 0x15, 0x2A, 1);
        for (std::int32_t& v : wave)
            v = v * percent / 100;
        FormatDecoder d;
        // A 15 % tolerance lets the 12 % stretch still match; the tolerances are set before decode
        // binds the format.
        StateOf(d).spaceTolerance = StateOf(d).markTolerance = 0.15f;
        const Decoded r = decode(d, format, wave);
        ASSERT_TRUE(r.ok) << percent;
        EXPECT_EQ(r.params[0].value, 0x15) << percent;
        EXPECT_EQ(r.params[1].value, 0x2A) << percent;
        // The score stays within one half's share of the stretch plus 2 us for rounding; at 108 %
        // the bound is 889*8/100 + 2 = 73.
        EXPECT_LE(StateOf(d).scoreUs, 889 * std::abs(percent - 100) / 100 + 2) << percent;
    }
}

TEST(DecoderTwoSymbol, FixedDigitsMustHoldTheirValue) {
    ProtocolFormat format;
    buildBiphase(format);
    FormatDecoder d;
    // Start digits 1,0 instead of 1,1.
    Int32List sent =
        digitWave("10" + digitsOf(1, 1, 2, false) + digitsOf(5, 5, 2, false) + digitsOf(0x21, 6, 2, false),
                  kBiphaseSymbols);
    // The same layout as rc5Sent, but sent once with no gap after it; the second start digit
    // reading 0 fails the decode.
    Int32List wave = measured(sent);
    EXPECT_FALSE(decode(d, format, wave).ok);
}

TEST(DecoderTwoSymbol, RepeatedTransmissionsAreCountedAndVerified) {
    ProtocolFormat format;
    buildBiphase(format);
    FormatDecoder d;
    // Two copies, separated by the period gap.
    const Decoded r = decode(d, format, rc5Wave(1, 0x05, 0x21, 2));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(StateOf(d).repeatCount, 2);
    ASSERT_EQ(r.params.size(), 2u); // the second copy adds nothing
    EXPECT_EQ(r.params[1].value, 0x21);

    // The second transmission carries another command: the verification finds it.
    Int32List first = rc5Sent(1, 0x05, 0x21);
    Int32List second = rc5Sent(1, 0x05, 0x23);
    // The copies differ only in the command, 0x21 then 0x23, so the first copy alone would decode.
    Int32List mixed = measured(join({first, {fillGap(kRc5PeriodUs, first)}, second}));
    EXPECT_FALSE(decode(d, format, mixed).ok);
    // The failure is recorded at a position past the start of the wave.
    EXPECT_GT(StateOf(d).failPosition, 0);
}

// A 3000 us mark, the eight digits of the first byte, the given gap with another 3000 us mark,
// then the eight digits of the second byte. Each byte takes 16 durations, and the wave ends with a
// 500 us mark.
Int32List spaceFirstWave(std::uint8_t first, std::uint8_t second, std::int32_t midGap) {
    return join({{3000},
                 digitWave(digitsOf(first, 8, 2, false), kSpaceFirstSymbols),
                 {midGap, 3000},
                 digitWave(digitsOf(second, 8, 2, false), kSpaceFirstSymbols)});
}

TEST(DecoderTwoSymbol, LenientGapsAcceptAnyLongGapThatIsNotLast) {
    ProtocolFormat format;
    buildSpaceFirst(format);
    FormatDecoder d;
    const Decoded exact = decode(d, format, spaceFirstWave(0x3C, 0xC3, -25000));
    ASSERT_TRUE(exact.ok);
    EXPECT_EQ(StateOf(d).longLimitUs, 6000); // twice the largest duration of the first field
    EXPECT_EQ(exact.params[0].value, 0x3C);
    EXPECT_EQ(exact.params[1].value, 0xC3);

    // A 60000 us gap fails under the normal comparison and decodes once lenientGaps is set on the
    // same decoder.
    const Int32List longGap = spaceFirstWave(0x3C, 0xC3, -60000);
    EXPECT_FALSE(decode(d, format, longGap).ok);
    StateOf(d).lenientGaps = true;
    const Decoded lenient = decode(d, format, longGap);
    ASSERT_TRUE(lenient.ok);
    EXPECT_EQ(lenient.params[1].value, 0xC3);

    // The last duration of a list is still compared.
    Int32List badMark = spaceFirstWave(0x3C, 0xC3, -25000);
    // Index 18 skips the 3000 us header mark, the 16 durations of the first byte and the gap, and
    // lands on the 3000 us mark after the gap. Doubling that mark fails even with lenient gaps
    // still on.
    badMark[1 + 16 + 1] = 6000;
    EXPECT_FALSE(decode(d, format, badMark).ok);
}

TEST(DecoderTwoSymbol, ChecksumIsCheckedEvenInTheLastField) {
    ProtocolFormat format;
    // The second argument makes the second byte a computed field, so only one parameter comes
    // back. 255 - 0x3C = 0xC3 decodes, while 254 - 0x3C is one off and fails.
    buildSpaceFirst(format, true);
    FormatDecoder d;
    const Decoded r = decode(d, format, spaceFirstWave(0x3C, 255 - 0x3C, -25000));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.params.size(), 1u);
    EXPECT_FALSE(decode(d, format, spaceFirstWave(0x3C, 254 - 0x3C, -25000)).ok);
}

// ---------------------------------------------------------------------------------------------
// Trailing-frames strategy

Int32List trailingWave(int repeats) {
    // Each frame is a 3000 us mark, four digits most significant first and a 20000 us gap. 0x5
    // leads, `repeats` copies of 0xA follow, and 0x3 closes the train.
    const auto frame = [](std::uint8_t v) {
        return join({{3000}, digitWave(digitsOf(v, 4, 2, false), kSpaceFirstSymbols), {-20000}});
    };
    Int32List wave = frame(0x5);
    for (int i = 0; i < repeats; ++i) {
        const Int32List r = frame(0xA);
        wave.insert(wave.end(), r.begin(), r.end());
    }
    const Int32List end = frame(0x3);
    wave.insert(wave.end(), end.begin(), end.end());
    wave = measured(wave);
    // The final gap is dropped, so the capture ends on a mark.
    wave.pop_back();
    return wave;
}

TEST(DecoderTrailingFrames, RepeatCountFromTheGaps) {
    ProtocolFormat format;
    buildTrailingFrames(format);
    FormatDecoder d;
    for (const int repeats : {1, 2, 4}) {
        const Decoded r = decode(d, format, trailingWave(repeats));
        ASSERT_TRUE(r.ok) << repeats;
        // The repeat count is the number of middle 0xA frames; the first and last frames are not
        // counted.
        EXPECT_EQ(StateOf(d).repeatCount, repeats);
        ASSERT_EQ(r.params.size(), 3u);
        EXPECT_EQ(r.params[0].value, 0x5);
        EXPECT_EQ(r.params[1].value, 0xA);
        EXPECT_EQ(r.params[2].value, 0x3);
    }
}

TEST(DecoderTrailingFrames, EveryDurationMustBeRead) {
    ProtocolFormat format;
    buildTrailingFrames(format);
    FormatDecoder d;
    Int32List wave = trailingWave(2);
    // A trailing -500,500 pair after the last frame is left unread, and that fails the decode.
    wave.insert(wave.end(), {-500, 500});
    EXPECT_FALSE(decode(d, format, wave).ok);
}

// ---------------------------------------------------------------------------------------------
// Multi-symbol strategy

Int32List fourSymbolWave(const std::string& digits, int transmissions) {
    // Not passed through measured: each copy is a 3000 us mark followed by space-first digits, and
    // copies are separated by a 20000 us space.
    const Int32List one = join({{3000}, digitWave(digits, kFourSymbols)});
    Int32List wave;
    for (int i = 0; i < transmissions; ++i) {
        if (i > 0) wave.push_back(-20000);
        wave.insert(wave.end(), one.begin(), one.end());
    }
    return wave;
}

TEST(DecoderMulti, FourSymbolDigits) {
    ProtocolFormat format;
    buildFourSymbol(format);
    FormatDecoder d;
    d.SetFormat(&format);
    // Four symbol lists give digit base 4 as soon as the format is bound.
    ASSERT_EQ(StateOf(d).digitBase, 4);
    for (const int transmissions : {1, 2}) {
        const Decoded r = decode(d, format, fourSymbolWave("3102", transmissions));
        ASSERT_TRUE(r.ok) << transmissions;
        EXPECT_EQ(StateOf(d).repeatCount, transmissions);
        ASSERT_EQ(r.params.size(), 1u);
        // "3102" in base 4 is 3*64 + 1*16 + 0*4 + 2 = 210, in four digits.
        EXPECT_EQ(r.params[0].value, 3 * 64 + 1 * 16 + 0 * 4 + 2);
        EXPECT_EQ(r.params[0].digitBase, 4);
        EXPECT_EQ(r.params[0].digitCount, 4);
    }
    // Between symbols 1 and 2 with a tight tolerance: no symbol fits.
    Int32List wave = fourSymbolWave("3102", 1);
    // wave[0] is the 3000 us mark and wave[1..2] the digit 3, so wave[3] is the space of the digit
    // 1. At 10 % the 1000 us symbol accepts 900 to 1100 and the 1500 us symbol accepts 1350 to
    // 1650, so 1250 fits neither.
    wave[3] = -1250;
    StateOf(d).spaceTolerance = 0.1f;
    EXPECT_FALSE(decode(d, format, wave).ok);
    // 1080 lies within the 1000 us symbol's 100 us and decodes.
    wave[3] = -1080;
    EXPECT_TRUE(decode(d, format, wave).ok);
    // A length that is no whole number of transmissions.
    wave = fourSymbolWave("3102", 1);
    // A gap and a lone 3000 us mark start a second copy that has no digits.
    wave.insert(wave.end(), {-20000, 3000});
    EXPECT_FALSE(decode(d, format, wave).ok);
}

} // namespace
} // namespace ir::engine
