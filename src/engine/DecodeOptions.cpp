#include "engine/DecodeOptions.h"

#include "engine/FormatDecoder.h"

namespace ir::engine {

void DecodeOptions::applyTo(FormatDecoder& decoder) const {
    decoder.spaceTolerance = spaceTolerance;
    decoder.markTolerance = markTolerance;
    decoder.longTolerance = longTolerance;
    decoder.lenientGaps = lenientGaps;
}

DecodeOptions DecodeOptions::of(const FormatDecoder& decoder) {
    DecodeOptions options;
    options.spaceTolerance = decoder.spaceTolerance;
    options.markTolerance = decoder.markTolerance;
    options.longTolerance = decoder.longTolerance;
    options.lenientGaps = decoder.lenientGaps;
    return options;
}

} // namespace ir::engine
