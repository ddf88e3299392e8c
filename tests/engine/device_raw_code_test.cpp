/*
 * Pins two byte layouts that carry a captured wave. BuildPairTable and ReadPairTable handle a
 * table that opens with a count of distinct mark/space pairs and follows it with one index per
 * pair of the wave. RawWaveToDeviceCode, WriteDeviceRawCode and ReadDeviceRawCode handle a device
 * code made of a header, pair entries, indices packed two to a byte and a final checksum. Waves
 * for the device code are given in tenths of a microsecond and come back in whole microseconds.
 * The fixture tests encode a format through EncodeToPairs and EncodeProtocolToDevice, which share
 * a ProtocolList, a FormatDecoder and a toggle counter that each successful encode advances.
 */
#include "FormatFixtures.h"
#include "TestFormats.h"
#include "engine/DeviceRawCode.h"
#include "engine/EngineState.h"
#include "engine/FormatDecoder.h"
#include "engine/PairTable.h"

#include <gtest/gtest.h>
#include <optional>

namespace ir::engine {
namespace {

using test::Bytes;

// 0.1 us: leader, then pairs whose rounding to us goes to the even neighbour on halves
// (560.5 -> 560, 561.5 -> 562, 1690.5 -> 1690, 559.5 -> 560), five pairs and a lone final mark.
const Int32List kSmallWave01us = {90000, -45000, 5605, -5600, 5615, -16905, 5600, -5595, 5600, -16900, 5600};

// Pairs (9000, 4500) (560, 560) (562, 1690); indices 0 1 2 1 2; carrier 38000 Hz.
const Bytes kSmallWaveCode = {
    0x88, 0x20, 0x00, 0x0C, 0x03, 0x19, 0x05, 0x00, 0x00, 0x00, // header: 32 bytes, P 3, period 25, I 5
    0x28, 0x23, 0x00, 0x94, 0x11, 0x00,                         // 9000, 4500
    0x30, 0x02, 0x00, 0x30, 0x02, 0x00,                         // 560, 560
    0x32, 0x02, 0x00, 0x9A, 0x06, 0x00,                         // 562, 1690
    0x10, 0x12, 0x02,                                           // 0 1 | 2 1 | 2
    0x21,                                                       // 801 mod 256
};

// Lays the (mark, space) pattern down the given number of times, so the result holds 2 × pattern
// size × times durations, ends on a space and has no closing mark.
Int32List repeatedPairs(std::initializer_list<std::pair<std::int32_t, std::int32_t>> pattern,
                        std::size_t times) {
    Int32List wave;
    for (std::size_t i = 0; i < times; ++i)
        for (const auto& [mark, space] : pattern) {
            wave.push_back(mark);
            wave.push_back(space);
        }
    return wave;
}

// The same wave as kSmallWave01us in whole microseconds. Eleven durations make five pairs plus a
// lone mark, and the mark gets no index. The expected size is therefore 1 count byte + 3 distinct
// pairs × 5 bytes + 5 indices = 21 bytes.
TEST(PairTable, SmallWaveGivesHandComputedBytes) {
    const Int32List waveUs = {9000, -4500, 560, -560, 562, -1690, 560, -560, 560, -1690, 560};
    const Bytes expected = {0x03, 0x28, 0x23, 0x94, 0x11, 0x00, 0x30, 0x02, 0x30, 0x02, 0x00,
                            0x32, 0x02, 0x9A, 0x06, 0x00, 0x00, 0x01, 0x02, 0x01, 0x02};
    EXPECT_EQ(BuildPairTable(waveUs), expected);
}

TEST(PairTable, PairJoinsFirstEntryWithinFifteenPercent) {
    // 640 is within 15 % of 560 (up to 644); 650 is not, and becomes entry 1. A space of 1900 is
    // within 15 % of 1690 (up to 1944) whatever the sign it carries.
    const ByteArray table = BuildPairTable({560, -560, 640, -560, 650, 560, 560, 1900, 560, -1690});
    DurationPairs pairs;
    ByteArray indices;
    // Entry 2 keeps the -1900 of its first member instead of taking the later 1690, so entries are
    // not averaged. The 1900 given without a sign is stored as a negative space.
    ASSERT_TRUE(ReadPairTable(table, pairs, indices));
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[1].mark, 650);
    EXPECT_EQ(pairs[1].space, -560);
    EXPECT_EQ(pairs[2].space, -1900);
    // 560 and 640 share entry 0, 650 opens entry 1, and both long-space pairs share entry 2.
    EXPECT_EQ(indices, (ByteArray{0, 0, 1, 2, 2}));
}

TEST(PairTable, RefusesValuesItsFieldsCannotHold) {
    // 65535 and 16777215 are 2^16 - 1 and 2^24 - 1, the largest mark and space accepted. One more
    // in either field, or a mark of INT32_MIN, makes the builder return an empty table as its
    // refusal.
    EXPECT_FALSE(BuildPairTable({65535, -16777215, 500, -500}).empty());
    EXPECT_TRUE(BuildPairTable({65536, -500, 500, -500}).empty());
    EXPECT_TRUE(BuildPairTable({500, -500, 500, -16777216}).empty());
    EXPECT_TRUE(BuildPairTable({std::numeric_limits<std::int32_t>::min(), -500}).empty());
    // P is one byte: 255 distinct pairs fit, a 256th does not. Steps of 20 % keep them apart.
    Int32List steps;
    // v grows by 6/5 with integer division (100, 120, 144, 172, ...), and each step is wider than
    // the 15 % join window, so the 16 × 16 combinations give 256 distinct pairs.
    for (std::int32_t v = 100; steps.size() < 16; v = v * 6 / 5)
        steps.push_back(v);
    Int32List wave;
    for (const std::int32_t mark : steps)
        for (const std::int32_t space : steps) {
            wave.push_back(mark);
            wave.push_back(-space);
        }
    EXPECT_TRUE(BuildPairTable(wave).empty());
    // Dropping the last mark and space leaves 255 pairs, the most the one-byte count holds.
    wave.resize(wave.size() - 2);
    const ByteArray full = BuildPairTable(wave);
    ASSERT_FALSE(full.empty());
    EXPECT_EQ(full[0], 255);
    // 1 count byte, 5 bytes for each of 255 pairs, and one index for each of the 255 pairs of the
    // wave.
    EXPECT_EQ(full.size(), 1u + 5 * 255 + 255);
}

TEST(PairTable, ReaderRefusesDamagedTables) {
    DurationPairs pairs;
    ByteArray indices;
    // A lone zero count is a valid empty table. An empty input lacks even the count and is
    // refused.
    EXPECT_TRUE(ReadPairTable(Bytes{0x00}, pairs, indices));
    EXPECT_TRUE(pairs.empty());
    EXPECT_FALSE(ReadPairTable(Bytes{}, pairs, indices));
    EXPECT_FALSE(ReadPairTable(Bytes{0x01, 0x30, 0x02, 0x30, 0x02}, pairs, indices)); // pair cut short
    // Count 1, one complete pair, then indices 0 and 1. Index 1 names a pair that does not exist.
    EXPECT_FALSE(ReadPairTable(Bytes{0x01, 0x30, 0x02, 0x30, 0x02, 0x00, 0x00, 0x01}, pairs, indices));
    // After a refusal both outputs are empty, even though this last input held a readable pair.
    EXPECT_TRUE(pairs.empty());
    EXPECT_TRUE(indices.empty());
}

// Both the half-microsecond rounding of the input and the packing of the output must agree with
// the hand-computed bytes.
TEST(DeviceRawCode, SmallWaveGivesHandComputedBytes) {
    const std::optional<ByteArray> code = RawWaveToDeviceCode({38000, kSmallWave01us});
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, kSmallWaveCode);
}

