/*
 * Converts texts to and from hexadecimal digit pairs. StrToHexStr turns UTF-8 text into its
 * GB18030 bytes and writes each byte as two upper-case digits; HexStrToStr turns digit pairs back
 * into bytes and those into UTF-8.
 */
#include "core/HexText.h"

#include "base/TextCodec.h"

namespace ir::core {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string StrToHexStr(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::string bytes = ir::base::utf8ToGb(text);
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // The high half of the byte comes first, so byte 0x2D becomes "2" and then "D".
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

std::string HexStrToStr(std::string_view hex) {
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    // The test i + 1 < size stops before a lone last digit, so "2D3" decodes only "2D".
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = hexValue(hex[i]);
        const int low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0) return std::string(kBadHexText);
        bytes += static_cast<char>(high * 16 + low);
    }
    return ir::base::gbToUtf8(bytes);
}

} // namespace ir::core
