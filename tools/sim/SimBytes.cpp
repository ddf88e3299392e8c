/*
 * Byte-string helpers for the simulated programmer: a wrapping byte sum, upper-case hex encoding,
 * and a hex decoder that turns control-channel text into Bytes.
 */
#include "SimBytes.h"

namespace ir::sim {

std::uint8_t SumOf(const Bytes& bytes, std::size_t from, std::size_t to) {
    unsigned sum = 0;
    // The loop stops at whichever comes first, to or the end of the buffer, so an overlong range
    // is clipped and from >= to gives 0. The unsigned total wraps in the cast, e.g. FF + 02 gives
    // 01.
    for (std::size_t i = from; i < to && i < bytes.size(); ++i)
        sum += bytes[i];
    return static_cast<std::uint8_t>(sum);
}

std::string ToHex(const Bytes& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0x0F]);
    }
    return text;
}

std::optional<Bytes> ParseHex(std::string_view text) {
    Bytes bytes;
    int high = -1;
    for (const char c : text) {
        int value;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else if (c == ' ')
            continue;
        else
            return std::nullopt;
        // Spaces are skipped even between the two digits of one byte, so "A B" reads as AB.
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + value));
            high = -1;
        }
    }
    if (high >= 0) return std::nullopt;
    return bytes;
}

} // namespace ir::sim
