/*
 * Turns client text and small values between wire form and stored form. ToUtf8Text keeps strict
 * UTF-8 as it is and decodes anything else as GB18030. The remaining functions stand alone: one
 * parses a bounded decimal, one trims blanks, one writes hex and one wraps a gzip encoder.
 */
#include "server/WireText.h"

#include "base/Compression.h"
#include "base/TextCodec.h"

#include <charconv>
#include <span>

namespace ir::server {

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The continuation bytes must all be present. For E2 82 at the end, two bytes remain
        // against two needed after the lead, so it fails.
        if (bytes.size() - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(bytes[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string ToUtf8Text(std::string_view bytes) {
    // Pure ASCII is the same in both encodings, so it is always kept as it is.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return ir::base::gbToUtf8(bytes);
}

std::optional<std::int64_t> ParseDecimal(std::string_view text, std::int64_t minValue,
                                         std::int64_t maxValue) {
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A partial parse such as "12a" is refused. So is a value past the int64 range, such as
    // "9223372036854775808", which from_chars reports as out of range.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < minValue || value > maxValue) return std::nullopt;
    return value;
}

std::string GzipBytes(std::string_view bytes) {
    const auto packed =
        ir::base::deflateAll(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                             ir::base::ZFormat::Gzip);
    return std::string(packed.begin(), packed.end());
}

std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    // For "  ab \t", first is 2 and last is 3, which gives "ab".
    return text.substr(first, last - first + 1);
}

std::string HexOf(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // The high nibble is written first, so 0xA7 becomes "a7".
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

} // namespace ir::server
