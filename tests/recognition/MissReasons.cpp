/*
 * Explains in one line why a capture missed its stated decode. missReason checks in a fixed order:
 * no stated decodes, which it explains from the mapping row; a different result; a lone NEC ditto;
 * then each stated format re-decoded through ShippedLibrary::decodeWith with marks, then spaces,
 * then both widened past the program's tolerances; and last, whether the capture is a cut-short
 * prefix of the format's own encoding.
 */
#include "recognition/MissReasons.h"

#include <cstdlib>
#include <sstream>

namespace ir::recognition {

namespace {

using testsupport::ExpectedDecode;

// Tolerances tried beyond the program's widest (0.30 for marks and spaces, 0.80 for long ones).
constexpr float kWider[] = {0.35f, 0.40f, 0.45f, 0.50f, 0.60f};
constexpr float kProgramShort = 0.30f;
constexpr float kProgramLong = 0.80f;

// Compares a duration in 0.1 us with a nominal one in us, ignoring sign, within a share of the
// nominal. For example, near(-22560, 2256, 0.3) reads 2256 us, which is off by 0 against an
// allowance of 676.8.
bool near(std::int32_t actual01us, std::int32_t nominalUs, double tolerance) {
    return std::abs(std::abs(actual01us) / 10.0 - nominalUs) <= nominalUs * tolerance;
}

// The + 0.5 rounds to the nearest percent: 0.35f times 100 is just under 35, which truncation
// would print as 34 %.
std::string percentText(float t) {
    return std::to_string(static_cast<int>(t * 100 + 0.5f)) + " %";
}

// The first id of expected the format decodes at these tolerances, with its values; "" if none.
std::string firstDecoding(ShippedLibrary& shipped, const engine::Int32List& wave01us,
                          const std::vector<ExpectedDecode>& expected, float mark, float space) {
    // Stops at the first stated format that decodes, even when its values differ; the long
    // tolerance stays at the program's.
    for (const ExpectedDecode& e : expected) {
        engine::RecognitionResult result;
        if (!shipped.decodeWith(e.protocolId, wave01us, mark, space, kProgramLong, result)) continue;
        const bool valuesOk = testsupport::matchesExpected(e, result);
        return describeResult(result) + (valuesOk ? "" : " (not the stated values)");
    }
    return {};
}

// The wave matches the start of what the format sends for the stated values but ends sooner: the
// format wants frames (a repeat, a ditto) the capture does not hold.
bool holdsFewerFrames(ShippedLibrary& shipped, const engine::Int32List& wave01us, const ExpectedDecode& e) {
    // With no stated values there is nothing to encode, so no comparison is made.
    if (e.values.empty()) return false;
    engine::Int32List encoded;
    std::int32_t carrierHz = 0;
    if (!shipped.encode(e.protocolId, testsupport::encodeValues(e), encoded, carrierHz)) return false;
    // Only a strict prefix counts; a capture as long as the encoding or longer is not cut short.
    if (wave01us.size() >= encoded.size()) return false;
    for (std::size_t i = 0; i < wave01us.size(); ++i) {
        if ((wave01us[i] > 0) != (encoded[i] > 0)) return false;
        // encoded is in 0.1 us, so it is divided by 10 to give near a nominal in us.
        if (!near(wave01us[i], std::abs(encoded[i]) / 10, 0.35)) return false;
    }
    return true;
}

} // namespace

std::string describeResult(const engine::RecognitionResult& result) {
    std::ostringstream out;
    out << result.protocolId << " [";
    const auto values = testsupport::resultValues(result);
    for (std::size_t i = 0; i < values.size(); ++i)
        out << (i ? " " : "") << values[i];
    out << "]";
    return out.str();
}

std::string describeExpected(const std::vector<ExpectedDecode>& expected) {
    std::ostringstream out;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const ExpectedDecode& e = expected[i];
        out << (i ? ", " : "") << e.protocolId << " [";
        if (e.values.empty()) out << "any";
        for (std::size_t k = 0; k < e.values.size(); ++k) {
            const auto& v = e.values[k];
            out << (k ? " " : "");
            const std::uint64_t low = static_cast<std::uint64_t>(v.value) & v.mask;
            // A mask of low ones only prints the plain value (0xFF & 0x100 is 0). A mask of 0xF0
            // prints as "low/mask 240". An all-ones 64-bit mask wraps mask + 1 to 0 and also
            // prints plainly.
            if ((v.mask & (v.mask + 1)) == 0 && v.mask != 0)
                out << low; // every bit of its width stated
            else if (v.mask == 0)
                out << "*";
            else
                out << low << "/mask " << v.mask;
        }
        out << "]";
    }
    return out.str();
}

// Durations are in 0.1 us; the stop mark is allowed 50 %, the leader mark and space 30 %.
bool isLoneNecDitto(const engine::Int32List& wave01us) {
    return wave01us.size() == 3 && wave01us[0] > 0 && near(wave01us[0], 9024, 0.3) && wave01us[1] < 0 &&
           near(wave01us[1], 2256, 0.3) && wave01us[2] > 0 && near(wave01us[2], 564, 0.5);
}

std::string missReason(ShippedLibrary& shipped, const engine::Int32List& wave01us,
                       const std::vector<ExpectedDecode>& expected, const testsupport::ProtocolRow* row,
                       Outcome outcome, const engine::RecognitionResults& best, bool statedAmongAll) {
    std::string got = best.empty() ? std::string("nothing") : describeResult(best.front());
    if (expected.empty()) {
        if (row == nullptr) return "no row in the mapping table; got " + got;
        if (row->protocolIds.empty()) return row->note + "; got " + got;
        return "none of its formats carries the stated values" +
               (row->note.empty() ? "" : " (" + row->note + ")") + "; got " + got;
    }
    if (outcome == Outcome::SomethingElse)
        return "got " + got + "; stated " + (statedAmongAll ? "among" : "not among") + " all results";
    // AsStated needs no reason, so it yields an empty string.
    if (outcome != Outcome::NotRecognised) return {};
    if (isLoneNecDitto(wave01us)) return "a NEC ditto alone: no key code in it";
    // Each loop runs from the narrowest wider tolerance up, so the percentage reported is the
    // smallest in kWider that decodes. Marks alone come before spaces alone, and both together
    // come last, so a capture that decodes either way is reported as a mark problem.
    for (const float t : kWider) {
        const std::string d = firstDecoding(shipped, wave01us, expected, t, kProgramShort);
        if (!d.empty())
            return "marks off by more than 30 %: " + d + " at a mark tolerance of " + percentText(t);
    }
    for (const float t : kWider) {
        const std::string d = firstDecoding(shipped, wave01us, expected, kProgramShort, t);
        if (!d.empty())
            return "spaces off by more than 30 %: " + d + " at a space tolerance of " + percentText(t);
    }
    for (const float t : kWider) {
        const std::string d = firstDecoding(shipped, wave01us, expected, t, t);
        if (!d.empty()) return "marks and spaces off by more than 30 %: " + d + " at " + percentText(t);
    }
    // Reached only when no widening decodes: a capture that is a strict prefix of a stated
    // format's own wave is reported as lacking a frame.
    for (const ExpectedDecode& e : expected)
        if (holdsFewerFrames(shipped, wave01us, e))
            return "one frame only: " + e.protocolId +
                   " sends more (its repeat frame) and no format reads the frame alone";
    return "the stated formats do not decode it even at 60 %";
}

} // namespace ir::recognition