TEST(DeviceRawCode, ReadsHandMadeCode) {
    // Reading back gives the carrier byte and pairs in whole microseconds. The five indices show
    // that the lone final mark of the source wave is not stored.
    const std::optional<DeviceRawCode> code = ReadDeviceRawCode(kSmallWaveCode);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->carrierPeriod, 25);
    ASSERT_EQ(code->pairsUs.size(), 3u);
    EXPECT_EQ(code->pairsUs[0].mark, 9000);
    EXPECT_EQ(code->pairsUs[0].space, -4500);
    EXPECT_EQ(code->pairsUs[2].mark, 562);
    EXPECT_EQ(code->pairsUs[2].space, -1690);
    EXPECT_EQ(code->indices, (ByteArray{0, 1, 2, 1, 2}));
}

TEST(DeviceRawCode, ReaderRefusesDamagedCodes) {
    // Changes one byte of a copy. With fixChecksum the last byte is rewritten as the low byte of
    // the sum of all the other bytes, so only the named field is wrong and the reader must catch
    // it by that field's own rule.
    const auto damaged = [](std::size_t at, std::uint8_t value, bool fixChecksum) {
        Bytes bytes = kSmallWaveCode;
        bytes[at] = value;
        if (fixChecksum) {
            std::uint32_t sum = 0;
            for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
                sum += bytes[i];
            bytes.back() = static_cast<std::uint8_t>(sum);
        }
        return bytes;
    };
    // Byte 31 is the checksum itself, since the code is 32 bytes long, so no field other than the
    // checksum is wrong.
    EXPECT_FALSE(ReadDeviceRawCode(damaged(31, 0x22, false))); // checksum
    EXPECT_FALSE(ReadDeviceRawCode(damaged(0, 0x89, true)));   // tag
    EXPECT_FALSE(ReadDeviceRawCode(damaged(1, 0x21, true)));   // length
    EXPECT_FALSE(ReadDeviceRawCode(damaged(6, 0x07, true)));   // I beyond the bytes
    EXPECT_FALSE(ReadDeviceRawCode(damaged(30, 0x03, true)));  // index 3 of 3 pairs
    // Cutting off the checksum byte leaves a code shorter than its length byte says.
    EXPECT_FALSE(ReadDeviceRawCode(Bytes(kSmallWaveCode.begin(), kSmallWaveCode.end() - 1)));
}

