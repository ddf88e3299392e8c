/*
 * Reads and writes the fields of the 32-byte device header: the check byte over bytes 0..27, the
 * local date and hour stamp, and little-endian 16-bit words. On a span that is too short, each
 * writer does nothing and each test returns false. SetDeviceHeaderChecksum has to run after any
 * change to bytes 0..27, including a date stamp, because the check byte covers them.
 */
#include "device/image/DeviceHeaderBlock.h"

#include <ctime>

namespace ir::device {

DeviceDateHour LocalDateHourNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1 below.
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour};
}

std::uint8_t DeviceHeaderCheckByte(std::span<const std::uint8_t> header) {
    std::uint32_t sum = kCheckByteBase;
    // The sum stops before byte 28 even for a longer span. For example, bytes 0..27 summing to
    // 0x40 give 0xCC + 0x40 = 0x10C, stored as 0x0C.
    for (std::size_t i = 0; i < kHeaderCheckByte && i < header.size(); ++i)
        sum += header[i];
    return static_cast<std::uint8_t>(sum & 0xFF);
}

bool VerifyDeviceHeader(std::span<const std::uint8_t> header) {
    if (header.size() < kDeviceHeaderSize) return false;
    return header[kHeaderCheckByte] == DeviceHeaderCheckByte(header);
}

void SetDeviceHeaderChecksum(std::span<std::uint8_t> header) {
    if (header.size() < kDeviceHeaderSize) return;
    header[kHeaderCheckByte] = DeviceHeaderCheckByte(header);
}

bool IsComplementWord(std::span<const std::uint8_t> configBlock) {
    if (configBlock.size() < 4) return false;
    // The cast matters: ~ promotes to int, so without it the complement would never equal a 16-bit
    // word. Model 0x0707 needs 0xF8F8.
    return static_cast<std::uint16_t>(~ImageWord(configBlock, 0)) == ImageWord(configBlock, 2);
}

void StampDeviceHeaderDate(std::span<std::uint8_t> header, const DeviceDateHour& when) {
    if (header.size() < kDeviceHeaderSize) return;
    // A year of 2023 stores 23.
    header[kHeaderYear] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(when.year - 2000) & 0xFF);
    header[kHeaderMonth] = static_cast<std::uint8_t>(when.month);
    header[kHeaderDay] = static_cast<std::uint8_t>(when.day);
    header[kHeaderHour] = static_cast<std::uint8_t>(when.hour);
}

void StampDeviceHeaderDate(std::span<std::uint8_t> header) {
    StampDeviceHeaderDate(header, LocalDateHourNow());
}

std::uint16_t ImageWord(std::span<const std::uint8_t> bytes, std::size_t offset) {
    if (offset + 2 > bytes.size()) return 0;
    // Bytes 0x34, 0x12 read as 0x1234. An offset past the end also reads 0, just like a stored
    // zero.
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

void SetImageWord(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    if (offset + 2 > bytes.size()) return;
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

} // namespace ir::device
