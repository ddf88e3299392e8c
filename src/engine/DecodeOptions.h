#pragma once
// How one recognition call reads a wave: the decoder's three tolerances, its lenient-gaps flag and
// whether only the best result is kept. The call leaves the tolerances and the flag in the
// decoder, where the next user of a shared decoder finds them.

namespace ir::engine {

class FormatDecoder;

struct DecodeOptions {
    // The decoder's values at creation.
    float spaceTolerance = 0.2f;
    float markTolerance = 0.2f;
    float longTolerance = 0.55f;
    bool lenientGaps = false;
    // Cut the results to the one PickBestResult chooses.
    bool bestOnly = false;

    // Sets the tolerances and the lenient-gaps flag of the decoder.
    void applyTo(FormatDecoder& decoder) const;
    // The tolerances and the flag the decoder holds now; bestOnly false.
    static DecodeOptions of(const FormatDecoder& decoder);
};

} // namespace ir::engine
