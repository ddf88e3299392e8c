/*
 * Builds the small protocol formats the decoder tests read against, node by node through the
 * TestFormats.h helpers, and supplies helpers that write expected waves by hand. Each builder
 * names the root, sets the symbol lists and digit order, then adds frames and fields in send
 * order. Fields a caller supplies stay user parameters, while computed fields, inverted copies and
 * the fixed start field are marked userParam 0. The wave helpers work on microsecond lists:
 * digitsOf turns a value into digit characters, digitWave maps them onto symbols, join
 * concatenates pieces, measured merges them as a capture would and fillGap computes the closing
 * space.
 */
#include "DecoderFormats.h"

#include "TestFormats.h"

#include <cstdlib>

namespace ir::engine::test {

namespace {

// Starts from a data field so the id, digit count and dataFlag are set, then turns it into a
// computed field that is not a user parameter. Every node it makes is named "chk", and the
// expression refers to other fields by id, as "2:" does for field 2.
FormatNode& addComputed(ProtocolFormat& format, FormatNode& frame, std::int32_t id, std::int32_t digits,
                        const std::string& expression) {
    FormatNode& field = addData(format, frame, id, digits, "chk");
    field.fieldData().type = kFieldTypeComputed;
    field.fieldData().userParam = 0;
    field.fieldData().expression = expression;
    return field;
}

// A toggle keeps userParam 1 from addData; its node is named T plus its id, so T10 and T11 in
// buildToggles.
FormatNode& addToggle(ProtocolFormat& format, FormatNode& frame, std::int32_t id, std::int32_t digits) {
    FormatNode& field = addData(format, frame, id, digits, "T" + std::to_string(id));
    field.fieldData().type = kFieldTypeToggle;
    return field;
}

} // namespace

void buildPulseDistance(ProtocolFormat& format, bool wholeFrameRepeats) {
    format.root().setName("NECLIKE");
    format.root().protocol().digitOrder = 1;
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& lead = addFrame(format, 1, "L", wholeFrameRepeats);
    lead.frameData().periodUs = kNecPeriodUs;
    addFixed(format, lead, kLeaderId, "9000,-4500");
    addData(format, lead, kAddressId, 8, "addr");
    addData(format, lead, kCommandId, 8, "cmd");
    FormatNode& inverted = addData(format, lead, kCopyId, 8, "inv");
    // Field 4 mirrors field 3 inverted and, with userParam 0, is not a parameter the caller sets.
    inverted.fieldData().invertedCopyId = kCommandId;
    inverted.fieldData().userParam = 0;
    addFixed(format, lead, kTrailerId, "560,-x");
    // Without the whole-frame repeat, R is a separate repeat frame of id 2 holding only a fixed
    // list.
    if (!wholeFrameRepeats) {
        FormatNode& repeat = addFrame(format, 2, "R", true);
        repeat.frameData().periodUs = kNecPeriodUs;
        addFixed(format, repeat, 6, "9000,-2250,560,-x");
    }
}

void buildChecksum(ProtocolFormat& format, bool withTrailer) {
    format.root().setName("CHECKSUM");
    format.root().protocol().digitOrder = 1;
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& frame = addFrame(format, 1, "L");
    frame.frameData().periodUs = kNecPeriodUs;
    addFixed(format, frame, kLeaderId, "9000,-4500");
    addData(format, frame, kAddressId, 8, "addr");
    addData(format, frame, kCommandId, 8, "cmd");
    // With address 0x15 and command 0x0A the checksum is (21 + 10) AND 255 = 31, which is 0x1F.
    addComputed(format, frame, kCopyId, 8, "(2: + 3:) AND 255");
    if (withTrailer) addFixed(format, frame, kTrailerId, "560,-x");
}

void buildPulseWidth(ProtocolFormat& format) {
    format.root().setName("SONYLIKE");
    format.root().protocol().digitOrder = 1;
    setSymbols(format, {"600,-600", "1200,-600"});
    FormatNode& frame = addFrame(format, 1, "L");
    frame.frameData().periodUs = kSonyPeriodUs;
    addFixed(format, frame, kLeaderId, "2400,-600");
    // The command is added before the address, so its 7 digits are sent first.
    addData(format, frame, kCommandId, 7, "cmd");
    addData(format, frame, kAddressId, 5, "addr");
    addFixed(format, frame, kTrailerId, "-x");
}

void buildToggles(ProtocolFormat& format) {
    format.root().setName("TOGGLES");
    format.root().protocol().digitOrder = 1;
    setSymbols(format, {"560,-560", "560,-1690"});
    FormatNode& frame = addFrame(format, 1, "L");
    addFixed(format, frame, kLeaderId, "9000,-4500");
    addToggle(format, frame, 10, 1);
    addData(format, frame, kAddressId, 8, "addr");
    addToggle(format, frame, 11, 1);
    addFixed(format, frame, kTrailerId, "560,-20000");
}

void buildBiphase(ProtocolFormat& format) {
    format.root().setName("RC5LIKE");
    setSymbols(format, {"889,-889", "-889,889"});
    FormatNode& frame = addFrame(format, 1, "L", true);
    frame.frameData().periodUs = kRc5PeriodUs;
    // The two start digits have userParam 0 and value 3, so the frame opens with a fixed 11 rather
    // than a caller's value.
    FormatNode& start = addData(format, frame, 20, 2, "S");
    start.fieldData().userParam = 0;
    start.fieldData().value = 3;
    addToggle(format, frame, 21, 1);
    addData(format, frame, kAddressId, 5, "addr");
    addData(format, frame, kCommandId, 6, "cmd");
    addFixed(format, frame, kTrailerId, "-x");
}

void buildSpaceFirst(ProtocolFormat& format, bool checksumLast) {
    format.root().setName("SPACEFIRST");
    setSymbols(format, {"-500,500", "-1500,500"});
    FormatNode& frame = addFrame(format, 1, "L");
    // The leader is a lone mark, so the first symbol's space follows a mark.
    addFixed(format, frame, kLeaderId, "3000");
    addData(format, frame, kAddressId, 8, "first");
    addFixed(format, frame, 6, "-25000,3000");
    if (checksumLast) {
        // For first = 0x15 this is 255 - 21 = 234, which is 0xEA; with no -30000 after it, it is
        // the last field of the frame.
        addComputed(format, frame, kCopyId, 8, "255 - 2:");
    } else {
        addData(format, frame, kCopyId, 8, "second");
        addFixed(format, frame, kTrailerId, "-30000");
    }
}

void buildTrailingFrames(ProtocolFormat& format) {
    format.root().setName("TRAILING");
    setSymbols(format, {"-500,500", "-1500,500"});
    const char* names[] = {"A", "B", "C"};
    for (std::int32_t f = 0; f < 3; ++f) {
        // Frame ids run 1 to 3, named FA, FB and FC; only the middle one (f == 1) is a repeat
        // frame, so FC follows the repeat section.
        FormatNode& frame = addFrame(format, f + 1, std::string("F") + names[f], f == 1);
        // Field ids are 10 times the frame id plus 0, 1 or 2 (20, 21 and 22 in FB), so no two
        // frames share an id.
        addFixed(format, frame, 10 * (f + 1), "3000");
        addData(format, frame, 10 * (f + 1) + 1, 4, names[f]);
        addFixed(format, frame, 10 * (f + 1) + 2, "-20000");
    }
}

void buildUnitsWithSync(ProtocolFormat& format) {
    format.root().setName("UNITSYNC");
    // Each symbol is a single duration, a space for 0 and a mark for 1, so neighbouring equal
    // digits merge into one measured duration.
    setSymbols(format, {"-889", "889"});
    FormatNode& frame = addFrame(format, 1, "L");
    addData(format, frame, kAddressId, 8, "A");
    // A fixed mark and a long space separate the two 8-digit fields.
    addFixed(format, frame, 6, "889,-4445");
    addData(format, frame, kCommandId, 8, "B");
    addFixed(format, frame, kTrailerId, "-20000");
}

void buildUnitsRepeat(ProtocolFormat& format) {
    format.root().setName("UNITREP");
    setSymbols(format, {"-889", "889"});
    FormatNode& frame = addFrame(format, 1, "L", true);
    frame.frameData().periodUs = kUnitsPeriodUs;
    addFixed(format, frame, kLeaderId, "2667,-889");
    addData(format, frame, kAddressId, 8, "D");
    addFixed(format, frame, kTrailerId, "-x");
}

void buildFourSymbol(ProtocolFormat& format) {
    format.root().setName("FOURSYM");
    // Four symbols make each digit base 4: 0xC6 = 198 is sent as 3012 over the four digits.
    setSymbols(format, {"-500,500", "-1000,500", "-1500,500", "-2000,500"});
    FormatNode& frame = addFrame(format, 1, "L");
    addFixed(format, frame, kLeaderId, "3000");
    addData(format, frame, kAddressId, 4, "D");
    addFixed(format, frame, kTrailerId, "-20000");
}

// Each character indexes the symbol list, so "10" with the NEC-like symbols gives
// 560,-1690,560,-560.
Int32List digitWave(std::string_view sent, const DurationGroups& symbols) {
    Int32List out;
    for (const char c : sent) {
        const Int32List& w = symbols.at(static_cast<std::size_t>(c - '0'));
        out.insert(out.end(), w.begin(), w.end());
    }
    return out;
}

// Fills count slots from the lowest digit up and drops any higher digits: value 1, count 4, base 2
// gives "1000" least first and "0001" otherwise.
std::string digitsOf(std::uint64_t value, std::int32_t count, std::int32_t base, bool leastFirst) {
    std::string out(static_cast<std::size_t>(count), '0');
    for (std::int32_t i = 0; i < count; ++i) {
        const char digit = static_cast<char>('0' + value % static_cast<std::uint64_t>(base));
        value /= static_cast<std::uint64_t>(base);
        out[static_cast<std::size_t>(leastFirst ? i : count - 1 - i)] = digit;
    }
    return out;
}

Int32List join(std::initializer_list<Int32List> parts) {
    Int32List out;
    for (const Int32List& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Zeros vanish and spaces before the first mark are dropped, so {-500, 3000, 0, 500, -1500}
// becomes {3500, -1500}.
Int32List measured(const Int32List& wave) {
    Int32List out;
    for (const std::int32_t d : wave) {
        if (d == 0 || (out.empty() && d < 0)) continue;
        if (!out.empty() && (out.back() > 0) == (d > 0))
            out.back() += d;
        else
            out.push_back(d);
    }
    return out;
}

// Adds up the magnitudes in the frame and returns the rest of the period as a negative space. The
// NEC-like repeat 9000,-2250,560 sums to 11810, giving -96190 for period 108000. A frame longer
// than the period gives a positive value.
std::int32_t fillGap(std::int32_t periodUs, const Int32List& frame) {
    std::int32_t sum = 0;
    for (const std::int32_t d : frame)
        sum += std::abs(d);
    return -(periodUs - sum);
}

} // namespace ir::engine::test
