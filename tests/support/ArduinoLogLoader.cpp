/*
 * Reads Arduino-IRremote receiver logs into Capture records. parseArduinoLog walks the lines once
 * and remembers the latest Protocol line as pending. Each dump header then gathers the following
 * lines of digits and signs, checks the count against the header, scales ticks to 0.1 us units and
 * takes the pending decode, which is consumed whether the dump is kept or skipped. loadArduinoLogs
 * reads each .log under folder/examples with a size cap and feeds it to parseArduinoLog, using a
 * local report when none is given.
 */
#include "support/ArduinoLogLoader.h"

#include "base/FileIo.h"
#include "base/TextCodec.h"
#include "support/FolderWalk.h"
#include "support/TextLines.h"

#include <cctype>
#include <optional>

namespace ir::testsupport {

namespace {

constexpr const char* kSource = "Arduino-IRremote";
constexpr std::size_t kMaxFileBytes = 16u << 20;
// Values are bounded by this divided by the tick size so that v * tickUs * 10 fits in int32; e.g.
// with 50 us ticks the bound is 4294967, and 4294967 * 500 = 2147483500.
constexpr std::int64_t kMaxDurationUs = 0x7FFFFFFF / 10;
constexpr std::int64_t kMaxDumpValues = 100000;

struct Decode {
    std::string protocol;
    std::map<std::string, std::int64_t> stated;
};

// Splits on runs of spaces, commas and tabs and drops empty pieces, so older logs without commas
// tokenise the same way.
std::vector<std::string_view> tokens(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == ',' || s[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != ',' && s[i] != '\t')
            ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

std::optional<Decode> parseProtocolLine(std::string_view line) {
    const auto parts = tokens(line);
    if (parts.empty() || !parts[0].starts_with("Protocol=")) return std::nullopt;
    Decode d;
    d.protocol = std::string(parts[0].substr(9));
    if (d.protocol.empty()) return std::nullopt;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string_view t = parts[i];
        if (t == "Repeat") {
            d.stated["repeat"] = 1;
            continue;
        }
        // "32 bits" arrives as two tokens, so the number is read from the token before; since i
        // starts at 1, parts[i - 1] always exists.
        if (t == "bits" && i > 0) {
            std::int64_t bits = 0;
            if (parseInt(parts[i - 1], bits)) d.stated["bits"] = bits;
            continue;
        }
        const std::size_t eq = t.find('=');
        if (eq == std::string_view::npos) continue;
        // Keys are compared lower-cased, so "Raw-Data" is stored as "raw-data"; other key=value
        // tokens such as Gap and Duration are dropped.
        const std::string key = base::toLowerAscii(t.substr(0, eq));
        if (key != "address" && key != "command" && key != "extra" && key != "toggle" && key != "raw-data")
            continue;
        const std::string_view value = t.substr(eq + 1);
        std::uint64_t v = 0;
        const bool hex = value.starts_with("0x") || value.starts_with("0X");
        // Values are parsed as uint64 and cast bit for bit to int64, so a raw-data above INT64_MAX
        // is stored as a negative number.
        if (parseUnsigned(value, v, hex ? 16 : 10)) d.stated[key] = static_cast<std::int64_t>(v);
    }
    return d;
}

// "rawIRTimings[68]:" / "rawData[68]:" -> 68.
std::optional<std::int64_t> dumpHeaderCount(std::string_view line) {
    if (!line.ends_with("]:")) return std::nullopt;
    const std::size_t open = line.find('[');
    if (open == std::string_view::npos) return std::nullopt;
    const std::string_view name = line.substr(0, open);
    if (name != "rawIRTimings" && name != "rawData") return std::nullopt;
    std::int64_t count = 0;
    // The number sits between '[' and the closing "]:"; e.g. "rawData[68]:" has open 7 and size
    // 12, giving substr(8, 2) = "68".
    if (!parseInt(line.substr(open + 1, line.size() - open - 3), count) || count <= 0) return std::nullopt;
    return count;
}

// "Raw result in internal ticks (50 us) - with leading gap" -> 50; 1 for anything else.
std::optional<std::int64_t> tickUsFrom(std::string_view previousLine) {
    if (previousLine.find("ticks") == std::string_view::npos) return 1;
    const std::size_t open = previousLine.find('(');
    const std::size_t unit = previousLine.find(" us)");
    std::int64_t us = 0;
    // A "ticks" line must hold "(N us)" with N from 1 to 1000; anything else makes the dump
    // unreadable rather than being read as microseconds.
    if (open == std::string_view::npos || unit == std::string_view::npos || unit <= open ||
        !parseInt(previousLine.substr(open + 1, unit - open - 1), us) || us <= 0 || us > 1000)
        return std::nullopt;
    return us;
}

bool isDumpLine(std::string_view line) {
    if (line.empty()) return false;
    for (const char c : line)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != ',' && c != ' ')
            return false;
    return true;
}

// Appends the signed values of "+ 600,-1650 + 600,- 550"; false when a sign has no digits.
bool appendValues(std::string_view line, std::vector<std::int64_t>& values) {
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == ',') {
            ++i;
            continue;
        }
        // A value with no sign counts as positive, and spaces between a sign and its digits are
        // skipped, as in "- 550".
        const bool negative = c == '-';
        if (c == '+' || c == '-') ++i;
        while (i < line.size() && line[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
            ++i;
        std::int64_t v = 0;
        if (i == start || !parseInt(line.substr(start, i - start), v)) return false;
        values.push_back(negative ? -v : v);
    }
    return true;
}

} // namespace

