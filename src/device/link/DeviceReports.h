#pragma once
// Command reports of the HID programmers. A report is byte 0 = report id 0, then the command in
// bytes 1..8; the link pads it to the device's report length. Where a command has a checksum,
// byte 8 is the sum of bytes 1..7 modulo 256; a reply is valid when its byte 8 is that sum.
//
//   identify        BB FF EE 2E 00 00 00 D6
//   read word       BB a_lo a_hi AA AA AA AA sum      reply BB a_lo a_hi w0 w1 w2 w3 sum
//   write word      CC a_lo a_hi d0 d1 d2 d3 sum      reply: echo of bytes 1..8
//   end             BE FF FF AA AA AA AA 64           no reply
//   bulk header     AA 00 00 n_lo n_hi last 00 sum    reply: echo
//   bulk packet i   (A0 + (i-1) mod 8) d0..d5 sum     reply: echo
//   learning start  AA F0 FF 00 00 00 00 00 (F4 for far learning), no checksum
//   learning stop   FF FF FF FF FF FF FF FF
//   device 11 set-up (bytes 1..13): 01 23 45 67 89 AB CD EF 88 t_lo t_hi 04 mode
//   device 12 set-up (bytes 1..8):  F1 F2 04 t_hi t_lo on 00 (F1 + sum of bytes 1..7)

#include "engine/IrTypes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ir::device {

using engine::ByteArray;
using DeviceWord = std::array<std::uint8_t, 4>;

inline constexpr std::size_t kCommandReportSize = 9; // report id + 8 command bytes
inline constexpr std::size_t kBulkPacketDataSize = 6;
// Precedes the set-up report and every packet sent to device 11.
inline constexpr std::array<std::uint8_t, 8> kDevice11Marker = {0x01, 0x23, 0x45, 0x67,
                                                                0x89, 0xAB, 0xCD, 0xEF};
inline constexpr std::int32_t kDefaultLearnTimeout = 180;

// Sum of report bytes 1..7 modulo 256 (bytes beyond the report count as 0).
std::uint8_t ReportSum(const ByteArray& report);
// A reply is valid when it has a byte 8 and that byte is the sum of bytes 1..7.
bool CheckReplySum(const ByteArray& reply);

ByteArray IdentifyReport();
// Accepts the two identify reply forms; info gets reply bytes 4..7 (BB 2E 00 form) or 2..7 (0B 0B form).
bool ParseIdentifyReply(const ByteArray& reply, ByteArray& info);

ByteArray ReadWordReport(std::uint16_t address);
bool ParseReadWordReply(const ByteArray& reply, std::uint16_t address, DeviceWord& word);

ByteArray WriteWordReport(std::uint16_t address, const DeviceWord& word);
// The reply repeats command bytes 1..8.
bool IsEchoReply(const ByteArray& command, const ByteArray& reply);

ByteArray EndReport();

// Header report and data packets of a bulk write of image; false (nothing built) when the image
// needs fewer than 2 packets or more than 65535.
bool BuildBulkReports(const ByteArray& image, std::vector<ByteArray>& reports);

// mode 2 = far learning.
ByteArray LearnStartReport(std::int32_t mode);
ByteArray LearnStopReport();
ByteArray LearnSetup11Report(std::int32_t learnTimeout, std::uint8_t modeByte);
ByteArray LearnSetup12Report(std::int32_t learnTimeout, bool on);

// A learning device acknowledges the learning start with a payload beginning AA F0 00.
bool IsLearnAckPayload(const std::uint8_t* payload, std::size_t count);

} // namespace ir::device
