#pragma once
// Questions about single frames and fields of a format tree that the format itself, the decoder
// and the encoder share: how references resolve, digit counts, fixed waveforms. They need only the
// nodes and an id index, so the format can use them without depending on the whole-format queries.

#include "engine/internal/FormatIdIndex.h"
#include "engine/FormatNode.h"
#include "engine/IrTypes.h"
#include "engine/TextHelpers.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace ir::engine {

// Parameter values are Int64, so no field carries more digits than this.
inline constexpr std::int32_t kMaxFieldDigits = 64;

// True when the text holds nothing but blanks.
bool IsBlankText(std::string_view text);

// Digit count written in a data field's text: 0 when it is no number, at most kMaxFieldDigits.
std::int32_t FieldDigitCount(const FieldRecord& field);

// The frame whose fields a frame sends: the same-as frame when set and present, else the
// inverted-copy frame when set and present, else the frame itself. One level only.
struct ResolvedFrame {
    const FormatNode* fieldsOf = nullptr;
    bool isCopy = false;   // the frame refers to another existing frame
    bool inverted = false; // through the inverted-copy id
};
ResolvedFrame ResolveFrame(const FormatIdIndex& index, const FormatNode& frame);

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
ResolvedField ResolveField(const FormatIdIndex& index, const FormatNode& field);

// The alternatives of a fixed field's text ("a|b"), each parsed as a comma list.
DurationGroups FixedFieldAlternatives(std::string_view text);
// The waveform a fixed field sends: the list, or the first alternative.
Int32List FixedFieldWaveform(std::string_view text);

// Largest magnitude (open lengths left out) of the first field of the first frame when that is a
// plain fixed list; -1 otherwise.
std::int32_t LargestFixedDuration(const FormatNode& root);

namespace detail {

// Shared by the lookups through an id index and through the format's own search.
template <typename Lookup> inline ResolvedFrame resolveFrameWith(Lookup&& lookup, const FormatNode& frame) {
    const FrameRecord& fd = frame.frameData();
    // A reference to the frame itself or to nothing counts as none.
    for (const auto& [id, inverted] : {std::pair{fd.sameAsId, false}, std::pair{fd.invertedCopyId, true}}) {
        if (id == kNoReference) continue;
        const FormatNode* target = lookup(id);
        if (target != nullptr && target != &frame) return {target, true, inverted};
    }
    return {&frame, false, false};
}

template <typename Lookup> inline ResolvedField resolveFieldWith(Lookup&& lookup, const FormatNode& field) {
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

} // namespace detail

} // namespace ir::engine
