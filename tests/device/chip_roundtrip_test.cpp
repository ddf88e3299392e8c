// A chip protocol code read back with the key's record gives the encoder's waveform again.

#include "DeviceTestFormats.h"
#include "device/ChipCodeCompiler.h"
#include "device/ChipCodeReader.h"
#include "device/ChipKindCode.h"
#include "device/ChipUnits.h"
#include "engine/TIRDecode.h"

#include <gtest/gtest.h>
#include <ostream>

namespace ir::device::test {
namespace {

using namespace ir::engine;

// A named format builder; each instance runs both round-trip tests on that one format.
struct RoundTripCase {
    const char* name;
    void (*build)(TMyTeeView&);
};

// Lets gtest show a failing case by its name.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

// Fixes buildNec's repeat flag to true so it fits the one-argument builder pointer of
// RoundTripCase.
void necWithRepeat(TMyTeeView& f) {
    buildNec(f, true);
}

// Compiles the format for keys of random values and reads every key back.
void checkRoundTrip(void (*build)(TMyTeeView&), std::int32_t modelType, std::int32_t toleranceUs,
                    std::int32_t gapToleranceUs) {
    // Entry 0 is built from the same builder as the reference, so the decoded wave can be compared
    // with an encoding of the reference format.
    TMyClientGsList library = libraryOf(build, "PID0950");
    TMyTeeView reference;
    build(reference);
    ASSERT_TRUE(IsChipCodable(*library[0].format));
    // The fixed seed 7 gives the same six random keys on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<TIRIntegerArr> keys;
    for (int k = 0; k < 6; ++k)
        keys.push_back(randomValues(reference, random));
    TAnlsysStru used = usedProtocol(library, 0, keys);
    TIRDecode decoder;
    ASSERT_TRUE(CompileUsedProtocol(decoder, library, used, modelType, 0));
    // The reader is given the chip code without its leading byte.
    const TSSByteArray withoutLength(used.chipCode.begin() + 1, used.chipCode.end());
    for (const TGSKeyValue& key : used.keys) {
        // The record ChipCodeToWave takes is one zero byte followed by the key's bytes.
        TSSByteArray record{0};
        record.insert(record.end(), key.keyBytes.begin(), key.keyBytes.end());
        // The tick length comes from the model type, so the same code decodes to different
        // durations under types 10 and 0.
        const TIRIntegerArr wave =
            ChipCodeToWave(record, withoutLength, &reference, ChipTickUs(modelType, 0));
        // The reference is encoded once with the key's parameters, and the decoded wave is merged
        // before the two are compared under the given tolerances.
        EXPECT_TRUE(
            wavesMatch(encodeOnce(reference, key.params), merged(wave), toleranceUs, 5000, gapToleranceUs));
    }
}

class ChipRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Model type 10 with zero tolerances: every duration must come back exactly.
TEST_P(ChipRoundTrip, ExactAtOneMicrosecondTicks) {
    checkRoundTrip(GetParam().build, 10, 0, 0);
}

TEST_P(ChipRoundTrip, WithinTickRoundingAtTheDefaultTick) {
    // A duration is off by at most half a tick (3.4 us), two merged ones by a tick; the gap that
    // fills a frame also takes the rounding of every duration before it in its frame.
    checkRoundTrip(GetParam().build, 0, 7, 200);
}

// Each case is named by its name field, so a failure names the format it came from.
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

// A plain NEC code is compiled and first shown to decode, so each empty result below comes from
// the one damage applied to it.
TEST(ChipCodeToWave, RefusesCodesItCannotRead) {
    TMyClientGsList library = libraryOf([](TMyTeeView& f) { buildNec(f, false); }, "PID0951");
    TAnlsysStru used = usedProtocol(library, 0, {{1, 2}, {1, 3}});
    TIRDecode decoder;
    ASSERT_TRUE(CompileUsedProtocol(decoder, library, used, 10, 0));
    const TSSByteArray code(used.chipCode.begin() + 1, used.chipCode.end());
    TSSByteArray record{0};
    record.insert(record.end(), used.keys[0].keyBytes.begin(), used.keys[0].keyBytes.end());
    // No library format is passed here; two symbols decode without it.
    ASSERT_FALSE(ChipCodeToWave(record, code, nullptr, 1.0).empty());

    // Key bytes missing, the stream or pair table cut off, an unknown symbol code.
    EXPECT_TRUE(ChipCodeToWave(TSSByteArray{0}, code, nullptr, 1.0).empty());
    // Only the first 25 bytes of the code are kept.
    EXPECT_TRUE(ChipCodeToWave(record, TSSByteArray(code.begin(), code.begin() + 25), nullptr, 1.0).empty());
    // The last three bytes are dropped.
    EXPECT_TRUE(ChipCodeToWave(record, TSSByteArray(code.begin(), code.end() - 3), nullptr, 1.0).empty());
    TSSByteArray unknown = code;
    // Byte 0 of the code is overwritten with 0x06.
    unknown[0] = 0x06;
    EXPECT_TRUE(ChipCodeToWave(record, unknown, nullptr, 1.0).empty());
    // An empty code also gives an empty wave.
    EXPECT_TRUE(ChipCodeToWave(record, TSSByteArray{}, nullptr, 1.0).empty());
}

// The code compiles, yet with a null format the reader returns an empty wave.
TEST(ChipCodeToWave, ManySymbolCodesNeedTheLibraryFormat) {
    TMyClientGsList library = libraryOf(buildEightSymbols, "PID0952");
    TAnlsysStru used = usedProtocol(library, 0, {{1, 2}, {3, 4}});
    TIRDecode decoder;
    ASSERT_TRUE(CompileUsedProtocol(decoder, library, used, 10, 0));
    const TSSByteArray code(used.chipCode.begin() + 1, used.chipCode.end());
    TSSByteArray record{0};
    record.insert(record.end(), used.keys[0].keyBytes.begin(), used.keys[0].keyBytes.end());
    EXPECT_TRUE(ChipCodeToWave(record, code, nullptr, 1.0).empty());
}

} // namespace
} // namespace ir::device::test
