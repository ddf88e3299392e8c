/*
 * Classifies a protocol format for the chip and decides whether it can be compiled at all. The
 * frame code comes from which frames repeat and in what order. The symbol code comes from how many
 * consecutive symbol lists there are, how many durations each has, whether a carrier is set and
 * whether symbols start with a mark. IsChipCodable requires the two codes to join into eight
 * characters and adds checks on symbol sizes and on each frame. ConsecutiveSymbolCount and
 * ParseSymbols are also used by the code builder, so both sides count and parse the lists the same
 * way.
 */
#include "device/image/ChipKindCode.h"

#include "engine/FormatQueries.h"
#include "engine/TextHelpers.h"

#include <algorithm>

namespace ir::device {

using namespace ir::engine;

// Counting stops at the first blank list, so lists set after a gap are ignored: lists "a", "", "c"
// give 1.
std::int32_t ConsecutiveSymbolCount(const ProtocolFormat& format) {
    const auto& lists = format.root().protocol().symbolLists;
    std::int32_t n = 0;
    while (n < static_cast<std::int32_t>(lists.size()) && !IsBlankText(lists[static_cast<std::size_t>(n)]))
        ++n;
    return n;
}

DurationGroups ParseSymbols(const ProtocolFormat& format, std::int32_t count) {
    const auto& lists = format.root().protocol().symbolLists;
    DurationGroups symbols;
    for (std::int32_t i = 0; i < count && i < static_cast<std::int32_t>(lists.size()); ++i)
        symbols.push_back(StrToIntList(lists[static_cast<std::size_t>(i)], ','));
    return symbols;
}

std::string GetFrameKindCode(const ProtocolFormat& format) {
    bool anyRepeat = false;
    bool anyPlain = false;
    bool plainAfterRepeat = false;
    // Worked cases: frames plain, repeat, plain give "1001"; plain then repeat give "0010"; only
    // repeat frames give "0001".
    for (const auto& frame : format.root().children()) {
        if (frame->frameData().isRepeat()) {
            anyRepeat = true;
        } else {
            anyPlain = true;
            if (anyRepeat) plainAfterRepeat = true;
        }
    }
    if (!anyRepeat) return "0000";
    if (plainAfterRepeat) return "1001";
    if (anyPlain) return "0010";
    return "0001";
}

SymbolKindCode GetSymbolKindCode(const ProtocolFormat& format) {
    const std::int32_t n = ConsecutiveSymbolCount(format);
    const DurationGroups symbols = ParseSymbols(format, n);
    const std::int32_t carrierHz = format.root().protocol().carrierHz;
    // One or two symbols: the first symbol with exactly one duration gives "0010" kind 4. The
    // first with three or more gives kind 5, coded by the other symbol's size ("1000" when it has
    // two), or empty when there is only one symbol.
    if (n <= 2) {
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            const std::size_t count = symbols[i].size();
            if (count == 1) return {"0010", 4};
            if (count >= 3) {
                if (n < 2) return {"", 5};
                return {symbols[1 - i].size() == 2 ? "1000" : "0100", 5};
            }
        }
        // Here every parsed symbol has zero or two durations: kind 0 when they start with a mark,
        // kind 1 otherwise.
        if (format.SymbolsStartWithMark()) return {carrierHz != 0 ? "0000" : "0110", 0};
        return {"0001", 1};
    }
    if (n <= 4) {
        if (carrierHz <= 0) return {"0111", 2};
        if (std::all_of(symbols.begin(), symbols.end(), [](const Int32List& s) { return s.size() == 2; }))
            return {"0101", 2};
        if (symbols[0].size() == 2 && symbols[1].size() == 4 && symbols[0][0] < 0) return {"1001", 2};
        return {"", 2};
    }
    // Five or more symbols are coded only with a positive carrier.
    return {carrierHz > 0 ? "0011" : "", 3};
}

bool IsChipCodable(const ProtocolFormat& format) {
    const SymbolKindCode symbolKind = GetSymbolKindCode(format);
    // The frame code always has four characters, so the sum is 8 only when the symbol code is
    // non-empty.
    if (GetFrameKindCode(format).size() + symbolKind.code.size() != 8) return false;
    const auto& lists = format.root().protocol().symbolLists;
    if (!IsBlankText(lists[2]) && IsBlankText(lists[3])) return false;
    const std::int32_t n = ConsecutiveSymbolCount(format);
    const DurationGroups symbols = ParseSymbols(format, n);
    // Two symbols need equal duration counts of at most four, matching the four timing words each
    // gets.
    if (n == 2 && (symbols[0].size() != symbols[1].size() || symbols[0].size() > 4)) return false;
    // Four symbols, unless coded "1001", must all share one size of at most two durations.
    if (n == 4 && symbolKind.code != "1001") {
        const std::size_t count = symbols[0].size();
        if (std::any_of(symbols.begin(), symbols.end(),
                        [count](const Int32List& s) { return s.size() != count || s.size() > 2; }))
            return false;
    }
    // A frame whose last digit uses its own waveforms has no place in the chip's symbol table.
    return std::all_of(format.root().children().begin(), format.root().children().end(),
                       [](const auto& frame) { return frame->frameData().lastDigitWithSymbols != 0; });
}

} // namespace ir::device
