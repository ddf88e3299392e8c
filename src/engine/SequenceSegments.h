#pragma once
// The segments of any frame sequence of a format: runs of data digits and fixed waveforms, as
// ProtocolFormat::ExpandSegments builds them for the sequences of a repeat count.

#include "engine/ProtocolFormat.h"

namespace ir::engine {

void ExpandSequenceSegments(const ProtocolFormat& format, const FrameSequence& sequence, ExpandedSegments& out);

// The plain frames before the repeat section, when they carry every user parameter: the repeat
// section's frames then only copy, invert or fix what those sent. Empty otherwise (also without a
// repeat section or with frames after it).
FrameSequence LeadingFramesAlone(const ProtocolFormat& format);

} // namespace ir::engine
