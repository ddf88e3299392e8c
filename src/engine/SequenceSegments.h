#pragma once
// The segments of any frame sequence of a format (its root node): runs of data digits and fixed waveforms, as
// ProtocolFormat::ExpandSegments builds them for the sequences of a repeat count.

#include "engine/FormatNode.h"
#include "engine/FrameSegments.h"

namespace ir::engine {

ExpandedSegments ExpandSequenceSegments(const FormatNode& root, const FrameSequence& sequence);

// The plain frames before the repeat section, when they carry every user parameter: the repeat
// section's frames then only copy, invert or fix what those sent. Empty otherwise (also without a
// repeat section or with frames after it).
FrameSequence LeadingFramesAlone(const FormatNode& root);

} // namespace ir::engine
