/*
 * Builds the small protocol formats declared in the header, node by node, through the engine test
 * helpers, and gives the device tests a few helpers around them. A builder fills a ProtocolFormat,
 * and libraryOf wraps it in a one-entry working list. usedProtocol and randomValues read the user
 * parameters through GetTrueParams. encodeOnce runs the FormatDecoder for one transmission, and
 * merged and wavesMatch compare expected and actual durations. The builders never set protocolId;
 * libraryOf sets it after the build.
 */
#include "DeviceTestFormats.h"

#include "engine/DigitHelpers.h"
#include "engine/FormatDecoder.h"
#include "engine/FormatQueries.h"

#include <sstream>

namespace ir::device::test {

using namespace ir::engine;
using ir::engine::test::addData;
using ir::engine::test::addFixed;
using ir::engine::test::addFrame;
using ir::engine::test::setSymbols;

namespace {

void setProtocol(ProtocolFormat& format, const char* name, std::int32_t carrierHz, bool lsbFirst) {
    format.root().setName(name);
    format.root().protocol().carrierHz = carrierHz;
    // digitOrder 1 stands for least significant digit first; multiplier is always 1 in these
    // formats.
    format.root().protocol().digitOrder = lsbFirst ? 1 : 0;
    format.root().protocol().multiplier = 1;
}

// The field gets userParam 0, as the inverted, copied and computed fields below do, none of which
// takes a user value; value holds the fixed content (1 in buildSpaceFirstPair).
FormatNode& addFixedValue(ProtocolFormat& format, FormatNode& frame, std::int32_t id, std::int32_t digits,
                          std::int64_t value) {
    FormatNode& field = addData(format, frame, id, digits, "fix");
    field.fieldData().userParam = 0;
    field.fieldData().value = value;
    return field;
}

} // namespace

void buildNec(ProtocolFormat& format, bool repeatFrame) {
    setProtocol(format, "NEC", 38000, true);
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& lead = addFrame(format, 0, "L");
    lead.frameData().periodUs = kNecPeriodUs;
    addFixed(format, lead, 0, "9000,-4500");
    addData(format, lead, 1, 8, "addr");
    addData(format, lead, 2, 8, "cmd");
    FormatNode& inverted = addData(format, lead, 3, 8, "inv");
    // The id is counted over the whole format, so 2 names the command field of this frame.
    inverted.fieldData().invertedCopyId = 2;
    inverted.fieldData().userParam = 0;
    addFixed(format, lead, 4, "560,-x");
    if (repeatFrame) {
        // The true argument marks a repeat frame; its field id continues at 5 after the lead
        // frame's 0 to 4.
        FormatNode& repeat = addFrame(format, 1, "R", true);
        repeat.frameData().periodUs = kNecPeriodUs;
        addFixed(format, repeat, 5, "9000,-2250,560,-x");
    }
}

void buildSony(ProtocolFormat& format) {
    setProtocol(format, "SONY", 40000, true);
    setSymbols(format, {"600,-600", "1200,-600"});
    FormatNode& frame = addFrame(format, 0, "L");
    frame.frameData().periodUs = kSonyPeriodUs;
    addFixed(format, frame, 0, "2400,-600");
    addData(format, frame, 1, 7, "cmd");
    addData(format, frame, 2, 5, "addr");
    addFixed(format, frame, 3, "-x");
}

void buildSpaceFirstPair(ProtocolFormat& format) {
    setProtocol(format, "SPACEPAIR", 36000, false);
    // Symbol 0 starts with a space, so after the leader's -1000 a leading 0 digit adds -500:
    // 2000,-1000,-500,1000 merges into 2000,-1500,1000.
    setSymbols(format, {"-500,1000", "700,-300"});
    FormatNode& frame = addFrame(format, 0, "L");
    addFixed(format, frame, 0, "2000,-1000");
    addData(format, frame, 1, 8, "data");
    addFixedValue(format, frame, 2, 4, 1);
    addFixed(format, frame, 3, "700,-20000");
}

void buildAlternating(ProtocolFormat& format) {
    setProtocol(format, "ALTERNATE", 38000, true);
    // The third symbol is empty, so only lists 0, 1 and 3 give durations.
    setSymbols(format, {"560,-560", "560,-1690", "", "560,-2800"});
    FormatNode& frame = addFrame(format, 0, "L");
    addFixed(format, frame, 0, "4000,-4000");
    addData(format, frame, 1, 8, "a");
    addData(format, frame, 2, 4, "b");
    addFixed(format, frame, 3, "560,-30000");
}

void buildFourSymbols(ProtocolFormat& format) {
    setProtocol(format, "FOUR", 38000, false);
    // Four symbols make digits of base 4, so each digit of "a" and "b" picks one of four space
    // lengths.
    setSymbols(format, {"500,-500", "500,-1000", "500,-1500", "500,-2000"});
    FormatNode& frame = addFrame(format, 0, "L");
    addFixed(format, frame, 0, "3000,-3000");
    addData(format, frame, 1, 4, "a");
    addData(format, frame, 2, 2, "b");
    addFixed(format, frame, 3, "500,-25000");
}

void buildEightSymbols(ProtocolFormat& format) {
    setProtocol(format, "EIGHT", 38000, false);
    setSymbols(format, {"500,-500", "500,-600", "500,-800", "500,-1100", "500,-1500", "500,-2000",
                        "500,-2600", "500,-3300"});
    FormatNode& frame = addFrame(format, 0, "L");
    addFixed(format, frame, 0, "4000,-2000");
    addData(format, frame, 1, 3, "a");
    addData(format, frame, 2, 2, "b");
    addFixed(format, frame, 3, "500,-30000");
}

void buildCopiesAndCheck(ProtocolFormat& format) {
    setProtocol(format, "COPIES", 38000, true);
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& frame = addFrame(format, 0, "L");
    frame.frameData().periodUs = 100000;
    addFixed(format, frame, 0, "9000,-4500");
    addData(format, frame, 1, 8, "addr");
    addData(format, frame, 2, 8, "cmd");
    FormatNode& copy = addData(format, frame, 3, 4, "hi");
    // A 4-digit copy of field 1 taking its digits 7 to 4.
    copy.fieldData().copyOfId = 1;
    copy.fieldData().digitRange = "7-4";
    copy.fieldData().userParam = 0;
    FormatNode& check = addData(format, frame, 4, 8, "chk");
    check.fieldData().type = kFieldTypeComputed;
    check.fieldData().userParam = 0;
    // AND 255 keeps the sum within the 8 digits of the field: 200 + 100 = 300 becomes 44.
    check.fieldData().expression = "(1: + 2:) AND 255";
    addFixed(format, frame, 5, "560,-x");
    FormatNode& again = addFrame(format, 1, "L2");
    again.frameData().periodUs = 100000;
    // Frame L2 gets no fields of its own; sameAsId 0 ties it to frame 0.
    again.frameData().sameAsId = 0;
}

void buildInvertedFrame(ProtocolFormat& format) {
    setProtocol(format, "INVFRAME", 38000, true);
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& data = addFrame(format, 0, "L");
    addData(format, data, 0, 8, "d");
    FormatNode& inverted = addFrame(format, 1, "I");
    inverted.frameData().invertedCopyId = 0;
    FormatNode& end = addFrame(format, 2, "E");
    addFixed(format, end, 1, "560,-20000");
}

ProtocolList libraryOf(void (*build)(ProtocolFormat&), const std::string& protocolId) {
    ProtocolList library;
    // The entry is dereferenced without being allocated here, so a default LibraryEntry must
    // already own its format.
    LibraryEntry& entry = library.emplace_back();
    build(*entry.format);
    entry.format->root().protocol().protocolId = protocolId;
    return library;
}

UsedProtocol usedProtocol(const ProtocolList& library, std::int32_t index,
                          const std::vector<Int32List>& keyValues) {
    const ProtocolFormat& format = *library.at(static_cast<std::size_t>(index)).format;
    UsedProtocol used;
    used.workIndex = index;
    used.protocolId = format.root().protocol().protocolId;
    const UserParameters params = GetTrueParams(format, false);
    used.paramCount = static_cast<std::uint8_t>(params.size());
    for (const UserParameter& p : params)
        used.digitCounts.push_back(p.digitCount);
    // A parameter counts as constant only when every key has the first key's value: keys {1,5} and
    // {1,6} give {true,false}.
    for (std::size_t p = 0; p < params.size(); ++p) {
        bool constant = true;
        for (const Int32List& values : keyValues)
            if (values.at(p) != keyValues.front().at(p)) constant = false;
        used.constantParams.push_back(constant);
    }
    // When every parameter is constant, for example with a single key {3,4}, the first is marked
    // varying, giving {false,true}.
    if (!used.constantParams.empty() &&
        std::all_of(used.constantParams.begin(), used.constantParams.end(), [](bool c) { return c; }))
        used.constantParams.front() = false;
    std::int32_t number = 1;
    for (const Int32List& values : keyValues) {
        UsedProtocolKey key;
        // Key numbers count from 1 in the order the values were given.
        key.keyNumber = number++;
        key.params = values;
        used.keys.push_back(key);
    }
    used.keyCount = static_cast<std::int32_t>(used.keys.size());
    return used;
}

Int32List randomValues(const ProtocolFormat& format, std::mt19937& random) {
    Int32List values;
    // Bases below 2 are raised to 2, and the digit caps of 31 for base 2 and 7 otherwise bound the
    // count before the value is cast to std::int32_t.
    const std::int32_t base = std::max(GetDigitBase(format), 2);
    for (const UserParameter& p : GetTrueParams(format, false)) {
        const std::int32_t digits = std::min<std::int32_t>(p.digitCount, base == 2 ? 31 : 7);
        // A negative maximum is clamped to 0 because the distribution needs its lower bound not
        // above its upper one.
        const std::int64_t max = std::max<std::int64_t>(MaxDigitValue(digits, base), 0);
        values.push_back(
            static_cast<std::int32_t>(std::uniform_int_distribution<std::int64_t>(0, max)(random)));
    }
    return values;
}

Int32List encodeOnce(ProtocolFormat& format, const Int32List& values, std::uint8_t toggle) {
    FormatDecoder encoder;
    encoder.SetFormat(&format);
    // A repeat count of 1 makes Encode produce a single transmission.
    encoder.SetRepeatCount(1);
    encoder.SetValuesToggle(values, toggle);
    return encoder.Encode().waveUs;
}

Int32List merged(const Int32List& wave) {
    Int32List out;
    for (const std::int32_t d : wave) {
        // Zeros and any space before the first mark are dropped, and runs of one sign are added
        // up: -300,500,0,200,-100,-50 gives 700,-150.
        if (d == 0 || (out.empty() && d < 0)) continue;
        if (!out.empty() && (out.back() > 0) == (d > 0))
            out.back() += d;
        else
            out.push_back(d);
    }
    return out;
}

::testing::AssertionResult wavesMatch(const Int32List& expected, const Int32List& actual,
                                      std::int32_t toleranceUs, std::int32_t longUs,
                                      std::int32_t longToleranceUs) {
    const auto show = [](const Int32List& wave) {
        std::ostringstream text;
        for (const std::int32_t d : wave)
            text << d << ' ';
        return text.str();
    };
    // Lengths are compared first so the loop below can index both lists.
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure()
               << "lengths " << expected.size() << " and " << actual.size() << "\nexpected " << show(expected)
               << "\nactual   " << show(actual);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // longUs 0 turns the long tolerance off. Otherwise, with longUs 10000 and longToleranceUs
        // 500, an expected -20000 accepts an actual -20300.
        const bool isLong = longUs > 0 && std::abs(expected[i]) >= longUs;
        // The difference is taken in 64 bits so that two extreme 32-bit durations cannot overflow.
        if (std::abs(static_cast<std::int64_t>(expected[i]) - actual[i]) >
            (isLong ? longToleranceUs : toleranceUs))
            return ::testing::AssertionFailure()
                   << "duration " << i << ": " << expected[i] << " vs " << actual[i] << "\nexpected "
                   << show(expected) << "\nactual   " << show(actual);
    }
    return ::testing::AssertionSuccess();
}

ByteArray hexBytes(const std::string& text) {
    ByteArray out;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte)
        out.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}

} // namespace ir::device::test
