// The four learned-upload layouts on hand-made uploads: golden durations in 0.1 us and carriers,
// the rounding of ticks (halves to even), and the uploads each decoder must drop.
#include "SerialTestDoubles.h"
#include "device/link/LearnedUploads.h"

#include <gtest/gtest.h>

namespace ir::device {
namespace {

using engine::ByteArray;
using engine::Int32List;
using testing::Hex;

// A copy of upload with byte at set to value.
ByteArray With(ByteArray upload, std::size_t at, std::uint8_t value) {
    // Takes the upload by value, so each case edits its own copy and the shared golden upload
    // stays whole for the next case.
    upload.at(at) = value;
    return upload;
}

// A copy of upload keeping only its first size bytes, used to build uploads that end early.
ByteArray Cut(ByteArray upload, std::size_t size) {
    upload.resize(size);
    return upload;
}

// Pairs 0 = 27000/13500 ticks (9000/4500 us), 1 = 1682/5071 ticks (560.67 -> 561, 1690.33 -> 1690
// us); symbols 0 1 1 1; final mark 1681 ticks (560 us); 342 cycles in the 9000 us leader.
const char* const kGeneric = "AA 00 02 04 56 01 91 06"
                             "78 69 BC 34 00 00 00 00"
                             "92 06 CF 13 00 00 00 00"
                             "10 11 00 00 00 00 00 00";

// Each duration is ticks turned into whole microseconds and then scaled by ten: 1682 ticks is
// 560.67 us, rounded to 561 and given as 5610. Marks are positive and spaces negative. Symbols 0 1
// 1 1 give pair 0 once and pair 1 three times, and the final mark 5600 closes the list, nine
// values in all.
TEST(LearnedUploads, GenericUploadGivesDurationsAndCarrier) {
    const auto signal = DecodeGenericUpload(Hex(kGeneric));
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->durations01us,
              (Int32List{90000, -45000, 5610, -16900, 5610, -16900, 5610, -16900, 5600}));
    // 342 cycles over the 9000 us leader: 342 / 0.009 s = 38000 Hz.
    EXPECT_EQ(signal->carrierHz, 38000);
}

TEST(LearnedUploads, GenericUploadWithoutUsableCarrierEndsWithTheLastSymbolsMark) {
    struct Case {
        std::uint8_t cycles;
        std::int32_t carrierHz;
    };
    // 0 cycles: unmodulated; 1 cycle in 9000 us: 111 Hz, below 1 kHz, so not trusted either.
    for (const Case& c : {Case{0, 0}, Case{1, 111}}) {
        // Bytes 4 and 5 carry the leader's cycle count; writing c.cycles and 0 there leaves a
        // count of 0 or 1 while every duration stays as in kGeneric.
        const auto signal = DecodeGenericUpload(With(With(Hex(kGeneric), 4, c.cycles), 5, 0));
        ASSERT_TRUE(signal) << int{c.cycles};
        EXPECT_EQ(signal->carrierHz, c.carrierHz);
        // Without a usable carrier the list keeps its nine values, but the last one repeats the
        // last symbol's mark (pair 1, 5610) in place of the upload's final mark.
        EXPECT_EQ(signal->durations01us.back(), 5610) << "the final mark 5600 is replaced";
        EXPECT_EQ(signal->durations01us.size(), 9u);
    }
}

TEST(LearnedUploads, GenericUploadsThatAreDropped) {
    struct Case {
        const char* name;
        ByteArray upload;
    };
    const ByteArray upload = Hex(kGeneric);
    // Each case changes one byte or the length of the golden upload, so the message names the one
    // rule that must make the decoder return nothing.
    for (const Case& c : {Case{"S = 2 gives 4 values", With(upload, 3, 2)},
                          Case{"symbol beyond the pairs", With(upload, 24, 0x20)},
                          Case{"symbol area not complete to its 8-byte group", Cut(upload, 31)}}) {
        EXPECT_FALSE(DecodeGenericUpload(c.upload)) << c.name;
    }
}

TEST(LearnedUploads, GenericCompletenessCountsWholeEightByteGroups) {
    const auto full = Hex(kGeneric);
    EXPECT_TRUE(GenericUploadComplete(full));
    // Cutting to 31 bytes leaves the last eight-byte group one byte short; 3 bytes stop before
    // byte 3, which holds S.
    EXPECT_FALSE(GenericUploadComplete(Cut(full, 31)));
    EXPECT_FALSE(GenericUploadComplete(Cut(full, 3)));
}

// 108000, -54000, 6720, -20280, 6723 ticks at 12 MHz; the last is 5602.5 -> 5602 (0.1 us).
const char* const kVarint38k = "AA 02 05 00 13 00 E0 CB 06 F0 A5 03 C0 34 B8 9E 01 C3 34";

// Variant 2 in byte 1 keeps a fixed 38000 Hz. Ticks run at 12 MHz, so 108000 ticks is 9000 us, and
// the last value, 6723 ticks, is 5602.5 in 0.1 us, rounded half to even to 5602.
TEST(LearnedUploads, VarintUploadOfVariant2HasTheFixedCarrier) {
    const auto signal = DecodeVarintUpload(Hex(kVarint38k));
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->durations01us, (Int32List{90000, -45000, 5600, -16900, 5602}));
    EXPECT_EQ(signal->carrierHz, 38000);
}

