/*
 * Reads the receiver probe out of a sigrok session ZIP. It reads "metadata", keeps its "[device
 * 1]" keys, and takes the sample rate, the unit size and the lowest numbered receiver probe from
 * them. It then collects the sample chunks, capturefile-1, -2 and so on, or a single unsplit
 * capturefile. RunBuilder run-length codes the probe's bit across all chunks, carrying the open
 * run from one chunk into the next. Each check returns a message naming what failed, and an empty
 * string means success.
 */
#include "support/SigrokSession.h"

#include "base/TextCodec.h"
#include "support/TextLines.h"
#include "support/ZipReader.h"

#include <cmath>

namespace ir::testsupport {

namespace {

constexpr std::size_t kMaxMetadataBytes = 64u << 10;
constexpr std::size_t kMaxChunkBytes = 256u << 20;
// With at most 2^32 samples, no single run can exceed Splitter's per-duration cap of 2^32 samples.
constexpr std::int64_t kMaxSamples = std::int64_t{1} << 32;
constexpr std::size_t kMaxRuns = 20'000'000;
constexpr std::int64_t kMaxSampleRateHz = 100'000'000'000;

bool isReceiverProbe(std::string_view name) {
    // Trimmed and case-insensitive: "ir" and "Rx IRRX" match, "IR1" does not.
    const std::string upper = base::toUpperAscii(trim(name));
    return upper == "IR" || upper.find("IRRX") != std::string::npos;
}

// Run-length coding of one bit across chunks. Kept in locals in the loop: this sees every sample
// of recordings of up to 21 million samples.
class RunBuilder {
  public:
    // Appends to the caller's vector, which must outlive the builder.
    explicit RunBuilder(std::vector<SampleRun>& runs) : runs_(runs) {}

    // False when the recording changes level more often than handled.
    bool addChunk(std::span<const std::uint8_t> bytes, std::size_t firstByte, std::size_t stride, int bit) {
        bool level = level_;
        std::int64_t count = count_;
        // firstByte is the byte holding the probe bit and stride is the unit size, so each step
        // reads one sample.
        for (std::size_t at = firstByte; at < bytes.size(); at += stride) {
            const bool high = ((bytes[at] >> bit) & 1) != 0;
            // count is 0 only before the very first sample, which just sets the starting level. A
            // run is pushed only when the level changes, so the last run stays open across chunk
            // ends.
            if (high == level || count == 0) {
                level = high;
                ++count;
                continue;
            }
            // Checked before the push, so the vector never holds more than kMaxRuns entries.
            if (runs_.size() >= kMaxRuns) return false;
            runs_.push_back({level, count});
            level = high;
            count = 1;
        }
        level_ = level;
        count_ = count;
        return true;
    }
    // Must follow the last addChunk, or the final run is lost.
    void finish() {
        if (count_ > 0) runs_.push_back({level_, count_});
        count_ = 0;
    }

