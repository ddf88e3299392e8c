#pragma once
// Recognition tries every format the count and the carrier allow; most fail on the wave's first
// duration, the leader mark, after costing a bind and a decode. The filter tells those apart
// without binding: it keeps per format the leader mark its transmissions start with and passes
// over a format when the wave's first duration fits that mark at none of the tolerances the
// decoder's matchers test it with. It never refuses a wave the decoder would read.
//
// The mark is kept in the format's FormatExpansions, read once and checked at every use against
// the nodes and text it was read from, so an edited leader is read again; the format's symbols
// decide whether it holds (a format whose symbols let any first mark pass has none), so a new
// Prepare drops it. A format found without a mark is not looked at again until then: that answer
// rules nothing out, whatever the tree becomes.

#include "engine/FormatNode.h"
#include "engine/IrTypes.h"
#include "engine/ProtocolFormat.h"

#include <cstdint>
#include <string>

namespace ir::engine {

class CodecState;

struct LeaderFacts {
    bool known = false;
    // What the mark was read from: the first frame, its first field and what they refer to.
    const FormatNode* frame = nullptr;
    const FormatNode* field = nullptr;
    std::int32_t frameSameAsId = 0;
    std::int32_t frameInvertedId = 0;
    std::int32_t fieldCopyOfId = 0;
    std::int32_t fieldInvertedId = 0;
    std::uint8_t dataFlag = 0;
    std::string text;
    // The first duration of every transmission, a mark; 0 when the format has none to test.
    std::int32_t markUs = 0;
};

// True when Decode with the format bound, at the tolerances of `tolerances`, cannot read waveUs:
// its first duration fits the format's leader mark neither at the short nor at the long
// tolerance. False for a format without a leader mark to test or not yet prepared.
bool LeaderRulesOut(ProtocolFormat& format, const Int32List& waveUs, const CodecState& tolerances);

} // namespace ir::engine
