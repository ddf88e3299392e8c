// Frames of the serial programmers: the bytes on the wire, written out by hand, and the reply
// parsers on whole, damaged and cut-short replies.
#include "SerialTestDoubles.h"
#include "device/link/DeviceReports.h"
#include "device/link/SerialFrames.h"

#include <gtest/gtest.h>

namespace ir::device {
namespace {

using testing::Hex;
using testing::ToHex;

TEST(SerialFrames, FramesMatchTheWireBytes) {
    struct Golden {
        const char* name;
        ByteArray frame;
        std::string hex;
    };
    const std::string ff16 = " FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF";
    const Golden cases[] = {
        {"38400 identify probe", Kind100IdentifyProbe(), "00 FF B0 06 00 00 00 B6"},
        {"38400 learning start", Kind100LearnStart(), "00 FF AC 06 00 00 00 B2"},
        {"38400 learning stop", Kind100LearnStop(), "00 00 00 00 00 00 00 00"},
        {"wrapped identify", WrapReport(IdentifyReport()), "00 FF AE 0B BB FF EE 2E 00 00 00 D6 65"},
        {"wrapped end", WrapReport(EndReport()), "00 FF AE 0B BE FF FF AA AA AA AA 64 81"},
        {"wrapped short report", WrapReport(Hex("00 01")), "00 FF AE 0B 01 00 00 00 00 00 00 00 BA"},
        {"19200 identify probe", Kind101IdentifyProbe(), "55 AF 06 00 00 30 E5"},
        {"19200 identify", Kind101Identify(), "55 AE 03 B1"},
        {"19200 run", Kind101Run(), "55 AD 03 B0"},
        {"19200 learning start", Kind101LearnStart(), "55 AC 03 AF"},
        {"19200 read", Kind101Read(0x0010), "55 AB 06 10 00 01 C2"},
        {"19200 read, high address", Kind101Read(0x01F8), "55 AB 06 F8 01 01 AB"},
        {"19200 write of mode bytes", Kind101Write(0x0008, Hex("D2 D2 D2 D2")),
         "55 AA 09 08 00 D2 D2 D2 D2 03"},
        {"19200 write of a block", Kind101Write(0xFFF0, ByteArray(16, 0xFF)),
         "55 AA 15 F0 FF" + ff16 + " 9E"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToHex(c.frame), c.hex) << c.name;
    EXPECT_EQ(ToHex(Kind100IdentifyReply()), "B0 0D 00 00 FF FF 32 39 36 31 00 00 8D");
}

TEST(SerialFrames, WrapperCarriesOnlyReportBytesOneToEight) {
    ByteArray report(65, 0x11);
    report[0] = 0;
    EXPECT_EQ(ToHex(WrapReport(report)), "00 FF AE 0B 11 11 11 11 11 11 11 11 41");
}

TEST(SerialFrames, ZeroPrefixGoesAheadOfTheFrame) {
    const ByteArray prefixed = WithZeroPrefix(Kind101Identify());
    ASSERT_EQ(prefixed.size(), 24u);
    EXPECT_EQ(ByteArray(prefixed.begin(), prefixed.begin() + 20), ByteArray(20, 0));
    EXPECT_EQ(ToHex(ByteArray(prefixed.begin() + 20, prefixed.end())), "55 AE 03 B1");
}

TEST(SerialFrames, WrappedReplyGivesReportBytesFromFrameByteFive) {
    ByteArray report;
    ASSERT_TRUE(UnwrapReply(Hex("00 FF AE 0C 00 BB 2E 00 09 09 00 00 FB B0"), report));
    EXPECT_EQ(ToHex(report), "00 BB 2E 00 09 09 00 00 FB");
    // Without the wrapper's own checksum the report is still whole.
    ASSERT_TRUE(UnwrapReply(Hex("00 FF AE 0C 00 BB 2E 00 09 09 00 00 FB"), report));
    EXPECT_EQ(ToHex(report), "00 BB 2E 00 09 09 00 00 FB");
    report = Hex("42");
    // Twelve bytes would leave report byte 8 out: rejected rather than guessed.
    EXPECT_FALSE(UnwrapReply(Hex("00 FF AE 0C 00 BB 2E 00 09 09 00 00"), report));
    EXPECT_FALSE(UnwrapReply({}, report));
    EXPECT_EQ(ToHex(report), "42");
}

TEST(SerialFrames, IdentifyReplyOf19200Programmer) {
    std::uint32_t number = 0;
    ASSERT_TRUE(ParseKind101IdentifyReply(Hex("55 AE 07 78 56 34 12 E3"), number));
    EXPECT_EQ(number, 0x12345678u);
    // AE at position 0 of a 5-byte reply: accepted; the number's missing bytes count as 0.
    ASSERT_TRUE(ParseKind101IdentifyReply(Hex("AE 01 02 03 04"), number));
    EXPECT_EQ(number, 0x0403u);
    EXPECT_FALSE(ParseKind101IdentifyReply(Hex("00 00 00 AE 00 00"), number)); // AE too late
    EXPECT_FALSE(ParseKind101IdentifyReply(Hex("00 AE 00 00"), number));       // too short
    EXPECT_FALSE(ParseKind101IdentifyReply(Hex("55 AF 07 78 56 34 12 E3"), number));
}

TEST(SerialFrames, ReadDataFollowsTheMarker) {
    std::array<std::uint8_t, kSerialDataChunk> data{};
    const ByteArray reply = Hex("55 A0 0F 00 AB 10 00 01 02 03 04 05 06 07 08 8E");
    ASSERT_TRUE(FindReadData(reply, 0x0010, false, data));
    EXPECT_EQ(ToHex(ByteArray(data.begin(), data.end())), "01 02 03 04 05 06 07 08");
    ASSERT_TRUE(FindReadData(reply, 0x0010, true, data));
    EXPECT_EQ(ToHex(ByteArray(data.begin(), data.end())), "01 02 03 04 05 06 07 08");

    EXPECT_FALSE(FindReadData(reply, 0x0011, false, data)); // another address
    EXPECT_FALSE(FindReadData(Hex("AB 10 00 01 02 03 04 05 06 07 08"), 0x0010, true, data)); // no 00 ahead
    EXPECT_TRUE(FindReadData(Hex("AB 10 00 01 02 03 04 05 06 07 08"), 0x0010, false, data));
    // Seven bytes after the marker are not a chunk.
    EXPECT_FALSE(FindReadData(Hex("00 AB 10 00 01 02 03 04 05 06 07"), 0x0010, false, data));
    EXPECT_FALSE(FindReadData({}, 0x0010, false, data));
}

TEST(SerialFrames, ReadDataOfADamagedFrameIsNotTaken) {
    std::array<std::uint8_t, kSerialDataChunk> data{};
    // Data byte 03 arrived as 59: the frame's sum (8E) no longer holds.
    EXPECT_FALSE(FindReadData(Hex("55 A0 0F 00 AB 10 00 01 02 59 04 05 06 07 08 8E"), 0x0010, true, data));
    // The sum byte itself damaged.
    EXPECT_FALSE(FindReadData(Hex("55 A0 0F 00 AB 10 00 01 02 03 04 05 06 07 08 D4"), 0x0010, true, data));
    // A damaged frame head leaves no frame to check; the data after the marker are whole.
    ASSERT_TRUE(FindReadData(Hex("0F A0 0F 00 AB 10 00 01 02 03 04 05 06 07 08 8E"), 0x0010, true, data));
    EXPECT_EQ(ToHex(ByteArray(data.begin(), data.end())), "01 02 03 04 05 06 07 08");
    // Stale bytes ahead of the frame do not count.
    EXPECT_TRUE(FindReadData(Hex("55 AE 07 39 30 00 00 1E 55 A0 0F 00 AB 10 00 01 02 03 04 05 06 07 08 8E"),
                             0x0010, true, data));
}

TEST(SerialFrames, WriteAcknowledgement) {
    EXPECT_TRUE(IsWriteAck(Hex("55 A1 09 00 AA 08 00 00 00 B3"), 0x0008));
    EXPECT_FALSE(IsWriteAck(Hex("55 A1 09 00 AA 08 00 00 00 B3"), 0x0009));
    EXPECT_FALSE(IsWriteAck(Hex("AA 08"), 0x0008));
}

TEST(SerialFrames, LearnedUploadFollowsItsMarker) {
    const ByteArray collected = Hex("00 00 AC FF FF 01 02");
    EXPECT_EQ(FindLearnedUpload(collected, collected.size()), 5u);
    // Only the collected count is searched, never past the buffer.
    EXPECT_FALSE(FindLearnedUpload(collected, 4).has_value());
    EXPECT_EQ(FindLearnedUpload(collected, 1000), 5u);
    EXPECT_FALSE(FindLearnedUpload(Hex("AC FF"), 2).has_value());
}

TEST(SerialFrames, ContainsBytes) {
    const ByteArray buffer = Hex("01 02 B0 0D 03");
    EXPECT_TRUE(ContainsBytes(buffer, Hex("B0 0D")));
    EXPECT_TRUE(ContainsBytes(buffer, Hex("0D 03")));
    EXPECT_TRUE(ContainsBytes(buffer, buffer));
    EXPECT_FALSE(ContainsBytes(buffer, Hex("0D 03 04")));
    EXPECT_FALSE(ContainsBytes(Hex("B0"), Hex("B0 0D")));
    EXPECT_FALSE(ContainsBytes(buffer, {}));
    EXPECT_EQ(FindBytes(Hex("AB AB AB"), Hex("AB AB"), 1), 1u);
    EXPECT_FALSE(FindBytes(Hex("AB AB AB"), Hex("AB AB"), 2).has_value());
    EXPECT_FALSE(FindBytes(Hex("AB"), Hex("AB"), 5).has_value());
}

} // namespace
} // namespace ir::device
