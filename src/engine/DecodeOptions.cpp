/*
 * Copies the decoder's three tolerances and its lenient-gaps flag between a DecodeOptions and a
 * FormatDecoder, in either direction; bestOnly has no counterpart in the decoder.
 */
#include "engine/DecodeOptions.h"

#include "engine/FormatDecoder.h"

namespace ir::engine {

void DecodeOptions::applyTo(FormatDecoder& decoder) const {
    decoder.SetTolerances(spaceTolerance, markTolerance, longTolerance);
    decoder.SetLenientGaps(lenientGaps);
}

DecodeOptions DecodeOptions::of(const FormatDecoder& decoder) {
    DecodeOptions options;
    options.spaceTolerance = decoder.SpaceTolerance();
    options.markTolerance = decoder.MarkTolerance();
    options.longTolerance = decoder.LongTolerance();
    options.lenientGaps = decoder.LenientGaps();
    return options;
}

} // namespace ir::engine
