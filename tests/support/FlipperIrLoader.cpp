/*
 * Turns Flipper .ir text into raw captures and parsed signals. parseFlipperText first splits every
 * non-comment line into a key/value pair and checks the first two pairs against the header. It
 * then feeds the remaining pairs to a SignalBuilder, which collects fields from one "name" to the
 * next and converts them when the next name starts or the text ends. Files and signals that fail
 * are counted in the caller's LoadReport, with a note naming the file and signal.
 * loadFlipperFolder reads each sorted .ir file in turn and concatenates the results.
 */
#include "support/FlipperIrLoader.h"

#include "base/FileIo.h"
#include "support/FolderWalk.h"
#include "support/TextLines.h"

#include <map>
#include <optional>

namespace ir::testsupport {

namespace {

constexpr const char* kSource = "flipper-irdb-cc0";
// A raw duration must stay inside int32 once in 0.1 us.
constexpr std::uint64_t kMaxDurationUs = 0x7FFFFFFF / 10;
constexpr std::size_t kMaxFileBytes = 16u << 20;

// "07 00 00 00" -> 7: exactly four two-digit hex bytes, least significant first.
std::optional<std::uint32_t> parseLeBytes(std::string_view s) {
    std::uint32_t value = 0;
    int count = 0;
    s = trim(s);
    while (!s.empty()) {
        const std::size_t space = s.find(' ');
        const std::string_view token = s.substr(0, space);
        std::uint64_t byte = 0;
        // Rejects a token that is not exactly two hex digits, and a fifth byte, so "7 0 0 0" and
        // "07 00 00 00 00" both give nullopt.
        if (token.size() != 2 || count == 4 || !parseUnsigned(token, byte, 16)) return std::nullopt;
        // Byte n lands at bits 8n to 8n+7, so "1A 00 00 00" gives 0x1A.
        value |= static_cast<std::uint32_t>(byte) << (8 * count++);
        s = space == std::string_view::npos ? std::string_view() : trim(s.substr(space));
    }
    if (count != 4) return std::nullopt;
    return value;
}

// Gathers one signal's fields and, on finish(), adds it to out_ as parsed or raw, or counts it as
// skipped; fileName_, out_ and report_ are references that must outlive the builder.
class SignalBuilder {
  public:
    SignalBuilder(const std::string& fileName, FlipperSignals& out, LoadReport& report)
        : fileName_(fileName), out_(out), report_(report) {}

    void start(std::string_view name) {
        // Flushes the previous signal first, so each name ends the one before it.
        finish();
        open_ = true;
        fields_.clear();
        fields_["name"] = std::string(name);
    }
    void set(std::string_view key, std::string_view value) {
        // Fields before the first name are dropped; a repeated key keeps its last value.
        if (open_) fields_[std::string(key)] = std::string(value);
    }
    void finish() {
        if (!open_) return;
        open_ = false;
        // A missing type reads as empty and is skipped as type "".
        const std::string& type = field("type");
        if (type == "parsed")
            addParsed();
        else if (type == "raw")
            addRaw();
        else
            skip("type \"" + type + "\"");
    }

  private:
    const std::string& field(const std::string& key) {
        // The static empty string lets a missing key return a reference that stays valid.
        static const std::string kEmpty;
        const auto it = fields_.find(key);
        return it == fields_.end() ? kEmpty : it->second;
    }

    void skip(const std::string& why) {
        ++report_.itemsSkipped;
        report_.notes.push_back(fileName_ + ": signal \"" + field("name") + "\": " + why);
    }

    void addParsed() {
        const auto address = parseLeBytes(field("address"));
        const auto command = parseLeBytes(field("command"));
        if (field("protocol").empty() || !address || !command)
            return skip("unreadable protocol/address/command");
        out_.parsed.push_back({fileName_, field("name"), field("protocol"), *address, *command});
    }

