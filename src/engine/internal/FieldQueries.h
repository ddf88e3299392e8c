#pragma once
// Questions about single frames and fields of a format tree that the format itself, the decoder
// and the encoder share: references resolved through an id index (the answers of ResolveFrame and
// ResolveField of FormatQueries.h without a search per reference), and fixed waveforms.

#include "engine/FormatNode.h"
#include "engine/FormatQueries.h"
#include "engine/IrTypes.h"
#include "engine/TextHelpers.h"
#include "engine/internal/FormatIdIndex.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace ir::engine {

ResolvedFrame ResolveFrame(const FormatIdIndex& index, const FormatNode& frame);
ResolvedField ResolveField(const FormatIdIndex& index, const FormatNode& field);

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
