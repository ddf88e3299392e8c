#pragma once
// What a format's analysis yields for a repeat count: the frame sequence and its segments.

#include "engine/FormatNode.h"
#include "engine/IrTypes.h"

#include <cstdint>
#include <vector>

namespace ir::engine {

// One entry of a frame sequence.
struct FrameSequenceItem {
    const FormatNode* frame = nullptr;
    bool repeatCopy = false;  // second and later copies of the repeat section
    bool afterRepeat = false; // follows the repeat section
};
using FrameSequence = std::vector<FrameSequenceItem>;

// One expanded segment: a run of data digits or a fixed waveform.
struct ExpandedSegment {
    bool data = false;
    std::int16_t digitCount = 0;
    Int32List waveformUs;        // fixed segments; with alternatives the first one
    DurationGroups alternatives; // of a fixed field written with "|", else empty
    bool afterRepeat = false;
    bool ownSymbols = false; // the segment's frame has a non-blank digit-0 list

    friend bool operator==(const ExpandedSegment&, const ExpandedSegment&) = default;
};
using ExpandedSegments = std::vector<ExpandedSegment>;

// A frame sequence and its expanded segments, as ExpandSegments returns them.
struct SegmentExpansion {
    FrameSequence sequence;
    ExpandedSegments segments;
};

} // namespace ir::engine
