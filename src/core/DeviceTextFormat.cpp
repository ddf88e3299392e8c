/*
 * Splits device text into lines and reads its Name=Value pieces and numbers; the loader and reader
 * build on these helpers. Name lookups go through LineName and LineValue, which cut at the first
 * "=". The number parsers take a whole piece or nothing, and leave their output untouched when
 * they fail.
 */
#include "core/DeviceTextFormat.h"

#include "base/TextCodec.h"
#include "core/CodeKey.h"
#include "core/Project.h"
#include "engine/TextHelpers.h"

#include <charconv>
#include <limits>

namespace ir::core {

// CR LF counts as one line end, and a line end at the very end adds no line: "a\r\nb\n" gives "a",
// "b"; "a\n\nb" gives "a", "", "b"; an empty text gives no lines.
DeviceTextLines SplitDeviceTextLines(std::string_view utf8) {
    DeviceTextLines lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c != '\r' && c != '\n') continue;
        lines.emplace_back(utf8.substr(start, i - start));
        if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < utf8.size()) lines.emplace_back(utf8.substr(start));
    return lines;
}

DeviceTextLines DecodeDeviceTextLines(std::span<const std::uint8_t> gb18030) {
    const std::string_view bytes(reinterpret_cast<const char*>(gb18030.data()), gb18030.size());
    return SplitDeviceTextLines(base::gbToUtf8(bytes));
}

// Only the first "=" splits the line, so "a=b=c" has name "a" and value "b=c".
std::string_view LineName(std::string_view line) {
    const std::size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : line.substr(0, eq);
}

std::string_view LineValue(std::string_view line) {
    const std::size_t eq = line.find('=');
    return eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
}

std::int32_t IndexOfLineName(const DeviceTextLines& lines, std::string_view name) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // The "=" test stops lines without one from matching an empty name, since their LineName
        // is also empty.
        if (line.find('=') != std::string_view::npos && base::equalsIgnoreAsciiCase(LineName(line), name))
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

std::string LineValueOf(const DeviceTextLines& lines, std::string_view name) {
    const std::int32_t i = IndexOfLineName(lines, name);
    return i < 0 ? std::string() : std::string(LineValue(lines[static_cast<std::size_t>(i)]));
}

bool ParseDecimal32(std::string_view text, std::int32_t& value) {
    // from_chars takes no "+", so it is stripped here. "+-5" is refused because from_chars would
    // still read the "-". A value out of range or trailing characters fail, so "12a" is refused.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || (plus && text.front() == '-')) return false;
    std::int32_t v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    value = v;
    return true;
}

bool ParseHex64(std::string_view text, std::int64_t& value) {
    // Sixteen digits fill 64 bits, so longer pieces are refused even when they start with zeros.
    // The unsigned read refuses a sign and a "0x" prefix. "FFFFFFFFFFFFFFFF" becomes -1 through
    // the cast.
    if (text.empty() || text.size() > 16) return false;
    std::uint64_t v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    value = static_cast<std::int64_t>(v);
    return true;
}

std::string KeyNameOf(std::string_view piece) {
    return engine::TrimAscii(FitShortString(piece, kKeyNameCapacity));
}

bool ParseKeyNumber(std::string_view piece, std::int32_t& number) {
    // The size test leaves a lone "s" as it is, so it fails as no number; "s12" gives 12.
    if (piece.size() > 1 && (piece.front() == 's' || piece.front() == 'S')) piece.remove_prefix(1);
    return ParseDecimal32(piece, number);
}

} // namespace ir::core
