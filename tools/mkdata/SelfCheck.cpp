#include "SelfCheck.h"

#include "engine/DigitHelpers.h"
#include "engine/FormatDecoder.h"
#include "engine/FormatQueries.h"
#include "engine/Recognizer.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <ostream>
#include <sstream>
#include <vector>

namespace ir::mkdata {

namespace {

using engine::Int32List;
using engine::ProtocolFormat;

constexpr std::int32_t kValueSets = 8;     // per format; two captures each
constexpr double kJitter = 0.05;           // each duration off by up to this share
constexpr std::int32_t kGapUs = 10000;     // spaces this long are gaps between frames
constexpr double kGapJitter = 0.2;         // gaps of the second capture off by up to this share
constexpr std::size_t kCaptureShown = 400; // durations of a failing capture put in the message

struct Tolerances {
    float space;
    float mark;
    float longer;
};
// The tolerances learned keys are recognised with: first try, and the retry when nothing decoded.
constexpr Tolerances kFirstTry{0.15f, 0.15f, 0.55f};
constexpr Tolerances kRetry{0.30f, 0.30f, 0.60f};

// SplitMix64: the same numbers on every platform and library, unlike the std distributions.
class SeededRandom {
  public:
    explicit SeededRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. limit inclusive.
    std::int64_t upTo(std::int64_t limit) {
        return limit <= 0 ? 0 : static_cast<std::int64_t>(next() % (static_cast<std::uint64_t>(limit) + 1));
    }
    // -1 .. 1.
    double unit() { return static_cast<double>(next() >> 11) / static_cast<double>(1ull << 52) - 1.0; }

