// The decoder reads back what the encoder sends: values and repeat count, for every strategy.

#include "DecoderFormats.h"
#include "engine/FormatDecoder.h"
#include "engine/internal/FormatCodec.h"

#include <gtest/gtest.h>

namespace ir::engine {
namespace {

using namespace test;

// Encodes each small format with known values at one and at three repeats, drops the trailing
// space, decodes the wave with a fresh decoder, and checks that the repeat count and every
// parameter come back. Each RoundTrip row names the builder, the values to send and whether a
// repeat section exists, and the test name is taken from the row's name.
struct RoundTrip {
    const char* name;
    // Takes the format to fill; lambdas wrap the builders that need extra arguments.
    void (*build)(ProtocolFormat&);
    // Values for SetValues, compared one for one with the decoded parameters, so their count must
    // match the parameters the decoder reports.
    Int32List values;
    bool repeats; // the format has a repeat section, so the repeat count comes back
};

class DecoderRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(DecoderRoundTrip, ReadsBackWhatWasEncoded) {
    const RoundTrip& c = GetParam();
    // A fresh format and encoder on each pass keep the two repeat counts apart.
    for (const std::int32_t sentRepeats : {1, 3}) {
        ProtocolFormat format;
        c.build(format);
        FormatDecoder encoder;
        encoder.SetFormat(&format);
        // The encoder's repeat count is set on its state directly, before SetValues and Encode.
        StateOf(encoder).repeatCount = sentRepeats;
        encoder.SetValues(c.values, false);
        Int32List wave = encoder.Encode().waveUs;
        ASSERT_FALSE(wave.empty());
        if (wave.back() < 0) wave.pop_back(); // a capture ends with the last mark

        FormatDecoder decoder;
        decoder.SetFormat(&format);
        UserParameters params;
        ASSERT_TRUE(decoder.Decode(wave, params)) << c.name << " x" << sentRepeats;
        // Formats without a repeat section report a count of 1, whatever count was sent.
        EXPECT_EQ(StateOf(decoder).repeatCount, c.repeats ? sentRepeats : 1) << c.name;
        ASSERT_EQ(params.size(), c.values.size()) << c.name;
        for (std::size_t i = 0; i < params.size(); ++i)
            EXPECT_EQ(params[i].value, c.values[i]) << c.name << " parameter " << i;
    }
}

// The gtest name is each row's name, for example
// Formats/DecoderRoundTrip.ReadsBackWhatWasEncoded/Biphase.
INSTANTIATE_TEST_SUITE_P(
    Formats, DecoderRoundTrip,
    ::testing::Values(
        RoundTrip{"PulseDistance", [](ProtocolFormat& f) { buildPulseDistance(f); }, {0x15, 0x0A}, true},
        RoundTrip{
            "WholeFrameRepeat", [](ProtocolFormat& f) { buildPulseDistance(f, true); }, {0x80, 0x01}, true},
        RoundTrip{"Checksum", [](ProtocolFormat& f) { buildChecksum(f, true); }, {0x15, 0x0A}, false},
        RoundTrip{"PulseWidth", buildPulseWidth, {0x55, 0x10}, false},
        RoundTrip{"Toggles", buildToggles, {0xC3}, false},
        RoundTrip{"Biphase", buildBiphase, {0x15, 0x2A}, true},
        RoundTrip{"SpaceFirst", [](ProtocolFormat& f) { buildSpaceFirst(f); }, {0x15, 0x0A}, false},
        RoundTrip{"TrailingFrames", buildTrailingFrames, {0x5, 0xA, 0xC}, true},
        RoundTrip{"UnitsWithSync", buildUnitsWithSync, {0x15, 0x8A}, false},
        RoundTrip{"UnitsRepeat", buildUnitsRepeat, {0x15}, true},
        RoundTrip{"FourSymbol", buildFourSymbol, {0xC6}, false}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ir::engine