TEST(LearnedUploads, VarintUploadMeasuresTheCarrierFromItsFirstEightValues) {
    // Five pulses of 158 ticks with gaps of 158: one mark of 1422 ticks (118.5 us -> 1185 after
    // rounding 1185.0), then the signal; 4 periods of 316 ticks = 37974.7 Hz.
    std::string hex = "AA 04 0D 00 22 00";
    // Nine values of 158 ticks, five marks and four gaps, come out as the single mark 9 × 158 =
    // 1422 ticks.
    for (int i = 0; i < 9; ++i)
        hex += " 9E 01";
    hex += " F0 A5 03 C0 34 B8 9E 01 C0 34";
    const auto signal = DecodeVarintUpload(Hex(hex));
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->durations01us, (Int32List{1185, -45000, 5600, -16900, 5600}));
    // The first eight values make four mark-plus-gap periods of 316 ticks: 12,000,000 / 316 =
    // 37974.7, rounded to 37975.
    EXPECT_EQ(signal->carrierHz, 37975);
}

TEST(LearnedUploads, VarintCarrierCases) {
    struct Case {
        const char* name;
        ByteArray upload;
        std::int32_t carrierHz;
    };
    // Joins count copies of value, each preceded by a space, to extend a hex string.
    const auto repeated = [](const char* value, int count) {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += std::string(" ") + value;
        return s;
    };
    for (const Case& c : {
             // Byte 1 set to 4 asks kVarint38k for a measured carrier, but its five values are not
             // more than eight, so the carrier is 0. The other two cases differ by one tick per
             // value: a sum of 2880 gives no carrier, while 2872 is four periods of 718 ticks,
             // 12,000,000 / 718 = 16713 Hz.
             Case{"eight values or fewer", With(Hex(kVarint38k), 1, 4), 0},
             Case{"first eight add up to 2880 ticks", Hex("AA 04 09 00 18 00" + repeated("E8 02", 9)), 0},
             Case{"first eight add up to 2872 ticks", Hex("AA 04 09 00 18 00" + repeated("E7 02", 9)), 16713},
         }) {
        const auto signal = DecodeVarintUpload(c.upload);
        ASSERT_TRUE(signal) << c.name;
        EXPECT_EQ(signal->carrierHz, c.carrierHz) << c.name;
    }
}

TEST(LearnedUploads, VarintValuesThatRunPastTheUploadLengthDropIt) {
    // L = 18: the last value's second byte lies beyond it.
    EXPECT_FALSE(DecodeVarintUpload(With(Hex(kVarint38k), 4, 18)));
    // An upload cut to 18 bytes also ends inside its last value, so it is not complete either.
    EXPECT_FALSE(VarintUploadComplete(Cut(Hex(kVarint38k), 18)));
    EXPECT_TRUE(VarintUploadComplete(Hex(kVarint38k)));
}

