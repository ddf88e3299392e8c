/*
 * Holds the text conventions of the builder's data files. QuoteText and UnquoteText convert
 * between raw text and a double-quoted form with backslash escapes. HexBytes and ParseHexBytes
 * convert between bytes and two-digit hex. The remaining functions check or parse single values:
 * integers in a range, duration lists, and bytes given by a word or a number. Parsers report bad
 * input through nullopt or false rather than exceptions, and UnquoteText also fills in a message.
 */
#include "TextSyntax.h"

#include "engine/TextHelpers.h"

#include <algorithm>
#include <charconv>

namespace ir::mkdata {

namespace {

// Bytes 0x00 to 0x1F and 0x7F. UTF-8 bytes from 0x80 up are not controls and pass through
// unchanged.
bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr char kHexDigits[] = "0123456789abcdef";

} // namespace

std::string QuoteText(std::string_view text) {
    // Quotes only when plain text would not survive reading back. That happens when the text is
    // empty, has a blank at either end that trimming would lose, starts with a quote, or holds a
    // control byte. "a b" stays as it is, while " a" is written with quotes.
    bool quote = text.empty() || isBlank(text.front()) || isBlank(text.back()) || text.front() == '"';
    for (const char c : text)
        quote = quote || isControl(static_cast<unsigned char>(c));
    if (!quote) return std::string(text);

    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            // Any other control byte becomes \x plus two lowercase hex digits, e.g. 0x1B becomes
            // \x1b, which UnquoteText reads back.
            if (isControl(u)) {
                out += "\\x";
                out += kHexDigits[u >> 4];
                out += kHexDigits[u & 15];
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::optional<std::string> UnquoteText(std::string_view value, std::string& error) {
    // Text that does not start with a quote is returned as it is, with no escape processing.
    if (value.empty() || value.front() != '"') return std::string(value);
    // A single '"' is both first and last character, so the size test is needed to reject it.
    if (value.size() < 2 || value.back() != '"') {
        error = "a quoted text must end in a quote";
        return std::nullopt;
    }
    const std::string_view inner = value.substr(1, value.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        // An unescaped quote inside is rejected, so only an escaped \" can stand for a quote.
        if (c == '"') {
            error = "a quote inside quoted text must be written \\\"";
            return std::nullopt;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == inner.size()) {
            error = "a quoted text ends in a lone backslash";
            return std::nullopt;
        }
        switch (inner[i]) {
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 'x': {
            // Both digits must exist and be hex, upper or lower case. After i += 2, the loop's ++i
            // moves past them.
            const int high = i + 1 < inner.size() ? hexValue(inner[i + 1]) : -1;
            const int low = i + 2 < inner.size() ? hexValue(inner[i + 2]) : -1;
            if (high < 0 || low < 0) {
                error = "\\x needs two hex digits";
                return std::nullopt;
            }
            out += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default:
            error = std::string("unknown escape \\") + inner[i];
            return std::nullopt;
        }
    }
    return out;
}

// Two lowercase digits per byte: {0x0A, 0xFF} gives "0aff".
std::string HexBytes(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (const std::uint8_t b : bytes) {
        out += kHexDigits[b >> 4];
        out += kHexDigits[b & 15];
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view value, std::size_t count) {
    // The length must be exactly two digits per byte, and either letter case is accepted. A count
    // of zero with an empty value gives an empty vector.
    if (value.size() != 2 * count) return std::nullopt;
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < count; ++i) {
        const int high = hexValue(value[2 * i]);
        const int low = hexValue(value[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return out;
}

bool AllZero(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes)
        if (b != 0) return false;
    return true;
}

std::optional<std::int64_t> ParseInteger(std::string_view value, std::int64_t low, std::int64_t high) {
    // from_chars accepts a minus but no plus, so a leading '+' is dropped first. A lone "+" then
    // fails as empty.
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    std::int64_t result = 0;
    const char* end = value.data() + value.size();
    const auto [ptr, ec] = std::from_chars(value.data(), end, result);
    // The whole text must be a number that fits int64: "12x" and overflowing values fail. The
    // range check that follows is inclusive at both ends.
    if (value.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    if (result < low || result > high) return std::nullopt;
    return result;
}

bool IsDurationList(std::string_view text, bool alternatives) {
    // Without alternatives, any '|' rejects the text. Otherwise the piece count must equal the bar
    // count plus one, so "1,2|3,4" gives two pieces and passes that test.
    const std::size_t bars = static_cast<std::size_t>(std::count(text.begin(), text.end(), '|'));
    if (bars > 0 && !alternatives) return false;
    // SplitStr drops a blank last piece, so a list ending in "|" comes out one piece short.
    const engine::StringList pieces = engine::SplitStr(text, '|');
    if (pieces.size() != bars + 1) return false;
    for (const std::string& piece : pieces) {
        bool ok = false;
        // Each piece must be accepted by StrToIntListEx as a comma list; its ok flag decides.
        engine::StrToIntListEx(piece, ',', ok);
        if (!ok) return false;
    }
    return true;
}

std::optional<std::uint8_t> ParseByteWord(std::string_view value, std::span<const ByteWord> words) {
    // Words are tried first, so a word wins over a number. Otherwise a decimal 0 to 255 is
    // accepted, e.g. "7" gives 7.
    for (const ByteWord& w : words)
        if (value == w.word) return w.value;
    if (const auto n = ParseInteger(value, 0, 255)) return static_cast<std::uint8_t>(*n);
    return std::nullopt;
}

std::string ByteWordText(std::uint8_t value, std::span<const ByteWord> words) {
    // The first word with this value is used; without one, the value is written in decimal.
    for (const ByteWord& w : words)
        if (value == w.value) return std::string(w.word);
    return std::to_string(value);
}

} // namespace ir::mkdata