TEST(DeviceRawCode, LengthFollowsPairsAndIndices) {
    // 34 pairs of 3 kinds: 10 + 18 + 17 + 1 bytes.
    Int32List wave01us = {90000, -45000, 5600, -5600};
    const Int32List data = repeatedPairs({{5600, -5600}, {5600, -16900}}, 16);
    wave01us.insert(wave01us.end(), data.begin(), data.end());
    const std::optional<ByteArray> read = RawWaveToDeviceCode({38000, wave01us});
    ASSERT_TRUE(read);
    const ByteArray& code = *read;
    ASSERT_EQ(code.size(), 46u);
    // Header bytes 1, 4 and 6 carry the total length (46), the distinct pair count (3) and the
    // index count (34: leader, one pair, then 16 × 2).
    EXPECT_EQ(code[1], 46);
    EXPECT_EQ(code[4], 3);
    EXPECT_EQ(code[6], 34);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < code.size(); ++i)
        sum += code[i];
    // The checksum is the sum of every byte but itself, modulo 256.
    EXPECT_EQ(code.back(), sum % 256);
}

// The rows that yield a byte agree with round(1,000,000 / Hz) - 1. For example, 38000 Hz gives
// 26.3, which rounds to 26 and yields 25, and 3899 Hz gives 256.5, which yields 255. 3898 Hz would
// need 256 and is refused. Zero Hz maps to 0, while negative carriers and kCarrierNotMeasured are
// refused.
TEST(DeviceRawCode, CarrierPeriodByte) {
    const struct {
        std::int32_t carrierHz;
        bool fits;
        std::uint8_t period;
    } cases[] = {
        {38000, true, 25},
        {36000, true, 27},
        {40000, true, 24},
        {0, true, 0},
        {3922, true, 254},
        {3899, true, 255},
        {3898, false, 0},
        {1000, false, 0},
        {-38000, false, 0},
        {1000000, true, 0},
        {1999999, true, 0},
        {2000000, false, 0},
        {kCarrierNotMeasured, false, 0},
    };
    for (const auto& c : cases) {
        const std::optional<std::uint8_t> period = CarrierPeriodByte(c.carrierHz);
        EXPECT_EQ(period.has_value(), c.fits) << c.carrierHz;
        // The period is compared only when both the row and the result say it fits, so a missing
        // value is never dereferenced.
        if (c.fits && period) EXPECT_EQ(*period, c.period) << c.carrierHz;
    }
    const std::optional<ByteArray> code = RawWaveToDeviceCode({0, kSmallWave01us});
    ASSERT_TRUE(code);
    // Index 5 of the code holds the carrier byte. A 2000 Hz carrier falls outside that byte, so
    // the whole conversion fails.
    EXPECT_EQ(code->at(5), 0);
    EXPECT_FALSE(RawWaveToDeviceCode({2000, kSmallWave01us}));
}

