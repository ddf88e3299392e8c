// A chip protocol code read back with the key's record gives the encoder's waveform again.

#include "DeviceTestFormats.h"
#include "device/image/ChipCodeCompiler.h"
#include "device/image/ChipCodeReader.h"
#include "device/image/ChipKindCode.h"
#include "device/image/ChipUnits.h"
#include "engine/FormatDecoder.h"

#include <gtest/gtest.h>
#include <ostream>

namespace ir::device::test {
namespace {

using namespace ir::engine;

// One round-trip case: the name gtest shows for it and the builder that fills a ProtocolFormat.
struct RoundTripCase {
    const char* name;
    void (*build)(ProtocolFormat&);
};

// Lets gtest print a case by its name rather than its raw bytes.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

// Adapts buildNec to the one-argument builder type that RoundTripCase::build takes, with its
// second argument set to true.
void necWithRepeat(ProtocolFormat& f) {
    buildNec(f, true);
}

// Compiles the format for keys of random values and reads every key back.
void checkRoundTrip(void (*build)(ProtocolFormat&), std::int32_t modelType, std::int32_t toleranceUs,
                    std::int32_t gapToleranceUs) {
    // The library copy is compiled, and a separately built reference encodes the expected waves
    // and guides the reading.
    ProtocolList library = libraryOf(build, "PID0950");
    ProtocolFormat reference;
    build(reference);
    ASSERT_TRUE(IsChipCodable(*library[0].format));
    // A fixed seed gives the same six random keys on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<Int32List> keys;
    for (int k = 0; k < 6; ++k)
        keys.push_back(randomValues(reference, random));
    // The six keys are gathered under protocol 0 of the library, ready for CompileUsedProtocol.
    UsedProtocol used = usedProtocol(library, 0, keys);
    FormatDecoder decoder;
    ASSERT_TRUE(CompileUsedProtocol(decoder, library, used, modelType, 0));
    // Drops the first byte of the compiled code; ChipCodeToWave is given the code without it.
    const ByteArray withoutLength(used.chipCode.begin() + 1, used.chipCode.end());
    for (const UsedProtocolKey& key : used.keys) {
        // A record is a leading 0, as image records name their protocol index ahead of the key
        // bytes, followed by the key's own bytes.
        ByteArray record{0};
        record.insert(record.end(), key.keyBytes.begin(), key.keyBytes.end());
        // The tick length comes from the model type, so the same code reads back with that model's
        // timing.
        const Int32List wave = ChipCodeToWave(record, withoutLength, &reference, ChipTickUs(modelType, 0));
        // The expected wave is encoded once from the key's parameters, and the read-back wave is
        // merged before the two are compared within the given tolerances.
        EXPECT_TRUE(
            wavesMatch(encodeOnce(reference, key.params), merged(wave), toleranceUs, 5000, gapToleranceUs));
    }
}

class ChipRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ChipRoundTrip, ExactAtOneMicrosecondTicks) {
    // Model type 10 with zero tolerance must give back every duration exactly.
    checkRoundTrip(GetParam().build, 10, 0, 0);
}

TEST_P(ChipRoundTrip, WithinTickRoundingAtTheDefaultTick) {
    // A duration is off by at most half a tick (3.4 us), two merged ones by a tick; the gap that
    // fills a frame also takes the rounding of every duration before it in its frame.
    checkRoundTrip(GetParam().build, 0, 7, 200);
}

INSTANTIATE_TEST_SUITE_P(Formats, ChipRoundTrip,
                         ::testing::Values(RoundTripCase{"NecWithRepeat", necWithRepeat},
                                           RoundTripCase{"Sony", buildSony},
                                           RoundTripCase{"SpaceFirstPair", buildSpaceFirstPair},
                                           RoundTripCase{"Alternating", buildAlternating},
                                           RoundTripCase{"FourSymbols", buildFourSymbols},
                                           RoundTripCase{"EightSymbols", buildEightSymbols},
                                           RoundTripCase{"CopiesAndCheck", buildCopiesAndCheck},
                                           RoundTripCase{"InvertedFrame", buildInvertedFrame}),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) {
                             return std::string(info.param.name);
                         });

// A valid record and code are checked to read first, so each empty result below comes from the
// damage alone.
TEST(ChipCodeToWave, RefusesCodesItCannotRead) {
    ProtocolList library = libraryOf([](ProtocolFormat& f) { buildNec(f, false); }, "PID0951");
    UsedProtocol used = usedProtocol(library, 0, {{1, 2}, {1, 3}});
    FormatDecoder decoder;
    ASSERT_TRUE(CompileUsedProtocol(decoder, library, used, 10, 0));
    const ByteArray code(used.chipCode.begin() + 1, used.chipCode.end());
    ByteArray record{0};
    record.insert(record.end(), used.keys[0].keyBytes.begin(), used.keys[0].keyBytes.end());
    ASSERT_FALSE(ChipCodeToWave(record, code, nullptr, 1.0).empty());

    // Key bytes missing, the stream or pair table cut off, an unknown symbol code.
    EXPECT_TRUE(ChipCodeToWave(ByteArray{0}, code, nullptr, 1.0).empty());
    // Keeps only the first 25 bytes of the code.
    EXPECT_TRUE(ChipCodeToWave(record, ByteArray(code.begin(), code.begin() + 25), nullptr, 1.0).empty());
    // Drops the last three bytes.
    EXPECT_TRUE(ChipCodeToWave(record, ByteArray(code.begin(), code.end() - 3), nullptr, 1.0).empty());
    ByteArray unknown = code;
    // The first byte is the symbol code; 0x06 is refused, while 0x04 and 0x08 are read.
    unknown[0] = 0x06;
    EXPECT_TRUE(ChipCodeToWave(record, unknown, nullptr, 1.0).empty());
    EXPECT_TRUE(ChipCodeToWave(record, ByteArray{}, nullptr, 1.0).empty());
}

TEST(ChipCodeToWave, ManySymbolCodesNeedTheLibraryFormat) {
    ProtocolList library = libraryOf(buildEightSymbols, "PID0952");
    UsedProtocol used = usedProtocol(library, 0, {{1, 2}, {3, 4}});
    FormatDecoder decoder;
    ASSERT_TRUE(CompileUsedProtocol(decoder, library, used, 10, 0));
    const ByteArray code(used.chipCode.begin() + 1, used.chipCode.end());
    ByteArray record{0};
    record.insert(record.end(), used.keys[0].keyBytes.begin(), used.keys[0].keyBytes.end());
    // With no format given, an eight-symbol code reads as an empty wave, whereas the round trip,
    // which passes the reference format, reads it fine.
    EXPECT_TRUE(ChipCodeToWave(record, code, nullptr, 1.0).empty());
}

} // namespace
} // namespace ir::device::test