  private:
    std::uint64_t state_;
};

// Each format gets its own numbers, the same whatever else the library holds.
std::uint64_t seedOf(const std::string& protocolId) {
    std::uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (const char c : protocolId)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

const engine::ProtocolRecord& protocolOf(const ProtocolFormat& format) {
    return format.root().protocol();
}

// The parameter sets of one format: all zeros, all highest values, then random ones. Values are
// held in Int32 by the encoder, so wider fields stay below 2^31.
std::vector<Int32List> valueSets(const engine::UserParameters& params, std::int32_t base,
                                 SeededRandom& random) {
    std::vector<std::int64_t> highest;
    for (const engine::UserParameter& p : params)
        highest.push_back(std::min<std::int64_t>(engine::MaxDigitValue(p.digitCount, base),
                                                 std::numeric_limits<std::int32_t>::max()));
    std::vector<Int32List> sets;
    for (std::int32_t k = 0; k < kValueSets; ++k) {
        Int32List values;
        for (const std::int64_t top : highest)
            values.push_back(static_cast<std::int32_t>(k == 0 ? 0 : k == 1 ? top : random.upTo(top)));
        sets.push_back(std::move(values));
    }
    return sets;
}

// The share a capture's durations are off by: kJitter, or less for an alphabet of more than four
// symbols whose durations step closer than that (XMP's sixteen spaces 136 us apart up to 2.8 ms,
// read only from a steady capture): two fifths of the closest step over the longer duration. Two
// symbols that lie that close still fail: they are one symbol sent two ways.
double jitterOf(const ProtocolFormat& format) {
    constexpr std::size_t kMostSymbolsAtFullJitter = 4;
    double jitter = kJitter;
    if (format.symbols.size() <= kMostSymbolsAtFullJitter) return jitter;
    for (std::size_t i = 0; i < format.symbols.size(); ++i)
        for (std::size_t j = i + 1; j < format.symbols.size(); ++j) {
            const Int32List& a = format.symbols[i];
            const Int32List& b = format.symbols[j];
            if (a.size() != b.size()) continue;
            for (std::size_t k = 0; k < a.size(); ++k) {
                const double x = std::abs(static_cast<double>(a[k]));
                const double y = std::abs(static_cast<double>(b[k]));
                if (x != y) jitter = std::min(jitter, 0.4 * std::abs(x - y) / std::max(x, y));
            }
        }
    return jitter;
}

// Spaces of the format's symbols: never a gap between frames, however long (Jerrold's 11.5 ms).
std::vector<std::int32_t> symbolSpaces(const ProtocolFormat& format) {
    std::vector<std::int32_t> spaces;
    for (const Int32List& symbol : format.symbols)
        for (const std::int32_t d : symbol)
            if (d < 0) spaces.push_back(d);
    return spaces;
}

// A capture of the encoded wave (us): 0.1 us, every duration off by up to jitter, gaps between
// frames by up to gapJitter. It ends with the last mark: the silence after it is never part of a
// capture (learning uploads, read-back images and Pronto codes all drop it).
Int32List capture01us(const Int32List& waveUs, double jitter, double gapJitter,
                      const std::vector<std::int32_t>& symbolSpaces, SeededRandom& random) {
    Int32List capture;
    capture.reserve(waveUs.size());
    for (const std::int32_t d : waveUs) {
        const bool gap =
            d <= -kGapUs && std::find(symbolSpaces.begin(), symbolSpaces.end(), d) == symbolSpaces.end();
        const double share = gap ? gapJitter : jitter;
        const double scaled = std::abs(static_cast<double>(d)) * 10.0 * (1.0 + share * random.unit());
        const auto magnitude = std::max<std::int64_t>(1, std::llround(scaled));
        const auto clipped = static_cast<std::int32_t>(
            std::min<std::int64_t>(magnitude, std::numeric_limits<std::int32_t>::max() - 1));
        capture.push_back(d < 0 ? -clipped : clipped);
    }
    if (!capture.empty() && capture.back() < 0) capture.pop_back();
    return capture;
}

// What recognition hands the decoder: 0.1 us divided by 10 toward zero.
Int32List toUs(const Int32List& capture01us) {
    Int32List us;
    us.reserve(capture01us.size());
    for (const std::int32_t d : capture01us)
        us.push_back(d / 10);
    return us;
}

std::string joined(const Int32List& values, std::size_t limit = std::numeric_limits<std::size_t>::max()) {
    std::ostringstream text;
    for (std::size_t i = 0; i < values.size() && i < limit; ++i)
        text << (i ? "," : "") << values[i];
    if (values.size() > limit) text << ",...";
    return text.str();
}

// Decodes with the tolerances given; the user parameters found, by field id, or nothing.
bool decodeWith(engine::FormatDecoder& decoder, ProtocolFormat& format, const Int32List& waveUs,
                const Tolerances& tolerances, std::map<std::uint8_t, std::int64_t>& found) {
    found.clear();
    decoder.SetFormat(&format);
    decoder.SetTolerances(tolerances.space, tolerances.mark, tolerances.longer);
    decoder.SetLenientGaps(true);
    engine::UserParameters params;
    try {
        if (!decoder.Decode(waveUs, params)) return false;
    } catch (const std::exception&) {
        return false; // an expression that does not evaluate: no reading
    }
    for (const engine::UserParameter& p : params)
        if (!p.toggle) found.emplace(p.fieldId, p.value);
    return true;
}

// Empty when the values decoded are those encoded, else what came back instead.
std::string compareValues(const engine::UserParameters& expected, const Int32List& values,
                          const std::map<std::uint8_t, std::int64_t>& found) {
    bool same = true;
    std::ostringstream got;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto it = found.find(expected[i].fieldId);
        got << (i ? "," : "");
        if (it == found.end()) {
            got << "none";
            same = false;
        } else {
            got << it->second;
            same = same && it->second == values[i];
        }
    }
    return same ? std::string() : got.str();
}

class FormatCheck {
  public:
    FormatCheck(engine::ProtocolList& library, std::size_t index, RoundTripReport& report)
        : library_(library), index_(index), format_(*library[index].format), report_(report) {
        overlap_.protocolId = protocolOf(format_).protocolId;
        overlap_.description = protocolOf(format_).description;
    }

    void run() {
        SeededRandom random(seedOf(overlap_.protocolId));
        const engine::UserParameters params = engine::GetTrueParams(format_, false);
        const std::vector<Int32List> sets = valueSets(params, engine::GetDigitBase(format_), random);
        const double jitter = jitterOf(format_);
        const std::vector<std::int32_t> spaces = symbolSpaces(format_);
        for (std::int32_t k = 0; k < static_cast<std::int32_t>(sets.size()); ++k) {
            const std::int32_t repeats = format_.hasRepeat ? 1 + k % 3 : 1;
            Int32List waveUs;
            if (!encode(sets[static_cast<std::size_t>(k)], repeats, static_cast<std::uint8_t>(k), waveUs)) {
                fail(sets[static_cast<std::size_t>(k)], repeats, "encoding", "encodes to no wave", {});
                continue;
            }
            for (const bool gapsOff : {false, true}) {
                const Int32List capture =
                    capture01us(waveUs, jitter, gapsOff ? kGapJitter : jitter, spaces, random);
                check(params, sets[static_cast<std::size_t>(k)], repeats,
                      gapsOff ? "capture with gaps 20 % off" : "capture", toUs(capture));
            }
        }
        for (const auto& [other, count] : others_)
            overlap_.alsoDecodedBy.push_back({protocolOf(*library_[other].format).protocolId, count});
        report_.overlaps.push_back(std::move(overlap_));
    }