  private:
    std::vector<SampleRun>& runs_;
    bool level_ = false;
    std::int64_t count_ = 0;
};

} // namespace

std::map<std::string, std::string> sigrokDeviceKeys(std::string_view metadata) {
    std::map<std::string, std::string> keys;
    bool inDevice = false;
    for (const auto rawLine : splitLines(metadata)) {
        const std::string_view line = trim(rawLine);
        if (line.starts_with('[')) {
            // Any other section header ends the device section.
            inDevice = line == "[device 1]";
            continue;
        }
        const std::size_t eq = line.find('=');
        if (!inDevice || eq == std::string_view::npos) continue;
        // Lines without '=' are skipped; for a key given twice, the later value wins.
        keys[std::string(trim(line.substr(0, eq)))] = std::string(trim(line.substr(eq + 1)));
    }
    return keys;
}

std::int64_t parseSampleRate(std::string_view text) {
    text = trim(text);
    std::size_t numberEnd = 0;
    // The number is the leading digits and dots; the rest, trimmed and lower-cased, is the unit.
    while (numberEnd < text.size() &&
           ((text[numberEnd] >= '0' && text[numberEnd] <= '9') || text[numberEnd] == '.'))
        ++numberEnd;
    const std::string_view number = text.substr(0, numberEnd);
    const std::string unit = base::toLowerAscii(trim(text.substr(numberEnd)));
    double scale = 0;
    if (unit.empty() || unit == "hz")
        scale = 1;
    else if (unit == "khz")
        scale = 1e3;
    else if (unit == "mhz")
        scale = 1e6;
    else if (unit == "ghz")
        scale = 1e9;
    else
        return 0;
    const std::size_t dot = number.find('.');
    std::uint64_t whole = 0;
    std::uint64_t fraction = 0;
    const std::string_view wholeText = number.substr(0, dot);
    const std::string_view fractionText =
        dot == std::string_view::npos ? std::string_view() : number.substr(dot + 1);
    // Whole parts above 10^12 and fractions of more than 9 digits give 0.
    if (!parseUnsigned(wholeText, whole) || whole > 1'000'000'000'000) return 0;
    if (!fractionText.empty() && (fractionText.size() > 9 || !parseUnsigned(fractionText, fraction)))
        return 0;
    // "12.5 kHz" gives (12 + 5 / 10^1) * 1000 = 12500.
    const double value =
        (static_cast<double>(whole) + static_cast<double>(fraction) / std::pow(10.0, fractionText.size())) *
        scale;
    // Rates below 1 Hz, such as "0.5 Hz", and rates above 100 GHz give 0.
    if (!(value >= 1) || value > static_cast<double>(kMaxSampleRateHz)) return 0;
    return static_cast<std::int64_t>(std::llround(value));
}

std::string readReceiverRuns(std::span<const std::uint8_t> archive, ReceiverRuns& out) {
    // Reset first, so on an error out holds only what was read up to that point.
    out = ReceiverRuns();
    ZipReader zip;
    if (const ZipError e = zip.open(archive); e != ZipError::None)
        return std::string("archive: ") + zipErrorName(e);

    std::vector<std::uint8_t> bytes;
    // bytes is reused below for each chunk.
    if (const ZipError e = zip.read("metadata", bytes, kMaxMetadataBytes); e != ZipError::None)
        return std::string("metadata: ") + zipErrorName(e);
    const auto keys =
        sigrokDeviceKeys(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const auto key = [&](const std::string& name) {
        const auto it = keys.find(name);
        return it == keys.end() ? std::string() : it->second;
    };

    out.sampleRateHz = parseSampleRate(key("samplerate"));
    if (out.sampleRateHz <= 0) return "no readable samplerate";
    std::uint64_t unitSize = 1;
    // With no unitsize key, 1 byte per sample is used.
    if (!key("unitsize").empty() && !parseUnsigned(key("unitsize"), unitSize)) return "unreadable unitsize";
    if (unitSize < 1 || unitSize > 8) return "unitsize " + std::to_string(unitSize) + " not handled";

    out.probeBit = -1;
    for (const auto& [name, value] : keys) {
        std::uint64_t probe = 0;
        if (!name.starts_with("probe") || !parseUnsigned(std::string_view(name).substr(5), probe)) continue;
        // Only probes that fit the unit are used: unitsize 1 allows probe1 to probe8.
        if (probe < 1 || probe > unitSize * 8 || !isReceiverProbe(value)) continue;
        // Lowest numbered receiver probe wins, whatever the map order of "probe10" and "probe2".
        if (out.probeBit < 0 || static_cast<int>(probe - 1) < out.probeBit) {
            out.probeBit = static_cast<int>(probe - 1);
            out.probeName = value;
        }
    }
    if (out.probeBit < 0) return "no receiver probe (\"IR\" or \"IRRX\")";

    const std::string capture = key("capturefile").empty() ? std::string("logic-1") : key("capturefile");
    std::vector<std::string> chunks;
    // Counts up from 1 and stops at the first missing number, so chunks after a gap are not read.
    for (int k = 1; zip.find(capture + "-" + std::to_string(k)); ++k)
        chunks.push_back(capture + "-" + std::to_string(k));
    if (chunks.empty() && zip.find(capture)) chunks.push_back(capture);
    if (chunks.empty()) return "no sample data \"" + capture + "\"";

    RunBuilder builder(out.runs);
    // probe10, bit 9, is bit 1 of byte 1 of each sample.
    const std::size_t byteIndex = static_cast<std::size_t>(out.probeBit / 8);
    const int bitInByte = out.probeBit % 8;
    std::int64_t samples = 0;
    for (const auto& chunk : chunks) {
        if (const ZipError e = zip.read(chunk, bytes, kMaxChunkBytes); e != ZipError::None)
            return chunk + ": " + zipErrorName(e);
        if (bytes.size() % unitSize != 0) return chunk + ": not a whole number of samples";
        samples += static_cast<std::int64_t>(bytes.size() / unitSize);
        // Checked before decoding the chunk, so an oversized recording is rejected before its runs
        // are built.
        if (samples > kMaxSamples) return "more samples than handled";
        if (!builder.addChunk(bytes, byteIndex, unitSize, bitInByte)) return "too many level changes";
    }
    builder.finish();
    if (out.runs.empty()) return "no samples";
    return {};
}

} // namespace ir::testsupport
