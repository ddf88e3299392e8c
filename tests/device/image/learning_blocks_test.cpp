// Learning blocks: hand-written blocks for the byte layout, the 3.6 unit and the carrier code
// (halves to even), blocks read from a remote that must be refused, random learned waves through
// a block and back, and the block numbers of learnable keys.

#include "DeviceTestFormats.h"
#include "device/image/LearningBlocks.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <ostream>
#include <random>

namespace ir::device::test {
namespace {

using engine::RawWave;

ByteArray bytesOf(const LearnBlock& block) {
    return {block.begin(), block.end()};
}

// 64 bytes: the given ones, then zeros.
ByteArray padded(const std::string& hex) {
    ByteArray bytes = hexBytes(hex);
    bytes.resize(kLearnBlockSize, 0);
    return bytes;
}

// NEC-like start: leader, data 0, 1, 0, stop bit with the gap. Pairs in order of first use:
// 0 = 9000/4500, 1 = 560/560, 2 = 560/1690, 3 = 560/40000; indexes 0 1 2 1 3.
const RawWave kNecStart01us{38000, {90000, -45000, 5600, -5600, 5600, -16900, 5600, -5600, 5600, -400000}};

// Its block. Units: 9000 us = 32400 (7E90), 4500 = 16200 (3F48), 560 = 2016 (07E0),
// 1690 = 6084 (17C4), 40000 = 144000 (023280). Carrier 38 kHz: round(3580000 / 37999) = 94 (5E).
const char* const kNecStartBlock = "00 5E 04"
                                   " 90 7E 48 3F 00"
                                   " E0 07 E0 07 00"
                                   " E0 07 C4 17 00"
                                   " E0 07 80 32 02"
                                   " 05 00"
                                   " 10 12 03";

TEST(LearnBlockBytes, LearnedWaveGivesTheHandWrittenBlock) {
    EXPECT_EQ(bytesOf(EncodeLearnBlock(kNecStart01us, true)), padded(kNecStartBlock));
}

TEST(LearnBlockBytes, WaveInMicrosecondsWithoutTheDivideFlag) {
    RawWave us = kNecStart01us;
    for (std::int32_t& d : us.durations01us)
        d /= 10;
    EXPECT_EQ(bytesOf(EncodeLearnBlock(us, false)), padded(kNecStartBlock));
}

TEST(LearnBlockBytes, HandWrittenBlockReadsBack) {
    RawWave wave;
    ASSERT_TRUE(DecodeLearnBlock(padded(kNecStartBlock), wave));
    // round(3580000 / 94) + 1
    EXPECT_EQ(wave.carrierHz, 38086);
    EXPECT_EQ(wave.durations01us, kNecStart01us.durations01us);
}

TEST(LearnBlockBytes, TenthsOfMicrosecondsRoundToEvenMicroseconds) {
    // 560.5 us -> 560 (2016 = 07E0), 561.5 us -> 562 (2023 = 07E7); 1000.5 -> 1000 (3600 = 0E10).
    const RawWave wave{0, {5605, -5615, 10005, -10005}};
    EXPECT_EQ(bytesOf(EncodeLearnBlock(wave, true)),
              padded("00 00 02 E0 07 E7 07 00 10 0E 10 0E 00 02 00 10"));
}

TEST(LearnBlockBytes, StoredUnitsReadBackHalvesToEven) {
    // Mark 9 units = 2.5 us -> 2; space 45 units = 12.5 us -> 12; mark 27 units = 7.5 us -> 8;
    // space 65535 units = 18204.17 us -> 18204. No carrier. Indexes 0 1 0.
    RawWave wave;
    ASSERT_TRUE(DecodeLearnBlock(padded("00 00 02 09 00 2D 00 00 1B 00 FF FF 00 03 00 10 00"), wave));
    EXPECT_EQ(wave.carrierHz, 0);
    EXPECT_EQ(wave.durations01us, (engine::Int32List{20, -120, 80, -182040, 20, -120}));
}

TEST(LearnBlockBytes, IndexesAreFourBitsLowNibbleFirst) {
    // Pairs 560/560 and 560/1690, indexes 1 0 1 in 01 01: the low nibble is the earlier index.
    RawWave wave;
    ASSERT_TRUE(DecodeLearnBlock(padded("00 00 02 E0 07 E0 07 00 E0 07 C4 17 00 03 00 01 01"), wave));
    EXPECT_EQ(wave.durations01us, (engine::Int32List{5600, -16900, 5600, -5600, 5600, -16900}));
}

TEST(LearnBlockBytes, FieldLimits) {
    // 18204 us is the longest mark (65534 units); 4660337 us the longest space (16777213 units).
    const RawWave longest{0, {182040, -46603370, 182040}};
    EXPECT_EQ(bytesOf(EncodeLearnBlock(longest, true)), padded("00 00 01 FE FF FD FF FF 01 00 00"));
    for (const RawWave& tooLong : {RawWave{0, {182050, -5600, 5600}}, RawWave{0, {5600, -46603380, 5600}}})
        EXPECT_EQ(bytesOf(EncodeLearnBlock(tooLong, true)), ByteArray(kLearnBlockSize, 0));
}

TEST(LearnBlockBytes, TrailingMarkHasNoPair) {
    const RawWave wave{0, {5600, -5600, 5600}};
    RawWave back;
    ASSERT_TRUE(DecodeLearnBlock(bytesOf(EncodeLearnBlock(wave, true)), back));
    EXPECT_EQ(back.durations01us, (engine::Int32List{5600, -5600}));
}

TEST(LearnBlockBytes, TooShortWavesGiveNoCode) {
    const ByteArray empty(kLearnBlockSize, 0);
    EXPECT_EQ(bytesOf(EncodeLearnBlock({38000, {}}, true)), empty);
    EXPECT_EQ(bytesOf(EncodeLearnBlock({38000, {5600, -5600}}, true)), empty);
    EXPECT_EQ(bytesOf(EncodeLearnBlock({38000, {}}, false)), empty);
}

struct CarrierCase {
    std::int32_t carrierHz;
    std::uint8_t code;
    std::int32_t readBackHz;
};

TEST(LearnBlockCarrier, CodesAndReadBack) {
    const CarrierCase cases[] = {
        {38000, 94, 38086}, // 3580000 / 37999 = 94.21
        {36000, 99, 36163}, // 99.45; 3580000 / 99 = 36161.6
        {40000, 90, 39779}, // 89.50 (just above the half); 39777.8
        {56000, 64, 55939}, // 63.93; 3580000 / 64 = 55937.5 -> 55938
        {0, 0, 0},
        {-38000, 0, 0},
        {1, 0, 0},
        {10000, 102, 35099},   // 358.04: only the low 8 bits (358 - 256) are kept
        {1432001, 2, 1790001}, // 3580000 / 1432000 = 2.5 -> 2, not 3
        {engine::kCarrierNotMeasured, 0, 0},
    };
    for (const CarrierCase& c : cases) {
        SCOPED_TRACE(c.carrierHz);
        EXPECT_EQ(LearnCarrierCode(c.carrierHz), c.code);
        EXPECT_EQ(LearnCarrierHz(c.code), c.readBackHz);
    }
}

TEST(LearnBlockUnits, MicrosecondsTimesThreePointSix) {
    EXPECT_EQ(UsToLearnUnits(560), 2016);
    EXPECT_EQ(LearnUnitsToUs(2016), 560);
    EXPECT_EQ(UsToLearnUnits(-560), 2016);
    EXPECT_EQ(UsToLearnUnits(1), 4);              // 3.6
    EXPECT_EQ(UsToLearnUnits(3), 11);             // 10.8
    EXPECT_EQ(LearnUnitsToUs(9), 2);              // 2.5
    EXPECT_EQ(LearnUnitsToUs(27), 8);             // 7.5
    EXPECT_EQ(LearnUnitsToUs(45), 12);            // 12.5
    EXPECT_EQ(LearnUnitsToUs(16777215), 4660338); // 4660337.5
    // Every whole microsecond the fields hold comes back unchanged.
    for (std::int64_t us = 0; us <= kMaxLearnMarkUs; ++us)
        ASSERT_EQ(LearnUnitsToUs(UsToLearnUnits(us)), us) << us;
}

struct DamagedCase {
    const char* name;
    ByteArray block;
};

void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedLearnBlock : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedLearnBlock, IsRefusedAndLeavesNoWave) {
    RawWave wave{38000, {1, -2, 3}};
    EXPECT_FALSE(DecodeLearnBlock(GetParam().block, wave));
    EXPECT_EQ(wave.carrierHz, 0);
    EXPECT_TRUE(wave.durations01us.empty());
}

ByteArray withByte(ByteArray bytes, std::size_t at, std::uint8_t value) {
    bytes.at(at) = value;
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, DamagedLearnBlock,
    ::testing::Values(DamagedCase{"Erased", ByteArray(kLearnBlockSize, 0xFF)},
                      DamagedCase{"FirstByteNotZero", withByte(padded(kNecStartBlock), 0, 0x01)},
                      DamagedCase{"AllZero", ByteArray(kLearnBlockSize, 0)},
                      DamagedCase{"ThirtyThreePairs", withByte(padded(kNecStartBlock), 2, 33)},
                      // 12 pairs: the index count is the last byte, the indexes lie past the block.
                      DamagedCase{"IndexesPastTheEnd",
                                  withByte(withByte(padded(kNecStartBlock), 2, 12), 63, 1)},
                      // 32 pairs are accepted by count but their table does not fit 64 bytes.
                      DamagedCase{"ThirtyTwoPairs", withByte(padded(kNecStartBlock), 2, 32)},
                      DamagedCase{"NoIndexes", withByte(padded(kNecStartBlock), 23, 0)},
                      // Index 4 of 4 pairs.
                      DamagedCase{"IndexNamesNoPair", withByte(padded(kNecStartBlock), 27, 0x04)},
                      DamagedCase{"HighNibbleNamesNoPair", withByte(padded(kNecStartBlock), 25, 0xF0)},
                      // One pair; 255 indexes need 128 bytes.
                      DamagedCase{"MoreIndexesThanBytes", padded("00 5E 01 E0 07 E0 07 00 FF 00")},
                      DamagedCase{"ShortBlock",
                                  [] {
                                      ByteArray b = padded(kNecStartBlock);
                                      b.pop_back();
                                      return b;
                                  }()},
                      DamagedCase{"LongBlock",
                                  [] {
                                      ByteArray b = padded(kNecStartBlock);
                                      b.push_back(0);
                                      return b;
                                  }()},
                      DamagedCase{"Empty", ByteArray{}}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// A learned wave (0.1 us) of pairCount well separated (mark, space) pairs, each used at least
// once, indexCount pairs in all, every duration jittered by up to 4 %; and what a block gives
// back: each pair as the first pair of its kind, rounded to whole microseconds.
struct LearnedWave {
    RawWave wave;
    engine::Int32List expected01us;
};

LearnedWave randomLearnedWave(std::mt19937& random, std::size_t pairCount, std::size_t indexCount) {
    std::uniform_int_distribution<std::int32_t> markUs(300, 1500);
    std::uniform_real_distribution<double> jitter(0.96, 1.04);
    std::vector<std::pair<std::int32_t, std::int32_t>> kinds;
    for (std::size_t k = 0; k < pairCount; ++k) // spaces 1.5 times apart: no two kinds join
        kinds.emplace_back(markUs(random),
                           static_cast<std::int32_t>(400 * std::pow(1.5, static_cast<double>(k))));
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < indexCount; ++i)
        order.push_back(i < pairCount ? i : random() % pairCount);
    std::shuffle(order.begin(), order.end(), random);

    LearnedWave out;
    out.wave.carrierHz = std::uniform_int_distribution<std::int32_t>(30000, 60000)(random);
    std::vector<std::pair<std::int32_t, std::int32_t>> firstSeen(pairCount, {-1, -1});
    for (const std::size_t kind : order) {
        const auto mark = static_cast<std::int32_t>(kinds[kind].first * 10 * jitter(random));
        const auto space = static_cast<std::int32_t>(kinds[kind].second * 10 * jitter(random));
        out.wave.durations01us.push_back(mark);
        out.wave.durations01us.push_back(-space);
        if (firstSeen[kind].first < 0) firstSeen[kind] = {mark, space};
        const auto toUs = [](std::int32_t d01us) {
            return static_cast<std::int32_t>(std::nearbyint(d01us / 10.0));
        };
        out.expected01us.push_back(10 * toUs(firstSeen[kind].first));
        out.expected01us.push_back(-10 * toUs(firstSeen[kind].second));
    }
    return out;
}

// Most indexes a block holds with this many pairs.
std::size_t maxIndexes(std::size_t pairCount) {
    return 2 * (kLearnBlockSize - 5 - 5 * pairCount);
}

TEST(LearnBlockRoundTrip, RandomLearnedWavesComeBackWithinTheStoredResolution) {
    std::mt19937 random(3106);
    for (int run = 0; run < 500; ++run) {
        const std::size_t pairCount = 1 + random() % 10;
        const std::size_t indexCount = pairCount + random() % (maxIndexes(pairCount) - pairCount + 1);
        const LearnedWave learned = randomLearnedWave(random, pairCount, indexCount);
        SCOPED_TRACE(::testing::Message() << "run " << run << ", " << pairCount << " pairs, " << indexCount);

        const LearnBlock block = EncodeLearnBlock(learned.wave, true);
        EXPECT_EQ(block[2], pairCount);
        RawWave back;
        ASSERT_TRUE(DecodeLearnBlock(block, back));
        EXPECT_EQ(back.durations01us, learned.expected01us);
        for (std::size_t i = 0; i < back.durations01us.size(); ++i)
            ASSERT_NEAR(back.durations01us[i], learned.wave.durations01us[i],
                        std::abs(learned.wave.durations01us[i]) * 0.09 + 10);
        // A carrier comes back within half a step of the code.
        const double c = learned.wave.carrierHz;
        EXPECT_NEAR(back.carrierHz, c, c * c / 3580000 / 2 + 2);
    }
}

struct FitCase {
    std::size_t pairCount;
    std::size_t indexCount;
    bool fits;
};

TEST(LearnBlockRoundTrip, LargestWavesThatFitAndTheFirstThatDoNot) {
    const FitCase cases[] = {
        {1, 108, true},  {1, 109, false}, // one pair: indexes in bytes 10 to 63
        {9, 28, true},   {9, 29, false},  //
        {10, 18, true},  {10, 19, false}, // ten pairs: indexes in bytes 55 to 63
        {11, 11, false},                  // eleven pairs leave room for 8 indexes
        {16, 16, false}, {17, 17, false}, // more pairs than 4-bit indexes name
    };
    std::mt19937 random(64);
    for (const FitCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pairCount << " pairs, " << c.indexCount << " indexes");
        EXPECT_EQ(LearnBlockFits(c.pairCount, c.indexCount), c.fits);
        const LearnedWave learned = randomLearnedWave(random, c.pairCount, c.indexCount);
        const LearnBlock block = EncodeLearnBlock(learned.wave, true);
        RawWave back;
        if (c.fits) {
            ASSERT_TRUE(DecodeLearnBlock(block, back));
            EXPECT_EQ(back.durations01us, learned.expected01us);
        } else {
            EXPECT_EQ(bytesOf(block), ByteArray(kLearnBlockSize, 0));
            EXPECT_FALSE(DecodeLearnBlock(block, back));
        }
    }
}

struct BlockNumberCase {
    const char* model;
    std::uint8_t slotCount;
    std::uint8_t learnableKeyCount;
    std::int32_t keyId;
    std::int32_t block;
};

TEST(LearnBlockNumber, ByModel) {
    const BlockNumberCase cases[] = {
        {"every key learnable", 2, 20, 48, 0},
        {"every key learnable", 8, 20, 56, 8},
        {"every key learnable", 8, 20, 67, 19},
        {"8 slots", 8, 5, 56, 1},
        {"8 slots", 8, 5, 16, 2},
        {"8 slots", 8, 5, 19, 3},
        {"8 slots", 8, 5, 21, 4},
        {"8 slots", 8, 5, 29, 5},
        {"8 slots", 10, 5, 62, 6},
        {"4 slots", 4, 5, 13, 1},
        {"4 slots", 6, 5, 16, 2},
        {"4 slots", 4, 5, 29, 5},
        {"4 slots", 4, 5, 56, 0},
        {"4 slots", 4, 5, 57, 6},
        {"4 slots", 4, 5, 65, 7},
        {"4 slots", 4, 5, 40, 40},
        {"2 slots", 2, 8, 57, 57},
        {"2 slots", 2, 8, 16, 16},
    };
    for (const BlockNumberCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.model << ", key id " << c.keyId);
        core::Project info;
        info.SlotCount = c.slotCount;
        info.KeyEntryCount = 20;
        info.LearnableKeyCount = c.learnableKeyCount;
        EXPECT_EQ(KeyIdToLearnBlock(info, c.keyId), c.block);
    }
}

} // namespace
} // namespace ir::device::test
