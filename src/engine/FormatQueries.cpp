#include "engine/FormatQueries.h"

#include "base/TextCodec.h"
#include "engine/DigitHelpers.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace ir::engine {

namespace {

template <typename Lookup> ResolvedFrame resolveFrameWith(Lookup&& lookup, const FormatNode& frame) {
    const FrameRecord& fd = frame.frameData();
    // A reference to the frame itself or to nothing counts as none.
    for (const auto& [id, inverted] : {std::pair{fd.sameAsId, false}, std::pair{fd.invertedCopyId, true}}) {
        if (id == kNoReference) continue;
        const FormatNode* target = lookup(id);
        if (target != nullptr && target != &frame) return {target, true, inverted};
    }
    return {&frame, false, false};
}

template <typename Lookup> ResolvedField resolveFieldWith(Lookup&& lookup, const FormatNode& field) {
    const FieldRecord& fd = field.fieldData();
    ResolvedField r;
    r.node = &field;
    for (const auto& [id, inverted] : {std::pair{fd.copyOfId, false}, std::pair{fd.invertedCopyId, true}}) {
        if (id == kNoReference) continue;
        const FormatNode* target = lookup(id);
        if (target != nullptr && target != &field) {
            r.node = target;
            r.copy = &field;
            r.inverted = inverted;
            break;
        }
    }
    if (r.copy != nullptr && !IsBlankText(fd.digitRange)) {
        std::int32_t low = 0;
        std::int32_t high = 0;
        if (ParseRange(fd.digitRange, low, high) && low >= 0) {
            r.hasRange = true;
            r.rangeLow = low;
            r.rangeHigh = high;
        }
    }
    if (r.hasRange)
        r.digitCount = std::min(r.rangeHigh - r.rangeLow + 1, kMaxFieldDigits);
    else
        r.digitCount = FieldDigitCount(r.node->fieldData());
    return r;
}

// n of the base rules: three symbols count as four when list 2 is filled, else as two.
std::int32_t effectiveSymbolCount(const ProtocolFormat& format, std::int32_t n) {
    if (n == 3) n = IsBlankText(format.root().protocol().symbolLists[2]) ? 2 : 4;
    return n;
}

// Cut to at most maxBytes of stored (GB18030) text on a character boundary.
std::string cutStored(const std::string& utf8, std::size_t maxBytes) {
    const std::string gb = base::utf8ToGb(utf8);
    return base::gbToUtf8(std::string_view(gb).substr(0, base::gbPrefixLength(gb, maxBytes)));
}

} // namespace

bool IsBlankText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

std::int32_t FieldDigitCount(const FieldRecord& field) {
    std::string_view t = field.text;
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ')
        t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ')
        t.remove_suffix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) {
        // A number too large for 64 bits still means "more digits than any field holds".
        if (ec == std::errc::result_out_of_range && t.front() != '-') return kMaxFieldDigits;
        return 0;
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 0, kMaxFieldDigits));
}

ResolvedFrame ResolveFrame(const FormatIdIndex& index, const FormatNode& frame) {
    return resolveFrameWith([&](std::int32_t id) { return index.frame(id); }, frame);
}

ResolvedFrame ResolveFrame(const ProtocolFormat& format, const FormatNode& frame) {
    return resolveFrameWith([&](std::int32_t id) { return format.FindFrame(id); }, frame);
}

ResolvedField ResolveField(const FormatIdIndex& index, const FormatNode& field) {
    return resolveFieldWith([&](std::int32_t id) { return index.field(id); }, field);
}

ResolvedField ResolveField(const ProtocolFormat& format, const FormatNode& field) {
    return resolveFieldWith([&](std::int32_t id) { return format.FindField(id); }, field);
}

DurationGroups FixedFieldAlternatives(std::string_view text) {
    DurationGroups alternatives;
    for (const std::string& piece : SplitStr(text, '|'))
        alternatives.push_back(StrToIntList(piece, ','));
    return alternatives;
}

Int32List FixedFieldWaveform(std::string_view text) {
    return StrToIntList(text.substr(0, text.find('|')), ',');
}

UserParameters GetTrueParams(const ProtocolFormat& format, bool withToggle) {
    UserParameters params;
    const FormatIdIndex index(format);
    for (const auto& frame : format.root().children()) {
        for (const auto& field : frame->children()) {
            const FieldRecord& fd = field->fieldData();
            if (!fd.isData() || fd.type == kFieldTypeComputed || !fd.isUserParam()) continue;
            if (fd.type == kFieldTypeToggle && !withToggle) continue;
            if (ResolveField(index, *field).copy != nullptr) continue;
            UserParameter p;
            p.fieldId = static_cast<std::uint8_t>(fd.id & 0xFF);
            p.name = cutStored(LocalizePartName(fd.name), 12);
            p.digitCount = static_cast<std::uint8_t>(FieldDigitCount(fd));
            p.toggle = fd.type == kFieldTypeToggle;
            params.push_back(std::move(p));
        }
    }
    return params;
}

std::int32_t CountTrueParams(const ProtocolFormat& format) {
    return static_cast<std::int32_t>(GetTrueParams(format, false).size());
}

std::int32_t SymbolCount(const ProtocolFormat& format) {
    std::int32_t n = 0;
    // Most of the 16 lists are empty; the test for that comes first as it is the cheapest.
    for (const std::string& list : format.root().protocol().symbolLists)
        if (!list.empty() && !IsBlankText(list)) ++n;
    return n;
}

std::int32_t GetBitsPerDigit(const ProtocolFormat& format) {
    if (format.root().childCount() == 0) return 1;
    const std::int32_t n = effectiveSymbolCount(format, SymbolCount(format));
    if (n == 3 || n == 4) return 2;
    if (n >= 5 && n <= 16) return 4;
    return 1;
}

std::int32_t GetDigitBase(const ProtocolFormat& format) {
    return GetDigitBase(format, SymbolCount(format));
}

std::int32_t GetDigitBase(const ProtocolFormat& format, std::int32_t symbolCount) {
    if (format.root().childCount() == 0) return 1;
    const std::int32_t n = effectiveSymbolCount(format, symbolCount);
    if (n >= 5 && n <= 8) return 8;
    if (n >= 9 && n <= 255) return 16;
    return n;
}

bool HasSingleDurationSymbol(const ProtocolFormat& format) {
    for (const std::string& list : format.root().protocol().symbolLists) {
        if (IsBlankText(list)) break;
        if (StrToIntList(list, ',').size() == 1) return true;
    }
    return false;
}

std::uint8_t GetDigitOrder(const ProtocolFormat& format) {
    return format.root().protocol().digitOrder;
}

std::int32_t LargestFixedDuration(const ProtocolFormat& format) {
    const FormatNode* frame = format.root().GetChild(0);
    const FormatNode* field = frame != nullptr ? frame->GetChild(0) : nullptr;
    if (field == nullptr) return -1;
    const FieldRecord& fd = field->fieldData();
    if (fd.isData() || fd.text.find('|') != std::string::npos) return -1;
    std::int64_t largest = -1;
    for (const std::int32_t d : StrToIntList(fd.text, ',')) {
        const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(d));
        // Open lengths ("x", "-x") say nothing about the signal's real durations.
        if (magnitude != kOpenLength) largest = std::max(largest, magnitude);
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(largest, kOpenLength));
}

} // namespace ir::engine
