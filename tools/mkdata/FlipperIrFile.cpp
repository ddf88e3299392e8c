/*
 * Parses a Flipper .ir text in two passes. The first pass splits it into trimmed key/value lines
 * with their 1-based line numbers, dropping blank and "#" lines. The second pass checks the two
 * header lines and then groups the fields that follow each "name:" line. finish turns a group into
 * the last FlipperSignal's protocol code or fault when the next name or the end arrives. Fields
 * before the first name are ignored, and a key repeated within one signal keeps its last value.
 */
#include "FlipperIrFile.h"

#include <map>
#include <optional>

namespace ir::mkdata {

namespace {

std::string_view trim(std::string_view s) {
    // Treating '\r' as blank lets CRLF files read the same as LF files, since lines are split on
    // '\n' alone.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::optional<std::uint32_t> hexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
    return std::nullopt;
}

// "07 00 00 00" -> 7: exactly four two-digit hex bytes, least significant first.
std::optional<std::uint32_t> leBytes(std::string_view text) {
    // Traces "1A 00 00 00": "1A" gives 0x1A at shift 0 and the three "00" add nothing, so the
    // result is 0x1A. A one-digit token such as "7", a fifth token, or fewer than four tokens all
    // fail.
    std::uint32_t value = 0;
    std::size_t count = 0;
    text = trim(text);
    while (!text.empty()) {
        const std::size_t blank = text.find_first_of(" \t");
        const std::string_view token = text.substr(0, blank);
        if (token.size() != 2 || count == 4) return std::nullopt;
        const auto high = hexDigit(token[0]);
        const auto low = hexDigit(token[1]);
        if (!high || !low) return std::nullopt;
        // count is below 4 here, so the shift is at most 24 and the byte stays within 32 bits.
        value |= (*high << 4 | *low) << (8 * count++);
        text = blank == std::string_view::npos ? std::string_view() : trim(text.substr(blank));
    }
    if (count != 4) return std::nullopt;
    return value;
}

// value is empty for a line without a colon; number counts every line of the text, including blank
// and comment lines.
struct Line {
    std::string_view key;
    std::string_view value;
    std::int32_t number = 0;
};

// Called before each new "name:" and once at the end; with no signal yet there is nothing to fill.
// Clearing fields afterwards starts the next signal without the last one's keys.
void finish(std::vector<FlipperSignal>& signals, std::map<std::string_view, std::string_view>& fields) {
    if (signals.empty()) return;
    FlipperSignal& s = signals.back();
    const auto field = [&](std::string_view key) {
        const auto it = fields.find(key);
        return it == fields.end() ? std::string_view() : it->second;
    };
    const std::string_view type = field("type");
    if (type == "raw") {
        s.fault = "raw signal (timings only)";
    } else if (type != "parsed") {
        s.fault = type.empty() ? "no type" : "type \"" + std::string(type) + "\"";
    } else {
        const auto address = leBytes(field("address"));
        const auto command = leBytes(field("command"));
        // Address and command must each be exactly four hex bytes, and the protocol name must be
        // non-empty.
        if (field("protocol").empty() || !address || !command) {
            s.fault = "unreadable protocol, address or command";
        } else {
            // Assigning to std::string copies the name out of the text, so the signal does not
            // depend on the text after the call.
            s.protocol = field("protocol");
            s.address = *address;
            s.command = *command;
        }
    }
    fields.clear();
}

} // namespace

FlipperIrFile ReadFlipperIrFile(std::string_view text) {
    // Some files of the collection were saved with a UTF-8 byte-order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<Line> lines;
    std::int32_t number = 0;
    // The bound "<=" reads a last line that has no trailing newline; a text ending in '\n' gives
    // one more empty line, which is skipped.
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        ++number;
        const std::string_view line = trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == '#') continue;
        // Splitting at the first colon lets a value itself contain colons.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            lines.push_back({line, {}, number});
        else
            lines.push_back({trim(line.substr(0, colon)), trim(line.substr(colon + 1)), number});
    }

    FlipperIrFile file;
    // The header must be the first two non-comment lines with exactly these trimmed values;
    // otherwise header stays false and no signals are read.
    if (lines.size() < 2 || lines[0].key != "Filetype" || lines[0].value != "IR signals file" ||
        lines[1].key != "Version" || lines[1].value != "1")
        return file;
    file.header = true;
    // Fields point into text, which outlives this call's use of them.
    std::map<std::string_view, std::string_view> fields;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        if (lines[i].key == "name") {
            finish(file.signals, fields);
            FlipperSignal& s = file.signals.emplace_back();
            s.name = lines[i].value;
            s.line = lines[i].number;
        } else if (!file.signals.empty()) {
            // A field before the first "name:" belongs to no signal and is dropped.
            fields[lines[i].key] = lines[i].value;
        }
    }
    finish(file.signals, fields);
    return file;
}

} // namespace ir::mkdata
