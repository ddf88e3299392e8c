#pragma once
// Questions about a protocol format that the decoder, encoder, views and device compilers share:
// user parameters, symbol counts and digit bases, digit counts of fields, and how frames and
// fields resolve their references.

#include "engine/IrTypes.h"
#include "engine/ProtocolFormat.h"
#include "engine/TextHelpers.h"

#include <cstdint>
#include <string_view>

namespace ir::engine {

// Parameter values are Int64, so no field carries more digits than this.
inline constexpr std::int32_t kMaxFieldDigits = 64;

// True when the text holds nothing but blanks.
bool IsBlankText(std::string_view text);

// Digit count written in a data field's text: 0 when it is no number, at most kMaxFieldDigits.
std::int32_t FieldDigitCount(const FieldRecord& field);
// The alternatives of a fixed field's text ("a|b"), each parsed as a comma list.
DurationGroups FixedFieldAlternatives(std::string_view text);

// The frame whose fields a frame sends: the same-as frame when set and present, else the
// inverted-copy frame when set and present, else the frame itself. One level only.
struct ResolvedFrame {
    const FormatNode* fieldsOf = nullptr;
    bool isCopy = false;   // the frame refers to another existing frame
    bool inverted = false; // through the inverted-copy id
};

// What a field sends: a copy or inverted copy stands for the referenced field (copy-of first),
// limited to the copy's digit range. A missing reference counts as none. One level only.
struct ResolvedField {
    const FormatNode* node = nullptr; // the field whose record is sent
    const FormatNode* copy = nullptr; // the copying field, nullptr when not a copy
    bool inverted = false;
    bool hasRange = false; // the copy's digit range is given and parses
    std::int32_t rangeLow = 0;
    std::int32_t rangeHigh = 0;
    std::int32_t digitCount = 0; // data fields: FieldDigitCount or the range length

    const FieldRecord& data() const { return node->fieldData(); }
};

// User parameters in tree order (toggle fields only when withToggle), named in partLocale.
UserParameters GetTrueParams(const ProtocolFormat& format, bool withToggle,
                             int partLocale = kStoredPartLocale);
std::int32_t CountTrueParams(const ProtocolFormat& format);
// Non-blank symbol lists among the 16.
std::int32_t SymbolCount(const ProtocolFormat& format);
std::int32_t GetBitsPerDigit(const ProtocolFormat& format);
std::int32_t GetDigitBase(const ProtocolFormat& format);
// The same with SymbolCount(format) already counted.
std::int32_t GetDigitBase(const ProtocolFormat& format, std::int32_t symbolCount);
bool HasSingleDurationSymbol(const ProtocolFormat& format);
std::uint8_t GetDigitOrder(const ProtocolFormat& format);
// ResolvedFrame and ResolvedField of a node of the format.
ResolvedFrame ResolveFrame(const ProtocolFormat& format, const FormatNode& frame);
ResolvedField ResolveField(const ProtocolFormat& format, const FormatNode& field);

} // namespace ir::engine