TEST(DeviceRawCode, RefusesWhatItCannotHold) {
    // 16 distinct pairs fit the nibble; 17 do not.
    Int32List sixteen;
    std::int32_t mark01us = 5000;
    // Marks grow by 20 % from 500 us, giving 16 distinct pairs. The 17th pair takes the next mark
    // and overflows the four-bit index.
    for (int k = 0; k < 16; ++k, mark01us = mark01us * 6 / 5) {
        sixteen.push_back(mark01us);
        sixteen.push_back(-5000);
    }
    Int32List seventeen = sixteen;
    seventeen.push_back(mark01us);
    seventeen.push_back(-5000);

    const struct {
        const char* what;
        Int32List wave01us;
        bool ok;
    } cases[] = {
        {"16 pairs", sixteen, true},
        {"17 pairs", seventeen, false},
        {"mark of 65535 us", {655350, -5000, 5000, -5000}, true},
        {"mark of 65536 us", {655360, -5000, 5000, -5000}, false},
        {"space of 2^24 - 1 us", {5000, -167772150, 5000, -5000}, true},
        {"space of 2^24 us", {5000, -167772160, 5000, -5000}, false},
        {"two durations", {5000, -5000}, false},
        {"three durations", {5000, -5000, 5000}, true},
    };
    // Durations are in tenths of a microsecond, so 655350 is 65535 us. A wave of a single mark and
    // space is refused, while adding a final mark is accepted.
    for (const auto& c : cases) {
        const std::optional<ByteArray> code = RawWaveToDeviceCode({38000, c.wave01us});
        EXPECT_EQ(code.has_value(), c.ok) << c.what;
        // A successful conversion never comes back as an empty vector.
        if (code) EXPECT_FALSE(code->empty()) << c.what;
    }
}

TEST(DeviceRawCode, RefusesMoreIndicesThanItsCountHolds) {
    // 65536 repeated pairs need 65536 indices, one more than the index count holds, even with a
    // single distinct pair.
    const Int32List wave01us = repeatedPairs({{5600, -5600}}, 65536);
    EXPECT_FALSE(RawWaveToDeviceCode({38000, wave01us}));
    ByteArray indices(65535, 0);
    const std::optional<ByteArray> code = WriteDeviceRawCode(38000, {{560, -560}}, indices);
    ASSERT_TRUE(code);
    // 10 header bytes, 6 for the one pair, 65535 four-bit indices packed into 32768 bytes (rounded
    // up) and 1 checksum byte.
    EXPECT_EQ(code->size(), 10u + 6 + 32768 + 1);
    indices.push_back(0);
    EXPECT_FALSE(WriteDeviceRawCode(38000, {{560, -560}}, indices));
}

TEST(DeviceRawCode, WriterRefusesIndexWithoutPair) {
    // Index 1 names a pair that does not exist, and a negative mark is refused as well.
    EXPECT_FALSE(WriteDeviceRawCode(38000, {{560, -560}}, {0, 1}));
    EXPECT_FALSE(WriteDeviceRawCode(38000, {{-560, -560}}, {0}));
}

