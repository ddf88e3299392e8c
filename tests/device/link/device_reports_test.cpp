// Command reports of the HID programmers: the bytes on the wire, written out by hand, and the
// reply checks.
#include "SerialTestDoubles.h"
#include "device/link/DeviceReports.h"

#include <gtest/gtest.h>

namespace ir::device {
namespace {

using testing::Hex;
using testing::ToHex;

// The name labels a failure, report holds the bytes the builder made, and hex is the expected wire
// form.
struct GoldenReport {
    const char* name;
    ByteArray report;
    const char* hex;
};

// For the BB, CC and BE reports, byte 8 is the low byte of bytes 1 to 7 summed. For identify, BB +
// FF + EE + 2E = 0x2D6, which gives D6. The address goes low byte first (0x1234 as 34 12). The
// learning start and stop reports carry no such sum.
TEST(DeviceReports, CommandReportsMatchTheWireBytes) {
    const GoldenReport cases[] = {
        {"identify", IdentifyReport(), "00 BB FF EE 2E 00 00 00 D6"},
        {"read word", ReadWordReport(0x1234), "00 BB 34 12 AA AA AA AA A9"},
        {"read word at FFFF (sum wraps twice)", ReadWordReport(0xFFFF), "00 BB FF FF AA AA AA AA 61"},
        {"write word", WriteWordReport(0x0008, {0xD2, 0xD2, 0xD2, 0xD2}), "00 CC 08 00 D2 D2 D2 D2 1C"},
        {"write word of zeros", WriteWordReport(0x0000, {0, 0, 0, 0}), "00 CC 00 00 00 00 00 00 CC"},
        {"end", EndReport(), "00 BE FF FF AA AA AA AA 64"},
        {"learning start near", LearnStartReport(1), "00 AA F0 FF 00 00 00 00 00"},
        {"learning start far", LearnStartReport(2), "00 AA F4 FF 00 00 00 00 00"},
        {"learning stop", LearnStopReport(), "00 FF FF FF FF FF FF FF FF"},
        {"device 11 set-up on", LearnSetup11Report(180, 1), "00 01 23 45 67 89 AB CD EF 88 B4 00 04 01"},
        {"device 11 set-up off", LearnSetup11Report(180, 0), "00 01 23 45 67 89 AB CD EF 88 B4 00 04 00"},
        {"device 12 set-up on", LearnSetup12Report(180, true), "00 F1 F2 04 00 B4 01 00 8D"},
        {"device 12 set-up off", LearnSetup12Report(180, false), "00 F1 F2 04 00 B4 00 00 8C"},
        {"device 12 set-up, long time-out", LearnSetup12Report(0x0201, true), "00 F1 F2 04 02 01 01 00 DC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToHex(c.report), c.hex) << c.name;
}

// Each numbered packet carries six bytes, so 13 bytes need three packets. The A0 to A2 packets
// carry the data, the last one padded with zeros. The AA lead report gives the packet count (03
// 00) and the bytes in the last packet (01 00), then the sum AA + 03 + 01 = AE.
TEST(DeviceReports, BulkWriteCutsTheImageIntoNumberedPackets) {
    ByteArray image;
    for (int i = 1; i <= 13; ++i)
        image.push_back(static_cast<std::uint8_t>(i));
    std::vector<ByteArray> reports;
    ASSERT_TRUE(BuildBulkReports(image, reports));
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(ToHex(reports[0]), "00 AA 00 00 03 00 01 00 AE"); // 3 packets, 1 byte in the last
    EXPECT_EQ(ToHex(reports[1]), "00 A0 01 02 03 04 05 06 B5");
    EXPECT_EQ(ToHex(reports[2]), "00 A1 07 08 09 0A 0B 0C DA");
    EXPECT_EQ(ToHex(reports[3]), "00 A2 0D 00 00 00 00 00 AF");
}

TEST(DeviceReports, BulkPacketNumbersWrapAfterEight) {
    // 54 / 6 = 9 packets: the lead report says 09 with 06 in the last. The numbers run A0 to A7,
    // and the ninth packet wraps back to A0.
    const ByteArray image(54, 0x11); // exactly 9 full packets
    std::vector<ByteArray> reports;
    ASSERT_TRUE(BuildBulkReports(image, reports));
    ASSERT_EQ(reports.size(), 10u);
    EXPECT_EQ(ToHex(reports[0]), "00 AA 00 00 09 00 06 00 B9");
    EXPECT_EQ(reports[8][1], 0xA7);
    EXPECT_EQ(reports[9][1], 0xA0);
    // Every bulk report, the lead included, passes the same sum check used on replies.
    for (const auto& report : reports)
        EXPECT_TRUE(CheckReplySum(report));
}

TEST(DeviceReports, BulkWriteRefusesImagesOfOnePacket) {
    std::vector<ByteArray> reports;
    // Six bytes make one packet and an empty image makes none; both are refused and add no
    // reports. Seven bytes give two packets with one byte in the last.
    EXPECT_FALSE(BuildBulkReports(ByteArray(6, 1), reports));
    EXPECT_FALSE(BuildBulkReports({}, reports));
    EXPECT_TRUE(reports.empty());
    ASSERT_TRUE(BuildBulkReports(ByteArray(7, 1), reports));
    EXPECT_EQ(ToHex(reports[0]), "00 AA 00 00 02 00 01 00 AD");
}

TEST(DeviceReports, ReplyChecksum) {
    // BB + 34 + 12 + 01 + 02 + 03 + 04 = 0x10B, whose low byte 0B is byte 8. Seven FF bytes sum to
    // 0x6F9, giving F9.
    EXPECT_TRUE(CheckReplySum(Hex("00 BB 34 12 01 02 03 04 0B")));
    // Only bytes 1..7 count: byte 0 and bytes past 8 do not.
    EXPECT_TRUE(CheckReplySum(Hex("07 BB 34 12 01 02 03 04 0B 99 99")));
    EXPECT_FALSE(CheckReplySum(Hex("00 BB 34 12 01 02 03 04 0C")));
    EXPECT_FALSE(CheckReplySum(Hex("00 BB 34 12 01 02 03 04"))); // no byte 8
    EXPECT_FALSE(CheckReplySum({}));
    EXPECT_TRUE(CheckReplySum(Hex("00 00 00 00 00 00 00 00 00")));
    EXPECT_TRUE(CheckReplySum(Hex("00 FF FF FF FF FF FF FF F9")));
}

TEST(DeviceReports, IdentifyReplyForms) {
    ByteArray info;
    // In the BB 2E 00 form, bytes 4 to 7 are returned as the information.
    ASSERT_TRUE(ParseIdentifyReply(Hex("00 BB 2E 00 09 09 01 02 FE"), info));
    EXPECT_EQ(ToHex(info), "09 09 01 02");
    // The 0B 0B form needs no BB 2E 00 echo and gives six information bytes.
    ASSERT_TRUE(ParseIdentifyReply(Hex("00 00 0B 0B 01 02 03 04 20"), info));
    EXPECT_EQ(ToHex(info), "0B 0B 01 02 03 04");

    // info is set to 77 first, so the checks below can show that a rejected reply leaves it as it
    // was.
    info = Hex("77");
    EXPECT_FALSE(ParseIdentifyReply(Hex("00 BB 2E 00 09 09 01 02 FF"), info)); // bad checksum
    EXPECT_FALSE(ParseIdentifyReply(Hex("00 BB 2E 01 09 09 01 02 FF"), info)); // not 2E 00
    EXPECT_FALSE(ParseIdentifyReply(Hex("00 BA 2E 00 09 09 01 02 FD"), info)); // not BB
    EXPECT_FALSE(ParseIdentifyReply(Hex("00 BB 2E 00 09 09 01"), info));       // cut short
    EXPECT_EQ(ToHex(info), "77");
}

TEST(DeviceReports, ReadWordReplyMustRepeatTheAddress) {
    DeviceWord word{};
    ASSERT_TRUE(ParseReadWordReply(Hex("00 BB 34 12 01 02 03 04 0B"), 0x1234, word));
    EXPECT_EQ(ToHex(ByteArray(word.begin(), word.end())), "01 02 03 04");
    // A reply for another address is refused, and so is one whose data byte no longer matches byte
    // 8. A CC reply is refused even with a valid sum.
    EXPECT_FALSE(ParseReadWordReply(Hex("00 BB 34 12 01 02 03 04 0B"), 0x1235, word));
    EXPECT_FALSE(ParseReadWordReply(Hex("00 BB 34 12 01 02 03 05 0B"), 0x1234, word));
    EXPECT_FALSE(ParseReadWordReply(Hex("00 CC 34 12 01 02 03 04 1C"), 0x1234, word));
}

TEST(DeviceReports, EchoRepliesRepeatBytesOneToEight) {
    const ByteArray command = WriteWordReport(0x0010, {1, 2, 3, 4});
    ByteArray echo = command;
    echo[0] = 0x05; // the report id is not part of the echo
    // Bytes past 8, padded here to a 65-byte report, are ignored along with byte 0.
    echo.resize(65, 0x00);
    EXPECT_TRUE(IsEchoReply(command, echo));
    // Changing byte 8, the sum, breaks the echo, and so does a reply that stops before byte 8.
    echo[8] ^= 1;
    EXPECT_FALSE(IsEchoReply(command, echo));
    EXPECT_FALSE(IsEchoReply(command, ByteArray(command.begin(), command.begin() + 8)));
}

TEST(DeviceReports, LearningAcknowledgement) {
    const ByteArray ack = Hex("AA F0 00 12");
    // The four-byte AA F0 00 payload counts as an acknowledgement, while the same bytes given as a
    // length of 2 do not. AA F0 01 is not taken as one either.
    EXPECT_TRUE(IsLearnAckPayload(ack.data(), ack.size()));
    EXPECT_FALSE(IsLearnAckPayload(ack.data(), 2));
    const ByteArray upload = Hex("AA F0 01");
    EXPECT_FALSE(IsLearnAckPayload(upload.data(), upload.size()));
}

} // namespace
} // namespace ir::device