// S = 4, P = 2, 684 edges; pair 0 = 18000/9000 ticks (9000/4500 us), pair 1 = 1123/3381 ticks
// (561.5 -> 562, 1690.5 -> 1690 us: halves to even); symbols 0 1 1 1.
const char* const kPairsBE = "AA 00 00 04 02 02 AC 00"
                             "46 50 00 00 23 28 00 00"
                             "04 63 00 00 0D 35 00 00"
                             "10 11 00 00 00 00 00 00";

TEST(LearnedUploads, BigEndianUploadEndsWithAMark) {
    const auto signal = DecodePairsBigEndianUpload(Hex(kPairsBE));
    ASSERT_TRUE(signal);
    // The ticks here are half microseconds: 18000 is 9000 us. With no separate final mark, the
    // last symbol's space is left off and the list ends on pair 1's mark, seven values.
    EXPECT_EQ(signal->durations01us, (Int32List{90000, -45000, 5620, -16900, 5620, -16900, 5620}));
    // 684 edges are 342 cycles in the 9000 us leader, again 38000 Hz.
    EXPECT_EQ(signal->carrierHz, 38000);
}

TEST(LearnedUploads, BigEndianUploadsThatAreDropped) {
    const ByteArray upload = Hex(kPairsBE);
    // The dropped uploads are S set to 2, a symbol 3 beyond the two pairs, a symbol group one byte
    // short, and an upload of only 7 bytes.
    for (const ByteArray& bad : {With(upload, 3, 2), With(upload, 24, 0x30), Cut(upload, 31), Cut(upload, 7)})
        EXPECT_FALSE(DecodePairsBigEndianUpload(bad)) << testing::ToHex(bad);
}

// P = 2: pair 0 = 36000/18000 ticks (9000/4500 us), pair 1 = 2242/6762 ticks (560.5 -> 560,
// 1690.5 -> 1690); S = 4, symbols 0 1 1 1; divisor 93: 3,580,000 / 94 = 38085.1 Hz.
const char* const kSerial = "00 5D 02 A0 8C 50 46 00 C2 08 6A 1A 00 04 00 10 11";

TEST(LearnedUploads, SerialUploadEndsWithASpace) {
    const auto signal = DecodeSerialUpload(Hex(kSerial));
    ASSERT_TRUE(signal);
    // Ticks here are quarter microseconds: 36000 is 9000 us, and 2242 is 560.5, rounded half to
    // even to 560. Every symbol gives both its mark and its space, so the list ends on a space.
    EXPECT_EQ(signal->durations01us, (Int32List{90000, -45000, 5600, -16900, 5600, -16900, 5600, -16900}));
    // Byte 1 holds the divisor 93; 3,580,000 / (93 + 1) gives 38085 Hz.
    EXPECT_EQ(signal->carrierHz, 38085);
}

TEST(LearnedUploads, SerialSymbolBeyondThePairsKeepsWhatCameBefore) {
    // In this layout a bad symbol does not drop the upload: decoding stops there and keeps what
    // symbols 0 and 1 gave.
    const auto signal = DecodeSerialUpload(With(Hex(kSerial), 16, 0x13)); // symbols 0 1 3 1
    ASSERT_TRUE(signal);
    EXPECT_EQ(signal->durations01us, (Int32List{90000, -45000, 5600, -16900}));
}

TEST(LearnedUploads, SerialUploadsThatFail) {
    const ByteArray upload = Hex(kSerial);
    // A divisor of 0 is not a failure: the upload still decodes, with carrier 0.
    const auto unmodulated = DecodeSerialUpload(With(upload, 1, 0));
    ASSERT_TRUE(unmodulated);
    EXPECT_EQ(unmodulated->carrierHz, 0);
    // S set to 2, the last symbol byte cut off, and uploads of only 2 or 4 bytes all give nothing.
    for (const ByteArray& bad : {With(upload, 13, 2), Cut(upload, 16), Cut(upload, 2), Cut(upload, 4)})
        EXPECT_FALSE(DecodeSerialUpload(bad)) << testing::ToHex(bad);
}

} // namespace
} // namespace ir::device