// Leader, 8 data digits most significant first, trailer.
void buildEightBit(ProtocolFormat& format) {
    format.root().protocol().protocolId = "PID0100";
    // The format carrier of 38000 Hz becomes the carrier byte 25 in the device code.
    format.root().protocol().carrierHz = 38000;
    test::setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& frame = test::addFrame(format, 1, "F");
    test::addFixed(format, frame, 1, "9000,-4500");
    test::addData(format, frame, 2, 8);
    test::addFixed(format, frame, 3, "560,-20000");
}

class EncodedPairs : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets a library with one entry whose format holds the eight-digit frame, and
        // the toggle counter starts at 0.
        library_.emplace_back();
        buildEightBit(*library_.back().format);
    }
    ProtocolList library_;
    FormatDecoder decoder_;
    std::int32_t toggle_ = 0;
};

TEST_F(EncodedPairs, PairsInOrderOfFirstUse) {
    const std::optional<PairedWave> encoded = EncodeToPairs(library_, decoder_, toggle_, 0, {0xA5});
    ASSERT_TRUE(encoded);
    const DurationPairs& pairs = encoded->pairsUs;
    // 0xA5 = 1010 0101: the one pair comes first.
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0].mark, 9000);
    EXPECT_EQ(pairs[0].space, -4500);
    EXPECT_EQ(pairs[1].space, -1690);
    EXPECT_EQ(pairs[2].space, -560);
    EXPECT_EQ(pairs[3].space, -20000);
    // Pairs are numbered by first use. 0 is the leader, 1 is the one digit, which 0xA5 sends
    // first, 2 is the zero digit and 3 is the trailer.
    EXPECT_EQ(encoded->indices, (ByteArray{0, 1, 2, 1, 2, 2, 1, 2, 1, 3}));
    // Each successful encode adds one to the toggle counter.
    EXPECT_EQ(toggle_, 1);
    ASSERT_TRUE(EncodeToPairs(library_, decoder_, toggle_, 0, {0xA5}));
    EXPECT_EQ(toggle_, 2);
}

TEST_F(EncodedPairs, IndexOutsideLibrary) {
    // The library has one entry, so index 1 and index -1 both lie outside it and are refused.
    EXPECT_FALSE(EncodeToPairs(library_, decoder_, toggle_, 1, {0xA5}));
    EXPECT_FALSE(EncodeToPairs(library_, decoder_, toggle_, -1, {0xA5}));
}

TEST_F(EncodedPairs, DeviceCodeCarriesFormatCarrier) {
    const std::optional<ByteArray> code = EncodeProtocolToDevice(library_, decoder_, toggle_, 0, {0xA5});
    ASSERT_TRUE(code);
    // 10 header bytes + 4 pairs × 6 + 10 four-bit indices in 5 bytes + 1 checksum byte.
    ASSERT_EQ(code->size(), 10u + 24 + 5 + 1);
    EXPECT_EQ((*code)[5], 25);
    const std::optional<DeviceRawCode> read = ReadDeviceRawCode(*code);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->indices, (ByteArray{0, 1, 2, 1, 2, 2, 1, 2, 1, 3}));
    EXPECT_EQ(read->pairsUs[3].space, -20000);
}

TEST(EncodedPairsShared, UsesEngineState) {
    EngineState state;
    state.ProtocolLib.emplace_back();
    buildEightBit(*state.ProtocolLib.back().format);
    state.ToggleState = 255;
    EXPECT_TRUE(EncodeProtocolToDevice(state.ProtocolLib, state.IRDecoder, state.ToggleState, 0, {0x01}));
    // The counter went from 255 to 256, so it is not wrapped at a byte here.
    EXPECT_EQ(state.ToggleState, 256);
    EXPECT_FALSE(EncodeProtocolToDevice(state.ProtocolLib, state.IRDecoder, state.ToggleState, 1, {0x01}));
    state.reset();
}

} // namespace
} // namespace ir::engine
