/*
 * Prepares and compiles one protocol for the chip. PrepareChipFormat copies symbol list 3 into a
 * blank list 2 and, for a format without a carrier, rewrites the symbol lists and non-data field
 * lists onto the unmodulated carrier with 13 us marks. CompileUsedProtocol runs it on a clone,
 * builds the chip protocol code from the clone and the key data from the unchanged format, and
 * clears the decoder's format after each step.
 */
#include "device/image/ChipCodeCompiler.h"

#include "engine/FormatQueries.h"
#include "engine/TextHelpers.h"

#include <algorithm>

namespace ir::device {

using namespace ir::engine;

namespace {

// The shortest code that carries anything: compiled results at or below it are failures.
constexpr std::int32_t kMinChipCodeLength = 10;
// The first mark of a symbol keeps this much of its time: the 13 us mark and 9 us that the
// symbol's period loses; the rest moves to the spaces.
constexpr std::int64_t kFirstMarkKeptUs = 22;

// Joins durations with commas, writing kOpenLength as "x" and kOpenLengthSpace as "-x"; for
// example 9000, -4500 and kOpenLength give "9000,-4500,x".
std::string writeList(const Int32List& list) {
    std::string text;
    for (const std::int32_t d : list) {
        if (!text.empty()) text += ',';
        if (d == kOpenLength)
            text += "x";
        else if (d == kOpenLengthSpace)
            text += "-x";
        else
            text += std::to_string(d);
    }
    return text;
}

// Marks (open ones too) become the unmodulated mark, spaces move by shiftUs; "-x" stays.
Int32List shiftedList(const Int32List& list, std::int64_t shiftUs) {
    // With a first mark of 560 the shift is 22-560 = -538, so 560,-560 becomes 13,-1098: the mark
    // loses 547 us and the space gains 538. Results are clamped to ±kOpenLength.
    Int32List out;
    for (const std::int32_t d : list) {
        if (d > 0)
            out.push_back(kUnmodulatedMarkUs);
        else if (d == kOpenLengthSpace)
            out.push_back(d);
        else
            out.push_back(
                static_cast<std::int32_t>(std::clamp<std::int64_t>(d + shiftUs, -kOpenLength, kOpenLength)));
    }
    return out;
}

} // namespace

bool PrepareChipFormat(ProtocolFormat& format) {
    ProtocolRecord& protocol = format.root().protocol();
    bool alternating = false;
    // Alternating formats get list 3 copied into list 2, and the return value reports it.
    if (IsBlankText(protocol.symbolLists[2]) && !IsBlankText(protocol.symbolLists[3])) {
        protocol.symbolLists[2] = protocol.symbolLists[3];
        alternating = true;
    }
    // A format with a carrier gets nothing beyond that copy.
    if (protocol.carrierHz != 0) return alternating;

    // The multiplier, at least 1, is folded into each duration: with multiplier 2, "280,-280"
    // becomes 560,-560 before the shift.
    const std::int64_t multiplier = std::max<std::int64_t>(protocol.multiplier, 1);
    protocol.carrierHz = kUnmodulatedCarrierHz;
    protocol.multiplier = 1;
    std::int64_t shiftUs = 0;
    for (std::string& text : protocol.symbolLists) {
        // Stops at the first blank list, so later lists stay as they are.
        if (IsBlankText(text)) break;
        Int32List list = StrToIntList(text, ',');
        for (std::int32_t& d : list)
            d = static_cast<std::int32_t>(
                std::clamp<std::int64_t>(d * multiplier, -kOpenLength, kOpenLength));
        const auto firstMark = std::find_if(list.begin(), list.end(), [](std::int32_t d) { return d > 0; });
        // A list without marks keeps the shift of the list before it, or 0 for the first list.
        if (firstMark != list.end()) shiftUs = kFirstMarkKeptUs - std::int64_t{*firstMark};
        text = writeList(shiftedList(list, shiftUs));
    }
    // Non-data field lists take the shift left by the last symbol list; data fields and empty
    // lists keep their text.
    for (const auto& frame : format.root().children()) {
        for (const auto& field : frame->children()) {
            FieldRecord& fd = field->fieldData();
            if (fd.isData()) continue;
            const Int32List list = StrToIntList(fd.text, ',');
            if (!list.empty()) fd.text = writeList(shiftedList(list, shiftUs));
        }
    }
    return alternating;
}

std::string UnmodulatedList(const std::string& text) {
    if (IsBlankText(text)) return text;
    const Int32List list = StrToIntList(text, ',');
    const auto firstMark = std::find_if(list.begin(), list.end(), [](std::int32_t d) { return d > 0; });
    // A list without marks comes back unchanged.
    if (firstMark == list.end()) return text;
    return writeList(shiftedList(list, kFirstMarkKeptUs - std::int64_t{*firstMark}));
}

bool CompileUsedProtocol(FormatDecoder& decoder, ProtocolList& workList, UsedProtocol& used,
                         std::int32_t modelType, std::int32_t modelId) {
    // An index outside the work list fails before anything is touched.
    if (used.workIndex < 0 || static_cast<std::size_t>(used.workIndex) >= workList.size()) return false;
    ProtocolFormat& own = *workList[static_cast<std::size_t>(used.workIndex)].format;
    ProtocolFormat prepared;
    // Preparing the clone leaves the work list's own format unchanged for BuildChipKeyData.
    CloneFormat(own, prepared);
    const bool alternating = PrepareChipFormat(prepared);
    ChipDigitLayout layout;
    const std::int32_t length = BuildChipProtocolCode(decoder, prepared, used, used.chipCode, modelId,
                                                      modelType, alternating, layout);
    decoder.SetFormat(nullptr);
    // A code of 10 or fewer is a failure, and no key data is built.
    if (length <= kMinChipCodeLength) return false;
    const bool keysBuilt = BuildChipKeyData(decoder, own, layout, used);
    decoder.SetFormat(nullptr);
    return keysBuilt;
}

} // namespace ir::device
