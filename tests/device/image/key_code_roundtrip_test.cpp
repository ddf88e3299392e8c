// A key code template read back with a key's bytes gives the encoder's waveform and carrier
// again. The open length after a lead mark comes back longer by what the template's correction
// leaves to the programmer: 30 us for one lead mark, 90 us when a second open length finds the
// same lead pair.

#include "DeviceTestFormats.h"
#include "device/image/KeyCodeCompiler.h"
#include "device/image/KeyCodeReader.h"
#include "engine/FormatDecoder.h"

#include <gtest/gtest.h>
#include <ostream>

namespace ir::device::test {
namespace {

using namespace ir::engine;

struct KeyRoundTripCase {
    const char* name;
    void (*build)(ProtocolFormat&);
    std::int32_t openExtraUs; // how much longer each open length reads back
};

void PrintTo(const KeyRoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

void necSingleFrame(ProtocolFormat& f) {
    buildNec(f, false);
}

void necWithRepeat(ProtocolFormat& f) {
    buildNec(f, true);
}

class KeyCodeRoundTrip : public ::testing::TestWithParam<KeyRoundTripCase> {};

TEST_P(KeyCodeRoundTrip, KeysReadBackAsTheEncoderSendsThem) {
    const KeyRoundTripCase& c = GetParam();
    ProtocolList library = libraryOf(c.build, "PID0960");
    ProtocolFormat reference;
    c.build(reference);
    // The open lengths as they read back: every frame's period longer by the extra.
    ProtocolFormat expectedFormat;
    c.build(expectedFormat);
    for (const auto& frame : expectedFormat.root().children())
        frame->frameData().periodUs += c.openExtraUs;

    std::mt19937 random(11);
    EntryKeys keys;
    for (int k = 0; k < 6; ++k) {
        EntryKey key;
        key.protocolIndex = 0;
        key.params = randomValues(reference, random);
        keys.push_back(key);
    }
    CompiledEntry data;
    FormatDecoder decoder;
    ASSERT_TRUE(CompileClientCode(library, decoder, 0, data, keys));
    ASSERT_FALSE(data.templ.empty());
    ASSERT_EQ(data.templ[0] + 1u, data.templ.size());
    const std::span<const std::uint8_t> compiled(data.templ.data() + 1, data.templ.size() - 1);
    ASSERT_EQ(data.keyData.size() % keys.size(), 0u);
    const std::size_t keyLength = data.keyData.size() / keys.size();
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const std::span<const std::uint8_t> keyBytes(data.keyData.data() + k * keyLength, keyLength);
        const KeyCodeWave back = KeyCodeToWave(keyBytes, compiled);
        const std::int32_t carrierHz = reference.root().protocol().carrierHz;
        EXPECT_NEAR(back.carrierHz, carrierHz, carrierHz / 50);
        EXPECT_TRUE(wavesMatch(encodeOnce(expectedFormat, keys[k].params), merged(back.waveUs), 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, KeyCodeRoundTrip,
                         ::testing::Values(KeyRoundTripCase{"NecSingleFrame", necSingleFrame, 30},
                                           KeyRoundTripCase{"NecWithRepeat", necWithRepeat, 90},
                                           KeyRoundTripCase{"Sony", buildSony, 0},
                                           KeyRoundTripCase{"SpaceFirstPair", buildSpaceFirstPair, 0},
                                           KeyRoundTripCase{"Alternating", buildAlternating, 0},
                                           KeyRoundTripCase{"FourSymbols", buildFourSymbols, 0},
                                           KeyRoundTripCase{"EightSymbols", buildEightSymbols, 0},
                                           KeyRoundTripCase{"CopiesAndCheck", buildCopiesAndCheck, 90},
                                           KeyRoundTripCase{"InvertedFrame", buildInvertedFrame, 0}),
                         [](const ::testing::TestParamInfo<KeyRoundTripCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(KeyCodeToWave, RefusesWhatItCannotRead) {
    ProtocolList library = libraryOf(necSingleFrame, "PID0961");
    EntryKey key;
    key.params = {1, 2};
    CompiledEntry data;
    FormatDecoder decoder;
    ASSERT_TRUE(CompileClientCode(library, decoder, 0, data, {key}));
    const ByteArray compiled(data.templ.begin() + 1, data.templ.end());
    ASSERT_FALSE(KeyCodeToWave(data.keyData, compiled).waveUs.empty());

    EXPECT_TRUE(
        KeyCodeToWave(ByteArray(data.keyData.begin(), data.keyData.end() - 1), compiled).waveUs.empty());
    EXPECT_TRUE(KeyCodeToWave(ByteArray{}, compiled).waveUs.empty());
    EXPECT_TRUE(
        KeyCodeToWave(data.keyData, ByteArray(compiled.begin(), compiled.begin() + 20)).waveUs.empty());
    EXPECT_TRUE(
        KeyCodeToWave(data.keyData, ByteArray(compiled.begin(), compiled.begin() + 5)).waveUs.empty());
    ByteArray badBits = compiled;
    badBits[4] = 7;
    EXPECT_TRUE(KeyCodeToWave(data.keyData, badBits).waveUs.empty());
    // The fixed PID0119 block has a layout of its own; reading it must not go astray.
    ByteArray pid0119(16, 0);
    const ByteArray block = hexBytes("08 04 00 00 02 07 02 07 01 4a 22 02 04 51 b5 ff");
    EXPECT_TRUE(KeyCodeToWave(pid0119, block).waveUs.empty());
}

} // namespace
} // namespace ir::device::test
