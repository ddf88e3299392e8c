/*
 * Text helpers for the web requests: query escaping, the error text of a failed call, and gzip
 * wrapping and unwrapping. The gzip helpers are built on the base library's raw deflate, its gzip
 * inflate and its CRC-32.
 */
#include "web/WebText.h"

#include "base/Compression.h"

namespace ir::web {

std::string UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Each input byte gives at most three characters.
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // The byte is taken as unsigned, so UTF-8 bytes above 0x7F are escaped by their own value:
        // "é" (C3 A9) becomes "%C3%A9".
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
            b == '.' || b == '_' || b == '~') {
            out += ch;
        } else if (b == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

std::string SocketErrorText(int resultCode) {
    return " Socket err:" + std::to_string(resultCode);
}

std::vector<std::uint8_t> GzipMember(std::string_view bytes) {
    const std::span<const std::uint8_t> input(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              bytes.size());
    std::vector<std::uint8_t> out = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const std::vector<std::uint8_t> deflated = ir::base::deflateAll(input, ir::base::ZFormat::Raw);
    out.insert(out.end(), deflated.begin(), deflated.end());
    const auto putU32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    putU32(ir::base::crc32Of(input));
    // The length is the byte count modulo 2^32, since the cast keeps only the low 32 bits. Each
    // number is written lowest byte first, so 0x12345678 becomes 78 56 34 12.
    putU32(static_cast<std::uint32_t>(bytes.size()));
    return out;
}

std::string GunzipReply(std::string_view body, std::size_t maxBytes) {
    const auto result =
        ir::base::inflateAll(std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()),
                             ir::base::ZFormat::Gzip, maxBytes);
    // A failed inflate, an oversized one and a member that inflates to nothing all give an empty
    // string.
    if (!result.ok()) return {};
    return {result.data.begin(), result.data.end()};
}

} // namespace ir::web
