// G.I.4DTV's four check bits are parities over masks of F and D. The builder's round trip cannot
// see a wrong mask (encoder and decoder share the expression), so the shipped format's waves are
// compared with waves built here from the published masks, and a wave with one check bit flipped
// must not be read back.

#include "engine/IrTypes.h"
#include "recognition/ShippedLibrary.h"

#include <bit>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ir::recognition {
namespace {

using engine::Int32List;

constexpr const char* kGi4dtv = "PID0282";
constexpr std::int32_t kUnitUs = 992;

std::int32_t parity(std::uint32_t bits) {
    return std::popcount(bits) & 1;
}

// The first frame as the published protocol sends it, in 0.1 us: 5,-2 units, F:6, D:2, C0..C3,
// least significant bit first, a 1 unit mark and 60 units of silence.
Int32List publishedWave01us(std::uint32_t f, std::uint32_t d) {
    const std::uint32_t c = static_cast<std::uint32_t>(parity((f & 25u) | ((d & 1u) << 8))) |
                            static_cast<std::uint32_t>(parity((f & 43u) | ((d & 3u) << 8))) << 1 |
                            static_cast<std::uint32_t>(parity((f & 22u) | ((d & 3u) << 8))) << 2 |
                            static_cast<std::uint32_t>(parity((f & 44u) | ((d & 2u) << 8))) << 3;
    const std::uint32_t bits = (f & 63u) | (d & 3u) << 6 | c << 8;
    Int32List wave{5 * kUnitUs * 10, -2 * kUnitUs * 10};
    for (int i = 0; i < 12; ++i) {
        wave.push_back(kUnitUs * 10);
        wave.push_back(((bits >> i) & 1u) != 0 ? -3 * kUnitUs * 10 : -kUnitUs * 10);
    }
    wave.push_back(kUnitUs * 10);
    wave.push_back(-60 * kUnitUs * 10);
    return wave;
}

class Gi4dtvCheckBitsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        shipped_ = new ShippedLibrary;
        ASSERT_TRUE(shipped_->build(std::filesystem::path(IR_SOURCE_DIR) / "data-src" / "protocols", error_))
            << error_;
    }
    static void TearDownTestSuite() { delete shipped_; }

    static ShippedLibrary* shipped_;
    static std::string error_;
};
ShippedLibrary* Gi4dtvCheckBitsTest::shipped_ = nullptr;
std::string Gi4dtvCheckBitsTest::error_;

struct Values {
    std::uint32_t f;
    std::uint32_t d;
};
// Every F bit and both D bits alone (each mask shows), nothing, everything, and mixtures.
const std::vector<Values> kValues = {{0, 0}, {1, 0}, {2, 0},  {4, 0},  {8, 0},  {16, 0}, {32, 0},
                                     {0, 1}, {0, 2}, {63, 3}, {42, 1}, {21, 2}, {37, 3}, {50, 0}};

TEST_F(Gi4dtvCheckBitsTest, SendsThePublishedCheckBits) {
    for (const Values& v : kValues) {
        Int32List wave;
        std::int32_t carrierHz = 0;
        ASSERT_TRUE(shipped_->encode(
            kGi4dtv, {static_cast<std::int32_t>(v.f), static_cast<std::int32_t>(v.d)}, wave, carrierHz));
        EXPECT_EQ(wave, publishedWave01us(v.f, v.d)) << "F " << v.f << ", D " << v.d;
        EXPECT_EQ(carrierHz, 37300);
    }
}

TEST_F(Gi4dtvCheckBitsTest, ReadsItsValuesBackAndRejectsAFlippedCheckBit) {
    for (const Values& v : kValues) {
        const Int32List wave = publishedWave01us(v.f, v.d);
        engine::RecognitionResult result;
        ASSERT_TRUE(shipped_->decodeWith(kGi4dtv, wave, 0.15f, 0.15f, 0.55f, result))
            << "F " << v.f << ", D " << v.d;
        ASSERT_EQ(result.parameters.size(), 2u);
        EXPECT_EQ(result.parameters[0].value, std::int64_t{v.f});
        EXPECT_EQ(result.parameters[1].value, std::int64_t{v.d});

        for (int check = 0; check < 4; ++check) {
            Int32List flipped = wave;
            // The space of check bit `check` (bit 8 + check) follows the leader's two durations.
            std::int32_t& space = flipped[static_cast<std::size_t>(2 + 2 * (8 + check) + 1)];
            space = space == -kUnitUs * 10 ? -3 * kUnitUs * 10 : -kUnitUs * 10;
            EXPECT_FALSE(shipped_->decodeWith(kGi4dtv, flipped, 0.15f, 0.15f, 0.55f, result))
                << "F " << v.f << ", D " << v.d << ", check bit " << check;
        }
    }
}

} // namespace
} // namespace ir::recognition