    void addRaw() {
        std::uint64_t frequency = 0;
        // The frequency becomes carrierHz, so it must be non-zero and fit int32.
        if (!parseUnsigned(field("frequency"), frequency) || frequency == 0 || frequency > 0x7FFFFFFF)
            return skip("unreadable frequency");
        Capture c;
        c.source = kSource;
        c.file = fileName_;
        c.name = field("name");
        c.carrierHz = static_cast<std::int32_t>(frequency);
        std::string_view data = trim(field("data"));
        while (!data.empty()) {
            const std::size_t space = data.find(' ');
            std::uint64_t us = 0;
            // A single zero, unparsable or oversized duration drops the whole signal, not just
            // that value.
            if (!parseUnsigned(data.substr(0, space), us) || us == 0 || us > kMaxDurationUs)
                return skip("unreadable duration in data");
            // This cannot overflow: us is at most 0x7FFFFFFF / 10, so us * 10 stays within int32.
            const auto d01us = static_cast<std::int32_t>(us * 10);
            // Even positions are marks and stay positive, odd ones are spaces and turn negative:
            // "9000 4500 560" becomes 90000, -45000, 5600.
            c.durations01us.push_back(c.durations01us.size() % 2 == 0 ? d01us : -d01us);
            data = space == std::string_view::npos ? std::string_view() : trim(data.substr(space));
        }
        if (c.durations01us.empty()) return skip("no data");
        out_.raw.push_back(std::move(c));
    }

    const std::string& fileName_;
    FlipperSignals& out_;
    LoadReport& report_;
    bool open_ = false;
    std::map<std::string, std::string> fields_;
};

void append(FlipperSignals& to, FlipperSignals&& from) {
    for (auto& c : from.raw)
        to.raw.push_back(std::move(c));
    for (auto& p : from.parsed)
        to.parsed.push_back(std::move(p));
}

} // namespace

FlipperSignals parseFlipperText(std::string_view text, const std::string& fileName, LoadReport& report) {
    FlipperSignals out;
    std::vector<std::pair<std::string_view, std::string_view>> fields;
    for (const auto rawLine : splitLines(text)) {
        const std::string_view line = trim(rawLine);
        if (line.empty() || line.starts_with('#')) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            // A line without a colon becomes a key with an empty value, so it still holds its
            // place in the header check.
            fields.emplace_back(line, std::string_view());
            continue;
        }
        fields.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    // The header must be exactly the first two fields, in this order; anything else skips the
    // whole file.
    if (fields.size() < 2 ||
        fields[0] != std::pair<std::string_view, std::string_view>("Filetype", "IR signals file") ||
        fields[1] != std::pair<std::string_view, std::string_view>("Version", "1")) {
        ++report.filesSkipped;
        report.notes.push_back(fileName + ": no \"Filetype: IR signals file\" / \"Version: 1\" header");
        return out;
    }
    ++report.filesRead;
    SignalBuilder builder(fileName, out, report);
    for (std::size_t i = 2; i < fields.size(); ++i) {
        if (fields[i].first == "name")
            builder.start(fields[i].second);
        else
            builder.set(fields[i].first, fields[i].second);
    }
    // Flushes the last signal, which no following name ends.
    builder.finish();
    return out;
}

FlipperSignals loadFlipperFolder(const std::filesystem::path& folder, LoadReport* report) {
    LoadReport local;
    // With no report given, counts go to a local one and are then dropped.
    LoadReport& r = report ? *report : local;
    FlipperSignals all;
    for (const auto& path : filesWithExtension(folder, ".ir")) {
        const std::string name = relativeName(path, folder);
        const auto bytes = base::readFileBytes(path, kMaxFileBytes);
        if (!bytes) {
            ++r.filesSkipped;
            r.notes.push_back(name + ": unreadable or too large");
            continue;
        }
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        append(all, parseFlipperText(text, name, r));
    }
    return all;
}

std::vector<Capture> loadFlipperRaw(const std::filesystem::path& folder, LoadReport* report) {
    // Each of these loads and parses the whole folder again and keeps only one half of the result.
    return loadFlipperFolder(folder, report).raw;
}

std::vector<ParsedSignal> loadFlipperParsed(const std::filesystem::path& folder, LoadReport* report) {
    return loadFlipperFolder(folder, report).parsed;
}

} // namespace ir::testsupport