std::vector<Capture> parseArduinoLog(std::string_view text, const std::string& fileName, LoadReport& report) {
    std::vector<Capture> captures;
    ++report.filesRead;
    const auto lines = splitLines(text);
    std::optional<Decode> pending;
    auto skip = [&](std::size_t lineIndex, const std::string& why) {
        ++report.itemsSkipped;
        report.notes.push_back(fileName + ": dump at line " + std::to_string(lineIndex + 1) + ": " + why);
    };

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = trim(lines[i]);
        if (auto decode = parseProtocolLine(line)) {
            pending = std::move(decode);
            continue;
        }
        const auto count = dumpHeaderCount(line);
        if (!count) continue;

        const std::size_t header = i;
        std::vector<std::int64_t> values;
        bool readable = true;
        // Every following dump line is consumed even after an error, so the rest of a bad dump is
        // not rescanned as new input.
        while (i + 1 < lines.size() && isDumpLine(trim(lines[i + 1]))) {
            readable = appendValues(trim(lines[++i]), values) && readable;
            if (static_cast<std::int64_t>(values.size()) > kMaxDumpValues) readable = false;
        }
        // The pending decode is taken before any skip, so a rejected dump cannot hand its decode
        // on to the next one.
        std::optional<Decode> decode = std::move(pending);
        pending.reset();

        const auto tickUs = tickUsFrom(header > 0 ? trim(lines[header - 1]) : std::string_view());
        if (!readable || !tickUs) {
            skip(header, "unreadable values");
            continue;
        }
        if (static_cast<std::int64_t>(values.size()) != *count) {
            skip(header,
                 std::to_string(values.size()) + " values where the header says " + std::to_string(*count));
            continue;
        }
        // The first value is the silence before the signal.
        if (!values.empty() && values.front() < 0) values.erase(values.begin());
        Capture c;
        bool alternates = !values.empty();
        // Marks must be positive at even indexes and spaces negative at odd ones, with no zero;
        // e.g. +8900 with 1 us ticks becomes 89000. The loop stops at the first failure.
        for (std::size_t k = 0; k < values.size() && alternates; ++k) {
            const std::int64_t v = values[k];
            alternates = v != 0 && (v > 0) == (k % 2 == 0) && v >= -kMaxDurationUs / *tickUs &&
                         v <= kMaxDurationUs / *tickUs;
            if (alternates) c.durations01us.push_back(static_cast<std::int32_t>(v * *tickUs * 10));
        }
        if (!alternates) {
            skip(header, "marks and spaces do not alternate, or a value is out of range");
            continue;
        }
        if (!decode) {
            // An undecoded dump identical to the capture just kept is reported as a reprint rather
            // than as lacking a decode.
            if (!captures.empty() && captures.back().durations01us == c.durations01us)
                skip(header, "the reception before, printed again in other units");
            else
                skip(header, "no decoded protocol printed for it");
            continue;
        }
        c.source = kSource;
        c.file = fileName;
        c.protocol = decode->protocol;
        c.stated = std::move(decode->stated);
        c.name = "line " + std::to_string(header + 1);
        captures.push_back(std::move(c));
    }
    return captures;
}

std::vector<Capture> loadArduinoLogs(const std::filesystem::path& folder, LoadReport* report) {
    LoadReport local;
    LoadReport& r = report ? *report : local;
    std::vector<Capture> all;
    for (const auto& path : filesWithExtension(folder / "examples", ".log")) {
        const std::string name = relativeName(path, folder);
        const auto bytes = base::readFileBytes(path, kMaxFileBytes);
        if (!bytes) {
            ++r.filesSkipped;
            r.notes.push_back(name + ": unreadable or too large");
            continue;
        }
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        for (auto& c : parseArduinoLog(text, name, r))
            all.push_back(std::move(c));
    }
    return all;
}

} // namespace ir::testsupport
