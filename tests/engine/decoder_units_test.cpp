// Decoder: the units strategy (single-duration symbols) with its lead search.

#include "DecoderFormats.h"
#include "engine/FormatDecoder.h"
#include "engine/internal/FormatCodec.h"

#include <gtest/gtest.h>
#include <string>

namespace ir::engine {
namespace {

using namespace test;

const DurationGroups kUnitSymbols = {{-889}, {889}};

struct Decoded {
    bool ok = false;
    UserParameters params;
};

Decoded decode(FormatDecoder& decoder, ProtocolFormat& format, const Int32List& wave) {
    decoder.SetFormat(&format);
    Decoded d;
    d.ok = decoder.Decode(wave, d.params);
    return d;
}

Int32List syncWave(std::uint8_t a, std::uint8_t b) {
    return measured(join({digitWave(digitsOf(a, 8, 2, false), kUnitSymbols),
                          {889, -4445},
                          digitWave(digitsOf(b, 8, 2, false), kUnitSymbols)}));
}

TEST(DecoderUnits, CaptureStartingInsideTheFirstFieldIsPaddedByLeadSearch) {
    ProtocolFormat format;
    buildUnitsWithSync(format);
    FormatDecoder d;
    // The first field starts with 2, 4 and 0 space units that a capture never sees. (The
    // second field starts with a mark: a space there would lengthen the sync space, which the
    // lead search does not split; nor may it hold the sync's pattern, which would compete.)
    for (const std::uint8_t a : {0x35, 0x0D, 0xB5}) {
        for (const std::uint8_t b : {0x9A, 0xA9}) {
            const Int32List wave = syncWave(a, b);
            const Decoded r = decode(d, format, wave);
            ASSERT_TRUE(r.ok) << int(a) << " " << int(b);
            ASSERT_EQ(r.params.size(), 2u);
            EXPECT_EQ(r.params[0].value, a);
            EXPECT_EQ(r.params[1].value, b);
            EXPECT_EQ(StateOf(d).repeatCount, 1);
        }
    }
}

TEST(DecoderUnits, DurationsThatAreNoWholeUnitsFail) {
    ProtocolFormat format;
    buildUnitsWithSync(format);
    FormatDecoder d;
    Int32List wave = syncWave(0x35, 0x9A);
    wave[1] = -1300; // 1.5 units
    EXPECT_FALSE(decode(d, format, wave).ok);
}

TEST(DecoderUnits, CaptureEndingEarlyIsPaddedWithSpaces) {
    ProtocolFormat format;
    buildUnitsWithSync(format);
    FormatDecoder d;
    // B = 0xB0 ends in four space units the capture does not hold.
    Int32List wave = syncWave(0x35, 0xB0);
    ASSERT_EQ(wave.back(), -4 * 889);
    wave.pop_back();
    const Decoded r = decode(d, format, wave);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.params[1].value, 0xB0);
}

Int32List unitsRepeatWave(std::uint8_t value, int transmissions) {
    const Int32List sent = join({{2667, -889}, digitWave(digitsOf(value, 8, 2, false), kUnitSymbols)});
    Int32List all;
    for (int i = 0; i < transmissions; ++i) {
        all.insert(all.end(), sent.begin(), sent.end());
        all.push_back(fillGap(kUnitsPeriodUs, sent));
    }
    Int32List wave = measured(all);
    wave.pop_back();
    return wave;
}

TEST(DecoderUnits, RepeatedTransmissionsAreCountedAndVerified) {
    ProtocolFormat format;
    buildUnitsRepeat(format);
    FormatDecoder d;
    for (const int transmissions : {1, 2, 3}) {
        const Decoded r = decode(d, format, unitsRepeatWave(0xA5, transmissions));
        ASSERT_TRUE(r.ok) << transmissions;
        EXPECT_EQ(StateOf(d).repeatCount, transmissions);
        ASSERT_EQ(r.params.size(), 1u);
        EXPECT_EQ(r.params[0].value, 0xA5);
    }
    // A second transmission with another value has as many durations but does not match.
    Int32List mixed = unitsRepeatWave(0xA5, 1);
    const Int32List other = unitsRepeatWave(0xA9, 1);
    mixed.push_back(
        fillGap(kUnitsPeriodUs, join({{2667, -889}, digitWave(digitsOf(0xA5, 8, 2, false), kUnitSymbols)})));
    mixed.insert(mixed.end(), other.begin(), other.end());
    EXPECT_FALSE(decode(d, format, mixed).ok);

    // One mark more than whole transmissions.
    Int32List extra = unitsRepeatWave(0xA5, 2);
    extra.insert(extra.end(), {-20000, 2667});
    EXPECT_FALSE(decode(d, format, extra).ok);
}

} // namespace
} // namespace ir::engine
