/*
 * Builds the PID0119 programmer data. EncodePid0119Keys copies the fixed template. It then appends
 * one 16-byte record per key: a zero byte, four digit-pair encodings of the first two parameters,
 * and a closing zero byte. Pid0119Digits and Pid0119DigitsInv both wrap digitPairs and differ only
 * in which pair spells a set or clear bit and in the pair used for the top bit.
 */
#include "device/image/Pid0119Keys.h"

#include "device/image/DigitValues.h"

namespace ir::device {

using namespace ir::engine;

namespace {

// Walks from the top bit down, shifting each pair's two base-4 digits in as result x 4 + digit.
// With Pid0119Digits, value 1 over 2 bits gives "20" then "13", digits 2, 0, 1, 3, so 2 x 64 + 0 +
// 1 x 4 + 3 = 135.
std::uint32_t digitPairs(std::uint32_t value, std::int32_t bits, const char* one, const char* zero,
                         const char* firstOne, const char* firstZero) {
    std::uint32_t result = 0;
    for (std::int32_t b = bits - 1; b >= 0; --b) {
        const bool set = ((value >> b) & 1) != 0;
        const char* pair = b == bits - 1 ? (set ? firstOne : firstZero) : (set ? one : zero);
        for (int i = 0; i < 2; ++i)
            result = result * 4 + static_cast<std::uint32_t>(pair[i] - '0');
    }
    return result;
}

// A key with fewer parameters reads the missing ones as 0.
std::uint32_t param(const EntryKey& key, std::size_t i) {
    return i < key.params.size() ? static_cast<std::uint32_t>(key.params[i]) : 0;
}

} // namespace

const ByteArray& Pid0119Template() {
    static const ByteArray bytes = {
        0x59, 0x08, 0x04, 0x00, 0x00, 0x02, 0x07, 0x02, 0x07, 0x01, 0x4a, 0x22, 0x02, 0x04, 0x51,
        0xb5, 0xff, 0x3d, 0xf9, 0x00, 0xb5, 0xff, 0x2c, 0xf2, 0x00, 0xb5, 0xff, 0x02, 0xdd, 0x00,
        0xb5, 0xff, 0x1c, 0xe4, 0x00, 0xb5, 0xff, 0x3d, 0xf9, 0x00, 0xb5, 0xff, 0x05, 0xdd, 0x00,
        0xb5, 0xff, 0x0d, 0xe4, 0x00, 0xb5, 0xff, 0x2c, 0xf2, 0x00, 0xb5, 0xff, 0x3d, 0xf9, 0x00,
        0xb5, 0xff, 0x0d, 0xe4, 0x00, 0xb5, 0xff, 0x0d, 0xe4, 0x00, 0xb5, 0xff, 0x3d, 0xf9, 0x00,
        0x2e, 0xc0, 0xcd, 0xc9, 0xcd, 0xc9, 0xc0, 0x21, 0x31, 0x25, 0x35, 0x20, 0x30, 0x24, 0x34};
    return bytes;
}

std::uint32_t Pid0119Digits(std::uint32_t value, std::int32_t bits) {
    return digitPairs(value, bits, "13", "20", "13", "20");
}

std::uint32_t Pid0119DigitsInv(std::uint32_t value, std::int32_t bits, bool firstBitRule) {
    if (firstBitRule) return digitPairs(value, bits, "20", "13", "30", "03");
    return digitPairs(value, bits, "20", "13", "20", "13");
}

void EncodePid0119Keys(const EntryKeys& keys, ByteArray& templ, ByteArray& keyData) {
    templ = Pid0119Template();
    keyData.clear();
    for (const EntryKey& key : keys) {
        // The masks keep each result within its byte count: 7 bits make 14 digits, 28 bits, in 4
        // bytes; 5 bits make 10 digits, 20 bits, in 3 bytes.
        const std::uint32_t p0 = param(key, 0) & 0x7F;
        const std::uint32_t p1 = param(key, 1) & 0x1F;
        keyData.push_back(0);
        AppendLowBytes(keyData, Pid0119Digits(p0, 7), 4);
        AppendLowBytes(keyData, Pid0119Digits(p1, 5), 3);
        AppendLowBytes(keyData, Pid0119DigitsInv(p0, 7, false), 4);
        AppendLowBytes(keyData, Pid0119DigitsInv(p1, 5, true), 3);
        keyData.push_back(0);
    }
}

} // namespace ir::device
