/*
 * Answers questions about a format from its root protocol record and its frames and fields in tree
 * order. Symbol counts feed the digit base and bits per digit; reference resolution goes to detail
 * helpers given an id lookup on the format.
 */
#include "engine/FormatQueries.h"

#include "base/TextCodec.h"
#include "engine/DigitHelpers.h"
#include "engine/TextHelpers.h"
#include "engine/internal/FieldQueries.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace ir::engine {

namespace {

// n of the base rules: three symbols count as four when list 2 is filled, else as two.
std::int32_t effectiveSymbolCount(const ProtocolFormat& format, std::int32_t n) {
    // Example: lists 0, 1 and 2 filled give 4, so two bits per digit and base 4; lists 0, 1 and 3
    // filled give 2, so base 2 and one bit.
    if (n == 3) n = IsBlankText(format.root().protocol().symbolLists[2]) ? 2 : 4;
    return n;
}

// Cut to at most maxBytes of stored (GB18030) text on a character boundary.
std::string cutStored(const std::string& utf8, std::size_t maxBytes) {
    // The byte limit is on the stored GB18030 form, so the text is converted, cut to a
    // whole-character prefix and converted back.
    const std::string gb = base::utf8ToGb(utf8);
    return base::gbToUtf8(std::string_view(gb).substr(0, base::gbPrefixLength(gb, maxBytes)));
}

} // namespace

ResolvedFrame ResolveFrame(const ProtocolFormat& format, const FormatNode& frame) {
    return detail::resolveFrameWith([&](std::int32_t id) { return format.FindFrame(id); }, frame);
}

ResolvedField ResolveField(const ProtocolFormat& format, const FormatNode& field) {
    return detail::resolveFieldWith([&](std::int32_t id) { return format.FindField(id); }, field);
}

UserParameters GetTrueParams(const ProtocolFormat& format, bool withToggle, int partLocale) {
    UserParameters params;
    const FormatIdIndex index(format.root());
    for (const auto& frame : format.root().children()) {
        for (const auto& field : frame->children()) {
            const FieldRecord& fd = field->fieldData();
            if (!fd.isData() || fd.type == kFieldTypeComputed || !fd.isUserParam()) continue;
            if (fd.type == kFieldTypeToggle && !withToggle) continue;
            // A field that copies another stands for that field's value, so it gives no parameter
            // of its own.
            if (ResolveField(index, *field).copy != nullptr) continue;
            UserParameter p;
            // Only the low byte is kept: id 0x1A3 gives 0xA3.
            p.fieldId = static_cast<std::uint8_t>(fd.id & 0xFF);
            p.name = cutStored(LocalizePartName(fd.name, partLocale), 12);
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
    // A format without frames reports one bit, and base 1 below, whatever its symbol lists hold.
    if (format.root().childCount() == 0) return 1;
    const std::int32_t n = effectiveSymbolCount(format, SymbolCount(format));
    if (n == 3 || n == 4) return 2;
    // Six lists, for example, give 4 bits; 0 to 2 give 1 bit.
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
    // Below 5 the count itself is the base, so a format with frames but no lists gets base 0.
    if (n >= 9 && n <= 255) return 16;
    return n;
}

bool HasSingleDurationSymbol(const ProtocolFormat& format) {
    for (const std::string& list : format.root().protocol().symbolLists) {
        // The scan stops at the first blank list, so lists after a gap are never checked.
        if (IsBlankText(list)) break;
        if (StrToIntList(list, ',').size() == 1) return true;
    }
    return false;
}

std::uint8_t GetDigitOrder(const ProtocolFormat& format) {
    return format.root().protocol().digitOrder;
}

} // namespace ir::engine