  private:
    bool encode(const Int32List& values, std::int32_t repeats, std::uint8_t toggle, Int32List& waveUs) {
        engine::FormatDecoder encoder;
        encoder.SetFormat(&format_);
        encoder.SetRepeatCount(repeats);
        try {
            encoder.SetValuesToggle(values, toggle);
            waveUs = encoder.Encode().waveUs;
        } catch (const std::exception&) {
            return false;
        }
        return waveUs.size() >= 2;
    }

    void check(const engine::UserParameters& params, const Int32List& values, std::int32_t repeats,
               const char* kind, const Int32List& waveUs) {
        ++overlap_.captures;
        std::map<std::uint8_t, std::int64_t> found;
        std::string wrong = "does not decode";
        // Like the retry wrapper, the looser tolerances only when the first gave nothing.
        for (const Tolerances& tolerances : {kFirstTry, kRetry}) {
            if (!decodeWith(decoder_, format_, waveUs, tolerances, found)) continue;
            wrong = compareValues(params, values, found);
            if (!wrong.empty()) wrong = "decodes as " + wrong;
            break;
        }
        if (!wrong.empty()) fail(values, repeats, kind, wrong, waveUs);

        const std::int32_t carrierHz = protocolOf(format_).carrierHz;
        for (std::size_t j = 0; j < library_.size(); ++j) {
            if (j == index_) continue;
            ProtocolFormat& other = *library_[j].format;
            if (!engine::CarrierAllowsFormat(protocolOf(other).carrierHz, carrierHz)) continue;
            if (decodeWith(decoder_, other, waveUs, kFirstTry, found)) ++others_[j];
        }
    }

    void fail(const Int32List& values, std::int32_t repeats, const char* kind, const std::string& what,
              const Int32List& waveUs) {
        std::ostringstream message;
        message << overlap_.protocolId << " (" << overlap_.description << "): values (" << joined(values)
                << "), repeat count " << repeats << ", " << kind << ": " << what;
        report_.failures.push_back({overlap_.protocolId, message.str(), joined(waveUs, kCaptureShown)});
    }

    engine::ProtocolList& library_;
    std::size_t index_;
    ProtocolFormat& format_;
    RoundTripReport& report_;
    engine::FormatDecoder decoder_;
    FormatOverlap overlap_;
    std::map<std::size_t, std::int32_t> others_;
};

} // namespace

RoundTripReport CheckRoundTrips(engine::ProtocolList& library) {
    RoundTripReport report;
    for (std::size_t i = 0; i < library.size(); ++i)
        FormatCheck(library, i, report).run();
    return report;
}

void PrintOverlapTable(const RoundTripReport& report, std::ostream& out) {
    out << "round trip: " << report.overlaps.size() << " formats; other formats that decode their captures\n";
    for (const FormatOverlap& format : report.overlaps) {
        std::string description = format.description.substr(0, 24);
        while (!description.empty() && description.size() < format.description.size() &&
               (static_cast<unsigned char>(format.description[description.size()]) & 0xC0) == 0x80)
            description.pop_back(); // not inside a UTF-8 character
        out << "  " << format.protocolId << "  " << description << std::string(26 - description.size(), ' ');
        if (format.alsoDecodedBy.empty()) out << "-";
        for (std::size_t i = 0; i < format.alsoDecodedBy.size(); ++i)
            out << (i ? ", " : "") << format.alsoDecodedBy[i].protocolId << " ("
                << format.alsoDecodedBy[i].captures << "/" << format.captures << ")";
        out << '\n';
    }
}

void PrintFailures(const RoundTripReport& report, std::ostream& err) {
    std::string lastId;
    for (const RoundTripFailure& failure : report.failures) {
        err << "round trip failed: " << failure.message << '\n';
        if (failure.protocolId != lastId && !failure.capture.empty())
            err << "  capture (us): " << failure.capture << '\n';
        lastId = failure.protocolId;
    }
}

} // namespace ir::mkdata
