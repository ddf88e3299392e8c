/*
 * Builds and checks the 9-byte command reports of the HID programmers, with byte 0 always the
 * report id 0. Command reports go through CommandReport, which places seven bytes at 1..7 and the
 * ReportSum at 8. The parsers first run CheckReplySum, which also guarantees the 9 bytes they
 * index, and then match the echoed opcode and fields. Learning reports are built by hand, mostly
 * without a checksum.
 */
#include "device/link/DeviceReports.h"

#include <algorithm>

namespace ir::device {

namespace {

// Expects exactly seven bytes; byte 0 stays the report id 0.
ByteArray CommandReport(std::initializer_list<std::uint8_t> bytes1to7) {
    ByteArray report(kCommandReportSize, 0);
    std::copy(bytes1to7.begin(), bytes1to7.end(), report.begin() + 1);
    report[8] = ReportSum(report);
    return report;
}

// Lo and Hi split a value low byte first: 0x1234 gives 0x34 and 0x12.
std::uint8_t Lo(std::uint32_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}
std::uint8_t Hi(std::uint32_t value) {
    return static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

} // namespace

std::uint8_t ReportSum(const ByteArray& report) {
    // Summed in an unsigned int and cut to a byte, which is the modulo 256: identify's BB+FF+EE+2E
    // = 0x2D6 gives D6.
    unsigned sum = 0;
    for (std::size_t i = 1; i <= 7 && i < report.size(); ++i)
        sum += report[i];
    return static_cast<std::uint8_t>(sum);
}

bool CheckReplySum(const ByteArray& reply) {
    return reply.size() >= 9 && reply[8] == ReportSum(reply);
}

ByteArray IdentifyReport() {
    return CommandReport({0xBB, 0xFF, 0xEE, 0x2E, 0x00, 0x00, 0x00});
}

bool ParseIdentifyReply(const ByteArray& reply, ByteArray& info) {
    if (!CheckReplySum(reply)) return false;
    // CheckReplySum has ensured at least 9 bytes, so indexes up to 8 are in range.
    if (reply[1] == 0xBB && reply[2] == 0x2E && reply[3] == 0x00) {
        info.assign(reply.begin() + 4, reply.begin() + 8);
        return true;
    }
    if (reply[2] == 0x0B && reply[3] == 0x0B) {
        info.assign(reply.begin() + 2, reply.begin() + 8);
        return true;
    }
    return false;
}

ByteArray ReadWordReport(std::uint16_t address) {
    return CommandReport({0xBB, Lo(address), Hi(address), 0xAA, 0xAA, 0xAA, 0xAA});
}

bool ParseReadWordReply(const ByteArray& reply, std::uint16_t address, DeviceWord& word) {
    if (!CheckReplySum(reply)) return false;
    // Matching the echoed address means a reply for a different word is rejected rather than taken
    // as this one.
    if (reply[1] != 0xBB || reply[2] != Lo(address) || reply[3] != Hi(address)) return false;
    std::copy(reply.begin() + 4, reply.begin() + 8, word.begin());
    return true;
}

ByteArray WriteWordReport(std::uint16_t address, const DeviceWord& word) {
    return CommandReport({0xCC, Lo(address), Hi(address), word[0], word[1], word[2], word[3]});
}

bool IsEchoReply(const ByteArray& command, const ByteArray& reply) {
    if (command.size() < 9 || reply.size() < 9) return false;
    // Byte 0, the report id, and anything past byte 8 are ignored.
    return std::equal(command.begin() + 1, command.begin() + 9, reply.begin() + 1);
}

ByteArray EndReport() {
    return CommandReport({0xBE, 0xFF, 0xFF, 0xAA, 0xAA, 0xAA, 0xAA});
}

bool BuildBulkReports(const ByteArray& image, std::vector<ByteArray>& reports) {
    // Ceiling division: a 20-byte image gives n = 4 packets, the last carrying 20 - 3*6 = 2 bytes,
    // so the header reads AA 00 00 04 00 02 00 sum.
    const std::size_t n = (image.size() + kBulkPacketDataSize - 1) / kBulkPacketDataSize;
    // The count must fit the header's two bytes, and n < 2 also rejects the empty image, so last
    // is always 1..6 and fits its byte.
    if (n < 2 || n > 0xFFFF) return false;
    const std::size_t last = image.size() - (n - 1) * kBulkPacketDataSize;
    reports.clear();
    reports.reserve(n + 1);
    reports.push_back(
        CommandReport({0xAA, 0x00, 0x00, Lo(static_cast<std::uint32_t>(n)), Hi(static_cast<std::uint32_t>(n)),
                       static_cast<std::uint8_t>(last), 0x00}));
    for (std::size_t i = 0; i < n; ++i) {
        ByteArray packet(kCommandReportSize, 0);
        // Packet tags cycle A0..A7 by zero-based index: the ninth packet (i = 8) is tagged A0
        // again.
        packet[1] = static_cast<std::uint8_t>(0xA0 + i % 8);
        const std::size_t from = i * kBulkPacketDataSize;
        const std::size_t count = std::min(kBulkPacketDataSize, image.size() - from);
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(from), count, packet.begin() + 2);
        packet[8] = ReportSum(packet);
        reports.push_back(std::move(packet));
    }
    return true;
}

ByteArray LearnStartReport(std::int32_t mode) {
    // Nine bytes with no checksum; any mode other than 2 sends F0.
    return {0x00, 0xAA, static_cast<std::uint8_t>(mode == 2 ? 0xF4 : 0xF0), 0xFF, 0x00, 0x00, 0x00,
            0x00, 0x00};
}

ByteArray LearnStopReport() {
    return {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
}

ByteArray LearnSetup11Report(std::int32_t learnTimeout, std::uint8_t modeByte) {
    const auto timeout = static_cast<std::uint32_t>(learnTimeout);
    ByteArray report{0x00};
    report.insert(report.end(), kDevice11Marker.begin(), kDevice11Marker.end());
    // The timeout goes low byte first here, 180 becoming B4 00; the report is 1 + 8 + 5 = 14
    // bytes.
    report.insert(report.end(), {0x88, Lo(timeout), Hi(timeout), 0x04, modeByte});
    return report;
}

ByteArray LearnSetup12Report(std::int32_t learnTimeout, bool on) {
    const auto timeout = static_cast<std::uint32_t>(learnTimeout);
    // Unlike the device 11 set-up, the timeout goes high byte first: 180 gives 00 B4.
    ByteArray report{0x00, 0xF1, 0xF2, 0x04, Hi(timeout), Lo(timeout), static_cast<std::uint8_t>(on ? 1 : 0),
                     0x00, 0x00};
    // The F1 is counted twice: once as the header constant, once as byte 1.
    report[8] = static_cast<std::uint8_t>(0xF1 + ReportSum(report));
    return report;
}

bool IsLearnAckPayload(const std::uint8_t* payload, std::size_t count) {
    // The count is checked first, so a payload shorter than three bytes is never read.
    return count >= 3 && payload[0] == 0xAA && payload[1] == 0xF0 && payload[2] == 0x00;
}

} // namespace ir::device
